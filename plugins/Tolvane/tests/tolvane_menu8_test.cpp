// Menu 8 of Tolvane.so, loaded with dlopen, against the simulated Tolvane
// instrument: the linearisation of 6 to 9 points with the fitted degree-5
// curve written as block 51 between the table and the final state write,
// the compensation at 2 or 3 temperatures on Tolvane's template and the
// explanation page. Each test has a program folder of its own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "plugin_tests/explain_text.h"
#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/test.h"

namespace tolvane::testing {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Drives the three pages of menu 8 in the loaded plug-in. A test puts blocks into the simulated
// instrument, shows a page, reads the table back or types one, presses a button and compares the
// commands sent, the announced progress steps and the fields. For page 8.1, Table and Closing
// build the expected writes on either side of the curve block. Two kinds of box are scripted
// before a press: AnswerBox for those collected in boxes, ExpectMessageBox for those that
// MessageBoxes returns.
constexpr int kPage = 19049;
constexpr int kCount = 19018, kLinearised = 19084, kPointCount = 19085, kRangeBox = 19098;
constexpr int kRead = 19000, kDownload = 19001, kLoad = 19133;
// The ids are listed in row order and have gaps, 19017 being followed by 19050, so a row's field
// is looked up here and not computed from the first id.
constexpr std::array<int, 15> kCollected{19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017,
                                         19050, 19051, 19052, 19055, 19056, 19057, 19058};
constexpr std::array<int, 15> kStandard{19059, 19060, 19061, 19062, 19063, 19064, 19065, 19066,
                                        19067, 19068, 19069, 19070, 19071, 19072, 19073};
constexpr std::uint8_t kKpa = 12;
constexpr const char* kCurveFailedText = "命令发送失败!";

// The 18 bytes of a block written with 201, after the request's guard.
Bytes Body(const Bytes& data) {
    // A body is 3 bytes of block and parameters plus 3 x (1 unit byte + 4 float bytes) = 18.
    // Cutting from the end works whatever the length of the guard. Shorter data gives an empty
    // result, so check the size before indexing.
    return data.size() < 18 ? Bytes{} : Bytes(data.end() - 18, data.end());
}

// The three floats of a block written with 201 (block, p1, p2, then three
// (unit, float) pairs).
std::array<float, 3> Values201(const Bytes& data) {
    std::array<float, 3> v{};
    for (std::size_t k = 0; k < 3 && data.size() >= 18; ++k) {
        // Skips the three leading bytes and the unit byte of the pair, so the floats start at 4, 9
        // and 14.
        const std::size_t at = 4 + 5 * k;
        // The floats travel with the highest byte first: 42 48 00 00 is 50.0. The bits are copied
        // with memcpy because reading an integer through a float pointer would break the aliasing
        // rules. Data shorter than 18 bytes leaves zeros.
        const std::uint32_t bits = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                                   (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
        std::memcpy(&v[k], &bits, sizeof bits);
    }
    return v;
}

class TolvaneMenu8Test : public ostrel::testing::OstrelFixture<> {
protected:
    TolvaneMenu8Test() : ostrel::testing::OstrelFixture<>("Tolvane.so", "tolvane") {}
    void SetUp() override {
        ostrel::testing::OstrelFixture<>::SetUp();
        // Each test gets its own folder, so the point files, TrimData.ini and language files of
        // one test cannot reach another.
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        host.State().pvUnit = kKpa;
        host.State().rangeUnit = kKpa;
    }
    void TearDown() override {
        // The base is torn down first, so the program folder still exists while that runs.
        ostrel::testing::OstrelFixture<>::TearDown();
        folder.reset();
    }
    // An active table of `n` points: collected 10, 20, ..., standard 0, 50,
    // ... kPa (y = 5x - 50).
    void StoreTable(int n, std::uint8_t state = 0xC5, std::uint8_t param2 = 0x02) {
        tvx::plugin::testing::StoreLinearTable(host.State(), n, state, param2);
    }
    // Page 8.1 shown with the stored table read back, its range box cleared.
    ui::Window ShowRead() {
        const ui::Window page = Show(8, 1, kPage);
        if (!page) return page;
        // Drops the traffic of showing the page, so that the counts and steps checked later are
        // those of the read.
        host.ClearRecords();
        EXPECT_TRUE(Press(kPage, kRead));
        // A ticked range box would add command 35 to the end of the next download, so a test that
        // wants it ticks it after this call.
        ui::Button(page.Child(kRangeBox)).SetCheck(0);
        return page;
    }
    std::vector<CommandBytes> Download(int boxesAfter = 0) {
        host.ClearRecords();
        // The answers are queued in the order the boxes appear, the confirmation first.
        AnswerBox(kBoxLeft);
        for (int k = 0; k < boxesAfter; ++k) AnswerBox();
        EXPECT_TRUE(Press(kPage, kDownload));
        return Sent();
    }
    // The index counts from the first list entry, so 0 means 6 points and 3 means 9; -1 means that
    // no count is chosen.
    static int Selection() { return ui::ComboBox(Page(kPage).Child(kCount)).GetCurSel(); }
    // The writes before the curve and after it.
    static std::vector<CommandBytes> Table(int n, std::uint8_t state, std::uint8_t param2) {
        // The first state write keeps just the top two bits, so 0xC5 goes out as 0xC0 while the
        // rows are being replaced. For n = 6 the list has 4 + 6 + 1 = 11 commands, ending with the
        // second read of block 0.
        std::vector<CommandBytes> s{{202, Block202(48)},
                                    {202, Block202(0)},
                                    {201, Block201(0, static_cast<std::uint8_t>(state & 0xC0), param2)},
                                    {201, Block201(2, static_cast<std::uint8_t>(n), 0)}};
        for (int i = 0; i < n; ++i)
            s.push_back({201, Block201(4, static_cast<std::uint8_t>(i), 0,
                                       std::array<float, 3>{10.0f * static_cast<float>(i + 1),
                                                            50.0f * static_cast<float>(i), 136.0f})});
        s.push_back({202, Block202(0)});
        return s;
    }
    static std::vector<CommandBytes> Closing(std::uint8_t state, std::uint8_t param2) {
        // The final state write sets bit 0x01 again once the rows are in: 0xC5 ends as 0xC1.
        // Blocks 255 and 250 have to follow it in this order.
        return {{201, Block201(0, static_cast<std::uint8_t>((state & 0xC0) | 0x01), param2)},
                {201, Block201(255, 0, 0)},
                {201, Block201(250, 0, 0)}};
    }
    static std::vector<CommandBytes> Cat(std::vector<CommandBytes> a, const std::vector<CommandBytes>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// ---- Page 8.1 ----

TEST_F(TolvaneMenu8Test, TheListHoldsSixToNineAndAReadWithoutATableReadsNineRows) {
    // State 0x04 lacks the 0x01 that a finished download sets, so the page has to report no
    // linearisation although four rows are stored.
    StoreTable(4, 0x04);
    ASSERT_TRUE(ShowRead());
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kCount)).Items(), (std::vector<std::string>{"6", "7", "8", "9"}));
    EXPECT_EQ(Shown(kPage, kLinearised), "否");
    EXPECT_EQ(Shown(kPage, kPointCount), "无");
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    // Two reads come before the rows. Without an active table the nine rows of the longest list
    // entry are read, not the four stored ones.
    EXPECT_EQ(Count(202), 2u + 9);
    for (std::size_t r = 0; r < 9; ++r) EXPECT_FALSE(Enabled(kPage, kCollected[r])) << r;
    for (std::size_t r = 9; r < 15; ++r) EXPECT_FALSE(Page(kPage).Child(kCollected[r]).IsVisible()) << r;

    // An active table of 4 points: "4", four rows, no count chosen.
    StoreTable(4);
    host.ClearRecords();
    ASSERT_TRUE(Press(kPage, kRead));
    EXPECT_EQ(Shown(kPage, kLinearised), "是");
    EXPECT_EQ(Shown(kPage, kPointCount), "4");
    EXPECT_EQ(Count(202), 2u + 4);
    // The list starts at 6, so a count of 4 has no entry to select.
    EXPECT_EQ(Selection(), -1);
    EXPECT_FALSE(Enabled(kPage, 19008)) << "below six points the limits stay closed";
    // 12 points: past the list, no count chosen, the limits open.
    StoreTable(12);
    host.ClearRecords();
    ASSERT_TRUE(Press(kPage, kRead));
    // The limits open by the count read, not by the selection, which is why they are open here
    // although no entry is selected.
    EXPECT_EQ(Selection(), -1);
    EXPECT_TRUE(Enabled(kPage, 19008));
    EXPECT_TRUE(Enabled(kPage, 19009));
    // A count of 20 from the instrument is shown as read and fills 15 rows.
    StoreTable(15);
    // Just the count in block 2 is overwritten; 15 rows are stored. The page has 15 rows, so
    // reading stops there with 2 + 15 commands, while the text still shows 20.
    StoreBlock(host.State(), 2, 20, 0);
    host.ClearRecords();
    ASSERT_TRUE(Press(kPage, kRead));
    EXPECT_EQ(Shown(kPage, kPointCount), "20");
    EXPECT_EQ(Count(202), 2u + 15);
    // The last row holds 10 x 15 = 150.
    EXPECT_EQ(Shown(kPage, kCollected[14]), "150.000");
    EXPECT_EQ(Selection(), -1);
}

TEST_F(TolvaneMenu8Test, ADownloadOfSixPointsWritesTheCurveBetweenTheTableAndTheFinalState) {
    StoreTable(6);
    ASSERT_TRUE(ShowRead());
    ASSERT_EQ(Selection(), 0);
    const std::vector<CommandBytes> sent = Download();
    // The announced steps are 8 + 6 = 14, two fewer than the 16 commands sent, because
    // form.downloadSteps leaves two out.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{14}));
    const std::vector<CommandBytes> table = Table(6, 0xC5, 0x02), closing = Closing(0xC5, 0x02);
    // 11 commands up to the second state read, 2 for the curve and 3 to close make 16.
    ASSERT_EQ(sent.size(), table.size() + 2 + closing.size());
    EXPECT_EQ(std::vector<CommandBytes>(sent.begin(), sent.begin() + static_cast<long>(table.size())), table);
    EXPECT_EQ(std::vector<CommandBytes>(sent.end() - static_cast<long>(closing.size()), sent.end()), closing);
    // y = 5x - 50 through the six points: c0 = -50, c1 = 5, the rest 0.
    const std::array<float, 6> expected{-50.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The curve is a computed result, so its floats are compared with a tolerance and its other
    // bytes exactly, while the writes around it are compared whole.
    for (std::uint8_t index : {0, 1}) {
        const CommandBytes& sentCurve = sent[table.size() + index];
        EXPECT_EQ(sentCurve.first, 201);
        // Body cuts off whatever stands before the last 18 bytes, so the full length is checked
        // separately.
        EXPECT_EQ(sentCurve.second.size(), Block201(51, index, 0, std::array<float, 3>{}).size());
        const CommandBytes curve{201, Body(sentCurve.second)};
        ASSERT_EQ(curve.second.size(), 18u);
        // Bytes 3, 8 and 13 are the unit bytes in front of the three floats; all three have to be
        // the unit of the instrument.
        EXPECT_EQ((Bytes{curve.second[0], curve.second[1], curve.second[2], curve.second[3], curve.second[8], curve.second[13]}),
                  (Bytes{51, index, 0, kKpa, kKpa, kKpa}));
        const std::array<float, 3> c = Values201(curve.second);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(c[k], expected[3 * index + k], 1e-3) << int{index} << k;
        const tvx::sim::pressure::CalBlock stored = tvx::sim::pressure::StoredCalBlock(host.State(), 51, index);
        EXPECT_FLOAT_EQ(stored.pairs[0].value, c[0]);
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(boxes.size(), 1u) << "the confirmation alone";
    EXPECT_EQ(Shown(kPage, kLinearised), "是");
    EXPECT_EQ(Shown(kPage, kPointCount), "6");
}

TEST_F(TolvaneMenu8Test, TheRangeBoxAddsCommand35AfterTheClosingBlocks) {
    StoreTable(6);
    // Standards 250 down to 0 kPa against falling collected values.
    for (int i = 0; i < 6; ++i)
        StoreBlock(host.State(), 4, static_cast<std::uint8_t>(i), 0, 60.0f - 10.0f * static_cast<float>(i),
                   250.0f - 50.0f * static_cast<float>(i), 136.0f);
    ASSERT_TRUE(ShowRead());
    // ShowRead clears the box, so it has to be ticked after the read.
    ui::Button(Page(kPage).Child(kRangeBox)).SetCheck(1);
    const std::vector<CommandBytes> sent = Download();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{15}));
    ASSERT_FALSE(sent.empty());
    // The range takes the two ends of the table, 250 and 0, and command 35 comes after the closing
    // blocks, adding one step to the 14.
    EXPECT_EQ(sent.back(), (CommandBytes{35, tvx::plugin::testing::Range35(kKpa, 250.0f, 0.0f)}));
    // Falling: the final state write sets the direction bit.
    const CommandBytes state{201, Body(sent[sent.size() - 4].second)};
    ASSERT_EQ(state.second.size(), 18u);
    EXPECT_EQ(state.second[0], 0);
    EXPECT_EQ(state.second[2] & 0x01, 1);
}

TEST_F(TolvaneMenu8Test, ACurveNotFiniteAsFloatsSendsNoBlock51AndTheDownloadGoesOn) {
    StoreTable(6);
    ASSERT_TRUE(ShowRead());
    // Collected values 1e-9 apart under standards off a line: the higher
    // coefficients far beyond a single float.
    const char* const standards[] = {"0", "50", "60", "150", "160", "250"};
    for (int i = 0; i < 6; ++i) {
        char text[32];
        // Nine decimals are needed: std::to_string writes six and would turn these values into
        // "0.000000".
        std::snprintf(text, sizeof text, "%.9f", 1e-9 * (i + 1));
        Page(kPage).Child(kCollected[static_cast<std::size_t>(i)]).SetText(text);
        Page(kPage).Child(kStandard[static_cast<std::size_t>(i)]).SetText(standards[i]);
    }
    ui::test::ExpectMessageBox(ui::kIdOk, kCurveFailedText);
    const std::vector<CommandBytes> sent = Download();
    // 2 writes for state and count, 6 rows and 3 closing writes; a curve block would raise the
    // total above 11.
    EXPECT_EQ(Count(201), 2u + 6 + 3) << "no block 51";
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, kCurveFailedText);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    EXPECT_EQ(ui::test::MessageBoxes()[0].flags, unsigned{ui::kMbOk | ui::kMbIconError});
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[sent.size() - 2], (CommandBytes{201, Block201(255, 0, 0)}));
    EXPECT_EQ(sent.back(), (CommandBytes{201, Block201(250, 0, 0)}));
    // A missing curve does not undo the table: the download closes normally and the page reports
    // six points.
    EXPECT_EQ(Shown(kPage, kLinearised), "是");
    EXPECT_EQ(Shown(kPage, kPointCount), "6");
}

