// Pages of Morvane.so that poll or open a popup, loaded with dlopen against
// the simulated Morvane instrument: the re-ranging page's P.V. popup (2.2),
// the monitor's 1000 ms pause (3.1), the sensor trim's refusals (4.2) and
// the user calibration with its capture popup (7.1).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "morvane_fixture.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace morvane::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::SentWithData;
using tvx::plugin::testing::StoreBlock;
using Clock = std::chrono::steady_clock;
// The left button of the plug-in's two-button box: go on.
constexpr int kBoxLeftButton = 19000;

using MorvanePagesTest = MorvaneFixture<>;

// ---- Page 3.1 ----

// The instrument notes when each command 33 arrives and refuses every
// second one when told to.
class MorvaneMonitorTest : public MorvanePagesTest {
protected:
    // Wraps the handler already installed for command 33 and calls it through a copy, so polls
    // that aren't refused get the normal answer. Arrivals are counted from 1, so with refusal on,
    // polls 2, 4, 6 and so on fail. Both tests call it before the load so that no poll goes
    // unnoted.
    void NoteThirtyThree(bool refuseEverySecond) {
        auto& entry = host.Model().commands[33];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [this, answer, refuseEverySecond](tvx::sim::InstrumentState& s,
                                                          const tvx::sim::Request& r) {
            std::size_t n = 0;
            {
                // Covers only the bookkeeping. The lock is released before the wrapped handler
                // runs, and n carries the count out of the block.
                const std::lock_guard<std::mutex> lock(mutex_);
                arrivals_.push_back(Clock::now());
                n = arrivals_.size();
            }
            if (refuseEverySecond && n % 2 == 0) {
                tvx::sim::Reply refused;
                refused.responseCode = tvx::sim::rc::kInvalidSelection;
                return refused;
            }
            return answer(s, r);
        };
    }
    // Hands out a copy made under the lock, so a caller can walk it while further polls are still
    // being noted.
    std::vector<Clock::time_point> Arrivals() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }
    // Between two polls at least the pause on the link's time scale.
    void ExpectPausesBetween(const std::vector<Clock::time_point>& at) {
        const auto pause = tvx::hart::wire::HartTiming::FromEnvironment().ms(1000.0);
        // Starts at 1 because each arrival is measured against the one before it. With fewer than
        // two arrivals nothing is checked, so the tests first wait for several polls.
        for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], pause) << "poll " << i;
    }

    std::mutex mutex_;
    std::vector<Clock::time_point> arrivals_;
};

TEST_F(MorvaneMonitorTest, PollsWithTheChosenSlotsAndPausesAThousandMilliseconds) {
    NoteThirtyThree(false);
    LoadAndStart();
    // Empties the host's records only; arrivals_ keeps every poll since the handler was wrapped.
    host.ClearRecords();
    library->setBtnDown(3, 1);
    // Four polls give at least three pauses to measure.
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 4; }, 20s));
    const ui::Window page = Page(19011);
    ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(19028).GetText().empty(); }, 10s));
    // Page 1.1 takes the monitor's place before the records are copied.
    library->setBtnDown(1, 1);
    const std::vector<int> commands = host.Commands();
    const std::vector<Bytes> requests = host.Requests();
    // Commands and requests are matched by index, and the loop stops at the shorter list. Entries
    // other than 33 are skipped, since leaving for page 1.1 may add its own.
    for (std::size_t i = 0; i < commands.size() && i < requests.size(); ++i)
        if (commands[i] == 33) {
            EXPECT_EQ(requests[i], (Bytes{2, 0, 1, 3})) << i;
        }
    ExpectPausesBetween(Arrivals());
}

TEST_F(MorvaneMonitorTest, AFailedPollIsFollowedByTheSamePause) {
    NoteThirtyThree(true);
    LoadAndStart();
    library->setBtnDown(3, 1);
    // Five arrivals take in the refused polls 2 and 4 together with their successors, so the pause
    // after a failure is measured twice: from 2 to 3 and from 4 to 5.
    ASSERT_TRUE(ui::WaitServing([&] { return Arrivals().size() >= 5; }, 20s));
    library->setBtnDown(1, 1);
    ExpectPausesBetween(Arrivals());
}

