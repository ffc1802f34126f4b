// Page 4.3 of Kestrin_RP.so against the simulated instrument: the bias
// registration with the present reading and with a typed value, the range
// shift by the change of the bias, failures and write protection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calibrate_fixture.h"
#include "tvx/pages/zero_bias_dlg.h"

namespace tvx::pages::testing {
namespace {

using BiasPage = CZeroBiasDlg;

// Registers a zero bias through page 4.3 and follows the whole exchange with the simulated
// instrument. The bias comes from the present reading, asked for by command 200 after a
// confirmation, or from the typed field without one. The page then moves the range by the change
// of the bias, stores the bias in block 9, marks it in block 0, writes block 255 and reads command
// 1 and block 9 again. The order matters to the tests, which compare complete command lists.
class ZeroBiasTest : public KestrinCalibrate {
protected:
    // The sensor wide enough for every range the rows shift to.
    ZeroBiasTest() {
        host.State().sensorUpperLimit = 5000.0f;
        host.State().sensorLowerLimit = -5000.0f;
    }
    ui::Window ShowBias() { return ShowCalibrate(3); }
    // The 35 the registration sent (upper, lower in kPa).
    std::pair<float, float> RangeSent() const {
        // Only a 35 in kPa counts: unit byte 12, the upper value from byte 1 and the lower from
        // byte 5, nine bytes in all. If none was sent, the NANs make the comparisons of the caller
        // fail.
        for (const Sent& s : SentSoFar())
            if (s.first == 35 && s.second.size() == 9 && s.second[0] == 12)
                return {sim::wire::GetFloat(s.second, 1), sim::wire::GetFloat(s.second, 5)};
        return {NAN, NAN};
    }
};

TEST_F(ZeroBiasTest, ShowingReadsCommandOneAndTheBiasBlock) {
    StoreBlock(host.State(), 9, 0, 0, 1.25f);
    const ui::Window page = ShowCalibrate(3, true);
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{1, {}}, {202, Read202(9)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(page.Child(BiasPage::kBias).GetText(), "1.250");
    EXPECT_EQ(page.Child(BiasPage::kBiasUnit).GetText(), "kPa");
    // The zero value and its download button are present in the dialog but stay hidden on this
    // page.
    EXPECT_FALSE(page.Child(BiasPage::kZeroValue).IsVisible());
    EXPECT_FALSE(page.Child(BiasPage::kDownloadZeroButton).IsVisible());
}

TEST_F(ZeroBiasTest, AnsweringNoSendsNothing) {
    // 0 stands for closing the box with Escape, which must count as a no, just like the right
    // button.
    for (int answer : {kBoxRight, 0}) {
        SCOPED_TRACE(answer);
        const ui::Window page = ShowBias();
        // Installed before the click, since the click does not return until the box has been
        // answered.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [answer](ui::Dialog& box) {
            if (answer == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, answer);
        });
        ASSERT_TRUE(Click(page, BiasPage::kConfirmButton));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(ZeroBiasTest, ThePresentReadingBecomesTheBiasAndTheRangeMovesByIt) {
    sim::pressure::ScriptPressures(host.State(), {1.5f});
    // Bit 0x20 is clear, so no bias is registered yet. Bit 0x08 and the second parameter 0x01 are
    // there to show that the registration keeps them.
    StoreBlock(host.State(), 0, 0x08, 0x01);
    const ui::Window page = ShowBias();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Click(page, BiasPage::kConfirmButton));
    ASSERT_EQ(boxTexts, (std::vector<std::string>{BiasPage::kConfirmText}));
    // The range 100 to 0 kPa moves down by the reading of 1.5, to 98.5 and -1.5. Block 0 is read
    // again just before it is written, and 0x08 becomes 0x28, with only 0x20 added. The last two
    // entries are the re-read that fills the page.
    const std::vector<Sent> expected{
        {200, {3}},
        {202, Read202(0)},
        {15, {}},
        {35, Cat(Cat({12}, Float(98.5f)), Float(-1.5f))},
        {15, {}},
        {201, Write201(9, 0, 0, 12, 1.5f)},
        {202, Read202(0)},
        {201, Write201(0, 0x28, 0x01)},
        {201, Write201(255)},
        {1, {}},
        {202, Read202(9)},
    };
    EXPECT_EQ(SentSoFar(), expected);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{11, 2}));
    EXPECT_FLOAT_EQ(host.State().upperRange, 98.5f);
    EXPECT_FLOAT_EQ(host.State().lowerRange, -1.5f);
    EXPECT_EQ(page.Child(BiasPage::kBias).GetText(), "1.500");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(ZeroBiasTest, TheZeroButtonDoesTheSame) {
    sim::pressure::ScriptPressures(host.State(), {1.5f});
    const ui::Window page = ShowBias();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Click(page, BiasPage::kZeroButton));
    // The same eleven commands in the same order as for the confirm button, after the same
    // question.
    EXPECT_EQ(host.Commands(), (std::vector<int>{200, 202, 15, 35, 15, 201, 202, 201, 201, 1, 202}));
}

