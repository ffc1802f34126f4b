// Page 9.1 in-process against the simulated instrument: the read and the
// fill, the controls' states, the zero and full readings, the four write
// groups with their checks, the adaptive start and a plug-in's variant.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/units.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/gtest.h"

namespace tvx::pages {
namespace sensor_config_page_test {
namespace {

namespace fs = std::filesystem;
namespace simp = sim::pressure;
using plugin::testing::PageSetup;
using sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;
using P = CSensorConfigDlg;

using ::tvx::plugin::testing::G0;
using ::tvx::plugin::testing::G1;

// Takes the first list by value, so calls can be nested to build a request from left to right
// without changing either argument.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Uses the simulator's own wire writer, so the expected bytes in these tests have the form the
// instrument uses for a float.
Bytes Float(float v) {
    Bytes out;
    sim::wire::PutFloat(out, v);
    return out;
}
// A read request names its block in the third byte, after the two guard bytes; the two bytes
// behind it stay zero.
Bytes Read202(std::uint8_t block) { return {G0(), G1(), block, 0, 0}; }
// The body is guard, block, two parameters and a zero, then three pairs of a zero byte and a
// float, the last float being 0. With only a block number everything after it is zero, which is
// the form the tests expect for the closing block 254.
Bytes Write201(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0, float v1 = 0, float v2 = 0) {
    return Cat(Cat(Cat(Bytes{G0(), G1(), block, p1, p2, 0}, Float(v1)), Cat({0}, Float(v2))), Cat({0}, Float(0)));
}
// Command 142: guard, marker and bytes 1 to 5, their XOR, upper, lower.
Bytes Adc142(Bytes bytes1to5, float upper, float lower) {
    // The check covers the marker byte and the five given bytes, but not the two guard bytes in
    // front. For 5B 40 0C 00 04 the five bytes XOR to 0x13, so the check is G0() ^ 0x13. Bytes 1
    // to 5 must be given as they go out, since the check is taken from them.
    Bytes pattern = Cat({G0()}, bytes1to5);
    std::uint8_t check = 0;
    for (std::uint8_t b : pattern) check ^= b;
    return Cat(Cat(Cat({G0(), G1()}, pattern), {check}), Cat(Float(upper), Float(lower)));
}

// Puts a block straight into the simulated instrument, so no command is recorded for it. unit1
// comes last in the parameters but belongs to the first pair, beside v1; the second pair's unit is
// 0.
void StoreBlock(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0, float v2 = 0,
                std::uint8_t unit1 = 0) {
    simp::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {unit1, v1};
    b.pairs[1] = {0, v2};
    simp::StoreCalBlock(s, b);
}
// The excitation code block 14 reads back.
void Excitation(InstrumentState& s, std::uint8_t code) { StoreBlock(s, 14, 0, 0, 0, 0, code); }
// The lowest bit of byte5 decides which reference the page shows. The seventh pattern byte, where
// a 142 request has its check, is left at 0.
void Window(InstrumentState& s, std::uint8_t byte5, float upper, float lower) {
    simp::SensorConfig c;
    c.pattern = {G0(), 0x5B, 0x40, 0x0C, 0x00, byte5, 0};
    c.upper = upper;
    c.lower = lower;
    simp::SetSensorConfig(s, c);
}
// Device variable 4 reads these raw counts.
void RawCounts(InstrumentState& s, float counts) {
    simp::SetSensorSignal(s, {.reading = sim::SignalSource::Reading::Counts});
    // Overwrites just the entry whose code matches. If the instrument listed no such variable,
    // nothing would be set and no error raised.
    for (sim::DeviceVariable& v : s.transmitterVariables)
        if (v.code == simp::kDeviceVariable4) v.value = counts;
}

// Fixture of the page 9.1 tests. Options and language are constructor parameters so that the
// plug-in variant and the screenshot suite can reuse its helpers with another page set-up; the
// helpers address controls by id on whichever page Open made last.
class SensorPageTest : public plugin::testing::PageHarness {
public:
    explicit SensorPageTest(plugin::PageOptions options = {}, int languageId = 0)
        : PageHarness(PageSetup{{9, 1, P::kDialogId, "CSensorConfigDlg", &plugin::MakePage<P>,
                                 plugin::HideRule::WhenVisible, std::move(options)},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                "kestrin",
                                languageId}) {
        NameSection("IDD_DIALOG9_1_001");
    }
    // Gives access to the handlers and getters of the page class itself. A page of another type
    // would make the reference cast throw instead of giving a bad pointer.
    P& Sensor() { return dynamic_cast<P&>(Page()); }
    ui::Button Box(int id) { return Page().GetButton(id); }
    ui::ComboBox Combo(int id) { return Page().GetCombo(id); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    // The cases below compare this with an empty text where no item is meant to be selected.
    std::string Selected(int id) { return Combo(id).GetItemText(Combo(id).GetCurSel()); }
    // The ASSERT leaves just this helper, not the calling test. After a failed click the test is
    // marked failed but runs on, so later mismatches may merely follow from the first one.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    void Choose(int id, int index) { ASSERT_TRUE(ui::test::Select(Page().Item(id), index)) << id; }
    void Type(int id, const std::string& text) { Page().SetItemText(id, text); }
    // Shows the page on a fresh instrument and forgets the read.
    void ShowFresh(const std::function<void(InstrumentState&)>& instrument = {}) {
        Open(instrument);
        Show();
        // Without this, a later Sent() would begin with the five commands of the show: 14, 141,
        // 128 and 202 twice.
        Instrument().ClearRecords();
    }
    // Pairs commands and request bodies by position, so it relies on the instrument recording one
    // body for each command in the same order.
    std::vector<std::pair<int, Bytes>> Sent() {
        std::vector<std::pair<int, Bytes>> out;
        const auto commands = Instrument().Commands();
        const auto requests = Instrument().Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // Presses "写入" with the "数据不合理" box scripted; true when it showed.
    bool WriteRefused() {
        // The log of boxes keeps earlier ones, so the result is judged by its growth. Exactly one
        // more box, with the expected text, counts as refused; a second box or another text gives
        // false.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, P::kUnreasonableText);
        Click(P::kWriteButton);
        const auto boxes = ui::test::MessageBoxes();
        return boxes.size() == before + 1 && boxes.back().text == P::kUnreasonableText;
    }
    // The plug-in's read-failure box, answered; counts the boxes shown.
    void AnswerFailureBox() {
        // Scripts the answer for one box. A test that expects a box at the show and another at the
        // write calls this twice, each time before the action that raises the box.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
            ++failureBoxes;
            ui::test::Click(box, controls::kMessageBoxMiddleId);   // its only button
        });
    }
    // Runs on through a whole test. Tests that go through several rounds and compare it with a
    // fixed number set it back to 0 themselves.
    int failureBoxes = 0;
};

// ---- Read and fill ----

TEST_F(SensorPageTest, TheReadIsFiveCommandsWithTheTwoBlocks) {
    // Open and Show are called directly because ShowFresh would clear the very records this test
    // looks at.
    Open();
    Show();
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{5}));
    const std::vector<std::pair<int, Bytes>> expected{
        {14, {}}, {141, {}}, {128, {}}, {202, Read202(0)}, {202, Read202(14)}};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(SensorPageTest, AFailedReadStopsWithOneBoxAndShowsOnlyWhatItRead) {
    // Code 0x26 would select type 1 and maker 1 if it arrived, so the empty controls below prove
    // that the page did not use it. Command 128 is the third of the five reads, which is why
    // neither 202 goes out.
    Open([](InstrumentState& s) { simp::SetModuleData(s, 3, 0x26); });
    Instrument().Model().refusals.refuse(128, sim::rc::kBusy);
    AnswerFailureBox();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{14, 141, 128}));
    EXPECT_EQ(failureBoxes, 1);
    // The code byte did not arrive: no type, no maker; the limits did.
    for (int id : P::kTypeRadios) EXPECT_EQ(Box(id).GetCheck(), 0) << id;
    EXPECT_EQ(Combo(P::kMaker).GetCurSel(), -1);
    EXPECT_EQ(Page().GetItemText(P::kUpperLimit), "250.000");
    // Nor did the excitation block.
    EXPECT_EQ(Page().GetItemText(P::kManualCurrent), "");
    EXPECT_EQ(Combo(P::kCurrentList).GetCurSel(), -1);
}

