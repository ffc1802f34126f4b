// Page 8.1 of Morvane.so, loaded with dlopen, against the simulated Morvane
// instrument: the extension of measured points into 11 or 15 rows and its
// refusals, the read-back that chooses a count only from three points, the
// download with the range from the typed limits, the point files of the
// family's buttons and the family's range flag. Each test has a program
// folder of its own for the settings file.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "morvane_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"

namespace morvane::testing {
namespace morvane_linear_trim_test {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::SentWithData;
using tvx::plugin::testing::StoreBlock;

// Drives the page through its own controls and judges it by what the user sees and by what the
// simulated instrument receives. A test prepares the instrument's blocks or the settings file,
// shows the page, types points, queues the answers for the boxes it expects and only then clicks,
// because a box opens during the click. Results are checked in three places: the texts and enabled
// states of the rows, the log of boxes, and the recorded commands with their data bytes. Records
// are cleared just before the step under test, so traffic from showing the page does not count.
// Rows are numbered from 0 in the arrays and in the blocks on the line.
constexpr int kPage = 19049;
constexpr int kCount = 19018, kUpper = 19008, kLower = 19009, kLinearised = 19084, kPointCount = 19085;
constexpr int kRangeBox = 19098, kStandardUnit = 19087;
constexpr int kRead = 19000, kDownload = 19001, kLoad = 19133, kSave = 19134;
constexpr int kExtendPositive = 19138, kExtendPosNeg = 19139;
// The ids have gaps after 19017 and 19052, so a row's control has to be looked up here and cannot
// be computed from the first id. Row 8, for example, is 19050 and not 19018, which is the count
// list.
constexpr std::array<int, 15> kCollected{19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017,
                                         19050, 19051, 19052, 19055, 19056, 19057, 19058};
constexpr std::array<int, 15> kStandard{19059, 19060, 19061, 19062, 19063, 19064, 19065, 19066,
                                        19067, 19068, 19069, 19070, 19071, 19072, 19073};
// Same number as kRead, but it names a button in the plug-in's own box, not on the page. An id
// here has meaning only together with the window it is looked up in; kCaptureTemplate likewise
// shares 19063 with a standard field.
constexpr int kBoxLeft = 19000;
constexpr int kThirdAcquire = 19040;
constexpr int kCaptureTemplate = 19063, kCaptureValue = 19007;
constexpr std::uint8_t kKpa = 12;
constexpr const char* kFlagSection = "[TRIMPRESSTOMETER Morvane]\r\n";
constexpr const char* kEmptyPointText = "请输入所选各校准点的采集值和标定压力值 ! ! !";

// One row as a download writes it: block 4, the zero-based row, then the collected value before
// the standard one. The page's tests type them in the same order, so swapping the two arguments
// would still compile and give wrong expected bytes.
Bytes Point201(std::uint8_t i, float collected, float standardKpa) {
    return Block201(4, i, 0, std::array<float, 3>{collected, standardKpa, 136.0f});
}
using tvx::plugin::testing::Range35;

class MorvaneLinearTrimTest : public MorvaneFixture<> {
protected:
    // The folder exists before the plug-in is loaded, since loading waits for the first
    // ShowLinearPage. A test can therefore still write a settings file or change the instrument's
    // state at its start.
    void SetUp() override {
        MorvaneFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // Both units start out equal and known. The range written by command 35 is expected in
        // this unit, and a download is refused when the unit is 253.
        host.State().pvUnit = kKpa;
        host.State().rangeUnit = kKpa;
    }
    // The folder goes last, so the base class's teardown still runs with this test's program
    // folder in place.
    void TearDown() override {
        MorvaneFixture<>::TearDown();
        folder.reset();
    }
    // The plug-in started and page 8.1 shown from the menu.
    ui::Window ShowLinearPage() {
        // Loads only when needed: a second call within a test shows the page again in the same
        // running plug-in, while a call after EndAndUnload gets a freshly loaded one.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(8, 1);
        return Page(kPage);
    }
    // Chooses n = collected.size() points (the list starts at 3) and types both columns.
    static void Enter(const ui::Window& page, const std::vector<std::string>& collected,
                      const std::vector<std::string>& standard) {
        // The list index is the number of points less 3, so 3 points select 0, 8 select 5 and 15
        // select 12. The count is chosen before the texts go in. If the selection fails, this
        // function returns with nothing typed. `standard` must be at least as long as `collected`,
        // whose size runs the loop.
        ASSERT_TRUE(ui::test::Select(page.Child(kCount), static_cast<int>(collected.size()) - 3));
        for (std::size_t i = 0; i < collected.size(); ++i) {
            page.Child(kCollected[i]).SetText(collected[i]);
            page.Child(kStandard[i]).SetText(standard[i]);
        }
    }
    // Answers the plug-in's next box with `button`, keeping its text.
    void AnswerBox(int button) {
        // Must be called before the click that opens the box, as the handler runs while that box
        // is up. The button is captured by value because the handler outlives this call. Texts are
        // appended, so a test that compares `boxes` in a loop clears it first.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, button);
        });
    }
    static std::string Text(const ui::Window& page, int id) { return page.Child(id).GetText(); }
    // Reads all fifteen rows, including those beyond the chosen count, so a comparison also
    // catches a change in a row that is not in use.
    static std::vector<std::string> Column(const ui::Window& page, const std::array<int, 15>& ids) {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(page.Child(id).GetText());
        return out;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
    std::vector<std::string> boxes;
};

// ---- The extension ----

TEST_F(MorvaneLinearTrimTest, ThreePositivePointsBecomeElevenRowsAndDownloadAsSuch) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    Enter(page, {"10", "60", "110"}, {"0", "50", "100"});
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdYes, "确定要扩展当前线性化吗?");
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPositive)));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    EXPECT_EQ(ui::test::MessageBoxes()[0].flags, unsigned{ui::kMbYesNo | ui::kMbIconWarning});

    EXPECT_EQ(Selection(kPage, kCount), 8);   // "11"
    // The typed standards 0, 50 and 100 stay as rows 0, 6 and 10. The lower half is cut into six
    // steps of 50 / 6 = 8.333333 and the upper into four of 50 / 4 = 12.5, ten steps for eleven
    // rows. The typed points lie on collected = standard + 10, so each collected value below is
    // its standard plus 10, such as 18.333333 for 8.333333.
    const std::vector<std::string> standard{"0.000000",  "8.333333",  "16.666667", "25.000000",
                                            "33.333333", "41.666667", "50.000000", "62.500000",
                                            "75.000000", "87.500000", "100.000000"};
    const std::vector<std::string> collected{"10.000000", "18.333333", "26.666667", "35.000000",
                                             "43.333333", "51.666667", "60.000000", "72.500000",
                                             "85.000000", "97.500000", "110.000000"};
    for (std::size_t r = 0; r < 11; ++r) {
        EXPECT_EQ(Text(page, kStandard[r]), standard[r]) << r;
        EXPECT_EQ(Text(page, kCollected[r]), collected[r]) << r;
        EXPECT_TRUE(Enabled(kPage, kStandard[r]));
        EXPECT_TRUE(Enabled(kPage, kCollected[r]));
    }
    EXPECT_EQ(Text(page, kStandard[11]), "");
    EXPECT_FALSE(Enabled(kPage, kStandard[11]));
    EXPECT_TRUE(ui::test::MessageBoxes().size() == 1u) << "nothing else asked";
    EXPECT_TRUE(host.Commands().empty()) << "nothing reaches the instrument before a download";

    // The download writes the eleven rows as typed values.
    ui::Button(page.Child(kRangeBox)).SetCheck(0);
    StoreBlock(host.State(), 0, 0x00, 0x00);
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    // The order matters: the low bit of block 0's first byte is what the read-back shows as
    // linearised. It is cleared before the count and the points are written and set again only
    // after the last point, so a table that is half written does not read as valid. With the range
    // box unticked, no command 35 follows.
    std::vector<CommandBytes> expected{{202, Block202(0)}, {201, Block201(0, 0, 0)}, {201, Block201(2, 11, 0)}};
    for (std::size_t r = 0; r < 11; ++r)
        expected.push_back({201, Point201(static_cast<std::uint8_t>(r), std::stof(collected[r]), std::stof(standard[r]))});
    expected.push_back({202, Block202(0)});
    expected.push_back({201, Block201(0, 0x01, 0x00)});
    expected.push_back({201, Block201(250, 0, 0)});
    expected.push_back({201, Block201(255, 0, 0)});
    EXPECT_EQ(SentWithData(host), expected);
    EXPECT_EQ(Text(page, kPointCount), "11");
}