TEST_F(ZeroBiasTest, TheRangeMovesByTheChangeOfTheBias) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        float upper, lower;   // in the unit
        float registered;     // kPa; 0: none
        float reading;        // kPa
        float upperKpa, lowerKpa;
    };
    // The range moves by the new bias minus the old one. From 1.5 to 2.0 kPa is 0.5, so 100 and 0
    // become 99.5 and -0.5. From 2.0 to 1.5 is -0.5, so 1 MPa, or 1000 kPa, rises to 1000.5. The
    // new range goes out in kPa whatever the unit was.
    const Case cases[] = {
        {"bias 1.5, reading 2.0", 12, 100.0f, 0.0f, 1.5f, 2.0f, 99.5f, -0.5f},
        {"MPa range 0..1", kMpa, 1.0f, 0.0f, 0.0f, 1.5f, 998.5f, -1.5f},
        {"MPa with a bias", kMpa, 1.0f, 0.0f, 2.0f, 1.5f, 1000.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, because the registration of the row before moved the range and
        // left it in kPa.
        host.State().pvUnit = c.unit;
        host.State().rangeUnit = c.unit;
        host.State().upperRange = c.upper;
        host.State().lowerRange = c.lower;
        // Bit 0x20 of block 0 tells the page whether block 9 holds a bias to be counted.
        StoreBlock(host.State(), 0, c.registered != 0.0f ? 0x20 : 0x00);
        StoreBlock(host.State(), 9, 0, 0, c.registered);
        sim::pressure::ScriptPressures(host.State(), {c.reading});
        const ui::Window page = ShowBias();
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Click(page, BiasPage::kConfirmButton));
        const auto [upper, lower] = RangeSent();
        EXPECT_NEAR(upper, c.upperKpa, 1e-3);
        EXPECT_NEAR(lower, c.lowerKpa, 1e-3);
        const std::vector<int> commands = host.Commands();
        // Three reads are the rule: block 0 twice and block 9 at the end. A registered bias costs
        // one more, as the old value is needed to work out the change.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 202), c.registered != 0.0f ? 4 : 3);
        EXPECT_FLOAT_EQ(sim::pressure::StoredCalBlock(host.State(), 9).pairs[0].value, c.reading);
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(ZeroBiasTest, AFailureIsReportedOnceAfterTheReRead) {
    struct Case {
        const char* what;
        int command;
        int occurrence;
        std::vector<int> sent;   // up to the re-read
    };
    // The third 201 is the closing block, after the bias block and block 0. A refused range write
    // is still followed by its 15, whereas the other failures stop the sequence at once. The
    // closing block has to stay the last row: by then bit 0x20 is set, and a later row would read
    // one block more.
    const Case cases[] = {
        {"reading", 200, 1, {200}},
        {"state", 202, 1, {200, 202}},
        {"range write", 35, 1, {200, 202, 15, 35, 15}},
        {"bias write", 201, 1, {200, 202, 15, 35, 15, 201}},
        {"closing block", 201, 3, {200, 202, 15, 35, 15, 201, 202, 201, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the range, which a row that fails after command 35 has already moved.
        host.State().upperRange = 100.0f;
        host.State().lowerRange = 0.0f;
        const ui::Window page = ShowBias();
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.command), sim::rc::kBusy, c.occurrence);
        AnswerBox(kBoxLeft);
        ui::test::ExpectMessageBox(ui::kIdOk, BiasPage::kConfirmFailedText);
        ASSERT_TRUE(Click(page, BiasPage::kConfirmButton));
        std::vector<int> expected = c.sent;
        // Whatever step failed, the page reads command 1 and block 9 again, so that it shows what
        // the instrument holds now.
        expected.push_back(1);
        expected.push_back(202);
        EXPECT_EQ(host.Commands(), expected);
        // One box for the whole registration, although several steps follow one another.
        ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui::test::MessageBoxes()[0].caption, BiasPage::kFailedCaption);
        EXPECT_TRUE(ui::test::MessageBoxes()[0].flags & ui::kMbIconWarning);
        EXPECT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(ZeroBiasTest, ATypedBiasIsRegisteredInKpaWithoutAConfirmation) {
    host.State().pvUnit = kMpa;
    host.State().rangeUnit = kMpa;
    host.State().upperRange = 1.0f;
    host.State().lowerRange = 0.0f;
    const ui::Window page = ShowBias();
    EXPECT_EQ(page.Child(BiasPage::kBiasUnit).GetText(), "MPa");
    // 0.002 MPa is 2 kPa: the upper range goes from 1000 to 998 kPa, and block 9 receives 2.0.
    page.Child(BiasPage::kBias).SetText("0.002");
    ASSERT_TRUE(Click(page, BiasPage::kSetButton));
    // The list begins with the 202 for block 0: a typed bias needs no reading, so command 200 is
    // left out.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 15, 35, 15, 201, 202, 201, 201, 1, 202}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10, 2}));
    EXPECT_NEAR(RangeSent().first, 998.0f, 1e-3);
    EXPECT_NEAR(sim::pressure::StoredCalBlock(host.State(), 9).pairs[0].value, 2.0f, 1e-4);
    EXPECT_EQ(sim::pressure::StoredCalBlock(host.State(), 0).param1 & 0x20, 0x20);
    // The range went in kPa, which is now the PV unit.
    EXPECT_EQ(page.Child(BiasPage::kBias).GetText(), "2.000");
    // Its failure box has its own text.
    host.Model().refusals.refuse(201, sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, BiasPage::kSetFailedText);
    ASSERT_TRUE(Click(page, BiasPage::kSetButton));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(ZeroBiasTest, AnEmptyOrNonNumericTypedBiasIsRefused) {
    // 1e999 exceeds the range of a double and is refused like text that is no number.
    for (const char* typed : {"", "abc", "1e999"}) {
        SCOPED_TRACE(typed);
        const ui::Window page = ShowBias();
        page.Child(BiasPage::kBias).SetText(typed);
        ui::test::ExpectMessageBox(ui::kIdOk, BiasPage::kUnreasonableText);
        ASSERT_TRUE(Click(page, BiasPage::kSetButton));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_TRUE(EndAndUnload());
    }
}

// After a failed read of the show the bias and unit it did not bring show
// empty, and a bias left so, or typed in a unit no read brought, is refused
// with the read-failure box. Before, the bias of the show before went out
// again as typed, and a typed one was converted in the unit of no read.
TEST_F(ZeroBiasTest, AFailedReadLeavesNoBiasOrUnitToRegister) {
    struct Case {
        const char* what;
        int refused;
        const char* typed;   // nullptr: the field as the show left it
        const char* unitShown;
    };
    // The two reads fail separately. Without block 9 the unit from command 1 is still shown;
    // without command 1 there is neither a unit nor a bias, even though the instrument holds 1.25.
    const Case cases[] = {
        {"bias block refused, bias left empty", 202, nullptr, "kPa"},
        {"command 1 refused, a bias typed", 1, "0.002", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBlock(host.State(), 9, 0, 0, 1.25f);
        const ui::Window page = ShowBias();
        ASSERT_EQ(page.Child(BiasPage::kBias).GetText(), "1.250");
        library->setBtnDown(4, 2);
        // Set only after the switch to page 4.2, whose own show sends command 1 and would use up
        // the refusal.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), sim::rc::kBusy);
        AnswerBox();
        library->setBtnDown(4, 3);
        EXPECT_EQ(page.Child(BiasPage::kBias).GetText(), "");
        EXPECT_EQ(page.Child(BiasPage::kBiasUnit).GetText(), c.unitShown);
        if (c.typed) page.Child(BiasPage::kBias).SetText(c.typed);
        host.ClearRecords();
        AnswerBox();
        ASSERT_TRUE(Click(page, BiasPage::kSetButton));
        EXPECT_TRUE(host.Commands().empty());
        // The first box belongs to the failed show, the second to the set button.
        ASSERT_EQ(boxTexts.size(), 2u);
        for (const std::string& text : boxTexts) EXPECT_NE(text.find(kReadFailure), std::string::npos) << text;
        EXPECT_TRUE(ui::test::ScriptsDone());
        boxTexts.clear();
        EXPECT_TRUE(EndAndUnload());
        // Removes what is left of the scripts, so that the next row starts with none.
        ui::test::ClearScripts();
    }
}

TEST_F(ZeroBiasTest, WriteProtectionDisablesOnlyTheZeroButton) {
    host.State().writeProtect = 1;
    const ui::Window page = ShowBias();
    // Only this button follows the protection; the confirm and set buttons and the bias field stay
    // enabled.
    EXPECT_FALSE(Enabled(page, BiasPage::kZeroButton));
    EXPECT_TRUE(Enabled(page, BiasPage::kConfirmButton));
    EXPECT_TRUE(Enabled(page, BiasPage::kSetButton));
    EXPECT_TRUE(Enabled(page, BiasPage::kBias));
}

TEST_F(ZeroBiasTest, TheSpecialUnitShowsTheBiasInKpa) {
    // The stored 3.0 is in kPa, and with unit 253 the page shows it unconverted, with kPa beside
    // both fields.
    StoreBlock(host.State(), 9, 0, 0, 3.0f);
    host.State().pvUnit = 253;
    const ui::Window page = ShowBias();
    EXPECT_EQ(page.Child(BiasPage::kBias).GetText(), "3.000");
    EXPECT_EQ(page.Child(BiasPage::kZeroUnit).GetText(), "kPa");
    EXPECT_EQ(page.Child(BiasPage::kBiasUnit).GetText(), "kPa");
}

}  // namespace
}  // namespace tvx::pages::testing
