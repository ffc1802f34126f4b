// The level family's calibration pages of menu 4 on a plug-in of the
// family loaded with dlopen against its simulated instrument: the upper and
// lower limit calibration (4.2), the fixed-point trim with its capture
// popup (4.3) and the calibration state with its cancelling (4.4).
// Every plug-in of the family runs them (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::StoreBlock;

// Control ids repeat between these dialogs, so a control is named by dialog and id together: 19007
// is the typed limit on the limit page, the captured value on the fixed-point page, the live
// reading in the popup and the upper limit's state on the cancel page. The buttons move too. Read
// is 19001 on the first two pages but 19000 on the cancel page, where 19001 writes.
constexpr int kLimitPage = 19017, kFixedPointPage = 19018, kCancelPage = 19019, kTrimPopup = 19076;
// Unit codes as the instrument reports them. The blocks keep millimetres, so a stored 500 shows as
// 50.000 under code 48 and a stored 800 as 0.800 under code 45.
constexpr std::uint8_t kMetre = 45, kCentimetre = 48;
constexpr const char* kCalibrated = "已校准";
constexpr const char* kNotCalibrated = "未校准";

// Shared ground for the three pages. A test sets the simulated instrument's state first, then
// shows the page, then compares the recorded commands, the field texts and the message boxes. The
// order matters because the pages take unit and flags from what they read at the show.
class LevelCalibrationTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    // GetParam reads a static that gtest sets before it builds the fixture, so it can be used here
    // although the WithParamInterface base is constructed after LevelFixture.
    LevelCalibrationTest() : LevelFixture<>(GetParam()) {}

    // Sets the PV and range units alike. Call it before the page is shown: the page works with the
    // unit that command 1 brought at that time.
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    // The last standard box: its text, caption and icon.
    static void ExpectLastBox(const std::string& text, const std::string& caption, unsigned icon) {
        // Guards the back() below, which is undefined on an empty list. A failed ASSERT leaves
        // just this helper; the calling test goes on.
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        // The mask 0xF0 keeps the icon bits, so the button bits of the flags play no part in the
        // comparison.
        EXPECT_EQ(box.flags & 0xF0u, icon);
    }
    // Sets the text directly, without key presses, so a test can also put text such as "abc" into
    // the captured value's field.
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static bool Ticked(int dialog, int box) { return ui::Button(Page(dialog).Child(box)).GetCheck() == 1; }
};

// ---- 4.2 ----

