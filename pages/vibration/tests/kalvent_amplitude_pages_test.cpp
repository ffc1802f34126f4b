// Menus 3 and 7 of Kalvent.so against the simulated Kalvent instrument: the
// monitor polling once a second (3.1), the sensor-value capture popup, the
// amplitude calibration of the four measurement types (7.1) and its
// instructions (7.2).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace kalvent::testing {
namespace kalvent_amplitude_pages_test {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block201Units;
using tvx::sim::pressure::CalBlock;

// Control ids are unique only within one dialog. 19018 and 19019, for example, are the first two
// row lists here and the type and count lists on the calibration page, so each lookup needs the
// page id as well.
constexpr int kMonitorPage = 19011;
// Same order as kUnitLabels below: primary variable, current, percentage, sensor value. Values()
// and Units() return their texts in this order, so reordering one array breaks the expected lists
// of the tests.
constexpr int kValueLabels[4] = {19028, 19029, 19030, 19031};
constexpr int kUnitLabels[4] = {19108, 19109, 19118, 19119};
// The four data bytes of command 33 as page 3.1 sends them. The capture popup of page 7.1 sends
// the same command with {4, 4, 4, 4}, so this constant fits the monitor tests alone.
const Bytes kPollRequest = {2, 0, 1, 4};

// The index counts from 0, and -1 means that nothing is selected. The tests use -1 to tell a
// cleared choice from the first item.
int SelectedIn(int dialogId, int combo) { return ui::ComboBox(ui::test::FindDialog(dialogId).Child(combo)).GetCurSel(); }

// ---- Page 3.1 ----

class KalventMonitorTest : public KalventFixture<> {
protected:
    // The values of the polls, counted by the instrument.
    void CountPolls() {
        // Taken by reference, because the wrapped handler has to be stored back into the model's
        // own command table. Call CountPolls before the page is shown, or the first polls go
        // uncounted.
        auto& entry = host.Model().commands[33];
        // Copied before the entry is overwritten. If the lambda looked the handler up in the entry
        // instead, it would find itself and recurse without end.
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [this, answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            {
                // The inner braces release the lock before the original handler runs, so answering
                // a request does not hold up a test that is reading the arrivals.
                const std::lock_guard<std::mutex> lock(mutex_);
                arrivals_.push_back(std::chrono::steady_clock::now());
            }
            return answer(s, r);
        };
    }
    // Returns a copy made under the lock. The caller can then walk the times while further polls
    // are still being added.
    std::vector<std::chrono::steady_clock::time_point> Polls() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }
    // n is the total since CountPolls, not a number of new polls. ClearRecords does not reset this
    // count, so a test that wants fresh polls must add to the size it read before. False means
    // that 30 seconds passed first.
    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return Polls().size() >= n; }, 30s);
    }
    std::vector<std::string> Values() {
        std::vector<std::string> v;
        for (int id : kValueLabels) v.push_back(Shown(kMonitorPage, id));
        return v;
    }
    std::vector<std::string> Units() {
        std::vector<std::string> v;
        for (int id : kUnitLabels) v.push_back(Shown(kMonitorPage, id));
        return v;
    }
    // Keeps the command 33 entries out of everything the instrument recorded, so the commands of
    // the pages shown before or after do not disturb a check of the poll data.
    std::vector<CommandBytes> PollsSent() {
        std::vector<CommandBytes> polls;
        for (const CommandBytes& c : Sent())
            if (c.first == 33) polls.push_back(c);
        return polls;
    }

    // Guards arrivals_, which the command handler appends to while the test reads it through
    // Polls().
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> arrivals_;
};

// The two commands of the show are checked by position, and they account for the two progress
// steps. The polls are checked by content, because their number depends on how long the test
// waits.
TEST_F(KalventMonitorTest, TheShowReadsFifteenAndFourteenAndEveryPollAsksForTwoZeroOneFour) {
    SetVibration(1, 1, {});
    host.State().damping = 1.5f;
    CountPolls();
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    ASSERT_TRUE(WaitPolls(3));
    // Moving to page 1.1 ends the polling, so the records no longer gain polls while they are
    // examined. The commands page 1.1 may add come later and do not touch the first two entries.
    library->setBtnDown(1, 1);
    const std::vector<int> commands = host.Commands();
    // Fatal on purpose: the next two lines index the vector and would read past its end if fewer
    // commands had been sent.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], 15);
    EXPECT_EQ(commands[1], 14);
    for (const CommandBytes& poll : PollsSent()) EXPECT_EQ(poll.second, kPollRequest);
    EXPECT_EQ(Shown(kMonitorPage, 19024), "um");
    EXPECT_EQ(Shown(kMonitorPage, 19027), "1.500 S");
    EXPECT_EQ(Units(), (std::vector<std::string>{"um", "mA", "%", "mV"}));
    // Each list holds its one item, selected.
    const std::pair<int, const char*> rows[] = {{19018, "主变量"}, {19019, "电流值"}, {19032, "百分比"}, {19042, "传感器值"}};
    // Each row's list offers a single item. Checking both the whole item list and index 0 shows
    // that it is filled and also preselected, without the user choosing anything.
    for (auto [list, item] : rows) {
        EXPECT_EQ(ui::ComboBox(Page(kMonitorPage).Child(list)).Items(), (std::vector<std::string>{item})) << list;
        EXPECT_EQ(SelectedIn(kMonitorPage, list), 0) << list;
    }
}

