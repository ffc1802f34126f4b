// Page 8.1 of Kestrin_RP.so, loaded with dlopen, against the simulated
// instrument: the download of a table with and without the range set
// afterwards, a failure midway, the read-back, an acquisition through the
// popup in mode 250, the calibration-point file and the range flag kept in
// Infor.sys from one load to the next. Each test has a program folder of
// its own for the settings file.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrin_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"

namespace kestrin_rp::testing {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::SentWithData;
using tvx::plugin::testing::StoreBlock;

// Drives page 8.1 through its controls and compares the outcome on three sides: the commands the
// simulated instrument received, the texts on the page and the files in the test's private folder.
// A test opens the page with ShowLinearPage, fills the rows with Enter, registers an answer for
// each box it expects and only then clicks. The order matters because a click runs the whole
// operation, boxes included, before it returns. Clearing the host's records just before a click
// limits the comparison to that one operation.
constexpr int kPage = 19049;
constexpr int kCount = 19018, kLinearised = 19084, kPointCount = 19085, kRangeBox = 19098;
constexpr int kRead = 19000, kDownload = 19001, kLoad = 19134, kSave = 19135;
constexpr std::array<int, 4> kCollected{19010, 19011, 19012, 19013};
constexpr std::array<int, 4> kStandard{19059, 19060, 19061, 19062};
constexpr int kFirstAcquire = 19003;
constexpr int kCaptureTemplate = 19063, kCaptureValue = 19007;
// Control ids are unique only within one dialog: 19000 is the read button on the page and the left
// button in the plug-in's box. In the same way 19063 names both the capture popup and a control of
// the page.
constexpr int kBoxLeft = 19000;
constexpr const char* kFlagSection = "[TRIMPRESSTOMETER Kestrin_RP]\r\n";

// Adds a private program folder to the loaded plug-in, and keeps the texts of the boxes answered
// so far in their order of appearance.
class KestrinLinearTrimTest : public KestrinFixture<> {
protected:
    void SetUp() override {
        KestrinFixture<>::SetUp();
        // The folder exists before the plug-in is loaded, since loading waits until
        // ShowLinearPage. A test can therefore write Infor.sys first and have the plug-in start
        // with it.
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        KestrinFixture<>::TearDown();
        // Released last, so the folder outlives the base class's teardown.
        folder.reset();
    }
    // The plug-in started and page 8.1 shown from the menu.
    ui::Window ShowLinearPage() {
        // Loads only when needed, so a second call shows the page again within the same load,
        // while a call after EndAndUnload starts a fresh one. The records are cleared after
        // loading and hold just what showing the page sends.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(8, 1);
        return ui::test::FindDialog(kPage);
    }
    // Both lists need the same length, from 2 to 4, because the id arrays hold four rows. A failed
    // assertion here leaves only this helper; the calling test goes on.
    void Enter(const ui::Window& page, const std::vector<std::string>& collected,
               const std::vector<std::string>& standard) {
        // The list starts at two points, so the index is the count less 2: four points select
        // index 2.
        ASSERT_TRUE(ui::test::Select(page.Child(kCount), static_cast<int>(collected.size()) - 2));
        for (std::size_t i = 0; i < collected.size(); ++i) {
            page.Child(kCollected[i]).SetText(collected[i]);
            page.Child(kStandard[i]).SetText(standard[i]);
        }
    }
    // Answers the plug-in's next box with `button`, keeping its text.
    void AnswerBox(int button) {
        // Must be registered before the click that opens the box. Two calls in a row serve two
        // boxes in turn, as in the failure test.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, button);
        });
    }
    static int Check(const ui::Window& page) { return ui::Button(page.Child(kRangeBox)).GetCheck(); }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
    std::vector<std::string> boxes;
};

