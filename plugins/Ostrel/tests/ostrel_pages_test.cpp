// Pages of Ostrel.so that are the frame's own forms, against the simulated
// Ostrel instrument: the zero and bias page 4.3 (registration with the
// present reading and with a typed bias), the damping page 2.3 reading
// commands 15 and 164 and the cancel page's zero row 4.4.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace ostrel::testing {
namespace ostrel_pages_test {
namespace {

namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Ids are unique only within a page: 19018 is this dialog here and the transfer function list on
// page 2.3, and 19000 is the zero button here and the read button there. A control id is therefore
// used together with its page.
constexpr int kBiasPage = 19018;
constexpr int kZeroButton = 19000, kConfirmButton = 19003, kSetButton = 19039;
constexpr int kBiasEdit = 19010, kBiasUnit = 19029;
constexpr const char* kConfirmText = "确定要进行“偏压登陆”操作吗？";
constexpr const char* kConfirmFailed = "“确认偏压登陆”操作失败！";
constexpr const char* kSetFailed = "“设置偏压登陆”操作失败！";
constexpr const char* kUnreasonable = "数据不合理 ! ! !";
// The code is also the unit byte on the wire, so 12 shows up as 0x0C in the expected requests.
constexpr std::uint8_t kKpa = 12, kMpa = 237, kSpecial = 253;

using ::tvx::plugin::testing::Cat;
using ::tvx::plugin::testing::Guard;
// Command 201 as the page writes it: guard, block, param1, param2, then the
// first pair (unit, value) and two empty ones.
Bytes Write201(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t unit = 0,
               float value = 0.0f) {
    // A pair is one unit byte and a four-byte float with the high byte first, so the two empty
    // pairs make the ten zero bytes appended below. The guard and the block number fill the first
    // three bytes, which is why the byte check further down starts at offset 3.
    Bytes b = Cat(Cat(Guard(), {block, p1, p2, unit}), FloatBytes(value));
    return Cat(b, Bytes(10, 0));
}
using tvx::plugin::testing::Range35;

// Showing the page reads the unit and the bias from the simulated instrument, so a test that needs
// another state changes host.State() before ShowBias(). The commands it then expects come from
// Registration(), which takes the range that should result and not the shift.
class OstrelBiasTest : public OstrelFixture<> {
protected:
    // The worked example: kPa, range 0 to 100, a bias of 2.0 registered
    // (block 0 with bit 0x20 besides others), present reading 2.5.
    OstrelBiasTest() {
        host.State().pvUnit = kKpa;
        host.State().rangeUnit = kKpa;
        host.State().upperRange = 100.0f;
        host.State().lowerRange = 0.0f;
        // The ranges the tests move to run from -2.5 to 998 kPa and stay well inside these limits.
        host.State().sensorUpperLimit = 5000.0f;
        host.State().sensorLowerLimit = -5000.0f;
        // 0x26 is 0x20 with 0x04 and 0x02. The extra bits and the 3 in param2 are there to show
        // that a registration writes them back unchanged.
        StoreBlock(host.State(), 0, 0x26, 0x03);
        // Block 9 holds the bias in kPa in its first pair, whatever unit the page displays. Tests
        // that clear bit 0x20 leave this 2.0 in place, so they also show that the bit, and not the
        // stored value, decides whether a bias counts.
        StoreBlock(host.State(), 9, 0, 0, 2.0f);
        sp::ScriptPressures(host.State(), {2.5f});
    }
    // Without keepShow the records begin after the page is up, so Sent() holds just what a press
    // causes. A test of the showing itself passes true to keep commands 1 and 202.
    ui::Window ShowBias(bool keepShow = false) { return Show(4, 3, kBiasPage, keepShow); }
    void TypeBias(const std::string& text) { Page(kBiasPage).Child(kBiasEdit).SetText(text); }
    // The registration from reading block 0 on, for a bias registered in
    // block 9 or not; `bias` the new one in kPa.
    static std::vector<CommandBytes> Registration(bool registered, float upper, float lower, float bias,
                                                  std::uint8_t state, std::uint8_t param2) {
        // Block 0 is read first because its bit 0x20 decides whether block 9 is read at all.
        std::vector<CommandBytes> s{{202, Block202(0)}};
        if (registered) s.push_back({202, Block202(9)});
        // The order matters: the range is written before the blocks, so a refused 35 leaves the
        // bias and its bit as they were. Block 9 gets its value before block 0 gets the bit, and
        // block 0 is read again just before its write so that its other bits survive. The last two
        // commands are the page's refill, the same pair as when it is shown.
        const std::vector<CommandBytes> rest{
            {15, {}},
            {35, Range35(kKpa, upper, lower)},
            {15, {}},
            {201, Write201(9, 0, 0, kKpa, bias)},
            {202, Block202(0)},
            {201, Write201(0, static_cast<std::uint8_t>(state | 0x20), param2)},
            {201, Write201(255)},
            {1, {}},
            {202, Block202(9)},
        };
        s.insert(s.end(), rest.begin(), rest.end());
        return s;
    }
};

TEST_F(OstrelBiasTest, ShowingReadsCommandOneAndTheBiasInThePvUnit) {
    struct Case {
        std::uint8_t unit;
        float biasKpa;
        const char *bias, *unitText;
    };
    // The stored value is in kPa, so 1500 reads as 1.500 in MPa. The special unit converts
    // nothing: 1.25 stays 1.250.
    const Case cases[] = {
        {kKpa, 2.0f, "2.000", "kPa"},
        {kMpa, 1500.0f, "1.500", "MPa"},
        {kSpecial, 1.25f, "1.250", "kPa"},   // the special unit reads as kPa
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitText);
        host.State().pvUnit = c.unit;
        StoreBlock(host.State(), 9, 0, 0, c.biasKpa);
        const ui::Window page = ShowBias(true);
        ASSERT_TRUE(page);
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {202, Block202(9)}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Shown(kBiasPage, kBiasEdit), c.bias);
        EXPECT_EQ(Shown(kBiasPage, kBiasUnit), c.unitText);
        // Ending here gives the next case a page that is loaded and read afresh with its own unit
        // and bias.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelBiasTest, ConfirmingRegistersThePresentReadingAndMovesTheRange) {
    ASSERT_TRUE(ShowBias());
    // The answer is scripted before the press, because the box is modal and opens while the press
    // is still being handled.
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kBiasPage, kConfirmButton));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kConfirmText);
    EXPECT_EQ(boxes[0].caption, "提示");
    EXPECT_EQ(boxes[0].buttons, 2);
    std::vector<CommandBytes> expected{{200, {3}}};
    for (const CommandBytes& c : Registration(true, 99.5f, -0.5f, 2.5f, 0x26, 0x03)) expected.push_back(c);
    EXPECT_EQ(Sent(), expected);
    // The worked example's bytes.
    EXPECT_EQ(expected[4].second, (Bytes{0x0C, 0x42, 0xC7, 0, 0, 0xBF, 0, 0, 0}));
    // Entry 0 is command 200 and entry 6 the write of block 9. The seven bytes are param1, param2,
    // the unit and 2.5 as a float, 0x40200000.
    EXPECT_EQ(Bytes(expected[6].second.begin() + 3, expected[6].second.begin() + 10),
              (Bytes{0x00, 0x00, 0x0C, 0x40, 0x20, 0x00, 0x00}));
    // Two announcements: the first covers the registration together with command 200, the second
    // the refill with commands 1 and 202.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{11, 2}));
    EXPECT_EQ(Shown(kBiasPage, kBiasEdit), "2.500");
    EXPECT_FLOAT_EQ(host.State().upperRange, 99.5f);
    EXPECT_FLOAT_EQ(host.State().lowerRange, -0.5f);
    // The question appears in the plug-in's own box and lands in boxes, while failures come as
    // standard message boxes. Both records have to be checked to know that nothing else was shown.
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(OstrelBiasTest, TheZeroButtonAsksAndRegistersTheSame) {
    ASSERT_TRUE(ShowBias());
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kBiasPage, kZeroButton));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kConfirmText);
    EXPECT_EQ(host.Commands(), (std::vector<int>{200, 202, 202, 15, 35, 15, 201, 202, 201, 201, 1, 202}));
}

