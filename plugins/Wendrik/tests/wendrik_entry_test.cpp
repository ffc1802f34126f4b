// Wendrik.so loaded with dlopen against the simulated float flowmeter: the
// flow family's menu and captions, the page map, the pages it takes over
// from the level family and the standard pages, and what a page switch
// ends (the loop test with its message, the key test without one).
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

namespace wendrik::testing {
namespace {

using namespace std::chrono_literals;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
namespace fs = std::filesystem;

// Page ids and control ids overlap: 19003 is the tag page here and a button inside the loop page
// below, and 19007 is both the re-ranging page and a field on it.
constexpr int kTagPage = 19003, kRerangePage = 19007, kLoopPage = 19016;
constexpr int kKeyPage = 19043, kExplainPage = 19047;
constexpr const char* kWendrikTestLeft = "回路电流测试未退出，系统将自动退出!!!";

class WendrikTest : public LevelFixture<> {
protected:
    WendrikTest() : LevelFixture<>(LevelPlugin{"Wendrik", "wendrik"}) {}
};

// The nine buttons, their entry counts and captions in both languages are
// the row Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages/Wendrik.
TEST_F(WendrikTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// A program folder of its own whose Chinese language file the test writes.
class WendrikCaptionTest : public WendrikTest {
protected:
    void SetUp() override {
        WendrikTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // remove takes away the link itself, not the folder behind it. With the link still in
        // place, the test's file would be written into the build's language folder.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(WendrikCaptionTest, CaptionsComeFromTheFlowFamilysKeys) {
    // The entries called Never sit under keys the menu must skip, so a caption taken from a
    // neighbouring key shows up by name.
    folder_.Write(LanguageFile(0),
                  "[ListBtn]\nIDC_BUTTON7=Calib\nIDC_BUTTON8=Never\nIDC_BUTTON10=Medium\n"
                  "[FRAME4]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Zero\n"
                  "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Settings\n[FRAME10]\nIDC_BUTTON1=Product\n");
    LoadAndStart(0);
    // Indices count from zero, so 6 is the seventh button. Captions are padded with blanks to ten
    // characters: Calib gets five.
    EXPECT_EQ(library.ButtonText(6, kMainButtonTextSize), "Calib     ");
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Medium    ") << "key IDC_BUTTON10";
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Not found ") << "a missing key";
    // No padding and a capital F mark a button outside the menu, unlike the padded text for a
    // missing key.
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found") << "outside the menu";
    struct Sub {
        int button, sub;
        std::string expected;
    };
    // The key number does not follow from the entry number alone: 4.2 and 9.1 take the key one
    // higher, while 8.1 takes IDC_BUTTON1 of FRAME10.
    const Sub subs[] = {
        {4, 2, "Zero      "},     // IDC_BUTTON3 of FRAME4
        {9, 1, "Settings  "},     // IDC_BUTTON2 of FRAME9
        {8, 1, "Product   "},     // FRAME10
        {9, 2, "Not found"},      // outside the menu: bare
        {4, 3, "Not found"},
        {1, 1, "Not found "},     // a missing key: padded
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
}

TEST_F(WendrikTest, EntriesShowTheirPagesAndThoseOutsideTheMenuNothing) {
    LoadAndStart();
    library->setBtnDown(7, 2);
    ASSERT_TRUE(Page(kExplainPage));
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    EXPECT_FALSE(PageWindow().IsVisible());
    // Cleared here, so the check for no commands covers the five presses below alone.
    host.ClearRecords();
    // These lie past the last entry of buttons 4, 8 and 9, or use the button numbers 10 and 0
    // beyond either end. A press there must leave the shown page standing.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 3}, {8, 2}, {9, 2}, {10, 1}, {0, 1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Page(kExplainPage).IsVisible());
    library->setBtnDown(6, 3);
    ASSERT_TRUE(Page(kKeyPage));
    EXPECT_TRUE(Page(kKeyPage).IsVisible());
    EXPECT_EQ(Page(kKeyPage).GetRect().left, 165);
    EXPECT_EQ(Page(kKeyPage).GetRect().top, 62);
    EXPECT_FALSE(Page(kExplainPage).IsVisible());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(WendrikTest, RevisionsUpToSixteenNeverWarnAndSeventeenOncePerPageObject) {
    // The limit is inclusive: 16 passes in silence, 17 warns.
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kRevisionWarning);
    LoadAndStart();
    // Leaves page one and returns within the same load; the count of one below shows that the
    // return does not warn again.
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(level::testing::kRevisionWarning), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

TEST_F(WendrikTest, TheTagPageRefusesADateBefore1900) {
    ASSERT_TRUE(Show(1, 3, kTagPage));
    // 15 June is a real day, so it is the year alone that gets refused.
    Page(kTagPage).Child(19009).SetText("1899");
    Page(kTagPage).Child(19012).SetText("6");
    Page(kTagPage).Child(19013).SetText("15");
    ui::test::ExpectMessageBox(ui::kIdOk, "输入日期数据不合理!");
    ASSERT_TRUE(Press(kTagPage, 19001));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "输入日期数据不合理!");
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

TEST_F(WendrikTest, DecliningTheReRangingSendsNothing) {
    ASSERT_TRUE(Show(2, 2, kRerangePage));
    EXPECT_EQ(Shown(kRerangePage, 19007), "m3/h");
    for (int button : {19000, 19001}) {
        // Answers the question box with control 19001, the refusal. The answer is registered anew
        // before each press, as both buttons open the box.
        ui::test::OnModal(19028, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        ASSERT_TRUE(Press(kRerangePage, button));
    }
    // 36 and 37 would set the range ends, and 15 would read the range back.
    for (int command : {36, 37, 15}) EXPECT_EQ(Count(command), 0u) << command;
}

TEST_F(WendrikTest, TheLoopPageIsTheStandardOneAndASwitchLeavesTheTestWithItsMessage) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    for (bool byTerminalDll : {false, true}) {
        SCOPED_TRACE(byTerminalDll);
        ASSERT_TRUE(Show(4, 1, kLoopPage));
        ASSERT_TRUE(Press(kLoopPage, kEnterTest));
        ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
        ASSERT_TRUE(Press(kLoopPage, kSendTest));
        // Without the fixed current the switch would have no test to leave, and the checks below
        // would prove nothing.
        ASSERT_TRUE(host.State().currentFixed);
        host.ClearRecords();
        // The answer has to be ready before the switch, because the message comes up inside that
        // call.
        ui::test::ExpectMessageBox(ui::kIdOk, kWendrikTestLeft);
        if (byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 1);
        }
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_FALSE(sent.empty());
        // Command 40 with a current of 0 ends the fixed-current mode, and it has to go out ahead
        // of anything else.
        EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
        // There is a next page whose first command can be compared after a button press alone.
        if (!byTerminalDll) {
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[1].first, 0) << "the next page's first command after the test is left";
        }
        EXPECT_FALSE(host.State().currentFixed);
        EXPECT_EQ(ui::test::MessageBoxes().back().text, kWendrikTestLeft);
        EXPECT_TRUE(ui::test::ScriptsDone());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikTest, ASwitchEndsARunningKeyTestWithoutAMessage) {
    for (bool byTerminalDll : {false, true}) {
        SCOPED_TRACE(byTerminalDll);
        LoadAndStart();
        library->setBtnDown(6, 3);
        ASSERT_TRUE(ui::test::Click(Page(kKeyPage).Child(19000)));
        // Waits for a second poll, so the switch falls into a running test and not into its start.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 20s));
        const std::size_t boxes = ui::test::MessageBoxes().size();
        if (byTerminalDll) {
            library->terminalDll();
        } else {
            host.ClearRecords();
            library->setBtnDown(1, 1);
            const std::vector<int> commands = host.Commands();
            // Command 0 marks the next page's first read. A poll sent before it is allowed; one
            // after it would mean that the key test outlived the switch.
            const auto first = std::find(commands.begin(), commands.end(), 0);
            ASSERT_NE(first, commands.end());
            std::string seen;
            for (int c : commands) seen += std::to_string(c) + " ";
            EXPECT_EQ(std::find(first, commands.end(), 244), commands.end()) << "no poll after the switch: " << seen;
        }
        const std::size_t polls = Count(244);
        // The condition is never true, so events are served until the time runs out and a leftover
        // timer would get its chance to poll.
        ui::WaitServing([] { return false; }, 300ms);
        EXPECT_EQ(Count(244), polls);
        EXPECT_EQ(ui::test::MessageBoxes().size(), boxes);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace wendrik::testing
