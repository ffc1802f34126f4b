// The capacitive form of the target-flow room: its profile as derived from
// the room's, and its decoders on byte fixtures (246 and record 20 as K1).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/pages/cancel_trim_dlg.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/target/target_capacitance_config_dlg.h"
#include "tvx/pages/target/target_capacitive_table.h"
#include "tvx/pages/target/target_production_info_dlg.h"
#include "tvx/pages/target/target_sensor_temp_comp_dlg.h"
#include "tvx/pages/target/target_pv_zero_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::target {
namespace {

using CapBytes = std::vector<std::uint8_t>;
using hart::DeviceRecord;
using plugin::PageEntry;
using plugin::PluginProfile;

// Gives the four bytes of a float in big-endian order, as the decoders read them. For 1.0f that is
// 3F 80 00 00, the same bytes the first case of the record 20 test spells out by hand.
CapBytes CapFloat(float v) {
    CapBytes b(4);
    hart::PutFloatBE(b.data(), v);
    return b;
}

// Appends the parts in the order given, so a fixture can mix literal bytes with encoded floats. An
// empty part adds nothing.
CapBytes CapJoin(std::initializer_list<CapBytes> parts) {
    CapBytes out;
    for (const CapBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Stands ahead of the record in the 201 fixtures and moves its offsets by two: K1 is at data 4 to
// 7 in a 202 answer and at 6 to 9 in a 201 answer. A decoder that started at data 0 would take
// 0xA5 for the record number and fail the comparison.
const CapBytes kCapGuard = {0xA5, 0x5A};

// Decodes one answer into the caller's record, which keeps what it held before. The tests
// therefore fill the record first and compare the whole of it afterwards.
hart::DecodeOutcome DecodeCapacitive(int command, const CapBytes& data, DeviceRecord& record) {
    return CapacitiveDecoder().Decode(command, hart::ByteReader(data), record);
}

// A record whose every field the capacitive answers touch holds something.
DeviceRecord FilledCapacitive() {
    // Block number 7 is neither 11 nor 20, the records used below, so a number that was not taken
    // from the answer is noticed.
    DeviceRecord r;
    r.calBlock = {7, 1, 2, 3, 4.0f, 5, 6.0f, 7, 8.0f};
    // A ramp instead of one constant: a value stored at the wrong index differs from its
    // neighbours. Entry 3, which a later test overwrites, starts as 103 and 203.
    for (std::size_t i = 0; i < hart::kCompTablePoints; ++i) {
        r.compTable.temperature[i] = 100.0f + static_cast<float>(i);
        r.compTable.density[i] = 200.0f + static_cast<float>(i);
    }
    // The room's decoder fills these two from record 20 and the capacitive one must not. The 9
    // differs from the 4 and the 8.0 that the fixtures carry in those places.
    r.familyRecords.byte20 = 9;
    r.familyRecords.value20 = 9.0f;
    r.capacitanceConfig.fill(0xEE);
    r.coefficientK1 = 9.0f;
    return r;
}

// Compares whole records instead of single fields, so a store anywhere else fails the test as
// well.
TEST(CapacitiveDecoder, RecordTwentyIsTheCoefficientReadOrEchoed) {
    struct Case {
        const char* what;
        int command;
        CapBytes data;
        float k1;
    };
    // The second case carries 4 in the byte after the number and 8.0 as its third value, which the
    // room's decoder would store as byte20 and value20. Here only the 2.5 may be taken. The third
    // case puts the record behind the guard.
    const Case cases[] = {
        {"202: data 4 to 7", 202, {0x14, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00}, 1.0f},
        {"202: a whole record, the bytes after K1 unread", 202,
         CapJoin({{20, 4, 0, 0}, CapFloat(2.5f), {0}, CapFloat(7.0f), {0}, CapFloat(8.0f)}), 2.5f},
        {"201: the echo, data 6 to 9", 201, CapJoin({kCapGuard, {20, 0, 0, 0}, CapFloat(0.75f), CapBytes(10, 0)}),
         0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = FilledCapacitive();
        ASSERT_TRUE(DecodeCapacitive(c.command, c.data, r).Complete());
        DeviceRecord expected = FilledCapacitive();
        // Only the block number of calBlock follows the answer, from 7 to 20. Its parameters,
        // units and values stay as filled.
        expected.calBlock.blockNumber = 20;
        expected.coefficientK1 = c.k1;
        EXPECT_EQ(r, expected) << "K1 and the record number only: no table entry, never byte20";
    }
}

// Runs the same bytes through both decoders and compares the results, so record 11 needs no list
// of expected fields here. Record 20 is then given to the room's decoder alone, to show that the
// two forms part only there.
TEST(CapacitiveDecoder, TheOtherRecordsAreTheRoomsAndTheRoomKeepsItsRecordTwenty) {
    const CapBytes point = CapJoin({{11, 3, 0, 32}, CapFloat(40.0f), {0}, CapFloat(1.5f), {0}, CapFloat(0.0f)});
    for (int command : {201, 202}) {
        SCOPED_TRACE(command);
        const CapBytes data = command == 201 ? CapJoin({kCapGuard, point}) : point;
        DeviceRecord capacitive = FilledCapacitive(), room = FilledCapacitive();
        ASSERT_TRUE(DecodeCapacitive(command, data, capacitive).Complete());
        ASSERT_TRUE(Decoder().Decode(command, hart::ByteReader(data), room).Complete());
        EXPECT_EQ(capacitive, room);
        // Two records left equally unchanged would be equal too. Entry 3 going from 103 to 40
        // shows that the point was really stored.
        EXPECT_FLOAT_EQ(capacitive.compTable.temperature[3], 40.0f);
    }
    // Ulmarin's record 20: a byte and the third value; no K1, no 246.
    DeviceRecord room = FilledCapacitive();
    const CapBytes twenty = CapJoin({{20, 4, 0, 0}, CapFloat(2.5f), {0}, CapFloat(7.0f), {0}, CapFloat(8.0f)});
    ASSERT_TRUE(Decoder().Decode(202, hart::ByteReader(twenty), room).Complete());
    // The 4 is the byte after the record number and the 8.0 below is the third value. From these
    // same bytes the capacitive decoder takes the first value, 2.5, as K1.
    EXPECT_EQ(room.familyRecords.byte20, 4);
    EXPECT_FLOAT_EQ(room.familyRecords.value20, 8.0f);
    EXPECT_FLOAT_EQ(room.coefficientK1, 9.0f);
    EXPECT_EQ(Decoder().Find(246), nullptr);
}

// A short configuration answer is complete, unlike a short record: from one byte up it is
// accepted, the missing tail becomes 0 and bytes past the 24th are dropped.
TEST(CapacitiveDecoder, TheConfigurationStoresWhatTheAnswerHoldsAndZeroesTheRest) {
    struct Case {
        const char* what;
        std::size_t count;
    };
    const Case cases[] = {{"whole", 24}, {"longer: 24 taken", 30}, {"short: past byte 7", 10},
                          {"short: before the state", 5}, {"one byte", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapBytes data(c.count);
        // Byte i holds i + 1, so no byte sent is 0 and a 0 in the result can only be one the
        // decoder wrote. With 10 bytes, entries 0 to 9 become 1 to 10 and entries 10 to 23 change
        // from 0xEE to 0.
        for (std::size_t i = 0; i < c.count; ++i) data[i] = static_cast<std::uint8_t>(i + 1);
        DeviceRecord r = FilledCapacitive();
        ASSERT_TRUE(DecodeCapacitive(246, data, r).Complete());
        for (std::size_t i = 0; i < hart::kCapacitanceConfigSize; ++i)
            EXPECT_EQ(std::size_t{r.capacitanceConfig[i]}, i < c.count ? i + 1 : 0) << i;
        // Puts the old configuration back into a copy, so that one comparison covers the remaining
        // fields of the record.
        DeviceRecord rest = r;
        rest.capacitanceConfig = FilledCapacitive().capacitanceConfig;
        EXPECT_EQ(rest, FilledCapacitive()) << "nothing else";
    }
    // No data at all: a failed read that changes nothing.
    DeviceRecord r = FilledCapacitive();
    // The limit of the rule above: with no byte at all the tail is not cleared either, and the old
    // 0xEE bytes stay.
    EXPECT_FALSE(DecodeCapacitive(246, {}, r).Complete());
    EXPECT_EQ(r, FilledCapacitive());
}

// The answers hold 24 bytes, as many as a whole configuration, so it is the command and not a lack
// of data that keeps the record unchanged.
TEST(CapacitiveDecoder, TheStartAndThePvZeroDecodeNothing) {
    for (int command : {248, 43}) {
        SCOPED_TRACE(command);
        DeviceRecord r = FilledCapacitive();
        EXPECT_FALSE(DecodeCapacitive(command, CapJoin({kCapGuard, CapBytes(22, 0x55)}), r).decoded);
        EXPECT_EQ(r, FilledCapacitive());
    }
}

TEST(CapacitiveProfile, IsTheRoomWithItsMenuNinePagesAndTemplates) {
    const PluginProfile p = CapacitiveProfile("Yorvant", "YorvantPRINT");
    EXPECT_EQ(p.modelWord, "Yorvant");
    EXPECT_TRUE(p.problems.empty());
    // One count per main button, in button order. They add up to 22, the number of rows in the
    // table below, so a new page changes both.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 3, 2, 3, 3, 1, 2}));
    EXPECT_EQ(p.resourceModules,
              (std::vector<std::string>{"target_capacitive", "target", "level", "pages", "framework"}));
    EXPECT_EQ(p.decoder, &CapacitiveDecoder());
    struct Case {
        int button, sub, dialog;
        const char* className;
    };
    // The table in the order HideAllPages and TerminalDll walk.
    const Case table[] = {
        {1, 1, 19001, "CDeviceInfoDlg"},     {1, 2, 19002, "CPollAddressDlg"},
        {1, 3, 19003, "CTagDateDlg"},        {1, 4, 19004, "CDeviceInfoListDlg"},
        {2, 1, 19006, "CRangeSetupDlg"},     {2, 2, 19008, "CDampingDlg"},
        {2, 3, 19009, "CWriteProtectDlg"},   {3, 1, 19011, "CPvMonitorDlg"},
        {4, 1, 19016, "CLoopCurrentDlg"},    {4, 2, 19018, "CZeroTrimDlg"},
        {4, 3, 19019, "CCancelTrimDlg"},     {5, 1, 19039, "CLinearityTestDlg"},
        {5, 2, 19040, "CPrintInfoDlg"},      {6, 1, 19041, "CMaterialsDlg"},
        {6, 2, 19042, "CSelfTestDlg"},       {6, 3, 19043, "CKeyTestDlg"},
        {7, 1, 19045, "CUserTrimDlg"},       {7, 2, 19046, "CSensorTempCompDlg"},
        {7, 3, 19047, "CUserExplainDlg"},    {8, 1, 19049, "CProductionInfoDlg"},
        {9, 1, 19053, "CCapacitanceConfigDlg"}, {9, 2, 19054, "CSettingsDlg"},
    };
    // Fatal on purpose: the loop takes its bound from the profile and indexes the table with it,
    // so a longer profile would read past the table's end.
    ASSERT_EQ(p.pages.size(), std::size(table));
    for (std::size_t i = 0; i < p.pages.size(); ++i) {
        const PageEntry& e = p.pages[i];
        const Case& c = table[i];
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.sub, c.sub);
        EXPECT_EQ(e.dialogId, c.dialog);
        EXPECT_EQ(e.className, c.className);
    }
    // className is only text. Comparing the factory's address proves which C++ class the entry
    // really builds.
    EXPECT_EQ(p.Find(9, 1)->make, &plugin::MakePage<CCapacitanceConfigDlg>);
    EXPECT_EQ(p.Find(9, 1)->templateModule, "target_capacitive");
    EXPECT_EQ(p.Find(6, 3)->templateModule, "target_capacitive");
    EXPECT_EQ(p.Find(6, 3)->options.Get<PictureKeyTestOptions>().keys.size(), 3u) << "the room's keys";
    EXPECT_EQ(p.Find(7, 2)->make, &plugin::MakePage<CSensorTempCompDlg>);
    EXPECT_EQ(p.Find(7, 2)->templateModule, "target_capacitive");
    EXPECT_EQ(p.Find(7, 2)->options.Get<DensityCompOptions>().rowButtons, CSensorTempCompDlg::kAcquireButtons);
    EXPECT_EQ(p.Find(8, 1)->templateModule, "target_capacitive");
    EXPECT_TRUE(p.Find(8, 1)->options.Get<ProductionInfoOptions>().coefficientK1);
    EXPECT_EQ(p.Find(7, 3)->make, &plugin::MakePage<CUserExplainDlg>);
    EXPECT_EQ(p.Find(7, 3)->options.Get<ExplainOptions>().section, "USEREXPLAIN");
    EXPECT_EQ(plugin::SectionOf(*p.Find(7, 3)), "IDD_DIALOG7_2") << "the level room's, carried along";
    // Find gives null for an entry that does not exist, so menu 9 ends at its second page.
    EXPECT_EQ(p.Find(9, 3), nullptr);
    // The room's Ulmarin form is left as it was.
    const PluginProfile room = Profile("Ulmarin", "UlmarinPRINT");
    // The capacitive form puts its own pages at 9.1 and 7.2 and moves the explain page to 7.3.
    // Building the room's profile afterwards shows that these changes were made to a copy.
    EXPECT_EQ(room.Find(9, 1)->className, "CSensorConfigDlg");
    EXPECT_TRUE(room.Find(9, 1)->templateModule.empty());
    EXPECT_EQ(room.Find(7, 2)->className, "CUserExplainDlg");
}

TEST(CapacitiveProfile, CaptionKeysRunInOrderInMenusSevenAndNine) {
    const plugin::MenuCaptions c = CapacitiveProfile("Yorvant", "YorvantPRINT").captions;
    struct Case {
        int button, sub;
        const char* key;
    };
    const Case cases[] = {{2, 2, "IDC_BUTTON3"}, {2, 3, "IDC_BUTTON4"}, {4, 2, "IDC_BUTTON3"}, {4, 3, "IDC_BUTTON4"},
                          {7, 1, "IDC_BUTTON1"}, {7, 2, "IDC_BUTTON2"}, {7, 3, "IDC_BUTTON3"}, {9, 1, "IDC_BUTTON1"},
                          {9, 2, "IDC_BUTTON2"}};
    for (const Case& k : cases) {
        const plugin::EntryCaption e = c.Entry(k.button, k.sub);
        // An entry without a key of its own falls back on IDC_BUTTON plus its sub number. Entry
        // 7.2 may rely on that, while 2.2 must carry IDC_BUTTON3 itself, since the fallback would
        // give IDC_BUTTON2.
        EXPECT_EQ(e.key.empty() ? "IDC_BUTTON" + std::to_string(k.sub) : e.key, k.key) << k.button << "." << k.sub;
        EXPECT_EQ(e.section, c.FrameSection(k.button));
    }
    // The number in a section name is not the button number: button 8 reads its captions from
    // FRAME10.
    EXPECT_EQ(c.FrameSection(8), "FRAME10");
}

// Checks the options that tell the shared page classes how to behave in this form. The pages
// themselves are not opened, so no instrument is needed.
TEST(CapacitiveProfile, TheFormsOfItsPages) {
    const PluginProfile p = CapacitiveProfile("Zelvain", "ZelvainPRINT");
    const auto& range = p.Find(2, 1)->options.Get<RangeUnitOptions>();
    EXPECT_EQ(range.units, (std::vector<std::uint8_t>{75, 78, 19, 138, 253}));
    EXPECT_EQ(range.addedItems, (std::vector<std::string>{"special"}));
    EXPECT_EQ(range.firstItemKey, 0) << "after the template's four";
    const auto& monitor = p.Find(3, 1)->options.Get<PvMonitorOptions>();
    EXPECT_EQ(monitor.startCodes, (std::array<std::uint8_t, 2>{1, 4}));
    EXPECT_EQ(monitor.positionCodes, (std::vector<std::uint8_t>{1, 4, 3, 5}));
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(1000));
    EXPECT_TRUE(p.Find(4, 2)->options.Get<PvZeroOptions>().protectsButton);
    const auto& cancel = p.Find(4, 3)->options.Get<CancelTrimOptions>();
    EXPECT_TRUE(cancel.boxesFollowProtection);
    EXPECT_TRUE(cancel.unprotectedBoxes.empty());
    EXPECT_EQ(cancel.rowBoxes, (std::vector<int>{19099, 19101}));
    const auto& trim = p.Find(7, 1)->options.Get<UserTrimOptions>();
    // The poll is called on the next lines, so an empty one has to end the test here.
    ASSERT_TRUE(trim.capture.poll);
    EXPECT_EQ(trim.capture.poll(200, popups::CValueCaptureDlg::kVariablesMode).request,
              (std::vector<std::uint8_t>{9, 0, 1, 2}));
    // In a numbered mode the poll keeps the command it is given, 200. In the variables mode above
    // it asks with four codes, the first of them 9.
    EXPECT_EQ(trim.capture.poll(200, 4).command, 200);
    // Both pages of menu 5 take their print header from the section passed as the second argument
    // of CapacitiveProfile.
    for (int sub : {1, 2}) EXPECT_EQ(p.Find(5, sub)->options.Get<PrintHeaderOptions>().section, "ZelvainPRINT");
}

// Codes 0 to 5 have texts of their own and the rest share the failure text. 6 and 7 test the edge
// of that rule and 255 the end of the byte's range.
TEST(CapacitanceConfigPage, StateTexts) {
    const std::pair<int, const char*> cases[] = {{0, "未配置"},       {1, "已配置"},       {2, "正向电容过大"},
                                                 {3, "正向电容过小"}, {4, "负向电容过大"}, {5, "负向电容过小"},
                                                 {6, "失败"},         {7, "失败"},         {255, "失败"}};
    // The code stays an int in the table and is narrowed only for the call, so a failure message
    // prints a number and not a character.
    for (auto [code, text] : cases)
        EXPECT_EQ(CCapacitanceConfigDlg::StateText(static_cast<std::uint8_t>(code)), text) << code;
}

}  // namespace
}  // namespace tvx::pages::target
