// Elvaro.so's calibration pages against the simulated "elvaro" instrument,
// every value a length kept in millimetres and shown in the PV unit: the
// range points (4.2), the fixed-point trim with the stored value in a field
// of its own (4.3), and the user calibration without the G step with its
// capture popup in the PV unit (7.1). A PV unit other than m, cm and mm
// shows the notice and sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "level/displacer_models.h"
#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace elvaro_calibration_pages_test {
namespace {

using namespace std::chrono_literals;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Dialog ids of the pages under test and, for the trim and capture popups, of the modals their
// capture buttons open. Control ids repeat from dialog to dialog (19007 is an input on the limit
// page and a reading in a popup), so a control is named by its dialog and its id together.
constexpr int kLimitPage = 19017, kFixedPointPage = 19018, kTrimPopup = 19076, kUserPage = 19045;
constexpr int kCapturePopup = 19063;
constexpr const char* kUnsupported = "当前单位为不支持的单位!";
// Row i of the user page is kCollected[i], kCalibration[i] and kAcquire[i]. The ids have gaps, so
// a row is reached by its index in these tables and not by adding to the first id. The three
// tables must keep the same order and length.
constexpr std::array<int, 11> kCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                         19059, 19060, 19061, 19062, 19063};
constexpr std::array<int, 11> kCalibration{19016, 19017, 19050, 19051, 19052, 19069,
                                           19070, 19071, 19072, 19073, 19084};
constexpr std::array<int, 11> kAcquire{19003, 19039, 19040, 19053, 19054, 19074,
                                       19075, 19076, 19077, 19078, 19079};

const LevelPlugin kElvaroPages{"Elvaro", "elvaro", "Elvarine"};

class ElvaroCalibrationTest : public LevelFixture<> {
protected:
    ElvaroCalibrationTest() : LevelFixture<>(kElvaroPages) {}

    // Sets the unit of the primary variable and that of the range values together, so that a page
    // gives the same answer whichever of the two it reads. The tests use 45 for m, 48 for cm, 12
    // for a unit the pages cannot convert and 253 for the special unit.
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    // Counts the recorded boxes with the unsupported-unit text. The count runs on through the
    // whole test, which is why a second refusal is checked as 2 and not as 1.
    static std::size_t Notices() {
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        return static_cast<std::size_t>(
            std::count_if(shown.begin(), shown.end(), [](const ui::test::BoxRecord& b) { return b.text == kUnsupported; }));
    }
    // The data of command 130 as the limit page sends it: the byte 87, then the four bytes of the
    // value in millimetres.
    static Bytes Limit(float value) {
        Bytes b{87};
        const Bytes v = FloatBytes(value);
        b.insert(b.end(), v.begin(), v.end());
        return b;
    }
    // Chooses n points and types the rows' collected and calibration values.
    static void Points(const std::vector<std::string>& collected, const std::vector<std::string>& calibration) {
        // The point list starts at two points, so n points are entry n - 2: two points are entry
        // 0, five are entry 3. Both columns need a text for each chosen row, hence collected must
        // be at least as long as calibration. A failed assertion here returns from this helper
        // only; the calling test goes on.
        ASSERT_TRUE(Choose(kUserPage, 19018, static_cast<int>(calibration.size()) - 2));
        for (std::size_t i = 0; i < calibration.size(); ++i) {
            Enter(kUserPage, kCollected[i], collected[i]);
            Enter(kUserPage, kCalibration[i], calibration[i]);
        }
    }
    // Gives an empty text when no box was answered, so a comparison with an expected text fails
    // cleanly instead of reading the back of an empty vector.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }
    // The first `failures` polls of command 33 are refused.
    void RefuseFirstPolls(int failures) {
        tvx::sim::CommandEntry& poll = host.Model().commands[33];
        // The handler in place is copied into the new one before it is replaced, so the wrapper
        // calls the instrument's own answer and not itself. The counter sits behind a shared
        // pointer because an atomic cannot be copied while the handler can; each copy then counts
        // down the same number.
        poll.handler = [left = std::make_shared<std::atomic<int>>(failures), answer = poll.handler](
                           tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            // fetch_sub returns the count before the decrement: with 2 failures the polls see 2, 1
            // and 0, so two are refused and the third is answered. Later polls see negative
            // numbers and are answered too.
            if (left->fetch_sub(1) > 0) return tvx::sim::pressure::reply::Code(tvx::sim::rc::kInvalidSelection);
            return answer(s, r);
        };
    }
};

