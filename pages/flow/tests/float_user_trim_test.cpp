// Page 7.1 of Xarvel.so (16 points) and Ambrel.so (11 points on its own
// template) loaded with dlopen against their simulated instruments: the
// read-back of N points, the count a table may have, the download's checks
// and sequence, the medium factor, the spread and the point file that
// keeps sixteen keys on both.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace float_user_trim_test {
namespace {

namespace fs = std::filesystem;
namespace flow = tvx::sim::flow;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Works the user calibration page as a user would: it reads the instrument's table, types or loads
// points, downloads them, and compares the commands sent byte for byte. The instrument's medium is
// set before the page is shown, because flows pass through a factor derived from it. Expected
// values are mostly written in terms of N(), the rows of the plug-in's table, so the same test
// covers both sizes. Files go to a folder made for the single test, and the INI read cache is
// cleared between writing a file and reading it.
constexpr int kTrimPage = 19045, kCount = 19018, kUpper = 19009, kLower = 19010;
constexpr int kRead = 19000, kDownload = 19001, kSpread = 19002, kLoad = 19134, kSave = 19135;
constexpr std::uint8_t kM3PerHour = 19;
// The ids are not consecutive, so rows are reached through these two arrays: index i is row i + 1
// in both. With an eleven-row table the entries from index 11 on have no control.
constexpr std::array<int, 16> kCollected{19011, 19012, 19013, 19014, 19015, 19058, 19059, 19060,
                                         19061, 19062, 19063, 19064, 19065, 19066, 19067, 19068};
constexpr std::array<int, 16> kStandard{19016, 19017, 19050, 19051, 19052, 19069, 19070, 19071,
                                        19072, 19073, 19084, 19085, 19086, 19087, 19088, 19089};
constexpr const char* kPointsMissing = "请输入所选各校准点的采集值和标定流量值 ! ! !";
constexpr const char* kNotMonotonic = "采集值不单调，请重新采集 ! ! !";
constexpr const char* kStandardRefused = "标定压力不合理，请重新输入 ! ! !";
constexpr const char* kMediumRefused = "介质参数不合理!";
constexpr const char* kSpecialUnit = "校准单位不能是Specal,建议更改主变量单位为NM3/h";
constexpr const char* kTooManyPoints = "校准点数不合理!";

// The plug-in under test and the size of its table, from which the expected counts, selections and
// refusals follow.
struct FloatTrim {
    LevelPlugin plugin;
    int points;   // the rows of its table

    friend void PrintTo(const FloatTrim& p, std::ostream* os) { *os << p.plugin.word; }
};

class FloatUserTrimTest : public LevelFixture<>, public ::testing::WithParamInterface<FloatTrim> {
protected:
    FloatUserTrimTest() : LevelFixture<>(GetParam().plugin) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder.reset();
    }