// A read of the show gets no answer (after a good show first where
// `shownBefore`); then the user edits and presses "写入". A group that would
// carry a value the read did not bring sends nothing and the read-failure
// box tells why; what the read brought goes out as before.
TEST_F(SensorPageTest, AfterAFailedReadNoGroupCarriesAValueItDidNotRead) {
    // act runs once the instrument answers again. sent has two uses: it is the expected traffic,
    // and when empty it also tells the loop to script a second failure box for the write.
    struct Case {
        std::string what;
        std::set<int> silent;
        bool shownBefore;
        std::function<void(SensorPageTest&)> act;
        std::vector<std::pair<int, Bytes>> sent;   // empty: refused with the box
    };
    // Only 300 comes from the user. Module 3, code 0x25 and the lower limit -250 are what the good
    // reads brought, and 12 is the HART unit code of kPa.
    const Bytes range300 = Cat(Cat({G0(), G1(), 3, 0x25, 12}, Float(300)), Float(-250));
    const Case cases[] = {
        {"14 silent: the lower limit was not read", {14}, false,
         [](SensorPageTest& t) { t.Type(P::kUpperLimit, "300"); }, {}},
        {"14 silent after a good show", {14}, true, [](SensorPageTest& t) { t.Type(P::kUpperLimit, "300"); }, {}},
        {"141 silent: module and code byte not read", {141}, true,
         [](SensorPageTest& t) { t.Type(P::kUpperLimit, "300"); }, {}},
        {"128 silent: both limits typed, the module byte not read", {128}, false,
         [](SensorPageTest& t) {
             t.Type(P::kUpperLimit, "300");
             t.Type(P::kLowerLimit, "-250");
         },
         {}},
        {"128 silent: a type chosen, the module byte not read", {128}, true,
         [](SensorPageTest& t) { t.Click(P::kTypeRadios[2]); }, {}},
        {"202 silent: the range as read goes out", {202}, false,
         [](SensorPageTest& t) { t.Type(P::kUpperLimit, "300"); }, {{132, range300}, {14, {}}}},
        {"202 silent: the unread current is not written", {202}, true,
         [](SensorPageTest& t) { t.Type(P::kUpperLimit, "300"); }, {{132, range300}, {14, {}}}},
        {"202 silent: a current typed over the unread one", {202}, false,
         [](SensorPageTest& t) { t.Type(P::kManualCurrent, "0.000"); }, {}},
        {"202 silent after a good show: a current typed over the unread one", {202}, true,
         [](SensorPageTest& t) { t.Type(P::kManualCurrent, "0.000"); }, {}},
        {"141 silent: a current typed for an unread drive", {141}, true,
         [](SensorPageTest& t) { t.Type(P::kManualCurrent, "1.0"); }, {}},
        {"14 silent: nothing typed, the page shows what it did not read", {14}, false, [](SensorPageTest&) {}, {}},
    };
    for (const Case& c : cases) {
        Open();
        if (c.shownBefore) Show();
        Instrument().SetSilent(c.silent);
        failureBoxes = 0;
        AnswerFailureBox();
        Show();
        EXPECT_EQ(failureBoxes, 1) << c.what << ": the show's box";
        // The instrument answers again before the write. A command missing from the records is
        // therefore held back by the page and not lost to the silence.
        Instrument().SetSilent({});
        Instrument().ClearRecords();
        c.act(*this);
        // The box at the show accounts for one count in each case; a refused write adds the
        // second. A case that sends its range must end at 1.
        if (c.sent.empty()) AnswerFailureBox();
        Click(P::kWriteButton);
        EXPECT_EQ(Sent(), c.sent) << c.what;
        EXPECT_EQ(failureBoxes, c.sent.empty() ? 2 : 1) << c.what << ": the write's box";
        // Drops answers a failed case may have left unused, so they cannot reply to a box of the
        // next case.
        ui::test::ClearScripts();
    }
}

