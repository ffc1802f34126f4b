// Page 9.2 of the level family (9.1 in Rostiv's form) on a plug-in of the
// family loaded with dlopen against its simulated instrument: the small-signal cut-off from 0 to 20 %,
// the data backup into the instrument, write protection, and the device
// data report saved through a scripted save dialog and compared with the
// golden files of the plug-in's tests/golden, named after its instrument
// (UTF-8, CR LF).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "plugin_tests/text_record.h"
#include "settings_form_fixture.h"

namespace level::testing {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
namespace sf = settings_form_testing;
using sf::Cutoff201;
using sf::Flags201;
using tvx::plugin::testing::Block202;

constexpr int kUserUnitEdit = 19008, kUserUnitWrite = 19003;
constexpr const char* kEnterData = "请输入数据 ！！！";
constexpr const char* kUnreasonableData = "输入数据不合理 ！！！";
constexpr const char* kSaveFailed = "数据保存失败!";
// Rostiv's form (TVX_LEVEL_ROSTIV_FORM, with the Quellan layer's): the page
// at 9.1, no calibration parameters, the compensation's count line alone,
// the lengths in Rostiv's units.
#ifdef TVX_LEVEL_ROSTIV_FORM
constexpr bool kRostivForm = true;
// Tests pass this as the second argument of setBtnDown(9, ...), so a 2 written out in a test would
// ask for the wrong entry in Rostiv's form.
constexpr int kSettingsEntry = 1;
#else
// A constant beside the macro lets one test body hold the expectations of both forms, as with the
// count of block 11 reads. Only tests that make sense in a single form stand under #ifdef.
constexpr bool kRostivForm = false;
constexpr int kSettingsEntry = 2;
#endif

using plugin_tests::RecordColumns;

// Each test first sets the simulated instrument through the helpers below, then opens the page,
// and compares the commands the host recorded with what the controls show. Settings made after
// Show() reach the page only through a later read.
class LevelSettingsTest : public sf::SettingsFormTest, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    // The revision is set before a test loads the plug-in, and Show() passes the same 0x10 on.
    // Change the two together.
    LevelSettingsTest() : SettingsFormTest(GetParam().word + ".so", GetParam().model) {
        host.State().identity.softwareRevision = 0x10;
    }
    void Show() { ShowSettings(0x10, kSettingsEntry); }
    // Flag bytes of block 0, the threshold of block 10.
    void Flags(std::uint8_t first, std::uint8_t second) { tvx::sim::level::SetCalFlags(host.State(), first, second); }
    // This stores the value only. Whether the cut-off counts as on is bit 0x10 of the second flag
    // byte, so a test that wants a threshold shown calls Flags(0, 0x10) as well.
    void Threshold(float percent) { sf::SetBlock(host.State(), 10, 0, 0, percent); }
    // A point of a point block at `index`, its values as the block holds them.
    void Point(std::uint8_t block, std::uint8_t index, float v1, float v2, float v3 = 0) {
        // The index picks the point within the block. Block 5 holds the user calibration points
        // and block 11 those of the compensation; their counts stand apart in blocks 3 and 4 and
        // must be set too.
        sf::SetBlock(host.State(), block, index, 0, v1, v2, v3);
    }
    static std::vector<std::string> Lines(const std::string& record) { return plugin_tests::RecordLines(record); }
};

TEST_P(LevelSettingsTest, TheShowReadsTheFlagsTheThresholdTheDisplacerAndTheOutputBlock) {
    // The second byte 0x10 is the cut-off bit alone, so the page must show choice 0 (on) with the
    // threshold field enabled.
    Flags(0, 0x10);
    Threshold(5.0f);
    LoadAndStart();
    ASSERT_TRUE(library.Loaded());
    // The records are cleared after the start, so the four commands below are those of the show
    // itself.
    host.ClearRecords();
    library->setBtnDown(9, kSettingsEntry);
    ASSERT_TRUE(Page());
    // The order matters: block 0 with the flags comes first, block 10 with the threshold second,
    // and only then 144 and 239. The progress total of 4 is one step for each command.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 144, 239}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].second, Block202(0));
    EXPECT_EQ(sent[1].second, Block202(10));
    EXPECT_EQ(Shown(19007), "5.000");
    EXPECT_TRUE(Enabled(19007));
    EXPECT_EQ(Selection(19018), 0);
    EXPECT_EQ(Shown(19021), "设置小信号值的范围为0～20");
    // The user unit controls exist on the page but are hidden, whereas the ids of the next loop
    // must not exist at all.
    for (int id : {kUserUnitEdit, kUserUnitWrite, 19118, 19119}) EXPECT_FALSE(Visible(id)) << "user unit " << id;
    // No temperature trim, sensitivity, flow cut-off or print.
    for (int id : {19011, 19012, 19053, 19040, 19054}) EXPECT_FALSE(Control(id)) << id;
}

