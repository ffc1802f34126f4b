// Morvane.so loaded with dlopen by a test main program, answered in-process
// by the simulated Morvane instrument, with helpers for its pages' windows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "ui/test.h"

namespace morvane::testing {

template <class Base = ui::test::UiTest>
class MorvaneFixture : public plugin_tests::LoadedPlugin<Base> {
protected:
    MorvaneFixture() : plugin_tests::LoadedPlugin<Base>("Morvane.so", "morvane") {}

    static ui::Window Page(int dialogId) { return ui::test::FindDialog(dialogId); }
    static int Selection(int dialogId, int control) { return ui::ComboBox(Page(dialogId).Child(control)).GetCurSel(); }
    static bool Enabled(int dialogId, int control) { return Page(dialogId).Child(control).IsEnabled(); }
    std::size_t Count(int command) const {
        const std::vector<int> c = this->host.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
};

}  // namespace morvane::testing