// Types 0 and 3 share mm/s, and type 8, which lies outside the four known ones, gives the text
// "none". The unit appears in two places, the label 19024 and the first row's unit label, and both
// must follow the type.
TEST_F(KalventMonitorTest, TheUnitsFollowTheMeasurementType) {
    struct Case {
        std::uint8_t type;
        const char* unit;
    };
    for (const Case& c : {Case{0, "mm/s"}, Case{1, "um"}, Case{2, "mm/s2"}, Case{3, "mm/s"}, Case{8, "none"}}) {
        SCOPED_TRACE(c.type);
        SetVibration(c.type, 0, {});
        if (c.type > 3) AnswerBox();   // page 1.1 on start asks for the limits of a type it lacks
        ASSERT_TRUE(Show(3, 1, kMonitorPage));
        EXPECT_EQ(Shown(kMonitorPage, 19024), c.unit);
        EXPECT_EQ(Shown(kMonitorPage, 19108), c.unit);
        // The plug-in is unloaded after each case, so the next type is read on a fresh start and
        // no label text carries over. The collected boxes are emptied for the same reason.
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// Three phases: a good poll, refused polls, then good polls again. Only the value labels are
// emptied by the failure; the units come from what the show read and stay in place.
TEST_F(KalventMonitorTest, AFailedPollEmptiesTheValuesAndKeepsTheUnitsAndTheNextGoodOneFillsThem) {
    host.State().pv = 3.25f;
    tvx::sim::vibration::ScriptSensorValues(host.State(), {0.5f});
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(ui::WaitServing([&] { return !Shown(kMonitorPage, 19031).empty(); }, 30s));
    EXPECT_EQ(Shown(kMonitorPage, 19031), "0.500");
    host.Between([](tvx::sim::DeviceModel& m) {
        // Refuses command 33 from the first one on and not just once. With a single refusal the
        // next good poll could refill the labels before the test saw them empty.
        m.refusals.refuse(33, tvx::sim::rc::kInvalidSelection, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    });
    ASSERT_TRUE(ui::WaitServing([&] { return Shown(kMonitorPage, 19028).empty(); }, 30s));
    EXPECT_EQ(Values(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Units(), (std::vector<std::string>{"mm/s", "mA", "%", "mV"}));
    host.Between([](tvx::sim::DeviceModel& m) { m.refusals.clear(); });
    ASSERT_TRUE(ui::WaitServing([&] { return !Shown(kMonitorPage, 19028).empty(); }, 30s));
    // The sensor value returns as 0.500, the scripted 0.5 with three decimals. Nothing is pressed
    // or shown again in between, so the polling itself must have gone on through the refusals.
    EXPECT_EQ(Shown(kMonitorPage, 19031), "0.500");
    EXPECT_FALSE(Shown(kMonitorPage, 19029).empty());
}

// Selecting an item that is already selected still runs the page's selection handling. The poll
// request must come out of that unchanged, as {2, 0, 1, 4}.
TEST_F(KalventMonitorTest, ChoosingTheOnlyItemOfRowThreeOrFourAgainLeavesTheRequestAsItWas) {
    CountPolls();
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitPolls(1));
    ASSERT_TRUE(ui::test::Select(Page(kMonitorPage).Child(19032), 0));
    ASSERT_TRUE(ui::test::Select(Page(kMonitorPage).Child(19042), 0));
    host.ClearRecords();
    const std::size_t before = Polls().size();
    // Two further polls are awaited, not one: a poll already under way when the records were
    // cleared may be counted here without being recorded, and the second still leaves something to
    // examine.
    ASSERT_TRUE(WaitPolls(before + 2));
    library->setBtnDown(1, 1);
    const std::vector<CommandBytes> polls = PollsSent();
    ASSERT_FALSE(polls.empty());
    for (const CommandBytes& poll : polls) EXPECT_EQ(poll.second, kPollRequest);
}

// Four arrivals give three gaps to check. Each gap holds the pause plus the time of the exchange
// itself, so only a lower bound can be tested; an upper one would depend on the load of the
// machine.
TEST_F(KalventMonitorTest, EachPollIsFollowedByAPauseOfAThousandMilliseconds) {
    CountPolls();
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitPolls(4));
    library->setBtnDown(1, 1);
    const auto at = Polls();
    // The thousand milliseconds go through the same timing settings the environment supplies, so
    // the expected pause follows a time scale set for the test run.
    const auto pause = tvx::hart::wire::HartTiming::FromEnvironment().ms(1000.0);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], pause) << "poll " << i;
}

