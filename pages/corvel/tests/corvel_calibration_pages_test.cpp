// The torque-tube room's calibration pages on a plug-in of the room loaded
// with dlopen against its simulated instrument, every value a percentage:
// the range points (4.2), the fixed-point trim with its popup in mode 3
// (4.3), the cancel page of three rows (4.4) and the user calibration with
// its G step and point file (7.1). Every plug-in of the room runs them
// (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "level/displacer_models.h"
#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace corvel_calibration_pages_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Dialog ids and control ids are separate ranges that overlap: 19017 is this dialog and also the
// control of the second calibration row, 19018 is the fixed-point dialog and also the choice list
// on two pages, 19076 the popup and also an acquire button. A control id means something only
// together with its page.
constexpr int kLimitPage = 19017, kFixedPointPage = 19018, kCancelPage = 19019, kTrimPopup = 19076;
constexpr int kUserPage = 19045;
constexpr const char* kCalibrated = "已校准";
constexpr const char* kNotCalibrated = "未校准";
// Control ids by row: index i in kCollected, kCalibration and kAcquire belongs to the same point.
// The ids are not contiguous (row 4 is 19015, row 5 is 19058), so rows are reached through these
// tables and not by adding to a first id, and the order of the entries must stay.
constexpr std::array<int, 11> kCollected{19011, 19012, 19013, 19014, 19015, 19058,
                                         19059, 19060, 19061, 19062, 19063};
constexpr std::array<int, 11> kCalibration{19016, 19017, 19050, 19051, 19052, 19069,
                                           19070, 19071, 19072, 19073, 19084};
constexpr std::array<int, 11> kAcquire{19003, 19039, 19040, 19053, 19054, 19074,
                                       19075, 19076, 19077, 19078, 19079};
// The box texts are compared whole, so the blanks between the exclamation marks count as much as
// the words.
constexpr const char* kPointsMissing = "请输入所选各校准点的采集值和标定值 ! ! !";
constexpr const char* kNotMonotonic = "采集值不单调，请重新采集 ! ! !";
constexpr const char* kFailed = "用户校准失败 ! ! !";

// Fixture of the calibration pages. A test sets the simulated instrument through host, shows a
// page, works its controls, then checks the commands that reached the instrument and the texts the
// page shows. Two records of boxes are used side by side: ui::test::MessageBoxes() and the
// inherited boxes.
class CorvelCalibrationTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used here.
    CorvelCalibrationTest() : LevelFixture<>(GetParam()) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // Runs in the reverse order of SetUp: the base ends its work first and the folder object goes
    // last, so the folder is there for as long as the base may still use it.
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder.reset();
    }

    // Sets the unit of the primary variable and of the range together, so that a test never leaves
    // the two in different units.
    void SetPvUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    // Checks the newest entry of ui::test::MessageBoxes(). The mask 0xF0 keeps only the icon bits,
    // so the choice of buttons in the low four bits plays no part. The ASSERT leaves this helper
    // only; the calling test goes on.
    static void ExpectLastBox(const std::string& text, const std::string& caption, unsigned icon) {
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.flags & 0xF0u, icon);
    }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static bool Ticked(int dialog, int box) { return ui::Button(Page(dialog).Child(box)).GetCheck() == 1; }
    // Data of a limit write: the code 87, then the four bytes of the float. 50.0 gives 57 42 48 00
    // 00.
    static Bytes Limit(float value) {
        Bytes b{87};
        const Bytes v = FloatBytes(value);
        b.insert(b.end(), v.begin(), v.end());
        return b;
    }
    // The instrument's working G value (device variable 8).
    void SetWorkingG(float g) {
        tvx::sim::level::SetDeviceVariable(host.State(), {tvx::sim::level::kWorkingGVariable, tvx::sim::code::kUnitNone, g});
    }
    // Chooses n points and types the rows' collected and calibration values.
    static void Points(const std::vector<std::string>& collected, const std::vector<std::string>& calibration) {
        ASSERT_TRUE(Choose(kUserPage, 19018, static_cast<int>(calibration.size()) - 2));
        for (std::size_t i = 0; i < calibration.size(); ++i) {
            Enter(kUserPage, kCollected[i], collected[i]);
            Enter(kUserPage, kCalibration[i], calibration[i]);
        }
    }
    // A user calibration of `points`: collected 1, 2, ... and calibration 10, 20, ... percent.
    void StoreUserCalibration(std::uint8_t flags, int points) {
        StoreBlock(host.State(), 0, flags, 0);
        StoreBlock(host.State(), 3, static_cast<std::uint8_t>(points), 0);
        for (int i = 0; i < 16; ++i)
            StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0, static_cast<float>(i + 1), 10.0f * (i + 1));
    }
    // Reads the inherited record of boxes, not ui::test::MessageBoxes(): after a G value out of
    // range the two end on different texts. No box gives an empty string, so a comparison fails
    // plainly instead of reading past the list.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// ---- 4.2 ----