// Before, a refused block 0 or 10 at the show left the cut-off as the
// page's start or the last read showed it ("关闭" on a first show, the
// earlier threshold after a good one). Now nothing shows, and a threshold
// typed without a choice sends nothing but the read-failure box.
TEST_P(LevelSettingsTest, AfterAFailedCutOffReadNoChoiceOrThresholdShowsAndWriteSendsNothing) {
    struct Case {
        std::string what;
        int occurrence;   // the refused 202 of the show: block 0, block 10
        bool shownBefore;
    };
    // The two 202 reads of a show are told apart by their occurrence: 1 hits block 0 and 2 hits
    // block 10. The third case puts a good show first, so that a 5.000 left over from it would be
    // noticed.
    const Case cases[] = {{"block 0 refused", 1, false}, {"block 10 refused", 2, false},
                          {"block 10 refused after a good show", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flags(0, 0x10);
        Threshold(5.0f);
        LoadAndStart();
        ASSERT_TRUE(library.Loaded());
        if (c.shownBefore) library->setBtnDown(9, kSettingsEntry);
        // The refusal is set after the earlier good show, so its count starts with the reads of
        // the show under test.
        host.Model().refusals.refuse(202, tvx::sim::rc::kBusy, c.occurrence);
        failureBoxes.clear();
        // The answer has to be scripted before setBtnDown, because the box opens while that call
        // is still running.
        AnswerFailureBox();
        library->setBtnDown(9, kSettingsEntry);
        ASSERT_TRUE(Page());
        ASSERT_EQ(failureBoxes.size(), 1u);
        EXPECT_EQ(Shown(sf::kCutoffValue), "");
        // The value -1 means no selection: neither on (0) nor off (1) may be claimed when the
        // flags or the threshold could not be read.
        EXPECT_EQ(Selection(sf::kCutoffChoice), -1);
        host.ClearRecords();
        // Only the threshold is typed and the choice stays empty, so the write has no known state
        // to start from. It must end in the same box as the failed show, without a single command.
        Type(sf::kCutoffValue, "7");
        AnswerFailureBox();
        Click(sf::kWriteCutoff);
        EXPECT_EQ(host.Commands(), std::vector<int>{});
        ASSERT_EQ(failureBoxes.size(), 2u);
        EXPECT_EQ(failureBoxes[1], failureBoxes[0]);
        t::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
        // The host outlives the unloaded plug-in, so a refusal left here would reach into the next
        // case.
        host.Model().refusals.clear();
    }
}

TEST_P(LevelSettingsTest, ThresholdsFromZeroToTwentyAreTakenAndOthersRefused) {
    // Both ends of the range belong to it: 20 and 0 are sent, 20.001 and -0.5 are refused. An
    // empty field has a text of its own, while text that is no number gets the same box as a
    // number out of range.
    const struct {
        const char* typed;
        const char* box;   // nullptr: taken and sent
    } cases[] = {
        {"20", nullptr},        {"0", nullptr},           {"5", nullptr},
        {"20.001", kUnreasonableData}, {"-0.5", kUnreasonableData}, {"-", kUnreasonableData},
        {".", kUnreasonableData},     {"abc", kUnreasonableData},  {"", kEnterData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // In 0x06 the bit 0x10 is clear, so every case starts with the cut-off off and has to
        // switch it on before it can type.
        Flags(0x24, 0x06);
        Show();
        ASSERT_EQ(Selection(19018), 1);
        EXPECT_FALSE(Enabled(19007));
        Choose(19018, 0);
        EXPECT_TRUE(Enabled(19007));
        // The instrument was read with the cut-off off, so enabling the field brings up no
        // threshold; the user must enter one.
        EXPECT_EQ(Shown(19007), "");
        Type(19007, c.typed);
        host.ClearRecords();
        if (c.box) {
            // PressRefused can fail fatally inside itself, which would end only that helper. The
            // macro ends the test as well.
            ASSERT_NO_FATAL_FAILURE(PressRefused(19002, c.box));
            EXPECT_TRUE(host.Commands().empty());
        } else {
            Click(19002);
            // A taken value reads the flags anew, then writes the flags, the threshold and a
            // closing 201 for block 255. The next test checks the bytes.
            EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 201}));
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSettingsTest, SwitchingOnAndOffWritesTheCutOffBitAloneAndTheThreshold) {
    Flags(0x24, 0x06);
    Show();
    Choose(19018, 0);
    Type(19007, "5");
    Click(19002);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // The flags are read again just before the write and sent back with one bit changed: 0x06 with
    // 0x10 added gives 0x16, and the first byte 0x24 goes back as it was. Losing the other bits
    // would alter the calibration flags kept in the same bytes.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Flags201(0, 0x24, 0x16)},
                                                  {201, Cutoff201(0, 5.0f)},
                                                  {201, Flags201(255)}}));
    EXPECT_EQ(Shown(19007), "5.000");
    EXPECT_EQ(Selection(19018), 0);

    // After a write the page takes the written state as its reference, so a second click finds no
    // difference.
    host.ClearRecords();
    Click(19002);
    EXPECT_TRUE(host.Commands().empty()) << "nothing changed, nothing sent";

    Choose(19018, 1);
    EXPECT_FALSE(Enabled(19007));
    Click(19002);
    // Switching off takes three steps where switching on took four, because no threshold is
    // written. The flag byte goes from 0x16 back to 0x06.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Flags201(0, 0x24, 0x06)}, {201, Flags201(255)}}));
    EXPECT_EQ(Selection(19018), 1);
    EXPECT_TRUE(failureBoxes.empty());
}

