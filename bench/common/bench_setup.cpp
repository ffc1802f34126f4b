/*
 * Starts the simulated instrument, connects a link or transport to it, and takes the run down
 * again in a fixed order. The timed callbacks wrap the host's own: they forward through a saved
 * table, and each finished command appends a stamp to one shared list that readers copy or drain.
 * TimedHostCallbacks has to run before either wrapper is called, since it fills that table.
 */
#include "tvx/bench/bench_setup.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "tvx/hart/hart_transport.h"
#include "ui/ui.h"

namespace tvx::bench {

std::unique_ptr<sim::Simulator> StartRealTimeSimulator(bool prompt, const std::string& model) {
    sim::SimOptions options;
    options.timeScale = 1.0;
    // 28 bits at 1200 bit/s: 28 * 1000 / 1200 = about 23.3 ms.
    if (prompt) options.turnaroundMs = 28.0 * 1000.0 / 1200.0;
    std::string error;
    auto sim = sim::Simulator::StartModel(model, 0, &error, options);
    if (!sim) std::fprintf(stderr, "simulator: %s\n", error.c_str());
    return sim;
}

bool OpenSimulatorPort(link::HartLink& link, sim::Simulator& sim) {
    link.SetCarrierSource(sim.carrierSource());
    if (link.OpenCommPort(sim.portPath()) == 1) return true;
    std::fprintf(stderr, "cannot open %s\n", sim.portPath().c_str());
    return false;
}

bool OpenSimulatorPort(host::HostTransport& transport, sim::Simulator& sim) {
    transport.WithLink([&](link::HartLink& l) { l.SetCarrierSource(sim.carrierSource()); });
    if (transport.OpenPort(sim.portPath()) != 1) {
        std::fprintf(stderr, "cannot open %s\n", sim.portPath().c_str());
        return false;
    }
    // Reached only once the port is open, so a failed open leaves the installed transport
    // unchanged.
    host::InstallHostTransport(&transport);
    return true;
}

bool InitHeadlessUi() {
    if (!ui::Init(ui::Backend::Headless)) return false;
    ui::test::SetFailureHandler([](const std::string& what) { std::fprintf(stderr, "ui: %s\n", what.c_str()); });
    return true;
}

void FinishHostRun(host::HostTransport& transport, sim::Simulator& sim) {
    hart::PluginTransport().Detach();
    ui::Shutdown();
    host::InstallHostTransport(nullptr);
    transport.ClosePort();
    sim.stop();
}

namespace {

// Guards gStamps only; gHost and gTimedLink are set without it, so set them before other threads
// send.
std::mutex gStampMutex;
std::vector<Stamp> gStamps;
hart::HartCallbacks gHost;
const link::HartLink* gTimedLink = nullptr;
// The request set for the calling thread's next command.
thread_local std::uint32_t tPendingRequest = 0;

int TimedSend(int command) {
    // Read before the command, on the thread that runs it: no other
    // transaction runs meanwhile.
    const int gap = gTimedLink ? gTimedLink->QuietGapMs() : 0;
    // Taken and zeroed together, so a count marks one command: after a 4-byte request, the next
    // two stamps read 4, then 0.
    const std::uint32_t request = std::exchange(tPendingRequest, 0);
    const auto start = Clock::now();
    const int ok = gHost.sendHartCommand(command);
    // Locked only after the command returns, so readers never wait out a transaction; the end time
    // is read under the lock, which keeps stamps in order of their ends.
    std::lock_guard<std::mutex> l(gStampMutex);
    gStamps.push_back({command, start, Clock::now(), gap, request});
    return ok;
}

std::uint32_t TimedRequest(std::uint32_t length, const std::uint8_t* data) {
    tPendingRequest = gHost.setHartRequest(length, data);
    return tPendingRequest;
}

}  // namespace

hart::HartCallbacks TimedHostCallbacks(const link::HartLink* link) {
    gHost = host::HostHartCallbacks();
    gTimedLink = link;
    hart::HartCallbacks timed = gHost;
    timed.sendHartCommand = &TimedSend;
    timed.setHartRequest = &TimedRequest;
    return timed;
}

std::vector<Stamp> Stamps() {
    std::lock_guard<std::mutex> l(gStampMutex);
    return gStamps;
}

std::vector<Stamp> TakeStamps() {
    std::lock_guard<std::mutex> l(gStampMutex);
    std::vector<Stamp> out;
    out.swap(gStamps);
    return out;
}

}  // namespace tvx::bench
