// Galvent.so's page 8.1 against the simulated vortex flowmeter: the read
// chain with block 12, the fields by flow mode (switched at once by the
// list, nothing sent), the write steps in order with the stop at the first
// failure, the model and nameplate writes only after their reads, the
// medium values refused before any 149, the nameplate dates by position and
// the totalizer reset after its question.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"

namespace galvent_production_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
namespace sim_vortex = tvx::sim::vortex;
namespace sim_level = tvx::sim::level;

constexpr int kPage = 19049;
constexpr int kWrite = 19000, kRead = 19001, kReset = 19002;
constexpr int kModes = 19018, kGasDensity = 19008, kGasPressure = 19009, kGasTemperature = 19010;
constexpr int kLiquidDensity = 19011, kFloatDensity = 19012, kDiscount = 19016;
constexpr int kProductNumber = 19007, kInspector = 19013, kModel = 19014, kFloatNumber = 19015;
constexpr int kFactoryYear = 19019;
// The order is that of the nameplate's date bytes: year, month and day of the factory date, then
// the same for the installation date. The fourth list, 19043, is therefore the installation year.
constexpr std::array<int, 6> kDateLists{19019, 19032, 19042, 19043, 19044, 19045};
constexpr const char* kSendFailed = "     命令发送失败！    ";
constexpr const char* kInvalidMedium = "介质参数不合理!";
constexpr const char* kQuestion = "提示：确定要进行该操作吗？";

// The nameplate of 172: inspector, factory and installation dates, float number.
std::array<std::uint8_t, sim_level::kNameplateSize> Plate(const std::string& inspector,
                                                         std::array<std::uint8_t, 6> dates,
                                                         const std::string& floatNumber) {
    // The layout is eight bytes of inspector, six date bytes and eight bytes of float number, 22
    // in all. Longer texts are cut at eight, and unused places stay zero.
    std::array<std::uint8_t, sim_level::kNameplateSize> b{};
    for (std::size_t i = 0; i < inspector.size() && i < 8; ++i) b[i] = static_cast<std::uint8_t>(inspector[i]);
    for (std::size_t i = 0; i < 6; ++i) b[8 + i] = dates[i];
    for (std::size_t i = 0; i < floatNumber.size() && i < 8; ++i)
        b[14 + i] = static_cast<std::uint8_t>(floatNumber[i]);
    return b;
}

// Builds the data expected of one 149: the guard bytes, the parameter number, one more byte, then
// an optional value, filled with zeros to 14 bytes. A flow mode travels in the byte after the
// number; a density or pressure leaves that byte 0 and follows it as a float.
Bytes Parameter(std::uint8_t number, std::uint8_t byte3, const Bytes& rest = {}) {
    Bytes b = level::testing::Guard();
    b.push_back(number);
    b.push_back(byte3);
    b.insert(b.end(), rest.begin(), rest.end());
    b.resize(14, 0);
    return b;
}

class GalventProductionTest : public LevelFixture<> {
protected:
    GalventProductionTest() : LevelFixture<>(LevelPlugin{"Galvent", "galvent"}) {}

    // The stored record is read, changed in one field and written back, so the densities, pressure
    // and temperature in it keep their values.
    void SetFlowMode(std::uint8_t mode) {
        sim_vortex::FlowRecord f = sim_vortex::StoredFlowRecord(host.State());
        f.flowMode = mode;
        sim_vortex::SetFlowRecord(host.State(), f);
    }
    static int Selection(int control) { return ui::ComboBox(Page(kPage).Child(control)).GetCurSel(); }
    static bool Choose(int control, int index) { return ui::test::Select(Page(kPage).Child(control), index); }
    static void Enter(int control, const std::string& text) { Page(kPage).Child(control).SetText(text); }
    // The page's writes in the order sent.
    std::vector<int> Writes() const {
        std::vector<int> out;
        for (int c : host.Commands())
            if (c == 18 || c == 173 || c == 17 || c == 149 || c == 201) out.push_back(c);
        return out;
    }
    // The three gas fields are expected to switch together, and the liquid density on its own.
    static void ExpectGasFields(bool gas, bool liquid) {
        for (int id : {kGasDensity, kGasPressure, kGasTemperature}) EXPECT_EQ(Enabled(kPage, id), gas) << id;
        EXPECT_EQ(Enabled(kPage, kLiquidDensity), liquid);
    }
};

