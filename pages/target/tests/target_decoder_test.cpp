// The target-flow room's decoders on byte fixtures: what each answer fills
// in the record, and what it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/pages/target/target_table.h"

namespace tvx::pages::target {
namespace {

using TargetBytes = std::vector<std::uint8_t>;
using hart::DeviceRecord;

// Gives the four big-endian bytes of a float, as they stand in an answer.
TargetBytes TargetFloat(float v) {
    TargetBytes b(4);
    hart::PutFloatBE(b.data(), v);
    return b;
}

// Strings byte groups together in the order given, so a fixture reads like the layout of the
// answer.
TargetBytes Join(std::initializer_list<TargetBytes> parts) {
    TargetBytes out;
    for (const TargetBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The two bytes ahead of the data in the answers to the writes 145, 201 and 139. A decoder that
// did not skip them would take 0xA5 for a record number or a unit.
const TargetBytes kTargetGuard = {0xA5, 0x5A};

// Decodes into a record the caller has prepared, so the tests can see both what an answer changes
// and what it leaves.
hart::DecodeOutcome DecodeTarget(int command, const TargetBytes& data, DeviceRecord& record) {
    return Decoder().Decode(command, hart::ByteReader(data), record);
}

// A record from its number: two parameters, three (unit, value) pairs.
TargetBytes Record(std::uint8_t number, std::uint8_t p1, std::uint8_t p2, float v1, float v2, float v3) {
    // Builds 18 bytes: the number, two parameters and a unit, then the first value at bytes 4 to
    // 7, and two more pairs of a unit and a value. The units 92, 32 and 57 differ, so a swapped
    // pair shows.
    return Join({{number, p1, p2, 92}, TargetFloat(v1), {32}, TargetFloat(v2), {57}, TargetFloat(v3)});
}

// A record whose every target field holds something.
DeviceRecord FilledTarget() {
    DeviceRecord r;
    // Numbers and values no fixture repeats in the same place. A field cleared or overwritten by
    // mistake then differs from the expected record.
    r.calBlock = {7, 1, 2, 3, 4.0f, 5, 6.0f, 7, 8.0f};
    r.calMedium = {9, 9, 9};
    r.calDensity = {9, 9.0f};
    r.targetData = {9, 9.0f, 9, 9.0f, 9, 9.0f, 9};
    // The three columns start at 100, 200 and 300 and rise by one, so a value stored in the wrong
    // column or row can be told apart.
    for (std::size_t i = 0; i < hart::kCompTablePoints; ++i) {
        r.compTable.temperature[i] = 100.0f + static_cast<float>(i);
        r.compTable.density[i] = 200.0f + static_cast<float>(i);
        r.compTable.third[i] = 300.0f + static_cast<float>(i);
    }
    r.familyRecords = {1.0f, 1.0f, 1.0f, 1, 1.0f, {1.0f, 1.0f}, {1.0f, 1.0f}, 1.0f, 1};
    r.displacer.height = 5.0f;
    return r;
}

// The same 16 bytes are decoded as the answer to the read and, behind the guard, as the answer to
// the write. The two records must end up equal in full.
TEST(TargetDecoder, TargetDataFromDataZeroOrBehindTheGuardAlike) {
    const TargetBytes data = Join({{92}, TargetFloat(998.2f), {0}, TargetFloat(0.6f), {49}, TargetFloat(50.0f), {1}});
    DeviceRecord read = FilledTarget(), written = FilledTarget();
    ASSERT_TRUE(DecodeTarget(144, data, read).Complete());
    ASSERT_TRUE(DecodeTarget(145, Join({kTargetGuard, data}), written).Complete());
    EXPECT_EQ(read.targetData, (hart::TargetData{92, 998.2f, 0, 0.6f, 49, 50.0f, hart::kTargetMediumLiquid}));
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.displacer, FilledTarget().displacer) << "not the displacer record";
}

// Each case lists only the fields its record may change, applied to a freshly filled record. The
// whole records are then compared, so an extra store fails as surely as a missing one.
TEST(TargetDecoder, ARecordKeptApartChangesOnlyItsFieldsAndItsNumber) {
    struct Case {
        const char* what;
        int command;
        std::uint8_t number, p1;
        void (*expect)(DeviceRecord&);   // the fields the answer sets, on FilledTarget()
    };
    // In the record 2 cases the third member of calMedium stays 9: the point count belongs to
    // record 4. The density is the first value, 10.0, with the unit 92 ahead of it.
    const Case cases[] = {
        {"2: medium, unit and density", 202, 2, 0x01,
         [](DeviceRecord& r) { r.calMedium = {1, 0x22, 9}, r.calDensity = {92, 10.0f}; }},
        {"2 written: the bytes after the number, never the guard", 201, 2, 0x00,
         [](DeviceRecord& r) { r.calMedium = {0, 0x22, 9}, r.calDensity = {92, 10.0f}; }},
        {"4: the count only", 202, 4, 6, [](DeviceRecord& r) { r.calMedium.compPointCount = 6; }},
        {"11 index 3: entry 3 of the three columns and param1", 202, 11, 3,
         [](DeviceRecord& r) {
             // For record 11 the index is kept as param1 as well. The other parameter, 0x22 in the
             // fixture, is not stored, and entry 3 changes from 103, 203 and 303 to 10, 20 and 30.
             r.calBlock.param1 = 3;
             r.compTable.temperature[3] = 10.0f, r.compTable.density[3] = 20.0f, r.compTable.third[3] = 30.0f;
         }},
        {"11 written: the entry of its own index", 201, 11, 9,
         [](DeviceRecord& r) {
             // Index 9 is the last entry of the table. From 10 on, as the next cases show, the
             // index is still noted in param1 but nothing is stored in the columns.
             r.calBlock.param1 = 9;
             r.compTable.temperature[9] = 10.0f, r.compTable.density[9] = 20.0f, r.compTable.third[9] = 30.0f;
         }},
        {"11 index 10: no entry, param1 10", 202, 11, 10, [](DeviceRecord& r) { r.calBlock.param1 = 10; }},
        {"11 index 255", 202, 11, 255, [](DeviceRecord& r) { r.calBlock.param1 = 255; }},
        {"17", 202, 17, 0, [](DeviceRecord& r) { r.familyRecords.value17 = 10.0f; }},
        {"18", 201, 18, 0, [](DeviceRecord& r) { r.familyRecords.value18 = 10.0f; }},
        {"19", 202, 19, 0, [](DeviceRecord& r) { r.familyRecords.value19 = 10.0f; }},
        {"20: a byte and the third value", 202, 20, 4,
         [](DeviceRecord& r) { r.familyRecords.byte20 = 4, r.familyRecords.value20 = 30.0f; }},
        {"21", 202, 21, 0, [](DeviceRecord& r) { r.familyRecords.pair21 = {10.0f, 20.0f}; }},
        {"22", 201, 22, 0, [](DeviceRecord& r) { r.familyRecords.pair22 = {10.0f, 20.0f}; }},
        {"24", 202, 24, 0, [](DeviceRecord& r) { r.familyRecords.value24 = 10.0f; }},
        {"25", 202, 25, 5, [](DeviceRecord& r) { r.familyRecords.byte25 = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TargetBytes record = Record(c.number, c.p1, 0x22, 10.0f, 20.0f, 30.0f);
        DeviceRecord r = FilledTarget();
        ASSERT_TRUE(DecodeTarget(c.command, c.command == 201 ? Join({kTargetGuard, record}) : record, r).Complete());
        DeviceRecord expected = FilledTarget();
        // The block number is common to these records, so it is set here and left out of the
        // cases.
        expected.calBlock.blockNumber = c.number;
        c.expect(expected);
        EXPECT_EQ(r, expected);
    }
}

TEST(TargetDecoder, EveryOtherRecordIsTheWholeGeneralBlock) {
    // The numbers just beside the records kept apart, and both ends of the byte's range.
    for (std::uint8_t number : {0, 3, 5, 23, 26, 255}) {
        SCOPED_TRACE(int{number});
        for (int command : {201, 202}) {
            const TargetBytes record = Record(number, 0x24, 0x10, 1.5f, 2.5f, 3.5f);
            DeviceRecord r = FilledTarget();
            ASSERT_TRUE(DecodeTarget(command, command == 201 ? Join({kTargetGuard, record}) : record, r).Complete());
            DeviceRecord expected = FilledTarget();
            // Here the whole block is replaced, both parameters included, while the medium, the
            // density and the table keep their filled values.
            expected.calBlock = {number, 0x24, 0x10, 92, 1.5f, 32, 2.5f, 57, 3.5f};
            EXPECT_EQ(r, expected);
        }
    }
}

TEST(TargetDecoder, TheLevelFamilysCommandsStay) {
    DeviceRecord r;
    ASSERT_TRUE(DecodeTarget(138, Join({{57}, TargetFloat(90.0f), {57}, TargetFloat(10.0f)}), r).Complete());
    EXPECT_FLOAT_EQ(r.alarmLimits.upper, 90.0f);
    // Decoded into the same record as the read before it: the lower limit changes from 10 to 20,
    // so the check below cannot pass on the older answer.
    ASSERT_TRUE(DecodeTarget(139, Join({kTargetGuard, {57}, TargetFloat(80.0f), {57}, TargetFloat(20.0f)}), r)
                    .Complete());
    EXPECT_FLOAT_EQ(r.alarmLimits.lower, 20.0f);
    // The plate is 22 bytes long: a name of eight, two dates of three and a number of eight that
    // fills its field to the end. Both 172 and 173 carry it without a guard.
    const TargetBytes plate = Join({{'W', 'A', 'N', 'G', ' ', ' ', ' ', ' '}, {20, 4, 9}, {21, 0, 0},
                                    {'T', '0', '0', '1', '2', '3', '4', '5'}});
    for (int command : {172, 173}) {
        SCOPED_TRACE(command);
        DeviceRecord p;
        ASSERT_TRUE(DecodeTarget(command, plate, p).Complete());
        EXPECT_EQ(std::string(p.nameplate.displacerNo.data()), "T0012345");
    }
    struct OneByte {
        int command;
        // A pointer to the member lets one loop check commands that each fill a different one-byte
        // field.
        std::uint8_t DeviceRecord::*field;
    };
    const OneByte bytes[] = {{6, &DeviceRecord::pollingAddress},
                             {47, &DeviceRecord::transferFunction},
                             {162, &DeviceRecord::alarmCurrentSelect},
                             {163, &DeviceRecord::alarmCurrentSelect},
                             {169, &DeviceRecord::writeProtect}};
    for (const OneByte& b : bytes) {
        SCOPED_TRACE(b.command);
        // A new record for each command: 162 and 163 fill the same field, and the second must not
        // pass on what the first one stored.
        DeviceRecord one;
        ASSERT_TRUE(DecodeTarget(b.command, TargetBytes{3}, one).Complete());
        EXPECT_EQ(one.*b.field, 3);
    }
}

TEST(TargetDecoder, UnknownCommandsAndCutAnswersChangeNothing) {
    // 38 bytes, more than a whole record, so these commands are turned down for their number and
    // not for missing data.
    const TargetBytes answer = Join({Record(2, 1, 75, 1.0f, 2.0f, 3.0f), TargetBytes(20, 0x33)});
    for (int command : {3, 140, 143, 146, 203, 0x100 + 143}) {
        SCOPED_TRACE(command);
        DeviceRecord r = FilledTarget();
        EXPECT_FALSE(DecodeTarget(command, answer, r).decoded);
        EXPECT_EQ(r, FilledTarget());
    }
    // A record cut after byte 5: a failed read, the record as it was (the
    // transport reports it as a failure); nothing of an earlier answer.
    struct Cut {
        const char* what;
        int command;
        TargetBytes data;
    };
    const TargetBytes whole = Record(2, 1, 75, 1.0f, 2.0f, 3.0f);
    // The first cut ends inside the first value, at bytes 4 to 7, with the medium and the flow
    // unit already there. A decoder must therefore have the whole record before it stores
    // anything.
    const Cut cuts[] = {
        {"record 2 read", 202, TargetBytes(whole.begin(), whole.begin() + 6)},
        {"record 11 written", 201, Join({kTargetGuard, {11, 3, 0, 92, 0x41, 0x20}})},
        {"general record", 202, {23, 1, 2, 3, 4, 5}},
        {"target data", 144, Join({{92}, TargetFloat(998.2f), {0}})},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = FilledTarget();
        EXPECT_FALSE(DecodeTarget(c.command, c.data, r).Complete());
        EXPECT_EQ(r, FilledTarget());
    }
}

}  // namespace
}  // namespace tvx::pages::target