TEST_F(TolvaneMenu8Test, ARefusedCurveWriteIsToldAndTheDownloadStillEnds) {
    StoreTable(6);
    ASSERT_TRUE(ShowRead());
    // The ninth 201 is block 51, index 0.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 9);
    ui::test::ExpectMessageBox(ui::kIdOk, kCurveFailedText);
    const std::vector<CommandBytes> sent = Download();
    const std::vector<CommandBytes> table = Table(6, 0xC5, 0x02);
    // The refused write of index 0 was still sent and counts as one. The closing writes follow it
    // directly, so the total is 11 + 1 + 3 = 15.
    ASSERT_EQ(sent.size(), table.size() + 1 + 3);
    EXPECT_EQ(Body(sent[table.size()].second).at(0), 51) << "index 1 is not tried";
    EXPECT_EQ(std::vector<CommandBytes>(sent.end() - 3, sent.end()), Closing(0xC5, 0x02));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kPage, kLinearised), "是");
    EXPECT_EQ(Shown(kPage, kPointCount), "6");
}

TEST_F(TolvaneMenu8Test, NoSensorAndTheCollectedAndStandardChecksRefuseTheDownload) {
    // The expected warnings are read from the language file in the test's own folder, so the test
    // follows its wording.
    const std::string language = folder->Path() + "Language/CHINESE/Tolvane_CH.INI";
    const auto warning = [&](int n) {
        return tvx::ini::ReadString(language, "IDD_TRIMWARN", "IDW_TRIMWARNING" + std::to_string(n), "", 1024);
    };
    // Sensor type 240: the no-sensor box, nothing written.
    StoreTable(6);
    tvx::sim::pressure::SetSensorRecord(host.State(), {240, 0, 0});
    ASSERT_TRUE(ShowRead());
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 未连接传感器!");
    EXPECT_EQ(Download(), (std::vector<CommandBytes>{{202, Block202(48)}}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    // The plug-in is unloaded so that the next part does not start with the sensor type 240 read
    // here.
    ASSERT_TRUE(EndAndUnload());

    // A write answered with code 15: the no-sensor box too.
    boxes.clear();
    ui::test::ClearScripts();
    tvx::sim::pressure::SetSensorRecord(host.State(), {32, 0, 0});
    ASSERT_TRUE(ShowRead());
    // The third write of command 201 is the first table row, after the state and the count, so the
    // stop comes in the middle of the table.
    host.Model().refusals.refuse(201, 15, 3);
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 未连接传感器!");
    Download();
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    // The state is left blank, neither "是" nor "否", after a download that stopped halfway.
    EXPECT_EQ(Shown(kPage, kLinearised), "");

    // Collected rising then falling; then row 6's standard empty.
    boxes.clear();
    // The collected values now run 10 to 50 and then 5, so they are no longer in one direction.
    // Setting 60 again restores the order before the standard is tested.
    Page(kPage).Child(kCollected[5]).SetText("5");
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kDownload));
    Page(kPage).Child(kCollected[5]).SetText("60");
    Page(kPage).Child(kStandard[5]).SetText("");
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kDownload));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, warning(2));
    EXPECT_EQ(boxes[1].text, warning(1));
    // ReadString falls back to an empty text here, so a missing key would let an empty box text
    // pass the comparison above.
    EXPECT_FALSE(warning(1).empty());
    // The records were cleared before the first of the two presses, so this covers both refusals.
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(TolvaneMenu8Test, TheSpreadAndTheStandardsCheckOverSixPoints) {
    StoreTable(6);
    ASSERT_TRUE(ShowRead());
    Page(kPage).Child(19008).SetText("100");
    Page(kPage).Child(19009).SetText("0");
    ASSERT_TRUE(Press(kPage, 19002));
    // Six points make five intervals, so the spread from 0 to 100 goes in steps of 100 / 5 = 20.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(Shown(kPage, kStandard[static_cast<std::size_t>(r)]), std::to_string(20 * r) + ".000") << r;

    // A repeated standard is refused before anything is sent.
    const char* const repeated[] = {"10", "20", "20", "30", "40", "50"};
    for (int r = 0; r < 6; ++r) Page(kPage).Child(kStandard[static_cast<std::size_t>(r)]).SetText(repeated[r]);
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kDownload));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "标定压力不合理，请重新输入 ! ! !");
    EXPECT_TRUE(host.Commands().empty());

    // 50 down to 0 is taken: the question comes (and is answered no).
    for (int r = 0; r < 6; ++r)
        Page(kPage).Child(kStandard[static_cast<std::size_t>(r)]).SetText(std::to_string(50 - 10 * r));
    // Getting as far as the question shows that falling standards passed the check. Answering no
    // keeps the instrument untouched, so the empty command list covers both presses.
    AnswerBox(ostrel::testing::kBoxRight);
    ASSERT_TRUE(Press(kPage, kDownload));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].buttons, 2);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(TolvaneMenu8Test, APointFileSelectsItsCountFromSixAndBelowSixLoadsNothing) {
    struct Case {
        std::string points;
        int selection;
        int filled;
    };
    // The selection is the count minus 6: 8 gives index 2. A count of 12 has no list entry but
    // still fills its rows, while 5 and a text that is no number fill none.
    const Case cases[] = {{"8", 2, 8}, {"12", -1, 12}, {"5", -1, 0}, {"abc", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        std::string file = "[USERDATASTATE]\r\nTRIMPOINT=" + c.points + "\r\n";
        // The file holds 15 values in each case, so the number of filled rows depends on TRIMPOINT
        // alone.
        for (int k = 0; k < 15; ++k) {
            char key[32];
            std::snprintf(key, sizeof key, "DEMARCATEPRESS%02d=", k);
            file += key + std::to_string(10 * (k + 1)) + "\r\n";
        }
        folder->Write("load.TXT", file);
        ASSERT_TRUE(Show(8, 1, kPage));
        // Typed text in the first row has to vanish even when nothing is loaded, because the page
        // is reset before the count is looked at.
        Page(kPage).Child(kStandard[0]).SetText("typed");
        ui::test::ExpectFileDialog(folder->Path() + "load.TXT");
        // A count that is no number is warned of (the loader's box).
        if (c.points == "abc") AnswerBox();
        ASSERT_TRUE(Press(kPage, kLoad));
        EXPECT_EQ(Selection(), c.selection);
        for (int r = 0; r < 15; ++r)
            EXPECT_EQ(Shown(kPage, kStandard[static_cast<std::size_t>(r)]),
                      r < c.filled ? std::to_string(10 * (r + 1)) : "")
                << r;
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 8.2 ----

TEST_F(TolvaneMenu8Test, TheCompensationShowsTwoOrThreeTemperaturesAndReadsNoBlockOnShow) {
    const ui::Window page = Show(8, 2, 19050, true);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // Command 202 is missing from this list, which shows that opening the page reads no
    // calibration block.
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13}));
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).Items(), (std::vector<std::string>{"2", "3"}));
    // These are fields of the fourth and fifth rows, which Tolvane's template keeps but hides; the
    // ids after them belong to the third row, which stays visible.
    for (int id : {19070, 19058, 19039, 19071, 19062, 19040}) EXPECT_FALSE(page.Child(id).IsVisible()) << id;
    for (int id : {19069, 19052, 19003}) EXPECT_TRUE(page.Child(id).IsVisible()) << id;
}

