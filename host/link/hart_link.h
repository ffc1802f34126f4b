// HartLink: the serial HART master link of the main program.
//
// One HartLink holds the port object (`CommPort`, at most one, null when
// there is none), its receive thread, the two auto-reset events
// "ReceiveEvent" and "ReadEvent", and the link state: polling address, long
// address, long-frame flag, command, request, answer buffer, receive machine
// and quiet gap. The main program keeps one; tests make as many as they like.
//
// Threads: open and close on one thread (the user-interface thread). A
// transaction runs on the calling thread, one at a time; the receive thread
// feeds the receive machine. Results are 1/0 (and −1 for CreateCommPort) as
// the transport callbacks expect; Transact() returns the typed outcome.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "auto_reset_event.h"
#include "serial_port.h"
#include "tvx/hart/wire/hart_frame.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/hart/wire/receive_machine.h"

namespace tvx::link {

// The link speaks the wire format: frames, answer buffer, receive machine
// and line timing are the wire library's.
using namespace ::tvx::hart::wire;

// Where the link's messages go. MessageBox texts are for the user ("创建" +
// port name + "失败"); Debug texts ("end timeout", "<CE-5>") and Frame lines
// (FormatHartFrame) are for the debug output. Called on the thread that runs
// the open or the transaction.
enum class LinkMessageKind { MessageBox, Debug, Frame };
using LinkMessageSink = std::function<void(LinkMessageKind kind, const std::string& text)>;

// How one attempt of a transaction ended.
enum class AttemptResult {
    Answered,       // a valid answer without a communication error
    CommError,      // a valid answer with bit 7 of the response code set
    NoFirstChar,    // nothing arrived within the first-character wait
    WriteFailed,    // the write failed at once
    AnswerTimeout,  // characters came but no valid answer within the answer wait
    CarrierHeld,    // the line never became quiet (carrier did not drop)
    NoPort,         // no port object or no open port
};
const char* AttemptResultName(AttemptResult result);

struct TransactionOutcome {
    bool ok = false;
    int attemptsUsed = 0;
    std::array<AttemptResult, HartTiming::kAttempts> attempts{};
    // How long each attempt waited past its answer wait for an answer still
    // coming in (zero when none was).
    std::array<Duration, HartTiming::kAttempts> waitedOn{};
    AttemptResult last() const { return attemptsUsed > 0 ? attempts[attemptsUsed - 1] : AttemptResult::NoPort; }
};

// The port object.
struct CommPort {
    std::unique_ptr<serial::Port> handle;  // null until opened
    std::atomic<int> running{0};           // 1 while the receive thread is meant to run
    std::thread readerThread;
    std::atomic<bool> readerAlive{false};  // cleared by the receive thread when it ends
};

class HartLink {
public:
    explicit HartLink(HartTiming timing = HartTiming::FromEnvironment());
    ~HartLink();  // closes the port
    HartLink(const HartLink&) = delete;
    HartLink& operator=(const HartLink&) = delete;

    // ---- Port ----
    // Makes a closed port object: 1, or −1 when it cannot be made.
    int CreateCommPort();
    // Polling address 0, request length 0, host preamble count 5.
    void ResetLinkState();
    // Opens `name` ("COM3", "\\.\COM12" or a device path) and starts the
    // receive thread: 1, else 0. A port that cannot be opened reports
    // "创建" + name + "失败" (MessageBox) and sets the open-port marker to −1.
    // A running port is closed first (its receive thread ends).
    int OpenCommPort(std::string_view name);
    // Applies the line settings to the open port: nonzero when accepted.
    int ConfigureCommPort();
    // 0 when there is no port object, else 1 (the receive thread has ended
    // and the object and both events are gone).
    int CloseCommPort();
    // Reads at most `max` of the bytes queued now (0 when none). Used by the
    // receive thread only.
    int ReadPortBytes(std::uint8_t* buffer, int max);

    // The open-port marker: a handle (file descriptor) of the open port, −1 when none.
    int OpenPortMarker() const { return openPortMarker_; }
    void ClearOpenPortMarker() { openPortMarker_ = -1; }
    bool HasPortObject() const { return port_ != nullptr; }
    bool ReceiveThreadRunning() const { return port_ && port_->readerAlive.load(); }
    // "ReceiveEvent" or "ReadEvent" exists (between a successful open and the close).
    bool HasEvent(std::string_view name) const;

