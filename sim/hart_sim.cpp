/*
 * Plays an instrument on a pseudo-terminal for a master program to talk to. One thread polls the
 * master side, feeds the bytes to a frame parser and passes complete frames to handleFrame, which
 * logs the request, picks its fault, asks the device model for a reply and sends the answer, at
 * once or paced byte by byte. The model, log, fault plan and flags are shared with the callers'
 * threads under one mutex, and one condition variable tells of new requests, idleness and
 * stopping. The thread runs from start until stop, which joins it before closing the descriptors
 * it uses.
 */
#include "hart_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "tvx/hart/wire/hart_frame.h"
#include "tvx/hart/wire/hart_timing.h"

namespace tvx::sim {

namespace hart_wire = ::tvx::hart::wire;

namespace {
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kCommErrorCode = 0x88;  // bit 7 and "checksum error"
// The byte count also covers the response code and the device status, so the data gets two bytes
// less.
constexpr std::size_t kMaxAnswerData = hart_wire::kMaxAnswerByteCount - 2;
constexpr std::size_t kOverlongCount = hart_wire::kMaxAnswerByteCount + 1;
constexpr std::uint8_t kBroadcastAddress[5] = {0, 0, 0, 0, 0};
// While nobody has the terminal open the master side reports a hang-up; look
// again this often.
constexpr int kHangUpRetryMs = 20;
// A full terminal queue is looked at again after this long.
constexpr int kWriteRetryMs = 10;

// The flags are read first so that adding O_NONBLOCK keeps the others. Close-on-exec keeps a child
// process from holding the terminal open. False if one of the calls fails.
bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// Parses master frames from a byte stream: preambles, 0x02/0x82, address,
// command, count, data, checksum. Frames with a bad checksum are skipped,
// and so is a frame whose bytes stop for longer than the inter-character
// time: the byte after such a gap is looked at as the start of a new one.
class MasterFrameParser {
public:
    enum class Step { More, Frame };

    // Inside a frame (its preambles included): the line's silence ends it.
    bool inFrame() const { return state_ != State::Hunt || preambles_ > 0; }
    // The silence came: what was received of a frame is dropped.
    void reset() {
        state_ = State::Hunt;
        preambles_ = 0;
    }

    // Returns Frame only on the byte that completes a frame with a good checksum. frame() then
    // holds the delimiter to the checksum, without the preambles, until the next delimiter
    // overwrites it.
    Step feed(std::uint8_t b, Clock::time_point now) {
        switch (state_) {
        case State::Hunt:
            if (b == 0xFF) {
                // Only the first preamble sets the start, from which handleFrame works out when
                // the request would have ended on a real line.
                if (preambles_++ == 0) start_ = now;
                return Step::More;
            }
            // A delimiter counts only after two or more preambles: FF FF 02 opens a frame, while
            // FF 02 is dropped and the count starts again.
            if (preambles_ < 2 || (b != hart_wire::kMasterShortDelimiter && b != hart_wire::kMasterLongDelimiter)) {
                preambles_ = 0;
                return Step::More;
            }
            frame_.assign(1, b);
            leadingPreambles_ = preambles_;
            // Bit 7 of the delimiter marks the 5-byte address, so 7 bytes are still to come, or 3
            // with the short one. The last of them is the count.
            need_ = (b & 0x80) ? 5 + 2 : 1 + 2;  // address, command, count
            state_ = State::Header;
            return Step::More;
        case State::Header:
            frame_.push_back(b);
            if (--need_ == 0) {
                // This byte is the count. The extra one for the checksum keeps need_ at 1 or more,
                // so a request without data still waits for its checksum and the countdown in Body
                // cannot wrap below zero.
                need_ = static_cast<std::size_t>(b) + 1;  // data and checksum
                state_ = State::Body;
            }
            return Step::More;
        case State::Body:
            frame_.push_back(b);
            if (--need_ > 0) return Step::More;
            // Back to hunting before the checksum is tested, so that a bad frame leaves the parser
            // ready for the next one too.
            state_ = State::Hunt;
            preambles_ = 0;
            if (hart_wire::HartChecksum({frame_.data(), frame_.size() - 1}) != frame_.back()) return Step::More;
            return Step::Frame;
        }
        return Step::More;
    }

