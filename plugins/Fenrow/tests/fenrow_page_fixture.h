// The fixture the page tests of Fenrow.so share: the plug-in loaded against
// the simulated Fenrow instrument with its units in kPa and its sensor
// limits of 2000 and -150 kPa, and the small helpers they type, choose and
// read the pages with.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fenrow/fenrow_commands.h"
#include "ostrel_fixture.h"
#include "tvx/plugin/testing/bytes.h"
#include "ui/app.h"

namespace fenrow::testing {

inline constexpr std::uint8_t kKpa = 12;

using ::tvx::plugin::testing::Cat;

class FenrowPageFixture : public ostrel::testing::OstrelFixture<> {
protected:
    FenrowPageFixture() : OstrelFixture<>("Fenrow.so", "fenrow") {
        host.State().pvUnit = kKpa;
        host.State().rangeUnit = kKpa;
        host.State().sensorUnit = kKpa;
        host.State().sensorUpperLimit = 2000.0f;
        host.State().sensorLowerLimit = -150.0f;
    }
    static void Type(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static int Selected(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    // The boxes of the system shown so far with their captions.
    static std::vector<std::pair<std::string, std::string>> SystemBoxes() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : ui::test::MessageBoxes()) out.emplace_back(b.text, b.caption);
        return out;
    }
    tvx::sim::fenrow::Memory Memory() { return tvx::sim::fenrow::StoredMemory(host.State()); }
    void SetMemory(const tvx::sim::fenrow::Memory& m) { tvx::sim::fenrow::SetMemory(host.State(), m); }
};

}  // namespace fenrow::testing