TEST_P(LevelSettingsTest, WithTheCutOffOffTheThresholdIsDisabledAndKeepsItsText) {
    Flags(0, 0x10);
    Threshold(7.5f);
    Show();
    EXPECT_EQ(Shown(19007), "7.500");
    Flags(0, 0);
    // Opening another page first makes the next call a fresh show, which reads the flags changed
    // above.
    library->setBtnDown(1, 1);
    library->setBtnDown(9, kSettingsEntry);
    EXPECT_EQ(Selection(19018), 1);
    EXPECT_FALSE(Enabled(19007));
    // The 7.500 comes from the first show. The second one finds the cut-off off, disables the
    // field and leaves its text alone.
    EXPECT_EQ(Shown(19007), "7.500");
}

TEST_P(LevelSettingsTest, TheBackupSendsTheGuardOnlyOnTheGoOnButton) {
    Show();
    // The right button and 0, which stands for Escape, both decline. Only the left button may lead
    // to 240.
    Answer(ostrel::testing::kBoxRight);
    Click(19000);
    Answer(0);
    Click(19000);
    EXPECT_TRUE(host.Commands().empty()) << "退出 and Escape send nothing";
    Answer(ostrel::testing::kBoxLeft);
    Click(19000);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, Guard()}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // Three clicks have asked three times by now, so each click puts the question again, whatever
    // the last answer was.
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], "确定要把当前数据备份到仪表吗？");

    // The refusal comes after the user has agreed, so the failure box must follow the question.
    host.Model().refusals.refuse(240, tvx::sim::rc::kBusy);
    Answer(ostrel::testing::kBoxLeft);
    AnswerFailureBox();
    Click(19000);
    ASSERT_EQ(failureBoxes.size(), 1u);
    // Finding the text at position 0 with rfind(..., 0) checks that the box begins with it; what
    // follows is left open.
    EXPECT_EQ(failureBoxes[0].rfind(kReadFailure, 0), 0u) << failureBoxes[0];
}

TEST_P(LevelSettingsTest, UnderWriteProtectionOnlyTheSaveButtonStaysUsable) {
    host.State().writeProtect = 1;
    Flags(0, 0x10);
    Threshold(3.0f);
    Show();
    // These are the cut-off choice, the threshold, the backup and the cut-off write. The report
    // only reads the instrument, so its button 19001 stays usable.
    for (int id : {19018, 19007, 19000, 19002}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(19001));
}

// ---- The report ----