TEST_F(GalventProductionTest, TheShowReadsSixInOrderAndTheListSwitchesTheFieldsAtOnce) {
    SetFlowMode(0);
    tvx::plugin::testing::StoreBlock(host.State(), 12, 0, 0, 0.95f);
    ASSERT_TRUE(Show(8, 1, kPage, true));
    // Medium page 1 is asked before page 0 here, the reverse of the list on page 1.4. Block 12
    // comes last and brings the discount.
    const std::vector<CommandBytes> want = {{13, {}},    {12, {}},    {172, {}},
                                            {144, {1}}, {144, {0}}, {202, Block202(12)}};
    EXPECT_EQ(Sent(), want);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    EXPECT_EQ(Selection(kModes), 0);
    EXPECT_EQ(Shown(kPage, kLiquidDensity), "0.99800");
    EXPECT_EQ(Shown(kPage, kGasDensity), "1.20500");
    EXPECT_EQ(Shown(kPage, kDiscount), "0.950");
    EXPECT_EQ(Shown(kPage, kFloatDensity), "");
    // The discount is filled in from block 12 although its field is not shown.
    EXPECT_FALSE(Page(kPage).Child(kDiscount).IsVisible());
    ExpectGasFields(false, true);

    host.ClearRecords();
    // The choice is a local edit: the fields follow it at once while the device still holds mode
    // 0. The read button then brings the device's mode back, and the liquid field with it.
    ASSERT_TRUE(Choose(kModes, 2));   // "Gas Qv"
    ExpectGasFields(true, false);
    EXPECT_TRUE(host.Commands().empty()) << "nothing before 写入";
    ASSERT_TRUE(Press(kPage, kRead));
    EXPECT_EQ(Sent(), want) << "the read button reads the same";
    ExpectGasFields(false, true);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GalventProductionTest, TheFlowModeChoosesTheFieldsAndAnUnknownModeNone) {
    struct Case {
        std::uint8_t mode;
        int selection;
        bool gas, liquid;
    };
    // The list index equals the mode. Modes 0 and 1 enable the liquid density, 2 and 3 the gas
    // fields.
    for (const Case& c : {Case{0, 0, false, true}, Case{1, 1, false, true}, Case{2, 2, true, false},
                          Case{3, 3, true, false}}) {
        SCOPED_TRACE(int{c.mode});
        SetFlowMode(c.mode);
        ASSERT_TRUE(Show(8, 1, kPage));
        EXPECT_EQ(Selection(kModes), c.selection);
        ExpectGasFields(c.gas, c.liquid);
        EXPECT_EQ(Shown(kPage, kFloatDensity), "") << "emptied on every fill";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventProductionTest, UnderProtectionOnlyTheReadButtonIsEnabled) {
    // A gas mode is set so that the gas fields would be enabled without the protection; their
    // being disabled is then the protection's doing.
    SetFlowMode(2);
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kPage));
    for (int id : {kProductNumber, kInspector, kModel, kModes, kGasDensity, kGasPressure, kGasTemperature,
                   kLiquidDensity, kWrite, kReset})
        EXPECT_FALSE(Enabled(kPage, id)) << id;
    for (int id : kDateLists) EXPECT_FALSE(Enabled(kPage, id)) << id;
    EXPECT_TRUE(Enabled(kPage, kRead));
    ASSERT_TRUE(Press(kPage, kRead));
    // Show has dropped its own commands from the record, so these six come from the button alone.
    EXPECT_EQ(host.Commands().size(), 6u);
}

