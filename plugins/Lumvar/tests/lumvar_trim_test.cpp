// Lumvar.so against the simulated Lumvar instrument: the zero trim page 4.3,
// the zero row of page 4.4 and the three-key test 6.3.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "lumvar_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/units.h"
#include "tvx/hart/wire/hart_timing.h"
#include "ui/app.h"

namespace lumvar::testing {
namespace lumvar_trim_test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace sp = tvx::sim::pressure;

// Compared as a whole string, both in the plug-in's own box on zeroing and in the plain message
// box on download, so its spelling must stay exactly as the plug-in shows it.
constexpr const char* kSpecialUnit = "校准单位不能是Specal,建议更改主变量单位为kPa";
constexpr std::uint8_t kFtH2O = 3, kKpa = 12, kSpecial = 253;
// One ftH2O in kPa, taken from the library's conversion, so a trim stored with this value must be
// shown as "1.000" when the PV unit is ftH2O.
const float kKpaPerFtH2O = static_cast<float>(tvx::hart::UnitToKpa(3, 1.0f));

constexpr int kZeroPage = 19018;
constexpr int kZeroButton = 19000, kReadButton = 19001, kDownloadButton = 19002;
constexpr int kStateEdit = 19007, kValueEdit = 19008, kUnitLabel = 19024;
// These numbers also belong to the page's zero and download buttons. Ids are looked up inside one
// window, so the two sets do not clash as long as each is used on its own dialog.
constexpr int kBoxLeft = 19000, kBoxRight = 19002;

// A block request after its two guard bytes; a read (202) is block, 0, 0.
Bytes AfterGuard(const Bytes& request) { return request.size() < 2 ? Bytes{} : Bytes(request.begin() + 2, request.end()); }
Bytes Read(std::uint8_t block) { return {block, 0, 0}; }

// What a plug-in box showed.
struct Box {
    std::string text, caption;
    int button = 0;
};

// Tests of pages 4.3 and 4.4. A test first sets the simulated instrument's blocks and unit, then
// shows the page, drops the records of the showing, queues answers for the boxes it expects,
// presses a button, and compares the commands sent and the texts shown. Block 0's first parameter
// holds the calibration state, block 9's first value the zero trim.
class LumvarZeroTrimTest : public LumvarFixture<> {
protected:
    // Both blocks are zeroed after the base set-up, so a test that sets neither starts
    // uncalibrated with a trim of 0.
    void SetUp() override {
        LumvarFixture<>::SetUp();
        SetBlock(0, 0x00, 0x00, 0.0f);
        SetBlock(9, 0, 0, 0.0f);
    }
    // The value is stored with the kPa unit code whatever the PV unit is; tests in ftH2O rely on
    // the plug-in converting it.
    void SetBlock(std::uint8_t block, std::uint8_t param1, std::uint8_t param2, float value1) {
        sp::CalBlock b;
        b.blockNumber = block;
        b.param1 = param1;
        b.param2 = param2;
        b.pairs[0] = {kKpa, value1};
        sp::StoreCalBlock(host.State(), b);
    }
    void ShowZeroTrim() {
        LoadAndStart();
        library->setBtnDown(4, 3);
        ASSERT_TRUE(Page(kZeroPage));
        // Showing the page itself sends command 1. Clearing here lets tests expect exact command
        // lists from their own presses.
        host.ClearRecords();
    }
    // The next plug-in box is answered with `button` and noted.
    void AnswerBox(int button) {
        // Must be called before the press that opens the box, because the box is modal and the
        // press does not return until it is answered. Two calls answer two boxes in turn.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText(), button});
            // Replaces the pressed id stored just above by the number of buttons: 2 if the left
            // one is visible, otherwise 1. It is read before the click, which closes the box.
            boxes.back().button = box.Item(kBoxLeft).IsVisible() ? 2 : 1;   // buttons shown
            ui::test::Click(box, button);
        });
    }
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its next line.
    void Press(int button) { ASSERT_TRUE(ui::test::Click(Page(kZeroPage).Child(button))); }
    std::string Shown(int id) { return Page(kZeroPage).Child(id).GetText(); }
    void Type(const std::string& text) { Page(kZeroPage).Child(kValueEdit).SetText(text); }
    // Block numbers of the 201 and 202 commands sent, as "201:9".
    std::vector<std::string> BlockCommands() {
        std::vector<std::string> out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) {
            std::string c = std::to_string(commands[i]);
            if ((commands[i] == 201 || commands[i] == 202) && requests[i].size() > 2)
                c += ":" + std::to_string(requests[i][2]);
            out.push_back(c);
        }
        return out;
    }
    std::vector<Box> boxes;
};

