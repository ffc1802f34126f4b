// Ulmarin.so loaded with dlopen against its simulated instrument: the
// target-flow room's sensor configuration 9.1 (the drive by the reference,
// its three-group write, the windows of both drives) and the automatic
// configuration 9.3 (the constant-current chain, the constant-voltage
// search on scripted readings of device variable 4).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::Guard;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
namespace simp = tvx::sim::pressure;

// Control ids repeat between the two pages: 19001 is the write button on 9.1 and the start button
// on 9.3, and 19097 is a control that must stay hidden on 9.1 but the constant-current button on
// 9.3. An id is therefore meaningful only together with its page, which is why the helpers below
// take both.
constexpr int kConfigPage = 19053, kAutoPage = 19056;
// Page 9.1.
constexpr int kManual = 19009, kCurrents = 19032, kReference = 19044, kVoltageValue = 19017;
constexpr int kCurrentRadio = 19106, kVoltageRadio = 19105;
constexpr int kSelectBox = 19099, kSetBox = 19100, kAdaptiveBox = 19101;
constexpr int kPolarity = 19042, kRanges = 19043, kSetUpper = 19014, kSetLower = 19015, kZero = 19013, kFull = 19012;
constexpr int kConfigWrite = 19001;
// Controls of page 9.1 that this instrument must not show. The show test expects each of them to
// be invisible under both drives.
constexpr std::array<int, 11> kSensorPart{19097, 19102, 19103, 19104, 19018, 19019, 19007, 19008, 19016, 19021, 19028};
// Page 9.3.
constexpr int kAutoCurrent = 19097, kAutoVoltage = 19104, kAutoStart = 19001, kAutoPolarity = 19018;
constexpr int kAutoPrompt = 19030, kAutoExcitation = 19007, kAutoLower = 19008, kAutoUpper = 19009;

// The one text 9.1 gives for an unusable excitation, an unusable window and a ticked range
// selection without a range. Tests tell the causes apart by what they typed, not by the box.
constexpr const char* kUnreasonableText = "数据不合理";
constexpr const char* kPressurePrompt = "提示：请给仪表加入满量程(实际应用量程)压力!";
constexpr const char* kSignalPrompt = "提示：请给仪表加入满量程(实际应用量程)信号!";
// Too low also covers a reading below the bipolar range: -2400 mV ends in this text, while 2300 mV
// ends in the one below.
constexpr const char* kTooLow = "错误代号2067: 传感器输出电压过低，请检查传感器接线!";
constexpr const char* kTooHigh = "错误代号2068: 传感器输出电压过高，请检查传感器接线!";
constexpr const char* kAdcFailed = "错误代号2010: ADC配置失败!";
constexpr const char* kSpanTooSmall = "错误代号2095: 信号量程过小!";

