// Page 4.1 of Kestrin_RP.so against the simulated instrument: the trims by
// measure mode, the limits of the resistor and of the test current, the
// refused commands, and leaving a fixed current behind on a page switch
// or at the end of the plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibrate_fixture.h"
#include "tvx/pages/loop_current_dlg.h"

namespace tvx::pages::testing {
namespace {

using P = CLoopCurrentDlg;

// Drives page 4.1 through its controls and checks the commands that reach the simulated
// instrument. Entering a calibration sends command 40 with 4 mA at once, while a loop test sends
// nothing until its send button is clicked. From then on the current stays fixed until a 40 with 0
// is accepted, which an exit button, a page switch or the end of the plug-in sends. The host holds
// both the recorded commands and the instrument's state, so records are cleared where only the
// commands of the next step count.
class LoopCurrentTest : public KestrinCalibrate {
protected:
    ui::Window ShowLoop() { return ShowCalibrate(1); }
    // Compares the encoded bytes, not a rounded number. That works because the page is expected to
    // send exactly 0, 4 or 20 here; converted trims are compared with a tolerance instead.
    void ExpectFixed(const Sent& sent, float milliamps) {
        EXPECT_EQ(sent.first, 40);
        EXPECT_EQ(sent.second, Float(milliamps));
    }
    // Leaves what the row left on, so that the end sends no more.
    void Leave(const ui::Window& page) {
        // Each exit button is clicked only while enabled, so this can be called from either mode
        // or from an idle page.
        if (Enabled(page, P::kExitCal)) Click(page, P::kExitCal);
        if (Enabled(page, P::kExitTest)) Click(page, P::kExitTest);
    }
};

// Data that is not four bytes long gives NAN. As NAN compares false with everything, the
// EXPECT_NEAR of the caller then fails and nothing is read past the end.
float SentFloat(const Bytes& b) { return b.size() == 4 ? sim::wire::GetFloat(b, 0) : NAN; }

TEST_F(LoopCurrentTest, TrimByMeasureModeAndPoint) {
    struct Case {
        const char* what;
        int modeRadio;
        const char* ohms;   // typed after choosing mode 3
        int point;
        const char* expected;   // the reading shown at the point
        const char* reading;
        int command;
        float milliamps;
    };
    // With a resistor the typed reading is a voltage and the trim carries the current it stands
    // for: 1.002 V over 250 ohm is 4.008 mA, and 10.010 V over 500 ohm is 20.02 mA. The ammeter's
    // 4.010 goes out as it is. Point 0 is trimmed by command 45, point 1 by 46.
    const Case cases[] = {
        {"ammeter at 4 mA", P::kAmmeter, "", 0, "4.000", "4.010", 45, 4.01f},
        {"standard 250 ohm at 4 mA", P::kStd250Ohm, "", 0, "1.000", "1.002", 45, 4.008f},
        {"standard 250 ohm at 20 mA", P::kStd250Ohm, "", 1, "5.000", "5.010", 46, 20.04f},
        {"500 ohm at 4 mA", P::kOtherResistor, "500", 0, "2.000", "2.010", 45, 4.02f},
        {"500 ohm at 20 mA", P::kOtherResistor, "500", 1, "10.000", "10.010", 46, 20.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(page);
        ASSERT_TRUE(Click(page, c.modeRadio));
        // Rows without a resistance leave the field untouched; their modes need none.
        if (*c.ohms) page.Child(P::kResistance).SetText(c.ohms);
        ASSERT_TRUE(Click(page, P::kEnterCal));
        // Entering already fixes the current at 4 mA, before a point is chosen or a trim is sent.
        EXPECT_EQ(host.State().currentFixed, true);
        if (c.point == 1) {
            // Still the voltage at 4 mA: 2.000 V over 500 ohm or 1.000 V over 250 ohm. Selecting
            // point 1 then replaces it with the value at 20 mA.
            EXPECT_EQ(page.Child(P::kReading).GetText(), c.modeRadio == P::kOtherResistor ? "2.000" : "1.000");
            ASSERT_TRUE(ui::test::Select(page.Child(P::kPoint), 1));
        }
        EXPECT_EQ(page.Child(P::kReading).GetText(), c.expected);
        EXPECT_EQ(page.Child(P::kReadingUnit).GetText(), c.modeRadio == P::kAmmeter ? "mA" : "V");
        page.Child(P::kReading).SetText(c.reading);
        ASSERT_TRUE(Click(page, P::kSendCal));
        const std::vector<Sent> sent = SentSoFar();
        // Point 1 takes one command more: 40 with 4 from the entry, 40 with 20 from the point
        // change, then the trim. At point 0 the trim follows the entry directly.
        ASSERT_EQ(sent.size(), c.point == 1 ? 3u : 2u);
        ExpectFixed(sent[0], 4.0f);
        if (c.point == 1) ExpectFixed(sent[1], 20.0f);
        EXPECT_EQ(sent.back().first, c.command);
        EXPECT_NEAR(SentFloat(sent.back().second), c.milliamps, 1e-5);
        // Still calibrating: the exit leaves the fixed current.
        ASSERT_TRUE(Click(page, P::kExitCal));
        ExpectFixed(SentSoFar().back(), 0.0f);
        EXPECT_FALSE(host.State().currentFixed);
        // The exit also drops the mode's leftovers: a resistance typed for mode 3 is gone, and the
        // unit is mA even after a mode that read in V.
        EXPECT_EQ(page.Child(P::kResistance).GetText(), "");
        EXPECT_EQ(page.Child(P::kReadingUnit).GetText(), "mA");
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, TheOtherResistorMustLieWithinItsLimitsAtEntryAndAtEachSend) {
    struct Case {
        const char* ohms;
        bool accepted;
    };
    // Both limits, 200 and 600 ohm, are themselves accepted, and a tenth of an ohm beyond either
    // is refused. Empty and non-numeric text is refused with the same box.
    const Case cases[] = {{"200", true}, {"600", true}, {"199.9", false}, {"600.1", false}, {"", false}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ohms);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(Click(page, P::kOtherResistor));
        page.Child(P::kResistance).SetText(c.ohms);
        // The answer is scripted before the click because the box opens while the click is being
        // handled.
        if (!c.accepted) ui::test::ExpectMessageBox(ui::kIdOk, P::kResistorText);
        ASSERT_TRUE(Click(page, P::kEnterCal));
        // A refused entry sends nothing at all, so no current is left fixed, and the send button
        // stays disabled.
        EXPECT_EQ(host.Commands().size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(Enabled(page, P::kSendCal), c.accepted);
        if (c.accepted) {
            // Changed while calibrating: refused before the trim is sent.
            page.Child(P::kResistance).SetText("700");
            ui::test::ExpectMessageBox(ui::kIdOk, P::kResistorText);
            ASSERT_TRUE(Click(page, P::kSendCal));
            // Only the 40 of the entry is on record: 700 ohm stopped the click before a command 45
            // went out.
            EXPECT_EQ(host.Commands(), (std::vector<int>{40}));
        }
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
    // Only mode 3 checks it: the other modes enter whatever the field holds.
    const ui::Window page = ShowLoop();
    // 1 ohm would fail the limit in mode 3. The ammeter is the mode checked when the page is
    // shown, so the entry goes through here.
    page.Child(P::kResistance).SetText("1");
    ASSERT_TRUE(Click(page, P::kEnterCal));
    EXPECT_EQ(host.Commands(), (std::vector<int>{40}));
    Leave(page);
}

TEST_F(LoopCurrentTest, AnEmptyOrNonNumericReadingIsRefused) {
    // 1e999 is written as a number but is too large for a double, so it is refused like plain
    // text.
    for (const char* reading : {"", "abc", "1e999"}) {
        SCOPED_TRACE(reading);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(Click(page, P::kEnterCal));
        page.Child(P::kReading).SetText(reading);
        ui::test::ExpectMessageBox(ui::kIdOk, P::kUnreasonableText);
        ASSERT_TRUE(Click(page, P::kSendCal));
        // The 40 comes from the entry; the refused reading adds no trim to it.
        EXPECT_EQ(host.Commands(), (std::vector<int>{40}));
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, ARefusedTrimIsReportedAndTheCalibrationGoesOn) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, P::kEnterCal));
    // The refusal meets one command 45 only, so the same trim sent again below gets through.
    host.Model().refusals.refuse(45, sim::rc::kNotInFixedCurrent);
    AnswerBox();
    ASSERT_TRUE(Click(page, P::kSendCal));
    EXPECT_EQ(boxTexts, (std::vector<std::string>{P::kTrimFailedText}));
    // The send button stays usable after the failure, so the trim can be repeated without entering
    // the calibration again.
    EXPECT_TRUE(Enabled(page, P::kSendCal));
    ASSERT_TRUE(Click(page, P::kSendCal));
    // Refused commands are recorded too: the first 45 is the refused one, the second the repeat.
    // No new 40 lies between them, as the current stayed fixed throughout.
    EXPECT_EQ(host.Commands(), (std::vector<int>{40, 45, 45}));
    Leave(page);
}

TEST_F(LoopCurrentTest, ARefusedPointChangeKeepsTheOldPoint) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, P::kEnterCal));
    page.Child(P::kReading).SetText("4.003");
    // Set after the entry, so that the entry's own 40 passes and the refusal meets the 40 that the
    // point change sends.
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(ui::test::Select(page.Child(P::kPoint), 1));
    // The list goes back to point 0 because the instrument still gives 4 mA. The reading typed for
    // that point must survive as well, instead of being replaced by the 20 mA value.
    EXPECT_EQ(ui::ComboBox(page.Child(P::kPoint)).GetCurSel(), 0);
    EXPECT_EQ(page.Child(P::kReading).GetText(), "4.003");
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_NE(boxTexts[0].find(kReadFailure), std::string::npos);
    // The trim still goes to the zero point.
    ASSERT_TRUE(Click(page, P::kSendCal));
    EXPECT_EQ(host.Commands().back(), 45);
    Leave(page);
}