// The records are cleared just before the switch, which makes the first recorded command the first
// one of page 2.1. It must be 14, with no command 33 anywhere in the list.
TEST_F(KalventMonitorTest, SwitchingToTwoOneEndsThePollBeforeItsFirstCommand) {
    CountPolls();
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitPolls(2));
    host.ClearRecords();
    library->setBtnDown(2, 1);
    const std::vector<int> commands = host.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), 14);
    const std::size_t polls = Polls().size();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 33), 0);
    // The condition is always false, so this serves events for the full 50 ms and gives a poll
    // left pending the chance to show itself. The result is ignored because running out of time is
    // the intended outcome.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls().size(), polls);
}

// ---- Page 7.1 and its popup ----

constexpr int kCalPage = 19049, kTypeList = 19018, kCountList = 19019;
// kUpper and kLower are the two bounds from which the kSpread button fills the standard values.
// kReadCal starts the read from the instrument and kDownload the write to it.
constexpr int kUpper = 19055, kLower = 19056, kSpread = 19133, kReadCal = 19053, kDownload = 19054;
// The popup is a dialog of its own, so 19007 can be its value field and also the first collected
// field of type 0 on the page behind it.
constexpr int kCapture = 19063, kCaptureValue = 19007, kCaptureUnit = 19021;
// The controls of one measurement type. Index k of the three arrays belongs to the same row, so
// collected[k], standard[k] and acquire[k] are the parts of calibration point k, counted from 0.
struct TypeIds {
    int state, amplitude;
    std::array<int, 5> collected, standard, acquire;
};
// Indexed by the measurement type number, which is also the position in the type list: V-V, V-S,
// A-A, A-V. The ids cannot be computed from a base, since the runs have gaps: type 3's standard
// fields jump from 19038 to 19041, as 19039 and 19040 are the fifth acquire buttons of types 0 and
// 1.
constexpr TypeIds kTypes[4] = {
    {19050, 19017, {19007, 19008, 19009, 19010, 19011}, {19012, 19013, 19014, 19015, 19016},
     {19000, 19001, 19002, 19003, 19039}},
    {19051, 19031, {19020, 19021, 19022, 19023, 19024}, {19025, 19026, 19027, 19028, 19029},
     {19004, 19005, 19006, 19030, 19040}},
    {19086, 19085, {19070, 19071, 19072, 19073, 19074}, {19075, 19076, 19077, 19078, 19079},
     {19080, 19081, 19082, 19083, 19084}},
    {19052, 19049, {19032, 19033, 19034, 19035, 19036}, {19037, 19038, 19041, 19042, 19043},
     {19044, 19045, 19046, 19047, 19048}},
};

// The data of a command 202 read: two guard bytes, the block number and two parameters. For blocks
// 1, 2 and 4 the second parameter is the type, and for block 4 the first one is the point.
Bytes AmpRead(std::uint8_t block, std::uint8_t p1, std::uint8_t p2) {
    return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], block, p1, p2};
}
// The data of a command 201 write. The values default to zero for blocks that carry only
// parameters, such as 0 and 1. Block 2 uses v1 for the amplitude; block 4 uses v1 for the sensor
// value and v2 for the standard value.
Bytes AmpWrite(std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0.0f, float v2 = 0.0f) {
    return Block201Units(block, p1, p2, {{{1, v1}, {2, v2}, {3, 0.0f}}});
}