TEST_F(OstrelBiasTest, SettingATypedBiasAsksNothingAndReadsNoReading) {
    ASSERT_TRUE(ShowBias());
    TypeBias("2.5");
    ASSERT_TRUE(Press(kBiasPage, kSetButton));
    EXPECT_TRUE(boxes.empty());
    // The list has no leading 200, unlike the confirm button's, and the first progress figure is
    // one lower for the same reason.
    EXPECT_EQ(Sent(), Registration(true, 99.5f, -0.5f, 2.5f, 0x26, 0x03));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10, 2}));
    EXPECT_EQ(Shown(kBiasPage, kBiasEdit), "2.500");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(OstrelBiasTest, ATypedBiasInThePvUnitIsWrittenInKpa) {
    host.State().pvUnit = kMpa;
    host.State().rangeUnit = kMpa;
    host.State().upperRange = 1.0f;
    // With bit 0x20 clear, the 2.0 kPa still lying in block 9 does not count. The typed 0.002 MPa
    // is 2 kPa, so the range of 0 to 1000 kPa moves by the full 2 to -2 and 998; with the bit set
    // it would not have moved.
    StoreBlock(host.State(), 0, 0x00, 0x00);
    ASSERT_TRUE(ShowBias());
    TypeBias("0.002");
    ASSERT_TRUE(Press(kBiasPage, kSetButton));
    EXPECT_EQ(Sent(), Registration(false, 998.0f, -2.0f, 2.0f, 0x00, 0x00));
    // The range went over in kPa, and the page shows the bias in it.
    EXPECT_EQ(Shown(kBiasPage, kBiasUnit), "kPa");
    EXPECT_EQ(Shown(kBiasPage, kBiasEdit), "2.000");
}

