// The simulated instrument on its pseudo-terminal, driven by the real master link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hart_link.h"
#include "tvx/hart/wire/hart_timing.h"
#include "hart_sim.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using link::HartLink;
using link::LongAddress;
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBound{5000};
const LongAddress kKestrin = {0x05, 0x0A, 0x12, 0x34, 0x56};

class SimOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        sim = Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(sim) << error;
        ASSERT_EQ(link.OpenCommPort(sim->portPath()), 1);
        link.SetCarrierSource(sim->carrierSource());
        link.SetLongAddress(kKestrin);
    }
    std::unique_ptr<Simulator> sim;
    HartLink link;
};

TEST_F(SimOnPty, ATestCanRegisterADeviceSpecificCommand) {
    sim->registerHandler(
        201,
        [](InstrumentState& s, const Request& r) {
            Reply reply;
            reply.data.assign(r.data.begin(), r.data.end());
            s.custom["block"] = reply.data;
            return reply;
        },
        3, true);
    const Bytes request = {0x5A, 0xA5, 0x07, 0x01};
    const auto outcome = link.Transact(201, request);
    ASSERT_TRUE(outcome.ok);
    const auto answer = link.Response();
    EXPECT_EQ(Bytes(answer.data().begin(), answer.data().end()), request);
    EXPECT_EQ(sim->state().custom.at("block"), request);
    EXPECT_EQ(link.Transact(201, Bytes{0x5A}).ok, true);
    EXPECT_EQ(link.Response().responseCode(), rc::kTooFewDataBytes);
}

TEST_F(SimOnPty, FramesForAnotherInstrumentAreLoggedButNotAnswered) {
    link.SetLongAddress({0x05, 0x0A, 0x12, 0x34, 0x57});
    EXPECT_FALSE(link.Transact(1).ok);
    link.SetLongAddress(kKestrin);
    link.SetPollingAddress(4);
    EXPECT_FALSE(link.Transact(0).ok);
    const auto all = sim->requests();
    ASSERT_EQ(all.size(), 6u);
    for (const auto& r : all) EXPECT_FALSE(r.addressedToUs);
    EXPECT_TRUE(sim->requestsToUs().empty());
}

TEST_F(SimOnPty, ShortFramesCarryCommandZeroOnly) {
    link.SetLongFrame(false);
    link.SetCommand(1);
    EXPECT_EQ(link.RunTransaction(), 0);
    EXPECT_TRUE(sim->requestsToUs().empty());
}

TEST_F(SimOnPty, ReadByTagAnswersTheBroadcastAddress) {
    Bytes tag;
    wire::PutPacked(tag, "PT-101", 8);
    link.SetLongAddress({0, 0, 0, 0, 0});
    ASSERT_TRUE(link.Transact(11, tag).ok);
    EXPECT_EQ(link.Response().data()[1], 0xC5);
}