class KalventAmplitudeTest : public KalventFixture<> {
protected:
    // state holds one bit per calibrated type, and flags one bit per type for falling sensor
    // values. Types 0 to 2 use the bits 0 to 2, but type 3 uses bit 7. So 0x05 marks types 0 and 2
    // as calibrated.
    void SetBlockZero(std::uint8_t state, std::uint8_t flags) {
        CalBlock b;
        b.blockNumber = 0;
        b.param1 = state;
        b.param2 = flags;
        tvx::sim::pressure::StoreCalBlock(host.State(), b);
    }
    // Type t's count, amplitude and points (sensor 10t + p, standard 100t + p).
    void SetTypeTable(std::uint8_t t, std::uint8_t count, float amplitude) {
        // Block 1 keeps the number of points in param1 and the type in param2. The number is
        // stored as given, so a test can also store values the page's list does not offer, such as
        // 0, 1 or 9.
        CalBlock b;
        b.blockNumber = 1;
        b.param1 = count;
        b.param2 = t;
        ASSERT_TRUE(tvx::sim::vibration::StoreTypedBlock(host.State(), b));
        // Cleared before reuse; otherwise the count in param1 would be carried into block 2.
        b = {};
        b.blockNumber = 2;
        b.param2 = t;
        b.pairs[0] = {1, amplitude};
        ASSERT_TRUE(tvx::sim::vibration::StoreTypedBlock(host.State(), b));
        // All five points are stored whatever the count is, because the page reads all five for
        // each type. Type 2, point 4 gets sensor value 24 and standard value 204.
        for (std::uint8_t p = 0; p < 5; ++p) {
            b = {};
            b.blockNumber = 4;
            b.param1 = p;
            b.param2 = t;
            b.pairs[0] = {1, 10.0f * t + p};
            b.pairs[1] = {2, 100.0f * t + p};
            ASSERT_TRUE(tvx::sim::vibration::StoreTypedBlock(host.State(), b));
        }
    }
    void Enter(int id, const std::string& text) { Page(kCalPage).Child(id).SetText(text); }
    // index is a position in the list, not the value shown there. A failed ASSERT leaves only this
    // helper, not the test that called it, and it requires the helper to return void.
    void Choose(int list, int index) { ASSERT_TRUE(ui::test::Select(Page(kCalPage).Child(list), index)) << list; }
    // Type t chosen with count n (149 answered), the records forgotten.
    void Open(int t, int n) {
        // The type has to be chosen before the count, because choosing a type clears the count.
        // The count list starts at 2, hence n - 2: Open(3, 4) selects index 2, the item "4". n
        // must lie between 2 and 5.
        ASSERT_TRUE(Show(7, 1, kCalPage));
        Choose(kTypeList, t);
        Choose(kCountList, n - 2);
        host.ClearRecords();
    }
    // Fills as many rows as each vector has entries, whether or not the rows are open, so a test
    // can leave text in rows beyond the chosen count. More than five entries would run past the id
    // arrays.
    void EnterRows(int t, std::vector<std::string> sensor, std::vector<std::string> standard, std::string amplitude) {
        Enter(kTypes[t].amplitude, amplitude);
        for (std::size_t k = 0; k < sensor.size(); ++k) Enter(kTypes[t].collected[k], sensor[k]);
        for (std::size_t k = 0; k < standard.size(); ++k) Enter(kTypes[t].standard[k], standard[k]);
    }
    // Returns the open rows numbered from 1. The three controls of a row must be open or closed
    // together, and a row that disagrees with itself is reported here, whichever test is asking.
    std::vector<int> EnabledRowsOf(int t) {
        std::vector<int> rows;
        for (int k = 0; k < 5; ++k) {
            const bool c = Enabled(kCalPage, kTypes[t].collected[k]);
            EXPECT_EQ(c, Enabled(kCalPage, kTypes[t].standard[k])) << k;
            EXPECT_EQ(c, Enabled(kCalPage, kTypes[t].acquire[k])) << k;
            if (c) rows.push_back(k + 1);
        }
        return rows;
    }
    // Adds the enabled states as 0 or 1 over all four types, 64 controls at most. It catches a
    // field left open in a type that is not the chosen one, which EnabledRowsOf for a single type
    // would miss.
    int EnabledFieldCount() {
        int n = 0;
        for (const TypeIds& t : kTypes) {
            n += Enabled(kCalPage, t.amplitude);
            for (int k = 0; k < 5; ++k)
                n += Enabled(kCalPage, t.collected[k]) + Enabled(kCalPage, t.standard[k]) + Enabled(kCalPage, t.acquire[k]);
        }
        return n;
    }
};

TEST_F(KalventAmplitudeTest, ShowingSendsNothingAndLeavesEveryFieldEmptyAndClosed) {
    ASSERT_TRUE(Show(7, 1, kCalPage, true));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(SelectedIn(kCalPage, kTypeList), -1);
    EXPECT_EQ(SelectedIn(kCalPage, kCountList), -1);
    EXPECT_EQ(ui::ComboBox(Page(kCalPage).Child(kTypeList)).Items(),
              (std::vector<std::string>{"V-V:速度", "V-S:速度积分位移", "A-A:加速度", "A-V:加速度积分速度"}));
    EXPECT_EQ(ui::ComboBox(Page(kCalPage).Child(kCountList)).Items(), (std::vector<std::string>{"2", "3", "4", "5"}));
    EXPECT_EQ(EnabledFieldCount(), 0);
    // A second show empties what the first left.
    Choose(kTypeList, 0);
    Enter(kTypes[0].amplitude, "4");
    // Going to 7.2 and back shows the page a second time without unloading the plug-in, so an
    // empty field here means that showing the page clears it.
    library->setBtnDown(7, 2);
    library->setBtnDown(7, 1);
    EXPECT_EQ(Shown(kCalPage, kTypes[0].amplitude), "");
    EXPECT_EQ(SelectedIn(kCalPage, kTypeList), -1);
}

