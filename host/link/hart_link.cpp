#include "hart_link.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace tvx::link {

namespace {
using Clock = std::chrono::steady_clock;
constexpr const char* kReceiveEventName = "ReceiveEvent";
constexpr const char* kReadEventName = "ReadEvent";
// The receive thread reads at most this many bytes at a time.
constexpr int kReadChunk = 50;
// The receive thread's name, as debuggers and /proc show it.
constexpr const char* kReaderThreadName = "hart-rx";
}  // namespace

const char* AttemptResultName(AttemptResult result) {
    switch (result) {
    case AttemptResult::Answered: return "answered";
    case AttemptResult::CommError: return "communication error reported";
    case AttemptResult::NoFirstChar: return "no character after the send";
    case AttemptResult::WriteFailed: return "write failed";
    case AttemptResult::AnswerTimeout: return "no valid answer in time";
    case AttemptResult::CarrierHeld: return "line never quiet";
    case AttemptResult::NoPort: return "no port";
    }
    return "?";
}

HartLink::HartLink(HartTiming timing) : timing_(timing) {}

HartLink::~HartLink() { CloseCommPort(); }

void HartLink::Message(LinkMessageKind kind, const std::string& text) const {
    if (sink_) sink_(kind, text);
}

void HartLink::SetMessageSink(LinkMessageSink sink) { sink_ = std::move(sink); }

void HartLink::SetCarrierSource(std::shared_ptr<serial::CarrierSource> source) {
    carrierSource_ = std::move(source);
    if (port_ && port_->handle) port_->handle->setCarrierSource(carrierSource_);
}

bool HartLink::HasEvent(std::string_view name) const {
    if (name == kReceiveEventName) return receiveEvent_ != nullptr;
    if (name == kReadEventName) return readEvent_ != nullptr;
    return false;
}

// ---- Port ----

int HartLink::CreateCommPort() {
    if (port_) DestroyPortObject();
    port_.reset(new (std::nothrow) CommPort);
    return port_ ? 1 : -1;
}

void HartLink::ResetLinkState() {
    pollingAddress_ = 0;
    requestLength_ = 0;
    hostPreambleCount_ = 5;
}

int HartLink::OpenCommPort(std::string_view name) {
    serial::OpenResult opened = serial::OpenSerialPort(name);
    if (!opened.port) {
        Message(LinkMessageKind::Debug, std::string(name) + " (" + opened.devicePath + "): " +
                                            serial::OpenStatusText(opened.status) + ", " +
                                            std::strerror(opened.error));
        Message(LinkMessageKind::MessageBox, "创建" + std::string(name) + "失败");
        openPortMarker_ = -1;
        return 0;
    }
    if (port_ && port_->running.load()) {
        CloseCommPort();
        if (CreateCommPort() != 1) return 0;
    }
    if (!port_ && CreateCommPort() != 1) return 0;

    port_->handle = std::move(opened.port);
    serial::Port& port = *port_->handle;
    port.setCarrierSource(carrierSource_);
    openPortMarker_ = port.nativeHandle();
    port.purgeInput();
    port.purgeOutput();

    auto undo = [this] {
        port_->running = 0;
        receiveEvent_.reset();
        readEvent_.reset();
        port_->handle.reset();
        openPortMarker_ = -1;
        return 0;
    };
    if (!ConfigureCommPort()) return undo();

    receiveEnabled_ = false;
    frameDone_ = false;
    quietMark_ = QuietMark{};
    port_->running = 1;
    receiveEvent_.reset(new (std::nothrow) AutoResetEvent(kReceiveEventName));
    readEvent_.reset(new (std::nothrow) AutoResetEvent(kReadEventName));
    if (!receiveEvent_ || !readEvent_) return undo();

    port_->readerAlive = true;
    try {
        port_->readerThread = std::thread(&HartLink::CommReaderThread, this, port_.get());
    } catch (const std::system_error&) {
        port_->readerAlive = false;
        return undo();
    }
    port.setDtr(true);
    port.setDtr(true);
    // From now on only the sender raises RTS.
    port.setRts(false);
    return 1;
}

int HartLink::ConfigureCommPort() {
    if (!port_ || !port_->handle) return 0;
    return port_->handle->configure() ? 1 : 0;
}

void HartLink::DestroyPortObject() {
    if (!port_) return;
    port_->running = 0;
    if (port_->handle) {
        port_->handle->interrupt();
        port_->handle->setDtr(false);
        port_->handle->purgeInput();
        port_->handle->purgeOutput();
    }
    if (port_->readerThread.joinable()) port_->readerThread.join();
    receiveEvent_.reset();
    readEvent_.reset();
    port_.reset();
    openPortMarker_ = -1;
    receiveEnabled_ = false;
    quietMark_ = QuietMark{};
    idleCounts_ = false;
}

