// Menus 6 and 8 of Kalvent.so against the simulated Kalvent instrument: the
// self-test (6.1), the three-key test (6.2), and the settings page (8.1)
// with the small-signal cut-off, the output sensitivity, the backup and the
// device data report saved into a folder of the test's own and compared
// with a golden file (UTF-8, CR LF; the time line set to the golden one's).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "kalvent_report_instrument.h"
#include "plugin_tests/golden_text.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace kalvent::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::sim::pressure::CalBlock;

// Drives the diagnostic and settings pages in-process and compares the commands the simulated
// instrument received, the text and state of the controls, and the boxes shown. A test usually
// puts values into the instrument's state, shows the page, scripts a refusal or a dialog answer,
// then presses a button. The order matters: a page works with what was read when it was shown, and
// a dialog's answer has to be in place before the press that opens it. The byte builders spell out
// the expected requests in full, so a changed request layout appears as a failed comparison.
Bytes DataGuard() { return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}; }
// Takes `a` by value, so the caller's bytes stay as they were and calls can be nested to build a
// longer request.
Bytes Joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Gives the two guard bytes, the block number and its two parameters. The report tests put the
// measurement type in p2 and, for block 4, an index from 0 to 4 in p1.
Bytes TypedRead(std::uint8_t block, std::uint8_t p1, std::uint8_t p2) { return Joined(DataGuard(), {block, p1, p2}); }

// Fills just the first value pair of the block. Call it before the page is shown, since the page
// takes the block from its own read.
void StoreBlockOf(tvx::sim::InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0) {
    CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    // Block 10 holds the cut-off value under code 57, the code Cutoff201 also expects in the
    // write. Both branches are std::uint8_t because an int chosen at run time would be a narrowing
    // conversion inside the braces.
    b.pairs[0] = {block == 10 ? std::uint8_t{57} : std::uint8_t{12}, v1};
    tvx::sim::pressure::StoreCalBlock(s, b);
}

// ---- Pages 6.1 and 6.2 ----

constexpr int kSelfTestPage = 19042, kKeyPage = 19043, kKeyStart = 19000, kKeyStop = 19001;
constexpr std::array<int, 5> kSelfTestFields{19007, 19008, 19009, 19010, 19011};
// ZERO, SPAN, MODE.
constexpr std::array<int, 3> kKeyStates{19020, 19021, 19022};

using KalventDiagnosticsTest = KalventFixture<>;

// The first read is checked only for showing one of the two possible words in the five fields, not
// which one. Those texts are kept in `shown` for the comparison after the unanswered read.
TEST_F(KalventDiagnosticsTest, TheSelfTestReadsFortyEightAndASilentInstrumentKeepsTheLastItems) {
    host.State().additionalStatus = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(Show(6, 1, kSelfTestPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
    std::vector<std::string> shown;
    for (int id : kSelfTestFields) shown.push_back(Shown(kSelfTestPage, id));
    for (const std::string& s : shown) EXPECT_TRUE(s == "正常" || s == "异常") << s;
    // The status is cleared as well, so the instrument no longer holds what the page shows. The
    // unanswered request must bring one box and leave the five texts of the first read.
    host.State().additionalStatus = {};
    host.SetSilent({48});
    AnswerBox();
    library->setBtnDown(6, 1);
    EXPECT_EQ(boxes.size(), 1u);
    for (std::size_t i = 0; i < kSelfTestFields.size(); ++i) EXPECT_EQ(Shown(kSelfTestPage, kSelfTestFields[i]), shown[i]);
}

// A set bit means the key is up. 0x16 is binary 0001 0110, three set bits for three keys, so ZERO,
// SPAN and MODE read 未按下; with 0x00 those bits are clear and the three read 按下.
TEST_F(KalventDiagnosticsTest, EachKeyFollowsItsBitOfTheFirstKeyByte) {
    const struct {
        std::uint8_t keys;
        const char* state;
    } cases[] = {{0x16, "未按下"}, {0x00, "按下"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.keys));
        tvx::sim::pressure::ScriptKeyBytes(host.State(), {{c.keys, 0, 0, 0, 0}});
        ASSERT_TRUE(Show(6, 2, kKeyPage, true));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(Press(kKeyPage, kKeyStart));
        EXPECT_FALSE(Enabled(kKeyPage, kKeyStart));
        // Serves the window's events until three polls have gone out. The 20 seconds are an upper
        // limit, so a test that never polls fails here instead of hanging.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 3; }, 20s));
        ASSERT_TRUE(Press(kKeyPage, kKeyStop));
        // Work posted during the polling may still be queued after Stop; it is run before the
        // texts and the Start button are looked at.
        ui::ServePosted();
        for (int id : kKeyStates) EXPECT_EQ(Shown(kKeyPage, id), c.state) << id;
        EXPECT_TRUE(Enabled(kKeyPage, kKeyStart));
        ASSERT_TRUE(EndAndUnload());
    }
}

// Start is disabled by hand to look like a running test. Stop must enable it again without sending
// a command. The second half leaves the page during a real test, and the polling must be over
// before the self-test is read.
TEST_F(KalventDiagnosticsTest, StopWithoutATestOnlyEnablesStartAndAnotherPageEndsTheTestFirst) {
    ASSERT_TRUE(Show(6, 2, kKeyPage));
    Page(kKeyPage).Child(kKeyStart).Enable(false);
    ASSERT_TRUE(Press(kKeyPage, kKeyStop));
    EXPECT_TRUE(Enabled(kKeyPage, kKeyStart));
    EXPECT_TRUE(host.Commands().empty());

    ASSERT_TRUE(Press(kKeyPage, kKeyStart));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 20s));
    host.ClearRecords();
    library->setBtnDown(6, 1);
    const std::vector<int> commands = host.Commands();
    ASSERT_FALSE(commands.empty());
    // A last 244 is tolerated before the first 48, as a poll may be under way when the page
    // changes. From the first 48 on, none is allowed.
    const auto first48 = std::find(commands.begin(), commands.end(), 48);
    ASSERT_NE(first48, commands.end());
    EXPECT_EQ(std::count(first48, commands.end(), 244), 0);
    const std::size_t polls = Count(244);
    // The condition is never true, so this only serves events for 50 ms and its result says
    // nothing. A leftover poll would get its chance to run and raise the count.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(244), polls);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- Page 8.1 ----

