// Page 9.2 in-process against the simulated instrument: the read and the
// fill, write protection, the small-pressure cut-off, the temperature-
// reading trim, the output block (user unit, sensitivity, flow cut-off),
// the backup, and the transmitter data record in both forms (the text file
// byte for byte, the printed rows on a recording canvas).
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"

namespace tvx::pages {
namespace settings_page_test {
namespace {

namespace fs = std::filesystem;
namespace simp = sim::pressure;
using plugin::testing::PageSetup;
using sim::InstrumentState;
using Bytes = std::vector<std::uint8_t>;
using P = CSettingsDlg;

using ::tvx::plugin::testing::G0;
using ::tvx::plugin::testing::G1;

// Takes the first part by value, appends to that copy and returns it, so calls can be nested to
// build a request from left to right.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Encodes through the simulator's own PutFloat, so expected requests have the same byte order as
// the simulated instrument's data.
Bytes Float(float v) {
    Bytes out;
    sim::wire::PutFloat(out, v);
    return out;
}
// Five bytes with the block number at offset 2 and the index at offset 3. RefuseBlockRead and the
// tests that count block reads depend on that offset, and the latter also on the length of 5.
Bytes Read202(std::uint8_t block, std::uint8_t index = 0) { return {G0(), G1(), block, index, 0}; }
// Twenty bytes: six leading ones, then three floats with one byte between each two. The byte
// before the first float is u1, while the two before the others stay 0, so a block written with a
// code for its first value needs u1 given.
Bytes Write201(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0, std::uint8_t u1 = 0, float v1 = 0,
               float v2 = 0, float v3 = 0) {
    return Cat(Cat(Cat(Bytes{G0(), G1(), block, p1, p2, u1}, Float(v1)), Cat({0}, Float(v2))), Cat({0}, Float(v3)));
}

// What p1 means depends on the block. In the tables of points (4, 5, 11 and 13) it is the row, so
// calls with 0 and 1 fill two rows. In the summaries 1, 2 and 3 it is a count, and in block 0 it
// holds the calibration flags.
void StoreBlock(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0, float v1 = 0,
                float v2 = 0, float v3 = 0) {
    simp::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {0, v1};
    b.pairs[1] = {0, v2};
    b.pairs[2] = {0, v3};
    simp::StoreCalBlock(s, b);
}
// Takes the values as the instrument stores them, not as the page shows them: a sensitivity of
// 0.0125 appears as 12.500 and a flow cut-off of 0.5 as 50.000.
void Output(InstrumentState& s, std::array<std::uint8_t, 5> codes, float factor, float sensitivity, float flow,
            std::uint8_t flag = 0) {
    simp::OutputBlock b;
    b.unitCodes = codes;
    b.factor = factor;
    b.flag = flag;
    b.sensitivity = sensitivity;
    b.flowCutoff = flow;
    simp::SetOutputBlock(s, b);
}

class SettingsPageTest : public plugin::testing::PageHarness {
public:
    // Derived fixtures pass other page options or another simulated model. The defaults give the
    // page without options on the "kestrin" model.
    explicit SettingsPageTest(plugin::PageOptions options = {}, std::string model = "kestrin")
        : PageHarness(PageSetup{{9, 2, P::kDialogId, "CSettingsDlg", &plugin::MakePage<P>,
                                 plugin::HideRule::WhenVisible, std::move(options)},
                                {"pages", "framework"},
                                "Kestrin_RP",
                                std::move(model)}) {
        NameSection("IDD_DIALOG9_2_001");
    }
    // A cast to a reference throws std::bad_cast if the page is of another class, so a wrong
    // factory fails at once instead of giving a null pointer.
    P& Settings() { return dynamic_cast<P&>(Page()); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    // The ASSERT returns from this helper alone. After a failed click the calling test is marked
    // as failed but still runs on.
    void Click(int id) { ASSERT_TRUE(ui::test::Click(Page(), id)) << id; }
    void Choose(int id, int index) { ASSERT_TRUE(ui::test::Select(Page().Item(id), index)) << id; }
    void Type(int id, const std::string& text) { Page().SetItemText(id, text); }
    // The function prepares the instrument's state before the page reads it. Clearing the records
    // afterwards drops the page's own read, so tests of that read call Open and Show themselves.
    void ShowFresh(const std::function<void(InstrumentState&)>& instrument = {}) {
        Open(instrument);
        Show();
        Instrument().ClearRecords();
    }
    // Pairs the two lists by position, which relies on the instrument recording one request for
    // every command.
    std::vector<std::pair<int, Bytes>> Sent() {
        std::vector<std::pair<int, Bytes>> out;
        const auto commands = Instrument().Commands();
        const auto requests = Instrument().Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // The plug-in's own box (read failure, backup question): answered with
    // `button` (0: Escape); its texts are kept.
    void AnswerPluginBox(int button) {
        // The text is taken before the answer, since answering closes the box. Tests call this
        // again ahead of each further box they expect.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            pluginBoxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0)
                ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else
                ui::test::Click(box, button);
        });
    }
    // Presses `button` with one plain box of `text` expected.
    void PressRefused(int button, const std::string& text) {
        // The list of boxes grows through the whole test, so the check is for one more than
        // before, not for a total of one.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        Click(button);
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1) << text;
        EXPECT_EQ(boxes.back().text, text);
    }
    // Refuses command 202 of `block` (every time) on the instrument.
    void RefuseBlockRead(std::uint8_t block) {
        // Wraps the handler now in place and passes all other blocks on to it, so calls add up:
        // refusing 13 and then 7 leaves both refused. The captures are copies because the new
        // handler outlives this call. The size check keeps a short request from being indexed past
        // its end.
        sim::CommandEntry entry = Instrument().Model().commands.at(202);
        const sim::CommandHandler inner = entry.handler;
        entry.handler = [inner, block](InstrumentState& s, const sim::Request& r) {
            if (r.data.size() > 2 && r.data[2] == block) return simp::reply::Code(sim::rc::kInvalidSelection);
            return inner(s, r);
        };
        Instrument().Model().setCommand(202, entry);
    }
    std::vector<std::string> pluginBoxes;
};

// ---- Read and fill ----

TEST_F(SettingsPageTest, TheReadIsFiveBlocksThenTheOutputBlock) {
    // Open and Show are called apart because ShowFresh would clear the very commands checked here.
    Open();
    Show();
    // Six steps: the five block reads and the one 239.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{6}));
    const std::vector<std::pair<int, Bytes>> expected{{202, Read202(0)}, {202, Read202(10)}, {202, Read202(3)},
                                                      {202, Read202(2)}, {202, Read202(1)},  {239, {}}};
    EXPECT_EQ(Sent(), expected);
}

TEST_F(SettingsPageTest, AFailedBlockReadSkipsTheOutputBlockWithOneBox) {
    Open();
    // The blocks are read in the order 0, 10, 3, 2, 1, so the third 202 is the one for block 3.
    Instrument().Model().refusals.refuse(202, sim::rc::kBusy, 3);   // block 3
    AnswerPluginBox(controls::kMessageBoxMiddleId);
    Show();
    // The list ends with the refused command: blocks 2 and 1 are not asked for after it, and
    // neither is 239.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 202}));
    EXPECT_EQ(pluginBoxes.size(), 1u);
}

TEST_F(SettingsPageTest, ThePointEstimateCountsTheFlaggedSummaries) {
    struct Case {
        std::uint8_t flags;
        std::uint8_t users, points, temperatures;
        int estimate;
    };
    // Flag 0x04 adds the users, 0x01 the points and 0x02 the temperatures times the pressures.
    // With 0x07 that is 5 + 10 + 3 × 2 = 21. With 20 points it is 31, which is over the limit and
    // gives 0. With 0x03 it is 20 + 5 × 2 = 30, which is still kept.
    const Case cases[] = {
        {0x00, 5, 10, 3, 0},  {0x04, 5, 10, 3, 5}, {0x01, 5, 10, 3, 10}, {0x02, 5, 10, 3, 6},
        {0x07, 5, 10, 3, 21}, {0x07, 5, 20, 3, 0}, {0x03, 0, 20, 5, 30},   // 31 becomes 0, 30 stays
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) {
            StoreBlock(s, 0, c.flags);
            StoreBlock(s, 3, c.users);
            StoreBlock(s, 2, c.points);
            StoreBlock(s, 1, c.temperatures, 2);
        });
        Show();
        EXPECT_EQ(Settings().PointEstimate(), c.estimate) << int{c.flags} << " " << int{c.points};
    }
}

