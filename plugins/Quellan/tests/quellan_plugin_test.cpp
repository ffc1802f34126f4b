// Quellan.so loaded with dlopen against the simulated "quellan"
// instrument: the eight exports, the menu and its captions, the Chinese
// language file alone, what a page switch and TerminalDll end, page 1.3.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"

namespace level::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kQuellanInfoPage = 19001, kQuellanListPage = 19004, kQuellanLoopPage = 19016;
constexpr int kQuellanList = 19107;

class QuellanPluginTest : public LevelFixture<> {
protected:
    QuellanPluginTest() : LevelFixture<>(LevelPlugin{"Quellan", "quellan"}) {}
};

TEST_F(QuellanPluginTest, EightExportsWithoutGetLanguage) {
    Load();
    EXPECT_EQ(library->getLanguage, nullptr);
    EXPECT_TRUE(library.Exports().Complete());
    EXPECT_TRUE(fs::exists(fs::path(libraryPath).parent_path() / "Language/CHINESE/Quellan_CH.INI"));
    EXPECT_FALSE(fs::exists(fs::path(libraryPath).parent_path() / "Language/ENGLISH/Quellan_EN.INI"));
}

TEST_F(QuellanPluginTest, NineButtonsWithTheLayersEntryCounts) {
    LoadAndStart();
    EXPECT_EQ(library->getListButtonNumber(), 9);
    const std::vector<std::pair<int, int>> cases = {{1, 3}, {2, 3}, {3, 1}, {4, 4}, {5, 1}, {6, 2},
                                                    {7, 3}, {8, 1}, {9, 3}, {0, 0}, {12, 12}};
    for (auto [button, count] : cases) EXPECT_EQ(library->getSubBtnState(button), count) << button;
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize).find("Not"), std::string::npos) << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize).find("Not"), std::string::npos)
                << b << "." << s;
    }
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "设备信息  ");
}

// A program folder of its own whose Chinese language file the test writes.
class QuellanCaptionTest : public QuellanPluginTest {
protected:
    void SetUp() override {
        QuellanPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(QuellanCaptionTest, TheSubButtonKeysKeepTheFullMenusNumbers) {
    folder_.Write(LanguageFile(0),
                  "[ListBtn]\nIDC_BUTTON1=Info\nIDC_BUTTON8=Never\nIDC_BUTTON10=Displacer\n"
                  "[FRAME1]\nIDC_BUTTON3=Never\nIDC_BUTTON4=List\n[FRAME2]\nIDC_BUTTON4=Protect\n"
                  "[FRAME6]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Self\nIDC_BUTTON3=Keys\n"
                  "[FRAME9]\nIDC_BUTTON4=Auto\n[FRAME10]\nIDC_BUTTON1=Params\n[FRAME8]\nIDC_BUTTON1=Never\n");
    LoadAndStart();
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Info      ");
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Displacer ");
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found");
    EXPECT_EQ(library.ButtonText(1, kMainButtonTextSize), "Not found ");
    struct Sub {
        int button, sub;
        const char* expected;
    };
    const Sub subs[] = {{1, 3, "List      "}, {2, 3, "Protect   "}, {6, 1, "Self      "}, {6, 2, "Keys      "},
                        {9, 3, "Auto      "}, {8, 1, "Params    "}, {3, 2, "Not found"},  {1, 4, "Not found"}};
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
}

TEST_F(QuellanCaptionTest, WithoutTheLanguageFileEveryCaptionIsNotFoundAndThePluginWorks) {
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    library->setBtnDown(4, 1);
    EXPECT_TRUE(Page(kQuellanLoopPage).IsVisible());
}

TEST_F(QuellanPluginTest, EntriesOutsideTheMenuChangeNothingAndTerminalDllDestroysOnlyPageOne) {
    LoadAndStart();
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{4, 5}, {10, 1}, {1, 4}, {6, 3}, {0, 1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_TRUE(Page(kQuellanInfoPage));
    EXPECT_TRUE(Page(kQuellanInfoPage).IsVisible());
    library->terminalDll();
    EXPECT_FALSE(Page(kQuellanInfoPage));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(QuellanPluginTest, LeavingTheLoopTestByAMenuClickEndsItBeforeTheNextPage) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kQuellanLoopPage));
    ASSERT_TRUE(Press(kQuellanLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kQuellanLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kQuellanLoopPage, kSendTest));
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, kTestLeft);
    library->setBtnDown(1, 3);
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
    EXPECT_EQ(sent[1].first, 0);
    EXPECT_EQ(BoxesWith(kTestLeft), 1u);
    EXPECT_FALSE(host.State().currentFixed);
}

// ---- 1.3 ----

std::string QuellanRowText(const ui::ListView& list, int row, int column) {
    return ui::ListView(list).GetCellText(row, column);
}

TEST_F(QuellanPluginTest, TheDeviceListReadsTheFamilysChainAndListsTwentyFiveRows) {
    host.State().alarmSelect = 2;
    LoadAndStart();
    library->setBtnDown(1, 3);
    EXPECT_EQ(QuellanRowText(ui::ListView(Page(kQuellanListPage).Child(kQuellanList)), 18, 1), "")
        << "alarm current 2";
    ASSERT_TRUE(EndAndUnload());

    host.State().alarmSelect = 1;
    ASSERT_TRUE(Show(1, 3, kQuellanListPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 144, 144, 202, 172, 202}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    const ui::ListView list(Page(kQuellanListPage).Child(kQuellanList));
    ASSERT_EQ(list.GetRowCount(), 25);
    EXPECT_EQ(QuellanRowText(list, 7, 0), "产品编号");
    EXPECT_EQ(QuellanRowText(list, 8, 0), "仪表型号");
    EXPECT_EQ(QuellanRowText(list, 9, 0), "工位号");
    EXPECT_FALSE(QuellanRowText(list, 18, 1).empty()) << "alarm current 1";
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(QuellanPluginTest, ARefusedThirteenStillReadsBlockTwoFiftyFiveAndShowsOneBox) {
    LoadAndStart();
    host.ClearRecords();
    host.Model().refusals.refuse(13, tvx::sim::rc::kNotImplemented);
    AnswerBox();
    library->setBtnDown(1, 3);
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 202}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_TRUE(Page(kQuellanListPage).IsVisible());
}

}  // namespace
}  // namespace level::testing
