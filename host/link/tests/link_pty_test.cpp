// The master transaction against the simulated instrument over a real
// pseudo-terminal, with the timing scaled down (TAVRIX_TIME_SCALE).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <thread>

#include "link_fixture.h"

namespace tvx::link {
namespace {

using testing::kBound;
using testing::kKestrinLong;
using testing::LinkOnSimulator;
using sim::Fault;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

TEST_F(LinkOnSimulator, CommandZeroGoesOutAsAShortFrame) {
    const TransactionOutcome outcome = link.Transact(0);
    ASSERT_TRUE(outcome.ok) << AttemptResultName(outcome.last()) << "\n" << messages.all();
    EXPECT_EQ(outcome.attemptsUsed, 1);
    const auto requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].onWire(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x81}));
    const HartResponseBuffer answer = link.Response();
    EXPECT_EQ(answer.byteCount(), 14);
    EXPECT_EQ(answer.responseCode(), 0);
    EXPECT_EQ(Bytes(answer.data().begin(), answer.data().end()),
              (Bytes{0xFE, 0xC5, 0x0A, 0x05, 0x05, 0x03, 0x0C, 0x0A, 0x00, 0x12, 0x34, 0x56}));
    EXPECT_EQ(link.ResponseData()[1], 0xC5) << "the data alone, from index 0";
}

TEST_F(LinkOnSimulator, OtherCommandsGoInALongFrameWithTheMasterBit) {
    const Bytes damping = {0x3F, 0x00, 0x00, 0x00};  // 0.5 s
    const TransactionOutcome outcome = link.Transact(34, damping);
    ASSERT_TRUE(outcome.ok) << AttemptResultName(outcome.last());
    const auto requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].preambles, 5);
    const Bytes frame = requests[0].frame;
    ASSERT_GE(frame.size(), 8u);
    EXPECT_EQ(frame[0], 0x82);
    EXPECT_EQ(Bytes(frame.begin() + 1, frame.begin() + 6), (Bytes{0x85, 0x0A, 0x12, 0x34, 0x56}));
    EXPECT_EQ(requests[0].data, damping);
    EXPECT_EQ(link.Response().responseCode(), 0);
    EXPECT_EQ(sim->state().damping, 0.5f);
}

struct DroppedCase {
    const char* name;
    Fault fault;
    std::uint8_t command;
};

void PrintTo(const DroppedCase& c, std::ostream* os) { *os << c.name; }

class LinkDroppedAnswer : public LinkOnSimulator, public ::testing::WithParamInterface<DroppedCase> {};

// A malformed answer is dropped by the receive machine; the attempt times out
// and the next attempt is sent and answered.
TEST_P(LinkDroppedAnswer, IsIgnoredAndTheNextAttemptIsSent) {
    sim->setFaultPlan({GetParam().fault});
    const TransactionOutcome outcome = link.Transact(GetParam().command);
    EXPECT_TRUE(outcome.ok) << messages.all();
    EXPECT_EQ(outcome.attemptsUsed, 2);
    EXPECT_EQ(outcome.attempts[0], AttemptResult::AnswerTimeout) << AttemptResultName(outcome.attempts[0]);
    EXPECT_EQ(Requests(2).size(), 2u);
    EXPECT_EQ(link.QuietGapMs(), HartTiming::kQuietGapAfterTimeoutMs);
    const auto debug = messages.texts(LinkMessageKind::Debug);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "end timeout"), debug.end());
}

INSTANTIATE_TEST_SUITE_P(
    Link, LinkDroppedAnswer,
    ::testing::Values(DroppedCase{"one_preamble", Fault::OnePreamble, 1},
                      DroppedCase{"byte_count_28", Fault::ByteCountOver27, 1},
                      DroppedCase{"bad_checksum", Fault::BadChecksum, 13},
                      DroppedCase{"other_long_address", Fault::WrongAddress, 1},
                      DroppedCase{"other_short_address", Fault::WrongAddress, 0},
                      DroppedCase{"other_command", Fault::WrongCommand, 15}),
    [](const ::testing::TestParamInfo<DroppedCase>& info) { return std::string(info.param.name); });

