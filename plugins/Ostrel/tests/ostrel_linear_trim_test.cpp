// Page 8.1 of Ostrel.so, loaded with dlopen, against the simulated Ostrel
// instrument: the standard linearisation page in the Morvane family's form
// with 2 to 15 points and no extension. The read-back that chooses a count
// from two points, the download with its closing blocks and the range from
// the first and last standard values, the refusals, the range flag in the
// family's section and the point files of buttons 19133 and 19134 loaded
// without a reset. Each test has a program folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace ostrel::testing {
namespace ostrel_linear_trim_test {
namespace {

using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::LinearPoint201;
using tvx::plugin::testing::Range35;
using tvx::plugin::testing::StoreBlock;

constexpr int kPage = 19049;
constexpr int kCount = 19018, kUpper = 19008, kLower = 19009, kLinearised = 19084, kPointCount = 19085;
constexpr int kRangeBox = 19098, kStandardUnit = 19087;
constexpr int kRead = 19000, kDownload = 19001, kLoad = 19133, kSave = 19134;
// Control ids by row, index 0 being the first point. The ids jump, from 19017 to 19050 and from
// 19052 to 19055, so a row's control must be looked up here and cannot be computed from the first
// id. kStandard and kAcquire use the same row index.
constexpr std::array<int, 15> kCollected{19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017,
                                         19050, 19051, 19052, 19055, 19056, 19057, 19058};
constexpr std::array<int, 15> kStandard{19059, 19060, 19061, 19062, 19063, 19064, 19065, 19066,
                                        19067, 19068, 19069, 19070, 19071, 19072, 19073};
constexpr std::array<int, 15> kAcquire{19003, 19039, 19040, 19053, 19054, 19074, 19075, 19076,
                                       19077, 19078, 19079, 19080, 19081, 19082, 19083};
constexpr std::uint8_t kKpa = 12, kPsi = 6;
constexpr const char* kFlagSection = "[TRIMPRESSTOMETER Morvane]\r\n";
constexpr const char* kEmptyPointText = "请输入所选各校准点的采集值和标定压力值 ! ! !";
constexpr const char* kNotMonotonicText = "采集值不单调，请重新采集 ! ! !";
constexpr const char* kQuestionText = "下载将替换仪表中的校准数据，是否继续？";
constexpr const char* kReadFailedText = "读取数据失败 ! ! !";

// A 202 or 201 handler that refuses the requests `refuse` names and leaves
// the others to the instrument.
void RefuseBlocks(tvx::sim::DeviceModel& model, int command, std::function<bool(const tvx::sim::Request&)> refuse) {
    // The handler is copied out before it is replaced, and the new one keeps that copy, so
    // requests that pass still get the instrument's own answer. A second call for the same command
    // wraps the first one, and nothing here puts the old handler back.
    auto original = model.commands[command].handler;
    model.commands[command].handler = [original, refuse](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        if (!refuse(r)) return original(s, r);
        tvx::sim::Reply refused;
        refused.responseCode = tvx::sim::rc::kInvalidSelection;
        return refused;
    };
}
// The block number of a 201 or 202 request.
std::uint8_t BlockOf(const tvx::sim::Request& r) { return r.data.size() > 2 ? r.data[2] : 0xFF; }

class OstrelLinearTrimTest : public OstrelFixture<> {
protected:
    void SetUp() override {
        OstrelFixture<>::SetUp();
        if (HasFatalFailure()) return;
        // The folder exists before ShowLinearPage first loads the plug-in, so Infor.sys can be
        // written ahead of the start. With both units at kPa the typed standard values go out
        // unconverted; the psi test and the special unit override this.
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        host.State().pvUnit = kKpa;
        host.State().rangeUnit = kKpa;
    }
    void TearDown() override {
        OstrelFixture<>::TearDown();
        folder.reset();
    }
    // The plug-in (started once) with page 8.1 shown from the menu; the
    // records start after the show.
    ui::Window ShowLinearPage() {
        // Loads only when needed: loops that do not unload show the page again in the same running
        // plug-in, while those that call EndAndUnload get a new start in the next case.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(8, 1);
        host.ClearRecords();
        return Page(kPage);
    }
    void RangeFlag(int value) {
        folder->Write("Infor.sys", std::string(kFlagSection) + "nFlag=" + std::to_string(value) + "\r\n");
    }
    // Chooses n = collected.size() points (the list starts at 2) and types both columns.
    static void Enter(const ui::Window& page, const std::vector<std::string>& collected,
                      const std::vector<std::string>& standard) {
        // The list's item 0 stands for two points, so three values select item 1 and fifteen
        // select item 13. Both vectors need the same length, from 2 to 15. A failed assertion
        // leaves just this function, not the calling test.
        ASSERT_TRUE(ui::test::Select(page.Child(kCount), static_cast<int>(collected.size()) - 2));
        for (std::size_t i = 0; i < collected.size(); ++i) {
            page.Child(kCollected[i]).SetText(collected[i]);
            page.Child(kStandard[i]).SetText(standard[i]);
        }
    }
    static int Selection(const ui::Window& page) { return ui::ComboBox(page.Child(kCount)).GetCurSel(); }
    static std::string Text(const ui::Window& page, int id) { return page.Child(id).GetText(); }
    // Open and Closed are not opposites: a row with some of its three controls enabled fails both,
    // so the tests ask for Closed instead of negating Open.
    static bool Open(const ui::Window& page, int row) {
        return page.Child(kCollected[row]).IsEnabled() && page.Child(kStandard[row]).IsEnabled() &&
               page.Child(kAcquire[row]).IsEnabled();
    }
    static bool Closed(const ui::Window& page, int row) {
        return !page.Child(kCollected[row]).IsEnabled() && !page.Child(kStandard[row]).IsEnabled() &&
               !page.Child(kAcquire[row]).IsEnabled();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const Box& b : boxes) out.push_back(b.text);
        return out;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// ---- The read-back ----

TEST_F(OstrelLinearTrimTest, TheReadBackChoosesACountFromTwoPointsOn) {
    struct Case {
        const char* what;
        std::uint8_t state;   // block 0 param1
        std::uint8_t stored;  // block 2 param1
        const char* linearised;
        const char* count;
        int selection;
        bool limits;
        int rowsOpen;
        std::size_t reads;   // commands 202
    };
    // The reads are blocks 0 and 2 plus one block 4 request per row: four points give 6, and
    // twenty are capped at fifteen rows, giving 17. The selection is the count minus 2, or -1 when
    // the list has no such item, and the limits are enabled just when an item is chosen. State
    // 0x41 counts as active like 0x01, so its bit 6 does not matter here.
    const Case cases[] = {
        {"not active: all fifteen points, no row", 0x3E, 5, "否", "无", -1, false, 0, 17},
        {"four points", 0x01, 4, "是", "4", 2, true, 4, 6},
        {"two points: the list's first item", 0x41, 2, "是", "2", 0, true, 2, 4},
        {"one point: nothing chosen", 0x01, 1, "是", "1", -1, false, 1, 3},
        {"twenty points: fifteen rows, nothing chosen", 0x01, 20, "是", "20", -1, false, 15, 17},
    };
    // Row i holds 100 * (i + 1) collected and 10 * i standard. All fifteen are stored once for the
    // whole loop, so the cases differ only in blocks 0 and 2, and an inactive table still has rows
    // to read.
    for (std::uint8_t i = 0; i < 15; ++i) StoreBlock(host.State(), 4, i, 0, 100.0f * (i + 1), 10.0f * i, 136.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBlock(host.State(), 0, c.state, 0);
        StoreBlock(host.State(), 2, c.stored, 0);
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        ASSERT_TRUE(Press(kPage, kRead));
        EXPECT_EQ(host.Commands(), std::vector<int>(c.reads, 202));
        EXPECT_EQ(Text(page, kLinearised), c.linearised);
        EXPECT_EQ(Text(page, kPointCount), c.count);
        EXPECT_EQ(Selection(page), c.selection);
        EXPECT_EQ(page.Child(kUpper).IsEnabled(), c.limits);
        EXPECT_EQ(page.Child(kLower).IsEnabled(), c.limits);
        for (int r = 0; r < 15; ++r) {
            if (r < c.rowsOpen) {
                EXPECT_TRUE(Open(page, r)) << r;
            } else {
                EXPECT_TRUE(Closed(page, r)) << r;
            }
        }
        // The rows read are the commands less the two for blocks 0 and 2, so the last one's
        // collected text is known: 17 reads give row 15 and "1500.000". Rows are filled even where
        // they stay closed, as in the inactive case.
        const std::size_t shown = c.reads - 2;
        EXPECT_EQ(Text(page, kCollected[shown - 1]), std::to_string(100 * shown) + ".000");
        EXPECT_EQ(Text(page, kStandard[0]), "0.00000");
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(OstrelLinearTrimTest, AFailedReadKeepsTheRowsReadSoFar) {
    StoreBlock(host.State(), 0, 0x01, 0);
    StoreBlock(host.State(), 2, 4, 0);
    for (std::uint8_t i = 0; i < 4; ++i) StoreBlock(host.State(), 4, i, 0, 5.0f + i, 1.0f + i, 136.0f);
    // Refuses block 4 for index 2, the third row. Blocks 0 and 2 and the first two rows have been
    // answered by then, which is why the count "4" and "6.000" in the second row remain while the
    // third is empty.
    RefuseBlocks(host.Model(), 202, [](const tvx::sim::Request& r) { return BlockOf(r) == 4 && r.data[3] == 2; });
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kRead));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kReadFailedText});
    EXPECT_EQ(Sent().back(), (CommandBytes{202, Block202(4, 2)}));
    EXPECT_EQ(Text(page, kCollected[1]), "6.000");
    EXPECT_TRUE(Open(page, 1));
    EXPECT_EQ(Text(page, kCollected[2]), "");
    EXPECT_EQ(Text(page, kPointCount), "4");
}

// ---- The download ----

TEST_F(OstrelLinearTrimTest, ADownloadWritesTheTableAndItsClosingBlocks) {
    RangeFlag(0);
    StoreBlock(host.State(), 0, 0x3F, 0x83);
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(ui::Button(page.Child(kRangeBox)).GetCheck(), 0);
    Enter(page, {"10", "20", "30"}, {"0", "50", "100"});
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kPage, kDownload));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kQuestionText});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].buttons, 2);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    // Block 0 is written twice. First 0x3F is masked with 0xC0 to 0, with 0x83 unchanged, before
    // the count and the points go out. It is then read again and written with 0x01, and since the
    // collected values rise, bit 0 of 0x83 is cleared, giving 0x82. Blocks 250 and 255 close the
    // sequence, and the unticked range box leaves out command 35.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {202, Block202(0)},
                          {201, Block201(0, 0x3F & 0xC0, 0x83)},
                          {201, Block201(2, 3, 0)},
                          {201, LinearPoint201(0, 10.0f, 0.0f)},
                          {201, LinearPoint201(1, 20.0f, 50.0f)},
                          {201, LinearPoint201(2, 30.0f, 100.0f)},
                          {202, Block202(0)},
                          {201, Block201(0, 0x01, 0x82)},
                          {201, Block201(250, 0, 0)},
                          {201, Block201(255, 0, 0)},
                      }));
    EXPECT_EQ(Text(page, kPointCount), "3");
    EXPECT_EQ(Text(page, kLinearised), "是");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(OstrelLinearTrimTest, UntouchedRowsGoBackAsReadAndEditedOnesFromTheirText) {
    RangeFlag(0);
    host.State().pvUnit = kPsi;
    host.State().rangeUnit = kPsi;
    const float readKpa = 6.894757f;   // one psi, as the instrument holds it
    StoreBlock(host.State(), 0, 0x01, 0x01);
    StoreBlock(host.State(), 2, 3, 0);
    // The collected values carry more digits than the page shows, so a row sent from its text
    // would differ from one sent as read: 300.123456 appears as 300.123. They also fall from row
    // to row, which the direction bit checked at the end depends on.
    StoreBlock(host.State(), 4, 0, 0, 300.123456f, readKpa * 3, 136.0f);
    StoreBlock(host.State(), 4, 1, 0, 200.654321f, readKpa * 2, 136.0f);
    StoreBlock(host.State(), 4, 2, 0, 100.5f, readKpa, 136.0f);
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(Press(kPage, kRead));
    ASSERT_EQ(Selection(page), 1);
    EXPECT_EQ(Text(page, kCollected[0]), "300.123");
    // Row 2 edited: its typed texts go out, the standard value in kPa.
    page.Child(kCollected[1]).SetText("200.5");
    page.Child(kStandard[1]).SetText("2.5");
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kPage, kDownload));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 10u);
    // The expected standard value of an untouched row goes from kPa to psi and back with a cast to
    // float after each step, because the bytes are compared exactly and the round trip may change
    // the last bits of readKpa * (3 - point).
    const auto standardKpa = [&](int point) {
        const float shown = static_cast<float>(tvx::hart::KpaToUnit(kPsi, readKpa * static_cast<float>(3 - point)));
        return static_cast<float>(tvx::hart::UnitToKpa(kPsi, shown));
    };
    EXPECT_EQ(sent[3], (CommandBytes{201, LinearPoint201(0, 300.123456f, standardKpa(0))}));
    EXPECT_EQ(sent[4], (CommandBytes{201, LinearPoint201(1, 200.5f, static_cast<float>(tvx::hart::UnitToKpa(kPsi, 2.5f)))}));
    EXPECT_EQ(sent[5], (CommandBytes{201, LinearPoint201(2, 100.5f, standardKpa(2))}));
    // Falling collected values: the direction bit set, the other bits as read.
    EXPECT_EQ(sent[7], (CommandBytes{201, Block201(0, 0x01, 0x01)}));
}