// A read that stops among the summaries counts what it read before the
// failure, by the same limit; one that stops before them counts nothing.
TEST_F(SettingsPageTest, ThePointEstimateOfAReadThatStopsInTheSummaries) {
    struct Case {
        std::uint8_t refused;
        std::uint8_t users, points;
        int estimate;
    };
    // Block 3 (users) is read before 2 (points) and 1 (temperatures). Refusing 1 leaves users plus
    // points: 20 + 5 = 25, but 20 + 15 = 35 is over 30 and gives 0. Refusing 2 leaves the users,
    // 20, or 0 for 31. Refusing 3, 10 or 0 stops before any count is read.
    const Case cases[] = {
        {1, 20, 15, 0}, {1, 20, 5, 25}, {2, 20, 5, 20}, {2, 31, 5, 0}, {3, 20, 5, 0}, {0, 20, 5, 0}, {10, 20, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.refused});
        Open([&](InstrumentState& s) {
            StoreBlock(s, 0, 0x07);
            StoreBlock(s, 3, c.users);
            StoreBlock(s, 2, c.points);
            StoreBlock(s, 1, 3, 2);
        });
        // Has to stand between Open and Show, because Show is what performs the read.
        RefuseBlockRead(c.refused);
        AnswerPluginBox(controls::kMessageBoxMiddleId);
        Show();
        EXPECT_EQ(pluginBoxes.size(), 1u);
        EXPECT_EQ(Settings().PointEstimate(), c.estimate) << int{c.users} << " " << int{c.points};
        // The fixture lives through all the cases, so the texts and scripts of one case are
        // removed before the next counts its own.
        pluginBoxes.clear();
        ui::test::ClearScripts();
    }
}

TEST_F(SettingsPageTest, TheFillShowsCutoffUserUnitSensitivityAndFlowCutoff) {
    // Bit 0x10 in the second parameter of block 0 says the cut-off is on, and block 10 holds its
    // value.
    ShowFresh([](InstrumentState& s) {
        StoreBlock(s, 0, 0, 0x10);
        StoreBlock(s, 10, 0, 0, 1.5f);
        Output(s, {10, 6, 27, 12, 28}, 0.248642f, 0.0125f, 0.5f);
    });
    EXPECT_EQ(Shown(P::kCutoffValue), "1.500");
    EXPECT_TRUE(Enabled(P::kCutoffValue));
    EXPECT_EQ(Page().GetCombo(P::kCutoffChoice).GetCurSel(), 0);
    EXPECT_EQ(Page().GetCombo(P::kCutoffChoice).Items(), (std::vector<std::string>{"启动", "取消"}));
    EXPECT_EQ(Shown(P::kUserUnit), "KG/M2");
    // The factor is shown converted, not as stored: 0.248642 in the instrument appears here as
    // 1.000.
    EXPECT_EQ(Shown(P::kUserFactor), "1.000");
    EXPECT_EQ(Shown(P::kSensitivity), "12.500");
    EXPECT_EQ(Shown(P::kFlowCutoff), "50.000");
    EXPECT_EQ(Shown(P::kSensitivityHint), "输出灵敏度值范围：0.0～60.0");

    // Cut-off off, a unit with trailing blanks, no stored factor.
    ShowFresh([](InstrumentState& s) { Output(s, {0, 1, 2, 26, 26}, 0.0f, 0.0f, 0.0f); });
    // Block 0 lacks bit 0x10 this time, so the choice stands on its second entry and the value
    // field is disabled.
    EXPECT_FALSE(Enabled(P::kCutoffValue));
    EXPECT_EQ(Page().GetCombo(P::kCutoffChoice).GetCurSel(), 1);
    EXPECT_EQ(Shown(P::kUserUnit), "ABC");
    // A stored factor of 0 counts as none and leaves the field empty instead of showing 0.000.
    EXPECT_EQ(Shown(P::kUserFactor), "");
}

TEST_F(SettingsPageTest, WriteProtectionLeavesPrintSaveAndFlowCutoff) {
    Open([](InstrumentState& s) {
        s.writeProtect = 1;
        StoreBlock(s, 0, 0, 0x10);
    });
    // The page's own read sends just 202 and 239. The write protection set above therefore has to
    // reach the shared record through command 15 before the page is shown.
    ASSERT_EQ(hart::RunHartCommand(15), 1);
    Show();
    for (int id : {P::kCutoffChoice, P::kCutoffValue, P::kTrueTemperature, P::kUserUnit, P::kUserFactor, P::kBackup,
                   P::kWriteCutoff, P::kWriteTempTrim, P::kWriteUserUnit, P::kSensitivity, P::kWriteSensitivity})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {P::kPrint, P::kSave, P::kFlowCutoff, P::kWriteFlowCutoff}) EXPECT_TRUE(Enabled(id)) << id;
}

// ---- Small-pressure cut-off ----

TEST_F(SettingsPageTest, TheCutoffValueIsCheckedBeforeAnythingIsSent) {
    struct Case {
        std::string typed;
        const char* refusal;   // null: accepted
    };
    // Both ends of the range 0 to 3 are accepted. An empty field asks for data, while text that is
    // no number gets the same refusal as a value out of range.
    const Case cases[] = {{"0", nullptr},
                          {"3", nullptr},
                          {"3.001", P::kUnreasonableText},
                          {"-0.1", P::kUnreasonableText},
                          {"", P::kEnterDataText},
                          {"abc", P::kUnreasonableText}};
    for (const Case& c : cases) {
        ShowFresh();
        // Entry 0 turns the cut-off on and enables the value field, which a fresh instrument
        // leaves disabled.
        Choose(P::kCutoffChoice, 0);
        EXPECT_TRUE(Enabled(P::kCutoffValue));
        Type(P::kCutoffValue, c.typed);
        if (c.refusal) {
            PressRefused(P::kWriteCutoff, c.refusal);
            EXPECT_TRUE(Instrument().Commands().empty()) << c.typed;
        } else {
            Click(P::kWriteCutoff);
            // An accepted value reads block 0 first, then writes block 0, block 10 and the closing
            // block 255.
            EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201})) << c.typed;
        }
    }
}