// ---- 4.2 ----

TEST_F(ElvaroCalibrationTest, TheLimitPageTakesAndShowsLengthsInThePvUnit) {
    SetPvUnit(48);
    StoreBlock(host.State(), 0, 0x18, 0);
    // Block 7 holds the two limits and block 6 the third value, all in millimetres. In cm each is
    // divided by ten: 300 shows as 30.000, 1000 as 100.000 and 5 as 0.500.
    StoreBlock(host.State(), 7, 0, 0, 300.0f, 1000.0f);
    StoreBlock(host.State(), 6, 0, 0, 5.0f, 0.0f);
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    EXPECT_EQ(Shown(kLimitPage, 19010), "30.000");
    EXPECT_EQ(Shown(kLimitPage, 19011), "100.000");
    EXPECT_EQ(Shown(kLimitPage, 19012), "0.500");
    for (int id : {19029, 19030, 19031, 19108, 19109}) EXPECT_EQ(Shown(kLimitPage, id), "cm") << id;
    // Entry 0 picks the upper limit: the write below changes field 19011, which shows the second
    // value of block 7.
    ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
    Enter(kLimitPage, 19007, "12.5");
    ASSERT_TRUE(Press(kLimitPage, 19000));
    // The expected bytes are written out once, so the check of the command does not rest on
    // FloatBytes alone: 12.5 cm is 125 mm, and 125.0 as a float is 42 FA 00 00 with the high byte
    // first.
    EXPECT_EQ(Limit(125.0f), (Bytes{0x57, 0x42, 0xFA, 0x00, 0x00}));
    // One write, then the blocks 0, 7 and 6 are read again. The 12.500 checked next is therefore
    // what the instrument now holds, converted back from 125 mm, and not the typed text.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {130, Limit(125.0f)}, {202, Block202(0)}, {202, Block202(7)}, {202, Block202(6)}}));
    EXPECT_EQ(Shown(kLimitPage, 19011), "12.500");
    EXPECT_EQ(Notices(), 0u);
}

TEST_F(ElvaroCalibrationTest, TheLimitPageRefusesAUnitItCannotConvertAndATextThatIsNoNumber) {
    SetPvUnit(12);
    StoreBlock(host.State(), 7, 0, 0, 300.0f, 1000.0f);
    // The answer is set up before the show because the box comes up while the page is being
    // filled.
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupported);
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    EXPECT_EQ(Notices(), 1u) << "four values, one notice";
    EXPECT_EQ(Shown(kLimitPage, 19010), "300.000") << "shown as stored";
    ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
    Enter(kLimitPage, 19007, "12.5");
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupported);
    ASSERT_TRUE(Press(kLimitPage, 19000));
    EXPECT_EQ(Notices(), 2u);
    // The refusal comes before the transfer starts: neither a command nor a progress step is
    // recorded.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());

    SetPvUnit(48);
    // The page is loaded afresh under a unit it can convert, so that the refusal that follows is
    // about the text alone and brings the box asking for the upper limit.
    ASSERT_TRUE(EndAndUnload());
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
    Enter(kLimitPage, 19007, "abc");
    ui::test::ExpectMessageBox(ui::kIdOk, "请填写校准上限!");
    ASSERT_TRUE(Press(kLimitPage, 19000));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 4.3 ----

