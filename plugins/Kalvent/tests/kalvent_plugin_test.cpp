// Kalvent.so as the main program sees it, against the simulated Kalvent
// instrument: the menu of eight buttons and its captions, the language
// files, the page windows' lifetime, the entries that show nothing yet, and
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

constexpr const char* kNoLanguageFile = "程序无法正常显示";
constexpr const char* kLoopTestLeft = "回路电流测试未退出，系统将自动退出!!!";
constexpr const char* kCalibrationLeft = "回路电流校准未退出，系统将自动退出!!!";
constexpr int kEntryCounts[] = {4, 3, 1, 3, 2, 2, 2, 1};

using KalventPluginTest = KalventFixture<>;

TEST_F(KalventPluginTest, EightButtonsWithTheirEntryCountsAndPageOneReadOnStart) {
    LoadAndStart();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15, 148, 148}));
    ASSERT_TRUE(PageWindow());
    EXPECT_TRUE(PageWindow().IsVisible());
    EXPECT_EQ(PageWindow().GetRect().left, 165);
    EXPECT_EQ(PageWindow().GetRect().top, 62);
    EXPECT_EQ(library->getListButtonNumber(), 8);
    for (int b = 1; b <= 8; ++b) EXPECT_EQ(library->getSubBtnState(b), kEntryCounts[b - 1]) << b;
}

TEST_F(KalventPluginTest, AnEntryOutsideTheMenuDoesNothing) {
    LoadAndStart();
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{3, 2}, {9, 1}, {1, 5}, {0, 0}}) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(KalventPluginTest, EveryEntryHasItsCaptionInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        for (int b = 1; b <= 8; ++b) {
            EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize).find("Not found"), std::string::npos) << b;
            for (int s = 1; s <= library->getSubBtnState(b); ++s)
                EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize).find("Not found"), std::string::npos)
                    << b << "." << s;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventPluginTest, PageOneShownTwiceHasOneWindowAndTerminalDllLeavesNone) {
    LoadAndStart();
    const ui::Window first = PageWindow();
    ASSERT_TRUE(first);
    library->setBtnDown(1, 2);
    EXPECT_FALSE(first.IsVisible());
    library->setBtnDown(1, 1);
    EXPECT_EQ(PageWindow(), first);
    EXPECT_TRUE(first.IsVisible());
    for (auto [b, s] : std::vector<std::pair<int, int>>{{1, 3}, {1, 4}, {4, 1}}) library->setBtnDown(b, s);
    library->terminalDll();
    for (int dialog : {kInfoPage, kPollPage, kTagPage, kListPage, kLoopPage}) EXPECT_FALSE(Page(dialog)) << dialog;
    EXPECT_TRUE(library.Unload());
}

// The entries whose pages are not part of the plug-in yet: the other pages
// are hidden as for any page, nothing is shown or sent.
TEST_F(KalventPluginTest, AnEntryWithoutItsPageYetHidesTheOthersAndSendsNothing) {
    LoadAndStart();
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{6, 2}, {8, 1}}) {
        library->setBtnDown(1, 1);
        host.ClearRecords();
        library->setBtnDown(b, s);
        EXPECT_TRUE(host.Commands().empty()) << b << "." << s;
        EXPECT_FALSE(PageWindow().IsVisible()) << b << "." << s;
    }
}

// A program folder of its own whose language files the test chooses.
class KalventLanguageTest : public KalventPluginTest {
protected:
    void SetUp() override {
        KalventPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(KalventLanguageTest, WithoutTheEnglishFileEveryCaptionIsNotFoundPadded) {
    // The Chinese file does not stand in for the English one.
    folder_.Write("Language/CHINESE/Kalvent_CH.INI", "[ListBtn]\nIDC_BUTTON1=设备信息\n");
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    for (int b = 1; b <= 8; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    // Page 1.1 keeps its template's captions.
    EXPECT_EQ(Field(19020), "产品编号：");
}

TEST_F(KalventLanguageTest, AnEmptyTextIsNotFoundUnpaddedAndAShortOneIsPadded) {
    folder_.Write("Language/ENGLISH/Kalvent_EN.INI",
                  "[ListBtn]\nIDC_BUTTON1=\nIDC_BUTTON2=Setup\n[FRAME1]\nIDC_BUTTON2=\nIDC_BUTTON3=Tag\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Not found");
    EXPECT_EQ(library.ButtonText(1, kMainButtonTextSize), "Setup     ");
    EXPECT_EQ(library.SubButtonText(1, 2, kSubButtonTextSize), "Not found");
    EXPECT_EQ(library.SubButtonText(1, 3, kSubButtonTextSize), "Tag       ");
    EXPECT_EQ(library.SubButtonText(1, 4, kSubButtonTextSize), "Not found ");
}

// A caption of 300 bytes: cut inside the host's buffer (with its
// terminator), before the character that would cross its end.
TEST_F(KalventLanguageTest, ALongCaptionStaysInsideTheHostsBuffers) {
    std::string longText = "A";
    for (int i = 0; i < 100; ++i) longText += "振";   // three bytes each
    folder_.Write("Language/CHINESE/Kalvent_CH.INI",
                  "[ListBtn]\nIDC_BUTTON1=" + longText + "\n[FRAME1]\nIDC_BUTTON1=" + longText + "\n");
    LoadAndStart(0);
    const std::string button = library.ButtonText(0, kMainButtonTextSize);
    const std::string sub = library.SubButtonText(1, 1, kSubButtonTextSize);
    EXPECT_EQ(button, longText.substr(0, 1 + 3 * 84));
    EXPECT_EQ(sub, longText.substr(0, 1 + 3 * 16));
}

// A switch away from page 4.1 with a mode on: the mode's message, then
// command 40 with 0.0 before the next page's first command.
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
        ASSERT_TRUE(Show(4, 1, kLoopPage));
        if (c.calibration) {
            ASSERT_TRUE(Press(kLoopPage, kEnterCalibration));
        } else {
            ASSERT_TRUE(Press(kLoopPage, kEnterTest));
            ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
            ASSERT_TRUE(Press(kLoopPage, kSendTest));
        }
        ASSERT_TRUE(host.State().currentFixed);
        host.ClearRecords();
        ui::test::ExpectMessageBox(ui::kIdOk, c.message);
        library->setBtnDown(1, 2);
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
        EXPECT_EQ(sent[1], (CommandBytes{0, {}}));
        EXPECT_FALSE(host.State().currentFixed);
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_EQ(BoxesWith(c.message), 1u);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace kalvent::testing
