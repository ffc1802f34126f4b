// The setup pages of the two temperature plug-ins in-process, each at its
// entry of the plug-in's profile against the plug-in's simulated
// instrument: the sensor configuration (Jorvale 9.1, Lorvane 8.1), the
// range in temperature units (2.1), damping with or without the local
// display (2.2) and write protection with the alarm limits (2.3); Jorvale's
// maker's calibration of the input (8.1).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "tvx/pages/configure_options.h"
#include "level/level_commands.h"
#include "pressure/pressure_commands.h"
#include "profile.h"
#include "temperature/temperature_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/temperature/factory_trim_dlg.h"
#include "tvx/pages/temperature/sensor_config_dlg.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"

namespace jorvale::testing {
namespace {

namespace st = tvx::sim::temperature;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::Edit;
using tvx::plugin::testing::EditCase;
using tvx::plugin::testing::InstrumentSetup;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using tvx::plugin::testing::Sent;
using tvx::plugin::testing::ShownCase;
using tvx::sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;
using S = tvx::pages::temperature::CSensorConfigDlg;

// A request as the tests write it out: the guard pair, bytes, big-endian floats.
struct Request {
    Bytes bytes;
    // Takes the two guard bytes from the product's own RequestGuard instead of literals, so the
    // expected requests follow that header. Like the other builders it returns *this, so calls can
    // be chained on a temporary.
    Request& Guard() {
        bytes.push_back(tvx::hart::RequestGuard()[0]);
        bytes.push_back(tvx::hart::RequestGuard()[1]);
        return *this;
    }
    Request& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Request& Float(float f) {
        tvx::sim::wire::PutFloat(bytes, f);
        return *this;
    }
    // Lets a finished chain stand wherever Bytes is expected. The vector is copied out before the
    // temporary Request dies at the end of the expression.
    // Request{}.Byte(32).Float(200.0f).Float(0.0f) gives nine bytes, one for the unit and four for
    // each float.
    operator Bytes() const { return bytes; }
};

// 145: guard, sensor, wiring, cold junction, lead resistance, limits as sent.
Bytes Input(std::uint8_t sensor, std::uint8_t wiring, std::uint8_t coldJunction, float lead, float upper,
            float lower) {
    // The upper limit goes before the lower one, and the whole is 17 bytes: two guard bytes, three
    // codes and three floats of four bytes each. Swapping the last two arguments still compiles,
    // so keep the order at each call.
    return Request{}.Guard().Byte(sensor).Byte(wiring).Byte(coldJunction).Float(lead).Float(upper).Float(lower);
}
// 201 of a new sensor: block 0 or 255 with the state flags cleared.
Bytes ClearedBlock(std::uint8_t block) { return Block201Units(block, 0, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 0.0f}}}); }
// 139 of a new sensor: 2000 and -300 degC.
Bytes ResetAlarms() { return Request{}.Guard().Byte(32).Float(2000.0f).Byte(32).Float(-300.0f); }
// The whole write of a new sensor: its input, the state cleared, the alarm
// limits reset, its unit, then 14 and 15.
std::vector<CommandBytes> NewSensor(Bytes input, std::uint8_t unit) {
    // Seven commands in a fixed order, which is why a sensor change reports 7 progress steps. The
    // unit must fit the sensor's class: the tables below use 32 for a temperature sensor, 36 for a
    // millivolt input and 37 for a resistance input.
    return {{145, std::move(input)}, {201, ClearedBlock(0)}, {201, ClearedBlock(255)}, {139, ResetAlarms()},
            {44, {unit}},           {14, {}},                {15, {}}};
}

enum class Plug { Jorvale, Lorvane };

// Builds the harness setup for one page from the profile of the chosen plug-in. The button and sub
// pair must be an entry of that profile, because the result of Find is dereferenced directly.
PageSetup EntryOf(Plug plug, int button, int sub) {
    const tvx::plugin::PluginProfile p = plug == Plug::Jorvale ? JorvaleProfile() : LorvaneProfile();
    const std::string word = plug == Plug::Jorvale ? "Jorvale" : "Lorvane";
    const std::string model = plug == Plug::Jorvale ? "jorvale" : "lorvane";
    return {*p.Find(button, sub), p.resourceModules, word, model, 0, p.decoder, p.units};
}

// What every table of these pages needs beside the harness.
class SetupPageTest : public PageHarness {
protected:
    using PageHarness::PageHarness;

    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    bool ReadOnly(int id) { return ui::Edit(Page().Item(id)).IsReadOnly(); }
    int Selection(int id) { return Page().GetCombo(id).GetCurSel(); }
    // ASSERT_TRUE inside a helper leaves only the helper, so a test goes on after a failed click.
    // The streamed id tells which control it was.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    // Opens and shows the page, then drops the records of that first read, both its commands and
    // its progress steps. What a test sees afterwards therefore comes from its own edits and
    // clicks. Tests about the read itself call Open and Show separately, so that they can refuse a
    // command in between and still see the read's records.
    void ShowFresh(const InstrumentSetup& instrument = {}) {
        Open(instrument);
        Show();
        Instrument().ClearRecords();
    }
    std::vector<CommandBytes> SentNow() { return tvx::plugin::testing::SentWithData(Instrument()); }
    // The progress steps of one edit written with `button`.
    std::vector<int> StepsOf(const Edit& edit, int button) {
        // Returns one entry for each progress run with the number of steps it announced. That is
        // not the number of commands sent: a K to T write whose 145 is refused sends two commands
        // and still reports 7.
        ShowFresh();
        Apply(edit);
        Click(button);
        return Instrument().ProgressSteps();
    }
    // The next plug-in box (the framework's box template) answered and noted.
    void AnswerBox() {
        // Must be called before the action that opens the box, because the box is modal and the
        // click that raises it does not return until it is answered. Each call serves one box.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
            // The text is noted before the click, since the click closes the box and its controls
            // go with it.
            boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, controls::kMessageBoxMiddleId);
        });
    }
    // Makes the simulated instrument answer this command with an error code. The request still
    // reaches the instrument and is recorded, so a refused command appears in the expected lists.
    void Refuse(int command) {
        Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection);
    }
    // The texts of the boxes answered through AnswerBox, in order. They add up over a whole test,
    // so a table that compares them clears the list for each case.
    std::vector<std::string> boxes;
};

InstrumentSetup InputOf(std::uint8_t sensor, std::uint8_t wiring = 3, std::uint8_t coldJunction = 0,
                        float lead = 0.0f) {
    // Captures by value, because the returned function runs later, when the instrument is set up
    // and these arguments are gone.
    return [=](InstrumentState& s) {
        st::SetInputConfig(s, {sensor, wiring, coldJunction, lead});
        // A code found in the sensor table also gets that sensor's own limits, so that a K input
        // is not left with the limits of a Pt100. A code without an entry keeps the limits the
        // state already has.
        if (const auto* t = tvx::pages::temperature::SensorTypeOfCode(sensor))
            st::SetSensorLimitsCelsius(s, t->upper, t->lower);
    };
}
// Codes, not list positions: in the page's thermocouple list K is item 3 and T is item 7, and the
// edits below choose by position.
constexpr std::uint8_t kK = 131, kT = 135;