constexpr int kSettingsPage = 19054, kCutoffList = 19018, kCutoffValue = 19007, kWriteCutoff = 19002;
// Control numbers repeat between pages: 19000 is Start on the key page and the backup here, so a
// lookup always needs the page number too.
constexpr int kSensitivity = 19011, kWriteSensitivity = 19040, kBackup = 19000, kSave = 19001;

// Apart from the sensitivity, these are the unit codes, factor and flag that SetUp stores, since
// the page sends back the rest of the block as it read it. Change them in both places.
Bytes Output238(float sensitivity) {
    Bytes b = Joined(DataGuard(), {1, 2, 3, 4, 5});
    b = Joined(b, FloatBytes(2.5f));
    b.push_back(1);
    return Joined(b, FloatBytes(sensitivity));
}
// Guard, block 10, two zero parameters, code 57, the value, then ten zero bytes. Bytes(10, 0)
// needs its round brackets: braces would make it the two bytes 10 and 0.
Bytes Cutoff201(float value) { return Joined(Joined(DataGuard(), {10, 0, 0, 57}), Joined(FloatBytes(value), Bytes(10, 0))); }

class KalventSettingsTest : public KalventFixture<> {
protected:
    void SetUp() override {
        KalventFixture<>::SetUp();
        // A run that stopped before TearDown may have left its folder behind; removing it first
        // keeps an old report from being read as the new one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        tvx::sim::pressure::OutputBlock out;
        out.unitCodes = {1, 2, 3, 4, 5};
        out.factor = 2.5f;
        out.flag = 1;
        out.sensitivity = 0.045f;
        tvx::sim::pressure::SetOutputBlock(host.State(), out);
    }
    void TearDown() override {
        KalventFixture<>::TearDown();
        fs::remove_all(dir);
    }
    // The show's own reads are not in the records afterwards, so a test can compare Sent() with
    // just what its button sent. A failed ASSERT here ends this helper, not the calling test.
    void ShowSettings() { ASSERT_TRUE(Show(8, 1, kSettingsPage)); }
    void Type(int id, const std::string& text) { Page(kSettingsPage).Child(id).SetText(text); }
    int Selection(int id) { return ui::ComboBox(Page(kSettingsPage).Child(id)).GetCurSel(); }
    // The report saved from 19001 into the test's folder.
    std::string SaveReport() {
        const fs::path file = dir / "report.txt";
        ui::test::ExpectFileDialog(file.string());
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(Press(kSettingsPage, kSave));
        // Binary mode keeps the CR LF pairs as written. A missing file gives an empty string, so
        // the failure appears in the caller's comparison.
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // The instrument of the golden report.
    void GoldenInstrument() { SetReportInstrument(host.State()); }
    std::vector<CommandBytes> Reads202() const {
        std::vector<CommandBytes> reads;
        for (const CommandBytes& c : Sent())
            if (c.first == 202) reads.push_back(c);
        return reads;
    }

    // The running test's name keeps the folders of different tests apart. It is available in a
    // member initializer because the fixture object is built when its test is already current.
    fs::path dir = tvx::plugin::testing::CaseFolder(
        "tvx_kalvent_", ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// Bit 0x10 of block 0's second parameter is the switch: 0x10 selects 启动 and opens the value field,
// 0x02 lacks the bit, so 取消 is selected and the field is closed.
TEST_F(KalventSettingsTest, TheShowReadsBlocksZeroAndTenAndTheOutputBlock) {
    StoreBlockOf(host.State(), 0, 0x01, 0x10);
    StoreBlockOf(host.State(), 10, 0, 0, 7.5f);
    ASSERT_TRUE(Show(8, 1, kSettingsPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(10)}, {239, {}}}));
    EXPECT_EQ(Selection(kCutoffList), 0);
    EXPECT_TRUE(Enabled(kSettingsPage, kCutoffValue));
    EXPECT_EQ(Shown(kSettingsPage, kCutoffValue), "7.500");
    EXPECT_EQ(Shown(kSettingsPage, kSensitivity), "45.000");
    EXPECT_EQ(ui::ComboBox(Page(kSettingsPage).Child(kCutoffList)).Items(), (std::vector<std::string>{"启动", "取消"}));
    ASSERT_TRUE(EndAndUnload());

    StoreBlockOf(host.State(), 0, 0x01, 0x02);
    ShowSettings();
    EXPECT_EQ(Selection(kCutoffList), 1);
    EXPECT_FALSE(Enabled(kSettingsPage, kCutoffValue));
    // Choosing the list opens or closes the value, keeping its text.
    ASSERT_TRUE(ui::test::Select(Page(kSettingsPage).Child(kCutoffList), 0));
    EXPECT_TRUE(Enabled(kSettingsPage, kCutoffValue));
    EXPECT_EQ(Shown(kSettingsPage, kCutoffValue), "7.500");
}

// Both ends belong to the range: the next test accepts 0 and 20, this one refuses -0.001 and
// 20.001. A lone sign or point gets the same warning, while an empty field has its own text and no
// caption.
TEST_F(KalventSettingsTest, ACutoffOutsideZeroToTwentyOrNoNumberIsRefusedAndNothingSent) {
    const struct {
        const char* typed;
        const char* text;
        const char* caption;
    } cases[] = {
        {"20.001", "输入数据不合理 ！", "警告"}, {"-0.001", "输入数据不合理 ！", "警告"},
        {"-", "输入数据不合理 ！", "警告"},      {".", "输入数据不合理 ！", "警告"},
        {"", "请输入数据 ！！！", ""},
    };
    // The cut-off is stored as on, so the value field is open for typing.
    StoreBlockOf(host.State(), 0, 0, 0x10);
    ShowSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.ClearRecords();
        ui::test::ClearScripts();
        Type(kCutoffValue, c.typed);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(ui::test::MessageBoxes().back().text, c.text);
        EXPECT_EQ(ui::test::MessageBoxes().back().caption, c.caption);
        // Nothing but the fill's... which reads nothing.
        EXPECT_TRUE(host.Commands().empty());
    }
}

