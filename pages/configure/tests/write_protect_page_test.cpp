// Page 2.4 in-process against the simulated instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configure_test_support.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/write_protect_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using plugin::testing::EditCase;
using plugin::testing::PageSetup;
using sim::InstrumentState;
using testing::AnswerFailureBoxes;
using testing::FailureBoxes;

// Checks the two lists of the page, protection and alarm, against the simulated instrument.
// Showing reads 15 and then 162; Update writes a changed protection with 169 before a changed
// alarm with 163. That order decides the outcome, because a protected instrument refuses 163:
// lifting protection lets the alarm through in the same update, setting it blocks the alarm. After
// an update the page is filled from the instrument, so a refused choice does not stay selected.
constexpr int kProtect = 19018;
constexpr int kAlarm = 19019;
constexpr int kProtectUpdate = 19000;
constexpr int kProtectRead = 19001;

// Shared by both fixtures; they differ only in the page options they pass.
PageSetup WriteProtectSetup(plugin::PageOptions options = {}) {
    return PageSetup{{2, 4, CWriteProtectDlg::kDialogId, "CWriteProtectDlg", &plugin::MakePage<CWriteProtectDlg>,
                      plugin::HideRule::ByPlacing, std::move(options)},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

const auto kProtected = [](InstrumentState& s) { s.writeProtect = 1; };

class WriteProtectPageTest : public plugin::testing::PageHarness {
protected:
    WriteProtectPageTest() : PageHarness(WriteProtectSetup()) {}
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    int Selected(int id) { return Page().GetCombo(id).GetCurSel(); }
};

TEST_F(WriteProtectPageTest, ReadsProtectionAndAlarmAndShowsThem) {
    struct Case {
        std::uint8_t protect, alarm;
        int protectShown, alarmShown;
    };
    // Codes 0 and 1 are also the list positions. Alarm code 7 has no entry, so nothing is selected
    // instead of a wrong text being shown.
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 1, 1, 1}, Case{0, 7, 0, -1}}) {
        Open([&](InstrumentState& s) {
            s.writeProtect = c.protect;
            s.alarmSelect = c.alarm;
        });
        Show();
        // Holds in each round without clearing, so Open must start with an empty record.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 162}));
        EXPECT_EQ(Selected(kProtect), c.protectShown);
        EXPECT_EQ(Selected(kAlarm), c.alarmShown);
    }
}

TEST_F(WriteProtectPageTest, TheAlarmCodesAreNamedAsTheOfflineFileNamesThem) {
    // Code 0 is the low alarm, the minimum output; a saved file's "Alarm" 0
    // shows the same text in the offline page.
    Open([](InstrumentState& s) { s.alarmSelect = 0; });
    Show();
    const ui::ComboBox alarm = Page().GetCombo(kAlarm);
    // The whole list is compared because the order matters: position 0 has to be code 0.
    EXPECT_EQ(alarm.Items(), (std::vector<std::string>{"输出最小值", "输出最大值"}));
    EXPECT_EQ(alarm.GetItemText(alarm.GetCurSel()), "输出最小值");
}

TEST_F(WriteProtectPageTest, WritesProtectionBeforeTheAlarm) {
    // The second case presses Update with nothing changed; even then no command may go out, not
    // even a repeat of the present protection.
    const EditCase cases[] = {
        {"alarm alone", {}, {{kAlarm, "", 1}}, {{163, {1}}}},
        {"protected, update without a change", kProtected, {}, {}},
    };
    ExpectSent(cases);
}