int HartLink::CloseCommPort() {
    if (!port_) return 0;
    DestroyPortObject();
    return 1;
}

int HartLink::ReadPortBytes(std::uint8_t* buffer, int max) {
    if (!port_ || !port_->handle || max <= 0) return 0;
    serial::Port& port = *port_->handle;
    const std::size_t queued = port.queuedInput();
    const std::size_t n = std::min(queued, static_cast<std::size_t>(max));
    if (n == 0) return 0;
    return static_cast<int>(port.read({buffer, n}));
}

void HartLink::CommReaderThread(CommPort* port) {
    ::pthread_setname_np(::pthread_self(), kReaderThreadName);
    std::uint8_t chunk[kReadChunk];
    while (port->running.load()) {
        const serial::WaitResult wait = port->handle->waitReadable(std::chrono::milliseconds(-1));
        if (!port->running.load()) break;
        if (wait != serial::WaitResult::Readable) {
            // Interrupted, or a device that went away: the port keeps waiting
            // for the close alone.
            continue;
        }
        charactersSeen_.fetch_add(1);
        readEvent_->set();
        for (;;) {
            const std::uint32_t generation = listenGeneration_.load();
            // From the read until they are fed or dropped the bytes are in
            // this thread's hands: a sender whose wait ends meanwhile knows
            // the answer is still coming in.
            readerHolding_ = true;
            const int n = ReadPortBytes(chunk, kReadChunk);
            if (n <= 0) {
                readerHolding_ = false;
                break;
            }
            charactersSeen_.fetch_add(static_cast<std::uint64_t>(n));
            lastByteAt_ = Clock::now().time_since_epoch().count();
            bool done = !receiveEnabled_.load() || frameDone_.load();
            if (!done) {
                std::lock_guard lock(machineMutex_);
                done = !receiveEnabled_.load() || generation != listenGeneration_.load();
                for (int i = 0; i < n && !done; ++i) {
                    if (machine_.feed(chunk[i]) == FeedResult::FrameDone) {
                        frameDone_ = true;
                        receiveEnabled_ = false;
                        receiveEvent_->set();
                        done = true;
                    }
                }
            }
            readerHolding_ = false;
            if (done) break;
        }
    }
    port->readerAlive = false;
}

// ---- Transaction ----

std::uint32_t HartLink::SetRequest(std::uint32_t length, const std::uint8_t* data) {
    const std::uint32_t n = data ? std::min<std::uint32_t>(length, kMaxRequestData) : 0;
    if (n > 0) std::memcpy(requestData_.data(), data, n);
    requestLength_ = n;
    return n;
}

int HartLink::BuildHartFrame(std::uint8_t* buffer) const {
    FrameRequest request;
    request.longFrame = longFrame_;
    request.pollingAddress = pollingAddress_;
    request.longAddress = longAddress_;
    request.command = command_;
    request.data = {requestData_.data(), std::min<std::size_t>(requestLength_ & 0xFFu, kMaxRequestData)};
    HartFrame frame;
    const std::size_t n = tvx::link::BuildHartFrame(request, frame);
    std::memcpy(buffer, frame.bytes.data(), n);
    return static_cast<int>(n);
}

int HartLink::CommErrorFree() const {
    std::lock_guard lock(machineMutex_);
    return machine_.response().commError() ? 0 : 1;
}

HartResponseBuffer HartLink::Response() const {
    std::lock_guard lock(machineMutex_);
    return machine_.response();
}

std::array<std::uint8_t, kResponseBufferSize> HartLink::ResponseData() const {
    std::lock_guard lock(machineMutex_);
    return machine_.responseData();
}