// The write reads block 0 afresh and changes one bit: 0x82 becomes 0x92 for on, 0x92 becomes 0x82
// for off, and the first parameter 0x83 goes back unchanged. On then sends block 10 with the
// value; off leaves it out, so the 5 typed there is not sent. Block 255 closes both sequences. The
// progress total is the number of transactions, 4 or 3.
TEST_F(KalventSettingsTest, SwitchingTheCutoffOnWritesItsValueAndOffOnlyTheSwitch) {
    const struct {
        const char* what;
        int choice;
        const char* typed;
        std::vector<CommandBytes> sent;
        int progress;
    } cases[] = {
        {"on at 5", 0, "5", {{202, Block202(0)}, {201, Block201(0, 0x83, 0x92)}, {201, Cutoff201(5.0f)}, {201, Block201(255, 0, 0)}}, 4},
        {"on at 0", 0, "0", {{202, Block202(0)}, {201, Block201(0, 0x83, 0x92)}, {201, Cutoff201(0.0f)}, {201, Block201(255, 0, 0)}}, 4},
        {"on at 20", 0, "20", {{202, Block202(0)}, {201, Block201(0, 0x83, 0x92)}, {201, Cutoff201(20.0f)}, {201, Block201(255, 0, 0)}}, 4},
        {"off", 1, "5", {{202, Block202(0)}, {201, Block201(0, 0x83, 0x82)}, {201, Block201(255, 0, 0)}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the opposite of the choice, so the bit has to change: choice 1 (off) starts
        // at 0x82 | 0x10 = 0x92, choice 0 (on) at 0x82.
        StoreBlockOf(host.State(), 0, 0x83, 0x82 | (c.choice == 1 ? 0x10 : 0));
        ShowSettings();
        ASSERT_TRUE(ui::test::Select(Page(kSettingsPage).Child(kCutoffList), c.choice));
        Type(kCutoffValue, c.typed);
        host.ClearRecords();
        ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.progress}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventSettingsTest, ARefusedWriteEndsTheCutoffWithOneBoxAndNoClosingBlock) {
    StoreBlockOf(host.State(), 0, 0, 0);
    ShowSettings();
    ASSERT_TRUE(ui::test::Select(Page(kSettingsPage).Child(kCutoffList), 0));
    Type(kCutoffValue, "3");
    // The second 201 is block 10 with the value; block 0 has already been written by then. A count
    // of 2 therefore means that block 255 did not follow the refusal.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    ASSERT_TRUE(Press(kSettingsPage, kWriteCutoff));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Count(201), 2u);
}

// A typed 60 goes out as 0.06. The 239 before the write supplies the rest of the block, and the
// one after it reads the block back.
TEST_F(KalventSettingsTest, TheSensitivityGoesOutWithTheOutputBlockJustRead) {
    ShowSettings();
    Type(kSensitivity, "60");
    ASSERT_TRUE(Press(kSettingsPage, kWriteSensitivity));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{239, {}}, {238, Output238(0.06f)}, {239, {}}}));
    EXPECT_EQ(Shown(kSettingsPage, kSensitivity), "60.000");

    host.ClearRecords();
    // 60 was accepted above, so 60.5 lies just past the limit. It is refused before even the 239
    // is sent.
    Type(kSensitivity, "60.5");
    ui::test::ExpectMessageBox(ui::kIdOk, "灵敏度系数范围在 0 ~ 60 !");
    ASSERT_TRUE(Press(kSettingsPage, kWriteSensitivity));
    EXPECT_TRUE(host.Commands().empty());

    host.Model().refusals.refuse(238, tvx::sim::rc::kInvalidSelection);
    Type(kSensitivity, "30");
    ui::test::ExpectMessageBox(ui::kIdOk, "写入灵敏度系数失败!");
    ASSERT_TRUE(Press(kSettingsPage, kWriteSensitivity));
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
    // A refused 238 is not followed by the second 239. The field drops the typed 30 and shows
    // 60.000, which the instrument still holds.
    EXPECT_EQ(host.Commands(), (std::vector<int>{239, 238}));
    EXPECT_EQ(Shown(kSettingsPage, kSensitivity), "60.000");
}