TEST_F(KalventAmplitudeTest, TheReadIsBlockZeroThenBlocksOneTwoAndFourTypeByTypeAndSelectsTheInstrumentsType) {
    SetVibration(2, 0, {});
    // 0x05 has bits 0 and 2 set, so types 0 and 2 count as calibrated and the other two do not.
    // The states expected below combine these bits with the counts 3 and 2 of block 1.
    SetBlockZero(0x05, 0x00);
    SetTypeTable(0, 3, 1.5f);
    SetTypeTable(1, 0, 2.5f);
    SetTypeTable(2, 2, 3.5f);
    SetTypeTable(3, 0, 4.5f);
    ASSERT_TRUE(Show(7, 1, kCalPage));
    ASSERT_TRUE(Press(kCalPage, kReadCal));
    // 29 steps: block 0 once, blocks 1 and 2 once for each of the four types, and block 4 for five
    // points of four types, so 1 + 4 + 4 + 20.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{29}));
    std::vector<CommandBytes> expected = {{202, AmpRead(0, 0, 0)}};
    for (std::uint8_t t = 0; t < 4; ++t) expected.push_back({202, AmpRead(1, 0, t)});
    for (std::uint8_t t = 0; t < 4; ++t) expected.push_back({202, AmpRead(2, 0, t)});
    for (std::uint8_t t = 0; t < 4; ++t)
        for (std::uint8_t p = 0; p < 5; ++p) expected.push_back({202, AmpRead(4, p, t)});
    // The comparison covers the complete list, so it also shows that selecting the instrument's
    // type after the read sends no command 149, unlike a choice made by the user.
    EXPECT_EQ(Sent(), expected);
    const char* states[] = {"已经过3点校准", "未校准", "已经过2点校准", "未校准"};
    const char* amplitudes[] = {"1.500", "2.500", "3.500", "4.500"};
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(Shown(kCalPage, kTypes[t].state), states[t]) << t;
        EXPECT_EQ(Shown(kCalPage, kTypes[t].amplitude), amplitudes[t]) << t;
        // The amplitude stays closed even for the selected type 2, although that type's calibrated
        // rows open. Choosing a type by hand does open it.
        EXPECT_FALSE(Enabled(kCalPage, kTypes[t].amplitude)) << t;
    }
    EXPECT_EQ(Shown(kCalPage, kTypes[2].collected[4]), "24.000");
    EXPECT_EQ(Shown(kCalPage, kTypes[2].standard[4]), "204.000");
    EXPECT_EQ(Shown(kCalPage, kTypes[3].standard[0]), "300.000");
    EXPECT_EQ(Shown(kCalPage, kTypeList), "A-A:加速度");
    EXPECT_EQ(Shown(kCalPage, kCountList), "2");
    EXPECT_EQ(EnabledRowsOf(2), (std::vector<int>{1, 2}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// The selection is the count's index in a list that starts at 2, so 5 gives index 3. A count of 1
// has no item and leaves the list at -1, yet row 1 still opens; 0 and 9 open no row.
TEST_F(KalventAmplitudeTest, TheCountOfTheInstrumentsTypeOpensItsRowsOnlyWhenTheTypeIsCalibrated) {
    struct Case {
        std::uint8_t state, count;
        int selection;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {0x02, 5, 3, {1, 2, 3, 4, 5}},
        {0x02, 1, -1, {1}},
        {0x00, 3, -1, {}},   // not calibrated: the type alone
        {0x02, 9, -1, {}},   // a count the page cannot show
        {0x02, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.state) << " " << int(c.count));
        SetVibration(1, 0, {});
        SetBlockZero(c.state, 0);
        SetTypeTable(1, c.count, 1.0f);
        ASSERT_TRUE(Show(7, 1, kCalPage));
        ASSERT_TRUE(Press(kCalPage, kReadCal));
        EXPECT_EQ(SelectedIn(kCalPage, kTypeList), 1);
        EXPECT_EQ(SelectedIn(kCalPage, kCountList), c.selection);
        EXPECT_EQ(EnabledRowsOf(1), c.rows);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventAmplitudeTest, ARefusedBlockZeroEndsTheReadAndTheStatesComeFromTheRecord) {
    SetVibration(0, 0, {});
    // Block 0 is the first command of the read, so its refusal leaves exactly one command on
    // record: no retry, no further block and no message box.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    ASSERT_TRUE(Show(7, 1, kCalPage));
    ASSERT_TRUE(Press(kCalPage, kReadCal));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, AmpRead(0, 0, 0)}}));
    for (const TypeIds& t : kTypes) EXPECT_EQ(Shown(kCalPage, t.state), "未校准");
    EXPECT_EQ(Shown(kCalPage, kTypes[0].amplitude), "");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // The type is selected all the same; uncalibrated, no row opens.
    EXPECT_EQ(SelectedIn(kCalPage, kTypeList), 0);
    EXPECT_TRUE(EnabledRowsOf(0).empty());
}

