// The data storage page (Jorvale 9.2, Lorvane 8.2) of Jorvale.so and
// Lorvane.so against their simulated instruments: nothing read at the
// show, the backup behind its question, write protection, and the data
// record saved through a scripted save dialog into a folder of the test's
// own, compared with the golden files of golden/ (UTF-8, CR LF).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin_tests/text_record.h"
#include "temperature/temperature_commands.h"
#include "temperature_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/test.h"

namespace jorvale::testing {
namespace {

namespace fs = std::filesystem;
namespace st = tvx::sim::temperature;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::StoreBlock;

constexpr int kStoragePage = 19054, kSaveButton = 19000, kBackupButton = 19001, kBackupGroup = 19022;
// These ids belong to the question box. 19000 is also the save button on the page, so an id means
// something only together with its window.
constexpr int kQuestionLeft = 19000, kQuestionRight = 19002;
constexpr const char* kBackupQuestion = "是否要数据备份到仪表?";

// Holds the helpers shared by the tests that run for both plug-ins and the golden-file tests of
// Jorvale, with one scratch folder per test.
class DataStorageFixture : public TemperatureFixture<> {
protected:
    using TemperatureFixture<>::TemperatureFixture;

    void SetUp() override {
        TemperatureFixture<>::SetUp();
        // A folder left by a run that broke off is removed first, so that the tests which expect
        // no file start from an empty one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        TemperatureFixture<>::TearDown();
        fs::remove_all(dir);
    }

    // The page's entry: 9.2 of Jorvale, 8.2 of Lorvane.
    int Button() const { return word == "Jorvale" ? 9 : 8; }
    // The plug-in started, the page shown and the records cleared after it.
    void ShowStorage() {
        // Later calls in the same test keep the loaded plug-in and whatever it remembers; only
        // after EndAndUnload does a call start a new one.
        if (!library.Loaded()) LoadAndStart();
        // A failed ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(library.Loaded());
        // Cleared before the button goes down: the commands of the start are dropped, while any
        // that the show itself sends stay on record.
        host.ClearRecords();
        library->setBtnDown(Button(), 2);
        ASSERT_TRUE(Page(kStoragePage));
    }
    static bool Enabled(int id) { return Page(kStoragePage).Child(id).IsEnabled(); }
    // The next question answered with `button` (0: Escape), its text noted.
    void AnswerQuestion(int button) {
        // The handler runs when the question opens, so it has to be registered before the press.
        // It notes the texts first, because the click or Escape ends the box.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText()});
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    // The record saved from "数据保存" into the test's folder.
    std::string SaveRecord() {
        // Every save of a test goes to the same file. It is read in binary to keep CR LF as
        // written, and a file that was not created gives an empty string.
        const fs::path file = dir / "record.txt";
        ui::test::ExpectFileDialog(file.string());
        EXPECT_TRUE(Press(kStoragePage, kSaveButton));
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static std::string Golden(const std::string& name) { return plugin_tests::GoldenText(GOLDEN_DIR, name); }
    // Counts the 202 commands whose third payload byte is the block number. The size is tested
    // first, so a shorter payload is passed over and not read beyond its end.
    std::size_t Reads(std::uint8_t block) const {
        const std::vector<CommandBytes> sent = Sent();
        return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [block](const CommandBytes& c) {
            return c.first == 202 && c.second.size() >= 3 && c.second[2] == block;
        }));
    }
    // The occurrence is counted from this call on. After one complete save, 3 means the third 202
    // of the next save.
    void Refuse(int command, int occurrence = 1) {
        host.Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection, occurrence);
    }
    // An instrument with its linearisation blocks 24 to 29 holding 24.5 and
    // -1.25 above their block number's tenth.
    void StoreLinearBlocks() {
        // No two blocks share a value, so a line filled from the wrong block is noticed. Block 24
        // gives 2.4 + 24.5 = 26.900 and 2.4 - 1.25 = 1.150; block 27 gives 27.200 and 1.450.
        for (std::uint8_t b = 24; b <= 29; ++b)
            StoreBlock(host.State(), b, 0, 0, b / 10.0f + 24.5f, b / 10.0f - 1.25f);
    }
    // A three-point user calibration in degC.
    void StoreThreePoints() {
        // Flag 0x04 in block 0 marks the calibration as present, block 3 holds the count, and
        // block 5 holds one pair of values per point index.
        StoreBlock(host.State(), 0, 0x04, 0);
        StoreBlock(host.State(), 3, 3, 0);
        StoreBlock(host.State(), 5, 0, 0, 0.5f, 0.0f);
        StoreBlock(host.State(), 5, 1, 0, 49.75f, 50.0f);
        StoreBlock(host.State(), 5, 2, 0, 100.0f, 100.0f);
    }

