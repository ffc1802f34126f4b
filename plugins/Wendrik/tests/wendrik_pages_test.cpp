// Wendrik.so's pages of menus 1.4, 2 and 3 in the flow family's forms,
// loaded with dlopen against the simulated float flowmeter: the device
// record list with the medium rows, the range in flow units, damping and
// display, write protection with the alarm limits, and the monitor polling
// every 1000 ms (on the tests' time scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace wendrik::testing {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
namespace flow = tvx::sim::flow;

constexpr int kListPage = 19004, kRangePage = 19006, kDampingPage = 19008, kProtectPage = 19009;
constexpr int kMonitorPage = 19011;
// The update button is 19001 on the range and damping pages, but 19000 on the protection page,
// where 19001 reads.
constexpr int kRangeUpdate = 19001, kDampingUpdate = 19001;
constexpr int kProtectUpdate = 19000, kProtectRead = 19001;
constexpr const char* kUnreasonableText = "数据不合理 ! ! !";

class WendrikPagesTest : public LevelFixture<> {
protected:
    WendrikPagesTest() : LevelFixture<>(LevelPlugin{"Wendrik", "wendrik"}) {}

    // Gives the index of the chosen item, or -1 when the instrument's code has no item in the
    // list.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static std::vector<std::string> ListColumn(int column) {
        const ui::ListView list(Page(kListPage).Child(19107));
        std::vector<std::string> out;
        for (int row = 0; row < list.GetRowCount(); ++row) out.push_back(list.GetCellText(row, column));
        return out;
    }
    // Members not set here keep the defaults of MediumData; the float density of 7.9 and the gas
    // values expected further down come from those.
    void SetMedium(std::uint8_t type, float density = 0.998f) {
        flow::MediumData m;
        m.mediumType = type;
        m.liquidDensity = density;
        flow::SetMedium(host.State(), m);
    }
    // Four bytes in this order: first variable, second variable, decimals of the first, decimals
    // of the second. Moving them as one block replaces whatever the simulated instrument held.
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    // Counts from the last ClearRecords, so a test that wants new polls has to clear first. It
    // serves events meanwhile, since the monitor polls from the same loop, and gives false when
    // the time runs out.
    bool WaitPolls(std::size_t n) { return ui::WaitServing([&] { return Count(33) >= n; }, 20s); }
    // Each command-33 answer changed by `patch` (its data bytes).
    void PatchPolls(std::function<void(Bytes&)> patch) {
        auto& entry = host.Model().commands[33];
        // Copied before the entry is overwritten; the new handler calls this copy, where a call
        // through the entry would end up in itself. A second PatchPolls wraps the first, and its
        // patch runs last.
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, patch](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            tvx::sim::Reply reply = answer(s, r);
            // A refusal carries no measured data to change, so it passes through untouched.
            if (reply.responseCode == 0) patch(reply.data);
            return reply;
        };
    }
};

// ---- 1.4 ----

