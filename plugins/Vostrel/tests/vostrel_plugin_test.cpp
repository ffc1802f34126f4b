// Vostrel.so loaded with dlopen against the simulated Vostrel instrument:
// its menu and captions, the page map with its own entry still to come,
// what a page switch and TerminalDll end, the monitor's pause, the
// revision warning, and the level pages it carries as Vostrel shows them
// (1.4, 2.3, 7.1 and 8.1).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace vostrel::testing {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::StoreBlock;

namespace fs = std::filesystem;

constexpr int kInfoPage = 19001, kListPage = 19004, kDampingPage = 19008, kMonitorPage = 19011,
              kLoopPage = 19016, kUserPage = 19045, kDisplacerPage = 19049, kSettingsPage = 19054;
constexpr int kDisplacerConfigPage = 19053, kDensityCompPage = 19046;
// A control id, not a page id. It has the same number as kInfoPage, but this one goes to Press as
// the button on the damping page, while the page constants select a dialog template.
constexpr int kDampingWrite = 19001;

class VostrelPluginTest : public LevelFixture<> {
protected:
    VostrelPluginTest() : LevelFixture<>(LevelPlugin{"Vostrel", "vostrel"}) {}

    // The page windows on screen, of every template of Vostrel's table.
    static std::vector<ui::Window> VisibleVostrelPages() {
        // These are the 24 dialog ids of the menu, one for each entry. The tests that expect
        // exactly one visible page rely on this list, so a page whose id is absent here could stay
        // on screen without being counted.
        static constexpr int kTemplates[] = {19001, 19002, 19003, 19004, 19006, 19007, 19008, 19009,
                                             19011, 19016, 19017, 19018, 19019, 19039, 19040, 19041,
                                             19042, 19043, 19045, 19046, 19047, 19049, 19053, 19054};
        std::vector<ui::Window> shown;
        // Page gives a window that tests false when the dialog does not exist, so the test of w
        // has to come before IsVisible. Pages made but hidden are left out as well.
        for (int id : kTemplates)
            if (const ui::Window w = Page(id); w && w.IsVisible()) shown.push_back(w);
        return shown;
    }
    // Waits until the host has recorded at least n commands 33, for up to 20 s. The count runs
    // from the last ClearRecords, so n is a total and not a number of further polls.
    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return Count(33) >= n; }, 20s);
    }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
};