TEST_P(CorvelCalibrationTest, TheLimitPageShowsBothPointsInPercentWhateverThePvUnit) {
    struct Case {
        std::uint8_t flags, pvUnit;
        const char *upper, *lower;
    };
    // Bit 0x08 of the flags stands for the upper point and 0x10 for the lower one; 0x18 is both.
    // The units differ from case to case while the expected texts stay the same.
    const Case cases[] = {{0x18, 49, kCalibrated, kCalibrated},
                          {0x08, 45, kCalibrated, kNotCalibrated},
                          {0x10, 253, kNotCalibrated, kCalibrated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        SetPvUnit(c.pvUnit);
        StoreBlock(host.State(), 0, c.flags, 0);
        // Block 7 holds the upper pair and block 6 the lower. The four values differ, so a field
        // filled from the wrong block or the wrong slot shows up.
        StoreBlock(host.State(), 7, 0, 0, 98.5f, 100.0f);
        StoreBlock(host.State(), 6, 0, 0, 1.25f, 0.0f);
        // With the last argument true the commands and progress steps of the showing itself remain
        // to be checked. Without it the checks see only what comes after the page is up.
        ASSERT_TRUE(Show(4, 2, kLimitPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        // Five commands for the five progress steps. The flags are read first, then the upper
        // block ahead of the lower.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                              {1, {}}, {144, {}}, {202, Block202(0)}, {202, Block202(7)}, {202, Block202(6)}}));
        EXPECT_EQ(Shown(kLimitPage, 19008), c.upper);
        EXPECT_EQ(Shown(kLimitPage, 19009), c.lower);
        EXPECT_EQ(Shown(kLimitPage, 19010), "98.500");
        EXPECT_EQ(Shown(kLimitPage, 19011), "100.000");
        EXPECT_EQ(Shown(kLimitPage, 19012), "1.250");
        EXPECT_EQ(Shown(kLimitPage, 19013), "0.000");
        for (int id : {19029, 19030, 19031, 19108, 19109}) EXPECT_EQ(Shown(kLimitPage, id), "%") << id;
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        // The plug-in is unloaded after each case, so the next one starts from a fresh load and
        // nothing shown before can satisfy its checks.
        ASSERT_TRUE(EndAndUnload());
    }
}

// Index 1 of the list picks the lower point. One write and three reads make the four progress
// steps, and the state and value checked at the end come after blocks 0, 7 and 6 have been read
// again.
TEST_P(CorvelCalibrationTest, ALowerPointGoesOutBehindCodeEightySevenAndIsReadBack) {
    SetPvUnit(49);
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    ASSERT_TRUE(Choose(kLimitPage, 19018, 1));
    Enter(kLimitPage, 19007, "50");
    ASSERT_TRUE(Press(kLimitPage, 19000));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // Pins the helper itself to literal bytes, since the next check uses it on the expected side:
    // 87 is 0x57 and 50.0f is 0x42480000.
    EXPECT_EQ(Limit(50.0f), (Bytes{0x57, 0x42, 0x48, 0x00, 0x00}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {131, Limit(50.0f)}, {202, Block202(0)}, {202, Block202(7)}, {202, Block202(6)}}));
    EXPECT_EQ(Shown(kLimitPage, 19009), kCalibrated);
    EXPECT_EQ(Shown(kLimitPage, 19013), "50.000");
}

TEST_P(CorvelCalibrationTest, ALimitThatIsNoNumberIsRefusedAndNothingSent) {
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    for (const char* typed : {"-", ".", "abc", ""}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Choose(kLimitPage, 19018, 0));
        Enter(kLimitPage, 19007, typed);
        // The answer is set up before the press because the box is modal: the press does not come
        // back until the box is closed.
        ui::test::ExpectMessageBox(ui::kIdOk, "请填写校准上限!");
        ASSERT_TRUE(Press(kLimitPage, 19000));
        ExpectLastBox("请填写校准上限!", "警告", ui::kMbIconWarning);
    }
    EXPECT_TRUE(host.Commands().empty());
}

// A reading that breaks off at the upper block. The lower pair changes from 4 and 5 to 7 and 8
// after the showing, so a kept value (5.000) and a freshly read one (8.000) could be told apart;
// neither may appear.
TEST_P(CorvelCalibrationTest, ARefusedUpperBlockEmptiesTheLowerFieldsAndReadsNoBlockSix) {
    StoreBlock(host.State(), 6, 0, 0, 4.0f, 5.0f);
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    ASSERT_EQ(Shown(kLimitPage, 19013), "5.000");
    StoreBlock(host.State(), 6, 0, 0, 7.0f, 8.0f);
    auto& entry = host.Model().commands[202];
    // The old handler is copied into the lambda before the entry is overwritten, so the other
    // blocks are still answered as before. Calling entry.handler from inside would call the lambda
    // itself without end.
    entry.handler = [answer = entry.handler](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        // The third data byte of a block read is the block number. The size test keeps shorter
        // requests from being indexed past their end.
        if (r.data.size() > 2 && r.data[2] == 7) return tvx::sim::pressure::reply::Code(tvx::sim::rc::kInvalidSelection);
        return answer(s, r);
    };
    ui::test::ExpectMessageBox(ui::kIdOk, "读取上限校准数据失败!");
    ASSERT_TRUE(Press(kLimitPage, 19001));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(7)}}));
    ExpectLastBox("读取上限校准数据失败!", "错误", ui::kMbIconError);
    // The show's lower values do not stay: block 6 was not read again, and
    // the instrument now holds others.
    EXPECT_EQ(Shown(kLimitPage, 19012), "");
    EXPECT_EQ(Shown(kLimitPage, 19013), "");
}

