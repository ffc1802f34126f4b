// Tolvane's decoder and transport in-process, through the plug-in's profile:
// the calibration blocks of commands 202 and 201 as byte fixtures (the
// sensor record of block 48 in its own fields, block 255 read in the
// ordinary layout), a short answer, and the code of a refused answer kept
// until the next transaction, against the simulated Tolvane instrument.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/hart/byte_reader.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/testing/model_host.h"

namespace tolvane::testing {
namespace {

namespace sp = tvx::sim::pressure;
using Bytes = std::vector<std::uint8_t>;
using tvx::hart::ByteReader;
using tvx::hart::CalBlock;
using tvx::hart::DeviceRecord;

// What the record held before, from earlier answers.
const CalBlock kEarlier{3, 0x5A, 0x03, 12, 1.5f, 12, 2.5f, 12, 3.5f};
constexpr std::uint8_t kEarlierVersion = 0x44;

DeviceRecord Earlier() {
    DeviceRecord r;
    r.calBlock = kEarlier;
    r.versionCode = kEarlierVersion;
    r.sensorType = 32;
    r.sensorEepromValid = 0;
    r.boardEepromValid = 1;
    r.calDataConsistent = 0;
    return r;
}

// The answer's data bytes decoded into a record that held Earlier().
struct Decoded {
    bool complete = false;
    DeviceRecord record;
};
Decoded Decode(int command, const Bytes& data) {
    Decoded d{false, Earlier()};
    d.complete = Decoder().Decode(command, ByteReader(data), d.record).Complete();
    return d;
}

// The ordinary 18-byte block: number, two parameters, three (unit, value)
// pairs of 0.75, 2.0 and 3.0 kPa.
Bytes OrdinaryBlock(std::uint8_t block, std::uint8_t p1, std::uint8_t p2) {
    return {block, p1, p2, 12, 0x3F, 0x40, 0, 0, 12, 0x40, 0x00, 0, 0, 12, 0x40, 0x40, 0, 0};
}

TEST(TolvaneDecoder, Block48IsTheSensorRecordAndLeavesTheBlocksParameters) {
    const Decoded d = Decode(202, {48, 16, 1, 0, 0, 0, 0, 0, 1});
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.record.sensorType, 16);
    EXPECT_EQ(d.record.sensorEepromValid, 1);
    EXPECT_EQ(d.record.boardEepromValid, 0);
    EXPECT_EQ(d.record.calDataConsistent, 1);
    CalBlock expected = kEarlier;
    expected.blockNumber = 48;
    EXPECT_EQ(d.record.calBlock, expected);
    EXPECT_EQ(d.record.versionCode, kEarlierVersion);
}

TEST(TolvaneDecoder, Block255IsAnOrdinaryBlockWithTheVersionInItsFirstParameter) {
    const Decoded d = Decode(202, OrdinaryBlock(255, 0x21, 0x07));
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.record.calBlock.blockNumber, 255);
    EXPECT_EQ(d.record.calBlock.param1, 0x21);
    EXPECT_EQ(d.record.calBlock.param2, 0x07);
    EXPECT_EQ(d.record.calBlock.value1, 0.75f);
    EXPECT_EQ(d.record.calBlock.value3, 3.0f);
    EXPECT_EQ(d.record.versionCode, kEarlierVersion) << "the layer's version field is not Tolvane's";
}