// The nine buttons, their entry counts and captions in both languages are
// the row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Vostrel.
TEST_F(VostrelPluginTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// The first caption fills 12 columns and comes back without blanks. The second fills 8 columns and
// gets two blanks, because short captions are padded to 10 columns.
TEST_F(VostrelPluginTest, TheDensityCompensationAndTheDisplacerEntriesHaveTheirChineseCaptions) {
    LoadAndStart(0);
    EXPECT_EQ(library.SubButtonText(7, 2, kSubButtonTextSize), "密度温度补偿");
    EXPECT_EQ(library.SubButtonText(9, 1, kSubButtonTextSize), "浮筒配置  ");
}

// A program folder of its own whose language files the test writes.
class VostrelCaptionTest : public VostrelPluginTest {
protected:
    // The base SetUp has to run first. The Language entry in the program folder is a link, and
    // fs::remove deletes the link itself without following it. If it stayed, WriteLanguage would
    // write through it into the build's own language files. The two new folders start empty, so a
    // language has a file only after a test writes one.
    void SetUp() override {
        VostrelPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    void WriteLanguage(int language, const std::string& text) { folder_.Write(LanguageFile(language), text); }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

// The file holds decoy texts, "Never", under the keys that must not be read. A wrong key or
// section therefore shows up as "Never" in the result, which tells it apart from a lookup that
// found nothing.
TEST_F(VostrelCaptionTest, SubButtonsReadConsecutiveKeysAndButtonEightReadsFrameTen) {
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON8=Never\nIDC_BUTTON10=Displacer\nIDC_BUTTON9=\n"
                  "[FRAME7]\nIDC_BUTTON2=Density\nIDC_BUTTON3=Help\n"
                  "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=零点\n"
                  "[FRAME9]\nIDC_BUTTON1=\nIDC_BUTTON2=Twelve chars\nIDC_BUTTON3=Never\nIDC_BUTTON4=Never\n");
    LoadAndStart(0);
    struct Sub {
        int button, sub;
        std::string expected;
    };
    // Padding goes to 10 columns: "Density" has 7 and gets three blanks, "Help" has 4 and gets
    // six. A caption already longer than 10 is neither padded nor cut. The lookup's "Not found"
    // has 9 letters, so one blank separates a missing key, which is padded, from an empty value or
    // an entry outside the menu, which is not.
    const Sub subs[] = {
        {7, 2, "Density   "},
        {7, 3, "Help      "},
        {8, 1, "零点      "},     // FRAME10; four columns wide, six blanks
        {9, 1, "Not found"},      // a key with an empty value: not padded
        {9, 2, "Twelve chars"},   // 12 bytes, whole
        {9, 3, "Not found"},      // outside the menu: no automatic configuration
        {9, 4, "Not found"},
        {7, 1, "Not found "},     // a missing key: the lookup's text, padded
        {3, 2, "Not found"},
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
    // ButtonText counts main buttons from 0 while SubButtonText counts them from 1. Index 7 is
    // therefore button 8, which reads IDC_BUTTON10, and index 8 is button 9, whose key IDC_BUTTON9
    // is present but empty.
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Displacer ") << "IDC_BUTTON10";
    EXPECT_EQ(library.ButtonText(8, kMainButtonTextSize), "Not Found") << "an empty main caption";
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found") << "outside the menu";
}

// The CHINESE folder exists but holds no file. The message box is announced before LoadAndStart,
// since starting is what raises it. After that every entry falls back to the padded "Not found ",
// and the pages must still open and read.
TEST_F(VostrelCaptionTest, WithoutTheChineseFileEveryCaptionIsNotFoundAndThePluginWorks) {
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kNoLanguageFile);
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    for (int b = 1; b <= 9; ++b)
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    library->setBtnDown(4, 1);
    EXPECT_TRUE(Page(kLoopPage).IsVisible());
}

// Only the English file is written here. That no box about a missing language file appears shows
// that language 1 does not look for the Chinese one.
TEST_F(VostrelCaptionTest, LanguageOneReadsTheEnglishFile) {
    WriteLanguage(1, "[FRAME9]\nIDC_BUTTON2=Cutoff\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(9, 2, kSubButtonTextSize), "Cutoff    ");
}

// The library gets its callbacks and the host window by hand, without LoadAndStart, so no page has
// been opened when terminalDll runs. The records are cleared just before the call, so any command
// found afterwards would have been sent by terminalDll itself.
TEST_F(VostrelPluginTest, TerminalDllRightAfterLoadingDestroysNothing) {
    Load();
    const tvx::hart::HartCallbacks cb = host.Callbacks();
    library->getHartHandle(cb.sendHartCommand, cb.getHartResponse, cb.setHartRequest, cb.getPollingAddress,
                           cb.setProgressSteps);
    library->getMainDlgPoint(hostWindow->Token());
    host.ClearRecords();
    library->terminalDll();
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_TRUE(VisibleVostrelPages().empty());
    EXPECT_TRUE(library.Unload());
}

// The pairs lie just past the ends of the menu: buttons 9, 3 and 8 have two, one and one entries,
// and buttons 10 and 0 do not exist. Page one, shown by the start, must stay the only visible
// page, and no command may go out.
TEST_F(VostrelPluginTest, EntriesOutsideTheMenuChangeNothing) {
    LoadAndStart();
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{9, 3}, {9, 4}, {3, 2}, {10, 1}, {0, 1}, {8, 2}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(VisibleVostrelPages().size(), 1u);
    EXPECT_TRUE(PageWindow().IsVisible());
}

// The cases run in one session, so each step also tests that the page before it was hidden. The
// first step leaves page 1.1, which the start had shown, and a later one returns to it.
TEST_F(VostrelPluginTest, EachPageShowsAloneAtItsPlace) {
    struct Case {
        int button, sub, dialog;
    };
    const Case cases[] = {{1, 4, kListPage},     {2, 3, kDampingPage},   {4, 1, kLoopPage},
                          {8, 1, kDisplacerPage}, {9, 2, kSettingsPage}, {7, 1, kUserPage},
                          {3, 1, kMonitorPage},  {1, 1, kInfoPage},      {9, 1, kDisplacerConfigPage},
                          {7, 2, kDensityCompPage}};
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        const std::vector<ui::Window> shown = VisibleVostrelPages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], page);
    }
}