// The protection is set before the page is shown, as the page settles its controls from the state
// it finds. Choice list, value field and write button go; the read button stays.
TEST_P(CorvelCalibrationTest, WriteProtectionLeavesOnlyTheLimitRead) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 2, kLimitPage));
    for (int id : {19018, 19007, 19000}) EXPECT_FALSE(Enabled(kLimitPage, id)) << id;
    EXPECT_TRUE(Enabled(kLimitPage, 19001));
}

// ---- 4.3 ----

class CorvelFixedPointTest : public CorvelCalibrationTest {
protected:
    // Registers what is to be done in the popup, then presses the button that opens it. The press
    // returns once the popup has closed, so act may use the caller's locals by reference and their
    // values can be checked right after.
    void Capture(const std::function<void(ui::Dialog&)>& act) {
        ui::test::OnModal(kTrimPopup, act);
        ASSERT_TRUE(Press(kFixedPointPage, 19003));
    }
    // Waits up to 10 s for the popup's reading field to fill, serving the windows meanwhile, and
    // only then clicks, so the click cannot come ahead of the first reading.
    static void TakeReading(ui::Dialog& popup, int button) {
        ASSERT_TRUE(ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, 10s));
        ui::test::Click(popup, button);
    }
};

// Follows a pair from the popup to the instrument and back. The capture may send nothing but mode
// 3 polls; the write then sends block 9 with the captured 12.5 and the target 10, both under unit
// code 0 although the primary variable has unit 45.
TEST_P(CorvelFixedPointTest, APairCapturedInPercentIsWrittenAsItStandsAndMarked) {
    SetPvUnit(45);
    StoreBlock(host.State(), 0, 0x18, 0x04);
    tvx::sim::level::ScriptModeReadings(host.State(), tvx::sim::level::kFixedPointCaptureMode, {12.5f});
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    for (int id : {19024, 19027}) EXPECT_EQ(Shown(kFixedPointPage, id), "(%)") << id;
    EXPECT_EQ(Shown(kFixedPointPage, 19021), "说明：将当前的%值调整为用户指定值");
    Enter(kFixedPointPage, 19008, "10");
    std::string unit;
    Capture([&](ui::Dialog& popup) {
        EXPECT_EQ(popup.GetText(), "定点微调采集");
        TakeReading(popup, ui::kIdOk);
        // Taken while the popup still exists; after the capture there is no dialog left to ask.
        unit = popup.GetItemText(19020);
    });
    EXPECT_EQ(unit, "%");
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "12.500");
    const std::vector<Bytes> polls = host.Requests();
    ASSERT_FALSE(polls.empty());
    for (const Bytes& poll : polls) EXPECT_EQ(poll, (Bytes{3}));
    // Drops the polls of the capture, so that the list below is the write alone.
    host.ClearRecords();
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    // The values go out before the flag that declares them. The flags are read in between, and
    // only bit 0x20 is added: 0x18 becomes 0x38 and the second byte 0x04 goes back unchanged.
    // Seven commands match the seven progress steps, the last two reading flags and block 9 again
    // to refill the page.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, Block201Units(9, 0, 0, {{{0, 12.5f}, {0, 10.0f}, {}}})},
                          {202, Block202(0)},
                          {201, Block201Units(0, 0x38, 0x04)},
                          {201, Block201Units(254)},
                          {201, Block201Units(255)},
                          {202, Block202(0)},
                          {202, Block202(9)},
                      }));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kCalibrated);
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "12.500");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "10.000");
}

