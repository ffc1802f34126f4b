// Page 9.2 of the Savrent layer, the settings of three groups, on each
// plug-in of the layer loaded with dlopen against its simulated instrument: the read of three steps, the
// enabling under write protection, the flow cut-off as on the frame's page,
// the printed record's announced steps and its six compensation rows, and
// the text record's sensor section, saved through a scripted save dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"

namespace savrent::testing {
namespace savrent_settings_test {
namespace {

namespace fs = std::filesystem;
namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kPage = 19054;
constexpr int kCutoffChoice = 19018, kCutoffValue = 19007, kWriteCutoff = 19002;
constexpr int kFlowCutoff = 19012, kWriteFlowCutoff = 19053;
// kSave has the same number as the page itself, and kWriteFlowCutoff the number of page 9.1. They
// do not clash, because controls are looked up as children of kPage.
constexpr int kBackup = 19000, kPrint = 19001, kSave = 19054;
constexpr std::uint8_t kKpa = 12;
// The instrument holds the cut-off as a fraction and the page shows it in percent, so 0.02 appears
// as 2.000.
constexpr float kFlowFraction = 0.02f;


// The instrument is filled in the constructor, and each test then shows page 9.2 and works on
// three outlets of the same data: the page's controls, the drawn print and the saved text file.
// Each test has a folder of its own for the file.
class SavrentSettingsTest : public LayerFixture<> {
protected:
    SavrentSettingsTest() {
        host.State().pvUnit = kKpa;
        host.State().sensorUnit = kKpa;
        host.State().sensorUpperLimit = 100.0f;
        host.State().sensorLowerLimit = -100.0f;
        // These values are more than a filling: the flow cut-off is written together with the
        // whole block, and the test of that write expects each of them back.
        sp::OutputBlock b;
        b.unitCodes = {10, 15, 0, 26, 26};
        b.factor = 0.248642f;
        b.flag = 3;
        b.sensitivity = 0.0125f;
        b.flowCutoff = kFlowFraction;
        sp::SetOutputBlock(host.State(), b);
    }
    void SetUp() override {
        LayerFixture<>::SetUp();
        // A folder left by an earlier run is removed first, so SaveRecord cannot read an old
        // record.text in place of a new one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        LayerFixture<>::TearDown();
        fs::remove_all(dir);
    }
    // Page 9.2 shown; the records start after the show.
    void ShowSettings() { ASSERT_TRUE(Show(9, 2, kPage)); }
    static std::string Text(int id) { return Shown(kPage, id); }
    static bool On(int id) { return Enabled(kPage, id); }
    static void Type(int id, const std::string& text) { Page(kPage).Child(id).SetText(text); }
    // Clearing before the press limits the records to what this press sends.
    void Click(int id) {
        host.ClearRecords();
        ASSERT_TRUE(Press(kPage, id)) << id;
    }
    // The record saved from 19054; the commands of the save are kept.
    std::string SaveRecord() {
        const fs::path path = dir / "record.txt";
        // The dialog's answer must be scripted before the press that opens it.
        ui::test::ExpectFileDialog(path.string());
        Click(kSave);
        // Read as binary, so the \r\n line ends that the tests search for stay as written. A file
        // that was not saved gives an empty string, and the searches then fail.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static std::vector<std::string> PrintedTexts() {
        std::vector<std::string> texts;
        const auto pages = ui::test::PrintPagesDrawn();
        // With no page drawn the list is empty; calling back() on an empty vector would be
        // undefined.
        if (pages.empty()) return texts;
        for (const ui::DrawOp& op : pages.back())
            if (op.op == "text") texts.push_back(op.text);
        return texts;
    }

    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_savrent_settings_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_P(SavrentSettingsTest, ShowingReadsTheCutoffBlocksAndTheOutputBlockAlone) {
    ASSERT_TRUE(Show(9, 2, kPage, true));
    // Three steps, one for each of the blocks 0 and 10 and one for the output block of command
    // 239.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(10)}, {239, {}}}));
    EXPECT_EQ(Text(kFlowCutoff), "2.000");
    // Three groups: the sensitivity, the user unit and the temperature trim are not there.
    for (int id : {19011, 19040, 19009, 19010, 19039, 19008, 19003}) EXPECT_FALSE(Page(kPage).Child(id)) << id;
    EXPECT_EQ(Text(19126), "设置流量切除值范围： 0.81～100");
    // The edit cursor over the two values alone.
    for (int id : {kCutoffValue, kFlowCutoff}) EXPECT_EQ(Page(kPage).Child(id).GetCursor().id, 19071) << id;
    for (int id : {kCutoffChoice, kWriteFlowCutoff}) EXPECT_NE(Page(kPage).Child(id).GetCursor().id, 19071) << id;
    EXPECT_EQ(Page(kPage).GetCursor().id, 19031);
}

TEST_P(SavrentSettingsTest, WriteProtectionDisablesTheFlowCutoffButtonTooAndLeavesFieldPrintAndSave) {
    struct Case {
        std::uint8_t protect;
        bool writable;
    };
    // Without protection the five writing controls are enabled, with it they are not. The flow
    // cut-off's field, print and save do not depend on it.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(int{c.protect});
        host.State().writeProtect = c.protect;
        StoreBlock(host.State(), 0, 0, 0x10);   // the cut-off on: its value field follows the choice
        ShowSettings();
        for (int id : {kCutoffChoice, kCutoffValue, kBackup, kWriteCutoff, kWriteFlowCutoff})
            EXPECT_EQ(On(id), c.writable) << id;
        for (int id : {kFlowCutoff, kPrint, kSave}) EXPECT_TRUE(On(id)) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

// 100 percent goes out as the fraction 1.0, at the end of command 238 after the guard and the
// block as it was read: five unit codes, factor, flag and sensitivity.
TEST_P(SavrentSettingsTest, TheFlowCutoffGoesWithTheHeldBlockAsOnTheFramesPage) {
    ShowSettings();
    Type(kFlowCutoff, "100");
    Click(kWriteFlowCutoff);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    const Bytes head = Cat(Cat(Cat(Cat(Guard(), {10, 15, 0, 26, 26}), FloatBytes(0.248642f)), {3}), FloatBytes(0.0125f));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Cat(head, FloatBytes(1.0f))}}));
    EXPECT_EQ(Text(kFlowCutoff), "100.000");
    // Unchanged: nothing; outside the range: the refusal, nothing sent.
    Click(kWriteFlowCutoff);
    // After the write the page holds 100, so a second press finds no change.
    EXPECT_TRUE(host.Commands().empty());
    // Just under the lower end of 0.81 that the page states.
    Type(kFlowCutoff, "0.8");
    ui::test::ExpectMessageBox(ui::kIdOk, "输入数据不合理!");
    Click(kWriteFlowCutoff);
    EXPECT_TRUE(host.Commands().empty());
}

// The announced steps are one plus the number of bits set in the flags: 0x05 has two bits and
// gives 3, 0x1F has five and gives 6.
TEST_P(SavrentSettingsTest, ThePrintAnnouncesOneStepAndOnePerCalibrationWithoutItsPoints) {
    struct Case {
        const char* what;
        std::uint8_t flags;
        int steps;
    };
    const Case cases[] = {
        {"no calibration", 0x00, 1},
        {"user calibration and linearisation", 0x05, 3},
        {"all five", 0x1F, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreBlock(host.State(), 0, c.flags, 0);
        // Blocks 3, 2 and 1 give the calibrations several points each. The expected steps stay the
        // same, as the points are not counted.
        StoreBlock(host.State(), 3, 3, 0);
        StoreBlock(host.State(), 2, 4, 0);
        StoreBlock(host.State(), 1, 2, 1);
        ShowSettings();
        ui::test::ExpectPrintPreview(false);
        Click(kPrint);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.steps}));
        ASSERT_TRUE(EndAndUnload());
    }
}