// The first half checks a successful switch: the old type's rows close, the count is cleared and
// only the new type's amplitude opens. The second half refuses the command and expects both
// choices to be cleared.
TEST_F(KalventAmplitudeTest, ChoosingATypeSwitchesTheInstrumentAndOpensItsAmplitudeAndAFailureClearsTheChoice) {
    ASSERT_TRUE(Show(7, 1, kCalPage));
    Choose(kTypeList, 2);
    Choose(kCountList, 1);
    EXPECT_EQ(EnabledRowsOf(2), (std::vector<int>{1, 2, 3}));
    host.ClearRecords();
    Choose(kTypeList, 1);
    // Byte 3 of the command 149 data, after the two guard bytes and a zero, carries the new type.
    // The remaining bytes are zero.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {149, {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], 0, 1, 0, 0, 0, 0, 0}}}));
    EXPECT_EQ(tvx::sim::vibration::StoredVibrationSettings(host.State()).measurementType, 1);
    EXPECT_EQ(SelectedIn(kCalPage, kTypeList), 1);
    EXPECT_EQ(SelectedIn(kCalPage, kCountList), -1);
    EXPECT_TRUE(Enabled(kCalPage, kTypes[1].amplitude));
    EXPECT_EQ(EnabledFieldCount(), 1);

    host.Model().refusals.refuse(149, tvx::sim::rc::kInvalidSelection);
    // A count is chosen first so that the failure has something to clear; without it the count
    // list would already be at -1 and the check below would prove nothing.
    Choose(kCountList, 0);
    ui::test::ExpectMessageBox(ui::kIdOk);
    Choose(kTypeList, 3);
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, " 测量类型命令发送失败 ! ");
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    EXPECT_EQ(SelectedIn(kCalPage, kTypeList), -1);
    EXPECT_EQ(SelectedIn(kCalPage, kCountList), -1);
    // The refused switch leaves the instrument at type 1, while the page now shows no type at all.
    EXPECT_EQ(tvx::sim::vibration::StoredVibrationSettings(host.State()).measurementType, 1);
}

// Row k, counted from 0, gets lower + k * (upper - lower) / (count - 1). With 0 to 10 over four
// rows the step is 3.333, giving 0, 3.333, 6.667 and 10. Empty bounds count as zero, and rows
// beyond the count stay empty.
TEST_F(KalventAmplitudeTest, TheSpreadFillsTheStandardValuesOfTheChosenRowsEvenly) {
    struct Case {
        const char *upper, *lower;
        int count;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"10", "0", 4, {"0.000", "3.333", "6.667", "10.000", ""}},
        {"5", "1", 5, {"1.000", "2.000", "3.000", "4.000", "5.000"}},
        {"", "", 2, {"0.000", "0.000", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        Open(3, c.count);
        Enter(kUpper, c.upper);
        Enter(kLower, c.lower);
        ASSERT_TRUE(Press(kCalPage, kSpread));
        for (int k = 0; k < 5; ++k) EXPECT_EQ(Shown(kCalPage, kTypes[3].standard[k]), c.rows[k]) << k;
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventAmplitudeTest, WithoutACountTheSpreadWritesRowOneAloneAndWithoutATypeNothing) {
    ASSERT_TRUE(Show(7, 1, kCalPage));
    Enter(kUpper, "10");
    Enter(kLower, "2");
    ASSERT_TRUE(Press(kCalPage, kSpread));
    for (const TypeIds& t : kTypes) EXPECT_EQ(Shown(kCalPage, t.standard[0]), "");
    Choose(kTypeList, 0);
    // With a type but no count there is no step to work with, so only row 1 is filled, with the
    // lower bound 2.
    ASSERT_TRUE(Press(kCalPage, kSpread));
    EXPECT_EQ(Shown(kCalPage, kTypes[0].standard[0]), "2.000");
    EXPECT_EQ(Shown(kCalPage, kTypes[0].standard[1]), "");
}

TEST_F(KalventAmplitudeTest, AnAcquireWithoutAStandardValueAsksForItAndOpensNoPopup) {
    Open(0, 2);
    ui::test::ExpectMessageBox(ui::kIdOk);
    // acquire[1] belongs to row 2, whose standard field is still empty. The answer to the box is
    // queued before the press, because the box opens while the press is being handled.
    ASSERT_TRUE(Press(kCalPage, kTypes[0].acquire[1]));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "请先填写标定值 ！");
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    EXPECT_TRUE(ui::test::ModalsShown().empty());
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KalventAmplitudeTest, ThePopupPollsTheSensorValueBackToBackAndOkTakesTheShownValue) {
    tvx::sim::vibration::ScriptSensorValues(host.State(), {1.23456f});
    Open(1, 2);
    // The row needs a standard value before its acquire button opens the popup; without one only
    // the warning appears.
    Enter(kTypes[1].standard[1], "5");
    std::string unit = "<none>", value;
    bool okAtStart = true;
    ui::Rect client{};
    // Registered before the press, because the press runs the popup to its end. What the handler
    // reads from the box is kept in outer variables, as the box is gone by the time they are
    // compared.
    ui::test::OnModal(kCapture, [&](ui::Dialog& box) {
        client = box.GetClientRect();
        okAtStart = box.GetButton(ui::kIdOk).IsEnabled();
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled() && Count(33) >= 3; }, 20s));
        value = box.GetItemText(kCaptureValue);
        unit = box.GetItemText(kCaptureUnit);
        ui::test::Click(box, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kCalPage, kTypes[1].acquire[1]));
    // The popup's own template: 226 x 110 dialog units in "宋体" 10.
    const ui::Rect expected = ui::DialogUnitsToPixels(ui::BaseUnitsForFont("宋体", 10), 0, 0, 226, 110);
    EXPECT_EQ(client.right - client.left, expected.right - expected.left);
    EXPECT_EQ(client.bottom - client.top, expected.bottom - expected.top);
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(value, "1.235");
    EXPECT_EQ(unit, "");
    // The page receives the text the popup showed, rounded to three decimals, and not the 1.23456
    // the instrument sent.
    EXPECT_EQ(Shown(kCalPage, kTypes[1].collected[1]), "1.235");
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{33, {4, 4, 4, 4}}));
}

