// Pages 5.1 and 5.2 of Zelvain's profile in-process against the simulated
// Zelvain instrument: they read and write "ZelvainPRINT" of Data.tva only.
#include <gtest/gtest.h>

#include <string>

#include "plugin_tests/report_pages.h"
#include "profile.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/target/target_capacitive_table.h"
#include "tvx/pages/target/target_report_pages.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"

namespace zelvain::testing {
namespace {

using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;

// Runs single report pages inside the test process: this helper looks up a menu entry in the
// plug-in's profile and joins it with the capacitive decoder and unit names into the setup that
// PageHarness opens. Each test first writes the settings with nothing but Yorvant's section, then
// opens and shows the page, so the page meets missing keys of its own. The entry must exist in the
// profile, as the result of Find is dereferenced unchecked.
PageSetup ZelvainEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = zelvain::Profile();
    return {*p.Find(button, sub), p.resourceModules, "Zelvain", "zelvain", 0,
            &tvx::pages::target::CapacitiveDecoder(), &tvx::pages::target::UnitNames()};
}

void ZelvainRange(tvx::sim::InstrumentState& s) {
    s.lowerRange = 0.0f;
    s.upperRange = 800.0f;
    // Both units get the same code, so the measured value and the range are in one unit.
    s.pvUnit = s.rangeUnit = 75;
}

constexpr const char* kYorvantHeader = "[YorvantPRINT]\r\nTitle=电容靶式报告\r\nPrecision=0.5\r\nTitle01=制造单位\r\n";

class ZelvainPrintHeaderTest : public PageHarness {
protected:
    ZelvainPrintHeaderTest() : PageHarness(ZelvainEntry(5, 2)) {}
    plugin_tests::ReportSettings settings{zelvain::kPrintSection};
};

TEST_F(ZelvainPrintHeaderTest, AYorvantSectionReadsZeroUntilTheWriteStoresZelvains) {
    settings.Write(kYorvantHeader);
    Open(ZelvainRange);
    Show();
    EXPECT_EQ(Shown(19017), "0.000") << "the Yorvant section is not read";
    Page().Child(19017).SetText("电容靶式报告");
    ASSERT_TRUE(ui::test::Click(Page(), tvx::pages::CPrintInfoDlg::kWriteButton));
    EXPECT_EQ(settings.Key("Title"), "电容靶式报告");
    // Title holds the same text in both sections, so a write into the wrong one would not show
    // there; Precision still reads 0.5 only if Yorvant's section was not overwritten.
    EXPECT_EQ(settings.Key("Precision", "YorvantPRINT"), "0.5") << "Yorvant's section is left alone";
}

class ZelvainLinearityTest : public PageHarness {
protected:
    ZelvainLinearityTest() : PageHarness(ZelvainEntry(5, 1)) {}
    // Call after Open. The cast to a reference throws std::bad_cast if the open page is of another
    // class.
    tvx::pages::target::CLinearityTestDlg& Test() { return dynamic_cast<tvx::pages::target::CLinearityTestDlg&>(Page()); }
    plugin_tests::ReportSettings settings{zelvain::kPrintSection};
};

TEST_F(ZelvainLinearityTest, AYorvantSectionGivesZeroHeaderLines) {
    settings.Write(kYorvantHeader);
    Open(ZelvainRange);
    Show();
    const auto& lines = Test().LevelLines();
    // A header line joins two values with a full-width colon, and each missing value reads 0.000.
    EXPECT_EQ(lines[0], "0.000：0.000");
    EXPECT_EQ(lines[1], "0.000：0.000");
}

}  // namespace
}  // namespace zelvain::testing