TEST_F(LoopCurrentTest, TestCurrentLimits) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // 3.8 and 22.8 mA are themselves accepted, and 3.79 and 22.81 refused. 0.5807 passes although
    // it lies below 3.8, while 0.58 does not, so the accepted values are not one single range.
    const Case cases[] = {{"3.8", true},   {"22.8", true},  {"0.5807", true}, {"12", true}, {"3.79", false},
                          {"22.81", false}, {"0.58", false}, {"", false},      {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(Click(page, P::kEnterTest));
        ASSERT_TRUE(Click(page, P::kManual));
        EXPECT_TRUE(Enabled(page, P::kTestCurrent));
        // Choosing the manual radio opens the field and empties it, so a value of a test point is
        // not sent by mistake as a typed one.
        EXPECT_EQ(page.Child(P::kTestCurrent).GetText(), "");
        page.Child(P::kTestCurrent).SetText(c.typed);
        if (!c.accepted) ui::test::ExpectMessageBox(ui::kIdOk, P::kUnreasonableText);
        ASSERT_TRUE(Click(page, P::kSendTest));
        if (c.accepted) {
            const std::vector<Sent> sent = SentSoFar();
            // One command in all: neither entering the test nor choosing the radio sends anything.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, 40);
            // The current travels as a float, which cannot hold each typed decimal exactly: 22.8
            // becomes about 22.7999992. The tolerance covers that.
            EXPECT_NEAR(SentFloat(sent[0].second), std::stod(c.typed), 1e-6);
            EXPECT_TRUE(host.State().currentFixed);
        } else {
            EXPECT_TRUE(host.Commands().empty());
        }
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, TestPointRadiosAndAFailedSendShowTheLastAcceptedCurrent) {
    const ui::Window page = ShowLoop();
    // On the idle page the field shows the current of the first test point, whose radio is checked
    // from the start.
    EXPECT_EQ(page.Child(P::kTestCurrent).GetText(), "3.8");
    ASSERT_TRUE(Click(page, P::kEnterTest));
    ASSERT_TRUE(Click(page, P::kManual));
    page.Child(P::kTestCurrent).SetText("12.5");
    // The first send fails: no accepted current yet, the field empties.
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Click(page, P::kSendTest));
    EXPECT_EQ(page.Child(P::kTestCurrent).GetText(), "");
    page.Child(P::kTestCurrent).SetText("12.5");
    ASSERT_TRUE(Click(page, P::kSendTest));
    EXPECT_FLOAT_EQ(host.State().fixedCurrent, 12.5f);
    // Choosing a point only shows its current and locks the field; nothing is sent, so 12.5 mA
    // remains the last accepted value.
    ASSERT_TRUE(Click(page, P::kTestPoints[5]));
    EXPECT_EQ(page.Child(P::kTestCurrent).GetText(), "20.0");
    EXPECT_FALSE(Enabled(page, P::kTestCurrent));
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Click(page, P::kSendTest));
    // The refused 20.0 is taken out of the field, which again shows what the instrument really
    // gives.
    EXPECT_EQ(page.Child(P::kTestCurrent).GetText(), "12.5");
    EXPECT_EQ(boxTexts.size(), 2u);
    // The exit: idle again, the manual field follows its radio.
    ASSERT_TRUE(Click(page, P::kManual));
    ASSERT_TRUE(Click(page, P::kExitTest));
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_TRUE(Enabled(page, P::kEnterCal));
    EXPECT_FALSE(Enabled(page, P::kSendTest));
    EXPECT_TRUE(Enabled(page, P::kTestCurrent));
}