TEST_F(SimOnPty, AnswersAtTheLinePace) {
    // The answer to command 0 is 5 + 1 + 1 + 1 + 1 + 14 + 1 = 24 bytes; the
    // carrier is on while they go out.
    std::atomic<bool> sawCarrier{false};
    std::atomic<bool> stop{false};
    std::thread watch([&] {
        while (!stop && !sawCarrier) {
            if (sim->carrierOn()) sawCarrier = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    link.SetPollingAddress(0);
    const auto start = Clock::now();
    ASSERT_TRUE(link.Transact(0).ok);
    const auto elapsed = Clock::now() - start;
    stop = true;
    watch.join();
    EXPECT_TRUE(sawCarrier);
    ASSERT_TRUE(sim->waitIdle(kBound));
    EXPECT_FALSE(sim->carrierOn());
    // At least the quiet gap, the RTS hold and the pause.
    const auto& t = link.Timing();
    EXPECT_GE(elapsed, t.quietGap(link::HartTiming::kQuietGapStartMs) + t.rtsHold(10) + t.pause());
}

TEST_F(SimOnPty, PlannedRefusalsAnswerTheirCodeAndAreLogged) {
    sim->refuse(13, rc::kAccessRestricted, 2);
    sim->refuse(16, rc::kBusy, 1, RefusalPlan::Repeat::FromThenOn);
    std::vector<int> codes;
    for (std::uint8_t command : {13, 13, 13, 16, 16}) {
        ASSERT_TRUE(link.Transact(command).ok) << int(command);
        codes.push_back(link.Response().responseCode());
    }
    EXPECT_EQ(codes, (std::vector<int>{0, rc::kAccessRestricted, 0, rc::kBusy, rc::kBusy}));
    std::vector<int> logged;
    for (const auto& r : sim->requestsToUs()) logged.push_back(r.command);
    EXPECT_EQ(logged, (std::vector<int>{13, 13, 13, 16, 16}));
    sim->clearRefusals();
    ASSERT_TRUE(link.Transact(16).ok);
    EXPECT_EQ(link.Response().responseCode(), 0);
}

TEST_F(SimOnPty, TheFirmwareBlockOverTheLine) {
    const Bytes request = {hart::RequestGuard()[0], hart::RequestGuard()[1], 0xFF, 0x00, 0x00};
    ASSERT_TRUE(link.Transact(202, request).ok);
    const auto answer = link.Response();
    ASSERT_EQ(answer.responseCode(), 0);
    ASSERT_GE(answer.data().size(), 2u);
    EXPECT_EQ(answer.data()[0], 0xFF);
    EXPECT_EQ(answer.data()[1], 0x12);
    ASSERT_TRUE(link.Transact(202, Bytes{0x00, 0x00, 0xFF, 0x00, 0x00}).ok);
    EXPECT_EQ(link.Response().responseCode(), rc::kInvalidSelection);
}

TEST_F(SimOnPty, RecordsWhenARequestCameInAndWhenItsAnswersLastByteWentOut) {
    const auto before = Clock::now();
    ASSERT_TRUE(link.Transact(1).ok);
    const auto answered = Clock::now();
    ASSERT_TRUE(link.Transact(1).ok);
    ASSERT_TRUE(sim->waitIdle(kBound));
    const std::vector<RequestRecord> heard = sim->requestsToUs();
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_TRUE(heard[0].answerLastByte && heard[1].answerLastByte);
    EXPECT_GE(heard[0].receivedAt, before);
    // The whole answer after the request; the link had the last byte
    // before its transaction returned, and sent the next request after it.
    const auto& timing = link.Timing();
    EXPECT_GE(*heard[0].answerLastByte - heard[0].receivedAt, timing.lineTime(15));  // 16 bytes from the delimiter
    EXPECT_LE(*heard[0].answerLastByte, answered);
    EXPECT_GE(heard[1].receivedAt, answered);
}

TEST_F(SimOnPty, CountsARequestThatCameInWhileTheAnswerWasSent) {
    // The link waits for each answer's end.
    ASSERT_TRUE(link.Transact(1).ok);
    ASSERT_TRUE(link.Transact(1).ok);
    ASSERT_TRUE(sim->waitIdle(kBound));
    EXPECT_EQ(sim->answersTalkedOver(), 0u);

    // A second master on the line sends two requests at once: the second
    // was there before the first one's answer was over.
    Bytes twice = sim->requestsToUs().back().onWire();
    const Bytes once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    const int fd = ::open(sim->portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, twice.data(), twice.size()), static_cast<ssize_t>(twice.size()));
    EXPECT_TRUE(sim->waitForRequests(4, kBound));
    ASSERT_TRUE(sim->waitIdle(kBound));
    ::close(fd);
    EXPECT_EQ(sim->answersTalkedOver(), 1u);
    // The answer talked over is the one to the first of the two.
    const std::vector<RequestRecord> heard = sim->requestsToUs();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ((std::vector<bool>{heard[0].answerTalkedOver, heard[1].answerTalkedOver, heard[2].answerTalkedOver,
                                 heard[3].answerTalkedOver}),
              (std::vector<bool>{false, false, true, false}));
    sim->clearRequests();
    EXPECT_EQ(sim->answersTalkedOver(), 0u);
}

TEST_F(SimOnPty, CountsARequestSentIntoTheGapOfASplitAnswer) {
    ASSERT_TRUE(link.Transact(1).ok);
    const Bytes request = sim->requestsToUs().back().onWire();
    ASSERT_TRUE(sim->waitIdle(kBound));
    sim->clearRequests();
    link.CloseCommPort();
    // The answer stops halfway for three seconds; the second request goes
    // out as soon as the first half is heard.
    LineFaults measures;
    measures.gapMs = 3000.0 / ::tvx::hart::wire::TimeScale();
    sim->setLineFaults(measures);
    sim->setFaultPlan({Fault::SplitAnswer});
    const int fd = ::open(sim->portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, static_cast<int>(kBound.count())), 1);
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    EXPECT_TRUE(sim->waitForRequests(2, std::chrono::milliseconds(20000)));
    ASSERT_TRUE(sim->waitIdle(std::chrono::milliseconds(20000)));
    ::close(fd);
    EXPECT_EQ(sim->answersTalkedOver(), 1u);
    const std::vector<RequestRecord> heard = sim->requestsToUs();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].answerTalkedOver);
    EXPECT_FALSE(heard[1].answerTalkedOver);
}