// "%.03f" of a value, as the page shows a window.
std::string Shown3(float value) {
    // Sized for windows of a few thousand mV: "-1250.000" takes nine characters and the
    // terminator. A longer value would be cut by snprintf, not written past the end.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Command 142 as the pages send it: guard, the six pattern bytes, their
// XOR, upper and lower.
Bytes Adc142(const std::array<std::uint8_t, 6>& pattern, float upper, float lower) {
    // The layout is two guard bytes, six pattern bytes, one check byte and two four-byte floats,
    // 17 in all. Tests rely on these offsets: index 7 is the last pattern byte and index 8 the
    // check byte.
    Bytes b = Guard();
    // The check byte covers the six pattern bytes alone. Neither the guard nor the two limits
    // enter it, so a changed limit leaves it as it was.
    std::uint8_t check = 0;
    for (std::uint8_t p : pattern) {
        b.push_back(p);
        check ^= p;
    }
    b.push_back(check);
    // Upper goes before lower. Swapping them would still give 17 bytes with a right check byte, so
    // the order has to be kept here by hand.
    for (float v : {upper, lower}) {
        const Bytes f = FloatBytes(v);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}
// The request for a window fitted for `reference`, sent as encoded.
Bytes Fitted142(float upper, float lower, double reference) {
    // The fit leaves its result in AdcPattern, which the next lines read, so this call has to come
    // first. Because the expectation is computed with FitAdcWindow and not written out in bytes,
    // tests built on this helper pin the chosen window and reference, not the single bits of the
    // pattern.
    tvx::pages::sensor::FitAdcWindow(upper, lower, reference);
    const auto& p = tvx::pages::sensor::AdcPattern;
    return Adc142({p[0], p[1], p[2], p[3], p[4], p[5]}, upper, lower);
}
// Command 201 of record 16: the excitation write key and a code.
Bytes Excitation201(std::uint8_t code) {
    // Code 254 stands for no current: 9.1 shows it as an empty field and 9.3 as "OFF". Other codes
    // count in steps of about 0.0208 mA, so 0.4 mA becomes 19, 1.0 mA becomes 48, and code 24 is
    // shown as 0.499.
    return tvx::plugin::testing::Block201(16, tvx::hart::ExcitationWriteKey(), code);
}

// Tests put the simulated instrument into a state first and show the page afterwards, since the
// page fills itself from what it reads during the show. Tests with several cases clear the
// scripted boxes at the start of a round and end it with EndAndUnload, so that a round starts with
// a page shown anew.
class UlmarinSensorPagesTest : public LevelFixture<> {
protected:
    UlmarinSensorPagesTest() : LevelFixture<>(LevelPlugin{"Ulmarin", "ulmarin"}) {}

    // Gives direct access to the simulated instrument. Changes made through it send no command and
    // so leave no trace in the recorded traffic that the tests compare.
    tvx::sim::InstrumentState& S() { return host.State(); }
    // Record 14's excitation code (the code byte of its first pair).
    void SetExcitationCode(std::uint8_t code) {
        // The record is read, changed in one byte and stored again, so that its other values
        // survive.
        simp::CalBlock b = simp::StoredCalBlock(S(), 14);
        b.pairs[0].unit = code;
        simp::StoreCalBlock(S(), b);
    }
    // The ADC configuration with the constant-voltage bit as given.
    void SetDrive(bool constantVoltage) {
        simp::SensorConfig c;
        // Bit 0 of the sixth byte selects the drive: set for constant voltage, clear for constant
        // current. The other pattern bytes are the same for both, so a test that fails for one
        // drive alone points at this bit or at the limits that go with it.
        c.pattern = {Guard()[0], 0x5B, 0x40, 0x0C, 0x00, static_cast<std::uint8_t>(constantVoltage ? 0x01 : 0x00), 0};
        // The limits have to match the drive bit: 0 to 4700 mV for constant voltage, -1250 to 1250
        // mV for constant current. The pages show them as the present window.
        c.upper = constantVoltage ? 4700.0f : 1250.0f;
        c.lower = constantVoltage ? 0.0f : -1250.0f;
        simp::SetSensorConfig(S(), c);
    }
    // The window is looked up anew at each call, so no handle is carried over from a page that has
    // since been unloaded.
    static ui::Window Child(int page, int id) { return Page(page).Child(id); }
    static void Enter(int id, const std::string& text) { Child(kConfigPage, id).SetText(text); }
    // A button in an undetermined third state would count as not ticked, since the comparison is
    // with 1 exactly.
    static bool Checked(int page, int id) { return ui::Button(Child(page, id)).GetCheck() == 1; }
    static int Selection(int page, int id) { return ui::ComboBox(Child(page, id)).GetCurSel(); }
    // Selects an entry in the way that also makes the page react, for example by filling the range
    // list after a polarity. Callers assert the result, because the checks that follow mean
    // nothing if the choice was not made.
    static bool Choose(int page, int id, int index) { return ui::test::Select(Child(page, id), index); }
    static std::vector<std::string> Items(int page, int id) {
        const ui::ComboBox list(Child(page, id));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    // The texts of the boxes shown so far.
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    // "写入" with "数据不合理" expected: nothing is sent.
    void ExpectRefused() {
        // The answer is queued before the press because the box opens while the press is still
        // being handled.
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonableText);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller goes
        // on with its next statement.
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        EXPECT_TRUE(host.Commands().empty());
        // The expected text above may be just a piece of the box's text, as the drive questions
        // show. Comparing the whole list here makes the wording exact and also proves that a
        // single box appeared.
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kUnreasonableText}));
    }
};

// ---- 9.1: the show ----

