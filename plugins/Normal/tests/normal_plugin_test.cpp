// Normal.so as the main program sees it, loaded with dlopen by a test main
// program against a simulated instrument that no other plug-in serves: a
// menu of one entry, page 1.1 filled from the universal commands, the
// read-failure box, and its language files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "tvx/ini/ini.h"

namespace normal::testing {
namespace {

namespace fs = std::filesystem;

using plugin_tests::kPluginBoxOnlyButton;
using plugin_tests::kPluginBoxTemplate;
using plugin_tests::kPluginBoxText;
// The captions of page 1.1.
const std::vector<int> kCaptionIds = {19020, 19022, 19023, 19024, 19025, 19026, 19027,
                                      19028, 19029, 19030, 19031, 19108, 19109};

class NormalPlugin : public plugin_tests::LoadedPlugin<> {
protected:
    // An instrument of a maker the device table does not list.
    NormalPlugin() : LoadedPlugin("Normal.so", "generic") {}
};

TEST_F(NormalPlugin, TheMenuIsOneButtonWithOneEntryInBothLanguages) {
    struct Case {
        int language;
        std::string button;
        std::string entry;
    };
    // Captions are padded to 10 columns: four Chinese characters are 8.
    for (const Case& c : {Case{0, "通用仪表  ", "设备信息  "}, Case{1, "Generic Device", "Device Info"}}) {
        LoadAndStart(c.language);
        EXPECT_EQ(library->getListButtonNumber(), 1);
        EXPECT_EQ(library->getSubBtnState(1), 1);
        // Buttons the plug-in does not have come back unchanged.
        for (int other : {0, 2, 9, -1}) EXPECT_EQ(library->getSubBtnState(other), other);

        bool overrun = true;
        EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize, &overrun), c.button);
        EXPECT_FALSE(overrun);
        EXPECT_EQ(library.SubButtonText(1, 1, kSubButtonTextSize, &overrun), c.entry);
        EXPECT_FALSE(overrun);
        // Entries that do not exist have no caption of the file.
        EXPECT_EQ(library.ButtonText(1, kMainButtonTextSize), "Not found");
        EXPECT_EQ(library.SubButtonText(1, 2, kSubButtonTextSize), "Not found");
        EXPECT_EQ(library.SubButtonText(2, 1, kSubButtonTextSize), "Not found");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NormalPlugin, PageOneIsFilledFromTheUniversalCommands) {
    host.State().message = "  TEMPERATURE TRANSMITTER  ";
    LoadAndStart();

    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    const ui::Window page = PageWindow();

    const std::vector<std::pair<int, std::string>> fields = {
        {19007, "  TEMPERATURE TRANSMITTER"},   // trailing blanks gone, leading kept
        {19008, "degC"},   {19009, "600.000"}, {19010, "-200.000"}, {19011, "10.000"},
        {19012, "1234"},   // sensor serial 00 04 D2
        {19013, "degC"},   {19014, "150.000"}, {19015, "-50.000"},  {19016, "1.000"},
        {19017, "线性"},
        {19020, "信息："}, {19026, "序列号："}, {19108, "传感器信息："}, {19109, "量程与输出："},
    };
    for (const auto& [id, text] : fields) EXPECT_EQ(Field(id), text) << id;
    EXPECT_TRUE(ui::Edit(page.Child(19012)).IsReadOnly());
    // A revision far above any of this plug-in's own instruments is no reason to warn.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(NormalPlugin, EveryCaptionOfPageOneComesFromTheLanguageFile) {
    for (int language : {0, 1}) {
        LoadAndStart(language);
        for (int id : kCaptionIds) {
            const std::string text = Field(id);
            EXPECT_FALSE(text.empty()) << id;
            EXPECT_EQ(text.find("Not found"), std::string::npos) << "language " << language << " caption " << id;
        }
        EXPECT_EQ(Field(19020), language == 0 ? "信息：" : "Message:");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NormalPlugin, NoRevisionIsTooNew) {
    host.State().identity.softwareRevision = 255;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(Field(19012), "1234");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(NormalPlugin, AFailedReadShowsOneBoxInTheChosenLanguageAndThePageStays) {
    struct Case {
        int language;
        std::string text;
        std::string caption;
        std::string button;
    };
    const Case cases[] = {
        {0, "读取仪表数据失败，请检查HART通信连接！", "警告", "确定"},
        {1, "Reading the instrument failed. Check the HART connection.", "Warning", "OK"},
    };
    for (const Case& c : cases) {
        host.SetSilent({14});
        host.ClearRecords();
        std::vector<std::string> texts, buttons;
        ui::test::OnModal(kPluginBoxTemplate, [&](ui::Dialog& box) {
            texts.push_back(box.GetItemText(kPluginBoxText));
            buttons.push_back(box.GetItemText(kPluginBoxOnlyButton));
            ui::test::Click(box, kPluginBoxOnlyButton);
        });
        LoadAndStart(c.language);
        EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 14}));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.text);
        EXPECT_EQ(buttons[0], c.button);
        ASSERT_FALSE(ui::test::ModalsShown().empty());
        EXPECT_EQ(ui::test::ModalsShown().back().caption, c.caption);
        ASSERT_TRUE(PageWindow());
        EXPECT_TRUE(PageWindow().IsVisible());
        // What was read before the failure is shown; the rest is still empty.
        EXPECT_EQ(Field(19007), "TEMPERATURE TRANSMITTER");
        EXPECT_EQ(Field(19009), "");
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(NormalPlugin, EntriesOutsideTheMenuDoNothing) {
    LoadAndStart();
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {0, 0}, {9, 4}, {-1, -1}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

// In the sanitizer build the leak check at the end of the process covers
// every cycle.
TEST_F(NormalPlugin, LoadsAndUnloadsCleanly) {
    const std::size_t before = ui::test::TopLevelWindows().size();
    constexpr int kCycles = 50;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        LoadAndStart(cycle % 2);
        ASSERT_TRUE(PageWindow().IsVisible()) << "cycle " << cycle;
        library.ButtonText(0, kMainButtonTextSize);
        library.SubButtonText(1, 1, kSubButtonTextSize);
        library->setBtnDown(1, 1);
        ASSERT_TRUE(EndAndUnload()) << "cycle " << cycle;
        ASSERT_TRUE(hostWindow->Children().empty()) << "cycle " << cycle;
        ASSERT_FALSE(PageWindow()) << "cycle " << cycle;
    }
    EXPECT_EQ(ui::test::TopLevelWindows().size(), before);
    EXPECT_EQ(host.Commands().size(), kCycles * 8u);
}

// The two language files as the program folder ships them: UTF-8, and the same keys in both, none empty.
TEST(NormalLanguageFiles, AreUtf8WithTheSameKeysInBoth) {
    const fs::path dir = NORMAL_LANGUAGE_DIR;
    const fs::path files[] = {dir / "CHINESE" / "Normal_CH.INI", dir / "ENGLISH" / "Normal_EN.INI"};
    std::vector<std::vector<std::string>> keys;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_TRUE(tvx::ini::IsValidUtf8(bytes.str())) << file;
        std::vector<std::string> found;
        for (const std::string& section : tvx::ini::ReadSections(file)) {
            for (const auto& [key, value] : tvx::ini::ReadSection(file, section)) {
                EXPECT_FALSE(value.empty()) << file << " [" << section << "] " << key;
                found.push_back(section + "/" + key);
            }
        }
        EXPECT_FALSE(found.empty()) << file;
        keys.push_back(std::move(found));
    }
    std::sort(keys[0].begin(), keys[0].end());
    std::sort(keys[1].begin(), keys[1].end());
    EXPECT_EQ(keys[0], keys[1]);
}

}  // namespace
}  // namespace normal::testing
