// Fenrow.so as the main program sees it, against the simulated Fenrow
// instrument: its 22 entries each showing its page alone, the language files,
// what TerminalDll ends, and the menu-1 pages with Fenrow's reads (1.2 and
// 1.3 with command 15, 1.4 without 162 and the calibration block) and the
// list's rows without the version row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ostrel_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"

namespace fenrow::testing {
namespace {

namespace fs = std::filesystem;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;

// This text, and the two below it, are looked up among the boxes the plug-in opens or scripted as
// expected boxes, so a change of wording in the plug-in has to be repeated here.
constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
constexpr const char* kNoLanguageFile = "程序无法正常显示";
constexpr const char* kLoopTestLeft = "回路电流测试未退出，系统将自动退出!!!";
constexpr int kList = 19107;

// The base gets the library to load and the name of its instrument; host, library, Page and the
// other helpers used by the tests below are inherited from it.
class FenrowTest : public ostrel::testing::OstrelFixture<> {
protected:
    FenrowTest() : OstrelFixture<>("Fenrow.so", "fenrow") {}
};

// The button and sub numbers are the arguments of setBtnDown and count from 1; the dialog number
// is what Page looks the window up by.
struct Entry {
    int button, sub, dialog;
};
// The dialog numbers have gaps, as from 19004 for 1.4 to 19006 for 2.1, so a page cannot be
// computed from its button and sub number and has to be listed. A new entry in the menu needs a
// row here to be covered by the loops below.
constexpr Entry kEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007},
    {2, 3, 19008}, {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018},
    {5, 1, 19039}, {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {7, 1, 19045}, {7, 2, 19047},
    {8, 1, 19049}, {8, 2, 19050}, {8, 3, 19052}, {9, 1, 19053},
};

// The buttons, their entry counts and captions in both languages are the
// row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Fenrow.
TEST_F(FenrowTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

TEST_F(FenrowTest, AnEntryOutsideTheMenuHasNoCaptionAndLeavesThePageOnScreen) {
    LoadAndStart();
    // The pairs lie one past an end of the menu: button 4 has three entries, 6 has two, 9 and 3
    // have one, and button 10 follows the last button.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 4}, {6, 3}, {9, 2}, {3, 2}, {10, 1}})
        EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found") << b << "." << s;
    // Page 2.3 is put on screen first so that there is a page to lose. Its own read is then
    // cleared, or the check for no commands would count it.
    library->setBtnDown(2, 3);
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 4}, {6, 3}, {9, 2}, {0, 0}}) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(19008).IsVisible());
    // These numbers follow directly on the last pages of buttons 4, 6 and 9 (19018, 19042 and
    // 19053), where a page created by mistake for 4.4, 6.3 or 9.2 would be expected. A page that
    // does not exist gives a window that tests false.
    for (int dialog : {19019, 19043, 19054}) EXPECT_FALSE(Page(dialog)) << dialog;
}

TEST_F(FenrowTest, EveryMenuEntryShowsItsPageAloneAndTerminalDllDestroysThem) {
    LoadAndStart();
    for (const Entry& c : kEntries) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        // Every page is expected at this same corner, so two pages visible at once would cover
        // each other.
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        // Pages the loop has not reached yet may not exist and are skipped. The ones that matter
        // are those opened in earlier rounds, which must be hidden now.
        for (const Entry& other : kEntries)
            if (other.dialog != c.dialog && Page(other.dialog)) {
                EXPECT_FALSE(Page(other.dialog).IsVisible()) << other.dialog;
            }
    }
    library->terminalDll();
    for (const Entry& c : kEntries) EXPECT_FALSE(Page(c.dialog)) << c.dialog;
    // The unload comes after the windows are gone, since a window left behind could still call
    // into code that is no longer mapped.
    EXPECT_TRUE(library.Unload());
}

