// Ostrel.so as the main program sees it, against the simulated Ostrel
// instrument: the menu of 25 entries and its captions, the language files,
// page 1.1's revision warning and the page map of menus 1 to 4.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ostrel_fixture.h"
#include "plugin_api.h"
#include "tvx/plugin/testing/program_folder.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
constexpr const char* kNoLanguageFile = "程序无法正常显示";

using OstrelTest = OstrelFixture<>;

TEST_F(OstrelTest, NineButtonsWithTheFramesEntryCounts) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    EXPECT_EQ(library->getListButtonNumber(), 9);
    const std::vector<std::pair<int, int>> cases = {{1, 4}, {2, 4}, {3, 1}, {4, 4}, {5, 2}, {6, 3}, {7, 2},
                                                    {8, 3}, {9, 2}, {0, 0}, {10, 10}, {-1, -1}};
    for (auto [button, count] : cases) EXPECT_EQ(library->getSubBtnState(button), count) << button;
}

TEST_F(OstrelTest, AnEntryOutsideTheMenuHasNoCaptionAndLeavesThePageOnScreen) {
    LoadAndStart();
    EXPECT_EQ(library.SubButtonText(9, 3, kSubButtonTextSize), "Not found");
    EXPECT_EQ(library.SubButtonText(3, 2, kSubButtonTextSize), "Not found");
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{9, 3}, {3, 2}, {9, 4}, {10, 1}, {0, 0}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

TEST_F(OstrelTest, TerminalDllBeforeAnyPageWasShownIsClean) {
    Load();
    library->terminalDll();
    EXPECT_TRUE(library.Unload());
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(OstrelTest, EveryMenuEntryHasItsCaptionInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        for (int b = 1; b <= 9; ++b) {
            EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize).find("Not found"), std::string::npos) << b;
            for (int s = 1; s <= library->getSubBtnState(b); ++s)
                EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize).find("Not found"), std::string::npos)
                    << b << "." << s;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// A program folder of its own whose language files the test chooses.
class OstrelLanguageTest : public OstrelTest {
protected:
    void SetUp() override {
        OstrelTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(OstrelLanguageTest, WithoutItsLanguageFileEveryCaptionIsNotFound) {
    // Another plug-in's file does not stand in for Ostrel's.
    folder_.Write("Language/CHINESE/Morvane_RP_CH.INI", "[ListBtn]\nIDC_BUTTON1=设备信息\n");
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Not found ");
    EXPECT_EQ(library.SubButtonText(1, 1, kSubButtonTextSize), "Not found ");
    EXPECT_EQ(library.SubButtonText(4, 3, kSubButtonTextSize), "Not found ");
    EXPECT_EQ(Field(19020), "Not found");
}

TEST_F(OstrelLanguageTest, ItsOwnFileIsReadForTheChosenLanguage) {
    folder_.Write("Language/ENGLISH/Ostrel_EN.INI", "[FRAME4]\nIDC_BUTTON3=Bias\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(4, 3, kSubButtonTextSize), "Bias      ");
    EXPECT_EQ(library.SubButtonText(4, 4, kSubButtonTextSize), "Not found ");
}

TEST_F(OstrelTest, RevisionSeventeenWarnsOncePerLoadAndSixteenNever) {
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    library->setBtnDown(2, 1);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
    ASSERT_TRUE(EndAndUnload());

    // A new load warns again.
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kRevisionWarning), 2u);
}

TEST_F(OstrelTest, EveryEntryOfMenusOneToFourShowsItsPageAlone) {
    struct Case {
        int button, sub, dialog;
    };
    const Case cases[] = {
        {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
        {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019},
    };
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        for (const Case& other : cases)
            if (other.dialog != c.dialog && Page(other.dialog)) {
                EXPECT_FALSE(Page(other.dialog).IsVisible()) << other.dialog;
            }
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(OstrelTest, TheFramesPagesStandWithTheirTexts) {
    struct Case {
        int language;
        const char* write;     // 2.3's "写入"
        const char* zero;      // 4.3's zero button
        const char* special;   // 2.1's last range unit
    };
    const Case cases[] = {{0, "写入", "主变量调零", "特殊"}, {1, "Write", "Zero PV", "Special"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LoadAndStart(c.language);
        library->setBtnDown(2, 3);
        EXPECT_EQ(Shown(19008, 19001), c.write);
        const ui::ComboBox transfer(Page(19008).Child(19018));
        ASSERT_EQ(transfer.GetCount(), 2);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(transfer.GetItemText(i).find("Not found"), std::string::npos);
        library->setBtnDown(4, 3);
        EXPECT_EQ(Shown(19018, 19000), c.zero);
        for (int id : {19010, 19029, 19003, 19039, 19020, 19027}) EXPECT_TRUE(Page(19018).Child(id).IsVisible()) << id;
        for (int id : {19001, 19002, 19008}) EXPECT_FALSE(Page(19018).Child(id)) << id;
        // The cancel page with its zero row.
        library->setBtnDown(4, 4);
        for (int id : {19101, 19024, 19010}) EXPECT_TRUE(Page(19019).Child(id).IsVisible()) << id;
        library->setBtnDown(2, 1);
        const ui::ComboBox units(Page(19006).Child(19019));
        ASSERT_EQ(units.GetCount(), 23);
        EXPECT_EQ(units.GetItemText(22), c.special);
        for (int i = 0; i < units.GetCount(); ++i) EXPECT_EQ(units.GetItemText(i).find("Not found"), std::string::npos);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace ostrel::testing
