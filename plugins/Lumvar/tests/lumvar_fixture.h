// Lumvar.so loaded with dlopen by a test main program, answered in-process by
// the simulated Lumvar instrument, with helpers for its pages' windows.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "tvx/plugin/testing/bytes.h"
#include "ui/test.h"

namespace lumvar::testing {

using ::tvx::plugin::testing::FloatBytes;

template <class Base = ui::test::UiTest>
class LumvarFixture : public plugin_tests::LoadedPlugin<Base> {
protected:
    LumvarFixture() : plugin_tests::LoadedPlugin<Base>("Lumvar.so", "lumvar") {}

    // The instrument's four display bytes (commands 164 and 165).
    void SetDisplayBytes(std::vector<std::uint8_t> bytes) { this->host.State().custom["display"] = std::move(bytes); }
    std::vector<std::uint8_t> DisplayBytes() { return this->host.State().custom["display"]; }

    static ui::Window Page(int dialogId) { return ui::test::FindDialog(dialogId); }
    static int Selection(int dialogId, int control) { return ui::ComboBox(Page(dialogId).Child(control)).GetCurSel(); }
    static bool Enabled(int dialogId, int control) { return Page(dialogId).Child(control).IsEnabled(); }

    // The next `count` failure boxes of the plug-in are answered and counted
    // (a further one fails the test).
    void AnswerFailureBoxes(int count) {
        for (int i = 0; i < count; ++i)
            ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
                ++failureBoxes;
                ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
            });
    }
    int failureBoxes = 0;
};

}  // namespace lumvar::testing