TEST_F(FenrowTest, ASecondShowOfPageOneReadsAgainIntoTheSameWindow) {
    LoadAndStart();
    const ui::Window first = PageWindow();
    // The start has already read page one, so its records are dropped and the lists below hold the
    // second show alone: four commands under one progress of four steps.
    host.ClearRecords();
    library->setBtnDown(1, 1);
    EXPECT_EQ(PageWindow(), first);
    EXPECT_TRUE(first.IsVisible());
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 14, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
}

TEST_F(FenrowTest, RevisionSeventeenWarnsOncePerLoadAndSixteenNever) {
    // The revision is set before the load because the plug-in reads the identity while it starts.
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    // The unload ends the first plug-in together with whatever it remembers about having warned,
    // so the second half begins as a fresh load.
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    // The answer is scripted ahead of the start because the box can open while LoadAndStart is
    // still running.
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    // Going to 2.1 and back makes page one read the revision again, and this second read must not
    // bring a second box.
    library->setBtnDown(2, 1);
    library->setBtnDown(1, 1);
    ASSERT_EQ(BoxesWith(kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

TEST_F(FenrowTest, TerminalDllDuringALoopTestLeavesItFirstWithItsMessage) {
    ASSERT_TRUE(Show(4, 1, 19016));
    ASSERT_TRUE(Press(19016, 19003));
    ASSERT_TRUE(Press(19016, 19039));
    // The two presses must really have fixed the current; otherwise the rest would pass without a
    // running loop test to leave.
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, kLoopTestLeft);
    library->terminalDll();
    EXPECT_TRUE(ui::test::ScriptsDone());
    // Command 40 with the value 0 is the request that leaves the fixed-current mode, and it has to
    // go out while the library can still send. Nothing else may be sent on the way out.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{40, FloatBytes(0.0f)}}));
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_FALSE(Page(19016));
    EXPECT_FALSE(PageWindow());
    EXPECT_TRUE(library.Unload());
}

// A program folder of its own whose language files the test chooses.
class FenrowLanguageTest : public FenrowTest {
protected:
    void SetUp() override {
        FenrowTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // fs::remove takes away the link itself and not its target. If it stayed, the directories
        // and the files a test writes would land in the shared folder behind it.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    // As a member it is built before SetUp runs, so the folder exists by the time the link is
    // replaced and the library is loaded.
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(FenrowLanguageTest, WithoutItsLanguageFileEveryCaptionIsNotFound) {
    // Another plug-in's file does not stand in for its own.
    folder_.Write("Language/CHINESE/Savrent_CH.INI", "[ListBtn]\nIDC_BUTTON1=设备信息\n[FRAME1]\nIDC_BUTTON1=信息\n");
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    // The argument selects the language: 0 reads the Chinese file, in whose folder the other
    // plug-in's file lies, and 1 in the next test reads the English one.
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    for (int b = 1; b <= 9; ++b) {
        // ButtonText counts buttons from 0, while getSubBtnState and SubButtonText count them from
        // 1. The text has a trailing space because its nine characters are padded to ten like any
        // caption of the menu.
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
}

TEST_F(FenrowLanguageTest, AShortCaptionIsPaddedToTenColumns) {
    // The number in a key counts from 1: IDC_BUTTON4 in ListBtn is the fourth main button, and
    // IDC_BUTTON3 in FRAME4 is entry 4.3. Four letters then get six blanks.
    folder_.Write("Language/ENGLISH/Fenrow_EN.INI", "[ListBtn]\nIDC_BUTTON4=abcd\n[FRAME4]\nIDC_BUTTON3=abcd\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    EXPECT_EQ(library.ButtonText(3, kMainButtonTextSize), "abcd      ");
    EXPECT_EQ(library.SubButtonText(4, 3, kSubButtonTextSize), "abcd      ");
    EXPECT_EQ(library.SubButtonText(4, 4, kSubButtonTextSize), "Not found") << "outside the menu: not padded";
}

// ---- Menu 1 ----

TEST_F(FenrowTest, PagesOneTwoAndOneThreeReadTheWriteProtectionToo) {
    // With true as the last argument Show keeps the records of the page's own read, which is what
    // this test looks at; without it they are cleared.
    ASSERT_TRUE(Show(1, 2, 19002, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    ASSERT_TRUE(EndAndUnload());

    ASSERT_TRUE(Show(1, 3, 19003, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 13, 15, 16}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    ASSERT_TRUE(EndAndUnload());

    // A refused 13 ends the read there, with one box.
    host.Model().refusals.refuse(13, tvx::sim::rc::kBusy);
    // Page one's read at the start uses 0, 12, 14 and 15, so the refusal of 13 is first met by
    // page 1.3. Commands 15 and 16, which would follow, must then be missing.
    AnswerBox();
    ASSERT_TRUE(Show(1, 3, 19003, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 13}));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FenrowTest, AProtectedInstrumentDisablesTheAddressControlsAndTheUpdate) {
    for (std::uint8_t protect : {0, 1}) {
        SCOPED_TRACE(int{protect});
        // The page takes the protection from its read on being shown, so the state is set before
        // Show, and each round starts with a new load.
        host.State().writeProtect = protect;
        ASSERT_TRUE(Show(1, 2, 19002));
        for (int control : {19018, 19007, 19001}) EXPECT_EQ(Enabled(19002, control), protect == 0) << control;
        EXPECT_TRUE(Enabled(19002, 19000));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(FenrowTest, TheListReadsSixCommandsAndShowsItsRowsWithoutTheVersion) {
    ASSERT_TRUE(Show(1, 4, 19004, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    const ui::ListView list(Page(19004).Child(kList));
    // This has to be an ASSERT, because the loop below reads as many cells as there are titles.
    ASSERT_EQ(list.GetRowCount(), 24);
    // The titles of the shared section, in Fenrow's order.
    const std::vector<std::string> titles = {
        "设备名称", "通用命令版本", "设备版本", "软件版本",   "硬件版本",   "设备ID",   "设备编号",   "工位号",
        "描述符",   "装配代码",     "日期",     "传感器序列号", "传感器单位", "传感器上限", "传感器下限", "最小量程",
        "输出信号", "报警电流",     "转换函数", "主变量单位", "量程上限",   "量程下限", "阻尼(秒)",   "写保护"};
    for (int row = 0; row < 24; ++row) EXPECT_EQ(list.GetCellText(row, 0), titles[row]) << row;
    // Rows count from 0, so 17 is the eighteenth title, the alarm current. Its title is there
    // while its value stays blank until a page has read command 162.
    EXPECT_EQ(list.GetCellText(17, 1), "") << "no read of the list brings the alarm selection";
}

TEST_F(FenrowTest, TheFailSafeRowShowsTheSelectionTheRecordHolds) {
    struct Case {
        std::uint8_t selection;
        const char* shown;
    };
    // The value 7 stands for a selection outside the two named ones and must leave the cell blank
    // instead of borrowing one of the texts.
    for (const Case& c : {Case{1, "输出最大值"}, Case{7, ""}, Case{0, "输出最小值"}}) {
        SCOPED_TRACE(int{c.selection});
        host.State().alarmSelect = c.selection;
        ASSERT_TRUE(Show(2, 4, 19009));   // its read of 162 fills the record
        // Both pages are shown in the same load, so what 2.4 read is still held when the list is
        // filled. Show has cleared 2.4's records, which makes the count of 162 below speak for the
        // list alone.
        library->setBtnDown(1, 4);
        EXPECT_EQ(Count(162), 0u) << "the list reads no 162 itself";
        const ui::ListView list(Page(19004).Child(kList));
        ASSERT_EQ(list.GetRowCount(), 24);
        EXPECT_EQ(list.GetCellText(17, 1), c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace fenrow::testing