// Leaving the page with a mode still on: the mode's message, command 40 with
// 0, then the other page's commands.
TEST_F(LoopCurrentTest, AnotherPageLeavesTheModeFirst) {
    struct Case {
        const char* what;
        bool calibration;
        const char* message;
    };
    const Case cases[] = {{"calibration", true, P::kCalibrationLeftText}, {"loop test", false, P::kTestLeftText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Window page = ShowLoop();
        if (c.calibration) {
            ASSERT_TRUE(Click(page, P::kEnterCal));
        } else {
            // Entering is not enough here: unlike a calibration, a loop test fixes the current
            // only with its first send.
            ASSERT_TRUE(Click(page, P::kEnterTest));
            ASSERT_TRUE(Click(page, P::kSendTest));
        }
        ASSERT_TRUE(host.State().currentFixed);
        // Drops the commands of the entry, so that the first one recorded below is the 40 that
        // leaves the mode.
        host.ClearRecords();
        ui::test::ExpectMessageBox(ui::kIdOk, c.message);
        library->setBtnDown(1, 1);
        const std::vector<Sent> sent = SentSoFar();
        ASSERT_GE(sent.size(), 2u);
        ExpectFixed(sent[0], 0.0f);
        // The 40 with 0 has to come before the first command of the new page; otherwise that page
        // would work with the current still fixed.
        EXPECT_EQ(sent[1].first, 0);
        EXPECT_FALSE(host.State().currentFixed);
        EXPECT_TRUE(ui::test::ScriptsDone());
        // Nothing left to leave on the next switch.
        host.ClearRecords();
        library->setBtnDown(2, 3);
        // Command 15 is the new page's own read. Without a 40 before it, the mode was forgotten
        // once its exit was accepted.
        EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, ARefusedExitKeepsTheFlagAndTheNextSwitchTriesAgain) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, P::kEnterTest));
    ASSERT_TRUE(Click(page, P::kSendTest));
    // Meets the 40 with 0 of the switch. Two boxes follow, answered in two ways: the mode's
    // message as a message box, the failure as a box of the plug-in.
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, P::kTestLeftText);
    AnswerBox();
    library->setBtnDown(2, 3);
    EXPECT_TRUE(host.State().currentFixed);
    EXPECT_EQ(boxTexts.size(), 1u);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, P::kTestLeftText);
    // The current was still fixed, so this switch shows the message again and sends the 40 with 0
    // once more, this time accepted, before the page's command 15.
    library->setBtnDown(2, 3);
    const std::vector<Sent> sent = SentSoFar();
    ASSERT_GE(sent.size(), 2u);
    ExpectFixed(sent[0], 0.0f);
    EXPECT_EQ(sent[1].first, 15);
    EXPECT_FALSE(host.State().currentFixed);
    Leave(page);
}