TEST_F(UlmarinSensorPagesTest, TheShowReadsFiveAndShowsTheDriveOfTheRecord) {
    struct Case {
        bool voltage;
        std::uint8_t code;
        const char* manual;
        int listed;   // the current list's selection
    };
    // Code 254 selects the first entry of the current list and leaves the manual field empty. Code
    // 24 gives 0.499 mA in the manual field and leaves the list without a selection.
    const Case cases[] = {{false, 254, "", 0}, {false, 24, "0.499", -1}, {true, 254, "", 0}};
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(std::to_string(c.voltage) + " " + std::to_string(c.code));
        SetDrive(c.voltage);
        SetExcitationCode(c.code);
        // The last argument keeps the traffic and progress of the show itself in the records.
        // Without it, as in the later tests, the records start after the show and hold just what
        // the buttons cause.
        ASSERT_TRUE(Show(9, 1, kConfigPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        // The order matters as much as the content, since the whole list is compared. There are
        // five reads for the five progress steps: the two 202s fetch record 0 and record 14, and
        // the drive comes from the configuration that 141 returns.
        const std::vector<CommandBytes> reads{{14, {}}, {141, {}}, {128, {}}, {202, Block202(0)}, {202, Block202(14)}};
        EXPECT_EQ(Sent(), reads);
        EXPECT_EQ(Items(kConfigPage, kReference), (std::vector<std::string>{"2500mV", "4700mV"}));
        EXPECT_EQ(Shown(kConfigPage, kReference), c.voltage ? "4700mV" : "2500mV");
        // This caption is fixed at 4700 mV, also while the constant-current drive with its 2500 mV
        // reference is active.
        EXPECT_EQ(Shown(kConfigPage, kVoltageValue), "4700 mV");
        EXPECT_EQ(Shown(kConfigPage, kManual), c.manual);
        EXPECT_EQ(Selection(kConfigPage, kCurrents), c.listed);
        EXPECT_EQ(Items(kConfigPage, kCurrents).size(), 11u);
        EXPECT_EQ(Checked(kConfigPage, kVoltageRadio), c.voltage);
        EXPECT_EQ(Checked(kConfigPage, kCurrentRadio), !c.voltage);
        // Under the constant voltage only "选择量程" is offered.
        EXPECT_TRUE(Enabled(kConfigPage, kSelectBox));
        for (int id : {kSetBox, kAdaptiveBox}) EXPECT_EQ(Enabled(kConfigPage, id), !c.voltage) << id;
        for (int id : {kCurrents, kManual}) EXPECT_EQ(Enabled(kConfigPage, id), !c.voltage) << id;
        for (int id : kSensorPart) EXPECT_FALSE(Child(kConfigPage, id).IsVisible()) << id;
        EXPECT_TRUE(Enabled(kConfigPage, kConfigWrite));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 9.1: the excitation ----

TEST_F(UlmarinSensorPagesTest, AnExcitationWriteClearsTheZeroTrimStateAndWritesRecordSixteen) {
    struct Case {
        const char* typed;
        std::uint8_t code;
    };
    // An emptied field is a valid entry and switches the current off with code 254, whereas text
    // that is no number is refused in the second loop.
    for (const Case& c : {Case{"0.4", 19}, Case{"", 254}}) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.typed);
        SetDrive(false);
        SetExcitationCode(48);
        // With 0x7F nearly all bits of the first byte are set, so a write that cleared more than
        // bit 0x20 would be noticed: 0x7F has to come back as 0x5F. The second byte, 0x05, has to
        // return unchanged.
        tvx::plugin::testing::StoreBlock(S(), 0, 0x7F, 0x05);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        Enter(kManual, c.typed);
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        // Record 0 is read and written back before record 16 gets the new code. No 142 follows,
        // because neither the drive nor the window was touched.
        const std::vector<CommandBytes> expected{{202, Block202(0)},
                                                 {201, tvx::plugin::testing::Block201(0, 0x7F & 0xDF, 0x05)},
                                                 {201, Excitation201(c.code)}};
        EXPECT_EQ(Sent(), expected);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
    // One entry above the range, one below it and one that is not a number. All three have to be
    // stopped before record 0 is read, since ExpectRefused allows no command at all.
    for (const char* typed : {"6", "-1", "abc"}) {
        ui::test::ClearScripts();
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        Enter(kManual, typed);
        ExpectRefused();
        EXPECT_EQ(Shown(kConfigPage, kManual), typed) << "the typed text stays";
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 9.1: the drive ----

TEST_F(UlmarinSensorPagesTest, AChangeOfDriveWritesItsFixedConfigurationAndRescalesRecordEight) {
    const std::uint8_t lead = Guard()[0];
    struct Case {
        const char* name;
        bool fromVoltage;
        std::uint8_t flags;   // record 0's first byte
        std::vector<CommandBytes> sent;
    };
    // Just v1 may change when record 8 is rescaled. The odd, negative v2 is there to show that the
    // second value is carried through as it was.
    const float v1 = 2.5f, v2 = -7.25f;
    // Builds the tail of a write in which record 8 follows the drive: read it, write it back with
    // its first value multiplied, then close with record 254. For 2.5 this gives about 4.096 on
    // the way to 4700 mV and about 1.526 on the way back. The two factors are reciprocals, so a
    // change there and back restores the value up to rounding.
    const auto rescaled = [&](double factor) {
        return std::vector<CommandBytes>{
            {202, Block202(8)},
            {201, tvx::plugin::testing::Block201Units(8, 0, 0, {{{0, static_cast<float>(v1 * factor)}, {0, v2}, {0, 0}}})},
            {201, tvx::plugin::testing::Block201(254, 0, 0)}};
    };
    const Bytes toVoltage = Adc142({lead, 0x59, 0x40, 0x0C, 0x06, 0x01}, 4700.0f, 0.0f);
    const Bytes toCurrent = Adc142({lead, 0x5B, 0x40, 0x0C, 0x00, 0x00}, 1250.0f, -1250.0f);
    // Checks the offset by hand: 0x59, 0x40, 0x0C, 0x06 and 0x01 combine by XOR to 0x12, and the
    // first pattern byte is then folded in. Index 8 follows the two guard bytes and the six
    // pattern bytes.
    ASSERT_EQ(toVoltage[8], lead ^ 0x12);
    // On the way to constant voltage the current is switched off before the new configuration is
    // sent. The way back, below, writes no excitation, so the current stays off until someone
    // enters one.
    std::vector<CommandBytes> voltageRescaled{{201, Excitation201(254)}, {142, toVoltage}, {202, Block202(0)}};
    for (const CommandBytes& c : rescaled(1.6383958)) voltageRescaled.push_back(c);
    std::vector<CommandBytes> currentRescaled{{142, toCurrent}, {202, Block202(0)}};
    for (const CommandBytes& c : rescaled(0.6103531271259363)) currentRescaled.push_back(c);
    // Bit 0x40 in the first byte of record 0 decides whether record 8 follows. With the bit clear
    // the write still reads record 0 to find that out, and then stops.
    const Case cases[] = {
        {"to 4700, record 8 follows", false, 0x40, voltageRescaled},
        {"to 4700, record 8 stays", false, 0x00, {{201, Excitation201(254)}, {142, toVoltage}, {202, Block202(0)}}},
        {"to 2500, record 8 follows", true, 0x40, currentRescaled},
    };
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.name);
        SetDrive(c.fromVoltage);
        // Starting from code 48 makes the excitation write in the expected list a real change from
        // a running current to off.
        SetExcitationCode(c.fromVoltage ? 254 : 48);
        tvx::plugin::testing::StoreBlock(S(), 0, c.flags, 0);
        tvx::plugin::testing::StoreBlock(S(), 8, 0, 0, v1, v2);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        // The question is asked when the reference is chosen, not when the write button is
        // pressed, so the answer has to be queued before Choose.
        ui::test::ExpectMessageBox(ui::kIdYes, c.fromVoltage ? "恒流驱动" : "4700mV恒压驱动");
        ASSERT_TRUE(Choose(kConfigPage, kReference, c.fromVoltage ? 0 : 1));
        // The buttons and the manual field follow the new drive at once, before anything has been
        // sent.
        EXPECT_EQ(Checked(kConfigPage, kVoltageRadio), !c.fromVoltage);
        EXPECT_EQ(Shown(kConfigPage, kManual), "") << "no current under a constant voltage";
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        EXPECT_EQ(Sent(), c.sent);
        // One box in total: the question at the choice. The write itself must not ask again or
        // report anything.
        ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
        // Refilled from the answers: the new drive.
        EXPECT_EQ(Shown(kConfigPage, kReference), c.fromVoltage ? "2500mV" : "4700mV");
        ASSERT_TRUE(EndAndUnload());
    }
}

// A refused drive change does not undo everything. The reference and the drive buttons return to
// their former state, but a window choice made before is lost, so it has to be made again before a
// write.
TEST_F(UlmarinSensorPagesTest, ADeclinedDriveChangeRestoresTheReferenceAfterClearingTheWindowChoice) {
    SetDrive(false);
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ASSERT_TRUE(Press(kConfigPage, kSelectBox));
    ASSERT_TRUE(Choose(kConfigPage, kPolarity, 1));
    ASSERT_TRUE(Choose(kConfigPage, kRanges, 2));
    // This test gives the whole question, while the tests that accept the change give just the
    // part that names the drive.
    ui::test::ExpectMessageBox(ui::kIdNo, "传感器驱动为4700mV恒压驱动,ADC测量范围为0 ～ 4700 mV,是否需要改动?");
    ASSERT_TRUE(Choose(kConfigPage, kReference, 1));
    EXPECT_EQ(Shown(kConfigPage, kReference), "2500mV");
    EXPECT_TRUE(Checked(kConfigPage, kCurrentRadio));
    EXPECT_FALSE(Checked(kConfigPage, kSelectBox));
    EXPECT_EQ(Selection(kConfigPage, kPolarity), -1);
    EXPECT_TRUE(Items(kConfigPage, kRanges).empty());
    // Ticked again with the polarity but no range left: refused.
    ASSERT_TRUE(Press(kConfigPage, kSelectBox));
    // Choosing a polarity fills the range list again but selects nothing in it, and that missing
    // selection is what the write refuses.
    ASSERT_TRUE(Choose(kConfigPage, kPolarity, 0));
    ui::test::ClearScripts();
    ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonableText);
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 9.1: the window ----

TEST_F(UlmarinSensorPagesTest, TheWindowIsFittedForTheReferenceOfTheDrive) {
    struct Case {
        const char* name;
        bool voltage;
        int box;
        // Indexes into the two lists, or -1 where the limits are typed instead. The same range
        // index means different windows under the two drives: entry 4 of the bipolar list is 40 mV
        // for constant current and 75 mV for constant voltage.
        int polarity, range;                 // select range
        const char* lower; const char* upper;   // set range or zero and full
        float sentUpper, sentLower;
        double reference;
    };
    // Typed limits are widened by a tenth of their span on each side: 0 to 100 goes out as -10 to
    // 110. For 0 to 2400 the same rule would give -240 to 2640, and there the limits go out as
    // typed.
    const Case cases[] = {
        {"set 0 to 100: widened", false, kSetBox, -1, -1, "0", "100", 110.0f, -10.0f, 2500.0},
        {"set 0 to 2400: as typed", false, kSetBox, -1, -1, "0", "2400", 2400.0f, 0.0f, 2500.0},
        {"constant current bipolar 40", false, kSelectBox, 1, 4, nullptr, nullptr, 40.0f, -40.0f, 2500.0},
        {"constant current unipolar -100 to 2400", false, kSelectBox, 0, 13, nullptr, nullptr, 2400.0f, -100.0f,
         2500.0},
        {"constant voltage bipolar -75 to 75", true, kSelectBox, 1, 4, nullptr, nullptr, 75.0f, -75.0f, 4700.0},
        {"constant voltage unipolar 0 to 224", true, kSelectBox, 0, 5, nullptr, nullptr, 224.0f, 0.0f, 4700.0},
        {"constant voltage unipolar 0 to 4700", true, kSelectBox, 0, 12, nullptr, nullptr, 4700.0f, 0.0f, 4700.0},
    };
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.name);
        SetDrive(c.voltage);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ASSERT_TRUE(Press(kConfigPage, c.box));
        if (c.box == kSelectBox) {
            ASSERT_TRUE(Choose(kConfigPage, kPolarity, c.polarity));
            // The list lengths depend on both choices: constant current has 14 unipolar and 13
            // bipolar ranges, constant voltage 13 of each. Index 13 in the table is therefore the
            // last unipolar range and exists under constant current alone.
            EXPECT_EQ(Items(kConfigPage, kRanges).size(), c.voltage ? 13u : (c.polarity == 0 ? 14u : 13u));
            ASSERT_TRUE(Choose(kConfigPage, kRanges, c.range));
        } else {
            Enter(kSetLower, c.lower);
            Enter(kSetUpper, c.upper);
        }
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{142, Fitted142(c.sentUpper, c.sentLower, c.reference)}}));
        // An empty list is turned into empty bytes so that the check of the reference code below
        // can be skipped. The comparison above has by then already reported the missing command.
        const Bytes sent = Sent().empty() ? Bytes{} : Sent()[0].second;
        // Index 7 is the last pattern byte. Its lowest bit is the drive bit, so 4700 mV gives 5
        // and 2500 mV gives 4. The size test keeps the index inside the data if a request of
        // another length was sent.
        if (sent.size() == 17u) { EXPECT_EQ(sent[7], c.reference > 2500.0 ? 5 : 4) << "the reference code"; }
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        // Refilled: no mode, the window the instrument took.
        EXPECT_FALSE(Checked(kConfigPage, c.box));
        EXPECT_EQ(Shown(kConfigPage, 19011), Shown3(c.sentUpper));
        ASSERT_TRUE(EndAndUnload());
    }
}

