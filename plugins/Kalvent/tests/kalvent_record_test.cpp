// What Kalvent's profile is, in-process: the menu and its entries, the
// decoders of its commands over byte fixtures, and its unit names.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "profile.h"
#include "tvx/hart/byte_reader.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/vibration/measurement_types.h"
#include "tvx/plugin/testing/bytes.h"

namespace kalvent {
namespace {

using tvx::hart::DeviceRecord;
using tvx::pages::vibration::FindMeasurementType;
using Bytes = std::vector<std::uint8_t>;

// ---- The profile ----

TEST(KalventProfile, TheMenuAndThePageOfEachEntry) {
    // One expected menu row; built says whether the profile must hold a factory for the page.
    struct Entry {
        int button, sub, dialog;
        const char* className;
        bool built;
    };
    const Entry entries[] = {
        {1, 1, 19001, "CDeviceInfoDlg", true},      {1, 2, 19002, "CPollAddressDlg", true},
        {1, 3, 19003, "CTagDateDlg", true},         {1, 4, 19004, "CDeviceInfoListDlg", true},
        {2, 1, 19006, "CRangeSetupDlg", true},     {2, 2, 19008, "CDampingDisplayDlg", true},
        {2, 3, 19009, "CWriteProtectDlg", true},   {3, 1, 19011, "CPvMonitorDlg", true},
        {4, 1, 19016, "CLoopCurrentDlg", true},     {4, 2, 19018, "CZeroTrimDlg", true},
        {4, 3, 19019, "CCancelTrimDlg", true},     {5, 1, 19039, "CLinearityTestDlg", true},
        {5, 2, 19040, "CPrintInfoDlg", true},      {6, 1, 19042, "CSelfTestDlg", true},
        {6, 2, 19043, "CThreeKeyTestDlg", true},   {7, 1, 19049, "CAmplitudeCalDlg", true},
        {7, 2, 19052, "CExplainDlg", true},        {8, 1, 19054, "CSettingsDlg", true},
    };
    const tvx::plugin::PluginProfile p = Profile();
    EXPECT_EQ(p.modelWord, "Kalvent");
    // Entries per button. They add up to 18, the number of rows above, so a page added to the
    // profile needs both lists changed.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 3, 2, 2, 2, 1}));
    EXPECT_TRUE(p.problems.empty());
    // One page per entry, in menu order (the order the hide pass follows).
    ASSERT_EQ(p.pages.size(), std::size(entries));
    // The size check above has to stop the test on a mismatch, since this loop uses one index for
    // both lists.
    for (std::size_t i = 0; i < p.pages.size(); ++i) {
        const Entry& e = entries[i];
        SCOPED_TRACE(std::to_string(e.button) + "." + std::to_string(e.sub));
        EXPECT_EQ(p.pages[i].button, e.button);
        EXPECT_EQ(p.pages[i].sub, e.sub);
        EXPECT_EQ(p.pages[i].dialogId, e.dialog);
        EXPECT_EQ(p.pages[i].className, e.className);
        EXPECT_EQ(p.pages[i].make != nullptr, e.built);
    }
    // Page 1.1 names this plug-in's module for its template. The same module stands first in the
    // list, so its resources are found before the family's.
    EXPECT_EQ(p.Find(1, 1)->templateModule, "Kalvent");
    EXPECT_EQ(p.resourceModules.front(), "Kalvent");
}

// A page's section name does not follow its place in the menu: entry 2.2 still uses IDD_DIALOG2_3,
// and 8.1 uses IDD_DIALOG9_2_001. Deriving the section from button and sub would therefore pick
// the wrong one.
TEST(KalventProfile, AMovedPageKeepsItsSectionAndOptions) {
    const tvx::plugin::PluginProfile p = Profile();
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(2, 2)), "IDD_DIALOG2_3");
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(2, 3)), "IDD_DIALOG2_4");
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(4, 2)), "IDD_DIALOG4_3");
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(6, 1)), "IDD_DIALOG6_2_001");
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(8, 1)), "IDD_DIALOG9_2_001");
    // The Morvane family's options of the entries that stay.
    const auto& monitor = p.Find(3, 1)->options.Get<tvx::pages::PvMonitorOptions>();
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(1000));
    EXPECT_EQ(monitor.primaryGraphStatic, 19135);
    EXPECT_EQ(monitor.currentGraphStatic, 19136);
    EXPECT_EQ(monitor.startCodes, (std::array<std::uint8_t, 2>{1, 4}));
    const auto& explain = p.Find(7, 2)->options.Get<tvx::pages::ExplainOptions>();
    EXPECT_EQ(explain.section, "LINEEXPLAIN");
    EXPECT_EQ(explain.paragraphs, 5);
    EXPECT_EQ(p.Find(1, 3)->options.Get<tvx::pages::TagDateOptions>().dateRefusalText, "输入日期数据不合理!!!");
    EXPECT_EQ(p.Find(5, 1)->options.Get<tvx::pages::PrintHeaderOptions>().section, "PRINT");
    EXPECT_EQ(p.Find(5, 1)->options.Get<tvx::pages::PrintHeaderOptions>().fonts.bodyWeight, 700);
    EXPECT_EQ(p.Find(5, 2)->options.Get<tvx::pages::PrintHeaderOptions>().section, "PRINT");
}

