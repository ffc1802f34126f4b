// The level family's sensor configuration (9.1) on a plug-in of the family
// loaded with dlopen against its simulated instrument: the 4100 mV form
// without the sensor part. Every plug-in of the family runs them
// (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using tvx::plugin::testing::Block202;

// Dialog and control ids are separate number spaces that overlap: 19009 is the excitation field
// here, while the protection test below passes the same number to Show as a dialog.
constexpr int kSensorPage = 19053;
constexpr int kSensorExcitation = 19009, kSensorCurrentList = 19032, kSensorReference = 19044;
constexpr int kConstantCurrent = 19106, kConstantVoltage = 19105;
// In this order the boxes go with two range lists (19042, 19043), with typed limits (19015 lower,
// 19014 upper) and with typed signals (19013 zero, 19012 full).
constexpr std::array<int, 3> kSensorModeBoxes{19099, 19100, 19101};
// Expected disabled whatever the drive. The first four are check boxes as well, so
// ExpectSensorPartDisabled also wants them unchecked.
constexpr std::array<int, 8> kSensorPart{19097, 19102, 19103, 19104, 19018, 19019, 19007, 19008};
constexpr int kSensorWrite = 19001;

// The instrument's excitation code as block 14 reads it back (its first unit byte).
void SetExcitationCode(tvx::sim::InstrumentState& s, std::uint8_t code) {
    tvx::sim::pressure::CalBlock b;
    b.blockNumber = 14;
    b.pairs[0] = {code, 0.0f};
    tvx::sim::pressure::StoreCalBlock(s, b);
}
// The ADC configuration with the constant-voltage bit as given.
void SetDrive(tvx::sim::InstrumentState& s, bool constantVoltage) {
    tvx::sim::pressure::SensorConfig c;
    // Only bit 0 of the sixth byte tells the two drives apart. The limits stay at ±1250 for both,
    // so a test that expects other limits sees what the plug-in wrote.
    c.pattern = {Guard()[0], 0x5B, 0x40, 0x0C, 0x00, static_cast<std::uint8_t>(constantVoltage ? 0x01 : 0x00), 0};
    c.upper = 1250.0f;
    c.lower = -1250.0f;
    tvx::sim::pressure::SetSensorConfig(s, c);
}

// GoogleTest sets the parameter before it constructs the fixture, which is why GetParam() can
// already choose the plug-in in the constructor's initializer list.
class LevelSensorPagesTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelSensorPagesTest() : LevelFixture<>(GetParam()) {}
    static void Enter(int control, const std::string& text) { Page(kSensorPage).Child(control).SetText(text); }
    static bool Checked(int control) { return ui::Button(Page(kSensorPage).Child(control)).GetCheck() == 1; }
    static void ExpectSensorPartDisabled() {
        for (int id : kSensorPart) EXPECT_FALSE(Enabled(kSensorPage, id)) << id;
        for (int id : {19097, 19102, 19103, 19104}) EXPECT_FALSE(Checked(id)) << id;
    }
    // Returns the block numbers carried by `command`, in the order sent, so front() and back()
    // tell which block went first and last. The block number is the third request byte; shorter
    // requests are skipped, which keeps the index in range.
    std::vector<int> Blocks(int command) const {
        std::vector<int> out;
        for (const CommandBytes& c : Sent())
            if (c.first == command && c.second.size() > 2) out.push_back(c.second[2]);
        return out;
    }
};