// The captured value is a field of its own: typed by hand it goes out as
// typed, as a capture's would.
TEST_P(CorvelFixedPointTest, ACapturedValueTypedByHandIsWrittenAsTyped) {
    SetPvUnit(45);
    StoreBlock(host.State(), 0, 0x18, 0x04);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    EXPECT_FALSE(ui::Edit(Page(kFixedPointPage).Child(19007)).IsReadOnly());
    Enter(kFixedPointPage, 19008, "10");
    Enter(kFixedPointPage, 19007, "12.5");
    host.ClearRecords();
    ASSERT_TRUE(Press(kFixedPointPage, 19002));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Only the first command is compared, as the typed value travels in block 9; the rest of the
    // sequence is held by the test of a captured pair.
    EXPECT_EQ(sent.front(), (CommandBytes{201, Block201Units(9, 0, 0, {{{0, 12.5f}, {0, 10.0f}, {}}})}));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kCalibrated);
}

// Block 9 is given real values although bit 0x20 is clear, so the empty fields can only come from
// the flag and not from an empty block.
TEST_P(CorvelFixedPointTest, WithoutTheTrimTheFieldsAreEmptyAndBlockNineIsNotRead) {
    StoreBlock(host.State(), 0, 0x18, 0);
    StoreBlock(host.State(), 9, 0, 0, 12.0f, 12.5f);
    ASSERT_TRUE(Show(4, 3, kFixedPointPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {144, {}}, {202, Block202(0)}}));
    EXPECT_EQ(Shown(kFixedPointPage, 19011), kNotCalibrated);
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "");
    EXPECT_EQ(Shown(kFixedPointPage, 19008), "");
}

// The popup pauses 200 ms after each poll (scaled in tests): a slow machine
// only moves the polls further apart.
TEST_P(CorvelFixedPointTest, ThePopupPollsModeThreeAPauseApartAndCancelTakesNothing) {
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<Clock::time_point> arrived;
    tvx::sim::CommandEntry& poll = host.Model().commands[200];
    // Notes the time of each poll and passes it on to the copied original handler. The mutex
    // covers the list because the handler may run on another thread than the test body.
    poll.handler = [&, answer = poll.handler](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        {
            const std::lock_guard lock(mutex);
            arrived.push_back(Clock::now());
        }
        return answer(s, r);
    };
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19008, "10");
    std::size_t polls = 0;
    Capture([&](ui::Dialog& popup) {
        // Four polls give three gaps to measure. The wait is long, as only the distance between
        // polls matters and not when they start.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= 4; }, 30s));
        ui::test::Click(popup, ui::kIdCancel);
        polls = Count(200);
    });
    EXPECT_EQ(Shown(kFixedPointPage, 19007), "");
    EXPECT_FALSE(ui::test::FindDialog(kTrimPopup));
    // The condition never holds, so this just serves the windows for 50 ms; a popup that went on
    // polling after the cancel would raise the count checked next.
    static_cast<void>(ui::WaitServing([] { return false; }, 50ms));
    EXPECT_EQ(Count(200), polls);
    const std::lock_guard lock(mutex);
    ASSERT_GE(arrived.size(), 4u);
    const auto pause = tvx::hart::wire::HartTiming::FromEnvironment().ms(200.0);
    // Only a lower bound is checked, with a tenth of slack for the clock and the transport: an
    // unscaled pause of 200 ms demands gaps of at least 180 ms.
    for (std::size_t i = 1; i < arrived.size(); ++i) EXPECT_GE(arrived[i] - arrived[i - 1], pause * 9 / 10) << i;
}

// The target is checked ahead of the popup: an empty field brings the warning, no dialog opens and
// not one poll goes out.
TEST_P(CorvelFixedPointTest, ACaptureWithoutATargetOpensNoPopup) {
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    Enter(kFixedPointPage, 19008, "");
    ui::test::ExpectMessageBox(ui::kIdOk, "请先填写校准值!");
    ASSERT_TRUE(Press(kFixedPointPage, 19003));
    ExpectLastBox("请先填写校准值!", "警告", ui::kMbIconWarning);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_FALSE(ui::test::FindDialog(kTrimPopup));
}

// Capturing and reading change nothing in the instrument, so their buttons 19003 and 19001 stay
// enabled under protection.
TEST_P(CorvelFixedPointTest, WriteProtectionDisablesTheTargetAndWriteOnly) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 3, kFixedPointPage));
    for (int id : {19008, 19002}) EXPECT_FALSE(Enabled(kFixedPointPage, id)) << id;
    for (int id : {19001, 19003}) EXPECT_TRUE(Enabled(kFixedPointPage, id)) << id;
}

// ---- 4.4 ----

constexpr int kUpperBox = 19098, kFixedBox = 19099, kLowerBox = 19100;