TEST_F(KalventAmplitudeTest, ASilentInstrumentKeepsOkDisabledAndACancelLeavesTheCollectedField) {
    host.Between([](tvx::sim::DeviceModel& m) {
        // Only command 33 is refused, so the type choice in Open still succeeds. The refusal
        // lasts, which keeps the popup without a value for as long as it is open.
        m.refusals.refuse(33, tvx::sim::rc::kInvalidSelection, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    });
    Open(0, 2);
    Enter(kTypes[0].standard[0], "5");
    Enter(kTypes[0].collected[0], "7.250");
    bool okEnabled = true;
    ui::test::OnModal(kCapture, [&](ui::Dialog& box) {
        // Waits for three refused polls, so OK is examined after the popup has had several chances
        // to enable it wrongly.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 3; }, 20s));
        okEnabled = box.GetButton(ui::kIdOk).IsEnabled();
        ui::test::PressKey(box, ui::Key::Enter);   // nothing to take over yet
        ui::test::Click(box, ui::kIdCancel);
    });
    ASSERT_TRUE(Press(kCalPage, kTypes[0].acquire[0]));
    EXPECT_FALSE(okEnabled);
    // Exactly one popup, ended by Cancel: the Enter pressed before did not close it, and the typed
    // 7.250 is still in the field.
    ASSERT_EQ(ui::test::ModalsShown().size(), 1u);
    EXPECT_EQ(ui::test::ModalsShown()[0].result, ui::kIdCancel);
    EXPECT_EQ(Shown(kCalPage, kTypes[0].collected[0]), "7.250");
}

TEST_F(KalventAmplitudeTest, ADownloadOfThreeFallingPointsAfterYes) {
    SetBlockZero(0x21, 0x10);
    Open(1, 3);
    // Rows 4 and 5 hold text that is no number. Only three points are chosen, so these rows are
    // neither checked nor sent.
    EnterRows(1, {"5", "3", "1", "abc", ""}, {"10", "20", "30", "", "x"}, "12.5");
    ui::test::ExpectMessageBox(ui::kIdYes);
    ASSERT_TRUE(Press(kCalPage, kDownload));
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    // Seven commands plus one for each point: amplitude, read of block 0, block 0, block 1, the
    // points, block 0 again, 250 and 255. Three points make ten.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    // Block 0 is read first and written back unchanged, then written again after the points with
    // the bits of type 1 added. The state goes from 0x21 to 0x23, and since 5, 3, 1 is falling,
    // the flags go from 0x10 to 0x12. The other bits must survive, as they belong to other
    // settings of the block.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, AmpWrite(2, 0, 1, 12.5f)},
                          {202, AmpRead(0, 0, 0)},
                          {201, AmpWrite(0, 0x21, 0x10)},
                          {201, AmpWrite(1, 3, 1)},
                          {201, AmpWrite(4, 0, 1, 5.0f, 10.0f)},
                          {201, AmpWrite(4, 1, 1, 3.0f, 20.0f)},
                          {201, AmpWrite(4, 2, 1, 1.0f, 30.0f)},
                          {201, AmpWrite(0, 0x23, 0x12)},
                          {201, AmpWrite(250, 0, 1)},
                          {201, AmpWrite(255, 0, 1)},
                      }));
    EXPECT_EQ(Shown(kCalPage, kTypes[1].state), "已经过3点校准");
}

TEST_F(KalventAmplitudeTest, ARisingAvDownloadSetsItsBitAndKeepsTheOthers) {
    // Chosen so that both changes are visible: bit 7, the one of type 3, is clear in the state
    // 0x27 and set in the flags 0x9E.
    SetBlockZero(0x27, 0x9E);
    Open(3, 2);
    EnterRows(3, {"1", "2"}, {"10", "20"}, "3");
    ui::test::ExpectMessageBox(ui::kIdYes);
    ASSERT_TRUE(Press(kCalPage, kDownload));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[2], (CommandBytes{201, AmpWrite(0, 0x27, 0x9E)}));
    // The state gains bit 7, 0x27 to 0xA7. The sensor values rise, so the falling bit left in the
    // flags is removed, 0x9E to 0x1E. With two points this second write of block 0 is at index 6.
    EXPECT_EQ(sent[6], (CommandBytes{201, AmpWrite(0, 0xA7, 0x1E)}));
}

