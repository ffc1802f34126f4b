// Page 2.1 in-process against the simulated instrument.
#include <gtest/gtest.h>

#include <vector>

#include "configure_test_support.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::EditCase;
using plugin::testing::PageSetup;
using plugin::testing::ShownCase;
using sim::InstrumentState;
using testing::AnswerFailureBoxes;
using testing::FailureBoxes;

// Drives the range page through its controls and compares the traffic with what the simulated
// instrument recorded. Showing reads with 14, 15 and 128; Update sends 35 for unit, upper and
// lower range together and 49 for the serial, while choosing a unit sends 44 without waiting for
// Update. Open prepares the instrument, Show triggers the reads, and tests that check the commands
// of one action clear the records in between. Refusals, silence and expected boxes have to be set
// before the step that meets them.
constexpr int kSerial = 19007;
constexpr int kUpperRange = 19009;
constexpr int kLowerRange = 19010;
constexpr int kUnit = 19019;
constexpr int kUpdate = 19001;
constexpr int kRead = 19000;

using plugin::testing::Range35;

// Both fixtures build their page here; the default leaves the page options empty, and the
// short-list fixture passes its own unit list.
PageSetup RangeSetup(plugin::PageOptions options = {}) {
    return PageSetup{{2, 1, CRangeSetupDlg::kDialogId, "CRangeSetupDlg", &plugin::MakePage<CRangeSetupDlg>,
                      plugin::HideRule::ByPlacing, std::move(options)},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

class RangeSetupPageTest : public plugin::testing::PageHarness {
protected:
    RangeSetupPageTest() : PageHarness(RangeSetup()) {}
    // The cast to a reference throws when the harness holds another page class, so a wrong setup
    // fails at once.
    CRangeSetupDlg& Range() { return dynamic_cast<CRangeSetupDlg&>(Page()); }
    int Selected() { return Page().GetCombo(kUnit).GetCurSel(); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
};

// Unit 33 has no entry in the page's list, which is how the tests reach the state without a
// selection.
const auto kUnit33 = [](InstrumentState& s) {
    s.rangeUnit = 33;
    s.pvUnit = 33;
};

TEST_F(RangeSetupPageTest, ShowsSensorAndRange) {
    // The serial is three bytes, 0x00 0x01 0x02, so 1 * 256 + 2 gives 258. At three decimals
    // -0.0004 rounds to a zero that still has its sign: the lower limit drops the sign, the upper
    // limit keeps it.
    const ShownCase cases[] = {
        {"serial, first byte most significant", [](InstrumentState& s) { s.sensorSerial = 0x000102; }, kSerial, "258"},
        {"upper range", {}, kUpperRange, "100.000"},
        {"lower range", {}, kLowerRange, "0.000"},
        {"sensor unit", {}, 19011, "kPa"},
        {"sensor upper limit", {}, 19008, "250.000"},
        {"min span", {}, 19013, "2.500"},
        {"a rounded negative zero lower limit", [](InstrumentState& s) { s.sensorLowerLimit = -0.0004f; }, 19012,
         "0.000"},
        {"a rounded negative zero upper limit", [](InstrumentState& s) { s.sensorUpperLimit = -0.0004f; }, 19008,
         "-0.000"},
    };
    ExpectShown(cases);
}

TEST_F(RangeSetupPageTest, TheUnitListFollowsTheEntrysUnitsAndTheInstrument) {
    Open();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14, 15, 128}));
    // Positions run from 0 to 23: code 253 is the last one, code 32 sits at 22, and kPa, code 12,
    // at 11.
    EXPECT_EQ(Page().GetCombo(kUnit).GetCount(), 24);
    EXPECT_EQ(Selected(), 11) << "kPa";
    EXPECT_EQ(Range().UnitToIndex(253), 23);
    EXPECT_EQ(Range().IndexToUnit(22), 32);
    EXPECT_EQ(Range().IndexToUnit(30), 30) << "a position past the list passes unchanged";
    Open(kUnit33);
    Show();
    EXPECT_EQ(Selected(), -1);
}