TEST_F(SettingsPageTest, StartAndCancelWriteTheOptionFlagAndTheValue) {
    // The bits next to the option flag are set on purpose, to show that they survive. Starting
    // turns 0x80 into 0x90, cancelling brings back 0x80, and the first parameter stays 0x21
    // throughout.
    ShowFresh([](InstrumentState& s) { StoreBlock(s, 0, 0x21, 0x80); });
    Choose(P::kCutoffChoice, 0);
    Type(P::kCutoffValue, "2.5");
    Click(P::kWriteCutoff);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4}));
    // Block 0 is read again just before it is written, so the flag is changed within the
    // instrument's present bits. The write of block 255 comes last, here and when cancelling.
    const std::vector<std::pair<int, Bytes>> start{
        {202, Read202(0)}, {201, Write201(0, 0x21, 0x90)}, {201, Write201(10, 0, 0, 57, 2.5f)}, {201, Write201(255)}};
    EXPECT_EQ(Sent(), start);
    EXPECT_EQ(Shown(P::kCutoffValue), "2.500");
    EXPECT_EQ(Page().GetCombo(P::kCutoffChoice).GetCurSel(), 0);

    // The second half goes on from the state the start has just written, so cancelling has a set
    // flag to clear.
    Instrument().ClearRecords();
    Choose(P::kCutoffChoice, 1);
    EXPECT_FALSE(Enabled(P::kCutoffValue));
    EXPECT_EQ(Shown(P::kCutoffValue), "");
    Click(P::kWriteCutoff);
    // One step fewer than starting, because cancelling writes no value to block 10.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    const std::vector<std::pair<int, Bytes>> cancel{
        {202, Read202(0)}, {201, Write201(0, 0x21, 0x80)}, {201, Write201(255)}};
    EXPECT_EQ(Sent(), cancel);
    EXPECT_FALSE(Enabled(P::kCutoffValue));
    EXPECT_EQ(Page().GetCombo(P::kCutoffChoice).GetCurSel(), 1);
}

// Each button writes its own group alone: the trim, the user unit, the
// sensitivity and the flow cut-off only when their fields changed since the
// fill (a second press of a written one sends nothing), the cut-off
// whenever pressed; no box either way.
TEST_F(SettingsPageTest, EachButtonWritesItsOwnGroupOnlyWhenItChangedTheCutoffWhenever) {
    struct Case {
        const char* what;
        // The control to type into; 0 leaves all the fields as they were filled.
        int edit;
        std::string typed;
        int button;
        std::vector<int> sent;   // by the first press; a second one sends nothing
        bool again;              // the second press sends the same again
    };
    const Case cases[] = {
        {"the trim unchanged", 0, "", P::kWriteTempTrim, {}, false},
        {"the user unit unchanged", 0, "", P::kWriteUserUnit, {}, false},
        {"the sensitivity unchanged", 0, "", P::kWriteSensitivity, {}, false},
        {"the flow cut-off unchanged", 0, "", P::kWriteFlowCutoff, {}, false},
        {"a user unit typed", P::kUserUnit, "KPA", P::kWriteUserUnit, {238}, false},
        {"another field typed leaves the user unit", P::kSensitivity, "5", P::kWriteUserUnit, {}, false},
        {"a cut-off left off cancels", 0, "", P::kWriteCutoff, {202, 201, 201}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the output block values other than zero, so a group left unchanged is compared
        // with real contents and not with empty fields.
        ShowFresh([](InstrumentState& s) { Output(s, {10, 6, 26, 26, 26}, 0.5f, 0.002f, 0.25f, 1); });
        if (c.edit != 0) Type(c.edit, c.typed);
        // Taken before both presses and compared after them, so a box from either one would show.
        const std::size_t boxes = ui::test::MessageBoxes().size();
        Click(c.button);
        EXPECT_EQ(Instrument().Commands(), c.sent);
        Instrument().ClearRecords();
        Click(c.button);
        // After a write the field counts as unchanged, so the second press sends nothing. The
        // cut-off makes no such comparison and repeats its whole sequence.
        EXPECT_EQ(Instrument().Commands(), c.again ? c.sent : std::vector<int>{});
        EXPECT_EQ(ui::test::MessageBoxes().size(), boxes);
    }
}

TEST_F(SettingsPageTest, AFailedCutoffWriteShowsTheFailureBox) {
    ShowFresh();
    Instrument().Model().refusals.refuse(201, sim::rc::kBusy, 2);   // block 10
    AnswerPluginBox(controls::kMessageBoxMiddleId);
    Choose(P::kCutoffChoice, 0);
    Type(P::kCutoffValue, "1");
    Click(P::kWriteCutoff);
    // The first 201 wrote block 0 and the second failed on block 10. The closing write of block
    // 255 must not follow.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201}));
    EXPECT_EQ(pluginBoxes.size(), 1u);
}

// ---- Temperature-reading trim ----

TEST_F(SettingsPageTest, TheTrimTakesTheBuiltInSlopeByTheReferenceBit) {
    struct Case {
        std::uint8_t byte5;
        float slope;
    };
    // The values 4 and 5 differ in the lowest bit alone, so that bit is what picks between the two
    // slopes.
    for (const Case& c : {Case{4, -0.018339889f}, Case{5, -0.030048f}}) {
        ShowFresh([&](InstrumentState& s) {
            s.live.temperature = 1000.0f;
            // Bit 0x40 marks a channel that has been trimmed before. It is clear here, so the
            // slope 9.0 stored in block 8 must not be used.
            StoreBlock(s, 0, 0x01, 0x10);
            StoreBlock(s, 8, 0, 0, 9.0f, 7.0f);   // ignored without 0x40
            simp::SensorConfig config;
            config.pattern = {G0(), 0x5B, 0x40, 0x0C, 0x00, c.byte5, 0};
            simp::SetSensorConfig(s, config);
        });
        Type(P::kTrueTemperature, "25");
        Click(P::kWriteTempTrim);
        // The offset makes the raw reading come out as the typed temperature. For the first slope
        // it is 25 + 1000 × 0.018339889 = 43.339889, and for the second 25 + 30.048 = 55.048.
        const float offset = 25.0f - 1000.0f * c.slope;
        // The raw reading, the flags, block 8 and the sensor configuration come first, as the
        // slope depends on them. Block 8 is then read again and written, and block 0 is read again
        // and gains bit 0x40, turning 0x01 into 0x41 with 0x10 kept. Blocks 254 and 255 close the
        // sequence.
        const std::vector<std::pair<int, Bytes>> expected{
            {200, {4}},           {202, Read202(0)},
            {202, Read202(8)},    {141, {}},
            {202, Read202(8)},    {201, Write201(8, 0, 0, 0, c.slope, offset)},
            {202, Read202(0)},    {201, Write201(0, 0x41, 0x10)},
            {201, Write201(254)}, {201, Write201(255)}};
        EXPECT_EQ(Sent(), expected) << int{c.byte5};
        // Ten requests go out in eight steps, so the progress does not count one step for each
        // request.
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{8}));
        // Nothing changed since: a second press sends nothing.
        Instrument().ClearRecords();
        Click(P::kWriteTempTrim);
        EXPECT_TRUE(Instrument().Commands().empty());
    }
}

TEST_F(SettingsPageTest, ATrimmedChannelKeepsItsStoredSlope) {
    // With 0x40 set, the slope 0.5 in block 8 is kept and the offset is worked out anew: 20 - 100
    // × 0.5 = -30. The stored offset 7.0 is replaced.
    ShowFresh([](InstrumentState& s) {
        s.live.temperature = 100.0f;
        StoreBlock(s, 0, 0x40);
        StoreBlock(s, 8, 0, 0, 0.5f, 7.0f);
    });
    Type(P::kTrueTemperature, "20");
    Click(P::kWriteTempTrim);
    const auto sent = Sent();
    // The write of block 8 is the sixth request, so this stops the test before index 5 is used on
    // a shorter list.
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[5], (std::pair<int, Bytes>{201, Write201(8, 0, 0, 0, 0.5f, 20.0f - 100.0f * 0.5f)}));
}

