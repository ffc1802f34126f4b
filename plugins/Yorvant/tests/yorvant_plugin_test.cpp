// Yorvant.so loaded with dlopen against its simulated instrument: the
// capacitive menu and captions, the language files, the page map, and what
// a page switch ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace yorvant::testing {
namespace {

using level::testing::LevelFixture;
using level::testing::LevelPlugin;

namespace fs = std::filesystem;

constexpr int kYorvantCapacitancePage = 19053, kYorvantMonitorPage = 19011, kYorvantExplainPage = 19047;

// Shared base of the plug-in tests. It binds the level fixture to the Yorvant library and its
// simulated model, and adds a view of which pages are on screen, so a test can tell a real page
// switch from a page merely laid over another.
class YorvantPluginTest : public LevelFixture<> {
protected:
    YorvantPluginTest() : LevelFixture<>(LevelPlugin{"Yorvant", "yorvant"}) {}

    // The page windows on screen, of every template of the plug-in's table.
    static std::vector<ui::Window> VisiblePages() {
        // Template ids to look through. A page whose id is not listed here goes unseen by the
        // checks that exactly one page is visible, so a new page template has to be added.
        static constexpr int kTemplates[] = {19001, 19002, 19003, 19004, 19006, 19008, 19009, 19011,
                                             19016, 19018, 19019, 19039, 19040, 19041, 19042, 19043,
                                             19045, 19046, 19047, 19049, 19053, 19054, 19056};
        std::vector<ui::Window> shown;
        // A template without a window gives an empty handle, so the handle is tested before its
        // visibility is asked.
        for (int id : kTemplates)
            if (const ui::Window w = Page(id); w && w.IsVisible()) shown.push_back(w);
        return shown;
    }
};

// The nine buttons, their entry counts and captions in both languages are
// the row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Yorvant.
TEST_F(YorvantPluginTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// A program folder of its own whose language files the test writes.
class YorvantCaptionTest : public YorvantPluginTest {
protected:
    // The base set-up runs first, then the linked language folder is replaced by a real one.
    // Removing the link leaves its target untouched. Without that step the test's files would be
    // written through the link into the build's own folder.
    void SetUp() override {
        YorvantPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    // Call it before LoadAndStart, as both caption tests do, so that the file is in place when the
    // plug-in starts.
    void WriteLanguage(int language, const std::string& text) { folder_.Write(LanguageFile(language), text); }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(YorvantCaptionTest, SubButtonsReadTheirKeysInOrderInMenusSevenAndNine) {
    // The entries called Never sit under keys that the menu must not use, so a wrong key shows up
    // as that word. FRAME10 stands before FRAME9 to show that sections are found by name and not
    // by position.
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON10=Production\n"
                  "[FRAME2]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damp\n"
                  "[FRAME7]\nIDC_BUTTON1=Trim\nIDC_BUTTON2=零点\nIDC_BUTTON3=Help\nIDC_BUTTON4=Never\n"
                  "[FRAME10]\nIDC_BUTTON1=Plate\n"
                  "[FRAME9]\nIDC_BUTTON1=Capacitance\nIDC_BUTTON2=Cut\nIDC_BUTTON3=Never\nIDC_BUTTON4=Never\n");
    LoadAndStart(0);
    struct Sub {
        int button, sub;
        std::string expected;
    };
    // Short captions are filled with blanks to ten columns: Damp takes four and gets six, Plate
    // takes five and gets five. Capacitance is already longer than ten and gets none.
    const Sub subs[] = {
        {2, 2, "Damp      "},    // IDC_BUTTON3 of FRAME2
        {7, 1, "Trim      "},
        {7, 2, "零点      "},    // four columns wide, six blanks
        {7, 3, "Help      "},
        {8, 1, "Plate     "},    // FRAME10
        {9, 1, "Capacitance"},   // 11 bytes, whole
        {9, 2, "Cut       "},
        {7, 4, "Not found"},     // outside the menu
        {9, 3, "Not found"},
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
    // The main button's number is not its key's number: button 7 takes its caption from
    // IDC_BUTTON10 of the ListBtn section.
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Production") << "IDC_BUTTON10";
}

// Only the file of language 1 is written, so the caption Cap can come from nowhere else. One key
// is enough for the start to raise no box about a missing language file.
TEST_F(YorvantCaptionTest, LanguageOneReadsTheYorvantEnglishFile) {
    WriteLanguage(1, "[FRAME9]\nIDC_BUTTON1=Cap\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(9, 1, kSubButtonTextSize), "Cap       ");
}

TEST_F(YorvantPluginTest, NineOneIsTheCapacitancePageAndSevenThreeTheInstructions) {
    struct Case {
        int button, sub, dialog;
    };
    // The first page comes again at the end, so going back to a page already shown is covered as
    // well as the first visit.
    const Case cases[] = {{9, 1, kYorvantCapacitancePage}, {7, 3, kYorvantExplainPage}, {3, 1, kYorvantMonitorPage},
                          {9, 1, kYorvantCapacitancePage}};
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        const std::vector<ui::Window> shown = VisiblePages();
        // Exactly one visible page proves that the switch took the previous page off the screen.
        // The size is asserted first because the next line reads element 0.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], page);
    }
    // 7.2 is the sensor value's compensation: the target data read, silently.
    host.ClearRecords();
    library->setBtnDown(7, 2);
    const std::vector<ui::Window> shown = VisiblePages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Page(19046));
    // The records were cleared just before the switch, so this list holds only what opening 7.2
    // sent: a single command 144.
    EXPECT_EQ(host.Commands(), (std::vector<int>{144}));
}

TEST_F(YorvantPluginTest, LeavingTheMonitorStopsItsPollsBeforeTheCapacitancePageReads) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(Show(3, 1, kYorvantMonitorPage, true));
    // Two polls prove that the monitor is polling repeatedly and is not just making its first
    // read. Without this the test could pass with nothing to stop.
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 2; }, 20s));
    host.ClearRecords();
    library->setBtnDown(9, 1);
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 2u);
    // Command 33 also serves the monitor's polls, so its place after 246 matters: a late poll
    // would come first or make the list longer. The size check above keeps begin() + 2 inside the
    // vector.
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{246, 33}));
    // The condition never holds, so events are served for the whole 200 ms and a poll timer left
    // running would get its chance to send. The count must still be two afterwards.
    ui::WaitServing([] { return false; }, 200ms);
    EXPECT_EQ(host.Commands().size(), 2u) << "no poll after the switch";
}

}  // namespace
}  // namespace yorvant::testing
