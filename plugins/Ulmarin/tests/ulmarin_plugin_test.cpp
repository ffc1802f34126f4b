// Ulmarin.so loaded with dlopen against its simulated instrument: the
// target-flow room's caption keys, the language files, and what a page
// switch and TerminalDll end (its page map and entries outside the menu are
// rows of the room's suites).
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

namespace ulmarin::testing {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

namespace fs = std::filesystem;

constexpr int kMonitorPage = 19011, kLoopPage = 19016;
constexpr const char* kNoLanguageFile = "程序无法正常显示";

class UlmarinPluginTest : public LevelFixture<> {
protected:
    UlmarinPluginTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {}

    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return Count(33) >= n; }, 20s);
    }
};

// The nine buttons, their entry counts and captions in both languages are
// the row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Ulmarin.
TEST_F(UlmarinPluginTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// A program folder of its own whose language files the test writes.
class UlmarinCaptionTest : public UlmarinPluginTest {
protected:
    void SetUp() override {
        UlmarinPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    void WriteLanguage(int language, const std::string& text) { folder_.Write(LanguageFile(language), text); }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(UlmarinCaptionTest, SubButtonsReadTheRoomsKeysAndArePaddedByWidth) {
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON8=Never\nIDC_BUTTON10=Production\nIDC_BUTTON9=\n"
                  "[FRAME2]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damp\nIDC_BUTTON4=Twelve chars\n"
                  "[FRAME4]\nIDC_BUTTON2=Never\nIDC_BUTTON3=零点\nIDC_BUTTON4=\n"
                  "[FRAME7]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Help\n"
                  "[FRAME8]\nIDC_BUTTON1=Never\n[FRAME10]\nIDC_BUTTON1=Plate\n"
                  "[FRAME9]\nIDC_BUTTON3=Never\nIDC_BUTTON4=Auto\n[FRAME3]\nIDC_BUTTON2=Never\n");
    LoadAndStart(0);
    struct Sub {
        int button, sub;
        std::string expected;
    };
    const Sub subs[] = {
        {2, 2, "Damp      "},        // IDC_BUTTON3 of FRAME2
        {2, 3, "Twelve chars"},      // 12 bytes, whole
        {4, 2, "零点      "},        // four columns wide, six blanks
        {4, 3, "Not found"},         // an empty text, not padded
        {7, 2, "Help      "},
        {8, 1, "Plate     "},        // FRAME10
        {9, 3, "Auto      "},        // IDC_BUTTON4 of FRAME9
        {9, 2, "Not found "},        // a missing key: the lookup's text, padded
        {3, 2, "Not found"},         // outside the menu
        {2, 4, "Not found"},
        {7, 3, "Not found"},
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Production") << "IDC_BUTTON10";
    EXPECT_EQ(library.ButtonText(8, kMainButtonTextSize), "Not Found") << "an empty main caption";
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found") << "outside the menu";
}

TEST_F(UlmarinCaptionTest, WithoutTheChineseFileEveryCaptionIsNotFoundAndThePluginWorks) {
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

TEST_F(UlmarinCaptionTest, LanguageOneReadsTheEnglishFile) {
    WriteLanguage(1, "[FRAME2]\nIDC_BUTTON3=Damping\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(2, 2, kSubButtonTextSize), "Damping   ");
}

TEST_F(UlmarinPluginTest, DeviceInformationShowsTheRoomsUnitNames) {
    host.State().rangeUnit = 78;
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    EXPECT_EQ(Field(19013), "t/h");
}

TEST_F(UlmarinPluginTest, TheMonitorPollsOnceASecond) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitPolls(3));
    // Two pauses of 1000 ms at the test's time scale of 0.05.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
}

TEST_F(UlmarinPluginTest, TerminalDllEndsTheMonitorThenDestroysThePages) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(2));
    library->terminalDll();
    const std::size_t polls = Count(33);
    EXPECT_FALSE(Page(kMonitorPage)) << "its window destroyed";
    EXPECT_FALSE(PageWindow());
    ui::WaitServing([] { return false; }, 200ms);
    EXPECT_EQ(Count(33), polls) << "no poll after TerminalDll returned";
    // A second call finds nothing to do.
    host.ClearRecords();
    const std::size_t boxes = ui::test::MessageBoxes().size();
    library->terminalDll();
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(ui::test::MessageBoxes().size(), boxes);
}

TEST_F(UlmarinPluginTest, APageSwitchLeavesTheLoopTestFirst) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kLoopPage));
    ASSERT_TRUE(Press(kLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kLoopPage, kSendTest));
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kTestLeft);
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], 40) << "the fixed current left before the new page reads";
    EXPECT_EQ(commands[1], 0);
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_EQ(BoxesWith(level::testing::kTestLeft), 1u);
}

}  // namespace
}  // namespace ulmarin::testing
