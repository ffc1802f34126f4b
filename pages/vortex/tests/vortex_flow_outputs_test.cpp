// The forms of pages 2.2 and 2.3 for the flowmeters that keep their alarm
// outputs as flow parameters, on the family's templates against the
// simulated float-and-vortex flowmeters: the display bytes by their codes,
// the outputs written with 149 in the plug-in's request length, the limits
// on either side of 50 % and what write protection locks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/vortex/vortex_configure_forms.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/pages/write_protect_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"
#include "vortex_test_bytes.h"

namespace vortex_flow_outputs_test {
namespace {

using tvx::plugin::testing::EditCase;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
namespace vortex = tvx::pages::vortex;
using vortex_test_bytes::Bytes;
using vortex_test_bytes::Concat;
using vortex_test_bytes::FloatOf;
using vortex_test_bytes::Guard;
using vortex_test_bytes::ByteParameter;

// Control ids are meaningful only inside one dialog: 19032 is the alarm current here and the
// totalizer unit on page 2.1.
constexpr int kProtectList = 19018, kAlarmCurrent = 19032, kContact = 19042, kContactCaption = 19023, kOutputsCaption = 19029;
// On this page 19000 writes and 19001 reads; page 2.1 has the two ids the other way round.
constexpr int kUpperLimit = 19007, kLowerLimit = 19008, kProtectWrite = 19000, kProtectRead = 19001;
// Unit code for percent, sent in front of both limits.
constexpr std::uint8_t kPercent = 57;
// The button's number equals kProtectRead's without a clash, because the click is aimed at the box
// handed to the modal handler and not at the page.
constexpr int kFailureBox = 19025, kFailureBoxButton = 19001;

// Expected body of a 139 request: the guard, then the upper and the lower limit, both behind their
// unit byte. Both limits travel together, so an expectation must also name the one left unedited:
// Limits(60, 0) is the guard, 57, 60.0, 57, 0.0.
Bytes Limits(float upper, float lower) {
    return Concat({Guard(), {kPercent}, FloatOf(upper), {kPercent}, FloatOf(lower)});
}

// Only the model name varies, so both output fixtures run the same dialog with the same decoder,
// and a difference between them comes from the model and the form options.
PageSetup ProtectPage(const char* model) {
    return PageSetup{{2, 3, tvx::pages::CWriteProtectDlg::kDialogId, "CWriteProtectDlg",
                      &tvx::plugin::MakePage<tvx::pages::CWriteProtectDlg>},
                     {"vortex", "flow", "level", "pages"},
                     "",
                     model,
                     0,
                     &vortex::Decoder()};
}

// What the record holds for the outputs: the plug-in binds its own fields;
// here one value for both, set by the test.
struct Outputs {
    // Shared and not copied, so a byte the test changes after the form was built is still seen at
    // the next read of the page.
    std::shared_ptr<std::uint8_t> held = std::make_shared<std::uint8_t>(0);
    // The record is ignored, so the lists show the test's byte whatever the instrument answered.
    // Two calls give two functions over the same byte, which is why the alarm current and the
    // contact change together.
    vortex::OutputRead Read() const {
        // The capture takes its own share of the byte and not the address of this object, so the
        // function stays valid however long the form keeps it.
        return [held = held](const tvx::hart::DeviceRecord&) { return *held; };
    }
};

class FlowOutputsTest : public PageHarness {
protected:
    // The default argument makes the class default-constructible, as TEST_F requires, while a
    // derived fixture can pass another model.
    explicit FlowOutputsTest(const char* model = "hostrane") : PageHarness(ProtectPage(model)) {}
    // Picks the recorded boxes whose text matches exactly, so a test can check that a message came
    // once and then look at its caption and flags.
    static std::vector<ui::test::BoxRecord> Boxes(const std::string& text) {
        std::vector<ui::test::BoxRecord> out;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes())
            if (b.text == text) out.push_back(b);
        return out;
    }
    Outputs outputs;
};

TEST_F(FlowOutputsTest, TheOutputsGoBetweenProtectionAndTheLimitsInEightBytes) {
    // The last argument is the length of a 149 request. The expected ByteParameter bytes are built
    // with the same 8, and the two must be changed together.
    SetEntryOptions(vortex::FlowOutputsProtectForm(outputs.Read(), outputs.Read(), 8));
    // The held byte is 0 here, so choosing index 1 is a real change. In the third case the edits
    // come limit, contact, alarm current, yet the requests go alarm current (parameter 3), contact
    // (parameter 4), limits: the form sets the order, not the user. The untouched lower limit goes
    // along as 0.
    const EditCase cases[] = {
        {"the alarm current on", {}, {{kAlarmCurrent, "", 1}}, {{149, ByteParameter(3, 1, 8)}}},
        {"the contact alarm on", {}, {{kContact, "", 1}}, {{149, ByteParameter(4, 1, 8)}}},
        {"everything, in order",
         {},
         {{kUpperLimit, "60"}, {kContact, "", 1}, {kAlarmCurrent, "", 1}},
         {{149, ByteParameter(3, 1, 8)}, {149, ByteParameter(4, 1, 8)}, {139, Limits(60.0f, 0.0f)}}},
        {"a limit of 50.5 above and 49.5 below",
         {},
         {{kUpperLimit, "50.5"}, {kLowerLimit, "49.5"}},
         {{139, Limits(50.5f, 49.5f)}}},
    };
    ExpectSent(cases);
}

TEST_F(FlowOutputsTest, TheReadShowsBothOutputsAndWhatTheRecordHolds) {
    SetEntryOptions(vortex::FlowOutputsProtectForm(outputs.Read(), outputs.Read(), 8));
    // 0 and 1 are the two list positions; 7 shows what a byte outside them does.
    for (std::uint8_t held : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{7}}) {
        SCOPED_TRACE(held);
        *outputs.held = held;
        Open();
        Show();
        // Three reads and a single progress run of 3: the announced length has to match the number
        // of commands.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 138, 148}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
        for (int list : {kAlarmCurrent, kContact}) {
            EXPECT_TRUE(Page().Item(list).IsVisible()) << list;
            // Only a held 1 selects index 1. A 7 falls to index 0 like a 0 and does not leave the
            // list empty.
            EXPECT_EQ(Page().GetCombo(list).GetCurSel(), held == 1 ? 1 : 0) << list;
        }
        EXPECT_TRUE(Page().Item(kContactCaption).IsVisible());
        EXPECT_TRUE(Page().Item(kOutputsCaption).IsVisible());
    }
}