TEST_F(TolvaneMenu8Test, AnUncompensatedReadBackReadsThreeRows) {
    ASSERT_TRUE(Show(8, 2, 19050));
    StoreBlock(host.State(), 0, 0x00, 0);
    // Block 1 claims five temperatures and five outputs are stored, yet with state 0x00 just
    // kUncompensatedRows = 3 rows may be read.
    StoreBlock(host.State(), 1, 5, 3);
    for (std::uint8_t i = 0; i < 5; ++i) StoreBlock(host.State(), 11, i, 0, 1000.0f * (i + 1));
    host.ClearRecords();
    ASSERT_TRUE(Press(19050, 19053));
    EXPECT_EQ(Shown(19050, 19008), "没有经过温度补偿校准!");
    EXPECT_EQ(Count(202), 3u + 3 + 1 + 3);
    // The announced steps follow 2T + 1, so T = 3 gives 7 although 10 blocks are read.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 3 + 1})) << "the channel block not counted";
    for (int id : {19067, 19012, 19068, 19016, 19069, 19052}) EXPECT_FALSE(Enabled(19050, id)) << id;
}

// The compensation page with the count of temperatures and pressures chosen
// and its fields filled by row.
class TolvaneTempCompTest : public TolvaneMenu8Test {
protected:
    static constexpr int kTempPage = 19050;
    // The field ids of one table row. A pressure field of the second row has the same number as
    // the page, 19050, which is harmless because fields are looked up within the page.
    struct Row {
        int temp, sensor;
        std::array<int, 3> pressure;
    };
    static constexpr std::array<Row, 3> kRows{{
        {19067, 19012, {19013, 19014, 19015}},
        {19068, 19016, {19017, 19050, 19051}},
        {19069, 19052, {19055, 19056, 19057}},
    }};
    static constexpr std::array<int, 3> kCalPressure{19009, 19010, 19011};