TEST_F(LinkOnSimulator, TwoPreamblesAreEnough) {
    sim->updateState([](sim::InstrumentState& s) { s.responsePreambles = 2; });
    const TransactionOutcome outcome = link.Transact(1);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.attemptsUsed, 1);
}

TEST_F(LinkOnSimulator, ThreeCommunicationErrorsFailAfterExactlyThreeFrames) {
    sim->setFaultPlan({}, Fault::CommError);
    const TransactionOutcome outcome = link.Transact(1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.attemptsUsed, 3);
    for (AttemptResult r : outcome.attempts) EXPECT_EQ(r, AttemptResult::CommError) << AttemptResultName(r);
    ASSERT_TRUE(sim->waitIdle(kBound));
    EXPECT_EQ(sim->requestsToUs().size(), 3u);
    EXPECT_EQ(link.CommErrorFree(), 0);
    EXPECT_EQ(link.Response().responseCode() & 0x80, 0x80);
}

TEST_F(LinkOnSimulator, RequestLengthIsZeroAfterEveryTransaction) {
    const Bytes tf = {0x01};
    ASSERT_EQ(link.SetRequest(1, tf.data()), 1u);
    link.SetLongFrame(true);
    link.SetCommand(47);
    EXPECT_EQ(link.RunTransaction(), 1);
    EXPECT_EQ(link.RequestLength(), 0u);
    // Sent again without a new request: no data, so the instrument asks for more.
    EXPECT_EQ(link.RunTransaction(), 1);
    EXPECT_EQ(link.Response().responseCode(), sim::rc::kTooFewDataBytes);
    const auto requests = Requests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].data, tf);
    EXPECT_TRUE(requests[1].data.empty());

    // And after a failed one.
    sim->setFaultPlan({}, Fault::Silence);
    link.SetRequest(1, tf.data());
    EXPECT_EQ(link.RunTransaction(), 0);
    EXPECT_EQ(link.RequestLength(), 0u);
}

TEST_F(LinkOnSimulator, SilentInstrumentFailsWithoutAFirstCharacter) {
    sim->setFaultPlan({}, Fault::Silence);
    const TransactionOutcome outcome = link.Transact(2);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.attemptsUsed, 3);
    EXPECT_EQ(outcome.attempts[2], AttemptResult::NoFirstChar) << AttemptResultName(outcome.attempts[2]);
    EXPECT_EQ(link.QuietGapMs(), HartTiming::kQuietGapStartMs);
    EXPECT_EQ(Requests(3).size(), 3u);
}

TEST_F(LinkOnSimulator, CarrierThatNeverDropsEndsEachAttemptWithinTheBound) {
    sim->setCarrierHeld(true);
    const auto start = Clock::now();
    const TransactionOutcome outcome = link.Transact(1);
    const auto elapsed = Clock::now() - start;
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.attemptsUsed, 3);
    for (AttemptResult r : outcome.attempts) EXPECT_EQ(r, AttemptResult::CarrierHeld) << AttemptResultName(r);
    const auto bound = link.Timing().carrierWaitLimit();
    EXPECT_GE(elapsed, 3 * bound);
    EXPECT_LT(elapsed, 3 * bound + kBound);
    EXPECT_TRUE(sim->requests().empty()) << "nothing is sent on a busy line";
    sim->setCarrierHeld(false);
    EXPECT_TRUE(link.Transact(1).ok);
}

TEST_F(LinkOnSimulator, CarrierRestartsTheQuietGap) {
    // The first answer leaves the carrier on; it drops a while later.
    sim->setFaultPlan({Fault::HoldCarrier});
    ASSERT_TRUE(link.Transact(1).ok);
    ASSERT_TRUE(sim->carrierOn());
    const auto hold = link.Timing().quietGap(HartTiming::kQuietGapStartMs);
    std::thread release([&] {
        std::this_thread::sleep_for(hold);
        sim->setCarrierHeld(false);
    });
    const auto start = Clock::now();
    const TransactionOutcome outcome = link.Transact(1);
    const auto elapsed = Clock::now() - start;
    release.join();
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(link.QuietGapMs(), HartTiming::kQuietGapCarrierMs);
    EXPECT_GE(elapsed, hold + link.Timing().quietGap(HartTiming::kQuietGapCarrierMs));
}