TEST_F(SettingsPageTest, TrimRefusalsAndFailures) {
    ShowFresh();
    Type(P::kTrueTemperature, "");
    Click(P::kWriteTempTrim);   // unchanged (empty as filled): nothing
    EXPECT_TRUE(Instrument().Commands().empty());
    // Text that is no number does count as a change, so it gets as far as the check and is refused
    // before anything is sent.
    Type(P::kTrueTemperature, "x");
    PressRefused(P::kWriteTempTrim, P::kEnterTrimText);
    EXPECT_TRUE(Instrument().Commands().empty());

    struct Case {
        int command;
        int occurrence;
        const char* text;
    };
    // The numbers pick the step that fails. The second 202 is the first read of block 8, and the
    // third 201 is the write of block 254, after those of blocks 8 and 0. Each step has its own
    // text.
    const Case cases[] = {{200, 1, P::kRawFailedText},
                          {202, 2, P::kTrimReadFailedText},
                          {141, 1, P::kConfigFailedText},
                          {201, 3, P::kTrimWriteFailedText}};
    for (const Case& c : cases) {
        ShowFresh();
        Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(c.command), sim::rc::kBusy, c.occurrence);
        Type(P::kTrueTemperature, "21");
        PressRefused(P::kWriteTempTrim, c.text);
        // The typed temperature is taken out after a failure, so another attempt has to enter it
        // again.
        EXPECT_EQ(Shown(P::kTrueTemperature), "") << c.text;
    }
}

// ---- User unit ----

TEST_F(SettingsPageTest, TheUserUnitGoesOutAsCharacterCodesAndFactor) {
    struct Case {
        std::string unit;
        Bytes codes;
    };
    // Letters go out as 0 for A to 25 for Z, in either case. 26 fills the unused places, 27 is the
    // slash, 28 the digit 2 and 29 the digit 4. "KG/M2" thus becomes 10, 6, 27, 12, 28.
    const Case cases[] = {{"KG/M2", {10, 6, 27, 12, 28}}, {"ABC", {0, 1, 2, 26, 26}}, {"mm4", {12, 12, 29, 26, 26}}};
    for (const Case& c : cases) {
        ShowFresh([](InstrumentState& s) { Output(s, {}, 0.248642f, 0.0f, 0.5f, 3); });
        Type(P::kUserUnit, c.unit);
        Click(P::kWriteUserUnit);
        // Twelve bytes: two leading ones, five codes, the factor and the flag. The factor was not
        // edited and goes out as stored, and the flag 3 is the one the page read. Sensitivity and
        // flow cut-off are not part of this request.
        const Bytes request = Cat(Cat(Cat({G0(), G1()}, c.codes), Float(0.248642f)), {3});
        EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{238, request}})) << c.unit;
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
        Instrument().ClearRecords();
        Click(P::kWriteUserUnit);   // nothing changed since
        EXPECT_TRUE(Instrument().Commands().empty()) << c.unit;
    }
}

TEST_F(SettingsPageTest, AFailedOutputBlockReadShowsItEmptyAndSendsNoFlagItDidNotRead) {
    // Before, a silent 239 left the record's zeros: the fields showed 0.000
    // and a user unit written then sent the flag 0 for the instrument's 3.
    for (bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "after a good show" : "first show");
        Open([](InstrumentState& s) { Output(s, {10, 6, 26, 26, 26}, 0.248642f, 0.002f, 0.5f, 3); });
        // The second round starts with a good read, which shows that a later failed one empties
        // the fields instead of leaving the old values in them.
        if (shownBefore) Show();
        Instrument().SetSilent({239});
        AnswerPluginBox(controls::kMessageBoxMiddleId);
        Show();
        // The instrument answers again from here on, so a request the page did send would be
        // recorded and fail the test.
        Instrument().SetSilent({});
        for (int id : {P::kUserUnit, P::kUserFactor, P::kSensitivity, P::kFlowCutoff}) EXPECT_EQ(Page().GetItemText(id), "") << id;
        Instrument().ClearRecords();
        // Both entries would pass the checks on unit and factor, so what stops the write is the
        // missing read.
        Type(P::kUserUnit, "ABC");
        Type(P::kUserFactor, "1");
        AnswerPluginBox(controls::kMessageBoxMiddleId);
        Click(P::kWriteUserUnit);
        EXPECT_TRUE(Instrument().Commands().empty());
        // One box comes from the failed read and one from the press of the button.
        EXPECT_EQ(pluginBoxes.size(), 2u);
        pluginBoxes.clear();
        ui::test::ClearScripts();
    }
}

TEST_F(SettingsPageTest, ASensitivityTypedOverOneNoReadBroughtIsNotWritten) {
    // Before, the typed value went out with the output block read at the
    // write: a page that never showed the instrument's value wrote over it.
    for (int silent : {239, 202}) {
        // With 202 silent the read already stops at the first block, so the output block is not
        // read in that case either.
        SCOPED_TRACE(silent);
        Open([](InstrumentState& s) { Output(s, {10, 6, 26, 26, 26}, 0.248642f, 0.002f, 0.5f, 3); });
        Instrument().SetSilent({silent});
        AnswerPluginBox(controls::kMessageBoxMiddleId);
        Show();
        Instrument().SetSilent({});
        EXPECT_EQ(Page().GetItemText(P::kSensitivity), "");
        Instrument().ClearRecords();
        // This equals what the instrument holds, 0.002 × 1000. It is still not written, because
        // the page has not read the value it would replace.
        Type(P::kSensitivity, "2.000");
        AnswerPluginBox(controls::kMessageBoxMiddleId);
        Click(P::kWriteSensitivity);
        EXPECT_TRUE(Instrument().Commands().empty());
        EXPECT_EQ(pluginBoxes.size(), 2u);
        pluginBoxes.clear();
        ui::test::ClearScripts();
    }
}

TEST_F(SettingsPageTest, TheUserUnitRefusals) {
    struct Case {
        std::string unit, factor;
        std::string text;
    };
    const std::string chars = "说明：设置单位只能输入A～Z,/,的字符和2,4两个数字";
    // The unit is tested for being empty and for a character outside the set. The factor has to be
    // a number above 0, so zero, a negative value, an empty field and a letter share one text.
    const Case cases[] = {{"", "1", chars},
                          {"K%", "1", chars},
                          {"KPA", "0", P::kUnreasonableText},
                          {"KPA", "-2", P::kUnreasonableText},
                          {"KPA", "", P::kUnreasonableText},
                          {"KPA", "x", P::kUnreasonableText}};
    for (const Case& c : cases) {
        ShowFresh([](InstrumentState& s) { Output(s, {}, 0.248642f, 0.0f, 0.5f); });
        Type(P::kUserUnit, c.unit);
        Type(P::kUserFactor, c.factor);
        PressRefused(P::kWriteUserUnit, c.text);
        EXPECT_TRUE(Instrument().Commands().empty()) << c.unit << " " << c.factor;
    }
}

// ---- Sensitivity and flow cut-off ----