// Each case fails on a different rule, and none of them may send anything. The equal limits 100
// and 100 show that the lower one has to be truly below the upper one; an empty field counts as
// missing, not as zero.
TEST_F(UlmarinSensorPagesTest, WindowsThatCannotBeWrittenAreRefused) {
    struct Case {
        const char* name;
        int box;
        const char* lower; const char* upper;
    };
    const Case cases[] = {
        {"set 0 to 2600: too wide", kSetBox, "0", "2600"},
        {"set 100 to 100: lower not below upper", kSetBox, "100", "100"},
        {"set with an empty limit", kSetBox, "", "100"},
        {"adaptive 0.000 and 0.500: too narrow", kAdaptiveBox, "0.000", "0.500"},
    };
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.name);
        SetDrive(false);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ASSERT_TRUE(Press(kConfigPage, c.box));
        // The two modes read different fields: typed limits come from the lower and upper field,
        // the adaptive mode takes its signals from the zero and full field.
        Enter(c.box == kSetBox ? kSetLower : kZero, c.lower);
        Enter(c.box == kSetBox ? kSetUpper : kFull, c.upper);
        ExpectRefused();
        ASSERT_TRUE(EndAndUnload());
    }
}

// Unlike typed limits in the wrong order, a zero signal above the full-scale signal can be
// accepted. The page asks first, and the answer alone decides whether anything is sent.
TEST_F(UlmarinSensorPagesTest, AZeroAboveTheFullScaleIsWrittenOnlyAfterYes) {
    for (const int answer : {ui::kIdYes, ui::kIdNo}) {
        ui::test::ClearScripts();
        SCOPED_TRACE(answer);
        SetDrive(false);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ASSERT_TRUE(Press(kConfigPage, kAdaptiveBox));
        Enter(kZero, "5.000");
        Enter(kFull, "3.000");
        ui::test::ExpectMessageBox(answer, "零点信号大于满度信号，是否继续？");
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
        if (answer == ui::kIdYes) {
            // The window is built from the larger and the smaller signal whichever field they
            // stand in. The span of 5.000 and 3.000 is 2, a tenth of it is 0.2, and so 2.8 to 5.2
            // is sent.
            EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{142, Fitted142(5.2f, 2.8f, 2500.0)}}));
        } else {
            EXPECT_TRUE(host.Commands().empty());
            EXPECT_EQ(Shown(kConfigPage, kZero), "5.000") << "not refilled";
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinSensorPagesTest, WithNothingChangedTheWriteSendsNothingAndRefills) {
    SetDrive(false);
    SetExcitationCode(24);
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    // A limit typed without ticking its mode does not count as a change. The write therefore sends
    // nothing, and the refill afterwards empties the field again.
    Enter(kSetUpper, "12");
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kConfigPage, kSetUpper), "");
    EXPECT_EQ(Shown(kConfigPage, kManual), "0.499");
}