TEST_F(WriteProtectPageTest, LiftingProtectionAndChangingTheAlarmInOneUpdate) {
    Open(kProtected);
    Show();
    EXPECT_FALSE(Enabled(kAlarm));
    Instrument().ClearRecords();
    // Choosing a protection only changes the list; nothing reaches the instrument before Update,
    // so the alarm list stays locked until then.
    Apply({kProtect, "", 0});
    // The list is locked for the user until the update; the page takes its
    // selection all the same.
    Page().GetCombo(kAlarm).SetCurSel(1);
    PressUpdate();
    // In the opposite order 163 would meet an instrument that is still protected and be refused.
    // Both writes belong to one progress count of two.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{169, 163}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Instrument().State().writeProtect, 0);
    EXPECT_EQ(Instrument().State().alarmSelect, 1);
    // The list opens again because the fill after the update finds protection off.
    EXPECT_TRUE(Enabled(kAlarm));
}

TEST_F(WriteProtectPageTest, UnderProtectionOnlyTheProtectListAndTheButtonsAreUsable) {
    Open(kProtected);
    Show();
    // The protection list has to stay usable, otherwise protection could not be lifted from this
    // page.
    EXPECT_TRUE(Enabled(kProtect));
    EXPECT_FALSE(Enabled(kAlarm));
    EXPECT_TRUE(Enabled(kProtectUpdate));
    EXPECT_TRUE(Enabled(kProtectRead));
}

TEST_F(WriteProtectPageTest, ProtectionOnBeforeTheAlarmGetsTheAlarmRefusedWithOneBox) {
    // The instrument refuses 163 once protected.
    Open();
    Show();
    ui::test::ClearScripts();
    AnswerFailureBoxes(1);
    Apply({kProtect, "", 1});
    Apply({kAlarm, "", 1});
    PressUpdate();
    EXPECT_EQ(FailureBoxes(), 1u);
    // The records were not cleared, so the two reads of Show come first. 169 succeeds and thereby
    // causes the refusal of 163, which is still tried.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 162, 169, 163}));
    EXPECT_EQ(Selected(kAlarm), 0) << "the fill shows the instrument's value";
    // Protection did take effect although the update reported a failure, so the alarm list is now
    // locked.
    EXPECT_FALSE(Enabled(kAlarm));
}

TEST_F(WriteProtectPageTest, APlannedRefusalOfTheAlarmShowsOneBox) {
    Open();
    // Here protection is off and the refusal is planned, so the box does not depend on the
    // protection state.
    Instrument().Model().refusals.refuse(163, sim::rc::kInvalidSelection);
    Show();
    ui::test::ClearScripts();
    AnswerFailureBoxes(1);
    Apply({kAlarm, "", 1});
    PressUpdate();
    EXPECT_EQ(FailureBoxes(), 1u);
    EXPECT_EQ(Selected(kAlarm), 0);
}

// The rule of a plug-in whose odd software revisions lock both lists.
class RevisionLockedWriteProtectTest : public plugin::testing::PageHarness {
protected:
    // The flag switches on the revision rule; the other fixture runs without it.
    RevisionLockedWriteProtectTest()
        : PageHarness(WriteProtectSetup(plugin::PageOptions::Of(WriteProtectOptions{true}))) {}
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
};

TEST_F(RevisionLockedWriteProtectTest, OddRevisionsLockBothLists) {
    struct Case {
        std::uint8_t revision, protect;
        bool protectEnabled, alarmEnabled;
    };
    // Revision 13 is odd and locks both lists even without protection. Revision 12 is even and
    // leaves the usual rule: both lists open, or only the alarm locked under protection.
    for (const Case c : {Case{12, 0, true, true}, Case{13, 0, false, false}, Case{12, 1, true, false}}) {
        Open([&](InstrumentState& s) {
            s.identity.softwareRevision = c.revision;
            s.writeProtect = c.protect;
        });
        // The revision comes from command 0, read by page 1.1.
        hart::PluginTransport().Record().softwareRevision = c.revision;
        Show();
        // The cast makes the message print a number; a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(Enabled(kProtect), c.protectEnabled) << int(c.revision);
        EXPECT_EQ(Enabled(kAlarm), c.alarmEnabled) << int(c.revision);
    }
}

}  // namespace
}  // namespace tvx::pages