TEST_F(FlowOutputsTest, ALimitOnTheWrongSideOfFiftyIsRefusedBeforeAnythingIsSent) {
    SetEntryOptions(vortex::FlowOutputsProtectForm(outputs.Read(), outputs.Read(), 8));
    struct Case {
        int control;
        const char* typed;
        const char* refusal;
    };
    // The bounds are strict, so 50 itself is refused on both sides. Text that is no number gets
    // the general message and never reaches the comparison with 50.
    const Case cases[] = {
        {kUpperLimit, "50", "报警上限必须大于50%"},
        {kUpperLimit, "-3", "报警上限必须大于50%"},
        {kLowerLimit, "50", "报警下限必须小于50%"},
        {kLowerLimit, "abc", "数据不合理 ! ! !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The first two cases expect the same message, so the count of one further down needs a
        // fresh start for each case.
        ui::test::ClearScripts();
        Open();
        Show();
        Instrument().ClearRecords();
        // A second, valid change is pending on purpose. If the limit were checked only when its
        // own group is due, the protection command 169 would already have gone out.
        Apply({kProtectList, "", 1});
        Apply({c.control, c.typed});
        // The box is announced before the press because it opens while the update is still
        // running.
        ui::test::ExpectMessageBox(ui::kIdOk, c.refusal);
        PressUpdate();
        EXPECT_TRUE(Instrument().Commands().empty());
        const std::vector<ui::test::BoxRecord> boxes = Boxes(c.refusal);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "警告");
        // The mask 0xF0 keeps the icon bits of the message box flags and drops the button bits
        // below them.
        EXPECT_EQ(boxes[0].flags & 0xF0u, static_cast<unsigned>(ui::kMbIconWarning));
        // After a refusal the field keeps what was typed and is not refilled from the record.
        EXPECT_EQ(Shown(c.control), c.typed);
    }
}

TEST_F(FlowOutputsTest, ProtectionLocksTheOutputsAndLimitsAndCanBeLifted) {
    SetEntryOptions(vortex::FlowOutputsProtectForm(outputs.Read(), outputs.Read(), 8));
    Open([](tvx::sim::InstrumentState& s) { s.writeProtect = 1; });
    Show();
    for (int id : {kAlarmCurrent, kContact, kUpperLimit, kLowerLimit}) EXPECT_FALSE(Page().Item(id).IsEnabled()) << id;
    // These three stay enabled under protection; with the list or the write button locked,
    // protection could not be lifted from this page.
    for (int id : {kProtectList, kProtectWrite, kProtectRead}) EXPECT_TRUE(Page().Item(id).IsEnabled()) << id;
    Instrument().ClearRecords();
    Apply({kProtectList, "", 0});
    PressUpdate();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{169}));
    // The outputs are enabled again after 169 alone, with no new read in between.
    EXPECT_TRUE(Page().Item(kAlarmCurrent).IsEnabled());
}

TEST_F(FlowOutputsTest, ARefusedOutputStillSendsTheRestAndEndsWithOneBox) {
    SetEntryOptions(vortex::FlowOutputsProtectForm(outputs.Read(), outputs.Read(), 8));
    Open();
    Show();
    Instrument().ClearRecords();
    Apply({kAlarmCurrent, "", 1});
    Apply({kContact, "", 1});
    Apply({kUpperLimit, "70"});
    Apply({kProtectList, "", 1});
    // Set after the page was read, and it holds for both 149 requests; the limits in 139 are not
    // refused.
    Instrument().Model().refusals.refuse(149, tvx::sim::rc::kInvalidSelection);
    int failureBoxes = 0;
    // The handler presses the button that closes the modal box and counts the openings.
    ui::test::OnModal(kFailureBox, [&failureBoxes](ui::Dialog& box) {
        ++failureBoxes;
        ui::test::Click(box, kFailureBoxButton);
    });
    PressUpdate();
    // Protection goes first; the instrument then refuses the writes after
    // it, and each is sent all the same.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{169, 149, 149, 139}));
    // Two requests failed, but the failures are gathered into one box at the end of the update.
    EXPECT_EQ(failureBoxes, 1);
}

