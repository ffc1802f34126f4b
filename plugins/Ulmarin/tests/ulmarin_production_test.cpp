// Ulmarin.so loaded with dlopen against its simulated instrument: the
// production information page 8.1 (product number, model, nameplate, target
// data, the calibration medium of record 2, the totalizer reset).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::Guard;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

// The ids of the page's dialog, its write button and its totalizer button. Press takes the page id
// together with one of the two button ids.
constexpr int kProductionPage = 19049, kProductionWrite = 19001, kTotalizer = 19002;
constexpr const char* kCommandFailed = "命令发送失败!";

class UlmarinProductionTest : public LevelFixture<> {
protected:
    // Stores the starting state in the simulated instrument before a test opens the page. The
    // tests change one thing against it: a plate of 2025 dates, a liquid calibration at 998 kg/m3,
    // and target data of 1.0 g/cm3, beta 0.6 and diameter 50. A changed value here has to be
    // changed in the expected texts and request bytes as well.
    UlmarinProductionTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {
        SetPlate("ZHANG   ", {25, 3, 14}, {25, 4, 0}, "T-0701  ");
        SetCalibration(1, 998.0f);
        tvx::sim::target::TargetData data;
        data.densityUnit = 91;
        data.density = 1.0f;
        data.beta = 0.6f;
        data.diameter = 50.0f;
        data.medium = 1;
        tvx::sim::target::SetTargetData(host.State(), data);
    }
    // Lays the plate out as 22 bytes: inspector at 0 to 7, the two dates as year, month and day at
    // 8 to 10 and 11 to 13, number at 14 to 21. Both texts are copied at their own length without
    // a check, so a caller pads each with spaces to exactly eight characters.
    void SetPlate(const std::string& inspector, std::array<std::uint8_t, 3> made, std::array<std::uint8_t, 3> fitted,
                  const std::string& number) {
        std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
        std::copy(inspector.begin(), inspector.end(), plate.begin());
        std::copy(made.begin(), made.end(), plate.begin() + 8);
        std::copy(fitted.begin(), fitted.end(), plate.begin() + 11);
        std::copy(number.begin(), number.end(), plate.begin() + 14);
        tvx::sim::level::SetNameplate(host.State(), plate);
    }
    // Replaces record 2, the one the page asks for with command 202. The medium goes into param1,
    // and the density stands in the first pair behind the unit code for kg/m3, whatever the medium
    // is.
    void SetCalibration(std::uint8_t medium, float density) {
        tvx::sim::pressure::CalBlock record;
        record.blockNumber = 2;
        record.param1 = medium;
        record.param2 = 75;
        record.pairs[0] = {92, density};
        tvx::sim::pressure::StoreCalBlock(host.State(), record);
    }
    // The index of the chosen entry, or -1 when the list has no selection, as for a date byte
    // outside the list.
    static int Selection(int control) { return ui::ComboBox(Page(kProductionPage).Child(control)).GetCurSel(); }
    static void Type(int control, const std::string& text) { Page(kProductionPage).Child(control).SetText(text); }
    // Drops the request data and keeps the command numbers in sending order, for tests where only
    // the sequence matters.
    std::vector<int> SentCommands() const {
        std::vector<int> out;
        for (const CommandBytes& c : Sent()) out.push_back(c.first);
        return out;
    }
    std::size_t FailureBoxes() const { return BoxesWith(kCommandFailed); }
};

