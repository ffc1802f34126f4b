// Rostiv.so loaded with dlopen against the simulated "rostiv" instrument:
// the layer's pages in Rostiv's form. Page 2.1 with the length units and
// dm, one visible display pair and the hidden one kept as read; the
// monitor 3.1 with the two sensor values; the fixed-point trim 4.2 in
// Rostiv's length conversion; the cancel page 4.3 with only its
// fixed-point row; the user calibration 7.1 in Rostiv's lengths, without
// calibration parameters; the instructions 7.2.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/hart/codecs.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Range35;
using tvx::plugin::testing::StoreBlock;

// Each test prepares the simulated instrument (units, display bytes, calibration blocks), opens
// one page through the loaded library, works its controls by id and compares the commands sent,
// the texts shown and the notices raised. State has to be set before Show, because the pages take
// their first contents from it. Expected boxes and popup handlers are registered before the press
// that brings them up. Tests that run through several units end each round with EndAndUnload, so
// that every unit meets a freshly opened page.
constexpr int kRostivRangePage = 19006, kRostivMonitorPage = 19011, kRostivFixedPage = 19018;
// Control ids hold only within their own page: 19019 is this dialog, the unit list of page 2.1 and
// a list of the monitor.
constexpr int kRostivCancelPage = 19019, kRostivExplainPage = 19047, kRostivTrimPopup = 19076;
constexpr int kRostivWriteButton = 19001, kRostivUnitList = 19019, kRostivDamping = 19008;
// The visible pair and the hidden pair share one four-byte record, in the order variable, hidden
// variable, decimals, hidden decimals.
constexpr int kRostivVariable = 19030, kRostivDecimals = 19032, kRostivHiddenVariable = 19042,
              kRostivHiddenDecimals = 19043;
constexpr const char* kRostivUnsupported = "当前单位为不支持的单位!";

class RostivPagesTest : public LevelFixture<> {
protected:
    // Starts in millimetres (49) with the visible pair at 2 and 3 and the hidden pair at 0 and 1.
    // A test that needs other values overwrites them before it opens a page.
    RostivPagesTest() : LevelFixture<>(LevelPlugin{"Rostiv", "rostiv"}) {
        SetPvUnit(49);
        SetDisplay({2, 0, 3, 1});
    }
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    // Looks the page up anew on each call, so no window handle outlives an unload. The result is
    // -1 when nothing is selected.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Ticked(int dialog, int box) { return ui::Button(Page(dialog).Child(box)).GetCheck() == 1; }
    // The boxes add up over a whole test, so loops compare with a count taken earlier in the same
    // round.
    static long Notices() {
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        return std::count_if(shown.begin(), shown.end(),
                             [](const ui::test::BoxRecord& b) { return b.text == kRostivUnsupported; });
    }
    // Counts the commands 33 since the last ClearRecords, so clearing first makes this wait for a
    // new poll.
    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return Count(33) >= n; }, 20s);
    }
    // Opens the trim popup with "采集" and hands it to `act`.
    void Capture(const std::function<void(ui::Dialog&)>& act) {
        // The handler has to be in place before the press, which opens the popup modally and
        // returns only after it has closed.
        ui::test::OnModal(kRostivTrimPopup, act);
        ASSERT_TRUE(Press(kRostivFixedPage, 19003));
    }
};

// ---- 2.1 ----