    static int N() { return GetParam().points; }
    // With a liquid density of 1 and a float density of 7.9 the medium factor is 1, so flows
    // typed, sent and shown are the same numbers. Tests that are not about the factor use this
    // pair.
    void Liquid(float density, float floatDensity, std::uint8_t pvUnit = kM3PerHour) {
        flow::MediumData m;
        m.mediumType = flow::kLiquid;
        m.liquidDensity = density;
        m.floatDensity = floatDensity;
        flow::SetMedium(host.State(), m);
        host.State().pvUnit = pvUnit;
        host.State().rangeUnit = pvUnit;
    }
    // A table of `points` in the instrument: collected i + 1, flow 10 (i + 1).
    void StoreTable(std::uint8_t flags, int points) {
        // Block 0 takes the flags, where 0x04 marks a user calibration; block 3 takes the number
        // of points.
        StoreBlock(host.State(), 0, flags, 0);
        StoreBlock(host.State(), 3, static_cast<std::uint8_t>(points), 0);
        // Fills N() rows whatever `points` says, so a read that goes past the stored count still
        // finds values it can be checked against.
        for (int i = 0; i < N(); ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, static_cast<float>(i + 1), 10.0f * (i + 1));
    }
    static void Enter(int control, const std::string& text) { Page(kTrimPage).Child(control).SetText(text); }
    // The list starts at two points, so an index is the count minus 2.
    static bool Choose(int index) { return ui::test::Select(Page(kTrimPage).Child(kCount), index); }
    static int Selection() { return ui::ComboBox(Page(kTrimPage).Child(kCount)).GetCurSel(); }
    static std::string At(int control) { return Shown(kTrimPage, control); }
    static void Points(const std::vector<std::string>& collected, const std::vector<std::string>& standard) {
        // The count is chosen before the rows are filled. Three points select index 1; `collected`
        // must be at least as long as `standard`, whose size drives the loop.
        ASSERT_TRUE(Choose(static_cast<int>(standard.size()) - 2));
        for (std::size_t i = 0; i < standard.size(); ++i) {
            Enter(kCollected[i], collected[i]);
            Enter(kStandard[i], standard[i]);
        }
    }
    // The point indexes of the block-5 reads sent.
    std::vector<int> PointReads() const {
        std::vector<int> out;
        // After the two guard bytes come the block number and the point index, so a point read has
        // 5 at byte 2 and its index at byte 3.
        for (const CommandBytes& c : Sent())
            if (c.first == 202 && c.second.size() >= 4 && c.second[2] == 5) out.push_back(c.second[3]);
        return out;
    }
    // Gives "" when no box was recorded, so a comparison fails cleanly where back() on an empty
    // list would be undefined.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_P(FloatUserTrimTest, AnUncalibratedInstrumentReadsItsNPointsIntoDisabledRows) {
    Liquid(1.0f, 7.9f);
    StoreTable(0x00, 3);
    // The fourth argument keeps the records of the show, which the next line compares.
    ASSERT_TRUE(Show(7, 1, kTrimPage, true));
    // No 202 is among them: showing the page does not read the table, which waits for the read
    // button.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {144, {1}}, {144, {0}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // From 2 to N there are N - 1 entries, 15 or 10.
    EXPECT_EQ(ui::ComboBox(Page(kTrimPage).Child(kCount)).GetCount(), N() - 1) << "the counts 2 to N";
    EXPECT_EQ(static_cast<bool>(Page(kTrimPage).Child(kStandard[11])), N() == 16) << "rows 12 to 16 on Xarvel only";
    host.ClearRecords();
    ASSERT_TRUE(Press(kTrimPage, kRead));
    std::vector<int> indexes;
    for (int i = 0; i < N(); ++i) indexes.push_back(i);
    // The stored count is 3, yet without the 0x04 flag the page asks for its whole table, in order
    // from 0.
    EXPECT_EQ(PointReads(), indexes);
    EXPECT_EQ(At(19055), "否");
    // The last row holds its own number, "16.000" or "11.000", which shows that the read reached
    // the end of the table.
    EXPECT_EQ(At(kCollected[static_cast<std::size_t>(N() - 1)]), std::to_string(N()) + ".000");
    for (int i = 0; i < N(); ++i) EXPECT_FALSE(Enabled(kTrimPage, kStandard[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(boxes.empty());
}

TEST_P(FloatUserTrimTest, ATableOfMoreThanNPointsIsRefusedAndNoneRead) {
    struct Case {
        int count;
        bool refused;
        int selection;
    };
    // A full table fits and one point more does not. Twelve points divide the plug-ins: sixteen
    // rows take them at index 10, eleven rows refuse them.
    const Case cases[] = {{N(), false, N() - 2}, {N() + 1, true, -1}, {12, N() < 12, N() < 12 ? -1 : 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Liquid(1.0f, 7.9f);
        StoreTable(0x04, c.count);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        if (c.refused) ui::test::ExpectMessageBox(ui::kIdOk, kTooManyPoints);
        ASSERT_TRUE(Press(kTrimPage, kRead));
        EXPECT_EQ(PointReads().size(), c.refused ? 0u : static_cast<std::size_t>(c.count));
        // The stored count is shown even when it is refused, while the selection stays at -1 and
        // no point is read.
        EXPECT_EQ(At(19057), std::to_string(c.count) + "点");
        EXPECT_EQ(Selection(), c.selection);
        if (c.refused) {
            ASSERT_FALSE(ui::test::MessageBoxes().empty());
            EXPECT_EQ(ui::test::MessageBoxes().back().text, kTooManyPoints);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatUserTrimTest, FallingFlowsWithFallingCollectedValuesMarkTheDirection) {
    Liquid(1.0f, 7.9f);   // a medium factor of 1
    // Flags with many bits set, to show which ones the download clears, keeps and adds.
    StoreBlock(host.State(), 0, 0x3D, 0x11);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    // Both columns fall, which is still monotonic and therefore allowed.
    Points({"3", "2", "1"}, {"30", "20", "10"});
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    // One step for each of the ten commands listed below.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    std::vector<CommandBytes> expected = {
        {202, Block202(0)},
        {201, Block201Units(0, 0x3D & 0xC3, 0x11)},
        {201, Block201Units(3, 3, 0)},
    };
    // The rows go out in the order typed, not sorted: 3 and 30, 2 and 20, 1 and 10, each with a
    // third value of 0.
    for (std::uint8_t i = 0; i < 3; ++i)
        expected.push_back({201, Block201Units(5, i, 0, {{{12, 3.0f - i}, {12, 30.0f - 10.0f * i}, {12, 0.0f}}})});
    // The flags are read a second time before the final write, after the points have gone out.
    expected.push_back({202, Block202(0)});
    // The mark for a user calibration, 0x04, is set after the points, giving 0x05. 0x02 in the
    // second byte records the falling direction, so 0x11 becomes 0x13.
    expected.push_back({201, Block201Units(0, (0x3D & 0xC3) | 0x04, 0x11 | 0x02)});
    expected.push_back({201, Block201Units(251)});
    expected.push_back({201, Block201Units(255)});
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(At(19055), "是");
    EXPECT_EQ(At(19057), "3点");
    ASSERT_EQ(boxes.size(), 1u) << "the question alone";
}

TEST_P(FloatUserTrimTest, DownloadsThatCannotGoOutSendNothing) {
    struct Case {
        const char* what;
        std::uint8_t medium;
        float density, floatDensity, pressure;
        std::uint8_t unit;
        std::vector<std::string> collected, standard;
        const char* text;
    };
    // Each case breaks one rule and keeps the others, so the text of the box tells which check
    // refused it.
    const Case cases[] = {
        {"collected 1, 3, 2", flow::kLiquid, 1.0f, 7.9f, 0, kM3PerHour, {"1", "3", "2"}, {"10", "20", "30"},
         kNotMonotonic},
        {"equal neighbouring flows", flow::kLiquid, 1.0f, 7.9f, 0, kM3PerHour, {"1", "2", "3"}, {"10", "20", "20"},
         kStandardRefused},
        {"an empty flow", flow::kLiquid, 1.0f, 7.9f, 0, kM3PerHour, {"1", "2"}, {"10", ""}, kPointsMissing},
        {"unit 253", flow::kLiquid, 1.0f, 7.9f, 0, 253, {"1", "2"}, {"10", "20"}, kSpecialUnit},
        {"a float as dense as the liquid", flow::kLiquid, 1.0f, 1.0f, 0, kM3PerHour, {"1", "2"}, {"10", "20"},
         kMediumRefused},
        {"a gas at pressure 0", flow::kGas, 1.205f, 0, 0.0f, kM3PerHour, {"1", "2"}, {"10", "20"}, kMediumRefused},
        {"an unknown medium", 2, 1.0f, 7.9f, 0, kM3PerHour, {"1", "2"}, {"10", "20"}, kMediumRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the units for the gas and unknown cases too; the block below then replaces just the
        // medium.
        Liquid(c.density, c.floatDensity, c.unit);
        if (c.medium != flow::kLiquid) {
            flow::MediumData m;
            m.mediumType = c.medium;
            m.gasDensity = c.density;
            m.gasPressure = c.pressure;
            flow::SetMedium(host.State(), m);
        }
        // With this medium the show itself brings up a box, which has to be answered before the
        // test can go on.
        if (c.medium == 2) AnswerBox();   // the instrument has no record for it
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        if (c.medium == 2) { EXPECT_EQ(At(19007), "未知"); }
        Points(c.collected, c.standard);
        AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kDownload));
        EXPECT_TRUE(host.Commands().empty());
        // The last box is compared, since the unknown medium already has one from the show.
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
        // boxes outlives the unloading, so it is emptied for the next case.
        boxes.clear();
    }
}

TEST_P(FloatUserTrimTest, ReadBackFlowsAreDividedByTheMediumFactorAndEmptyWithoutOne) {
    struct Case {
        float density, floatDensity;
        const char* second;   // row 2's flow, 20 as stored
    };
    // The factor for a liquid of 0.85 and a float of 7.9: the root of 6.9 * 0.85 / 7.05, about
    // 0.912. A stored flow of 20 is then shown as about 21.93.
    const double k = std::sqrt((7.9 - 1.0) * 0.85 / (7.9 - 0.85));
    // The buffer has to outlive the loop below, because Case keeps a pointer to it and no copy.
    char divided[32];
    std::snprintf(divided, sizeof divided, "%.3f", static_cast<float>(20.0f / k));
    // In the third case float and liquid are equally dense, so no factor can be formed and the
    // flow stays empty. The collected value does not depend on the factor and is shown in all
    // three.
    for (const Case& c : {Case{1.0f, 7.9f, "20.000"}, Case{0.85f, 7.9f, divided}, Case{1.0f, 1.0f, ""}}) {
        SCOPED_TRACE(c.floatDensity);
        Liquid(c.density, c.floatDensity);
        StoreTable(0x04, 3);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        ASSERT_TRUE(Press(kTrimPage, kRead));
        EXPECT_EQ(At(kCollected[1]), "2.000");
        EXPECT_EQ(At(kStandard[1]), c.second);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatUserTrimTest, AnUntouchedRowDownloadsTheFloatRead) {
    Liquid(1.0f, 7.9f);
    StoreTable(0x04, 3);
    // Has more digits than the three decimals shown, so a download that parsed the field's text
    // would send 12.346 instead of this float.
    const float odd = 12.345678f;
    StoreBlock(host.State(), 5, 1, 0, 2.0f, odd);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ASSERT_TRUE(Press(kTrimPage, kRead));
    EXPECT_EQ(At(kStandard[1]), "12.346");
    // Removes the reads of the table, so that index 0 below is the first command of the download.
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 5u);
    // Index 4 is the second row: before it come the read of block 0, the writes of blocks 0 and 3,
    // and the first row.
    EXPECT_EQ(sent[4], (CommandBytes{201, Block201Units(5, 1, 0, {{{12, 2.0f}, {12, odd}, {12, 0.0f}}})}));
}

TEST_P(FloatUserTrimTest, SpreadingFivePointsBetweenTheLimits) {
    Liquid(1.0f, 7.9f);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    // Index 3 is five points, so the step is (100 - 20) / 4 = 20, and the lower limit lands in row
    // 1.
    ASSERT_TRUE(Choose(3));
    Enter(kUpper, "100");
    Enter(kLower, "20");
    ASSERT_TRUE(Press(kTrimPage, kSpread));
    const std::array<const char*, 5> want{"20.000", "40.000", "60.000", "80.000", "100.000"};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(At(kStandard[i]), want[i]) << i;
    // The sixth row lies beyond the chosen count and is not filled.
    EXPECT_EQ(At(kStandard[5]), "");
    EXPECT_EQ(At(kUpper), "100.000");
    EXPECT_EQ(At(kLower), "20.000");
}

TEST_P(FloatUserTrimTest, ThePointFileKeepsSixteenKeysAndRowsPastTheTableAreEmpty) {
    const fs::path file = fs::path(folder->Path()) / "flows.TXT";
    Liquid(1.0f, 7.9f);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    Points({"1", "2", "3"}, {"10", "20", "30"});
    // Rows beyond the three chosen are filled as well, to show that the file takes them although
    // the count it stores is 3.
    for (int i = 3; i < N(); ++i) Enter(kStandard[static_cast<std::size_t>(i)], std::to_string(10 * (i + 1)));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kTrimPage, kSave));
    // Makes the reads below take the file as the page has just written it and not an earlier
    // cached state.
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    for (int k = 0; k < 16; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEFLUX%02d", k);
        // The default "<missing>" tells an absent key from an empty one: with eleven rows, keys 11
        // to 15 must be there with an empty value.
        EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", key, "<missing>", 256),
                  k < N() ? std::to_string(10 * (k + 1)) : std::string())
            << key;
    }
}

TEST_P(FloatUserTrimTest, AFileCountAboveTheTableLoadsNothing) {
    const fs::path file = fs::path(folder->Path()) / "count.TXT";
    // Sixteen points fit the larger table exactly and exceed the smaller one.
    tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", "16");
    for (int k = 0; k < 16; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEFLUX%02d", k);
        tvx::ini::WriteString(file, "USERDATASTATE", key, std::to_string(k + 1));
    }
    tvx::ini::testing::ClearReadCache();
    Liquid(1.0f, 7.9f);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kTrimPage, kLoad));
    const bool loads = N() == 16;
    // A loaded count of 16 selects index 14; otherwise the page stays as after the show, with
    // nothing selected and no row filled.
    EXPECT_EQ(Selection(), loads ? 14 : -1);
    EXPECT_EQ(At(kStandard[0]), loads ? "1" : "");
    EXPECT_EQ(Enabled(kTrimPage, kCollected[0]), loads);
    // No box is queued or expected for either plug-in: a count that is too large is passed over
    // without a message.
    EXPECT_TRUE(boxes.empty());
}