class ElvaroFixedPointTest : public ElvaroCalibrationTest {
protected:
    // The act is registered before the button is pressed, since the popup runs within the press.
    // The act must close the popup itself, as the test below does with OK.
    void Capture(const std::function<void(ui::Dialog&)>& act) {
        ui::test::OnModal(kTrimPopup, act);
        ASSERT_TRUE(Press(kFixedPointPage, 19003));
    }
};

TEST_F(ElvaroFixedPointTest, APairInMetresGoesOutInMillimetresAndTheStoredValueStandsAlone) {
    SetPvUnit(45);
    StoreBlock(host.State(), 0, 0x18, 0x04);
    // The reading is scripted in millimetres too: 1250 has to appear as 1.250 on a page in metres.
    tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kFixedPointCaptureMode, {1250.0f});
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    for (int id : {19024, 19027, 19030}) EXPECT_EQ(Shown(kFixedPointPage, id), "m") << id;
    EXPECT_EQ(Shown(kFixedPointPage, 19021), "说明：将当前的值调整为用户指定值");
    Enter(kFixedPointPage, 19008, "1.200");
    std::string unit;
    Capture([&](ui::Dialog& popup) {
        // The popup opens without a value and fills field 19007 when a poll is answered. OK is
        // clicked only after that, so there is a reading to hand over to the page.
        ASSERT_TRUE(ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, 10s));
        // Copied while the popup is open; the check after the capture cannot ask a dialog that has
        // been closed.
        unit = popup.GetItemText(19020);
        ui::test::Click(popup, ui::kIdOk);
    });
    EXPECT_EQ(unit, "m");
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "1.250");
    // The requests recorded up to here are each the single byte 3. The records are then cleared,
    // so that the list compared below holds the write's commands alone.
    for (const Bytes& poll : host.Requests()) EXPECT_EQ(poll, (Bytes{3}));
    host.ClearRecords();
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    EXPECT_EQ(FloatBytes(1250.0f), (Bytes{0x44, 0x9C, 0x40, 0x00}));
    EXPECT_EQ(FloatBytes(1200.0f), (Bytes{0x44, 0x96, 0x00, 0x00}));
    // The pair goes into block 9 first, collected value before target. Block 0 is then read and
    // written back with 0x20 added to its first flags, 0x18 becoming 0x38, while the 0x04 of the
    // second byte is kept. Blocks 254 and 255 follow, and blocks 0 and 9 are read again for the
    // display: seven commands, matching the seven progress steps.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(9, 0, 0, {{{0, 1250.0f}, {0, 1200.0f}, {}}})},
                          {202, Block202(0)},
                          {201, Block201Units(0, 0x38, 0x04)},
                          {201, Block201Units(254)},
                          {201, Block201Units(255)},
                          {202, Block202(0)},
                          {202, Block202(9)},
                      }));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), "已校准");
    // After a good write both inputs are empty and the target stands in the field of the stored
    // value, 1200 mm read back as 1.200 m.
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "");
    EXPECT_EQ(Shown(kFixedPointPage, 19009), "1.200");
}

TEST_F(ElvaroFixedPointTest, TheShowAndTheReadFillTheStoredValueByTheTrimState) {
    SetPvUnit(48);
    // Without 0x20 in the first flags the instrument counts as not trimmed. Block 9 is filled all
    // the same, to show that its values are then neither read nor displayed.
    StoreBlock(host.State(), 0, 0x18, 0);
    StoreBlock(host.State(), 9, 0, 0, 480.0f, 500.0f);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {144, {}}, {202, Block202(0)}}));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), "未校准");
    for (int id : {19007, 19008, 19009}) EXPECT_EQ(Shown(kFixedPointPage, id), "") << id;
    ASSERT_TRUE(EndAndUnload());

    // 0x38 is 0x18 with 0x20 added. The show now reads block 9 as well and displays its second
    // value, 500 mm as 50.000 cm; the first value, 480, appears in no field.
    StoreBlock(host.State(), 0, 0x38, 0);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage, true));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {144, {}}, {202, Block202(0)}, {202, Block202(9)}}));
    EXPECT_EQ(Shown(kFixedPointPage, 19009), "50.000");
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "");
    // A text is typed and the stored value changed behind the page's back, so the read has to do
    // both: fetch 700 mm as 70.000 and empty the target field.
    Enter(kFixedPointPage, 19008, "7");
    StoreBlock(host.State(), 9, 0, 0, 480.0f, 700.0f);
    host.ClearRecords();
    ASSERT_TRUE(Press(kFixedPointPage, 19001));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
    EXPECT_EQ(Shown(kFixedPointPage, 19009), "70.000");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "");
}