TEST_F(MorvaneLinearTrimTest, ThreePointsFromZeroBecomeFifteenRowsBothSides) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    Enter(page, {"0.5", "4.5", "8.5"}, {"0", "40", "80"});
    ui::test::ExpectMessageBox(ui::kIdYes, "提示: 确定要扩展当前正负压数据吗?");
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPosNeg)));
    EXPECT_EQ(ui::test::MessageBoxes().at(0).caption, "提示");
    EXPECT_EQ(Selection(kPage, kCount), 12);   // "15"
    const std::vector<std::string> standard{
        "-80.000000", "-66.666667", "-53.333333", "-40.000000", "-30.000000", "-20.000000", "-10.000000", "0.000000",
        "10.000000",  "20.000000",  "30.000000",  "40.000000",  "53.333333",  "66.666667",  "80.000000"};
    const std::vector<std::string> collected{
        "-7.500000", "-6.166667", "-4.833333", "-3.500000", "-2.500000", "-1.500000", "-0.500000", "0.500000",
        "1.500000",  "2.500000",  "3.500000",  "4.500000",  "5.833333",  "7.166667",  "8.500000"};
    EXPECT_EQ(Column(page, kStandard), standard);
    EXPECT_EQ(Column(page, kCollected), collected);
    EXPECT_TRUE(Enabled(kPage, kStandard[14]));
}

