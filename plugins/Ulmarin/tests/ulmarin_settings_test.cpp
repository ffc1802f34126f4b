// Page 9.2 of Ulmarin.so loaded with dlopen against the simulated Ulmarin
// instrument: the show's reads, the small-signal cut-off from 0 to 20 %, the
// backup, and the device data report saved through a scripted save dialog
// into a folder of the test's own and compared with the golden files of
// golden/ (UTF-8, CR LF) after their time line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "plugin_tests/text_record.h"
#include "pressure/pressure_commands.h"
#include "settings_form_fixture.h"

namespace ulmarin::testing {
namespace ulmarin_settings_test {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
namespace sf = settings_form_testing;
using sf::CommandBytes;
using sf::Cutoff201;
using sf::Flags201;
using tvx::plugin::testing::Block202;

constexpr const char* kEnterData = "请输入数据 ！！！";
constexpr const char* kUnreasonableData = "输入数据不合理 ！！！";
constexpr const char* kSaveFailed = "数据保存失败!";
// The response code the simulated instrument gives to refused commands in these tests.
constexpr std::uint8_t kUlmarinBusy = 32;
constexpr std::uint8_t kKgPerHour = 75, kCubicMetrePerHour = 19;

using plugin_tests::RecordColumns;
using plugin_tests::RecordLines;

// Adds short setters for the simulated instrument to the settings form fixture. State set before
// Show() is what the page displays; state set between Show() and SaveRecord() reaches the report
// alone, because saving reads the instrument again.
class UlmarinSettingsTest : public sf::SettingsFormTest {
protected:
    UlmarinSettingsTest() : SettingsFormTest("Ulmarin.so", "ulmarin") {}
    void Show() { ShowSettings(0x10); }
    tvx::sim::InstrumentState& S() { return host.State(); }
    void Flags(std::uint8_t first, std::uint8_t second = 0) { tvx::sim::level::SetCalFlags(S(), first, second); }
    // The omitted arguments are zero, so Block(3, 3) stores a count of three and no values.
    void Block(std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0, float v1 = 0, float v2 = 0, float v3 = 0) {
        sf::SetBlock(S(), block, p1, p2, v1, v2, v3);
    }
    // Record 14's excitation code (the code byte of its first pair).
    void Excitation(std::uint8_t code) {
        tvx::sim::pressure::CalBlock b = tvx::sim::pressure::StoredCalBlock(S(), 14);
        b.pairs[0].unit = code;
        tvx::sim::pressure::StoreCalBlock(S(), b);
    }
    // Bit 0 of the sixth pattern byte is the drive, and the report prints the excitation as off
    // when it is set.
    void Adc(std::array<std::uint8_t, 7> pattern, float upper, float lower) {
        tvx::sim::pressure::SetSensorConfig(S(), {pattern, upper, lower});
    }
    // The record saved with "数据保存失败!" expected once after it.
    std::string SaveRecordThatFails() {
        // Counted relative to the boxes already shown, so the helper also works after an earlier
        // box in the same test.
        const std::size_t before = t::MessageBoxes().size();
        t::ExpectMessageBox(ui::kIdOk, kSaveFailed);
        const std::string record = SaveRecord();
        const auto boxes = t::MessageBoxes();
        // EXPECT is used because gtest's ASSERT cannot return from a function that has a result.
        // The condition below then guards the access to the last box.
        EXPECT_EQ(boxes.size(), before + 1);
        if (boxes.size() == before + 1) {
            EXPECT_EQ(boxes.back().text, kSaveFailed);
            EXPECT_EQ(boxes.back().caption, "警告");
        }
        return record;
    }
    // A liquid instrument with all three calibrations: zero trim, three
    // user points in kg/h, three compensation points.
    void Calibrated() {
        // Three bits of the first byte switch on the sections of the report: 0x20 the zero trim,
        // 0x04 the user points and 0x02 the compensation points. Together they are 0x26. The
        // golden file depends on all values set here, so a change to one needs a new golden file.
        Flags(0x26, 0);
        Block(2, 1, kKgPerHour, 998.2f);
        Block(9, 0, 0, 1.25f, 0.0f);
        // Record 3 holds the number of user points and record 5 the points themselves, picked by
        // index. Records 4 and 11 are paired in the same way for the temperature compensation.
        Block(3, 3);
        Block(5, 0, 0, 12.5f, 0.0f);
        Block(5, 1, 0, 250.125f, 2500.0f);
        Block(5, 2, 0, 498.0f, 5000.0f);
        Block(4, 3);
        Block(11, 0, 0, -20.0f, 998.2f);
        Block(11, 1, 0, 20.0f, 995.5f);
        Block(11, 2, 0, 70.0f, 977.75f);
        // Code 188 is printed as 3.906 mA, which requires the drive bit in the pattern below to be
        // clear.
        Excitation(188);
        Adc({0x5A, 0x5B, 0x40, 0x24, 0x06, 0x04, 0x63}, 625.0f, -625.0f);
    }

};

TEST_F(UlmarinSettingsTest, TheShowReadsTheFlagsTheThresholdAndTheTargetData) {
    Flags(0, 0x10);
    Block(10, 0, 0, 5.0f);
    // Done by hand instead of through Show(), so that the records can be cleared between the start
    // and the button and then hold exactly what opening the page sends.
    LoadAndStart(1);
    ASSERT_TRUE(library.Loaded());
    host.ClearRecords();
    library->setBtnDown(9, 2);
    ASSERT_TRUE(Page());
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 144}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].second, Block202(0));
    EXPECT_EQ(sent[1].second, Block202(10));
    EXPECT_EQ(Shown(19007), "5.000");
    // Bit 0x10 of the second flag byte switches the cut-off on, and entry 0 of the list stands for
    // on.
    EXPECT_EQ(Selection(19018), 0);
    // The range hint keeps its template text; the other captions are English.
    EXPECT_EQ(Shown(19021), "设置小信号值的范围为0～20");
    EXPECT_EQ(Shown(19020), "Small-signal cut-off:");
    for (int id : {19008, 19003, 19118, 19119}) EXPECT_FALSE(Visible(id)) << "user unit " << id;
}