// ---- What each plug-in makes of the family's entries ----

TEST(SetupEntries, LorvaneHasItsPlainDampingAndItsOwnSensorLists) {
    const tvx::plugin::PluginProfile lorvane = LorvaneProfile();
    EXPECT_TRUE(lorvane.problems.empty());
    EXPECT_EQ(lorvane.resourceModules.front(), kLorvaneResourceModule);
    const tvx::plugin::PageEntry* damping = lorvane.Find(2, 2);
    // Stops the test before the entry is dereferenced, since Find gives a null pointer when the
    // profile has no such page.
    ASSERT_NE(damping, nullptr);
    EXPECT_EQ(damping->className, "CDampingDlg");
    EXPECT_EQ(tvx::plugin::SectionOf(*damping), "IDD_DIALOG2_3");
    const auto& options = damping->options.Get<tvx::pages::DampingOptions>();
    // No refusal is passed over in silence here; PlainDampingTest shows the effect, where a
    // refused 34 with 8046 typed still raises a box.
    EXPECT_FALSE(options.quietRefusalValue.has_value());
    EXPECT_EQ(options.readCommands, std::vector<int>{15});
    const tvx::plugin::PageEntry* sensor = lorvane.Find(8, 1);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->className, "CSensorConfigDlg");
    EXPECT_EQ(tvx::plugin::SectionOf(*sensor), "IDD_DIALOG9_1_001");
    // Seven resistance items here against six in Jorvale. The page tests see the same counts in
    // the sensor list, and the extra item is what lets Lorvane show code 6.
    EXPECT_EQ(sensor->options.Get<tvx::pages::temperature::SensorConfigOptions>().resistanceItems.size(), 7u);

    const tvx::plugin::PluginProfile jorvale = JorvaleProfile();
    EXPECT_EQ(jorvale.resourceModules.front(), "temperature");
    EXPECT_EQ(jorvale.Find(2, 2)->className, "CDampingDisplayDlg");
    EXPECT_EQ(jorvale.Find(9, 1)->options.Get<tvx::pages::temperature::SensorConfigOptions>().resistanceItems.size(),
              6u);
}

// ---- 9.1: the sensor configuration ----

class SensorPageTest : public SetupPageTest {
protected:
    SensorPageTest() : SetupPageTest(EntryOf(Plug::Jorvale, 9, 1)) {}

    // One row of a write table: the instrument before the show, the edits, the commands to refuse,
    // and what must come of the write. The sent list is compared whole and in order, so an extra,
    // missing or reordered command fails the row.
    struct WriteCase {
        std::string what;
        InstrumentSetup instrument;
        std::vector<Edit> edits;
        std::vector<int> refused;
        std::vector<CommandBytes> sent;
        std::vector<int> progress;
        std::string box;   // the box "写入" shows (empty: none)
    };
    // Runs each row on a freshly shown page. Refusals are set after the show, so they act on the
    // write alone and the page starts from a complete read.
    void ExpectWrites(const std::vector<WriteCase>& cases) {
        for (const WriteCase& c : cases) {
            SCOPED_TRACE(c.what);
            ShowFresh(c.instrument);
            for (int command : c.refused) Refuse(command);
            for (const Edit& e : c.edits) Apply(e);
            // The framework's list of shown boxes goes on growing from row to row, so the row
            // compares against the count taken here and not against 0 or 1.
            const std::size_t before = ui::test::MessageBoxes().size();
            // The answer has to be waiting before the click, as the box is modal.
            if (!c.box.empty()) ui::test::ExpectMessageBox(ui::kIdOk, c.box);
            Click(S::kWriteButton);
            EXPECT_EQ(SentNow(), c.sent);
            EXPECT_EQ(Instrument().ProgressSteps(), c.progress);
            EXPECT_EQ(ui::test::MessageBoxes().size(), before + (c.box.empty() ? 0 : 1));
        }
    }
};

TEST_F(SensorPageTest, TheReadSendsAllThreeWhateverTheOneBeforeDid) {
    // Open and Show are called apart so that both refusals are in place before the first read. All
    // three commands go out regardless, as one progress run of three steps, and no box appears.
    Open();
    Refuse(15);
    Refuse(14);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 14, 144}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(Shown(S::kSensor), "Pt100");   // 144 went through
}

TEST_F(SensorPageTest, TheFillShowsTheInputInItsClass) {
    // Each row names an instrument, a control and the text it must show. The codes without an
    // entry matter most: the sensor list then stays without a choice, while the limits still need
    // a unit, which falls back to degC.
    const ShownCase cases[] = {
        {"a K thermocouple", InputOf(kK), S::kSensor, "K"},
        {"its class", InputOf(kK), S::kClass, "热电偶"},
        {"its caption", InputOf(kK), S::kSensorCaption, "热电偶："},
        {"a Pt100's caption", InputOf(st::kPt100), S::kSensorCaption, "热电阻："},
        {"three wires", InputOf(st::kPt100, 3), S::kWiring, "三线制"},
        {"the lead resistance", InputOf(st::kPt100, 2, 0, 1.25f), S::kLeadResistance, "1.250"},
        {"the cold junction", InputOf(kK, 3, 2), S::kColdJunction, "开启内部冷补"},
        {"limits held in degF",
         [](InstrumentState& s) {
             // The limits are set in degC first and the unit is changed after that. 850 degC is
             // 1562 degF, so a page that showed the number as held would not read 850.0.
             st::SetSensorLimitsCelsius(s, 850.0f, -200.0f);
             st::ChangePvUnit(s, st::kUnitDegF);
         },
         S::kUpperLimit, "850.0"},
        {"the lower limit in degC", [](InstrumentState& s) { st::ChangePvUnit(s, st::kUnitDegF); }, S::kLowerLimit,
         "-200.0"},
        {"a millivolt input's unit", InputOf(136), S::kUpperUnit, "mV"},
        {"a resistance input's unit", InputOf(4), S::kLowerUnit, "ohm"},
        {"code 6: no entry", InputOf(6), S::kSensor, ""},
        {"code 6: the unit of the limits", InputOf(6), S::kUpperUnit, "degC"},
        {"code 138: no entry", InputOf(138), S::kSensor, ""},
    };
    ExpectShown(cases);
}