    // ---- Link state ----
    void SetPollingAddress(std::uint8_t address) { pollingAddress_ = address; }
    std::uint8_t PollingAddress() const { return pollingAddress_; }
    void SetLongAddress(const LongAddress& address) { longAddress_ = address; }
    const LongAddress& GetLongAddress() const { return longAddress_; }
    void SetLongFrame(bool longFrame) { longFrame_ = longFrame; }
    bool LongFrame() const { return longFrame_; }
    void SetCommand(std::uint8_t command) { command_ = command; }
    std::uint8_t Command() const { return command_; }
    // Request data of the next transaction only: at most 38 bytes are taken;
    // returns the count taken, which becomes the request length.
    std::uint32_t SetRequest(std::uint32_t length, const std::uint8_t* data);
    std::uint32_t RequestLength() const { return requestLength_; }
    int HostPreambleCount() const { return hostPreambleCount_; }
    void SetHostPreambleCount(int count) { hostPreambleCount_ = count; }
    // The quiet gap the next send waits for, in unscaled milliseconds (380, 310 or 75).
    int QuietGapMs() const { return quietGapMs_; }
    // Each send waits its whole quiet gap from the moment it is asked for: a
    // caller's pause between two transactions is its own time, not the
    // line's. The exception is the caller's own work that stands between two
    // of its transactions and is no pause (the main program loading and
    // starting a plug-in after a search): called before that work, the time
    // from the end of the last transaction until the next send counts toward
    // the next send's gap, when the link can vouch that the line stayed quiet
    // meanwhile (the carrier's change count unchanged and off, no character
    // received). Used up by the next send; forgotten when the port closes.
    void CountIdleTowardQuietGap() { idleCounts_ = true; }
    // How much of the last send's quiet gap had already passed when its wait
    // began: the time counted by CountIdleTowardQuietGap, else zero.
    Duration LastQuietCredit() const { return lastQuietCredit_; }

    // ---- Transaction ----
    // Up to three attempts for the current command and request: 1 when a
    // valid answer without a communication error arrived, else 0. The
    // request length is 0 afterwards in every case.
    int RunTransaction();
    int TransactWithRetries();
    // Builds the request frame into `buffer` (52 bytes); returns its length.
    int BuildHartFrame(std::uint8_t* buffer) const;
    // Quiet-line wait, send with RTS, then the first-character wait:
    // 1 when a character arrived, 0 when nothing did, the write failed or
    // the line never became quiet.
    int SendHartFrame(const std::uint8_t* frame, int length);
    // 1 when bit 7 of the answer's response code is 0.
    int CommErrorFree() const;

    // Sets long frame (command ≠ 0), command and request, runs the
    // transaction and returns how each attempt ended.
    TransactionOutcome Transact(std::uint8_t command, std::span<const std::uint8_t> request = {});
    const TransactionOutcome& LastOutcome() const { return lastOutcome_; }

    // Copies of the answer buffer and of the data bytes alone (from index 0).
    HartResponseBuffer Response() const;
    std::array<std::uint8_t, kResponseBufferSize> ResponseData() const;

    // What came in while RTS was held: dropped on a serial line (the modem
    // hears its own request), kept on a pseudo-terminal, which has no echo
    // and whose software slave may answer within the hold. Drop applies the
    // serial line's rule to any port (tests of that rule on a simulator).
    enum class HoldInput { ByPort, Drop };
    void SetHoldInput(HoldInput rule) { holdInput_ = rule; }

    // ---- Waits ----
    // Called while a transaction waits (the quiet line, the first character,
    // the pause, the answer; the RTS hold while more than kHookMarginMs (scaled)
    // of it remain), at the start of each wait and every kHookSliceMs of it, and
    // once when the transaction ends. The main program serves its windows
    // from it (only on the user-interface thread). Set it before any
    // transaction runs; null: plain waits.
    using WaitHook = std::function<void()>;
    static constexpr int kHookSliceMs = 15;
    static constexpr int kHookMarginMs = 25;
    void SetWaitHook(WaitHook hook) { waitHook_ = std::move(hook); }
    // Waits begun so far (each step of the quiet-line wait counts).
    std::uint64_t WaitsBegun() const { return waitsBegun_.load(); }