// A send waits its whole quiet gap from the moment it is asked for, whatever
// the caller did since the transaction before (a page's own pause keeps its
// length). Only work the caller says is no pause counts toward the gap, and
// only when the line stayed quiet meanwhile as far as the link can tell: a
// carrier that came and went while the caller was busy, or a carrier source
// that cannot count its changes, gives the whole gap again (and a carrier
// still on at the end of a transaction: CarrierRestartsTheQuietGap).
TEST_F(LinkOnSimulator, OnlyIdleTimeTheCallerCountsGoesTowardTheQuietGap) {
    struct Deaf : serial::CarrierSource {
        bool carrierDetected() override { return false; }
    };
    // Paused: the caller does not count its time. NoSource: a pseudo-terminal
    // without a carrier source has no carrier.
    enum class Meanwhile { Paused, Nothing, NoSource, CarrierCameAndWent, SourceCannotCount };
    const Meanwhile cases[] = {Meanwhile::Paused, Meanwhile::Nothing, Meanwhile::NoSource,
                               Meanwhile::CarrierCameAndWent, Meanwhile::SourceCannotCount};
    const auto idle = link.Timing().ms(100);
    for (const Meanwhile meanwhile : cases) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        std::shared_ptr<serial::CarrierSource> source = sim->carrierSource();
        if (meanwhile == Meanwhile::SourceCannotCount) source = std::make_shared<Deaf>();
        if (meanwhile == Meanwhile::NoSource) source = nullptr;
        link.SetCarrierSource(source);
        ASSERT_TRUE(link.Transact(1).ok);
        const auto ended = Clock::now();
        if (meanwhile != Meanwhile::Paused) link.CountIdleTowardQuietGap();
        if (meanwhile == Meanwhile::CarrierCameAndWent) {
            sim->setCarrierHeld(true);
            sim->setCarrierHeld(false);
        }
        // The caller's own work between two transactions.
        std::this_thread::sleep_for(idle);
        const auto start = Clock::now();
        ASSERT_TRUE(link.Transact(1).ok);
        const auto elapsed = Clock::now() - start;
        const auto gap = link.Timing().quietGap(link.QuietGapMs());
        if (meanwhile == Meanwhile::Nothing || meanwhile == Meanwhile::NoSource) {
            EXPECT_GE(link.LastQuietCredit(), idle);
            EXPECT_LE(link.LastQuietCredit(), start - ended + kBound);
            EXPECT_GE(elapsed, gap - link.LastQuietCredit());
        } else {
            EXPECT_EQ(link.LastQuietCredit(), Duration::zero());
            EXPECT_GE(elapsed, gap + link.Timing().rtsHold(14));
        }
    }
    // The count is used up by the send after it.
    std::this_thread::sleep_for(idle);
    ASSERT_TRUE(link.Transact(1).ok);
    EXPECT_EQ(link.LastQuietCredit(), Duration::zero());
}

TEST_F(LinkOnSimulator, SecondCloseReturnsZeroAndTheEventsAreGone) {
    EXPECT_TRUE(link.HasEvent("ReceiveEvent"));
    EXPECT_TRUE(link.HasEvent("ReadEvent"));
    EXPECT_NE(link.OpenPortMarker(), -1);
    EXPECT_EQ(link.CloseCommPort(), 1);
    EXPECT_FALSE(link.HasEvent("ReceiveEvent"));
    EXPECT_FALSE(link.HasEvent("ReadEvent"));
    EXPECT_FALSE(link.HasPortObject());
    EXPECT_EQ(link.OpenPortMarker(), -1);
    EXPECT_EQ(link.CloseCommPort(), 0);
    // A transaction without a port fails at once: sooner than the quiet gap
    // an attempt would begin with (a loaded machine may hold the call up,
    // never by that much).
    const auto start = Clock::now();
    EXPECT_EQ(link.RunTransaction(), 0);
    EXPECT_LT(Clock::now() - start, link.Timing().quietGap(HartTiming::kQuietGapStartMs));
    EXPECT_TRUE(sim->requests().empty());
}

