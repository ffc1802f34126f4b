// The main program's side of the five transport functions: every HART
// command of the system, from a host road or from a plug-in, goes through
// SendHartCommand here. It runs one transaction on the link, judges the
// response code, writes failures and instrument warnings to the message
// log, decodes the answer into the host's own record, and drives the
// progress bar and the wait cursor.
//
// A close of the window that arrives while a transaction serves the windows
// waits for the exchange to end: the transaction in progress runs to its
// end, every later command fails at once without being sent, and the
// window closes once the exchange has returned (HostUi::CloseWaiting).
//
// Threads: one mutex covers each whole SendHartCommand, and opening,
// closing or changing the port takes the same mutex, so a transaction never
// meets a port that is going away and two threads never interleave their
// frames. The request set by SetHartRequest and the answer GetHartResponse
// hands out are kept per calling thread: a plug-in worker and a host road
// never send or read each other's. The window is updated directly on the
// user-interface thread and through HostUi::Post from any other, so a
// worker never waits for the user-interface thread.
//
// The main program keeps one HostTransport and installs it for the five C
// functions (InstallHostTransport); HostHartCallbacks() hands them to each
// plug-in.
#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hart_link.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/hart_callbacks.h"
#include "tvx/hart/per_thread.h"
#include "tvx/host/host_ui.h"
#include "tvx/host/message_log.h"

namespace tvx::host {

class HostTransport {
public:
    explicit HostTransport(link::HartLink& link, CmdWarnTexts texts = {});
    ~HostTransport();
    HostTransport(const HostTransport&) = delete;
    HostTransport& operator=(const HostTransport&) = delete;

    // The window the log, progress bar and wait cursor belong to (null: none).
    // Set on the user-interface thread before any command; the window must
    // outlive the transport's use of it and the tasks posted to it.
    void SetUi(HostUi* ui);
    void SetTexts(CmdWarnTexts texts);

    // ---- The five transport functions ----
    // 1 on success, 0 on failure (no valid answer after three attempts, or a
    // failing response code). Low byte of `command` on the wire; command 0
    // in a short frame, every other in a long one.
    int SendHartCommand(int command);
    // The calling thread's last answer: 128 bytes into `buffer`.
    void GetHartResponse(std::uint8_t* buffer);
    // The calling thread's request for its next command only: at most 38
    // bytes are taken; returns the count taken.
    std::uint32_t SetHartRequest(std::uint32_t length, const std::uint8_t* data);
    // The polling address of the current instrument, 0..255.
    int GetPollingAddress();
    // The progress bar covers the next n successful commands. n <= 0 ends
    // it; kHartAnswerRefused ends it too and logs the answer to this
    // thread's last successful command as short (a plug-in's decoder
    // refused it), once.
    void SetProgressSteps(int n);

    // ---- The message log ----
    // The clear button of the main window (the window must clear through
    // here, so the numbering starts again at 0).
    void ClearLog();
    std::vector<std::string> LogLines() const;
    // The steps of SendHartCommand, exposed for the host's own roads and tests.
    bool CheckAndLogResponse(int command, std::uint8_t responseCode, std::uint8_t deviceStatus);
    void LogNoResponse();
    int ProgressPosition() const;   // what the bar shows now

    // ---- Port and link state, under the transaction mutex ----
    // Opens the port by name (a running one is closed first): 1, else 0.
    int OpenPort(std::string_view name);
    // Closes the port; waits for a transaction in progress to end first.
    int ClosePort();
    bool HasOpenPort() const;
    // The search sets the address of the instrument it polls.
    void SetPollingAddress(std::uint8_t address);
    // The long address of the next long frame.
    void SetLongAddress(const std::array<std::uint8_t, 5>& address);
    // Forgets the identity of the instrument found last, its long address
    // included (the link's too): all zero, as before the first search.
    // Without an identity no long frame is sent: every command but 0 fails
    // at once. A whole command-0 answer (or SetLongAddress) gives one.
    void ForgetIdentity();
    bool IdentityHeld() const { return identityHeld_.load(); }
    // A command-0 answer too short for the identity made the transport
    // forget the one it held (a page's command 0, not a search's, which
    // forgets first): the device open on it is gone. Until the next
    // ForgetIdentity or whole command-0 answer.
    bool IdentityLost() const { return identityLost_.load(); }
    // Polling address 0, request length 0 (the link's reset).
    void ResetLinkState();
    // Anything else on the link, under the mutex.
    template <class Fn>
    decltype(auto) WithLink(Fn&& fn) {
        std::lock_guard lock(linkMutex_);
        struct Refresh {
            HostTransport* self;
            ~Refresh() { self->pollingAddress_ = self->link_.PollingAddress(); }
        } refresh{this};
        return fn(link_);
    }

    // ---- The host's record ----
    hart::HostDeviceRecord Record() const;
    void SetRecord(const hart::HostDeviceRecord& record);

    // Drops the calling thread's request and answer (an ending worker may call it).
    void ForgetThread() { exchanges_.ForgetLocal(); }

private:
    struct ThreadExchange {
        std::vector<std::uint8_t> request;
        std::array<std::uint8_t, hart::kResponseBufferSize> response{};
        // The command of the last successful transaction, until its answer
        // was refused (-1: none).
        int lastSucceeded = -1;
    };
    // One transaction on the link under the held mutex: the answer judged,
    // logged and decoded; 1 on success.
    int RunExchange(int command, std::uint8_t command8, const std::vector<std::uint8_t>& request, ThreadExchange& mine);
    // The line of an answer too short for its command.
    void LogShortAnswer(int address, int command);
    template <class Fn>
    void OnUi(Fn&& fn);
    void ShowProgress(std::optional<int> position, bool repaint);
    // The window's close waits for the running exchange (HostUi::CloseWaiting).
    bool CloseWaiting();

    link::HartLink& link_;
    mutable std::mutex linkMutex_;   // one transaction, or a port change, at a time
    std::atomic<std::uint8_t> pollingAddress_{0};   // the link's, readable during a transaction

    mutable std::mutex recordMutex_;
    hart::HostDeviceRecord record_;

    mutable std::mutex logMutex_;    // log lines, texts and the order of their display
    CmdWarnTexts texts_;
    MessageLog log_;
    // Bumped whenever the log is emptied: a line posted before the clear is
    // not shown after it. Shared with the posted tasks.
    std::shared_ptr<std::atomic<std::uint64_t>> logGeneration_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);

    mutable std::mutex progressMutex_;
    ProgressState progress_;
    int progressPosition_ = 0;

    std::mutex uiMutex_;
    HostUi* ui_ = nullptr;

    hart::PerThread<ThreadExchange> exchanges_;
    std::atomic<bool> identityHeld_{false};
    std::atomic<bool> identityLost_{false};
};

// The transport the five C functions use (null: every command fails at
// once and nothing is shown). Install before handing the functions out;
// uninstall before the transport goes.
void InstallHostTransport(HostTransport* transport);
HostTransport* InstalledHostTransport();
// The five C functions, in GetHartHandle's order.
hart::HartCallbacks HostHartCallbacks();

}  // namespace tvx::host
