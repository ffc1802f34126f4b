// Vostrel's profile and decoders in-process: its menu and page table over
// the level room's, and what each record answer fills in the record, and
// what it leaves, on byte fixtures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "profile.h"
#include "tvx/hart/codecs.h"
#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/level/displacer_config_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"

namespace vostrel {
namespace {

using tvx::hart::DeviceRecord;
using tvx::plugin::PageEntry;
using tvx::plugin::PluginProfile;
using VostrelBytes = std::vector<std::uint8_t>;

// The buffer needs its four bytes before PutFloatBE writes into it, high byte first: 1.0f gives 3F
// 80 00 00.
VostrelBytes VostrelFloat(float v) {
    VostrelBytes b(4);
    tvx::hart::PutFloatBE(b.data(), v);
    return b;
}

// Puts the parts one after another. A part in braces such as {91} is a single byte of value 91,
// because the list constructor wins. With parentheses, as in VostrelBytes(20, 0x33), it is a count
// and a fill value.
VostrelBytes VostrelJoin(std::initializer_list<VostrelBytes> parts) {
    VostrelBytes out;
    for (const VostrelBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The two bytes that come before the record in an answer to command 201. A decoder that failed to
// skip them would take 0xA5, that is 165, as the record number.
const VostrelBytes kVostrelGuard = {0xA5, 0x5A};

// Decodes into the caller's record in place, so a test can fill the record beforehand and see what
// the answer left alone. A new reader is made for each call and always starts at the first byte.
tvx::hart::DecodeOutcome DecodeVostrel(int command, const VostrelBytes& data, DeviceRecord& record) {
    return Decoder().Decode(command, tvx::hart::ByteReader(data), record);
}

// A record from its number: two parameters, three (unit, value) pairs.
VostrelBytes VostrelRecordBytes(std::uint8_t number, std::uint8_t p1, std::uint8_t p2, float v1, float v2, float v3) {
    // The result is 18 bytes long: number, p1, p2 and the first unit at 0 to 3, v1 at 4 to 7, a
    // unit at 8, v2 at 9 to 12, a unit at 13 and v3 at 14 to 17. The cut tests slice at these
    // offsets.
    return VostrelJoin({{number, p1, p2, 49}, VostrelFloat(v1), {91}, VostrelFloat(v2), {91}, VostrelFloat(v3)});
}

// The answer as command 202 reads it or as command 201 echoes it.
VostrelBytes AsAnswer(int command, const VostrelBytes& record) {
    // For command 201 the same record starts two bytes later, which makes 20 bytes. Any other
    // command gets the record unchanged.
    return command == 201 ? VostrelJoin({kVostrelGuard, record}) : record;
}

// A record whose every field a record answer may touch holds something.
DeviceRecord FilledVostrel() {
    // Each test compares against a fresh copy of this record, so a field that was wrongly cleared
    // or overwritten breaks the equality. The values are set by position, so a field added or
    // moved in one of these structs shifts the ones after it.
    DeviceRecord r;
    r.calBlock = {7, 1, 2, 3, 4.0f, 5, 6.0f, 7, 8.0f};
    r.calMeasureType = 9;
    r.calType = 9;
    r.compPointCount = 9;
    r.calDensities = {0.5f, 0.6f};
    for (tvx::hart::BlockSlot& s : r.blockSlots) s = {3, {1.0f, 2.0f}};
    // Every cell gets its own number: entry 3 holds 103, 203 and 303. A value stored in the wrong
    // row or column can therefore be seen.
    for (std::size_t i = 0; i < tvx::hart::kCompTablePoints; ++i) {
        r.compTable.temperature[i] = 100.0f + static_cast<float>(i);
        r.compTable.density[i] = 200.0f + static_cast<float>(i);
        r.compTable.third[i] = 300.0f + static_cast<float>(i);
    }
    r.familyRecords = {1.0f, 1.0f, 1.0f, 1, 1.0f, {1.0f, 1.0f}, {1.0f, 1.0f}, 1.0f, 1};
    r.calMedium = {4, 4, 4};
    r.displacer = {49, 800.0f, 91, 0.8f, 91, 1.0f, 1};
    return r;
}

// Compares the profile with the level room's own, entry by entry, so a change in the shared table
// reaches this plugin without editing the test. Only 7.2 and 9.1 are checked by hand, and the loop
// at the end skips exactly these two.
TEST(VostrelProfile, IsTheLevelRoomWithoutTheAutomaticConfiguration) {
    const PluginProfile p = Profile();
    EXPECT_EQ(p.modelWord, "Vostrel");
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 3, 1, 2}));
    EXPECT_TRUE(p.problems.empty());
    std::vector<std::string> menu, table;
    // The menu is written out from the button counts, whose sum is 24, and the table from the page
    // entries. Comparing the two lists whole finds a missing entry, a duplicate and a wrong order
    // alike.
    for (int b = 1; b <= p.MainButtonCount(); ++b)
        for (int s = 1; s <= p.SubButtonCount(b); ++s) menu.push_back(std::to_string(b) + "." + std::to_string(s));
    for (const PageEntry& e : p.pages) table.push_back(std::to_string(e.button) + "." + std::to_string(e.sub));
    EXPECT_EQ(table, menu) << "24 entries in menu order";
    EXPECT_EQ(p.Find(9, 3), nullptr);
    // Decoder and unit table are compared by address: the profile must point at these very objects
    // and not at copies.
    EXPECT_EQ(p.decoder, &Decoder());
    EXPECT_EQ(p.units, &tvx::pages::level::UnitNames());