    const Bytes& frame() const { return frame_; }
    Clock::time_point start() const { return start_; }
    int leadingPreambles() const { return leadingPreambles_; }

private:
    enum class State { Hunt, Header, Body };
    State state_ = State::Hunt;
    int preambles_ = 0;
    int leadingPreambles_ = 0;
    std::size_t need_ = 0;
    Bytes frame_;
    Clock::time_point start_{};
};

// The measure also steers ParseFault: null refuses a number, "SHARE" allows 0 to 1, and other text
// means milliseconds from 0 to 60000.
struct NamedFault {
    const char* name;
    Fault fault;
    const char* measure;   // the form of the number after the colon, or null
};
// The names ParseFault accepts and FaultNamesHelp lists. AnswerDuringSend and HoldCarrier have no
// entry, so they can be set only in code, through setFaultPlan.
constexpr NamedFault kNamedFaults[] = {
    {"silence", Fault::Silence, nullptr},
    {"one-preamble", Fault::OnePreamble, nullptr},
    {"bad-checksum", Fault::BadChecksum, nullptr},
    {"wrong-address", Fault::WrongAddress, nullptr},
    {"wrong-command", Fault::WrongCommand, nullptr},
    {"byte-count-over-27", Fault::ByteCountOver27, nullptr},
    {"comm-error", Fault::CommError, nullptr},
    {"echo", Fault::EchoRequest, nullptr},
    {"noise", Fault::Noise, "SHARE"},
    {"lost", Fault::LostBytes, "SHARE"},
    {"late", Fault::LateAnswer, "MS"},
    {"split", Fault::SplitAnswer, "MS"},
};

}  // namespace

// The parser keeps the preambles as a number only, so they are put back in front of the frame
// here.
std::vector<std::uint8_t> RequestRecord::onWire() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(preambles), 0xFF);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Silence: return "silence";
    case Fault::OnePreamble: return "one preamble";
    case Fault::BadChecksum: return "bad checksum";
    case Fault::WrongAddress: return "wrong address";
    case Fault::WrongCommand: return "wrong command";
    case Fault::ByteCountOver27: return "byte count over 27";
    case Fault::CommError: return "communication error";
    case Fault::EchoRequest: return "echo of the request";
    case Fault::AnswerDuringSend: return "answer during the send";
    case Fault::HoldCarrier: return "carrier held";
    case Fault::Noise: return "noise";
    case Fault::LostBytes: return "lost bytes";
    case Fault::LateAnswer: return "late answer";
    case Fault::SplitAnswer: return "split answer";
    }
    return "?";
}

// Takes "name" or "name:number". "noise:0.25" returns Noise and sets the share to 0.25, "noise"
// alone leaves the measures as they are, and "echo:3" is refused. On failure the measures are
// untouched and the reason goes to error, if one was given.
std::optional<Fault> ParseFault(std::string_view text, LineFaults& measures, std::string* error) {
    const std::size_t colon = text.find(':');
    // Without a colon this is npos, and substr then gives the whole text as the name.
    const std::string_view name = text.substr(0, colon);
    const NamedFault* named = nullptr;
    for (const NamedFault& f : kNamedFaults)
        if (name == f.name) named = &f;
    auto fail = [&](const std::string& why) -> std::optional<Fault> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!named) return fail("no fault \"" + std::string(name) + "\"");
    if (colon == std::string_view::npos) return named->fault;
    if (!named->measure) return fail("the fault \"" + std::string(name) + "\" takes no number");
    const std::string number(text.substr(colon + 1));
    char* end = nullptr;
    // strtod sets errno when a number is out of range but never clears it, so an old value would
    // look like a failure.
    errno = 0;
    const double value = std::strtod(number.c_str(), &end);
    const bool share = std::string_view(named->measure) == "SHARE";
    // Both comparisons are false for NaN, so it does not fit either range.
    const bool fits = share ? value >= 0.0 && value <= 1.0 : value >= 0.0 && value <= 60000.0;
    // The test on end refuses trailing text such as "5ms". An empty number needs its own test,
    // because there end already points at the terminator.
    if (number.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || !fits)
        return fail("\"" + std::string(text) + "\": " +
                    (share ? "the share is a number from 0 to 1" : "the milliseconds are a number from 0 to 60000"));
    switch (named->fault) {
    case Fault::Noise:
    case Fault::LostBytes: measures.share = value; break;
    case Fault::LateAnswer: measures.lateMs = value; break;
    case Fault::SplitAnswer: measures.gapMs = value; break;
    default: break;
    }
    return named->fault;
}