TEST_F(SensorPageTest, TheClassDecidesWhichGroupIsUsable) {
    // A thermocouple needs the cold junction but neither wiring nor lead resistance, and a
    // resistance input the reverse. The lead resistance has a second condition, two wires, so a
    // three-wire Pt100 keeps it closed.
    ShowFresh(InputOf(kK));
    EXPECT_FALSE(Enabled(S::kWiring));
    EXPECT_FALSE(Enabled(S::kLeadResistance));
    EXPECT_TRUE(Enabled(S::kColdJunction));
    ShowFresh(InputOf(st::kPt100, 2));
    EXPECT_TRUE(Enabled(S::kWiring));
    EXPECT_TRUE(Enabled(S::kLeadResistance));
    EXPECT_FALSE(Enabled(S::kColdJunction));
    ShowFresh(InputOf(st::kPt100, 3));
    EXPECT_FALSE(Enabled(S::kLeadResistance));
    // Choosing two wires opens the lead resistance.
    Apply({S::kWiring, "", 0});
    EXPECT_TRUE(Enabled(S::kLeadResistance));
}

TEST_F(SensorPageTest, UnderProtectionNothingCanBeChanged) {
    ShowFresh([](InstrumentState& s) { s.writeProtect = 1; });
    // Lists and buttons are disabled under protection, while the edit fields checked below become
    // read-only, so the two groups are tested in different ways. Read stays usable because it
    // changes nothing.
    for (int id : {S::kWriteButton, S::kClass, S::kSensor, S::kWiring, S::kColdJunction})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {S::kLeadResistance, S::kUpperLimit, S::kLowerLimit}) EXPECT_TRUE(ReadOnly(id)) << id;
    EXPECT_TRUE(Enabled(S::kReadButton));
    // The same fields on an unprotected instrument show that the read-only state comes from the
    // protection and is not fixed in the page.
    ShowFresh();
    for (int id : {S::kLeadResistance, S::kUpperLimit, S::kLowerLimit}) EXPECT_FALSE(ReadOnly(id)) << id;
}

TEST_F(SensorPageTest, AClassChangeRefillsTheListAndASensorItsDefaults) {
    ShowFresh(InputOf(kK));
    // Item 0 of the class list is the resistance class and item 1 the thermocouples. The class
    // change refills the sensor list and then looks for the instrument's code 131 in it, which
    // finds nothing among the six resistance items.
    Apply({S::kClass, "", 0});
    EXPECT_EQ(Page().GetCombo(S::kSensor).GetCount(), 6);
    EXPECT_EQ(Selection(S::kSensor), -1);   // the instrument's code is not of this class
    EXPECT_EQ(Shown(S::kSensorCaption), "热电阻：");
    Apply({S::kClass, "", 1});
    EXPECT_EQ(Page().GetCombo(S::kSensor).GetCount(), 10);
    EXPECT_EQ(Selection(S::kSensor), 3);    // K again
    // Item 8 is the small millivolt input, code 136. Choosing it replaces both limits with that
    // sensor's defaults and turns both units from degC to mV, without anything having been
    // written.
    Apply({S::kSensor, "", 8});
    EXPECT_EQ(Shown(S::kUpperLimit), "60.0");
    EXPECT_EQ(Shown(S::kLowerLimit), "-60.0");
    EXPECT_EQ(Shown(S::kUpperUnit), "mV");
    EXPECT_EQ(Shown(S::kLowerUnit), "mV");
}

TEST_F(SensorPageTest, ReadClearsTheChoicesThenReadsAndFills) {
    ShowFresh(InputOf(kK));
    // The read button runs the same three commands as the first show, in the same order, and ends
    // with the same choice on the list.
    Click(S::kReadButton);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 14, 144}));
    EXPECT_EQ(Shown(S::kSensor), "K");
}

// A changed sensor brings the seven commands of NewSensor; any other change takes the short way of
// 145, 44, 14 and 15. The two also end differently on a refusal: the short write stops at the
// refused command, while the new-sensor write still sends the 201 that follows a refused 145. No
// choice, bad text or no change sends nothing.
TEST_F(SensorPageTest, WriteSendsWhatTheChangeAsks) {
    // The limits go out 0.002 wider than shown on each side: 850 becomes 850.002, -200 becomes
    // -200.002, and a lower limit of 0 becomes -0.002. The expected values carry this margin for
    // default limits as well as for typed ones.
    ExpectWrites({
        {"the lead resistance of a two-wire Pt100",
         InputOf(st::kPt100, 2, 0, 1.0f),
         {{S::kLeadResistance, "2.5"}},
         {},
         {{145, Input(st::kPt100, 2, 0, 2.5f, 850.002f, -200.002f)}, {44, {32}}, {14, {}}, {15, {}}},
         {4}, ""},
        {"K to T",
         InputOf(kK),
         {{S::kSensor, "", 7}},
         {},
         NewSensor(Input(kT, 3, 0, 0.0f, 400.002f, -200.002f), 32),
         {7}, ""},
        {"the small millivolt input",
         InputOf(kK),
         {{S::kSensor, "", 8}},
         {},
         NewSensor(Input(136, 3, 0, 0.0f, 60.002f, -60.002f), 36),
         {7}, ""},
        {"a resistance input",
         InputOf(st::kPt100),
         {{S::kSensor, "", 4}},
         {},
         NewSensor(Input(4, 3, 0, 0.0f, 300.002f, -0.002f), 37),
         {7}, ""},
        {"K to T, 145 refused",
         InputOf(kK),
         {{S::kSensor, "", 7}},
         {145},
         {{145, Input(kT, 3, 0, 0.0f, 400.002f, -200.002f)}, {201, ClearedBlock(0)}},
         {7},
         S::kWriteFailedText},
        {"a refused 44 ends it",
         InputOf(st::kPt100, 2, 0, 1.0f),
         {{S::kLeadResistance, "2.5"}},
         {44},
         {{145, Input(st::kPt100, 2, 0, 2.5f, 850.002f, -200.002f)}, {44, {32}}},
         {4},
         S::kWriteFailedText},
        {"nothing changed", InputOf(kK), {}, {}, {}, {}, ""},
        {"no sensor chosen", InputOf(6), {}, {}, {}, {}, S::kNoSensorText},
        {"abc as the upper limit", InputOf(kK), {{S::kUpperLimit, "abc"}}, {}, {}, {}, "数据不合理 ! ! !"},
        {"an empty lead resistance", InputOf(st::kPt100, 2), {{S::kLeadResistance, ""}}, {}, {}, {},
         "数据不合理 ! ! !"},
    });
}

TEST_F(SensorPageTest, TheBoxesHaveTheirCaptionsAndIcons) {
    ShowFresh(InputOf(6));
    ui::test::ExpectMessageBox(ui::kIdOk, S::kNoSensorText);
    Click(S::kWriteButton);
    ShowFresh(InputOf(kK));
    // Refused only after the show, so the page has K on display and the write gets as far as its
    // first command before it fails.
    Refuse(145);
    Apply({S::kSensor, "", 7});
    ui::test::ExpectMessageBox(ui::kIdOk, S::kWriteFailedText);
    Click(S::kWriteButton);
    const auto shown = ui::test::MessageBoxes();
    // Guards the indexing below. The list holds the boxes of both shows, the warning first and the
    // error second.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "警告");
    // The icon is one bit group among the flags, so it is tested with a mask and not by equality.
    EXPECT_NE(shown[0].flags & ui::kMbIconWarning, 0u);
    EXPECT_EQ(shown[1].caption, "错误");
    EXPECT_NE(shown[1].flags & ui::kMbIconError, 0u);
    // Refilled from what the instrument holds: still K.
    EXPECT_EQ(Shown(S::kSensor), "K");
}

