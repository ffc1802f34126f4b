// Kestrin_RP.so loaded with dlopen by a test main program: a host window of
// the dialog layer, the five transport functions answered by the simulated
// Kestrin instrument, the load order of the main program.
//
// KestrinFixture answers in-process (the model host); KestrinOnTheLine puts
// the simulated instrument on a pseudo-terminal behind the main program's
// serial link and transport, in a real window (Qt, offscreen), for the
// screenshot tests.
#pragma once

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/host/host_transport.h"
#include "tvx/host/host_ui.h"
#include "ui/gtest.h"

namespace kestrin_rp::testing {

template <class Base = ui::test::UiTest>
class KestrinFixture : public plugin_tests::LoadedPlugin<Base> {
protected:
    KestrinFixture() : plugin_tests::LoadedPlugin<Base>("Kestrin_RP.so", "kestrin") {}
};

using QtUiTest = ui::test::UiQtTest;

// The main window's side of the transport: posts to the dialog layer.
class PostingUi : public tvx::host::HostUi {
public:
    bool OnUiThread() const override { return ui::IsUiThread(); }
    void Post(std::function<void()> task) override { ui::Post(std::move(task)); }
    void AddLogLine(const std::string& line) override { lines.push_back(line); }
    void ClearLog() override { lines.clear(); }
    void SetProgressPosition(int) override {}
    void SetWaitCursor(bool) override {}
    void RepaintNow() override {}
    std::vector<std::string> lines;
};

class KestrinOnTheLine : public KestrinFixture<QtUiTest> {
protected:
    void SetUp() override {
        KestrinFixture<QtUiTest>::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        sim = tvx::sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(sim) << error;
        sim->updateState([](tvx::sim::InstrumentState& s) {
            s.message = "  KESTRIN RP PT-101";
            s.sensorSerial = 0x010203;
            s.damping = 0.5f;
        });
        transport = std::make_unique<tvx::host::HostTransport>(link);
        transport->SetUi(&ui);
        transport->WithLink([&](tvx::link::HartLink& l) { l.SetCarrierSource(sim->carrierSource()); });
        ASSERT_EQ(transport->OpenPort(sim->portPath()), 1);
        transport->SetPollingAddress(0);
        // The search's identification: command 0 gives the long address.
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
        KestrinFixture<QtUiTest>::TearDown();
    }

    // The link's waits scaled down, unless the environment already says how
    // (set before the link below reads it).
    const bool timeScaleSet_ = setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0;
    tvx::link::HartLink link;
    std::unique_ptr<tvx::sim::Simulator> sim;
    std::unique_ptr<tvx::host::HostTransport> transport;
    PostingUi ui;
};

}  // namespace kestrin_rp::testing