TEST_F(OstrelLinearTrimTest, TheTickedBoxSetsTheRangeFromTheFirstAndLastStandardValues) {
    struct Case {
        const char* what;
        std::vector<std::string> standard;
        bool refuse35;
        std::vector<CommandBytes> range;   // what follows block 255
        std::vector<std::string> boxes;    // plain system boxes
    };
    // Range35 takes the upper value before the lower. 1.00000001 and 1.00000002 both become 1.0f,
    // as neighbouring floats there lie about 1.2e-7 apart, so upper and lower would be equal and
    // no 35 follows. The refusing case stands last; nothing in the loop removes its handler again.
    const Case cases[] = {
        {"falling standard values: the larger is the upper", {"100", "50", "0"}, false,
         {{35, Range35(kKpa, 100.0f, 0.0f)}}, {}},
        {"rising", {"-10", "5", "40"}, false, {{35, Range35(kKpa, 40.0f, -10.0f)}}, {}},
        {"equal as floats: nothing sent, a success", {"1.00000001", "1.00000002"}, false, {}, {}},
        {"a refused 35", {"0", "50", "100"}, true, {{35, Range35(kKpa, 100.0f, 0.0f)}},
         {"将\"标定量程\"设置为\"当前量程\"失败! "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeFlag(1);
        if (c.refuse35) RefuseBlocks(host.Model(), 35, [](const tvx::sim::Request&) { return true; });
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        ASSERT_EQ(ui::Button(page.Child(kRangeBox)).GetCheck(), 1);
        std::vector<std::string> collected;
        for (std::size_t i = 0; i < c.standard.size(); ++i) collected.push_back(std::to_string(i + 1));
        Enter(page, collected, c.standard);
        boxes.clear();
        AnswerBox(kBoxLeft);
        for (const std::string& text : c.boxes) ui::test::ExpectMessageBox(ui::kIdOk, text);
        ASSERT_TRUE(Press(kPage, kDownload));
        EXPECT_TRUE(ui::test::ScriptsDone());
        const int n = static_cast<int>(c.standard.size());
        // One step more than with the box unticked, counted even where no 35 is sent: the two
        // equal points still give 10.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{n + 8}));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_GE(sent.size(), static_cast<std::size_t>(n + 7));
        // Three commands, n points and four more put block 255 at index n + 6, which is 9 for
        // three points. Whatever comes after it belongs to the range.
        EXPECT_EQ(sent[static_cast<std::size_t>(n + 6)], (CommandBytes{201, Block201(255, 0, 0)}));
        EXPECT_EQ(std::vector<CommandBytes>(sent.begin() + n + 7, sent.end()), c.range);
        std::vector<std::string> shown;
        for (const auto& box : ui::test::MessageBoxes()) shown.push_back(box.text);
        EXPECT_EQ(shown, c.boxes);
        // The table counts as written even when 35 is refused: just the range setting failed, and
        // the page still shows the linearised state.
        EXPECT_EQ(Text(page, kLinearised), "是");
        EXPECT_EQ(Text(page, kPointCount), std::to_string(n));
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(OstrelLinearTrimTest, ARefusedWriteEndsTheDownloadAndEmptiesTheState) {
    RangeFlag(1);
    RefuseBlocks(host.Model(), 201, [](const tvx::sim::Request& r) { return BlockOf(r) == 4; });
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(Press(kPage, kRead));   // "否" and "无" before the download
    // Typed after the read, because reading an inactive table fills all fifteen rows and would
    // overwrite these values.
    Enter(page, {"1", "2", "3"}, {"0", "50", "100"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kDownload));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kQuestionText, "线性化失败 ! ! !"}));
    // The first point's write is the last command: no further point, closing block or 35 follows,
    // though the range box is ticked.
    EXPECT_EQ(Sent().back(), (CommandBytes{201, LinearPoint201(0, 1.0f, 0.0f)}));
    EXPECT_EQ(Count(35), 0u);
    EXPECT_EQ(Text(page, kLinearised), "");
    EXPECT_EQ(Text(page, kPointCount), "");
}

TEST_F(OstrelLinearTrimTest, NothingIsSentForWhatTheDownloadRefuses) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        int points;   // 0: no count chosen
        std::vector<std::string> collected, standard;
        int answer;                      // the confirmation's button, 0 when not asked
        std::vector<std::string> texts;  // the plug-in's boxes
    };
    // The answer is 0 where a check fails before the question. Empty and non-numeric input share
    // one text, a missing count gives no box at all, and 1, 3, 2 is refused because it first rises
    // and then falls.
    const Case cases[] = {
        {"special PV unit", 253, 3, {"1", "2", "3"}, {"0", "50", "100"}, 0,
         {"校准单位不能是Specal,建议更改主变量单位为kPa"}},
        {"an empty row", kKpa, 3, {"1", "", "3"}, {"0", "50", "100"}, 0, {kEmptyPointText}},
        {"a standard value that is no number", kKpa, 2, {"1", "2"}, {"0", "abc"}, 0, {kEmptyPointText}},
        {"standard values out of order", kKpa, 3, {"1", "2", "3"}, {"0", "50", "40"}, 0,
         {"标定压力不合理，请重新输入 ! ! !"}},
        {"collected values up and down", kKpa, 3, {"1", "3", "2"}, {"0", "50", "100"}, 0, {kNotMonotonicText}},
        {"the confirmation's exit", kKpa, 2, {"1", "2"}, {"0", "50"}, kBoxRight, {kQuestionText}},
        {"no count", kKpa, 0, {}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().pvUnit = c.unit;
        host.State().rangeUnit = c.unit;
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        if (c.unit == 253) {
            EXPECT_EQ(Text(page, kStandardUnit), "kPa");
        }
        if (c.points > 0) Enter(page, c.collected, c.standard);
        boxes.clear();
        if (!c.texts.empty()) AnswerBox(c.answer ? c.answer : plugin_tests::kPluginBoxOnlyButton);
        ASSERT_TRUE(Press(kPage, kDownload));
        EXPECT_EQ(BoxTexts(), c.texts);
        // Even the opening read of block 0 must not go out: the checks and the question all come
        // before the first command.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

// ---- The range flag and the point files ----

TEST_F(OstrelLinearTrimTest, TheRangeFlagLivesInTheFamilysSection) {
    ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::Button(page.Child(kRangeBox)).GetCheck(), 1) << "no key: ticked";
    // Each press writes the file at once, with no download or page change needed: first 0, as the
    // box began ticked, then 1.
    ASSERT_TRUE(Press(kPage, kRangeBox));
    EXPECT_EQ(folder->Read("Infor.sys"), std::string(kFlagSection) + "nFlag=0\r\n");
    ASSERT_TRUE(Press(kPage, kRangeBox));
    EXPECT_EQ(folder->Read("Infor.sys"), std::string(kFlagSection) + "nFlag=1\r\n");
    RangeFlag(0);
    // Shown again without a restart, so the flag must be read at each show, not just when the
    // plug-in starts.
    page = ShowLinearPage();
    EXPECT_EQ(ui::Button(page.Child(kRangeBox)).GetCheck(), 0);
}

TEST_F(OstrelLinearTrimTest, SavingWritesTheCountAndAllFifteenStandardTexts) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    // Without a count no file is asked: the page says a count comes first.
    AnswerBox();
    ASSERT_TRUE(Press(kPage, kSave));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请先选择校准点数!");
    EXPECT_TRUE(ui::test::FileDialogsShown().empty());
    Enter(page, {"1", "2"}, {"-5.000", "5.000"});
    ui::test::ExpectFileDialog(folder->Path() + "points.TXT");
    ASSERT_TRUE(Press(kPage, kSave));
    EXPECT_TRUE(ui::test::ScriptsDone());
    const std::string text = folder->Read("points.TXT");
    // The count and the typed texts stand one after the other from row 00 on, with "-5.000" kept
    // as typed. Just the first two rows were typed here; the loop below asks that all fifteen keys
    // exist.
    EXPECT_NE(text.find("[USERDATASTATE]\r\nTRIMPOINT=2\r\nDEMARCATEPRESS00=-5.000\r\nDEMARCATEPRESS01=5.000\r\n"),
              std::string::npos)
        << text;
    for (int k = 0; k < 15; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEPRESS%02d=", k);
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
}

TEST_F(OstrelLinearTrimTest, LoadingChangesOnlyTheCountAndTheRowsItFills) {
    struct Case {
        const char* what;
        int count;
        int selection;     // after the load
        int rowsFilled;
    };
    // Before each load three points are chosen, so the selection is 1. Four moves it to 2, sixteen
    // is beyond the list and clears it to -1, and counts below two leave it at 1.
    const Case cases[] = {
        {"four points", 4, 2, 4},
        {"sixteen: the selection cleared, no row", 16, -1, 0},
        {"one: nothing", 1, 1, 0},
        {"none: nothing", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = "[USERDATASTATE]\r\nTRIMPOINT=" + std::to_string(c.count) + "\r\n";
        for (int k = 0; k < 15; ++k) {
            char key[32];
            std::snprintf(key, sizeof key, "DEMARCATEPRESS%02d=", k);
            file += key + std::to_string(10 * k) + "\r\n";
        }
        folder->Write("load.TXT", file);
        // The plug-in stays loaded between cases, so the expectations rely on each show emptying
        // the rows: the first case puts 30 in the fourth row, which the second expects to be
        // empty.
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        // Three rows typed before the load, the fifth left with a text.
        Enter(page, {"1", "2", "3"}, {"7", "8", "9"});
        page.Child(kStandard[4]).SetText("keep");
        ui::test::ExpectFileDialog(folder->Path() + "load.TXT");
        ASSERT_TRUE(Press(kPage, kLoad));
        EXPECT_EQ(Selection(page), c.selection);
        for (int r = 0; r < 5; ++r) {
            // Row index 3 was not typed and index 4 holds "keep". With four points index 3 becomes
            // "30" while 4 stays, which a reset before loading would have emptied.
            const std::string typed = r < 3 ? std::to_string(7 + r) : (r == 4 ? "keep" : "");
            EXPECT_EQ(Text(page, kStandard[r]), r < c.rowsFilled ? std::to_string(10 * r) : typed) << r;
            // The load opens rows but closes none of these: with sixteen the selection is cleared,
            // yet the three rows chosen before stay open.
            if (r < std::max(c.rowsFilled, 3)) {
                EXPECT_TRUE(Open(page, r)) << r;
            } else {
                EXPECT_TRUE(Closed(page, r)) << r;
            }
        }
        EXPECT_EQ(Text(page, kCollected[0]), "1") << "collected values stay";
        EXPECT_TRUE(page.Child(kUpper).IsEnabled());
    }
}

}  // namespace
}  // namespace ostrel_linear_trim_test
}  // namespace ostrel::testing