TEST_P(LevelSettingsTest, TheReportOfAnUncalibratedInstrumentIsTheGoldenFile) {
    Flags(0, 0);
    Show();
    const std::string record = SaveRecord();
    // Nine steps are the base of a report; each further step in the calibrated report below comes
    // from a flag set in block 0.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden(GetParam().model + "_record_uncalibrated.txt");
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
    const std::vector<std::string> lines = Lines(record);
    const auto heading = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find("传感器信息") != std::string::npos; });
    ASSERT_NE(heading, lines.end());
    // The width is counted in columns, since size() would count bytes and each of these Chinese
    // characters takes three in UTF-8.
    EXPECT_EQ(RecordColumns(*heading), 68u);
    EXPECT_TRUE(heading->ends_with(" 传感器信息" + std::string(38, '-'))) << *heading;
    const auto time = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("-- 时间") != std::string::npos;
    });
    ASSERT_NE(time, lines.end());
    EXPECT_EQ(RecordColumns(*time), 66u);
}

TEST_P(LevelSettingsTest, TheReportOfACalibratedInstrumentIsTheGoldenFile) {
    // Metres: the lengths of the blocks (mm) shown in m.
    host.State().pvUnit = tvx::sim::level::kUnitMetre;
    // The range is given in metres here (0 to 0.8), while the calibration blocks below stay in
    // millimetres, so 400 of block 9 has to come out as 0.4 m.
    host.State().rangeUnit = tvx::sim::level::kUnitMetre;
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 0.8f;
    tvx::sim::level::DisplacerRecord d;
    d.measureType = 2;
    tvx::sim::level::SetDisplacer(host.State(), d);
    Flags(0x2E, 0);   // fixed point, upper limit, user calibration, compensation
    sf::SetBlock(host.State(), 9, 0, 0, 412.5f, 400.0f);
    sf::SetBlock(host.State(), 7, 0, 0, 795.0f, 800.0f);
    sf::SetBlock(host.State(), 2, 2, 0);
    sf::SetBlock(host.State(), 23, 0, 0, 0.8f, 1.0f);
    // Block 3 holds the number of user points. It must agree with the Point calls that follow,
    // because the report reads as many points of block 5 as it says, up to a limit.
    sf::SetBlock(host.State(), 3, 3, 0);
    Point(5, 0, 12.5f, 0.0f);
    Point(5, 1, 250.125f, 400.0f);
    Point(5, 2, 498.0f, 800.0f);
    sf::SetBlock(host.State(), 4, 2, 0);
    Show();
    const std::string record = SaveRecord();
    // The total is 15. The 3 in it grows with the user points and matches the three reads of block
    // 5 checked below.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9 + 1 + 3 + 2}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden(GetParam().model + "_record_calibrated.txt");
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
    EXPECT_EQ(Reads(5), 3u);
    // Block 4 announces two points, yet none of them is read.
    EXPECT_EQ(Reads(11), 0u) << "density: the count line alone";
}

TEST_P(LevelSettingsTest, AFailedAlarmLimitReadEndsTheReportAfterTheTransmitter) {
    Flags(0, 0);
    tvx::sim::level::SetAlarmLimits(host.State(), {.upper = 95.0f, .lower = 5.0f});
    LoadAndStart();
    library->setBtnDown(2, kProtectEntry);   // the alarm limits decoded there
    // The instrument changes after the plug-in has decoded 95 and 5, so stale limits could be told
    // from fresh ones in the report.
    tvx::sim::level::SetAlarmLimits(host.State(), {.upper = 90.0f, .lower = 10.0f});
    Show();
    // The refusal is set after the page is up and meets the report's own read of 138.
    host.Model().refusals.refuse(138, tvx::sim::rc::kBusy);
    const std::size_t before = t::MessageBoxes().size();
    t::ExpectMessageBox(ui::kIdOk, kSaveFailed);
    const std::string record = SaveRecord();
    ASSERT_EQ(t::MessageBoxes().size(), before + 1);
    EXPECT_EQ(t::MessageBoxes().back().text, kSaveFailed);
    // The limits the earlier page read (95 and 5, where the instrument
    // holds 90 and 10) are not this report's: no alarm line is written.
    EXPECT_EQ(record.find("报警上限"), std::string::npos) << record;
    EXPECT_EQ(record.find("报警下限"), std::string::npos) << record;
    // What was written before the failure stays in the file: the range line is there, the later
    // sections are not.
    EXPECT_NE(record.find("主变量量程"), std::string::npos) << record;
    EXPECT_EQ(record.find("标定参数"), std::string::npos);
    // The failed command is the last one sent, so the report does not go on reading after it.
    EXPECT_EQ(host.Commands().back(), 138);
}

