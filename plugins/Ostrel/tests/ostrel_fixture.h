// Ostrel.so (or another plug-in of its frame) loaded with dlopen by a test
// main program, answered in-process by the simulated instrument, with
// helpers for its pages' windows and the plug-in's message boxes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/test.h"

namespace ostrel::testing {

using Bytes = std::vector<std::uint8_t>;
using tvx::plugin::testing::CommandBytes;

// The buttons of the plug-in's box: go on (left) and exit (right).
inline constexpr int kBoxLeft = 19000, kBoxRight = 19002;
inline constexpr const char* kReadFailure = "读取仪表数据失败";

// What a plug-in box showed.
struct Box {
    std::string text, caption;
    int buttons = 0;   // 1: the one middle button; 2: go on and exit
};

using ::tvx::plugin::testing::FloatBytes;

template <class Base = ui::test::UiTest>
class OstrelFixture : public plugin_tests::LoadedPlugin<Base> {
protected:
    // The simulated instrument's software revision is above 16, which page
    // 1.1 warns about; the tests start at the limit unless they say otherwise.
    // Another plug-in of the frame: its file and simulated instrument.
    explicit OstrelFixture(std::string file = "Ostrel.so", const std::string& model = "ostrel")
        : plugin_tests::LoadedPlugin<Base>(std::move(file), model) {
        this->host.State().identity.softwareRevision = 0x10;
    }

    static ui::Window Page(int dialogId) { return ui::test::FindDialog(dialogId); }
    static bool Enabled(int dialogId, int control) { return Page(dialogId).Child(control).IsEnabled(); }
    static std::string Shown(int dialogId, int control) { return Page(dialogId).Child(control).GetText(); }
    static bool Press(int dialogId, int control) { return ui::test::Click(Page(dialogId).Child(control)); }

    // Loads, starts and shows entry `button`.`sub`; what was sent before the
    // show is forgotten, the show's own commands too unless `keepShow`.
    ui::Window Show(int button, int sub, int dialogId, bool keepShow = false) {
        this->LoadAndStart();
        if (this->HasFatalFailure()) return {};
        this->host.ClearRecords();
        this->library->setBtnDown(button, sub);
        if (!keepShow) this->host.ClearRecords();
        return Page(dialogId);
    }
    std::vector<CommandBytes> Sent() const { return tvx::plugin::testing::SentWithData(this->host); }
    std::size_t Count(int command) const {
        const std::vector<int> c = this->host.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // The next plug-in box is answered with `button` and noted in `boxes`.
    void AnswerBox(int button = plugin_tests::kPluginBoxOnlyButton) {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText(),
                             box.Item(kBoxLeft).IsVisible() ? 2 : 1});
            ui::test::Click(box, button);
        });
    }

    std::vector<Box> boxes;
};

}  // namespace ostrel::testing
