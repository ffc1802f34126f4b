// Savrent's transport and decoders in-process, through the plug-in's
// profile, against the simulated Savrent instrument: the sensor record and
// the version byte in their own fields, the code of a refused answer kept
// until the next transaction, none after a command that got no answer, and
// nothing decoded from a failed one.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/testing/model_host.h"

namespace savrent::testing {
namespace {

namespace sp = tvx::sim::pressure;
using tvx::hart::CalBlock;
using tvx::hart::DeviceRecord;
using tvx::hart::HartTransport;
using tvx::hart::RequestWriter;
using tvx::plugin::testing::ModelHost;

// A block the record held before, from an earlier read.
const CalBlock kEarlier{3, 0x5A, 0x03, 12, 1.5f, 12, 2.5f, 12, 3.5f};

// Runs the transport with the profile's decoder and policy but without loading the plug-in. In
// these tests Send and RunHartCommand give 1 for a decoded answer and 0 for any failure.
class SavrentTransportTest : public ::testing::Test {
protected:
    SavrentTransportTest() : transport(*profile.decoder) {
        transport.SetPolicy(profile.transport);
        transport.Attach(ModelHost::Callbacks());
        // Starts from a block with no default values, so that a field touched by mistake shows up.
        transport.Record().calBlock = kEarlier;
    }

    int Read202(std::uint8_t block) { return transport.Send(202, RequestWriter().Guard().Byte(block).Byte(0).Byte(0)); }
    // Writes a block of full length: number, two parameters and three pairs of unit and value, all
    // zero apart from the number and the first parameter.
    int Write201(std::uint8_t block, std::uint8_t param1) {
        RequestWriter w;
        w.Guard().Byte(block).Byte(param1).Byte(0);
        for (int k = 0; k < 3; ++k) w.Byte(0).Float(0.0f);
        return transport.Send(201, w);
    }
    std::uint8_t Code() { return transport.LastExchange().responseCode; }
    const DeviceRecord& Record() { return transport.Record(); }

