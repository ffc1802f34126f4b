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

using LoopPage = CLoopCurrentDlg;

class LoopCurrentTest : public KestrinCalibrate {
protected:
    ui::Window ShowLoop() { return ShowCalibrate(1); }
    void ExpectFixed(const Sent& sent, float milliamps) {
        EXPECT_EQ(sent.first, 40);
        EXPECT_EQ(sent.second, Float(milliamps));
    }
    // Leaves what the row left on, so that the end sends no more.
    void Leave(const ui::Window& page) {
        if (Enabled(page, LoopPage::kExitCal)) Click(page, LoopPage::kExitCal);
        if (Enabled(page, LoopPage::kExitTest)) Click(page, LoopPage::kExitTest);
    }
};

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
    const Case cases[] = {
        {"ammeter at 4 mA", LoopPage::kAmmeter, "", 0, "4.000", "4.010", 45, 4.01f},
        {"standard 250 ohm at 4 mA", LoopPage::kStd250Ohm, "", 0, "1.000", "1.002", 45, 4.008f},
        {"standard 250 ohm at 20 mA", LoopPage::kStd250Ohm, "", 1, "5.000", "5.010", 46, 20.04f},
        {"500 ohm at 4 mA", LoopPage::kOtherResistor, "500", 0, "2.000", "2.010", 45, 4.02f},
        {"500 ohm at 20 mA", LoopPage::kOtherResistor, "500", 1, "10.000", "10.010", 46, 20.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(page);
        ASSERT_TRUE(Click(page, c.modeRadio));
        if (*c.ohms) page.Child(LoopPage::kResistance).SetText(c.ohms);
        ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
        EXPECT_EQ(host.State().currentFixed, true);
        if (c.point == 1) {
            EXPECT_EQ(page.Child(LoopPage::kReading).GetText(), c.modeRadio == LoopPage::kOtherResistor ? "2.000" : "1.000");
            ASSERT_TRUE(ui::test::Select(page.Child(LoopPage::kPoint), 1));
        }
        EXPECT_EQ(page.Child(LoopPage::kReading).GetText(), c.expected);
        EXPECT_EQ(page.Child(LoopPage::kReadingUnit).GetText(), c.modeRadio == LoopPage::kAmmeter ? "mA" : "V");
        page.Child(LoopPage::kReading).SetText(c.reading);
        ASSERT_TRUE(Click(page, LoopPage::kSendCal));
        const std::vector<Sent> sent = SentSoFar();
        ASSERT_EQ(sent.size(), c.point == 1 ? 3u : 2u);
        ExpectFixed(sent[0], 4.0f);
        if (c.point == 1) ExpectFixed(sent[1], 20.0f);
        EXPECT_EQ(sent.back().first, c.command);
        EXPECT_NEAR(SentFloat(sent.back().second), c.milliamps, 1e-5);
        // Still calibrating: the exit leaves the fixed current.
        ASSERT_TRUE(Click(page, LoopPage::kExitCal));
        ExpectFixed(SentSoFar().back(), 0.0f);
        EXPECT_FALSE(host.State().currentFixed);
        EXPECT_EQ(page.Child(LoopPage::kResistance).GetText(), "");
        EXPECT_EQ(page.Child(LoopPage::kReadingUnit).GetText(), "mA");
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, TheOtherResistorMustLieWithinItsLimitsAtEntryAndAtEachSend) {
    struct Case {
        const char* ohms;
        bool accepted;
    };
    const Case cases[] = {{"200", true}, {"600", true}, {"199.9", false}, {"600.1", false}, {"", false}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ohms);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(Click(page, LoopPage::kOtherResistor));
        page.Child(LoopPage::kResistance).SetText(c.ohms);
        if (!c.accepted) ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kResistorText);
        ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
        EXPECT_EQ(host.Commands().size(), c.accepted ? 1u : 0u);
        EXPECT_EQ(Enabled(page, LoopPage::kSendCal), c.accepted);
        if (c.accepted) {
            // Changed while calibrating: refused before the trim is sent.
            page.Child(LoopPage::kResistance).SetText("700");
            ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kResistorText);
            ASSERT_TRUE(Click(page, LoopPage::kSendCal));
            EXPECT_EQ(host.Commands(), (std::vector<int>{40}));
        }
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
    // Only mode 3 checks it: the other modes enter whatever the field holds.
    const ui::Window page = ShowLoop();
    page.Child(LoopPage::kResistance).SetText("1");
    ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
    EXPECT_EQ(host.Commands(), (std::vector<int>{40}));
    Leave(page);
}

