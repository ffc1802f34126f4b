// Page 8.2's enabling by its two counts, in-process with the page harness:
// a temperature count opens the rows' temperatures, sensor outputs and
// acquire buttons; a pressure count adds the pressures of those rows and the
// calibration pressures; without a temperature count nothing opens (the
// six-row form opens the calibration pressures all the same).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"

namespace tvx::pages {
namespace temp_comp_counts_test {
namespace {

using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;
using P = CTempCompDlg;

TempCompOptions Form(bool calPressuresWithoutRows) {
    TempCompOptions o;
    o.calPressuresWithoutRows = calPressuresWithoutRows;
    return o;
}

class TempCompCountsTest : public plugin::testing::PageHarness {
protected:
    explicit TempCompCountsTest(bool calPressuresWithoutRows = false)
        : PageHarness(PageSetup{{8, 2, P::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                                 plugin::HideRule::WhenVisible,
                                 plugin::PageOptions::Of(Form(calPressuresWithoutRows))},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {
        NameSection("IDD_DIALOG8_2_001");
    }
    void SetUp() override {
        ini::testing::ClearReadCache();
        PageHarness::SetUp();
    }
    P& Page8() { return dynamic_cast<P&>(Page()); }
    // The counts as the lists give them (-1: no entry), through the lists'
    // handlers in the order a user reaches them.
    void Counts(int tempSel, int pressureSel) {
        Page().GetCombo(P::kTempCount).SetCurSel(tempSel);
        if (tempSel >= 0) Page8().OnTempCountChange();
        Page().GetCombo(P::kPressureCount).SetCurSel(pressureSel);
        if (pressureSel >= 0) Page8().OnPressureCountChange();
    }
    // The enabled ones of the table's edits and acquire buttons.
    std::set<int> EnabledFields() {
        std::set<int> on;
        for (int id : P::kCalPressure)
            if (Page().Item(id).IsEnabled()) on.insert(id);
        for (int r = 0; r < Page8().RowCount(); ++r) {
            const TempCompRow& row = Page8().TableRow(r);
            for (int id : {row.calTemp, row.sensorOut, row.acquire, row.pressure[0], row.pressure[1], row.pressure[2]})
                if (Page().Item(id).IsEnabled()) on.insert(id);
        }
        return on;
    }
    // What rows 1..t and pressures 1..p open.
    std::set<int> Expected(int t, int p, bool calPressures) {
        std::set<int> on;
        for (int r = 0; r < t; ++r) {
            const TempCompRow& row = Page8().TableRow(r);
            on.insert({row.calTemp, row.sensorOut, row.acquire});
            for (int c = 0; c < p; ++c) on.insert(row.pressure[static_cast<std::size_t>(c)]);
        }
        if (calPressures)
            for (int c = 0; c < p; ++c) on.insert(P::kCalPressure[static_cast<std::size_t>(c)]);
        return on;
    }

private:
    PrivateProgramFolder folder_;   // TrimData.ini of the test's own
};

TEST_F(TempCompCountsTest, TheTwoCountsOpenTheTableAsTheyAreChosen) {
    struct Case {
        const char* what;
        int tempSel, pressureSel;
        int t, p;
        bool calPressures;
    };
    const Case cases[] = {
        {"no count", -1, -1, 0, 0, false},
        {"three temperatures", 1, -1, 3, 0, false},
        {"three temperatures, two pressures", 1, 1, 3, 2, true},
        {"five temperatures, three pressures", 3, 2, 5, 3, true},
        {"a pressure count alone opens nothing", -1, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        Show();
        Counts(c.tempSel, c.pressureSel);
        EXPECT_EQ(EnabledFields(), Expected(c.t, c.p, c.calPressures));
    }
}

TEST_F(TempCompCountsTest, LoweringACountClosesFieldsAndKeepsTheirTexts) {
    Open();
    Show();
    Counts(2, 2);   // four temperatures, three pressures
    const TempCompRow& row4 = Page8().TableRow(3);
    Page().SetItemText(row4.sensorOut, "1234.5");
    Page().SetItemText(P::kCalPressure[2], "100");
    Counts(0, 0);   // two temperatures, one pressure
    EXPECT_EQ(EnabledFields(), Expected(2, 1, true));
    EXPECT_EQ(Page().GetItemText(row4.sensorOut), "1234.5");
    EXPECT_EQ(Page().GetItemText(P::kCalPressure[2]), "100");
}

class SixRowFormCountsTest : public TempCompCountsTest {
protected:
    SixRowFormCountsTest() : TempCompCountsTest(true) {}
};

TEST_F(SixRowFormCountsTest, APressureCountAloneOpensTheCalibrationPressures) {
    Open();
    Show();
    Counts(-1, 1);
    EXPECT_EQ(EnabledFields(), (std::set<int>{P::kCalPressure[0], P::kCalPressure[1]}));
    Counts(0, 1);
    EXPECT_EQ(EnabledFields(), Expected(2, 2, true));
}

}  // namespace
}  // namespace temp_comp_counts_test
}  // namespace tvx::pages