TEST_F(MorvaneLinearTrimTest, EightPointsFromZeroAreMirroredWithoutAFit) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    // Eight points already fill the zero row and the seven above it, so the values are kept and
    // only copied downwards: 7 + 1 + 7 = 15 rows. "0.000" passes as the zero that row 1 must hold.
    Enter(page, {"0.5", "1.5", "2.6", "3.8", "5", "6.4", "8.1", "10.2"},
          {"0.000", "10", "20", "30", "45", "60", "80", "100"});
    ui::test::ExpectMessageBox(ui::kIdYes, "正负压");
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPosNeg)));
    EXPECT_EQ(Selection(kPage, kCount), 12);
    // Rows 7 - k and 7 + k are compared as text, so both sides must also have the same number of
    // decimals.
    for (std::size_t k = 1; k <= 7; ++k) {
        EXPECT_EQ(Text(page, kStandard[7 - k]), "-" + Text(page, kStandard[7 + k])) << k;
        EXPECT_EQ(Text(page, kCollected[7 - k]), "-" + Text(page, kCollected[7 + k])) << k;
    }
    // Here the collected value is mirrored too: row 6 is -1.5, the negative of row 8. A line
    // through the first points would have given -0.5, as in the three-point test.
    EXPECT_EQ(Text(page, kCollected[6]), "-1.500000");
    EXPECT_EQ(Text(page, kCollected[7]), "0.500000");
}