std::string FaultNamesHelp() {
    std::string out;
    for (const NamedFault& f : kNamedFaults) {
        std::string line = f.name;
        if (f.measure) line += std::string("[:") + f.measure + "]";
        out += line + "\n";
    }
    return out;
}

// The carrier as the master sees it, on while an answer is being sent or while it is held. It is
// handed out as a shared pointer, so it may outlive the simulator, and it is read without a lock,
// hence the atomics.
class Simulator::Carrier final : public serial::CarrierSource {
public:
    bool carrierDetected() override { return sending.load() || held.load(); }
    std::optional<std::uint64_t> carrierChanges() override { return changes.load(); }
    void setSending(bool on) { set(sending, on); }
    void setHeld(bool on) { set(held, on); }
    std::atomic<bool> sending{false};
    std::atomic<bool> held{false};

private:
    // Each change of the carrier as the master sees it counts once; the
    // count goes up before the change can be seen, so that a master that
    // saw the carrier off and then the same count knows it stayed off.
    void set(std::atomic<bool>& line, bool on) {
        // Setters run one at a time, so that the comparison, the count and the store of one cannot
        // mix with those of another.
        std::lock_guard lock(mutex_);
        if (line.load() == on) return;
        const bool before = carrierDetected();
        // The new value joined with the other line. While the carrier is held, switching sending
        // off leaves it on before and after, so nothing is counted.
        const bool after = on || (&line == &sending ? held.load() : sending.load());
        if (before != after) changes.fetch_add(1);
        line = on;
    }
    std::mutex mutex_;
    std::atomic<std::uint64_t> changes{0};
};

Simulator::Simulator(DeviceModel model, SimOptions options)
    : model_(std::move(model)), options_(std::move(options)), carrier_(std::make_shared<Carrier>()) {
    // A time scale of zero or less in the options means the one the wire library gives.
    scale_ = options_.timeScale > 0.0 ? options_.timeScale : hart_wire::TimeScale();
    lineFaults_ = options_.lineFaults;
    // The same seed and the same requests give the same damage again.
    random_.seed(lineFaults_.seed);
}

// The thread uses this object's members, and destroying a std::thread that is still joinable ends
// the program.
Simulator::~Simulator() { stop(); }

// Returns null, with the reason in error if one was given, for an unknown model or a failed start.
std::unique_ptr<Simulator> Simulator::StartModel(std::string_view model, std::uint8_t pollingAddress,
                                                 std::string* error, SimOptions options) {
    std::optional<DeviceModel> made = ModelRegistry::Builtin().make(model);
    if (!made) {
        if (error) *error = "unknown model: " + std::string(model);
        return nullptr;
    }
    // Set before the thread exists, so no lock is needed and the first request already meets this
    // address.
    made->state.pollingAddress = pollingAddress;
    auto sim = std::make_unique<Simulator>(std::move(*made), std::move(options));
    if (!sim->start(error)) return nullptr;
    return sim;
}

// With a scale of 0.1, 50 ms become 5 ms.
std::chrono::steady_clock::duration Simulator::scaled(double ms) const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms * scale_));
}