TEST_F(LoopCurrentTest, AnEmptyOrNonNumericReadingIsRefused) {
    for (const char* reading : {"", "abc", "1e999"}) {
        SCOPED_TRACE(reading);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
        page.Child(LoopPage::kReading).SetText(reading);
        ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kUnreasonableText);
        ASSERT_TRUE(Click(page, LoopPage::kSendCal));
        EXPECT_EQ(host.Commands(), (std::vector<int>{40}));
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, ARefusedTrimIsReportedAndTheCalibrationGoesOn) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
    host.Model().refusals.refuse(45, sim::rc::kNotInFixedCurrent);
    AnswerBox();
    ASSERT_TRUE(Click(page, LoopPage::kSendCal));
    EXPECT_EQ(boxTexts, (std::vector<std::string>{LoopPage::kTrimFailedText}));
    EXPECT_TRUE(Enabled(page, LoopPage::kSendCal));
    ASSERT_TRUE(Click(page, LoopPage::kSendCal));
    EXPECT_EQ(host.Commands(), (std::vector<int>{40, 45, 45}));
    Leave(page);
}

TEST_F(LoopCurrentTest, ARefusedPointChangeKeepsTheOldPoint) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
    page.Child(LoopPage::kReading).SetText("4.003");
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(ui::test::Select(page.Child(LoopPage::kPoint), 1));
    EXPECT_EQ(ui::ComboBox(page.Child(LoopPage::kPoint)).GetCurSel(), 0);
    EXPECT_EQ(page.Child(LoopPage::kReading).GetText(), "4.003");
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_NE(boxTexts[0].find(kReadFailure), std::string::npos);
    // The trim still goes to the zero point.
    ASSERT_TRUE(Click(page, LoopPage::kSendCal));
    EXPECT_EQ(host.Commands().back(), 45);
    Leave(page);
}

TEST_F(LoopCurrentTest, TestCurrentLimits) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = {{"3.8", true},   {"22.8", true},  {"0.5807", true}, {"12", true}, {"3.79", false},
                          {"22.81", false}, {"0.58", false}, {"", false},      {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ui::Window page = ShowLoop();
        ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
        ASSERT_TRUE(Click(page, LoopPage::kManual));
        EXPECT_TRUE(Enabled(page, LoopPage::kTestCurrent));
        EXPECT_EQ(page.Child(LoopPage::kTestCurrent).GetText(), "");
        page.Child(LoopPage::kTestCurrent).SetText(c.typed);
        if (!c.accepted) ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kUnreasonableText);
        ASSERT_TRUE(Click(page, LoopPage::kSendTest));
        if (c.accepted) {
            const std::vector<Sent> sent = SentSoFar();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, 40);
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
    EXPECT_EQ(page.Child(LoopPage::kTestCurrent).GetText(), "3.8");
    ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
    ASSERT_TRUE(Click(page, LoopPage::kManual));
    page.Child(LoopPage::kTestCurrent).SetText("12.5");
    // The first send fails: no accepted current yet, the field empties.
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Click(page, LoopPage::kSendTest));
    EXPECT_EQ(page.Child(LoopPage::kTestCurrent).GetText(), "");
    page.Child(LoopPage::kTestCurrent).SetText("12.5");
    ASSERT_TRUE(Click(page, LoopPage::kSendTest));
    EXPECT_FLOAT_EQ(host.State().fixedCurrent, 12.5f);
    ASSERT_TRUE(Click(page, LoopPage::kTestPoints[5]));
    EXPECT_EQ(page.Child(LoopPage::kTestCurrent).GetText(), "20.0");
    EXPECT_FALSE(Enabled(page, LoopPage::kTestCurrent));
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Click(page, LoopPage::kSendTest));
    EXPECT_EQ(page.Child(LoopPage::kTestCurrent).GetText(), "12.5");
    EXPECT_EQ(boxTexts.size(), 2u);
    // The exit: idle again, the manual field follows its radio.
    ASSERT_TRUE(Click(page, LoopPage::kManual));
    ASSERT_TRUE(Click(page, LoopPage::kExitTest));
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_TRUE(Enabled(page, LoopPage::kEnterCal));
    EXPECT_FALSE(Enabled(page, LoopPage::kSendTest));
    EXPECT_TRUE(Enabled(page, LoopPage::kTestCurrent));
}