TEST_P(LevelSensorPagesTest, TheFillReadsFiveAndShowsNoSensorPart) {
    struct Case {
        std::uint8_t code;
        const char* shown;
        const char* listed;
    };
    // Code 254 means no excitation: the field stays empty and the list reads "OFF". Code 48 shows
    // as 0.997, about 0.0208 for each step of the code.
    const Case cases[] = {{254, "", "OFF"}, {48, "0.997", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        SetExcitationCode(host.State(), c.code);
        SetDrive(host.State(), false);
        ASSERT_TRUE(Show(9, 1, kSensorPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        // The order is part of the expectation: three plain reads, then block 0 and block 14 by
        // command 202. Block 14 supplies the excitation code set above.
        const std::vector<CommandBytes> expected{{14, {}}, {141, {}}, {128, {}}, {202, Block202(0)}, {202, Block202(14)}};
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Shown(kSensorPage, kSensorExcitation), c.shown);
        // An empty `listed` means the case makes no statement about the list, not that the list
        // must be empty.
        if (*c.listed) { EXPECT_EQ(Shown(kSensorPage, kSensorCurrentList), c.listed); }
        EXPECT_TRUE(Checked(kConstantCurrent));
        EXPECT_EQ(Shown(kSensorPage, kSensorReference), "2500mV");
        for (int id : kSensorModeBoxes) EXPECT_TRUE(Enabled(kSensorPage, id)) << id;
        ExpectSensorPartDisabled();
        EXPECT_TRUE(Enabled(kSensorPage, kSensorWrite));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSensorPagesTest, TheConstantVoltageDriveAndTheProtection) {
    SetDrive(host.State(), true);
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    EXPECT_TRUE(Checked(kConstantVoltage));
    EXPECT_EQ(Shown(kSensorPage, kSensorReference), "4100mV");
    // With the constant-voltage drive the mode boxes, their range lists and limits and both
    // excitation controls are locked, as the 4100mV reference leaves no window or current to
    // choose.
    for (int id : {kSensorModeBoxes[0], kSensorModeBoxes[1], kSensorModeBoxes[2], 19042, 19043, 19014, 19015, kSensorExcitation,
                   kSensorCurrentList})
        EXPECT_FALSE(Enabled(kSensorPage, id)) << id;
    ExpectSensorPartDisabled();
    ASSERT_TRUE(EndAndUnload());

    // Protection has to be set before the page of menu 2 is shown, because that page reads it; 9.1
    // is shown afterwards. The drive goes back to constant current, under which the mode boxes and
    // the write button are otherwise enabled, so protection alone explains their being disabled
    // here.
    host.State().writeProtect = 1;
    SetDrive(host.State(), false);
    ASSERT_TRUE(Show(2, kProtectEntry, 19009));
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    for (int id : {kSensorWrite, kConstantCurrent, kSensorCurrentList, kSensorExcitation, kSensorModeBoxes[0], kSensorModeBoxes[1], kSensorModeBoxes[2]})
        EXPECT_FALSE(Enabled(kSensorPage, id)) << id;
    ExpectSensorPartDisabled();
}

TEST_P(LevelSensorPagesTest, AnExcitationWriteClearsTheFlagAndWritesBlockSixteen) {
    struct Case {
        const char* typed;
        std::uint8_t code;
        const char* shown;
    };
    // The typed value is turned into the nearest code and the page then shows what that code
    // gives: 1.0 becomes 48 and comes back as 0.997, 2.0 becomes 96 and 1.995. An empty field
    // switches the excitation off with 254. The starting code 24 differs from all three, so each
    // case is a change.
    const Case cases[] = {{"1.0", 48, "0.997"}, {"2.0", 96, "1.995"}, {"", 254, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetExcitationCode(host.State(), 24);
        SetDrive(host.State(), false);
        tvx::plugin::testing::StoreBlock(host.State(), 0, 0x3F, 0x05);
        ASSERT_TRUE(Show(9, 1, kSensorPage));
        Enter(kSensorExcitation, c.typed);
        ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
        // Block 0 is read, changed and written back before block 16 goes out. The size check below
        // must stop the test on a mismatch, as the lines after it index into `sent`.
        EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201}));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[1].second[2], 0);
        // Only bit 5 is cleared: 0x3F becomes 0x1F. The byte after it has to return as it was
        // read, 0x05.
        EXPECT_EQ(sent[1].second[3], 0x3F & 0xDF);
        EXPECT_EQ(sent[1].second[4], 0x05);
        EXPECT_EQ(sent[2].second[2], 16);
        EXPECT_EQ(sent[2].second[3], tvx::hart::ExcitationWriteKey());
        EXPECT_EQ(sent[2].second[4], c.code);
        EXPECT_EQ(Shown(kSensorPage, kSensorExcitation), c.shown);
        EXPECT_EQ(Count(132), 0u);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSensorPagesTest, WithNothingChangedTheWriteSendsNothingAndRefills) {
    SetExcitationCode(host.State(), 48);
    SetDrive(host.State(), false);
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    // A typed zero signal outside any mode is no change; the fill empties it.
    Enter(19013, "12");
    // The excitation field still holds the 0.997 of the fill, and that must count as unchanged
    // although it is a rounded display of code 48.
    ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kSensorPage, 19013), "");
    EXPECT_EQ(Shown(kSensorPage, kSensorExcitation), "0.997");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(LevelSensorPagesTest, ARefusedExcitationWriteEndsTheWriteWithOneFailureBox) {
    SetExcitationCode(host.State(), 24);
    SetDrive(host.State(), false);
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    Enter(kSensorExcitation, "1.0");
    // The state block goes through, block 16 is refused.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    // The answer is prepared before the press because the box opens while Press is still running.
    // Boxes answered this way are recorded in `boxes`, not in MessageBoxes().
    AnswerBox();
    ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201}));
    EXPECT_EQ(Count(142), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 matches at the start only, so this tests for a prefix and lets further
    // text follow.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    // Refilled: the excitation the instrument still holds.
    EXPECT_EQ(Shown(kSensorPage, kSensorExcitation), "0.499");
}

