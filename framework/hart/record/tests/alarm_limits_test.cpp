// The alarm-limit layouts of commands 138 and 139 in a family's decoder.
#include <gtest/gtest.h>

#include <vector>

#include "tvx/hart/families/alarm_limit_layouts.h"

namespace tvx::hart {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Layouts = AlarmLimitLayouts<DeviceRecord>;

// Starts from the standard set, which has neither 138 nor 139, so the family's entries are
// additions and replace nothing.
ResponseDecoder<DeviceRecord> FamilyDecoder() {
    ResponseDecoder<DeviceRecord> d(StandardDecodedCommands());
    for (const auto& c : Layouts::kCommands) d.Add(c);
    return d;
}

// 90.0 and 10.0, most significant byte first.
const Bytes kNinety = {0x42, 0xB4, 0x00, 0x00};
const Bytes kTen = {0x41, 0x20, 0x00, 0x00};

// A braced {57} is one byte of value 57, not 57 bytes, because braces choose the vector's list
// constructor.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(AlarmLimitLayouts, ReadFromDataZeroWriteEchoBehindTheGuard) {
    struct Case {
        const char* what;
        int command;
        Bytes data;
        AlarmLimits limits;
    };
    // Command 138 carries no guard, so the first two bytes keep the new record's zeros; command
    // 139 stores the guard it brings.
    AlarmLimits read{{0, 0}, 57, 90.0f, 32, 10.0f};
    AlarmLimits written{{0xA5, 0x5A}, 57, 90.0f, 32, 10.0f};
    const Case cases[] = {
        {"138", 138, Cat({{57}, kNinety, {32}, kTen}), read},
        {"139", 139, Cat({{0xA5, 0x5A, 57}, kNinety, {32}, kTen}), written},
    };
    for (const Case& c : cases) {
        DeviceRecord record;
        EXPECT_TRUE(FamilyDecoder().Decode(c.command, ByteReader(c.data), record).decoded) << c.what;
        EXPECT_EQ(record.alarmLimits, c.limits) << c.what;
    }
}

TEST(AlarmLimitLayouts, AShortAnswerChangesNothingAndTheStandardSetDecodesNeither) {
    DeviceRecord record;
    // Values unlike the answer's, so a partly stored answer would show: 45 and 10.0 must not
    // replace 57 and 90.0.
    record.alarmLimits = {{1, 2}, 57, 90.0f, 57, 10.0f};
    // The lower limit's unit and value are missing: a short answer, of
    // which the record takes nothing.
    EXPECT_FALSE(FamilyDecoder().Decode(138, ByteReader(Cat({{45}, kTen})), record).Complete());
    EXPECT_EQ(record.alarmLimits, (AlarmLimits{{1, 2}, 57, 90.0f, 57, 10.0f}));
    // These answers have full length, so only the absence of the commands from the standard set
    // can make decoded false.
    for (int command : {138, 139})
        EXPECT_FALSE(StandardDecoder().Decode(command, ByteReader(Cat({{57}, kNinety, {57}, kTen})), record).decoded);
}

}  // namespace
}  // namespace tvx::hart
