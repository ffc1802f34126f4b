// The monitor of Morvane.so (page 3.1) on the line: the simulated Morvane
// instrument on a pseudo-terminal behind the main program's serial link and
// transport. Between two command-33 transactions the page pauses 1000 ms
// (on the link's time scale), after a good answer and after a refusal alike.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"
#include "morvane_fixture.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/host/host_transport.h"
#include "tvx/host/host_ui.h"
#include "ui/app.h"

namespace morvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The main window's side of the transport: posts to the dialog layer.
class PostingUi : public tvx::host::HostUi {
public:
    bool OnUiThread() const override { return ui::IsUiThread(); }
    void Post(std::function<void()> task) override { ui::Post(std::move(task)); }
    void AddLogLine(const std::string&) override {}
    void ClearLog() override {}
    void SetProgressPosition(int) override {}
    void SetWaitCursor(bool) override {}
    void RepaintNow() override {}
};

class MorvaneOnTheLine : public MorvaneFixture<> {
protected:
    void SetUp() override {
        MorvaneFixture<>::SetUp();
        if (HasFatalFailure()) return;
        std::optional<tvx::sim::DeviceModel> model = tvx::sim::ModelRegistry::Builtin().make("morvane");
        ASSERT_TRUE(model);
        // Each command 33 is noted when its request is in; every second one
        // is refused.
        auto& entry = model->commands[33];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [this, answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            std::size_t n = 0;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                arrivals_.push_back(Clock::now());
                n = arrivals_.size();
            }
            if (n % 2 == 0) {
                tvx::sim::Reply refused;
                refused.responseCode = tvx::sim::rc::kInvalidSelection;
                return refused;
            }
            return answer(s, r);
        };
        sim = std::make_unique<tvx::sim::Simulator>(std::move(*model));
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        transport = std::make_unique<tvx::host::HostTransport>(link);
        transport->SetUi(&ui);
        transport->WithLink([&](tvx::link::HartLink& l) { l.SetCarrierSource(sim->carrierSource()); });
        ASSERT_EQ(transport->OpenPort(sim->portPath()), 1);
        transport->SetPollingAddress(0);
        ASSERT_EQ(transport->SendHartCommand(0), 1);
        tvx::host::InstallHostTransport(transport.get());
        sim->clearRequests();
    }
    void TearDown() override {
        if (library.Loaded()) {
            library->terminalDll();
            EXPECT_TRUE(library.Unload());
        }
        tvx::host::InstallHostTransport(nullptr);
        if (transport) transport->ClosePort();
        if (sim) sim->stop();
        ui::ServePosted();
        transport.reset();
        MorvaneFixture<>::TearDown();
    }
    std::vector<Clock::time_point> Arrivals() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }

    // The link's waits scaled down, unless the environment already says how
    // (set before the link below reads it).
    const bool timeScaleSet_ = setenv("TAVRIX_TIME_SCALE", "0.1", 0) == 0;
    tvx::link::HartLink link;
    std::unique_ptr<tvx::sim::Simulator> sim;
    std::unique_ptr<tvx::host::HostTransport> transport;
    PostingUi ui;
    std::mutex mutex_;
    std::vector<Clock::time_point> arrivals_;
};

TEST_F(MorvaneOnTheLine, TheMonitorPausesAThousandMillisecondsAfterEveryPoll) {
    Load();
    library.Start(hostWindow->Token(), 0, tvx::host::HostHartCallbacks());
    ui::ServePosted();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(ui::WaitServing([&] { return Arrivals().size() >= 5; }, 60s));
    library->setBtnDown(1, 1);
    const std::vector<Clock::time_point> at = Arrivals();
    // The pause alone, without the transaction's own time on the line.
    const auto pause = tvx::hart::wire::HartTiming::FromEnvironment().ms(1000.0);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], pause) << "poll " << i << (i % 2 ? " after a refusal" : " after an answer");
    for (const auto& r : sim->requestsToUs())
        if (r.command == 33) {
            EXPECT_EQ(r.data, (std::vector<std::uint8_t>{2, 0, 1, 3}));
        }
}

}  // namespace
}  // namespace morvane::testing
