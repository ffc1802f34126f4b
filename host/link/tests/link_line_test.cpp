// Bytes that arrive while the master still sends, or when its waits end.
// These run with the real timing: the request's line time is what keeps the
// early bytes apart.
#include <ostream>
#include <string>

#include "link_fixture.h"

namespace tvx::link {
namespace {

using testing::kBound;
using testing::LinkOnSimulator;
using sim::Fault;

TEST_F(LinkOnSimulator, AnAnswerArrivingDuringTheSendIsDiscarded) {
    // The first answer comes while RTS is still up and is dropped with the
    // input queue; the attempt times out and the second attempt is answered.
    // (The rule of a serial line, applied to the simulator's terminal.)
    link.SetHoldInput(HartLink::HoldInput::Drop);
    sim->setFaultPlan({Fault::AnswerDuringSend});
    const TransactionOutcome outcome = link.Transact(1);
    EXPECT_TRUE(outcome.ok) << messages.all();
    EXPECT_EQ(outcome.attemptsUsed, 2);
    EXPECT_EQ(outcome.attempts[0], AttemptResult::AnswerTimeout) << AttemptResultName(outcome.attempts[0]);
    EXPECT_EQ(Requests(2).size(), 2u);
}

TEST_F(LinkOnSimulator, OnAPseudoTerminalAnAnswerDuringTheSendIsKept) {
    // No echo exists there: a software slave that answers at once is heard.
    sim->setFaultPlan({Fault::AnswerDuringSend});
    const TransactionOutcome outcome = link.Transact(1);
    EXPECT_TRUE(outcome.ok) << messages.all();
    EXPECT_EQ(outcome.attemptsUsed, 1);
    EXPECT_EQ(Requests(1).size(), 1u);
}

TEST_F(LinkOnSimulator, AnEchoOfTheRequestDoesNotDisturbTheAnswer) {
    sim->setFaultPlan({Fault::EchoRequest});
    const TransactionOutcome outcome = link.Transact(0);
    EXPECT_TRUE(outcome.ok) << messages.all();
    EXPECT_EQ(outcome.attemptsUsed, 1);
    EXPECT_EQ(link.Response().byteCount(), 14);
}

TEST_F(LinkOnSimulator, AnAnswerStillComingWhenTheAnswerWaitEndsIsTaken) {
    // A long answer whose second half starts a little before the answer
    // wait ends and goes on after it: the attempt waits for its end instead
    // of giving up halfway and sending into it. (Where this process runs
    // late the whole answer is in before the wait ends; the outcome is the
    // same.)
    sim->registerHandler(200, [](sim::InstrumentState&, const sim::Request&) {
        sim::Reply reply;
        reply.data.assign(25, 0x5A);
        return reply;
    });
    const double scale = ::tvx::hart::wire::TimeScale();
    sim::LineFaults measures;
    measures.gapMs = 1000.0 / scale;
    sim->setLineFaults(measures);
    sim->setFaultPlan({Fault::SplitAnswer});
    const TransactionOutcome outcome = link.Transact(200);
    EXPECT_TRUE(outcome.ok) << messages.all();
    EXPECT_EQ(outcome.attemptsUsed, 1) << AttemptResultName(outcome.attempts[0]);
    EXPECT_EQ(link.Response().byteCount(), 27);
    ASSERT_TRUE(sim->waitIdle(kBound));
    EXPECT_EQ(sim->requestsToUs().size(), 1u);
    EXPECT_EQ(sim->answersTalkedOver(), 0u);
}

struct RejectedCase {
    const char* name;
    Fault fault;
    double share = 0.0;  // LostBytes: the share of the answer's bytes left out
};

void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.name; }

class LinkRejectedAnswer : public LinkOnSimulator, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(LinkRejectedAnswer, EndsWithOneAnswerWaitAndTheRetryIsNotSentIntoIt) {
    // Twenty preambles in front of a long answer: its last bytes come in
    // after the pause, long before the answer wait ends. The machine has
    // dropped the answer by then (or waits inside a frame cut short) and the
    // line is quiet when the wait ends: the attempt ends there, and the
    // retry's quiet gap still keeps it off the answer's tail.
    sim->registerHandler(200, [](sim::InstrumentState&, const sim::Request&) {
        sim::Reply reply;
        reply.data.assign(25, 0x5A);
        return reply;
    });
    sim->updateState([](sim::InstrumentState& s) { s.responsePreambles = 20; });
    if (GetParam().share > 0.0) {
        sim::LineFaults measures;
        measures.share = GetParam().share;
        sim->setLineFaults(measures);
    }
    sim->setFaultPlan({GetParam().fault});
    const TransactionOutcome outcome = link.Transact(200);
    EXPECT_TRUE(outcome.ok) << messages.all();
    ASSERT_EQ(outcome.attemptsUsed, 2);
    EXPECT_EQ(outcome.attempts[0], AttemptResult::AnswerTimeout) << AttemptResultName(outcome.attempts[0]);
    EXPECT_EQ(outcome.waitedOn[0], Duration::zero()) << "nothing was still coming in when the answer wait ended";
    EXPECT_EQ(link.Response().byteCount(), 27);
    ASSERT_TRUE(sim->waitIdle(kBound));
    EXPECT_EQ(sim->requestsToUs().size(), 2u);
    EXPECT_EQ(sim->answersTalkedOver(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkRejectedAnswer,
                         ::testing::Values(RejectedCase{"bad_checksum", Fault::BadChecksum},
                                           RejectedCase{"other_address", Fault::WrongAddress},
                                           RejectedCase{"byte_count_28", Fault::ByteCountOver27},
                                           RejectedCase{"bytes_lost", Fault::LostBytes, 0.2}),
                         [](const ::testing::TestParamInfo<RejectedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LinkOnSimulator, CharactersOnTheLineRestartTheQuietGapWithoutACarrier) {
    // No carrier can be seen (a pseudo-terminal with no source, as the
    // program runs on one). The answer comes too late for the first
    // character wait and is still on the line when the retry's quiet gap
    // would end: the retry waits until the line has been quiet for the
    // whole gap, and the simulator is never talked over.
    link.SetCarrierSource(nullptr);
    const double scale = ::tvx::hart::wire::TimeScale();
    sim::LineFaults measures;
    measures.lateMs = 570.0 / scale;
    sim->setLineFaults(measures);
    sim->setFaultPlan({Fault::LateAnswer});
    const TransactionOutcome outcome = link.Transact(1);
    EXPECT_TRUE(outcome.ok) << messages.all();
    ASSERT_TRUE(sim->waitIdle(kBound));
    EXPECT_EQ(sim->answersTalkedOver(), 0u);
    EXPECT_TRUE(link.Transact(1).ok);
}

}  // namespace
}  // namespace tvx::link