    ui::Window Open() {
        // Set before the page is shown, because showing it sends command 0, which reads the
        // identity.
        host.State().identity.deviceId = {0x01, 0x02, 0x03};
        const ui::Window page = Show(8, 2, kTempPage);
        EXPECT_TRUE(page);
        return page;
    }
    static void Set(int id, const std::string& text) { Page(kTempPage).Child(id).SetText(text); }
    // Turns counts into list positions: the temperatures start at 2 and the pressures at 1, so
    // Choose(2, 1) selects the first entry of both lists.
    static void Choose(int t, int p) {
        ASSERT_TRUE(ui::test::Select(Page(kTempPage).Child(19018), t - 2));
        ASSERT_TRUE(ui::test::Select(Page(kTempPage).Child(19019), p - 1));
    }
    // Two temperatures, one pressure: outputs 1000 and 1400, pressures 10
    // and 11 at the calibration pressure 0.
    static void FillTwo(const std::string& t1, const std::string& t2) {
        Choose(2, 1);
        Set(kRows[0].temp, t1);
        Set(kRows[1].temp, t2);
        Set(kRows[0].sensor, "1000");
        Set(kRows[1].sensor, "1400");
        Set(kRows[0].pressure[0], "10");
        Set(kRows[1].pressure[0], "11");
        Set(kCalPressure[0], "0");
    }
    std::vector<CommandBytes> DownloadComp() {
        host.ClearRecords();
        AnswerBox(kBoxLeft);
        EXPECT_TRUE(Press(kTempPage, 19054));
        return Sent();
    }
};