TEST_F(WendrikPagesTest, TheListReadsTheNameplateAndTheMediumThenBlock255) {
    SetMedium(flow::kGas);
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    // Eleven steps for the eleven commands below, the two reads of 144 counted separately.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{11}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 172, 144, 144, 202}));
    const std::vector<CommandBytes> sent = Sent();
    EXPECT_EQ(sent[8].second, (Bytes{0})) << "the liquid record first";
    EXPECT_EQ(sent[9].second, (Bytes{1})) << "then the record of the medium it named";
    EXPECT_EQ(sent[10].second, Block202(255));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WendrikPagesTest, TheListsRowsByTheMedium) {
    struct Case {
        std::uint8_t medium;
        std::vector<std::string> lastTitles, lastValues;
    };
    const Case cases[] = {
        {flow::kLiquid, {"被测介质类型", "被测液体密度：", "浮子密度："}, {"液体", "0.99800 g/cm3", "7.90000 g/cm3"}},
        {flow::kGas,
         {"被测介质类型", "被测气体密度：", "被测气体压力：", "被测气体温度："},
         {"气体", "1.29000 kg/m3", "0.50000 MPA", "293.15000 Kelvin"}},
        {2, {"浮子号", "被测介质类型"}, {"", "未知"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.medium});
        // Blanks fill the text parts of the nameplate. The dates hold the year counted from 1900:
        // 108, 3, 15 reads 2008-03-15 and 125, 12, 1 reads 2025-12-01.
        std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
        plate.fill(' ');
        plate[8] = 108, plate[9] = 3, plate[10] = 15;   // 2008-03-15
        plate[11] = 125, plate[12] = 12, plate[13] = 1;
        tvx::sim::level::SetNameplate(host.State(), plate);
        SetMedium(c.medium);
        LoadAndStart();
        host.ClearRecords();
        // Another medium has no record to read: the second read fails.
        if (c.medium == 2) AnswerBox();
        library->setBtnDown(1, 4);
        const std::vector<std::string> titles = ListColumn(0), values = ListColumn(1);
        // 29 rows do not depend on the medium. A liquid adds 3 and makes 32, a gas adds 4 and
        // makes 33. For medium 2 the expected tail starts with the last of the 29, which is taken
        // off again: 29 + 2 - 1 = 30.
        ASSERT_EQ(titles.size(), 29u + c.lastTitles.size() - (c.medium == 2 ? 1u : 0u));
        EXPECT_EQ(std::vector<std::string>(titles.end() - static_cast<long>(c.lastTitles.size()), titles.end()),
                  c.lastTitles);
        EXPECT_EQ(std::vector<std::string>(values.end() - static_cast<long>(c.lastValues.size()), values.end()),
                  c.lastValues);
        EXPECT_EQ(titles[26], "出厂日期");
        EXPECT_EQ(values[26], "2008-03-15");
        EXPECT_EQ(values[27], "2025-12-01");
        EXPECT_EQ(boxes.size(), c.medium == 2 ? 1u : 0u);
        // The boxes are gathered across rounds unless emptied, and the count above is meant for
        // one medium.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikPagesTest, ARefusedReadStillReadsBlock255AndListsTheOlderValues) {
    host.Model().refusals.refuse(13, tvx::sim::rc::kInvalidSelection);
    LoadAndStart();
    host.ClearRecords();
    AnswerBox();
    library->setBtnDown(1, 4);
    // The refused 13 cuts off the rest of the chain, 14 to 144, yet the read of block 255 with
    // command 202 still goes out.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 202}));
    EXPECT_EQ(Sent().back().second, Block202(255));
    EXPECT_EQ(boxes.size(), 1u);
    const std::vector<std::string> values = ListColumn(1);
    ASSERT_EQ(values.size(), 32u) << "nothing read yet: a liquid of density 0";
    EXPECT_EQ(values[29], "液体");
    EXPECT_EQ(values[30], "0.00000 g/cm3");
}

TEST_F(WendrikPagesTest, ARefusedSecondMediumReadKeepsTheFirstAnswersMediumAndThePreviousValues) {
    SetMedium(flow::kLiquid);
    ASSERT_TRUE(Show(1, 4, kListPage));
    SetMedium(flow::kGas);
    // The 2 lets the next 144 through and refuses the one after it: the first answer names the
    // gas, and the gas record itself is not read.
    host.Model().refusals.refuse(144, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    // Page 1.4 is already showing, so the test leaves it for 1.2 and comes back to make it read
    // again.
    library->setBtnDown(1, 2);
    library->setBtnDown(1, 4);
    EXPECT_EQ(boxes.size(), 1u);
    const std::vector<std::string> titles = ListColumn(0), values = ListColumn(1);
    ASSERT_EQ(titles.size(), 33u);
    EXPECT_EQ(values[29], "气体");
    // The rows are laid out for a gas but filled with the stored numbers, so the liquid's 0.998
    // appears with the gas unit and the float density 7.9 stands in the pressure row.
    EXPECT_EQ(values[30], "0.99800 kg/m3") << "the liquid's values of the read before";
    EXPECT_EQ(values[31], "7.90000 MPA");
}

// ---- 2.1 ----

TEST_F(WendrikPagesTest, TheRangePageOffersTheElevenFlowUnits) {
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // Selections follow the list's own order and not the size of the codes: 138 is item 2, 75 is
    // item 3. Code 5 is not offered and leaves the list without a selection.
    const Case cases[] = {{19, 0}, {78, 1}, {138, 2}, {75, 3}, {121, 4}, {240, 5},
                          {72, 6}, {74, 7}, {131, 8}, {17, 9}, {253, 10}, {5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kRangePage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        const ui::ComboBox units(Page(kRangePage).Child(19019));
        ASSERT_EQ(units.GetCount(), 11);
        EXPECT_EQ(units.GetItemText(2), "L/h");
        EXPECT_EQ(units.GetCurSel(), c.selection);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikPagesTest, AUnitChosenIsWrittenAtOnceAndARefusalSnapsBack) {
    host.State().rangeUnit = 75;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ASSERT_TRUE(Choose(kRangePage, 19019, 2));
    // After the write the page reads 15 before 14, the reverse of the order at its show; together
    // with 44 that makes the three steps.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {138}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selection(kRangePage, 19019), 2);

    host.ClearRecords();
    host.Model().refusals.refuse(44, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "更新失败");
    // Item 3 would be code 75. The instrument refuses it and stays at 138, which is item 2, so the
    // list must go back there.
    ASSERT_TRUE(Choose(kRangePage, 19019, 3));
    const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
    EXPECT_EQ(box.text, "更新失败");
    EXPECT_EQ(box.caption, "警告");
    EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
    EXPECT_EQ(host.Commands(), (std::vector<int>{44})) << "no 15 and 14 after a refused 44";
    EXPECT_EQ(Selection(kRangePage, 19019), 2) << "the instrument's unit again";
}

TEST_F(WendrikPagesTest, WithoutAUnitSelectionTheRangeGoesOutInTheInstrumentsUnit) {
    host.State().rangeUnit = 5;   // mmHg
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kRangePage, 19009, "12");
    ASSERT_TRUE(Press(kRangePage, kRangeUpdate));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 35);
    // One unit byte and two floats of four bytes each: 1 + 4 + 4 = 9. The unit stands first and
    // has to be the 5 the instrument reported, as the list has no selection to take it from.
    ASSERT_EQ(sent[0].second.size(), 9u);
    EXPECT_EQ(sent[0].second[0], 5);
}

TEST_F(WendrikPagesTest, TheSensorLimitsInFlowUnitsAndANegativeZero) {
    host.State().sensorUnit = 240;
    // The sign of a negative zero survives the formatting, so the page shows -0.000 and not 0.000.
    host.State().sensorLowerLimit = -0.0f;
    host.State().sensorUpperLimit = 16.0f;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(Shown(kRangePage, 19012), "-0.000");
    EXPECT_EQ(Shown(kRangePage, 19008), "16.000");
    EXPECT_EQ(Shown(kRangePage, 19011), "Hm3/h");
    EXPECT_EQ(Shown(kRangePage, 19013), "0.500");
}

TEST_F(WendrikPagesTest, WriteProtectionDisablesTheRangeWritesOnly) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // The write button is locked together with the four inputs. The sensor limits are still filled
    // in, and control 19000 stays usable.
    for (int id : {19007, 19009, 19010, 19019, kRangeUpdate}) EXPECT_FALSE(Enabled(kRangePage, id)) << id;
    EXPECT_EQ(Shown(kRangePage, 19008), "16.000");
    EXPECT_EQ(Shown(kRangePage, 19011), "m3/h");
    EXPECT_TRUE(Enabled(kRangePage, 19000));
}

// ---- 2.3 ----

TEST_F(WendrikPagesTest, TheDisplayCodesSelectTheirItems) {
    // Variable code 5 is item 3 of its list, while code 2 is item 2: code and index part after 2,
    // because code 4 has no item.
    SetDisplay({5, 2, 3, 1});
    ASSERT_TRUE(Show(2, 3, kDampingPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    const ui::ComboBox first(Page(kDampingPage).Child(19019));
    ASSERT_EQ(first.GetCount(), 4);
    EXPECT_EQ(first.GetCurSel(), 3);
    EXPECT_EQ(first.GetItemText(3), "累计流量");
    EXPECT_EQ(Selection(kDampingPage, 19042), 2);
    EXPECT_EQ(Shown(kDampingPage, 19032), "3");
    EXPECT_EQ(Shown(kDampingPage, 19043), "1");
    EXPECT_EQ(ui::ComboBox(Page(kDampingPage).Child(19018)).GetCount(), 2);
    ASSERT_TRUE(EndAndUnload());

    // The two kinds of byte treat a value outside their list differently: variable code 4 leaves
    // no selection, a decimals byte of 4 shows 0.
    SetDisplay({4, 0, 4, 0});
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    EXPECT_EQ(Selection(kDampingPage, 19019), -1);
    EXPECT_EQ(Shown(kDampingPage, 19032), "0");
}

TEST_F(WendrikPagesTest, TheDisplayWriteCarriesTheOtherBytesAsShownOrRead) {
    struct Case {
        std::vector<std::uint8_t> display;
        int list, index;
        Bytes sent;
    };
    const Case cases[] = {
        {{5, 2, 3, 1}, 19032, 2, {5, 2, 2, 1}},   // only the first decimals
        {{4, 1, 1, 1}, 19043, 3, {4, 1, 1, 3}},   // the first variable without a selection goes back as read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        SetDisplay(c.display);
        ASSERT_TRUE(Show(2, 3, kDampingPage));
        ASSERT_TRUE(Choose(kDampingPage, c.list, c.index));
        ASSERT_TRUE(Press(kDampingPage, kDampingUpdate));
        // The damping was not touched, so command 34 is left out and the progress has a single
        // step. The four display bytes travel together even when one of them changed.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, c.sent}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikPagesTest, DampingAndDisplayAreTwoWritesAndTheOutputIsNeverWritten) {
    SetDisplay({0, 1, 1, 1});
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    Enter(kDampingPage, 19007, "2.5");
    ASSERT_TRUE(Choose(kDampingPage, 19042, 3));
    ASSERT_TRUE(Press(kDampingPage, kDampingUpdate));
    // Damping goes out first, then the display. The second variable's item 3 is sent as code 5,
    // and the other three bytes go back unchanged.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{34, FloatBytes(2.5f)}, {165, {0, 5, 1, 1}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Count(47), 0u);
}

TEST_F(WendrikPagesTest, TheOutputListStaysDisabledAndUpdateEnabled) {
    for (std::uint8_t protect : {0, 1}) {
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        ASSERT_TRUE(Show(2, 3, kDampingPage));
        // The output list is locked with and without protection, whereas the other inputs follow
        // the protection.
        EXPECT_FALSE(Enabled(kDampingPage, 19018));
        for (int id : {19007, 19019, 19032, 19042, 19043}) EXPECT_EQ(Enabled(kDampingPage, id), protect == 0) << id;
        EXPECT_TRUE(Enabled(kDampingPage, kDampingUpdate));
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 2.4 ----

TEST_F(WendrikPagesTest, TheProtectPageReadsTheLimitsAndItsListsFromTheLanguageFile) {
    // The order is unit, upper limit, unit, lower limit, the same order in which command 139 sends
    // them back.
    tvx::sim::level::SetAlarmLimits(host.State(), {57, 90.0f, 57, 10.0f});
    ASSERT_TRUE(Show(2, 4, kProtectPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 162, 138}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kProtectPage, 19007), "90.000");
    EXPECT_EQ(Shown(kProtectPage, 19008), "10.000");
    EXPECT_EQ(ui::ComboBox(Page(kProtectPage).Child(19018)).GetItemText(1), "写保护");
    EXPECT_EQ(ui::ComboBox(Page(kProtectPage).Child(19019)).GetItemText(1), "高报警(22.0 mA)");
    EXPECT_EQ(Shown(kProtectPage, kProtectUpdate), "更新");
    EXPECT_EQ(Shown(kProtectPage, kProtectRead), "读取");
}

TEST_F(WendrikPagesTest, OnlyTheLowerLimitChangedSendsBothLimitsInTheirUnit) {
    tvx::sim::level::SetAlarmLimits(host.State(), {57, 90.0f, 57, 10.0f});
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    Enter(kProtectPage, 19008, "5");
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // The write carries the guard bytes first, then unit and value for both ends. The upper limit
    // was not edited and goes along as the 90 read before.
    Bytes expected = level::testing::Guard();
    expected.push_back(57);
    for (std::uint8_t b : FloatBytes(90.0f)) expected.push_back(b);
    expected.push_back(57);
    for (std::uint8_t b : FloatBytes(5.0f)) expected.push_back(b);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{139, expected}}));
}

TEST_F(WendrikPagesTest, ProtectionAndAlarmAreEachSentAlsoAfterARefusal) {
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        // The instrument takes the protection without keeping it, so that
        // the alarm write after it goes through.
        host.Model().commands[169].handler = [](tvx::sim::InstrumentState&, const tvx::sim::Request& r) {
            tvx::sim::Reply reply;
            // Echoes the requested byte as the answer while the simulated state stays unprotected.
            reply.data = {r.data[0]};
            return reply;
        };
        ASSERT_TRUE(Show(2, 4, kProtectPage));
        ASSERT_TRUE(Choose(kProtectPage, 19018, 1));
        ASSERT_TRUE(Choose(kProtectPage, 19019, 1));
        if (refuse) {
            host.Model().refusals.refuse(169, tvx::sim::rc::kInvalidSelection);
            AnswerBox();
        }
        ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
        // Both writes are on record in either round: a refused 169 does not hold back the alarm
        // write 163.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {1}}, {163, {1}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(boxes.size(), refuse ? 1u : 0u);
        EXPECT_EQ(Selection(kProtectPage, 19018), refuse ? 0 : 1) << "the fill shows the instrument's value";
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
        // The alarm write of this round reached the instrument. Without the reset, choosing item 1
        // in the next round would be no change, and the expected 163 might not be sent.
        host.State().alarmSelect = 0;
    }
}

TEST_F(WendrikPagesTest, UnderProtectionOnlyTheAlarmListIsLocked) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    EXPECT_FALSE(Enabled(kProtectPage, 19019));
    // The protection list has to stay usable, or the protection could not be lifted from this
    // page. The limits and both buttons stay open as well.
    for (int id : {19018, 19007, 19008, kProtectUpdate, kProtectRead}) EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
}