class OneOutputTest : public FlowOutputsTest {
protected:
    OneOutputTest() : FlowOutputsTest("ilvarin") {}
};

TEST_F(OneOutputTest, WithoutTheContactAlarmItsListStaysHiddenAndIsNeverWritten) {
    // An empty reader in second place tells the form that there is no contact alarm; 14 is this
    // model's length for 149.
    SetEntryOptions(vortex::FlowOutputsProtectForm(outputs.Read(), {}, 14));
    // The second case selects in the hidden list directly, which a user cannot do, and only the
    // limits go out: the missing reader keeps the value back, not just the list's invisibility.
    const EditCase cases[] = {
        {"the alarm current in fourteen bytes", {}, {{kAlarmCurrent, "", 1}}, {{149, ByteParameter(3, 1, 14)}}},
        {"the hidden contact list chosen anyway", {}, {{kContact, "", 1}, {kUpperLimit, "80"}}, {{139, Limits(80.0f, 0.0f)}}},
    };
    ExpectSent(cases);
    // Opened afresh, so the visibility checks don't depend on what the edit cases left behind.
    Open();
    Show();
    EXPECT_FALSE(Page().Item(kContact).IsVisible());
    EXPECT_FALSE(Page().Item(kContactCaption).IsVisible());
    EXPECT_TRUE(Page().Item(kAlarmCurrent).IsVisible());
    EXPECT_TRUE(Page().Item(kOutputsCaption).IsVisible());
}

// ---- 2.2 ----

class FlowDisplayTest : public PageHarness {
protected:
    FlowDisplayTest()
        : PageHarness(PageSetup{{2, 2, tvx::pages::CDampingDisplayDlg::kDialogId, "CDampingDisplayDlg",
                                 &tvx::plugin::MakePage<tvx::pages::CDampingDisplayDlg>},
                                {"vortex", "flow", "level", "pages"},
                                "",
                                "hostrane",
                                0,
                                &vortex::Decoder()}) {
        // The form is set once in the constructor, so the tests only have to open the page.
        SetEntryOptions(vortex::FlowDisplayDampingForm());
    }
    // Builds a setup step that puts the four display bytes into the simulated instrument. The
    // bytes are captured by value, so the step can run after the caller's list is gone.
    static tvx::plugin::testing::InstrumentSetup Display(std::vector<std::uint8_t> bytes) {
        return [bytes](tvx::sim::InstrumentState& s) {
            s.custom[std::string(tvx::sim::pressure::kDisplayKey)] = bytes;
        };
    }
};

TEST_F(FlowDisplayTest, TheFourBytesAreFirstSecondSwitchAndContent) {
    struct Case {
        std::vector<std::uint8_t> display;
        int first, second, alternating, content;
    };
    // Codes and list positions differ and must not be mixed up. In the switch list code 1 is index
    // 0 and code 0 is index 1; in the second list code 4 is index 3. A code without an item leaves
    // its list at -1.
    const Case cases[] = {
        {{2, 1, 1, 5}, 0, 1, 0, 2},
        {{5, 4, 0, 2}, 2, 3, 1, 0},
        {{0, 3, 7, 9}, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.display[0]));
        Open(Display(c.display));
        Show();
        EXPECT_EQ(Page().GetCombo(19019).GetCurSel(), c.first);
        EXPECT_EQ(Page().GetCombo(19042).GetCurSel(), c.second);
        EXPECT_EQ(Page().GetCombo(19044).GetCurSel(), c.alternating);
        EXPECT_EQ(Page().GetCombo(19045).GetCurSel(), c.content);
    }
    // 165 carries all four bytes, so one change resends the other three. Index 2 of the second
    // list is code 5, hence 0, 3, 7, 9 becomes 0, 5, 7, 9: bytes shown as -1 keep their read
    // value. Damping goes with 34 and a reread by 15, without 165.
    const EditCase writes[] = {
        {"the switch turned on", Display({5, 4, 0, 2}), {{19044, "", 0}}, {{165, {5, 4, 1, 2}}}},
        {"codes without an item go back as read", Display({0, 3, 7, 9}), {{19042, "", 2}}, {{165, {0, 5, 7, 9}}}},
        {"the damping alone", Display({0, 3, 7, 9}), {{19007, "4"}}, {{34, FloatOf(4.0f)}, {15, {}}}},
    };
    ExpectSent(writes);
}

}  // namespace
}  // namespace vortex_flow_outputs_test