TEST_F(MorvaneLinearTrimTest, ExtensionRefusalsLeaveTheTableAsTyped) {
    struct Case {
        const char* what;
        int button;
        int points;
        const char* firstStandard;      // row 1's standard text
        const char* secondStandard;     // row 2's
        std::vector<const char*> asked;   // standard boxes, in order (the last answered OK)
        const char* pluginBox;          // or the plug-in's own box
    };
    const Case cases[] = {
        {"fourteen positive: asked, then refused", kExtendPositive, 14, "0", "10",
         {"确定要扩展当前线性化吗?", "提示: 当前不支持14点以上扩展!"}, nullptr},
        {"fifteen positive", kExtendPositive, 15, "0", "10",
         {"确定要扩展当前线性化吗?", "提示: 当前不支持14点以上扩展!"}, nullptr},
        {"nine both sides: refused before any question", kExtendPosNeg, 9, "0", "10",
         {"错误: 当前的点数不能超过8个点!"}, nullptr},
        {"row 1 not zero", kExtendPosNeg, 3, "0.001", "10",
         {"提示: 确定要扩展当前正负压数据吗?", "提示: 第1个点数据必须是0点数据!"}, nullptr},
        {"row 1 empty, both sides", kExtendPosNeg, 3, "", "10", {"提示: 确定要扩展当前正负压数据吗?"},
         kEmptyPointText},
        {"row 1 not a number, positive", kExtendPositive, 3, "abc", "10", {"确定要扩展当前线性化吗?"},
         kEmptyPointText},
        {"equal standard values: no fit", kExtendPositive, 3, "10", "10",
         {"确定要扩展当前线性化吗?", "错误: 标定压力值不合理，无法扩展!"}, nullptr},
        {"equal standard values both sides", kExtendPosNeg, 4, "0", "0",
         {"提示: 确定要扩展当前正负压数据吗?", "错误: 标定压力值不合理，无法扩展!"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        std::vector<std::string> collected, standard;
        for (int i = 0; i < c.points; ++i) {
            collected.push_back(std::to_string(i + 1));
            standard.push_back(std::to_string(10 * (i + 1)));
        }
        // Only the first two rows are replaced; the others keep 30, 40 and so on. The cases with
        // equal values therefore type 10, 10, 30 and 0, 0, 30, 40, which shows that one repeated
        // pair is enough for a refusal.
        standard[0] = c.firstStandard;
        standard[1] = c.secondStandard;
        Enter(page, collected, standard);
        const std::vector<std::string> before = Column(page, kCollected);
        // The log of boxes keeps growing across the cases, which share one loaded plug-in, so each
        // case counts from where the previous one stopped.
        const std::size_t shown = ui::test::MessageBoxes().size();
        // Questions are answered Yes and a closing refusal OK. With two texts the first gets Yes
        // and the second OK; a single text gets OK, as for nine points. If the plug-in's own box
        // ends the case, the standard boxes are all questions and all get Yes.
        for (std::size_t k = 0; k < c.asked.size(); ++k)
            ui::test::ExpectMessageBox(k + 1 < c.asked.size() || c.pluginBox ? ui::kIdYes : ui::kIdOk, c.asked[k]);
        boxes.clear();
        if (c.pluginBox) AnswerBox(plugin_tests::kPluginBoxOnlyButton);
        ASSERT_TRUE(ui::test::Click(page.Child(c.button)));
        EXPECT_EQ(ui::test::MessageBoxes().size(), shown + c.asked.size());
        if (c.pluginBox) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.pluginBox});
        }
        EXPECT_EQ(Column(page, kCollected), before);
        EXPECT_EQ(Text(page, kStandard[0]), c.firstStandard);
        EXPECT_EQ(Selection(kPage, kCount), c.points - 3);
    }
    // Looks at the final case's closing box only, so a case added at the end of the table must
    // also end with this caption or the check has to move.
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
}