TEST_F(UlmarinSettingsTest, ThresholdsFromZeroToTwentyAreTakenAndOthersRefused) {
    // Both ends of the range are allowed: 20 is taken and 20.001 is refused. An empty field has a
    // text of its own, different from the one for a value out of range.
    const struct {
        const char* typed;
        const char* box;   // nullptr: taken and sent
    } cases[] = {{"20", nullptr}, {"0", nullptr}, {"20.001", kUnreasonableData}, {"-0.5", kUnreasonableData},
                 {"", kEnterData}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cut-off starts switched off, so choosing entry 0 is a change in each round and even
        // a threshold of 0 has something to send.
        Flags(0x24, 0x06);
        Show();
        Choose(19018, 0);
        Type(19007, c.typed);
        host.ClearRecords();
        if (c.box) {
            // Carries a fatal failure inside the helper out to this test, which would otherwise go
            // on.
            ASSERT_NO_FATAL_FAILURE(PressRefused(19002, c.box));
            EXPECT_TRUE(host.Commands().empty());
        } else {
            Click(19002);
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
            // The second flag byte goes from 0x06 to 0x16 and the first is returned as read. The
            // threshold follows, and record 255 closes the write.
            EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                          {201, Flags201(0, 0x24, 0x16)},
                                                          {201, Cutoff201(0, std::stof(c.typed))},
                                                          {201, Flags201(255)}}));
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinSettingsTest, UnchangedSendsNothingAndOffWritesRecordsZeroAndCloseOnly) {
    Flags(0x24, 0x16);
    Block(10, 0, 0, 7.5f);
    Show();
    Click(19002);
    EXPECT_TRUE(host.Commands().empty()) << "nothing changed, nothing sent";
    Choose(19018, 1);
    Click(19002);
    // One step fewer than when switching on, because no threshold is written. The flag byte goes
    // from 0x16 back to 0x06.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Flags201(0, 0x24, 0x06)}, {201, Flags201(255)}}));
    EXPECT_FLOAT_EQ(tvx::sim::pressure::StoredCalBlock(S(), 10).pairs[0].value, 7.5f) << "record 10 keeps its value";
}