// The child count of the host window is taken with the page open and again after 1.2 was shown,
// which may add one window of its own. Showing the first page twice more must then leave the count
// as it was and give back the same window, not a new one at the same template.
TEST_F(VostrelPluginTest, ShowingAPageAgainMakesNoSecondWindow) {
    LoadAndStart();
    for (auto [b, s, dialog] : std::vector<std::array<int, 3>>{{7, 1, kUserPage}, {8, 1, kDisplacerPage}}) {
        SCOPED_TRACE(dialog);
        library->setBtnDown(b, s);
        const ui::Window first = Page(dialog);
        ASSERT_TRUE(first);
        const std::size_t windows = hostWindow->Children().size();
        library->setBtnDown(1, 2);
        const std::size_t withPageTwo = hostWindow->Children().size();
        library->setBtnDown(b, s);
        library->setBtnDown(b, s);
        EXPECT_EQ(Page(dialog), first);
        EXPECT_EQ(hostWindow->Children().size(), withPageTwo);
        EXPECT_LE(withPageTwo, windows + 1);
        EXPECT_TRUE(first.IsVisible());
    }
}

TEST_F(VostrelPluginTest, TheMonitorPollsOnceASecondAndEndsBeforeTheNextPageReads) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    // Two scaled pauses make 2 x 1000 x 0.05 = 100 ms. The bound of 90 ms allows 10 ms of timer
    // slack and still stays far above the 30 ms that the level room's pause would give.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitPolls(3));
    // Two pauses of 1000 ms at the test's time scale of 0.05 (the level
    // room's 300 ms would take 30 ms).
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    // Clearing right before the switch leaves only what the switch and the new page send. If the
    // first recorded command is not 33, the monitor had stopped before the page began to read.
    host.ClearRecords();
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_NE(commands.front(), 33);
    // The condition is never true, so this serves events for the full 200 ms. At a scaled pause of
    // 50 ms that is time for about four polls, enough for a monitor still running to show itself.
    ui::WaitServing([] { return false; }, 200ms);
    EXPECT_EQ(Count(33), 0u) << "no poll once the next page reads";
}

TEST_F(VostrelPluginTest, TerminalDllEndsTheMonitorThenDestroysThePages) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(2));
    library->terminalDll();
    // Sampled after terminalDll has returned, so a poll that finishes during the call is allowed.
    // Only growth of the count after the return fails the test.
    const std::size_t polls = Count(33);
    EXPECT_FALSE(Page(kMonitorPage)) << "its window destroyed";
    EXPECT_FALSE(PageWindow());
    ui::WaitServing([] { return false; }, 200ms);
    EXPECT_EQ(Count(33), polls) << "no poll after TerminalDll returned";
}

// Both halves run in one test, with the library unloaded in between so that the second start makes
// new page objects. Revision 16 is the last without a warning here and 17 the first with one.
// Going to 1.2 and back shows the same page one object again, so the count stays at 1.
TEST_F(VostrelPluginTest, RevisionSeventeenWarnsOncePerPageObjectAndSixteenNever) {
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kRevisionWarning);
    LoadAndStart();
    ASSERT_EQ(BoxesWith(level::testing::kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 1u) << "once per page object";
    EXPECT_TRUE(PageWindow().IsVisible());
}

// The row count must exceed 1 before the cell in row 1 is read, so an empty list stops the test
// there.
TEST_F(VostrelPluginTest, TheDeviceListNamesTheInstrumentFromTheDeviceTable) {
    ASSERT_TRUE(Show(1, 4, kListPage));
    const ui::ListView list(Page(kListPage).Child(19107));
    ASSERT_GT(list.GetRowCount(), 1);
    EXPECT_EQ(list.GetCellText(1, 1), "Vostrel") << "DEVICE_TYPE0x53 of MANUFACTURER 0xC5";
}

