// Wendrik.so's page 7.1 loaded with dlopen against the simulated float
// flowmeter: the user flow calibration of 2 to 16 points, the standard
// flows through the medium factor of a liquid or a gas, its read-back, its
// download and its point file.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace wendrik::testing {
namespace {

namespace fs = std::filesystem;
namespace flow = tvx::sim::flow;
using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// The page number serves both to show page 7.1 and to find its controls.
constexpr int kFlowTrimPage = 19045;
constexpr std::uint8_t kM3PerHour = 19, kNm3PerHour = 121;
// Index i is the row of point i + 1, and the control numbers are not contiguous, so a row is
// reached through these tables and never by adding to the first number. Both tables must stay in
// the same order: index 5 is 19058 here and 19069 in the standard flows.
constexpr std::array<int, 16> kFlowCollected{19011, 19012, 19013, 19014, 19015, 19058, 19059, 19060,
                                             19061, 19062, 19063, 19064, 19065, 19066, 19067, 19068};
constexpr std::array<int, 16> kFlowStandard{19016, 19017, 19050, 19051, 19052, 19069, 19070, 19071,
                                            19072, 19073, 19084, 19085, 19086, 19087, 19088, 19089};
constexpr const char* kFlowPointsMissing = "请输入所选各校准点的采集值和标定流量值 ! ! !";
constexpr const char* kFlowNotMonotonic = "采集值不单调，请重新采集 ! ! !";
constexpr const char* kFlowMediumRefused = "介质参数不合理!";

// The factor between a typed liquid flow and the flow that is sent. Water (density 1) gives
// exactly 1; density 0.85 with a float of 7.9 gives sqrt(6.9 * 0.85 / 7.05), about 0.9121. The
// root is taken in double because the tests compare the resulting floats byte for byte.
double LiquidFactor(float density, float floatDensity) {
    const double r = density, rf = floatDensity;
    return std::sqrt((rf - 1.0) * r / (rf - r));
}
// The same role for a gas. The float inputs are widened to double before the products, and
// rounding to float is left to the caller's last step.
double GasMediumFactor(float density, float pressure, float temperature) {
    return std::sqrt(static_cast<double>(temperature) * density * 0.1013 / (static_cast<double>(pressure) * 379.04295));
}

// Each test sets up the simulated instrument first, then shows the page and presses its buttons,
// because the page picks up medium, unit and protection when it is shown. Tests that loop over
// cases end each round with EndAndUnload, so the next case starts with a freshly loaded plug-in.
class WendrikUserTrimTest : public LevelFixture<> {
protected:
    WendrikUserTrimTest() : LevelFixture<>(LevelPlugin{"Wendrik", "wendrik"}) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The base is torn down while the private folder still exists; the folder goes last.
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Replaces the whole medium record, so the fields not given here return to their defaults, and
    // sets the unit in the same call.
    void Liquid(float density, float floatDensity, std::uint8_t pvUnit = kM3PerHour) {
        flow::MediumData m;
        m.mediumType = flow::kLiquid;
        m.liquidDensity = density;
        m.floatDensity = floatDensity;
        flow::SetMedium(host.State(), m);
        SetPvUnit(pvUnit);
    }
    // Leaves density, pressure and temperature at the MediumData defaults; the gas test computes
    // its expected values from an equally default record.
    void Gas(std::uint8_t pvUnit) {
        flow::MediumData m;
        m.mediumType = flow::kGas;
        flow::SetMedium(host.State(), m);
        SetPvUnit(pvUnit);
    }
    // The primary variable and the range get the same unit, so no test here depends on a
    // difference between them.
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    // Sets the text as it stands, so a test can enter an empty string or a word that is no number,
    // even in a row beyond the chosen count.
    static void Enter(int control, const std::string& text) { Page(kFlowTrimPage).Child(control).SetText(text); }
    // The list starts at two points: index 0 is 2 points, index 1 is 3 and index 14 is 16.
    static bool Choose(int index) { return ui::test::Select(Page(kFlowTrimPage).Child(19018), index); }
    static int Selection() { return ui::ComboBox(Page(kFlowTrimPage).Child(19018)).GetCurSel(); }
    static std::string At(int control) { return Shown(kFlowTrimPage, control); }
    // The number of standard flows decides the count, so it must be 2 to 16, and collected needs
    // at least as many entries.
    static void Points(const std::vector<std::string>& collected, const std::vector<std::string>& standard) {
        ASSERT_TRUE(Choose(static_cast<int>(standard.size()) - 2));
        for (std::size_t i = 0; i < standard.size(); ++i) {
            Enter(kFlowCollected[i], collected[i]);
            Enter(kFlowStandard[i], standard[i]);
        }
    }
    // Block 0 holds the flags, block 3 the point count and block 5 one point per index. All
    // sixteen points are stored whatever the count says, so a read-back that goes past its count
    // finds real values. Point i is i + 1 collected and standard * (i + 1) as flow: 10, 20, 30 by
    // default.
    void StoreTable(std::uint8_t flags, int points, float standard = 10.0f) {
        StoreBlock(host.State(), 0, flags, 0);
        StoreBlock(host.State(), 3, static_cast<std::uint8_t>(points), 0);
        for (int i = 0; i < 16; ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, static_cast<float>(i + 1), standard * (i + 1));
    }
    // Gives an empty text when there was no box. Loops clear the boxes after each case so that the
    // text of an earlier case cannot satisfy a later one.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// The final true keeps the commands of the showing in the record. The other tests show without it
// and then find only what their own button presses sent.
TEST_F(WendrikUserTrimTest, ShowingReadsBothMediumRecordsAndShowsTheMedium) {
    Liquid(0.85f, 7.9f);
    host.State().upperRange = 40.0f;
    host.State().lowerRange = 2.5f;
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage, true));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, 15);
    EXPECT_EQ(sent[1], (CommandBytes{144, {1}})) << "the gas record first";
    EXPECT_EQ(sent[2], (CommandBytes{144, {0}})) << "then the instrument's own medium";
    // One progress step for each of the three commands.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(At(19007), "液体");
    EXPECT_EQ(At(19056), "m3/h");
    EXPECT_EQ(At(19009), "40.000");
    EXPECT_EQ(At(19010), "2.500");
    EXPECT_EQ(At(19020), "是否校准：");
    EXPECT_EQ(At(19023), "输入标定流量值：");
    // No count is chosen on a new page, which is why the limits and even the last point row are
    // disabled below.
    EXPECT_EQ(Selection(), -1);
    EXPECT_FALSE(Enabled(kFlowTrimPage, 19009));
    EXPECT_FALSE(Enabled(kFlowTrimPage, kFlowStandard[15]));
    EXPECT_TRUE(boxes.empty());
}

