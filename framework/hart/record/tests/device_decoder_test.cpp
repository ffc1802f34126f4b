// The plug-in's decoders, with answers as instruments send them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "tvx/hart/response_decoders.h"

namespace tvx::hart {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Dirty fills the record with memset, which is defined only for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<DeviceRecord>);

// A record whose every byte is 0x5A, so a decoder that writes a field it
// should not (or leaves one it should write) shows in the comparison.
DeviceRecord Dirty() {
    DeviceRecord r;
    // As a float this pattern is a finite number of about 1.5e16, so an untouched float field
    // still equals itself. A fill of 0xFF would make every float a NaN, and the comparisons would
    // fail without a fault in the decoder.
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    return r;
}

// Reads up to the first zero byte, so the field must be terminated; on a dirty record that zero
// has to come from the decoder.
std::string Text(const auto& field) { return std::string(field.data()); }

template <std::size_t N>
void SetText(std::array<char, N>& field, const char* text) {
    // Clearing first leaves zeros behind the text and in the last place, which the copy of at most
    // N - 1 characters does not reach. The record comparison covers the whole array, so old bytes
    // behind the terminator would count as a difference.
    field = {};
    std::memcpy(field.data(), text, std::min(std::strlen(text), N - 1));
}

// The decoding test runs all the commands of a case; the encoding test takes the first, which
// stands for the others because they share the layout.
struct FullAnswer {
    const char* name;
    std::vector<int> commands;       // commands that share the layout
    Bytes data;                      // data bytes of the answer
    std::function<void(DeviceRecord&)> expect;   // the fields the answer writes
};