TEST_F(LumvarZeroTrimTest, ShowingReadsThePvUnitAndEmptiesTheFields) {
    host.State().pvUnit = kFtH2O;
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(4, 3);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(kUnitLabel), "FtH20");
    EXPECT_EQ(Shown(kStateEdit), "");
    EXPECT_EQ(Shown(kValueEdit), "");
    EXPECT_EQ(Shown(19023), "零点校准：");
    // The unit is changed at the instrument while the plug-in stays loaded, so the second showing
    // has to read it again. The special unit's label falls back to kPa.
    host.State().pvUnit = kSpecial;
    library->setBtnDown(4, 3);
    EXPECT_EQ(Shown(kUnitLabel), "kPa");
}

TEST_F(LumvarZeroTrimTest, WriteProtectionDisablesZeroValueAndDownloadButNotRead) {
    host.State().writeProtect = 1;
    ShowZeroTrim();
    for (int id : {kZeroButton, kValueEdit, kDownloadButton}) EXPECT_FALSE(Enabled(kZeroPage, id)) << id;
    EXPECT_TRUE(Enabled(kZeroPage, kReadButton));
}

TEST_F(LumvarZeroTrimTest, ZeroPvAsksThenSendsFortyThreeAndReadsTheTrim) {
    // 0x20 is bit 5 alone, the bit that makes the state read as calibrated.
    SetBlock(0, 0x20, 0x05, 0.0f);
    SetBlock(9, 0, 0, 0.25f);
    ShowZeroTrim();
    AnswerBox(kBoxLeft);
    Press(kZeroButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "确定要将当前的主变量值调整为零吗？");
    EXPECT_EQ(boxes[0].caption, "主变量调零");
    EXPECT_EQ(boxes[0].button, 2);
    // The accepted zero is followed by a read of block 0 for the state and block 9 for the value,
    // which fill the two fields.
    EXPECT_EQ(BlockCommands(), (std::vector<std::string>{"43", "202:0", "202:9"}));
    // Command 43 goes out without any data, not even the guard bytes of the block commands.
    EXPECT_TRUE(host.Requests()[0].empty());
    EXPECT_EQ(Shown(kStateEdit), "已校准");
    EXPECT_EQ(Shown(kValueEdit), "0.250");
}

TEST_F(LumvarZeroTrimTest, ZeroPvSendsNothingOnExitOrInTheSpecialUnit) {
    ShowZeroTrim();
    AnswerBox(kBoxRight);
    Press(kZeroButton);
    EXPECT_TRUE(host.Commands().empty());

    host.State().pvUnit = kSpecial;
    // Showing the page again makes the plug-in pick up the new unit; the records are cleared
    // afterwards to drop that read.
    library->setBtnDown(4, 3);
    host.ClearRecords();
    // The question from the first half is still in the list and would otherwise be boxes[0].
    boxes.clear();
    AnswerBox(plugin_tests::kPluginBoxOnlyButton);
    Press(kZeroButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSpecialUnit);
    EXPECT_EQ(boxes[0].caption, "警告");
    EXPECT_EQ(boxes[0].button, 1);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(LumvarZeroTrimTest, ARefusedZeroShowsItsOwnBoxAndReadsNothing) {
    ShowZeroTrim();
    host.Model().refusals.refuse(43, tvx::sim::rc::kInvalidSelection);
    // The first answer confirms the question, the second closes the failure box that follows the
    // refusal.
    AnswerBox(kBoxLeft);
    AnswerBox(kBoxLeft);
    Press(kZeroButton);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "主变量调零失败！");
    EXPECT_EQ(boxes[1].caption, "警告");
    EXPECT_EQ(boxes[1].button, 2);
    EXPECT_EQ(host.Commands(), (std::vector<int>{43}));
}