TEST_F(ElvaroFixedPointTest, AUnitItCannotConvertOffersNoWriteAndATargetThatIsNoNumberNoPopup) {
    SetPvUnit(12);
    StoreBlock(host.State(), 0, 0x38, 0);
    StoreBlock(host.State(), 9, 0, 0, 480.0f, 500.0f);
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupported);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    EXPECT_EQ(Shown(kFixedPointPage, 19009), "500.000") << "shown as stored";
    Enter(kFixedPointPage, 19008, "abc");
    ui::test::ExpectMessageBox(ui::kIdOk, "请先填写校准值!");
    // The target is checked before the popup is opened, so a text that is no number ends the press
    // with its box and the trim popup never exists.
    ASSERT_TRUE(Press(kFixedPointPage, 19003));
    EXPECT_FALSE(ui::test::FindDialog(kTrimPopup));
    // Nothing has been captured, so the write stops at the empty collected field.
    ui::test::ExpectMessageBox(ui::kIdOk, "采集值不能为空!");
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 7.1 ----

TEST_F(ElvaroCalibrationTest, TheUserPageShowsReadsFifteenAndTheFirstProbeParameter) {
    // The last argument of Show keeps the show's own traffic in the records. Tests that pass no
    // such argument look only at what their button presses send.
    SetPvUnit(48);
    ASSERT_TRUE(Show(7, 1, kUserPage, true));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {144, {1}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(kUserPage, 19056), "cm");
    ASSERT_TRUE(EndAndUnload());

    // The second read of the show is refused. The page reports it with one text and still comes
    // up.
    host.Model().refusals.refuse(144, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Show(7, 1, kUserPage));
    // The language file's IDW_WARING1.
    EXPECT_EQ(LastBox(), "读取仪表数据失败，请检查HART通信连接！");
    EXPECT_TRUE(Page(kUserPage).IsVisible());
}

// The show's two reads run under one wait cursor: the page is busy from
// the first to the last.
TEST_F(ElvaroCalibrationTest, TheWaitCursorIsUpAtEveryReadOfTheUserPagesShow) {
    SetPvUnit(48);
    std::mutex mutex;
    // The handlers note the cursor's state at the moment each command reaches the instrument. The
    // list is guarded by a mutex because a handler need not run on the test's thread.
    std::vector<std::pair<int, bool>> cursorAt;
    for (int command : {15, 144}) {
        tvx::sim::CommandEntry& entry = host.Model().commands[command];
        entry.handler = [command, inner = entry.handler, &mutex, &cursorAt](tvx::sim::InstrumentState& s,
                                                                            const tvx::sim::Request& r) {
            {
                // The lock covers the note only and is released before the instrument's own
                // handler runs.
                const std::lock_guard<std::mutex> lock(mutex);
                cursorAt.emplace_back(command, ui::IsWaitCursorShown());
            }
            return inner(s, r);
        };
    }
    ASSERT_TRUE(Show(7, 1, kUserPage, true));
    EXPECT_FALSE(ui::IsWaitCursorShown());
    const std::lock_guard<std::mutex> lock(mutex);
    // The load may send the same commands before the page is shown, so at least two notes are
    // asked for and only the last two, those of the show, are compared.
    ASSERT_GE(cursorAt.size(), 2u);
    EXPECT_EQ((std::vector<std::pair<int, bool>>(cursorAt.end() - 2, cursorAt.end())),
              (std::vector<std::pair<int, bool>>{{15, true}, {144, true}}));
}

