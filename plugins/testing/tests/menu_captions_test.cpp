// Every plug-in's menu as the main program reads it, one row a plug-in: its
// buttons and the entry count of each, each button's and each entry's
// caption in both languages (from its language file, none a "Not found" or
// "Not Found" text, none past the main program's buffer, no box shown), a
// button outside the menu answered with its own number, and where the row
// names it the caption past the menu.
// The offline plug-in starts as on the main program's open-file road, its
// file's path handed over before its page shows.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_api.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/plugin/testing/model_host.h"
#include "ui/test.h"

namespace plugin_tests {
namespace menu_captions_test {
namespace {

struct Menu {
    std::string word;           // the plug-in's file stem
    std::string model;          // the simulated instrument that answers it
    std::vector<int> entries;   // the entry count of each button, in order
    // The caption of the button past the last and of the entry past each
    // button's last; none: not looked at.
    std::optional<std::string> past = std::nullopt;
    // Started on the open-file road (GetSaveFilePath before the page shows).
    bool offline = false;
};

void PrintTo(const Menu& m, std::ostream* os) { *os << m.word; }

const std::vector<Menu> kMenus = {
    {"Ambrel", "ambrel", {4, 4, 1, 2, 2, 2, 2, 1, 1}},
    {"Brevant", "brevant", {4, 3, 1, 3, 2, 3, 2, 1, 1}},
    {"Corvel", "corvel", {4, 3, 1, 4, 2, 3, 2, 1, 1}},
    {"Dalvine", "dalvine", {4, 3, 1, 3, 2, 3, 3, 1, 1}},
    {"Elvaro", "elvaro", {4, 3, 1, 4, 2, 3, 2, 2, 1}},
    {"Fenrow", "fenrow", {4, 4, 1, 3, 2, 2, 2, 3, 1}},
    {"Galvent", "galvent", {4, 3, 2, 1, 2, 3, 2, 2, 1}},
    {"Hostrane", "hostrane", {4, 3, 1, 1, 2, 3, 2, 1, 1}},
    {"Ilvarin", "ilvarin", {4, 3, 2, 1, 2, 3, 2, 2, 1}},
    {"Jorvale", "jorvale", {4, 3, 1, 1, 2, 2, 2, 1, 2}, "Not found "},
    {"Kalvent", "kalvent", {4, 3, 1, 3, 2, 2, 2, 1}},
    {"Kestrin_RP", "kestrin", {4, 4, 1, 4, 2, 3, 2, 3, 4}},
    {"Lorvane", "lorvane", {4, 3, 1, 1, 2, 1, 2, 2}, "Not found "},
    {"Lumvar", "lumvar", {4, 4, 1, 4, 2, 3, 2, 3, 4}},
    {"Mervale", "mervale", {4, 4, 1, 2}, "Not found "},
    {"Morvane", "morvane", {4, 4, 1, 4, 2, 3, 2, 3, 2}},
    {"Morvane_RP", "morvane_rp", {4, 4, 1, 4, 2, 3, 2, 3, 2}},
    {"Nalbet", "nalbet", {4, 4, 1, 4, 2, 3, 3, 1, 3}},
    {"Normal", "generic", {1}},
    {"Norvel", "norvel", {4, 4, 1, 2}, "Not found "},
    {"Ostrel", "ostrel", {4, 4, 1, 4, 2, 3, 2, 3, 2}},
    {"Quellan", "quellan", {3, 3, 1, 4, 1, 2, 3, 1, 3}},
    {"Rostiv", "rostiv", {3, 3, 1, 3, 1, 2, 2, 1, 1}},
    {"Sarnive", "kestrin", {1}, "", true},
    {"Savrent", "savrent", {4, 4, 1, 4, 2, 3, 2, 3, 2}},
    {"Tolvane", "tolvane", {4, 4, 1, 4, 2, 3, 2, 3, 2}},
    {"Ulmarin", "ulmarin", {4, 3, 1, 3, 2, 3, 2, 1, 3}},
    {"Vostrel", "vostrel", {4, 4, 1, 4, 2, 3, 3, 1, 2}},
    {"Wendrik", "wendrik", {4, 4, 1, 2, 2, 3, 2, 1, 1}},
    {"Xarvel", "xarvel", {4, 4, 1, 2, 2, 3, 2, 1, 1}},
    {"Yorvant", "yorvant", {4, 3, 1, 3, 2, 3, 3, 1, 2}},
    {"Zelvain", "zelvain", {4, 3, 1, 3, 2, 3, 3, 1, 2}},
};

class PluginMenu : public LoadedPlugin<>, public ::testing::WithParamInterface<Menu> {
protected:
    PluginMenu() : LoadedPlugin(GetParam().word + ".so", GetParam().model) {}

    // The main program's start of the row's plug-in; the offline plug-in is
    // handed a file that is not there, which its page reports.
    void Start(int language) {
        if (!GetParam().offline) {
            LoadAndStart(language);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_TRUE(library->getSaveFilePath);
        const tvx::hart::HartCallbacks cb = tvx::plugin::testing::ModelHost::Callbacks();
        library->getHartHandle(cb.sendHartCommand, cb.getHartResponse, cb.setHartRequest, cb.getPollingAddress,
                               cb.setProgressSteps);
        library->getMainDlgPoint(hostWindow->Token());
        if (library->getLanguage) library->getLanguage(language);
        library->getSaveFilePath("no_such_folder/user.tva");
        ui::test::ExpectMessageBox(ui::kIdOk, "找不到配置文件");
        library->setBtnDown(1, 1);
    }
};

TEST_P(PluginMenu, EveryButtonAndEntryHasItsCaptionInBothLanguages) {
    const Menu& m = GetParam();
    const int buttons = static_cast<int>(m.entries.size());
    for (int language : {0, 1}) {
        SCOPED_TRACE("language " + std::to_string(language));
        ASSERT_NO_FATAL_FAILURE(Start(language));
        ASSERT_EQ(library->getListButtonNumber(), buttons);
        for (int b = 1; b <= buttons; ++b) {
            ASSERT_EQ(library->getSubBtnState(b), m.entries[b - 1]) << b;
            bool overrun = true;
            EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize, &overrun).find("Not"), std::string::npos) << b;
            EXPECT_FALSE(overrun) << b;
            for (int s = 1; s <= m.entries[b - 1]; ++s) {
                overrun = true;
                EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize, &overrun).find("Not"), std::string::npos)
                    << b << "." << s;
                EXPECT_FALSE(overrun) << b << "." << s;
            }
        }
        if (!m.offline) {
            EXPECT_TRUE(ui::test::MessageBoxes().empty());
        }
        for (int other : {0, buttons + 1, 12, -1, 255}) EXPECT_EQ(library->getSubBtnState(other), other) << other;
        if (m.past) {
            EXPECT_EQ(library.ButtonText(buttons, kMainButtonTextSize), *m.past);
            for (int b = 1; b <= buttons; ++b)
                EXPECT_EQ(library.SubButtonText(b, m.entries[b - 1] + 1, kSubButtonTextSize), *m.past) << b;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(Plugin, PluginMenu, ::testing::ValuesIn(kMenus),
                         [](const ::testing::TestParamInfo<Menu>& info) { return info.param.word; });

}  // namespace
}  // namespace menu_captions_test
}  // namespace plugin_tests
