// Hostrane.so's page 7.1 loaded with dlopen against the simulated float
// flowmeter: the user flow calibration of eleven points (no selection
// counts ten), the calibration flows in percent spread from "100" and "0",
// the read-back of up to sixteen points always selecting "11", the
// download, and the point file of the eleven flows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"

namespace hostrane_user_trim_test {
namespace {

namespace fs = std::filesystem;
namespace sim_vortex = tvx::sim::vortex;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kTrimPage = 19045, kCount = 19018, kState = 19055, kPoints = 19057;
constexpr int kRead = 19000, kDownload = 19001, kSpread = 19002, kLoad = 19134, kSave = 19135;
// The three arrays run in parallel: element i of each belongs to row i. The ids are not contiguous
// (19015 is followed by 19058), so a row has to be reached through its index and not by adding to
// an id.
constexpr std::array<int, 11> kCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                         19059, 19060, 19061, 19062, 19063};
constexpr std::array<int, 11> kFlow{19016, 19017, 19050, 19051, 19052, 19069, 19070, 19071, 19072, 19073, 19084};
constexpr std::array<int, 11> kAcquire{19003, 19039, 19040, 19053, 19054, 19074,
                                       19075, 19076, 19077, 19078, 19079};
constexpr const char* kPointsMissing = "请输入所选各校准点的采集值和标定流量值 ! ! !";
constexpr const char* kNotMonotonic = "采集值不单调，请重新采集 ! ! !";
constexpr const char* kStandardText = "标定压力不合理，请重新输入 ! ! !";

// Widening a float to double is exact, so a value worked out in float keeps its rounding here:
// 100.0f - 8 * (100.0f / 9.0f) becomes "11.111".
std::string Fixed3(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Gives each test a program folder of its own. It is made after the base set-up and released after
// the base tear-down, so it still exists while the base fixture shuts down.
class HostraneUserTrimTest : public LevelFixture<> {
protected:
    HostraneUserTrimTest() : LevelFixture<>(LevelPlugin{"Hostrane", "hostrane"}) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Block 0 with `flags`, block 3 with `count`, sixteen points of
    // collected i + 1 and flow 10 i.
    void StoreTable(std::uint8_t flags, std::uint8_t count) {
        StoreBlock(host.State(), 0, flags, 0);
        StoreBlock(host.State(), 3, count, 0);
        // All sixteen points are stored whatever the count says. With a count of 5, a page that
        // read on would show 6.000 in row 5 instead of leaving it empty.
        for (int i = 0; i < 16; ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, static_cast<float>(i + 1), 10.0f * static_cast<float>(i));
    }
    static void Enter(int control, const std::string& text) { Page(kTrimPage).Child(control).SetText(text); }
    // The list has a single entry, so the result is 0 for eleven points or -1 for no selection.
    static int Selection() { return ui::ComboBox(Page(kTrimPage).Child(kCount)).GetCurSel(); }
    static std::string At(int control) { return Shown(kTrimPage, control); }
    // Rows 0 to n - 1: collected i + 1, flow 10 i.
    static void Rows(int n) {
        // n may be at most 11, the length of the id arrays. Both columns rise strictly, so an
        // unchanged table passes the download's checks.
        for (int i = 0; i < n; ++i) {
            Enter(kCollected[static_cast<std::size_t>(i)], std::to_string(i + 1));
            Enter(kFlow[static_cast<std::size_t>(i)], std::to_string(10 * i));
        }
    }
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }
    static std::string Key(const fs::path& file, const std::string& key) {
        // The cache is emptied first so that the value comes from the file as it now stands. The
        // default "<missing>" tells an absent key from one that is present with an empty value.
        tvx::ini::testing::ClearReadCache();
        return tvx::ini::ReadString(file, "USERDATASTATE", key, "<missing>", 256);
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(HostraneUserTrimTest, ShowingReadsBothMediumPagesAndResetsTheLimitsToPercent) {
    sim_vortex::FlowRecord f = sim_vortex::StoredFlowRecord(host.State());
    f.flowMode = 2;
    sim_vortex::SetFlowRecord(host.State(), f);
    ASSERT_TRUE(Show(7, 1, kTrimPage, true));
    // The show sends 15 and then 144 twice, with 1 and with 2; the three progress steps below
    // match these three commands.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {144, {1}}, {144, {2}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(At(19007), "气体");
    EXPECT_EQ(At(19056), "%");
    EXPECT_EQ(At(19009), "100");
    EXPECT_EQ(At(19010), "0");
    EXPECT_EQ(At(19021), "快速输入流量标准值：");
    EXPECT_EQ(At(19023), "输入标定流量值：");
    EXPECT_EQ(Selection(), -1);
    EXPECT_EQ(ui::ComboBox(Page(kTrimPage).Child(kCount)).GetCount(), 1);
    for (int id : {kCount, kDownload, kSpread, kRead, kLoad, kSave}) EXPECT_TRUE(Enabled(kTrimPage, id)) << id;
    // Without a selection the limits and the rows stay disabled, although the count list and the
    // buttons already work. Choosing the only entry enables them, down to the last row.
    for (int id : {19009, 19010, kFlow[0], kAcquire[10]}) EXPECT_FALSE(Enabled(kTrimPage, id)) << id;
    EXPECT_TRUE(ui::test::Select(Page(kTrimPage).Child(kCount), 0));
    for (int id : {19009, 19010, kFlow[10], kCollected[10], kAcquire[10]}) EXPECT_TRUE(Enabled(kTrimPage, id)) << id;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HostraneUserTrimTest, TheDownloadSendsElevenPointsOrTenWithoutASelection) {
    // With -1 no entry is chosen and the page falls back to ten points.
    for (const int selection : {0, -1}) {
        SCOPED_TRACE(selection);
        const int n = selection == 0 ? 11 : 10;
        // 0x3D has bit 0x04 set and other bits beside it, so the expected frames can show which
        // bits are kept: 0x3D & 0xC3 is 0x01, and the closing write with 0x04 added is 0x05.
        StoreBlock(host.State(), 0, 0x3D, 0x13);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        if (selection == 0) { ASSERT_TRUE(ui::test::Select(Page(kTrimPage).Child(kCount), 0)); }
        // Eleven rows are filled in both passes. Without a selection the eleventh must still not
        // be sent, which shows that the count comes from the list and not from the filled rows.
        Rows(11);
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kTrimPage, kDownload));
        // One step per command: the read of block 0, the writes of blocks 0 and 3, n points, then
        // the second read of block 0 and the writes of 0, 251 and 255. That makes 18 for eleven
        // points and 17 for ten.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{n + 7}));
        // The order matters: the flags go out without 0x04 before the count and the points, and
        // 0x04 is set only after the last point. A download broken off between the two leaves the
        // instrument without that flag.
        std::vector<CommandBytes> expected = {{202, Block202(0)},
                                              {201, Block201Units(0, 0x3D & 0xC3, 0x13)},
                                              {201, Block201Units(3, static_cast<std::uint8_t>(n), 0)}};
        for (int i = 0; i < n; ++i)
            expected.push_back({201, Block201Units(5, static_cast<std::uint8_t>(i), 0,
                                                   {{{12, static_cast<float>(i + 1)}, {12, 10.0f * i}, {12, 0.0f}}})});
        expected.push_back({202, Block202(0)});
        expected.push_back({201, Block201Units(0, (0x3D & 0xC3) | 0x04, 0x11)});
        expected.push_back({201, Block201Units(251)});
        expected.push_back({201, Block201Units(255)});
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(At(kState), "是");
        EXPECT_EQ(At(kPoints), std::to_string(n) + "点");
        // Each pass unloads the plug-in and clears the boxes, so the next one starts without
        // entries or messages from this one.
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(HostraneUserTrimTest, RefusedDownloadsSendNothing) {
    struct Case {
        const char* what;
        int row;                 // the row changed after Rows(11)
        const char* collected;   // nullptr: as Rows left it
        const char* flow;
        const char* text;
    };
    // Rows gives row 1 the values 2 and 10, so putting either into row 2 makes two neighbours
    // equal. Equal values are refused, not only falling ones, and each column has its own message.
    const Case cases[] = {
        {"an empty flow", 4, nullptr, "", kPointsMissing},
        {"flows 0, 10, 10", 2, nullptr, "10", kStandardText},
        {"collected 1, 2, 2", 2, "2", nullptr, kNotMonotonic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        ASSERT_TRUE(ui::test::Select(Page(kTrimPage).Child(kCount), 0));
        Rows(11);
        if (c.collected) Enter(kCollected[static_cast<std::size_t>(c.row)], c.collected);
        if (c.flow) Enter(kFlow[static_cast<std::size_t>(c.row)], c.flow);
        AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kDownload));
        // Not even the opening read of block 0 goes out, so the entries are checked before the
        // first command.
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(HostraneUserTrimTest, TheSpreadFillsTheCountedRowsFromTheLimits) {
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    ASSERT_TRUE(Press(kTrimPage, kSpread));   // no selection: ten rows
    // 100 less nine float steps of 100 / 9 need not be exactly zero and could print with a minus
    // sign, so the first row is compared as a number within a tolerance.
    EXPECT_NEAR(std::stod(At(kFlow[0])), 0.0, 1e-3);
    // Ten rows have nine steps of 11.111. The expected value counts down from the upper limit, 100
    // - 8 * 11.111, in float, to round as the page does.
    EXPECT_EQ(At(kFlow[1]), Fixed3(100.0f - 8 * (100.0f / 9.0f)));
    EXPECT_EQ(At(kFlow[9]), "100.000");
    EXPECT_EQ(At(kFlow[10]), "");
    ASSERT_TRUE(ui::test::Select(Page(kTrimPage).Child(kCount), 0));
    ASSERT_TRUE(Press(kTrimPage, kSpread));
    // Eleven rows have ten steps of exactly 10, so every row can be compared as text, from 0.000
    // to 100.000.
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(At(kFlow[i]), Fixed3(10.0 * static_cast<double>(i))) << i;
    // The spread also rewrites the limits with three decimals; at the show they were "100" and
    // "0".
    EXPECT_EQ(At(19009), "100.000");
    EXPECT_EQ(At(19010), "0.000");
    EXPECT_EQ(At(kCollected[0]), "");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HostraneUserTrimTest, TheReadBackShowsElevenOfSixteenPointsAndSelectsEleven) {
    struct Case {
        const char* what;
        std::uint8_t flags, count;
        std::size_t pointReads;
        const char* state;
        const char* points;
        int selection;
        std::size_t rowsShown;
        bool rowsEnabled;
        const char* standardBox;
    };
    // Without flag 0x04 the stored count of 5 is ignored: sixteen points are read and eleven
    // shown, but the rows stay disabled and nothing is selected. With the flag the count decides
    // the reads, and 17 brings a box and no point read, though the count text and the selection
    // are still set.
    const Case cases[] = {
        {"not calibrated", 0x00, 5, 16, "否", "", -1, 11, false, nullptr},
        {"five points", 0x04, 5, 5, "是", "5点", 0, 5, true, nullptr},
        {"no point", 0x04, 0, 0, "是", "0点", 0, 0, false, nullptr},
        {"seventeen points", 0x04, 17, 0, "是", "17点", 0, 0, false, "校准点数不合理!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreTable(c.flags, c.count);
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        if (c.standardBox) ui::test::ExpectMessageBox(ui::kIdOk, c.standardBox);
        ASSERT_TRUE(Press(kTrimPage, kRead));
        // Blocks 0 and 3 are read in each case, even when the flags say there is no calibration.
        std::vector<CommandBytes> expected = {{202, Block202(0)}, {202, Block202(3)}};
        for (std::size_t i = 0; i < c.pointReads; ++i) expected.push_back({202, Block202(5, static_cast<std::uint8_t>(i))});
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(At(kState), c.state);
        EXPECT_EQ(At(kPoints), c.points);
        EXPECT_EQ(Selection(), c.selection);
        for (std::size_t i = 0; i < 11; ++i) {
            SCOPED_TRACE(i);
            const bool shown = i < c.rowsShown;
            EXPECT_EQ(At(kCollected[i]), shown ? Fixed3(static_cast<double>(i + 1)) : "");
            EXPECT_EQ(At(kFlow[i]), shown ? Fixed3(10.0 * static_cast<double>(i)) : "");
            EXPECT_EQ(Enabled(kTrimPage, kFlow[i]), shown && c.rowsEnabled);
        }
        // The read selected eleven although only five rows came back, so a download straight after
        // it is refused. The boxes are cleared so that the check below still speaks for the read
        // alone.
        if (c.count == 5 && c.flags) {
            AnswerBox();
            ASSERT_TRUE(Press(kTrimPage, kDownload));
            EXPECT_EQ(LastBox(), kPointsMissing) << "eleven rows counted, six empty";
            boxes.clear();
        }
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(HostraneUserTrimTest, ThePointFileKeepsTheElevenFlows) {
    const fs::path file = fs::path(folder->Path()) / "flows.TXT";
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    Rows(11);
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kTrimPage, kSave));   // no selection: ten
    EXPECT_EQ(Key(file, "TRIMPOINT"), "10");
    // The count written is 10, yet the eleventh flow, 100, is saved too. Keys 11 to 15 exist with
    // empty values; an absent key would come back as "<missing>".
    for (int i = 0; i < 16; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEFLUX%02d", i);
        EXPECT_EQ(Key(file, key), i < 11 ? std::to_string(10 * i) : "") << key;
    }
    ASSERT_TRUE(EndAndUnload());

    // A count of 4 selects the single entry and fills four rows, while 16 selects it and fills
    // none. A count of 1 does neither and raises no box; a missing count raises one that names the
    // key.
    const struct {
        const char* what;
        std::string count;
        int selection;
        std::size_t rows;
    } cases[] = {{"four", "4", 0, 4}, {"sixteen", "16", 0, 0}, {"one", "1", -1, 0}, {"missing", "", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "[USERDATASTATE]\r\n";
        if (!c.count.empty()) text += "TRIMPOINT=" + c.count + "\r\n";
        // The flows step by 5 here, not by 10 as in the save above, so row 1 must show 5 and a
        // value left over from the save would be noticed.
        for (int i = 0; i < 16; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "DEMARCATEFLUX%02d=%d\r\n", i, 5 * i);
            text += line;
        }
        std::ofstream(file, std::ios::binary) << text;
        // The file was rewritten outside the ini code, so a cached copy would still hold the
        // previous case.
        tvx::ini::testing::ClearReadCache();
        ASSERT_TRUE(Show(7, 1, kTrimPage));
        ui::test::ExpectFileDialog(file.string());
        if (c.count.empty()) AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kLoad));
        EXPECT_EQ(Selection(), c.selection);
        for (std::size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(At(kFlow[i]), i < c.rows ? std::to_string(5 * i) : "") << i;
            EXPECT_EQ(Enabled(kTrimPage, kAcquire[i]), i < c.rows) << i;
        }
        if (c.count.empty()) { EXPECT_NE(LastBox().find("TRIMPOINT"), std::string::npos) << LastBox(); }
        EXPECT_FALSE(Enabled(kTrimPage, 19009)) << "the limits wait for the count";
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(HostraneUserTrimTest, AWriteProtectedInstrumentKeepsReadAndFile) {
    // Set before the show, because the page decides there which controls to enable. What changes
    // the calibration or its entries is locked; reading and both file buttons stay usable.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(7, 1, kTrimPage));
    for (int id : {kCount, kDownload, kSpread}) EXPECT_FALSE(Enabled(kTrimPage, id)) << id;
    for (int id : {kRead, kLoad, kSave}) EXPECT_TRUE(Enabled(kTrimPage, id)) << id;
}

}  // namespace
}  // namespace hostrane_user_trim_test