TEST_F(TolvaneTempCompTest, ADownloadWithTemperaturesWritesTheChannelAndClosesItWith255Then254) {
    ASSERT_TRUE(Open());
    // The stored state starts at zero, so the 0x40 found in the final state write below must have
    // been set by the download.
    StoreBlock(host.State(), 0, 0x00, 0);
    FillTwo("20", "60");
    const std::vector<CommandBytes> sent = DownloadComp();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 2 + 12}));
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(48)}));
    // Just the last four commands are compared: the channel block, the state, and the closing
    // blocks 255 and 254.
    const std::vector<CommandBytes> tail(sent.end() - 4, sent.end());
    // Outputs 1000 and 1400 at 20 and 60 degrees give a slope of 40 / 400 = 0.1 and an offset of
    // 20 - 100 = -80.
    EXPECT_EQ(tail[0], (CommandBytes{201, tvx::plugin::testing::Block201Units(8, 0, 0, {{{0, 0.1f}, {0, -80.0f}, {}}})}));
    ASSERT_EQ(Body(tail[1].second).size(), 18u);
    EXPECT_EQ(Body(tail[1].second)[0], 0);
    EXPECT_EQ(Body(tail[1].second)[1] & 0x40, 0x40);
    EXPECT_EQ(tail[2], (CommandBytes{201, tvx::plugin::testing::Block201Units(255)}));
    EXPECT_EQ(tail[3], (CommandBytes{201, tvx::plugin::testing::Block201Units(254)}));
    EXPECT_EQ(Shown(kTempPage, 19008), "已经过2点温度1点压力校准");

    // Without temperatures: 2t + 9 transactions, 2t + 7 steps, no block 8.
    Set(kRows[0].temp, "");
    Set(kRows[1].temp, "");
    const std::vector<CommandBytes> plain = DownloadComp();
    EXPECT_EQ(plain.size(), 2u * 2 + 9);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 2 + 7}));
    // Reads with command 202 are too short for a body, so they count as -1 instead of being
    // indexed.
    for (const CommandBytes& c : plain) EXPECT_NE(Body(c.second).empty() ? -1 : Body(c.second)[0], 8);
}