    // Initialised while the fixture is constructed, when gtest already has a current test to take
    // the name from.
    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_storage_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

class DataStorageTest : public DataStorageFixture, public ::testing::WithParamInterface<TemperaturePlugin> {
protected:
    DataStorageTest() : DataStorageFixture(GetParam()) {}
};

TEST_P(DataStorageTest, TheShowReadsNothingAndTheBackupGroupHasThePluginsCaption) {
    ShowStorage();
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kStoragePage, kBackupGroup), word == "Jorvale" ? "数据备份：" : "数据存储：");
    EXPECT_EQ(Shown(kStoragePage, kSaveButton), "数据保存");
    EXPECT_EQ(Shown(kStoragePage, kBackupButton), "数据备份");
    EXPECT_TRUE(Enabled(kSaveButton));
    EXPECT_TRUE(Enabled(kBackupButton));
}

TEST_P(DataStorageTest, TheBackupAsksAndSendsTheGuardAloneOnlyOnItsLeftButton) {
    const struct {
        const char* name;
        int answer;
        bool sent;
    } cases[] = {{"确定", kQuestionLeft, true}, {"退出", kQuestionRight, false}, {"Escape", 0, false}};
    // The plug-in stays loaded through the three answers, so each pass clears the records and
    // boxes of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowStorage();
        host.ClearRecords();
        boxes.clear();
        AnswerQuestion(c.answer);
        ASSERT_TRUE(Press(kStoragePage, kBackupButton));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kBackupQuestion);
        EXPECT_EQ(boxes[0].caption, ChineseFileText(word, "WARING", "IDW_WARNTITLE"));
        if (c.sent) {
            // The payload of 240 is the two guard bytes and nothing after them.
            const Bytes guard{tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]};
            EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, guard}}));
        } else {
            EXPECT_TRUE(host.Commands().empty());
        }
    }
}

TEST_P(DataStorageTest, ARefusedBackupShowsTheReadFailureBox) {
    ShowStorage();
    Refuse(240);
    // Two boxes open one after the other, so two answers are queued in that order: the question
    // becomes boxes[0] and the failure boxes[1].
    AnswerQuestion(kQuestionLeft);
    AnswerBox();
    ASSERT_TRUE(Press(kStoragePage, kBackupButton));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, ChineseFileText(word, "WARING", "IDW_WARING1"));
    // A single 240 on record shows that the refused command is not repeated.
    EXPECT_EQ(host.Commands(), (std::vector<int>{240}));
}

TEST_P(DataStorageTest, UnderWriteProtectionTheBackupIsDisabledAndTheSaveStillWorks) {
    host.State().writeProtect = 1;
    ShowStorage();
    EXPECT_FALSE(Enabled(kBackupButton));
    EXPECT_TRUE(Enabled(kSaveButton));
    const std::string record = SaveRecord();
    EXPECT_NE(record.find("设备编号："), std::string::npos);
    // Eleven commands are the full record without a user calibration: 12, 14, 15 and 138, then 202
    // for block 0 and for blocks 24 to 29. The save only reads, so write protection does not
    // shorten it.
    EXPECT_EQ(host.Commands().size(), 11u);
}