TEST_F(WendrikPagesTest, AnAlarmCodeOutsideTheListSendsNothingForIt) {
    // Code 2 has no item. The missing selection must not count as a change by the user, so the
    // edited limit goes out with 139 and no alarm code is sent.
    host.State().alarmSelect = 2;
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    EXPECT_EQ(Selection(kProtectPage, 19019), -1);
    Enter(kProtectPage, 19007, "95");
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    EXPECT_EQ(Count(163), 0u);
    EXPECT_EQ(Count(139), 1u);
}

TEST_F(WendrikPagesTest, AnEmptyOrNonNumericLimitIsRefusedBeforeAnyTransaction) {
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(2, 4, kProtectPage));
        Enter(kProtectPage, 19007, typed);
        // A valid change of the protection waits beside the bad limit. That nothing is sent shows
        // the inputs are checked before the first write, not one by one between writes.
        ASSERT_TRUE(Choose(kProtectPage, 19018, 1));
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonableText);
        ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 3.1 ----

TEST_F(WendrikPagesTest, TheMonitorPollsTheFlowRowsAndStopsBeforeTheNextPage) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    // Three polls show a repeating poll and also make sure that the record holds more than the two
    // commands compared below.
    ASSERT_TRUE(WaitPolls(3));
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    // Just the first progress run belongs to the monitor; the page opened by the switch adds its
    // own.
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    for (const CommandBytes& c : Sent())
        if (c.first == 33) { EXPECT_EQ(c.second, (Bytes{2, 0, 1, 4})); }
    // Looks for the next page's command 0 behind the monitor's own 15 and 14. From there to the
    // end no 33 may appear, so the poll has to stop before the next page starts to read.
    const auto read = std::find(commands.begin() + 2, commands.end(), 0);
    ASSERT_NE(read, commands.end());
    EXPECT_TRUE(std::all_of(read, commands.end(), [](int c) { return c != 33; }));
}