TEST_F(TolvaneTempCompTest, OneOfTwoTemperaturesIsRefusedAndTheRecordIsSavedBeforeTheDownload) {
    ASSERT_TRUE(Open());
    // Both temperatures or none are accepted; a single one cannot give the channel its line.
    FillTwo("20", "");
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, 19054));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, tvx::ini::ReadString(folder->Path() + "Language/CHINESE/Tolvane_CH.INI", "IDD_TRIMWARN",
                                                  "IDW_TRIMWARNING1", "", 1024));
    EXPECT_TRUE(host.Commands().empty());

    // The record is saved before the first transaction: it is there when
    // that one (the sensor record) is refused.
    Set(kRows[1].temp, "60");
    // Refusing the first transaction separates the two effects: nothing reaches the instrument, so
    // a record found afterwards was saved before it.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    AnswerBox();   // the failure's box
    ASSERT_TRUE(Press(kTempPage, 19054));
    const std::vector<CommandBytes> sent = Sent();
    EXPECT_EQ(sent, (std::vector<CommandBytes>{{202, Block202(48)}}));
    // Drops cached file contents, so that the check sees what the plug-in has just written to
    // disk.
    tvx::ini::testing::ClearReadCache();
    const auto doc = tvx::ini::IniDocument::Load(fs::path(folder->Path()) / "TrimData.ini");
    ASSERT_TRUE(doc);
    // The keys number the rows from 1, so the ending 2 belongs to kRows[1].
    EXPECT_EQ(doc->Get("0", "IDC_DEMTEMP2"), "60");
    EXPECT_EQ(doc->Get("0", "IDC_TEMPSENSOR2"), "1400");
}