TEST_F(KalventSettingsTest, TheBackupGoesOnlyOnConfirm) {
    ShowSettings();
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kSettingsPage, kBackup));
    ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [](ui::Dialog& box) { ui::test::PressKey(box, ui::Key::Escape); });
    ASSERT_TRUE(Press(kSettingsPage, kBackup));
    EXPECT_TRUE(host.Commands().empty());
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kSettingsPage, kBackup));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{240, DataGuard()}}));
    EXPECT_TRUE(host.ProgressSteps().empty());
    // Three presses but two entries: the box closed with Escape was handled by OnModal, and
    // `boxes` holds those answered through AnswerBox.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "确定要把当前数据备份到仪表吗？");
}

TEST_F(KalventSettingsTest, WriteProtectionDisablesTheWritesAndLeavesTheSaveUsable) {
    // Has to be set before the load: the show of page 8.1 sends only 202 and 239 and does not ask
    // for the protection itself.
    host.State().writeProtect = 1;
    // Bit 0x10 would open the value field on an unprotected instrument, so finding it closed below
    // is the protection's doing.
    StoreBlockOf(host.State(), 0, 0, 0x10);
    LoadAndStart();   // 1.1 reads the protection (15)
    host.ClearRecords();
    library->setBtnDown(8, 1);
    for (int id : {kCutoffList, kCutoffValue, kSensitivity, kWriteSensitivity, kBackup, kWriteCutoff})
        EXPECT_FALSE(Enabled(kSettingsPage, id)) << id;
    EXPECT_TRUE(Enabled(kSettingsPage, kSave));
}

// ---- The device data report ----