// ---- Units ----

TEST(KalventUnits, TheVibrationUnitsAndNoConversion) {
    const tvx::hart::UnitTable& units = *Profile().units;
    // Codes 242 to 244 are the vibration units, 12 and 241 show that pressure units still resolve,
    // and 245 has no name here and gives the text "not found" instead of an empty one.
    const std::pair<int, const char*> names[] = {
        {242, "mm/s"}, {243, "um"}, {244, "mm/s2"}, {245, "not found"}, {12, "kPa"}, {241, "mHg"},
    };
    for (auto [code, name] : names) EXPECT_EQ(tvx::hart::UnitName(code, units), name) << code;
    // 5.0 comes back as 5.0 in both directions for each of these codes, pressure and vibration
    // alike, so a caller gets the value in the unit it was given.
    for (int code : {12, 6, 5, 237, 242}) {
        EXPECT_EQ(tvx::hart::UnitToKpa(code, 5.0f, units), 5.0) << code;
        EXPECT_EQ(tvx::hart::KpaToUnit(code, 5.0f, units), 5.0) << code;
    }
}

// Valid types run from 0 to 3, and the neighbours on both sides, -1 and 4, give null. Code that
// indexes a per-type array can rely on this lookup as its range check.
TEST(KalventUnits, TheMeasurementTypes) {
    EXPECT_EQ(FindMeasurementType(0)->text, "V-V：速度");
    EXPECT_EQ(FindMeasurementType(1)->unit, "um");
    EXPECT_EQ(FindMeasurementType(2)->unit, "mm/s2");
    EXPECT_EQ(FindMeasurementType(3)->text, "A-V：加速度积分速度");
    EXPECT_EQ(FindMeasurementType(4), nullptr);
    EXPECT_EQ(FindMeasurementType(-1), nullptr);
}

// ---- Decoders ----

Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
using ::tvx::plugin::testing::Concat;
// The first n bytes of an answer.
Bytes Cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }
// The two bytes that precede the payload in the 149 and 201 answers below; 148 and 202 answers
// start with the payload itself.
const Bytes kGuard = {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]};

// An answer's calibration block: number, two bytes, three (unit, value) pairs.
Bytes Block(std::uint8_t block, std::uint8_t p1, std::uint8_t p2, std::array<float, 3> v = {1.5f, 2.5f, 3.5f}) {
    // The result is 18 bytes: four for the number, p1, p2 and the first unit, four for the first
    // float, then twice a unit byte and a float. By default the pairs are (11, 1.5), (12, 2.5) and
    // (13, 3.5), each different, so a value stored in the wrong field shows up.
    return Concat({{block, p1, p2, 11}, Float(v[0]), {12}, Float(v[1]), {13}, Float(v[2])});
}

// A record whose every vibration value differs from what the answers carry.
DeviceRecord Before() {
    DeviceRecord r;
    // 9 is outside 0 to 3, so a decoded type can't match it by chance. The limits are negative for
    // the same reason, as the answers carry none.
    r.measurementType = 9;
    r.workAmplitude = {-1, -2, -3, -4};
    r.alarmHi = {-5, -6, -7, -8};
    r.alarmHiHi = {-9, -10, -11, -12};
    r.calState = 0x77;
    r.calFlags = 0x66;
    r.ampPointCount = {9, 9, 9, 9};
    r.ampValue = {-13, -14, -15, -16};
    for (auto& type : r.ampPoints)
        for (auto& point : type) point = {-17, -18};
    r.zeroTrimValue = -19;
    r.zeroTrimExtra = -20;
    r.cutoffCode = 0x55;
    r.cutoffPercent = -21;
    r.block14Value = -22;
    // In the order of the answer: number, two bytes, then three unit and value pairs. A case that
    // expects only blockNumber to change relies on the other eight keeping these values.
    r.calBlock = {0x99, 0x98, 0x97, 1, -23, 2, -24, 3, -25};
    return r;
}

