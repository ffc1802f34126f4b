// The family's decoders on byte fixtures: which fields each answer fills
// and which it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/pages/temperature/temperature_decoder.h"
#include "tvx/plugin/testing/bytes.h"

namespace tvx::pages::temperature {
namespace {

using Bytes = std::vector<std::uint8_t>;
using hart::ByteReader;
using hart::DeviceRecord;

// The four bytes of a float as they stand in an answer, high byte first: 11.0 is 0x41 0x30 0 0, as
// in the short block 27 fixture.
Bytes F(float v) { return ::tvx::plugin::testing::FloatBytes(v); }

using ::tvx::plugin::testing::Concat;

// A record whose fields hold values no fixture answers.
DeviceRecord Before() {
    // Every field a fixture may fill is set to something else beforehand; a field left at its
    // default could hide a decoder that wrongly writes that default.
    DeviceRecord r;
    r.pvUnit = 33;
    r.transferFunction = 1;
    r.sensorUpperLimit = 500.0f;
    r.sensorLowerLimit = -50.0f;
    r.alarmLimits = {{9, 9}, 32, 1.0f, 32, -1.0f};
    r.inputConfig = {1, 3, 0, 0.5f};
    r.calBlock = {3, 0x11, 0x22, 32, 1.5f, 32, 2.5f, 32, 3.5f};
    r.factoryCal.block14 = 0.2f;
    for (auto& pair : r.factoryCal.pairs) pair = {7.0f, 8.0f};
    return r;
}

// An 18-byte calibration block: number, two parameters, three pairs.
Bytes Block(std::uint8_t number, std::uint8_t p1, std::uint8_t p2, float v1, float v2, float v3) {
    // 4 bytes of head and first unit, three floats and two more unit bytes make 18. All three
    // units are fixed at 32.
    return Concat({{number, p1, p2, 32}, F(v1), {32}, F(v2), {32}, F(v3)});
}

// Covers answers that fill fields, commands that must change nothing, and answers cut short. A
// short answer must leave the record whole: the short 145 has 9 of its 17 bytes, and although its
// input part is complete, not even that may be stored.
TEST(TemperatureDecoder, EachAnswerFillsItsFieldsAndNoOthers) {
    struct Case {
        const char* what;
        FactoryBlocks blocks;
        int command;
        Bytes data;
        // Receives a copy of Before() and makes the changes expected of the answer, so a case
        // names only the fields it is about.
        std::function<void(DeviceRecord&)> expect;   // Before() changed as the answer should
    };
    const Case cases[] = {
        {"139 both limits, both units and the echo", FactoryBlocks::Apart, 139,
         Concat({{0xA5, 0x5A, 33}, F(1000.0f), {34}, F(-10.0f)}),
         [](DeviceRecord& r) { r.alarmLimits = {{0xA5, 0x5A}, 33, 1000.0f, 34, -10.0f}; }},
        {"138 keeps the echo", FactoryBlocks::Apart, 138, Concat({{33}, F(1000.0f), {34}, F(-10.0f)}),
         [](DeviceRecord& r) { r.alarmLimits = {{9, 9}, 33, 1000.0f, 34, -10.0f}; }},
        {"144 the input", FactoryBlocks::Apart, 144, Concat({{131, 2, 1}, F(1.25f)}),
         [](DeviceRecord& r) { r.inputConfig = {131, 2, 1, 1.25f}; }},
        {"145 the input and the sensor limits", FactoryBlocks::Apart, 145,
         Concat({{0xA5, 0x5A, 131, 2, 2}, F(0.75f), F(1372.0f), F(-200.0f)}),
         [](DeviceRecord& r) {
             r.inputConfig = {131, 2, 2, 0.75f};
             r.sensorUpperLimit = 1372.0f;
             r.sensorLowerLimit = -200.0f;
         }},
        {"44 the PV unit", FactoryBlocks::Apart, 44, {35}, [](DeviceRecord& r) { r.pvUnit = 35; }},
        {"47 the transfer function", FactoryBlocks::Apart, 47, {0}, [](DeviceRecord& r) { r.transferFunction = 0; }},
        {"202 block 27 apart: its pair and the block number", FactoryBlocks::Apart, 202,
         Block(27, 0x44, 0x55, 11.0f, 12.0f, 13.0f),
         [](DeviceRecord& r) {
             // Block 27 belongs to pair 1 and block 29 to pair 3, so the index here is the block
             // number less 26. The third value, 13.0, is not stored, and neither are the two
             // parameters.
             r.factoryCal.pairs[1] = {11.0f, 12.0f};
             r.calBlock.blockNumber = 27;
         }},
        {"201 block 29 apart, behind the echo", FactoryBlocks::Apart, 201,
         Concat({{0xA5, 0x5A}, Block(29, 0x44, 0x55, 21.0f, 22.0f, 23.0f)}),
         [](DeviceRecord& r) {
             // Command 201 puts two echo bytes before the block, so the decoder has to skip them
             // before it reads the number 29.
             r.factoryCal.pairs[3] = {21.0f, 22.0f};
             r.calBlock.blockNumber = 29;
         }},
        {"202 block 14 apart: its value", FactoryBlocks::Apart, 202, Block(14, 0x44, 0x55, 0.25f, 12.0f, 13.0f),
         [](DeviceRecord& r) {
             // Block 14 has a single value, the first float; 12.0 and 13.0 must not reach any
             // pair.
             r.factoryCal.block14 = 0.25f;
             r.calBlock.blockNumber = 14;
         }},
        {"202 block 255 into the calibration block", FactoryBlocks::Apart, 202,
         Block(255, 0x23, 0, 0.0f, 0.0f, 0.0f),
         [](DeviceRecord& r) { r.calBlock = {255, 0x23, 0, 32, 0.0f, 32, 0.0f, 32, 0.0f}; }},
        {"202 block 27 general: the calibration block", FactoryBlocks::General, 202,
         Block(27, 0x44, 0x55, 11.0f, 12.0f, 13.0f),
         [](DeviceRecord& r) { r.calBlock = {27, 0x44, 0x55, 32, 11.0f, 32, 12.0f, 32, 13.0f}; }},
        {"201 block 14 general, behind the echo", FactoryBlocks::General, 201,
         Concat({{0xA5, 0x5A}, Block(14, 1, 2, 0.25f, 0.5f, 0.75f)}),
         [](DeviceRecord& r) { r.calBlock = {14, 1, 2, 32, 0.25f, 32, 0.5f, 32, 0.75f}; }},
        {"3 changes nothing", FactoryBlocks::Apart, 3, Concat({F(4.5f), {32}, F(40.0f)}), [](DeviceRecord&) {}},
        {"an unknown command changes nothing", FactoryBlocks::Apart, 250, {1, 2, 3, 4, 5, 6},
         [](DeviceRecord&) {}},
        {"a short 145 leaves the record", FactoryBlocks::Apart, 145, Concat({{0xA5, 0x5A, 131, 2, 2}, F(0.75f)}),
         [](DeviceRecord&) {}},
        {"a short 144 leaves the record", FactoryBlocks::Apart, 144, {131, 2, 1, 0x3F}, [](DeviceRecord&) {}},
        {"a short block 27 leaves the record", FactoryBlocks::Apart, 202, {27, 0, 0, 32, 0x41, 0x30, 0, 0, 32},
         [](DeviceRecord&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord record = Before();
        // Starts from the same values as the record decoded, so an unwanted write to a field the
        // case does not mention shows up as a difference.
        DeviceRecord expected = Before();
        c.expect(expected);
        Decoder(c.blocks).Decode(c.command, ByteReader(c.data), record);
        // The parts are compared one by one first, so a failure names the part concerned; the
        // comparison of the whole record at the end covers the remaining fields.
        EXPECT_EQ(record.alarmLimits, expected.alarmLimits);
        EXPECT_EQ(record.inputConfig, expected.inputConfig);
        EXPECT_EQ(record.factoryCal, expected.factoryCal);
        EXPECT_EQ(record.calBlock, expected.calBlock);
        EXPECT_TRUE(record == expected);
    }
}

TEST(TemperatureDecoder, DecodesTheFamilysCommandsOverTheStandardSet) {
    // The choice of factory block handling changes where the blocks go, not which commands are
    // known, so both decoders must pass the same lists.
    for (FactoryBlocks blocks : {FactoryBlocks::Apart, FactoryBlocks::General}) {
        const auto& d = Decoder(blocks);
        for (int command : {0, 1, 2, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 33, 34, 35, 44, 47, 48, 49, 128, 129,
                            132, 138, 139, 141, 142, 144, 145, 162, 163, 164, 165, 169, 181, 200, 201, 202, 238,
                            239, 244})
            EXPECT_NE(d.Find(command), nullptr) << command;
        // Commands without a decoder entry, several of them right beside known ones, such as 143
        // and 146 around 144 and 145; Find must give null for them.
        for (int command : {3, 4, 5, 36, 37, 40, 45, 46, 130, 140, 143, 146, 240, 255})
            EXPECT_EQ(d.Find(command), nullptr) << command;
    }
    // The standard set itself stays without the family's commands.
    for (int command : {44, 138, 139, 144, 145}) EXPECT_EQ(hart::StandardDecoder().Find(command), nullptr) << command;
}

}  // namespace
}  // namespace tvx::pages::temperature