TEST_P(LevelSettingsTest, CancellingTheSaveDialogReadsAndWritesNothing) {
    Show();
    // An empty optional scripts a cancelled dialog. The directory must stay empty, so no file may
    // be created before the user has named one.
    t::ExpectFileDialog(std::nullopt);
    Click(19001);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_P(LevelSettingsTest, AReportFileThatCannotBeCreatedSendsNothing) {
    Show();
    host.ClearRecords();
    // The parent directory does not exist, so creating the file fails on every platform and for
    // every user, without any change of permissions.
    const fs::path file = dir / "no such folder" / "record.txt";
    // The Quellan layer's form fails as a failed report does.
    const std::string text = kQuellanForm ? std::string(kSaveFailed) : "无法创建文件：" + file.string();
    t::ExpectFileDialog(file.string());
    const std::size_t before = t::MessageBoxes().size();
    t::ExpectMessageBox(ui::kIdOk, text);
    Click(19001);
    ASSERT_EQ(t::MessageBoxes().size(), before + 1);
    EXPECT_EQ(t::MessageBoxes().back().text, text);
    // The file is opened before the first read, so a bad path costs no traffic with the
    // instrument.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_FALSE(fs::exists(file));
}

TEST_P(LevelSettingsTest, PointCountsBeyondTheTablesReadSixteenAndTenPoints) {
    Flags(0x06, 0);
    // A count of 200 is far beyond what the report takes. The reads stop at 16 for block 5 and at
    // 10 for block 11, while the text still prints the stored 200.
    sf::SetBlock(host.State(), 3, 200, 0);
    sf::SetBlock(host.State(), 4, 200, 0);
    Show();
    const std::string record = SaveRecord();
    EXPECT_EQ(Reads(5), 16u);
    EXPECT_EQ(Reads(11), kRostivForm ? 0u : 10u) << "Rostiv: the count line alone";
    EXPECT_NE(record.find("已经过200点用户校准"), std::string::npos);
    EXPECT_TRUE(t::MessageBoxes().empty());
}

#ifdef TVX_LEVEL_QUELLAN_FORM
// The value rows of a report section: the lines after its heading and before
// the next one that stand at the table's indent.
std::size_t QuellanSectionRows(const std::vector<std::string>& lines, const std::string& title) {
    const std::string heading = "----------- " + title;
    std::size_t rows = 0;
    bool inside = false;
    for (const std::string& l : lines) {
        // Every heading switches the state, so a section ends at the next heading whichever it is,
        // and the heading itself is never counted.
        if (l.find("----------- ") != std::string::npos) {
            inside = l.find(heading) != std::string::npos;
            continue;
        }
        // A value row has exactly 24 blanks and then a character. The size is tested first so that
        // l[24] exists, and lines with a bracket are left out.
        if (inside && l.size() > 24 && l.compare(0, 24, std::string(24, ' ')) == 0 && l[24] != ' ' &&
            l.find("(") == std::string::npos)
            ++rows;
    }
    return rows;
}

TEST_P(LevelSettingsTest, TwelveUserPointsAndFourteenCompensationPointsGiveTwelveAndTenRows) {
    Flags(0x06, 0);   // user calibration, compensation
    sf::SetBlock(host.State(), 3, 12, 0);
    for (std::uint8_t i = 0; i < 12; ++i) Point(5, i, 10.0f * i, 20.0f * i);
    sf::SetBlock(host.State(), 4, 14, 0);
    // Fourteen points are stored, four more than the report takes, so the ten rows expected below
    // come from the limit and not from a lack of data.
    for (std::uint8_t i = 0; i < 14; ++i) Point(11, i, 20.0f + i, 1.0f, 2.0f);
    Show();
    const std::string record = SaveRecord();
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_EQ(Reads(5), 12u);
    // In Rostiv's form the section is only the count line, hence no reads and no rows. Both checks
    // below share this number.
    const std::size_t compRows = kRostivForm ? 0u : 10u;
    EXPECT_EQ(Reads(11), compRows);
    const std::vector<std::string> lines = Lines(record);
    EXPECT_EQ(QuellanSectionRows(lines, "用户校准"), 12u) << record;
    EXPECT_EQ(QuellanSectionRows(lines, "温度补偿"), compRows) << record;
    EXPECT_NE(record.find("已经过12点用户校准"), std::string::npos) << record;
}

TEST_P(LevelSettingsTest, AnUnknownLengthUnitIsReportedOncePerReportAndLeavesTheValues) {
    // No length conversion: kPa, and in Rostiv's form the percent too.
    const std::uint8_t unit = kRostivForm ? 57 : 12;
    host.State().pvUnit = unit;
    host.State().rangeUnit = unit;
    Flags(0x2E, 0);             // fixed point, upper limit, user calibration, compensation
    sf::SetBlock(host.State(), 9, 0, 0, 412.5f, 400.0f);
    sf::SetBlock(host.State(), 7, 0, 0, 795.0f, 800.0f);
    sf::SetBlock(host.State(), 3, 3, 0);
    Point(5, 0, 12.5f, 0.0f);
    Point(5, 1, 250.125f, 400.0f);
    Point(5, 2, 498.0f, 800.0f);
    Show();
    // The second round shows that the box comes once for each report and not once for each plug-in
    // load.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = t::MessageBoxes().size();
        t::ExpectMessageBox(ui::kIdOk, "当前单位为不支持的单位!");
        const std::string record = SaveRecord();
        std::size_t unsupported = 0;
        // Only boxes added by this round are looked at, since the list keeps those of the round
        // before.
        for (std::size_t k = before; k < t::MessageBoxes().size(); ++k)
            if (t::MessageBoxes()[k].text == "当前单位为不支持的单位!") ++unsupported;
        EXPECT_EQ(unsupported, 1u) << "once for the whole report";
        EXPECT_EQ(t::MessageBoxes().size(), before + 1);
        // The millimetres as the instrument holds them.
        EXPECT_NE(record.find("412.5"), std::string::npos) << record;
        EXPECT_NE(record.find("800.0"), std::string::npos) << record;
        t::ClearScripts();
    }
}
#endif