// Command 173 carries the whole nameplate, so changing the inspector means sending the dates and
// the float number again. They have to go back as they were, or the edit would alter fields the
// user did not touch.
TEST_F(GalventProductionTest, OnlyTheInspectorSendsOne173WithTheDatesAndTheFloatNumberAsShown) {
    sim_level::SetNameplate(host.State(), Plate("ZHANG", {123, 5, 6, 124, 7, 8}, "F-12"));
    ASSERT_TRUE(Show(8, 1, kPage));
    // The year byte counts from 1900 and the list starts at 2000, so 123 means 2023 and index 23.
    EXPECT_EQ(Selection(kFactoryYear), 23);
    EXPECT_EQ(Shown(kPage, kFactoryYear), "2023");
    EXPECT_EQ(Shown(kPage, kInspector), "ZHANG");
    EXPECT_EQ(Shown(kPage, kFloatNumber), "F-12");
    Enter(kInspector, "AB");
    ASSERT_TRUE(Press(kPage, kWrite));
    // Both texts are filled with spaces to eight characters, even the float number, which was
    // stored with zeros behind it.
    Bytes want = {'A', 'B', ' ', ' ', ' ', ' ', ' ', ' ', 123, 5, 6, 124, 7, 8, 'F', '-', '1', '2', ' ', ' ', ' ', ' '};
    const std::vector<CommandBytes> sent = Sent();
    // Other commands may follow the write, so the first entry is compared, and the filter below
    // confirms that no second write was made.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (CommandBytes{173, want}));
    EXPECT_EQ(Writes(), (std::vector<int>{173}));
    EXPECT_EQ(host.ProgressSteps().front(), 1);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Byte 200 means the year 2100 and 99 means 1999, both outside the list. With nothing selected
// there is no index to compute a byte from, so the write has to use the bytes that were read.
TEST_F(GalventProductionTest, AYearBytePastTheListShowsNoSelectionAndGoesBackAsRead) {
    sim_level::SetNameplate(host.State(), Plate("LI", {200, 1, 2, 99, 3, 4}, ""));
    ASSERT_TRUE(Show(8, 1, kPage));
    EXPECT_EQ(Selection(kFactoryYear), -1);
    EXPECT_EQ(Selection(19043), -1) << "1999 is before the list";
    Enter(kInspector, "WANG");
    ASSERT_TRUE(Press(kPage, kWrite));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent.front().first, 173);
    ASSERT_EQ(sent.front().second.size(), 22u);
    EXPECT_EQ(sent.front().second[8], 200);
    EXPECT_EQ(sent.front().second[11], 99);
}