TEST_P(LevelSensorPagesTest, AnExcitationTheInstrumentCannotTakeIsRefused) {
    // A value too large, a text and a negative number. At about 0.0208 a step, 6.0 would need a
    // code near 289, more than one byte holds.
    for (const char* typed : {"6.0", "abc", "-1"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(9, 1, kSensorPage));
        Enter(kSensorExcitation, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
        ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
        EXPECT_TRUE(host.Commands().empty());
        // Calling back() on an empty vector is undefined, so the test has to stop here if no box
        // came up.
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, "数据不合理");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSensorPagesTest, ATypedWindowIsWidenedAndNoSensorRangeIsSent) {
    SetDrive(host.State(), false);
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    // The mode box is pressed before the limits are typed, since a value typed outside any mode is
    // no change. The window 0 to 100 is then widened by a tenth of its span at each end, to -10
    // and 110.
    ASSERT_TRUE(Press(kSensorPage, 19100));
    Enter(19015, "0");
    Enter(19014, "100");
    ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{142}));
    const tvx::sim::pressure::SensorConfig stored = tvx::sim::pressure::StoredSensorConfig(host.State());
    EXPECT_FLOAT_EQ(stored.upper, 110.0f);
    EXPECT_FLOAT_EQ(stored.lower, -10.0f);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(LevelSensorPagesTest, WithTheFourThousandReferenceAChangedExcitationIsNotWritten) {
    SetDrive(host.State(), false);
    ASSERT_TRUE(Show(9, 1, kSensorPage));
    // Picking the other reference raises a question, which must have its answer waiting before
    // Select runs.
    ui::test::ExpectMessageBox(ui::kIdYes, "4100mV");
    ASSERT_TRUE(ui::test::Select(Page(kSensorPage).Child(kSensorReference), 1));
    Enter(kSensorExcitation, "1.0");
    ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
    // Block 16 once, with the excitation off; the constant-voltage pattern.
    EXPECT_EQ(Blocks(201).front(), 16);
    // Other blocks may be written with 201 after a change of reference, so only the requests for
    // block 16 are checked: the typed 1.0 must not appear, and 254 goes out instead.
    for (const CommandBytes& c : Sent())
        if (c.first == 201 && c.second[2] == 16) { EXPECT_EQ(c.second[4], 254); }
    EXPECT_EQ(Count(142), 1u);
    const tvx::sim::pressure::SensorConfig stored = tvx::sim::pressure::StoredSensorConfig(host.State());
    EXPECT_FLOAT_EQ(stored.upper, 4100.0f);
    EXPECT_FLOAT_EQ(stored.lower, 0.0f);
    EXPECT_EQ(Count(132), 0u);
}