#ifdef TVX_LEVEL_ROSTIV_FORM
TEST_P(LevelSettingsTest, InchesConvertEveryCalibratedLengthAndTheCompensationIsItsCountLine) {
    host.State().pvUnit = 47;
    host.State().rangeUnit = 47;
    // Compared with 0x2E of the other reports, 0x3E adds 0x10, the lower limit, whose values stand
    // in block 6.
    Flags(0x3E, 0);   // fixed point, both limits, user calibration, compensation
    // The lengths are multiples of 25.4 mm: 254 gives 10 inch and 127 gives 5, and in the same way
    // 508, 762 and 1016 give 20, 30 and 40.
    sf::SetBlock(host.State(), 9, 0, 0, 254.0f, 127.0f);
    sf::SetBlock(host.State(), 7, 0, 0, 508.0f, 762.0f);
    sf::SetBlock(host.State(), 6, 0, 0, 25.4f, 50.8f);
    sf::SetBlock(host.State(), 3, 2, 0);
    Point(5, 0, 12.5f, 0.0f);
    Point(5, 1, 250.125f, 1016.0f);
    sf::SetBlock(host.State(), 4, 3, 0);
    for (std::uint8_t i = 0; i < 3; ++i) Point(11, i, 20.0f + i, 1.0f, 2.0f);
    Show();
    const std::string record = SaveRecord();
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_NE(record.find("定点采集值：10.000000 inch； 校准值：5.000000 inch"), std::string::npos) << record;
    EXPECT_NE(record.find("上限采集值：20.000000 inch，上限校准值：30.000000 inch"), std::string::npos) << record;
    EXPECT_NE(record.find("下限采集值：1.000000 inch，下限校准值：2.000000 inch"), std::string::npos) << record;
    // Only the second column is a length and converted, 1016 mm to 40.000; the first keeps 250.125
    // as stored.
    EXPECT_NE(record.find(std::string(24, ' ') + "250.125                 40.000\r\n"), std::string::npos) << record;
    EXPECT_EQ(record.find("标定参数"), std::string::npos) << record;
    // The last section: its heading and the count line.
    EXPECT_TRUE(record.ends_with("-\r\n\r\n        温度补偿：      已经过3点用户校准\r\n")) << record;
    EXPECT_EQ(Reads(11), 0u);
    EXPECT_EQ(Reads(2), 0u);
    EXPECT_EQ(Reads(23), 0u);
}
#endif

// The suite runs once, for the plug-in the build names. The word becomes part of the test name, so
// it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelSettingsTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