TEST_F(OstrelBiasTest, TheRegisteredBiasAgainLeavesTheRangeAndWritesTheBlocks) {
    ASSERT_TRUE(ShowBias());
    TypeBias("2.0");
    ASSERT_TRUE(Press(kBiasPage, kSetButton));
    // Old minus new is 0 here, yet command 35 still goes out with the unchanged 100 and 0, and the
    // blocks are written as for a new bias.
    EXPECT_EQ(Sent(), Registration(true, 100.0f, 0.0f, 2.0f, 0x26, 0x03));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(OstrelBiasTest, AnsweringNoSendsAndReReadsNothing) {
    // 0 is no button id: it stands for closing the box with Escape, which must count as a no.
    for (int answer : {kBoxRight, 0}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(ShowBias());
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [answer](ui::Dialog& box) {
            if (answer == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, answer);
        });
        ASSERT_TRUE(Press(kBiasPage, kConfirmButton));
        // After a no even the refill is left out, so the list stays empty, without commands 1 and
        // 202.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelBiasTest, WithoutARegisteredBiasTheRangeMovesByTheWholeBias) {
    // 0x04 lacks bit 0x20, so block 9 is neither read nor taken into account: 100 - 2.5 = 97.5 and
    // 0 - 2.5 = -2.5. Afterwards param1 is 0x04 | 0x20 = 0x24.
    StoreBlock(host.State(), 0, 0x04, 0x01);
    ASSERT_TRUE(ShowBias());
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kBiasPage, kConfirmButton));
    std::vector<CommandBytes> expected{{200, {3}}};
    for (const CommandBytes& c : Registration(false, 97.5f, -2.5f, 2.5f, 0x04, 0x01)) expected.push_back(c);
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(sp::StoredCalBlock(host.State(), 0).param1, 0x24);
}