TEST_P(LevelCalibrationTest, TheLimitPageShowsBothLimitsInThePvUnit) {
    struct Case {
        std::uint8_t flags;
        const char *upper, *lower;
    };
    const Case cases[] = {{0x18, kCalibrated, kCalibrated}, {0x08, kCalibrated, kNotCalibrated},
                          {0x10, kNotCalibrated, kCalibrated}, {0x00, kNotCalibrated, kNotCalibrated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        SetPvUnit(kCentimetre);
        StoreBlock(host.State(), 0, c.flags, 0);
        // Block 7 holds the upper limit's pair and block 6 the lower's. In centimetres 500 and 505
        // become 50.000 and 50.500, and 12 and 10 become 1.200 and 1.000.
        StoreBlock(host.State(), 7, 0, 0, 500.0f, 505.0f);
        StoreBlock(host.State(), 6, 0, 0, 12.0f, 10.0f);
        // The last argument keeps the records of the show itself, which the next checks need.
        // Without it the records start empty once the page is up.
        ASSERT_TRUE(Show(4, 2, kLimitPage, true));
        // One progress run of five steps, one step for each command sent: 1, 144 and three block
        // reads.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[0], (CommandBytes{1, {}}));
        EXPECT_EQ(sent[1], (CommandBytes{144, {}}));
        EXPECT_EQ(sent[2], (CommandBytes{202, Block202(0)}));
        EXPECT_EQ(sent[3], (CommandBytes{202, Block202(7)}));
        EXPECT_EQ(sent[4], (CommandBytes{202, Block202(6)}));
        EXPECT_EQ(Shown(kLimitPage, 19008), c.upper);
        EXPECT_EQ(Shown(kLimitPage, 19009), c.lower);
        EXPECT_EQ(Shown(kLimitPage, 19010), "50.000");
        EXPECT_EQ(Shown(kLimitPage, 19011), "50.500");
        EXPECT_EQ(Shown(kLimitPage, 19012), "1.200");
        EXPECT_EQ(Shown(kLimitPage, 19013), "1.000");
        for (int id : {19029, 19030, 19031, 19108, 19109}) EXPECT_EQ(Shown(kLimitPage, id), "cm") << id;
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// Pins which texts follow the language: the captions 19020 and 19025 stay Chinese, while the send
// button and the choices are translated. It also checks that no limit is chosen beforehand, which
// the refusal of a send without a choice builds on.
TEST_P(LevelCalibrationTest, TheLimitPagesCaptionsAreFixedInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        // A plug-in without GetLanguage is always Chinese.
        const bool english = language == 1 && library->getLanguage != nullptr;
        library->setBtnDown(4, 2);
        EXPECT_EQ(Shown(kLimitPage, 19020), "校准上下限：");
        EXPECT_EQ(Shown(kLimitPage, 19025), "上限校准：");
        EXPECT_EQ(Shown(kLimitPage, 19000), english ? "Send" : "发送校准");
        const ui::ComboBox limits(Page(kLimitPage).Child(19018));
        ASSERT_EQ(limits.GetCount(), 2);
        EXPECT_EQ(limits.GetItemText(0), english ? "Upper limit" : "上限校准");
        EXPECT_EQ(limits.GetCurSel(), -1);
        EXPECT_FALSE(Page(kLimitPage).Child(19023).IsVisible());
        ASSERT_TRUE(EndAndUnload());
    }
}

// The choice is checked before the value, so a row with neither gets the box about the choice.
// Text after a number ("12abc") and a number too big for a float ("1e60") count as no value.
TEST_P(LevelCalibrationTest, TheLimitSendRefusesAMissingChoiceOrValueAndSendsNothing) {
    struct Case {
        int limit;   // -1: none chosen
        const char* typed;
        const char* text;
    };
    // The two rows with -1 have to stay first. The page is shown once for the whole loop and
    // nothing in it takes a choice back, so after the third row a limit is chosen.
    const Case cases[] = {
        {-1, "10", "请选择校准上下限!"}, {-1, "", "请选择校准上下限!"}, {1, "", "请填写校准下限!"},
        {0, "", "请填写校准上限!"},      {0, "abc", "请填写校准上限!"},  {1, "12abc", "请填写校准下限!"},
        {0, "1e60", "请填写校准上限!"},
    };
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.limit));
        if (c.limit >= 0) { ASSERT_TRUE(Choose(kLimitPage, 19018, c.limit)); }
        Enter(kLimitPage, 19007, c.typed);
        // The answer must be scripted before the press, because the box comes up while the press
        // is still being handled.
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kLimitPage, 19000));
        EXPECT_TRUE(host.Commands().empty());
        ExpectLastBox(c.text, "警告", ui::kMbIconWarning);
    }
}

// The limit travels in the PV unit, not in millimetres: the request is the unit byte 48 followed
// by the four bytes of 12.5f. The field afterwards comes from the read back of blocks 0, 7 and 6,
// so it proves what the instrument stored and not merely what was typed.
TEST_P(LevelCalibrationTest, AnUpperLimitGoesOutAsTypedAndTheBlocksAreReadBack) {
    SetPvUnit(kCentimetre);
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
    Enter(kLimitPage, 19007, "12.5");
    ASSERT_TRUE(Press(kLimitPage, 19000));
    // Four steps for one write and three block reads; 1 and 144 are not sent again.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    Bytes request{kCentimetre};
    const Bytes value = FloatBytes(12.5f);
    request.insert(request.end(), value.begin(), value.end());
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {130, request}, {202, Block202(0)}, {202, Block202(7)}, {202, Block202(6)}}));
    // The instrument keeps 125 mm and marks the upper limit.
    EXPECT_EQ(Shown(kLimitPage, 19008), kCalibrated);
    EXPECT_EQ(Shown(kLimitPage, 19011), "12.500");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// A refused write ends the action before any read, so the old values stay on the page. A refused
