// Galvent.so's pages 2.1 to 2.3 against the simulated vortex flowmeter: the
// flow units by flow mode, the range written apart from its unit with a
// lower range of 0, the unit written at once, the display bytes and the
// factory-reset damping, write protection with both alarm limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "level/level_commands.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"

namespace galvent_configure_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::Guard;
using level::testing::kReadFailure;
using level::testing::kUnreasonable;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
namespace sim_vortex = tvx::sim::vortex;

// Control ids repeat between pages, so an id means something only together with its page: 19007 is
// the serial on 19006, the damping on 19008 and the upper limit on 19009.
constexpr int kRangePage = 19006, kDampingPage = 19008, kProtectPage = 19009;
constexpr int kRead = 19000, kWrite = 19001;
constexpr int kSerial = 19007, kUnit = 19019, kUpper = 19009, kLower = 19010;
constexpr int kDamping = 19007, kFirstVariable = 19019, kFirstDecimals = 19042, kSecondVariable = 19044,
              kSecondDecimals = 19045;
constexpr int kProtectList = 19018, kUpperLimit = 19007, kLowerLimit = 19008;
// The two buttons trade ids on this page: 19000 writes and 19001 reads, the reverse of kRead and
// kWrite. Pressing kWrite here would start a read.
constexpr int kProtectWrite = 19000, kProtectRead = 19001;
constexpr std::uint8_t kM3PerHour = 19, kKgPerHour = 75, kM3PerSecond = 28, kPercent = 57;
constexpr const char* kUnitChangeFailed = "错误: 量程单位修改失败!";
constexpr const char* kFactoryReset = "恢复出厂设置成功！";

// Concatenates the parts in the given order, so an expected payload can be spelled field by field.
// An empty part adds nothing.
Bytes Join(std::vector<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Tests first shape the simulated device through host.State(), then call Show, because a page
// fills its controls from the device while it opens. State changed after Show is not on the page
// until something reads it again.
class GalventConfigureTest : public LevelFixture<> {
protected:
    GalventConfigureTest() : LevelFixture<>(LevelPlugin{"Galvent", "galvent"}) {}

    // Starts from the stored record and replaces the mode alone, so the record's other fields keep
    // their values.
    void SetFlowMode(std::uint8_t mode) {
        sim_vortex::FlowRecord f = sim_vortex::StoredFlowRecord(host.State());
        f.flowMode = mode;
        sim_vortex::SetFlowRecord(host.State(), f);
    }
    // Sets both units together, so the PV and the range agree at the start of a test.
    void SetUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    // The four bytes are, in order, first variable, second variable, first decimals, second
    // decimals.
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    static ui::ComboBox List(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)); }
    static std::vector<std::string> Items(int dialog, int control) {
        const ui::ComboBox list = List(dialog, control);
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    // Selecting also runs the page's reaction to the change: on the range page the unit command
    // goes out during this call, so refusals and box answers must be set up beforehand.
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    // Picks the recorded boxes whose text matches exactly. These are the ones scripted with
    // ExpectMessageBox; boxes answered through AnswerBox are counted in the fixture's own list
    // instead.
    static std::vector<ui::test::BoxRecord> SystemBoxes(const std::string& text) {
        std::vector<ui::test::BoxRecord> out;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes())
            if (b.text == text) out.push_back(b);
        return out;
    }
};

// ---- 2.1 ----