TEST_F(WendrikPagesTest, TheRowListsComeFromTheLanguageFileAtEachShow) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    const ui::Window page = Page(kMonitorPage);
    const ui::ComboBox first(page.Child(19018)), second(page.Child(19019)), third(page.Child(19032));
    EXPECT_EQ(first.GetCount(), 4);
    // The first two rows are fixed at items 2 and 0 and their lists are disabled. The other two
    // start at items 1 and 3, which gives the request 2, 0, 1, 4.
    EXPECT_EQ(first.GetCurSel(), 2);
    EXPECT_EQ(first.GetItemText(2), "瞬时流量");
    EXPECT_EQ(second.GetCurSel(), 0);
    EXPECT_EQ(third.GetCount(), 7);
    EXPECT_EQ(third.GetCurSel(), 1);
    EXPECT_EQ(Selection(kMonitorPage, 19042), 3);
    EXPECT_FALSE(page.Child(19018).IsEnabled());
    EXPECT_FALSE(page.Child(19019).IsEnabled());
    EXPECT_EQ(page.Child(19118).GetText(), "%");
    EXPECT_EQ(page.Child(19119).GetText(), "℃");
}

TEST_F(WendrikPagesTest, TheRowsUnitsFollowTheirCodes) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    const ui::Window page = Page(kMonitorPage);
    struct Case {
        int list, index;
        std::uint8_t code;
        int label;
        const char* unit;
    };
    // Up to item 2 the index is the variable code; from item 3 on the code is one higher, as item
    // 3 sends 4. The selections carry over, so a case changes one row and leaves the other as the
    // case before set it.
    const Case cases[] = {
        {19032, 3, 4, 19118, "mV"},     // the slot-3 unit of the answer
        {19042, 2, 2, 19119, "m3/h"},   // the flow's unit
        {19032, 0, 0, 19118, "mA"},
        {19042, 1, 1, 19119, "%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(Choose(kMonitorPage, c.list, c.index));
        // Cleared after the choice, so the two polls awaited next were sent with the new
        // selection.
        host.ClearRecords();
        ASSERT_TRUE(WaitPolls(2));
        // The label changes when an answer has been handled, which can be later than the sending
        // of the poll, so the text is waited for and not read once.
        ASSERT_TRUE(ui::WaitServing([&] { return page.Child(c.label).GetText() == c.unit; }, 10s))
            << page.Child(c.label).GetText();
        const Bytes request = Sent().back().second;
        ASSERT_EQ(request.size(), 4u);
        // Request bytes 2 and 3 belong to the third and fourth row, the lists 19032 and 19042.
        EXPECT_EQ(request[c.list == 19032 ? 2 : 3], c.code);
    }
    EXPECT_EQ(page.Child(19108).GetText(), "m3/h");
    EXPECT_EQ(page.Child(19109).GetText(), "mA");
}