TEST_F(UlmarinSensorPagesTest, TheReadingsAndTheAdaptiveStart) {
    SetDrive(false);
    // Two readings for the two buttons pressed further down, used in that order: the first for the
    // zero field, the second for the full-scale field.
    tvx::sim::level::ScriptSensorReadings(S(), {131072.0f, 0.0f});
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ASSERT_TRUE(Press(kConfigPage, kAdaptiveBox));
    // The adaptive start sends a fixed window of -1250 to 1250 mV at once, without the write
    // button. Its last pattern byte is 0x04, where the configuration stored before had 0x00.
    ASSERT_TRUE(Press(kConfigPage, 19039));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{142, Adc142({Guard()[0], 0x5B, 0x40, 0x0C, 0x00, 0x04}, 1250.0f,
                                                                -1250.0f)}}));
    // The mode stays ticked here, unlike after a write, because the readings taken next belong to
    // it.
    EXPECT_TRUE(Checked(kConfigPage, kAdaptiveBox));
    // Drops the 142 of the start so that the next comparison sees the two readings alone.
    host.ClearRecords();
    ASSERT_TRUE(Press(kConfigPage, 19002));
    ASSERT_TRUE(Press(kConfigPage, 19003));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{33, {4, 0, 1, 2}}, {33, {4, 0, 1, 2}}}));
    // The readings arrive as counts and are turned into mV within the present window. A count of 0
    // is the lower limit, -1250, and 131072 lies just above the middle of the window, at 0.191.
    EXPECT_EQ(Shown(kConfigPage, kZero), "0.191");
    EXPECT_EQ(Shown(kConfigPage, kFull), "-1250.000");
}

