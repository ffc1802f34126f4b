// A temperature-transmitter plug-in of the program folder (Jorvale.so or
// Lorvane.so) loaded with dlopen by a test main program, answered
// in-process by its simulated instrument, with helpers for its pages'
// windows and the plug-in's message boxes.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device_model.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/test.h"

namespace jorvale::testing {

// The plug-in under test: its model word (the file is word + ".so") and
// its simulated instrument.
struct TemperaturePlugin {
    std::string word;
    std::string model;

    friend void PrintTo(const TemperaturePlugin& p, std::ostream* os) { *os << p.word; }
};
inline const TemperaturePlugin kJorvale{"Jorvale", "jorvale"};
inline const TemperaturePlugin kLorvane{"Lorvane", "lorvane"};
inline std::string PluginName(const ::testing::TestParamInfo<TemperaturePlugin>& info) { return info.param.word; }

// A big-endian float as the requests carry it.
inline tvx::plugin::testing::Bytes FloatBytes(float f) {
    tvx::plugin::testing::Bytes b;
    tvx::sim::wire::PutFloat(b, f);
    return b;
}

// A text of the plug-in's Chinese language file in the build's program folder.
inline std::string ChineseFileText(const std::string& word, const std::string& section, const std::string& key) {
    return tvx::ini::ReadString(plugin_tests::BuildProgramFolder() + "Language/CHINESE/" + word + "_CH.INI", section,
                                key, "<none>", 4096);
}

// The plug-in's own message key "<model>STRING<n>".
inline std::string WarnKey(const std::string& word, int n) { return word + "STRING" + std::to_string(n); }

// What a plug-in box showed.
struct Box {
    std::string text, caption;
};

template <class Base = ui::test::UiTest>
class TemperatureFixture : public plugin_tests::LoadedPlugin<Base> {
protected:
    explicit TemperatureFixture(const TemperaturePlugin& plugin)
        : plugin_tests::LoadedPlugin<Base>(plugin.word + ".so", plugin.model), word(plugin.word) {}

    static ui::Window Page(int dialogId) { return ui::test::FindDialog(dialogId); }
    static std::string Shown(int dialogId, int control) { return Page(dialogId).Child(control).GetText(); }
    static bool Press(int dialogId, int control) { return ui::test::Click(Page(dialogId).Child(control)); }

    std::vector<tvx::plugin::testing::CommandBytes> Sent() const {
        return tvx::plugin::testing::SentWithData(this->host);
    }
    // The next plug-in box is answered with its one button and noted in `boxes`.
    void AnswerBox() {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
            boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText()});
            ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
        });
    }

    std::string word;
    std::vector<Box> boxes;
};

}  // namespace jorvale::testing