TEST_F(SettingsPageTest, SensitivityAndFlowCutoffRangesAndWrites) {
    struct Case {
        int edit, button;
        std::string typed;
        bool accepted;
    };
    const std::string sens = "灵敏度系数范围在 0 ~ 60 !";
    // The sensitivity takes both ends of 0 to 60. The flow cut-off must lie above 0.8, so 0.8 is
    // refused and 0.81 accepted, while its upper end of 100 is included.
    const Case cases[] = {
        {P::kSensitivity, P::kWriteSensitivity, "0", true},      {P::kSensitivity, P::kWriteSensitivity, "60", true},
        {P::kSensitivity, P::kWriteSensitivity, "60.01", false}, {P::kSensitivity, P::kWriteSensitivity, "", false},
        {P::kSensitivity, P::kWriteSensitivity, "-1", false},    {P::kFlowCutoff, P::kWriteFlowCutoff, "0.81", true},
        {P::kFlowCutoff, P::kWriteFlowCutoff, "100", true},      {P::kFlowCutoff, P::kWriteFlowCutoff, "0.8", false},
        {P::kFlowCutoff, P::kWriteFlowCutoff, "100.1", false},   {P::kFlowCutoff, P::kWriteFlowCutoff, "", false},
    };
    for (const Case& c : cases) {
        ShowFresh([](InstrumentState& s) { Output(s, {10, 6, 26, 26, 26}, 0.5f, 0.002f, 0.25f, 1); });
        Type(c.edit, c.typed);
        if (!c.accepted) {
            PressRefused(c.button, c.edit == P::kSensitivity ? sens : P::kFlowRefusalText);
            EXPECT_TRUE(Instrument().Commands().empty()) << c.typed;
            continue;
        }
        Click(c.button);
        const double v = std::strtod(c.typed.c_str(), nullptr);
        // The page shows thousandths and per cent, the instrument stores plain fractions: 60
        // becomes 0.06 and 0.81 becomes 0.0081. The division is done in double and then narrowed,
        // since the bytes of the float must match exactly.
        const float sensitivity = c.edit == P::kSensitivity ? static_cast<float>(v / 1000.0) : 0.002f;
        const float flow = c.edit == P::kFlowCutoff ? static_cast<float>(v / 100.0) : 0.25f;
        const Bytes request =
            Cat(Cat(Cat(Cat({G0(), G1(), 10, 6, 26, 26, 26}, Float(0.5f)), {1}), Float(sensitivity)), Float(flow));
        EXPECT_EQ(request.size(), 20u);
        // The output block is read just before the write, so the unit codes, the factor, the flag
        // and the value not edited go back as the instrument holds them.
        EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{239, {}}, {238, request}})) << c.typed;
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
        Instrument().ClearRecords();
        Click(c.button);   // refilled from what was written: nothing changed
        EXPECT_TRUE(Instrument().Commands().empty()) << c.typed;
    }
}

TEST_F(SettingsPageTest, AFailedOutputWriteNamesWhatFailed) {
    for (const auto& [edit, button, text] :
         {std::tuple{P::kSensitivity, P::kWriteSensitivity, P::kSensitivityFailedText},
          std::tuple{P::kFlowCutoff, P::kWriteFlowCutoff, P::kFlowFailedText}}) {
        ShowFresh();
        // Only the write is refused. The 239 before it succeeds and "1" lies within both ranges,
        // so the box has to name the failed write.
        Instrument().Model().refusals.refuse(238, sim::rc::kBusy);
        Type(edit, "1");
        PressRefused(button, text);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
    }
}

// ---- Backup ----

TEST_F(SettingsPageTest, TheBackupGoesOnlyOnTheGoOnButton) {
    ShowFresh();
    // The right button and Escape (0) both decline, so neither may send the backup command.
    for (int button : {controls::kMessageBoxRightId, 0}) {
        AnswerPluginBox(button);
        Click(P::kBackup);
        EXPECT_TRUE(Instrument().Commands().empty()) << button;
    }
    AnswerPluginBox(controls::kMessageBoxLeftId);
    Click(P::kBackup);
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{240, {G0(), G1()}}}));
    // The question comes once for each of the three presses: two declined, one accepted.
    EXPECT_EQ(pluginBoxes, std::vector<std::string>(3, "确定要把当前数据备份到仪表吗？"));
    EXPECT_EQ(Instrument().State().custom[std::string(simp::kBackupCountKey)].size(), 1u);
}

// ---- The text record ----

TEST_F(SettingsPageTest, TextBuildersCountWideCharactersTwice) {
    // Three decimals padded to 24 columns: "12.500" takes 6 and leaves 18 blanks. The longer 1e30
    // is cut to 24, and a value that is no number becomes four hyphens.
    EXPECT_EQ(P::FormatReportField(12.5), "12.500" + std::string(18, ' '));
    EXPECT_EQ(P::FormatReportField(1e30).size(), 24u);
    EXPECT_EQ(P::FormatReportField(std::nan("")), "----" + std::string(20, ' '));
    // Six decimals in 16 columns. The second value would take 20 characters and is cut to 16.
    EXPECT_EQ(P::PadText(12.5), "12.500000" + std::string(7, ' '));
    EXPECT_EQ(P::PadText(-123456789012.5).size(), 16u);
    // The title and the hyphens after it fill 37 columns, with a Chinese character counting as
    // two: 6 + 31 here and 4 + 33 below.
    EXPECT_EQ(P::SectionHeader("线性化"),
              std::string(8, ' ') + std::string(22, '-') + " 线性化" + std::string(31, '-') + "\n\n");
    EXPECT_EQ(P::SectionHeader("时间"),
              std::string(8, ' ') + std::string(22, '-') + " 时间" + std::string(33, '-') + "\n\n");
    // A title wider than the header is cut between characters.
    const std::string header = P::SectionHeader(std::string(20, 'x') + "温温温温温温温温温温");
    // The 20 letters leave 17 of the 37 columns. Eight wide characters take 16 of them and a ninth
    // would need two, so the title stops there and no hyphen follows.
    EXPECT_EQ(header, std::string(8, ' ') + std::string(22, '-') + " " + std::string(20, 'x') + "温温温温温温温温\n\n");
}

class TextRecordTest : public SettingsPageTest {
protected:
    explicit TextRecordTest(plugin::PageOptions options = {}) : SettingsPageTest(std::move(options)) {}
    // Named after the running test, so tests that run at the same time do not write into one
    // folder.
    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_record_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        SettingsPageTest::SetUp();
        // Removes what an interrupted run may have left, since one test counts the files in this
        // folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        SettingsPageTest::TearDown();
    }
    // Returns the file's bytes as they are: binary mode keeps the CR LF pairs that the expected
    // texts contain. The dialog's answer must be in place before the click.
    std::string Save() {
        const fs::path file = dir / "record.txt";
        ui::test::ExpectFileDialog(file.string());
        Click(P::kSave);
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The time line's minutes are not the test's: replaced by a mark.
    static std::string WithoutTime(std::string text) {
        return std::regex_replace(text, std::regex("时间：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}"), "时间：<now>");
    }
    // Saves once whole, then again with one of 12, 14 and 15 refused, on
    // the form whose items stand after `prefix`.
    void EachFailedSectionSaysSo(const std::string& prefix);
};

// Expected records are written with plain LF and converted here, which keeps them readable while
// the comparison stays exact to the byte.
std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
// The number of hyphens is given by hand and not worked out from the title, so a mistake in the
// page's width rule cannot be repeated here.
std::string H(const std::string& title, int hyphensAfter) {
    return std::string(8, ' ') + std::string(22, '-') + " " + title +
           std::string(static_cast<std::size_t>(hyphensAfter), '-') + "\n\n";
}