    // Vostrel's own pages: 7.2 is the shared compensation page on the level
    // room's three-column form, its template found first; 9.1 is the level
    // room's displacer configuration on its own template; every other entry
    // is the level room's, as it stands.
    const PluginProfile room = tvx::pages::level::Profile("Vostrel");
    const PageEntry* displacerConfig = p.Find(9, 1);
    ASSERT_TRUE(displacerConfig);
    EXPECT_EQ(displacerConfig->dialogId, 19053);
    EXPECT_EQ(displacerConfig->className, "CDisplacerConfigDlg");
    EXPECT_EQ(displacerConfig->make, &tvx::plugin::MakePage<tvx::pages::level::CDisplacerConfigDlg>);
    EXPECT_EQ(displacerConfig->templateModule, "level_displacer");
    const PageEntry* comp = p.Find(7, 2);
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->dialogId, 19046);
    EXPECT_EQ(comp->className, "CDensityTempCompDlg");
    EXPECT_NE(comp->make, nullptr);
    EXPECT_EQ(comp->section, room.Find(7, 2)->section);
    EXPECT_EQ(comp->options.Get<tvx::pages::DensityCompOptions>().columns, 3);
    EXPECT_EQ(p.resourceModules.front(), "level_density");
    // Comparing the make pointers proves that both profiles build the page with the same function,
    // not merely one with the same dialog id.
    for (const PageEntry& e : p.pages) {
        if ((e.button == 7 && e.sub == 2) || (e.button == 9 && e.sub == 1)) continue;
        SCOPED_TRACE(std::string(e.className));
        const PageEntry* same = room.Find(e.button, e.sub);
        ASSERT_TRUE(same);
        EXPECT_EQ(e.dialogId, same->dialogId);
        EXPECT_EQ(e.make, same->make);
        EXPECT_EQ(e.section, same->section);
    }
    EXPECT_EQ(p.Find(7, 1)->className, "CUserTrimDlg");
    EXPECT_EQ(p.Find(8, 1)->className, "CDisplacerParamDlg");
    EXPECT_EQ(p.Find(4, 3)->className, "CFixedPointTrimDlg");
}

// MainKey and FrameSection count buttons from 1. Only button 8 is shifted, to IDC_BUTTON10 and
// FRAME10. Button 9 keeps FRAME9, so the section cannot be found by adding a fixed offset from 8
// upwards.
TEST(VostrelProfile, CaptionsAreConsecutiveAndButtonEightReadsTen) {
    const PluginProfile p = Profile();
    EXPECT_EQ(p.captions.entries.count({9, 3}), 0u);
    EXPECT_EQ(p.captions.MainKey(8).second, "IDC_BUTTON10");
    EXPECT_EQ(p.captions.FrameSection(8), "FRAME10");
    // Every entry j reads "IDC_BUTTON<j>" of "FRAME<k>", button 8 of "FRAME10".
    for (int b = 1; b <= p.MainButtonCount(); ++b)
        for (int sub = 1; sub <= p.SubButtonCount(b); ++sub) {
            EXPECT_EQ(p.captions.Entry(b, sub).key, "IDC_BUTTON" + std::to_string(sub)) << b << "." << sub;
            EXPECT_EQ(p.captions.Entry(b, sub).section, b == 8 ? "FRAME10" : "FRAME" + std::to_string(b))
                << b << "." << sub;
        }
}

// The pause is the one monitor option that differs from the level room, 1000 ms against 300 ms.
// The room's value is checked too, so the test also fails if the shared default moves. Both print
// entries of button 5 must name the plugin's own section.
TEST(VostrelProfile, TheMonitorPausesASecondAndTheHeaderIsVostrels) {
    const PluginProfile p = Profile();
    const auto& monitor = p.Find(3, 1)->options.Get<tvx::pages::PvMonitorOptions>();
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(1000));
    const tvx::pages::PvMonitorOptions room = tvx::pages::level::PvMonitorForm();
    EXPECT_EQ(room.pause, std::chrono::milliseconds(300)) << "Nalbet's";
    EXPECT_EQ(monitor.positionCodes, room.positionCodes) << "the level room's rows otherwise";
    EXPECT_EQ(monitor.primaryGraphStatic, room.primaryGraphStatic);
    for (int sub : {1, 2}) {
        SCOPED_TRACE(sub);
        EXPECT_EQ(p.Find(5, sub)->options.Get<tvx::pages::PrintHeaderOptions>().section, "VostrelPRINT");
    }
}