// read after a good write empties them, because they would no longer match the instrument.
TEST_P(LevelCalibrationTest, LimitFailuresHaveTheirOwnBoxes) {
    struct Case {
        const char* what;
        int refused;
        int limit;
        const char* text;
        std::vector<int> commands;
        bool readBackFailed;   // the values shown before are of no read after the send
    };
    // Keep the row that refuses 202 last. The loop does not lift a refusal itself, and a show
    // needs its block reads. The refusal of 131 does not touch the second row, which sends 130 for
    // the upper limit.
    const Case cases[] = {
        {"lower limit refused", 131, 1, "校准失败!", {131}, false},
        {"block reads refused", 202, 0, "读取校准标志失败!", {130, 202}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(4, 2, kLimitPage));
        const std::string before = Shown(kLimitPage, 19013);
        // Boxes are counted from here, so the box of an earlier row does not enter the count.
        const std::size_t boxesBefore = ui::test::MessageBoxes().size();
        ASSERT_TRUE(Choose(kLimitPage, 19018, c.limit));
        Enter(kLimitPage, 19007, "3");
        host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kLimitPage, 19000));
        EXPECT_EQ(host.Commands(), c.commands);
        ExpectLastBox(c.text, "错误", ui::kMbIconError);
        EXPECT_EQ(ui::test::MessageBoxes().size(), boxesBefore + 1);
        EXPECT_EQ(Shown(kLimitPage, 19013), c.readBackFailed ? "" : before);
        ASSERT_TRUE(EndAndUnload());
    }
}

// The limit's request carries the PV unit command 1 brings. Before, after
// a refused 1 at the show the blocks' values were shown in the record's
// unit 0 and "发送校准" sent 130 with the code byte 0 before the value.
TEST_P(LevelCalibrationTest, AfterAFailedCommandOneTheLimitSendSendsNothing) {
    // The second round has a good show first, so a unit read earlier must not be used once a later
    // command 1 has failed.
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "after a good show" : "the first show");
        SetPvUnit(kCentimetre);
        LoadAndStart();
        if (shownBefore) library->setBtnDown(4, 2);
        host.Model().refusals.refuse(1, tvx::sim::rc::kInvalidSelection);
        boxes.clear();
        AnswerBox();
        library->setBtnDown(4, 2);
        ASSERT_EQ(boxes.size(), 1u);
        for (int id : {19010, 19011, 19012, 19013, 19029}) EXPECT_EQ(Shown(kLimitPage, id), "") << id;
        // Drops the show's own commands, so the empty list checked below speaks of the press
        // alone.
        host.ClearRecords();
        ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
        Enter(kLimitPage, 19007, "12.5");
        AnswerBox();
        ASSERT_TRUE(Press(kLimitPage, 19000));
        EXPECT_EQ(host.Commands(), std::vector<int>{});
        ASSERT_EQ(boxes.size(), 2u);
        // rfind with position 0 matches at the start only, so this checks how the text begins and
        // leaves the rest of it open.
        EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u) << boxes[1].text;
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
        // Lifts the refusal of command 1, so that the next round's first show can succeed.
        host.Model().refusals.clear();
    }
}

// A refused command 1 drops the 144 that follows it in a good show, but not the three block reads.
// The state of the limits needs no unit and is still shown; the failure gives a single box.
TEST_P(LevelCalibrationTest, AFailedCommandOneAtShowStillReadsTheBlocks) {
    host.Model().refusals.refuse(1, tvx::sim::rc::kInvalidSelection);
    StoreBlock(host.State(), 0, 0x08, 0);
    LoadAndStart();
    host.ClearRecords();
    AnswerBox();
    library->setBtnDown(4, 2);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 202, 202, 202}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    EXPECT_EQ(Shown(kLimitPage, 19008), kCalibrated);
}

// The page is shown while the reads still work, so its fields hold values. The read button then
// gets block 0 but not block 7, and block 6 is no longer asked for.
TEST_P(LevelCalibrationTest, AFailedUpperBlockReadEndsTheReadsWithItsBox) {
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    // Block 0 answers, block 7 does not.
    auto& entry = host.Model().commands[202];
    // A copy of the handler, taken before the entry is overwritten; the new handler passes
    // everything except block 7 on to it.
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        // The third data byte is the block number. The size check comes first so that a shorter
        // request goes to the original handler instead of being read past its end.
        if (r.data.size() > 2 && r.data[2] == 7) return tvx::sim::pressure::reply::Code(tvx::sim::rc::kInvalidSelection);
        return answer(s, r);
    };
    ui::test::ExpectMessageBox(ui::kIdOk, "读取上限校准数据失败!");
    ASSERT_TRUE(Press(kLimitPage, 19001));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(7)}}));
    ExpectLastBox("读取上限校准数据失败!", "错误", ui::kMbIconError);
    // Neither limit's values of the show's read stay: blocks 7 and 6 were
    // not read again.
    for (int id : {19010, 19011, 19012, 19013}) EXPECT_EQ(Shown(kLimitPage, id), "") << id;
    // Block 0 was answered, so the state field keeps a text although the values are gone.
    EXPECT_NE(Shown(kLimitPage, 19008), "");
}