TEST_F(SensorPageTest, AFailedWriteIsFilledAgainFromTheRecord) {
    // Two wires are needed here, because the lead resistance is closed for three. After the
    // refused write the typed 2.5 is dropped and the field shows the held 1.000 again.
    ShowFresh(InputOf(st::kPt100, 2, 0, 1.0f));
    Refuse(145);
    Apply({S::kLeadResistance, "2.5"});
    ui::test::ExpectMessageBox(ui::kIdOk, S::kWriteFailedText);
    Click(S::kWriteButton);
    EXPECT_EQ(Shown(S::kLeadResistance), "1.000");
}

class LorvaneSensorTest : public SetupPageTest {
protected:
    LorvaneSensorTest() : SetupPageTest(EntryOf(Plug::Lorvane, 8, 1)) {}
};

TEST_F(LorvaneSensorTest, ItsListsComeFromItsLanguageFile) {
    // Codes 138 and 6 are the ones that Jorvale's lists have no entry for. Here both are found,
    // with one item more in each class: 11 against 10 and 7 against 6. The cold junction list has
    // just two items.
    ShowFresh(InputOf(138));
    EXPECT_EQ(Page().GetCombo(S::kSensor).GetCount(), 11);
    EXPECT_EQ(Shown(S::kSensor), "-1000 ~ 1000 (mV)");
    EXPECT_EQ(Page().GetCombo(S::kColdJunction).GetCount(), 2);
    ShowFresh(InputOf(6));
    EXPECT_EQ(Page().GetCombo(S::kSensor).GetCount(), 7);
    EXPECT_EQ(Shown(S::kSensor), "0~5000 (ohm)");
}

TEST_F(LorvaneSensorTest, AColdJunctionItCannotShowIsSentAsHeld) {
    ShowFresh(InputOf(st::kPt100, 2, 2, 1.0f));
    // The held code 2 has no item in this two-item list, so the page must remember the code
    // itself; the missing choice alone could not tell it what to send.
    EXPECT_EQ(Selection(S::kColdJunction), -1);
    Apply({S::kLeadResistance, "2.0"});
    // The code goes out as held, never as "off"; this instrument takes
    // only 0 and 1 and says so.
    ui::test::ExpectMessageBox(ui::kIdOk, S::kWriteFailedText);
    Click(S::kWriteButton);
    // The fifth data byte, after the guard pair, sensor and wiring, is the held 2. Nothing follows
    // the 145, since a refusal ends a write that does not change the sensor.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{145, Input(st::kPt100, 2, 2, 2.0f, 850.002f, -200.002f)}}));
}

// After a failed read the page shows nothing the read did not bring, and a
// write that would carry such an item sends nothing but the read-failure
// box; with the read good again it writes as before. Before, a silent 144
// showed Pt50 with two wires, and one sensor chosen sent the seven
// commands of a new sensor with wiring and cold junction 0 and the lead
// resistance 0 (Jorvale 9.1 and Lorvane 8.1 alike).
class SensorFailedReadTest : public SetupPageTest, public ::testing::WithParamInterface<Plug> {
protected:
    // The same page sits behind button 9 in one plug-in and button 8 in the other, so the
    // parameter chooses the entry as well as the profile.
    SensorFailedReadTest()
        : SetupPageTest(GetParam() == Plug::Jorvale ? EntryOf(Plug::Jorvale, 9, 1) : EntryOf(Plug::Lorvane, 8, 1)) {}
};

