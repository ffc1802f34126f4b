// Page 6.3 of Ostrel.so, the four local keys, against the simulated Ostrel
// instrument: each key's text and lamp by its bit, the start once command 0
// is answered, a page switch ending the polls before the other page's first
// command, and the stop's wait serving the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "ui/app.h"

namespace ostrel::testing {
namespace ostrel_key_test {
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

// Whether a lamp is drawn pressed, released, or neither.
std::string LampDrawn(ui::Window lamp) {
    for (const ui::DrawOp& op : ui::test::PaintWindow(lamp, false)) {
        if (op.op != "bitmap") continue;
        if (op.id == kPressedPicture) return P;
        if (op.id == kReleasedPicture) return R;
    }
    return "";
}

class OstrelKeyTest : public OstrelFixture<> {
protected:
    std::size_t Polls() const { return Count(244); }
    void ShowKeyTest() { ASSERT_TRUE(Show(6, 3, kKeyPage)); }
    // Started and served until `n` more polls have been answered.
    bool StartAndWait(std::size_t n) {
        const std::size_t before = Polls();
        if (!Press(kKeyPage, kStart)) return false;
        const bool ok = ui::WaitServing([&] { return Polls() >= before + n; }, 10s);
        ui::ServePosted();
        return ok;
    }
    void Stop() { ASSERT_TRUE(Press(kKeyPage, kStop)); }
    static std::vector<std::string> States() {
        std::vector<std::string> out;
        for (int id : kStates) out.push_back(Shown(kKeyPage, id));
        return out;
    }
    static std::vector<std::string> Lamps() {
        std::vector<std::string> out;
        for (int id : kLamps) out.push_back(LampDrawn(Page(kKeyPage).Child(id)));
        return out;
    }
};

TEST_F(OstrelKeyTest, EachKeyFollowsItsBit) {
    struct Case {
        KeyBytes keys;
        std::vector<std::string> states;   // +Z, -Z, +S, -S
    };
    const Case cases[] = {
        {{0x00, 0xFF, 0x00, 0, 0}, {P, P, P, P}},
        {{0x00, 0x00, 0x00, 0, 0}, {P, P, P, P}},
        {{0x16, 0x00, 0x01, 0, 0}, {R, R, R, R}},
        {{0x16, 0xFF, 0x01, 0, 0}, {R, R, R, R}},
        {{0x14, 0x00, 0x01, 0, 0}, {P, R, R, R}},
        {{0x16, 0x00, 0xFE, 0, 0}, {R, R, R, P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        tvx::sim::pressure::ScriptKeyBytes(host.State(), {c.keys});
        ShowKeyTest();
        EXPECT_TRUE(host.Commands().empty());   // showing sends nothing
        ASSERT_TRUE(StartAndWait(2));
        EXPECT_EQ(host.Commands().front(), 0);   // the start's check
        EXPECT_FALSE(Enabled(kKeyPage, kStart));
        Stop();
        ui::ServePosted();
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Lamps(), c.states);
        EXPECT_TRUE(Enabled(kKeyPage, kStart));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelKeyTest, AStartWithoutAnAnswerToCommandZeroStaysIdle) {
    ShowKeyTest();
    host.Model().refusals.refuse(0, tvx::sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, "启动按键检测失败");
    ASSERT_TRUE(Press(kKeyPage, kStart));
    const auto shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "启动按键检测失败");
    EXPECT_EQ(shown[0].caption, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(), 0u);
}

TEST_F(OstrelKeyTest, AnotherPageEndsThePollsBeforeItsFirstCommandAndComingBackShowsItIdle) {
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0x14, 0, 0x01, 0, 0}});
    ShowKeyTest();
    ASSERT_TRUE(StartAndWait(1));
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    const auto first = std::find_if(commands.begin() + 1, commands.end(), [](int c) { return c != 244; });
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::count(first, commands.end(), 244), 0);
    const std::size_t polls = Polls();
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(), polls);
    EXPECT_FALSE(Page(kKeyPage).IsVisible());

    // Back on the page: idle, the lamps and texts as they were.
    host.ClearRecords();
    library->setBtnDown(6, 3);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    EXPECT_EQ(States(), (std::vector<std::string>{P, R, R, R}));
}

TEST_F(OstrelKeyTest, TerminalDllEndsThePolls) {
    ShowKeyTest();
    ASSERT_TRUE(StartAndWait(2));
    library->terminalDll();
    const std::size_t polls = Polls();
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(), polls);
    EXPECT_FALSE(ui::IsWaitCursorShown());
    EXPECT_TRUE(library.Unload());
}

TEST_F(OstrelKeyTest, TheStopWaitsWithTheWaitCursorServingTheWindow) {
    ShowKeyTest();
    // Stopped while idle: the wait cursor's wait and "启动" enabled.
    Page(kKeyPage).Child(kStart).Enable(false);
    std::atomic<bool> servedWaiting{false};
    ui::Post([&] { servedWaiting = ui::IsWaitCursorShown(); });
    Stop();
    EXPECT_TRUE(servedWaiting);
    EXPECT_FALSE(ui::IsWaitCursorShown());
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    EXPECT_TRUE(host.Commands().empty());

    // Stopped while polling: the last answer still reaches the page.
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0x16, 0, 0x00, 0, 0}});
    ASSERT_TRUE(StartAndWait(1));
    servedWaiting = false;
    ui::Post([&] { servedWaiting = ui::IsWaitCursorShown(); });
    Stop();
    EXPECT_TRUE(servedWaiting);
    EXPECT_FALSE(ui::IsWaitCursorShown());
    EXPECT_EQ(States(), (std::vector<std::string>{R, R, R, P}));
    const std::size_t polls = Polls();
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(), polls);
}

}  // namespace
}  // namespace ostrel_key_test
}  // namespace ostrel::testing