TEST_P(LevelSensorPagesTest, TheWindowsOfTheThreeModes) {
    struct Case {
        const char* what;
        int box;
        std::vector<std::pair<int, std::string>> typed;
        std::vector<std::pair<int, int>> chosen;
        bool question;
        float upper, lower;   // both 0: refused
    };
    // Limits picked from the lists go out as they are. Typed ones grow by a tenth of the span at
    // each end: 500 and 100 span 400, so 40 is added to the larger and taken from the smaller,
    // giving 540 and 60 even with zero above full. Equal limits and a width of 2600 are refused.
    const Case cases[] = {
        {"±1250 unwidened", 19099, {}, {{19042, 1}, {19043, 12}}, false, 1250.0f, -1250.0f},
        {"0 to 100 widened", 19100, {{19015, "0"}, {19014, "100"}}, {}, false, 110.0f, -10.0f},
        {"2600 wide", 19100, {{19015, "0"}, {19014, "2600"}}, {}, false, 0.0f, 0.0f},
        {"equal limits", 19100, {{19015, "100"}, {19014, "100"}}, {}, false, 0.0f, 0.0f},
        {"zero above full", 19101, {{19013, "500"}, {19012, "100"}}, {}, true, 540.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrive(host.State(), false);
        ASSERT_TRUE(Show(9, 1, kSensorPage));
        ASSERT_TRUE(Press(kSensorPage, c.box));
        for (const auto& [id, index] : c.chosen) ASSERT_TRUE(ui::test::Select(Page(kSensorPage).Child(id), index));
        for (const auto& [id, text] : c.typed) Enter(id, text);
        const bool refused = c.upper == 0.0f && c.lower == 0.0f;
        // Boxes are counted as a difference, so the check holds whether or not earlier cases left
        // records behind.
        const std::size_t boxesBefore = ui::test::MessageBoxes().size();
        if (c.question) ui::test::ExpectMessageBox(ui::kIdYes, "零点信号大于满度信号，是否继续？");
        if (refused) ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理");
        ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
        if (refused) {
            EXPECT_TRUE(host.Commands().empty());
            ASSERT_FALSE(ui::test::MessageBoxes().empty());
            EXPECT_EQ(ui::test::MessageBoxes().back().text, "数据不合理");
        } else {
            EXPECT_EQ(host.Commands(), (std::vector<int>{142}));
            const tvx::sim::pressure::SensorConfig stored = tvx::sim::pressure::StoredSensorConfig(host.State());
            EXPECT_FLOAT_EQ(stored.upper, c.upper);
            EXPECT_FLOAT_EQ(stored.lower, c.lower);
        }
        EXPECT_EQ(ui::test::MessageBoxes().size() - boxesBefore, c.question || refused ? 1u : 0u);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSensorPagesTest, AChangeOfReferenceRescalesTheTemperatureChannel) {
    struct Case {
        bool fromVoltage;
        double factor;
        bool block8Refused;   // its read: block 8 is not written, 254 still is
    };
    // The two factors are reciprocals of each other, so changing the reference there and back
    // restores the channel. A stored 2.5 becomes about 1.526 towards 2500mV and about 4.096
    // towards 4100mV.
    for (const Case& c : {Case{true, 0.6103531271259363, false}, Case{false, 1.6383958, false},
                          Case{true, 0.6103531271259363, true}}) {
        SCOPED_TRACE(std::string(c.fromVoltage ? "to 2500mV" : "to 4100mV") + (c.block8Refused ? ", block 8 refused" : ""));
        SetDrive(host.State(), c.fromVoltage);
        tvx::plugin::testing::StoreBlock(host.State(), 0, 0x40, 0);
        tvx::plugin::testing::StoreBlock(host.State(), 8, 0, 0, 2.5f, -1.0f);
        ASSERT_TRUE(Show(9, 1, kSensorPage));
        ui::test::ExpectMessageBox(ui::kIdYes);
        ASSERT_TRUE(ui::test::Select(Page(kSensorPage).Child(kSensorReference), c.fromVoltage ? 0 : 1));
        if (c.block8Refused) {
            host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 2);   // block 0, then block 8
            AnswerBox();
        }
        ASSERT_TRUE(Press(kSensorPage, kSensorWrite));
        const tvx::sim::pressure::SensorConfig stored = tvx::sim::pressure::StoredSensorConfig(host.State());
        EXPECT_FLOAT_EQ(stored.upper, c.fromVoltage ? 1250.0f : 4100.0f);
        EXPECT_EQ(stored.pattern[1], c.fromVoltage ? 0x5B : 0x59);
        const tvx::sim::pressure::CalBlock b8 = tvx::sim::pressure::StoredCalBlock(host.State(), 8);
        EXPECT_FLOAT_EQ(b8.pairs[0].value, c.block8Refused ? 2.5f : static_cast<float>(2.5 * c.factor));
        // Only the first value of block 8 is scaled; the second must survive the read and write
        // back unchanged.
        EXPECT_FLOAT_EQ(b8.pairs[1].value, -1.0f);
        const std::vector<int> written = Blocks(201);
        ASSERT_FALSE(written.empty());
        // Block 254 closes the sequence even when block 8 could not be read. In that case block 8
        // is left out and one failure box appears, but the write goes on.
        EXPECT_EQ(written.back(), 254);
        EXPECT_EQ(std::count(written.begin(), written.end(), 8), c.block8Refused ? 0 : 1);
        EXPECT_EQ(boxes.size(), c.block8Refused ? 1u : 0u);
        EXPECT_EQ(Count(132), 0u);
        ASSERT_TRUE(EndAndUnload());
        // `boxes` is emptied so that the count above stays per case, whatever order the cases
        // stand in.
        boxes.clear();
    }
}

// The plug-in's `word` becomes part of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelSensorPagesTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