TEST_F(KestrinLinearTrimTest, ADownloadOfFourPointsSetsTheRangeAfterwards) {
    // Here nFlag=1 ticks the range box. A value of 2 or a missing file ticks it too, and 0 clears
    // it.
    folder->Write("Infor.sys", std::string(kFlagSection) + "nFlag=1\r\n");
    // The download is expected to rewrite these two bytes in two steps: first to 0x00 and 0x03,
    // then, once the points are stored, to 0x01 and 0x02.
    StoreBlock(host.State(), 0, 0x3E, 0x03);   // compensation, user calibration, trims, zero: all go
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(Check(page), 1);
    EXPECT_EQ(page.Child(19087).GetText(), "kPa");

    Enter(page, {"1000", "2000", "3000", "4000"}, {"-20", "0", "50", "180"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    // The order is part of the check: block 0 is read and cleared, the count 4 goes out, then one
    // block per point with its collected and standard value. After that block 0 is read and
    // written again, and two closing blocks follow. The range comes last, upper value first:
    // 0x43340000 is 180 and 0xC1A00000 is -20, the highest and lowest standard values.
    const std::vector<CommandBytes> expected{
        {202, Block202(0)},
        {201, Block201(0, 0x00, 0x03)},
        {201, Block201(2, 4, 0)},
        {201, Block201(4, 0, 0, std::array<float, 3>{1000.0f, -20.0f, 136.0f})},
        {201, Block201(4, 1, 0, std::array<float, 3>{2000.0f, 0.0f, 136.0f})},
        {201, Block201(4, 2, 0, std::array<float, 3>{3000.0f, 50.0f, 136.0f})},
        {201, Block201(4, 3, 0, std::array<float, 3>{4000.0f, 180.0f, 136.0f})},
        {202, Block202(0)},
        {201, Block201(0, 0x01, 0x02)},
        {201, Block201(250, 0, 0)},
        {201, Block201(255, 0, 0)},
        {35, {12, 0x43, 0x34, 0x00, 0x00, 0xC1, 0xA0, 0x00, 0x00}},   // kPa, 180, -20
    };
    EXPECT_EQ(SentWithData(host), expected);
    // One step per command: seven besides the points, one for each point and one for the range, so
    // 7 + 4 + 1 = 12.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_EQ(page.Child(kPointCount).GetText(), "4");
    EXPECT_EQ(page.Child(kLinearised).GetText(), "是");
    EXPECT_EQ(host.State().upperRange, 180.0f);
    EXPECT_EQ(host.State().lowerRange, -20.0f);

    // Read back: the table as written, its rows open.
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kRead)));
    // Parentheses make this six commands of 202; braces would make it the two values 6 and 202.
    EXPECT_EQ(host.Commands(), std::vector<int>(6, 202));
    EXPECT_EQ(page.Child(kLinearised).GetText(), "是");
    EXPECT_EQ(page.Child(kPointCount).GetText(), "4");
    EXPECT_EQ(ui::ComboBox(page.Child(kCount)).GetCurSel(), 2);
    EXPECT_EQ(page.Child(kCollected[3]).GetText(), "4000.000");
    EXPECT_EQ(page.Child(kStandard[0]).GetText(), "-20.0000");
    EXPECT_TRUE(page.Child(kStandard[3]).IsEnabled());
    EXPECT_FALSE(page.Child(19063).IsEnabled());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(KestrinLinearTrimTest, AFailureMidwayEmptiesTheStatus) {
    const ui::Window page = ShowLinearPage();
    Enter(page, {"1", "2"}, {"0", "100"});
    // Filled in by hand so that the emptying after the failure can be seen; a field that was blank
    // from the start would prove nothing.
    page.Child(kLinearised).SetText("是");
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);   // the count
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    AnswerBox(plugin_tests::kPluginBoxOnlyButton);
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    // The first 201 passes and the second is refused. The download stops there, before any point
    // is sent.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "线性化失败 ! ! !");
    EXPECT_EQ(page.Child(kLinearised).GetText(), "");
    EXPECT_EQ(page.Child(kPointCount).GetText(), "");
}

TEST_F(KestrinLinearTrimTest, AFailedRangeWriteShowsThePlainBox) {
    folder->Write("Infor.sys", std::string(kFlagSection) + "nFlag=2\r\n");
    const ui::Window page = ShowLinearPage();
    ASSERT_EQ(Check(page), 1);
    Enter(page, {"1", "2"}, {"0", "100"});
    // Only the range command goes unanswered. The table itself is stored, which is why the status
    // still says yes at the end.
    host.SetSilent({35});
    AnswerBox(kBoxLeft);
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "将\"标定量程\"设置为\"当前量程\"失败! ");
    EXPECT_EQ(page.Child(kLinearised).GetText(), "是");
}