TEST_F(ElvaroCalibrationTest, AReadBackRowGoesBackInMillimetresAsReadOrAsTyped) {
    SetPvUnit(48);
    StoreBlock(host.State(), 0, 0x04, 0);
    // Block 3 carries the number of points, here two, and block 5 holds one row under each index:
    // collected value first, calibration value second.
    StoreBlock(host.State(), 3, 2, 0);
    StoreBlock(host.State(), 5, 0, 0, 250.0f, 100.0f);
    StoreBlock(host.State(), 5, 1, 0, 400.0f, 300.0f);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Press(kUserPage, 19000));
    EXPECT_EQ(Shown(kUserPage, kCollected[0]), "25.000");
    EXPECT_EQ(Shown(kUserPage, kCalibration[0]), "10.000");
    EXPECT_EQ(Shown(kUserPage, kCalibration[1]), "30.000");
    // Only the second row's calibration value is touched. It must go out as 500 mm, while the
    // other three values return as the 250, 100 and 400 that were read.
    Enter(kUserPage, kCalibration[1], "50");
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    // The flag 0x04 in block 0 is taken away before the points are written and set again after the
    // last row, so the calibration is off while its points change. Block 0 is read before each of
    // these two writes. Blocks 251 and 255 close the sequence: nine commands for two rows, as many
    // as the progress steps.
    const std::vector<CommandBytes> expected = {
        {202, Block202(0)},
        {201, Block201Units(0, 0x00, 0x00)},
        {201, Block201Units(3, 2, 0)},
        {201, Block201Units(5, 0, 0, {{{1, 250.0f}, {2, 100.0f}, {3, 0.0f}}})},
        {201, Block201Units(5, 1, 0, {{{1, 400.0f}, {2, 500.0f}, {3, 0.0f}}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0x04, 0x00)},
        {201, Block201Units(251)},
        {201, Block201Units(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Shown(kUserPage, 19055), "是");
}

TEST_F(ElvaroCalibrationTest, TheSpreadRunsBetweenTheRangeValuesInMetres) {
    SetPvUnit(45);
    host.State().upperRange = 2.0f;
    host.State().lowerRange = 0.0f;
    ASSERT_TRUE(Show(7, 1, kUserPage));
    EXPECT_EQ(Shown(kUserPage, 19009), "2.000");
    EXPECT_EQ(Shown(kUserPage, 19010), "0.000");
    // Entry 3 is five points. The spread divides the range into four equal steps: 2 m / 4 = 0.5 m,
    // so row i gets 0.5 * i.
    ASSERT_TRUE(Choose(kUserPage, 19018, 3));
    ASSERT_TRUE(Press(kUserPage, 19002));
    const char* spread[] = {"0.000", "0.500", "1.000", "1.500", "2.000"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Shown(kUserPage, kCalibration[i]), spread[i]) << i;
        Enter(kUserPage, kCollected[i], std::to_string(i + 1));
    }
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    // Seven commands surround the rows whatever their number, so five rows make twelve and two
    // rows make nine. The rows begin at index 3, after the read of block 0, the write of block 0
    // and the write of the point count.
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(0)}));
    // In metres a typed i + 1 goes out as 1000 * (i + 1) mm, and a calibration value of 0.5 * i as
    // 500 * i mm.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sent[3 + i], (CommandBytes{201, Block201Units(5, static_cast<std::uint8_t>(i), 0,
                                                                {{{1, 1000.0f * static_cast<float>(i + 1)},
                                                                  {2, 500.0f * static_cast<float>(i)},
                                                                  {3, 0.0f}}})}))
            << i;
    // Typed values need no capture, so no poll may have been sent.
    EXPECT_EQ(Count(33), 0u);
}