// One table serves both directions: decoding compares the record with what expect sets, and
// encoding starts from that record and compares the bytes with data. A command added to the
// standard set needs a case here, or the coverage check of the decoding test fails.
const std::vector<FullAnswer>& FullAnswers() {
    static const std::vector<FullAnswer> cases = {
        {"identity", {0},
         {0xFE, 0xC5, 0x0A, 0x05, 0x05, 0x01, 0x1A, 0x01, 0x00, 0x12, 0x34, 0x56},
         [](DeviceRecord& r) {
             // Byte 0, here 0xFE, has no field, so the manufacturer comes from byte 1 and the
             // device id from bytes 9 to 11.
             r.manufacturerId = 0xC5; r.deviceType = 0x0A; r.preambleCount = 5;
             r.universalRevision = 5; r.deviceRevision = 1; r.softwareRevision = 0x1A;
             r.hardwareRevision = 1; r.deviceFlags = 0; r.deviceId = {0x12, 0x34, 0x56};
         }},
        {"primary variable", {1}, {0x0C, 0x40, 0xA0, 0x00, 0x00},
         [](DeviceRecord& r) { r.pvUnit = 12; r.pvValue = 5.0f; }},
        {"loop current", {2}, {0x41, 0x60, 0x00, 0x00, 0x42, 0x7A, 0x00, 0x00},
         [](DeviceRecord& r) { r.loopCurrent = 14.0f; r.percentOfRange = 62.5f; }},
        {"polling address", {6}, {0x03}, [](DeviceRecord& r) { r.pollingAddress = 3; }},
        {"tag", {11}, {0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20},
         [](DeviceRecord& r) { SetText(r.tag, "PT-101  "); }},
        {"message", {12, 17},
         {0x30, 0xF3, 0xD0, 0x83, 0x38, 0x03, 0x20, 0x50, 0xCB, 0x14, 0x48, 0x32,
          0xC3, 0x2D, 0x20, 0x09, 0x98, 0x13, 0x20, 0x91, 0x94, 0x80, 0x28, 0x20},
         [](DeviceRecord& r) { SetText(r.message, "LOOP 3 CHECKED 2024 BY SHIFT B  "); }},
        {"tag, descriptor, date", {13, 18},
         {0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20,
          0x18, 0x51, 0x44, 0x81, 0x05, 0x4D, 0x42, 0x01, 0x09, 0x4C, 0x32, 0x20,
          0x0F, 0x06, 0x7C},
         [](DeviceRecord& r) {
             // The first three bytes 41 4B 71 split into the 6-bit codes 16, 20, 45 and 49. Codes
             // below 32 get 64 added, which gives P and T; the others are ASCII already, here -
             // and 1. The padding spaces at the end are part of the text and are kept.
             SetText(r.tag, "PT-101  "); SetText(r.descriptor, "FEED PUMP DISCH ");
             r.date = {15, 6, 124};
         }},
        {"sensor limits", {14},
         {0x00, 0x01, 0x02, 0x0C, 0x43, 0x48, 0x00, 0x00, 0xC3, 0x48, 0x00, 0x00,
          0x41, 0x20, 0x00, 0x00},
         [](DeviceRecord& r) {
             // 43 48 00 00 is 200.0, and C3 48 00 00 differs only in the sign bit, giving -200.0.
             r.sensorSerial = {0, 1, 2}; r.sensorLimitUnit = 12; r.sensorUpperLimit = 200.0f;
             r.sensorLowerLimit = -200.0f; r.sensorMinSpan = 10.0f;
         }},
        {"output information", {15},
         {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x3F, 0x80, 0x00, 0x00, 0x01, 0xFA},
         [](DeviceRecord& r) {
             // All 17 bytes are there, so even the optional private label at byte 16 is written.
             r.alarmSelect = 0; r.transferFunction = 1; r.pvUnit = 12; r.upperRange = 100.0f;
             r.lowerRange = 0.0f; r.damping = 1.0f; r.writeProtect = 1; r.privateLabel = 0xFA;
         }},
        {"final assembly number", {16, 19}, {0x00, 0x30, 0x39},
         [](DeviceRecord& r) { r.finalAssembly = {0x00, 0x30, 0x39}; }},
        {"device variables", {33},
         {0x04, 0x0C, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x27, 0x41, 0x60, 0x00, 0x00,
          0x01, 0x0C, 0x40, 0x00, 0x00, 0x00, 0x02, 0x39, 0x42, 0x48, 0x00, 0x00},
         [](DeviceRecord& r) {
             // Slots are six bytes apart: slot 1 starts at byte 6, where 00 27 41 60 00 00 gives
             // code 0, unit 39 and 14.0, and slot 3 starts at byte 18.
             r.variables[0] = {4, 12, 5.0f};
             r.variables[1] = {0, 39, 14.0f};
             r.variables[2] = {1, 12, 2.0f};
             r.variables[3] = {2, 57, 50.0f};
         }},
        {"damping", {34}, {0x40, 0x00, 0x00, 0x00}, [](DeviceRecord& r) { r.damping = 2.0f; }},
        {"range", {35}, {0x0C, 0x42, 0xC8, 0x00, 0x00, 0xC2, 0x48, 0x00, 0x00},
         [](DeviceRecord& r) { r.pvUnit = 12; r.upperRange = 100.0f; r.lowerRange = -50.0f; }},
        {"transfer function", {47}, {0x01}, [](DeviceRecord& r) { r.transferFunction = 1; }},
        {"additional status", {48}, {0x00, 0x00, 0x10, 0x00, 0x00, 0x80},
         [](DeviceRecord& r) { r.statusBytes = {0, 0, 0x10, 0, 0, 0x80}; }},
        {"sensor serial", {49}, {0x00, 0x01, 0x03},
         [](DeviceRecord& r) { r.sensorSerial = {0, 1, 3}; }},
        {"materials and module", {128},
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
          0x21, 0x03, 0x07, 0x40, 0xA0, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00},
         [](DeviceRecord& r) {
             // The floats at bytes 14 and 18 are 40 A0 00 00 and 3F 80 00 00, which are 5.0 and
             // 1.0.
             r.materials = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
             r.sensorModule = 0x21; r.rangeCode = 3; r.moduleExtra = 7;
             r.moduleValues = {5.0f, 1.0f};
         }},
        {"materials", {129},
         {0x0B, 0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
         [](DeviceRecord& r) { r.materials = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}; }},
        {"sensor module", {132},
         {0xA5, 0x5A, 0x21, 0x03, 0x07, 0x43, 0x48, 0x00, 0x00, 0xC3, 0x48, 0x00, 0x00},
         [](DeviceRecord& r) {
             // Bytes 0, 1 and 4 have no field. The 07 at byte 4 must not reach moduleExtra, which
             // command 128 fills from its own byte 13.
             r.sensorModule = 0x21; r.rangeCode = 3;
             r.sensorUpperLimit = 200.0f; r.sensorLowerLimit = -200.0f;
         }},
        {"sensor configuration", {141},
         {0x10, 0x22, 0x30, 0x44, 0x50, 0x01, 0x6E, 0x44, 0x9C, 0x40, 0x00,
          0xC4, 0x9C, 0x40, 0x00},
         [](DeviceRecord& r) {
             // Seven raw bytes come first, then the floats at bytes 7 and 11; 44 9C 40 00 is
             // 1250.0.
             r.sensorConfig.pattern = {0x10, 0x22, 0x30, 0x44, 0x50, 0x01, 0x6E};
             r.sensorConfig.windowUpper = 1250.0f; r.sensorConfig.windowLower = -1250.0f;
         }},
        {"sensor configuration after the guard", {142},
         {0xA5, 0x5A, 0x10, 0x22, 0x30, 0x44, 0x50, 0x01, 0x6E, 0x44, 0x9C, 0x40, 0x00,
          0xC4, 0x9C, 0x40, 0x00},
         [](DeviceRecord& r) {
             // The same settings as in the case before, two bytes later; no field of the record
             // takes the two bytes in front.
             r.sensorConfig.pattern = {0x10, 0x22, 0x30, 0x44, 0x50, 0x01, 0x6E};
             r.sensorConfig.windowUpper = 1250.0f; r.sensorConfig.windowLower = -1250.0f;
         }},
        {"alarm current", {162, 163}, {0x01}, [](DeviceRecord& r) { r.alarmCurrentSelect = 1; }},
        {"extra bytes", {164, 165}, {0x01, 0x02, 0x03, 0x04},
         [](DeviceRecord& r) { r.extraBytes = {1, 2, 3, 4}; }},
        {"write protection", {169}, {0x01}, [](DeviceRecord& r) { r.writeProtect = 1; }},
        {"device id", {181}, {0x12, 0x34, 0x57},
         [](DeviceRecord& r) { r.deviceId = {0x12, 0x34, 0x57}; }},
        {"calibration mode", {200}, {0x03, 0x00, 0x42, 0xC8, 0x00, 0x00},
         [](DeviceRecord& r) { r.calMode.bytes = {3, 0}; r.calMode.value = 100.0f; }},
        {"calibration block after the guard", {201},
         {0xA5, 0x5A, 0x07, 0x01, 0x00, 0x2D, 0x42, 0xC8, 0x00, 0x00, 0x2D,
          0x42, 0xCA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         [](DeviceRecord& r) {
             // Counted after the guard, the pairs of unit and value start at bytes 3, 8 and 13: 2D
             // 42 C8 00 00 gives unit 45 and 100.0.
             r.calBlock = {7, 1, 0, 45, 100.0f, 45, 101.0f, 0, 0.0f};
         }},
        {"calibration block", {202},
         {0x00, 0x19, 0x05, 0x0C, 0x40, 0xA0, 0x00, 0x00, 0x0C, 0x3F, 0x80, 0x00, 0x00,
          0x20, 0x41, 0x20, 0x00, 0x00},
         [](DeviceRecord& r) {
             // The same block as the write reply carries, from byte 0, so 18 bytes instead of 20.
             r.calBlock = {0, 0x19, 0x05, 12, 5.0f, 12, 1.0f, 32, 10.0f};
         }},
        {"output block after the guard", {238},
         {0xA5, 0x5A, 'M', '3', '/', 'H', ' ', 0x3F, 0x80, 0x00, 0x00, 0x01,
          0x40, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00},
         [](DeviceRecord& r) {
             // The five unit characters are stored as plain bytes, not packed like the tag and
             // message texts.
             r.outputBlock.userUnitCodes = {'M', '3', '/', 'H', ' '};
             r.outputBlock.userUnitFactor = 1.0f; r.outputBlock.userUnitFlag = 1;
             r.outputBlock.sensitivity = 2.0f; r.outputBlock.flowCutoff = 0.5f;
         }},
        {"output block after one byte", {239},
         {0x09, 'M', '3', '/', 'H', ' ', 0x3F, 0x80, 0x00, 0x00, 0x01,
          0x40, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00},
         [](DeviceRecord& r) {
             // One byte stands in front here against two for command 238; the fields behind it are
             // the same.
             r.outputBlock.userUnitCodes = {'M', '3', '/', 'H', ' '};
             r.outputBlock.userUnitFactor = 1.0f; r.outputBlock.userUnitFlag = 1;
             r.outputBlock.sensitivity = 2.0f; r.outputBlock.flowCutoff = 0.5f;
         }},
        {"key states", {244}, {0xFF, 0xFE, 0xFF, 0x00, 0x00},
         [](DeviceRecord& r) { r.keyStates = {0xFF, 0xFE, 0xFF, 0, 0}; }},
    };
    return cases;
}

