// The torque-tube room's cases on a plug-in of the room loaded with dlopen
// against its simulated instrument: page 1.1 at the start, the caption
// keys of the language files, the page map and what TerminalDll ends. Every plug-in of
// the room runs them (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL, and
// TVX_CORVEL_LANGUAGE_STEM when its language files have another stem); the
// two-float form of the room (TVX_CORVEL_TWO_FLOAT_FORM) has a second entry
// in menu 8.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace corvel_family_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kInfoPage = 19001, kMonitorPage = 19011, kLoopPage = 19016;

#ifdef TVX_CORVEL_TWO_FLOAT_FORM
constexpr int kMenuEightEntries = 2;
#else
constexpr int kMenuEightEntries = 1;
#endif

struct RoomEntry {
    int button, sub, dialog;
};
// The room's entries in table order (21; 22 in the two-float form).
constexpr RoomEntry kRoomEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19008}, {2, 3, 19009},
    {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039}, {5, 2, 19040},
    {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049},
#ifdef TVX_CORVEL_TWO_FLOAT_FORM
    {8, 2, 19050},
#endif
    {9, 1, 19054},
};

class CorvelFamilyTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    CorvelFamilyTest() : LevelFixture<>(GetParam()) {}

    // The page windows on screen, of every template of the room's table.
    static std::vector<ui::Window> VisibleRoomPages() {
        std::vector<ui::Window> shown;
        for (const RoomEntry& e : kRoomEntries)
            if (const ui::Window w = Page(e.dialog); w && w.IsVisible()) shown.push_back(w);
        return shown;
    }
};

// The nine buttons, their entry counts and captions in both languages are
// the plug-ins' rows of Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages.
TEST_P(CorvelFamilyTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// A program folder of its own whose language files the test writes.
class CorvelCaptionTest : public CorvelFamilyTest {
protected:
    void SetUp() override {
        CorvelFamilyTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    void WriteLanguage(int language, const std::string& text) { folder_.Write(LanguageFile(language), text); }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_P(CorvelCaptionTest, CaptionsComeFromTheMovedKeysAndArePaddedToTen) {
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON1=设备\nIDC_BUTTON8=Never\nIDC_BUTTON10=Twelve chars\n"
                  "[FRAME1]\nIDC_BUTTON2=\n"
                  "[FRAME2]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damping\nIDC_BUTTON4=Protect\n"
                  "[FRAME7]\nIDC_BUTTON2=Help\nIDC_BUTTON3=Never\n"
                  "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=Displacer\nIDC_BUTTON2=Second\n"
                  "IDC_BUTTON3=Never\n"
                  "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Settings\nIDC_BUTTON4=Never\n");
    LoadAndStart(0);
    struct Main {
        int index;
        std::string expected;
    };
    const Main mains[] = {
        {0, "设备      "},        // four columns wide, six blanks
        {7, "Twelve chars"},     // key IDC_BUTTON10, twelve columns whole
        {8, "Not found "},       // a missing key: the lookup's text, padded
        {9, "Not Found "},       // outside the menu
        {-1, "Not Found "},
    };
    for (const Main& m : mains) EXPECT_EQ(library.ButtonText(m.index, kMainButtonTextSize), m.expected) << m.index;
    struct Sub {
        int button, sub;
        std::string expected;
    };
    const Sub subs[] = {
        {2, 2, "Damping   "},    // IDC_BUTTON3 of FRAME2
        {2, 3, "Protect   "},    // IDC_BUTTON4 of FRAME2
        {7, 2, "Help      "},    // IDC_BUTTON2 of FRAME7
        {8, 1, "Displacer "},    // FRAME10
        {8, 2, kMenuEightEntries == 2 ? "Second    " : "Not found "},
        {8, 3, "Not found "},
        {9, 1, "Settings  "},    // IDC_BUTTON2 of FRAME9
        {1, 2, "Not found "},    // an empty text
        {1, 1, "Not found "},    // a missing key
        {3, 2, "Not found "},    // outside the menu
        {2, 4, "Not found "},
        {9, 2, "Not found "},
        {10, 1, "Not found "},
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
}

TEST_P(CorvelCaptionTest, WithoutTheChineseFileEveryCaptionIsNotFoundAndThePluginWorks) {
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    library->setBtnDown(4, 1);
    EXPECT_TRUE(Page(kLoopPage).IsVisible());
}

TEST_P(CorvelCaptionTest, LanguageOneReadsTheEnglishFile) {
    WriteLanguage(1, "[FRAME9]\nIDC_BUTTON2=Backup\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(9, 1, kSubButtonTextSize), "Backup    ");
}

TEST_P(CorvelFamilyTest, EntriesOutsideTheMenuChangeNothing) {
    LoadAndStart();
    host.ClearRecords();
    const std::vector<std::pair<int, int>> outside = {{2, 4},  {3, 2},  {7, 3},  {8, kMenuEightEntries + 1},
                                                      {9, 2},  {9, 3},  {10, 1}, {0, 1}};
    for (auto [b, s] : outside) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    const std::vector<ui::Window> shown = VisibleRoomPages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], PageWindow());
}

TEST_P(CorvelFamilyTest, EachPageShowsAloneAtItsPlace) {
    LoadAndStart();
    for (const RoomEntry& e : kRoomEntries) {
        SCOPED_TRACE(std::to_string(e.button) + "." + std::to_string(e.sub));
        library->setBtnDown(e.button, e.sub);
        const ui::Window page = Page(e.dialog);
        ASSERT_TRUE(page);
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        const std::vector<ui::Window> shown = VisibleRoomPages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], page);
    }
}

TEST_P(CorvelFamilyTest, TerminalDllEndsTheMonitorBeforeThePagesGoAndPageOneComesAnew) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 2; }, 20s));
    library->terminalDll();
    for (const RoomEntry& e : kRoomEntries) EXPECT_FALSE(Page(e.dialog)) << e.dialog;
    host.ClearRecords();
    // Page 1.1's reads run one after the other on the window's thread: a
    // monitor still polling would answer among them.
    library->setBtnDown(1, 1);
    const ui::Window info = Page(kInfoPage);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info.IsVisible());
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 14, 15}));
    EXPECT_EQ(VisibleRoomPages().size(), 1u);
}

#ifndef TVX_CORVEL_LANGUAGE_STEM
#define TVX_CORVEL_LANGUAGE_STEM TVX_CORVEL_PLUGIN
#endif
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelFamilyTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL, TVX_CORVEL_LANGUAGE_STEM}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelCaptionTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL, TVX_CORVEL_LANGUAGE_STEM}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_family_test
}  // namespace level::testing