TEST_F(RangeSetupPageTest, UpdateWritesTheChangedGroups) {
    // Groups are compared as text, so "100" over "100.000" is sent although the number is the
    // same. A changed range goes out whole, with untouched values taken from the read. The serial
    // is split into bytes: 66051 = 1 * 65536 + 2 * 256 + 3 gives {1, 2, 3}.
    const EditCase cases[] = {
        {"\"258\" over another serial: 49 alone", {}, {{kSerial, "258"}}, {{49, {0, 1, 2}}}},
        {"range and serial: 35 then 49",
         {},
         {{kSerial, "66051"}, {kUpperRange, "50"}, {kLowerRange, "-5"}},
         {{35, Range35(12, 50.0f, -5.0f)}, {49, {1, 2, 3}}}},
        {"\"100\" over \"100.000\" is a change", {}, {{kUpperRange, "100"}}, {{35, Range35(12, 100.0f, 0.0f)}}},
        {"nothing changed", {}, {}, {}},
    };
    ExpectSent(cases);
}

TEST_F(RangeSetupPageTest, AFailedReadOfTheRangeWritesItOnlyWhenEveryValueIsTyped) {
    // Before, a failed 15 left upper, lower and unit as the empty record
    // held them, and one typed upper range sent 35 with unit 0 and lower 0.
    const plugin::testing::FailedReadCase cases[] = {
        {"15 silent, the upper range typed: refused", {15}, {{kUpperRange, "200"}}, {}},
        {"15 silent after a good show: refused, the earlier read taken back",
         {15}, {{kUpperRange, "200"}}, {}, {}, true},
        {"14 silent: the sequence stops before 15, refused", {14}, {{kUpperRange, "200"}}, {}},
        {"128 silent after 14 and 15 answered: the range was read and goes with its unit",
         {128},
         {{kUpperRange, "200"}},
         {{35, Range35(12, 200.0f, 0.0f)}}},
        {"15 silent, only the serial typed: its own group goes", {15}, {{kSerial, "258"}}, {{49, {0, 1, 2}}}},
    };
    // Command 35 needs three values, so one typed limit suffices only when 15 has supplied the
    // other two. Command 49 carries the serial alone and does not depend on 15.
    ExpectSentAfterFailedRead(cases);
}

TEST_F(RangeSetupPageTest, AFailedReadShowsTheRangeEmpty) {
    Open();
    Instrument().SetSilent({15});
    // The failed read raises this box during Show, so its answer must be registered first.
    ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    Show();
    EXPECT_EQ(Shown(kUpperRange), "");
    EXPECT_EQ(Shown(kLowerRange), "");
    EXPECT_EQ(Selected(), -1);
    // 14 answered before 15 failed: the sensor values stand.
    EXPECT_EQ(Shown(19008), "250.000");
}

TEST_F(RangeSetupPageTest, ProgressCountsTheRangeGroupAndTheSerial) {
    Open();
    Show();
    Instrument().ClearRecords();
    Apply({kSerial, "258"});
    PressUpdate();
    Apply({kUpperRange, "60"});
    Apply({kSerial, "259"});
    PressUpdate();
    // One entry per update: the serial alone makes one step, then range and serial make two. The
    // range counts as one step although it carries three values.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1, 2}));
}

TEST_F(RangeSetupPageTest, WithoutASelectionTheRangeGoesOutInTheInstrumentsUnit) {
    Open(kUnit33);
    Show();
    Instrument().ClearRecords();
    ui::test::ClearScripts();
    Apply({kUpperRange, "50"});
    PressUpdate();
    // An assertion that stops the test, because the next line indexes the first request and would
    // run past an empty list.
    ASSERT_EQ(Instrument().Commands(), (std::vector<int>{35}));
    // With nothing selected the unit comes from the read, 33, and the untouched lower range goes
    // along as 0.
    EXPECT_EQ(Instrument().Requests()[0], Range35(33, 50.0f, 0.0f));
}