TEST_F(UlmarinSettingsTest, TheBackupSendsTheGuardOnlyOnTheGoOnButton) {
    Show();
    // The right button and then Escape, given as 0, both have to leave the instrument untouched
    // before the left button starts the backup. The three questions counted at the end show that
    // each click really asked.
    Answer(ostrel::testing::kBoxRight);
    Click(19000);
    Answer(0);
    Click(19000);
    EXPECT_TRUE(host.Commands().empty()) << "退出 and Escape send nothing";
    Answer(ostrel::testing::kBoxLeft);
    Click(19000);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, sf::Guard()}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    ASSERT_EQ(questions.size(), 3u);
}

TEST_F(UlmarinSettingsTest, UnderWriteProtectionOnlyTheSaveButtonStaysUsable) {
    host.State().writeProtect = 1;
    Flags(0, 0x10);
    Show();
    for (int id : {19018, 19007, 19000, 19002}) EXPECT_FALSE(Enabled(id)) << id;
    // Saving a report changes nothing in the instrument, so it has to remain possible.
    EXPECT_TRUE(Enabled(19001));
}

// ---- The report ----

TEST_F(UlmarinSettingsTest, TheReportOfACalibratedLiquidInstrumentIsTheGoldenFile) {
    Calibrated();
    Show();
    const std::string record = SaveRecord();
    // Seven fixed steps and one for each of the three user points and three compensation points.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7 + 3 + 3}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden("ulmarin_record_calibrated.txt");
    // The time line of the record is brought to that of the golden file first, since it differs
    // with each run.
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);

    const std::vector<std::string> lines = RecordLines(record);
    const auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The lines picked out here are also part of the golden file. Naming them makes a failure
    // readable and guards them when the golden file is replaced. The density stored as 998.2
    // appears as 0.99820 in g/cm3.
    EXPECT_TRUE(has("        恒流值: 3.906 mA"));
    EXPECT_TRUE(has("        校准密度单位：            g/cm3"));
    EXPECT_TRUE(has("        校准密度：                0.99820"));
    EXPECT_TRUE(has(std::string(24, ' ') + "12.50000" + std::string(16, ' ') + "0.00000"));
    // Cells are 24 columns wide, filled with spaces on the right. "-20.00000" has nine characters
    // and gets 15 spaces, "12.50000" above has eight and gets 16.
    EXPECT_TRUE(has(std::string(24, ' ') + "-20.00000" + std::string(15, ' ') + "0.99820" + std::string(17, ' ')));
    const auto time = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.find("-- 时间") != std::string::npos; });
    ASSERT_NE(time, lines.end());
    EXPECT_EQ(RecordColumns(*time), 66u);
    const auto heading = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find("ADC配置信息") != std::string::npos; });
    ASSERT_NE(heading, lines.end());
    EXPECT_EQ(RecordColumns(*heading), 68u);
    // The first line feed in the record has to be the one that follows a carriage return.
    EXPECT_EQ(record.find('\n') - 1, record.find("\r\n")) << "CR LF";
}

TEST_F(UlmarinSettingsTest, TheReportOfAnUncalibratedInstrumentIsTheGoldenFile) {
    Flags(0, 0);
    Block(2, 0, kKgPerHour, 1.205f);
    Excitation(0xFE);
    Show();
    const std::string record = SaveRecord();
    // With no calibration flags set there are no points to read, so the seven fixed steps remain.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden("ulmarin_record_uncalibrated.txt");
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
    EXPECT_NE(record.find("\r\n" + std::string(8, ' ') + "零点校准：未校准\r\n"), std::string::npos);
    EXPECT_NE(record.find("\r\n" + std::string(16, ' ') + "用户校准：未校准\r\n"), std::string::npos);
    EXPECT_NE(record.find("\r\n" + std::string(16, ' ') + "温度补偿：未校准\r\n"), std::string::npos);
    EXPECT_NE(record.find("        恒流值: OFF\r\n"), std::string::npos) << "code 0xFE with the drive bit clear";
}

TEST_F(UlmarinSettingsTest, TheConstantVoltageDrivePrintsTheCurrentOff) {
    Flags(0, 0);
    // This code would print 3.906 mA under constant current. The drive bit set in the next line
    // has to win over it.
    Excitation(188);
    Adc({0, 0, 0, 0, 0, 0x01, 0}, 100.0f, 0.0f);
    Show();
    const std::string record = SaveRecord();
    EXPECT_NE(record.find("        恒流值: OFF\r\n"), std::string::npos);
    EXPECT_NE(record.find("ADC配置：00 00 00 00 00 01 00, ADCHigh=100.000000, ADCLow=0.000000\r\n"), std::string::npos);
}