TEST_F(LoopCurrentTest, EnteringTheTestWithoutASendLeavesNothingToLeave) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, P::kEnterTest));
    library->setBtnDown(2, 3);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    // No message either: the page warns because of a fixed current, and the mode alone fixes none.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(LoopCurrentTest, ShowingThePageItselfDuringATestEndsTheTestThenResets) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, P::kEnterTest));
    ASSERT_TRUE(Click(page, P::kSendTest));
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, P::kTestLeftText);
    library->setBtnDown(4, 1);
    // The page reads nothing when shown, so the 40 that ends the test is the only command of this
    // switch.
    ASSERT_EQ(SentSoFar().size(), 1u);
    ExpectFixed(SentSoFar()[0], 0.0f);
    EXPECT_TRUE(Enabled(page, P::kEnterTest));
    EXPECT_FALSE(Enabled(page, P::kSendTest));
}

TEST_F(LoopCurrentTest, TheEndOfThePluginLeavesALoopTest) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, P::kEnterTest));
    ASSERT_TRUE(Click(page, P::kTestPoints[3]));
    ASSERT_TRUE(Click(page, P::kSendTest));
    EXPECT_FLOAT_EQ(host.State().fixedCurrent, 12.0f);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, P::kTestLeftText);
    // The 40 with 0 must go out while the instrument can still be reached; afterwards the dialog
    // is gone.
    library->terminalDll();
    ASSERT_EQ(SentSoFar().size(), 1u);
    ExpectFixed(SentSoFar()[0], 0.0f);
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_FALSE(ui::test::FindDialog(P::kDialogId));
}

