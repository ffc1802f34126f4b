#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "inspection_test_folder.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/inspection/inspection_template.h"

namespace fs = std::filesystem;
using namespace tvx::pages::inspection;

namespace {

// A fresh record as the page starts it (measurement points, standard
// outputs, the verdict; everything else empty and clear).
InspectionEntries FreshTepRecord() {
    InspectionEntries entries;
    const int points[] = {19011, 19012, 19013, 19014, 19015};
    const char* pointTexts[] = {"0%", "25%", "50%", "75%", "100%"};
    const int outputs[] = {19050, 19051, 19052, 19055, 19056};
    const char* outputTexts[] = {"4.000", "8.000", "12.000", "16.000", "20.000"};
    for (int i = 0; i < 5; ++i) {
        entries.texts[points[i]] = pointTexts[i];
        entries.texts[outputs[i]] = outputTexts[i];
    }
    entries.texts[19229] = "合格";
    return entries;
}

class InspectionTemplateTest : public ::testing::Test {
protected:
    void SetUp() override { tvx::ini::testing::ClearReadCache(); }
    fs::path File(const std::string& name = "record.tep") const { return folder_.Path() / name; }

    inspection_testing::TestFolder folder_;
};

}  // namespace

TEST_F(InspectionTemplateTest, AFreshQuellanRecordSavesItsNinetySevenKeys) {
    const InspectionTemplateFile file(File());
    ASSERT_EQ(file.Save(QuellanInspectionFormat(), FreshTepRecord()), TemplateStatus::Ok);
    const auto entries = tvx::ini::ReadSection(File(), "TEMPLATE");
    ASSERT_EQ(entries.size(), 97u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"19057", ""}));
    const std::set<std::string> filled{"19011", "19012", "19013", "19014", "19015", "19050",
                                       "19051", "19052", "19055", "19056", "19229"};
    for (std::size_t i = 0; i < 87; ++i) {
        EXPECT_EQ(entries[i].first, std::to_string(kTemplateTexts[i]));
        if (!filled.count(entries[i].first)) EXPECT_EQ(entries[i].second, "") << entries[i].first;
    }
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(entries[87 + i], (std::pair<std::string, std::string>{std::to_string(kTemplateBoxes[i]), "0"}));
    }
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19011", "", 1024), "0%");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19015", "", 1024), "100%");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19050", "", 1024), "4.000");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19056", "", 1024), "20.000");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19229", "", 1024), "合格");
}

TEST_F(InspectionTemplateTest, ARostivSaveOverAQuellanTemplateKeepsTheStrokeKeys) {
    InspectionEntries quellan = FreshTepRecord();
    quellan.texts[19073] = "0.10";
    quellan.texts[19212] = "0.100 %";
    tvx::ini::WriteString(File(), "OTHER", "kept", "yes");
    const InspectionTemplateFile file(File());
    ASSERT_EQ(file.Save(QuellanInspectionFormat(), quellan), TemplateStatus::Ok);
    InspectionEntries rostiv = FreshTepRecord();
    rostiv.texts[19057] = "浮球";
    ASSERT_EQ(file.Save(RostivInspectionFormat(), rostiv), TemplateStatus::Ok);
    EXPECT_EQ(tvx::ini::ReadSection(File(), "TEMPLATE").size(), 97u);
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19057", "", 1024), "浮球");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19073", "", 1024), "0.10");
    EXPECT_EQ(tvx::ini::ReadString(File(), "TEMPLATE", "19212", "", 1024), "0.100 %");
    EXPECT_EQ(tvx::ini::ReadString(File(), "OTHER", "kept", "", 1024), "yes");

    const InspectionTemplateFile fresh(File("rostiv.tep"));
    ASSERT_EQ(fresh.Save(RostivInspectionFormat(), FreshTepRecord()), TemplateStatus::Ok);
    EXPECT_EQ(tvx::ini::ReadSection(File("rostiv.tep"), "TEMPLATE").size(), 64u);
}

TEST_F(InspectionTemplateTest, TextsComeBackAsTyped) {
    InspectionEntries saved;
    saved.texts[19057] = "第一行\n第二行";
    saved.texts[19064] = "  缩进 ";
    saved.texts[19065] = "\"引号\"";
    saved.texts[19071] = "x17 ^p <b> & =";
    const InspectionTemplateFile file(File());
    ASSERT_EQ(file.Save(QuellanInspectionFormat(), saved), TemplateStatus::Ok);
    InspectionEntries loaded;
    ASSERT_EQ(file.Load(QuellanInspectionFormat(), loaded), TemplateStatus::Ok);
    for (int control : {19057, 19064, 19065, 19071}) EXPECT_EQ(loaded.Text(control), saved.Text(control)) << control;
}

TEST_F(InspectionTemplateTest, ARostivTemplateIntoQuellanSetsTheStrokesToTheDefault) {
    InspectionEntries rostiv = FreshTepRecord();
    rostiv.boxes[19168] = true;
    ASSERT_EQ(InspectionTemplateFile(File()).Save(RostivInspectionFormat(), rostiv), TemplateStatus::Ok);
    InspectionEntries record;
    record.texts[19073] = "1.00";
    record.texts[19058] = "TAG";
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    for (std::size_t i = kFloatTemplateTextCount; i < kTemplateTexts.size(); ++i) {
        EXPECT_EQ(record.Text(kTemplateTexts[i]), "0.000") << kTemplateTexts[i];
    }
    EXPECT_EQ(record.Text(19013), "50%");
    EXPECT_TRUE(record.Checked(19168));
    EXPECT_FALSE(record.Checked(19169));
    EXPECT_EQ(record.Text(19058), "TAG");
}