// Six temperatures at two pressures. Block 1 gives both counts, block 12 the two pressures 10 and
// 90, and the loop stores for each temperature one output and two readings; the last row has 6.5,
// 15.25 and 95.5.
TEST_P(SavrentSettingsTest, SixTemperaturesGiveSixRowsOfTheRecordInPrintAndFile) {
    StoreBlock(host.State(), 0, 0x02, 0);
    StoreBlock(host.State(), 1, 6, 2);
    StoreBlock(host.State(), 12, 0, 0, 10.0f, 90.0f);
    for (std::uint8_t i = 0; i < 6; ++i) {
        StoreBlock(host.State(), 11, i, 0, 1.5f + static_cast<float>(i));
        StoreBlock(host.State(), 13, i, 0, 10.25f + static_cast<float>(i), 90.5f + static_cast<float>(i));
    }
    ShowSettings();
    ui::test::ExpectPrintPreview(false);
    Click(kPrint);
    const std::vector<std::string> printed = PrintedTexts();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "温度补偿：经过6点温度, 2点压力补偿校准!"), printed.end());
    // The file is saved from the same loaded page that was printed, so both outlets are compared
    // on one set of data.
    const std::string file = SaveRecord();
    EXPECT_NE(file.find("温度补偿：经过6点温度, 2点压力补偿校准!"), std::string::npos);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string output = tvx::hart::FormatFloat(1.5f + static_cast<float>(i), 6);
        const std::string pressure = tvx::hart::FormatFloat(90.5f + static_cast<float>(i), 6);
        // Both values must stand in one drawn text, which ties the output to the reading of the
        // same row.
        const bool inPrint = std::any_of(printed.begin(), printed.end(), [&](const std::string& t) {
            return t.find(output) != std::string::npos && t.find(pressure) != std::string::npos;
        });
        EXPECT_TRUE(inPrint);
        const std::string row = tvx::hart::FormatFloat(1.5f + static_cast<float>(i), 3);
        const std::string uncompensated = tvx::hart::FormatFloat(90.5f + static_cast<float>(i), 3);
        // The spaces on both sides keep the number whole: 1.500 is not found inside a longer one
        // such as 11.500.
        const std::size_t at = file.find("        " + row + " ");
        ASSERT_NE(at, std::string::npos);
        // The second value is searched up to the end of that line, so a value in another row does
        // not count.
        EXPECT_NE(file.substr(at, file.find("\r\n", at) - at).find(uncompensated), std::string::npos);
    }
}