bool Simulator::start(std::string* error) {
    // Starting again while the thread is there changes nothing and counts as success.
    if (thread_.joinable()) return true;
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        if (error) *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    termios t{};
    // Raw mode matters for a binary protocol: the terminal would otherwise echo input, hold it
    // back for whole lines and translate bytes such as 0x0D.
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    if (!SetNonBlocking(master_) || ::fcntl(slave_, F_SETFD, FD_CLOEXEC) != 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = std::string("pseudo-terminal set-up: ") + std::strerror(errno);
        // Closes what was opened so far; the thread has not been started yet, so there is nothing
        // to join.
        stop();
        return false;
    }
    portPath_ = name;
    // Cleared before the thread starts, which would otherwise see the flag of an earlier stop and
    // return at once.
    stopping_ = false;
    thread_ = std::thread(&Simulator::run, this);
    return true;
}

// The flag is set first, then both kinds of wait are woken: the notification ends waits on the
// condition variable, the byte in the pipe ends a poll. The descriptors are closed only after the
// join, because the thread uses them to the end.
void Simulator::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (wake_[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &b, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    carrier_->setSending(false);
}

void Simulator::registerHandler(std::uint8_t command, CommandEntry entry) {
    // handleFrame holds the same mutex while the model answers, so a handler is exchanged between
    // requests and not during one.
    std::lock_guard lock(mutex_);
    model_.setCommand(command, std::move(entry));
}

void Simulator::registerHandler(std::uint8_t command, CommandHandler handler, std::size_t minRequestBytes, bool writes) {
    registerHandler(command, CommandEntry{std::move(handler), minRequestBytes, writes});
}

// Returns a copy taken under the lock, so the caller can read it while the thread goes on.
InstrumentState Simulator::state() const {
    std::lock_guard lock(mutex_);
    return model_.state;
}

// The change runs with the mutex held, so it must not call other methods of this class that lock
// it.
void Simulator::updateState(const std::function<void(InstrumentState&)>& change) {
    std::lock_guard lock(mutex_);
    change(model_.state);
}

void Simulator::refuse(std::uint8_t command, std::uint8_t responseCode, int occurrence, RefusalPlan::Repeat repeat) {
    std::lock_guard lock(mutex_);
    model_.refusals.refuse(command, responseCode, occurrence, repeat);
}

void Simulator::clearRefusals() {
    std::lock_guard lock(mutex_);
    model_.refusals.clear();
}

// Each request addressed to us uses up one entry, and once they are gone thereafter applies. With
// {Silence, None} and thereafter BadChecksum, the first request gets no answer, the second a good
// one and the later ones a bad checksum. A new plan replaces what was left of the old one.
void Simulator::setFaultPlan(std::vector<Fault> perRequest, Fault thereafter) {
    std::lock_guard lock(mutex_);
    plan_.assign(perRequest.begin(), perRequest.end());
    thereafter_ = thereafter;
}

void Simulator::setLineFaults(const LineFaults& measures) {
    std::lock_guard lock(mutex_);
    lineFaults_ = measures;
    random_.seed(measures.seed);
}

// The caller holds the mutex, which guards the random generator and the measures. LostBytes drops
// bytes anywhere in the answer, preambles included, and may leave nothing of it.
void Simulator::damage(Bytes& answer, std::size_t frameStart, Fault fault) {
    if (fault != Fault::Noise && fault != Fault::LostBytes) return;
    // The distribution is defined only for 0 to 1, and setLineFaults stores the share unchecked.
    std::bernoulli_distribution hit(std::clamp(lineFaults_.share, 0.0, 1.0));
    if (fault == Fault::LostBytes) {
        Bytes kept;
        for (std::uint8_t b : answer)
            if (!hit(random_)) kept.push_back(b);
        answer = std::move(kept);
        return;
    }
    // Zero is left out, so a byte that is hit always changes.
    std::uniform_int_distribution<int> other(1, 255);
    bool covered = false;      // a byte the check byte covers was replaced
    std::uint8_t change = 0;   // what the replacements did to the check
    for (std::size_t i = 0; i < answer.size(); ++i) {
        if (!hit(random_)) continue;
        const auto delta = static_cast<std::uint8_t>(other(random_));
        answer[i] ^= delta;
        // The checksum starts at the delimiter, so a changed preamble does not count.
        if (i >= frameStart) {
            covered = true;
            // The check is an XOR, so the changes add up by XOR: 0x05 and 0x03 leave 0x06, which
            // shows, while 0x05 twice leaves 0 and needs the extra flip below.
            change ^= delta;
        }
    }
    // Two replaced bytes may cancel in the check byte; the noise made here is
    // always noise the check byte shows, so a changed answer is never a
    // good one.
    if (covered && change == 0) answer.back() ^= 0x01;
}

std::vector<RequestRecord> Simulator::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<RequestRecord> Simulator::requestsToUs() const {
    std::lock_guard lock(mutex_);
    std::vector<RequestRecord> out;
    for (const auto& r : log_) {
        if (r.addressedToUs) out.push_back(r);
    }
    return out;
}

void Simulator::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
    talkedOver_ = 0;
}