TEST_P(FloatUserTrimTest, AMissingPointKeyRefusesTheLoadByName) {
    const fs::path file = fs::path(folder->Path()) / "gap.TXT";
    tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", "5");
    // Key 03 is left out in the middle, so keys that can be read lie on both sides of the gap.
    for (const char* key : {"DEMARCATEFLUX00", "DEMARCATEFLUX01", "DEMARCATEFLUX02", "DEMARCATEFLUX04"})
        tvx::ini::WriteString(file, "USERDATASTATE", key, "7");
    tvx::ini::testing::ClearReadCache();
    Liquid(1.0f, 7.9f);
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ui::test::ExpectFileDialog(file.string());
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kLoad));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("DEMARCATEFLUX03"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Selection(), -1);
    // The load takes effect as a whole or not at all: rows 1 to 3 stay empty too, although their
    // keys are in the file.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(At(kStandard[static_cast<std::size_t>(i)]), "") << i;
}

// The second value is N(); the row ids, refusals and file contents expected above follow from it.
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatUserTrimTest,
                         ::testing::Values(FloatTrim{{"Xarvel", "xarvel"}, 16}, FloatTrim{{"Ambrel", "ambrel"}, 11}),
                         [](const ::testing::TestParamInfo<FloatTrim>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace float_user_trim_test