TEST_F(TextRecordTest, AnUncalibratedInstrumentGivesOnlyHeadersAndStates) {
    ShowFresh();
    const std::string text = Save();
    const auto dialogs = ui::test::FileDialogsShown();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "保存文件");
    EXPECT_EQ(dialogs[0].filter, "(*.txt)|*.txt|");
    EXPECT_EQ(dialogs[0].defaultExtension, "txt");
    // The first section has no heading, and the last line ends without a line break. A section
    // that is not calibrated gives just its state.
    const std::string expected =
        Crlf("设备编号：KESTRIN PRESSURE TRANSMITTER\n" + H("时间", 33) + "时间：<now>\n\n" + H("传感器信息", 27) +
             "传感器量程：-250.000 ～ 250.000 kPa\n\n" + H("变送器信息", 27) + "主变量量程单位：kPa\n\n" +
             "主变量量程：0.000 ～ 100.000\n\n" + "阻尼：0.500 S\n\n" + "输出特性：线性\n\n" + H("零点校准", 29) +
             "零点校准：未校准\n" + H("上下限校准", 27) + "上限校准：      未校准\n\n" + "下限校准：      未校准\n\n" +
             H("用户校准", 29) + "        用户校准：未校准\n" + H("线性化", 31) + "        线性化：未校准\n" +
             H("温度补偿", 29) + "温度补偿：未校准");
    EXPECT_EQ(WithoutTime(text), expected);
    EXPECT_EQ(text.substr(text.size() - std::strlen("温度补偿：未校准")), "温度补偿：未校准");
    // No 202 is sent: the calibration flags come from the block 0 read when the page was shown,
    // and none is set.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12, 14, 15}));
    // Every line break is CR LF; no other LF.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
}

// Fills every section with values that can be told apart. Blocks 9, 7 and 6 are the zero, upper
// and lower trims. 3 counts the rows in 5, and 2 those in 4. 1 gives two temperatures by two
// pressures, with the pressures in 12, the sensor outputs in 11 and the measured pressures in 13.
void Calibrated(InstrumentState& s) {
    StoreBlock(s, 0, 0x3F);
    StoreBlock(s, 9, 0, 0, 0.25f);
    StoreBlock(s, 7, 0, 0, 99.5f, 100.0f);
    StoreBlock(s, 6, 0, 0, 0.5f, 0.0f);
    StoreBlock(s, 3, 2);
    StoreBlock(s, 5, 0, 0, 10.0f, 12.5f);
    StoreBlock(s, 5, 1, 0, 90.0f, 88.0f);
    StoreBlock(s, 2, 2);
    StoreBlock(s, 4, 0, 0, 1234.5f, 0.0f);
    StoreBlock(s, 4, 1, 0, 98765.0f, 100.0f);
    StoreBlock(s, 1, 2, 2);
    StoreBlock(s, 12, 0, 0, 0.0f, 100.0f, 0.0f);
    StoreBlock(s, 11, 0, 0, 20.0f);
    StoreBlock(s, 11, 1, 0, 60.0f);
    StoreBlock(s, 13, 0, 0, 0.1f, 100.2f);
    StoreBlock(s, 13, 1, 0, -0.1f, 99.8f);
}

TEST_F(TextRecordTest, EveryCalibrationInItsColumns) {
    ShowFresh([](InstrumentState& s) {
        Calibrated(s);
        StoreBlock(s, 0, 0x3F);
    });
    const std::string text = WithoutTime(Save());
    const std::string col = std::string(24, ' ');
    // Pads to the report's field width of 24. Counting bytes with strlen is enough because the
    // values are plain ASCII.
    const auto F = [](const char* v) { return std::string(v) + std::string(24 - std::strlen(v), ' '); };
    // In the rows of the trims, the user points and the linearisation, a block's first value is
    // the reading and the second the calibration value. The upper trim stored as 99.5 and 100 thus
    // gives "99.500" and "100.000".
    const std::string expected =
        Crlf("设备编号：KESTRIN PRESSURE TRANSMITTER\n" + H("时间", 33) + "时间：<now>\n\n" + H("传感器信息", 27) +
             "传感器量程：-250.000 ～ 250.000 kPa\n\n" + H("变送器信息", 27) + "主变量量程单位：kPa\n\n" +
             "主变量量程：0.000 ～ 100.000\n\n" + "阻尼：0.500 S\n\n" + "输出特性：线性\n\n" + H("零点校准", 29) +
             "零点校准：已校准\n\n" + "零点校准值：0.250kPa\n\n" + H("上下限校准", 27) + "上限校准：      已校准\n\n" +
             "        上限校准值:     采集值(kPa)         校准值(kPa)\n" + col + F("99.500") + "100.000\n" +
             "下限校准：      已校准\n\n" + "        下限校准值:     采集值(kPa)         校准值(kPa)\n" + col +
             F("0.500") + "0.000\n" + H("用户校准", 29) + "用户校准：      已经过2点用户校准\n" +
             "        用户校准值:     采集值(kPa)         校准值(kPa)\n" + col + F("10.000") + "12.500\n" + col +
             F("90.000") + "88.000\n" + H("线性化", 31) + "        线性化：已经过2点校准\n" +
             "        线性化校准值:   采集值(Specal)          校准值(kPa)\n" + col + F("1234.500") + "0.000\n" + col +
             F("98765.000") + "100.000\n" + H("温度补偿", 29) + "        温度补偿：经过2点温度, 2点压力补偿校准!\n" +
             std::string(32, ' ') + "标定压力值    kPa\n" + std::string(32, ' ') + F("0.000") + F("100.000") + "\n" +
             "        温度传感器输出值        各温度下，补偿前压力值(kPa)\n" + std::string(8, ' ') + F("20.000") +
             F("0.100") + F("100.200") + "\n" + std::string(8, ' ') + F("60.000") + F("-0.100") + F("99.800") + "\n");
    EXPECT_EQ(text, expected);
}