TEST_F(OstrelBiasTest, ARefusedRangeWriteIsFollowedByTheRangeReadAndReported) {
    struct Case {
        int button;
        const char* failed;
        std::vector<int> sent;
    };
    // Both lists break off after the 15 that follows the refused 35 and go straight to the refill.
    // No 201 appears in them, which keeps the registered bias valid for the unmoved range.
    const Case cases[] = {
        {kConfirmButton, kConfirmFailed, {200, 202, 202, 15, 35, 15, 1, 202}},
        {kSetButton, kSetFailed, {202, 202, 15, 35, 15, 1, 202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        ASSERT_TRUE(ShowBias());
        host.Model().refusals.refuse(35, tvx::sim::rc::kInvalidSelection);
        if (c.button == kConfirmButton) AnswerBox(kBoxLeft);
        // The record of message boxes grows from round to round, so the test compares with the
        // count taken before the press.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, c.failed);
        ASSERT_TRUE(Press(kBiasPage, c.button));
        EXPECT_EQ(host.Commands(), c.sent);
        ASSERT_EQ(ui::test::MessageBoxes().size(), before + 1);
        EXPECT_EQ(ui::test::MessageBoxes().back().text, c.failed);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
        EXPECT_NE(ui::test::MessageBoxes().back().flags & ui::kMbIconWarning, 0u);
        // No block was written.
        EXPECT_FLOAT_EQ(sp::StoredCalBlock(host.State(), 9).pairs[0].value, 2.0f);
        // The refill reads the instrument again, so the old bias replaces the typed or measured
        // one on the page.
        EXPECT_EQ(Shown(kBiasPage, kBiasEdit), "2.000");
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(OstrelBiasTest, AnEmptyOrNonNumericBiasIsRefusedAndNothingIsSent) {
    // "2.5x" is refused as well: the whole text has to be a number, not just its beginning.
    for (const char* typed : {"abc", "", "2.5x", "  "}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(ShowBias());
        TypeBias(typed);
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kBiasPage, kSetButton));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        ASSERT_TRUE(EndAndUnload());
    }
    // 0 is a bias like any other.
    ASSERT_TRUE(ShowBias());
    TypeBias("0");
    ASSERT_TRUE(Press(kBiasPage, kSetButton));
    // A bias of 0 takes the old one back out of the range: 100 + 2.0 - 0 = 102 and 0 + 2.0 - 0 =
    // 2. Bit 0x20 is set all the same.
    EXPECT_EQ(Sent(), Registration(true, 102.0f, 2.0f, 0.0f, 0x26, 0x03));
}

TEST_F(OstrelBiasTest, UnderWriteProtectionTheInstrumentJudgesTheBiasButtons) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowBias());
    EXPECT_FALSE(Enabled(kBiasPage, kZeroButton));
    EXPECT_FALSE(Enabled(kBiasPage, kBiasEdit));
    // The two buttons stay enabled although the zero button and the edit do not, so a press still
    // asks, sends 200 and gets as far as the range write before it is refused.
    EXPECT_TRUE(Enabled(kBiasPage, kConfirmButton));
    EXPECT_TRUE(Enabled(kBiasPage, kSetButton));
    AnswerBox(kBoxLeft);
    ui::test::ExpectMessageBox(ui::kIdOk, kConfirmFailed);
    ASSERT_TRUE(Press(kBiasPage, kConfirmButton));
    // The range write is refused as write protected (code 7).
    EXPECT_EQ(host.Commands(), (std::vector<int>{200, 202, 202, 15, 35, 15, 1, 202}));
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_FLOAT_EQ(host.State().upperRange, 100.0f);
}