// The full download order. Block 0 is read before each of its two writes, so that bits the
// download does not own are kept. Between the writes go the count and the points, and 251 and 255
// close the sequence.
TEST_F(WendrikUserTrimTest, ALiquidDownloadSendsTheStandardFlowsScaledByTheMediumFactor) {
    struct Case {
        const char* what;
        std::vector<std::string> collected;
        std::array<float, 2> collectedSent;
        std::uint8_t direction;
    };
    // The direction bit 0x02 of block 0's second byte is clear for rising collected values and set
    // for falling ones.
    const Case cases[] = {
        {"rising", {"3.2", "7.9"}, {3.2f, 7.9f}, 0x00},
        {"falling", {"7.9", "3.2"}, {7.9f, 3.2f}, 0x02},
    };
    const double factor = LiquidFactor(0.85f, 7.9f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Liquid(0.85f, 7.9f);
        // The instrument starts with the opposite direction bit, 0x13 for rising and 0x11 for
        // falling, so the last write of block 0 has to change it in both cases.
        StoreBlock(host.State(), 0, 0x3D, c.direction == 0 ? 0x13 : 0x11);
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        Points(c.collected, {"10", "20"});
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kFlowTrimPage, 19001));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
        const std::uint8_t p2 = c.direction == 0 ? 0x13 : 0x11;
        // The first write of block 0 masks the flags to 0x3D & 0xC3 = 0x01, which clears the 0x04
        // bit while the table is being replaced. The last write gives 0x05, so the calibration
        // counts as active only after all points are in. The flows go out scaled: 10 becomes about
        // 9.121 and 20 about 18.242.
        const std::vector<CommandBytes> expected = {
            {202, Block202(0)},
            {201, Block201Units(0, 0x3D & 0xC3, p2)},
            {201, Block201Units(3, 2, 0)},
            {201, Block201Units(5, 0, 0, {{{12, c.collectedSent[0]}, {12, static_cast<float>(10.0 * factor)}, {12, 0.0f}}})},
            {201, Block201Units(5, 1, 0, {{{12, c.collectedSent[1]}, {12, static_cast<float>(20.0 * factor)}, {12, 0.0f}}})},
            {202, Block202(0)},
            {201, Block201Units(0, (0x3D & 0xC3) | 0x04, static_cast<std::uint8_t>((p2 & ~0x02) | c.direction))},
            {201, Block201Units(251)},
            {201, Block201Units(255)},
        };
        EXPECT_EQ(Sent(), expected);
        // The state and count fields are filled by the download itself; no read-back was pressed.
        EXPECT_EQ(At(19055), "是");
        EXPECT_EQ(At(19057), "2点");
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// By the time of the refusal block 0 and the count have already been written, so the "是" and the
// count read earlier no longer describe the instrument, and both fields have to be emptied.
TEST_F(WendrikUserTrimTest, ARefusalInTheDownloadStopsItAndEmptiesTheState) {
    Liquid(0.85f, 7.9f);
    StoreTable(0x04, 3);
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
    ASSERT_TRUE(Press(kFlowTrimPage, 19000));
    EXPECT_EQ(At(19055), "是");
    Points({"1", "2"}, {"10", "20"});
    host.ClearRecords();
    // The third 201 is the one refused: block 0, then the count, then the first point.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 3);
    // The first answer accepts the question, the second closes the failure message.
    AnswerBox(kBoxLeft);
    AnswerBox();
    ASSERT_TRUE(Press(kFlowTrimPage, 19001));
    EXPECT_EQ(Count(201), 3u) << "nothing after the refused write";
    EXPECT_EQ(LastBox(), "用户校准失败 ! ! !");
    EXPECT_EQ(At(19055), "");
    EXPECT_EQ(At(19057), "");
}