TEST_F(RostivPagesTest, TheRangeUnitsAreTheLengthsWithDmAndOneDisplayPairIsShown) {
    ASSERT_TRUE(Show(2, 1, kRostivRangePage));
    const ui::ComboBox units(Page(kRostivRangePage).Child(kRostivUnitList));
    // The count is asserted first, so the loop below reads no item beyond the end of the list.
    ASSERT_EQ(units.GetCount(), 6);
    const std::vector<std::string> items = {"mm", "cm", "dm", "m", "inch", "ft"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(units.GetItemText(i), items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Selection(kRostivRangePage, kRostivUnitList), 0) << "mm";
    EXPECT_EQ(Shown(kRostivRangePage, 19024), "显示变量：");
    EXPECT_EQ(Shown(kRostivRangePage, 19031), "显示位数：");
    for (int id : {kRostivVariable, kRostivDecimals})
        EXPECT_TRUE(Page(kRostivRangePage).Child(id).IsVisible()) << id;
    // Hiding covers the second pair's lists and the two controls 19033 and 19034.
    for (int id : {kRostivHiddenVariable, kRostivHiddenDecimals, 19033, 19034})
        EXPECT_FALSE(Page(kRostivRangePage).Child(id).IsVisible()) << id;
    // The hidden pair is filled all the same.
    EXPECT_EQ(Selection(kRostivRangePage, kRostivHiddenVariable), 0);
    // The fourth display byte set by the constructor is 1, and the second, checked just above, is
    // 0.
    EXPECT_EQ(Selection(kRostivRangePage, kRostivHiddenDecimals), 1);
}

TEST_F(RostivPagesTest, ChoosingAUnitSendsItsCodeThenRereadsTheRange) {
    struct Case {
        int index;
        std::uint8_t code;
    };
    // Index and code follow the order of the unit list: dm is 241, ft 44, inch 47. Each choice
    // differs from the one before it, so every round is a real change.
    const Case cases[] = {{2, 241}, {5, 44}, {4, 47}};
    ASSERT_TRUE(Show(2, 1, kRostivRangePage));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        host.ClearRecords();
        ASSERT_TRUE(Choose(kRostivRangePage, kRostivUnitList, c.index));
        const std::vector<CommandBytes> sent = Sent();
        // Exactly three commands, asserted before they are indexed: the unit write 44, then the
        // reads 15 and 14.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], (CommandBytes{44, {c.code}}));
        EXPECT_EQ(sent[1].first, 15);
        EXPECT_EQ(sent[2].first, 14);
        EXPECT_EQ(Selection(kRostivRangePage, kRostivUnitList), c.index);
    }
}

// A unit outside the list selects nothing; the range then goes out in the
// unit the instrument holds.
TEST_F(RostivPagesTest, AUnitOutsideTheListSelectsNothingAndTheRangeKeepsIt) {
    // 91 is a density unit and 253 the code for a special unit; neither is among the six lengths.
    for (std::uint8_t unit : {std::uint8_t{91}, std::uint8_t{253}}) {
        SCOPED_TRACE(int{unit});
        SetPvUnit(unit);
        ASSERT_TRUE(Show(2, 1, kRostivRangePage));
        EXPECT_EQ(Selection(kRostivRangePage, kRostivUnitList), -1);
        Enter(kRostivRangePage, 19009, "900");
        ASSERT_TRUE(Press(kRostivRangePage, kRostivWriteButton));
        // The list is complete: one range write that carries the instrument's own unit code, and
        // no unit write 44, although nothing is selected in the unit list.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{35, Range35(unit, 900.0f, 0.0f)}}));
        ASSERT_TRUE(EndAndUnload());
    }
}

// The hidden second pair is never checked: a byte above its list's end
// goes back as it was read.
TEST_F(RostivPagesTest, TheHiddenDisplayPairTravelsBackAsRead) {
    // The hidden bytes 5 and 7 are chosen to lie outside their lists.
    SetDisplay({2, 5, 3, 7});
    ASSERT_TRUE(Show(2, 1, kRostivRangePage));
    EXPECT_EQ(Selection(kRostivRangePage, kRostivHiddenVariable), -1);
    Enter(kRostivRangePage, kRostivDamping, "4");
    ASSERT_TRUE(Press(kRostivRangePage, kRostivWriteButton));
    // Only the damping was changed, so only command 34 goes out. The display bytes are not
    // written, and the hidden pair raises no message.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{34, FloatBytes(4.0f)}}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    host.ClearRecords();
    ASSERT_TRUE(Choose(kRostivRangePage, kRostivDecimals, 1));
    ASSERT_TRUE(Press(kRostivRangePage, kRostivWriteButton));
    // Choosing decimals index 1 turns {2, 5, 3, 7} into {2, 5, 1, 7}: all four bytes travel in one
    // command, so the hidden 5 and 7 must be sent back unchanged or the write would alter them.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {2, 5, 1, 7}}}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(RostivPagesTest, WriteProtectionLocksTheDampingAndTheDisplayPairToo) {
    // Set before the page opens, which is when the controls get their locked state.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 1, kRostivRangePage));
    for (int id : {19007, 19009, 19010, kRostivUnitList, kRostivDamping, kRostivVariable, kRostivDecimals,
                   kRostivWriteButton})
        EXPECT_FALSE(Enabled(kRostivRangePage, id)) << id;
    // Button 19000 stays usable, so the protection does not simply disable the whole page.
    EXPECT_TRUE(Enabled(kRostivRangePage, 19000));
}