// Leaving the page with a mode still on: the mode's message, command 40 with
// 0, then the other page's commands.
TEST_F(LoopCurrentTest, AnotherPageLeavesTheModeFirst) {
    struct Case {
        const char* what;
        bool calibration;
        const char* message;
    };
    const Case cases[] = {{"calibration", true, LoopPage::kCalibrationLeftText}, {"loop test", false, LoopPage::kTestLeftText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Window page = ShowLoop();
        if (c.calibration) {
            ASSERT_TRUE(Click(page, LoopPage::kEnterCal));
        } else {
            ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
            ASSERT_TRUE(Click(page, LoopPage::kSendTest));
        }
        ASSERT_TRUE(host.State().currentFixed);
        host.ClearRecords();
        ui::test::ExpectMessageBox(ui::kIdOk, c.message);
        library->setBtnDown(1, 1);
        const std::vector<Sent> sent = SentSoFar();
        ASSERT_GE(sent.size(), 2u);
        ExpectFixed(sent[0], 0.0f);
        EXPECT_EQ(sent[1].first, 0);
        EXPECT_FALSE(host.State().currentFixed);
        EXPECT_TRUE(ui::test::ScriptsDone());
        // Nothing left to leave on the next switch.
        host.ClearRecords();
        library->setBtnDown(2, 3);
        EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(LoopCurrentTest, ARefusedExitKeepsTheFlagAndTheNextSwitchTriesAgain) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
    ASSERT_TRUE(Click(page, LoopPage::kSendTest));
    host.Model().refusals.refuse(40, sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kTestLeftText);
    AnswerBox();
    library->setBtnDown(2, 3);
    EXPECT_TRUE(host.State().currentFixed);
    EXPECT_EQ(boxTexts.size(), 1u);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kTestLeftText);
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
    ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
    library->setBtnDown(2, 3);
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(LoopCurrentTest, ShowingThePageItselfDuringATestEndsTheTestThenResets) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
    ASSERT_TRUE(Click(page, LoopPage::kSendTest));
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kTestLeftText);
    library->setBtnDown(4, 1);
    ASSERT_EQ(SentSoFar().size(), 1u);
    ExpectFixed(SentSoFar()[0], 0.0f);
    EXPECT_TRUE(Enabled(page, LoopPage::kEnterTest));
    EXPECT_FALSE(Enabled(page, LoopPage::kSendTest));
}

TEST_F(LoopCurrentTest, TheEndOfThePluginLeavesALoopTest) {
    const ui::Window page = ShowLoop();
    ASSERT_TRUE(Click(page, LoopPage::kEnterTest));
    ASSERT_TRUE(Click(page, LoopPage::kTestPoints[3]));
    ASSERT_TRUE(Click(page, LoopPage::kSendTest));
    EXPECT_FLOAT_EQ(host.State().fixedCurrent, 12.0f);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, LoopPage::kTestLeftText);
    library->terminalDll();
    ASSERT_EQ(SentSoFar().size(), 1u);
    ExpectFixed(SentSoFar()[0], 0.0f);
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_FALSE(ui::test::FindDialog(LoopPage::kDialogId));
}

TEST_F(LoopCurrentTest, WriteProtectionDisablesTheEnterButtonsAndTheRadios) {
    for (std::uint8_t protect : {0, 1}) {
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        const ui::Window page = ShowLoop();
        for (int id : {LoopPage::kEnterCal, LoopPage::kEnterTest, LoopPage::kAmmeter, LoopPage::kStd250Ohm, LoopPage::kOtherResistor, LoopPage::kManual})
            EXPECT_EQ(Enabled(page, id), protect != 1) << id;
        for (int id : LoopPage::kTestPoints) EXPECT_EQ(Enabled(page, id), protect != 1) << id;
        for (int id : {LoopPage::kSendCal, LoopPage::kExitCal, LoopPage::kSendTest, LoopPage::kExitTest, LoopPage::kPoint, LoopPage::kReading, LoopPage::kResistance})
            EXPECT_FALSE(Enabled(page, id)) << id;
        EXPECT_EQ(ui::Button(page.Child(LoopPage::kAmmeter)).GetCheck(), 1);
        EXPECT_EQ(ui::Button(page.Child(LoopPage::kTestPoints[0])).GetCheck(), 1);
        EXPECT_EQ(page.Child(LoopPage::kReading).GetText(), "4.000");
        EXPECT_TRUE(host.Commands().empty());   // the page reads nothing
        Leave(page);
        EXPECT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace tvx::pages::testing
