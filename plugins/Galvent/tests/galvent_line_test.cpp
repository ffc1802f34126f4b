// Galvent.so's page 8.1 on the line: the simulated vortex flowmeter on a
// pseudo-terminal behind the main program's serial link and transport. An
// answer the main program takes whole but the plug-in's decoder finds too
// short is logged by the main program as its own short answers are, once,
// and ends the progress bar.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"
#include "level_fixture.h"
#include "tvx/host/host_transport.h"
#include "tvx/host/host_ui.h"
#include "ui/app.h"

namespace galvent_line_test {
namespace {

using namespace std::chrono_literals;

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

class GalventOnTheLine : public level::testing::LevelFixture<> {
protected:
    GalventOnTheLine() : LevelFixture<>(level::testing::LevelPlugin{"Galvent", "galvent"}) {}

    void SetUp() override {
        LevelFixture<>::SetUp();
        if (HasFatalFailure()) return;
        std::optional<tvx::sim::DeviceModel> model = tvx::sim::ModelRegistry::Builtin().make("galvent");
        ASSERT_TRUE(model);
        // The first medium page asked (144 with 1) is answered with no data.
        auto& entry = model->commands[144];
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [this, answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            if (!r.data.empty() && r.data[0] == 1 && cutShort_.exchange(false)) return tvx::sim::Reply{};
            return answer(s, r);
        };
        sim = std::make_unique<tvx::sim::Simulator>(std::move(*model));
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
        transport = std::make_unique<tvx::host::HostTransport>(link);
        transport->SetUi(&postingUi);
        transport->WithLink([&](tvx::link::HartLink& l) { l.SetCarrierSource(sim->carrierSource()); });
        ASSERT_EQ(transport->OpenPort(sim->portPath()), 1);
        transport->SetPollingAddress(0);
        ASSERT_EQ(transport->SendHartCommand(0), 1);
        tvx::host::InstallHostTransport(transport.get());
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
        LevelFixture<>::TearDown();
    }

    // The link's waits scaled down, unless the environment already says how
    // (set before the link below reads it).
    const bool timeScaleSet_ = setenv("TAVRIX_TIME_SCALE", "0.1", 0) == 0;
    tvx::link::HartLink link;
    std::unique_ptr<tvx::sim::Simulator> sim;
    std::unique_ptr<tvx::host::HostTransport> transport;
    PostingUi postingUi;
    std::atomic<bool> cutShort_{true};   // read on the simulator's thread
};

// Before: no line, and the bar left at four of its six steps.
TEST_F(GalventOnTheLine, AMediumPageWithoutDataIsLoggedOnceAndEndsTheProgress) {
    Load();
    library.Start(hostWindow->Token(), 0, tvx::host::HostHartCallbacks());
    ui::ServePosted();
    transport->ClearLog();
    AnswerBox();   // the page's read-failure box
    library->setBtnDown(8, 1);
    ui::ServePosted();
    const std::vector<std::string> lines = transport->LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" 144: "), std::string::npos) << lines[0];
    EXPECT_EQ(transport->ProgressPosition(), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace galvent_line_test