TEST_F(KestrinLinearTrimTest, TheRangeFlagHoldsFromOneLoadToTheNext) {
    ui::Window page = ShowLinearPage();
    EXPECT_EQ(Check(page), 1) << "no settings file: ticked";
    ASSERT_TRUE(ui::test::Click(page.Child(kRangeBox)));
    // The click writes the flag at once; the file is read here while the plug-in is still loaded.
    EXPECT_EQ(folder->Read("Infor.sys"), std::string(kFlagSection) + "nFlag=0\r\n");
    ASSERT_TRUE(EndAndUnload());
    page = ShowLinearPage();
    EXPECT_EQ(Check(page), 0);
    // Clear: the download sets no range.
    Enter(page, {"1", "2"}, {"0", "100"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    // Two points without a range make 7 + 2 = 9 steps, and the last command is a block write
    // instead of 35.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    EXPECT_EQ(host.Commands().back(), 201);
}

TEST_F(KestrinLinearTrimTest, PointsGoIntoAFileAndComeBack) {
    ui::Window page = ShowLinearPage();
    Enter(page, {"1", "2", "3"}, {"0.000", "50.000", "100.000"});
    const std::string file = folder->Path() + "points.TXT";
    ui::test::ExpectFileDialog(file);
    ASSERT_TRUE(ui::test::Click(page.Child(kSave)));
    const std::string text = folder->Read("points.TXT");
    EXPECT_NE(text.find("[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEPRESS00=0.000\r\n"), std::string::npos) << text;
    // Keys beyond the three points are written as well, with empty values.
    EXPECT_NE(text.find("DEMARCATEPRESS14=\r\n"), std::string::npos) << text;
    // Another show resets the page; the file fills it again.
    page = ShowLinearPage();
    EXPECT_EQ(page.Child(kStandard[1]).GetText(), "");
    ui::test::ExpectFileDialog(file);
    ASSERT_TRUE(ui::test::Click(page.Child(kLoad)));
    EXPECT_EQ(ui::ComboBox(page.Child(kCount)).GetCurSel(), 1);
    EXPECT_EQ(page.Child(kStandard[1]).GetText(), "50.000");
    EXPECT_TRUE(page.Child(kStandard[2]).IsEnabled());
    EXPECT_FALSE(page.Child(kStandard[3]).IsEnabled());
    EXPECT_FALSE(page.Child(19008).IsEnabled());
    EXPECT_TRUE(host.Commands().size() == 1u && host.Commands()[0] == 15) << "a load reads nothing";
}

TEST_F(KestrinLinearTrimTest, ASaveBeforeACountIsChosenSaysSoAndAsksForNoFile) {
    ui::Window page = ShowLinearPage();
    // The number of file dialogs before the click is the baseline; an unchanged number afterwards
    // shows that none was opened.
    const std::size_t dialogs = ui::test::FileDialogsShown().size();
    AnswerBox(plugin_tests::kPluginBoxOnlyButton);
    ASSERT_TRUE(ui::test::Click(page.Child(kSave)));
    EXPECT_EQ(boxes, (std::vector<std::string>{"请先选择校准点数!"}));
    EXPECT_EQ(ui::test::FileDialogsShown().size(), dialogs);
}

TEST_F(KestrinLinearTrimTest, AnAcquisitionTakesDeviceVariableFour) {
    const ui::Window page = ShowLinearPage();
    ASSERT_TRUE(ui::test::Select(page.Child(kCount), 0));
    page.Child(kStandard[0]).SetText("0");
    host.ClearRecords();
    std::string shown;
    ui::test::OnModal(kCaptureTemplate, [&](ui::Dialog& box) {
        // OK becomes available only after the popup has been served for a while, hence the wait of
        // up to 10 seconds. The value is taken before the click closes the box.
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        shown = box.GetItemText(kCaptureValue);
        ui::test::Click(box, ui::kIdOk);
    });
    ASSERT_TRUE(ui::test::Click(page.Child(kFirstAcquire)));
    ASSERT_FALSE(host.Commands().empty());
    EXPECT_EQ(host.Commands().front(), 33);
    // The first of the four variable codes in the request is 4, the variable being acquired.
    EXPECT_EQ(host.Requests().front(), (std::vector<std::uint8_t>{4, 0, 1, 2}));
    // Without this check, a popup that showed nothing would match an empty field and the
    // comparison below would pass.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(page.Child(kCollected[0]).GetText(), shown);
}

}  // namespace
}  // namespace kestrin_rp::testing
