// Page 2.3 in-process against the simulated instrument.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "configure_test_support.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/damping_dlg.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::EditCase;
using plugin::testing::PageSetup;
using plugin::testing::Sent;
using plugin::testing::ShownCase;
using sim::InstrumentState;
using testing::AnswerFailureBoxes;
using testing::FailureBoxes;

constexpr int kDamping = 19007;
constexpr int kTransfer = 19018;
constexpr int kWrite = 19001;

using plugin::testing::FloatBytes;

class DampingPageTest : public plugin::testing::PageHarness {
protected:
    // No page options are given, so the page runs on its defaults, under which a refused 8046
    // stays quiet.
    DampingPageTest()
        : PageHarness(PageSetup{{2, 3, CDampingDlg::kDialogId, "CDampingDlg", &plugin::MakePage<CDampingDlg>},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
};

TEST_F(DampingPageTest, ShowsDampingAndTransferFunction) {
    const ShownCase cases[] = {
        {"damping, three decimals", [](InstrumentState& s) { s.damping = 2.0f; }, kDamping, "2.000"},
        {"linear", [](InstrumentState& s) { s.transferFunction = 0; }, kTransfer, "0"},
        {"square root", [](InstrumentState& s) { s.transferFunction = 1; }, kTransfer, "1"},
        {"another code: no selection", [](InstrumentState& s) { s.transferFunction = 2; }, kTransfer, "-1"},
        {"caption from the section", {}, 19020, "阻尼时间(秒)："},
    };
    // The list is compared by its selected position written as text, so one table serves both
    // controls and "-1" stands for no selection.
    for (const ShownCase& c : cases) {
        Open(c.instrument);
        Show();
        if (c.control == kTransfer)
            EXPECT_EQ(std::to_string(Page().GetCombo(kTransfer).GetCurSel()), c.text) << c.what;
        else
            EXPECT_EQ(Shown(c.control), c.text) << c.what;
    }
}

TEST_F(DampingPageTest, WritesTheChangedValuesTransferFunctionFirst) {
    // Starts from a known 2.0, which the page shows as "2.000", so each edit is measured against
    // that text.
    const auto two = [](InstrumentState& s) { s.damping = 2.0f; };
    // A change is judged by the text, so "2" over "2.000" is sent although the value is the same.
    // With code 2 the list has no selection, and as the user leaves it alone no 47 goes out to
    // overwrite that code.
    const EditCase cases[] = {
        {"transfer function alone", two, {{kTransfer, "", 1}}, {{47, {1}}}},
        {"both: 47 then 34", two, {{kDamping, "0.5"}, {kTransfer, "", 1}}, {{47, {1}}, {34, FloatBytes(0.5f)}}},
        {"\"2\" over \"2.000\" is a change", two, {{kDamping, "2"}}, {{34, FloatBytes(2.0f)}}},
        {"damping alone on code 2 leaves the function",
         [](InstrumentState& s) { s.transferFunction = 2; }, {{kDamping, "1.5"}}, {{34, FloatBytes(1.5f)}}},
        {"nothing changed", two, {}, {}},
    };
    ExpectSent(cases);
}

// The step count is the number of values changed, not of values on the page: 1 for the transfer
// function alone, 2 with the damping.
TEST_F(DampingPageTest, ProgressCoversTheChangedGroups) {
    struct Case {
        std::vector<plugin::testing::Edit> edits;
        std::vector<int> progress;
    };
    const Case cases[] = {{{{kTransfer, "", 1}}, {1}}, {{{kTransfer, "", 1}, {kDamping, "3"}}, {2}}};
    for (const Case& c : cases) {
        Open();
        Show();
        Instrument().ClearRecords();
        for (const auto& e : c.edits) Apply(e);
        PressUpdate();
        EXPECT_EQ(Instrument().ProgressSteps(), c.progress);
    }
}

TEST_F(DampingPageTest, EmptyOrNonNumericDampingIsRefusedAndNothingIsSent) {
    for (const char* text : {"", "abc", "1.5x"}) {
        Open();
        Show();
        Instrument().ClearRecords();
        // Clears what an earlier text left queued, so that ScriptsDone below speaks for this
        // text's box alone.
        ui::test::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonableValueText);
        // A valid change goes along with the bad damping. The transfer function would be sent
        // first, so an empty command list shows that the damping is checked before anything is
        // sent.
        Apply({kTransfer, "", 1});
        Apply({kDamping, text});
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty()) << text;
        EXPECT_EQ(Page().GetItemText(kDamping), text) << "the entry stays as typed";
        EXPECT_TRUE(ui::test::ScriptsDone()) << text;
    }
}

