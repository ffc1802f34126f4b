// The main program's decoders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tvx/hart/response_decoders.h"

namespace tvx::hart {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte is 0x5A, so a field the decoder skips still reads 0x5A and a wrongly written zero
// shows up. As a float the pattern is an ordinary finite number, which equals itself; a NaN
// pattern would break the comparisons below.
HostDeviceRecord DirtyHostRecord() {
    HostDeviceRecord r;
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    return r;
}

const Bytes kIdentityAnswer = {0xFE, 0xC5, 0x0A, 0x05, 0x05, 0x01, 0x1A, 0x01, 0x00, 0x12, 0x34, 0x56};

// The first address byte is the low six bits of the manufacturer byte: 0xC5 & 0x3F = 0x05. The
// field manufacturerId keeps all of 0xC5.
TEST(HostDecoder, IdentityBuildsTheLongAddress) {
    HostDeviceRecord record;
    DecodeHostResponse(0, ByteReader(kIdentityAnswer), record);
    EXPECT_EQ(record.longAddress, (std::array<std::uint8_t, 5>{0x05, 0x0A, 0x12, 0x34, 0x56}));
    EXPECT_EQ(record.manufacturerId, 0xC5);
    EXPECT_EQ(record.softwareRevision, 0x1A);
    EXPECT_EQ(Id24(record.deviceId), 0x123456u);
}

TEST(HostDecoder, ShortIdentityLeavesTheLongAddress) {
    // The full answer has 12 bytes, so 11 cuts off only the last byte of the device id; even then
    // no partly built address may be stored.
    for (std::size_t n : {0u, 3u, 11u}) {
        SCOPED_TRACE(n);
        HostDeviceRecord record = DirtyHostRecord();
        DecodeHostResponse(0, ByteReader(std::span(kIdentityAnswer).first(n)), record);
        EXPECT_EQ(record.longAddress, DirtyHostRecord().longAddress);
    }
}

TEST(HostDecoder, ForgettingTheIdentityClearsTheAnswerOfCommandZeroAndTheLongAddress) {
    HostDeviceRecord record = DirtyHostRecord();
    // Stops the test here if the decode fails, since the checks below are about forgetting values
    // an answer really brought.
    ASSERT_TRUE(DecodeHostResponse(0, ByteReader(kIdentityAnswer), record).Complete());
    ForgetIdentity(record);
    EXPECT_EQ(record.longAddress, (std::array<std::uint8_t, 5>{}));
    EXPECT_EQ(record.manufacturerId, 0);
    EXPECT_EQ(record.deviceType, 0);
    EXPECT_EQ(record.softwareRevision, 0);
    EXPECT_EQ(record.deviceId, (std::array<std::uint8_t, 3>{}));
    // What other commands told stays.
    EXPECT_EQ(record.pollingAddress, DirtyHostRecord().pollingAddress);
    EXPECT_EQ(record.upperRange, DirtyHostRecord().upperRange);
}

TEST(HostDecoder, OutputInformationSetsTheRangeUnitNotThePvUnit) {
    HostDeviceRecord record = DirtyHostRecord();
    // The floats come most significant byte first: 42 C8 00 00 is 100.0 and 3F 80 00 00 is 1.0.
    const Bytes data = {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x3F, 0x80, 0x00, 0x00, 0x01, 0xFA};
    DecodeHostResponse(15, ByteReader(data), record);
    // Comparing whole records also catches a write to any field not listed here, such as the PV
    // unit.
    HostDeviceRecord expected = DirtyHostRecord();
    expected.alarmSelect = 0; expected.transferFunction = 1; expected.rangeUnit = 12;
    expected.upperRange = 100.0f; expected.lowerRange = 0.0f; expected.damping = 1.0f;
    expected.writeProtect = 1; expected.privateLabel = 0xFA;
    EXPECT_TRUE(record == expected);
}

TEST(HostDecoder, SubTypeOnlyUnderItsMarker) {
    // An expected 0x5A means the field was left untouched.
    struct Case { Bytes data; std::uint8_t firstByte; std::uint8_t subType; };
    const Case cases[] = {
        {{0xFF, 0x50}, 0xFF, 0x50},
        {{0x00, 0x50}, 0x00, 0x5A},   // no marker: the sub-type keeps its value
        {{0xFF}, 0xFF, 0x5A},         // marker without the byte
        {{}, 0x5A, 0x5A},
    };
    for (const auto& c : cases) {
        HostDeviceRecord record = DirtyHostRecord();
        DecodeHostResponse(202, ByteReader(c.data), record);
        EXPECT_EQ(record.cmd202FirstByte, c.firstByte);
        EXPECT_EQ(record.subType, c.subType);
    }
}

TEST(HostDecoder, DecodesItsCommandsAndIgnoresTheRest) {
    // Long enough that a command is not ignored merely for lack of data, and 0x41 differs from the
    // 0x5A fill, so a stray write would show.
    const Bytes data(25, 0x41);
    for (int command : {2, 11, 33, 34, 35, 47, 48, 129, 201, 244}) {
        HostDeviceRecord record = DirtyHostRecord();
        EXPECT_FALSE(DecodeHostResponse(command, ByteReader(data), record).decoded) << command;
        EXPECT_TRUE(record == DirtyHostRecord());
    }
    HostDeviceRecord record = DirtyHostRecord();
    DecodeHostResponse(6, ByteReader(Bytes{0x07}), record);
    EXPECT_EQ(record.pollingAddress, 7);
    DecodeHostResponse(128, ByteReader(data), record);
    EXPECT_EQ(record.cmd128Bytes[11], 0x41);
    // Packed text takes six bits a character: 24 * 8 / 6 = 32. Parentheses matter, as braces would
    // make a two-byte vector.
    DecodeHostResponse(17, ByteReader(Bytes(24, 0x82)), record);   // blanks ...
    // The length is counted up to the first zero byte, so this also needs a terminator right after
    // the 32nd character.
    EXPECT_EQ(std::string(record.message.data()).size(), 32u);
}

}  // namespace
}  // namespace tvx::hart
