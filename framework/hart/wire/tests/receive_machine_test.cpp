/*
 * Feeds built answers to the receive machine and compares the sequence of completed and dropped
 * frames with what each case expects. The cases form one table used by two parameterised tests:
 * one checks events and buffers with the case's own chunk boundaries, the other repeats the feed
 * with a split at every position. Two separate tests cover long streams and the kept copy of the
 * last frame.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "answer_builder.h"
#include "tvx/hart/wire/receive_machine.h"

namespace tvx::hart::wire {
namespace {

using testing::AnswerSpec;
using testing::BuildAnswer;
using Bytes = std::vector<std::uint8_t>;

// The first byte has its top two bits clear, as the machine compares it with the received byte
// after masking those off.
const LongAddress kLong = {0x05, 0x0A, 0x12, 0x34, 0x56};
// Both expectations carry the polling address and the long address; the delimiter of the answer
// decides which one is compared.
const AnswerExpectation kShortCmd0{3, kLong, 0};
const AnswerExpectation kLongCmd13{3, kLong, 13};

// One non-Continue result of the machine.
struct Event {
    FeedResult result;
    // Stays None for a completed frame, so the defaulted comparison works for both kinds of event.
    DropReason reason = DropReason::None;
    bool operator==(const Event&) const = default;
};
Event Done() { return {FeedResult::FrameDone}; }
Event Drop(DropReason r) { return {FeedResult::Dropped, r}; }

// Text for failure messages; an empty list reads "nothing" so that the message still says what
// happened.
std::string Describe(const std::vector<Event>& events) {
    std::string out;
    for (const auto& e : events) {
        out += e.result == FeedResult::FrameDone ? "done" : std::string("drop(") + DropReasonName(e.reason) + ")";
        out += ' ';
    }
    return out.empty() ? "nothing" : out;
}

// One row of the table. The events are listed in the order they must occur, and an empty list
// means that the bytes pass without any result. Without a response the buffers are not checked.
struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::size_t> splits;  // chunk boundaries
    AnswerExpectation expect;
    std::vector<Event> events;
    std::optional<Bytes> response;  // [0] count, [1] code, [2] status, data...
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Address 0x83 is polling address 3 with the top bit set, which matches kShortCmd0.
AnswerSpec ShortAnswer(Bytes data = {}, std::uint8_t code = 0, std::uint8_t status = 0) {
    AnswerSpec a;
    a.address = {0x83};
    a.data = std::move(data);
    a.responseCode = code;
    a.deviceStatus = status;
    return a;
}
// 0x85 is the first byte of kLong with the top bit set; command 13 matches kLongCmd13.
AnswerSpec LongAnswer(Bytes data = {}) {
    AnswerSpec a;
    a.longForm = true;
    a.address = {0x85, 0x0A, 0x12, 0x34, 0x56};
    a.command = 13;
    a.data = std::move(data);
    return a;
}
// Works on its own copy of the answer description. The change is made before the bytes are built,
// so the checksum covers it, and a case such as another address fails for that reason and not for
// its checksum.
template <class F>
Bytes With(AnswerSpec a, F change) {
    change(a);
    return BuildAnswer(a);
}
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Seq(std::size_t n, std::uint8_t first) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

// Each refused answer differs from a good one in one respect, so the drop reason is unambiguous.
// In "noise_then_answer" 0x00 is passed over, the two 0xFF count as preambles and 0x55 is refused
// as a delimiter; the answer after it must still complete. "ff_in_data" shows that 0xFF inside the
// data is not taken for a preamble.
std::vector<Case> Cases() {
    // With code and status these 25 bytes make 27, the largest count accepted.
    const Bytes data25 = Seq(25, 0x40);
    return {
        {"short_answer", BuildAnswer(ShortAnswer({0xFE, 0xC5})), {3, 7}, kShortCmd0, {Done()},
         Bytes{4, 0, 0, 0xFE, 0xC5}},
        {"one_preamble_is_ignored", With(ShortAnswer(), [](auto& a) { a.preambles = 1; }), {}, kShortCmd0, {}, {}},
        {"two_preambles_are_enough", With(ShortAnswer({7}), [](auto& a) { a.preambles = 2; }), {1}, kShortCmd0,
         {Done()}, Bytes{3, 0, 0, 7}},
        {"twenty_preambles", With(ShortAnswer(), [](auto& a) { a.preambles = 20; }), {10}, kShortCmd0, {Done()},
         Bytes{2, 0, 0}},
        {"byte_count_28_is_dropped", With(ShortAnswer(Seq(26, 1)), [](auto& a) { a.byteCount = 28; }), {}, kShortCmd0,
         {Drop(DropReason::ByteCountTooLarge)}, {}},
        {"byte_count_27_is_taken", BuildAnswer(ShortAnswer(data25, 8, 0x11)), {6, 20}, kShortCmd0, {Done()},
         Cat(Bytes{27, 8, 0x11}, data25)},
        {"byte_count_0_is_dropped", With(ShortAnswer(), [](auto& a) { a.byteCount = 0; }), {}, kShortCmd0,
         {Drop(DropReason::ByteCountZero)}, {}},
        {"byte_count_1_has_a_code_only", With(ShortAnswer({}, 0x40), [](auto& a) { a.byteCount = 1; }), {},
         kShortCmd0, {Done()}, Bytes{1, 0x40}},
        {"other_short_address", With(ShortAnswer(), [](auto& a) { a.address = {0x84}; }), {}, kShortCmd0,
         {Drop(DropReason::ShortAddress)}, {}},
        {"master_and_burst_bits_are_not_checked", With(ShortAnswer({9}), [](auto& a) { a.address = {0x43}; }), {},
         kShortCmd0, {Done()}, Bytes{3, 0, 0, 9}},
        {"long_answer", BuildAnswer(LongAnswer({1, 2, 3})), {6, 7, 8}, kLongCmd13, {Done()}, Bytes{5, 0, 0, 1, 2, 3}},
        {"long_answer_secondary_master_bits", With(LongAnswer(), [](auto& a) { a.address[0] = 0x45; }), {}, kLongCmd13,
         {Done()}, Bytes{2, 0, 0}},
        {"long_answer_other_device_id", With(LongAnswer(), [](auto& a) { a.address[4] = 0x57; }), {}, kLongCmd13,
         {Drop(DropReason::LongAddress)}, {}},
        {"long_answer_other_manufacturer", With(LongAnswer(), [](auto& a) { a.address[0] = 0x86; }), {}, kLongCmd13,
         {Drop(DropReason::LongAddress)}, {}},
        {"other_command", With(ShortAnswer(), [](auto& a) { a.command = 1; }), {}, kShortCmd0,
         {Drop(DropReason::WrongCommand)}, {}},
        {"bad_checksum", With(ShortAnswer({1, 2}), [](auto& a) { a.checksumDelta = 0x01; }), {}, kShortCmd0,
         {Drop(DropReason::BadChecksum)}, {}},
        {"request_echo_is_not_an_answer", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x81}, {},
         kShortCmd0, {Drop(DropReason::BadDelimiter)}, {}},
        {"noise_then_answer", Cat(Bytes{0x00, 0xFF, 0xFF, 0x55}, BuildAnswer(ShortAnswer({5}))), {2, 5}, kShortCmd0,
         {Drop(DropReason::BadDelimiter), Done()}, Bytes{3, 0, 0, 5}},
        {"dropped_frame_then_answer",
         Cat(With(ShortAnswer({1}), [](auto& a) { a.checksumDelta = 0x80; }), BuildAnswer(ShortAnswer({2}))), {9},
         kShortCmd0, {Drop(DropReason::BadChecksum), Done()}, Bytes{3, 0, 0, 2}},
        {"ff_in_data", BuildAnswer(ShortAnswer({0xFF, 0xFF, 0xFF, 0x06})), {8}, kShortCmd0, {Done()},
         Bytes{6, 0, 0, 0xFF, 0xFF, 0xFF, 0x06}},
    };
}

// Restarts the machine, then feeds the bytes chunk by chunk and collects every result other than
// Continue. The splits must be in ascending order, since each chunk starts where the last one
// ended.
std::vector<Event> FeedInChunks(const Case& c, const std::vector<std::size_t>& splits, ReceiveMachine& m) {
    m.restart(c.expect);
    std::vector<Event> events;
    std::size_t from = 0;
    std::vector<std::size_t> bounds = splits;
    // The end of the bytes closes the last chunk, so a case without splits is fed in one go.
    bounds.push_back(c.bytes.size());
    for (std::size_t to : bounds) {
        // One "read": the machine's state carries over to the next one.
        for (std::size_t i = from; i < to && i < c.bytes.size(); ++i) {
            const FeedResult r = m.feed(c.bytes[i]);
            if (r == FeedResult::FrameDone) events.push_back(Done());
            // The reason is read at once, because the next drop or completed frame overwrites it.
            if (r == FeedResult::Dropped) events.push_back(Drop(m.lastDropReason()));
        }
        from = to;
    }
    return events;
}

class LinkReceiveMachine : public ::testing::TestWithParam<Case> {};

TEST_P(LinkReceiveMachine, YieldsTheFrameOrTheDropReason) {
    const Case& c = GetParam();
    ReceiveMachine m;
    const std::vector<Event> events = FeedInChunks(c, c.splits, m);
    EXPECT_EQ(events, c.events) << "got " << Describe(events) << " for "
                                << FormatHartFrame(FrameDirection::FromInstrument, c.bytes);
    if (c.response) {
        // Compares as many bytes as the case lists; what lies beyond them in the buffer may be
        // left from an earlier frame.
        const Bytes got(m.response().bytes.begin(), m.response().bytes.begin() + c.response->size());
        EXPECT_EQ(got, *c.response);
        // Count, code and status come before the data, so a response of three bytes or fewer has
        // none. "byte_count_1_has_a_code_only" lists two.
        const std::size_t dataBytes = c.response->size() > 3 ? c.response->size() - 3 : 0;
        // The data must also stand alone from index 0 of the second buffer.
        EXPECT_TRUE(std::equal(c.response->end() - static_cast<std::ptrdiff_t>(dataBytes), c.response->end(),
                               m.responseData().begin()));
        EXPECT_EQ(m.response().data().size(), dataBytes);
    }
    // A completed frame, a drop and ignored bytes all have to leave the machine ready for the next
    // answer.
    EXPECT_EQ(m.state(), ReceiveState::Hunt) << ReceiveStateName(m.state());
}

TEST_P(LinkReceiveMachine, AnyChunkingGivesTheSameResult) {
    const Case& c = GetParam();
    // Both ends are included: 0 makes the first chunk empty, the full size makes the last one
    // empty. A new machine for each split keeps one run from affecting the next.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
        ReceiveMachine m;
        EXPECT_EQ(FeedInChunks(c, {split}, m), c.events) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Link, LinkReceiveMachine, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(LinkReceiveMachineBounds, LongRunsOfAnyByteStayInsideTheBuffers) {
    // Byte count 0 followed by far more bytes than the buffer holds, then
    // frames with the largest count back to back: nothing is written past 128
    // bytes (the sanitizer build checks the writes) and the machine keeps hunting.
    ReceiveMachine m;
    m.restart(kShortCmd0);
    Bytes stream = With(ShortAnswer(), [](auto& a) { a.byteCount = 0; });
    // The count of 0 has already sent the machine back to HUNT, and none of these bytes is a
    // preamble, so they pass without a result.
    stream.insert(stream.end(), 300, 0x42);
    for (int i = 0; i < 10; ++i) stream = Cat(stream, BuildAnswer(ShortAnswer(Seq(25, static_cast<std::uint8_t>(i)))));
    int done = 0;
    for (std::uint8_t b : stream) {
        if (m.feed(b) == FeedResult::FrameDone) ++done;
        ASSERT_LE(m.response().byteCount(), kMaxAnswerByteCount);
    }
    // Every full-size frame completes, so neither the refused start nor the frame before it
    // disturbs the next one.
    EXPECT_EQ(done, 10);
}

TEST(LinkReceiveMachineBounds, KeepsTheLastFrameForTheTrace) {
    ReceiveMachine m;
    m.restart(kShortCmd0);
    const Bytes answer = BuildAnswer(ShortAnswer({0xAB}));
    for (std::uint8_t b : answer) m.feed(b);
    // Equal to the whole answer because its five preambles are within the 20 that are kept.
    EXPECT_EQ(Bytes(m.lastFrame().begin(), m.lastFrame().end()), answer);
}

}  // namespace
}  // namespace tvx::hart::wire