TEST_F(TextRecordTest, AFailedBlockReadSkipsItsRowsWithoutABox) {
    ShowFresh(Calibrated);
    // Both refusals stay in force, one for the rows of the temperature table and one for the upper
    // trim.
    RefuseBlockRead(13);
    RefuseBlockRead(7);
    const std::string text = Save();   // an unexpected box would fail the test
    EXPECT_EQ(text.find("99.500"), std::string::npos);
    // The table's own heading is still written when its row is missing, and the sections after it
    // follow.
    EXPECT_NE(text.find("上限校准值:"), std::string::npos);
    EXPECT_NE(text.find("0.500"), std::string::npos);   // the lower trim
    EXPECT_EQ(text.find("100.200"), std::string::npos);
    EXPECT_NE(text.find("各温度下"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(TextRecordTest, CountsBeyondTheRecordAreClamped) {
    ShowFresh([](InstrumentState& s) {
        StoreBlock(s, 0, 0x07);
        StoreBlock(s, 3, 9);    // 9 user points
        StoreBlock(s, 2, 40);   // 40 linearisation points
        StoreBlock(s, 1, 7, 9);
    });
    const std::string text = Save();
    // The stored counts of 9 and 40 are cut to the 5 and 20 points the record can hold, and the
    // text names the cut counts.
    EXPECT_NE(text.find("已经过5点用户校准"), std::string::npos);
    EXPECT_NE(text.find("已经过20点校准"), std::string::npos);
    int userRead = 0, linearRead = 0;
    for (const auto& request : Instrument().Requests()) {
        // A block read is the request of five bytes, with the block number at offset 2.
        if (request.size() == 5 && request[2] == 5) ++userRead;
        if (request.size() == 5 && request[2] == 4) ++linearRead;
    }
    EXPECT_EQ(userRead, 5);
    // The simulated instrument keeps 16 points: the read of point 16 fails
    // and ends the table.
    EXPECT_EQ(linearRead, 17);
}

TEST_F(TextRecordTest, AFileThatCannotBeCreatedIsReportedBeforeAnyRead) {
    ShowFresh();
    // The parent folder does not exist, so creating the file must fail.
    const fs::path file = dir / "missing" / "record.txt";
    ui::test::ExpectFileDialog(file.string());
    // The box's text ends with the full path that was chosen. The file is opened before the
    // instrument is asked for anything, so the command list stays empty.
    PressRefused(P::kSave, std::string(P::kFileFailedText) + file.string());
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_FALSE(fs::exists(file));
    // Cancelled: nothing.
    ui::test::ExpectFileDialog(std::nullopt);
    Click(P::kSave);
    EXPECT_TRUE(Instrument().Commands().empty());
}

// Lumvar's record and output-block options on the standard form of the
// page (its own form is tested through Lumvar.so).
plugin::PageOptions LumvarOptionsOnTheStandardForm() {
    SettingsOptions options = LumvarSettingsOptions();
    options.family.reset();
    return plugin::PageOptions::Of(std::move(options));
}

class PrefixedRecordTest : public TextRecordTest {
protected:
    PrefixedRecordTest() : TextRecordTest(LumvarOptionsOnTheStandardForm()) {}
};

// Against the simulated Lumvar, whose output block has no flow cut-off.
class LumvarOptionsTest : public SettingsPageTest {
protected:
    // Uses the model "lumvar" to match the options, as its output block has a different length
    // from the standard one.
    LumvarOptionsTest() : SettingsPageTest(LumvarOptionsOnTheStandardForm(), "lumvar") {}
};

TEST_F(LumvarOptionsTest, TheUnitTakesTheDigitThreeAndTheSensitivityGoesWithoutAFlowCutoff) {
    ShowFresh([](InstrumentState& s) { Output(s, {}, 0.248642f, 0.0f, 0.0f); });
    Type(P::kUserUnit, "M3/H");
    Click(P::kWriteUserUnit);
    const auto requests = Instrument().Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 12u);
    // Offsets 2 to 6 hold the unit's codes. The digit 3, which these options allow, goes out as
    // 30, and the unused fifth place as 26.
    EXPECT_EQ(Bytes(requests[0].begin() + 2, requests[0].begin() + 7), (Bytes{12, 30, 27, 7, 26}));
    Instrument().ClearRecords();
    Type(P::kUserUnit, "M5");
    PressRefused(P::kWriteUserUnit, "说明：设置单位只能输入A～Z,/,的字符和2,3,4三个数字");
    EXPECT_TRUE(Instrument().Commands().empty());
    Type(P::kSensitivity, "60");
    Click(P::kWriteSensitivity);
    ASSERT_EQ(Instrument().Commands(), (std::vector<int>{239, 238}));
    // Four bytes fewer than the 20 of the standard request: the float of the flow cut-off is left
    // out.
    EXPECT_EQ(Instrument().Requests()[1].size(), 16u);
}

TEST_F(PrefixedRecordTest, APrefixStandsBeforeTheItemsAndStates) {
    ShowFresh();
    const std::string text = WithoutTime(Save());
    // The prefix is as wide as the indent that some lines have by themselves. The user
    // calibration's state therefore starts after 16 blanks, while that of the linearisation keeps
    // its own 8.
    const std::string b8(8, ' ');
    for (const std::string& line :
         {b8 + "设备编号：KESTRIN PRESSURE TRANSMITTER\r\n", b8 + "时间：<now>\r\n\r\n", b8 + "零点校准：未校准\r\n",
          b8 + "上限校准：      未校准\r\n", b8 + b8 + "用户校准：未校准\r\n", b8 + "温度补偿：未校准"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The linearisation state has no prefix of its own.
    EXPECT_EQ(text.find(b8 + b8 + "线性化：未校准"), std::string::npos);
}

// A section whose read failed says so in place of its values, on every form
// of the record; the sections after it go on. Before, a refused 12, 14 or
// 15 wrote the number, limits, range, damping and output the record held
// from the save before.
void TextRecordTest::EachFailedSectionSaysSo(const std::string& prefix) {
    // The lines are what a failed section must say. The stale values are those of the save before,
    // which must not turn up again.
    struct Case {
        int command;
        std::vector<std::string> lines;
        std::vector<std::string> stale;
    };
    const Case cases[] = {
        {12, {prefix + "设备编号：读取失败\r\n"}, {"KESTRIN PRESSURE TRANSMITTER"}},
        {14, {prefix + "传感器量程：读取失败\r\n\r\n"}, {"-250.000 ～ 250.000"}},
        {15,
         {prefix + "主变量量程单位：读取失败\r\n\r\n", prefix + "主变量量程：读取失败\r\n\r\n",
          prefix + "阻尼：读取失败\r\n\r\n", prefix + "输出特性：读取失败\r\n\r\n"},
         {"0.000 ～ 100.000", "0.500 S", "输出特性：线性"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A good save first puts real values into the shared record, so that a failed read
        // afterwards has something old it could wrongly show.
        const std::string good = Save();
        for (const std::string& value : c.stale) ASSERT_NE(good.find(value), std::string::npos) << value;
        Instrument().Model().refusals.refuse(static_cast<std::uint8_t>(c.command), sim::rc::kBusy);
        const std::string text = Save();   // an unexpected box would fail the test
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << text;
        for (const std::string& value : c.stale) EXPECT_EQ(text.find(value), std::string::npos) << value << text;
        // The last section is still there, so the record went on past the failed one.
        EXPECT_NE(text.find("温度补偿：未校准"), std::string::npos) << text;
    }
}

TEST_F(TextRecordTest, AFailedNumberLimitsOrRangeReadSaysSoInPlaceOfTheirValues) {
    ShowFresh();
    EachFailedSectionSaysSo("");
}

TEST_F(PrefixedRecordTest, AFailedNumberLimitsOrRangeReadSaysSoInPlaceOfTheirValues) {
    ShowFresh();
    EachFailedSectionSaysSo(std::string(8, ' '));
}

// After a refused 15 the calibration values, which stand in the PV unit
// that read brings, say the failure in place of the unit and of each row.
// Before, they were converted into the unit of the save before.
TEST_F(TextRecordTest, AFailedRangeReadLeavesNoValueInAnUnreadUnit) {
    ShowFresh(Calibrated);
    const std::string good = Save();
    for (const char* value : {"零点校准值：0.250kPa", "99.500", "12.500", "98765.000", "100.200"})
        ASSERT_NE(good.find(value), std::string::npos) << value;
    Instrument().Model().refusals.refuse(15, sim::rc::kBusy);
    const std::string text = Save();   // an unexpected box would fail the test
    // A failed row keeps its indent of 24 columns and has the failure text in place of the values,
    // so two stored points still give two rows.
    const std::string row = std::string(24, ' ') + "读取失败\r\n";
    for (const std::string& line :
         {std::string("零点校准值：读取失败\r\n"), "上限校准值:     采集值(读取失败)         校准值(读取失败)\r\n" + row,
          "用户校准值:     采集值(读取失败)         校准值(读取失败)\r\n" + row + row,
          "线性化校准值:   采集值(Specal)          校准值(读取失败)\r\n" + row + row,
          std::string("标定压力值    读取失败\r\n") + row, "各温度下，补偿前压力值(读取失败)\r\n" + row + row})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // None of the calibration values may appear, although the blocks holding them could be read:
    // without the unit from command 15 they cannot be converted.
    for (const char* value : {"0.250", "99.500", "12.500", "98765.000", "100.200"})
        EXPECT_EQ(text.find(value), std::string::npos) << value << text;
}

// ---- The printed record ----

class PrintedRecordTest : public SettingsPageTest {
protected:
    // Draws the record on a canvas that keeps its drawing calls, where texts, fonts and positions
    // can be checked. The tests press Print first, so the blocks the record shows have been read
    // by then.
    std::vector<ui::DrawOp> Draw() {
        ui::RecordingCanvas canvas(ui::Size{4960, 7016}, 600);
        Settings().PrintDataRecord(canvas);
        return canvas.Ops();
    }
    static constexpr const char* kTitle = "变　送　器　数　据　记　录";
    // The rows' texts, without the title.
    static std::vector<std::string> Texts(const std::vector<ui::DrawOp>& ops) {
        std::vector<std::string> out;
        for (const ui::DrawOp& op : ops)
            if (op.op == "text" && op.text != kTitle) out.push_back(op.text);
        return out;
    }
};

TEST_F(PrintedRecordTest, RowsStandAtTheirPositionsInTheirFonts) {
    ShowFresh([](InstrumentState& s) {
        // Bit 0x10 of the first parameter marks the lower trim alone, so the rows must show one
        // calibrated state among uncalibrated ones.
        StoreBlock(s, 0, 0x10);
        StoreBlock(s, 6, 0, 0, 12.5f, 0.0f);
        s.transferFunction = 2;
    });
    // Printing reads the calibration blocks only. The unit, the range and the output
    // characteristic have to be in the shared record beforehand, which this command sees to.
    ASSERT_EQ(hart::RunHartCommand(15), 1);
    ui::test::ExpectPrintPreview(false);
    Click(P::kPrint);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 202, 202}));   // zero trim, lower trim
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    ASSERT_EQ(ui::test::PrintPagesDrawn().size(), 1u);

    const std::vector<ui::DrawOp> ops = Draw();
    // One hundredth of the page height, 70.16. Row k starts at (2k + 5) of these, so row 1 stands
    // at 7 × 70.16 = 491 and row 2 at 9 × 70.16 = 631, cut to whole units.
    const float Y = 7016 * 0.01f;
    // Holds pointers into ops, so that list must stay unchanged for as long as the rows are used.
    std::vector<const ui::DrawOp*> rows;
    for (const ui::DrawOp& op : ops)
        if (op.op == "text" && op.text != kTitle) rows.push_back(&op);
    ASSERT_GE(rows.size(), 16u);
    for (std::size_t k = 1; k <= rows.size(); ++k) {
        EXPECT_EQ(rows[k - 1]->rect.top, static_cast<int>((2.0f * static_cast<float>(k) + 5.0f) * Y)) << k;
        EXPECT_EQ(rows[k - 1]->rect.left, static_cast<int>(10.0f * 4960 * 0.01f)) << k;
    }
    // The first row is a heading in bold, the second an item in the normal face and weight.
    EXPECT_EQ(rows[0]->font.face, "黑体");
    EXPECT_EQ(rows[0]->font.weight, 700);
    EXPECT_EQ(rows[1]->font.face, "宋体");
    EXPECT_EQ(rows[1]->font.weight, 400);
    const std::vector<std::string> texts = Texts(ops);
    EXPECT_EQ(texts[6], "输出特性　：开方");
    EXPECT_EQ(texts[8], "零点校准：【未校准】");
    EXPECT_EQ(texts[9], "上限校准：【未校准】");
    EXPECT_EQ(texts[10], "下限校准：【已校准】；   校准值：12.500000 kPa, 0.000000 kPa");
    EXPECT_EQ(texts[11], "用户校准：未校准");
    EXPECT_EQ(texts[13], "温度补偿：未校准");
    EXPECT_EQ(texts[15], "线性化：未校准");
    // The title, centred in the border, and the border.
    bool title = false, border = false;
    for (const ui::DrawOp& op : ops) {
        // The title's box spans the border's full width, from 100 to 4860, which is what centres
        // it.
        title = title || (op.op == "text" && op.text == kTitle && op.rect.left == 100 && op.rect.right == 4860);
        border = border || (op.op == "rect" && op.rect == ui::Rect{100, 50, 4860, 6996});
    }
    EXPECT_TRUE(border);
    EXPECT_TRUE(title);
}

TEST_F(PrintedRecordTest, TablesArePaddedToSixteenColumns) {
    ShowFresh([](InstrumentState& s) {
        Calibrated(s);
        // Replaces the 0x3F set by Calibrated: the three tables stay flagged, and the trims count
        // as uncalibrated although their blocks are filled.
        StoreBlock(s, 0, 0x07);
    });
    // The record as the other pages left it (the print reads only the blocks).
    for (int command : {12, 14, 15}) ASSERT_EQ(hart::RunHartCommand(command), 1);
    ui::test::ExpectPrintPreview(false);
    Click(P::kPrint);
    const std::vector<std::string> texts = Texts(Draw());
    // The first user point, 10.0 read and 12.5 calibrated, with six decimals: nine characters and
    // seven blanks make the column of 16.
    const std::string pad = "12.500000" + std::string(7, ' ');
    const std::string ten = "10.000000" + std::string(7, ' ');
    const std::string ideo9 = "　　　　　　　　　", ideo4 = "　　　　";
    EXPECT_NE(std::find(texts.begin(), texts.end(), ideo9 + ten + ideo4 + pad), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "用户校准数据:　　采集值(kPa)，　　　　　　标定值(kPa)"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "用户校准：      已经过2点用户校准"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "线性化校准数据:   采集值(Specal)          校准值(kPa)"),
              texts.end());
    EXPECT_EQ(texts[0], "设备编号　：KESTRIN PRESSURE TRANSMITTER");
    EXPECT_EQ(texts[3], "传感器量程：-250.000 ～ 250.000 kPa");
    EXPECT_EQ(texts[4], "变送器量程：0.000 ～ 100.000 kPa");
    EXPECT_TRUE(std::regex_match(texts[1], std::regex("记录时间　：\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}")));
    // A temperature row: the sensor output as stored, then the two pressures.
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "　　　" + P::PadText(20.0f) + " " + "　　　" + P::PadText(0.1f) + P::PadText(100.2f)),
              texts.end());
    // The progress: one step, three flags, the estimate of 2 + 2 + 2 × 2.
    EXPECT_EQ(Instrument().ProgressSteps().back(), 1 + 3 + 8);
}