// Write protection takes away what would change the instrument; the read button 19001 stays
// usable.
TEST_P(LevelCalibrationTest, WriteProtectionDisablesTheLimitChoiceValueAndSend) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    for (int id : {19018, 19007, 19000}) EXPECT_FALSE(Enabled(kLimitPage, id)) << id;
    EXPECT_TRUE(Enabled(kLimitPage, 19001));
}

// ---- 4.3 ----

class LevelFixedPointTest : public LevelCalibrationTest {
protected:
    // Opens the popup with "采集" and hands it to `act`; false when no popup opened.
    void Capture(const std::function<void(ui::Dialog&)>& act) {
        // The script has to be registered before the press: the popup is modal, so the press
        // returns after `act` has closed it. What `act` stored in the test's variables can be
        // checked once Capture is back.
        ui::test::OnModal(kTrimPopup, act);
        ASSERT_TRUE(Press(kFixedPointPage, 19003));
    }
    // In the popup: waits for a shown reading, then presses `button`.
    static void TakeReading(ui::Dialog& popup, int button) {
        // The reading arrives from the popup's polling and not at its opening, so a click made at
        // once could find no value to take. The limit of 10 s ends the wait if no reading comes.
        ASSERT_TRUE(ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, 10s));
        ui::test::Click(popup, button);
    }
};

// The target is checked at the capture button, before the popup opens and before any poll goes
// out. Text that is not a number counts as missing.
TEST_P(LevelFixedPointTest, ACaptureWithoutATargetIsRefusedWithoutAPopup) {
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    for (const char* typed : {"", "abc"}) {
        SCOPED_TRACE(typed);
        Enter(kFixedPointPage, 19008, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "请先填写校准值!");
        ASSERT_TRUE(Press(kFixedPointPage, 19003));
        ExpectLastBox("请先填写校准值!", "警告", ui::kMbIconWarning);
    }
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_FALSE(ui::test::FindDialog(kTrimPopup));
}

// Follows a pair through both conversions. The scripted reading of 800 mm shows as 0.800 in
// metres, and the write turns it and the typed 0.75 back into 800 and 750 for block 9.
TEST_P(LevelFixedPointTest, APairCapturedInMetresIsWrittenInMillimetresAndMarked) {
    SetPvUnit(kMetre);
    StoreBlock(host.State(), 0, 0x18, 0x04);
    tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kModeFixedPoint, {800.0f});
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19008, "0.75");
    std::string unit;
    Capture([&](ui::Dialog& popup) {
        EXPECT_EQ(popup.GetText(), "定点微调采集");
        TakeReading(popup, ui::kIdOk);
        unit = popup.GetItemText(19020);
    });
    EXPECT_EQ(unit, "m");
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "0.800");
    const std::vector<Bytes> polls = host.Requests();
    ASSERT_FALSE(polls.empty());
    // The show's records are gone, so these requests come from the popup alone. Each carries the
    // single byte 2 for the fixed-point mode.
    for (const Bytes& poll : polls) EXPECT_EQ(poll, (Bytes{2}));
    host.ClearRecords();
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    // The order to keep: the pair goes to block 9 first, then block 0 is read and written back
    // with the trim flag added, 0x18 | 0x20 = 0x38, and its next byte 0x04 unchanged. The writes
    // to 254 and 255 follow, and the reads of blocks 0 and 9 fill the page. That makes the seven
    // steps checked above.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(9, 0, 0, {{{0, 800.0f}, {0, 750.0f}, {}}})},
                          {202, Block202(0)},
                          {201, Block201Units(0, 0x38, 0x04)},
                          {201, Block201Units(254)},
                          {201, Block201Units(255)},
                          {202, Block202(0)},
                          {202, Block202(9)},
                      }));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kCalibrated);
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "0.800");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "0.750");
    for (int id : {19024, 19027}) EXPECT_EQ(Shown(kFixedPointPage, id), "m") << id;
}