std::size_t Simulator::answersTalkedOver() const {
    std::lock_guard lock(mutex_);
    return talkedOver_;
}

// Looks without waiting and reads nothing, so the bytes stay for run to parse.
bool Simulator::inputWaiting() const {
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Call with the mutex held, and do not keep the pointer after releasing it, since the log may grow
// or be cleared. Null when clearRequests emptied the log while an answer was going out.
RequestRecord* Simulator::answering() {
    // The answer going out is the one to the last request addressed to us.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        if (it->addressedToUs) return &*it;
    }
    return nullptr;
}

// Needs the mutex. The total goes up even when the log no longer has the request.
void Simulator::noteTalkedOver(bool over) {
    if (!over) return;
    ++talkedOver_;
    if (RequestRecord* record = answering()) record->answerTalkedOver = true;
}

// Counts the requests to us still in the log, so clearRequests starts the count anew. A request is
// logged before its answer is sent; waitIdle waits for the answer. False when the time runs out.
bool Simulator::waitForRequests(std::size_t count, std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] {
        return std::count_if(log_.begin(), log_.end(), [](const RequestRecord& r) { return r.addressedToUs; }) >=
               static_cast<std::ptrdiff_t>(count);
    });
}

// busy_ is set under the same lock that logs the request, so a call after waitForRequests cannot
// slip in before the answer. With nothing received yet it returns true at once.
bool Simulator::waitIdle(std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return !busy_; });
}

std::shared_ptr<serial::CarrierSource> Simulator::carrierSource() { return carrier_; }

// A hold, from here or from the HoldCarrier fault, lasts until this is called with false.
void Simulator::setCarrierHeld(bool held) { carrier_->setHeld(held); }

bool Simulator::carrierOn() const { return carrier_->carrierDetected(); }

void Simulator::run() {
    // A real instrument answers on the line's time whatever the computer
    // beside it does. Where the system allows it, this thread goes before
    // ordinary work (it sleeps but for the moments it answers), so a loaded
    // machine does not make the answers late; elsewhere it runs as any other.
    sched_param priority{};
    priority.sched_priority = 1;
    (void)::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &priority);
    // The inter-character time as poll's time-out: the kernel tells whether a
    // byte came within it, however late this thread runs.
    const int gapMs = static_cast<int>(
        std::ceil(std::max(options_.interCharacterMs * scale_, SimOptions::kShortestGapMs)));
    MasterFrameParser parser;
    std::uint8_t buffer[256];
    for (;;) {
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Between frames the wait has no limit; inside one, a time-out means that the request
        // broke off.
        const int rc = ::poll(p, 2, parser.inFrame() ? gapMs : -1);
        if (rc < 0 && errno == EINTR) continue;
        {
            std::lock_guard lock(mutex_);
            // stop sets the flag before it writes to the pipe, so a wake-up from there ends here
            // and the byte need not be read.
            if (stopping_) return;
        }
        if (rc < 0) return;
        if (rc == 0) {
            // A request that stopped: the next byte starts a new one.
            parser.reset();
            continue;
        }
        if (p[1].revents & POLLIN) continue;
        if (!(p[0].revents & POLLIN)) {
            if (p[0].revents & (POLLHUP | POLLERR)) {
                // With a hang-up pending, poll on the master side returns at once each time.
                // Waiting on the pipe alone avoids a busy loop and still lets stop cut in.
                pollfd w{wake_[0], POLLIN, 0};
                ::poll(&w, 1, kHangUpRetryMs);
            }
            continue;
        }
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        // All bytes of one read share this time, as nothing tells when each arrived.
        const auto now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            if (parser.feed(buffer[i], now) == MasterFrameParser::Step::Frame) {
                // The last argument says that more bytes stood behind the request in the same
                // read, so the master was already sending again. The frame is a reference into the
                // parser, valid because handleFrame returns before the next byte is fed.
                handleFrame(parser.frame(), parser.start(), parser.leadingPreambles(), i + 1 < n);
            }
        }
    }
}

