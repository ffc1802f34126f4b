// Elvaro's decoders on byte fixtures: the numbered probe parameters of 144
// and 145, the connection flags of block 0, the version byte of block 255
// and the torque-tube room's decoders for everything else.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tvx/pages/corvel/elvaro_decoder.h"
#include "tvx/hart/byte_reader.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/plugin/testing/bytes.h"

namespace tvx::pages::corvel::elvaro {
namespace elvaro_record_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tvx::hart::DeviceRecord;

Bytes F(float v) { return ::tvx::plugin::testing::FloatBytes(v); }

using ::tvx::plugin::testing::Concat;

tvx::hart::DecodeOutcome Decode(int command, const Bytes& data, DeviceRecord& record) {
    return Decoder().Decode(command, tvx::hart::ByteReader(data.data(), data.size()), record);
}

// A block from its number on: two parameters, three (code, value) pairs.
Bytes Block(std::uint8_t number, std::uint8_t p1, std::uint8_t p2) {
    return Concat({{number, p1, p2, 57}, F(1.5f), {48}, F(2.5f), {49}, F(3.5f)});
}
// The same block as command 201 or 202 answers it.
Bytes BlockAnswer(int command, std::uint8_t number, std::uint8_t p1, std::uint8_t p2) {
    const auto guard = tvx::hart::RequestGuard();
    return command == 201 ? Concat({{guard[0], guard[1]}, Block(number, p1, p2)}) : Block(number, p1, p2);
}

// A record whose probe parameters, flags, version and general block all
// hold something.
DeviceRecord Filled() {
    DeviceRecord r;
    for (std::size_t n = 0; n < r.probeParams.size(); ++n) r.probeParams[n] = 100.0f + static_cast<float>(n);
    r.versionByte = 0x21;
    r.calBlock = {7, 1, 2, 3, 4.0f, 5, 6.0f, 7, 8.0f};
    r.displacer.height = 800.0f;
    return r;
}

TEST(ElvaroDecoder, EachProbeParameterFillsOnlyItsOwnEntryFromDataZero) {
    for (int command : {144, 145}) {
        for (std::uint8_t n = 0; n <= tvx::hart::kProbeSecondAlarmUpper; ++n) {
            SCOPED_TRACE(std::to_string(command) + " parameter " + std::to_string(n));
            DeviceRecord r = Filled();
            DeviceRecord expected = r;
            expected.probeParams[n] = 340.0f;
            ASSERT_TRUE(Decode(command, Concat({{n, 0x31}, F(340.0f)}), r).Complete());
            EXPECT_EQ(r, expected) << "the unit byte is not kept, the displacer stays";
        }
    }
}

TEST(ElvaroDecoder, ANumberOutsideTheTableOrAShortAnswerChangesNothing) {
    struct Case {
        const char* what;
        Bytes answer;
        bool complete;
    };
    const Case cases[] = {
        {"number 11", Concat({{11, 49}, F(5.0f)}), true},
        {"number 255", Concat({{255, 49}, F(5.0f)}), true},
        {"no data", {}, true},
        {"the speed of sound one byte short", {4, 49, 0x43, 0xAA, 0x00}, false},
        {"the number alone", {4}, false},
    };
    for (int command : {144, 145}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(command) + " " + c.what);
            DeviceRecord r = Filled();
            EXPECT_EQ(Decode(command, c.answer, r).Complete(), c.complete);
            EXPECT_EQ(r, Filled());
        }
    }
}

TEST(ElvaroDecoder, BlockZeroSetsAndClearsBothConnectionFlags) {
    struct Case {
        std::uint8_t param2;
        std::uint8_t secondFloat, tempSensor;
    };
    const Case cases[] = {{0xC0, 1, 1}, {0x00, 0, 0}, {0x40, 1, 0}, {0x80, 0, 1}, {0x3F, 0, 0}, {0xFF, 1, 1}};
    for (int command : {201, 202}) {
        DeviceRecord r;
        for (const Case& c : cases) {   // each after the one before: a later block 0 clears what it lacks
            SCOPED_TRACE(std::to_string(command) + " param2 " + std::to_string(c.param2));
            ASSERT_TRUE(Decode(command, BlockAnswer(command, 0, 0x20, c.param2), r).Complete());
            EXPECT_EQ(r.secondFloatConnected, c.secondFloat);
            EXPECT_EQ(r.tempSensorConnected, c.tempSensor);
            EXPECT_EQ(r.calBlock, (tvx::hart::CalBlock{0, 0x20, c.param2, 57, 1.5f, 48, 2.5f, 49, 3.5f}));
        }
    }
}