TEST_F(UlmarinProductionTest, TheShowReadsSilentlyAndFillsEveryField) {
    // The last argument keeps the commands of the opening read on record. Shows without it leave
    // the record empty, so the checks after a press see only what the press sent.
    ASSERT_TRUE(Show(8, 1, kProductionPage, true));
    // One progress step for each of the five read commands that follow.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 144, 172, 202}));
    // The last request, 202, carries the two guard bytes, the record number 2 and two zero bytes.
    EXPECT_EQ(Sent().back().second, (Bytes{Guard()[0], Guard()[1], 2, 0, 0}));
    // The plate holds "ZHANG" with three padding spaces, which the field drops.
    EXPECT_EQ(Shown(kProductionPage, 19008), "ZHANG");
    EXPECT_EQ(Shown(kProductionPage, 19010), "T-0701");
    EXPECT_EQ(Shown(kProductionPage, 19007), host.State().message);
    EXPECT_EQ(Shown(kProductionPage, 19009), host.State().descriptor);
    // The list index equals the stored byte: year 25 is entry 25, and a zero day is entry 0, a
    // valid selection and not an empty one.
    EXPECT_EQ((std::array<int, 6>{Selection(19018), Selection(19019), Selection(19032), Selection(19042),
                                  Selection(19043), Selection(19044)}),
              (std::array<int, 6>{25, 3, 14, 25, 4, 0}));
    EXPECT_EQ(Shown(kProductionPage, 19015), "液体");
    // Medium 1 is a liquid, so the stored 998.0 kg/m3 is divided by 1000 and shown in g/cm3.
    EXPECT_EQ(Shown(kProductionPage, 19055), "0.998");
    EXPECT_EQ(Shown(kProductionPage, 19133), "g/cm3");
    EXPECT_EQ(Selection(19045), 1);
    EXPECT_EQ(Shown(kProductionPage, 19016), "1.000");
    EXPECT_EQ(Shown(kProductionPage, 19131), "g/cm3");
    EXPECT_EQ(Shown(kProductionPage, 19052), "0.600");
    EXPECT_EQ(Shown(kProductionPage, 19051), "50.000");
    EXPECT_EQ(Shown(kProductionPage, 19027), "mm");
    ASSERT_TRUE(EndAndUnload());

    // A gas calibration in kg/m3, an unknown one empty; a silent read no box.
    struct Case {
        std::uint8_t medium;
        const char *name, *density, *unit;
    };
    // Medium 0 shows the stored 998.0 unconverted. Medium 2 has no known name, so density and unit
    // stay empty although the record still holds 998.0.
    for (const Case& c : {Case{0, "气体", "998.000", "kg/m3"}, Case{2, "未知", "", ""}}) {
        SCOPED_TRACE(c.name);
        SetCalibration(c.medium, 998.0f);
        ASSERT_TRUE(Show(8, 1, kProductionPage));
        EXPECT_EQ(Shown(kProductionPage, 19015), c.name);
        EXPECT_EQ(Shown(kProductionPage, 19055), c.density);
        EXPECT_EQ(Shown(kProductionPage, 19133), c.unit);
        ASSERT_TRUE(EndAndUnload());
    }
    // Without an answer to 144 the read ends there: 172 and 202 are not sent, and no box is opened
    // by the page or the plug-in.
    host.SetSilent({144});
    ASSERT_TRUE(Show(8, 1, kProductionPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 144}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UlmarinProductionTest, OnlyTheInspectorChangedSendsTheNameplateAlone) {
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    Type(19008, "ABC");
    ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
    // The progress counts the one write. The 144 read that follows it adds no step.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // Command 173 carries the whole plate even when one field changed: "ABC" is padded to eight
    // bytes, and the dates and number go back as they were read.
    const Bytes plate = {'A', 'B', 'C', ' ', ' ', ' ', ' ', ' ', 25, 3, 14, 25, 4, 0,
                         'T', '-', '0', '7', '0', '1', ' ', ' '};
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{173, plate}, {144, {}}}));
    EXPECT_EQ(FailureBoxes(), 0u);
    EXPECT_EQ(Shown(kProductionPage, 19008), "ABC") << "refilled from the echo";
}

TEST_F(UlmarinProductionTest, AYearPastTheListShowsNoneAndGoesBackAsRead) {
    // Year byte 56 and day byte 40 lie outside their lists, while the month bytes and the other
    // date bytes are ordinary.
    SetPlate("ZHANG   ", {56, 3, 14}, {25, 4, 40}, "T-0701  ");
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    EXPECT_EQ(Selection(19018), -1);
    EXPECT_EQ(Selection(19044), -1) << "day byte 40";
    Type(19010, "T-9");
    ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
    // Copied once, because the plate reference below points into this vector and must outlive no
    // temporary.
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    const Bytes& plate = sent[0].second;
    ASSERT_EQ(plate.size(), 22u);
    // A list without a selection has no value to send, so the byte from the read has to survive.
    // Turning the index -1 into a byte would store 255 over the 56.
    EXPECT_EQ(plate[8], 56);
    EXPECT_EQ(plate[13], 40);
    // The shorter number is filled up with spaces, so nothing of the old "T-0701" is left behind
    // it.
    EXPECT_EQ(std::string(plate.begin() + 14, plate.end()), "T-9     ");
}

TEST_F(UlmarinProductionTest, ASwitchOfMediumConvertsTheStoredDensityAndSendsIt) {
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    // Going to medium 0 turns 1.000 g/cm3 into 1000.000 kg/m3, and going back divides by 1000
    // again. The round trip has to end on the starting text.
    ASSERT_TRUE(ui::test::Select(Page(kProductionPage).Child(19045), 0));
    EXPECT_EQ(Shown(kProductionPage, 19016), "1000.000");
    EXPECT_EQ(Shown(kProductionPage, 19131), "kg/m3");
    ASSERT_TRUE(ui::test::Select(Page(kProductionPage).Child(19045), 1));
    EXPECT_EQ(Shown(kProductionPage, 19016), "1.000");
    EXPECT_EQ(Shown(kProductionPage, 19131), "g/cm3");
    // Leaves the page on medium 0, so the press finds a change against what was read.
    ASSERT_TRUE(ui::test::Select(Page(kProductionPage).Child(19045), 0));
    ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
    // The expected request is built piece by piece: the guard bytes, then density 1000, beta 0.6
    // and diameter 50, each behind a single byte, and one closing byte. Beta and diameter are sent
    // although only the medium was switched.
    Bytes target = Guard();
    const auto append = [&target](const Bytes& b) { target.insert(target.end(), b.begin(), b.end()); };
    append({0});
    append(FloatBytes(1000.0f));
    append({0});
    append(FloatBytes(0.6f));
    append({1});
    append(FloatBytes(50.0f));
    append({0});
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{145, target}, {144, {}}}));
    EXPECT_EQ(tvx::sim::target::StoredTargetData(host.State()).medium, 0);
}