TEST_F(LoopCurrentTest, WriteProtectionDisablesTheEnterButtonsAndTheRadios) {
    for (std::uint8_t protect : {0, 1}) {
        // Converted to int, because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        const ui::Window page = ShowLoop();
        for (int id : {P::kEnterCal, P::kEnterTest, P::kAmmeter, P::kStd250Ohm, P::kOtherResistor, P::kManual})
            EXPECT_EQ(Enabled(page, id), protect != 1) << id;
        for (int id : P::kTestPoints) EXPECT_EQ(Enabled(page, id), protect != 1) << id;
        // These belong to a running mode or to mode 3, so they are disabled on the freshly shown
        // page with or without write protection.
        for (int id : {P::kSendCal, P::kExitCal, P::kSendTest, P::kExitTest, P::kPoint, P::kReading, P::kResistance})
            EXPECT_FALSE(Enabled(page, id)) << id;
        EXPECT_EQ(ui::Button(page.Child(P::kAmmeter)).GetCheck(), 1);
        EXPECT_EQ(ui::Button(page.Child(P::kTestPoints[0])).GetCheck(), 1);
        EXPECT_EQ(page.Child(P::kReading).GetText(), "4.000");
        EXPECT_TRUE(host.Commands().empty());   // the page reads nothing
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace tvx::pages::testing