// These records do not go into the general block. Of calBlock only the number changes, plus param1
// for record 11, so the second parameter 0x22, the unit codes and the values must not appear
// there.
TEST(VostrelDecoder, ARecordKeptApartChangesOnlyItsFieldsAndItsNumber) {
    struct Case {
        const char* what;
        int command;
        std::uint8_t number, p1;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // the expected record, not the decoded one.
        void (*expect)(DeviceRecord&);   // the fields the answer sets, on FilledVostrel()
    };
    // Every answer carries 10, 20 and 30 as its values, so the expected numbers show which value
    // goes where: record 20 takes the third, pairs take the first two. For record 11, p1 is the
    // table index. Index 9 is the last entry, while 10 and 255 change param1 but write nothing to
    // the table.
    const Case cases[] = {
        {"11 index 3: entry 3 of the three columns and param1", 202, 11, 3,
         [](DeviceRecord& r) {
             r.calBlock.param1 = 3;
             r.compTable.temperature[3] = 10.0f, r.compTable.density[3] = 20.0f, r.compTable.third[3] = 30.0f;
         }},
        {"11 index 0", 202, 11, 0,
         [](DeviceRecord& r) {
             r.calBlock.param1 = 0;
             r.compTable.temperature[0] = 10.0f, r.compTable.density[0] = 20.0f, r.compTable.third[0] = 30.0f;
         }},
        {"11 written: the entry of its own index", 201, 11, 9,
         [](DeviceRecord& r) {
             r.calBlock.param1 = 9;
             r.compTable.temperature[9] = 10.0f, r.compTable.density[9] = 20.0f, r.compTable.third[9] = 30.0f;
         }},
        {"11 index 10: no entry, param1 10", 202, 11, 10, [](DeviceRecord& r) { r.calBlock.param1 = 10; }},
        {"11 index 255 written", 201, 11, 255, [](DeviceRecord& r) { r.calBlock.param1 = 255; }},
        {"2: the measurement type", 202, 2, 1, [](DeviceRecord& r) { r.calMeasureType = r.calType = 1; }},
        {"2 written: the byte after the number, never the guard", 201, 2, 2,
         [](DeviceRecord& r) { r.calMeasureType = r.calType = 2; }},
        {"4: the count only", 202, 4, 6, [](DeviceRecord& r) { r.compPointCount = 6; }},
        {"4 written", 201, 4, 5, [](DeviceRecord& r) { r.compPointCount = 5; }},
        {"23: the densities, light first", 202, 23, 0, [](DeviceRecord& r) { r.calDensities = {10.0f, 20.0f}; }},
        {"23 written", 201, 23, 4, [](DeviceRecord& r) { r.calDensities = {10.0f, 20.0f}; }},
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
        DeviceRecord r = FilledVostrel();
        ASSERT_TRUE(
            DecodeVostrel(c.command, AsAnswer(c.command, VostrelRecordBytes(c.number, c.p1, 0x22, 10.0f, 20.0f, 30.0f)),
                          r)
                .Complete());
        // Starts from the same filled record, sets the number every answer carries and then the
        // fields of the case. Comparing the whole records makes any further change a failure.
        DeviceRecord expected = FilledVostrel();
        expected.calBlock.blockNumber = c.number;
        c.expect(expected);
        EXPECT_EQ(r, expected);
    }
}

TEST(VostrelDecoder, EveryOtherRecordIsTheWholeGeneralBlock) {
    // The numbers include the neighbours of the records with their own decoding: 1 and 3 around 2,
    // 3 and 5 around 4, 10 and 12 around 11, 16 and 26 around 17 to 25. A wrong range in the
    // decoder would catch one of them.
    for (std::uint8_t number : {0, 1, 3, 5, 10, 12, 14, 16, 26, 249, 255}) {
        // The braces turn the byte into an int, since a uint8_t would be printed as a character in
        // the trace.
        SCOPED_TRACE(int{number});
        for (int command : {201, 202}) {
            SCOPED_TRACE(command);
            DeviceRecord r = FilledVostrel();
            ASSERT_TRUE(
                DecodeVostrel(command, AsAnswer(command, VostrelRecordBytes(number, 0x24, 0x10, 1.5f, 2.5f, 3.5f)), r)
                    .Complete());
            DeviceRecord expected = FilledVostrel();
            // The nine values follow the byte order of the answer: number, two parameters, then
            // three pairs of unit and value. Everything outside calBlock keeps what it held.
            expected.calBlock = {number, 0x24, 0x10, 49, 1.5f, 91, 2.5f, 91, 3.5f};
            EXPECT_EQ(r, expected);
        }
    }
}