TEST_F(UlmarinProductionTest, AFailedTargetWriteShowsTheBoxAtOnceAndReadsNothingMore) {
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    Type(19051, "80");
    host.Model().refusals.refuse(145, tvx::sim::rc::kInvalidSelection);
    // The expected answer is set before the press, since the box opens while the press is still
    // being handled.
    ui::test::ExpectMessageBox(ui::kIdOk, kCommandFailed);
    ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
    // After the refusal the usual closing read of 144 is left out. A successful write would give
    // 145 and then 144.
    EXPECT_EQ(SentCommands(), (std::vector<int>{145}));
    EXPECT_EQ(FailureBoxes(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    EXPECT_NE(ui::test::MessageBoxes().back().flags & ui::kMbIconWarning, 0u);
}

TEST_F(UlmarinProductionTest, AFailedProductNumberLeavesTheModelToBeSentAndOneBox) {
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    Type(19007, "NO. 12345");
    Type(19009, "FT-702");
    // Only 17, the product number, is refused. The model goes out with 18 regardless, which is why
    // two steps are counted and a single box covers the whole write.
    host.Model().refusals.refuse(17, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, kCommandFailed);
    ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(SentCommands(), (std::vector<int>{17, 18})) << "no re-read after a failure";
    EXPECT_EQ(FailureBoxes(), 1u);
    // Only the first six characters are compared, so padding behind the model does not matter.
    EXPECT_EQ(host.State().descriptor.substr(0, 6), "FT-702");
}

TEST_F(UlmarinProductionTest, NothingChangedSendsNothingAndNonNumbersAreRefused) {
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
    EXPECT_TRUE(host.Commands().empty());
    // Two decimal points, an empty field and plain letters are each refused before any command is
    // sent, so the check on the input has to come ahead of the writes.
    for (const char* typed : {"1.2.3", "", "abc"}) {
        SCOPED_TRACE(typed);
        Type(19051, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
        ASSERT_TRUE(Press(kProductionPage, kProductionWrite));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    }
}

TEST_F(UlmarinProductionTest, TheTotalizerIsClearedOnlyAfterYes) {
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    // A yes/no box; No (as Escape and the close box) sends nothing.
    ui::test::ExpectMessageBox(ui::kIdNo, "累积流量清零");
    ASSERT_TRUE(Press(kProductionPage, kTotalizer));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    // A copy of the question's record, so that the checks below all look at this same box.
    const ui::test::BoxRecord question = ui::test::MessageBoxes().back();
    EXPECT_EQ(question.text, "确定要执行“累积流量清零”操作吗？");
    EXPECT_EQ(question.caption, "提示");
    // The low four bits of the flags hold the button set. The mask drops the icon and default
    // button bits, which may differ.
    EXPECT_EQ(question.flags & 0x0Fu, static_cast<unsigned>(ui::kMbYesNo));
    EXPECT_TRUE(boxes.empty()) << "no plug-in box";

    // Two boxes in this order: the question, answered with Yes, and then the success message.
    ui::test::ExpectMessageBox(ui::kIdYes, "累积流量清零");
    ui::test::ExpectMessageBox(ui::kIdOk, "累积流量清零成功");
    ASSERT_TRUE(Press(kProductionPage, kTotalizer));
    // The reset carries nothing but the guard bytes. As the list holds this one entry, the earlier
    // No has left no command behind.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{143, Guard()}}));
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "     累积流量清零成功!     ");

    host.ClearRecords();
    host.Model().refusals.refuse(143, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdYes, "累积流量清零");
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败");
    ASSERT_TRUE(Press(kProductionPage, kTotalizer));
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "    命令发送失败!     ");
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

TEST_F(UlmarinProductionTest, WriteProtectionLeavesDBetaAndTheTotalizer) {
    // Set before the page is shown, since the state of the controls is checked straight after
    // opening.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    // Under write protection the write button, the texts, the density, the medium and the six date
    // lists are disabled.
    for (int id : {19001, 19007, 19008, 19009, 19010, 19016, 19045, 19018, 19019, 19032, 19042, 19043, 19044})
        EXPECT_FALSE(Enabled(kProductionPage, id)) << id;
    for (int id : {19051, 19052, 19002, 19000}) EXPECT_TRUE(Enabled(kProductionPage, id)) << id;
}

}  // namespace
}  // namespace ulmarin::testing
