// Kalvent.so as the main program sees it, against the simulated Kalvent
// instrument: page 1.1 read at the start, the language files, the page
// windows' lifetime, the entries that show nothing yet, and
// what a page switch ends (page 4.1's loop test and calibration).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kalvent_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace kalvent::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLoopTestLeft = "回路电流测试未退出，系统将自动退出!!!";
constexpr const char* kCalibrationLeft = "回路电流校准未退出，系统将自动退出!!!";

using KalventPluginTest = KalventFixture<>;

// The eight buttons, their entry counts and captions in both languages are
// the row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Kalvent.
TEST_F(KalventPluginTest, PageOneIsReadAndShownOnStart) {
    LoadAndStart();
    // One progress step for each request of page 1.1: 12, 14 and 15 without data, then 148 twice,
    // first for the type and then for that type's limits.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15, 148, 148}));
    ASSERT_TRUE(PageWindow());
    EXPECT_TRUE(PageWindow().IsVisible());
    EXPECT_EQ(PageWindow().GetRect().left, 165);
    EXPECT_EQ(PageWindow().GetRect().top, 62);
}

TEST_F(KalventPluginTest, AnEntryOutsideTheMenuDoesNothing) {
    LoadAndStart();
    // Drops the commands of the start, so that an empty list below speaks for these four calls
    // alone.
    host.ClearRecords();
    // Button 3 has one entry, button 1 has four and there are eight buttons, so each pair lies
    // just past an end; 0, 0 lies below the first, as numbering starts at 1.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{3, 2}, {9, 1}, {1, 5}, {0, 0}}) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(KalventPluginTest, PageOneShownTwiceHasOneWindowAndTerminalDllLeavesNone) {
    LoadAndStart();
    const ui::Window first = PageWindow();
    ASSERT_TRUE(first);
    library->setBtnDown(1, 2);
    EXPECT_FALSE(first.IsVisible());
    library->setBtnDown(1, 1);
    // The same window comes back: a switch hides a page and keeps it, so the handle taken before
    // stays usable until terminalDll.
    EXPECT_EQ(PageWindow(), first);
    EXPECT_TRUE(first.IsVisible());
    // Opens further pages so that terminalDll has several windows to destroy, hidden ones as well
    // as the visible one.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{1, 3}, {1, 4}, {4, 1}}) library->setBtnDown(b, s);
    library->terminalDll();
    for (int dialog : {kInfoPage, kPollPage, kTagPage, kListPage, kLoopPage}) EXPECT_FALSE(Page(dialog)) << dialog;
    EXPECT_TRUE(library.Unload());
}

// Every entry shows its page, at (165, 62), each switch hiding the one before.
TEST_F(KalventPluginTest, EveryEntryShowsItsPageAndHidesTheOneBefore) {
    // The last row goes back to page 1.1, which covers showing a page again after it was hidden.
    const std::pair<std::pair<int, int>, int> entries[] = {
        {{1, 2}, 19002}, {{1, 3}, 19003}, {{1, 4}, 19004}, {{2, 1}, 19006}, {{2, 2}, 19008}, {{2, 3}, 19009},
        {{3, 1}, 19011}, {{4, 1}, 19016}, {{4, 2}, 19018}, {{4, 3}, 19019}, {{5, 1}, 19039}, {{5, 2}, 19040},
        {{6, 1}, 19042}, {{6, 2}, 19043}, {{7, 1}, 19049}, {{7, 2}, 19052}, {{8, 1}, 19054}, {{1, 1}, kInfoPage},
    };
    LoadAndStart();
    int before = kInfoPage;
    for (const auto& [entry, dialog] : entries) {
        library->setBtnDown(entry.first, entry.second);
        ASSERT_TRUE(Page(dialog)) << entry.first << "." << entry.second;
        EXPECT_TRUE(Page(dialog).IsVisible()) << dialog;
        EXPECT_EQ(Page(dialog).GetRect().left, 165) << dialog;
        if (before != dialog) { EXPECT_FALSE(Page(before).IsVisible()) << before; }
        before = dialog;
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(KalventPluginTest, ASwitchAwayFromPageFourOneLeavesItsModeFirst) {
    constexpr int kEnterCalibration = 19000, kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    struct Case {
        const char* what;
        bool calibration;
        const char* message;
    };
    const Case cases[] = {{"loop test", false, kLoopTestLeft}, {"calibration", true, kCalibrationLeft}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is shown anew in each round, because the round before ended with EndAndUnload.
        ASSERT_TRUE(Show(4, 1, kLoopPage));
        if (c.calibration) {
            ASSERT_TRUE(Press(kLoopPage, kEnterCalibration));
        } else {
            // The loop test needs three presses, to enter, choose 8 mA and send, before the
            // current is fixed; calibration fixes it with the first press.
            ASSERT_TRUE(Press(kLoopPage, kEnterTest));
            ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
            ASSERT_TRUE(Press(kLoopPage, kSendTest));
        }
        ASSERT_TRUE(host.State().currentFixed);
        host.ClearRecords();
        // The answer is scripted before the switch because the box opens inside setBtnDown.
        ui::test::ExpectMessageBox(ui::kIdOk, c.message);
        library->setBtnDown(1, 2);
        const std::vector<CommandBytes> sent = Sent();
        // Exactly two commands, in this order: 40 with 0.0, which in HART leaves fixed current
        // mode, and only then command 0. The other order would talk to the instrument for the next
        // step while its current was still fixed.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
        EXPECT_EQ(sent[1], (CommandBytes{0, {}}));
        EXPECT_FALSE(host.State().currentFixed);
        // The scripted box was used up, and the count below shows that it appeared once and not a
        // second time.
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_EQ(BoxesWith(c.message), 1u);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace kalvent::testing