// Runs on the simulator's thread and returns when the answer is out. The answer is built under the
// mutex but sent outside that block, so callers are not shut out meanwhile. The parser vouches for
// the length, so the fields are read unchecked: the command is at index 2 of a short frame and 6
// of a long one.
void Simulator::handleFrame(const Bytes& frame, Clock::time_point frameStart, int preambles, bool readBehind) {
    const bool longFrame = (frame[0] & 0x80) != 0;
    const std::size_t addressBytes = longFrame ? 5 : 1;
    const std::uint8_t command = frame[1 + addressBytes];
    const std::size_t count = frame[2 + addressBytes];
    const std::span<const std::uint8_t> data(frame.data() + 3 + addressBytes, count);
    const std::span<const std::uint8_t> address(frame.data() + 1, addressBytes);

    Bytes answer;
    Fault fault = Fault::None;
    Bytes requestOnWire;
    Clock::duration late{}, gap{};
    {
        std::lock_guard lock(mutex_);
        const InstrumentState& s = model_.state;
        bool forUs = false;
        if (!longFrame) {
            // Short frames carry command 0 only.
            forUs = command == 0 && (address[0] & 0x0F) == s.pollingAddress;
        } else {
            // The top two bits of the first address byte are not part of the manufacturer, so both
            // sides are cut to six bits: manufacturer 0xC5 becomes 0x05 and matches 0x85 as well
            // as 0x05.
            const std::uint8_t ours[5] = {static_cast<std::uint8_t>(s.identity.manufacturerId & 0x3F), s.identity.deviceType,
                                          s.identity.deviceId[0], s.identity.deviceId[1], s.identity.deviceId[2]};
            const bool match = (address[0] & 0x3F) == ours[0] && std::equal(address.begin() + 1, address.end(), ours + 1);
            // The all-zero address is taken for command 11 alone; other commands sent to it are
            // logged as not ours.
            const bool broadcast = command == 11 && (address[0] & 0x3F) == 0 &&
                                   std::equal(address.begin() + 1, address.end(), kBroadcastAddress + 1);
            forUs = match || broadcast;
        }
        RequestRecord record;
        record.command = command;
        record.data.assign(data.begin(), data.end());
        record.longFrame = longFrame;
        record.addressedToUs = forUs;
        record.frame = frame;
        record.preambles = preambles;
        record.receivedAt = Clock::now();
        if (forUs) {
            // Only requests addressed to us use up the plan, so traffic for other instruments does
            // not shift it.
            if (!plan_.empty()) {
                fault = plan_.front();
                plan_.pop_front();
            } else {
                fault = thereafter_;
            }
            record.fault = fault;
        }
        log_.push_back(std::move(record));
        if (forUs) busy_ = true;
        changed_.notify_all();
        if (!forUs) return;

        // The model runs before the fault is applied, so a write met by Silence or CommError still
        // takes effect although the master gets no proper answer.
        Reply reply = model_.handle(Request{command, data, longFrame});
        if (reply.silent || fault == Fault::Silence) {
            busy_ = false;
            changed_.notify_all();
            return;
        }
        // Answer: preambles, delimiter, address as the master sent it, command,
        // count, response code, status, data, checksum.
        const std::size_t preamblesOut = fault == Fault::OnePreamble ? 1 : std::max<std::size_t>(2, s.responsePreambles);
        // A setting of 0 or 1 response preambles is raised to two; only the OnePreamble fault goes
        // below that.
        answer.assign(preamblesOut, 0xFF);
        const std::size_t start = answer.size();
        answer.push_back(longFrame ? hart_wire::kSlaveLongDelimiter : hart_wire::kSlaveShortDelimiter);
        if (longFrame) {
            answer.insert(answer.end(), address.begin(), address.end());
            if (fault == Fault::WrongAddress) answer.back() ^= 0x01;
        } else {
            // The top two bits go back as the master sent them, with our own polling address
            // below. The wrong address is the next one, and 15 wraps to 0.
            std::uint8_t a = static_cast<std::uint8_t>((address[0] & 0xC0) | s.pollingAddress);
            if (fault == Fault::WrongAddress) a = static_cast<std::uint8_t>((a & 0xF0) | ((s.pollingAddress + 1) & 0x0F));
            answer.push_back(a);
        }
        answer.push_back(fault == Fault::WrongCommand ? static_cast<std::uint8_t>(command + 1) : command);
        std::uint8_t code = reply.responseCode;
        // A status given by the reply goes before the instrument's standing one.
        std::uint8_t deviceStatus = reply.deviceStatus.value_or(s.deviceStatus);
        Bytes body = std::move(reply.data);
        if (body.size() > kMaxAnswerData) body.resize(kMaxAnswerData);
        if (fault == Fault::CommError) {
            code = kCommErrorCode;
            deviceStatus = 0;
            body.clear();
        }
        // Zeros are added until code, status and data together come to kOverlongCount. The count
        // byte is taken from the real size, so the frame is whole except for being too long.
        if (fault == Fault::ByteCountOver27) body.resize(kOverlongCount - 2, 0);
        answer.push_back(static_cast<std::uint8_t>(body.size() + 2));
        answer.push_back(code);
        answer.push_back(deviceStatus);
        answer.insert(answer.end(), body.begin(), body.end());
        // The wrong address, command and count are already in, so their checksum is right and the
        // master has to notice the fault itself. Only BadChecksum and the damage come after it.
        answer.push_back(hart_wire::HartChecksum({answer.data() + start, answer.size() - start}));
        if (fault == Fault::BadChecksum) answer.back() ^= 0xFF;
        damage(answer, start, fault);
        if (fault == Fault::LateAnswer) late = scaled(lineFaults_.lateMs);
        if (fault == Fault::SplitAnswer) gap = scaled(lineFaults_.gapMs);

        if (fault == Fault::EchoRequest) {
            requestOnWire.assign(static_cast<std::size_t>(preambles), 0xFF);
            requestOnWire.insert(requestOnWire.end(), frame.begin(), frame.end());
        }
    }
    // Called without the mutex, so a trace may query the simulator. It shows the answer as it will
    // be sent, damage included.
    if (options_.trace) {
        options_.trace(hart_wire::FormatHartFrame(hart_wire::FrameDirection::ToInstrument, frame));
        options_.trace(hart_wire::FormatHartFrame(hart_wire::FrameDirection::FromInstrument, answer) +
                       (fault != Fault::None ? std::string("  (") + FaultName(fault) + ")" : std::string()));
    }

    const auto now = Clock::now();
    if (fault == Fault::EchoRequest) writeAll(requestOnWire);
    // A split answer: its first half, the gap, then the rest.
    const std::size_t splitAt = gap > Clock::duration::zero() ? answer.size() / 2 : answer.size();
    // Goes out at once, with no turnaround and no carrier, while the request would still be on a
    // real line.
    if (fault == Fault::AnswerDuringSend) {
        writeAll(answer);
    } else if (options_.instant) {
        // Only what the master sent before a part went out counts: once the
        // answer is written, the master may go on at any time.
        bool over = readBehind;
        // waitOrStop is true when stopping, and then nothing of the answer is written.
        const bool waited = !waitOrStop(now + late);
        carrier_->setSending(true);
        if (waited) {
            over = over || inputWaiting();
            writeAll(Bytes(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(splitAt)));
        }
        if (waited && splitAt < answer.size() && !waitOrStop(Clock::now() + gap)) {
            over = over || inputWaiting();
            writeAll(Bytes(answer.begin() + static_cast<std::ptrdiff_t>(splitAt), answer.end()));
        }
        {
            std::lock_guard lock(mutex_);
            noteTalkedOver(over);
        }
        carrier_->setSending(false);
    } else {
        // The request took its line time to arrive; the answer follows after
        // the instrument's turnaround.
        const std::size_t requestBytes = static_cast<std::size_t>(preambles) + frame.size();
        const auto answerStart =
            std::max(now, frameStart + scaled(hart_wire::HartTiming::kByteTimeMs * static_cast<double>(requestBytes)) +
                              scaled(options_.turnaroundMs)) +
            late;
        sendPaced(answer, answerStart, readBehind, splitAt, gap);
    }
    if (fault == Fault::HoldCarrier) carrier_->setHeld(true);
    {
        // Cleared last, so waitIdle returns only after the answer, its record and the carrier are
        // settled.
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
    changed_.notify_all();
}

// The descriptor does not block: a partial write goes on from where it ended, a full queue is
// waited for, and after another error the rest is dropped.
void Simulator::writeAll(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, kWriteRetryMs);
        } else {
            return;
        }
    }
}

