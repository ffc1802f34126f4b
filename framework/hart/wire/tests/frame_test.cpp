/*
 * Checks the bytes of built requests, the text rendering of frames and the scaling of the link's
 * waits. Frame tests compare whole byte sequences through Build(); the rendering cases are a table
 * run by one parameterised test. The timing tests construct HartTiming with explicit scales, so
 * the environment does not affect them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tvx/hart/wire/hart_frame.h"
#include "tvx/hart/wire/hart_timing.h"

namespace tvx::hart::wire {
namespace {

// Returns just the used part of the buffer, after checking that the returned length and the one
// stored in the frame agree.
std::vector<std::uint8_t> Build(const FrameRequest& request) {
    HartFrame frame;
    const std::size_t n = BuildHartFrame(request, frame);
    EXPECT_EQ(n, frame.length);
    return {frame.bytes.begin(), frame.bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(LinkFrame, CommandZeroAtPollingAddressThreeIsAShortFrame) {
    FrameRequest request;
    request.pollingAddress = 3;
    request.command = 0;
    // The checksum is 0x02 ^ 0x83 = 0x81; the two zero bytes, command and count, do not change it.
    EXPECT_EQ(Build(request), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x81}));
}

TEST(LinkFrame, LongFrameSetsTheMasterBitInTheFirstAddressByte) {
    FrameRequest request;
    request.longFrame = true;
    request.longAddress = {0x05, 0x0A, 0x12, 0x34, 0x56};
    request.command = 34;
    const std::uint8_t damping[] = {0x3F, 0x80, 0x00, 0x00};
    // The request refers to this array through a span, so the array has to outlive the Build()
    // call.
    request.data = damping;
    const std::vector<std::uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0x85, 0x0A, 0x12,
                                                0x34, 0x56, 0x22, 0x04, 0x3F, 0x80, 0x00, 0x00, 0xE4};
    EXPECT_EQ(Build(request), expected);
    // Skips the five preambles, which are not part of the checksum.
    EXPECT_EQ(HartChecksum({expected.data() + 5, expected.size() - 5}), 0) << "XOR over delimiter..checksum is zero";
}

TEST(LinkFrame, RequestDataStopAtThirtyEightBytes) {
    std::vector<std::uint8_t> data(60, 0x11);
    FrameRequest request;
    request.longFrame = true;
    request.data = data;
    const auto frame = Build(request);
    // The largest request fills the buffer exactly: 5 preambles, delimiter, 5 address bytes,
    // command, count, 38 data bytes and checksum make 52.
    ASSERT_EQ(frame.size(), kFrameBufferSize);
    // Index 12 is the count byte: 5 preambles, delimiter, 5 address bytes and the command come
    // before it. It holds the shortened count, not 60.
    EXPECT_EQ(frame[12], kMaxRequestData);
}

struct FormatCase {
    const char* name;
    FrameDirection direction;
    std::vector<std::uint8_t> bytes;
    std::string expected;
};

// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class LinkFrameFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LinkFrameFormat, RendersOneLine) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatHartFrame(c.direction, c.bytes), c.expected);
}

// The cases cover a right and a wrong checksum, a frame that ends before its count, bytes after
// the checksum, and no bytes at all. In "trailing" the count at index 4 is 2, so the checksum is
// at 4 + 1 + 2 = 7 and 0xAA follows the bar. The names become part of the test names, so they must
// be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Link, LinkFrameFormat,
    ::testing::Values(
        FormatCase{"request", FrameDirection::ToInstrument,
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x83, 0x00, 0x00, 0x81},
                   "TX FF FF FF FF FF 02 83 00 00 [81]"},
        FormatCase{"bad_checksum", FrameDirection::FromInstrument,
                   {0xFF, 0xFF, 0x06, 0x83, 0x00, 0x02, 0x00, 0x00, 0x80},
                   "RX FF FF 06 83 00 02 00 00 [80!=87]"},
        FormatCase{"truncated", FrameDirection::FromInstrument, {0xFF, 0xFF, 0x86, 0x85, 0x0A},
                   "RX FF FF 86 85 0A ..."},
        FormatCase{"trailing", FrameDirection::FromInstrument,
                   {0xFF, 0x06, 0x83, 0x00, 0x02, 0x00, 0x00, 0x87, 0xAA},
                   "RX FF 06 83 00 02 00 00 [87] | AA"},
        FormatCase{"empty", FrameDirection::ToInstrument, {}, "TX"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(LinkTiming, ConstantsScaleTogether) {
    const HartTiming real = HartTiming::Standard();
    EXPECT_EQ(real.firstCharWait(), std::chrono::milliseconds(380));
    EXPECT_EQ(real.pause(), std::chrono::milliseconds(500));
    EXPECT_EQ(real.answerWait(), std::chrono::milliseconds(800));
    // Nine bytes hold RTS for (9 + 1) * 9.16 = 91.6 ms; at scale 0.05 that is 4.58 ms.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(real.rtsHold(9)), std::chrono::microseconds(91600));
    const HartTiming fast{0.05};
    EXPECT_EQ(fast.quietGap(HartTiming::kQuietGapStartMs), std::chrono::milliseconds(19));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(fast.rtsHold(9)), std::chrono::microseconds(4580));
}

// The two time-outs end when the answer comes; scaled down they keep the
// time a loaded computer may take to hand a byte on, and never exceed their
// own figure. That time itself (the stall a frame begun may make) scales up
// only. Everything else scales all the way.
TEST(LinkTiming, TimeOutsScaleDownToTheirShortest) {
    using std::chrono::milliseconds;
    struct Case {
        double scale;
        milliseconds firstChar, answer, pause, delivery;
    };
    // At 0.5 the first-character wait would be 190 ms and is held at 200, while the answer wait of
    // 400 is above the limit and scales freely. At 2.0 everything doubles, the delivery allowance
    // included.
    for (const Case& c :
         {Case{1.0, milliseconds(380), milliseconds(800), milliseconds(500), milliseconds(200)},
          Case{0.5, milliseconds(200), milliseconds(400), milliseconds(250), milliseconds(200)},
          Case{0.1, milliseconds(200), milliseconds(200), milliseconds(50), milliseconds(200)},
          Case{0.002, milliseconds(200), milliseconds(200), milliseconds(1), milliseconds(200)},
          Case{2.0, milliseconds(760), milliseconds(1600), milliseconds(1000), milliseconds(400)}}) {
        SCOPED_TRACE(c.scale);
        const HartTiming t{c.scale};
        // Rounded because ms() cuts off fractions of a clock tick, which scales without an exact
        // binary form can leave.
        EXPECT_EQ(std::chrono::round<milliseconds>(t.firstCharWait()), c.firstChar);
        EXPECT_EQ(std::chrono::round<milliseconds>(t.answerWait()), c.answer);
        EXPECT_EQ(std::chrono::round<milliseconds>(t.pause()), c.pause);
        EXPECT_EQ(std::chrono::round<milliseconds>(t.deliveryAllowance()), c.delivery);
    }
}

}  // namespace
}  // namespace tvx::hart::wire