// Cancel does not keep the value of an earlier capture: the field holds 400.000 after the first
// popup and is empty after the second. The target 410 is typed just to get past the check at the
// capture button.
TEST_P(LevelFixedPointTest, CancelInThePopupEmptiesTheCapturedValue) {
    tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kModeFixedPoint, {400.0f});
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19008, "410");
    Capture([](ui::Dialog& popup) { TakeReading(popup, ui::kIdOk); });
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "400.000");
    Capture([](ui::Dialog& popup) { TakeReading(popup, ui::kIdCancel); });
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "");
}

// Polling must end within the click on OK. The count is taken as soon as the click returns, so one
// poll sent later makes the last comparison fail.
TEST_P(LevelFixedPointTest, ThePopupHasStoppedPollingWhenItCloses) {
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19008, "1");
    std::size_t polls = 0;
    Capture([&](ui::Dialog& popup) {
        // Three polls show that polling is running and repeating before the popup is closed.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= 3; }, 10s));
        ui::test::Click(popup, ui::kIdOk);
        polls = Count(200);
    });
    EXPECT_FALSE(ui::test::FindDialog(kTrimPopup));
    // Whatever the worker might still post or send comes in this while.
    static_cast<void>(ui::WaitServing([] { return false; }, 100ms));
    EXPECT_EQ(Count(200), polls);
}

// The popup keeps the last good reading apart from what it shows: after a failed poll its field is
// empty, yet OK still hands 400 to the page.
TEST_P(LevelFixedPointTest, AFailedReadingEmptiesThePopupButOkTakesTheLastGoodOne) {
    tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kModeFixedPoint, {400.0f});
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19008, "410");
    Capture([&](ui::Dialog& popup) {
        ASSERT_TRUE(ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, 10s));
        // Silence is not a refusal: the poll fails when its wait for an answer runs out, so the
        // next wait gets 30 s instead of 10 s.
        host.SetSilent({200});
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetItemText(19007).empty(); }, 30s));
        ui::test::Click(popup, ui::kIdOk);
    });
    host.SetSilent({});
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "400.000");
}

// Flag 0x20 decides whether the show reads block 9. With 0x18 it is clear, so the show stops after
// block 0 and leaves both fields empty. The read button asks for block 9 regardless and shows its
// pair, while the state stays uncalibrated.
TEST_P(LevelFixedPointTest, WithoutTheTrimTheFieldsAreEmptyAndReadShowsBlockNine) {
    StoreBlock(host.State(), 0, 0x18, 0);
    StoreBlock(host.State(), 9, 0, 0, 120.0f, 125.0f);
    // Under code 49 the stored millimetres show unchanged: 120 as 120.000.
    SetPvUnit(49);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {144, {}}, {202, Block202(0)}}));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kNotCalibrated);
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "");
    host.ClearRecords();
    ASSERT_TRUE(Press(kFixedPointPage, 19001));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kNotCalibrated);
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "120.000");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "125.000");
}

// The counterpart with flag 0x20 set: the show ends with block 9, and its 1200 and 1250 mm appear
// as 1.200 and 1.250 m.
TEST_P(LevelFixedPointTest, WithTheTrimShowingReadsBlockNine) {
    StoreBlock(host.State(), 0, 0x20, 0);
    StoreBlock(host.State(), 9, 0, 0, 1200.0f, 1250.0f);
    SetPvUnit(kMetre);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage, true));
    EXPECT_EQ(Sent().back(), (CommandBytes{202, Block202(9)}));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kCalibrated);
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "1.200");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "1.250");
}

// An empty field and one that is not a number get the same box, and the text tells the captured
// value from the target. Both fields are set anew for each row, so the rows may stand in any
// order.
TEST_P(LevelFixedPointTest, TheWriteRefusesEmptyOrNonNumericFieldsAndSendsNothing) {
    struct Case {
        const char *captured, *target, *text;
    };
    const Case cases[] = {{"", "1", "采集值不能为空!"},
                          {"abc", "1", "采集值不能为空!"},
                          {"1", "", "输入值不能为空!"},
                          {"1", "abc", "输入值不能为空!"}};
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.captured) + " / " + c.target);
        Enter(kFixedPointPage, 19007, c.captured);
        Enter(kFixedPointPage, 19008, c.target);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kFixedPointPage, 19002));
        ExpectLastBox(c.text, "警告", ui::kMbIconWarning);
    }
    EXPECT_TRUE(host.Commands().empty());
}