TEST_F(RangeSetupPageTest, BothWritesRefusedShowOneBox) {
    Open();
    Instrument().Model().refusals.refuse(35, sim::rc::kInvalidSelection);
    Instrument().Model().refusals.refuse(49, sim::rc::kInvalidSelection);
    Show();
    ui::test::ClearScripts();
    // Two writes fail but one box is expected, so the page must gather the failures of an update
    // into a single report.
    AnswerFailureBoxes(1);
    Apply({kUpperRange, "50"});
    Apply({kSerial, "258"});
    PressUpdate();
    EXPECT_EQ(FailureBoxes(), 1u);
    EXPECT_EQ(Page().GetItemText(kUpperRange), "100.000") << "the fill shows the instrument's values";
}

TEST_F(RangeSetupPageTest, UnreasonableEntriesAreRefusedAndNothingIsSent) {
    struct Case {
        int control;
        const char* text;
    };
    // An empty field and a lone "-" are not numbers. 16777216 is 2^24, one more than three bytes
    // can hold, and 1.5 is not a whole serial.
    for (const Case c : {Case{kUpperRange, ""}, Case{kLowerRange, "-"}, Case{kSerial, ""}, Case{kSerial, "16777216"},
                         Case{kSerial, "1.5"}}) {
        Open();
        Show();
        Instrument().ClearRecords();
        ui::test::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonableValueText);
        Apply({c.control, c.text});
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty()) << c.text;
        // The refused text stays in the field, so the user can correct it instead of typing it
        // again.
        EXPECT_EQ(Page().GetItemText(c.control), c.text);
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.text;
    }
}

TEST_F(RangeSetupPageTest, ChoosingAUnitWritesItAtOnce) {
    Open();
    Show();
    Instrument().ClearRecords();
    Apply({kUnit, "", 6});   // bar
    // The write comes first, then both reads, so the fields are filled from the instrument's
    // values in the new unit. The three commands are the three progress steps checked below.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{44, 15, 14}));
    // Position 6 in the list stands for unit code 7; the position itself is not what goes out.
    EXPECT_EQ(Instrument().Requests()[0], (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selected(), 6);
    EXPECT_EQ(Instrument().State().rangeUnit, 7);
}

TEST_F(RangeSetupPageTest, ARefusedUnitStillReadsBackAndSnapsBack) {
    Open();
    Instrument().Model().refusals.refuse(44, sim::rc::kInvalidSelection);
    Show();
    Instrument().ClearRecords();
    ui::test::ClearScripts();
    ui::test::ExpectMessageBox(ui::kIdOk, CRangeSetupDlg::kUnitChangeFailedText);
    Apply({kUnit, "", 6});
    // The reads follow even after the refusal; they are what brings the selection back from 6 to
    // 11.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{44, 15, 14}));
    EXPECT_EQ(Selected(), 11) << "the unit the instrument reports";
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(RangeSetupPageTest, WriteProtectionLeavesOnlyTheReadButton) {
    Open([](InstrumentState& s) { s.writeProtect = 1; });
    Show();
    // Update is locked together with the fields, so no write can start from this page; reading
    // stays possible.
    for (int id : {kSerial, kUpperRange, kLowerRange, kUnit, kUpdate}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kRead));
}

// A plug-in whose instruments lack a unit gives the page a shorter list.
class ShortUnitListTest : public plugin::testing::PageHarness {
protected:
    ShortUnitListTest()
        : PageHarness(RangeSetup(plugin::PageOptions::Of(
              RangeUnitOptions{RangeUnitOptions::StandardRangeUnitsWithout(32)}))) {}
};

TEST_F(ShortUnitListTest, TwentyThreeUnitsWithoutDegreesCelsius) {
    Open();
    Show();
    auto& page = dynamic_cast<CRangeSetupDlg&>(Page());
    EXPECT_EQ(Page().GetCombo(kUnit).GetCount(), 23);
    EXPECT_EQ(page.UnitToIndex(32), -1);
    // Without code 32 the last entry moves up from position 23 to 22, so positions must be
    // translated through the page's own list.
    EXPECT_EQ(page.IndexToUnit(22), 253);
}

}  // namespace
}  // namespace tvx::pages
