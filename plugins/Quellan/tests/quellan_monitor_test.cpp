// Quellan's monitor (3.1) in-process at its profile entry against the
// simulated Quellan transmitter: a pause of 300 ms after every poll, and the
// primary graph's range and labels from the range as read.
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

namespace quellan {
namespace {

using namespace std::chrono_literals;

// Besides the page entry, the monitor needs the profile's decoder and units to turn the polled
// answers into values and unit names.
tvx::plugin::testing::PageSetup QuellanMonitorSetup() {
    const tvx::plugin::PluginProfile profile = Profile();
    return {*profile.Find(3, 1), profile.resourceModules, "Quellan", "quellan", 0, profile.decoder, profile.units};
}

class QuellanMonitorTest : public tvx::plugin::testing::PageHarness {
protected:
    QuellanMonitorTest() : PageHarness(QuellanMonitorSetup()) {}
    void TearDown() override {
        // The observer set by the pause test captures this fixture, so it is taken away before the
        // page and the fixture are torn down.
        tvx::plugin::ObserveWorkerPauses({});
        PageHarness::TearDown();
    }
    // Called from the command handler and from the pause observer, which can run on the worker
    // while the test reads the log; hence the lock.
    void Note(const std::string& what) {
        const std::lock_guard guard(mutex_);
        log_.push_back(what);
    }
    // Returns a copy made under the lock, so that the caller can walk through it while new entries
    // arrive.
    std::vector<std::string> Log() {
        const std::lock_guard guard(mutex_);
        return log_;
    }
    // Goes through Log(), which takes the mutex itself. It must not be called with the mutex held,
    // as std::mutex is not recursive.
    std::size_t Polls() {
        std::size_t n = 0;
        for (const std::string& s : Log()) n += s == "33";
        return n;
    }
    tvx::pages::CPvMonitorDlg& Monitor() { return dynamic_cast<tvx::pages::CPvMonitorDlg&>(Page()); }

    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST_F(QuellanMonitorTest, EveryPollIsFollowedByAPauseOfThreeHundredMilliseconds) {
    Open();
    auto& entry = Instrument().Model().commands[33];
    // The handler is copied before it is replaced, and the wrapper owns that copy: it notes the
    // poll and then gives the same answer as before.
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [this, answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        Note("33");
        return answer(s, r);
    };
    tvx::plugin::ObserveWorkerPauses([this](std::chrono::milliseconds ms) { Note("pause " + std::to_string(ms.count())); });
    Show();
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= 4; }, 20s));
    // Hiding the pages ends the polling before the log is copied for the check.
    ThePlugin().HideAllPages();
    const std::vector<std::string> log = Log();
    // Four polls with a pause after each make eight entries.
    ASSERT_GE(log.size(), 8u);
    // Walks in pairs of poll and pause. With an odd number of entries the last poll, whose pause
    // was not noted, is left out.
    for (std::size_t i = 0; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i], "33") << i;
        EXPECT_EQ(log[i + 1], "pause 300") << i;
    }
}

TEST_F(QuellanMonitorTest, ThePrimaryGraphSpansTheRangeWithItsMargins) {
    struct Case {
        float upper, lower;
        double bottom, top;
        const char *topLabel, *bottomLabel;
    };
    // The margin is 11 % of the span on both sides: 0 to 100 gives -11 to 111. With equal limits
    // it is 11 % of the value, 5 giving 4.45 to 5.55, and with both zero the graph spans 0 to 100.
    // A reversed range swaps the labels but not the axis. Labels hold six characters, so "100.000"
    // is cut to "100.0~" while "99.999" fits.
    const Case cases[] = {
        {0.0f, 100.0f, -11.0, 111.0, "0.000", "100.0~"},   // reversed
        {5.0f, 5.0f, 4.45, 5.55, "5.000", "5.000"},
        {0.0f, 0.0f, 0.0, 100.0, "0.000", "0.000"},
        {99.999f, 0.0f, -11.0, 110.999, "99.999", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topLabel);
        // The range is put into the instrument while the page is opened, before Show, because the
        // graph takes its limits from what is read then.
        Open([&](tvx::sim::InstrumentState& s) {
            s.upperRange = c.upper;
            s.lowerRange = c.lower;
        });
        Show();
        const ui::TrendGraph& graph = Monitor().PrimaryGraph();
        EXPECT_NEAR(graph.RangeBottom(), c.bottom, 1e-3);
        EXPECT_NEAR(graph.RangeTop(), c.top, 1e-3);
        EXPECT_EQ(graph.TopLabel(), c.topLabel);
        EXPECT_EQ(graph.BottomLabel(), c.bottomLabel);
    }
}

}  // namespace
}  // namespace quellan