// An excitation and a window are both pending here, so the write has more than one group to send.
// A refused write in the first group has to keep the second from being sent.
TEST_F(UlmarinSensorPagesTest, AFailedGroupStopsTheWriteWithOneBox) {
    SetDrive(false);
    SetExcitationCode(24);
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    Enter(kManual, "1.0");
    ASSERT_TRUE(Press(kConfigPage, kSetBox));
    Enter(kSetLower, "0");
    Enter(kSetUpper, "100");
    // Record 0 goes back, record 16 is refused: no window follows.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    // The two 201s are record 0 and record 16. A missing 142 at the end is the point of the test:
    // the typed window was valid but is not sent.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201}));
    ASSERT_EQ(boxes.size(), 1u);
    // The text has to start with the general read failure; what follows it is not fixed here.
    EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
    // The field is refilled even after the failure. The instrument did not take the new code, so
    // the old 0.499 replaces the typed 1.0.
    EXPECT_EQ(Shown(kConfigPage, kManual), "0.499");
}

// A refused read is treated differently from a refused write: it drops the steps that need the
// record, but the groups after it still go out. The second case shows this, where record 16 is
// written although record 0 could not be read.
TEST_F(UlmarinSensorPagesTest, AFailedRecordReadWritesNothingThatDependsOnItAndKeepsTheOrder) {
    const std::uint8_t lead = Guard()[0];
    const Bytes toVoltage = Adc142({lead, 0x59, 0x40, 0x0C, 0x06, 0x01}, 4700.0f, 0.0f);
    struct Case {
        const char* name;
        bool driveChange;   // else the excitation typed
        // Counted from the moment the refusal is set, which happens after the show. The show's own
        // 202s are therefore not part of the count: in a drive change the first is record 0 and
        // the second record 8.
        int occurrence;     // of 202 in the write, refused
        std::vector<CommandBytes> sent;
    };
    const Case cases[] = {
        // Record 8 not read: neither it nor record 254, which closes its rewrite.
        {"record 8 refused", true, 2, {{201, Excitation201(254)}, {142, toVoltage}, {202, Block202(0)}, {202, Block202(8)}}},
        // Record 0 not read: not written back; record 16 goes all the same.
        {"record 0 refused", false, 1, {{202, Block202(0)}, {201, Excitation201(48)}}},
    };
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.name);
        SetDrive(false);
        SetExcitationCode(24);
        tvx::plugin::testing::StoreBlock(S(), 0, 0x40, 0);
        tvx::plugin::testing::StoreBlock(S(), 8, 0, 0, 2.5f, -7.25f);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        if (c.driveChange) {
            ui::test::ExpectMessageBox(ui::kIdYes, "4700mV恒压驱动");
            ASSERT_TRUE(Choose(kConfigPage, kReference, 1));
        } else {
            Enter(kManual, "1.0");
        }
        host.ClearRecords();
        host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, c.occurrence);
        AnswerBox();
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        EXPECT_EQ(Sent(), c.sent);
        // One box, although the write may have gone on after the failure.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
        // The collected boxes belong to the test, not to the round, so they are emptied by hand
        // before the next case counts them.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 9.3 ----