int ThreadCount() {
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] != '.') ++n;
        }
        ::closedir(dir);
    }
    return n;
}

TEST_F(LinkOnSimulator, OpeningAnotherPortEndsTheFirstReceiveThread) {
    std::string error;
    auto second = sim::Simulator::StartModel("kestrin", testing::kKestrinPolling, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(link.ReceiveThreadRunning());
    const int threads = ThreadCount();
    ASSERT_EQ(link.OpenCommPort(second->portPath()), 1);
    link.SetCarrierSource(second->carrierSource());
    // A joined thread leaves the task list a moment after the join returns.
    const auto bound = Clock::now() + std::chrono::seconds(2);
    while (ThreadCount() > threads && Clock::now() < bound) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ThreadCount(), threads) << "the old receive thread ended, the new one runs";
    EXPECT_TRUE(link.ReceiveThreadRunning());
    EXPECT_TRUE(link.Transact(1).ok);
    // On a loaded machine the link may have sent the request again after a
    // late answer; what counts is that it went to the new port only.
    EXPECT_FALSE(second->requestsToUs().empty());
    EXPECT_TRUE(sim->requests().empty());
    // The first port is free again.
    HartLink other;
    EXPECT_EQ(other.OpenCommPort(sim->portPath()), 1);
}

TEST_F(LinkOnSimulator, BusyPortReportsItsName) {
    HartLink other;
    testing::MessageLog otherMessages;
    otherMessages.attach(other);
    EXPECT_EQ(other.OpenCommPort(sim->portPath()), 0);
    const auto boxes = otherMessages.texts(LinkMessageKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "创建" + sim->portPath() + "失败");
    EXPECT_EQ(other.OpenPortMarker(), -1);
    EXPECT_FALSE(other.ReceiveThreadRunning());
    // Our port still works.
    EXPECT_TRUE(link.Transact(1).ok);
}

TEST_F(LinkOnSimulator, FramesGoToTheDebugOutput) {
    ASSERT_TRUE(link.Transact(0).ok);
    const auto frames = messages.texts(LinkMessageKind::Frame);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "TX FF FF FF FF FF 02 83 00 00 [81]");
    EXPECT_EQ(frames[1].substr(0, 24), "RX FF FF FF FF FF 06 83 ");
}

struct RefusedCase {
    const char* name;
    const char* portName;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LinkRefusedPort : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LinkRefusedPort, ShowsTheCreateFailedMessage) {
    HartLink link;
    testing::MessageLog messages;
    messages.attach(link);
    link.ResetLinkState();
    EXPECT_EQ(link.OpenCommPort(GetParam().portName), 0);
    const auto boxes = messages.texts(LinkMessageKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::string("创建") + GetParam().portName + "失败");
    EXPECT_EQ(link.OpenPortMarker(), -1);
    EXPECT_FALSE(link.HasEvent("ReadEvent"));
}

INSTANTIATE_TEST_SUITE_P(Link, LinkRefusedPort,
                         ::testing::Values(RefusedCase{"not_a_terminal", "/dev/null"},
                                           RefusedCase{"missing_device", "/dev/tavrix-no-such-port"},
                                           RefusedCase{"missing_com", "COM199"},
                                           RefusedCase{"not_a_port_name", "LPT1"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(LinkRefusedFile, ARegularFileIsRefusedAndNothingIsCreated) {
    char path[] = "/tmp/tavrix-link-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    HartLink link;
    EXPECT_EQ(link.OpenCommPort(path), 0);
    ::unlink(path);
    EXPECT_EQ(link.OpenCommPort(path), 0);
    EXPECT_NE(::access(path, F_OK), 0) << "the open does not create the file";
}

}  // namespace
}  // namespace tvx::link