    ModelHost host{"savrent"};
    // Must stay above transport: members are built in the order they are declared, and the
    // transport's constructor uses this profile's decoder.
    const tvx::plugin::PluginProfile profile = savrent::Profile();
    HartTransport transport;
};

// For type 240 both valid flags come out as 0 although the instrument stores 1 for them. The
// earlier block keeps its contents, and only its number changes to 48.
TEST_F(SavrentTransportTest, TheSensorRecordFillsItsOwnFieldsAndLeavesTheBlock) {
    struct Case {
        const char* what;
        sp::SensorRecord stored;
        std::uint8_t type, sensorValid, boardValid, consistent;
    };
    const Case cases[] = {
        {"no sensor", {240, 1, 1}, 240, 0, 0, 0},
        {"a ceramic sensor, the board's data invalid", {32, 1, 0}, 32, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp::SetSensorRecord(host.State(), c.stored);
        // Put back for each case, because the read before has left block number 48 in it.
        transport.Record().calBlock = kEarlier;
        ASSERT_EQ(Read202(48), 1);
        EXPECT_EQ(Record().sensorType, c.type);
        EXPECT_EQ(Record().sensorEepromValid, c.sensorValid);
        EXPECT_EQ(Record().boardEepromValid, c.boardValid);
        EXPECT_EQ(Record().calDataConsistent, c.consistent);
        CalBlock expected = kEarlier;
        expected.blockNumber = 48;
        EXPECT_EQ(Record().calBlock, expected);
    }
}

TEST_F(SavrentTransportTest, TheVersionByteIsKeptApartFromTheBlock) {
    sp::SetFirmwareByte(host.State(), 0x21);
    ASSERT_EQ(Read202(255), 1);
    EXPECT_EQ(Record().versionCode, 0x21);
    EXPECT_EQ(Record().calBlock.blockNumber, 255);
    EXPECT_EQ(Record().calBlock.param1, kEarlier.param1);
    EXPECT_EQ(Record().calBlock.value3, kEarlier.value3);
}

// The same block number is treated differently by direction: a read of 255 fills versionCode,
// while a write of 255 decodes the echo into the block and leaves versionCode at 0.
TEST_F(SavrentTransportTest, WritesTakeTheEchoedBlockAndBlock48OnlyTheType) {
    ASSERT_EQ(Write201(255, 0x11), 1);
    EXPECT_EQ(Record().calBlock.blockNumber, 255);
    EXPECT_EQ(Record().calBlock.param1, 0x11);
    EXPECT_EQ(Record().versionCode, 0);

    // The write above has replaced the block, so it is restored before checking what block 48
    // leaves alone.
    transport.Record().calBlock = kEarlier;
    ASSERT_EQ(Write201(48, 32), 1);
    EXPECT_EQ(Record().sensorType, 32);
    EXPECT_EQ(Record().calBlock.param1, kEarlier.param1);
    EXPECT_EQ(Record().calBlock.param2, kEarlier.param2);
    EXPECT_EQ(Record().calBlock.blockNumber, 48);
    // Any other block takes the ordinary layout.
    sp::SetSensorRecord(host.State(), {16, 1, 1});
    ASSERT_EQ(Write201(2, 7), 1);
    EXPECT_EQ(Record().calBlock.param1, 7);
}

TEST_F(SavrentTransportTest, ARefusedCodeStaysUntilTheNextTransaction) {
    // With type 240 stored, the instrument refuses the write of block 0 with code 15; the tests
    // below use the same refusal.
    sp::SetSensorRecord(host.State(), {240, 0, 0});
    EXPECT_EQ(Write201(0, 0x01), 0);
    EXPECT_EQ(Code(), 15);
    EXPECT_EQ(Record().calBlock, kEarlier) << "nothing decoded";
    // Reading it again does not change it; the next transaction does.
    EXPECT_EQ(Code(), 15);
    // The 15 here is a command number and has nothing to do with the response code 15 above.
    EXPECT_EQ(transport.RunHartCommand(15), 1);
    EXPECT_EQ(Code(), 0);
}

TEST_F(SavrentTransportTest, AnAnswerThePlugInRefusesIsKeptButNotDecoded) {
    // Code 8 passes the host and fails in the plug-in.
    host.Model().setCommand(1, {[](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
                                    tvx::sim::Reply r;
                                    r.responseCode = 8;
                                    // A unit byte and the float 0x40200000, which is 2.5. Decoded,
                                    // it would replace the 1.0 set below.
                                    r.data = {12, 0x40, 0x20, 0x00, 0x00};
                                    return r;
                                }});
    transport.Record().pvValue = 1.0f;
    EXPECT_EQ(transport.RunHartCommand(1), 0);
    EXPECT_EQ(Code(), 8);
    // The five data bytes plus the two status bytes of a HART answer.
    EXPECT_EQ(transport.ByteCount(), 7);
    EXPECT_EQ(Record().pvValue, 1.0f);
}

TEST_F(SavrentTransportTest, AfterSilenceTheCodeIsZero) {
    sp::SetSensorRecord(host.State(), {240, 0, 0});
    ASSERT_EQ(Write201(0, 0x01), 0);
    ASSERT_EQ(Code(), 15);
    // Silenced only after code 15 has been recorded, so the 0 below shows that the old code was
    // dropped.
    host.SetSilent({201});
    EXPECT_EQ(Write201(0, 0x01), 0);
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(Record().calBlock, kEarlier);
}

TEST_F(SavrentTransportTest, ACommandNeverSentKeepsNoEarlierCode) {
    sp::SetSensorRecord(host.State(), {240, 0, 0});
    ASSERT_EQ(Write201(0, 0x01), 0);
    ASSERT_EQ(Code(), 15);
    host.ClearRecords();
    // A NaN cannot be put into the request, so Send fails before anything reaches the host, and it
    // still clears the code of the refusal before.
    EXPECT_EQ(transport.Send(34, RequestWriter().Float(std::numeric_limits<float>::quiet_NaN())), 0);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Code(), 0);
}

TEST_F(SavrentTransportTest, TheFramesTransportForgetsTheCode) {
    // Replaces the policy set in the constructor by the default one. The refused write still
    // returns 0, but its code reads 0 where the profile's policy keeps 15.
    transport.SetPolicy({});
    sp::SetSensorRecord(host.State(), {240, 0, 0});
    EXPECT_EQ(Write201(0, 0x01), 0);
    EXPECT_EQ(Code(), 0);
}

}  // namespace
}  // namespace savrent::testing