TEST_F(MorvanePagesTest, TheGraphsLieOverTheirStatics) {
    LoadAndStart();
    library->setBtnDown(3, 1);
    const ui::Window page = Page(19011);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.Child(19135));
    EXPECT_TRUE(page.Child(19136));
    // The third id must not exist at all, while 19135 exists but stays hidden.
    EXPECT_FALSE(page.Child(19137));
    EXPECT_FALSE(page.Child(19135).IsVisible());
    library->setBtnDown(1, 1);
}

// ---- Page 4.2 ----

TEST_F(MorvanePagesTest, SensorTrimRefusesAnEmptyValueAndTheSpecialUnit) {
    struct Case {
        std::uint8_t unit;
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {12, "", "数据不合理 ! ! !"},
        {12, "abc", "数据不合理 ! ! !"},
        {253, "10", "校准单位不能是Specal,建议更改主变量单位为kPa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both units are set before the load, so the page finds the case's unit when it reads the
        // instrument.
        host.State().pvUnit = c.unit;
        host.State().rangeUnit = c.unit;
        LoadAndStart();
        library->setBtnDown(4, 2);
        const ui::Window page = Page(19017);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Select(page.Child(19018), 0));
        page.Child(19007).SetText(c.value);
        host.ClearRecords();
        // The first two cases expect the same text, so the check is for one more box than before
        // and not for a fixed number.
        const std::size_t before = BoxesWith(c.text);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(BoxesWith(c.text), before + 1);
        // Each case gets its own load, because the unit is changed in the instrument before the
        // start.
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 9.1 ----

// A read of the page's show gets no answer; then a limit typed and "写入":
// the range group would carry the module byte, code byte or the other
// limit no read brought, so nothing is sent and the read-failure box shows.
TEST_F(MorvanePagesTest, AfterAFailedSensorReadTheRangeWritesNothingUnread) {
    constexpr int kSensorPage = 19053, kUpperLimit = 19007, kWriteButton = 19001;
    for (const int silent : {14, 128}) {
        SCOPED_TRACE(silent);
        LoadAndStart();
        int boxes = 0;
        // Scripts the answer to a single box and counts it, so it is called again ahead of each
        // box that is expected.
        const auto answer = [&boxes] {
            ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [&boxes](ui::Dialog& box) {
                ++boxes;
                ui::test::Click(box, plugin_tests::kPluginBoxOnlyButton);
            });
        };
        host.SetSilent({silent});
        answer();
        library->setBtnDown(9, 1);
        // The instrument answers again from here on. An empty command list after the click
        // therefore means the page sent nothing, not that a reply was missing.
        host.SetSilent({});
        EXPECT_EQ(boxes, 1);
        const ui::Window page = Page(kSensorPage);
        ASSERT_TRUE(page);
        page.Child(kUpperLimit).SetText("300");
        host.ClearRecords();
        answer();
        ASSERT_TRUE(ui::test::Click(page.Child(kWriteButton)));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(boxes, 2);
        // A script left over would still refer to this round's boxes counter, which ends with the
        // loop body.
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 2.2 ----

TEST_F(MorvanePagesTest, TheSpanTransferConfirmedInThePopupSendsThirtySixAndRereads) {
    LoadAndStart();
    library->setBtnDown(2, 2);
    const ui::Window page = Page(19007);
    ASSERT_TRUE(page);
    host.ClearRecords();
    std::string title;
    ui::test::OnModal(19028, [&](ui::Dialog& box) {
        title = box.GetText();
        // Waits until the popup shows a value, so at least one command 1 is on record before the
        // confirmation. The search for the last poll below depends on that.
        ASSERT_TRUE(ui::WaitServing([&] { return !box.GetItemText(19007).empty(); }, 10s));
        ui::test::Click(box, 19000);
    });
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(title, "量程迁移");
    const std::vector<int> commands = host.Commands();
    // Searching from the back finds the last poll, and base() then points just past it. With 1, 1,
    // 36, 15 it points at 36, so the tail is 36, 15 and everything before it must be 1.
    const auto lastPoll = std::find(commands.rbegin(), commands.rend(), 1);
    ASSERT_NE(lastPoll, commands.rend());
    EXPECT_EQ(std::vector<int>(lastPoll.base(), commands.end()), (std::vector<int>{36, 15}));
    EXPECT_TRUE(std::all_of(commands.begin(), lastPoll.base(), [](int c) { return c == 1; }));
}

// ---- Page 7.1 ----

class MorvaneUserTrimTest : public MorvanePagesTest {
protected:
    static constexpr std::array<int, 3> kCollected{19011, 19012, 19013};
    // Runs parallel to kCollected: index i in both arrays belongs to the same point. The ids
    // aren't consecutive, so they can't be computed from the first.
    static constexpr std::array<int, 3> kStandard{19016, 19017, 19050};

    // Position 1 of the list stands for three points. A page that isn't there is returned as it
    // is, and the caller has to assert on it.
    ui::Window ShowWithThreePoints() {
        library->setBtnDown(7, 1);
        const ui::Window page = Page(19045);
        if (page) {
            EXPECT_TRUE(ui::test::Select(page.Child(19018), 1));
        }
        return page;
    }
};

TEST_F(MorvaneUserTrimTest, AnAcquisitionOpensTheCapturePopupInModeOne) {
    LoadAndStart();
    const ui::Window page = ShowWithThreePoints();
    ASSERT_TRUE(page);
    page.Child(kStandard[0]).SetText("10");
    host.ClearRecords();
    std::string shown, okCaption;
    ui::test::OnModal(19063, [&](ui::Dialog& box) {
        okCaption = box.GetItemText(ui::kIdOk);
        // The OK button is enabled only after a while, so the script waits for it and reads the
        // value before the click closes the popup.
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        shown = box.GetItemText(19007);
        ui::test::Click(box, ui::kIdOk);
    });
    ASSERT_TRUE(ui::test::Click(page.Child(19003)));
    EXPECT_EQ(okCaption, "确 定");   // the family's own template
    ASSERT_FALSE(host.Commands().empty());
    EXPECT_EQ(host.Commands().front(), 200);
    EXPECT_EQ(host.Requests().front(), (Bytes{1}));
    ASSERT_FALSE(shown.empty());
    // The value last seen in the popup must land in the first point's collected field.
    EXPECT_EQ(page.Child(kCollected[0]).GetText(), shown);
}

TEST_F(MorvaneUserTrimTest, ADownloadOfThreePointsWritesTheBlocksInOrder) {
    // Stored before the load, so the download starts from a block 0 with known flag bytes, and the
    // expected values below derive from them.
    StoreBlock(host.State(), 0, 0x3D, 0x03);
    LoadAndStart();
    const ui::Window page = ShowWithThreePoints();
    ASSERT_TRUE(page);
    // Collected values rise while standard values fall, so swapped columns or sorted points would
    // show in the blocks.
    const std::array<const char*, 3> collected{"1.0", "2.0", "3.0"}, standard{"30", "20", "10"};
    for (std::size_t i = 0; i < 3; ++i) {
        page.Child(kCollected[i]).SetText(collected[i]);
        page.Child(kStandard[i]).SetText(standard[i]);
    }
    host.ClearRecords();
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [](ui::Dialog& box) { ui::test::Click(box, kBoxLeftButton); });
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    // The order matters as much as the contents. Block 0 is read first and goes back with the 0x3C
    // bits cleared: 0x3D & 0xC3 is 0x01. Then come the point count 3 and one block 5 per point,
    // holding the collected and the standard value. After a second read, block 0 is written with
    // 0x04 set, giving 0x05, and its second byte goes from 0x03 to 0x01. Blocks 251 and 255 close
    // the sequence.
    const std::vector<CommandBytes> expected{
        {202, Block202(0)},
        {201, Block201(0, 0x3D & 0xC3, 0x03)},
        {201, Block201(3, 3, 0)},
        {201, Block201(5, 0, 0, std::array<float, 3>{1.0f, 30.0f, 0.0f})},
        {201, Block201(5, 1, 0, std::array<float, 3>{2.0f, 20.0f, 0.0f})},
        {201, Block201(5, 2, 0, std::array<float, 3>{3.0f, 10.0f, 0.0f})},
        {202, Block202(0)},
        {201, Block201(0, (0x3D & 0xC3) | 0x04, 0x01)},
        {201, Block201(251, 0, 0)},
        {201, Block201(255, 0, 0)},
    };
    EXPECT_EQ(SentWithData(host), expected);
    EXPECT_EQ(page.Child(19055).GetText(), "已经过3点用户校准");
}

}  // namespace
}  // namespace morvane::testing
