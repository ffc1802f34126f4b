// Page waits on the link's time scale (this test runs at 0.1).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "tvx/hart/wire/hart_timing.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/page_worker.h"
#include "ui/gtest.h"

namespace tvx::plugin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(PageWait, RunsOnTheLinksTimeScale) {
    ASSERT_DOUBLE_EQ(hart::wire::TimeScale(), 0.1) << "the test's environment sets the scale";
    // At scale 0.1 a page time of 700 ms must come out as 70 ms. The scale is a double, so the
    // result is compared within 1000 clock ticks and not for equality.
    for (auto ms : {100ms, 200ms, 500ms, 700ms}) {
        const auto expected = std::chrono::duration_cast<Clock::duration>(ms) / 10;
        EXPECT_NEAR(static_cast<double>(PageTime(ms).count()), static_cast<double>(expected.count()), 1000.0)
            << ms.count();
    }
    const auto start = Clock::now();
    PageWait(200ms);
    const auto took = Clock::now() - start;
    // The lower bound is strict, because a wait that returns early would break its callers'
    // timing; the upper one is loose, so that a busy machine does not fail the test.
    EXPECT_GE(took, PageTime(200ms));
    EXPECT_LT(took, 2s) << "scaled, not the real 200 ms times ten";
}

TEST(PageWait, AWorkersPauseEndsAtTheStop) {
    PageWorker worker;
    std::atomic<bool> paused{false};
    // Starts as true, so that the false expected at the end can only come from what Pause
    // returned.
    std::atomic<bool> wentOn{true};
    worker.Start([&](PageWorker& w) {
        paused = true;
        wentOn = w.Pause(600000ms);   // a minute on this scale
    });
    // The spin is bounded: a worker that never starts fails the assertion below instead of hanging
    // the test.
    const auto deadline = Clock::now() + 10s;
    while (!paused && Clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(paused);
    const auto start = Clock::now();
    worker.Stop();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_FALSE(worker.Running());
    EXPECT_FALSE(wentOn) << "a pause cut short by the stop tells the body to end";
}

class PageWaitOnUi : public ui::test::UiTest {};

TEST_F(PageWaitOnUi, ServesPostedWorkWhileItWaits) {
    bool ran = false;
    // Posting only queues the lambda; it runs when something serves the queue, and here that can
    // only be PageWait.
    ui::Post([&] { ran = true; });
    const auto start = Clock::now();
    PageWait(100ms);
    EXPECT_TRUE(ran) << "a worker's posted update is not held up by the wait";
    EXPECT_GE(Clock::now() - start, PageTime(100ms));
}

}  // namespace
}  // namespace tvx::plugin
