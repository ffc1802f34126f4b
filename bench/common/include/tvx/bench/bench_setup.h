// Set-up the benchmarks share: they run against the simulated instrument on
// a pseudo-terminal with the real timing, whatever the environment says.
// Each step reports on stderr why it failed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hart_link.h"
#include "hart_sim.h"
#include "tvx/host/host_transport.h"

namespace tvx::bench {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// The simulated `model` ("kestrin" unless said) at polling address 0,
// unscaled. A `prompt` one starts its answer within the slave time-out of
// 28 bit times. Null when it does not start.
std::unique_ptr<sim::Simulator> StartRealTimeSimulator(bool prompt, const std::string& model = "kestrin");

// Opens the simulator's port on `link`, carrier detection from the simulator.
bool OpenSimulatorPort(link::HartLink& link, sim::Simulator& sim);

// The same through the main program's transport, then installs it as the
// transport the pages reach (InstallHostTransport).
bool OpenSimulatorPort(host::HostTransport& transport, sim::Simulator& sim);

// The headless windows; their failures go to stderr.
bool InitHeadlessUi();

// Ends a run on the main program's transport: the pages' transport lets go
// of it, the windows close, the transport is uninstalled and its port
// closed, the simulator stops.
void FinishHostRun(host::HostTransport& transport, sim::Simulator& sim);

// The main program's five functions with SendHartCommand timed: each
// transaction's command, start and end are recorded (any thread), with the
// request data bytes set for it and, when the link is named, the quiet gap
// the link held as it began.
struct Stamp {
    int command;
    Clock::time_point start;
    Clock::time_point end;
    int gapMs = 0;                   // unscaled ms; 0 when no link was named
    std::uint32_t requestBytes = 0;
};
hart::HartCallbacks TimedHostCallbacks(const link::HartLink* link = nullptr);
// The transactions recorded so far; TakeStamps also forgets them.
std::vector<Stamp> Stamps();
std::vector<Stamp> TakeStamps();

}  // namespace tvx::bench