TEST_F(ElvaroCalibrationTest, AUserDownloadInAUnitItCannotConvertOrNotRisingSendsNothing) {
    struct Case {
        std::uint8_t unit;
        std::vector<std::string> collected, calibration;
        const char* text;
    };
    // The special unit has a text of its own; another unit the page cannot convert gives the
    // common notice. The last case holds two equal calibration values, 50 and 50, which do not
    // count as rising.
    const Case cases[] = {
        {253, {"1", "2"}, {"0", "100"}, "校准单位不能是Specal,建议更改主变量单位为mm"},
        {12, {"1", "2"}, {"0", "100"}, kUnsupported},
        {48, {"1", "abc"}, {"0", "100"}, "请输入所选各校准点的采集值和标定值 ! ! !"},
        // The calibration column must rise strictly, falling collected values or not.
        {48, {"3", "2", "1"}, {"100", "50", "0"}, "标定压力不合理，请重新输入 ! ! !"},
        {48, {"1", "2", "3"}, {"0", "50", "50"}, "标定压力不合理，请重新输入 ! ! !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        SetPvUnit(c.unit);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        Points(c.collected, c.calibration);
        AnswerBox();
        ASSERT_TRUE(Press(kUserPage, 19001));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
        // Emptied so that the next case compares its own box and not one left over from this case.
        boxes.clear();
    }
}

// ---- 7.1's capture popup ----

TEST_F(ElvaroCalibrationTest, ThePopupShowsDeviceVariableFourInThePvUnitAfterAGoodPoll) {
    SetPvUnit(48);
    tvx::sim::level::ScriptSensorReadings(host.State(), {250.0f});
    RefuseFirstPolls(2);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, 19018, 0));
    Enter(kUserPage, kCalibration[0], "5");
    std::string unit, value;
    // Starts as true, the value that fails the check, so a popup that never ran cannot pass.
    bool okBeforeAnswer = true;
    ui::test::OnModal(kCapturePopup, [&](ui::Dialog& popup) {
        EXPECT_EQ(popup.GetText(), "数值采集");
        // Two polls are counted, both refused. The OK button is looked at only while the value
        // field is still empty; if the good third poll has already arrived, an enabled button is
        // right and the sample is dropped.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 2; }, 30s));
        if (popup.GetItemText(19007).empty()) okBeforeAnswer = popup.GetButton(ui::kIdOk).IsEnabled();
        else okBeforeAnswer = false;
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        unit = popup.GetItemText(19021);
        value = popup.GetItemText(19007);
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kUserPage, kAcquire[0]));
    EXPECT_FALSE(okBeforeAnswer);
    EXPECT_EQ(unit, "cm");
    EXPECT_EQ(value, "25.000");
    EXPECT_EQ(Shown(kUserPage, kCollected[0]), "25.000");
    // Each command of the capture is the same poll, 33 with four device variables, the first of
    // them variable 4.
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{33, {4, 0, 1, 2}}));
}

TEST_F(ElvaroCalibrationTest, ThePopupOffersNoValueInAUnitItCannotConvert) {
    SetPvUnit(12);
    tvx::sim::level::ScriptSensorReadings(host.State(), {250.0f});
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, 19018, 0));
    Enter(kUserPage, kCalibration[0], "5");
    ui::test::ExpectMessageBox(ui::kIdOk, kUnsupported);
    // Both start as values the checks below reject, so they pass only if the popup ran and
    // overwrote them.
    std::string value = "?";
    bool ok = true;
    ui::test::OnModal(kCapturePopup, [&](ui::Dialog& popup) {
        // Four polls have to go by with a single notice: the box belongs to the opening of the
        // popup and is not repeated for each reading.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 4 && Notices() == 1; }, 30s));
        value = popup.GetItemText(19007);
        ok = popup.GetButton(ui::kIdOk).IsEnabled();
        ui::test::Click(popup, ui::kIdCancel);
    });
    ASSERT_TRUE(Press(kUserPage, kAcquire[0]));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Notices(), 1u) << "once per opening";
    EXPECT_EQ(Shown(kUserPage, kCollected[0]), "");
}

}  // namespace
}  // namespace elvaro_calibration_pages_test
}  // namespace level::testing
