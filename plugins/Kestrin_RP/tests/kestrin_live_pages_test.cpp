// The polling pages of Kestrin_RP.so, loaded with dlopen against the
// simulated instrument: the monitor (3.1) and the key test (6.3) through
// the menu clicks of the main program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "kestrin_fixture.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"
#include "ui/test.h"

namespace kestrin_rp::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Follows two pages that keep sending commands while they are open, and checks that this ends when
// another page is shown. The tests open a page from the menu, wait until enough polls have been
// counted, switch to page 1.1 and compare the count before and after a short wait. Polling needs
// the dialog layer to be served, so waiting goes through ui::WaitServing and not through a plain
// sleep.
class KestrinLivePagesTest : public KestrinFixture<> {
protected:
    std::size_t Count(int command) const {
        // One local copy, so that begin and end belong to the same list.
        const std::vector<int> c = host.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    bool WaitCount(int command, std::size_t n) {
        // At least n, since more polls can arrive before the condition is tested again. After 10
        // seconds it gives up and returns false.
        return ui::WaitServing([&] { return Count(command) >= n; }, 10s);
    }
};

TEST_F(KestrinLivePagesTest, MonitorReadsThenPollsAndAnotherPageFollowsTheEndOfThePoll) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(WaitCount(33, 3));
    const ui::Window page = ui::test::FindDialog(19011);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(19028).GetText().empty(); }, 10s));
    EXPECT_EQ(page.Child(19109).GetText(), "mA");

    library->setBtnDown(1, 1);
    const std::vector<int> commands = host.Commands();
    const std::vector<Bytes> requests = host.Requests();
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], 15);
    EXPECT_EQ(commands[1], 14);
    // Polls only, then page 1.1's read once the poll has ended.
    const auto first11 = std::find(commands.begin() + 2, commands.end(), 0);
    ASSERT_NE(first11, commands.end());
    EXPECT_TRUE(std::all_of(commands.begin() + 2, first11, [](int c) { return c == 33; }));
    EXPECT_EQ(std::count(first11, commands.end(), 33), 0);
    for (std::size_t i = 2; i < static_cast<std::size_t>(first11 - commands.begin()); ++i)
        EXPECT_EQ(requests[i], (Bytes{2, 0, 1, 3})) << i;
    const std::size_t polls = Count(33);
    // The condition never holds, so this simply serves the dialog layer for 50 ms. A poll still
    // alive would raise the count in that time.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(33), polls);
}

TEST_F(KestrinLivePagesTest, KeyTestShowsAPressedKeyAndStopsOnAnotherPage) {
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0xED, 0xFF, 0x01, 0xFF, 0xFF}});
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(6, 3);
    // Opening the key test sends nothing; polling begins with the click on 19000.
    EXPECT_TRUE(host.Commands().empty());
    const ui::Window page = ui::test::FindDialog(19043);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    ASSERT_TRUE(WaitCount(244, 2));
    // Runs tasks still waiting in the queue before the fields are read.
    ui::ServePosted();
    EXPECT_EQ(page.Child(19020).GetText(), "按下");   // +Z
    EXPECT_EQ(page.Child(19028).GetText(), "未按下"); // -Z
    EXPECT_EQ(page.Child(19021).GetText(), "按下");   // +S
    EXPECT_EQ(page.Child(19031).GetText(), "未按下"); // -S
    EXPECT_TRUE(page.Child(19141).IsVisible());
    EXPECT_FALSE(page.Child(19033).IsVisible());

    library->setBtnDown(1, 1);
    EXPECT_FALSE(page.IsVisible());
    const std::size_t polls = Count(244);
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(244), polls);
    // The page comes back in its idle state: the two controls have swapped visibility again and
    // the start button can be used.
    library->setBtnDown(6, 3);
    EXPECT_FALSE(page.Child(19141).IsVisible());
    EXPECT_TRUE(page.Child(19033).IsVisible());
    EXPECT_TRUE(page.Child(19000).IsEnabled());
}

}  // namespace
}  // namespace kestrin_rp::testing