TEST_F(WendrikPagesTest, ValuesHaveThreeDecimals) {
    for (float value : {12.3456f, 0.00012f}) {
        SCOPED_TRACE(value);
        // In the second round this wraps the patch of the first round; both write the same bytes
        // and the newer one writes last, so its value stands.
        PatchPolls([value](Bytes& data) {
            // A full answer has four slots of six bytes, a code, a unit and a float, which makes
            // 24. Shorter data is left as it is, since the copy below does not check the length.
            if (data.size() < 24) return;
            const Bytes v = FloatBytes(value);
            // The first slot's float starts after its code and unit bytes, hence the offset of 2.
            std::copy(v.begin(), v.end(), data.begin() + 2);
        });
        ASSERT_TRUE(Show(3, 1, kMonitorPage));
        const ui::Window page = Page(kMonitorPage);
        ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(19028).GetText().empty(); }, 10s));
        // 12.3456 rounds up to 12.346, and 0.00012 becomes 0.000 rather than an exponent form.
        EXPECT_EQ(page.Child(19028).GetText(), value > 1 ? "12.346" : "0.000");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(WendrikPagesTest, ASilentInstrumentLeavesTheLabelsEmptyAndTheChoicesStay) {
    // Unanswered requests still enter the record, which is why the test can count polls of a
    // silent instrument.
    host.SetSilent({33});
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(Choose(kMonitorPage, 19032, 4));
    ASSERT_TRUE(Choose(kMonitorPage, 19042, 6));
    // The polling has to go on without answers; the value and unit fields stay empty meanwhile.
    ASSERT_TRUE(WaitPolls(3));
    const ui::Window page = Page(kMonitorPage);
    for (int id : {19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119})
        EXPECT_EQ(page.Child(id).GetText(), "") << id;
    // Leaves the monitor before the instrument answers again, so the choices have to survive a
    // page switch and not merely a lost answer.
    library->setBtnDown(1, 1);
    host.SetSilent({});
    host.ClearRecords();
    library->setBtnDown(3, 1);
    EXPECT_EQ(Selection(kMonitorPage, 19032), 4);
    EXPECT_EQ(Selection(kMonitorPage, 19042), 6);
    ASSERT_TRUE(WaitPolls(1));
    // Items 4 and 6 go out as codes 5 and 7, so the kept choices reach the request and not just
    // the lists.
    EXPECT_EQ(Sent().back().second, (Bytes{2, 0, 5, 7}));
}

}  // namespace
}  // namespace wendrik::testing