    // ---- Seams ----
    // Carrier detection for this and every later port (null: the port's modem lines).
    void SetCarrierSource(std::shared_ptr<serial::CarrierSource> source);
    void SetMessageSink(LinkMessageSink sink);
    const HartTiming& Timing() const { return timing_; }

private:
    void CommReaderThread(CommPort* port);
    void DestroyPortObject();
    void Message(LinkMessageKind kind, const std::string& text) const;
    // Listening starts: the machine restarted for the current request.
    void StartListening();
    // The waits, with the hook.
    void SleepUntil(std::chrono::steady_clock::time_point until, bool holdingRts = false);
    bool WaitEvent(AutoResetEvent& event, Duration timeout);
    AttemptResult SendAttempt(const HartFrame& frame);
    // The answer wait after the pause: true when a frame came in. `waitedOn`:
    // how long it went on past the answer wait.
    bool WaitForAnswer(Duration& waitedOn);
    // An answer is still arriving: bytes are queued or in the receive
    // thread's hands, a character came within the last two character times,
    // or the receive machine is inside a frame (past its delimiter, or with
    // the two preambles that begin one) whose last byte came no longer ago
    // than the timing's delivery allowance.
    bool AnswerStillComing();
    // At the end of a transaction: the line as the link sees it now, for the
    // next send's quiet gap.
    void MarkQuiet();
    // Where the next send's quiet gap counts from: the mark, when nothing
    // was heard of the line since, else `now`. The mark is used up.
    std::chrono::steady_clock::time_point QuietSince(serial::Port& port, std::chrono::steady_clock::time_point now);

    HartTiming timing_;
    LinkMessageSink sink_;
    WaitHook waitHook_;
    HoldInput holdInput_ = HoldInput::ByPort;
    std::atomic<std::uint64_t> waitsBegun_{0};
    std::shared_ptr<serial::CarrierSource> carrierSource_;

    std::unique_ptr<CommPort> port_;
    int openPortMarker_ = -1;
    std::unique_ptr<AutoResetEvent> receiveEvent_;
    std::unique_ptr<AutoResetEvent> readEvent_;

    std::uint8_t pollingAddress_ = 0;
    LongAddress longAddress_{};
    bool longFrame_ = false;
    std::uint8_t command_ = 0;
    std::uint32_t requestLength_ = 0;
    std::array<std::uint8_t, kResponseBufferSize> requestData_{};
    int hostPreambleCount_ = 5;
    int quietGapMs_ = HartTiming::kQuietGapStartMs;
    // The line seen quiet at the end of the last transaction: when, the
    // carrier's change count then and the characters received until then.
    struct QuietMark {
        bool valid = false;
        std::chrono::steady_clock::time_point at{};
        std::uint64_t carrierChanges = 0;
        std::uint64_t characters = 0;
    };
    QuietMark quietMark_;
    bool idleCounts_ = false;
    Duration lastQuietCredit_{};
    // Every wake-up of the receive thread for input and every byte it read.
    std::atomic<std::uint64_t> charactersSeen_{0};
    // The receive thread has read bytes it has not fed or dropped yet.
    std::atomic<bool> readerHolding_{false};
    // When the receive thread last read a byte (steady clock ticks).
    std::atomic<std::chrono::steady_clock::rep> lastByteAt_{0};
    TransactionOutcome lastOutcome_{};
    AttemptResult lastSendResult_ = AttemptResult::Answered;

    // The receive machine and the answer buffers are shared with the receive
    // thread; the mutex keeps a byte from being fed while the sender restarts
    // the machine or the caller copies the answer.
    mutable std::mutex machineMutex_;
    ReceiveMachine machine_;
    std::atomic<bool> receiveEnabled_{false};
    std::atomic<bool> frameDone_{false};
    // Advanced each time listening starts; bytes read before that are not fed.
    std::atomic<std::uint32_t> listenGeneration_{0};
};

}  // namespace tvx::link