// A compensated instrument whose summary (block 1) cannot be read: the
// section's header, no summary line, the calibration-pressure line alone,
// and nothing read after it; the file ends there.
TEST_F(TextRecordTest, AFailedSummaryReadLeavesTheCompensationSectionItsPressureLineOnly) {
    // Compensation alone is flagged, so no other section reads a block and the list at the end can
    // be compared whole.
    ShowFresh([](InstrumentState& s) {
        Calibrated(s);
        StoreBlock(s, 0, 0x02);
    });
    RefuseBlockRead(1);
    Instrument().ClearRecords();
    const std::string text = Save();   // an unexpected box would fail the test
    // The pressure line ends after its unit, without the row of pressures that a complete section
    // has below it.
    const std::string tail = Crlf(H("温度补偿", 29) + std::string(32, ' ') + "标定压力值    kPa\n");
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find("点压力补偿校准"), std::string::npos);
    EXPECT_EQ(text.find("温度传感器输出值"), std::string::npos);
    // Of the compensation's blocks only the summary was asked for.
    std::vector<int> blocks;
    for (const auto& request : Instrument().Requests())
        if (request.size() == 5) blocks.push_back(request[2]);
    // Blocks 12, 11 and 13 are not asked for, because without the summary their numbers of
    // temperatures and pressures are unknown.
    EXPECT_EQ(blocks, (std::vector<int>{1}));
}

}  // namespace
}  // namespace settings_page_test
}   // namespace tvx::pages