// One code step is about 0.0208 mA: 48 steps show as 0.997 and 96 as 1.995. Code 254 means off and
// leaves the field empty. 0.997 and 1.995 are not entries of the list, so no list item is selected
// for them.
TEST_F(SensorPageTest, TheExcitationCodeShowsAsCurrentOrOff) {
    struct Case {
        std::uint8_t code;
        std::string manual;
        std::string listed;
    };
    const Case cases[] = {{254, "", "OFF"}, {48, "0.997", ""}, {96, "1.995", ""}};
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) { Excitation(s, c.code); });
        Show();
        EXPECT_EQ(Shown(P::kManualCurrent), c.manual) << int{c.code};
        EXPECT_EQ(Selected(P::kCurrentList), c.listed) << int{c.code};
        EXPECT_EQ(Combo(P::kCurrentList).GetCount(), 11);
    }
}

// Only the lowest bit of byte 5 matters here: 4 and 0 give 2500mV with the current drive, 5 and 1
// give VDD with the voltage drive. Bit 2 differs between the cases to show that it has no part in
// the choice.
TEST_F(SensorPageTest, TheReferenceBitOfByteFiveChoosesTheDrive) {
    struct Case {
        std::uint8_t byte5;
        std::string reference;
        bool voltage;
    };
    const Case cases[] = {{4, "2500mV", false}, {5, "VDD", true}, {0, "2500mV", false}, {1, "VDD", true}};
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) { Window(s, c.byte5, 25.0f, -25.0f); });
        Show();
        EXPECT_EQ(Selected(P::kReference), c.reference) << int{c.byte5};
        EXPECT_EQ(Box(P::kConstantVoltage).GetCheck(), c.voltage ? 1 : 0);
        EXPECT_EQ(Box(P::kConstantCurrent).GetCheck(), c.voltage ? 0 : 1);
        EXPECT_EQ(Enabled(P::kConstantVoltage), c.voltage);
        EXPECT_EQ(Enabled(P::kConstantCurrent), !c.voltage);
        EXPECT_EQ(Enabled(P::kCurrentList), !c.voltage);
        EXPECT_EQ(Enabled(P::kManualCurrent), !c.voltage);
        EXPECT_EQ(Enabled(P::kVoltageField), c.voltage);
        // A window mode can be chosen only under the current drive, and a read leaves none of the
        // boxes set.
        for (int box : P::kModeBoxes) {
            EXPECT_EQ(Enabled(box), !c.voltage) << box;
            EXPECT_EQ(Box(box).GetCheck(), 0) << box;
        }
        // These controls belong to one of the modes. With no mode chosen they stay disabled under
        // both drives.
        for (int id : {P::kPolarity, P::kAdcRange, P::kSetUpper, P::kSetLower, P::kZero, P::kFull, P::kStartAdaptive,
                       P::kReadZero, P::kReadFull})
            EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_EQ(Shown(P::kWindowUpper), "25.000");
        EXPECT_EQ(Shown(P::kWindowLower), "-25.000");
        EXPECT_EQ(Shown(P::kVoltageField), "4500 mV");
    }
}

TEST_F(SensorPageTest, TheCodeByteSetsTypeMakerAndRange) {
    struct Case {
        std::uint8_t code;
        int type;           // the set radio, 1..4
        int makers;         // items of the maker list
        int maker;          // its selection
        int range;          // the range list's selection
        bool listsEnabled;
    };
    // The high half of the byte gives type and maker, the low half the range. For type 1 the list
    // index is the low half less 2 in these cases: 0x26 gives 4 and 0x0A gives 8. For type 2 it is
    // the low half itself: 0x7F gives 15. 0x45 and 0x8A have a maker but no matching range, so the
    // selection is -1. Types 3 and 4 have no makers, and both lists are empty of a selection and
    // disabled.
    const Case cases[] = {
        {0x26, 1, 4, 1, 4, true},  {0x0A, 1, 4, 3, 8, true},    {0xB0, 3, 0, -1, -1, false},
        {0x45, 1, 4, 1, -1, true}, {0x8A, 2, 3, 2, -1, true},   {0x7F, 2, 3, 1, 15, true},
        {0x60, 2, 3, 0, 0, true},  {0xD3, 4, 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) { simp::SetModuleData(s, 3, c.code); });
        Show();
        for (int t = 1; t <= 4; ++t)
            EXPECT_EQ(Box(P::kTypeRadios[static_cast<std::size_t>(t - 1)]).GetCheck(), t == c.type ? 1 : 0)
                << std::hex << int{c.code} << " radio " << t;
        EXPECT_EQ(Combo(P::kMaker).GetCount(), c.makers) << std::hex << int{c.code};
        EXPECT_EQ(Combo(P::kMaker).GetCurSel(), c.maker) << std::hex << int{c.code};
        EXPECT_EQ(Combo(P::kRange).GetCurSel(), c.range) << std::hex << int{c.code};
        EXPECT_EQ(Enabled(P::kMaker), c.listsEnabled) << std::hex << int{c.code};
        EXPECT_EQ(Enabled(P::kRange), c.listsEnabled) << std::hex << int{c.code};
    }
}

TEST_F(SensorPageTest, TheLimitsAndUnitOfTheLastRead) {
    Open([](InstrumentState& s) {
        s.sensorUpperLimit = 100.0f;
        // At three decimals this rounds to zero, where plain formatting would keep the minus sign.
        s.sensorLowerLimit = -0.0001f;
    });
    Show();
    EXPECT_EQ(Shown(P::kUnit), "kPa");
    EXPECT_EQ(Shown(P::kUpperLimit), "100.000");
    EXPECT_EQ(Shown(P::kLowerLimit), "0.000");   // not "-0.000"
    // The maker lists are the language file's texts.
    EXPECT_EQ(Combo(P::kMaker).Items(), (std::vector<std::string>{"东岭/西川", "维恒", "赛拓", "其余"}));
}