TEST_F(LumvarZeroTrimTest, ReadShowsTheStateBitAndTheValueInThePvUnit) {
    struct Case {
        std::uint8_t state, unit;
        float kpa;
        const char* stateText;
        const char* value;
    };
    // 0xDF has every bit but bit 5 set and still reads as uncalibrated, so no other bit may count.
    // 0x24 adds bit 2 to bit 5 and stays calibrated.
    const Case cases[] = {
        {0x20, kKpa, 0.1f, "已校准", "0.100"},
        {0xDF, kKpa, -1.5f, "未校准", "-1.500"},
        {0x24, kFtH2O, kKpaPerFtH2O, "已校准", "1.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        host.State().pvUnit = c.unit;
        SetBlock(0, c.state, 0, 0.0f);
        SetBlock(9, 0, 0, c.kpa);
        ShowZeroTrim();
        Press(kReadButton);
        EXPECT_EQ(BlockCommands(), (std::vector<std::string>{"202:0", "202:9"}));
        EXPECT_EQ(AfterGuard(host.Requests()[0]), Read(0));
        EXPECT_EQ(AfterGuard(host.Requests()[1]), Read(9));
        EXPECT_EQ(Shown(kStateEdit), c.stateText);
        EXPECT_EQ(Shown(kValueEdit), c.value);
        // ShowZeroTrim loads the plug-in, so each case has to unload it before the next one.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarZeroTrimTest, AFailedReadShowsOneBoxAndKeepsTheFields) {
    SetBlock(9, 0, 0, 0.1f);
    ShowZeroTrim();
    // Fills the value field with "0.100" first, so that a kept text can be told from an emptied
    // one.
    Press(kReadButton);
    host.ClearRecords();
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    AnswerFailureBoxes(1);
    Press(kReadButton);
    EXPECT_EQ(failureBoxes, 1);
    // The refusal of block 0 ends the read; block 9 is not asked for.
    EXPECT_EQ(BlockCommands(), (std::vector<std::string>{"202:0"}));
    EXPECT_EQ(Shown(kValueEdit), "0.100");
}

TEST_F(LumvarZeroTrimTest, DownloadSendsOnlyAChangedText) {
    // Bit 5 is clear while bit 2 and the second parameter are set, so the later write shows
    // whether the other flags survive.
    SetBlock(0, 0x04, 0x07, 0.0f);
    SetBlock(9, 0, 0, 0.1f);
    ShowZeroTrim();
    Press(kDownloadButton);   // empty as shown after showing
    EXPECT_TRUE(host.Commands().empty());
    Press(kReadButton);
    host.ClearRecords();
    Press(kDownloadButton);   // the text read, unchanged
    EXPECT_TRUE(host.Commands().empty());

    Type("0.10");             // the same number, another text
    Press(kDownloadButton);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    // The value goes out first in block 9. Block 0 is then read, so that its other bits can be
    // kept, and written back with the state bit set. Blocks 254 and 255 follow, and the last two
    // reads refresh the fields.
    EXPECT_EQ(BlockCommands(),
              (std::vector<std::string>{"201:9", "202:0", "201:0", "201:254", "201:255", "202:0", "202:9"}));
    const auto requests = host.Requests();
    ASSERT_EQ(requests[0].size(), 20u);
    // Expected layout after the guard: block number, two parameters, unit code, four float bytes,
    // then zeros up to 18 bytes. With the guard that makes the 20 checked above.
    Bytes block9{9, 0, 0, kKpa};
    for (std::uint8_t b : FloatBytes(0.1f)) block9.push_back(b);
    block9.resize(18, 0);
    EXPECT_EQ(AfterGuard(requests[0]), block9);
    Bytes block0(18, 0);
    // 0x04 with bit 5 added is 0x24; the second parameter, 0x07, comes back unchanged.
    block0[1] = 0x24, block0[2] = 0x07;
    EXPECT_EQ(AfterGuard(requests[2]), block0);
    // Both writes of one download carry the same two guard bytes.
    EXPECT_EQ(Bytes(requests[2].begin(), requests[2].begin() + 2), Bytes(requests[0].begin(), requests[0].begin() + 2));
    // Requests 3 and 4 are blocks 254 and 255: past the block number at index 2 everything is
    // zero.
    for (std::size_t i : {3u, 4u}) {
        ASSERT_EQ(requests[i].size(), 20u);
        EXPECT_TRUE(std::all_of(requests[i].begin() + 3, requests[i].end(), [](std::uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(Shown(kStateEdit), "已校准");
    EXPECT_EQ(Shown(kValueEdit), "0.100");
}

TEST_F(LumvarZeroTrimTest, ADownloadInFtH2OIsSentInKpa) {
    host.State().pvUnit = kFtH2O;
    ShowZeroTrim();
    Type("1.000");
    Press(kDownloadButton);
    ASSERT_FALSE(host.Requests().empty());
    const Bytes block9 = host.Requests()[0];
    ASSERT_EQ(block9.size(), 20u);
    EXPECT_EQ(block9[5], kKpa);
    // The float follows the unit byte at index 5, high byte first, so bytes 6 to 9 are put
    // together from the top down.
    const float sent = std::bit_cast<float>(std::uint32_t(block9[6]) << 24 | std::uint32_t(block9[7]) << 16 |
                                            std::uint32_t(block9[8]) << 8 | block9[9]);
    EXPECT_NEAR(sent, kKpaPerFtH2O, 1e-4f);
    EXPECT_EQ(Shown(kValueEdit), "1.000");
}

TEST_F(LumvarZeroTrimTest, ADownloadStopsAtTheFirstRefusalWithOneBox) {
    ShowZeroTrim();
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);   // block 0's write
    AnswerFailureBoxes(1);
    Type("0.5");
    Press(kDownloadButton);
    EXPECT_EQ(failureBoxes, 1);
    // Block 9 has already been written when block 0 is refused. Blocks 254 and 255 and the final
    // reads are left out.
    EXPECT_EQ(BlockCommands(), (std::vector<std::string>{"201:9", "202:0", "201:0"}));
}

TEST_F(LumvarZeroTrimTest, AnEmptiedOrNonNumericValueIsRefusedAndNothingIsSent) {
    SetBlock(9, 0, 0, 0.1f);
    // The read before typing matters for "": an empty text equal to the one shown is skipped
    // without a box, but after "0.100" it counts as a change and is refused. "1e999" is written as
    // a number but exceeds the range of a double.
    for (const char* typed : {"", "abc", "1e999"}) {
        SCOPED_TRACE(typed);
        ShowZeroTrim();
        Press(kReadButton);
        host.ClearRecords();
        // Boxes of earlier cases are still counted, so each case checks for one more than before.
        const std::size_t before = BoxesWith("数据不合理 !");
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 !");
        Type(typed);
        Press(kDownloadButton);
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(BoxesWith("数据不合理 !"), before + 1);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarZeroTrimTest, DownloadInTheSpecialUnitIsRefused) {
    host.State().pvUnit = kSpecial;
    ShowZeroTrim();
    ui::test::ExpectMessageBox(ui::kIdOk, kSpecialUnit);
    Type("0.5");
    Press(kDownloadButton);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(BoxesWith(kSpecialUnit), 1u);
}

// Page 4.4 with the zero row.
TEST_F(LumvarZeroTrimTest, CancelPageShowsTheZeroRowAndCancelsOnlyTheZeroTrim) {
    SetBlock(0, 0x3C, 0x02, 0.0f);
    LoadAndStart();
    library->setBtnDown(4, 4);
    const ui::Window page = Page(19019);
    ASSERT_TRUE(page);
    for (int id : {19024, 19010, 19101}) EXPECT_TRUE(page.Child(id).IsVisible()) << id;
    EXPECT_EQ(page.Child(19010).GetText(), "已校准");
    EXPECT_EQ(page.Child(19024).GetText(), "零点校准：");
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(19101)));
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    // Block 0 is read before it is written, because the write carries the whole flag byte. Block 9
    // is not touched, and the last read refreshes the row.
    EXPECT_EQ(BlockCommands(), (std::vector<std::string>{"202:0", "201:0", "201:255", "202:0"}));
    ASSERT_GE(host.Requests().size(), 2u);
    // Bytes 3 and 4 are block 0's parameters. 0x3C without bit 5 is 0x1C, so the flags in bits 2
    // to 4 and the second parameter stay as they were.
    EXPECT_EQ(host.Requests()[1][3], 0x1C);
    EXPECT_EQ(host.Requests()[1][4], 0x02);
    EXPECT_EQ(page.Child(19010).GetText(), "未校准");
}

// Page 6.3.
constexpr int kKeyPage = 19043;
constexpr int kStart = 19000, kStop = 19001;
constexpr int kZeroState = 19020, kSpanState = 19021, kModeState = 19022;
constexpr const char* P = "按下";
constexpr const char* R = "未按下";

class LumvarKeyTestBase {
protected:
    static std::array<std::uint8_t, 5> Keys(std::uint8_t b0) { return {b0, 0, 0, 0, 0}; }
};

// The base depends on the template parameter, so its members are reached through this->; without
// it their names would not be found.
template <class Base>
class KeyFixture : public LumvarFixture<Base>, protected LumvarKeyTestBase {
protected:
    std::size_t Polls() {
        const auto c = this->host.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), 244));
    }
    void ShowKeyTest() {
        this->LoadAndStart();
        this->library->setBtnDown(6, 3);
        ASSERT_TRUE(this->Page(kKeyPage));
        this->host.ClearRecords();
    }
    // Started and served until `n` more polls have been answered.
    bool StartAndWait(std::size_t n) {
        // Counted before the click, so that a poll sent at once is included in the wait.
        const std::size_t before = Polls();
        if (!ui::test::Click(this->Page(kKeyPage).Child(kStart))) return false;
        const bool ok = ui::WaitServing([&] { return Polls() >= before + n; }, 10s);
        // Runs updates already posted to the page, so its fields are current when the test looks
        // at them.
        ui::ServePosted();
        return ok;
    }
    void Stop() { ASSERT_TRUE(ui::test::Click(this->Page(kKeyPage).Child(kStop))); }
    std::vector<std::string> States() {
        std::vector<std::string> out;
        for (int id : {kZeroState, kSpanState, kModeState}) out.push_back(this->Page(kKeyPage).Child(id).GetText());
        return out;
    }
};

using LumvarKeyTest = KeyFixture<ui::test::UiTest>;

TEST_F(LumvarKeyTest, EachKeyFollowsItsBit) {
    struct Case {
        std::uint8_t keys;
        std::vector<std::string> states;   // ZERO, SPAN, MODE
    };
    // A clear bit means pressed. 0x16 has bits 1, 2 and 4 set, so no key is down; 0x12 clears bit
    // 2, which is SPAN. 0xED sets bit 2 but clears 1 and 4, giving ZERO and MODE, and its other
    // set bits change nothing.
    const Case cases[] = {
        {0x16, {R, R, R}},
        {0x00, {P, P, P}},
        {0x12, {R, P, R}},
        {0xED, {P, R, P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.keys));
        tvx::sim::pressure::ScriptKeyBytes(host.State(), {Keys(c.keys)});
        ShowKeyTest();
        EXPECT_TRUE(host.Commands().empty());   // showing sends nothing
        ASSERT_TRUE(StartAndWait(2));
        EXPECT_FALSE(Enabled(kKeyPage, kStart));
        Stop();
        ui::ServePosted();
        EXPECT_EQ(States(), c.states);
        EXPECT_TRUE(Enabled(kKeyPage, kStart));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarKeyTest, PollsFollowEachOtherWithoutAPause) {
    // When each poll reached the instrument.
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<Clock::time_point> arrived;
    tvx::sim::CommandEntry& keys = host.Model().commands[244];
    // The capture copies the old handler before the new one replaces it, so the call below reaches
    // the old one and not itself. The test's locals are captured by reference, so polling must be
    // stopped before they go out of scope.
    keys.handler = [&, answer = keys.handler](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        {
            // The lock covers just the noting of the time and is released before the answer is
            // made.
            const std::lock_guard lock(mutex);
            arrived.push_back(Clock::now());
        }
        return answer(s, r);
    };
    ShowKeyTest();
    ASSERT_TRUE(StartAndWait(20));
    Stop();
    // The standard key test pauses 200 ms after every poll, so no two of its
    // polls are ever closer; a slow machine only moves these apart, and not
    // every one of them.
    const std::lock_guard lock(mutex);
    ASSERT_GE(arrived.size(), 20u);
    Clock::duration closest = Clock::duration::max();
    // Looks for the smallest gap, since a single one under the pause is enough to prove that polls
    // are not held back.
    for (std::size_t i = 1; i < arrived.size(); ++i) closest = std::min(closest, arrived[i] - arrived[i - 1]);
    EXPECT_LT(closest, tvx::hart::wire::HartTiming::FromEnvironment().ms(200.0));
}

TEST_F(LumvarKeyTest, AFailedPollChangesNothingAndPollingGoesOn) {
    // 0x12 gives SPAN pressed, which differs from the untouched page, so a reset of the fields
    // would be noticed.
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {Keys(0x12)});
    ShowKeyTest();
    ASSERT_TRUE(StartAndWait(1));
    host.SetSilent({244});
    // Polls without a reply are still recorded, so two more of them show that polling outlives a
    // failure.
    const std::size_t polls = Polls();
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= polls + 2; }, 10s));
    Stop();
    ui::ServePosted();
    EXPECT_EQ(States(), (std::vector<std::string>{R, P, R}));
}

TEST_F(LumvarKeyTest, StopWhileIdleOnlyEnablesStart) {
    ShowKeyTest();
    // Disabled by hand, since without polling nothing else would have done it and Stop's effect
    // could not be seen.
    this->Page(kKeyPage).Child(kStart).Enable(false);
    Stop();
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(States(), (std::vector<std::string>{R, R, R}));
}

TEST_F(LumvarKeyTest, AnotherPageEndsThePollingBeforeItsFirstCommand) {
    ShowKeyTest();
    ASSERT_TRUE(StartAndWait(1));
    library->setBtnDown(4, 3);
    const auto commands = host.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 1);   // page 4.3's read, after the last poll
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 1), 1);
    const std::size_t polls = Polls();
    // The condition stays false, so this simply serves the window for 50 ms, time in which a
    // surviving poll loop would raise the count.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(), polls);
    EXPECT_FALSE(Page(kKeyPage).IsVisible());
    // Leaving the page ends polling as Stop does: the start button is usable again although Stop
    // was not pressed.
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
}

}  // namespace
}  // namespace lumvar_trim_test
}  // namespace lumvar::testing