TEST(TolvaneDecoder, WritesOfBlock48TakeOnlyTheEchoedTypeAndOthersTheOrdinaryLayout) {
    const std::uint8_t g0 = tvx::hart::RequestGuard()[0], g1 = tvx::hart::RequestGuard()[1];
    Bytes type{g0, g1, 48, 16, 1, 1};
    type.resize(20, 0);
    Decoded d = Decode(201, type);
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.record.sensorType, 16);
    EXPECT_EQ(d.record.sensorEepromValid, 0) << "data 4 is no validity";
    EXPECT_EQ(d.record.boardEepromValid, 1);
    CalBlock expected = kEarlier;
    expected.blockNumber = 48;
    EXPECT_EQ(d.record.calBlock, expected);

    Bytes block{g0, g1};
    const Bytes ordinary = OrdinaryBlock(255, 0x11, 0x02);
    block.insert(block.end(), ordinary.begin(), ordinary.end());
    d = Decode(201, block);
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.record.calBlock.blockNumber, 255);
    EXPECT_EQ(d.record.calBlock.param1, 0x11);
    EXPECT_EQ(d.record.versionCode, kEarlierVersion);
    EXPECT_EQ(d.record.sensorType, 32);
}

// A short sensor record is a failed read, as every short answer is: nothing
// of it is taken, so the page never shows validities of two answers mixed.
TEST(TolvaneDecoder, AShortSensorRecordTakesNothing) {
    for (const Bytes& data : {Bytes{48, 16, 1, 1}, Bytes{48}}) {
        const Decoded d = Decode(202, data);
        EXPECT_FALSE(d.complete) << data.size();
        EXPECT_EQ(d.record.sensorType, 32) << data.size();
        EXPECT_EQ(d.record.sensorEepromValid, 0) << data.size();
        EXPECT_EQ(d.record.boardEepromValid, 1) << data.size();
        EXPECT_EQ(d.record.calBlock, kEarlier) << data.size();
    }
}

class TolvaneTransportTest : public ::testing::Test {
protected:
    TolvaneTransportTest() : transport(*profile.decoder) {
        transport.SetPolicy(profile.transport);
        transport.Attach(tvx::plugin::testing::ModelHost::Callbacks());
        transport.Record().calBlock = kEarlier;
    }
    int Write201(std::uint8_t block, std::uint8_t param1) {
        tvx::hart::RequestWriter w;
        w.Guard().Byte(block).Byte(param1).Byte(0);
        for (int k = 0; k < 3; ++k) w.Byte(0).Float(0.0f);
        return transport.Send(201, w);
    }
    int Read202(std::uint8_t block) {
        return transport.Send(202, tvx::hart::RequestWriter().Guard().Byte(block).Byte(0).Byte(0));
    }
    std::uint8_t Code() { return transport.LastExchange().responseCode; }

    tvx::plugin::testing::ModelHost host{"tolvane"};
    const tvx::plugin::PluginProfile profile = tolvane::Profile();
    tvx::hart::HartTransport transport;
};

TEST_F(TolvaneTransportTest, ARefusalWithCode15ReturnsZeroAndTheCodeStaysUntilTheNextTransaction) {
    sp::SetSensorRecord(host.State(), {240, 0, 0});
    EXPECT_EQ(Write201(0, 0x01), 0);
    EXPECT_EQ(Code(), 15);
    EXPECT_EQ(Code(), 15);
    EXPECT_EQ(transport.Record().calBlock, kEarlier) << "nothing decoded";
    EXPECT_EQ(transport.RunHartCommand(15), 1);
    EXPECT_EQ(Code(), 0);
}

TEST_F(TolvaneTransportTest, TheInstrumentsVersionBlockAndSensorRecordReadThroughTheProfile) {
    sp::SetFirmwareByte(host.State(), 0x21);
    ASSERT_EQ(Read202(255), 1);
    EXPECT_EQ(transport.Record().calBlock.param1, 0x21);
    EXPECT_EQ(transport.Record().versionCode, 0);
    sp::SetSensorRecord(host.State(), {32, 1, 0});
    ASSERT_EQ(Read202(48), 1);
    EXPECT_EQ(transport.Record().sensorType, 32);
    EXPECT_EQ(transport.Record().sensorEepromValid, 1);
    EXPECT_EQ(transport.Record().boardEepromValid, 0);
    EXPECT_EQ(transport.Record().calBlock.param1, 0x21);
}

}  // namespace
}  // namespace tolvane::testing
