// The simulated HART instrument on a pseudo-terminal.
//
// A Simulator owns a pseudo-terminal (openpty), waits for master frames in
// poll(), and answers each frame addressed to it as a field instrument does,
// at the line's pace (one byte per 11 bit times at 1200 baud, scaled by
// TAVRIX_TIME_SCALE like the master's timing). The master opens portPath().
//
// Faults come from a plan: one entry per request frame received from now on,
// then `thereafter` for every later one. Requests are logged for tests.
//
//     auto sim = tvx::sim::Simulator::StartModel("kestrin", 3);
//     link.OpenCommPort(sim->portPath());
//     link.SetCarrierSource(sim->carrierSource());
//     sim->setFaultPlan({tvx::sim::Fault::BadChecksum});
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device_model.h"
#include "serial_port.h"

namespace tvx::sim {

enum class Fault {
    None,
    Silence,          // no answer at all
    OnePreamble,      // the answer with a single 0xFF in front
    BadChecksum,      // the last byte inverted
    WrongAddress,     // the answer carries another address
    WrongCommand,     // the answer names another command
    ByteCountOver27,  // byte count 28 with 28 bytes behind it
    CommError,        // response code 0x88 (bit 7: the instrument saw a bad frame)
    EchoRequest,      // the request echoed back at once, then the answer as usual
    AnswerDuringSend, // the answer at once, while the master still holds RTS; nothing after it
    HoldCarrier,      // the answer as usual, then the carrier stays on until released
    // The line's faults, measured by the LineFaults of the simulator:
    Noise,            // a share of the answer's bytes replaced by others
    LostBytes,        // a share of the answer's bytes left out
    LateAnswer,       // the answer starts a delay later than usual
    SplitAnswer,      // the answer stops halfway for a gap, then goes on
};
const char* FaultName(Fault fault);

// The measures of the line's faults.
struct LineFaults {
    double share = 0.02;     // Noise, LostBytes: the share of an answer's bytes hit
    double lateMs = 1000.0;  // LateAnswer: the delay (unscaled)
    double gapMs = 100.0;    // SplitAnswer: the gap (unscaled)
    std::uint32_t seed = 1;  // the bytes hit follow from it
};

// A fault as the command line names it: "silence", "bad-checksum", ...,
// "noise:0.02", "lost:0.01", "late:1000", "split:100" (a share from 0 to 1,
// or milliseconds on the line's time scale). Null (with a reason in *error)
// for any other text; `measures` takes the number when one is given.
std::optional<Fault> ParseFault(std::string_view text, LineFaults& measures, std::string* error = nullptr);
// The names ParseFault takes, with the form of their number, one a line.
std::string FaultNamesHelp();

struct RequestRecord {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;
    bool longFrame = false;
    bool addressedToUs = false;
    Fault fault = Fault::None;  // what was applied (only to frames addressed to us)
    int preambles = 0;                // 0xFF bytes in front of the frame
    std::vector<std::uint8_t> frame;  // delimiter to checksum
    // The master was heard while this request's answer went out.
    bool answerTalkedOver = false;
    // When the whole request was in, and when the last byte of its answer
    // was written (paced answers only; unset otherwise). The master cannot
    // have heard that byte before then: a wait it makes after the answer
    // ends after `answerLastByte` plus the wait.
    std::chrono::steady_clock::time_point receivedAt{};
    std::optional<std::chrono::steady_clock::time_point> answerLastByte;
    // The request as it came over the line: preambles, then the frame.
    std::vector<std::uint8_t> onWire() const;
};

struct SimOptions {
    // Time from the end of a request to the first byte of the answer
    // (unscaled). Real instruments take a few tens of milliseconds.
    double turnaroundMs = 100.0;
    // The time factor; default the environment's (TAVRIX_TIME_SCALE).
    double timeScale = -1.0;
    // A software slave: every answer is written at once, as soon as its
    // request is in, with no turnaround and no line pacing.
    bool instant = false;
    // A line per frame (FormatHartFrame), called on the simulator's thread.
    std::function<void(const std::string&)> trace;
    // A request whose bytes stop for longer than this (unscaled) ends
    // there: the next byte starts the hunt for a new one. Never less than
    // kShortestGapMs of real time, so that a loaded machine's terminal never
    // cuts a request written at once.
    double interCharacterMs = 2.0 * 11.0 * 1000.0 / 1200.0;
    static constexpr double kShortestGapMs = 50.0;
    LineFaults lineFaults;
};

class Simulator {
public:
    explicit Simulator(DeviceModel model, SimOptions options = {});
    ~Simulator();  // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A built-in model (sim/models/) at the given polling address, started.
    // Null (with a reason in *error) when the model is unknown or the
    // pseudo-terminal cannot be made.
    static std::unique_ptr<Simulator> StartModel(std::string_view model, std::uint8_t pollingAddress,
                                                 std::string* error = nullptr, SimOptions options = {});