// The device reports function 1 while the list offers only one entry, so nothing can be selected
// and GetCurSel gives -1. After entry 0 is chosen, the write must begin with command 47 carrying
// the byte 0, which also changes the simulated device's function from 1 to 0.
TEST_F(VostrelPluginTest, ALinearOutputOnlyAndAnotherFunctionShowsNoSelection) {
    host.State().transferFunction = 1;
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    const ui::ComboBox output(Page(kDampingPage).Child(19018));
    EXPECT_EQ(output.GetCount(), 1);
    EXPECT_EQ(output.GetCurSel(), -1);
    ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(19018), 0));
    host.ClearRecords();
    ASSERT_TRUE(Press(kDampingPage, kDampingWrite));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (CommandBytes{47, {0}}));
    EXPECT_EQ(host.State().transferFunction, 0);
}

// Both units are set to centimetres before the page opens. The second typed column is multiplied
// by ten on the way out, 10.000 cm becoming 100.0, while the first column, 1.000 and 2.000, is
// sent as typed.
TEST_F(VostrelPluginTest, AUserLevelTypedInCentimetresGoesOutInMillimetresAndReadsBack) {
    constexpr std::uint8_t kCentimetre = 48;
    host.State().pvUnit = kCentimetre;
    host.State().rangeUnit = kCentimetre;
    StoreBlock(host.State(), 0, 0x00, 0x00);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(ui::test::Select(Page(kUserPage).Child(19018), 0));   // two points
    Enter(kUserPage, 19011, "1.000");
    Enter(kUserPage, 19016, "0.000");
    Enter(kUserPage, 19012, "2.000");
    Enter(kUserPage, 19017, "10.000");
    // The answer is set up before the press, because the box appears while Press is still running
    // the write.
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    std::vector<CommandBytes> points;
    // Two guard bytes come before the record number in command 201, so the number is at index 2,
    // and the size check protects that access. Other records written by the same press are
    // ignored.
    for (const CommandBytes& c : sent)
        if (c.first == 201 && c.second.size() > 2 && c.second[2] == 5) points.push_back(c);
    const std::vector<CommandBytes> expected = {
        {201, Block201Units(5, 0, 0, {{{1, 1.0f}, {2, 0.0f}, {3, 0.0f}}})},
        {201, Block201Units(5, 1, 0, {{{1, 2.0f}, {2, 100.0f}, {3, 0.0f}}})},
    };
    EXPECT_EQ(points, expected);

    // Leaves the page and comes back, then presses 19000 to read the device again. The 100.0
    // stored there must come out as 10.000 in cm, and the selection as two points.
    library->setBtnDown(1, 1);
    library->setBtnDown(7, 1);
    ASSERT_TRUE(Press(kUserPage, 19000));
    EXPECT_EQ(Shown(kUserPage, 19057), "2点");
    EXPECT_EQ(Shown(kUserPage, 19017), "10.000");
    EXPECT_EQ(Shown(kUserPage, 19056), "cm");
}

// The displacer data hold 0.75 and 1.25, while record 23 holds 0.8 and 1.1. The different numbers
// show that the two density fields come from the displacer data, with the larger one in the heavy
// field. The type appears twice from separate sources: 19045 from the displacer data and 19015
// from record 2, both 1 here.
TEST_F(VostrelPluginTest, AnInterfaceShowsTheHeavyAndLightWorkingDensities) {
    tvx::sim::level::DisplacerRecord d;
    d.height = 800.0f;
    d.densityA = 0.75f;
    d.densityB = 1.25f;
    d.measureType = 1;
    tvx::sim::level::SetDisplacer(host.State(), d);
    StoreBlock(host.State(), 2, 1, 0);
    StoreBlock(host.State(), 23, 0, 0, 0.8f, 1.1f);
    ASSERT_TRUE(Show(8, 1, kDisplacerPage));
    EXPECT_EQ(ui::ComboBox(Page(kDisplacerPage).Child(19045)).GetCurSel(), 1);
    EXPECT_EQ(Shown(kDisplacerPage, 19045), "界位");
    EXPECT_TRUE(Page(kDisplacerPage).Child(19016).IsVisible()) << "heavy";
    EXPECT_TRUE(Page(kDisplacerPage).Child(19050).IsVisible()) << "light";
    EXPECT_FALSE(Page(kDisplacerPage).Child(19017).IsVisible()) << "the single working density";
    EXPECT_EQ(Shown(kDisplacerPage, 19016), "1.250");
    EXPECT_EQ(Shown(kDisplacerPage, 19050), "0.750");
    EXPECT_EQ(Shown(kDisplacerPage, 19015), "界位") << "the calibration's type of record 2";
}

}  // namespace
}  // namespace vostrel::testing
