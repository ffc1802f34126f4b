// Ulmarin.so loaded with dlopen against its simulated instrument: the key
// test of 6.3 with the level room's three keys ZERO, SPAN and MODE (columns
// SPAN, MODE, ZERO), polled with command 244 one after the other between
// "启动" and "停止"; a page switch or the end of the plug-in during the test
// says so and ends the polls first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "level_key_checks.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"

namespace ulmarin::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kUlmarinKeyPage = 19043, kUlmarinKeyStart = 19000, kUlmarinKeyStop = 19001;
constexpr const char* kUlmarinKeyPressed = level::testing::kKeyPressedText;
constexpr const char* kUlmarinKeyReleased = level::testing::kKeyReleasedText;
constexpr const char* kUlmarinKeyTestLeft = "未退出按键检测，系统将自动退出!";

class UlmarinKeyTest : public level::testing::LevelFixture<> {
protected:
    UlmarinKeyTest() : level::testing::LevelFixture<>({"Ulmarin", "ulmarin"}) {}

    std::size_t Polls() const { return Count(244); }
    bool StartAndWait(std::size_t n) {
        const std::size_t before = Polls();
        if (!Press(kUlmarinKeyPage, kUlmarinKeyStart)) return false;
        const bool ok = ui::WaitServing([&] { return Polls() >= before + n; }, 10s);
        ui::ServePosted();
        return ok;
    }
    static std::vector<std::string> Texts() { return level::testing::ThreeKeyTexts(); }
    static std::vector<std::string> Pictures() { return level::testing::ThreeKeyPictures(); }
    static std::vector<std::string> AllReleased() {
        return {kUlmarinKeyReleased, kUlmarinKeyReleased, kUlmarinKeyReleased};
    }
    // No poll goes out for a while.
    void ExpectNoMorePolls() {
        const std::size_t polls = Polls();
        ui::WaitServing([] { return false; }, 30ms);
        EXPECT_EQ(Polls(), polls);
    }
};

TEST_F(UlmarinKeyTest, TheColumnsAreSpanModeZeroAndShowingSendsNothing) {
    ASSERT_TRUE(Show(6, 3, kUlmarinKeyPage));
    EXPECT_TRUE(host.Commands().empty());
    const ui::Window page = Page(kUlmarinKeyPage);
    std::vector<std::string> names;
    std::vector<int> lefts;
    for (const level::testing::ThreeKeyControls& k : level::testing::kThreeKeys) {
        names.push_back(page.Child(k.caption).GetText());
        lefts.push_back(page.Child(k.caption).GetRect().left);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ZERO", "SPAN", "MODE"}));
    // From left to right: SPAN, MODE, ZERO.
    EXPECT_LT(lefts[1], lefts[2]);
    EXPECT_LT(lefts[2], lefts[0]);
    EXPECT_EQ(Texts(), AllReleased());
    EXPECT_EQ(Pictures(), AllReleased());
    EXPECT_TRUE(Enabled(kUlmarinKeyPage, kUlmarinKeyStart));
}

TEST_F(UlmarinKeyTest, EachKeyShowsItsBitAndTheStopShowsThemReleased) {
    struct Case {
        std::uint8_t keys;   // byte 0 of the answer: 0 is held down
        std::vector<std::string> shown;   // ZERO, SPAN, MODE
    };
    const Case cases[] = {
        {0x16, AllReleased()},
        {0x14, {kUlmarinKeyPressed, kUlmarinKeyReleased, kUlmarinKeyReleased}},
        {0x12, {kUlmarinKeyReleased, kUlmarinKeyPressed, kUlmarinKeyReleased}},
        {0x06, {kUlmarinKeyReleased, kUlmarinKeyReleased, kUlmarinKeyPressed}},
        {0x00, {kUlmarinKeyPressed, kUlmarinKeyPressed, kUlmarinKeyPressed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.keys));
        tvx::sim::pressure::SetKeyScript(host.State(), {{c.keys, 0, 0}});
        ASSERT_TRUE(Show(6, 3, kUlmarinKeyPage));
        ASSERT_TRUE(StartAndWait(2));
        EXPECT_FALSE(Enabled(kUlmarinKeyPage, kUlmarinKeyStart));
        EXPECT_EQ(Texts(), c.shown);
        EXPECT_EQ(Pictures(), c.shown);
        // Only key polls, each without request data.
        const std::vector<int> commands = host.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 244), static_cast<long>(commands.size()));
        for (const auto& sent : Sent()) EXPECT_TRUE(sent.second.empty());

        // "停止": the pictures released, the texts as the last answer left them.
        ASSERT_TRUE(Press(kUlmarinKeyPage, kUlmarinKeyStop));
        ui::ServePosted();
        EXPECT_EQ(Texts(), c.shown);
        EXPECT_EQ(Pictures(), AllReleased());
        EXPECT_TRUE(Enabled(kUlmarinKeyPage, kUlmarinKeyStart));
        ExpectNoMorePolls();
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinKeyTest, ARefusedPollKeepsWhatTheLastAnswerShowed) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kUlmarinKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    // The refusal and the new keys together, between two polls.
    host.Between([](tvx::sim::DeviceModel& m) {
        m.refusals.refuse(244, tvx::sim::rc::kBusy, 1, tvx::sim::Refusal::FromThenOn);
        tvx::sim::pressure::SetKeyScript(m.state, {{0x00, 0, 0}});
    });
    const std::size_t before = Polls();
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= before + 4; }, 10s));
    ui::ServePosted();
    const std::vector<std::string> span{kUlmarinKeyReleased, kUlmarinKeyPressed, kUlmarinKeyReleased};
    EXPECT_EQ(Texts(), span);
    EXPECT_EQ(Pictures(), span);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ASSERT_TRUE(Press(kUlmarinKeyPage, kUlmarinKeyStop));
    ExpectNoMorePolls();
}

TEST_F(UlmarinKeyTest, LeavingDuringTheTestSaysSoAndEndsThePollsBeforeTheNextPage) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kUlmarinKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    ui::test::ExpectMessageBox(ui::kIdOk, kUlmarinKeyTestLeft);
    library->setBtnDown(1, 3);
    const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kUlmarinKeyTestLeft);
    EXPECT_TRUE(Page(19003).IsVisible());
    EXPECT_FALSE(Page(kUlmarinKeyPage).IsVisible());
    // The next page's reads follow the last poll.
    const std::vector<int> commands = host.Commands();
    const auto first = std::find_if(commands.begin(), commands.end(), [](int c) { return c != 244; });
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::count(first, commands.end(), 244), 0);
    ExpectNoMorePolls();

    // Shown again: nothing sent, "启动" enabled, the key texts kept.
    host.ClearRecords();
    library->setBtnDown(6, 3);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Enabled(kUlmarinKeyPage, kUlmarinKeyStart));
    EXPECT_EQ(Texts(), (std::vector<std::string>{kUlmarinKeyReleased, kUlmarinKeyPressed, kUlmarinKeyReleased}));

    // Left while idle: no box.
    library->setBtnDown(1, 3);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

TEST_F(UlmarinKeyTest, EndingThePluginDuringTheTestSaysSoAndStopsThePolls) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x16, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kUlmarinKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    ui::test::ExpectMessageBox(ui::kIdOk, kUlmarinKeyTestLeft);
    ASSERT_TRUE(EndAndUnload());
    const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kUlmarinKeyTestLeft);
    ExpectNoMorePolls();
}

}  // namespace
}  // namespace ulmarin::testing