TEST_F(TolvaneTempCompTest, AnOutputAbove30000IsRefusedAndEqualOutputsToo) {
    ASSERT_TRUE(Open());
    FillTwo("20", "60");
    // One above the highest accepted output of 30000.
    Set(kRows[1].sensor, "30001");
    host.ClearRecords();
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, 19054));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "温度值不合理 ! ! !");
    // Now both outputs are 1000. The channel's slope divides by their difference, which would be
    // zero.
    Set(kRows[1].sensor, "1000");
    AnswerBox();
    ASSERT_TRUE(Press(kTempPage, 19054));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "温度传感器输出值不合理!!!");
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(TolvaneTempCompTest, AReadBackOfTwoOrFourTemperatures) {
    ASSERT_TRUE(Open());
    // Block 0 with 0x02 makes the page report a compensation, unlike the 0x00 in the test of the
    // uncompensated read.
    StoreBlock(host.State(), 0, 0x02, 0);
    StoreBlock(host.State(), 1, 2, 3);
    host.ClearRecords();
    ASSERT_TRUE(Press(kTempPage, 19053));
    EXPECT_EQ(Shown(kTempPage, 19008), "经过2点温度, 3点压力补偿校准!");
    EXPECT_EQ(ui::ComboBox(Page(kTempPage).Child(19018)).GetCurSel(), 0);

    // Four: none chosen, the fourth row in the hidden fields.
    StoreBlock(host.State(), 1, 4, 3);
    // Row i holds 1000 x (i + 1), so a shown value names the row it came from: 4000 is the fourth.
    for (std::uint8_t i = 0; i < 4; ++i) StoreBlock(host.State(), 11, i, 0, 1000.0f * (i + 1));
    host.ClearRecords();
    ASSERT_TRUE(Press(kTempPage, 19053));
    EXPECT_EQ(ui::ComboBox(Page(kTempPage).Child(19018)).GetCurSel(), -1);
    EXPECT_EQ(Shown(kTempPage, 19058), "4000.000");
    EXPECT_FALSE(Page(kTempPage).Child(19058).IsVisible());
    // Seven: all seven read, five rows filled (the hidden ones included),
    // none chosen.
    StoreBlock(host.State(), 1, 7, 3);
    for (std::uint8_t i = 0; i < 7; ++i) StoreBlock(host.State(), 11, i, 0, 1000.0f * (i + 1));
    host.ClearRecords();
    ASSERT_TRUE(Press(kTempPage, 19053));
    // The list ends at 3, so seven has no entry, and a selection left from an earlier read must
    // not remain.
    EXPECT_EQ(ui::ComboBox(Page(kTempPage).Child(19018)).GetCurSel(), -1);
    EXPECT_EQ(Shown(kTempPage, 19062), "5000.000");
    // The count of reads is taken from the commands sent, because rows six and seven have no field
    // on the page that could show them.
    std::size_t outputReads = 0;
    for (const CommandBytes& c : Sent())
        for (std::uint8_t i = 0; i < 7; ++i) outputReads += c == CommandBytes{202, Block202(11, i)} ? 1 : 0;
    EXPECT_EQ(outputReads, 7u);
}

// ---- Page 8.3 ----

TEST_F(TolvaneMenu8Test, TheExplanationHasNineteenParagraphsAndOneMoreBreakAfterTheFifteenth) {
    const ui::Window page = Show(8, 3, 19052);
    ASSERT_TRUE(page);
    // The page takes its text from the language file, so opening it sends nothing to the
    // instrument.
    EXPECT_TRUE(host.Commands().empty());
    const fs::path language = fs::path(folder->Path()) / "Language" / "CHINESE" / "Tolvane_CH.INI";
    // The expected text is built from the same language file with 19 paragraphs and the extra
    // break after the 15th, the numbers that the profile passes in ExplainOptions.
    EXPECT_EQ(page.Child(19007).GetText(), plugin_tests::ExplainText(language, "LINEEXPLAIN", 19, 15));
}

}  // namespace
}  // namespace tolvane::testing