// Record 11 uses param1 as its table index, and a general record then replaces param1. The table
// must not follow: after the points for i = 0, 1 and 2, entry 2 still has temperature 20 x 2 = 40,
// entry 1 density 1 + 1 = 2 and entry 0 its third value 0.7, although record 0 carried only zeros.
TEST(VostrelDecoder, AGeneralRecordAfterTheTablePointsKeepsTheTable) {
    DeviceRecord r;
    for (std::uint8_t i = 0; i < 3; ++i)
        ASSERT_TRUE(DecodeVostrel(202, VostrelRecordBytes(11, i, 0, 20.0f * i, 1.0f + i, 0.7f + i), r).Complete());
    ASSERT_TRUE(DecodeVostrel(202, VostrelRecordBytes(0, 0x06, 0x04, 0.0f, 0.0f, 0.0f), r).Complete());
    EXPECT_EQ(r.calBlock.param1, 0x06);
    EXPECT_FLOAT_EQ(r.compTable.temperature[2], 40.0f);
    EXPECT_FLOAT_EQ(r.compTable.density[1], 2.0f);
    EXPECT_FLOAT_EQ(r.compTable.third[0], 0.7f);
}

TEST(VostrelDecoder, TheLevelRoomsOtherCommandsStay) {
    // The displacer data fill the displacer record, not the target data.
    const VostrelBytes displacer = VostrelJoin(
        {{49}, VostrelFloat(800.0f), {91}, VostrelFloat(0.8f), {91}, VostrelFloat(1.0f), {tvx::hart::kMeasureInterface}});
    // Command 145 has the same data as 144 behind the two guard bytes, and both must give the same
    // record. The target data have to stay at their defaults.
    for (int command : {144, 145}) {
        SCOPED_TRACE(command);
        DeviceRecord r;
        ASSERT_TRUE(DecodeVostrel(command, command == 145 ? VostrelJoin({kVostrelGuard, displacer}) : displacer, r)
                        .Complete());
        EXPECT_EQ(r.displacer, (tvx::hart::DisplacerParams{49, 800.0f, 91, 0.8f, 91, 1.0f, 1}));
        EXPECT_EQ(r.targetData, tvx::hart::TargetData{});
    }
    // Every command but 201 and 202 is decoded as the level room decodes it.
    const VostrelBytes answer = VostrelJoin({VostrelRecordBytes(3, 1, 75, 1.0f, 2.0f, 3.0f), VostrelBytes(20, 0x33)});
    // One answer of 18 + 20 = 38 bytes is used for every command, whether or not it suits that
    // command. The test asks only that both decoders agree on the outcome and on the whole record,
    // not that decoding succeeds.
    for (int command : {0, 3, 13, 15, 33, 48, 138, 139, 140, 143, 172, 173, 200, 203, 239, 244}) {
        SCOPED_TRACE(command);
        DeviceRecord mine = FilledVostrel(), room = FilledVostrel();
        const auto a = DecodeVostrel(command, answer, mine);
        const auto b = tvx::pages::level::Decoder().Decode(command, tvx::hart::ByteReader(answer), room);
        EXPECT_EQ(a.decoded, b.decoded);
        EXPECT_EQ(mine, room);
    }
}

// An answer that ends early must leave the record as it was, even the block number. The decoder
// therefore has to read all the fields it needs before it stores the first one.
TEST(VostrelDecoder, CutAnswersChangeNothing) {
    struct Cut {
        const char* what;
        int command;
        VostrelBytes data;
    };
    // Of the 18 bytes, the first cut keeps 16, so two floats are whole and the third lacks two
    // bytes. The second keeps 8 behind the guard, which ends exactly after v1. In both cases the
    // values that did arrive may not be stored.
    const VostrelBytes point = VostrelRecordBytes(11, 3, 0, 1.0f, 2.0f, 3.0f);
    const Cut cuts[] = {
        {"record 11 read, the light density cut", 202, VostrelBytes(point.begin(), point.begin() + 16)},
        {"record 11 written, cut after the first value", 201,
         VostrelJoin({kVostrelGuard, VostrelBytes(point.begin(), point.begin() + 8)})},
        {"record 2 without its byte", 202, {2}},
        {"the echo alone", 201, kVostrelGuard},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = FilledVostrel();
        EXPECT_FALSE(DecodeVostrel(c.command, c.data, r).Complete());
        EXPECT_EQ(r, FilledVostrel());
    }
}

}  // namespace
}  // namespace vostrel