// Each decoder writes exactly its fields, and every standard command has a case.
TEST(DeviceDecoder, FullAnswersWriteExactlyTheirFields) {
    // Indexed by command number and filled as the cases run, for the check at the end.
    std::array<bool, 256> covered{};
    for (const auto& c : FullAnswers()) {
        for (int command : c.commands) {
            SCOPED_TRACE(std::string(c.name) + ", command " + std::to_string(command));
            // Both records start from the same pattern and only expected gets the listed fields,
            // so a field too many and a field too few both break the equality.
            DeviceRecord record = Dirty();
            DeviceRecord expected = Dirty();
            c.expect(expected);
            const auto out = StandardDecoder().Decode(command, ByteReader(c.data), record);
            EXPECT_TRUE(out.decoded);
            // Also guards the table itself: an example answer that lacks even an optional field
            // fails here.
            EXPECT_EQ(out.absent, 0);
            EXPECT_TRUE(record == expected);
            covered[command] = true;
        }
    }
    // The check from the other side: a command in the standard list that no case decoded is
    // reported by its number.
    for (const auto& e : StandardDecodedCommands()) {
        EXPECT_TRUE(covered[e.command]) << "no answer case for command " << int(e.command);
    }
}

// The same description writes the answer back (the simulated instrument
// answers from a record): bytes outside the layout stay as they were.
TEST(DeviceDecoder, EncodingTheDecodedRecordGivesTheAnswerBack) {
    for (const auto& c : FullAnswers()) {
        SCOPED_TRACE(c.name);
        const int command = c.commands.front();
        DeviceRecord record = Dirty();
        c.expect(record);
        // Starts from the answer because the encoder leaves bytes without a field alone: byte 0 of
        // the identity or the two guard bytes would otherwise have no value to compare.
        Bytes out = c.data;
        const auto* e = StandardDecoder().Find(command);
        ASSERT_NE(e, nullptr);
        // The returned length is where the layout ends, base included, and must be the whole
        // answer: 12 for the identity.
        EXPECT_EQ(EncodeLayout(*e->layout, e->base, record, out), c.data.size());
        EXPECT_EQ(out, c.data);
    }
}

