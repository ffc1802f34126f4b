// Ostrel.so against the simulated Ostrel instrument on its temperature
// compensation (8.2: the standard page with the Morvane family's texts and
// read-back rows, reading the temperature channel with the table) and its
// sensor configuration (9.1: the family's page with "KPa" for a maker's
// ranges). Each test has a program folder of its own, so that TrimData.ini
// and Infor.sys start empty.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace ostrel::testing {
namespace ostrel_factory_pages_test {
namespace {

namespace simp = tvx::sim::pressure;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Page 8.2.
constexpr int kTempPage = 19050, kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
// This array and the three after it run in parallel: index r is the same table row in each. The
// ids jump, as from 19070 to 19071 here but from 19016 to 19052 in the next, so a row's control
// must be looked up and cannot be computed from its number.
constexpr std::array<int, 5> kCalTemp{19067, 19068, 19069, 19070, 19071};
constexpr std::array<int, 5> kSensor{19012, 19016, 19052, 19058, 19062};
// The first index is the row, the second the pressure point within it.
constexpr std::array<std::array<int, 3>, 5> kRowPressure{{
    {19013, 19014, 19015},
    {19017, 19050, 19051},
    {19055, 19056, 19057},
    {19059, 19060, 19061},
    {19063, 19064, 19065},
}};
constexpr std::array<int, 5> kAcquire{19001, 19002, 19003, 19039, 19040};
constexpr int kReadBack = 19053, kDownload = 19054, kMorvaneExtend = 19076;
constexpr const char* kReadFailedText = "读取数据失败 ! ! !";
constexpr const char* kBadTemperatureText = "温度值不合理 ! ! !";

// Page 9.1.
constexpr int kSensorPage = 19053, kMaker = 19018, kRange = 19019, kUnit = 19016, kUpper = 19007, kLower = 19008;
constexpr int kSetButton = 19001, kMetalRadio = 19097;
// The module number under which the instrument's sensor data is stored, and which request 132
// carries after its two guard bytes.
constexpr std::uint8_t kModule = 3;

// The temperature channel the instrument holds: slope and offset in block 8.
constexpr float kSlope = 0.03125f, kOffset = -40.0f;

// Joins the simulated instrument with a private program folder. A test stores blocks in the
// instrument, shows an entry with ShowEntry, presses a button, and then compares the requests
// sent, the boxes shown and the blocks left in the instrument.
class OstrelFactoryPagesTest : public OstrelFixture<> {
protected:
    void SetUp() override {
        OstrelFixture<>::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // Unit code 12 is kPa, for the process value and the range alike.
        host.State().pvUnit = 12;
        host.State().rangeUnit = 12;
        simp::SetModuleData(host.State(), kModule, 0x05);
    }
    void TearDown() override {
        // The base finishes first, so the folder is still there for whatever its teardown does.
        OstrelFixture<>::TearDown();
        folder.reset();
    }
    // The plug-in (started once) with entry (button, sub) shown; the records
    // start after the show.
    ui::Window ShowEntry(int button, int sub, int dialogId) {
        // Loads on first use and again after a test has unloaded the plug-in, which lets a loop
        // over cases call this each round.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(button, sub);
        host.ClearRecords();
        return Page(dialogId);
    }
    // A compensation table of `t` rows and `p` pressures in the instrument:
    // row i's sensor output 1000 × (i + 1) (4000 for the last of two).
    void StoreTable(std::uint8_t state, std::uint8_t t, std::uint8_t p, float slope, float offset) {
        StoreBlock(host.State(), 0, state, 0);
        StoreBlock(host.State(), 1, t, p);
        StoreBlock(host.State(), 8, 0, 0, slope, offset);
        for (std::uint8_t i = 0; i < t; ++i) {
            // With kSlope and kOffset, 4000 gives 0.03125 × 4000 - 40 = 85 °C, where the regular
            // 2000 would give 22.5 °C.
            StoreBlock(host.State(), 11, i, 0, t == 2 && i == 1 ? 4000.0f : 1000.0f * (i + 1));
            // Three pressure outputs are stored whatever p is; row 2, for instance, gets 2.5, 52.5
            // and 102.5.
            StoreBlock(host.State(), 13, i, 0, 0.5f + i, 50.5f + i, 100.5f + i);
        }
        StoreBlock(host.State(), 12, 0, 0, 0.0f, 50.0f, 100.0f);
    }
    static std::string Text(const ui::Window& page, int id) { return page.Child(id).GetText(); }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const Box& b : boxes) out.push_back(b.text);
        return out;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// The 202 requests of a read-back, in order.
std::vector<CommandBytes> Reads(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& blocks) {
    std::vector<CommandBytes> out;
    for (const auto& [block, index] : blocks) out.push_back({202, Block202(block, index)});
    return out;
}

// ---- Page 8.2 ----

TEST_F(OstrelFactoryPagesTest, TheCompensationPageIsTheStandardOneWithoutTheExtension) {
    const ui::Window page = ShowEntry(8, 2, kTempPage);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page.Child(kMorvaneExtend)) << "no extension button";
    host.ClearRecords();
    // Shown a second time through the library directly, because ShowEntry discards the records of
    // its own show. Coming back to the entry still reads 1, 0 and 13.
    library->setBtnDown(8, 2);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
}

TEST_F(OstrelFactoryPagesTest, TheReadBackShowsEachRowsCalibrationTemperature) {
    StoreTable(0x02, 3, 2, kSlope, kOffset);
    const ui::Window page = ShowEntry(8, 2, kTempPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Press(kTempPage, kReadBack));
    EXPECT_EQ(Sent(), Reads({{0, 0}, {1, 0}, {8, 0}, {11, 0}, {11, 1}, {11, 2}, {12, 0}, {13, 0}, {13, 1}, {13, 2}}));
    // The progress count is 2 + 2 × rows, here 2 + 2 × 3 = 8, and so is smaller than the ten
    // requests sent.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{8}));
    EXPECT_EQ(Text(page, kInfo), "经过3点温度, 2点压力补偿校准!");
    // slope × output + offset: 1000, 2000 and 3000 give -8.75, 22.5 and 53.75 °C.
    const std::vector<std::string> temperatures{"-8.750", "22.500", "53.750", "", ""};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(Text(page, kCalTemp[r]), temperatures[r]) << r;
        EXPECT_EQ(page.Child(kCalTemp[r]).IsEnabled(), r < 3) << r;
        EXPECT_FALSE(page.Child(kAcquire[r]).IsEnabled()) << "acquire stays disabled: " << r;
    }
    EXPECT_EQ(Text(page, kSensor[2]), "3000.000");
    EXPECT_TRUE(page.Child(kRowPressure[2][1]).IsEnabled());
    // Index 1 stands for 3 temperatures in this list but for 2 pressures in the next, so an index
    // cannot be carried from one list to the other.
    EXPECT_EQ(ui::ComboBox(page.Child(kTempCount)).GetCurSel(), 1);
    EXPECT_EQ(ui::ComboBox(page.Child(kPressureCount)).GetCurSel(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OstrelFactoryPagesTest, TheReadBacksEdges) {
    struct Case {
        const char* what;
        std::uint8_t state;
        std::uint8_t t;
        std::uint8_t p;
        // Makes the instrument refuse block 8 and answer the other blocks as usual.
        bool refuseChannel;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> reads;
        int progress;
        std::vector<std::string> boxes;
        std::string info;
        std::string firstTemperature;
        bool tableEnabled;
        int countSelection;   // the temperature count chosen by block 1
    };
    // Progress follows the rows to be read: 2 + 2 × 0 = 2, then 2 + 2 × 5 = 12 although block 1
    // says 3, then 2 + 2 × 3 = 8 even though the read stops at the channel, so the figure is fixed
    // before the rows are reached.
    const Case cases[] = {
        {"no rows: the channel and the pressures", 0x02, 0, 1, false, {{0, 0}, {1, 0}, {8, 0}, {12, 0}}, 2, {},
         "经过0点温度, 1点压力补偿校准!", "", false, -1},
        {"not compensated: five rows read, the table disabled", 0x01, 3, 2, false,
         {{0, 0}, {1, 0}, {8, 0}, {11, 0}, {11, 1}, {11, 2}, {11, 3}, {11, 4}, {12, 0},
          {13, 0}, {13, 1}, {13, 2}, {13, 3}, {13, 4}},
         12, {}, "没有经过温度补偿校准!", "-8.750", false, -1},
        // Last: the refusal stays with the instrument.
        {"a refused channel ends before the rows", 0x02, 3, 2, true, {{0, 0}, {1, 0}, {8, 0}}, 8,
         {kReadFailedText}, "经过3点温度, 2点压力补偿校准!", "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The instrument's state outlives the unload at the end of a round, so each case stores
        // its table anew.
        StoreTable(c.state, c.t, c.p, kSlope, kOffset);
        if (c.refuseChannel) {
            auto original = host.Model().commands[202].handler;
            // The earlier handler is captured by value: the local copy is gone by the time the
            // button press calls the new one.
            host.Model().commands[202].handler = [original](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
                // Byte 2 of the request is the block number. A request too short to have one also
                // goes to the earlier handler, which keeps the index within range.
                if (r.data.size() < 3 || r.data[2] != 8) return original(s, r);
                tvx::sim::Reply refused;
                refused.responseCode = tvx::sim::rc::kInvalidSelection;
                return refused;
            };
        }
        const ui::Window page = ShowEntry(8, 2, kTempPage);
        ASSERT_TRUE(page);
        boxes.clear();
        // An answer is prepared just for the case that expects a box.
        if (!c.boxes.empty()) AnswerBox();
        ASSERT_TRUE(Press(kTempPage, kReadBack));
        EXPECT_EQ(Sent(), Reads(c.reads));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.progress}));
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(Text(page, kInfo), c.info);
        EXPECT_EQ(Text(page, kCalTemp[0]), c.firstTemperature);
        EXPECT_EQ(ui::ComboBox(page.Child(kTempCount)).GetCurSel(), c.countSelection);
        // Checked over all five rows: the uncompensated table shows its values but stays locked,
        // and the refused read ends before any row is unlocked.
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(page.Child(kCalTemp[r]).IsEnabled(), c.tableEnabled) << r;
            EXPECT_EQ(page.Child(kSensor[r]).IsEnabled(), c.tableEnabled) << r;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelFactoryPagesTest, ADownloadAfterAReadRewritesTheChannelFromTheShownTexts) {
    // Written before from rows 1 and 2: -8.75 °C at 1000, 85 °C at 4000.
    StoreTable(0x02, 2, 1, kSlope, kOffset);
    const ui::Window page = ShowEntry(8, 2, kTempPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Press(kTempPage, kReadBack));
    ASSERT_EQ(Text(page, kCalTemp[0]), "-8.750");
    ASSERT_EQ(Text(page, kCalTemp[1]), "85.000");
    // The channel in the instrument goes away, so that only the download
    // can bring it back.
    StoreBlock(host.State(), 8, 0, 0, 0.0f, 0.0f);
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kTempPage, kDownload));
    // For this table of two rows, 2 × 2 + 13 = 17 steps.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 2 + 13}));
    const simp::CalBlock channel = simp::StoredCalBlock(host.State(), 8);
    // The channel is recomputed from the two rows: slope (85 - (-8.75)) / (4000 - 1000) = 0.03125,
    // offset -8.75 - 0.03125 × 1000 = -40. These values are exact in binary, so the floats can be
    // compared for equality.
    EXPECT_EQ(channel.pairs[0].value, kSlope);
    EXPECT_EQ(channel.pairs[1].value, kOffset);
    // The table was stored with state 0x02, so bit 0x40 can only have come from the download.
    EXPECT_NE(simp::StoredCalBlock(host.State(), 0).param1 & 0x40, 0);
    EXPECT_EQ(Sent().back(), (CommandBytes{201, tvx::plugin::testing::Block201(255, 0, 0)}));
    EXPECT_EQ(Text(page, kInfo), "已经过2点温度1点压力校准");
    EXPECT_EQ(BoxTexts().size(), 1u) << "the confirmation alone";
}