// The write has to turn the typed pair into millimetres, so it needs a complete show. A refusal of
// 1 or of 144 alike leaves values and units empty, and the press then gives a second box instead
// of a command.
TEST_P(LevelFixedPointTest, AfterAFailedUnitOrDisplacerReadTheTypedPairIsRefusedAndNothingSent) {
    for (std::uint8_t refused : {1, 144}) {
        SCOPED_TRACE(int(refused));
        SetPvUnit(kMetre);
        StoreBlock(host.State(), 0, 0x18, 0x04);
        host.Model().refusals.refuse(refused, tvx::sim::rc::kInvalidSelection);
        LoadAndStart();
        AnswerBox();
        library->setBtnDown(4, 3);
        ASSERT_EQ(boxes.size(), 1u);
        for (int id : {19007, 19008, 19024, 19027}) EXPECT_EQ(Shown(kFixedPointPage, id), "") << id;
        Enter(kFixedPointPage, 19007, "1");
        Enter(kFixedPointPage, 19008, "2");
        host.ClearRecords();
        AnswerBox();
        ASSERT_TRUE(Press(kFixedPointPage, 19002));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u) << boxes[1].text;
        // The counts in this loop are absolute, so the boxes of the first round must go before the
        // second.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
        host.Model().refusals.clear();
    }
}

// The sequence stops at the first refusal: block 9 is written, block 0 read, and its write
// refused. Blocks 254 and 255 are then not written, and nothing is read back.
TEST_P(LevelFixedPointTest, AFailedWriteEndsTheSequenceWithItsBox) {
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19007, "1");
    Enter(kFixedPointPage, 19008, "2");
    // Block 9 is taken, block 0's write is refused.
    auto& entry = host.Model().commands[201];
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        // Refuses by block number, since refusing 201 as a whole would already stop the write of
        // block 9.
        if (r.data.size() > 2 && r.data[2] == 0) return tvx::sim::pressure::reply::Code(tvx::sim::rc::kInvalidSelection);
        return answer(s, r);
    };
    AnswerBox();
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 202, 201}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "定点校准失败!");
    EXPECT_EQ(boxes[0].caption, "警告");
}

// Block 9 keeps millimetres: a PV unit the family cannot convert is
// refused before anything is sent.
TEST_P(LevelFixedPointTest, AnUnconvertibleUnitIsRefusedBeforeTheWrite) {
    SetPvUnit(44);
    // Flag 0x20 is left clear on purpose: with it the show would read block 9, whose values raise
    // the same notice, and the count of one box below would no longer hold.
    StoreBlock(host.State(), 0, 0x18, 0);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19007, "1.5");
    Enter(kFixedPointPage, 19008, "1.4");
    ui::test::ExpectMessageBox(ui::kIdOk, "当前单位为不支持的单位!");
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

// Values only shown keep the notice, once per action, and show unconverted.
TEST_P(LevelCalibrationTest, AnUnconvertibleUnitGivesOneNoticePerRead) {
    SetPvUnit(44);
    // 0x38 includes the trim flag, so that showing the fixed-point page reads block 9 and has
    // values to convert.
    StoreBlock(host.State(), 0, 0x38, 0);
    StoreBlock(host.State(), 7, 0, 0, 900.0f, 1000.0f);
    StoreBlock(host.State(), 9, 0, 0, 120.0f, 125.0f);
    const auto notices = [] {
        // Held in a local so that begin and end belong to the same list.
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        return std::count_if(shown.begin(), shown.end(),
                             [](const ui::test::BoxRecord& b) { return b.text == "当前单位为不支持的单位!"; });
    };
    ui::test::ExpectMessageBox(ui::kIdOk, "当前单位为不支持的单位!");
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    EXPECT_EQ(notices(), 1) << "blocks 7 and 6, four values";
    EXPECT_EQ(Shown(kLimitPage, 19011), "1000.000");
    ui::test::ExpectMessageBox(ui::kIdOk, "当前单位为不支持的单位!");
    library->setBtnDown(4, 3);
    // The count runs on from the first page, so two means one new notice.
    EXPECT_EQ(notices(), 2) << "block 9, two values";
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "120.000");
}