TEST_P(SensorFailedReadTest, AWriteCarryingWhatTheReadDidNotBringSendsNothing) {
    struct Case {
        std::string what;
        // Commands the instrument does not answer at all during the show, which is a different
        // failure from a refusal with an error code.
        std::set<int> silent;
        bool shownBefore;
        std::vector<Edit> edits;
        std::vector<CommandBytes> sent;   // empty: nothing, and the read-failure box
        std::vector<std::pair<int, std::string>> shown;   // after the show; "" on a list: no choice
        bool readAgain = false;                           // "读取" once the instrument answers again
    };
    // The rule behind the rows is that 145 carries the whole input, so one item that was neither
    // read nor typed blocks it. With 14 silent, one changed field is not enough, but typing both
    // limits fills the gap and the write goes out with 800.002 and -100.002. With 15 silent the
    // limits stay empty too, because their unit is not known.
    const Case cases[] = {
        {"144 silent, nothing changed", {144}, false, {}, {},
         {{S::kClass, ""}, {S::kSensor, ""}, {S::kWiring, ""}, {S::kColdJunction, ""}, {S::kLeadResistance, ""},
          {S::kUpperLimit, "850.0"}}},
        {"144 silent, a sensor chosen", {144}, false, {{S::kClass, "", 0}, {S::kSensor, "", 1}}, {}, {}},
        // The cold junction of a resistance input cannot be chosen, yet 145 carries it.
        {"144 silent, every item given that can be", {144}, false,
         {{S::kClass, "", 0}, {S::kSensor, "", 1}, {S::kWiring, "", 0}, {S::kColdJunction, "", 0},
          {S::kLeadResistance, "1.5"}},
         {}, {}},
        {"144 silent, then read again", {144}, false, {{S::kLeadResistance, "1.5"}},
         {{145, Input(st::kPt100, 2, 0, 1.5f, 850.002f, -200.002f)}, {44, {32}}, {14, {}}, {15, {}}}, {},
         true},
        {"144 silent after a good show", {144}, true, {{S::kUpperLimit, "800"}}, {},
         {{S::kSensor, ""}, {S::kLeadResistance, ""}}},
        {"14 silent, the lead resistance typed", {14}, false, {{S::kLeadResistance, "2.5"}}, {},
         {{S::kUpperLimit, ""}, {S::kLowerLimit, ""}, {S::kLeadResistance, "1.000"}}},
        // The limits a sensor choice puts in are that sensor's, not the instrument's.
        {"14 silent, the sensor chosen again", {14}, false, {{S::kSensor, "", 1}}, {}, {}},
        {"14 silent, both limits typed", {14}, false, {{S::kUpperLimit, "800"}, {S::kLowerLimit, "-100"}},
         {{145, Input(st::kPt100, 2, 0, 1.0f, 800.002f, -100.002f)}, {44, {32}}, {14, {}}, {15, {}}}, {}},
        {"15 silent: the unit the limits are shown in", {15}, false, {{S::kLeadResistance, "2.5"}}, {},
         {{S::kUpperLimit, ""}, {S::kLowerLimit, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(InputOf(st::kPt100, 2, 0, 1.0f));
        // A good show first puts real values on the page, so the failed show after it has to clear
        // them and not merely leave empty fields empty.
        if (c.shownBefore) Show();
        Instrument().SetSilent(c.silent);
        Show();
        // The instrument answers again before the write. When nothing is sent, that is the page's
        // decision and not a consequence of the silence.
        Instrument().SetSilent({});
        for (const auto& [control, text] : c.shown) {
            // A list is judged by having no choice and an edit field by its text, so the text
            // given for a list in the table is not compared.
            if (Page().Item(control).Kind() == ui::ControlKind::ComboBox)
                EXPECT_EQ(Selection(control), -1) << control;
            else
                EXPECT_EQ(Shown(control), text) << control;
        }
        // Read again before the records are cleared, so that its 15, 14 and 144 do not count as
        // part of the write.
        if (c.readAgain) Click(S::kReadButton);
        Instrument().ClearRecords();
        for (const Edit& e : c.edits) Apply(e);
        boxes.clear();
        // An answer is queued only for rows that expect the box; the rows that do send must get
        // through without one.
        if (c.sent.empty()) AnswerBox();
        Click(S::kWriteButton);
        EXPECT_EQ(SentNow(), c.sent);
        if (c.sent.empty()) EXPECT_EQ(boxes, std::vector<std::string>{tvx::texts::Warnings().warning[0]});
        // Removes an answer that no box used up, which would otherwise be taken by a box of the
        // next row.
        ui::test::ClearScripts();
    }
}

INSTANTIATE_TEST_SUITE_P(TemperaturePlugins, SensorFailedReadTest, ::testing::Values(Plug::Jorvale, Plug::Lorvane),
                         [](const ::testing::TestParamInfo<Plug>& info) {
                             return std::string(info.param == Plug::Jorvale ? "Jorvale" : "Lorvane");
                         });

// ---- 2.1: range in temperature units ----

class RangePageTest : public SetupPageTest {
protected:
    RangePageTest() : SetupPageTest(EntryOf(Plug::Jorvale, 2, 1)) {}
    // Control ids have a meaning only within one page: 19001 is the update button here and the
    // read button on the alarm page.
    static constexpr int kSerial = 19007, kUpper = 19009, kLower = 19010, kUnit = 19019, kUpdate = 19001;
};

TEST_F(RangePageTest, ItReadsFourteenThenFifteen) {
    Open();
    Show();
    // The order is the reverse of the sensor page's, 14 before 15, and each page's order is
    // checked as it is.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Page().GetCombo(kUnit).GetCount(), 6);
    EXPECT_EQ(Shown(kUnit), "degC");
    EXPECT_EQ(Shown(19011), "degC");
}

TEST_F(RangePageTest, ASensorLowerLimitJustBelowZeroKeepsItsSign) {
    // With three decimals -0.0001 rounds to zero but keeps its minus sign, so the field tells a
    // limit just below zero from one just above it.
    const struct {
        float limit;
        const char* shown;
    } cases[] = {{-0.0001f, "-0.000"}, {0.0001f, "0.000"}, {-200.0f, "-200.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ShowFresh([&c](InstrumentState& s) { s.sensorLowerLimit = c.limit; });
        EXPECT_EQ(Shown(19012), c.shown);
    }
}

TEST_F(RangePageTest, ARefusedFourteenOnShowSendsNoFifteen) {
    Open();
    // Unlike the sensor page, this read stops at the first refusal and says so in a box, so 15
    // never goes out.
    Refuse(14);
    AnswerBox();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14}));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RangePageTest, UpdateSendsTheChangedGroups) {
    // The serial number travels as three bytes, high byte first: 70000 is 0x011170, hence 01 11
    // 70. The range goes as one group of unit, upper and lower, so changing the upper limit alone
    // also sends the unchanged lower limit of 0. When both groups change, the range goes first.
    const EditCase cases[] = {
        {"serial only", {}, {{kSerial, "70000"}}, {{49, {0x01, 0x11, 0x70}}}},
        {"the range", {}, {{kUpper, "200"}, {kLower, "-50"}},
         {{35, Request{}.Byte(32).Float(200.0f).Float(-50.0f)}}},
        {"range and serial", {}, {{kUpper, "200"}, {kSerial, "1"}},
         {{35, Request{}.Byte(32).Float(200.0f).Float(0.0f)}, {49, {0, 0, 1}}}},
    };
    ExpectSent(cases);
}

TEST_F(RangePageTest, AUnitOutsideTheListIsSentAsHeld) {
    ShowFresh([](InstrumentState& s) {
        // The process value and the range both get code 40, which the six-item list cannot show.
        // The write must carry the held 40, not a unit taken from the empty choice.
        s.pvUnit = 40;
        s.rangeUnit = 40;
    });
    EXPECT_EQ(Selection(kUnit), -1);
    Apply({kUpper, "90"});
    AnswerBox();   // the instrument takes no such unit
    Click(kUpdate);
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{35, Request{}.Byte(40).Float(90.0f).Float(0.0f)}}));
}

TEST_F(RangePageTest, RangeAndSerialGoTogetherAlsoAfterARefusal) {
    ShowFresh();
    // The refused range does not hold back the serial number: both commands go out, the run counts
    // two steps, and the failure is told in a single box at the end.
    Refuse(35);
    Apply({kUpper, "90"});
    Apply({kSerial, "1"});
    AnswerBox();
    Click(kUpdate);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{35, 49}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(RangePageTest, SerialOnlyIsOneStep) { EXPECT_EQ(StepsOf({kSerial, "70000"}, kUpdate), std::vector<int>{1}); }

TEST_F(RangePageTest, AUnitChangeWritesAndReadsAtOnce) {
    ShowFresh();
    // Choosing the item already shown raises no write. Only a real change does, and then at once,
    // without the update button.
    Apply({kUnit, "", 0});   // the unit shown
    EXPECT_TRUE(Instrument().Commands().empty());
    Apply({kUnit, "", 1});   // degF
    // Item 1 of the list stands for unit code 33. The reads after the write bring the values back
    // in the new unit, which makes three steps in all.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{44, {33}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kUnit), "degF");
}

TEST_F(RangePageTest, ARefusedUnitChangeStillReadsThenShowsThePluginsText) {
    ShowFresh();
    Refuse(44);
    AnswerBox();
    Apply({kUnit, "", 1});
    // The refused 44 does not end the run. The two reads still follow, and they are what sets the
    // list back to degC, the unit the instrument kept.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{44, 15, 14}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"更新失败！"}));
    EXPECT_EQ(Shown(kUnit), "degC");
}

// ---- 2.2: damping with the local display (Jorvale), plain (Lorvane) ----

class DisplayPageTest : public SetupPageTest {
protected:
    DisplayPageTest() : SetupPageTest(EntryOf(Plug::Jorvale, 2, 2)) {}
    static constexpr int kDamping = 19007, kFunction = 19018, kFirst = 19019, kFirstDecimals = 19032,
                         kSecond = 19042, kSecondDecimals = 19043, kUpdate = 19001;
    // Puts the four display bytes into the simulated state: first variable, second variable, first
    // decimals, second decimals. The bytes are captured by value, as the function runs later.
    static InstrumentSetup Display(Bytes bytes) {
        return [bytes](InstrumentState& s) { s.custom[std::string(tvx::sim::pressure::kDisplayKey)] = bytes; };
    }
};

TEST_F(DisplayPageTest, ItReadsFifteenThenOneSixtyFour) {
    Open();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Page().GetCombo(kFunction).GetCount(), 1);
    EXPECT_EQ(Page().GetCombo(kFirst).GetCount(), 3);
    EXPECT_EQ(Page().GetCombo(kSecondDecimals).GetCount(), 4);
}