int HartLink::SendHartFrame(const std::uint8_t* frame, int length) {
    if (!port_ || !port_->handle || !port_->running.load() || length <= 0) {
        lastSendResult_ = AttemptResult::NoPort;
        return 0;
    }
    serial::Port& port = *port_->handle;
    const auto bytes = std::span<const std::uint8_t>(frame, static_cast<std::size_t>(length));
    if (sink_) Message(LinkMessageKind::Frame, FormatHartFrame(FrameDirection::ToInstrument, bytes));

    // 1. Wait for a quiet line; carrier restarts the gap. A carrier that never
    //    drops ends the wait after the limit and fails the attempt. The gap
    //    counts from now (a caller's pause does not shorten it), or from the
    //    end of the transaction before where the caller said that what it did
    //    since is no pause and the line stayed quiet. A character heard
    //    restarts the gap as well: the line carries an answer (a late one of
    //    an earlier attempt) even where no carrier can be seen, as on a
    //    pseudo-terminal.
    const auto waitBegin = Clock::now();
    auto quietSince = QuietSince(port, waitBegin);
    lastQuietCredit_ = waitBegin - quietSince;
    std::uint64_t heard = charactersSeen_.load();
    for (;;) {
        const auto now = Clock::now();
        if (port.carrierDetected()) {
            quietSince = now;
            quietGapMs_ = HartTiming::kQuietGapCarrierMs;
        }
        if (const std::uint64_t seen = charactersSeen_.load(); seen != heard || port.queuedInput() > 0) {
            heard = seen;
            quietSince = now;
        }
        if (now - waitBegin >= timing_.carrierWaitLimit()) {
            lastSendResult_ = AttemptResult::CarrierHeld;
            Message(LinkMessageKind::Debug, "carrier held");
            return 0;
        }
        const auto gap = timing_.quietGap(quietGapMs_);
        const auto quiet = now - quietSince;
        if (quiet >= gap) break;
        SleepUntil(Clock::now() + std::min<Duration>(gap - quiet, timing_.carrierPoll()));
    }

    // 2. Nothing of an earlier write goes out; RTS up; nothing is taken in.
    //    A pseudo-terminal has no echo to drop: what came before the send is
    //    dropped now and listening starts at once, so that a software slave
    //    answering within the RTS hold is heard.
    port.purgeOutput();
    port.setRts(true);
    receiveEnabled_ = false;
    const bool keepDuringHold = holdInput_ == HoldInput::ByPort && port.isPseudoTerminal();
    if (keepDuringHold) {
        port.purgeInput();
        StartListening();
    }

    // 3.-4. Write.
    const auto writeStart = Clock::now();
    const serial::WriteResult written = port.write(bytes);
    if (!written.ok) {
        port.clearError();
        lastSendResult_ = AttemptResult::WriteFailed;
        return 0;
    }
    if (written.error != 0) {
        port.clearError();
        Message(LinkMessageKind::Debug, "<CE-" + std::to_string(static_cast<unsigned>(written.error)) + ">");
    }

    // 5. RTS stays up for the frame's line time and one byte more.
    SleepUntil(writeStart + timing_.rtsHold(written.written), true);

    // 6.-7. What came in during the send is dropped, then listening starts.
    //    (The queue is emptied before the machine is enabled, so that no echo
    //    can reach it.) A late answer of an earlier attempt is forgotten.
    if (!keepDuringHold) {
        port.purgeInput();
        StartListening();
    }
    port.setRts(false);

    // 8. First character. One that came in time but that the reader has not
    //    yet taken (this process ran late) is there all the same.
    if (WaitEvent(*readEvent_, timing_.firstCharWait()) || port.queuedInput() > 0) return 1;
    lastSendResult_ = AttemptResult::NoFirstChar;
    return 0;
}

void HartLink::MarkQuiet() {
    quietMark_ = QuietMark{};
    if (!port_ || !port_->handle || !port_->running.load()) return;
    serial::Port& port = *port_->handle;
    // The count first: a carrier that rises after it changes it.
    const std::optional<std::uint64_t> changes = port.carrierChanges();
    const std::uint64_t characters = charactersSeen_.load();
    if (!changes || port.carrierDetected() || port.queuedInput() > 0) return;
    quietMark_ = QuietMark{true, Clock::now(), *changes, characters};
}

Clock::time_point HartLink::QuietSince(serial::Port& port, Clock::time_point now) {
    const QuietMark mark = std::exchange(quietMark_, QuietMark{});
    const bool idleCounts = std::exchange(idleCounts_, false);
    if (!idleCounts || !mark.valid || mark.at > now) return now;
    const std::optional<std::uint64_t> changes = port.carrierChanges();
    if (!changes || *changes != mark.carrierChanges || charactersSeen_.load() != mark.characters ||
        port.carrierDetected() || port.queuedInput() > 0)
        return now;
    return mark.at;
}

void HartLink::SleepUntil(Clock::time_point until, bool holdingRts) {
    waitsBegun_.fetch_add(1);
    if (!waitHook_) {
        std::this_thread::sleep_until(until);
        return;
    }
    // RTS drops on time: nothing is served in the last part of the hold.
    const Duration margin = holdingRts ? timing_.ms(kHookMarginMs) : Duration::zero();
    for (;;) {
        if (until - Clock::now() > margin) waitHook_();
        const auto now = Clock::now();
        if (now >= until) return;
        std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(kHookSliceMs)));
    }
}

bool HartLink::WaitEvent(AutoResetEvent& event, Duration timeout) {
    waitsBegun_.fetch_add(1);
    if (!waitHook_) return event.waitFor(timeout);
    const auto until = Clock::now() + timeout;
    for (;;) {
        waitHook_();
        const auto now = Clock::now();
        if (now >= until) return event.waitFor(Duration::zero());
        if (event.waitFor(std::min<Duration>(until - now, std::chrono::milliseconds(kHookSliceMs)))) return true;
    }
}

