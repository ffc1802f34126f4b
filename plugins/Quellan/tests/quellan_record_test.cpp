// The Quellan layer's decoders, units and profile as tables: the
// installation data of 128 and 129, the commands it leaves undecoded, the
// level family's unit names and length conversion, the menu and the order
// of the page objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "profile.h"
#include "tvx/hart/byte_reader.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/quellan/quellan_table.h"

namespace tvx::pages::quellan {
namespace {

using QuellanBytes = std::vector<std::uint8_t>;

// The record's Quellan part (Rostiv's has fields of the same names).
hart::QuellanRecord& QuellanPart(hart::DeviceRecord& r) { return r; }

// The reader is built over the vector's own buffer, so the bytes must live through the call, as
// they do for a named vector or a temporary in the argument list. The record is filled in place,
// and the returned outcome tells whether the answer was complete.
hart::DecodeOutcome QuellanDecode(int command, const QuellanBytes& data, hart::DeviceRecord& record) {
    return Decoder().Decode(command, hart::ByteReader(data.data(), data.size()), record);
}

// 128's 22 bytes: the installation data, 85.5 degC as the working
// temperature, the range code 0x37 in byte 12.
QuellanBytes InstallationAnswer() {
    // Byte 0 is the mounting form and byte 1 the working pressure. Bytes 2 to 5 are a big-endian
    // float: 0x42AB0000 is 1.3359375 times 64, or 85.5. Bytes 6 to 9 are connection size,
    // displacer material, body material and the spare, with four different values so that swapped
    // fields show up.
    return {3, 2, 0x42, 0xAB, 0x00, 0x00, 5, 6, 7, 8, 0xEE, 0xEE, 0x37, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

TEST(QuellanRecord, CommandOneTwentyEightFillsTheInstallationDataAndTheRangeCode) {
    hart::DeviceRecord r;
    ASSERT_TRUE(QuellanDecode(128, InstallationAnswer(), r).Complete());
    EXPECT_EQ(QuellanPart(r).mountingForm, 3);
    EXPECT_EQ(QuellanPart(r).workingPressure, 2);
    EXPECT_FLOAT_EQ(QuellanPart(r).workingTemperature, 85.5f);
    EXPECT_EQ(QuellanPart(r).connectionSize, 5);
    EXPECT_EQ(QuellanPart(r).displacerMaterial, 6);
    EXPECT_EQ(QuellanPart(r).bodyMaterial, 7);
    EXPECT_EQ(QuellanPart(r).installationSpare, 8);
    EXPECT_EQ(r.rangeCode, 0x37);
}

TEST(QuellanRecord, TheEchoOfOneTwentyNineLeavesTheRangeCode) {
    hart::DeviceRecord r;
    // Preset to a value that occurs nowhere in the echo, so a write from one of its bytes would
    // show. The echo ends at byte 10, before byte 12, where 128 carries the range code.
    r.rangeCode = 0x21;
    const QuellanBytes echo = {1, 0, 0x41, 0x20, 0x00, 0x00, 2, 3, 4, 255, 255};
    ASSERT_TRUE(QuellanDecode(129, echo, r).Complete());
    EXPECT_EQ(QuellanPart(r).mountingForm, 1);
    EXPECT_FLOAT_EQ(QuellanPart(r).workingTemperature, 10.0f);
    EXPECT_EQ(QuellanPart(r).bodyMaterial, 4);
    EXPECT_EQ(QuellanPart(r).installationSpare, 255);
    EXPECT_EQ(r.rangeCode, 0x21);
}

TEST(QuellanRecord, AShortAnswerLeavesTheRecordAsItWas) {
    struct Case {
        int command;
        std::size_t length;
    };
    // 12 bytes hold the whole installation data of 128 but stop just before the range code in byte
    // 12, 4 bytes end inside the temperature float, and 9 bytes stop 129 just before its spare. A
    // decoder that stored fields while still reading would already have changed mountingForm from
    // 9 to 3.
    const Case cases[] = {{128, 12}, {128, 4}, {144, 10}, {129, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " of " + std::to_string(c.length));
        hart::DeviceRecord r;
        QuellanPart(r).mountingForm = 9;
        r.rangeCode = 0x11;
        r.displacer.height = 500.0f;
        QuellanBytes data = InstallationAnswer();
        data.resize(c.length);
        EXPECT_FALSE(QuellanDecode(c.command, data, r).Complete());
        EXPECT_EQ(QuellanPart(r).mountingForm, 9);
        EXPECT_EQ(r.rangeCode, 0x11);
        EXPECT_FLOAT_EQ(r.displacer.height, 500.0f);
    }
}

TEST(QuellanRecord, OneThirtyTwoHasNoDecoderAndTheOneByteCommandsTakeByteZero) {
    EXPECT_EQ(Decoder().Find(132), nullptr);
    hart::DeviceRecord before;
    hart::DeviceRecord r = before;
    // The outcome is not looked at, because the record is what counts: 24 nonzero bytes go in and
    // it must still equal a default one.
    QuellanDecode(132, QuellanBytes(24, 0x55), r);
    EXPECT_EQ(r, before);
    struct Case {
        int command;
        // A pointer to member lets one loop check a different field for each command.
        std::uint8_t hart::DeviceRecord::*field;
    };
    const Case cases[] = {{6, &hart::DeviceRecord::pollingAddress},
                          {47, &hart::DeviceRecord::transferFunction},
                          {162, &hart::DeviceRecord::alarmCurrentSelect},
                          {163, &hart::DeviceRecord::alarmCurrentSelect},
                          {169, &hart::DeviceRecord::writeProtect}};
    for (const Case& c : cases) {
        hart::DeviceRecord one;
        // A single byte must make a complete answer. The record is new on each pass, so the 7
        // stored by 162 cannot pass for the work of 163, which fills the same field.
        ASSERT_TRUE(QuellanDecode(c.command, {7}, one).Complete()) << c.command;
        EXPECT_EQ(one.*c.field, 7) << c.command;
    }
}

TEST(QuellanUnits, TheFamilysNamesAndLengthConversion) {
    struct Name {
        int code;
        const char* text;
    };
    const Name names[] = {{0, "not found"}, {254, "not found"}, {255, ""},       {44, "feet"},
                          {12, "KPA"},      {240, "Hm3/h"},     {48, "cm"},      {91, "g/cm3"}};
    for (const Name& n : names) EXPECT_EQ(level::UnitName(n.code), n.text) << n.code;
    struct Length {
        int unit;
        float mm;
        double shown;
        bool accepted;
    };
    // Metres divide by 1000 (1500 mm is 1.5) and centimetres by 10 (25 mm is 2.5). Codes 49, 91
    // and 57 pass the number through and accept it. Feet, code 44, has a name in the table above
    // but no conversion: 100 comes back unchanged with accepted false, so a caller has to look at
    // the flag as well as the value.
    const Length lengths[] = {{45, 1500.0f, 1.5, true}, {48, 25.0f, 2.5, true},   {49, 12.0f, 12.0, true},
                              {91, 0.8f, 0.8, true},    {44, 100.0f, 100.0, false}, {57, 5.0f, 5.0, true}};
    for (const Length& l : lengths) {
        const level::Converted c = level::MmToUnit(l.unit, l.mm);
        EXPECT_NEAR(c.value, l.shown, 1e-6) << l.unit;
        EXPECT_EQ(c.accepted, l.accepted) << l.unit;
    }
}

TEST(QuellanProfile, TheMenuTheEntriesAndTheObjectOrder) {
    // The leading colons are needed: inside tvx::pages::quellan a plain quellan would name this
    // inner namespace.
    const plugin::PluginProfile p = ::quellan::Profile();
    EXPECT_TRUE(p.problems.empty()) << ::testing::PrintToString(p.problems);
    // Element 0 belongs to button 1. The nine counts add up to 21, the number of pages checked
    // further down, so a new menu entry changes both.
    EXPECT_EQ(p.subButtons, (std::vector<int>{3, 3, 1, 4, 1, 2, 3, 1, 3}));
    struct Entry {
        int button, sub, dialog;
        const char* className;
    };
    const Entry entries[] = {{1, 1, 19001, "CDeviceInfoDlg"},     {1, 2, 19002, "CPollAddressDlg"},
                             {1, 3, 19004, "CDeviceInfoListDlg"}, {2, 3, 19009, "CWriteProtectDlg"},
                             {4, 1, 19016, "CLoopCurrentDlg"},    {5, 1, 19039, "CRecordHostDlg"},
                             {6, 1, 19042, "CSelfTestDlg"},       {6, 2, 19043, "CKeyTestDlg"},
                             {7, 2, 19050, "CTempCompDlg"},       {8, 1, 19049, "CDisplacerParamDlg"},
                             {9, 2, 19054, "CSettingsDlg"},       {9, 3, 19056, "CSensorAutoConfigDlg"}};
    for (const Entry& e : entries) {
        const plugin::PageEntry* found = p.Find(e.button, e.sub);
        // Fatal, because the next two checks dereference the pointer.
        ASSERT_NE(found, nullptr) << e.button << "." << e.sub;
        EXPECT_EQ(found->dialogId, e.dialog) << e.button << "." << e.sub;
        EXPECT_EQ(found->className, e.className) << e.button << "." << e.sub;
    }
    EXPECT_EQ(p.pages.size(), 21u);
    // The table follows the 26 objects, less the five without an entry.
    std::vector<int> order;
    for (const auto& e : p.pages) order.push_back(e.dialogId);
    std::vector<int> expected;
    for (int id : kObjectOrder)
        if (id != 19003 && id != 19008 && id != 19040 && id != 19041 && id != 19096) expected.push_back(id);
    // Comparing the whole sequences checks the order as well as the set of dialogs, which the size
    // check alone would not.
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace tvx::pages::quellan