// ---- 3.1 ----

TEST_F(RostivPagesTest, TheMonitorOffersBothSensorValuesInRowsThreeAndFour) {
    // The lists are checked first, then the polling. The codes of rows 3 and 4 are the last two
    // bytes of command 33, which is how a choice in a list becomes visible to the instrument.
    ASSERT_TRUE(Show(3, 1, kRostivMonitorPage, true));
    const ui::Window page = Page(kRostivMonitorPage);
    const ui::ComboBox first(page.Child(19018)), second(page.Child(19019));
    ASSERT_EQ(first.GetCount(), 1);
    ASSERT_EQ(second.GetCount(), 1);
    EXPECT_EQ(first.GetItemText(0), "主变量值");
    EXPECT_EQ(second.GetItemText(0), "电流值");
    EXPECT_EQ(first.GetCurSel(), 0);
    EXPECT_EQ(second.GetCurSel(), 0);
    const std::vector<std::string> items = {"百分比", "传感器值", "第一传感器值", "第二传感器值"};
    for (int list : {19032, 19042}) {
        const ui::ComboBox rows(page.Child(list));
        ASSERT_EQ(rows.GetCount(), 4) << list;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rows.GetItemText(i), items[static_cast<std::size_t>(i)]);
    }
    // The start codes 1 and 4 are found at indexes 0 and 1 of the four items.
    EXPECT_EQ(Selection(kRostivMonitorPage, 19032), 0);
    EXPECT_EQ(Selection(kRostivMonitorPage, 19042), 1);
    for (int list : {19018, 19019, 19032, 19042})
        EXPECT_EQ(page.Child(list).GetFont().height, 16) << list;
    ASSERT_TRUE(WaitPolls(1));
    const std::vector<CommandBytes> first33 = Sent();
    // Other commands may come before the first poll, so it is searched for and not taken from the
    // front.
    const auto poll = std::find_if(first33.begin(), first33.end(), [](const CommandBytes& c) { return c.first == 33; });
    ASSERT_NE(poll, first33.end());
    EXPECT_EQ(poll->second, (Bytes{2, 0, 1, 4})) << "the first poll after loading";
    struct Case {
        int index;
        std::uint8_t code;
    };
    // Goes from the last item to the first because the list already stands at index 1: starting
    // with 3 makes each choice a change. The codes 1, 4, 6 and 7 are not the indexes, so a mix-up
    // of the two would show.
    for (const Case& c : {Case{3, 7}, Case{2, 6}, Case{1, 4}, Case{0, 1}}) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(Choose(kRostivMonitorPage, 19042, c.index));
        // Cleared after the choice, so that polls already sent with the old code are not taken for
        // the new one.
        host.ClearRecords();
        ASSERT_TRUE(WaitPolls(1));
        EXPECT_EQ(Sent().front().second, (Bytes{2, 0, 1, c.code}));
    }
}

// ---- 4.2 ----

TEST_F(RostivPagesTest, TheFixedPointPairIsStoredInMillimetresFromFeet) {
    SetPvUnit(44);
    StoreBlock(host.State(), 0, 0x18, 0x04);
    ASSERT_TRUE(Show(4, 2, kRostivFixedPage));
    for (int id : {19024, 19027}) EXPECT_EQ(Shown(kRostivFixedPage, id), "ft") << id;
    Enter(kRostivFixedPage, 19007, "2");
    Enter(kRostivFixedPage, 19008, "1");
    ASSERT_TRUE(Press(kRostivFixedPage, 19002));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // 2 ft * 304.8 gives 609.6 mm and 1 ft gives 304.8 mm, both in one write of block 9. Only this
    // first command is checked; those that follow it are left open.
    EXPECT_EQ(sent.front(), (CommandBytes{201, Block201Units(9, 0, 0, {{{0, 609.6f}, {0, 304.8f}, {}}})}));
    EXPECT_EQ(Notices(), 0);
}