TEST(ElvaroDecoder, OtherBlocksLeaveTheFlags) {
    for (int command : {201, 202}) {
        for (std::uint8_t block : {1, 7, 19, 26}) {
            SCOPED_TRACE(std::to_string(command) + " block " + std::to_string(block));
            DeviceRecord r;
            r.secondFloatConnected = 1;
            r.tempSensorConnected = 1;
            ASSERT_TRUE(Decode(command, BlockAnswer(command, block, 0x11, 0x00), r).Complete());
            EXPECT_EQ(r.secondFloatConnected, 1);
            EXPECT_EQ(r.tempSensorConnected, 1);
        }
    }
}

TEST(ElvaroDecoder, BlockTwoFiftyFiveOfARead202IsTheVersionByteAlone) {
    DeviceRecord r = Filled();
    ASSERT_TRUE(Decode(202, Block(255, 0x36, 0x99), r).Complete());
    EXPECT_EQ(r.versionByte, 0x36);
    DeviceRecord expected = Filled();
    expected.versionByte = 0x36;
    expected.calBlock.blockNumber = 255;
    EXPECT_EQ(r, expected) << "the general block keeps all but its number";
    // The number and the version are all it needs.
    DeviceRecord shortAnswer = Filled();
    ASSERT_TRUE(Decode(202, {255, 0x37}, shortAnswer).Complete());
    EXPECT_EQ(shortAnswer.versionByte, 0x37);
    EXPECT_FALSE(Decode(202, {255}, shortAnswer).Complete());
    EXPECT_EQ(shortAnswer.versionByte, 0x37);
}

TEST(ElvaroDecoder, BlockTwoFiftyFiveOfAWrite201IsAGeneralBlock) {
    DeviceRecord r = Filled();
    ASSERT_TRUE(Decode(201, BlockAnswer(201, 255, 0x36, 0x05), r).Complete());
    EXPECT_EQ(r.versionByte, 0x21);
    EXPECT_EQ(r.calBlock, (tvx::hart::CalBlock{255, 0x36, 0x05, 57, 1.5f, 48, 2.5f, 49, 3.5f}));
}

TEST(ElvaroDecoder, TheTorqueTubeBlocksStayInTheirSlots) {
    for (int command : {201, 202}) {
        SCOPED_TRACE(command);
        DeviceRecord r = Filled();
        ASSERT_TRUE(Decode(command, BlockAnswer(command, 20, 0x42, 0x00), r).Complete());
        const tvx::pages::corvel::TorqueTubeValues t = tvx::pages::corvel::TorqueTube(r);
        EXPECT_EQ(t.material, 0x42);
        EXPECT_FLOAT_EQ(t.manualG, 3.5f);
        EXPECT_EQ(r.calBlock.param1, Filled().calBlock.param1);
        ASSERT_TRUE(Decode(command, BlockAnswer(command, 23, 0, 0), r).Complete());
        EXPECT_FLOAT_EQ(tvx::pages::corvel::TorqueTube(r).designLightDensity, 1.5f);
        EXPECT_FLOAT_EQ(tvx::pages::corvel::TorqueTube(r).designHeavyDensity, 2.5f);
    }
}

TEST(ElvaroDecoder, EveryOtherCommandIsTheTorqueTubeRoomsOwn) {
    const auto& room = tvx::pages::corvel::Decoder();
    for (int command = 0; command < 256; ++command) {
        const auto* mine = Decoder().Find(command);
        const auto* theirs = room.Find(command);
        if (command == 144 || command == 145 || command == 201 || command == 202) {
            ASSERT_NE(mine, nullptr) << command;
            EXPECT_NE(mine->layout, theirs->layout) << command;
            continue;
        }
        ASSERT_EQ(mine == nullptr, theirs == nullptr) << command;
        if (mine) {
            EXPECT_EQ(mine->layout, theirs->layout) << command;
            EXPECT_EQ(mine->base, theirs->base) << command;
        }
    }
}

}  // namespace
}  // namespace elvaro_record_test
}  // namespace tvx::pages::corvel::elvaro