// In the cases that lack a required field, expect lists what the answer did carry, but the test
// does not apply it, since the record must then stay as it was.
struct ShortAnswer {
    const char* name;
    int command;
    Bytes data;
    std::function<void(DeviceRecord&)> expect;   // the fields the answer carries
    int absent;
    int missing;   // of the absent ones, those the layout needs
};

// An answer without a field its layout needs is a short answer: the record
// keeps every field, also those the answer carries. An answer that lacks
// only optional fields is taken, and they keep their values.
TEST(DeviceDecoder, ShortAnswersChangeNothingAndAbsentOptionalFieldsKeepTheirValues) {
    // The counts go by single fields, with each repetition counted on its own. Two of four
    // variable slots leave 2 x 3 = 6 fields absent but none missing, because only the first slot
    // is required. An empty answer to command 15 lacks all 8 fields, of which 7 are required.
    const std::vector<ShortAnswer> cases = {
        {"identity cut inside the device id", 0,
         {0xFE, 0xC5, 0x0A, 0x05, 0x05, 0x01, 0x1A, 0x01, 0x00, 0x12, 0x34},
         [](DeviceRecord& r) {
             // Eleven bytes end at byte 10, while the device id needs bytes 9 to 11: a field that
             // is only partly there counts as absent.
             r.manufacturerId = 0xC5; r.deviceType = 0x0A; r.preambleCount = 5;
             r.universalRevision = 5; r.deviceRevision = 1; r.softwareRevision = 0x1A;
             r.hardwareRevision = 1; r.deviceFlags = 0;
         }, 1, 1},
        {"value cut after two bytes", 1, {0x0C, 0x40, 0xA0},
         [](DeviceRecord& r) { r.pvUnit = 12; }, 1, 1},
        {"two of four variable slots (byte count 14)", 33,
         {0x04, 0x0C, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x27, 0x41, 0x60, 0x00, 0x00},
         [](DeviceRecord& r) { r.variables[0] = {4, 12, 5.0f}; r.variables[1] = {0, 39, 14.0f}; },
         6, 0},
        {"output information without damping", 15,
         {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80},
         [](DeviceRecord& r) {
             // Thirteen bytes cut the damping at bytes 11 to 14, and write protection and private
             // label are gone too: 3 absent, of which the label is optional, so 2 missing.
             r.alarmSelect = 0; r.transferFunction = 1; r.pvUnit = 12;
             r.upperRange = 100.0f; r.lowerRange = 0.0f;
         }, 3, 2},
        {"tag only of tag, descriptor, date", 13,
         {0x41, 0x4B, 0x71, 0xC3, 0x18, 0x20, 0x18, 0x51, 0x44},
         [](DeviceRecord& r) { SetText(r.tag, "PT-101  "); }, 2, 2},
        {"message one byte short", 12,
         {0x30, 0xF3, 0xD0, 0x83, 0x38, 0x03, 0x20, 0x50, 0xCB, 0x14, 0x48, 0x32,
          0xC3, 0x2D, 0x20, 0x09, 0x98, 0x13, 0x20, 0x91, 0x94, 0x80, 0x28},
         [](DeviceRecord&) {}, 1, 1},
        {"calibration block without its third pair", 202,
         {0x00, 0x19, 0x05, 0x0C, 0x40, 0xA0, 0x00, 0x00, 0x0C, 0x3F, 0x80, 0x00, 0x00, 0x20},
         [](DeviceRecord& r) {
             // Fourteen bytes end with the third unit at byte 13; its value would need bytes 14 to
             // 17.
             r.calBlock.blockNumber = 0; r.calBlock.param1 = 0x19; r.calBlock.param2 = 5;
             r.calBlock.unit1 = 12; r.calBlock.value1 = 5.0f;
             r.calBlock.unit2 = 12; r.calBlock.value2 = 1.0f; r.calBlock.unit3 = 32;
         }, 1, 1},
        {"guarded calibration block with the guard only", 201, {0xA5, 0x5A},
         [](DeviceRecord&) {}, 9, 9},
        {"sensor configuration after the guard, window cut", 142,
         {0xA5, 0x5A, 0x10, 0x22, 0x30, 0x44, 0x50, 0x01, 0x6E, 0x44, 0x9C, 0x40, 0x00, 0xC4},
         [](DeviceRecord& r) {
             // Behind the guard the upper window takes bytes 9 to 12, and the lower one has only
             // byte 13 of its four.
             r.sensorConfig.pattern = {0x10, 0x22, 0x30, 0x44, 0x50, 0x01, 0x6E};
             r.sensorConfig.windowUpper = 1250.0f;
         }, 1, 1},
        {"status bytes only (byte count 2)", 15, {}, [](DeviceRecord&) {}, 8, 7},
        {"output information without the private label", 15,
         {0x00, 0x01, 0x0C, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x01},
         [](DeviceRecord& r) {
             // Sixteen bytes lack only the optional label, so this answer is taken and
             // privateLabel keeps its old pattern.
             r.alarmSelect = 0; r.transferFunction = 1; r.pvUnit = 12;
             r.upperRange = 100.0f; r.lowerRange = 0.0f; r.damping = 1.0f; r.writeProtect = 1;
         }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecord record = Dirty();
        DeviceRecord expected = Dirty();
        // With a required field missing, expected stays untouched, which also checks that the
        // fields the answer did carry were not stored.
        if (c.missing == 0) c.expect(expected);
        const auto out = StandardDecoder().Decode(c.command, ByteReader(c.data), record);
        // decoded says only that the command has a layout; whether the answer was taken is what
        // Complete tells.
        EXPECT_TRUE(out.decoded);
        EXPECT_EQ(out.absent, c.absent);
        EXPECT_EQ(out.missing, c.missing);
        EXPECT_EQ(out.Complete(), c.missing == 0);
        EXPECT_TRUE(record == expected);
    }
}

// The data of an earlier, longer answer still lies in the response buffer
// behind a short one; the decoder must take only this answer's bytes.
TEST(DeviceDecoder, ShortAnswerNeverReadsTheEarlierAnswerInTheBuffer) {
    std::array<std::uint8_t, 128> buffer{};
    const Bytes full = {0x04, 0x0C, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x27, 0x41, 0x60, 0x00, 0x00,
                        0x01, 0x0C, 0x40, 0x00, 0x00, 0x00, 0x02, 0x39, 0x42, 0x48, 0x00, 0x00};
    // The count includes the two status bytes, so 24 data bytes make 26; the data start at index
    // 3.
    buffer[0] = static_cast<std::uint8_t>(full.size() + 2);
    std::copy(full.begin(), full.end(), buffer.begin() + 3);
    DeviceRecord record;
    StandardDecoder().Decode(33, AnswerData(buffer), record);
    ASSERT_EQ(record.variables[3].value, 50.0f);

    // The page changes slot 3 itself; then a two-slot answer arrives in the same buffer.
    record.variables[3] = {9, 9, 9.0f};
    // A count of 14 leaves 12 data bytes, two slots. The old bytes of slot 3 (2, 57, 50.0) still
    // lie in the buffer and would overwrite the 9s if the decoder read on.
    buffer[0] = 14;
    // The first data byte is the code of slot 0; changing it from 4 to 5 shows that the second
    // answer was really decoded.
    buffer[3] = 0x05;
    StandardDecoder().Decode(33, AnswerData(buffer), record);
    EXPECT_EQ(record.variables[0].code, 5);
    EXPECT_EQ(record.variables[2].value, 2.0f);   // from the earlier decode, not the buffer
    EXPECT_TRUE(record.variables[3] == (DeviceVariable{9, 9, 9.0f}));
}

TEST(DeviceDecoder, AnswerDataTakesThisAnswersCountAndStaysInTheBuffer) {
    std::array<std::uint8_t, 128> buffer{};
    struct Case { std::uint8_t byteCount; std::size_t expected; };
    // Counts 0 to 2 have no data behind the status bytes and must not wrap round when 2 is taken
    // off. 27 gives 25, and 255 claims 253 but the buffer has only 128 - 3 = 125.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{27, 25}, Case{255, 125}}) {
        buffer[0] = c.byteCount;
        EXPECT_EQ(AnswerData(buffer).size(), c.expected) << int(c.byteCount);
    }
    // A buffer shorter than its byte count claims.
    const std::array<std::uint8_t, 5> small{27, 0, 0, 1, 2};
    // The count claims 25 data bytes, but only 5 - 3 = 2 lie in the buffer.
    EXPECT_EQ(AnswerData(small).size(), 2u);
}