TEST_F(SensorPageTest, WriteProtectionLeavesOnlyTheReferenceAndReading) {
    // The page takes the protection the record holds (command 15, read by
    // the other pages).
    Open([](InstrumentState& s) { s.writeProtect = 1; });
    ASSERT_EQ(hart::RunHartCommand(15), 1);
    Show();
    for (int id : {P::kTypeRadios[0], P::kTypeRadios[1], P::kTypeRadios[2], P::kTypeRadios[3], P::kConstantCurrent,
                   P::kMaker, P::kRange, P::kCurrentList, P::kUpperLimit, P::kLowerLimit, P::kManualCurrent,
                   P::kSelectMode, P::kSetMode, P::kAdaptiveMode, P::kWriteButton})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(P::kReference));
    EXPECT_TRUE(Enabled(P::kReadButton));
    // Writable again: a read enables them.
    Instrument().State().writeProtect = 0;
    // Changing the instrument's state is not enough. Command 15 has to bring the new protection
    // into the record, and the read button then makes the page apply it.
    ASSERT_EQ(hart::RunHartCommand(15), 1);
    Click(P::kReadButton);
    for (int id : {P::kTypeRadios[0], P::kTypeRadios[3], P::kUpperLimit, P::kLowerLimit, P::kWriteButton})
        EXPECT_TRUE(Enabled(id)) << id;
}

// ---- The controls ----

TEST_F(SensorPageTest, ChoosingMakerAndRangeShowsTheTableLimits) {
    ShowFresh();
    Click(P::kTypeRadios[1]);   // 扩散硅
    EXPECT_EQ(Box(P::kTypeRadios[0]).GetCheck(), 0);
    EXPECT_EQ(Combo(P::kMaker).Items(), (std::vector<std::string>{"Halwin/Meris", "麦柯", "其余"}));
    Choose(P::kMaker, 0);
    EXPECT_EQ(Combo(P::kRange).GetCount(), 15);
    EXPECT_EQ(Shown(P::kUnit), "psi");
    // The maker alone settles the unit, but the limits stay at zero until a range is chosen.
    EXPECT_EQ(Shown(P::kUpperLimit), "0.000");
    Choose(P::kRange, 0);
    EXPECT_EQ(Shown(P::kLowerLimit), "-0.100");
    EXPECT_EQ(Shown(P::kUpperLimit), "1.000");
    EXPECT_EQ(Sensor().SensorCodeByte(), 0x60);
    Click(P::kTypeRadios[0]);   // 金属电容, 维恒, 6E
    Choose(P::kMaker, 1);
    // The unit text differs in case before and after the range is chosen: the maker shows KPa, the
    // range's own entry kPa. The comparison is exact, so both spellings matter.
    EXPECT_EQ(Shown(P::kUnit), "KPa");
    Choose(P::kRange, 4);
    EXPECT_EQ(Shown(P::kUnit), "kPa");
    EXPECT_EQ(Shown(P::kLowerLimit), "-700.000");
    EXPECT_EQ(Shown(P::kUpperLimit), "700.000");
    // Type 1, maker 1 and range 4 give the same byte that the read test splits into these three
    // choices, so encoding and decoding must be changed together.
    EXPECT_EQ(Sensor().SensorCodeByte(), 0x26);
    Click(P::kTypeRadios[2]);   // 陶瓷电容
    EXPECT_FALSE(Enabled(P::kMaker));
    // The ceramic type has no maker or range, so the type alone fixes the whole byte.
    EXPECT_EQ(Sensor().SensorCodeByte(), 0xB0);
}

TEST_F(SensorPageTest, TheCurrentListFillsTheManualField) {
    ShowFresh([](InstrumentState& s) { Excitation(s, 48); });
    // Entry 5 is 1.0 mA and entry 0 is OFF. OFF empties the manual field and locks it, and an
    // empty field is what the write turns into code 254.
    Choose(P::kCurrentList, 5);
    EXPECT_EQ(Shown(P::kManualCurrent), "1.0");
    EXPECT_TRUE(Enabled(P::kManualCurrent));
    Choose(P::kCurrentList, 0);
    EXPECT_EQ(Shown(P::kManualCurrent), "");
    EXPECT_FALSE(Enabled(P::kManualCurrent));
}

TEST_F(SensorPageTest, TheModeBoxesActAsOneChoice) {
    ShowFresh();
    Click(P::kSelectMode);
    EXPECT_TRUE(Enabled(P::kPolarity));
    EXPECT_TRUE(Enabled(P::kAdcRange));
    Choose(P::kPolarity, 1);
    // The range list is filled anew for each polarity, with 13 or 14 entries, so an index has a
    // meaning only together with the polarity chosen before it.
    EXPECT_EQ(Combo(P::kAdcRange).GetCount(), 13);
    Choose(P::kPolarity, 0);
    EXPECT_EQ(Combo(P::kAdcRange).GetCount(), 14);
    Click(P::kSetMode);
    EXPECT_EQ(Box(P::kSelectMode).GetCheck(), 0);
    EXPECT_FALSE(Enabled(P::kPolarity));
    EXPECT_TRUE(Enabled(P::kSetUpper));
    EXPECT_TRUE(Enabled(P::kSetLower));
    // Typed only so that the switch to the adaptive mode has something to clear.
    Type(P::kSetUpper, "10");
    Click(P::kAdaptiveMode);
    EXPECT_EQ(Box(P::kSetMode).GetCheck(), 0);
    EXPECT_EQ(Shown(P::kSetUpper), "");
    EXPECT_FALSE(Enabled(P::kSetUpper));
    EXPECT_TRUE(Enabled(P::kStartAdaptive));
    // Choosing the adaptive mode is not enough to take readings; the two reading buttons open
    // after its start button is pressed.
    EXPECT_FALSE(Enabled(P::kReadZero));
    Click(P::kAdaptiveMode);   // cleared again
    EXPECT_FALSE(Enabled(P::kStartAdaptive));
}

