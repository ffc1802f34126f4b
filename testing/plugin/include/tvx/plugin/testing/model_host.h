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

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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

    // Every call the plug-in made of the five functions, in order, with
    // whether the thread that made the host (the test's, the plug-in's
    // user-interface thread) made it or another (a page's worker).
    // SendHartCommand is two entries: its start and its end.
    enum class CallKind { SendStart, SendEnd, Response, Request, PollingAddress, Progress };
    struct Call {
        CallKind kind;
        int command;    // SendStart and SendEnd; else -1
        bool worker;    // not made by the host's own thread
    };
    std::vector<Call> Calls() const;
    // Waits at most `bound` until some worker has started a command.
    bool WaitForWorkerCommand(std::chrono::milliseconds bound) const;
    // The next command a worker sends stays inside SendHartCommand, once
    // recorded as started, until Release() (or, past `bound`, by itself:
    // ReleasedByBound() then tells). WaitUntilHeld waits for it.
    void HoldNextWorkerCommand(std::chrono::milliseconds bound);
    bool WaitUntilHeld(std::chrono::milliseconds bound) const;
    void Release();
    bool ReleasedByBound() const;

    // The five functions' bodies.
    int Send(int command);
    void Response(std::uint8_t* buffer);
    std::uint32_t Request(std::uint32_t length, const std::uint8_t* data);
    int PollingAddress();
    // The host's polling address of the instrument (GetPollingAddress).
    void SetPollingAddress(std::uint8_t address) {
        std::lock_guard lock(mutex_);
        pollingAddress_ = address;
    }
    void Progress(int n);

private:
    void Note(CallKind kind, int command = -1);   // under mutex_
    int Answer(int command);                      // under mutex_
    void HoldIfAsked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::thread::id owner_;
    std::vector<Call> calls_;
    bool holdArmed_ = false;
    bool holding_ = false;
    bool released_ = false;
    bool releasedByBound_ = false;
    std::chrono::milliseconds holdBound_{0};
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