TEST(DeviceDecoder, CommandsOutsideTheSetChangeNothing) {
    DeviceRecord record = Dirty();
    const Bytes data(25, 0x11);
    // None of these numbers is in the standard set. The answers carry 25 bytes, so it is not a
    // lack of data that keeps the record unchanged.
    for (int command : {3, 38, 40, 44, 130, 131, 203, 255}) {
        EXPECT_FALSE(StandardDecoder().Decode(command, ByteReader(data), record).decoded);
    }
    EXPECT_TRUE(record == Dirty());
    // The dispatch takes the low byte of the command.
    EXPECT_TRUE(StandardDecoder().Decode(256 + 34, ByteReader(Bytes{0x40, 0, 0, 0}), record).decoded);
    // 256 + 34 = 290 has the low byte 34, the damping command, and 40 00 00 00 is 2.0.
    EXPECT_EQ(record.damping, 2.0f);
}

// A plug-in's profile names the commands it decodes.
TEST(DeviceDecoder, ProfileDecodesOnlyItsCommands) {
    // 99 has no standard layout and is left out without an error, while 34 has one but is not in
    // the profile; Find gives null for both.
    const std::uint8_t profile[] = {1, 15, 35, 99};
    const auto decoder = StandardDecoderFor(profile);
    EXPECT_NE(decoder.Find(15), nullptr);
    EXPECT_EQ(decoder.Find(34), nullptr);
    EXPECT_EQ(decoder.Find(99), nullptr);   // no standard layout
    DeviceRecord record;
    EXPECT_FALSE(decoder.Decode(34, ByteReader(Bytes{0x40, 0, 0, 0}), record).decoded);
    // A new record starts with zeros, so a damping of 2.0 here would mean the command was decoded
    // in spite of the profile.
    EXPECT_EQ(record.damping, 0.0f);
    EXPECT_TRUE(decoder.Decode(35, ByteReader(Bytes{0x0C, 0x42, 0xC8, 0, 0, 0, 0, 0, 0}), record).decoded);
    EXPECT_EQ(record.upperRange, 100.0f);
}