TEST_F(DisplayPageTest, TheListsShowTheDisplayBytes) {
    // Bytes out of range are treated in two ways. A decimals byte of 4 shows as 0, while a
    // variable byte of 3 or a transfer function of 1 leaves its list without a choice.
    const ShownCase cases[] = {
        {"the first variable", Display({2, 1, 0, 0}), kFirst, "百分比"},
        {"the second variable", Display({2, 1, 0, 0}), kSecond, "电流"},
        {"decimals 3", Display({0, 0, 3, 1}), kFirstDecimals, "3"},
        {"decimals 0", Display({0, 0, 0, 4}), kFirstDecimals, "0"},
        {"decimals 4 as 0", Display({0, 0, 0, 4}), kSecondDecimals, "0"},
        {"display byte 3: nothing", Display({3, 0, 0, 0}), kFirst, ""},
        {"linear", {}, kFunction, "线性"},
        {"transfer function 1: nothing", [](InstrumentState& s) { s.transferFunction = 1; }, kFunction, ""},
    };
    ExpectShown(cases);
}

TEST_F(DisplayPageTest, UpdateSendsTheChangedGroups) {
    // 165 carries all four display bytes, with the untouched ones as held: {0, 1, 2, 2} with the
    // first decimals set to 3 goes out as {0, 1, 3, 2}. A first byte of 3 is sent back as 3
    // although its list shows nothing. The transfer function is sent only when the choice differs
    // from what is held.
    const EditCase cases[] = {
        {"decimals only", Display({0, 1, 2, 2}), {{kFirstDecimals, "", 3}}, {{165, {0, 1, 3, 2}}}},
        {"display byte 3 is kept", Display({3, 0, 1, 1}), {{kSecondDecimals, "", 2}}, {{165, {3, 0, 1, 2}}}},
        {"damping", {}, {{kDamping, "2.5"}}, {{34, Request{}.Float(2.5f)}}},
        {"the one characteristic chosen",
         [](InstrumentState& s) { s.transferFunction = 1; },
         {{kFunction, "", 0}},
         {{47, {0}}}},
        {"the characteristic as shown is no change", Display({0, 0, 0, 0}),
         {{kFunction, "", 0}, {kDamping, "1"}, {kFirst, "", 1}},
         {{34, Request{}.Float(1.0f)}, {165, {1, 0, 0, 0}}}},
    };
    ExpectSent(cases);
}

TEST_F(DisplayPageTest, DecimalsOnlyIsOneStep) {
    EXPECT_EQ(StepsOf({kFirstDecimals, "", 2}, kUpdate), std::vector<int>{1});
}

TEST_F(DisplayPageTest, ARefusedDampingIsAFailureWhateverWasTyped) {
    ShowFresh();
    // The damping is refused, yet the display bytes still go out after it, and one box reports the
    // failure for the whole update.
    Refuse(34);
    Apply({kDamping, "8046"});
    Apply({kFirstDecimals, "", 2});
    AnswerBox();
    Click(kUpdate);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{34, 165}));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DisplayPageTest, ProtectionLeavesOnlyUpdateUsable) {
    ShowFresh([](InstrumentState& s) { s.writeProtect = 1; });
    for (int id : {kDamping, kFunction, kFirst, kFirstDecimals, kSecond, kSecondDecimals})
        EXPECT_FALSE(Enabled(id)) << id;
    // Update stays usable under protection although each field it would send is closed.
    EXPECT_TRUE(Enabled(kUpdate));
}

class PlainDampingTest : public SetupPageTest {
protected:
    PlainDampingTest() : SetupPageTest(EntryOf(Plug::Lorvane, 2, 2)) {}
};

TEST_F(PlainDampingTest, ItReadsFifteenAloneWithOneCharacteristic) {
    Open([](InstrumentState& s) { s.damping = 1.5f; });
    Show();
    // Only 15 is read, since this page has no display group whose bytes 164 would bring. It makes
    // a run of a single step.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(19007), "1.500");
    EXPECT_EQ(Page().GetCombo(19018).GetCount(), 1);
    EXPECT_EQ(Shown(19021), "（秒）");
    EXPECT_FALSE(Page().Item(19019));   // no display group
}

TEST_F(PlainDampingTest, ARefusedEightThousandFortySixShowsTheBox) {
    ShowFresh();
    // The same refusal as on the display page, here with nothing else to send, so the run is the
    // one 34 and its box.
    Refuse(34);
    Apply({19007, "8046"});
    AnswerBox();
    Click(19001);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{34}));
    EXPECT_EQ(boxes.size(), 1u);
}

// ---- 2.3: write protection and the alarm limits ----

class AlarmPageTest : public SetupPageTest {
protected:
    AlarmPageTest() : SetupPageTest(EntryOf(Plug::Jorvale, 2, 3)) {}
    // The upper and lower limits are 19007 and 19008 on this page, whereas the range page has its
    // own fields under such ids; do not carry these constants over.
    static constexpr int kProtect = 19018, kAlarm = 19019, kUpper = 19007, kLower = 19008, kWrite = 19000,
                         kRead = 19001;
    // The limits are given as upper unit, upper value, lower unit, lower value, so {33, 100, 35,
    // 0} is 100 degF above and 0 degK below. Each side keeps its own unit.
    static InstrumentSetup Limits(tvx::sim::level::AlarmLimits limits) {
        return [limits](InstrumentState& s) { tvx::sim::level::SetAlarmLimits(s, limits); };
    }
};

TEST_F(AlarmPageTest, ItReadsFifteenOneSixtyTwoAndTheLimits) {
    Open();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 162, 138}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
}

TEST_F(AlarmPageTest, TheLimitsShowWithTheirOwnUnits) {
    // The code outside the table is compared with what UnitName returns for it, so the row checks
    // that the page uses that function and does not fix its wording.
    const ShownCase cases[] = {
        {"the upper limit", {}, kUpper, "2000.000"},
        {"the lower limit", {}, kLower, "-300.000"},
        {"the upper unit", Limits({33, 100.0f, 32, 0.0f}), 19024, "degF"},
        {"the lower unit", Limits({33, 100.0f, 35, 0.0f}), 19025, "degK"},
        {"a unit outside the table", Limits({200, 100.0f, 32, 0.0f}), 19024,
         std::string(tvx::pages::temperature::UnitName(200))},
        {"its texts", {}, 19026, "报警上限："},
    };
    ExpectShown(cases);
}

