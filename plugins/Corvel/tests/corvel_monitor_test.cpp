// Corvel's monitor (3.1) in-process at its profile entry against the
// simulated Corvel transmitter: a pause of a second after every poll, and
// the primary graph's range and labels from the range as read.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "profile.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"

namespace corvel {
namespace {

using namespace std::chrono_literals;

// Builds the monitor page in-process from Corvel's profile entry 3.1 and checks how often it polls
// and how its primary graph is scaled. For the rhythm, a wrapper around the simulator's handler
// for command 33 and a pause observer write to one log, in the order things happen. The mutex
// guards that log because the test reads it while the page is still polling. Both hooks have to be
// in place before Show starts the polling.
tvx::plugin::testing::PageSetup CorvelMonitorSetup() {
    const tvx::plugin::PluginProfile profile = Profile();
    return {*profile.Find(3, 1), profile.resourceModules, "Corvel", "corvel", 0, profile.decoder, profile.units};
}

class CorvelMonitorTest : public tvx::plugin::testing::PageHarness {
protected:
    CorvelMonitorTest() : PageHarness(CorvelMonitorSetup()) {}
    void TearDown() override {
        // The observer's lambda holds this fixture, so an empty one replaces it before the harness
        // and the log go away.
        tvx::plugin::ObserveWorkerPauses({});
        PageHarness::TearDown();
    }
    void Note(const std::string& what) {
        const std::lock_guard guard(mutex_);
        log_.push_back(what);
    }
    std::vector<std::string> Log() {
        const std::lock_guard guard(mutex_);
        return log_;
    }
    std::size_t Polls() {
        std::size_t n = 0;
        for (const std::string& s : Log()) n += s.rfind("33", 0) == 0;
        return n;
    }
    tvx::pages::CPvMonitorDlg& Monitor() { return dynamic_cast<tvx::pages::CPvMonitorDlg&>(Page()); }

    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST_F(CorvelMonitorTest, EveryPollIsFollowedByAPauseOfOneSecond) {
    Open();
    auto& entry = Instrument().Model().commands[33];
    // Copied before the entry is overwritten: the wrapper calls this copy, so the page still gets
    // the simulator's normal answer.
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [this, answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        std::string what = "33";
        for (std::uint8_t b : r.data) what += " " + std::to_string(b);
        Note(what);
        return answer(s, r);
    };
    tvx::plugin::ObserveWorkerPauses([this](std::chrono::milliseconds ms) { Note("pause " + std::to_string(ms.count())); });
    Show();
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= 3; }, 30s));
    ThePlugin().HideAllPages();
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 6u);
    // Entries are taken in pairs, a poll and then its pause. A last poll without its pause, at an
    // odd count, is left out by i + 1 < size.
    for (std::size_t i = 0; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i], "33 2 0 1 3") << i;
        EXPECT_EQ(log[i + 1], "pause 1000") << i;
    }
}

TEST_F(CorvelMonitorTest, ThePrimaryGraphSpansTheRangeWithItsMargins) {
    struct Case {
        float upper, lower;
        double bottom, top;
        const char *topLabel, *bottomLabel;
    };
    // The margin is 11% of the span on each side: 0 to 100 gives -11 to 111. With both ends at 50
    // it is 11% of the value, 5.5, and with both at 0 the graph spans 0 to 100. A label over six
    // characters keeps five and a tilde, so "100.000" becomes "100.0~".
    const Case cases[] = {
        {100.0f, 0.0f, -11.0, 111.0, "100.0~", "0.000"},
        {0.0f, 100.0f, -11.0, 111.0, "0.000", "100.0~"},   // reversed
        {50.0f, 50.0f, 44.5, 55.5, "50.000", "50.000"},
        {0.0f, 0.0f, 0.0, 100.0, "0.000", "0.000"},
        {12345.678f, 0.0f, -1358.025, 13703.703, "12345~", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topLabel);
        Open([&](tvx::sim::InstrumentState& s) {
            s.upperRange = c.upper;
            s.lowerRange = c.lower;
        });
        Show();
        const ui::TrendGraph& graph = Monitor().PrimaryGraph();
        EXPECT_NEAR(graph.RangeBottom(), c.bottom, 1e-2);
        EXPECT_NEAR(graph.RangeTop(), c.top, 1e-2);
        EXPECT_EQ(graph.TopLabel(), c.topLabel);
        EXPECT_EQ(graph.BottomLabel(), c.bottomLabel);
    }
}

}  // namespace
}  // namespace corvel