// The message is always terminated, also over an old longer text.
TEST(DeviceDecoder, TextFieldsAreTerminated) {
    DeviceRecord record = Dirty();
    // 31 4B 72 splits into the codes 12, 20, 45 and 50, which are L, T, - and 2. The record is
    // full of 0x5A beforehand, so the zero that ends the text can only come from the decoder.
    StandardDecoder().Decode(11, ByteReader(Bytes{0x31, 0x4B, 0x72, 0xC3, 0x50, 0x60}), record);
    EXPECT_EQ(Text(record.tag), "LT-205A ");
    EXPECT_EQ(record.descriptor[0], 0x5A);   // untouched
}

TEST(DeviceDecoder, DescribeNamesTheFieldsAndTheShortfall) {
    auto unitName = [](TextTable table, std::uint8_t code) -> std::string {
        // Names one unit code and returns an empty text for anything else; the name appears in
        // brackets behind the number.
        return table == TextTable::Unit && code == 12 ? "kPa" : "";
    };
    EXPECT_EQ(StandardDecoder().Describe(1, ByteReader(Bytes{0x0C, 0x40, 0xA0, 0x00, 0x00}), unitName),
              "pvUnit=12 (kPa) pvValue=5.000");
    // Six bytes fill one slot, 3 of the 12 fields, and the other 9 are only counted. Without a
    // name function the unit appears as a bare number.
    EXPECT_EQ(StandardDecoder().Describe(33, ByteReader(Bytes{0x04, 0x0C, 0x40, 0xA0, 0x00, 0x00})),
              "code[0]=4 unit[0]=12 value[0]=5.000 absent: 9");
}

