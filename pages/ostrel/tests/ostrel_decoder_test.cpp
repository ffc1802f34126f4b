// The Ostrel frame's decoders: the standard output block of commands 238
// and 239 field by field as far as an answer carries it, the three key
// bytes of command 244, the standard layouts of every other command.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/ostrel/ostrel_table.h"

namespace tvx::pages::ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using hart::DeviceRecord;
using hart::OutputBlock;

void PutFloat(Bytes& b, float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(u >> shift));
}

// The 18 bytes of an output block: codes, factor, flag, sensitivity, cut-off.
Bytes BlockBytes(const OutputBlock& o) {
    Bytes b(o.userUnitCodes.begin(), o.userUnitCodes.end());
    PutFloat(b, o.userUnitFactor);
    b.push_back(o.userUnitFlag);
    PutFloat(b, o.sensitivity);
    PutFloat(b, o.flowCutoff);
    return b;
}

const OutputBlock kBefore{{1, 1, 1, 1, 1}, 1.0f, 1, 4.0f, 0.01f};
const OutputBlock kAnswer{{0, 25, 26, 27, 28}, 2.5f, 7, 16.0f, 0.05f};

// `count` data bytes of an answer to `command` whose block starts at `base`.
DeviceRecord Decoded(int command, std::size_t base, std::size_t count) {
    Bytes data(base, 0xAA);   // the echoed guard bytes (238) or the leading byte (239)
    const Bytes block = BlockBytes(kAnswer);
    data.insert(data.end(), block.begin(), block.end());
    data.resize(count);
    DeviceRecord r;
    r.outputBlock = kBefore;
    Decoder().Decode(command, hart::ByteReader(data), r);
    return r;
}

TEST(OstrelDecoders, TheOutputBlockTakesTheFieldsAnAnswerCarriesWhole) {
    struct Case {
        const char* what;
        int command;
        std::size_t base, count;
        OutputBlock expected;
    };
    const Case cases[] = {
        {"238, the short write form", 238, 2, 12, {kAnswer.userUnitCodes, 2.5f, 7, 4.0f, 0.01f}},
        {"238, the whole block", 238, 2, 20, kAnswer},
        {"239, up to the flag", 239, 1, 11, {kAnswer.userUnitCodes, 2.5f, 7, 4.0f, 0.01f}},
        {"239, the whole block", 239, 1, 19, kAnswer},
        // A field the answer reaches only in part keeps its value.
        {"238, two bytes of the sensitivity", 238, 2, 14, {kAnswer.userUnitCodes, 2.5f, 7, 4.0f, 0.01f}},
        {"239, three bytes of the cut-off", 239, 1, 18, {kAnswer.userUnitCodes, 2.5f, 7, 16.0f, 0.01f}},
        {"238, the guard bytes alone", 238, 2, 2, kBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decoded(c.command, c.base, c.count).outputBlock, c.expected);
    }
}

TEST(OstrelDecoders, KeyStatesTakeThreeBytesAndLeaveTheLastTwo) {
    DeviceRecord r;
    r.keyStates = {9, 9, 9, 9, 9};
    const Bytes answer{0x11, 0x22, 0x33, 0x44, 0x55};
    Decoder().Decode(244, hart::ByteReader(answer), r);
    EXPECT_EQ(r.keyStates, (std::array<std::uint8_t, 5>{0x11, 0x22, 0x33, 9, 9}));
}

TEST(OstrelDecoders, EveryOtherCommandHasItsStandardLayout) {
    for (const auto& c : hart::StandardDecodedCommands()) {
        const auto* own = Decoder().Find(c.command);
        ASSERT_NE(own, nullptr) << int(c.command);
        if (c.command != 244) {
            EXPECT_EQ(own->layout, c.layout) << int(c.command);
            EXPECT_EQ(own->base, c.base) << int(c.command);
        }
    }
    EXPECT_EQ(Decoder().Find(3), nullptr);
    EXPECT_EQ(Decoder().Find(240), nullptr);
}

}  // namespace
}  // namespace tvx::pages::ostrel
