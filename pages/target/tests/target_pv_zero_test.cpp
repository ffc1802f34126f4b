// The target-flow room's PV zero page in-process: whether write protection
// disables its button is the entry's option (off in Ulmarin's form, on in
// the form of the capacitive flowmeters).
#include <gtest/gtest.h>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/target/target_pv_zero_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/page_harness.h"

namespace tvx::pages::target {
namespace {

class TargetPvZeroTest : public plugin::testing::PageHarness {
protected:
    TargetPvZeroTest()
        : PageHarness(plugin::testing::PageSetup{
              {4, 2, CZeroTrimDlg::kDialogId, "CZeroTrimDlg", &plugin::MakePage<CZeroTrimDlg>},
              {"target", "level", "pages", "framework"},
              "Ulmarin",
              "ulmarin",
              0,
              &Decoder(),
              &UnitNames()}) {}
};

TEST_F(TargetPvZeroTest, TheButtonFollowsTheProtectionOnlyWhereTheOptionSaysSo) {
    struct Case {
        bool protectsButton;
        std::uint8_t writeProtect;
        bool enabled;
    };
    const Case cases[] = {{false, 1, true}, {true, 1, false}, {true, 0, true}, {false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.protectsButton) + " " + std::to_string(c.writeProtect));
        SetEntryOptions(PvZeroOptions{c.protectsButton});
        Open();
        // What an earlier page read; the zero page reads nothing itself.
        hart::PluginTransport().Record().writeProtect = c.writeProtect;
        plugin::MenuPage& page = Show();
        EXPECT_TRUE(Instrument().Commands().empty());
        EXPECT_EQ(page.Item(CZeroTrimDlg::kZeroButton).IsEnabled(), c.enabled);
    }
}

}  // namespace
}  // namespace tvx::pages::target