// ---- The Lumvar family's set: calibration block 10, the output block
// without a flow cut-off, three key bytes; the rest is the standard set ----

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes stand in front of the write replies only; the tests below expect no field of the
// record to hold them.
const Bytes kGuard = {0x5A, 0xA5};
// Block 10 with mode 6 and 1.5 %, the rest of the block's bytes set.
const Bytes kCutoffBlock = {10, 6, 0x77, 0x0C, 0x3F, 0xC0, 0x00, 0x00, 0x0C, 0x40, 0x00, 0x00, 0x00,
                            0x0C, 0x41, 0x48, 0x00, 0x00};
// Block 9 (zero trim): param 1 and 2, three pairs.
const Bytes kZeroTrimBlock = {9, 0x21, 0x03, 0x0C, 0x3F, 0xC0, 0x00, 0x00, 0x0C, 0x40, 0x00, 0x00, 0x00,
                              0x0C, 0x41, 0x48, 0x00, 0x00};
// Output settings: "kPa/h" codes, factor 2.0, flag 1, sensitivity 12.5.
const Bytes kOutputSettings = {0x0B, 0x10, 0x01, 0x2F, 0x08, 0x40, 0x00, 0x00, 0x00, 0x01, 0x41, 0x48, 0x00, 0x00};

// Here expect is applied in all cases, so an answer that must not be taken has an empty one.
struct Case {
    const char* what;
    int command;
    Bytes data;
    std::function<void(DeviceRecord&)> expect;   // the fields the answer writes
};