TEST_F(KalventAmplitudeTest, RefusedDownloadsSendNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> sensor, standard;
        std::string amplitude;
        bool asked;   // the question comes first
        const char* text;
        const char* caption;
    };
    // Sensor values must strictly rise or strictly fall over the chosen rows. Every chosen sensor
    // and standard value and the amplitude must be a number that fits a single; 1e60 is a number
    // but exceeds that range, about 3.4e38.
    const Case cases[] = {
        {"equal sensor values", {"1", "1", "2"}, {"1", "2", "3"}, "1", true, "  传感器值升降序不合理！ ", "警告"},
        {"rising then falling", {"1", "3", "2"}, {"1", "2", "3"}, "1", true, "  传感器值升降序不合理！ ", "警告"},
        {"a standard that is no number", {"1", "2", "3"}, {"1", "abc", "3"}, "1", true, "数据不合理 ! ! !", "警告"},
        {"an empty collected value", {"1", "", "3"}, {"1", "2", "3"}, "1", true, "数据不合理 ! ! !", "警告"},
        {"an empty amplitude", {"1", "2", "3"}, {"1", "2", "3"}, "", true, "数据不合理 ! ! !", "警告"},
        {"a value no single holds", {"1", "2", "3"}, {"1", "2", "1e60"}, "1", true, "数据不合理 ! ! !", "警告"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 3);
        EnterRows(0, c.sensor, c.standard, c.amplitude);
        // Two answers are queued in the order the boxes appear: Yes to the question, then OK to
        // the complaint. The entries are therefore checked only after the user has agreed.
        ui::test::ExpectMessageBox(ui::kIdYes);
        ui::test::ExpectMessageBox(ui::kIdOk);
        ASSERT_TRUE(Press(kCalPage, kDownload));
        ASSERT_EQ(ui::test::MessageBoxes().size(), 2u);
        EXPECT_EQ(ui::test::MessageBoxes()[1].text, c.text);
        EXPECT_EQ(ui::test::MessageBoxes()[1].caption, c.caption);
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
        // Drops scripted answers that were not used, so that a failed case cannot feed its
        // leftover answer to the next one.
        ui::test::ClearScripts();
    }
}

TEST_F(KalventAmplitudeTest, NoAnswerButYesAndNoChoiceSendNothing) {
    ASSERT_TRUE(Show(7, 1, kCalPage));
    // No type, then no count: not even the question.
    ASSERT_TRUE(Press(kCalPage, kDownload));
    Choose(kTypeList, 0);
    // Choosing the type has sent command 149; it is forgotten here so that the records hold only
    // what the download does.
    host.ClearRecords();
    ASSERT_TRUE(Press(kCalPage, kDownload));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    Choose(kCountList, 0);
    EnterRows(0, {"1", "2"}, {"1", "2"}, "1");
    host.ClearRecords();
    for (int answer : {ui::kIdNo, ui::kIdCancel}) {
        ui::test::ExpectMessageBox(answer);
        ASSERT_TRUE(Press(kCalPage, kDownload));
    }
    // One box for each of the two answers, which is the question itself. Declining brings no
    // further message.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 2u);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KalventAmplitudeTest, ARefusedWriteOfBlockOneEndsTheDownloadWithOneBox) {
    Open(1, 2);
    EnterRows(1, {"1", "2"}, {"1", "2"}, "1");
    // The third command 201 is refused. The first two write block 2 and block 0, so the refusal
    // meets block 1; the read of block 0 is command 202 and does not count.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 3);
    ui::test::ExpectMessageBox(ui::kIdYes);
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(Press(kCalPage, kDownload));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(ui::test::MessageBoxes()[1].text, "    命令发送失败！  ");
    EXPECT_EQ(ui::test::MessageBoxes()[1].caption, "错误");
    const std::vector<CommandBytes> sent = Sent();
    // Four commands in total: nothing follows the refused write, neither the points nor a
    // restoring of the amplitude already written.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3], (CommandBytes{201, AmpWrite(1, 2, 1)}));
    // The state text is still empty, since no read was made and a download that breaks off does
    // not set it.
    EXPECT_EQ(Shown(kCalPage, kTypes[1].state), "");
}

// ---- Page 7.2 ----

TEST_F(KalventAmplitudeTest, TheInstructionsAreFiveParagraphsEachEndingInABlankLine) {
    ASSERT_TRUE(Show(7, 2, 19052, true));
    EXPECT_TRUE(host.Commands().empty());
    const std::string text = Shown(19052, 19007);
    std::size_t paragraphs = 0;
    // Moves on by four characters after each match, the length of the separator, so that no line
    // break is counted twice.
    for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos; at = text.find("\r\n\r\n", at + 4)) ++paragraphs;
    EXPECT_EQ(paragraphs, 5u);
    // The last separator sits at the very end of the text, so the fifth paragraph is closed by a
    // blank line like the others.
    EXPECT_EQ(text.rfind("\r\n\r\n"), text.size() - 4);
    // A search backwards from position 0 can match only at the start, which makes this a test that
    // the text begins with the first number. Finding "5．" but no "6．" then bounds the numbering at
    // the other end.
    EXPECT_EQ(text.rfind("1．", 0), 0u);
    EXPECT_NE(text.find("5．"), std::string::npos);
    EXPECT_EQ(text.find("6．"), std::string::npos);
}

}  // namespace
}  // namespace kalvent_amplitude_pages_test
}  // namespace kalvent::testing
