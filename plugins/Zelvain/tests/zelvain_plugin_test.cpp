// Zelvain.so loaded with dlopen against its simulated instrument: Yorvant's
// menu under its own word, its own language files, and its three display
// variables on 2.2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace zelvain::testing {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

namespace fs = std::filesystem;

// The tests load the plug-in through the level fixture, drive it by menu position and control id,
// and judge it by what its windows show and by the commands the simulated instrument receives.
// Display bytes and language files are inputs the plug-in picks up as it runs, so a test that
// needs particular ones puts them in place before LoadAndStart. Tests that cover both languages (0
// Chinese, 1 English) call EndAndUnload at the end of each pass, so the next pass begins with a
// fresh load.
constexpr int kZelvainDampingPage = 19008, kZelvainCapacitancePage = 19053, kZelvainDampingWrite = 19001;

class ZelvainPluginTest : public LevelFixture<> {
protected:
    ZelvainPluginTest() : LevelFixture<>(LevelPlugin{"Zelvain", "zelvain"}) {}
    // The page has to be open before this is called; -1 means that no item of the list is
    // selected.
    static int Selection(int control) { return ui::ComboBox(Page(kZelvainDampingPage).Child(control)).GetCurSel(); }
    static std::vector<std::string> Items(int control) {
        const ui::ComboBox list(Page(kZelvainDampingPage).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    // Overwrites whatever display bytes the simulated instrument held, so it has to run before the
    // page reads them.
    void SetDisplay(Bytes bytes) { host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes); }
};

TEST_F(ZelvainPluginTest, YorvantsMenuWithTheCapacitancePageAtNineOne) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    EXPECT_EQ(library->getListButtonNumber(), 9);
    // Buttons count from 1 and the array from 0: button 9 takes counts[8], which is 2.
    const int counts[] = {4, 3, 1, 3, 2, 3, 3, 1, 2};
    for (int b = 1; b <= 9; ++b) EXPECT_EQ(library->getSubBtnState(b), counts[b - 1]) << b;
    library->setBtnDown(9, 1);
    const ui::Window page = Page(kZelvainCapacitancePage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
}

TEST_F(ZelvainPluginTest, TheDisplayListsHoldThreeVariablesAndAnotherCodeGoesBackAsRead) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        // Set again on each pass, so the second language starts from the same bytes whatever the
        // first pass wrote.
        SetDisplay({5, 1, 2, 0});
        LoadAndStart(language);
        ASSERT_TRUE(Show(2, 2, kZelvainDampingPage));
        const std::vector<std::string> variables = {"电流值", "百分比", "主变量值"};
        EXPECT_EQ(Items(19019), variables);
        EXPECT_EQ(Items(19042), variables);
        EXPECT_EQ(Selection(19019), -1) << "code 5";
        EXPECT_EQ(Selection(19042), 1);
        // Only the second list changes, so {5, 1, 2, 0} must go out as {5, 2, 2, 0}. The first
        // list has no selection to take a code from, so its 5 can only come from the bytes read
        // earlier.
        ASSERT_TRUE(ui::test::Select(Page(kZelvainDampingPage).Child(19042), 2));
        ASSERT_TRUE(Press(kZelvainDampingPage, kZelvainDampingWrite));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {5, 2, 2, 0}}})) << "主变量值 is code 2, code 5 as read";
        ASSERT_TRUE(EndAndUnload());
    }
}

// A program folder of its own whose language files the test writes.
class ZelvainLanguageTest : public ZelvainPluginTest {
protected:
    void SetUp() override {
        ZelvainPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // While the link stands, the folders and files made here would land in the build's own
        // folder; fs::remove deletes the link and not its target.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(ZelvainLanguageTest, EachLanguageReadsZelvainsFileAndNotYorvantsBesideIt) {
    folder_.Write("Language/CHINESE/Zelvain_CH.INI", "[FRAME9]\nIDC_BUTTON1=电容\n");
    folder_.Write("Language/ENGLISH/Zelvain_EN.INI", "[FRAME9]\nIDC_BUTTON1=Cap\n");
    folder_.Write("Language/CHINESE/Yorvant_CH.INI", "[FRAME9]\nIDC_BUTTON1=Yorvant\n");
    folder_.Write("Language/ENGLISH/Yorvant_EN.INI", "[FRAME9]\nIDC_BUTTON1=Yorvant\n");
    // Captions are padded to ten columns, a Chinese character counting two: 电容 takes 4 and gets 6
    // blanks, Cap takes 3 and gets 7.
    const char* expected[] = {"电容      ", "Cap       "};
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 0u);
        EXPECT_EQ(library.SubButtonText(9, 1, kSubButtonTextSize), expected[language]);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(ZelvainLanguageTest, AMissingZelvainFileSaysSoAndLoadingGoesOn) {
    folder_.Write("Language/ENGLISH/Yorvant_EN.INI", "[FRAME9]\nIDC_BUTTON1=Yorvant\n");
    // The answer is queued before loading, because the box comes up during LoadAndStart.
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kNoLanguageFile);
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 1u);
    // rfind from position 0 matches at the start only, so any result but 0 means the caption does
    // not begin with Yorvant's text.
    EXPECT_NE(library.SubButtonText(9, 1, kSubButtonTextSize).rfind("Yorvant", 0), 0u);
    EXPECT_EQ(library->getSubBtnState(7), 3);
}

}  // namespace
}  // namespace zelvain::testing