TEST(LumvarDecoder, AnswersWriteExactlyTheirFields) {
    // Block 10 takes byte 0 as the number, byte 1 as the mode and bytes 4 to 7 as the value, 3F C0
    // 00 00 being 1.5. The 0x77 and the bytes behind the value must not reach the other calBlock
    // members, which keep their pattern.
    auto cutoff = [](DeviceRecord& r) {
        r.calBlock.blockNumber = 10;
        r.cutoffMode = 6;
        r.cutoffValue = 1.5f;
    };
    // Under the same commands, block number 9 fills the whole calBlock as in the standard set and
    // leaves cutoffMode and cutoffValue alone.
    auto zeroTrim = [](DeviceRecord& r) {
        r.calBlock = CalBlock{9, 0x21, 0x03, 12, 1.5f, 12, 2.0f, 12, 12.5f};
    };
    // flowCutoff is not set here because the family's layout has no such field. It must keep its
    // pattern even in the case where four more bytes, a 10.0, follow the settings.
    auto output = [](DeviceRecord& r) {
        r.outputBlock.userUnitCodes = {0x0B, 0x10, 0x01, 0x2F, 0x08};
        r.outputBlock.userUnitFactor = 2.0f;
        r.outputBlock.userUnitFlag = 1;
        r.outputBlock.sensitivity = 12.5f;
    };
    // For block 10 the first 8 bytes are enough, as the value ends at byte 7. The number alone
    // lacks mode and value, so not even blockNumber is stored.
    const Case cases[] = {
        {"block 10 read", 202, kCutoffBlock, cutoff},
        {"block 10 write reply", 201, Concat({kGuard, kCutoffBlock}), cutoff},
        {"block 10 read, only mode and value", 202, Bytes(kCutoffBlock.begin(), kCutoffBlock.begin() + 8), cutoff},
        {"block 9 read", 202, kZeroTrimBlock, zeroTrim},
        {"block 9 write reply", 201, Concat({kGuard, kZeroTrimBlock}), zeroTrim},
        {"output settings read", 239, Concat({{0x00}, kOutputSettings}), output},
        {"output settings write reply", 238, Concat({kGuard, kOutputSettings}), output},
        {"output settings with a trailing flow cut-off", 239,
         Concat({{0x00}, kOutputSettings, {0x41, 0x20, 0x00, 0x00}}), output},
        {"key states", 244, {0x16, 0x01, 0x02, 0x03, 0x04},
         [](DeviceRecord& r) { r.keyStates[0] = 0x16; r.keyStates[1] = 0x01; r.keyStates[2] = 0x02; }},
        // Without the mode and the value: a short answer, nothing of it is taken.
        {"block number alone", 202, {10}, [](DeviceRecord&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord record = Dirty();
        DeviceRecord expected = Dirty();
        c.expect(expected);
        // This holds for the short answer too, since decoded does not mean that the answer was
        // taken; the comparison below decides that.
        EXPECT_TRUE(LumvarDecoder().Decode(c.command, ByteReader(c.data), record).decoded);
        EXPECT_TRUE(record == expected);
    }
}

TEST(LumvarDecoder, ReadAndWriteRepliesOfTheSameSettingsGiveTheSameRecord) {
    const struct {
        const char* what;
        int readCommand, writeCommand;
        Bytes read, written;
    } pairs[] = {
        {"block 10", 202, 201, kCutoffBlock, Concat({kGuard, kCutoffBlock})},
        {"block 9", 202, 201, kZeroTrimBlock, Concat({kGuard, kZeroTrimBlock})},
        {"output settings", 239, 238, Concat({{0x07}, kOutputSettings}), Concat({kGuard, kOutputSettings})},
    };
    // Both records start from the same pattern, so they can be equal only if the bytes in front,
    // one for a settings read and two for a write reply, leave no trace.
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.what);
        DeviceRecord fromRead = Dirty();
        DeviceRecord fromWrite = Dirty();
        LumvarDecoder().Decode(p.readCommand, ByteReader(p.read), fromRead);
        LumvarDecoder().Decode(p.writeCommand, ByteReader(p.written), fromWrite);
        EXPECT_TRUE(fromRead == fromWrite);
    }
}

TEST(LumvarDecoder, TheOtherCommandsAreTheStandardOnes) {
    for (int command = 0; command < 256; ++command) {
        // These five are the commands for which the family brings its own forms.
        if (command == 201 || command == 202 || command == 238 || command == 239 || command == 244) continue;
        const auto* mine = LumvarDecoder().Find(command);
        const auto* standard = StandardDecoder().Find(command);
        // Both sets must have the command or both must lack it; the layouts can be compared only
        // after that.
        ASSERT_EQ(mine == nullptr, standard == nullptr) << command;
        if (mine) {
            // The pointers are compared, not the contents: the family's set was filled from the
            // standard entries and must still point to the very same layouts.
            EXPECT_EQ(mine->layout, standard->layout) << command;
        }
    }
}

// The one description writes block 10 back as the family answers it, and
// names its fields.
TEST(LumvarDecoder, BlockTenEncodesAndDescribesByItsOwnLayout) {
    // The calBlock values 7.0, 8.0 and 9.0 are decoys: with block number 10 the encoder must write
    // the cut-off mode and value and none of these.
    DeviceRecord record{};
    record.calBlock = CalBlock{10, 0x21, 0x03, 12, 7.0f, 12, 8.0f, 12, 9.0f};
    record.cutoffMode = 6;
    record.cutoffValue = 1.5f;
    const auto* e = LumvarDecoder().Find(202);
    ASSERT_NE(e, nullptr);
    // 0xEE marks the bytes the encoder does not write. Of the 18, only byte 0, byte 1 and bytes 4
    // to 7 may change.
    Bytes out(18, 0xEE);
    EncodeLayout(*e->layout, e->base, record, out);
    const Bytes expected = {10, 6, 0xEE, 0xEE, 0x3F, 0xC0, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                            0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(out, expected);
    // The bytes outside block 10's fields, such as the 0x77, do not appear in the text and are not
    // reported as absent.
    EXPECT_EQ(LumvarDecoder().Describe(202, ByteReader(kCutoffBlock)), "blockNumber=10 cutoffMode=6 cutoffValue=1.500");
}

}  // namespace
}  // namespace tvx::hart