TEST_F(OstrelFactoryPagesTest, ADownloadAfterReadingAChannelNeverCalibratedIsRefused) {
    // With slope and offset 0, both rows read back as 0 × output + 0 = 0 °C. Two equal
    // temperatures at different outputs cannot yield a usable slope, so the download has to stop.
    StoreTable(0x02, 2, 1, 0.0f, 0.0f);
    const ui::Window page = ShowEntry(8, 2, kTempPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Press(kTempPage, kReadBack));
    ASSERT_EQ(Text(page, kCalTemp[0]), "0.000");
    ASSERT_EQ(Text(page, kCalTemp[1]), "0.000");
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, kDownload));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kBadTemperatureText});
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_FALSE(std::filesystem::exists(folder->Path() + "TrimData.ini")) << "the record stays unwritten";

    // The same table with distinct temperatures goes through; two equal
    // typed temperatures are refused alike.
    page.Child(kCalTemp[1]).SetText("60");
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kTempPage, kDownload));
    // Row 1 stays at 0 °C and 1000, row 2 is now 60 °C at 4000: slope 60 / 3000 = 0.02, offset 0 -
    // 0.02 × 1000 = -20. As 0.02 has no exact binary form, the expected value is worked out in
    // float as well.
    EXPECT_EQ(simp::StoredCalBlock(host.State(), 8).pairs[1].value, -0.02f * 1000.0f);
    host.ClearRecords();
    // The text differs from "60" but the number is the same, so the refusal must rest on the
    // values and not on the strings.
    page.Child(kCalTemp[0]).SetText("60.0");
    // The list still holds the first refusal and the confirmation; without clearing it, the
    // comparison below would see those too.
    boxes.clear();
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, kDownload));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kBadTemperatureText});
    EXPECT_TRUE(host.Commands().empty());
}