TEST_F(GalventConfigureTest, TheRangePageReadsSixAndListsTheUnitsOfTheFlowMode) {
    const std::vector<std::string> volume = {"m3/d", "m3/h", "m3/m", "m3/s", "l/h", "l/m", "l/s"};
    const std::vector<std::string> mass = {"t/d", "t/h", "t/m", "kg/d", "kg/h", "kg/m", "kg/s", "g/h", "g/m", "g/s"};
    std::vector<std::string> volumeWithNormal = volume;
    volumeWithNormal.push_back("Nm3/h");
    std::vector<std::string> all = volume;
    all.insert(all.end(), mass.begin(), mass.end());
    struct Case {
        std::uint8_t mode, unit;
        std::vector<std::string> items;
        int selection;
    };
    // Modes 0 and 2 list volume units plus Nm3/h, 1 and 3 mass units, and 5 both sets without
    // Nm3/h. In mode 5, kg/h lands at 7 volume entries + mass index 4 = 11. A unit missing from
    // the mode's list, such as m3/h in mode 3, gives -1.
    const Case cases[] = {
        {0, kM3PerHour, volumeWithNormal, 1},
        {2, 121, volumeWithNormal, 7},
        {1, kKgPerHour, mass, 4},
        {3, kM3PerHour, mass, -1},
        {5, kKgPerHour, all, 11},
        {5, 121, all, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " unit " + std::to_string(c.unit));
        SetFlowMode(c.mode);
        SetUnit(c.unit);
        ASSERT_TRUE(Show(2, 1, kRangePage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
        // One progress step per command. The order counts as well: 144 goes out twice, with 1
        // before 0.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {14, {}}, {15, {}}, {144, {1}}, {144, {0}}, {150, {}}}));
        EXPECT_EQ(Items(kRangePage, kUnit), c.items);
        EXPECT_EQ(List(kRangePage, kUnit).GetCurSel(), c.selection);
        // The serial is shown in decimal, so the three bytes 00 24 68 read as 9320.
        EXPECT_EQ(Shown(kRangePage, kSerial), std::to_string(0x002468));
        EXPECT_EQ(Shown(kRangePage, kUpper), "80.000");
        EXPECT_EQ(Shown(kRangePage, kLower), "0.000");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigureTest, TheWriteSendsTheSerialThenTheRangeInThePvUnitWithALowerRangeOfZero) {
    struct Case {
        const char* what;
        const char* serial;
        const char* upper;
        std::vector<CommandBytes> sent;
        std::vector<int> progress;
    };
    // The payload is the unit, then the upper value, then the lower one, which is expected to be 0
    // in each case that sends a range.
    const Bytes range = Join({{kM3PerHour}, FloatBytes(90.0f), FloatBytes(0.0f)});
    // The serial travels as three bytes, highest first: 66051 is 0x010203 and 70000 is 0x011170. A
    // range write counts three steps, the 35 and its two read-backs 14 and 15, so both together
    // make 1 + 3 = 4.
    const Case cases[] = {
        {"upper range only, whatever the lower edit shows", nullptr, "90", {{35, range}, {14, {}}, {15, {}}}, {3}},
        {"serial only", "66051", nullptr, {{49, {0x01, 0x02, 0x03}}}, {1}},
        {"both", "70000", "90", {{49, {0x01, 0x11, 0x70}}, {35, range}, {14, {}}, {15, {}}}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again each round because an earlier round writes a new range. The stored 5 and the 7
        // entered below both differ from the expected 0, which shows that neither is sent.
        host.State().lowerRange = 5.0f;
        host.State().upperRange = 80.0f;
        ASSERT_TRUE(Show(2, 1, kRangePage));
        EXPECT_TRUE(ui::Edit(Page(kRangePage).Child(kLower)).IsReadOnly());
        Enter(kRangePage, kLower, "7");
        // A null entry leaves the edit untouched, and its command must then be absent from the
        // sent list.
        if (c.serial) Enter(kRangePage, kSerial, c.serial);
        if (c.upper) Enter(kRangePage, kUpper, c.upper);
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(host.ProgressSteps(), c.progress);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigureTest, AChosenUnitIsWrittenAtOnceAndReadBack) {
    SetUnit(kM3PerHour);
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // Index 3 of the volume list is m3/s, code 28, which command 44 must carry without the write
    // button being pressed.
    ASSERT_TRUE(Choose(kRangePage, kUnit, 3));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {kM3PerSecond}}, {14, {}}, {15, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(List(kRangePage, kUnit).GetCurSel(), 3);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // Drops the unit change from the record, so the check after the press sees just what the
    // button sends.
    host.ClearRecords();
    ASSERT_TRUE(Press(kRangePage, kWrite));
    EXPECT_TRUE(Sent().empty()) << "the written unit is the shown one";
}

TEST_F(GalventConfigureTest, ARefusedUnitChangeLeavesNoSelectionAndALaterWriteSendsNoUnit) {
    SetUnit(kM3PerHour);
    ASSERT_TRUE(Show(2, 1, kRangePage));
    host.Model().refusals.refuse(44, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, kUnitChangeFailed);
    ASSERT_TRUE(Choose(kRangePage, kUnit, 3));
    // The read-backs 14 and 15 follow even though 44 was refused.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {kM3PerSecond}}, {14, {}}, {15, {}}}));
    // This local hides the fixture's list of the same name within this test.
    const std::vector<ui::test::BoxRecord> boxes = SystemBoxes(kUnitChangeFailed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "错误");
    // The mask keeps the icon bits and drops the button bits below them.
    EXPECT_EQ(boxes[0].flags & 0xF0u, static_cast<unsigned>(ui::kMbIconError));
    EXPECT_EQ(List(kRangePage, kUnit).GetCurSel(), -1);
    host.ClearRecords();
    Enter(kRangePage, kUpper, "90");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // The range goes out in m3/h, the PV unit the device still has, not in the refused m3/s, and
    // no second 44 is tried.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{35, Join({{kM3PerHour}, FloatBytes(90.0f), FloatBytes(0.0f)})},
                                                 {14, {}},
                                                 {15, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
}

TEST_F(GalventConfigureTest, ARefusedSerialStillSendsTheRangeAndEndsWithOneBox) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kRangePage, kSerial, "66051");
    Enter(kRangePage, kUpper, "90");
    host.Model().refusals.refuse(49, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // The refused 49 does not stop the sequence: the range and its read-backs still go out, and
    // the failure is reported once at the end.
    EXPECT_EQ(host.Commands(), (std::vector<int>{49, 35, 14, 15}));
    ASSERT_EQ(boxes.size(), 1u);
    // A prefix test: rfind with position 0 can match only at the start, so text after the prefix
    // is allowed.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u);
}

TEST_F(GalventConfigureTest, ProtectionLocksTheRangePageButItsRead) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    for (int id : {kSerial, kUpper, kLower, kUnit, kWrite}) EXPECT_FALSE(Enabled(kRangePage, id)) << id;
    EXPECT_TRUE(Enabled(kRangePage, kRead));
}

// ---- 2.2 ----

TEST_F(GalventConfigureTest, TheDisplayBytesSelectByCodeAndPosition) {
    struct Case {
        std::vector<std::uint8_t> display;
        int firstVariable, secondVariable, firstDecimals, secondDecimals;
    };
    // Variables are matched by code, not by position: code 4 in the second list is index 3, and
    // code 3 in the first has no entry, giving -1. Decimals go by position, but with uneven edges:
    // 9 in the first and 7 in the second select 0, while 4 in the second selects nothing.
    const Case cases[] = {
        {{0, 4, 3, 0}, 0, 3, 3, 0},
        {{3, 2, 9, 4}, -1, 2, 0, -1},
        {{5, 1, 2, 7}, -1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.display[0]) + " " + std::to_string(c.display[1]));
        SetDisplay(c.display);
        ASSERT_TRUE(Show(2, 2, kDampingPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Shown(kDampingPage, kDamping), "2.000");
        EXPECT_EQ(List(kDampingPage, kFirstVariable).GetCurSel(), c.firstVariable);
        EXPECT_EQ(List(kDampingPage, kSecondVariable).GetCurSel(), c.secondVariable);
        EXPECT_EQ(List(kDampingPage, kFirstDecimals).GetCurSel(), c.firstDecimals);
        EXPECT_EQ(List(kDampingPage, kSecondDecimals).GetCurSel(), c.secondDecimals);
        ASSERT_TRUE(EndAndUnload());
    }
}

// For 8046 the answer to 34 does not decide the outcome; the following read of 15 does. For an
// ordinary damping, a refused 34 is a failure even when 15 answers.
TEST_F(GalventConfigureTest, TheFactoryResetDampingIsReportedOnlyWhenTheRangeReadsBack) {
    struct Case {
        const char* what;
        const char* damping;
        int refused;                    // 0: none
        bool displayChanged;
        std::vector<int> commands;
        bool notice, failureBox;
    };
    const Case cases[] = {
        {"8046 refused, 15 answers", "8046", 34, false, {34, 15}, true, false},
        {"8046 taken, 15 refused", "8046", 15, false, {34, 15}, false, true},
        {"8046 with a display change", "8046", 34, true, {34, 15, 165}, true, false},
        {"an ordinary damping", "3", 0, false, {34, 15}, false, false},
        {"an ordinary damping refused", "3", 34, false, {34, 15}, false, true},
        {"display only", nullptr, 0, true, {165}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::ClearScripts();
        SetDisplay({0, 1, 2, 3});
        ASSERT_TRUE(Show(2, 2, kDampingPage));
        if (c.damping) Enter(kDampingPage, kDamping, c.damping);
        if (c.displayChanged) { ASSERT_TRUE(Choose(kDampingPage, kFirstDecimals, 1)); }
        // Set after Show, since opening the page itself sends 15 and would otherwise meet the
        // refusal meant for the write.
        if (c.refused) host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        if (c.failureBox) AnswerBox();
        if (c.notice) ui::test::ExpectMessageBox(ui::kIdOk, kFactoryReset);
        ASSERT_TRUE(Press(kDampingPage, kWrite));
        EXPECT_EQ(host.Commands(), c.commands);
        // The damping counts as one step although it sends both 34 and 15; a display change adds
        // one more.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{(c.damping ? 1 : 0) + (c.displayChanged ? 1 : 0)}));
        // The first character tells the two inputs apart, 8046 from 3. The damping is the first
        // command sent, ahead of the display bytes.
        if (c.damping) { EXPECT_EQ(Sent().front().second, FloatBytes(c.damping[0] == '8' ? 8046.0f : 3.0f)); }
        const std::vector<ui::test::BoxRecord> notices = SystemBoxes(kFactoryReset);
        EXPECT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (!notices.empty()) {
            EXPECT_EQ(notices[0].caption, "提示");
            EXPECT_EQ(notices[0].flags & 0x0Fu, static_cast<unsigned>(ui::kMbOk));
        }
        EXPECT_EQ(boxes.size(), c.failureBox ? 1u : 0u);
        // The fixture's list outlives the round, so without this a failure box would be counted
        // again in the next case.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(GalventConfigureTest, AVariableWithoutSelectionGoesBackAsReadAndAloneSendsNothing) {
    // Codes 3 and 4 at the two ends have no list entry, so the first variable and the second
    // decimals show no selection.
    SetDisplay({3, 1, 2, 4});
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    Enter(kDampingPage, kDamping, "4");
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{34, 15})) << "no 165 for lists left as shown";
    host.ClearRecords();
    ASSERT_TRUE(Choose(kDampingPage, kSecondVariable, 2));
    ASSERT_TRUE(Press(kDampingPage, kWrite));
    // The changed byte alone moves, from 1 to 2. The two lists without a selection return the 3
    // and 4 that were read, not a -1 or a default.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {3, 2, 2, 4}}}));
}

TEST_F(GalventConfigureTest, ProtectionLocksTheDampingAndTheListsButNotTheWrite) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    for (int id : {kDamping, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals})
        EXPECT_FALSE(Enabled(kDampingPage, id)) << id;
    // Unlike the range page, the write button stays enabled here although all the inputs are
    // locked.
    EXPECT_TRUE(Enabled(kDampingPage, kWrite));
    EXPECT_TRUE(Enabled(kDampingPage, kRead));
}

// ---- 2.3 ----

TEST_F(GalventConfigureTest, TheProtectPageReadsTheLimitsAndWritesBothWhenEitherChanged) {
    tvx::sim::level::SetAlarmLimits(host.State(), {.upperUnit = kPercent, .upper = 90.0f, .lowerUnit = kPercent, .lower = 10.0f});
    ASSERT_TRUE(Show(2, 3, kProtectPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 138}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Shown(kProtectPage, kUpperLimit), "90.000");
    EXPECT_EQ(Shown(kProtectPage, kLowerLimit), "10.000");
    EXPECT_EQ(Items(kProtectPage, kProtectList), (std::vector<std::string>{"不保护", "写保护"}));
    for (int hidden : {19021, 19023, 19029, 19032, 19042}) EXPECT_FALSE(Page(kProtectPage).Child(hidden).IsVisible()) << hidden;
    host.ClearRecords();
    Enter(kProtectPage, kUpperLimit, "85");
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    // Both limits share one command, so the unedited lower limit goes back as read, 10 percent,
    // next to the new 85. The guard bytes come first.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {139, Join({Guard(), {kPercent}, FloatBytes(85.0f), {kPercent}, FloatBytes(10.0f)})}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // The edit is reformatted to three decimals after the write, without a further read being
    // sent.
    EXPECT_EQ(Shown(kProtectPage, kUpperLimit), "85.000");
}

TEST_F(GalventConfigureTest, ARefusedProtectionStillSendsTheLimitsWithOneBox) {
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    ASSERT_TRUE(Choose(kProtectPage, kProtectList, 1));
    Enter(kProtectPage, kLowerLimit, "5");
    host.Model().refusals.refuse(169, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    // Protection is sent before the limits, and its refusal neither holds back 139 nor lowers the
    // step count.
    EXPECT_EQ(host.Commands(), (std::vector<int>{169, 139}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u);
}

TEST_F(GalventConfigureTest, UnderProtectionOnlyTheLimitsAreLockedAndProtectionCanBeLifted) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    EXPECT_FALSE(Enabled(kProtectPage, kUpperLimit));
    EXPECT_FALSE(Enabled(kProtectPage, kLowerLimit));
    for (int id : {kProtectList, kProtectWrite, kProtectRead}) EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
    ASSERT_TRUE(Choose(kProtectPage, kProtectList, 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    // Index 0 lifts the protection. The limits were not edited, so no 139 follows.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {0}}}));
    EXPECT_EQ(host.State().writeProtect, 0);
    // The limits unlock as part of the write; the page need not be opened again.
    EXPECT_TRUE(Enabled(kProtectPage, kUpperLimit));
}

// ---- Bad input ----

TEST_F(GalventConfigureTest, AnEmptyOrNonNumericValueIsRefusedBeforeAnythingIsSent) {
    struct Case {
        // The button is part of the case because the protect page writes with a different id from
        // the other two.
        int sub, dialog, control, update;
    };
    const Case cases[] = {
        {1, kRangePage, kUpper, kWrite},
        {2, kDampingPage, kDamping, kWrite},
        {3, kProtectPage, kUpperLimit, kProtectWrite},
        {3, kProtectPage, kLowerLimit, kProtectWrite},
    };
    for (const Case& c : cases) {
        for (const char* typed : {"abc", ""}) {
            SCOPED_TRACE(std::to_string(c.control) + " '" + typed + "'");
            ui::test::ClearScripts();
            ASSERT_TRUE(Show(2, c.sub, c.dialog));
            Enter(c.dialog, c.control, typed);
            ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
            ASSERT_TRUE(Press(c.dialog, c.update));
            EXPECT_TRUE(host.Commands().empty());
            EXPECT_EQ(SystemBoxes(kUnreasonable).size(), 1u);
            // The rejected text stays in the edit, so it can be corrected rather than typed anew.
            EXPECT_EQ(Shown(c.dialog, c.control), typed);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

}  // namespace
}  // namespace galvent_configure_test