// 34 is refused in each case. The quiet value is matched as a number, so "8046" and "8046.000"
// both pass without a box, while 8045 brings one up.
TEST_F(DampingPageTest, ARefusedQuietValueShowsNoBoxAnyOtherOne) {
    struct Case {
        const char* text;
        std::size_t boxes;
    };
    for (const Case c : {Case{"8046", 0}, Case{"8046.000", 0}, Case{"8045", 1}}) {
        Open();
        Instrument().Model().refusals.refuse(34, sim::rc::kInvalidSelection);
        Show();
        ui::test::ClearScripts();
        // With a count of 0 no answer is queued, so a box that appears against expectation fails
        // the test.
        AnswerFailureBoxes(c.boxes);
        Apply({kDamping, c.text});
        PressUpdate();
        EXPECT_EQ(FailureBoxes(), c.boxes) << c.text;
    }
}

// A plug-in whose entry names no quiet value reports every refusal.
class DampingWithoutQuietValueTest : public plugin::testing::PageHarness {
protected:
    // The first member of DampingOptions is the quiet value; std::nullopt switches it off, where
    // leaving out the options would keep the default.
    DampingWithoutQuietValueTest()
        : PageHarness(PageSetup{{2, 3, CDampingDlg::kDialogId, "CDampingDlg", &plugin::MakePage<CDampingDlg>,
                                 plugin::HideRule::ByPlacing, plugin::PageOptions::Of(DampingOptions{std::nullopt})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
};

// The same entry and refusal as in the quiet case above, but here the box must appear once.
TEST_F(DampingWithoutQuietValueTest, ARefused8046ShowsTheBox) {
    Open();
    Instrument().Model().refusals.refuse(34, sim::rc::kInvalidSelection);
    Show();
    ui::test::ClearScripts();
    AnswerFailureBoxes(1);
    Apply({kDamping, "8046"});
    PressUpdate();
    EXPECT_EQ(FailureBoxes(), 1u);
}

TEST_F(DampingPageTest, WriteProtectionDisablesTheEntriesButNotTheWriteButton) {
    Open([](InstrumentState& s) { s.writeProtect = 1; });
    Show();
    EXPECT_FALSE(Enabled(kDamping));
    EXPECT_FALSE(Enabled(kTransfer));
    EXPECT_TRUE(Enabled(kWrite));
    // Opened again without protection, to show that the entries were disabled by the write
    // protection and not by the template.
    Open();
    Show();
    EXPECT_TRUE(Enabled(kDamping));
    EXPECT_TRUE(Enabled(kTransfer));
}

// A characteristic list that is only shown, on a template where it follows
// write protection: one linear item, nothing written from it.
class DampingShownCharacteristicTest : public plugin::testing::PageHarness {
protected:
    // The one code in shownCharacteristic gives a list of one item, whose position 0 stands for
    // code 0.
    DampingShownCharacteristicTest()
        : PageHarness(PageSetup{{2, 3, CDampingDlg::kDialogId, "CDampingDlg", &plugin::MakePage<CDampingDlg>,
                                 plugin::HideRule::ByPlacing,
                                 plugin::PageOptions::Of(DampingOptions{.quietRefusalValue = std::nullopt, .shownCharacteristic = std::vector<int>{0}})},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
};

// The list stays enabled without write protection, so a user can still choose in it. The test
// therefore makes such a choice and checks that it is never sent.
TEST_F(DampingShownCharacteristicTest, ShowsTheCodeOfItsItemsAndNeverSends47) {
    const ShownCase shown[] = {
        {"linear: its one item", [](InstrumentState& s) { s.transferFunction = 0; }, kTransfer, "0"},
        {"square root: no item, no selection", [](InstrumentState& s) { s.transferFunction = 1; }, kTransfer, "-1"},
    };
    for (const ShownCase& c : shown) {
        Open(c.instrument);
        Show();
        EXPECT_EQ(std::to_string(Page().GetCombo(kTransfer).GetCurSel()), c.text) << c.what;
        EXPECT_TRUE(Page().Item(kTransfer).IsEnabled()) << "the template's write list follows protection";
    }
    Open([](InstrumentState& s) { s.writeProtect = 1; });
    Show();
    EXPECT_FALSE(Page().Item(kTransfer).IsEnabled());
    const auto squareRoot = [](InstrumentState& s) { s.transferFunction = 1; };
    // The instrument holds code 1, which the list lacks, so choosing item 0 is a real change from
    // no selection. Even so 47 is not sent, and a damping edit made with it goes out alone as 34.
    const EditCase cases[] = {
        {"a choice in the list alone sends nothing", squareRoot, {{kTransfer, "", 0}}, {}},
        {"with the damping: 34 alone", squareRoot, {{kTransfer, "", 0}, {kDamping, "0.5"}}, {{34, FloatBytes(0.5f)}}},
    };
    ExpectSent(cases);
}

}  // namespace
}  // namespace tvx::pages