TEST_F(SensorPageTest, TheReferenceQuestionOnlyChangesTheDriveOnYes) {
    ShowFresh([](InstrumentState& s) { Excitation(s, 48); });
    ui::test::ExpectMessageBox(ui::kIdNo, "4500mV恒压驱动");
    Choose(P::kReference, 1);
    EXPECT_EQ(Combo(P::kReference).GetCurSel(), 0);   // put back
    EXPECT_EQ(Box(P::kConstantCurrent).GetCheck(), 1);
    EXPECT_EQ(Shown(P::kManualCurrent), "0.997");
    ui::test::ExpectMessageBox(ui::kIdYes, "4500mV恒压驱动");
    Choose(P::kReference, 1);
    EXPECT_EQ(Combo(P::kReference).GetCurSel(), 1);
    EXPECT_EQ(Box(P::kConstantVoltage).GetCheck(), 1);
    EXPECT_EQ(Box(P::kConstantCurrent).GetCheck(), 0);
    EXPECT_EQ(Shown(P::kManualCurrent), "");
    EXPECT_FALSE(Enabled(P::kCurrentList));
    EXPECT_FALSE(Enabled(P::kSelectMode));
    ui::test::ExpectMessageBox(ui::kIdNo, "恒流驱动");
    Choose(P::kReference, 0);
    // Refusing the second question returns to VDD, the last choice the user accepted, and not to
    // the 2500mV the instrument still holds.
    EXPECT_EQ(Combo(P::kReference).GetCurSel(), 1);   // the accepted one
    EXPECT_TRUE(Instrument().Commands().empty());    // only "写入" writes
}

TEST_F(SensorPageTest, ZeroAndFullReadTheRawSignalInMillivolts) {
    struct Case {
        float counts;
        bool zero;
        std::string shown;
    };
    // The scale starts at -1250 mV and rises by about 0.0095382 mV a count: 131072 counts add
    // 1250.191 and give 0.191. Full scale comes to 1250.344, slightly above 1250.
    const Case cases[] = {
        {131072, true, "0.191"},
        {0, true, "-1250.000"},
        {262140, false, "1250.344"},   // single precision
    };
    for (const Case& c : cases) {
        ShowFresh([&](InstrumentState& s) { RawCounts(s, c.counts); });
        // The handlers are called directly because their buttons are disabled until the adaptive
        // mode has been started.
        if (c.zero) Sensor().OnReadZero();
        else Sensor().OnReadFull();
        EXPECT_EQ(Shown(c.zero ? P::kZero : P::kFull), c.shown) << c.counts;
        // Command 33 asks for four device variables at once. The raw counts are variable 4, so its
        // code stands first.
        EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{33, {4, 0, 1, 2}}}));
        EXPECT_TRUE(Instrument().ProgressSteps().empty());
    }
    // A failed reading leaves the field and shows the box.
    Instrument().Model().refusals.refuse(33, sim::rc::kBusy);
    AnswerFailureBox();
    Sensor().OnReadFull();
    // The last case above was a full reading, and the page has not been reopened since, so its
    // value must still stand.
    EXPECT_EQ(Shown(P::kFull), "1250.344");
    EXPECT_EQ(failureBoxes, 1);
}

// ---- Writes ----

TEST_F(SensorPageTest, NothingChangedSendsNothingAndRefills) {
    ShowFresh();
    Type(P::kZero, "12");   // not a setting
    Click(P::kWriteButton);
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
    EXPECT_EQ(Shown(P::kZero), "");   // refilled
}

// Declared ahead because WriteCase holds a function taking the fixture, while the fixture's Run
// takes WriteCase.
class SensorWriteTest;
// One write on a fresh page: what the user does, then what goes out.
struct WriteCase {
    // An empty instrument function leaves the simulator in its default state. For a refused case
    // Run does not compare sent but requires that no command went out at all.
    std::string what;
    std::function<void(InstrumentState&)> instrument;
    std::function<void(SensorWriteTest&)> act;
    std::vector<std::pair<int, Bytes>> sent;   // empty with `refused`
    bool refused = false;
};

class SensorWriteTest : public SensorPageTest {
public:
    // Each case gets a newly opened page, so no edit or instrument state carries over to the next.
    // The name in what is attached to each check, since the cases share one test.
    void Run(std::span<const WriteCase> cases) {
        for (const WriteCase& c : cases) {
            ShowFresh(c.instrument);
            c.act(*this);
            // Needed although ShowFresh has cleared already: starting the adaptive mode inside act
            // sends a 142 of its own, which must not count as part of the write.
            Instrument().ClearRecords();
            if (c.refused) {
                EXPECT_TRUE(WriteRefused()) << c.what;
                EXPECT_TRUE(Instrument().Commands().empty()) << c.what;
            } else {
                Click(P::kWriteButton);
                EXPECT_EQ(Sent(), c.sent) << c.what;
            }
        }
    }
    // The mode is chosen first because its two fields open only with it. The order here is lower,
    // upper; on the wire the upper limit goes first.
    void SetRange(const std::string& lower, const std::string& upper) {
        Click(P::kSetMode);
        Type(P::kSetLower, lower);
        Type(P::kSetUpper, upper);
    }
    // The readings are typed after the start, because the start refills the page and a refill
    // empties reading fields.
    void Adaptive(const std::string& zero, const std::string& full) {
        Click(P::kAdaptiveMode);
        Click(P::kStartAdaptive);
        Type(P::kZero, zero);
        Type(P::kFull, full);
    }
};

// Builds a sensor range for module 3 with its limits in kPa, whatever unit the page shows.
Bytes Range132(std::uint8_t code, float upper, float lower) {
    return Cat(Cat({G0(), G1(), 3, code, 12}, Float(upper)), Float(lower));
}