    bool start(std::string* error = nullptr);
    void stop();
    // The device path of the pseudo-terminal, e.g. "/dev/pts/4".
    const std::string& portPath() const { return portPath_; }

    // Handlers and state (safe while running).
    void registerHandler(std::uint8_t command, CommandEntry entry);
    void registerHandler(std::uint8_t command, CommandHandler handler, std::size_t minRequestBytes = 0,
                         bool writes = false);
    InstrumentState state() const;
    void updateState(const std::function<void(InstrumentState&)>& change);

    // Refusals kept in the model (RefusalPlan): the command's n-th frame
    // addressed to us from now on, or every one from then on, answers the
    // response code. The request log still shows those frames.
    void refuse(std::uint8_t command, std::uint8_t responseCode, int occurrence = 1,
                RefusalPlan::Repeat repeat = RefusalPlan::Repeat::Once);
    void clearRefusals();

    // Faults.
    void setFaultPlan(std::vector<Fault> perRequest, Fault thereafter = Fault::None);
    void setLineFaults(const LineFaults& measures);
    void clearFaults() { setFaultPlan({}); }

    // Request log.
    std::vector<RequestRecord> requests() const;
    // Requests addressed to this instrument.
    std::vector<RequestRecord> requestsToUs() const;
    void clearRequests();
    // Waits until at least `count` frames addressed to us were received.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds bound) const;
    // Waits until every answer so far has been written out completely.
    bool waitIdle(std::chrono::milliseconds bound) const;
    // Answers during which bytes of a further request came in (read with
    // the request, waiting before one of the answer's bytes went out, or
    // heard while its last byte was on the line): the master did not wait
    // for the answer's end. What came after the answer's end never counts,
    // however late this simulator's thread looks. 0 while every master waits
    // its turn; clearRequests starts the count again.
    std::size_t answersTalkedOver() const;

    // Carrier as the master's modem would see it: on while the instrument
    // sends, and while a HoldCarrier fault holds it.
    std::shared_ptr<serial::CarrierSource> carrierSource();
    void setCarrierHeld(bool held);
    bool carrierOn() const;

private:
    class Carrier;
    void run();
    // `readBehind`: bytes after the frame came in with it.
    void handleFrame(const std::vector<std::uint8_t>& frame, std::chrono::steady_clock::time_point frameStart,
                     int preambles, bool readBehind);
    // The bytes at the line's pace from `start`; from `splitAt` on a `gap`
    // later.
    void sendPaced(const std::vector<std::uint8_t>& bytes, std::chrono::steady_clock::time_point start,
                   bool readBehind, std::size_t splitAt = SIZE_MAX,
                   std::chrono::steady_clock::duration gap = std::chrono::steady_clock::duration::zero());
    // Waits until `until`; true when the simulator stops meanwhile.
    bool waitOrStop(std::chrono::steady_clock::time_point until);
    // True when bytes of the master wait unread: sent before the answer now
    // going out was whole.
    bool inputWaiting() const;
    // Called with mutex_ held as an answer's last byte leaves: `over` when
    // the master was heard during it.
    void noteTalkedOver(bool over);
    // The record of the last request addressed to us (whose answer is the
    // one going out), or null. Under mutex_.
    RequestRecord* answering();
    void writeAll(const std::vector<std::uint8_t>& bytes);
    // Noise and LostBytes applied to an answer (`frameStart`: where its
    // delimiter is), under mutex_.
    void damage(std::vector<std::uint8_t>& answer, std::size_t frameStart, Fault fault);
    std::chrono::steady_clock::duration scaled(double ms) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    DeviceModel model_;
    SimOptions options_;
    double scale_ = 1.0;
    std::deque<Fault> plan_;
    Fault thereafter_ = Fault::None;
    LineFaults lineFaults_;
    std::mt19937 random_;
    std::vector<RequestRecord> log_;
    std::size_t talkedOver_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::shared_ptr<Carrier> carrier_;

    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::string portPath_;
    std::thread thread_;
};

}  // namespace tvx::sim