// ---- Page 2.3 ----

constexpr int kDampingPage = 19008;
constexpr int kDamping = 19007, kTransfer = 19018, kWrite = 19001, kRead = 19000;

// Damping is written with command 34 and the transfer function with 47, each only after a change
// on the page. The page is filled from commands 15 and 164, so a test sets the instrument's state
// before showing it.
class OstrelDampingTest : public OstrelFixture<> {
protected:
    OstrelDampingTest() {
        host.State().damping = 2.0f;
        host.State().transferFunction = 0;
    }
    ui::Window ShowDamping(bool keepShow = false) { return Show(2, 3, kDampingPage, keepShow); }
    // GetCurSel gives -1 when nothing is selected, which is how a value without a list entry
    // shows.
    int Selection() const { return ui::ComboBox(Page(kDampingPage).Child(kTransfer)).GetCurSel(); }
};

TEST_F(OstrelDampingTest, ShowingReadsTheOutputAndTheExtraBytes) {
    host.State().damping = 0.25f;
    host.State().transferFunction = 1;
    ASSERT_TRUE(ShowDamping(true));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {164, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Shown(kDampingPage, kDamping), "0.250");
    EXPECT_EQ(Selection(), 1);
    // The read button reads the same.
    host.ClearRecords();
    ASSERT_TRUE(Press(kDampingPage, kRead));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OstrelDampingTest, ARefusedExtraBytesReadShowsTheReadFailureBox) {
    // The refusal is set before the page is shown, because the showing itself sends 164.
    host.Model().refusals.refuse(164, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(ShowDamping(true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(kReadFailure), std::string::npos);
    EXPECT_EQ(boxes[0].caption, "警告");
    EXPECT_EQ(boxes[0].buttons, 1);
    // The page is filled all the same.
    EXPECT_EQ(Shown(kDampingPage, kDamping), "2.000");
}

TEST_F(OstrelDampingTest, WritesOnlyWhatChanged) {
    struct Case {
        const char* what;
        const char* typed;   // null: the damping untouched
        int pick;            // -1: the list untouched
        std::vector<CommandBytes> sent;
        std::vector<int> progress;
    };
    // The damping is compared as text: "2" differs from the shown "2.000" and is written although
    // the number is the same. When both have changed, 47 goes before 34.
    const Case cases[] = {
        {"nothing changed", nullptr, -1, {}, {}},
        {"the damping", "2.5", -1, {{34, {0x40, 0x20, 0x00, 0x00}}}, {1}},
        {"the same damping, fewer decimals", "2", -1, {{34, {0x40, 0x00, 0x00, 0x00}}}, {1}},
        {"the transfer function", nullptr, 1, {{47, {1}}}, {1}},
        {"both", "2.5", 1, {{47, {1}}, {34, {0x40, 0x20, 0x00, 0x00}}}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases write to the same simulated instrument, so each one starts by restoring both
        // values.
        host.State().damping = 2.0f;
        host.State().transferFunction = 0;
        ASSERT_TRUE(ShowDamping());
        if (c.typed) Page(kDampingPage).Child(kDamping).SetText(c.typed);
        if (c.pick >= 0) {
            ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(kTransfer), c.pick));
        }
        ASSERT_TRUE(Press(kDampingPage, kWrite));
        EXPECT_EQ(Sent(), c.sent);
        // The announced count equals the number of writes, and with nothing to write there is no
        // announcement.
        EXPECT_EQ(host.ProgressSteps(), c.progress);
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelDampingTest, ARefusedDampingIsAlwaysReportedOnceAfterBothWrites) {
    for (const char* typed : {"2.5", "8046"}) {
        SCOPED_TRACE(typed);
        // The first round leaves the instrument at 1. Without this reset the pick of 1 below would
        // be no change in the second round, and 47 would not be sent.
        host.State().transferFunction = 0;
        ASSERT_TRUE(ShowDamping());
        Page(kDampingPage).Child(kDamping).SetText(typed);
        ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(kTransfer), 1));
        host.Model().refusals.refuse(34, tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        ASSERT_TRUE(Press(kDampingPage, kWrite));
        // 47 is accepted and 34 refused; the single box comes after both, and the selection stays
        // at 1 because that write went through.
        EXPECT_EQ(host.Commands(), (std::vector<int>{47, 34}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(kReadFailure), std::string::npos);
        // The refill shows what the instrument holds.
        EXPECT_EQ(Shown(kDampingPage, kDamping), "2.000");
        EXPECT_EQ(Selection(), 1);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(OstrelDampingTest, AnUnknownTransferFunctionShowsNoSelectionAndIsWrittenOnlyWhenPicked) {
    host.State().transferFunction = 3;
    ASSERT_TRUE(ShowDamping());
    // The list has no entry for 3, so nothing is selected. Writing the damping then leaves the 3
    // in the instrument alone.
    EXPECT_EQ(Selection(), -1);
    Page(kDampingPage).Child(kDamping).SetText("1.5");
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{34}));
    EXPECT_EQ(host.State().transferFunction, 3);
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(kTransfer), 0));
    EXPECT_TRUE(Page(kDampingPage).Child(kWrite).HasFocus());
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    // Only 47 goes out: the damping of 1.5 was written by the press before and has not been
    // touched since.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{47, {0}}}));
    EXPECT_EQ(host.State().transferFunction, 0);
}