TEST_F(KalventSettingsTest, TheReportMatchesItsGoldenFileAndReadsSectionBySection) {
    GoldenInstrument();
    ShowSettings();
    const std::string golden = plugin_tests::GoldenText(GOLDEN_DIR, "kalvent_report.txt");
    const std::string report = SaveReport();
    EXPECT_EQ(plugin_tests::AtGoldenTime(report, golden), golden);
    // A value column: "%.03f" padded to 23 characters, then one blank.
    EXPECT_NE(report.find("123.250" + std::string(17, ' ') + "0.000"), std::string::npos);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{32}));
    std::vector<CommandBytes> expected = {{12, {}}, {15, {}}, {148, {0, 0}}, {148, {1, 1}}, {202, TypedRead(9, 0, 0)}};
    // The list comes to 5 + 4 + 4 + 20 = 33 transactions, so the progress total of 32 is not its
    // length. The order counts too: the four types of block 1, then those of block 2, then five
    // reads of block 4 for one type after another.
    for (std::uint8_t t = 0; t < 4; ++t) expected.push_back({202, TypedRead(1, 0, t)});
    for (std::uint8_t t = 0; t < 4; ++t) expected.push_back({202, TypedRead(2, 0, t)});
    for (std::uint8_t t = 0; t < 4; ++t)
        for (std::uint8_t p = 0; p < 5; ++p) expected.push_back({202, TypedRead(4, p, t)});
    EXPECT_EQ(Sent(), expected);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(KalventSettingsTest, WithoutAZeroTrimTheSectionIsOneLineAndBlockNineIsNotRead) {
    // Stored before the show, because the report does not read block 0 itself.
    StoreBlockOf(host.State(), 0, 0x01, 0);
    ShowSettings();
    const std::string report = SaveReport();
    EXPECT_NE(report.find("---------- 零点校准-----------------------------\r\n\r\n        零点校准：未校准\r\n        "
                          "---"),
              std::string::npos)
        << report;
    for (const CommandBytes& c : Reads202()) EXPECT_NE(c.second, TypedRead(9, 0, 0));
}

TEST_F(KalventSettingsTest, ARefusedBlockOneSkipsTheOtherReadsWritesEveryLineAndThenShowsOneBox) {
    GoldenInstrument();
    ShowSettings();
    // Set after the show, whose reads of blocks 0 and 10 would otherwise count towards the three.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 3);   // 9, then type 0's 1, then type 1's 1
    AnswerBox();
    const std::string report = SaveReport();
    EXPECT_EQ(boxes.size(), 1u);
    const std::vector<CommandBytes> reads = Reads202();
    ASSERT_EQ(reads.size(), 5u);   // block 9 and the four of block 1
    // The refusal at type 1 does not stop the round over the types: block 1 is still read for
    // types 2 and 3, and only blocks 2 and 4 are left out.
    EXPECT_EQ(reads.back().second, TypedRead(1, 0, 3));
    for (const char* line : {"        传感器类型：A-V:加速度积分速度\r\n", "        校准状态：已经过3点校准\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

TEST_F(KalventSettingsTest, ATypeAboveThreeHasEmptyUnitTypeAndAlarmValuesAndAMessageStaysAsTyped) {
    SetVibration(5, 0, {});
    host.State().message = "KV %D %S";   // the message is packed: upper case only
    AnswerBox();   // page 1.1 asks for the limits of type 5
    ShowSettings();
    AnswerBox();   // so does the report, which then says its reads failed
    const std::string report = SaveReport();
    EXPECT_EQ(boxes.size(), 2u);
    // Comparing at position 0 shows that the message's line opens the report, with the percent
    // signs kept as text and not taken as a format.
    EXPECT_EQ(report.rfind("        设备编号：KV %D %S", 0), 0u) << report.substr(0, 80);
    for (const char* line : {"        主变量量程单位：\r\n", "        测量类型：\r\n", "        报警上限：\r\n",
                             "        报警上上限：\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line;
}

TEST_F(KalventSettingsTest, ACancelledDialogOrAFileThatCannotBeMadeReadsAndWritesNothing) {
    ShowSettings();
    ui::test::ExpectFileDialog(std::nullopt);
    ASSERT_TRUE(Press(kSettingsPage, kSave));
    EXPECT_TRUE(host.Commands().empty());
    // The folder "missing" is never made, and opening a file does not create its parent folder, so
    // the creation must fail.
    const std::string path = (dir / "missing" / "report.txt").string();
    ui::test::ExpectFileDialog(path);
    ui::test::ExpectMessageBox(ui::kIdOk, "无法创建文件：");
    ASSERT_TRUE(Press(kSettingsPage, kSave));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "无法创建文件：" + path);
    // The file is opened before the instrument is asked, so a failure there costs no transaction.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace kalvent::testing