// ---- Page 9.1 ----

TEST_F(OstrelFactoryPagesTest, AMetalMakersRangesShowKpaInCapitals) {
    host.State().sensorUnit = 6;   // psi: the limits' unit before a maker is chosen
    const ui::Window page = ShowEntry(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::Button(page.Child(kMetalRadio)).GetCheck() == 1);
    EXPECT_EQ(Text(page, kUnit), "psi");
    ASSERT_TRUE(ui::test::Select(page.Child(kMaker), 2));
    const ui::ComboBox range(page.Child(kRange));
    ASSERT_EQ(range.GetCount(), 9);
    EXPECT_EQ(range.GetItemText(0), "2E (±1.6)kPa");
    EXPECT_EQ(range.GetItemText(3), "5E (±250)kPa");
    EXPECT_EQ(range.GetItemText(8), "0E (±32000)kPa");
    // The unit field writes a capital K while the range items above write kPa, so the two
    // spellings are not interchangeable in these checks.
    EXPECT_EQ(Text(page, kUnit), "KPa");
    EXPECT_EQ(Text(page, kUpper), "0.000");

    // Limits typed under "KPa" go out as kPa, not in the sensor's psi.
    page.Child(kUpper).SetText("250");
    page.Child(kLower).SetText("-250");
    host.ClearRecords();
    ASSERT_TRUE(Press(kSensorPage, kSetButton));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The request holds the two guard bytes, the module number, 0x30, the unit code, and then the
    // upper limit before the lower. Code 12 in place of the sensor's 6 shows that the unit follows
    // the field on the page.
    Bytes expected{tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], kModule, 0x30, 12};
    for (float v : {250.0f, -250.0f}) {
        const Bytes f = FloatBytes(v);
        expected.insert(expected.end(), f.begin(), f.end());
    }
    // Just the first request is compared; the test leaves open what the button sends after it.
    EXPECT_EQ(sent[0], (CommandBytes{132, expected}));

    // No maker: an empty list, the unit still "KPa".
    ASSERT_TRUE(ui::test::Select(page.Child(kMaker), -1));
    EXPECT_EQ(range.GetCount(), 0);
    EXPECT_EQ(Text(page, kUnit), "KPa");
}

TEST_F(OstrelFactoryPagesTest, ADiffusedSiliconMakerKeepsTheFamilysUnits) {
    // Replaces the 0x05 from SetUp, with which the page opens on the metal makers. It has to be
    // stored before the entry is shown.
    simp::SetModuleData(host.State(), kModule, 0x73);
    const ui::Window page = ShowEntry(9, 1, kSensorPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::test::Select(page.Child(kMaker), 0));
    EXPECT_EQ(Text(page, kUnit), "psi");
    ASSERT_TRUE(ui::test::Select(page.Child(kMaker), 1));
    // Here the unit changes with the maker, from psi to kPa, and keeps the small k that the metal
    // makers' page does not use in this field.
    EXPECT_EQ(Text(page, kUnit), "kPa");
    EXPECT_EQ(ui::ComboBox(page.Child(kRange)).GetItemText(0), "0B (0～20)kPa");
}

}  // namespace
}  // namespace ostrel_factory_pages_test
}  // namespace ostrel::testing