TEST_F(UlmarinSensorPagesTest, TheAutomaticPageShowsItsTwoBridges) {
    struct Case {
        bool voltage;
        std::uint8_t code;
        const char* excitation;
    };
    // The third case has a valid code of 24 and still shows "OFF": under constant voltage the
    // drive decides and the code is not looked at.
    for (const Case& c : {Case{false, 24, "0.499"}, Case{false, 254, "OFF"}, Case{true, 24, "OFF"}}) {
        ui::test::ClearScripts();
        SCOPED_TRACE(std::to_string(c.voltage) + " " + std::to_string(c.code));
        SetDrive(c.voltage);
        SetExcitationCode(c.code);
        ASSERT_TRUE(Show(9, 3, kAutoPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        // On this page 141 goes out with the same data bytes as the 202 before it, whereas 9.1
        // sends it empty. The comparison includes the data, so a change to either form will show
        // up here.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {202, Block202(14)}, {141, Block202(14)}}));
        EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), c.excitation);
        EXPECT_EQ(Shown(kAutoPage, 19028), "kg/h");
        EXPECT_EQ(Shown(kAutoPage, kAutoUpper), c.voltage ? "4700.000" : "1250.000");
        ASSERT_TRUE(EndAndUnload());
    }
    ASSERT_TRUE(Show(9, 3, kAutoPage));
    EXPECT_TRUE(Checked(kAutoPage, kAutoCurrent));
    EXPECT_EQ(Shown(kAutoPage, kAutoPrompt), kPressurePrompt);
    // The caption and prompt at the show belong to the diffused-silicon configuration. They differ
    // from what the same button gives once it has been pressed, see the end of this test.
    EXPECT_EQ(Shown(kAutoPage, kAutoStart), "扩散硅自动配置");
    for (int id : {19031, 19108, 19102, 19103}) EXPECT_FALSE(Child(kAutoPage, id).IsVisible()) << id;
    for (int id : {kAutoCurrent, kAutoVoltage}) EXPECT_TRUE(Child(kAutoPage, id).IsVisible()) << id;
    EXPECT_EQ(Items(kAutoPage, kAutoPolarity), (std::vector<std::string>{"双极性", "单极性"}));
    ASSERT_TRUE(Press(kAutoPage, kAutoVoltage));
    EXPECT_FALSE(Checked(kAutoPage, kAutoCurrent));
    EXPECT_EQ(Shown(kAutoPage, kAutoPrompt), kSignalPrompt);
    EXPECT_EQ(Shown(kAutoPage, kAutoStart), "恒压驱动传感器配置");
    for (int id : {19031, 19108}) EXPECT_TRUE(Child(kAutoPage, id).IsVisible()) << id;
    // The supply is 4.75 V on this page, not the 4700 mV of page 9.1. The search tests below
    // therefore fit their windows for 4750.
    EXPECT_EQ(Shown(kAutoPage, 19108), "4.75 V");
    EXPECT_EQ(Selection(kAutoPage, kAutoPolarity), 0);
    ASSERT_TRUE(Press(kAutoPage, kAutoCurrent));
    // Going back to constant current does not restore the first state: the caption now names the
    // constant-current drive and the prompt keeps asking for a signal instead of a pressure.
    EXPECT_EQ(Shown(kAutoPage, kAutoStart), "恒流驱动传感器配置");
    EXPECT_EQ(Shown(kAutoPage, kAutoPrompt), kSignalPrompt);
    for (int id : {19031, 19108}) EXPECT_FALSE(Child(kAutoPage, id).IsVisible()) << id;
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Just the entry into the chain is tested. A refusal of its first command stops it, and the text
// of the box identifies the step that was reached.
TEST_F(UlmarinSensorPagesTest, TheConstantCurrentBridgeRunsTheDiffusedSiliconChain) {
    ASSERT_TRUE(Show(9, 3, kAutoPage));
    ASSERT_TRUE(Press(kAutoPage, kAutoCurrent));
    // Its first step, the window of -625 to 625 mV, refused.
    host.Model().refusals.refuse(142, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(Press(kAutoPage, kAutoStart));
    // The progress is set up for all 16 steps before the first command is sent, so the number is
    // 16 even though a single command goes out.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{16}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{142}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"错误代号0010: ADC范围-625~625mV写入失败!"}));
}

// The search runs in a fixed order: switch the current off, set the widest window of the chosen
// polarity, wait, read the signal once, then set the narrowest window that holds it. A warning
// about the signal does not by itself prevent the last step.
TEST_F(UlmarinSensorPagesTest, TheConstantVoltageSearchSetsTheNarrowestWindowThatHoldsTheSignal) {
    using Window = std::pair<float, float>;
    struct Case {
        const char* name;
        int polarity;   // 0 bipolar, 1 unipolar
        float reading;  // mV as it comes
        std::vector<Window> windows;   // the 142s after the widest
        const char* lower;             // shown; nullptr: nothing shown
        const char* upper;
        const char* fault;             // nullptr: no box
    };
    // A signal has to lie strictly inside a window. That is why 10 mV skips the window of 10 and
    // takes 18, and why 0 mV finds no unipolar window, as they all begin at 0. The warnings are
    // judged separately: 2300, 4600, 1.5 and 1 mV are reported and still get a window, while -2400
    // lies outside even the widest one.
    const Case cases[] = {
        {"bipolar 100", 0, 100.0f, {{112.0f, -112.0f}}, "-112", "112", nullptr},
        {"bipolar 10: not inside 10", 0, 10.0f, {{18.0f, -18.0f}}, "-18", "18", nullptr},
        {"bipolar 1.5: too small a span", 0, 1.5f, {{10.0f, -10.0f}}, "-10", "10", kSpanTooSmall},
        {"bipolar 2300: too high, yet a window", 0, 2300.0f, {{2350.0f, -2350.0f}}, "-2350", "2350", kTooHigh},
        {"bipolar -2400: no window", 0, -2400.0f, {}, nullptr, nullptr, kTooLow},
        {"unipolar 4600: too high, yet a window", 1, 4600.0f, {{4700.0f, 0.0f}}, "0", "4700", kTooHigh},
        {"unipolar 1: too low, yet a window", 1, 1.0f, {{20.0f, 0.0f}}, "0", "20", kTooLow},
        {"unipolar 0: no window", 1, 0.0f, {}, nullptr, nullptr, kTooLow},
    };
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.name);
        tvx::sim::level::ScriptSensorReadings(S(), {c.reading});
        ASSERT_TRUE(Show(9, 3, kAutoPage));
        ASSERT_TRUE(Press(kAutoPage, kAutoVoltage));
        ASSERT_TRUE(Choose(kAutoPage, kAutoPolarity, c.polarity));
        // Nothing is queued for the cases without a fault, where the check at the end of the round
        // demands that no box appeared.
        if (c.fault) ui::test::ExpectMessageBox(ui::kIdOk, c.fault);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(Press(kAutoPage, kAutoStart));
        // Shows that the page really waits between setting the widest window and reading. At the
        // scaled time the wait is 100 ms, and the limit of 95 leaves a little room for the timer.
        const auto took = std::chrono::steady_clock::now() - started;
        // These three commands are the same for each reading; the polarity alone changes the
        // widest window, -2350 to 2350 or 0 to 4700.
        std::vector<CommandBytes> expected{{201, Excitation201(254)},
                                           {142, c.polarity == 0 ? Fitted142(2350.0f, -2350.0f, 4750.0)
                                                                 : Fitted142(4700.0f, 0.0f, 4750.0)},
                                           {33, {4, 4, 4, 4}}};
        for (const Window& w : c.windows) expected.push_back({142, Fitted142(w.first, w.second, 4750.0)});
        EXPECT_EQ(Sent(), expected);
        // The 2000 ms page wait, on the tests' time scale (0.05).
        EXPECT_GE(took, std::chrono::milliseconds(95));
        // Without a window the three fields stay empty, including the excitation, although the
        // current has been switched off by then.
        EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), c.lower ? "OFF" : "");
        EXPECT_EQ(Shown(kAutoPage, kAutoLower), c.lower ? c.lower : "");
        EXPECT_EQ(Shown(kAutoPage, kAutoUpper), c.upper ? c.upper : "");
        if (c.fault) {
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.fault}));
            // Stops the round if there is no box, since the next lines access the first one.
            ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
            EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
            EXPECT_NE(ui::test::MessageBoxes()[0].flags & ui::kMbIconWarning, 0u);
        } else {
            EXPECT_TRUE(ui::test::MessageBoxes().empty());
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// The scripted 100 mV would lead to a window, so an empty upper field at the end proves that the
// search stopped. All three failures give the same box, also when it was the excitation or the
// reading that was refused.
TEST_F(UlmarinSensorPagesTest, TheConstantVoltageSearchStopsAtItsFirstFailure) {
    struct Case {
        const char* name;
        int refused;   // the command refused
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"the excitation off", 201, {201}},
        {"the widest window", 142, {201, 142}},
        {"the reading", 33, {201, 142, 33}},
    };
    for (const Case& c : cases) {
        ui::test::ClearScripts();
        SCOPED_TRACE(c.name);
        tvx::sim::level::ScriptSensorReadings(S(), {100.0f});
        ASSERT_TRUE(Show(9, 3, kAutoPage));
        ASSERT_TRUE(Press(kAutoPage, kAutoVoltage));
        host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
        ui::test::ExpectMessageBox(ui::kIdOk, kAdcFailed);
        ASSERT_TRUE(Press(kAutoPage, kAutoStart));
        EXPECT_EQ(host.Commands(), c.commands);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kAdcFailed}));
        EXPECT_EQ(Shown(kAutoPage, kAutoUpper), "");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinSensorPagesTest, WithoutAPolarityTheConstantVoltageSearchSendsNothing) {
    ASSERT_TRUE(Show(9, 3, kAutoPage));
    ASSERT_TRUE(Press(kAutoPage, kAutoVoltage));
    // Pressing the button preselects the first polarity, so the selection has to be removed by
    // hand to reach this case.
    ui::ComboBox(Child(kAutoPage, kAutoPolarity)).SetCurSel(-1);
    // The polarity is checked before the first command, so even the excitation stays as it was.
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 请选择\"ADC极性\"!");
    ASSERT_TRUE(Press(kAutoPage, kAutoStart));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    EXPECT_NE(ui::test::MessageBoxes()[0].flags & ui::kMbIconError, 0u);
}

}  // namespace
}  // namespace ulmarin::testing
