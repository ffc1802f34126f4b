// A plug-in derived from the pressure family's profile, loaded with dlopen
// as the main program loads it: its menu is the family's, its two replaced
// entries show its own pages, page 1.1 is the shared page, and its
// generated language files hold the shared texts with its one override.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "derived_fixture.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/ini/ini.h"

namespace derived_fixture::testing {
namespace {

namespace fs = std::filesystem;

class DerivedPlugin : public plugin_tests::LoadedPlugin<> {
protected:
    DerivedPlugin() : LoadedPlugin(std::string(kModelWord) + ".so", "kestrin") {}
    void SetUp() override {
        // The fixture folder stands in for the program folder: the plug-in
        // and its Language/ are there.
        ::setenv("TAVRIX_PROGRAM_DIR", DERIVED_FIXTURE_DIR, 1);
        LoadedPlugin::SetUp();
    }
    ui::Window Page(int templateId) const { return ui::test::FindDialog(templateId); }
};

TEST_F(DerivedPlugin, TheMenuIsThePressureFamilysWithItsSharedCaptions) {
    struct Case {
        int language;
        std::string firstButton, lastButton, replacedEntry, sharedEntry;
    };
    const Case cases[] = {
        // Captions are padded to ten columns, a Chinese character counting two.
        {0, "设备信息  ", "传感器设置", "轮询地址  ", "传感器自动配置"},
        {1, "Device Info", "Sensor Setup", "Poll Address", "Auto Config"},
    };
    for (const Case& c : cases) {
        LoadAndStart(c.language);
        EXPECT_EQ(library->getListButtonNumber(), 9);
        std::vector<int> subs;
        for (int b = 1; b <= 9; ++b) subs.push_back(library->getSubBtnState(b));
        EXPECT_EQ(subs, (std::vector<int>{4, 4, 1, 4, 2, 3, 2, 3, 4}));
        EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), c.firstButton);
        EXPECT_EQ(library.ButtonText(8, kMainButtonTextSize), c.lastButton);
        // A replaced entry keeps the family's menu caption.
        EXPECT_EQ(library.SubButtonText(1, 2, kSubButtonTextSize), c.replacedEntry);
        EXPECT_EQ(library.SubButtonText(9, 4, kSubButtonTextSize), c.sharedEntry);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(DerivedPlugin, TheSharedPageShowsTheSharedTextsAndTheOneOverride) {
    for (int language : {0, 1}) {
        host.ClearRecords();
        LoadAndStart(language);
        ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
        EXPECT_EQ(Field(19020), language == 0 ? kOverrideChinese : kOverrideEnglish);
        EXPECT_EQ(Field(19026), language == 0 ? "序列号：" : "Serial No.:");
        EXPECT_EQ(Field(19109), language == 0 ? "变送器信息：" : "Transmitter Output");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(DerivedPlugin, TheReplacedEntriesShowThePlugInsOwnPages) {
    struct Case {
        int button, sub, templateId, command;
        std::string caption;
    };
    const Case cases[] = {
        {1, 2, kPollPageTemplate, kPollPageCommand, "替换页一"},
        {2, 1, kRangePageTemplate, kRangePageCommand, "替换页二"},
    };
    LoadAndStart(0);
    for (const Case& c : cases) {
        host.ClearRecords();
        library->setBtnDown(c.button, c.sub);
        EXPECT_EQ(host.Commands(), std::vector<int>{c.command}) << c.button << "." << c.sub;
        const ui::Window page = Page(c.templateId);
        ASSERT_TRUE(page) << c.button << "." << c.sub;
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.Parent(), ui::Window(*hostWindow));
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        EXPECT_EQ(page.Child(kCaptionId).GetText(), c.caption);
        EXPECT_FALSE(PageWindow().IsVisible());   // page 1.1 went
    }
    // Back to the shared page: the replaced ones are hidden.
    library->setBtnDown(1, 1);
    EXPECT_TRUE(PageWindow().IsVisible());
    EXPECT_FALSE(Page(kPollPageTemplate).IsVisible());
    EXPECT_FALSE(Page(kRangePageTemplate).IsVisible());
}

// The generated files, as the fixture folder holds them: complete, UTF-8,
// the shared texts of the menu and the pages, the plug-in's own keys and
// its one override.
TEST(DerivedLanguageFiles, HoldTheSharedTextsAndTheOverride) {
    struct Case {
        fs::path file;
        std::string overrideText, sharedPageText, sharedMenuText, ownText, failureText;
    };
    const fs::path dir = fs::path(DERIVED_FIXTURE_DIR) / "Language";
    const Case cases[] = {
        {dir / "CHINESE" / "DerivedTest_CH.INI", std::string(kOverrideChinese), "单位：", "传感器自动配置", "替换页二",
         "读取仪表数据失败，请检查HART通信连接！"},
        {dir / "ENGLISH" / "DerivedTest_EN.INI", std::string(kOverrideEnglish), "Unit:", "Auto Config",
         "Replacement Two", "Reading the instrument failed. Check the HART connection."},
    };
    for (const Case& c : cases) {
        std::ifstream in(c.file, std::ios::binary);
        ASSERT_TRUE(in) << c.file;
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_TRUE(tvx::ini::IsValidUtf8(bytes.str())) << c.file;
        const std::string section(kOverriddenSection);
        auto value = [&](const std::string& s, const std::string& k) {
            for (const auto& [key, v] : tvx::ini::ReadSection(c.file, s))
                if (key == k) return v;
            return std::string("<missing>");
        };
        EXPECT_EQ(value(section, std::string(kOverriddenKey)), c.overrideText) << c.file;
        EXPECT_EQ(value(section, "IDC_STATIC3"), c.sharedPageText) << c.file;
        EXPECT_EQ(value("FRAME9", "IDC_BUTTON4"), c.sharedMenuText) << c.file;
        EXPECT_EQ(value("IDD_DIALOG2_1", "IDC_STATIC1"), c.ownText) << c.file;
        EXPECT_EQ(value("WARING", "IDW_WARING1"), c.failureText) << c.file;
        // The override replaced the shared key; it did not add a second one.
        EXPECT_EQ(tvx::ini::ReadSection(c.file, section).size(), 13u) << c.file;
    }
}

}  // namespace
}  // namespace derived_fixture::testing
