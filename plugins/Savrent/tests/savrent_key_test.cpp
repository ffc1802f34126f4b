// Page 6.3 of the Savrent layer, the four local keys, on each plug-in of the
// layer loaded with dlopen against its simulated instrument: the four keys
// in bits 0x02, 0x04, 0x08 and 0x10 of the first key byte, each shown by its
// text and its lamp (the other bits and bytes change nothing); the start
// only once command 0 is answered; the stop's wait of a second, then for the
// poll to end.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/hart/wire/hart_timing.h"
#include "ui/app.h"

namespace savrent::testing {
namespace {

using namespace std::chrono_literals;
using KeyBytes = std::array<std::uint8_t, 5>;

constexpr int kKeyPage = 19043;
constexpr int kStart = 19000, kStop = 19001;
// "+Z", "-Z", "+S", "-S": state texts and lamps.
constexpr std::array<int, 4> kStates{19020, 19021, 19022, 19027};
constexpr std::array<int, 4> kLamps{19029, 19030, 19031, 19108};
constexpr int kPressedPicture = 19059, kReleasedPicture = 19060;
constexpr const char* P = "按下";
constexpr const char* R = "未按下";
constexpr const char* kStartFailed = "启动按键检测失败";

class SavrentKeyTest : public LayerFixture<> {
protected:
    // The text of the picture a lamp is drawn with.
    static std::string LampDrawn(int id) {
        for (const ui::DrawOp& op : ui::test::PaintWindow(Page(kKeyPage).Child(id), false)) {
            if (op.op != "bitmap") continue;
            if (op.id == kPressedPicture) return P;
            if (op.id == kReleasedPicture) return R;
        }
        return "";
    }
};

TEST_P(SavrentKeyTest, TheFourKeysAreBitsOfTheFirstByteAlone) {
    struct Case {
        KeyBytes keys;
        std::vector<std::string> states;   // +Z, -Z, +S, -S
    };
    const Case cases[] = {
        {{0x1E, 0x00, 0x00, 0, 0}, {R, R, R, R}},
        {{0x16, 0x00, 0x00, 0, 0}, {R, R, P, R}},
        {{0x0E, 0x00, 0x00, 0, 0}, {R, R, R, P}},
        {{0x1C, 0x00, 0x00, 0, 0}, {P, R, R, R}},
        {{0x1A, 0x00, 0x00, 0, 0}, {R, P, R, R}},
        // Bits 0x01, 0x20, 0x40, 0x80 and bytes 1 and 2 are not keys.
        {{0xFF, 0x00, 0x00, 0, 0}, {R, R, R, R}},
        {{0xF7, 0xFF, 0xFF, 0, 0}, {R, R, P, R}},
        {{0xE1, 0xFF, 0xFF, 0, 0}, {P, P, P, P}},
        {{0x00, 0xFF, 0xFF, 0, 0}, {P, P, P, P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        tvx::sim::pressure::ScriptKeyBytes(host.State(), {c.keys});
        ASSERT_TRUE(Show(6, 3, kKeyPage));
        ASSERT_TRUE(Press(kKeyPage, kStart));
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
        ASSERT_TRUE(Press(kKeyPage, kStop));
        ui::ServePosted();
        EXPECT_EQ(host.Commands().front(), 0);   // the start's check
        std::vector<std::string> states, lamps;
        for (int id : kStates) states.push_back(Shown(kKeyPage, id));
        for (int id : kLamps) lamps.push_back(LampDrawn(id));
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(lamps, c.states);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(SavrentKeyTest, AStartWithoutAnAnswerToCommandZeroDoesNotStart) {
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    host.Model().refusals.refuse(0, tvx::sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, kStartFailed);
    ASSERT_TRUE(Press(kKeyPage, kStart));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(244), 0u);
}

TEST_P(SavrentKeyTest, TheStopWaitsItsSecondThenForThePoll) {
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0x16, 0, 0, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(Press(kKeyPage, kStart));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(Press(kKeyPage, kStop));
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, tvx::hart::wire::HartTiming::FromEnvironment().ms(1000.0));
    ui::ServePosted();
    std::vector<std::string> states;
    for (int id : kStates) states.push_back(Shown(kKeyPage, id));
    EXPECT_EQ(states, (std::vector<std::string>{R, R, P, R})) << "the last answer reached the page";
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    const std::size_t polls = Count(244);
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(244), polls);
}

INSTANTIATE_TEST_SUITE_P(Plugin, SavrentKeyTest, ::testing::ValuesIn(kLayerPlugins), LayerPluginName);

}  // namespace
}  // namespace savrent::testing