TEST_F(OstrelDampingTest, AnEmptyOrNonNumericDampingIsRefusedAndNothingIsSent) {
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(ShowDamping());
        Page(kDampingPage).Child(kDamping).SetText(typed);
        // The list is changed too, and validly, so the empty command record shows that the damping
        // is checked before either write is sent.
        ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(kTransfer), 1));
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk);
        ASSERT_TRUE(Press(kDampingPage, kWrite));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(ui::test::MessageBoxes().size(), before + 1);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelDampingTest, UnderWriteProtectionOnlyTheWriteButtonStaysAndSendsNothing) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(ShowDamping());
    EXPECT_FALSE(Enabled(kDampingPage, kDamping));
    EXPECT_FALSE(Enabled(kDampingPage, kTransfer));
    EXPECT_TRUE(Enabled(kDampingPage, kWrite));
    // The button can be pressed, but with both fields locked nothing has changed, so there is
    // nothing to send and no refusal to report.
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

// ---- Page 4.4 ----

using OstrelPagesTest = OstrelFixture<>;

TEST_F(OstrelPagesTest, CancellingTheZeroRowClearsTheBiasBitAlone) {
    // 0x3C is 0x20 | 0x1C. Cancelling takes out 0x20 alone, so 0x1C is written back, with the 5 in
    // param2 as it was read.
    StoreBlock(host.State(), 0, 0x3C, 0x05);
    ASSERT_TRUE(Show(4, 4, 19019));
    EXPECT_EQ(Shown(19019, 19010), "已校准");
    ASSERT_TRUE(Enabled(19019, 19101));
    ui::Button(Page(19019).Child(19101)).SetCheck(1);
    ASSERT_TRUE(Press(19019, 19000));
    const std::vector<CommandBytes> sent = Sent();
    // Just the first three commands are pinned down; whatever the page sends after them to fill
    // itself again is left open.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(sent[1], (CommandBytes{201, Write201(0, 0x1C, 0x05)}));
    EXPECT_EQ(sent[2], (CommandBytes{201, Write201(255)}));
    EXPECT_EQ(Shown(19019, 19010), "未校准");
    // With the bit gone there is nothing left to cancel, so the row locks itself once it shows the
    // new state.
    EXPECT_FALSE(Enabled(19019, 19101));
}

}  // namespace
}  // namespace ostrel_pages_test
}  // namespace ostrel::testing