void HartLink::StartListening() {
    std::lock_guard lock(machineMutex_);
    machine_.restart(AnswerExpectation{pollingAddress_, longAddress_, command_});
    frameDone_ = false;
    receiveEvent_->reset();
    listenGeneration_.fetch_add(1);
    receiveEnabled_ = true;
}

bool HartLink::AnswerStillComing() {
    if (readerHolding_.load() || port_->handle->queuedInput() > 0) return true;
    const Clock::time_point lastByte{Clock::duration{lastByteAt_.load()}};
    const Duration quiet = Clock::now() - lastByte;
    if (quiet < timing_.lineTime(2)) return true;
    // A frame begun goes on after a stall no longer than a loaded computer
    // holds a byte; one whose bytes stopped long before is cut and over.
    if (quiet >= timing_.deliveryAllowance()) return false;
    std::lock_guard lock(machineMutex_);
    return machine_.state() != ReceiveState::Hunt || machine_.preambleCount() >= 2;
}

bool HartLink::WaitForAnswer(Duration& waitedOn) {
    waitedOn = Duration::zero();
    if (WaitEvent(*receiveEvent_, timing_.answerWait())) return true;
    // The answer wait is over. An answer still arriving now is not cut off
    // (a late or slowly delivered one: its bytes wait for the reader, are in
    // its hands, keep coming, or have begun a frame): the link waits on, a
    // byte time at a time, while that holds, up to the limit of a carrier
    // that never drops. The tail of an answer the machine has already
    // rejected is not waited for once the line has gone quiet.
    const auto ended = Clock::now();
    const auto limit = ended + timing_.carrierWaitLimit();
    const Duration slice = std::max<Duration>(timing_.byteTime(), std::chrono::milliseconds(1));
    bool answered = false;
    bool waited = false;
    while (!answered && AnswerStillComing()) {
        const auto now = Clock::now();
        if (now >= limit) break;
        waited = true;
        answered = WaitEvent(*receiveEvent_, std::min<Duration>(slice, limit - now));
    }
    // A frame completed as the last look found the line quiet.
    if (!answered) answered = receiveEvent_->waitFor(Duration::zero());
    if (waited) waitedOn = Clock::now() - ended;
    return answered;
}

int HartLink::TransactWithRetries() {
    std::uint8_t frame[kFrameBufferSize];
    const int length = BuildHartFrame(frame);
    lastOutcome_ = TransactionOutcome{};
    for (int attempt = 0; attempt < HartTiming::kAttempts; ++attempt) {
        AttemptResult result;
        if (SendHartFrame(frame, length) == 0) {
            quietGapMs_ = HartTiming::kQuietGapStartMs;
            result = lastSendResult_;
        } else {
            SleepUntil(Clock::now() + timing_.pause());
            const bool answered = WaitForAnswer(lastOutcome_.waitedOn[static_cast<std::size_t>(attempt)]);
            if (answered) {
                result = CommErrorFree() ? AttemptResult::Answered : AttemptResult::CommError;
                if (sink_) {
                    std::string line;
                    {
                        std::lock_guard lock(machineMutex_);
                        line = FormatHartFrame(FrameDirection::FromInstrument, machine_.lastFrame());
                    }
                    Message(LinkMessageKind::Frame, line);
                }
            } else {
                Message(LinkMessageKind::Debug, "end timeout");
                quietGapMs_ = HartTiming::kQuietGapAfterTimeoutMs;
                result = AttemptResult::AnswerTimeout;
            }
        }
        lastOutcome_.attempts[static_cast<std::size_t>(attempt)] = result;
        lastOutcome_.attemptsUsed = attempt + 1;
        if (result == AttemptResult::Answered) {
            lastOutcome_.ok = true;
            break;
        }
    }
    receiveEnabled_ = false;
    MarkQuiet();
    if (waitHook_) waitHook_();   // what queued up during the last wait is served too
    return lastOutcome_.ok ? 1 : 0;
}

int HartLink::RunTransaction() {
    frameDone_ = false;
    int result = 0;
    if (!port_ || !port_->handle || !port_->running.load()) {
        lastOutcome_ = TransactionOutcome{};
        lastOutcome_.attemptsUsed = 0;
    } else {
        result = TransactWithRetries();
    }
    requestLength_ = 0;
    return result;
}

TransactionOutcome HartLink::Transact(std::uint8_t command, std::span<const std::uint8_t> request) {
    SetLongFrame(command != 0);
    SetCommand(command);
    SetRequest(static_cast<std::uint32_t>(request.size()), request.data());
    RunTransaction();
    return lastOutcome_;
}

}  // namespace tvx::link