TEST_F(SimOnPty, ATruncatedRequestEndsAtTheGapAndTheNextOneIsAnswered) {
    ASSERT_TRUE(link.Transact(1).ok);
    const Bytes request = sim->requestsToUs().back().onWire();
    sim->clearRequests();
    // Half a request, then the line stays silent longer than the
    // inter-character time (this pause is the gap on the line).
    const int fd = ::open(sim->portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::size_t half = request.size() / 2;
    ASSERT_EQ(::write(fd, request.data(), half), static_cast<ssize_t>(half));
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(4 * SimOptions::kShortestGapMs)));
    // The next request is taken whole and answered.
    const auto outcome = link.Transact(1);
    ::close(fd);
    EXPECT_TRUE(outcome.ok);
    // Every attempt reached the instrument, the first too: none was taken
    // as the rest of the truncated one.
    const auto logged = sim->requestsToUs();
    ASSERT_EQ(logged.size(), static_cast<std::size_t>(outcome.attemptsUsed));
    EXPECT_EQ(logged.front().onWire(), request);
}

TEST_F(SimOnPty, LineFaultsDamageTheAnswersTheWayTheirPlanSays) {
    // The data of the link's last answer (a copy of its buffer).
    const auto data = [&] {
        const auto answer = link.Response();
        return Bytes(answer.data().begin(), answer.data().end());
    };
    ASSERT_TRUE(link.Transact(1).ok);
    const Bytes goodData = data();
    auto plan = [&](const char* text) {
        LineFaults measures;
        std::string error;
        const std::optional<Fault> fault = ParseFault(text, measures, &error);
        EXPECT_TRUE(fault) << text << ": " << error;
        sim->setLineFaults(measures);
        sim->setFaultPlan({}, fault.value_or(Fault::None));
        sim->clearRequests();
        return fault.value_or(Fault::None);
    };
    struct Case {
        const char* text;
        bool answered;   // whether an answer gets through
    };
    const Case cases[] = {
        {"noise:1", false}, {"lost:1", false}, {"noise:0", true}, {"split:100", true},
    };
    for (const Case& c : cases) {
        const Fault fault = plan(c.text);
        const bool ok = link.Transact(1).ok;
        EXPECT_EQ(ok, c.answered) << c.text;
        if (ok) {
            EXPECT_EQ(data(), goodData) << c.text;
        }
        const auto logged = sim->requestsToUs();
        ASSERT_FALSE(logged.empty()) << c.text;
        EXPECT_EQ(logged.front().fault, fault) << c.text;
        // A damaged answer costs every attempt (a busy machine may also
        // miss a good one and try again).
        if (!c.answered) {
            EXPECT_EQ(logged.size(), 3u) << c.text << ": every attempt";
        }
        ASSERT_TRUE(sim->waitIdle(kBound));
    }
    // Noise at a share of 0.02: some answers fail and are tried again; every
    // answer taken is the instrument's own.
    plan("noise:0.02");
    int taken = 0;
    for (int i = 0; i < 12; ++i) {
        if (!link.Transact(1).ok) continue;
        ++taken;
        EXPECT_EQ(data(), goodData) << i;
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(sim->requestsToUs().size(), 12u) << "no answer was damaged and tried again";
    ASSERT_TRUE(sim->waitIdle(kBound));
    // An answer later than the master waits: no answer (the simulator's stop
    // ends the wait).
    plan("late:60000");
    EXPECT_FALSE(link.Transact(1).ok);
}

TEST(SimFaultNames, TheCommandLineFormsAndTheirMistakes) {
    struct Case {
        const char* text;
        std::optional<Fault> fault;
    };
    const Case cases[] = {
        {"silence", Fault::Silence}, {"bad-checksum", Fault::BadChecksum}, {"noise", Fault::Noise},
        {"noise:0.5", Fault::Noise}, {"split:20", Fault::SplitAnswer},    {"noise:2", std::nullopt},
        {"noise:x", std::nullopt},   {"late:-1", std::nullopt},           {"silence:3", std::nullopt},
        {"thunder", std::nullopt},   {"noise:", std::nullopt},            {"lost:nan", std::nullopt},
    };
    for (const Case& c : cases) {
        LineFaults measures;
        std::string error;
        EXPECT_EQ(ParseFault(c.text, measures, &error), c.fault) << c.text;
        EXPECT_EQ(error.empty(), c.fault.has_value()) << c.text;
    }
    LineFaults measures;
    ParseFault("noise:0.25", measures);
    EXPECT_DOUBLE_EQ(measures.share, 0.25);
    ParseFault("late:300", measures);
    EXPECT_DOUBLE_EQ(measures.lateMs, 300.0);
}

// tavrix-sim started with `args` and --stdin on a pipe of this process (it
// ends with this process, however that ends); its port once it has
// printed it.
struct SimProgramChild {
    pid_t pid = -1;
    std::string port;
    int input = -1;

    explicit SimProgramChild(std::vector<std::string> args) {
        const char* dir = std::getenv("TAVRIX_PROGRAM_DIR");
        if (dir == nullptr) return;
        const std::string program = std::string(dir) + "/tavrix-sim";
        args.insert(args.begin(), program);
        args.emplace_back("--stdin");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2], in[2];
        if (::pipe(out) != 0) return;
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(in[0], STDIN_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        input = in[1];
        std::string line;
        const auto deadline = Clock::now() + kBound;
        while (pid > 0 && line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[128];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        if (line.rfind("PORT /dev/pts/", 0) == 0) port = line.substr(5, line.find('\n') - 5);
    }
    // SIGTERM, then its exit status (-1 when it did not end in time).
    int Stop() {
        if (pid <= 0) return -1;
        if (::kill(pid, SIGTERM) != 0) return -1;
        int status = 0;
        pid_t done = 0;
        const auto exitDeadline = Clock::now() + kBound;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < exitDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
        pid = -1;
        return done != 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~SimProgramChild() {
        Stop();
        if (input >= 0) ::close(input);
    }
};

// The program as the README starts it: it prints its port and answers until told to stop.
TEST(SimProgram, PrintsItsPortAndAnswersUntilStopped) {
    SimProgramChild child({"--model", "kestrin", "--address", "2"});
    ASSERT_EQ(child.port.rfind("/dev/pts/", 0), 0u) << child.port;
    {
        HartLink link;
        ASSERT_EQ(link.OpenCommPort(child.port), 1);
        link.SetPollingAddress(2);
        EXPECT_TRUE(link.Transact(0).ok);
        EXPECT_EQ(link.Response().data()[1], 0xC5);
    }
    EXPECT_EQ(child.Stop(), 0);
}

// With --fault noise:0.02 some answers come damaged: the master tries
// again, and every answer it takes is the instrument's own.
TEST(SimProgram, NoiseFromTheCommandLineDamagesAnswersThatAreTriedAgain) {
    SimProgramChild child({"--model", "kestrin", "--fault", "noise:0.02"});
    ASSERT_EQ(child.port.rfind("/dev/pts/", 0), 0u) << child.port;
    {
        HartLink link;
        ASSERT_EQ(link.OpenCommPort(child.port), 1);
        link.SetPollingAddress(0);
        Bytes identity;
        int retried = 0, taken = 0;
        for (int i = 0; i < 12; ++i) {
            const auto outcome = link.Transact(0);
            if (outcome.attemptsUsed > 1) ++retried;
            if (!outcome.ok) continue;
            ++taken;
            const auto answer = link.Response();
            const Bytes data(answer.data().begin(), answer.data().end());
            if (identity.empty()) identity = data;
            EXPECT_EQ(data, identity) << i;
        }
        EXPECT_GT(taken, 0);
        EXPECT_GT(retried, 0) << "no answer was damaged";
        ASSERT_GE(identity.size(), 12u);
        EXPECT_EQ(identity[1], 0xC5);
    }
    EXPECT_EQ(child.Stop(), 0);
}

}  // namespace
}  // namespace tvx::sim
