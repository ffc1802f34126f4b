// The calibrate pages in-process with the page harness: what stands in a
// page's options (the wording of 4.2's empty-value refusal) and the zero
// trim of 4.3 that its template keeps hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kpa_block.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/sensor_trim_dlg.h"
#include "tvx/pages/zero_bias_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::PageSetup;
using Bytes = std::vector<std::uint8_t>;

using calibrate_tests::Store;

// Here the options are part of the page's entry itself, handed over through PageSetup, instead of
// being set later by SetEntryOptions.
class SensorTrimWording : public plugin::testing::PageHarness {
protected:
    SensorTrimWording()
        : PageHarness(PageSetup{{4, 2, CSensorTrimDlg::kDialogId, "CSensorTrimDlg", &plugin::MakePage<CSensorTrimDlg>,
                                 plugin::HideRule::ByPlacing,
                                 plugin::PageOptions::Of(SensorTrimOptions{"数据不合理 ! ! !"})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
};

// A point is selected but no value is typed. Sending then shows the entry's wording, and the
// refusal comes before any command goes out.
TEST_F(SensorTrimWording, TheEmptyValueRefusalIsWordedByTheEntry) {
    Open();
    Show();
    Instrument().ClearRecords();
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(CSensorTrimDlg::kPoint), 0));
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(ui::test::Click(Page(), CSensorTrimDlg::kSendButton));
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "数据不合理 ! ! !");
    EXPECT_TRUE(Instrument().Commands().empty());
}

// Places the zero and bias page as entry 4.3. The tests call its zero trim handlers directly,
// because hidden controls offer nothing to click.
class HiddenZeroTrim : public plugin::testing::PageHarness {
protected:
    HiddenZeroTrim()
        : PageHarness(PageSetup{{4, 3, CZeroBiasDlg::kDialogId, "CZeroBiasDlg", &plugin::MakePage<CZeroBiasDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    CZeroBiasDlg& Zero() { return dynamic_cast<CZeroBiasDlg&>(Page()); }
};

// Bit 0x20 alone in block 0 gives the calibrated text. The PV unit is left at the simulator's
// default, in which 0.75 kPa shows unconverted with three decimals.
TEST_F(HiddenZeroTrim, ReadShowsTheStateAndTheValueOfBlockNine) {
    Open([](sim::InstrumentState& s) {
        Store(s, 0, 0x20);
        Store(s, 9, 0, 0.75f);
    });
    Show();
    Zero().OnReadZeroTrim();
    EXPECT_EQ(Shown(CZeroBiasDlg::kZeroState), "已校准");
    EXPECT_EQ(Shown(CZeroBiasDlg::kZeroValue), "0.750");
}

// The read comes first because it fills the field with the value a later download is compared
// with; an unchanged field sends nothing.
TEST_F(HiddenZeroTrim, DownloadWritesTheValueMarksItAndCloses) {
    Open([](sim::InstrumentState& s) { Store(s, 0, 0x04); });
    Show();
    Zero().OnReadZeroTrim();
    // Unchanged: nothing.
    Instrument().ClearRecords();
    Zero().OnDownloadZeroTrim();
    EXPECT_TRUE(Instrument().Commands().empty());
    Page().SetItemText(CZeroBiasDlg::kZeroValue, "0.5");
    Zero().OnDownloadZeroTrim();
    // In order: block 9 written, block 0 read and written back, blocks 254 and 255 written, then
    // two reads that refresh the page. That refresh is why the typed 0.5 ends up shown as 0.500.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201, 202, 201, 201, 201, 202, 202}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{6}));
    const auto requests = Instrument().Requests();
    ASSERT_EQ(requests.size(), 7u);
    // Requests 0 to 2 carry the value and the mark, so the closing writes are at 3 and 4.
    EXPECT_EQ(requests[3][2], 254);
    EXPECT_EQ(requests[4][2], 255);
    // The earlier state survives the marking: 0x04 | 0x20 = 0x24.
    EXPECT_EQ(sim::pressure::StoredCalBlock(Instrument().State(), 0).param1, 0x24);
    EXPECT_FLOAT_EQ(sim::pressure::StoredCalBlock(Instrument().State(), 9).pairs[0].value, 0.5f);
    EXPECT_EQ(Shown(CZeroBiasDlg::kZeroValue), "0.500");
}

// Each case has one thing wrong: 0.5 is a valid number in the special unit 253, and abc is no
// number in the ordinary unit 12. Each must bring its own box and send nothing.
TEST_F(HiddenZeroTrim, DownloadRefusesTheSpecialUnitAndATextThatIsNotANumber) {
    struct Case {
        std::uint8_t unit;
        const char* typed;
        const char* box;
    };
    const Case cases[] = {{253, "0.5", CZeroBiasDlg::kSpecialUnitText}, {12, "abc", CZeroBiasDlg::kUnreasonableText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open([&c](sim::InstrumentState& s) { s.pvUnit = c.unit; });
        Show();
        Instrument().ClearRecords();
        Page().SetItemText(CZeroBiasDlg::kZeroValue, c.typed);
        ui::test::ExpectMessageBox(ui::kIdOk, c.box);
        Zero().OnDownloadZeroTrim();
        EXPECT_TRUE(Instrument().Commands().empty());
    }
}

}  // namespace
}  // namespace tvx::pages