// True when stop cut the wait short, false when the time came.
bool Simulator::waitOrStop(Clock::time_point until) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, until, [this] { return stopping_; });
}

// The bytes go out one by one at times fixed from the start, so a late wake-up for one does not
// delay those after it. Between writes it holds the mutex or waits on it, which lets stop end the
// answer at any byte.
void Simulator::sendPaced(const Bytes& bytes, Clock::time_point start, bool readBehind, std::size_t splitAt,
                          Clock::duration gap) {
    const auto byteTime = scaled(hart_wire::HartTiming::kByteTimeMs);
    bool over = readBehind;
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, start, [this] { return stopping_; })) return;
    // The carrier takes its own mutex inside this one and never the other way round, so the two
    // cannot deadlock.
    carrier_->setSending(true);
    bool stopped = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The bytes from `splitAt` on come a gap later.
        if (i == splitAt) start += gap;
        // Since the gap was added to start itself, it moves this byte, all later ones and the end
        // time. Without a split, splitAt equals the size and is never reached.
        const auto due = start + byteTime * static_cast<long>(i);
        if (changed_.wait_until(lock, due, [this] { return stopping_; })) {
            stopped = true;
            break;
        }
        // The master has not had this byte yet: whatever it sent is over
        // the answer.
        if (i > 0 && !over) over = inputWaiting();
        if (i + 1 == bytes.size()) {
            // Stamped before the byte is written, so a master that has the whole answer finds the
            // time already in the log.
            if (RequestRecord* record = answering()) record->answerLastByte = Clock::now();
        }
        // Released for the write, which may have to wait for room in the terminal's queue.
        lock.unlock();
        writeAll({bytes[i]});
        lock.lock();
    }
    // The last byte is on the line for one more byte time. Something heard
    // within it is over the answer; once this thread runs late, what is
    // waiting may have come after it, and is not counted.
    const auto end = start + byteTime * static_cast<long>(bytes.size());
    while (!stopped && !over) {
        // Rounded up, because poll takes whole milliseconds: 0.3 ms cut to 0 would make this loop
        // spin. The comparison with end below sorts out what came too late.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) break;
        lock.unlock();
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int rc = ::poll(p, 2, static_cast<int>(left.count()));
        const bool heard = rc > 0 && (p[0].revents & POLLIN) && Clock::now() <= end;
        lock.lock();
        if (stopping_ || (rc > 0 && (p[1].revents & POLLIN))) break;
        if (heard) over = true;
        if (rc != 0) break;   // heard, late, or the other side gone
    }
    // The carrier stays up for the last byte's time, heard or not.
    if (!stopped) changed_.wait_until(lock, end, [this] { return stopping_; });
    // The lock is held again here on every way out of the loops, as noteTalkedOver needs.
    noteTalkedOver(over);
    carrier_->setSending(false);
}

}  // namespace tvx::sim