TEST_F(SensorWriteTest, TheAdcWindowOfEachMode) {
    // Set and adaptive windows grow by a tenth of their width on each side. For the readings 400
    // and 100 the width is 300, so 30 is added to each end and 70 to 430 goes out; the adaptive
    // mode puts the two readings in order itself. The preset range goes out exactly as chosen.
    // Byte 5 has its lowest bit clear throughout, as the 2500mV reference requires.
    const WriteCase cases[] = {
        // −50..550 after the widening; bit 1 of byte 1 already set in 0x5B.
        {"set 0..500", {}, [](SensorWriteTest& t) { t.SetRange("0", "500"); },
         {{142, Adc142({0x5B, 0x40, 0x32, 0x05, 0x04}, 550, -50)}}},
        {"set -1250..1250 is not widened", {},
         [](SensorWriteTest& t) { t.SetRange("-1250", "1250"); },
         {{142, Adc142({0x5B, 0x40, 0x0C, 0x00, 0x04}, 1250, -1250)}}},
        // 0x5D goes out as 0x5F: the check covers the byte as sent.
        {"set 0..100", {}, [](SensorWriteTest& t) { t.SetRange("0", "100"); },
         {{142, Adc142({0x5F, 0x60, 0x31, 0x05, 0x04}, 110, -10)}}},
        {"adaptive zero 400 full 100", {},
         [](SensorWriteTest& t) { t.Adaptive("400", "100"); },
         {{142, Adc142({0x5B, 0x40, 0x51, 0x08, 0x04}, 430, 70)}}},
        {"preset ±120", {},
         [](SensorWriteTest& t) {
             // The polarity must come before the range, since choosing it fills the range list.
             // Entry 8 of this polarity is ±120.
             t.Click(P::kSelectMode);
             t.Choose(P::kPolarity, 1);
             t.Choose(P::kAdcRange, 8);
         },
         {{142, Adc142({0x5F, 0x50, 0x3E, 0x00, 0x04}, 120, -120)}}},
    };
    Run(cases);
}

TEST_F(SensorWriteTest, WindowsThatCannotBeWrittenAreRefused) {
    // Limits typed in the wrong order are refused, while the adaptive mode accepts its readings
    // either way round. -1300 to 1250 fails because it spans 2550, and 10.0 to 10.5 because the
    // readings lie too close together.
    const WriteCase cases[] = {
        {"set 0..2600", {}, [](SensorWriteTest& t) { t.SetRange("0", "2600"); }, {}, true},
        {"set equal", {}, [](SensorWriteTest& t) { t.SetRange("100", "100"); }, {}, true},
        {"set lower above upper", {},
         [](SensorWriteTest& t) { t.SetRange("100", "50"); }, {}, true},
        {"set empty", {}, [](SensorWriteTest& t) { t.SetRange("", "50"); }, {}, true},
        {"set not a number", {}, [](SensorWriteTest& t) { t.SetRange("0", "5x"); }, {}, true},
        {"adaptive 10.0 and 10.5", {},
         [](SensorWriteTest& t) { t.Adaptive("10.0", "10.5"); }, {}, true},
        {"adaptive without the full reading", {},
         [](SensorWriteTest& t) { t.Adaptive("10.0", ""); }, {}, true},
        {"adaptive wider than 2500", {},
         [](SensorWriteTest& t) { t.Adaptive("-1300", "1250"); }, {}, true},
        {"preset: a polarity but no range", {},
         [](SensorWriteTest& t) {
             // A polarity fills the range list but selects nothing in it, so the preset is still
             // incomplete.
             t.Click(P::kSelectMode);
             t.Choose(P::kPolarity, 0);
         },
         {}, true},
        {"preset: nothing chosen", {}, [](SensorWriteTest& t) { t.Click(P::kSelectMode); }, {}, true},
    };
    Run(cases);
}

TEST_F(SensorWriteTest, TheSensorRangeAndItsChecks) {
    // A command 14 follows each accepted 132, which reads the limits back for display. An upper
    // limit of exactly 0 is replaced by 0.0002, yet a typed 0.0005 or -0.0005 is refused: zero has
    // its own rule, and other values that close to it are not accepted.
    const WriteCase cases[] = {
        {"upper 0 with lower -50 kPa", {},
         [](SensorWriteTest& t) {
             t.Type(P::kUpperLimit, "0");
             t.Type(P::kLowerLimit, "-50");
         },
         {{132, Range132(0x25, 0.0002f, -50)}, {14, {}}}},
        {"maker 维恒 and range 6E", {},
         [](SensorWriteTest& t) {
             t.Choose(P::kMaker, 1);
             t.Choose(P::kRange, 4);
         },
         {{132, Range132(0x26, 700, -700)}, {14, {}}}},
        {"ceramic: 0xB0 with the limits as shown", {}, [](SensorWriteTest& t) { t.Click(P::kTypeRadios[2]); },
         {{132, Range132(0xB0, 250, -250)}, {14, {}}}},
        // 10 psi is sent in kPa.
        {"psi limits", {},
         [](SensorWriteTest& t) {
             // The chosen range is -1 to 10 psi, HART unit code 6, and goes out as about -6.895 to
             // 68.95 kPa. The expected values are converted with the same function and then
             // narrowed to float, so that the bytes match exactly.
             t.Click(P::kTypeRadios[1]);
             t.Choose(P::kMaker, 0);
             t.Choose(P::kRange, 3);
         },
         {{132, Range132(0x63, static_cast<float>(hart::UnitToKpa(6, 10.0f)), static_cast<float>(hart::UnitToKpa(6, -1.0f)))},
          {14, {}}}},
        {"upper 0.0005 kPa", {}, [](SensorWriteTest& t) { t.Type(P::kUpperLimit, "0.0005"); }, {}, true},
        {"lower -0.0005 kPa", {}, [](SensorWriteTest& t) { t.Type(P::kLowerLimit, "-0.0005"); }, {}, true},
        {"equal limits", {},
         [](SensorWriteTest& t) {
             // -5 lies well away from zero, so this case fails for equality and not for the check
             // on tiny values.
             t.Type(P::kUpperLimit, "-5");
             t.Type(P::kLowerLimit, "-5");
         },
         {}, true},
        {"empty upper limit", {}, [](SensorWriteTest& t) { t.Type(P::kUpperLimit, ""); }, {}, true},
        {"upper limit not a number", {}, [](SensorWriteTest& t) { t.Type(P::kUpperLimit, "abc"); }, {}, true},
    };
    Run(cases);
}