TEST_F(AlarmPageTest, WriteSendsTheChangedItems) {
    // 139 always carries both limits with their units, so a change of one sends the other as last
    // read: with {33, 100, 35, 0} a typed 150 gives 33, 150, 35, 0. The alarm current is a
    // separate item with its own command, 163.
    const EditCase cases[] = {
        {"only the lower limit", {}, {{kLower, "-100"}},
         {{139, Request{}.Guard().Byte(32).Float(2000.0f).Byte(32).Float(-100.0f)}}},
        {"the units as last read", Limits({33, 100.0f, 35, 0.0f}), {{kUpper, "150"}},
         {{139, Request{}.Guard().Byte(33).Float(150.0f).Byte(35).Float(0.0f)}}},
        {"alarm code 2: a limit change sends no 163", [](InstrumentState& s) { s.alarmSelect = 2; },
         {{kUpper, "1000"}}, {{139, Request{}.Guard().Byte(32).Float(1000.0f).Byte(32).Float(-300.0f)}}},
        {"the alarm current", {}, {{kAlarm, "", 1}}, {{163, {1}}}},
    };
    ExpectSent(cases);
}

TEST_F(AlarmPageTest, OnlyTheLowerLimitIsOneStep) { EXPECT_EQ(StepsOf({kLower, "-100"}, kWrite), std::vector<int>{1}); }

TEST_F(AlarmPageTest, UnderProtectionOnlyTheProtectionCanBeLifted) {
    ShowFresh([](InstrumentState& s) { s.writeProtect = 1; });
    EXPECT_EQ(Selection(kAlarm), 0);
    // The protection list and both buttons have to stay open, or the protection could not be
    // lifted from this page.
    for (int id : {kProtect, kWrite, kRead}) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {kAlarm, kUpper, kLower}) EXPECT_FALSE(Enabled(id)) << id;
    Apply({kProtect, "", 0});
    Click(kWrite);
    // Only 169 goes out; the closed fields add nothing to the write. The fields open again right
    // after it, without the page being shown anew.
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{169, {0}}}));
    for (int id : {kAlarm, kUpper, kLower}) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(AlarmPageTest, ARefusedLimitReadShowsOneBoxNoLimitAndWritesNoLimit) {
    // Before, the limits showed the empty record's 0.000 and one typed upper
    // limit sent 139 with both limit units 0.
    Open(Limits({32, 2000.0f, 32, -300.0f}));
    // Refused between Open and Show, so the page never gets limits. Its fields stay empty instead
    // of showing zeros.
    Refuse(138);
    AnswerBox();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 162, 138}));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kUpper), "");
    EXPECT_EQ(Shown(kLower), "");
    Instrument().ClearRecords();
    Apply({kUpper, "1500"});
    AnswerBox();
    Click(kWrite);
    // One typed limit is not enough, because 139 also needs the other limit and both units. The
    // write therefore ends in a second box with no command sent, as the first box came from the
    // show.
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(AlarmPageTest, ANonNumericLimitIsRefusedBeforeAnyTransaction) {
    ShowFresh();
    Apply({kUpper, "abc"});
    ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
    Click(kWrite);
    // The text is checked before the first command, so a bad limit cannot leave a half-finished
    // write behind.
    EXPECT_TRUE(Instrument().Commands().empty());
}

// ---- Jorvale 8.1: the maker's input calibration ----

using F = tvx::pages::temperature::CFactoryTrimDlg;

class FactoryTrimTest : public SetupPageTest {
protected:
    FactoryTrimTest() : SetupPageTest(EntryOf(Plug::Jorvale, 8, 1)) {}
    void SetUp() override {
        SetupPageTest::SetUp();
        // Records each wait the page asks for, so that a test can check their number and length.
        tvx::plugin::ObservePageWaits([this](std::chrono::milliseconds ms) { waits.push_back(ms); });
    }
    void TearDown() override {
        // The observer holds a pointer to this fixture, so it must be removed before the fixture
        // is gone; a later wait would otherwise write into a destroyed vector.
        tvx::plugin::ObservePageWaits({});
        SetupPageTest::TearDown();
    }
    // The instrument reads 100.1 / 0.51 at Pt100 and 1001 / 5.1 at Pt1000
    // (variables 8 / 7), its input a Pt100 with cold junction 0, lead 0.5.
    static void Readings(InstrumentState& s) {
        st::SetInputConfig(s, {st::kPt100, 3, 0, 0.5f});
        // Each pair is variable 7 first and then variable 8, the reverse of the order in the 33
        // request.
        st::SetFactoryReadings(s, st::kPt100, {0.51f, 100.1f});
        st::SetFactoryReadings(s, st::kPt1000, {5.1f, 1001.0f});
    }
    static Bytes Block(std::uint8_t block, float first = 0.0f, float second = 0.0f) {
        return Block201Units(block, 0, 0, {{{0, first}, {0, second}, {0, 0.0f}}});
    }
    // Wiring 3, cold junction 0 and lead resistance 0.5 repeat what Readings put into the
    // instrument: only the sensor code changes during a calibration. The limits go out as plain
    // 850 and -200, without the 0.002 margin of the sensor page.
    static CommandBytes SetTo(std::uint8_t sensor) { return {145, Input(sensor, 3, 0, 0.5f, 850.0f, -200.0f)}; }
    // The thirteen commands of a complete calibration. Each sensor is set before its own 33, and
    // both readings are taken before the first of them is stored in blocks 26 to 29. The input
    // then returns to Pt100, and only after that does the closing block 255 go out.
    static std::vector<CommandBytes> Run(float current, float voltage) {
        return {{202, tvx::plugin::testing::Block202(14)},
                {201, Block(14, current)},
                {144, {}},
                SetTo(st::kPt100),
                {33, {8, 7, 8, 7}},
                SetTo(st::kPt1000),
                {33, {8, 7, 8, 7}},
                {201, Block(26, 100.1f)},
                {201, Block(27, 0.51f, voltage)},
                {201, Block(28, 1001.0f)},
                {201, Block(29, 5.1f, voltage)},
                SetTo(st::kPt100),
                {201, Block(255)}};
    }
    void Answer(int answer, const std::string& text) { ui::test::ExpectMessageBox(answer, text); }
    std::vector<std::chrono::milliseconds> waits;
};