// One answer and its effect: change edits the expected record, and complete is false when the data
// end before the layout does.
struct DecodeCase {
    const char* what;
    int command;
    Bytes data;
    std::function<void(DeviceRecord&)> change;   // empty: nothing changes
    bool complete = true;
};

// Both records start from Before(); the case's change goes into the expected one and the decoder
// works on the other. Comparing whole records catches a missing write and a stray one alike. An
// index or kind out of range still counts as decoded and complete, but stores no value from it:
// 148 with kind 1 and index 4 leaves the record as it was.
TEST(KalventDecoders, EachAnswerFillsOnlyItsFields) {
    // Three groups of a byte and a float, in the order working amplitude, alarm upper, alarm
    // upper-upper: 15 bytes, or 17 with kind and index in front. The short case keeps 12, which is
    // 2 + 5 + 5, so two groups are whole and the third is gone; still nothing may be stored.
    const Bytes limits = Concat({{0}, Float(1.25f), {0}, Float(2.25f), {0}, Float(3.25f)});
    // What p1 and p2 mean depends on the block. In block 1 they are count and type, so (1, 4, 2)
    // sets ampPointCount[2] to 4; in block 4 they are point and type, so (4, 4, 3) fills
    // ampPoints[3][4]. Point 7 or type 9 changes blockNumber alone. Commands 201 and 202 treat
    // some blocks differently: block 14 sets block14Value under 201 but fills calBlock under 202,
    // and block 2 fills calBlock under 201 but sets one ampValue under 202.
    const DecodeCase cases[] = {
        {"148 the type", 148, {0, 2}, [](DeviceRecord& r) { r.measurementType = 2; }},
        {"148 kind 1 index 2", 148, Concat({{1, 2}, limits}),
         [](DeviceRecord& r) { r.workAmplitude[2] = 1.25f, r.alarmHi[2] = 2.25f, r.alarmHiHi[2] = 3.25f; }},
        {"148 kind 1 index 4", 148, Concat({{1, 4}, limits}), {}},
        {"148 kind 5", 148, Concat({{5, 1}, limits}), {}},
        {"148 short", 148, Cut(Concat({{1, 2}, limits}), 12), {}, false},
        {"149 the type", 149, Concat({kGuard, {0, 3, 0}, Float(0.0f)}), [](DeviceRecord& r) { r.measurementType = 3; }},
        {"149 working amplitude", 149, Concat({kGuard, {1, 0, 0}, Float(4.5f)}),
         [](DeviceRecord& r) { r.workAmplitude[0] = 4.5f; }},
        {"149 alarm upper", 149, Concat({kGuard, {2, 1, 0}, Float(12.5f)}), [](DeviceRecord& r) { r.alarmHi[1] = 12.5f; }},
        {"149 alarm upper-upper", 149, Concat({kGuard, {3, 3, 0}, Float(20.0f)}),
         [](DeviceRecord& r) { r.alarmHiHi[3] = 20.0f; }},
        {"149 kind 4", 149, Concat({kGuard, {4, 1, 0}, Float(12.5f)}), {}},
        {"149 index 5", 149, Concat({kGuard, {2, 5, 0}, Float(12.5f)}), {}},
        {"202 block 0", 202, Block(0, 0x21, 0x05),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 0, r.calState = 0x21, r.calFlags = 0x05; }},
        {"202 block 1", 202, Block(1, 4, 2), [](DeviceRecord& r) { r.calBlock.blockNumber = 1, r.ampPointCount[2] = 4; }},
        {"202 block 2 index 1", 202, Block(2, 0, 1), [](DeviceRecord& r) { r.calBlock.blockNumber = 2, r.ampValue[1] = 1.5f; }},
        {"202 block 2 index 4", 202, Block(2, 0, 4), [](DeviceRecord& r) { r.calBlock.blockNumber = 2; }},
        {"202 block 4 point 4 type 3", 202, Block(4, 4, 3),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 4, r.ampPoints[3][4] = {1.5f, 2.5f}; }},
        {"202 block 4 point 0 type 0", 202, Block(4, 0, 0),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 4, r.ampPoints[0][0] = {1.5f, 2.5f}; }},
        {"202 block 4 point 7", 202, Block(4, 7, 1), [](DeviceRecord& r) { r.calBlock.blockNumber = 4; }},
        {"202 block 4 type 9", 202, Block(4, 1, 9), [](DeviceRecord& r) { r.calBlock.blockNumber = 4; }},
        {"202 block 4 short", 202, Cut(Block(4, 1, 1), 10), {}, false},
        {"202 block 9", 202, Block(9, 0, 0),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 9, r.zeroTrimValue = 1.5f, r.zeroTrimExtra = 2.5f; }},
        {"202 block 10", 202, Block(10, 1, 0),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 10, r.cutoffCode = 1, r.cutoffPercent = 1.5f; }},
        {"202 block 255", 202, Block(255, 0x23, 0x04),
         [](DeviceRecord& r) { r.calBlock = {255, 0x23, 0x04, 11, 1.5f, 12, 2.5f, 13, 3.5f}; }},
        {"202 block 14", 202, Block(14, 1, 2), [](DeviceRecord& r) { r.calBlock = {14, 1, 2, 11, 1.5f, 12, 2.5f, 13, 3.5f}; }},
        {"201 block 255", 201, Concat({kGuard, Block(255, 0x23, 0x04)}),
         [](DeviceRecord& r) { r.calBlock = {255, 0x23, 0x04, 11, 1.5f, 12, 2.5f, 13, 3.5f}; }},
        {"201 block 0", 201, Concat({kGuard, Block(0, 0x20, 0x01)}),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 0, r.calState = 0x20, r.calFlags = 0x01; }},
        {"201 block 9", 201, Concat({kGuard, Block(9, 0, 0)}),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 9, r.zeroTrimValue = 1.5f, r.zeroTrimExtra = 2.5f; }},
        {"201 block 10", 201, Concat({kGuard, Block(10, 0, 0)}),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 10, r.cutoffCode = 0, r.cutoffPercent = 1.5f; }},
        {"201 block 14", 201, Concat({kGuard, Block(14, 0, 0)}),
         [](DeviceRecord& r) { r.calBlock.blockNumber = 14, r.block14Value = 1.5f; }},
        {"201 block 2", 201, Concat({kGuard, Block(2, 0, 1)}),
         [](DeviceRecord& r) { r.calBlock = {2, 0, 1, 11, 1.5f, 12, 2.5f, 13, 3.5f}; }},
        {"244 three keys", 244, {0x16, 0x14, 0x12},
         [](DeviceRecord& r) { r.keyStates[0] = 0x16, r.keyStates[1] = 0x14, r.keyStates[2] = 0x12; }},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord record = Before();
        DeviceRecord expected = Before();
        // Calling an empty std::function would throw, and an empty one is how a case says that
        // nothing changes.
        if (c.change) c.change(expected);
        const tvx::hart::DecodeOutcome out = Decoder().Decode(c.command, tvx::hart::ByteReader(c.data), record);
        // Holds for the cut answers too: decoded does not tell whether all the data were there,
        // Complete() does.
        EXPECT_TRUE(out.decoded);
        EXPECT_EQ(out.Complete(), c.complete);
        EXPECT_TRUE(record == expected);
    }
}

TEST(KalventDecoders, TheOtherCommandsAreTheLumvarFamilysAndTwoFortyHasNone) {
    // Comparing layouts ties these commands to the Lumvar family's decoder, so a change made there
    // reaches this plug-in as well.
    for (int command : {0, 1, 2, 12, 13, 14, 15, 16, 33, 34, 35, 48, 164, 169, 238, 239, 244})
        EXPECT_EQ(Decoder().Find(command)->layout, tvx::hart::LumvarDecoder().Find(command)->layout) << command;
    // 240 must stay without a decoder, while 148 and 149 must have one; what those two store is
    // checked by the cases above.
    EXPECT_EQ(Decoder().Find(240), nullptr);
    EXPECT_NE(Decoder().Find(148), nullptr);
    EXPECT_NE(Decoder().Find(149), nullptr);
}

}  // namespace
}  // namespace kalvent