// Six changes make six writes and six progress steps: model, nameplate, product number, then one
// 149 for each changed medium item. Only what was edited goes out, so the gas temperature has no
// 149.
TEST_F(GalventProductionTest, TheChangedItemsGoOutInOrderEachParameterInFourteenBytes) {
    SetFlowMode(0);
    ASSERT_TRUE(Show(8, 1, kPage));
    Enter(kModel, "VX-200");
    Enter(kInspector, "AB");
    Enter(kProductNumber, "P-7");
    ASSERT_TRUE(Choose(kModes, 2));
    Enter(kGasDensity, "1.5");
    Enter(kGasPressure, "0.2");
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(Writes(), (std::vector<int>{18, 173, 17, 149, 149, 149}));
    EXPECT_EQ(host.ProgressSteps().front(), 6);
    std::vector<Bytes> parameters;
    for (const auto& [command, data] : Sent())
        if (command == 149) parameters.push_back(data);
    ASSERT_EQ(parameters.size(), 3u);
    // The mode goes first as parameter 6, then the density as 11 and the pressure as 12.
    EXPECT_EQ(parameters[0], Parameter(6, 2));
    EXPECT_EQ(parameters[1], Parameter(11, 0, FloatBytes(1.5f)));
    EXPECT_EQ(parameters[2], Parameter(12, 0, FloatBytes(0.2f)));
    // The simulator's own record is checked too, so the mode shown below is one the device really
    // took.
    EXPECT_EQ(sim_vortex::StoredFlowRecord(host.State()).flowMode, 2);
    EXPECT_EQ(Shown(kPage, kModel), "VX-200");
    EXPECT_EQ(Selection(kModes), 2);
    ExpectGasFields(true, false);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(GalventProductionTest, ARefusedStepStopsTheWriteWithOneBox) {
    struct Case {
        int refused;
        std::vector<int> writes;
    };
    // No case has a 173, because the nameplate is left unchanged. In the last case two medium
    // values are waiting, but the refusal of the first 149 keeps the second from being sent.
    for (const Case& c : {Case{18, {18}}, Case{17, {18, 17}}, Case{149, {18, 17, 149}}}) {
        SCOPED_TRACE(c.refused);
        SetFlowMode(2);
        ASSERT_TRUE(Show(8, 1, kPage));
        // The names differ from case to case because the device keeps what it accepted. The second
        // case stores its model before 17 is refused; the same model typed again would count as
        // unchanged and send no 18.
        Enter(kModel, "VX-" + std::to_string(c.refused));
        Enter(kProductNumber, "P-" + std::to_string(c.refused));
        Enter(kGasDensity, "1.25");
        Enter(kGasTemperature, "300");
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        // The record of boxes runs on across the loads of this loop, so the test compares its
        // growth instead of its total.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, kSendFailed);
        ASSERT_TRUE(Press(kPage, kWrite));
        EXPECT_EQ(Writes(), c.writes);
        ASSERT_EQ(ui::test::MessageBoxes().size(), before + 1);
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.caption, "警告");
        EXPECT_NE(box.flags & ui::kMbIconError, 0u);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Command 18 writes tag, descriptor and date together, and the last two of the three are not typed
// on this page along with the model. Without a good 13 the page has no tag and date to send back,
// so the model write is held, and the product number after it.
TEST_F(GalventProductionTest, AFailedTagReadOnShowSendsNoModelAndNothingAfterIt) {
    host.Model().refusals.refuse(13, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Show(8, 1, kPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{13}));
    // The read-failure box is recorded in boxes, the page's own boxes in MessageBoxes. Keeping
    // them apart lets the test prove that the write attempt ended as a failed read and not as a
    // failed write.
    ASSERT_EQ(boxes.size(), 1u) << "the read-failure box";
    EXPECT_EQ(Shown(kPage, kModel), "") << "nothing the read did not get";
    Enter(kModel, "VX-1");
    Enter(kProductNumber, "P-1");
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_TRUE(Writes().empty()) << "no 18, no 17";
    ASSERT_EQ(boxes.size(), 2u) << "the read-failure box again: the model's tag and date were not read";
    EXPECT_NE(boxes[1].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[1].text;
    EXPECT_TRUE(ui::test::MessageBoxes().empty()) << "no write-failure box";
}

TEST_F(GalventProductionTest, AGasPressureThatCannotBeSentIsRefusedBeforeAny149) {
    int row = 0;
    // Text that is not a number, an empty field, zero and a negative value are all refused: a gas
    // pressure has to be a number above zero.
    for (const char* typed : {"abc", "", "0", "-1"}) {
        SCOPED_TRACE(typed);
        SetFlowMode(2);
        ASSERT_TRUE(Show(8, 1, kPage));
        // A new model for each row makes sure that there is an 18 to send; a model the device
        // already has would not be written again.
        Enter(kModel, "VX-" + std::to_string(++row));
        // The density is valid and stands before the pressure in the sending order. That it is not
        // sent shows that the medium values are checked together before the first 149, while the
        // model has already gone out.
        Enter(kGasDensity, "1.1");
        Enter(kGasPressure, typed);
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, kInvalidMedium);
        ASSERT_TRUE(Press(kPage, kWrite));
        EXPECT_EQ(Writes(), (std::vector<int>{18})) << "the model before it, no 149";
        ASSERT_EQ(ui::test::MessageBoxes().size(), before + 1);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The percent signs must reach the device as plain characters. The text comes back in capitals
// because HART's packed ASCII has six bits for a character and no lower case.
TEST_F(GalventProductionTest, AProductNumberWithFormatCharactersIsPackedAsText) {
    ASSERT_TRUE(Show(8, 1, kPage));
    Enter(kProductNumber, "%s%n");
    ASSERT_TRUE(Press(kPage, kWrite));
    EXPECT_EQ(Writes(), (std::vector<int>{17}));
    EXPECT_EQ(Shown(kPage, kProductNumber), "%S%N");
}

TEST_F(GalventProductionTest, TheTotalizerIsResetOnlyAfterYes) {
    struct Case {
        int answer;
        bool refused;
        const char* notice;   // null: nothing sent
    };
    // Cancel has to count as No: closing the question must not clear the total. After Yes a notice
    // follows whether the device accepts or refuses, so the user learns the outcome either way.
    const Case cases[] = {
        {ui::kIdNo, false, nullptr},
        {ui::kIdCancel, false, nullptr},   // Escape, the close box
        {ui::kIdYes, false, "\"累积流量清零\"操作成功!"},
        {ui::kIdYes, true, "\"累积流量清零\"操作失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(Show(8, 1, kPage));
        // The refusal is set after the page has been read, so it meets the reset command itself.
        if (c.refused) host.Model().refusals.refuse(143, tvx::sim::rc::kInvalidSelection);
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(c.answer, kQuestion);
        if (c.notice) ui::test::ExpectMessageBox(ui::kIdOk, c.notice);
        ASSERT_TRUE(Press(kPage, kReset));
        std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        // Boxes of earlier cases are cut off the front, which leaves the question and, where one
        // is expected, the notice.
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(shown.size(), c.notice ? 2u : 1u);
        EXPECT_EQ(shown[0].caption, "提示");
        EXPECT_NE(shown[0].flags & ui::kMbYesNo, 0u);
        if (!c.notice) {
            EXPECT_TRUE(host.Commands().empty());
        } else {
            // The reset is a single 143 whose data are the guard bytes and nothing else, with no
            // reading around it.
            EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{143, level::testing::Guard()}}));
            EXPECT_EQ(shown[1].caption, "提示");
            EXPECT_NE(shown[1].flags & ui::kMbIconWarning, 0u);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace galvent_production_test
