// The profile of the other maker's transmitters (device parameters by
// index, the range unit apart), its decoder on byte fixtures, its unit
// names and its range-unit list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tvx/hart/byte_reader.h"
#include "tvx/hart/codecs.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/pages/pv_monitor_dlg.h"

namespace tvx::pages::pressure {
namespace indexed_parameter_table_test {
namespace {

using hart::DeviceRecord;
using Bytes = std::vector<std::uint8_t>;

// Appends the float big-endian to a copy of the head. Calls nest from the inside out:
// WithFloat(WithFloat({7}, 10.0f), 0.0f) is the unit, then 10, then 0, nine bytes together.
Bytes WithFloat(Bytes head, float value) {
    Bytes f(4);
    hart::PutFloatBE(f.data(), value);
    head.insert(head.end(), f.begin(), f.end());
    return head;
}

TEST(IndexedParameterProfile, IsTheFamilysTableCutToFourButtons) {
    const plugin::PluginProfile p = IndexedParameterProfile("Mervale");
    EXPECT_EQ(p.modelWord, "Mervale");
    // The sub-button counts add up to 4 + 4 + 1 + 2 = 11, the number of positions listed below; a
    // page without a button, or a button without a page, breaks the match.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 2}));
    EXPECT_TRUE(p.problems.empty());
    std::vector<std::string> positions;
    for (const plugin::PageEntry& e : p.pages) positions.push_back(std::to_string(e.button) + "." + std::to_string(e.sub));
    EXPECT_EQ(positions, (std::vector<std::string>{"1.1", "1.2", "1.3", "1.4", "2.1", "2.2", "2.3", "2.4", "3.1", "4.1", "4.2"}));
    EXPECT_EQ(p.Find(4, 2)->className, "CTrimBiasDlg");
    // Compared by address: the profile must refer to the shared decoder and unit table, not to
    // equal copies.
    EXPECT_EQ(p.decoder, &IndexedParameterDecoder());
    EXPECT_EQ(p.units, &IndexedParameterUnits());
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(p.resourceModules.empty());
    EXPECT_EQ(p.resourceModules.front(), kIndexedResourceModule);
    const RangeUnitOptions& range = p.Find(2, 1)->options.Get<RangeUnitOptions>();
    EXPECT_EQ(range.units.size(), 176u);
    EXPECT_EQ(range.readCommands, (std::vector<int>{14, 15}));
    EXPECT_FALSE(range.serialWrites);
    EXPECT_FALSE(p.Find(2, 3)->options.Get<DampingOptions>().quietRefusalValue);
    const PvMonitorOptions& monitor = p.Find(3, 1)->options.Get<PvMonitorOptions>();
    EXPECT_EQ(monitor.poll, PvMonitorPoll::PrimaryThenCurrent);
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(50));
}

TEST(IndexedParameterProfile, TheRangeUnitListHoldsEachCodeOnceAtItsPosition) {
    const auto units = IndexedRangeUnits();
    ASSERT_EQ(units.size(), 176u);
    // A set drops duplicates, so 176 distinct codes among 176 entries proves that none is
    // repeated.
    EXPECT_EQ(std::set<std::uint8_t>(units.begin(), units.end()).size(), 176u);
    struct Case {
        std::size_t position;
        std::uint8_t code;
    };
    // The samples sit where the list leaves numeric order. Code 14 is at position 13 but code 15
    // only at 20, so six other codes, starting with 145 and ending with 241, stand between them.
    // Sorting the list would break these positions.
    for (const Case& c : {Case{0, 1}, Case{11, 12}, Case{13, 14}, Case{14, 145}, Case{15, 237}, Case{19, 241},
                          Case{20, 15}, Case{47, 235}, Case{88, 38}, Case{141, 69}, Case{171, 142}, Case{172, 250},
                          Case{175, 253}})
        EXPECT_EQ(units[c.position], c.code) << c.position;
    EXPECT_EQ(std::find(units.begin(), units.end(), std::uint8_t{200}), units.end());
}

TEST(IndexedParameterProfile, UnitNamesAreTheFamilysWithTheMakersTexts) {
    struct Case {
        int code;
        std::string name;
    };
    // Two codes without a real unit behave differently: 255 gives an empty name, 0 the text "not
    // found".
    for (const Case& c : {Case{11, "PA"}, Case{12, "KPa"}, Case{14, "ATM"}, Case{237, "MPA"},
                          Case{122, "normal_liter_per_hr"}, Case{166, "normal_cubic_meter"}, Case{167, "normal_liter"},
                          Case{7, "bar"}, Case{255, ""}, Case{0, "not found"}})
        EXPECT_EQ(hart::UnitName(c.code, IndexedParameterUnits()), c.name) << c.code;
}

// A record with every field this decoder touches set apart.
DeviceRecord Marked() {
    // The marks differ from the values in the test data, so a field that is wrongly written, or
    // wrongly left alone, shows up in the comparison.
    DeviceRecord r;
    r.pvUnit = 1;
    r.rangeUnit = 2;
    r.upperTrimValue = -1.0f;
    r.lowerTrimValue = -2.0f;
    r.biasValue = -3.0f;
    r.cutoffUnit = 4;
    r.cutoffValue = -5.0f;
    return r;
}

// Answers to 144 and 145 start with the parameter index, and that index decides which field the
// following bytes belong to. The function in a case applies the expected change to a second marked
// record; an empty one means that nothing may change.
TEST(IndexedParameterDecoder, ChoosesTheValueBytesByTheParameterIndex) {
    struct Case {
        std::string what;
        int command;
        Bytes data;
        bool complete;
        void (*expect)(DeviceRecord&);
    };
    // Two cases are easy to confuse. An index outside the table counts as complete and changes
    // nothing. The short answer has one of the float's four bytes, counts as incomplete, and must
    // not even store the unit byte 7 it did carry. Write protection and bias registration are also
    // complete without touching the record.
    const Case cases[] = {
        {"upper trim", 144, WithFloat({117, 7}, 12.5f), true, [](DeviceRecord& r) { r.rangeUnit = 7; r.upperTrimValue = 12.5f; }},
        {"lower trim echo", 145, WithFloat({116, 12}, -1.5f), true, [](DeviceRecord& r) { r.rangeUnit = 12; r.lowerTrimValue = -1.5f; }},
        {"bias", 144, WithFloat({5, 8}, 0.25f), true, [](DeviceRecord& r) { r.rangeUnit = 8; r.biasValue = 0.25f; }},
        {"cut-off", 144, WithFloat({53, 57}, 5.0f), true, [](DeviceRecord& r) { r.cutoffUnit = 57; r.cutoffValue = 5.0f; }},
        {"operation code", 145, {41, 250, 0x12, 0x34}, true, [](DeviceRecord& r) { r.operationCode = {250, 0x12, 0x34}; }},
        {"write protection", 145, {153, 250, 1, 0x6C}, true, [](DeviceRecord&) {}},
        {"bias registration", 145, {6, 250, 1}, true, [](DeviceRecord&) {}},
        {"index outside the table", 144, WithFloat({99, 7}, 1.0f), true, [](DeviceRecord&) {}},
        {"short answer", 144, {117, 7, 0x41}, false, [](DeviceRecord&) {}},
        {"PV unit of 1", 1, WithFloat({7}, 1.0f), true, [](DeviceRecord& r) { r.pvUnit = 7; r.pvValue = 1.0f; }},
        {"range unit of 35", 35, WithFloat(WithFloat({7}, 10.0f), 0.0f), true,
         [](DeviceRecord& r) { r.rangeUnit = 7; r.upperRange = 10.0f; }},
        {"not decoded", 128, Bytes(18, 0x11), true, [](DeviceRecord&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord record = Marked();
        DeviceRecord expected = Marked();
        c.expect(expected);
        const hart::DecodeOutcome out = IndexedParameterDecoder().Decode(c.command, hart::ByteReader(c.data), record);
        EXPECT_EQ(out.Complete(), c.complete);
        // Comparing whole records also catches a write to a field the case does not mention.
        EXPECT_TRUE(record == expected);
    }
}

TEST(IndexedParameterDecoder, FifteenSetsTheRangeUnitAndLeavesThePvUnit) {
    Bytes data = {0, 1, 7};
    // The innermost call comes first, so the floats follow as upper range 250, lower range 0 and
    // damping 0.5. With three bytes ahead and two behind, the answer is 3 + 12 + 2 = 17 bytes
    // long.
    data = WithFloat(WithFloat(WithFloat(data, 250.0f), 0.0f), 0.5f);
    data.insert(data.end(), {1, 0});
    DeviceRecord record = Marked();
    ASSERT_TRUE(IndexedParameterDecoder().Decode(15, hart::ByteReader(data), record).Complete());
    EXPECT_EQ(record.rangeUnit, 7);
    // Still the mark from Marked(): the unit byte 7 belongs to the range. In the cases above, the
    // PV unit is set by command 1.
    EXPECT_EQ(record.pvUnit, 1);
    EXPECT_EQ(record.transferFunction, 1);
    EXPECT_EQ(record.upperRange, 250.0f);
    EXPECT_EQ(record.damping, 0.5f);
    EXPECT_EQ(record.writeProtect, 1);
}

}  // namespace
}  // namespace indexed_parameter_table_test
}  // namespace tvx::pages::pressure