TEST_F(RostivPagesTest, UnitsTheConversionLacksAreRefusedBeforeTheFixedPointWrite) {
    // 241 is dm, which page 2.1 offers as a unit but the length conversion does not know. Being
    // selectable there does not make a unit convertible here.
    for (std::uint8_t unit : {std::uint8_t{241}, std::uint8_t{91}, std::uint8_t{253}}) {
        SCOPED_TRACE(int{unit});
        SetPvUnit(unit);
        StoreBlock(host.State(), 0, 0x18, 0);
        ASSERT_TRUE(Show(4, 2, kRostivFixedPage));
        Enter(kRostivFixedPage, 19007, "1.5");
        Enter(kRostivFixedPage, 19008, "1.4");
        const long before = Notices();
        ui::test::ExpectMessageBox(ui::kIdOk, kRostivUnsupported);
        ASSERT_TRUE(Press(kRostivFixedPage, 19002));
        // The refusal comes before the first transaction, so the instrument is left untouched.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(Notices(), before + 1);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivPagesTest, AReadInDmShowsOneNoticeAndTheMillimetresAsTheyStand) {
    SetPvUnit(241);
    // 0x38 has the bit 0x20 that the other tests of this page leave out with 0x18. It marks the
    // fixed-point calibration as present, so the page shows the pair stored in block 9 as it
    // opens.
    StoreBlock(host.State(), 0, 0x38, 0);
    StoreBlock(host.State(), 9, 0, 0, 120.0f, 125.0f);
    // Expected before Show, because the notice already comes while the page opens.
    ui::test::ExpectMessageBox(ui::kIdOk, kRostivUnsupported);
    ASSERT_TRUE(Show(4, 2, kRostivFixedPage));
    // Two values are left unconverted, yet the notice appears once.
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(Shown(kRostivFixedPage, 19007), "120.000");
    EXPECT_EQ(Shown(kRostivFixedPage, 19008), "125.000");
}

TEST_F(RostivPagesTest, TheTrimPopupInAnUnknownUnitNoticesOnceAndShowsTheRawValue) {
    SetPvUnit(91);
    StoreBlock(host.State(), 0, 0x18, 0);
    // The three readings are equal, so the text does not depend on which of them the popup shows
    // last.
    tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kModeFixedPoint, {800.0f, 800.0f, 800.0f});
    ASSERT_TRUE(Show(4, 2, kRostivFixedPage));
    Enter(kRostivFixedPage, 19008, "1");
    ui::test::ExpectMessageBox(ui::kIdOk, kRostivUnsupported);
    Capture([&](ui::Dialog& popup) {
        // Waits for several readings, not just the first, so that a notice repeated per reading
        // would be counted.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= 3 && !popup.GetItemText(19007).empty(); }, 10s));
        EXPECT_EQ(popup.GetItemText(19007), "800.000");
        ui::test::Click(popup, ui::kIdOk);
    });
    EXPECT_EQ(Notices(), 1) << "one box per opening";
    // OK hands the popup's value to the page's own field, which happens to have the same id 19007,
    // again without conversion.
    EXPECT_EQ(Shown(kRostivFixedPage, 19007), "800.000");
}

// ---- 4.3 ----

TEST_F(RostivPagesTest, TheCancelPageShowsOnlyTheFixedPointRowAndCancelsOnlyIt) {
    StoreBlock(host.State(), 0, 0x38, 0x04);
    ASSERT_TRUE(Show(4, 3, kRostivCancelPage));
    const ui::Window page = Page(kRostivCancelPage);
    for (int id : {19009, 19023, 19099}) EXPECT_TRUE(page.Child(id).IsVisible()) << id;
    // The other rows' controls exist but are hidden. Their boxes have to stay unticked, or a press
    // on the write button could cancel a calibration the user cannot see.
    for (int id : {19007, 19008, 19010, 19098, 19100, 19101}) EXPECT_FALSE(page.Child(id).IsVisible()) << id;
    EXPECT_EQ(Shown(kRostivCancelPage, 19009), "已校准");
    EXPECT_EQ(Shown(kRostivCancelPage, 19007), "已校准") << "hidden rows are filled from the state byte";
    EXPECT_EQ(Shown(kRostivCancelPage, 19010), "未校准");
    for (int id : {19098, 19100, 19101}) EXPECT_FALSE(Ticked(kRostivCancelPage, id)) << id;
    ASSERT_TRUE(Press(kRostivCancelPage, 19099));
    ASSERT_TRUE(Press(kRostivCancelPage, kRostivWriteButton));
    // Cancelling the fixed point clears 0x20 alone: 0x38 becomes 0x18, and the second byte 0x04 is
    // written back as it was. The write of block 0 is followed by one of block 255, and a command
    // 202 for block 0 stands at either end.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Block201Units(0, 0x18, 0x04)},
                                                 {201, Block201Units(255)},
                                                 {202, Block202(0)}}));
}

