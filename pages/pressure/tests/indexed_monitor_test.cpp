// Page 3.1 of the other maker's transmitters in-process at its profile
// entry, against the simulated Mervale transmitter: each poll is 1, then 2
// after a good 1, then a pause of 50 ms asked for (on the short time
// scale); the primary graph spans the range widened by 11 % of the span;
// a page switch ends the poll before anything else is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"

namespace tvx::pages::pressure {
namespace indexed_monitor_test {
namespace {

using namespace std::chrono_literals;

plugin::testing::PageSetup MonitorSetup() {
    const plugin::PluginProfile profile = IndexedParameterProfile("Mervale");
    plugin::testing::PageSetup setup{*profile.Find(3, 1), {"indexed", "pages", "framework"}, "Mervale", "mervale"};
    // The harness gets a single page entry, not the profile, so the decoder and unit names are
    // handed over separately.
    setup.decoder = &IndexedParameterDecoder();
    setup.units = &IndexedParameterUnits();
    return setup;
}

class IndexedMonitorTest : public plugin::testing::PageHarness {
protected:
    IndexedMonitorTest() : PageHarness(MonitorSetup()) {}
    void TearDown() override {
        // The observer captures this fixture, so it is taken out first. The worker is stopped
        // next, while mutex_ and log_ still exist: derived members are destroyed before the base
        // class.
        plugin::ObserveWorkerPauses({});
        if (Page().IsCreated()) Page().StopWorker();
        PageHarness::TearDown();
    }
    CPvMonitorDlg& Monitor() { return dynamic_cast<CPvMonitorDlg&>(Page()); }
    void Note(const std::string& what) {
        // The poll runs on a worker while the test reads the log, so both sides take the mutex.
        const std::lock_guard guard(mutex_);
        log_.push_back(what);
    }
    std::vector<std::string> Log() {
        const std::lock_guard guard(mutex_);
        // Returns a copy, so a test can walk it while the poll goes on appending.
        return log_;
    }
    std::size_t Pauses() {
        std::size_t n = 0;
        // rfind with position 0 is a prefix test; "pause 50" adds 1 and "1 refused" adds 0.
        for (const std::string& s : Log()) n += s.rfind("pause", 0) == 0;
        return n;
    }
    // Notes every 1 and 2 the instrument answers (or refuses, `refuseOne`)
    // and every pause the poll asks for.
    void Observe(bool refuseOne) {
        // Call this after Open and before Show, so that the first poll is already logged.
        for (int command : {1, 2}) {
            auto& entry = Instrument().Model().commands[command];
            // The original handler is copied before it is replaced; calling through entry.handler
            // would make the wrapper call itself.
            const sim::CommandHandler answer = entry.handler;
            entry.handler = [this, answer, command, refuseOne](sim::InstrumentState& s, const sim::Request& r) {
                if (command == 1 && refuseOne) {
                    Note("1 refused");
                    sim::Reply refused;
                    refused.responseCode = sim::rc::kInvalidSelection;
                    return refused;
                }
                // Noted before the answer is made, so the log keeps the order in which the
                // requests arrived.
                Note(std::to_string(command));
                return answer(s, r);
            };
        }
        plugin::ObserveWorkerPauses([this](std::chrono::milliseconds ms) { Note("pause " + std::to_string(ms.count())); });
    }

    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST_F(IndexedMonitorTest, EachPollIsOneThenTwoThenAPauseOfFiftyMilliseconds) {
    Open();
    Observe(false);
    Show();
    // Four pauses mean four finished polls of three entries, hence the 12 entries required below.
    // The 20 s are an upper limit, not a delay.
    ASSERT_TRUE(ui::WaitServing([&] { return Pauses() >= 4; }, 20s));
    ThePlugin().HideAllPages();
    EXPECT_FALSE(Monitor().Polling());
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 12u);
    // A poll cut off by the page switch may leave one or two entries at the end; the bound skips
    // them. With 13 entries, i runs 0, 3, 6, 9.
    for (std::size_t i = 0; i + 2 < log.size(); i += 3) {
        EXPECT_EQ(log[i], "1") << i;
        EXPECT_EQ(log[i + 1], "2") << i;
        EXPECT_EQ(log[i + 2], "pause 50") << i;
    }
}

TEST_F(IndexedMonitorTest, ARefusedOneIsFollowedByThePauseAndNoTwo) {
    Open();
    Observe(true);
    Show();
    ASSERT_TRUE(ui::WaitServing([&] { return Pauses() >= 3; }, 20s));
    ThePlugin().HideAllPages();
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 6u);
    // A refused poll leaves two entries, so the step is 2 and three pauses give at least 6. A "2"
    // sent after the refusal would shift the pattern and fail here.
    for (std::size_t i = 0; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i], "1 refused") << i;
        EXPECT_EQ(log[i + 1], "pause 50") << i;
    }
}

TEST_F(IndexedMonitorTest, ThePrimaryGraphSpansTheRangeWidenedByElevenPercentOfTheSpan) {
    Open([](sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 100.0f;
    });
    Show();
    // 11 % of the span of 100 is 11, giving 0 - 11 and 100 + 11.
    EXPECT_DOUBLE_EQ(Monitor().PrimaryGraph().RangeBottom(), -11.0);
    EXPECT_DOUBLE_EQ(Monitor().PrimaryGraph().RangeTop(), 111.0);
    // The current limits do not come from the range set above. Against a 4 to 20 mA loop they lie
    // 1.76 below and 1.44 above, so they are not symmetric.
    EXPECT_DOUBLE_EQ(Monitor().CurrentGraph().RangeBottom(), 2.24);
    EXPECT_DOUBLE_EQ(Monitor().CurrentGraph().RangeTop(), 21.44);
}

TEST_F(IndexedMonitorTest, APageSwitchEndsThePollBeforeItReturns) {
    Open();
    Observe(false);
    Show();
    ASSERT_TRUE(ui::WaitServing([&] { return Pauses() >= 1; }, 20s));
    ThePlugin().HideAllPages();
    EXPECT_FALSE(Monitor().Polling());
    const std::size_t atStop = Log().size();
    // The condition is never true, so this waits out the full 100 ms while serving; a poll still
    // running would add entries in that time.
    ui::WaitServing([] { return false; }, 100ms);
    EXPECT_EQ(Log().size(), atStop);
}

}  // namespace
}  // namespace indexed_monitor_test
}  // namespace tvx::pages::pressure
