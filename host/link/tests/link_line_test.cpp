// Bytes that arrive while the master still sends. These run with the real
// timing: the request's line time is what keeps the early bytes apart.
#include "link_fixture.h"

namespace tvx::link {
namespace {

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

}  // namespace
}  // namespace tvx::link
