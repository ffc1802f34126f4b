// The family's monitor page in-process at its profile entry, against the
// simulated Morvane transmitter: after every command 33, answered or
// refused, the poll asks for a pause of 1000 ms before the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"

namespace tvx::pages::morvane {
namespace {

using namespace std::chrono_literals;

plugin::testing::PageSetup MonitorSetup() {
    const plugin::PluginProfile profile = Profile("Morvane");
    return {*profile.Find(3, 1), {"morvane", "lumvar", "pages", "framework"}, "Morvane", "morvane"};
}

class MorvaneMonitorPauseTest : public plugin::testing::PageHarness {
protected:
    MorvaneMonitorPauseTest() : PageHarness(MonitorSetup()) {}
    void TearDown() override {
        plugin::ObserveWorkerPauses({});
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

    std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST_F(MorvaneMonitorPauseTest, EveryPollAnsweredOrRefusedIsFollowedByAPauseOfAThousandMilliseconds) {
    Open();
    // Every second poll is refused.
    auto& entry = Instrument().Model().commands[33];
    const sim::CommandHandler answer = entry.handler;
    entry.handler = [this, answer](sim::InstrumentState& s, const sim::Request& r) {
        if (Polls() % 2 == 1) {
            Note("33 refused");
            sim::Reply refused;
            refused.responseCode = sim::rc::kInvalidSelection;
            return refused;
        }
        Note("33");
        return answer(s, r);
    };
    plugin::ObserveWorkerPauses([this](std::chrono::milliseconds ms) { Note("pause " + std::to_string(ms.count())); });
    Show();
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= 4; }, 20s));
    // Another page: the poll ends, with its last pause asked for.
    ThePlugin().HideAllPages();
    const std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 8u);
    ASSERT_EQ(log.size() % 2, 0u);
    for (std::size_t i = 0; i < log.size(); i += 2) {
        EXPECT_EQ(log[i], i % 4 == 0 ? "33" : "33 refused") << i;
        EXPECT_EQ(log[i + 1], "pause 1000") << i;
    }
}

}  // namespace
}  // namespace tvx::pages::morvane