TEST_F(FactoryTrimTest, ShowingSendsNothingAndTheTypeSetsTheResistor) {
    Open(&FactoryTrimTest::Readings);
    Show();
    // This page reads nothing when it opens; its fields hold fixed starting values until the user
    // acts.
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_EQ(Selection(F::kType), 0);
    EXPECT_EQ(Shown(F::kResistance), "150");
    EXPECT_EQ(Shown(F::kResistanceUnit), "Ω");
    EXPECT_EQ(Shown(F::kVoltage), "51.2");
    EXPECT_FALSE(Enabled(F::kVoltage));
    // Type 1 changes the resistor from 150 to 250 and opens the voltage field, which keeps its
    // 51.2.
    ASSERT_TRUE(ui::test::Select(Page().Item(F::kType), 1));
    EXPECT_EQ(Shown(F::kResistance), "250");
    EXPECT_TRUE(Enabled(F::kVoltage));
    EXPECT_EQ(Shown(F::kVoltage), "51.2");
    EXPECT_EQ(Page().Item(F::kResistance).GetCursor().id, 19071);
}

TEST_F(FactoryTrimTest, ACalibrationReadsBothSettingsAndStoresThemWithTheTrueValues) {
    ShowFresh(&FactoryTrimTest::Readings);
    Answer(ui::kIdYes, F::kQuestionText);
    Click(F::kWriteButton);
    // Type 0 works from a current of 0.2 and gets the voltage from it: 0.2 times 150 is 30.
    EXPECT_EQ(SentNow(), Run(0.2f, 30.0f));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{13}));
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000),
                                                              std::chrono::milliseconds(2000)}));
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u) << "success shows nothing";
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "提示");
    EXPECT_EQ(st::StoredInputConfig(Instrument().State()).sensorCode, st::kPt100);

    // Type 1: the current from the voltage.
    ShowFresh(&FactoryTrimTest::Readings);
    ASSERT_TRUE(ui::test::Select(Page().Item(F::kType), 1));
    Answer(ui::kIdYes, F::kQuestionText);
    Click(F::kWriteButton);
    const std::vector<CommandBytes> sent = SentNow();
    ASSERT_GE(sent.size(), 2u);
    // Type 1 goes the other way: 51.2 divided by 250 is 0.2048. The division is done in double and
    // narrowed afterwards, since a division in float could differ in the last bit and fail the
    // byte comparison. This command is checked first to give a clear message when only the current
    // is wrong.
    EXPECT_EQ(sent[1], (CommandBytes{201, Block(14, static_cast<float>(51.2 / 250.0))}));
    EXPECT_EQ(sent, Run(static_cast<float>(51.2 / 250.0), 51.2f));
}

TEST_F(FactoryTrimTest, RefusalsAndNoSendNothing) {
    const struct {
        const char* what;
        const char* resistance;
        int answer;   // the question's answer, 0: no question
        const char* box;
    } cases[] = {
        {"R 0", "0", 0, F::kNoValueText},
        {"R -5", "-5", 0, F::kNoValueText},
        {"R abc", "abc", 0, F::kNoValueText},
        {"R empty", "", 0, F::kNoValueText},
        {"No", "150", ui::kIdNo, F::kQuestionText},
        {"Escape", "150", ui::kIdCancel, F::kQuestionText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowFresh(&FactoryTrimTest::Readings);
        // Also empties the list of shown boxes, without which the check for exactly one box would
        // fail from the second row on.
        ui::test::ClearScripts();
        Apply({F::kResistance, c.resistance});
        // Rows with answer 0 expect an error box in place of the question, and such a box can only
        // be closed with OK.
        Answer(c.answer == 0 ? ui::kIdOk : c.answer, c.box);
        Click(F::kWriteButton);
        EXPECT_TRUE(SentNow().empty());
        ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
        if (c.answer == 0) { EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误"); }
    }
    ShowFresh(&FactoryTrimTest::Readings);
    ui::test::ClearScripts();
    // Takes the choice away, a state the list does not start in, to reach the check for a missing
    // type. That check also comes before the question.
    Page().GetCombo(F::kType).SetCurSel(-1);
    Answer(ui::kIdOk, F::kNoTypeText);
    Click(F::kWriteButton);
    EXPECT_TRUE(SentNow().empty());
}

TEST_F(FactoryTrimTest, AFailureLeavesTheInputAtPt100BeforeItsBoxAndWritesNoClosingBlock) {
    ShowFresh(&FactoryTrimTest::Readings);
    // The 2 makes the second 145 fail, the one that sets Pt1000, so the first sensor has already
    // been set and read.
    Instrument().Model().refusals.refuse(145, tvx::sim::rc::kInvalidSelection, 2);
    Answer(ui::kIdYes, F::kQuestionText);
    Answer(ui::kIdOk, F::kFailedText);
    Click(F::kWriteButton);
    std::vector<CommandBytes> expected = Run(0.2f, 30.0f);
    // Keeps the commands up to and including the refused 145. The one added after them sets Pt100
    // again, and none of the 201 blocks with results follows.
    expected.resize(6);
    expected.push_back(SetTo(st::kPt100));
    EXPECT_EQ(SentNow(), expected);
    ASSERT_EQ(ui::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(ui::test::MessageBoxes()[1].caption, "错误");

    // A refused block 14: the box, no 145 at all.
    ShowFresh(&FactoryTrimTest::Readings);
    ui::test::ClearScripts();
    // The very first command fails here, before the input was touched, so there is nothing to set
    // back and no 145 is sent.
    Refuse(202);
    Answer(ui::kIdYes, F::kQuestionText);
    Answer(ui::kIdOk, F::kFailedText);
    Click(F::kWriteButton);
    EXPECT_EQ(SentNow(), (std::vector<CommandBytes>{{202, tvx::plugin::testing::Block202(14)}}));
}

TEST_F(FactoryTrimTest, TheReadBackShowsTheFiveBlocksOrKeepsTheFieldsOnAFailure) {
    ShowFresh(&FactoryTrimTest::Readings);
    Answer(ui::kIdYes, F::kQuestionText);
    Click(F::kWriteButton);
    Instrument().ClearRecords();
    Click(F::kReadButton);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 202, 202, 202}));
    EXPECT_EQ(Shown(F::kCurrentField), "0.200000");
    // The texts are floats printed with six decimals, so 100.1, which a float cannot hold exactly,
    // reads 100.099998. Each two entries are one block: the reading first, then the voltage, or 0
    // for a block stored without one.
    const char* pairs[] = {"100.099998", "0.000000", "0.510000", "30.000000",
                           "1001.000000", "0.000000", "5.100000", "30.000000"};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(Shown(F::kPairFields[i]), pairs[i]) << i;

    Instrument().ClearRecords();
    // The count starts with this call and not with the 202 commands sent before it, so two blocks
    // are read and the third is refused.
    Instrument().Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 3);
    ui::test::ClearScripts();
    Answer(ui::kIdOk, F::kReadFailedText);
    // A marker no read could produce. It is still there afterwards although two blocks had come
    // in, so the fields are filled only once all five are read.
    Page().Item(F::kPairFields[0]).SetText("kept");
    Click(F::kReadButton);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 202}));
    EXPECT_EQ(Shown(F::kPairFields[0]), "kept");
}

}  // namespace
}  // namespace jorvale::testing