TEST_F(InspectionTemplateTest, AQuellanTemplateIntoRostivLeavesTheStrokes) {
    InspectionEntries quellan = FreshTepRecord();
    quellan.texts[19090] = "25.00";
    ASSERT_EQ(InspectionTemplateFile(File()).Save(QuellanInspectionFormat(), quellan), TemplateStatus::Ok);
    InspectionEntries record;
    record.texts[19090] = "typed";
    record.texts[19210] = "0.100 %";
    ASSERT_EQ(InspectionTemplateFile(File()).Load(RostivInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_EQ(record.Text(19090), "typed");
    EXPECT_EQ(record.Text(19210), "0.100 %");
    EXPECT_EQ(record.Text(19011), "0%");
}

TEST_F(InspectionTemplateTest, BoxValuesAndTheFieldsATemplateNeverTouches) {
    std::ofstream(File()) << "[TEMPLATE]\r\n19168=2\r\n19169=1\r\n19174=0.000\r\n19175=abc\r\n"
                             "19176=1\r\n19179=1\r\n19177= 7x\r\n19057=x17\r\n";
    InspectionEntries record;
    record.boxes[19174] = true;
    record.boxes[19175] = true;
    const int untouched[] = {19058, 19077, 19227, 19226, 19224, 19225};
    for (int control : untouched) record.texts[control] = "device " + std::to_string(control);
    record.year = 2024;
    record.month = 3;
    record.day = 5;
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_TRUE(record.Checked(19168));
    EXPECT_TRUE(record.Checked(19169));
    EXPECT_FALSE(record.Checked(19174));
    EXPECT_FALSE(record.Checked(19175));
    EXPECT_TRUE(record.Checked(19176));
    EXPECT_TRUE(record.Checked(19179));
    EXPECT_TRUE(record.Checked(19177));
    EXPECT_FALSE(record.Checked(19181));
    EXPECT_EQ(record.Text(19057), "x17");
    EXPECT_EQ(record.Text(19064), "0.000");
    for (int control : untouched) EXPECT_EQ(record.Text(control), "device " + std::to_string(control));
    EXPECT_EQ(record.year * 10000 + record.month * 100 + record.day, 20240305);
}

TEST_F(InspectionTemplateTest, AFileWithoutTheSectionIsRefusedAndNothingChanges) {
    std::ofstream(File()) << "[OTHER]\r\n19057=a\r\n";
    InspectionEntries record = FreshTepRecord();
    const InspectionEntries before = record;
    EXPECT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::ReadFailed);
    EXPECT_EQ(InspectionTemplateFile(File("missing.tep")).Load(QuellanInspectionFormat(), record),
              TemplateStatus::ReadFailed);
    EXPECT_EQ(record.texts, before.texts);
    EXPECT_EQ(record.boxes, before.boxes);
}

TEST_F(InspectionTemplateTest, ALegacyGbkTemplateLoadsItsChineseTexts) {
    // "[TEMPLATE]" 19057=浮筒液位计 19229=合格, in GBK.
    std::ofstream(File(), std::ios::binary) << "[TEMPLATE]\r\n19057=\xB8\xA1\xCD\xB2\xD2\xBA\xCE\xBB\xBC\xC6\r\n"
                                               "19229=\xBA\xCF\xB8\xF1\r\n";
    InspectionEntries record;
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_EQ(record.Text(19057), "浮筒液位计");
    EXPECT_EQ(record.Text(19229), "合格");
}

TEST_F(InspectionTemplateTest, ALongValueLoadsItsFirst1023BytesInWholeCharacters) {
    std::string value(1022, 'a');
    value += "液液";   // the first 液 would cross byte 1023
    std::ofstream(File()) << "[TEMPLATE]\r\n19057=" << value << "\r\n";
    InspectionEntries record;
    ASSERT_EQ(InspectionTemplateFile(File()).Load(QuellanInspectionFormat(), record), TemplateStatus::Ok);
    EXPECT_EQ(record.Text(19057), std::string(1022, 'a'));
}

TEST_F(InspectionTemplateTest, AFileThatCannotBeWrittenStaysWhole) {
    std::ofstream(File()) << "[TEMPLATE]\r\n19057=old\r\n";
    fs::permissions(File(), fs::perms::owner_read);
    const std::string before = inspection_testing::FileBytes(File());
    InspectionEntries record = FreshTepRecord();
    EXPECT_EQ(InspectionTemplateFile(File()).Save(QuellanInspectionFormat(), record), TemplateStatus::WriteFailed);
    EXPECT_EQ(inspection_testing::FileBytes(File()), before);
    const fs::path locked = folder_.Path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that write anywhere";
    EXPECT_EQ(InspectionTemplateFile(locked / "new.tep").Save(QuellanInspectionFormat(), record),
              TemplateStatus::WriteFailed);
    EXPECT_TRUE(fs::is_empty(locked));
}