TEST_F(SensorWriteTest, TheExcitationCurrentThroughBlockSixteen) {
    const auto withCode = [](InstrumentState& s) {
        Excitation(s, 48);
        // Block 0 has bit 0x20 set in its first parameter, so that the write has something to
        // clear, and a nonzero second parameter to show that it is kept.
        StoreBlock(s, 0, 0x3F, 0x05);
    };
    const std::uint8_t key = hart::ExcitationWriteKey();
    // Block 0 is read first and written back with just bit 0x20 cleared: 0x3F becomes 0x1F, and
    // 0x05 stays. Block 16 follows with the key and the code.
    const auto excitation = [&](std::uint8_t code) {
        return std::vector<std::pair<int, Bytes>>{
            {202, Read202(0)}, {201, Write201(0, 0x3F & 0xDF, 0x05)}, {201, Write201(16, key, code)}};
    };
    // Typing 1.0 over the shown 0.997 counts as a change and is sent, although both stand for code
    // 48. 2.0 mA divides to about 96.2 steps and gives 96; 5.3 mA would need about 255, beyond the
    // usable codes. A decimal comma is not read as a number.
    const WriteCase cases[] = {
        {"1.0 mA", withCode, [](SensorWriteTest& t) { t.Type(P::kManualCurrent, "1.0"); }, excitation(48)},
        {"2.0 mA from the list", withCode, [](SensorWriteTest& t) { t.Choose(P::kCurrentList, 10); }, excitation(96)},
        {"empty: off", withCode, [](SensorWriteTest& t) { t.Type(P::kManualCurrent, ""); }, excitation(254)},
        {"not a number", withCode, [](SensorWriteTest& t) { t.Type(P::kManualCurrent, "1,0"); }, {}, true},
        {"negative", withCode, [](SensorWriteTest& t) { t.Type(P::kManualCurrent, "-1"); }, {}, true},
        {"past the codes", withCode, [](SensorWriteTest& t) { t.Type(P::kManualCurrent, "5.3"); }, {}, true},
    };
    Run(cases);
}

TEST_F(SensorWriteTest, OnlyTheReferenceToVddAndBack) {
    const std::uint8_t key = hart::ExcitationWriteKey();
    // Bit 0x40 in block 0 is what makes block 8 follow the reference. Its first value is then
    // rescaled and the second, -1.0, must come back unchanged.
    const auto followsReference = [](InstrumentState& s) {
        Excitation(s, 48);
        StoreBlock(s, 0, 0x40, 0);
        StoreBlock(s, 8, 0, 0, 2.5f, -1.0f);
    };
    // The answer is scripted before the choice, because the question appears while the choice is
    // being made.
    const auto toVdd = [](SensorWriteTest& t) {
        ui::test::ExpectMessageBox(ui::kIdYes, "恒压驱动");
        t.Choose(P::kReference, 1);
    };
    // Towards VDD the excitation is switched off before the 142 changes the reference; on the way
    // back no block 16 is written. Block 0 then decides whether block 8 is read, rescaled and
    // closed with block 254. The two factors are reciprocals: 2.5 becomes about 4.096 going to
    // VDD, and multiplying by 0.61035 would return it to 2.5.
    const WriteCase cases[] = {
        {"to VDD with block 8 following", followsReference, toVdd,
         {{201, Write201(16, key, 254)},
          {142, Adc142({0x59, 0x40, 0x0C, 0x06, 0x01}, 4500, 0)},
          {202, Read202(0)},
          {202, Read202(8)},
          {201, Write201(8, 0, 0, static_cast<float>(2.5f * 1.6383958), -1.0f)},
          {201, Write201(254)}}},
        {"to VDD without", [](InstrumentState& s) { Excitation(s, 48); }, toVdd,
         {{201, Write201(16, key, 254)}, {142, Adc142({0x59, 0x40, 0x0C, 0x06, 0x01}, 4500, 0)}, {202, Read202(0)}}},
        {"back to 2500mV",
         [&](InstrumentState& s) {
             followsReference(s);
             // Starts the page on VDD with the 4500 to 0 window, since the question about the
             // current drive comes up only when the reference changes.
             Window(s, 0x01, 4500, 0);
         },
         [](SensorWriteTest& t) {
             ui::test::ExpectMessageBox(ui::kIdYes, "恒流驱动");
             t.Choose(P::kReference, 0);
         },
         {{142, Adc142({0x5B, 0x40, 0x0C, 0x00, 0x00}, 1250, -1250)},
          {202, Read202(0)},
          {202, Read202(8)},
          {201, Write201(8, 0, 0, static_cast<float>(2.5f * 0.6103531271259363), -1.0f)},
          {201, Write201(254)}}},
    };
    Run(cases);
}

TEST_F(SensorWriteTest, AfterTheWriteThePageShowsWhatTheInstrumentHolds) {
    ShowFresh([](InstrumentState& s) { Excitation(s, 48); });
    ui::test::ExpectMessageBox(ui::kIdYes, "恒压驱动");
    Choose(P::kReference, 1);
    Click(P::kWriteButton);
    EXPECT_EQ(Selected(P::kReference), "VDD");   // from the 142 echo
    EXPECT_EQ(Shown(P::kWindowUpper), "4500.000");
    EXPECT_EQ(Shown(P::kWindowLower), "0.000");
    // The write sequence contains no new read of block 14, so the page has to take over the 254 it
    // has just written itself.
    EXPECT_EQ(Sensor().ExcitationCodeShown(), 254);
    EXPECT_EQ(Shown(P::kManualCurrent), "");
    EXPECT_EQ(Selected(P::kCurrentList), "OFF");
}

TEST_F(SensorWriteTest, AFailedGroupStopsTheLaterOnesWithOneBox) {
    // The block-16 write refused: no sensor range, one box, a refill.
    ShowFresh([](InstrumentState& s) { Excitation(s, 48); });
    // The last argument picks the second 201. The first, which writes block 0 back, still
    // succeeds.
    Instrument().Model().refusals.refuse(201, sim::rc::kInvalidSelection, 2);
    AnswerFailureBox();
    Type(P::kManualCurrent, "1.0");
    Type(P::kUpperLimit, "200");
    Click(P::kWriteButton);
    // The new upper limit was typed too, but no 132 appears: the sensor range goes after the
    // excitation and is dropped once that group fails.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201}));
    EXPECT_EQ(failureBoxes, 1);
    // The refill after the failure replaces the typed 200 with the limit the instrument still has.
    EXPECT_EQ(Shown(P::kUpperLimit), "250.000");
}