// ---- 6.1, 6.2, 7.2 ----

TEST_F(RostivPagesTest, TheSelfTestAndKeyTestAreTheLayersPages) {
    ASSERT_TRUE(Show(6, 1, 19042, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
    host.ClearRecords();
    // Called on the library directly, so that the page change itself can be watched for commands.
    library->setBtnDown(6, 2);
    ASSERT_TRUE(Page(19043));
    EXPECT_TRUE(Page(19043).IsVisible());
    EXPECT_TRUE(host.Commands().empty()) << "the key test waits for its button";
    ASSERT_TRUE(Press(19043, 19000));
    EXPECT_TRUE(ui::WaitServing([&] { return Count(244) >= 1; }, 10s));
    // The key test is still running here, and leaving the page raises this message. It has to be
    // expected before the next page is chosen.
    ui::test::ExpectMessageBox(ui::kIdOk, "未退出按键检测，系统将自动退出!");
    library->setBtnDown(1, 2);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

// ---- 7.1 ----

constexpr int kRostivUserPage = 19045, kRostivUserCount = 19018, kRostivUserRead = 19000, kRostivUserDownload = 19001;
// Two rows are enough, as these tests use the smallest count, index 0 of the count list.
constexpr int kRostivUserCollected[2] = {19011, 19012};
constexpr int kRostivUserStandard[2] = {19016, 19017};

// Goes the whole way round: inches typed in, millimetres sent, then the same inches shown when the
// blocks are read back.
TEST_F(RostivPagesTest, UserPointsInInchesGoOutInMillimetresFromBlockZeroOnAndComeBackInInches) {
    SetPvUnit(47);
    StoreBlock(host.State(), 0, 0xFF, 0x02);
    // A density other than zero is stored so that it could be noticed, yet the transactions below
    // carry none, because this form has the calibration parameters switched off.
    tvx::sim::level::SetMediumDensity(host.State(), 90, 0.998f);
    ASSERT_TRUE(Show(7, 1, kRostivUserPage));
    ASSERT_TRUE(Choose(kRostivUserPage, kRostivUserCount, 0));
    const char* collected[2] = {"3.2", "7.9"};
    const char* standards[2] = {"1.000", "2.000"};
    for (int i = 0; i < 2; ++i) {
        Enter(kRostivUserPage, kRostivUserCollected[i], collected[i]);
        Enter(kRostivUserPage, kRostivUserStandard[i], standards[i]);
    }
    AnswerBox(ostrel::testing::kBoxLeft);
    ASSERT_TRUE(Press(kRostivUserPage, kRostivUserDownload));
    EXPECT_EQ(boxes.size(), 1u) << "the question only";
    // n + 6 announced for the n + 7 transactions; no 144, no blocks 2 and 23,
    // the first write of block 0 clears 0x02 to 0x20.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 + 6}));
    // 0xFF & 0xC1 leaves 0xC1 in the first write. The closing write adds 0x04 for the finished
    // user calibration, giving 0xC5, and sets the second byte to 0. Block 3 carries the count 2,
    // and block 5 one point each: 1 inch goes out as 25.4 mm, 2 inches as 50.8 mm, the collected
    // values as typed.
    const std::vector<CommandBytes> expected = {
        {202, Block202(0)},
        {201, Block201Units(0, 0xC1, 0x02)},
        {201, Block201Units(3, 2, 0)},
        {201, Block201Units(5, 0, 0, {{{1, 3.2f}, {2, 25.4f}, {3, 0.0f}}})},
        {201, Block201Units(5, 1, 0, {{{1, 7.9f}, {2, 50.8f}, {3, 0.0f}}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0xC5, 0x00)},
        {201, Block201Units(251)},
        {201, Block201Units(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Shown(kRostivUserPage, 19055), "是");
    EXPECT_EQ(Shown(kRostivUserPage, 19057), "2点");

    // The read takes its values from the blocks just written: 25.4 mm comes back as 1.000. The
    // collected 3.2 returns as 3.200, formatted to three decimals but not converted.
    ASSERT_TRUE(Press(kRostivUserPage, kRostivUserRead));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Shown(kRostivUserPage, kRostivUserStandard[i]), standards[i]) << i;
        EXPECT_EQ(Shown(kRostivUserPage, kRostivUserCollected[i]), i == 0 ? "3.200" : "7.900") << i;
    }
    EXPECT_EQ(Notices(), 0);
}

TEST_F(RostivPagesTest, UserCalibrationUnitsTheConversionLacksAreRefusedBeforeAnything) {
    // 253 is refused with a text of its own, so each case names the message it expects. Percent
    // (57) and dm (241) are refused like any other unit the conversion lacks.
    const struct {
        std::uint8_t unit;
        const char* text;
    } cases[] = {
        {57, kRostivUnsupported},
        {12, kRostivUnsupported},
        {241, kRostivUnsupported},
        {253, "校准单位不能是Specal,建议更改主变量单位为mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.unit});
        SetPvUnit(c.unit);
        ASSERT_TRUE(Show(7, 1, kRostivUserPage));
        ASSERT_TRUE(Choose(kRostivUserPage, kRostivUserCount, 0));
        for (int i = 0; i < 2; ++i) {
            Enter(kRostivUserPage, kRostivUserCollected[i], i == 0 ? "1" : "2");
            Enter(kRostivUserPage, kRostivUserStandard[i], i == 0 ? "10" : "20");
        }
        // Emptied for each round, because the count below has to cover this press alone.
        boxes.clear();
        AnswerBox();
        ASSERT_TRUE(Press(kRostivUserPage, kRostivUserDownload));
        // One box means that the refusal replaces the question which a permitted download asks
        // first. The count is asserted before boxes[0] is read.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivPagesTest, AUserCalibrationReadInPercentShowsOneNoticeAndTheMillimetres) {
    SetPvUnit(57);
    // Sets up a finished calibration by hand: the bit 0x04 in block 0, the count 2 in block 3, and
    // in block 5 for each point the collected value followed by the standard in millimetres.
    StoreBlock(host.State(), 0, 0x04, 0);
    StoreBlock(host.State(), 3, 2, 0);
    StoreBlock(host.State(), 5, 0, 0, 1.5f, 120.0f);
    StoreBlock(host.State(), 5, 1, 0, 2.5f, 250.0f);
    ASSERT_TRUE(Show(7, 1, kRostivUserPage));
    // Registered only after Show: the notice belongs to the read button, not to the opening of the
    // page.
    ui::test::ExpectMessageBox(ui::kIdOk, kRostivUnsupported);
    ASSERT_TRUE(Press(kRostivUserPage, kRostivUserRead));
    EXPECT_EQ(Notices(), 1) << "one notice for the read-back";
    EXPECT_EQ(Shown(kRostivUserPage, kRostivUserStandard[0]), "120.000");
    EXPECT_EQ(Shown(kRostivUserPage, kRostivUserStandard[1]), "250.000");
    // Collected values are not lengths to be converted, so this one reads 2.500 whatever the unit.
    EXPECT_EQ(Shown(kRostivUserPage, kRostivUserCollected[1]), "2.500");
}

TEST_F(RostivPagesTest, SevenTwoShowsTheEightParagraphsOfRostivsLanguageFile) {
    ASSERT_TRUE(Show(7, 2, kRostivExplainPage, true));
    EXPECT_TRUE(host.Commands().empty());
    const std::string text = Shown(kRostivExplainPage, 19007);
    EXPECT_EQ(text.find("Not found"), std::string::npos);
    std::size_t paragraphs = 0;
    // Counts the separators and moves on by their length of four characters, so none is counted
    // twice.
    for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos; at = text.find("\r\n\r\n", at + 4))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 8u);
    // The text ends with a separator, so the eight separators close eight paragraphs and no
    // further text follows the last one.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

}  // namespace
}  // namespace level::testing