// Ticking a limit also ticks the fixed point, as a trim rests on both limits here; ticking the
// fixed point leaves the limits alone. After the write no box stays ticked.
TEST_P(CorvelCalibrationTest, TheCancelPageHasThreeRowsAndWritesTheMaskedFlags) {
    struct Case {
        const char* what;
        std::uint8_t flags;
        int tick;
        std::uint8_t written;
        bool fixedTicked;
    };
    // Each tick clears its bit: upper 0x08, lower 0x10, fixed point 0x20. Upper of 0x38 takes 0x08
    // and 0x20 away and leaves 0x10; lower of 0x3C leaves 0x0C, so the user calibration bit 0x04
    // survives.
    const Case cases[] = {
        {"upper of all three", 0x38, kUpperBox, 0x10, true},
        {"lower with the user calibration", 0x3C, kLowerBox, 0x0C, true},
        {"fixed point", 0x38, kFixedBox, 0x18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBlock(host.State(), 0, c.flags, 0x02);
        ASSERT_TRUE(Show(4, 4, kCancelPage, true));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}}));
        // The page has no fourth box: the user calibration cannot be cancelled here even when its
        // bit is set.
        EXPECT_FALSE(Page(kCancelPage).Child(19101));
        for (int id : {19007, 19008, 19009}) EXPECT_EQ(Shown(kCancelPage, id), kCalibrated) << id;
        ASSERT_TRUE(Press(kCancelPage, c.tick));
        EXPECT_EQ(Ticked(kCancelPage, kFixedBox), c.fixedTicked);
        host.ClearRecords();
        ASSERT_TRUE(Press(kCancelPage, 19001));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        // The flags are read again right before they are written, so the mask works on what the
        // instrument holds now. The second byte 0x02 goes back as it was read.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                     {201, Block201Units(0, c.written, 0x02)},
                                                     {201, Block201Units(255)},
                                                     {202, Block202(0)}}));
        for (int box : {kUpperBox, kLowerBox, kFixedBox}) EXPECT_FALSE(Ticked(kCancelPage, box));
        ASSERT_TRUE(EndAndUnload());
    }
}

// With bit 0x20 clear the fixed-point box is disabled, and the tick of a limit does not reach it.
TEST_P(CorvelCalibrationTest, WithoutTheTrimALimitTicksNothingAndAnUntickedWriteSendsNothing) {
    StoreBlock(host.State(), 0, 0x18, 0);
    ASSERT_TRUE(Show(4, 4, kCancelPage));
    EXPECT_FALSE(Enabled(kCancelPage, kFixedBox));
    EXPECT_EQ(Shown(kCancelPage, 19009), kNotCalibrated);
    ASSERT_TRUE(Press(kCancelPage, kUpperBox));
    EXPECT_FALSE(Ticked(kCancelPage, kFixedBox));
    // A second press takes the tick away, so the write finds nothing chosen and does not even read
    // the flags.
    ASSERT_TRUE(Press(kCancelPage, kUpperBox));
    ASSERT_TRUE(Press(kCancelPage, 19001));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kCancelPage, 19007), kCalibrated);
    EXPECT_TRUE(Enabled(kCancelPage, kUpperBox));
}

TEST_P(CorvelCalibrationTest, WriteProtectionDisablesTheCancelBoxesAndWrite) {
    host.State().writeProtect = 1;
    // All three calibrations are present, so the boxes are disabled by the protection and not for
    // want of something to cancel.
    StoreBlock(host.State(), 0, 0x38, 0);
    ASSERT_TRUE(Show(4, 4, kCancelPage));
    for (int id : {kUpperBox, kLowerBox, kFixedBox, 19001}) EXPECT_FALSE(Enabled(kCancelPage, id)) << id;
    EXPECT_TRUE(Enabled(kCancelPage, 19000));
}

// ---- 7.1 download ----

TEST_P(CorvelCalibrationTest, ADownloadStoresTheGValueThenWritesThePointsInPercent) {
    struct Case {
        const char* what;
        std::vector<std::string> collected;
        float first, second;
        std::uint8_t secondFlags;
    };
    // The calibration values rise in both cases; only the collected values change direction. Bit
    // 0x02 of the second flag byte marks falling ones. It is set beforehand (0x12), so the rising
    // case has to clear it (0x10) and not merely leave it.
    const Case cases[] = {
        {"falling", {"12.5", "3.1"}, 12.5f, 3.1f, 0x12},
        {"rising", {"3.1", "12.5"}, 3.1f, 12.5f, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(45);
        SetWorkingG(1.0f);
        StoreBlock(host.State(), 0, 0x3E, 0x12);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        EXPECT_EQ(Shown(kUserPage, 19056), "%");
        Points(c.collected, {"0", "100"});
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kUserPage, 19001));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
        // Variable 8 is asked for in all four slots and its value stored in block 19. Then 0x3E
        // goes down to 0x02, which drops the limit, trim and user bits, and ends as 0x06 with 0x04
        // set. In the point blocks the unit places carry 1, 2, 3 and the third value is 0. With
        // two points this is eleven commands under nine progress steps.
        const std::vector<CommandBytes> expected = {
            {33, {8, 8, 8, 8}},
            {201, Block201Units(19, 0, 0, {{{0, 1.0f}, {0, 0.0f}, {0, 0.0f}}})},
            {202, Block202(0)},
            {201, Block201Units(0, 0x02, 0x12)},
            {201, Block201Units(3, 2, 0)},
            {201, Block201Units(5, 0, 0, {{{1, c.first}, {2, 0.0f}, {3, 0.0f}}})},
            {201, Block201Units(5, 1, 0, {{{1, c.second}, {2, 100.0f}, {3, 0.0f}}})},
            {202, Block202(0)},
            {201, Block201Units(0, 0x06, c.secondFlags)},
            {201, Block201Units(251)},
            {201, Block201Units(255)},
        };
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Shown(kUserPage, 19055), "是");
        EXPECT_EQ(Shown(kUserPage, 19057), "2点");
        ASSERT_TRUE(EndAndUnload());
        // Empties the record, so that a later case cannot pass on a box of this one.
        boxes.clear();
    }
}