TEST_F(UlmarinSettingsTest, PointCountsBeyondTheTablesPrintSixteenAndTenRows) {
    Flags(0x06, 0);
    Block(3, 20);
    Block(4, 12);
    Show();
    const std::string record = SaveRecord();
    // The progress uses the counts as stored, 20 and 12, while the reads stop at 16 and 10. The
    // report also names the stored counts in its headings, so 39 steps are announced for fewer
    // reads.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7 + 20 + 12}));
    EXPECT_EQ(Reads(5), 16u);
    EXPECT_EQ(Reads(11), 10u);
    EXPECT_NE(record.find("已经过20点用户校准"), std::string::npos);
    EXPECT_NE(record.find("已经过12点温度补偿"), std::string::npos);
    EXPECT_TRUE(t::MessageBoxes().empty());
}

TEST_F(UlmarinSettingsTest, TheSectionsGoByTheFlagsOfTheSaveNotOfTheShow) {
    Flags(0, 0);
    Show();
    // Set after the page has been shown. A report built from what the page read earlier would call
    // the zero point uncalibrated.
    Flags(0x20, 0);
    Block(9, 0, 0, 1.5f, 0.25f);
    const std::string record = SaveRecord();
    EXPECT_NE(record.find("零点采集值：1.500000； 校准值：0.250000"), std::string::npos) << record;
}

TEST_F(UlmarinSettingsTest, AFlowThatCannotBeConvertedLeavesItsCellEmpty) {
    Flags(0x04, 0);
    S().pvUnit = kCubicMetrePerHour;
    S().rangeUnit = kCubicMetrePerHour;
    Block(2, 1, kKgPerHour, 0.0f);   // no density: kg/h cannot become m3/h
    Block(3, 1);
    Block(5, 0, 0, 12.5f, 100.0f);
    Show();
    const std::string record = SaveRecord();
    // The row keeps its first value with its padding, and the line ends where the flow would
    // stand.
    EXPECT_NE(record.find("\r\n" + std::string(24, ' ') + "12.50000" + std::string(16, ' ') + "\r\n"), std::string::npos)
        << record;
    EXPECT_EQ(record.find("inf"), std::string::npos);
    EXPECT_EQ(record.find("nan"), std::string::npos);
}

TEST_F(UlmarinSettingsTest, ARefusedRecordThreeLeavesTheDeviceNumberLineAlone) {
    // With the user calibration flag set the save has to read record 3, which is the read refused
    // below.
    Flags(0x04, 0);
    Show();
    // The save's reads: record 0, then record 3.
    host.Model().refusals.refuse(202, kUlmarinBusy, 2);
    const std::string record = SaveRecordThatFails();
    EXPECT_EQ(record, "        产品编号：ULMARIN TARGET FLOWMETER\r\n");
    // Command 12 is still sent after the refusal, and the device number line is all the file
    // contains.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 12}));
}

TEST_F(UlmarinSettingsTest, AFailedSectionEndsTheReportWithTheWarning) {
    Calibrated();
    Show();
    host.Model().refusals.refuse(141, kUlmarinBusy);
    const std::string record = SaveRecordThatFails();
    // The heading cut to 68 columns, then nothing.
    EXPECT_TRUE(record.ends_with("----------- ADC配置信息" + std::string(37, '-') + "\r\n\r\n")) << record;
    // The compensation section comes after this one. Calibrated() has switched it on, so its
    // absence shows that the report ended at the failure.
    EXPECT_EQ(record.find("温度补偿"), std::string::npos);
}

TEST_F(UlmarinSettingsTest, CancellingTheDialogOrAnUncreatableFileSendsNothing) {
    Show();
    t::ExpectFileDialog(std::nullopt);
    Click(19001);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(fs::is_empty(dir));

    // The folder does not exist, so the file cannot be created. The empty list of commands shows
    // that the file is opened before the instrument is asked for anything.
    t::ExpectFileDialog((dir / "no folder" / "record.txt").string());
    PressRefused(19001, kSaveFailed, "警告");
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace ulmarin_settings_test
}  // namespace ulmarin::testing