TEST_F(MorvaneLinearTrimTest, ExtensionsDoNothingWithoutACountOrWhenDeclined) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    // No count is chosen yet and no answer is queued: both buttons must stay silent, without even
    // the question.
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPositive)));
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPosNeg)));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    Enter(page, {"10", "60", "110"}, {"0", "50", "100"});
    ui::test::ExpectMessageBox(ui::kIdNo, "确定要扩展");
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPositive)));
    ui::test::ExpectMessageBox(ui::kIdNo, "正负压");
    ASSERT_TRUE(ui::test::Click(page.Child(kExtendPosNeg)));
    EXPECT_EQ(Selection(kPage, kCount), 0);
    EXPECT_EQ(Text(page, kStandard[1]), "50");
    // Row 3 is the first one past the three typed points. An extension to eleven rows would have
    // filled it.
    EXPECT_EQ(Text(page, kCollected[3]), "");
}

// ---- The read-back ----

TEST_F(MorvaneLinearTrimTest, ATwoPointTableIsShownWithoutAChosenCount) {
    // Block 0 marks the table as linearised, block 2 holds the count and block 4 one point per
    // row, collected value first. The read then needs 1 + 1 + 2 = 4 commands 202.
    StoreBlock(host.State(), 0, 0x01, 0x00);
    StoreBlock(host.State(), 2, 2, 0);
    StoreBlock(host.State(), 4, 0, 0, 100.0f, 0.0f, 136.0f);
    StoreBlock(host.State(), 4, 1, 0, 900.0f, 100.0f, 136.0f);
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    EXPECT_EQ(host.Commands(), std::vector<int>(4, 202));
    EXPECT_EQ(Text(page, kLinearised), "是");
    EXPECT_EQ(Text(page, kPointCount), "2");
    // The list begins at 3, so a table of two points has no entry to select. Its rows are still
    // filled and open, while the limits stay closed.
    EXPECT_EQ(Selection(kPage, kCount), -1);
    EXPECT_FALSE(Enabled(kPage, kUpper));
    EXPECT_FALSE(Enabled(kPage, kLower));
    EXPECT_EQ(Text(page, kCollected[1]), "900.000");
    EXPECT_TRUE(Enabled(kPage, kStandard[1]));

    // Three points choose "3" and open the limits.
    StoreBlock(host.State(), 2, 3, 0);
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    EXPECT_EQ(Selection(kPage, kCount), 0);
    EXPECT_TRUE(Enabled(kPage, kUpper));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(MorvaneLinearTrimTest, AnInvalidTableReadsAllFifteenPoints) {
    StoreBlock(host.State(), 0, 0x00, 0x00);
    // The stored count of 5 must be ignored because block 0 says the table is not valid. The page
    // reads blocks 0 and 2 and then all fifteen points, 17 commands; the value put in the last
    // point, row 14, proves that the read got that far.
    StoreBlock(host.State(), 2, 5, 0);
    StoreBlock(host.State(), 4, 14, 0, 77.0f, 0.0f, 136.0f);
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    EXPECT_EQ(host.Commands(), std::vector<int>(17, 202));
    EXPECT_EQ(host.ProgressSteps().back(), 15);
    EXPECT_EQ(Text(page, kLinearised), "否");
    EXPECT_EQ(Text(page, kPointCount), "无");
    EXPECT_EQ(Text(page, kCollected[14]), "77.000");
    // The values of an invalid table are shown but cannot be edited, and no count is chosen.
    EXPECT_FALSE(Enabled(kPage, kCollected[14]));
    EXPECT_EQ(Selection(kPage, kCount), -1);
}

// ---- The download ----

TEST_F(MorvaneLinearTrimTest, ADownloadSetsTheRangeFromTheTypedLimits) {
    struct Case {
        const char* upper;
        const char* lower;
        bool range;
        bool refused = false;   // a limit that is no number: the plain failure box, no command 35
    };
    // The limits may be typed either way round: 100 / 0 and 0 / 100 give the same range. Equal
    // limits send no command 35 and raise no box, while an empty limit sends none and reports the
    // failure.
    const Case cases[] = {{"100", "0", true}, {"0", "100", true}, {"50", "50", false}, {"", "0", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.upper) + " / " + c.lower);
        folder->Write("Infor.sys", std::string(kFlagSection) + "nFlag=1\r\n");
        // Bits are set on purpose to show what survives. The first write keeps only the top two
        // bits of 0x3E, which leaves 0x00, and leaves 0x83 alone. The last write sets the low bit
        // of the first byte, 0x01, and clears the low bit of the second, 0x83 to 0x82, keeping its
        // other bits.
        StoreBlock(host.State(), 0, 0x3E, 0x83);
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        ASSERT_EQ(ui::Button(page.Child(kRangeBox)).GetCheck(), 1);
        // Standard values that would give another range than the limits.
        Enter(page, {"1", "2", "3"}, {"10", "20", "30"});
        page.Child(kUpper).SetText(c.upper);
        page.Child(kLower).SetText(c.lower);
        host.ClearRecords();
        boxes.clear();
        AnswerBox(kBoxLeft);
        if (c.refused) ui::test::ExpectMessageBox(ui::kIdOk, "将\"标定量程\"设置为\"当前量程\"失败! ");
        ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
        std::vector<CommandBytes> expected{
            {202, Block202(0)},
            {201, Block201(0, 0x3E & 0xC0, 0x83)},
            {201, Block201(2, 3, 0)},
            {201, Point201(0, 1.0f, 10.0f)},
            {201, Point201(1, 2.0f, 20.0f)},
            {201, Point201(2, 3.0f, 30.0f)},
            {202, Block202(0)},
            {201, Block201(0, 0x01, 0x82)},   // rising collected values: direction bit clear
            {201, Block201(250, 0, 0)},
            {201, Block201(255, 0, 0)},
        };
        // One expected value serves both cases with a range, because the larger limit is sent as
        // the upper one. It comes last: the table is already written by then, so a refused limit
        // leaves the new linearisation in place.
        if (c.range) expected.push_back({35, Range35(kKpa, 100.0f, 0.0f)});
        EXPECT_EQ(SentWithData(host), expected);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{11}));
        EXPECT_EQ(Text(page, kLinearised), "是");
        // This loop does not clear the log of boxes, so the expected totals are 0, 0, 0 and 1 with
        // the refused case in last place.
        EXPECT_EQ(ui::test::MessageBoxes().size(), c.refused ? 1u : 0u);
        // Unloading makes the next round load the plug-in again, with the settings file and block
        // 0 set up anew.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MorvaneLinearTrimTest, ADownloadRefusesWhatItCannotWrite) {
    struct Case {
        std::uint8_t unit;
        std::vector<std::string> standard;
        const char* text;
    };
    const Case cases[] = {
        {kKpa, {"0", "50", "40"}, "标定压力不合理，请重新输入 ! ! !"},
        {253, {"0", "50", "60"}, "校准单位不能是Specal,建议更改主变量单位为kPa"},
        {kKpa, {"0", "", "60"}, kEmptyPointText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the page is shown, and each case ends by unloading, so the plug-in starts
        // with this unit. For 253 the page shows kPa as the standard unit and the download is
        // refused all the same.
        host.State().pvUnit = c.unit;
        host.State().rangeUnit = c.unit;
        const ui::Window page = ShowLinearPage();
        ASSERT_TRUE(page);
        if (c.unit == 253) {
            EXPECT_EQ(Text(page, kStandardUnit), "kPa");
        }
        Enter(page, {"1", "2", "3"}, c.standard);
        host.ClearRecords();
        boxes.clear();
        AnswerBox(plugin_tests::kPluginBoxOnlyButton);
        ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
        EXPECT_EQ(boxes, std::vector<std::string>{c.text});
        // Each refusal comes before the first command, so not even block 0 has been read or its
        // valid bit cleared.
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- The acquisition ----

TEST_F(MorvaneLinearTrimTest, AnAcquisitionTakesDeviceVariableFourThroughTheFamilysPopup) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    // Index 0 means three points, which brings the third row, the one being acquired, into use.
    ASSERT_TRUE(ui::test::Select(page.Child(kCount), 0));
    page.Child(kStandard[2]).SetText("100");
    host.ClearRecords();
    std::string shown, okCaption;
    ui::test::OnModal(kCaptureTemplate, [&](ui::Dialog& box) {
        okCaption = box.GetItemText(ui::kIdOk);
        // OK becomes available only after a while, so the handler serves the dialog layer for up
        // to ten seconds. The value is read after that and before the click that closes the box.
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        shown = box.GetItemText(kCaptureValue);
        ui::test::Click(box, ui::kIdOk);
    });
    ASSERT_TRUE(ui::test::Click(page.Child(kThirdAcquire)));
    EXPECT_EQ(okCaption, "确 定");   // the family's own template
    ASSERT_FALSE(host.Commands().empty());
    EXPECT_EQ(host.Commands().front(), 33);
    EXPECT_EQ(host.Requests().front(), (Bytes{4, 0, 1, 2}));
    // Guards the comparison that follows: an empty value in the popup would otherwise match an
    // empty field.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(Text(page, kCollected[2]), shown);
}

// ---- Point files and the range flag ----

TEST_F(MorvaneLinearTrimTest, PointFilesUseTheFamilysButtonsAndCounts) {
    ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    Enter(page, {"1", "2", "3"}, {"0.000", "50.000", "100.000"});
    const std::string file = folder->Path() + "points.TXT";
    ui::test::ExpectFileDialog(file);
    ASSERT_TRUE(ui::test::Click(page.Child(kSave)));
    const std::string text = folder->Read("points.TXT");
    EXPECT_NE(text.find("[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEPRESS00=0.000\r\n"), std::string::npos) << text;
    // The file has a key for each of the fifteen rows, numbered from 00, although only three are
    // in use. A key takes 17 characters and the terminator, which fits the buffer.
    for (int k = 0; k < 15; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEPRESS%02d=", k);
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    page = ShowLinearPage();
    ui::test::ExpectFileDialog(file);
    ASSERT_TRUE(ui::test::Click(page.Child(kLoad)));
    // Loading TRIMPOINT=3 selects index 0 and opens exactly the first three rows.
    EXPECT_EQ(Selection(kPage, kCount), 0);
    EXPECT_EQ(Text(page, kStandard[2]), "100.000");
    EXPECT_TRUE(Enabled(kPage, kStandard[2]));
    EXPECT_FALSE(Enabled(kPage, kStandard[3]));

    // A file of two points (the standard page's smallest) loads an empty page.
    folder->Write("two.TXT", "[USERDATASTATE]\r\nTRIMPOINT=2\r\nDEMARCATEPRESS00=0\r\nDEMARCATEPRESS01=9\r\n");
    ui::test::ExpectFileDialog(folder->Path() + "two.TXT");
    ASSERT_TRUE(ui::test::Click(page.Child(kLoad)));
    EXPECT_EQ(Selection(kPage, kCount), -1);
    EXPECT_EQ(Text(page, kStandard[0]), "");
    EXPECT_FALSE(Enabled(kPage, kStandard[0]));
}

TEST_F(MorvaneLinearTrimTest, TheRangeFlagLivesInTheFamilysSection) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::Button(page.Child(kRangeBox)).GetCheck(), 1) << "no settings file: ticked";
    ASSERT_TRUE(ui::test::Click(page.Child(kRangeBox)));
    // The click alone writes the file, with no download or unload needed. The whole content is
    // compared, so the plug-in must create this section and key and nothing else.
    EXPECT_EQ(folder->Read("Infor.sys"), std::string(kFlagSection) + "nFlag=0\r\n");
}

}  // namespace
}  // namespace morvane_linear_trim_test
}  // namespace morvane::testing