// 130 and 131 fail only on the response codes that are failures.
TEST_P(LevelCalibrationTest, AWarningAnswerToTheLimitIsTakenAndAFailureIsNot) {
    for (const std::uint8_t code : {tvx::sim::rc::kTooFewDataBytes, tvx::sim::rc::kWarning8}) {
        SCOPED_TRACE(int{code});
        ASSERT_TRUE(Show(4, 2, kLimitPage));
        ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
        Enter(kLimitPage, 19007, "3");
        host.Model().refusals.refuse(130, code);
        const bool fails = code == tvx::sim::rc::kTooFewDataBytes;
        if (fails) ui::test::ExpectMessageBox(ui::kIdOk, "校准失败!");
        const std::size_t before = ui::test::MessageBoxes().size();
        ASSERT_TRUE(Press(kLimitPage, 19000));
        EXPECT_EQ(host.Commands(), fails ? (std::vector<int>{130}) : (std::vector<int>{130, 202, 202, 202}));
        EXPECT_EQ(ui::test::MessageBoxes().size(), before + (fails ? 1u : 0u));
        ASSERT_TRUE(EndAndUnload());
    }
}

// The target, write and capture are barred under write protection; reading stays possible.
TEST_P(LevelFixedPointTest, WriteProtectionDisablesTheTargetWriteAndCapture) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    for (int id : {19008, 19002, 19003}) EXPECT_FALSE(Enabled(kFixedPointPage, id)) << id;
    EXPECT_TRUE(Enabled(kFixedPointPage, 19001));
}

// ---- 4.4 ----

constexpr int kUpperBox = 19098, kFixedBox = 19099, kLowerBox = 19100, kTemperatureBox = 19101;

// The page needs block 0 alone, without 1 or 144, as it shows no values in a unit. A box can be
// ticked only for a calibration that is held, and none is ticked at the start.
TEST_P(LevelCalibrationTest, TheCancelPageShowsTheFourCalibrations) {
    struct Case {
        std::uint8_t flags;
        std::vector<bool> held;   // upper, lower, fixed point, temperature
    };
    // Besides 0x08 and 0x10 for the limits, 0x20 stands for the fixed point and 0x02 for the
    // temperature, so 0x3A holds all four and 0x22 the last two.
    const Case cases[] = {{0x3A, {true, true, true, true}},
                          {0x08, {true, false, false, false}},
                          {0x22, {false, false, true, true}},
                          {0x00, {false, false, false, false}}};
    const int fields[] = {19007, 19008, 19009, 19010};
    // Listed in the order of the rows, so that index i means the same calibration here, in
    // `fields` and in `held`.
    const int rowBoxes[] = {kUpperBox, kLowerBox, kFixedBox, kTemperatureBox};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        StoreBlock(host.State(), 0, c.flags, 0);
        ASSERT_TRUE(Show(4, 4, kCancelPage, true));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}}));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Shown(kCancelPage, fields[i]), c.held[i] ? kCalibrated : kNotCalibrated) << i;
            EXPECT_EQ(Enabled(kCancelPage, rowBoxes[i]), c.held[i]) << i;
            EXPECT_FALSE(Ticked(kCancelPage, rowBoxes[i])) << i;
        }
        EXPECT_TRUE(Enabled(kCancelPage, 19001));
        ASSERT_TRUE(EndAndUnload());
    }
}

// The write reads block 0, writes it back with the ticked flags cleared and the byte 0x04 kept,
// writes 255 and reads block 0 again. Afterwards the boxes are unticked.
TEST_P(LevelCalibrationTest, CancellingWritesTheMaskedFlagsClosesAndReadsBack) {
    struct Case {
        const char* what;
        std::uint8_t flags;
        std::vector<int> ticks;
        std::uint8_t written;
        bool fixedTicked;   // after the clicks
    };
    // Ticking a limit ticks a held trim as well: 0x38 without 0x08 and 0x20 leaves 0x10. With no
    // trim held, 0x18 loses just 0x10 and leaves 0x08. The fixed point alone takes 0x3A to 0x1A.
    // The temperature clears everything, 0x3A to 0x00, though the fixed point's box stays
    // unticked.
    const Case cases[] = {
        {"temperature", 0x3A, {kTemperatureBox}, 0x00, false},
        {"upper limit", 0x38, {kUpperBox}, 0x10, true},
        {"lower limit", 0x18, {kLowerBox}, 0x08, false},
        {"fixed point", 0x3A, {kFixedBox}, 0x1A, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBlock(host.State(), 0, c.flags, 0x04);
        ASSERT_TRUE(Show(4, 4, kCancelPage));
        for (int box : c.ticks) ASSERT_TRUE(Press(kCancelPage, box));
        EXPECT_EQ(Ticked(kCancelPage, kFixedBox), c.fixedTicked);
        ASSERT_TRUE(Press(kCancelPage, 19001));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                     {201, Block201Units(0, c.written, 0x04)},
                                                     {201, Block201Units(255)},
                                                     {202, Block202(0)}}));
        for (int box : {kUpperBox, kLowerBox, kFixedBox, kTemperatureBox}) EXPECT_FALSE(Ticked(kCancelPage, box));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// The link from a limit to the trim works one way: the second press unticks the limit but leaves