// The texts do not simply repeat the flags: without a sensor (240) both states read 无效 although
// both flags are 1, a validity of 2 leaves both empty, and the note on agreement is added just
// where both are valid.
TEST_P(SavrentSettingsTest, TheTextRecordsSensorSectionTellsTheSensorRecord) {
    struct Case {
        const char* what;
        sp::SensorRecord record;
        bool differ;
        const char *type, *sensorState, *boardState;
    };
    const Case cases[] = {
        {"type 0", {0, 1, 0}, false, "", "有效", "无效"},
        {"no sensor", {240, 1, 1}, false, "未接传感器", "无效", "无效"},
        {"both valid, agreeing", {32, 1, 1}, false, "陶瓷电容", "有效， 一致", "有效， 一致"},
        // From here on the main board holds a block the sensor lacks.
        {"both valid, differing", {16, 1, 1}, true, "PKD235/PKP731", "有效， 不一致", "有效， 不一致"},
        {"only the board's", {48, 0, 1}, false, "数字化传感器", "无效", "有效"},
        {"a validity of 2", {224, 2, 1}, false, "未指定类型传感器", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp::SetSensorRecord(host.State(), c.record);
        // The block stays on the board for the later cases, so the agreeing case has to come
        // before this one.
        if (c.differ) StoreBlock(host.State(), 9, 0, 0, 1.0f);
        ShowSettings();
        const std::string file = SaveRecord();
        // The device number, then the sensor record around command 14.
        const std::vector<int> commands = host.Commands();
        // Checked first, because the next line takes an iterator five places in.
        ASSERT_GE(commands.size(), 5u);
        EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 5), (std::vector<int>{12, 202, 14, 202, 15}));
        const std::string section = std::string("传感器类型：") + c.type + "\r\n\r\n" +
                                    "传感器量程：-100.000 ～ 100.000 kPa\r\n\r\n" + "传感器校准数据：" +
                                    c.sensorState + "\r\n\r\n" + "主板校准数据：" + c.boardState + "\r\n\r\n";
        const std::size_t heading = file.find(" 传感器信息-");
        ASSERT_NE(heading, std::string::npos);
        // The section must start right after the blank line under the heading; the 4 steps over
        // its \r\n\r\n. A section that differs in one character is not found, and the comparison
        // fails with the whole file as its message.
        EXPECT_EQ(file.find(section), file.find("\r\n\r\n", heading) + 4) << file;
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(Plugin, SavrentSettingsTest, ::testing::ValuesIn(kLayerPlugins), LayerPluginName);

}  // namespace
}  // namespace savrent_settings_test
}  // namespace savrent::testing