TEST_P(DataStorageTest, TheLinearisationLinesShowTheValuesOfTheirOwnBlocks) {
    StoreLinearBlocks();
    ShowStorage();
    const std::string record = SaveRecord();
    // Each current range takes two neighbouring blocks: 24 and 25 for 75 mA, 26 and 27 for 125 mA,
    // 28 and 29 for 1250 mA. The first fills the line with fX0 and fY0, the second the line with
    // fX1 and fY1.
    EXPECT_NE(record.find("-75  ~  75mA:       fX0: 26.900        fY0: 1.150\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("                    fX1: 27.000        fY1:1.250\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find("                    fX1: 27.200        fY1:1.450\r\n"), std::string::npos)
        << "block 27, " << word << ": " << record;
    EXPECT_NE(record.find("-1250  ~  1250mA:   fX0: 27.300        fY0: 1.550\r\n"), std::string::npos) << record;
    for (std::uint8_t b = 24; b <= 29; ++b) EXPECT_EQ(Reads(b), 1u) << int(b);
}

TEST_P(DataStorageTest, AFailedReadWritesItsLineAsFailedAndTheRecordGoesOn) {
    StoreLinearBlocks();
    // The first save succeeds, so the plug-in has seen FIRST. If the second save fell back on it
    // when 12 is refused, the number line would show it.
    host.State().message = "FIRST";
    ShowStorage();
    SaveRecord();
    host.State().message = "SECOND";
    ShowStorage();
    Refuse(12);
    // Block 25 is the seventh 202 of the record (block 0, then 24, 25).
    Refuse(202, 3);
    // Commands 12, 14, 15 and 138 come before the first 202, so the third 202, for block 25, is
    // the seventh command of the record.
    const std::string record = SaveRecord();
    // The number the earlier save read is not this save's.
    EXPECT_TRUE(record.starts_with("设备编号：读取失败\r\n")) << record;
    // Only the second line of the 75 mA range is replaced, and the 125 mA range follows directly
    // after it.
    EXPECT_NE(record.find("\r\n                    读取失败\r\n-125  ~  125mA:"), std::string::npos) << record;
    EXPECT_NE(record.find("-1250  ~  1250mA:   fX0: 27.300"), std::string::npos) << record;
    // The count is the same as for a save without failures: a refusal neither ends the record nor
    // causes a repeat.
    EXPECT_EQ(host.Commands().size(), 11u);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// A line whose read failed says so in place of its values. Before, a
// refused 14, 15 or 138 wrote the record's limits, range, damping, output
// and alarm limits as no read brought them (zeros on a first save), and a
// refused point block the values of the block read before it.
TEST_P(DataStorageTest, EachLineWhoseReadFailedSaysSoInPlaceOfItsValues) {
    struct Case {
        std::string what;
        int command;
        int occurrence;
        std::vector<std::string> lines;
    };
    // One refused command can spoil several lines. Without 15 the range, damping and output lines
    // fail, and so do the units in the calibration heading and the point lines, although the point
    // blocks themselves are still read.
    const Case cases[] = {
        {"14 refused", 14, 1, {"传感器量程：读取失败\r\n"}},
        {"15 refused", 15, 1,
         {"主变量量程单位：读取失败\r\n", "主变量量程：读取失败\r\n", "阻尼：读取失败\r\n",
          "输出特性：读取失败\r\n", "采集值(读取失败)         校准值(读取失败)\r\n",
          "\r\n                        读取失败\r\n                        读取失败\r\n"}},
        {"138 refused", 138, 1, {"报警上限：读取失败\r\n报警下限：读取失败\r\n"}},
        // The second point is the fourth 202 of the record (blocks 0, 3, 5).
        {"the second point refused", 202, 4, {"\r\n                        读取失败\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreThreePoints();
        ShowStorage();
        // This save succeeds and leaves good values behind, so the next one shows whether a failed
        // read falls back on them. The refusal is set only afterwards, to count from the second
        // save.
        SaveRecord();
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.command), tvx::sim::rc::kInvalidSelection,
                                     c.occurrence);
        const std::string record = SaveRecord();
        for (const std::string& line : c.lines) EXPECT_NE(record.find(line), std::string::npos) << line << record;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(DataStorageTest, AFailedStateReadSaysSoAndReadsNoPoint) {
    StoreThreePoints();
    ShowStorage();
    // The first 202 reads block 0, which says whether there is a calibration. Without it neither
    // the count nor a point is asked for, but the heading of the section is still written.
    Refuse(202, 1);
    const std::string record = SaveRecord();
    EXPECT_NE(record.find("用户校准-----"), std::string::npos);
    EXPECT_NE(record.find("\r\n        用户校准：读取失败\r\n"), std::string::npos) << record;
    EXPECT_EQ(Reads(3), 0u);
    EXPECT_EQ(Reads(5), 0u);
}

TEST_P(DataStorageTest, ACountBeyondFiveReadsAndWritesFivePoints) {
    StoreThreePoints();
    // Only the count changes; block 5 still holds three stored points.
    StoreBlock(host.State(), 3, 200, 0);
    ShowStorage();
    const std::string record = SaveRecord();
    // The text gives the count as stored, 200, while the reading stops at five points.
    EXPECT_NE(record.find("用户校准：      已经过200点用户校准\r\n"), std::string::npos) << record;
    EXPECT_EQ(Reads(5), 5u);
    // The eleven commands of the plain record, one read of block 3 for the count, and five point
    // reads make 17.
    EXPECT_EQ(host.Commands().size(), 12u + 5u);
}

TEST_P(DataStorageTest, AFileThatCannotBeCreatedGivesTheBoxAndSendsNothing) {
    ShowStorage();
    // The folder "missing" does not exist, so the file cannot be created in it, and the page must
    // not make the folder itself.
    const std::string path = (dir / "missing" / "record.txt").string();
    ui::test::ExpectFileDialog(path);
    ui::test::ExpectMessageBox(ui::kIdOk, "无法创建文件：" + path);
    ASSERT_TRUE(Press(kStoragePage, kSaveButton));
    // The file is opened before the first command, so a bad path costs no traffic with the
    // instrument.
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "无法创建文件：" + path);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_P(DataStorageTest, CancellingTheSaveDialogReadsAndWritesNothing) {
    ShowStorage();
    // An empty optional stands for a cancelled dialog. The test's folder must stay empty
    // afterwards, without even a file of no length.
    ui::test::ExpectFileDialog(std::nullopt);
    ASSERT_TRUE(Press(kStoragePage, kSaveButton));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(Plugins, DataStorageTest, ::testing::Values(kJorvale, kLorvane), PluginName);

// ---- Jorvale's records against the golden files ----

class JorvaleRecordTest : public DataStorageFixture {
protected:
    JorvaleRecordTest() : DataStorageFixture(kJorvale) {}
};

TEST_F(JorvaleRecordTest, WithoutUserCalibrationTheRecordIsTheGoldenFileInElevenTransactions) {
    StoreLinearBlocks();
    ShowStorage();
    const std::string record = SaveRecord();
    // The order is fixed: the four single commands, block 0, then blocks 24 to 29. Block 3 is left
    // out because block 0 reports no user calibration.
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15, 138, 202, 202, 202, 202, 202, 202, 202}));
    EXPECT_EQ(Reads(3), 0u);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    const std::string golden = Golden("jorvale_record_uncalibrated.txt");
    EXPECT_EQ(plugin_tests::AtGoldenTime(record, golden), golden);
    for (const std::string& line : plugin_tests::RecordLines(record))
        if (line.find("------") != std::string::npos) { EXPECT_EQ(plugin_tests::RecordColumns(line), 68u) << line; }
    // Every line break is CR LF.
    for (std::size_t i = 0; i < record.size(); ++i)
        if (record[i] == '\n') { EXPECT_TRUE(i > 0 && record[i - 1] == '\r') << i; }
}

TEST_F(JorvaleRecordTest, ThreeUserPointsAreWrittenInThePvUnitInTheGoldenFile) {
    StoreLinearBlocks();
    StoreThreePoints();
    // The points were stored in degC and the record must give them in degF: 100 becomes 100 * 1.8
    // + 32 = 212.000, the value looked for below.
    st::ChangePvUnit(host.State(), st::kUnitDegF);
    host.State().transferFunction = 1;
    ShowStorage();
    const std::string record = SaveRecord();
    // The eleven commands of the plain record and block 3 make 12, and the three points bring it
    // to 15.
    EXPECT_EQ(host.Commands().size(), 12u + 3u);
    EXPECT_EQ(Reads(5), 3u);
    const std::string golden = Golden("jorvale_record_three_points.txt");
    EXPECT_EQ(plugin_tests::AtGoldenTime(record, golden), golden);
    EXPECT_NE(record.find("212.000"), std::string::npos);
    EXPECT_NE(record.find("输出特性：开方"), std::string::npos);
}

}  // namespace
}  // namespace jorvale::testing
