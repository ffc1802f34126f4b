// A small main program for plug-in tests: the five transport functions
// answered in-process by a simulated instrument model (sim/models), without
// a serial line. It judges response codes as the main program does (codes
// 2..7, 9..16, 28, 32 and 64 fail, and a silent instrument fails), clears
// the request after every command, and records every command and every
// SetProgressSteps call for the test to check.
//
// One ModelHost is active at a time (the C functions find it through a
// global); it is made and used on the test's thread, and the plug-in may
// call it from its workers.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device_model.h"
#include "tvx/hart/hart_callbacks.h"

namespace tvx::plugin::testing {

class ModelHost {
public:
    // A built-in model by name ("kestrin"); the test fails loudly when it is missing.
    explicit ModelHost(const std::string& modelName, std::uint8_t pollingAddress = 0);
    explicit ModelHost(sim::DeviceModel model, std::uint8_t pollingAddress = 0);
    ~ModelHost();
    ModelHost(const ModelHost&) = delete;
    ModelHost& operator=(const ModelHost&) = delete;

    // The five functions, for GetHartHandle.
    static hart::HartCallbacks Callbacks();

    // The instrument (change its state between commands).
    sim::InstrumentState& State() { return model_.state; }
    sim::DeviceModel& Model() { return model_; }
    // Changes the instrument between two commands, while a page's worker
    // may be sending: no command runs during `change`, so each one sees all
    // of it or none (a refusal and a new script together, say).
    void Between(const std::function<void(sim::DeviceModel&)>& change);
    // The instrument gives no answer at all to these commands.
    void SetSilent(std::set<int> commands);

    // What the plug-in did.
    std::vector<int> Commands() const;           // every SendHartCommand, in order
    std::vector<int> ProgressSteps() const;      // every SetProgressSteps(n)
    std::vector<std::vector<std::uint8_t>> Requests() const;  // request data per command
    void ClearRecords();

    // The five functions' bodies.
    int Send(int command);
    void Response(std::uint8_t* buffer);
    std::uint32_t Request(std::uint32_t length, const std::uint8_t* data);
    int PollingAddress() const { return pollingAddress_; }
    // The host's polling address of the instrument (GetPollingAddress).
    void SetPollingAddress(std::uint8_t address) { pollingAddress_ = address; }
    void Progress(int n);

private:
    mutable std::mutex mutex_;
    sim::DeviceModel model_;
    std::uint8_t pollingAddress_;
    std::set<int> silent_;
    std::vector<std::uint8_t> request_;
    std::uint8_t response_[128] = {};
    std::vector<int> commands_;
    std::vector<int> progress_;
    std::vector<std::vector<std::uint8_t>> requests_;
};

// The main program's rule: true when `responseCode` lets a command succeed.
bool HostAcceptsResponseCode(int command, std::uint8_t responseCode);

}  // namespace tvx::plugin::testing
