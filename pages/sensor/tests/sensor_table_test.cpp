// The sensor table and the code byte both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tvx/pages/sensor/sensor_table.h"

namespace tvx::pages::sensor {
namespace {

TEST(SensorTable, CodeByteAndLimitsOfAChosenRange) {
    struct Case {
        int type, maker, range;
        std::uint8_t code;
        float lower, upper;
    };
    const Case cases[] = {
        {kMetalCapacitance, 1, 4, 0x26, -700, 700},        // 维恒, 6E
        {kDiffusedSilicon, 1, 15, 0x7F, -10000, 100000},   // 麦柯, 20: lower 0 shows −0.1 × upper
        {kMetalCapacitance, 3, 8, 0x0A, -60000, 60000},    // 其余, 0E
        {kMetalCapacitance, 0, 0, 0x12, -1.6f, 1.6f},      // 东岭/西川, 2E
        {kMetalCapacitance, 2, 1, 0x33, -6, 6},            // 赛拓, 3E
        {kDiffusedSilicon, 0, 0, 0x60, -0.1f, 1},          // 0..1 psi
        {kDiffusedSilicon, 2, 3, 0x55, -250, 250},         // 其余: the metal 其余 ranges
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SensorCodeByte(c.type, c.maker, c.range), c.code) << c.type << "/" << c.maker << "/" << c.range;
        const auto limits = ChosenRangeLimits(c.type, c.maker, c.range);
        ASSERT_TRUE(limits) << c.type << "/" << c.maker << "/" << c.range;
        EXPECT_FLOAT_EQ(limits->lower, c.lower);
        EXPECT_FLOAT_EQ(limits->upper, c.upper);
    }
}

TEST(SensorTable, NoRangeOrNoRowGivesRangeCodeZero) {
    struct Case {
        int type, maker, range;
        std::uint8_t code;
    };
    const Case cases[] = {
        {kMetalCapacitance, 1, -1, 0x20},   // no range chosen
        {kMetalCapacitance, -1, 3, 0x00},   // no maker: 其余's nibble, no row
        {kDiffusedSilicon, 0, 15, 0x60},    // past the psi row's 15 ranges
        {kDiffusedSilicon, 7, 2, 0x50},     // a position past the makers
        {kCeramicCapacitance, 1, 4, 0xB0},  // types 3 and 4 whatever the lists show
        {kOtherSensor, 0, 0, 0xD0},
        {kNoType, 0, 0, 0x00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SensorCodeByte(c.type, c.maker, c.range), c.code) << c.type << "/" << c.maker << "/" << c.range;
    EXPECT_FALSE(LookupSensorLimits(kDiffusedSilicon, 0, 15));
    EXPECT_FALSE(LookupSensorLimits(kCeramicCapacitance, 0, 0));
}

TEST(SensorTable, AReadBackCodeByteGivesTypeMakerAndRange) {
    struct Case {
        std::uint8_t code;
        SensorCode decoded;
    };
    const Case cases[] = {
        {0x26, {kMetalCapacitance, 1, 4}},
        {0x0A, {kMetalCapacitance, 3, 8}},
        {0x7F, {kDiffusedSilicon, 1, 15}},
        {0x6E, {kDiffusedSilicon, 0, 14}},
        {0x6F, {kDiffusedSilicon, 0, -1}},   // the psi row has no 16th range
        {0xB0, {kCeramicCapacitance, -1, -1}},
        {0xC7, {kCeramicCapacitance, -1, -1}},
        {0xD0, {kOtherSensor, -1, -1}},
        {0xF2, {kOtherSensor, -1, -1}},
        {0x45, {kMetalCapacitance, 1, -1}},  // nibble 4: maker 1, no range
        {0x8A, {kDiffusedSilicon, 2, -1}},   // nibbles 8 to 10: 其余, no range
        {0x21, {kMetalCapacitance, 1, -1}},  // range codes start at 2
        {0x5B, {kDiffusedSilicon, 2, -1}},   // past code 10
        {0x52, {kDiffusedSilicon, 2, 0}},
    };
    for (const Case& c : cases) {
        const SensorCode d = DecodeSensorCode(c.code);
        EXPECT_EQ(d, c.decoded) << std::hex << int{c.code} << ": " << d.type << " " << d.makerIndex << " "
                                << d.rangeIndex;
    }
    // Every code a choice writes reads back as that choice.
    for (int type : {kMetalCapacitance, kDiffusedSilicon})
        for (int maker = 0; maker < static_cast<int>(MakerNames(type).size()); ++maker)
            for (int range = 0; range < FindSensorRow(type, maker)->rangeCount; ++range) {
                const std::uint8_t code = SensorCodeByte(type, maker, range);
                EXPECT_EQ(DecodeSensorCode(code), (SensorCode{type, maker, range})) << std::hex << int{code};
            }
}

TEST(SensorTable, TheRowsAndTheirListTexts) {
    const auto& table = SensorTable();
    int filled = 0;
    for (const SensorRow& row : table) filled += row.rangeCount > 0 ? 1 : 0;
    EXPECT_EQ(filled, 7);
    EXPECT_EQ(table[0].rangeTexts[8], "0E (±41370)kPa");
    EXPECT_EQ(table[4].rangeTexts[0], "001P (0～1)psi");
    EXPECT_EQ(table[5].rangeCount, 16);
    EXPECT_EQ(table[6].rangeTexts, table[3].rangeTexts);
    EXPECT_EQ(MakerUnitText(kMetalCapacitance, 0), "KPa");
    EXPECT_EQ(MakerUnitText(kDiffusedSilicon, 0), "psi");
    EXPECT_EQ(MakerUnitText(kDiffusedSilicon, 1), "kPa");
    EXPECT_EQ(RangeUnitText(kMetalCapacitance, 0), "kPa");
    EXPECT_EQ(SensorTypeName(kCeramicCapacitance), "陶瓷电容");
}

}  // namespace
}  // namespace tvx::pages::sensor