// Every check runs before the first command, so a refused download leaves the instrument's table
// as it was.
TEST_F(WendrikUserTrimTest, DownloadsThatCannotGoOutSendNothing) {
    struct Case {
        const char* what;
        std::uint8_t medium;
        float floatDensity;
        std::uint8_t unit;
        std::vector<std::string> collected, standard;
        const char* text;
    };
    // Each case spoils one thing in an otherwise good input. A float of 0.85 in a liquid of 0.85
    // makes the factor's divisor 0; a float of 0.9 gives -0.1 * 0.85 / 0.05 = -1.7, which has no
    // real root; medium 2 is neither liquid nor gas.
    const Case cases[] = {
        {"special unit", flow::kLiquid, 7.9f, 253, {"1", "2"}, {"10", "20"},
         "校准单位不能是Specal,建议更改主变量单位为NM3/h"},
        {"equal collected values", flow::kLiquid, 7.9f, kM3PerHour, {"2", "2"}, {"10", "20"}, kFlowNotMonotonic},
        {"equal standard flows", flow::kLiquid, 7.9f, kM3PerHour, {"1", "2"}, {"10", "10"},
         "标定压力不合理，请重新输入 ! ! !"},
        {"an empty collected value", flow::kLiquid, 7.9f, kM3PerHour, {"1", ""}, {"10", "20"}, kFlowPointsMissing},
        {"a standard flow that is no number", flow::kLiquid, 7.9f, kM3PerHour, {"1", "2"}, {"10", "abc"},
         kFlowPointsMissing},
        {"a float as dense as the liquid", flow::kLiquid, 0.85f, kM3PerHour, {"1", "2"}, {"10", "20"},
         kFlowMediumRefused},
        {"a float lighter than water", flow::kLiquid, 0.9f, kM3PerHour, {"1", "2"}, {"10", "20"}, kFlowMediumRefused},
        {"an unknown medium", 2, 7.9f, kM3PerHour, {"1", "2"}, {"10", "20"}, kFlowMediumRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Liquid(0.85f, c.floatDensity, c.unit);
        // This overwrites the liquid record that was just set. The box has to be answered in
        // advance because it appears while the page is being shown.
        if (c.medium != flow::kLiquid) {
            flow::MediumData m;
            m.mediumType = c.medium;
            flow::SetMedium(host.State(), m);
            AnswerBox();   // the instrument has no record for the medium
        }
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        if (c.medium != flow::kLiquid) { EXPECT_EQ(At(19007), "未知"); }
        Points(c.collected, c.standard);
        AnswerBox();
        ASSERT_TRUE(Press(kFlowTrimPage, 19001));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// The two units differ only in the extra division by the gas factor, made before the medium factor
// is applied.
TEST_F(WendrikUserTrimTest, AGasInNm3PerHourIsOnlyScaledAndInM3PerHourAlsoThroughTheGasFactor) {
    // Has the same defaults as the record that Gas() stores, so the expected factors follow the
    // instrument's values.
    const flow::MediumData gas;
    const double factor = GasMediumFactor(gas.gasDensity, gas.gasPressure, gas.gasTemperature);
    const float gasFactor = static_cast<float>(gas.gasTemperature * 0.1013 / (gas.gasPressure * 293.15 * 0.932));
    struct Case {
        std::uint8_t unit;
        float calibration;
    };
    // For m3/h the typed 10 is first divided by the gas factor and rounded to float, then
    // multiplied by the medium factor. That intermediate rounding matters because the sent bytes
    // are compared exactly.
    for (const Case& c : {Case{kNm3PerHour, 10.0f}, Case{kM3PerHour, static_cast<float>(10.0 / gasFactor)}}) {
        SCOPED_TRACE(c.unit);
        Gas(c.unit);
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        EXPECT_EQ(At(19007), "气体");
        Points({"1", "2"}, {"10", "20"});
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kFlowTrimPage, 19001));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_GE(sent.size(), 4u);
        // Index 3 is the first point, after the read of block 0, its write and the count.
        EXPECT_EQ(sent[3], (CommandBytes{201, Block201Units(5, 0, 0, {{{12, 1.0f},
                                                                         {12, static_cast<float>(c.calibration * factor)},
                                                                         {12, 0.0f}}})}));
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// The fields show three decimals, so sending the shown text back would change a flow nobody
// touched. The page has to send the value it read for as long as the field still stands for it.
TEST_F(WendrikUserTrimTest, AnUntouchedReadBackFlowGoesBackBitForBitAnEditedOneAsTyped) {
    Liquid(0.85f, 7.9f);
    StoreTable(0x04, 3);
    const float odd = 12.345678f;
    // Overwrites the second point that StoreTable wrote, so it must come after it. The value needs
    // more than three decimals to tell the two ways apart.
    StoreBlock(host.State(), 5, 1, 0, 2.0f, odd);
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
    ASSERT_TRUE(Press(kFlowTrimPage, 19000));
    const double factor = LiquidFactor(0.85f, 7.9f);
    char shown[32];
    // 12.345678 / 0.9121 is shown as 13.536. Converted back, that text would give about 12.3461,
    // not the 12.345678 expected below.
    std::snprintf(shown, sizeof shown, "%.3f", static_cast<float>(odd / factor));
    EXPECT_EQ(At(kFlowStandard[1]), shown);
    Enter(kFlowStandard[2], "100");
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kFlowTrimPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[4], (CommandBytes{201, Block201Units(5, 1, 0, {{{12, 2.0f}, {12, odd}, {12, 0.0f}}})}));
    // The edited flow is converted from its text: 100 becomes about 91.21.
    EXPECT_EQ(sent[5], (CommandBytes{201, Block201Units(5, 2, 0, {{{12, 3.0f}, {12, static_cast<float>(100.0 * factor)},
                                                                   {12, 0.0f}}})}));
}

// One page kept shown while the unit or the medium changes under it: a
// flow read back under the old one never goes back for a number typed
// under the new one.
TEST_F(WendrikUserTrimTest, AFlowReadUnderOneUnitOrMediumIsNeverSentForOneTypedUnderAnother) {
    constexpr std::uint8_t kLitrePerHour = 138;
    struct Case {
        const char* what;
        std::uint8_t unit;
        float density;   // the liquid's after the change
        std::array<float, 3> sent;
    };
    // The factor of the lighter liquid, valid after the change; before it the liquid is water with
    // a factor of 1.
    const double factor = LiquidFactor(0.85f, 7.9f);
    // The sent flows are in m3/h whatever unit was typed: 10 l/h goes out as 0.01. In the second
    // case the unit stays and only the density changes, so 10 goes out as about 9.121.
    const Case cases[] = {
        {"m3/h, then l/h", kLitrePerHour, 1.0f, {0.01f, 0.02f, 0.03f}},
        {"water, then a lighter liquid", kM3PerHour, 0.85f,
         {static_cast<float>(10.0 * factor), static_cast<float>(20.0 * factor), static_cast<float>(30.0 * factor)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Liquid(1.0f, 7.9f);   // water: a medium factor of 1
        StoreTable(0x04, 3);   // 10, 20, 30 m3/h
        const ui::Window page = Show(7, 1, kFlowTrimPage);
        ASSERT_TRUE(page);
        ASSERT_TRUE(Press(kFlowTrimPage, 19000));
        ASSERT_EQ(At(kFlowStandard[0]), "10.000");
        Liquid(c.density, 7.9f, c.unit);
        // Shows the page again without unloading the plug-in, so whatever it remembers from the
        // read-back is still there.
        library->setBtnDown(7, 1);
        ASSERT_TRUE(Page(kFlowTrimPage) == page) << "the same page, not a new one";
        // "30.000" is exactly the text the read-back showed, and 10 and 20 are the same numbers as
        // before. Comparing text or number alone would therefore send the old flows again.
        Points({"1", "2", "3"}, {"10", "20", "30.000"});
        host.ClearRecords();
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kFlowTrimPage, 19001));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_GE(sent.size(), 6u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(sent[3 + i], (CommandBytes{201, Block201Units(5, static_cast<std::uint8_t>(i), 0,
                                                                    {{{12, static_cast<float>(i + 1)}, {12, c.sent[i]},
                                                                      {12, 0.0f}}})}))
                << "point " << i + 1;
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// A read-back costs two reads, block 0 and block 3, plus one for each point. With the 0x04 flag
// clear, all sixteen points are read whatever the count, and the count text stays empty.
TEST_F(WendrikUserTrimTest, ReadBackCounts) {
    struct Case {
        std::uint8_t flags;
        int count;
        std::size_t blockReads;
        const char* state;
        const char* countText;
        int selection;
    };
    // A count of 1 is read and shown but has no entry in the list, which starts at 2, so nothing
    // is selected. 16 selects index 14. For 17 and 200 no point is read: only the two first reads
    // go out.
    const Case cases[] = {
        {0x00, 4, 18, "否", "", -1},   {0x04, 0, 2, "是", "0点", -1},      {0x04, 1, 3, "是", "1点", -1},
        {0x04, 16, 18, "是", "16点", 14}, {0x04, 17, 2, "是", "17点", -1}, {0x04, 200, 2, "是", "200点", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Liquid(0.85f, 7.9f);
        StoreTable(c.flags, c.count);
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        // The box appears only for a count above 16; 0 and 1 pass without one.
        if (c.count > 16) ui::test::ExpectMessageBox(ui::kIdOk, "校准点数不合理!");
        ASSERT_TRUE(Press(kFlowTrimPage, 19000));
        EXPECT_EQ(Count(202), c.blockReads);
        EXPECT_EQ(At(19055), c.state);
        EXPECT_EQ(At(19057), c.countText);
        EXPECT_EQ(Selection(), c.selection);
        // The last row is filled only when all sixteen points were read, that is 2 + 16 = 18
        // reads.
        EXPECT_EQ(At(kFlowCollected[15]), c.blockReads == 18 ? "16.000" : "");
        if (c.flags == 0) {
            for (std::size_t i = 0; i < 16; ++i) EXPECT_FALSE(Enabled(kFlowTrimPage, kFlowStandard[i])) << i;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// A read-back only disables the point fields: the chosen count, the count
// field, the limits and the acquire buttons stay; "否" follows block 0
// whatever block 3 does.
TEST_F(WendrikUserTrimTest, AReadBackKeepsTheCountLimitsAndButtons) {
    for (const bool block3Refused : {false, true}) {
        SCOPED_TRACE(block3Refused);
        Liquid(0.85f, 7.9f);
        StoreTable(0x00, 4);
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        // Index 1 means three points, which is what enables row 3's acquire button checked below.
        ASSERT_TRUE(Choose(1));
        Enter(19009, "35");
        if (block3Refused) {
            // The second 202 of a read-back is the one for block 3; block 0 has been read by then,
            // so the state is already known.
            host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 2);
            AnswerBox();
        }
        ASSERT_TRUE(Press(kFlowTrimPage, 19000));
        EXPECT_EQ(At(19055), "否");
        EXPECT_EQ(Selection(), 1);
        EXPECT_EQ(At(19009), "35");
        EXPECT_TRUE(Enabled(kFlowTrimPage, 19009));
        EXPECT_TRUE(Enabled(kFlowTrimPage, 19040)) << "row 3's acquire button";
        EXPECT_FALSE(Enabled(kFlowTrimPage, kFlowStandard[0]));
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// The first point takes the lower limit and the second the upper, rewritten with three decimals. A
// lower limit above the upper one is not refused and gives falling flows.
TEST_F(WendrikUserTrimTest, SpreadingTwoPointsFromTheRangeLimits) {
    struct Case {
        const char* upper;
        const char* lower;
        std::array<const char*, 2> points;
    };
    for (const Case& c : {Case{"40", "2.5", {"2.500", "40.000"}}, Case{"2.5", "40", {"40.000", "2.500"}}}) {
        Liquid(0.85f, 7.9f);
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        ASSERT_TRUE(Choose(0));
        Enter(19009, c.upper);
        Enter(19010, c.lower);
        ASSERT_TRUE(Press(kFlowTrimPage, 19002));
        EXPECT_EQ(At(kFlowStandard[0]), c.points[0]);
        EXPECT_EQ(At(kFlowStandard[1]), c.points[1]);
        // Rows beyond the chosen count are left alone.
        EXPECT_EQ(At(kFlowStandard[2]), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

// Saving and loading treat the count differently: a save writes all sixteen standard flows, a load
// fills only those below the stored count. Collected values are not restored by a load.
TEST_F(WendrikUserTrimTest, ThePointFileHoldsSixteenStandardFlows) {
    const fs::path file = fs::path(folder->Path()) / "flows.TXT";
    Liquid(0.85f, 7.9f);
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
    // The save takes texts as they are, so "abc" goes into the file unchecked; the check belongs
    // to the download.
    Points({"1", "2", "3"}, {"10", "abc", "30"});
    Enter(kFlowStandard[15], "160");
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kFlowTrimPage, 19135));
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX15", "?", 256), "160");
    // The default "?" tells an empty key from an absent one: an empty result means the key was
    // written without a value.
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX14", "?", 256), "");
    ASSERT_TRUE(EndAndUnload());

    // An empty first flow does not stop the load; the count alone decides.
    tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX00", "");
    tvx::ini::testing::ClearReadCache();
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kFlowTrimPage, 19134));
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(At(kFlowStandard[1]), "abc");
    EXPECT_EQ(At(kFlowStandard[2]), "30");
    EXPECT_EQ(At(kFlowStandard[15]), "") << "only the keys below the count";
    EXPECT_EQ(At(kFlowCollected[0]), "");
    // Three rows open and the fourth stays shut, matching the loaded count, while the limits stay
    // disabled.
    EXPECT_TRUE(Enabled(kFlowTrimPage, kFlowCollected[2]));
    EXPECT_FALSE(Enabled(kFlowTrimPage, kFlowCollected[3]));
    EXPECT_FALSE(Enabled(kFlowTrimPage, 19009));
    // First the collected values are missing. They and the first flow are then entered, so that
    // "abc" is the only thing left to refuse.
    AnswerBox();
    ASSERT_TRUE(Press(kFlowTrimPage, 19001));
    EXPECT_EQ(LastBox(), kFlowPointsMissing) << "every collected value must be captured again";
    for (int i = 0; i < 3; ++i) Enter(kFlowCollected[i], std::to_string(i + 1));
    Enter(kFlowStandard[0], "5");
    AnswerBox();
    ASSERT_TRUE(Press(kFlowTrimPage, 19001));
    EXPECT_EQ(LastBox(), kFlowPointsMissing) << "a loaded text that is no number";
    EXPECT_TRUE(host.Commands().empty());
}

// The usable counts are 2 to 16, so 1 and 17 are the nearest values on either side. Only a missing
// count is reported with a box; a count out of range loads nothing without a word.
TEST_F(WendrikUserTrimTest, APointFileWithoutAUsableCountLoadsNothing) {
    for (const char* count : {"", "0", "1", "17"}) {
        SCOPED_TRACE(count);
        const fs::path file = fs::path(folder->Path()) / "count.TXT";
        // The file of the previous round still has a TRIMPOINT, so it must go before the case that
        // has none.
        fs::remove(file);
        if (*count) tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", count);
        // Gives the file a flow that could be loaded, so the empty field below shows that the
        // count stopped it.
        tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX00", "7");
        tvx::ini::testing::ClearReadCache();
        Liquid(0.85f, 7.9f);
        ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
        ui::test::ExpectFileDialog(file.string());
        // Without a count at all the file is refused by name.
        boxes.clear();
        if (!*count) AnswerBox();
        ASSERT_TRUE(Press(kFlowTrimPage, 19134));
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back().text,
                  *count ? "" : "文件 count.TXT 缺少 TRIMPOINT，没有使用该文件的数据。");
        EXPECT_EQ(Selection(), -1);
        EXPECT_EQ(At(kFlowStandard[0]), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

// The collected value comes from the popup, which opens only once the row has a standard flow.
TEST_F(WendrikUserTrimTest, AnAcquisitionNeedsAStandardFlowAndTakesDeviceVariableFour) {
    Liquid(0.85f, 7.9f);
    tvx::sim::level::ScriptSensorReadings(host.State(), {12.3456f});
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
    ASSERT_TRUE(Choose(0));
    AnswerBox();
    ASSERT_TRUE(Press(kFlowTrimPage, 19003));
    EXPECT_EQ(LastBox(), "请先输入标准值！");
    EXPECT_TRUE(host.Commands().empty()) << "no popup";
    Enter(kFlowStandard[0], "5");
    // The handler must be set before the press, since the popup runs inside it. 19063 is the popup
    // here, although a collected field in the table above has the same number.
    ui::test::OnModal(19063, [](ui::Dialog& popup) { ui::test::Click(popup, ui::kIdCancel); });
    ASSERT_TRUE(Press(kFlowTrimPage, 19003));
    EXPECT_EQ(At(kFlowCollected[0]), "") << "a cancelled popup leaves the field";
    ui::test::OnModal(19063, [](ui::Dialog& popup) {
        // OK becomes available only after the popup has its reading, so the wait comes before the
        // click.
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kFlowTrimPage, 19003));
    // The scripted 12.3456 rounded to the three decimals of the field.
    EXPECT_EQ(At(kFlowCollected[0]), "12.346");
    // Covers both popups, the cancelled one as well: nothing but command 33 goes out, with
    // variable 4 in the first slot.
    for (const CommandBytes& c : Sent()) {
        EXPECT_EQ(c.first, 33);
        EXPECT_EQ(c.second, (Bytes{4, 0, 1, 2}));
    }
}

TEST_F(WendrikUserTrimTest, WriteProtectionLeavesReadBackLoadAndSave) {
    Liquid(0.85f, 7.9f);
    // Must be set before the page is shown, which is when the buttons take their state.
    host.State().writeProtect = 1;
    StoreTable(0x04, 3);
    ASSERT_TRUE(Show(7, 1, kFlowTrimPage));
    for (int id : {19018, 19001, 19002}) EXPECT_FALSE(Enabled(kFlowTrimPage, id)) << id;
    for (int id : {19000, 19134, 19135}) EXPECT_TRUE(Enabled(kFlowTrimPage, id)) << id;
    // The read-back reads, the save and the load work from its count; none
    // of them writes to the instrument.
    ASSERT_TRUE(Press(kFlowTrimPage, 19000));
    // Block 0, block 3 and the three points.
    EXPECT_EQ(Count(202), 5u);
    // The read-back sets the selection although the list is disabled for the user, and the save
    // takes its count of 3 from there.
    EXPECT_EQ(Selection(), 1);
    const fs::path file = fs::path(folder->Path()) / "protected.TXT";
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kFlowTrimPage, 19135));
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kFlowTrimPage, 19134));
    EXPECT_EQ(Selection(), 1);
    EXPECT_FALSE(At(kFlowStandard[2]).empty()) << "loaded";
    // Checked again because a load normally opens fields for its points; it must not undo the
    // protection.
    for (int id : {19018, 19001, 19002}) EXPECT_FALSE(Enabled(kFlowTrimPage, id)) << id;
    EXPECT_EQ(Count(201), 0u);
    for (int command : host.Commands()) EXPECT_EQ(command, 202);
}

}  // namespace
}  // namespace wendrik::testing