// the trim ticked. With 0x18 no trim is held, and a ticked limit brings no second tick.
TEST_P(LevelCalibrationTest, UntickingALimitLeavesTheTrimTickedAndNoTrimNoTick) {
    StoreBlock(host.State(), 0, 0x38, 0);
    ASSERT_TRUE(Show(4, 4, kCancelPage));
    ASSERT_TRUE(Press(kCancelPage, kLowerBox));
    ASSERT_TRUE(Press(kCancelPage, kLowerBox));
    EXPECT_FALSE(Ticked(kCancelPage, kLowerBox));
    EXPECT_TRUE(Ticked(kCancelPage, kFixedBox));
    ASSERT_TRUE(EndAndUnload());
    StoreBlock(host.State(), 0, 0x18, 0);
    ASSERT_TRUE(Show(4, 4, kCancelPage));
    ASSERT_TRUE(Press(kCancelPage, kUpperBox));
    EXPECT_FALSE(Ticked(kCancelPage, kFixedBox));
}

// Without a tick nothing goes out, not even the read of block 0, so the states shown afterwards
// come from what the show had read.
TEST_P(LevelCalibrationTest, WriteWithoutATickSendsNothingAndRefillsFromTheRecord) {
    for (std::uint8_t flags : {std::uint8_t{0x00}, std::uint8_t{0x3A}}) {
        SCOPED_TRACE(int{flags});
        StoreBlock(host.State(), 0, flags, 0);
        ASSERT_TRUE(Show(4, 4, kCancelPage));
        ASSERT_TRUE(Press(kCancelPage, 19001));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(Shown(kCancelPage, 19010), flags ? kCalibrated : kNotCalibrated);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelCalibrationTest, WriteProtectionDisablesEveryCancelBoxAndWrite) {
    host.State().writeProtect = 1;
    StoreBlock(host.State(), 0, 0x3A, 0);
    ASSERT_TRUE(Show(4, 4, kCancelPage));
    for (int id : {kUpperBox, kLowerBox, kFixedBox, kTemperatureBox, 19001}) EXPECT_FALSE(Enabled(kCancelPage, id)) << id;
    EXPECT_TRUE(Enabled(kCancelPage, 19000));
}

// First the read of block 0 succeeds and the write is refused, so the temperature still shows as
// calibrated. Then the read button meets a refused 202 and gives a different text. Both boxes
// carry the warning icon, unlike the limit page's failures, which carry the error icon.
TEST_P(LevelCalibrationTest, CancelFailuresShowThePagesOwnBoxes) {
    StoreBlock(host.State(), 0, 0x3A, 0);
    ASSERT_TRUE(Show(4, 4, kCancelPage));
    ASSERT_TRUE(Press(kCancelPage, kTemperatureBox));
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "取消校准失败!");
    ASSERT_TRUE(Press(kCancelPage, 19001));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201}));
    ExpectLastBox("取消校准失败!", "警告", ui::kMbIconWarning);
    EXPECT_EQ(Shown(kCancelPage, 19010), kCalibrated);
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    ASSERT_TRUE(Press(kCancelPage, 19000));
    ExpectLastBox("命令发送失败!", "警告", ui::kMbIconWarning);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 2u);
}

// The parameter's word becomes part of the test name, so it may hold only letters, digits and
// underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelCalibrationTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// Needed in its own right: gtest binds TEST_P cases to the named suite, so a derived fixture
// neither inherits the base's tests nor its instantiation.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelFixedPointTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