// Both ends of the range count as inside. The value is written to block 19 before it is judged: a
// refused one has therefore sent exactly two commands and stays stored, while flags, count and
// points are untouched.
TEST_P(CorvelCalibrationTest, AGValueOutOfRangeStaysInBlockNineteenAndFailsTheDownload) {
    struct Case {
        float g;
        const char* shown;   // in the box; none: in range
    };
    const Case cases[] = {{0.2f, nullptr}, {2.0f, nullptr}, {0.19f, "0.190"}, {2.01f, "2.010"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        SetWorkingG(c.g);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        Points({"1", "2"}, {"0", "100"});
        AnswerBox(kBoxLeft);
        if (c.shown) {
            // A refused value brings two boxes after the question: the range warning with the
            // value to three decimals, then the failure message. Each lands in its own record, and
            // both answers must be ready before the press.
            ui::test::ExpectMessageBox(ui::kIdOk, std::string("当前校准G值不合理；当前值") + c.shown +
                                                      "，合理范围为：0.2 ~ 2.0。");
            AnswerBox();
        }
        ASSERT_TRUE(Press(kUserPage, 19001));
        const std::vector<CommandBytes> sent = Sent();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[1], (CommandBytes{201, Block201Units(19, 0, 0, {{{0, c.g}, {0, 0.0f}, {0, 0.0f}}})}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
        if (c.shown) {
            EXPECT_EQ(sent.size(), 2u);
            ExpectLastBox(std::string("当前校准G值不合理；当前值") + c.shown + "，合理范围为：0.2 ~ 2.0。", "警告",
                          ui::kMbIconWarning);
            EXPECT_EQ(LastBox(), kFailed);
            EXPECT_EQ(Shown(kUserPage, 19055), "");
            EXPECT_EQ(Shown(kUserPage, 19057), "");
        } else {
            // Nine commands besides the two points; the same count as the sequence checked in full
            // by the download test.
            EXPECT_EQ(sent.size(), 11u);
            EXPECT_EQ(Shown(kUserPage, 19055), "是");
        }
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// A refused read stops the download before block 19, a refused write right at it. No value is
// judged in either case, so the range warning must not appear and only the failure message does.
TEST_P(CorvelCalibrationTest, AFailedGReadOrWriteEndsTheDownloadAsFailed) {
    for (int refused : {33, 201}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        Points({"1", "2"}, {"0", "100"});
        AnswerBox(kBoxLeft);
        host.Model().refusals.refuse(refused, tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        // Counted just before the press, as the list may hold boxes from earlier.
        const std::size_t before = ui::test::MessageBoxes().size();
        ASSERT_TRUE(Press(kUserPage, 19001));
        EXPECT_EQ(host.Commands(), refused == 33 ? (std::vector<int>{33}) : (std::vector<int>{33, 201}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
        EXPECT_EQ(ui::test::MessageBoxes().size(), before) << "no G box";
        EXPECT_EQ(LastBox(), kFailed);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// Only one answer is prepared per case: the refusal comes ahead of the question whether to
// download, and nothing reaches the instrument.
TEST_P(CorvelCalibrationTest, ADownloadThatCannotGoOutSendsNothing) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        std::vector<std::string> collected, calibration;   // empty: no count chosen
        const char* text;
    };
    // Calibration values must rise strictly, so 0, 50, 50 fails. Collected values may run either
    // way but not turn: 1, 5, 3 fails, and 3, 2, 1 is refused only for its calibration values. The
    // unit is judged before the missing count.
    const Case cases[] = {
        {"special unit without a count", 253, {}, {}, "校准单位不能是Specal,建议更改主变量单位为mm"},
        {"equal calibration values", 45, {"1", "2", "3"}, {"0", "50", "50"}, "标定压力不合理，请重新输入 ! ! !"},
        {"falling calibration values", 45, {"3", "2", "1"}, {"100", "50", "0"}, "标定压力不合理，请重新输入 ! ! !"},
        {"collected values up and down", 45, {"1", "5", "3"}, {"0", "50", "100"}, kNotMonotonic},
        {"a collected value that is no number", 45, {"1", "abc", "3"}, {"0", "50", "100"}, kPointsMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPvUnit(c.unit);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        // Without values there is no count to choose: Points would ask for index -2.
        if (!c.calibration.empty()) Points(c.collected, c.calibration);
        AnswerBox();
        ASSERT_TRUE(Press(kUserPage, 19001));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(LastBox(), c.text);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// The right button and Escape both mean no. One box in the record shows that declining is not
// reported as a failure.
TEST_P(CorvelCalibrationTest, DecliningOrEscapingTheQuestionSendsNothing) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    Points({"1", "2"}, {"0", "100"});
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kUserPage, 19001));
    EXPECT_EQ(boxes.size(), 1u);
    // Escape is pressed on the box itself, since AnswerBox clicks one of its buttons.
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate,
                      [](ui::Dialog& box) { ui::test::PressKey(box.GetWindow(), ui::Key::Escape); });
    ASSERT_TRUE(Press(kUserPage, 19001));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 7.1 read-back and acquisition ----

TEST_P(CorvelCalibrationTest, TheReadBackShowsThePercentagesAsRead) {
    struct Case {
        std::uint8_t flags;
        const char *state, *count;
        std::size_t blockReads;
        std::size_t enabledRows;
    };
    // Both cases hold the same count and points and differ only in bit 0x04. Without it the count
    // stays blank and no row is enabled, yet the values are shown. The reads fit two blocks plus
    // the points: 2 + 11 = 13 without the calibration, 2 + 4 = 6 with it.
    const Case cases[] = {{0x00, "否", "", 13, 0}, {0x04, "是", "4点", 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.flags});
        SetPvUnit(45);
        StoreUserCalibration(c.flags, 4);
        ASSERT_TRUE(Show(7, 1, kUserPage, true));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        host.ClearRecords();
        ASSERT_TRUE(Press(kUserPage, 19000));
        EXPECT_EQ(Count(202), c.blockReads);
        EXPECT_EQ(Shown(kUserPage, 19055), c.state);
        EXPECT_EQ(Shown(kUserPage, 19057), c.count);
        EXPECT_EQ(Shown(kUserPage, kCalibration[1]), "20.000");
        EXPECT_EQ(Shown(kUserPage, kCollected[3]), "4.000");
        for (std::size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(Enabled(kUserPage, kCalibration[i]), i < c.enabledRows) << i;
            EXPECT_EQ(Enabled(kUserPage, kAcquire[i]), i < c.enabledRows) << i;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// A row shows three decimals but must keep the value it was read with. Parsing the text again
// would send 15.556 in place of 15.555556 and shift the calibration a little with each read and
// write.
TEST_P(CorvelCalibrationTest, AnUntouchedRowGoesBackBitForBit) {
    SetWorkingG(1.0f);
    StoreUserCalibration(0x04, 3);
    const float odd = 15.555556f;
    StoreBlock(host.State(), 5, 1, 0, 2.0f, odd);
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Press(kUserPage, 19000));
    EXPECT_EQ(Shown(kUserPage, kCalibration[1]), "15.556");
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kUserPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 7u);
    // Index 6 is the second point: G read, block 19, flags read, flags write and count come first,
    // then point 0. The records were cleared after the read-back, so the index counts from the
    // start of the download.
    EXPECT_EQ(sent[6], (CommandBytes{201, Block201Units(5, 1, 0, {{{1, 2.0f}, {2, odd}, {3, 0.0f}}})}));
}

// The reading comes from device variable 4, the first of the four asked for, and reaches the row
// without conversion, although the primary variable has a unit of its own. The field keeps three
// decimals: 42.4242 becomes 42.424.
TEST_P(CorvelCalibrationTest, AnAcquisitionTakesDeviceVariableFourAsItStands) {
    SetPvUnit(45);
    tvx::sim::level::ScriptSensorReadings(host.State(), {42.4242f});
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, 19018, 0));
    Enter(kUserPage, kCalibration[0], "5");
    ui::test::OnModal(19063, [](ui::Dialog& popup) {
        // The popup's OK button is disabled until a reading can be taken, so the wait is on the
        // button and not on a time.
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        EXPECT_EQ(popup.GetItemText(19021), "Specal");
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kUserPage, kAcquire[0]));
    EXPECT_EQ(Shown(kUserPage, kCollected[0]), "42.424");
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{33, {4, 0, 1, 2}}));
}

// ---- 7.1 point file ----

TEST_P(CorvelCalibrationTest, ThePointFileKeepsElevenKeysAndLoadsItsCount) {
    const fs::path file = fs::path(folder->Path()) / "points.TXT";
    ASSERT_TRUE(Show(7, 1, kUserPage));
    EXPECT_EQ(Shown(kUserPage, 19134), "读取标定值");
    EXPECT_EQ(Shown(kUserPage, 19135), "保存标定值");
    // Saving needs no collected values: the file holds the count and the calibration values only.
    Points({"", "", ""}, {"0", "50", "100"});
    ui::test::ExpectFileDialog(file.string());
    ASSERT_TRUE(Press(kUserPage, 19135));
    // Reads go through a cache; cleared, it makes the checks see what the plug-in wrote to the
    // file.
    tvx::ini::testing::ClearReadCache();
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "TRIMPOINT", "", 256), "3");
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX02", "?", 256), "100");
    // The default "?" tells an empty key from a missing one: key 10 exists without a value
    // although only three points were chosen, key 11 does not exist.
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX10", "?", 256), "");
    EXPECT_EQ(tvx::ini::ReadString(file, "USERDATASTATE", "DEMARCATEFLUX11", "?", 256), "?");
    ASSERT_TRUE(EndAndUnload());

    struct Case {
        const char* count;
        int selection;
        std::size_t rows;
    };
    // A count of 4 selects index 2 and fills four rows. 12 is beyond the eleven rows, so nothing
    // is selected and every row stays empty and disabled.
    const Case cases[] = {{"4", 2, 4}, {"12", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Removed first, so that no key of the saved file or of the previous case remains.
        fs::remove(file);
        tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", c.count);
        // All eleven keys are written with two digits (k = 3 gives DEMARCATEFLUX03 = 30), so the
        // rows beyond the count are empty because of the count and not for lack of a key.
        for (int k = 0; k < 11; ++k)
            tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX" + std::string(k < 10 ? "0" : "") + std::to_string(k),
                                  std::to_string(10 * k));
        tvx::ini::testing::ClearReadCache();
        ASSERT_TRUE(Show(7, 1, kUserPage));
        ui::test::ExpectFileDialog(file.string());
        ASSERT_TRUE(Press(kUserPage, 19134));
        EXPECT_EQ(ui::ComboBox(Page(kUserPage).Child(19018)).GetCurSel(), c.selection);
        for (std::size_t i = 0; i < 11; ++i) {
            EXPECT_EQ(Shown(kUserPage, kCalibration[i]), i < c.rows ? std::to_string(10 * i) : "") << i;
            EXPECT_EQ(Enabled(kUserPage, kCalibration[i]), i < c.rows) << i;
        }
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// One bad point refuses the whole file: points 00 and 02 are good, but neither they nor the count
// may reach the page. The message has to name both the file and the key.
TEST_P(CorvelCalibrationTest, APointFileLackingOrSpoilingAPointIsRefusedByName) {
    struct Case {
        const char* what;
        const char* point1;   // DEMARCATEFLUX01; nullptr: missing
        const char* refusal;
    };
    const Case cases[] = {
        {"missing", nullptr, "文件 bad.TXT 缺少 DEMARCATEFLUX01，没有使用该文件的数据。"},
        {"no number", "abc", "abc"},
        {"too large", "1e40", "1e40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = fs::path(folder->Path()) / "bad.TXT";
        fs::remove(file);
        tvx::ini::WriteString(file, "USERDATASTATE", "TRIMPOINT", "3");
        tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX00", "0");
        if (c.point1) tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX01", c.point1);
        tvx::ini::WriteString(file, "USERDATASTATE", "DEMARCATEFLUX02", "100");
        tvx::ini::testing::ClearReadCache();
        ASSERT_TRUE(Show(7, 1, kUserPage));
        ui::test::ExpectFileDialog(file.string());
        AnswerBox();
        ASSERT_TRUE(Press(kUserPage, 19134));
        const std::string refusal = LastBox();
        EXPECT_NE(refusal.find("bad.TXT"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("DEMARCATEFLUX01"), std::string::npos) << refusal;
        // The full text is compared for the missing key only; the other cases are held to the two
        // names checked above.
        if (!c.point1) { EXPECT_EQ(refusal, c.refusal); }
        EXPECT_EQ(ui::ComboBox(Page(kUserPage).Child(19018)).GetCurSel(), -1);
        for (int id : kCalibration) EXPECT_EQ(Shown(kUserPage, id), "") << id;
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// The word of the plug-in becomes the last part of the test name, so it must be of letters, digits
// and underscores and differ between the values listed.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelCalibrationTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// A derived fixture is a test suite of its own: the instantiation of its base does not cover it,
// and without this one the fixed-point tests would not run.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelFixedPointTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_calibration_pages_test
}  // namespace level::testing