TEST_F(SensorWriteTest, AFailedStateBlockReadWritesNoBlockThatDependsOnIt) {
    // Excitation group: block 0 not written back unread; the typed current
    // goes to block 16 all the same, then the group fails with one box.
    const std::uint8_t key = hart::ExcitationWriteKey();
    // The default block 0 would do here, because its read is refused before its content can
    // matter.
    ShowFresh([](InstrumentState& s) { Excitation(s, 48); });
    Instrument().Model().refusals.refuse(202, sim::rc::kBusy);
    AnswerFailureBox();
    Type(P::kManualCurrent, "1.0");
    Click(P::kWriteButton);
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{202, Read202(0)}, {201, Write201(16, key, 48)}}));
    EXPECT_EQ(failureBoxes, 1);
    // Reference group: every command tried, block 8 never written unread,
    // block 254 closing all the same.
    ShowFresh([](InstrumentState& s) { StoreBlock(s, 0, 0x40, 0); });
    // The first 202 has to succeed, because only block 0's 0x40 bit makes the page go on to block
    // 8.
    Instrument().Model().refusals.refuse(202, sim::rc::kBusy, 2);   // block 8
    failureBoxes = 0;
    AnswerFailureBox();
    ui::test::ExpectMessageBox(ui::kIdYes, "恒压驱动");
    Choose(P::kReference, 1);
    Type(P::kUpperLimit, "200");
    Click(P::kWriteButton);
    // In order: excitation off, the window, block 0, the refused block 8 and the closing block
    // 254. There is no 132 for the typed limit, as the failed group stops the range write.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201, 142, 202, 202, 201}));
    EXPECT_EQ(Sent().back(), (std::pair<int, Bytes>{201, Write201(254)}));
    EXPECT_EQ(failureBoxes, 1);
}

TEST_F(SensorPageTest, StartingTheAdaptiveModeSendsTheFullWindowAndKeepsTheModeSet) {
    ShowFresh();
    Click(P::kAdaptiveMode);
    Click(P::kStartAdaptive);
    // The start opens the widest window, ±1250, so that readings can be taken before the final
    // window is known.
    EXPECT_EQ(Sent().front(), (std::pair<int, Bytes>{142, Adc142({0x5B, 0x40, 0x0C, 0x00, 0x04}, 1250, -1250)}));
    EXPECT_EQ(Instrument().Commands().size(), 1u);   // no read after it
    EXPECT_EQ(Box(P::kAdaptiveMode).GetCheck(), 1);
    for (int id : {P::kReadZero, P::kReadFull, P::kZero, P::kFull}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Shown(P::kWindowUpper), "1250.000");   // the echo, refilled
    // A refused 142 is not reported.
    Instrument().Model().refusals.refuse(142, sim::rc::kBusy);
    // Called directly, so the 142 is sent again without changing the mode box. The page stays
    // silent about the refusal, and no box of any kind has appeared in the whole test.
    Sensor().OnStartAdaptive();
    EXPECT_EQ(Instrument().Commands().back(), 142);
    EXPECT_TRUE(ui::test::ModalsShown().empty());
}

// A plug-in's variant: the 4100 mV drive and the pattern sent as encoded.
class VariantSensorPageTest : public SensorPageTest {
protected:
    // The options reach the page through the base fixture's constructor, so the page and every
    // helper stay the same and only the variant's rules differ.
    VariantSensorPageTest() : SensorPageTest(plugin::PageOptions::Of(LumvarSensorConfigOptions())) {}
};

TEST_F(VariantSensorPageTest, FourThousandOneHundredMillivoltsAndThePatternAsEncoded) {
    ShowFresh();
    EXPECT_EQ(Combo(P::kReference).Items(), (std::vector<std::string>{"2500mV", "4100mV"}));
    EXPECT_EQ(Shown(P::kVoltageField), "4100 mV");
    Click(P::kSetMode);
    Type(P::kSetLower, "0");
    Type(P::kSetUpper, "100");
    Click(P::kWriteButton);
    // The same 0 to 100 range goes out from the standard page with 0x5F in byte 1. Here 0x5D is
    // sent as encoded, and the check follows from that byte.
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{142, Adc142({0x5D, 0x60, 0x31, 0x05, 0x04}, 110, -10)}}));
    Instrument().ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdYes, "4100mV恒压驱动");
    Choose(P::kReference, 1);
    Click(P::kWriteButton);
    // An ASSERT, because the next line indexes the second entry. The 142 is expected there since
    // the excitation is switched off first, as on the standard page.
    ASSERT_GE(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], (std::pair<int, Bytes>{142, Adc142({0x59, 0x40, 0x0C, 0x06, 0x01}, 4100, 0)}));
}

// ---- The picture ----

class SensorPageScreenshot : public ui::test::OnQt<SensorPageTest>, public ::testing::WithParamInterface<int> {
protected:
    // Passes default options and the test parameter as language: 0 is Chinese and 1 English.
    SensorPageScreenshot() : OnQt({}, GetParam()) {}
};

TEST_P(SensorPageScreenshot, IsDrawnWithoutACutCaption) {
    Open([](InstrumentState& s) {
        Excitation(s, 48);
        Window(s, 0x04, 1250, -1250);
        simp::SetModuleData(s, 3, 0x26);
    });
    Show();
    // Filling a mode's fields gets enabled controls with text into the picture, beside the
    // disabled ones.
    Click(P::kSetMode);
    Type(P::kSetUpper, "500");
    Type(P::kSetLower, "0");
    // Makes missing parent folders as well and accepts an existing one, so each language can run
    // alone or after the other.
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    // Each language has its own file name, so the second run does not overwrite the first picture.
    const std::string name = GetParam() == 0 ? "page_9_1_sensor_config.png" : "page_9_1_sensor_config_en.png";
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / name;
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
    EXPECT_EQ(ui::test::CutCaptions(Page().GetWindow()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, SensorPageScreenshot, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? std::string("Chinese") : std::string("English"); });

}  // namespace
}  // namespace sensor_config_page_test
}  // namespace tvx::pages
