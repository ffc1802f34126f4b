// Elvaro.so's page 9.1 against the simulated "elvaro" instrument: the show
// by version byte, the user unit, the temperature sensor's state, the output
// mode, write protection and the device data text file with the probe
// parameters (golden/); and page 4.4 keeping the connection bits.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/text_record.h"
#include "settings_form_fixture.h"

namespace elvaro_settings_test {
namespace {

namespace t = ui::test;
namespace sf = settings_form_testing;
using sf::Flags201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;

constexpr std::uint8_t kBusy = 32;
// Control ids of page 9.1. In list kSensorState selection 0 means connected, 1 not connected and
// -1 that the flags were not read.
constexpr int kSensorState = 19019, kWriteSensorState = 19003, kReference = 19010, kCalibrate = 19040;
constexpr int kUnit = 19008, kFactor = 19009, kWriteUnit = 19039, kMode = 19042, kWriteMode = 19053;
constexpr const char* kBadInput = "错误: 数据输入不合理!";
constexpr const char* kNotConnected = "错误: 当前温度传感器处于未连接状态, 必须先写入\"连接\"状态!";

// The fixture loads the plug-in against the simulated instrument. A test sets the instrument's
// state through S(), Flags() and Unit() first, then shows the page and compares the commands sent
// and the controls. Changing the state alone does not refresh a page already shown; ShowAgain()
// does that.
class ElvaroSettingsTest : public sf::SettingsFormTest {
protected:
    ElvaroSettingsTest() : SettingsFormTest("Elvaro.so", "elvaro") { host.State().message = "LT 0042"; }
    tvx::sim::InstrumentState& S() { return host.State(); }
    // The two flag bytes of block 0. In the second, 0x80 is the connected temperature sensor, 0x40
    // the second float and 0x20 the output mode, so 0xC0 is both connected with mode 0 and 0xE0
    // the same with mode 1.
    void Flags(std::uint8_t first, std::uint8_t second) { tvx::sim::level::SetCalFlags(S(), first, second); }
    // Sets the five character codes of the user unit and its factor. Codes 0 to 25 are A to Z, 26
    // a blank, 27 the slash, 28 the minus, 29 the caret and 30 to 39 the digits, so {12, 33, 27,
    // 7, 26} is "M3/H".
    void Unit(std::array<std::uint8_t, 5> codes, float factor) { sf::SetOutput(S(), codes, factor, 0.0f); }
    // The version byte holds one digit in each nibble: the default 0x36 is version 3.6, the first
    // for which the page reads the user unit with 239.
    void Show(std::uint8_t version = 0x36) { ShowSettings(version, 1); }
    // Shows another page and page 9.1 again.
    void ShowAgain() {
        library->setBtnDown(1, 1);
        // Cleared between the two pages, so that Sent() and Commands() hold the traffic of page
        // 9.1 alone and not that of page 1.1.
        host.ClearRecords();
        library->setBtnDown(9, 1);
    }
    static Bytes Unit238(const Bytes& codes, float factor) { return sf::Output238(codes, factor, 0); }
};

// ---- The show ----

TEST_F(ElvaroSettingsTest, FromVersionThreeSixTheShowReadsTheUserUnitAndBelowItKeepsTheOneHeld) {
    Flags(0, 0xC0);
    Unit({12, 33, 27, 7, 26}, 2500.0f);
    Show(0x36);
    ShowAgain();
    // Block 255 brings the version byte that decides about 239, so the order matters: the flags,
    // the version, then the unit.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(255)}, {239, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2})) << "two steps also with 239";
    EXPECT_EQ(Shown(kUnit), "M3/H");
    // The page shows the factor divided by 1000 with three decimals: 2500.0 becomes "2.500".
    EXPECT_EQ(Shown(kFactor), "2.500");
    EXPECT_EQ(Selection(kSensorState), 0);
    EXPECT_TRUE(Enabled(kReference));
    EXPECT_TRUE(Enabled(kCalibrate));
    for (int id : {19018, 19007, 19002}) EXPECT_FALSE(Visible(id)) << "no cut-off: " << id;

    // Version 3.5: no 239, the group disabled, the unit of the record kept.
    Unit({0, 1, 2, 26, 26}, 1000.0f);
    tvx::sim::pressure::SetFirmwareByte(S(), 0x35);
    Flags(0, 0x00);
    ShowAgain();
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(255)}}));
    // The instrument now holds {0, 1, 2, 26, 26}, which would show as "ABC"; the old text proves
    // that the unit comes from the record.
    EXPECT_EQ(Shown(kUnit), "M3/H");
    for (int id : {kUnit, kFactor, kWriteUnit, 19024, 19025, 19026, 19027}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Selection(kSensorState), 1) << "not connected";
    EXPECT_FALSE(Enabled(kReference));
    EXPECT_FALSE(Enabled(kCalibrate));

    // A failed read: the warning box, the page filled all the same.
    library->setBtnDown(1, 1);
    host.ClearRecords();
    host.Model().refusals.refuse(202, kBusy, 2);
    AnswerFailureBox();
    library->setBtnDown(9, 1);
    EXPECT_EQ(failureBoxes.size(), 1u);
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202}));
    EXPECT_EQ(Shown(kUnit), "M3/H");
}

// Cuts the answer to one block read at a time. Without block 0's flag bytes the show stops after
// the first 202 and neither list gets a selection; without block 255's version byte the flags are
// already taken, but 239 is not sent.
TEST_F(ElvaroSettingsTest, AShortFlagsOrVersionAnswerFailsTheShowWithOneBoxAndNothingAfterIt) {
    struct Case {
        const char* what;
        std::uint8_t block;
        std::size_t bytes;       // of its answer's data
        std::vector<int> sent;
        int sensorState;
    };
    const Case cases[] = {
        {"block 0 without its flag bytes", 0, 1, {202}, -1},
        {"block 255 without its version byte", 255, 1, {202, 202}, 0},
    };
    Flags(0, 0xC0);
    Unit({12, 33, 27, 7, 26}, 2500.0f);
    Show(0x36);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library->setBtnDown(1, 1);
        tvx::sim::CommandEntry& entry = host.Model().commands.at(202);
        // A copy of the handler, because the replacement below calls it and the entry needs it
        // back afterwards. Calling entry.handler from inside the replacement would recurse without
        // end.
        const tvx::sim::CommandHandler whole = entry.handler;
        entry.handler = [whole, c](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            tvx::sim::Reply reply = whole(s, r);
            // The third request byte is the block number; the size check keeps shorter requests
            // from being read past their end. The answer is only ever shortened: with c.bytes 1
            // just its first byte stays.
            if (r.data.size() > 2 && r.data[2] == c.block && reply.data.size() > c.bytes) reply.data.resize(c.bytes);
            return reply;
        };
        host.ClearRecords();
        // failureBoxes grows over the whole test, so each case counts from where the one before
        // left off.
        const std::size_t before = failureBoxes.size();
        AnswerFailureBox();
        library->setBtnDown(9, 1);
        entry.handler = whole;
        EXPECT_EQ(failureBoxes.size(), before + 1);
        EXPECT_EQ(host.Commands(), c.sent);
        EXPECT_EQ(Selection(kSensorState), c.sensorState);
        // The mode comes from the same flag bytes as the sensor state: both are unselected without
        // them, and with 0xC0 bit 0x20 is clear, which is selection 0.
        EXPECT_EQ(Selection(kMode), c.sensorState < 0 ? -1 : 0);
        EXPECT_EQ(Shown(kUnit), "M3/H") << "no 239 sent: the unit held stays";
    }
}

TEST_F(ElvaroSettingsTest, AStoredCodeOutsideTheTableShowsAsItsCharacterPlusSixtyFive) {
    // The first four codes are in the table and give "09^-"; 40 is the first one past it and shows
    // as character 40 + 65 = 105, the letter i.
    Unit({30, 39, 29, 28, 40}, 1000.0f);
    Show();
    EXPECT_EQ(Shown(kUnit), "09^-i");
}

TEST_F(ElvaroSettingsTest, UnderWriteProtectionOnlyTheSaveAndTheTwoWriteButtonsStayUsable) {
    S().writeProtect = 1;
    Flags(0, 0xC0);
    Show();
    for (int id : {kSensorState, kReference, kCalibrate, kUnit, kFactor, kWriteUnit, 19000, kMode})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {19001, kWriteSensorState, kWriteMode}) EXPECT_TRUE(Enabled(id)) << id;
    S().writeProtect = 0;
    // The page has to be shown again for the lifted protection to reach the controls.
    ShowAgain();
    for (int id : {kSensorState, kReference, kCalibrate, kUnit, kFactor, kWriteUnit, 19000, 19001, kMode})
        EXPECT_TRUE(Enabled(id)) << id;
}

// ---- The user unit ----

TEST_F(ElvaroSettingsTest, TheUserUnitGoesOutInTwelveBytesAndAnUntouchedFactorAsStored) {
    // Code 0 followed by four blanks is the unit "A", so the unit typed below is a real change.
    Unit({0, 26, 26, 26, 26}, 1234.5f);
    Show();
    Type(kUnit, "M3/H");
    Click(kWriteUnit);
    // The stored value has to be kept beside the text: reading "1.234" back would send 1234.0 and
    // lose the half at each write of the unit.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Unit238({12, 33, 27, 7, 26}, 1234.5f)}}))
        << "the factor shown as 1.234 goes back as 1234.5";
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    host.ClearRecords();
    // An edited factor is taken from its text times 1000, so "1.5" goes out as 1500.0.
    Type(kFactor, "1.5");
    Click(kWriteUnit);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Unit238({12, 33, 27, 7, 26}, 1500.0f)}}));
    ShowAgain();
    EXPECT_EQ(Shown(kUnit), "M3/H");
    EXPECT_EQ(Shown(kFactor), "1.500");
    EXPECT_TRUE(t::MessageBoxes().empty());
}

// Neither NaN nor infinity has a text the edit could show, so the field stays empty, and the write
// is then refused like any empty factor.
TEST_F(ElvaroSettingsTest, AStoredFactorThatIsNoNumberShowsNoneAndIsNeverSentBack) {
    for (const float stored : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(stored);
        Unit({12, 33, 27, 7, 26}, stored);
        Show();
        EXPECT_EQ(Shown(kUnit), "M3/H") << "the unit of the same answer is shown";
        EXPECT_EQ(Shown(kFactor), "");
        host.ClearRecords();
        ASSERT_NO_FATAL_FAILURE(PressRefused(kWriteUnit, kBadInput, "错误"));
        EXPECT_TRUE(host.Commands().empty());
        library->setBtnDown(1, 1);
    }
}

TEST_F(ElvaroSettingsTest, AUnitOrFactorTheInstrumentCannotTakeIsRefusedBeforeAnythingIsSent) {
    // A null factor leaves the field as the show filled it, so those cases must come first: a
    // typed factor stays for the cases after it. Lower case and the point have no code, "ABCDEF"
    // exceeds five characters, and 1e40 is beyond the largest float, about 3.4e38.
    const struct {
        const char *unit, *factor;
    } cases[] = {{"m3/h", nullptr}, {"ABCDEF", nullptr}, {"", nullptr}, {"M3.H", nullptr},
                 {"M3/H", "abc"},   {"M3/H", ""},        {"M3/H", "1e40"}};
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " / " + (c.factor ? c.factor : "-"));
        Type(kUnit, c.unit);
        if (c.factor) Type(kFactor, c.factor);
        host.ClearRecords();
        ASSERT_NO_FATAL_FAILURE(PressRefused(kWriteUnit, kBadInput, "错误"));
        EXPECT_TRUE(host.Commands().empty());
    }
}

// A failed 239 differs from a version below 3.6, where 239 is not sent and the unit held stays:
// here both fields are emptied, so that old values cannot pass for the instrument's.
TEST_F(ElvaroSettingsTest, AFailedUserUnitReadShowsNoUnitAndSendsNoFactorFromAnEarlierRead) {
    Unit({12, 33, 27, 7, 26}, 2500.0f);
    Show();
    ASSERT_EQ(Shown(kFactor), "2.500");
    library->setBtnDown(1, 1);
    host.Model().refusals.refuse(239, kBusy, 1);
    AnswerFailureBox();
    host.ClearRecords();
    library->setBtnDown(9, 1);
    EXPECT_EQ(failureBoxes.size(), 1u);
    EXPECT_EQ(Shown(kUnit), "");
    EXPECT_EQ(Shown(kFactor), "") << "the factor of the earlier read is not shown";
    // With a valid unit typed, the missing factor is the one remaining reason for the refusal.
    Type(kUnit, "M3/H");
    host.ClearRecords();
    ASSERT_NO_FATAL_FAILURE(PressRefused(kWriteUnit, kBadInput, "错误"));
    EXPECT_TRUE(host.Commands().empty()) << "no factor of an earlier read goes back";
}

// ---- Sensor state and output mode ----

TEST_F(ElvaroSettingsTest, TheSensorStateChangesOnlyItsBitAndTellsTheOutcome) {
    Flags(0x24, 0xE0);
    Show();
    Choose(kSensorState, 1);
    // The two correction controls follow the list at once, before anything is written.
    EXPECT_FALSE(Enabled(kReference));
    EXPECT_FALSE(Enabled(kCalibrate));
    t::ExpectMessageBox(ui::kIdOk, "提示: 温度传感器设置成功!");
    Click(kWriteSensorState);
    // The write reads block 0 afresh and changes bit 0x80 in what came back, 0xE0 to 0x60, leaving
    // 0x24 and the mode bit alone. Command 201 for block 255 follows the one for block 0.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Flags201(0, 0x24, 0x60)}, {201, Flags201(255)}}));
    EXPECT_TRUE(host.ProgressSteps().empty());
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, "提示");

    Choose(kSensorState, 0);
    host.ClearRecords();
    host.Model().refusals.refuse(201, kBusy, 2);
    t::ExpectMessageBox(ui::kIdOk, "错误: 温度传感器设置失败!");
    Click(kWriteSensorState);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Flags201(0, 0x24, 0xE0)}, {201, Flags201(255)}}));
    // The list of boxes is not cleared between the two writes, so the failure is the second entry.
    ASSERT_EQ(t::MessageBoxes().size(), 2u);
    EXPECT_EQ(t::MessageBoxes()[1].caption, "错误");
}

TEST_F(ElvaroSettingsTest, TheOutputModeSetsItsBitKeepingTheConnectionBitsAndShowsTheAnswer) {
    Flags(0x08, 0xC0);
    Show();
    EXPECT_EQ(Selection(kMode), 0);
    Choose(kMode, 1);
    Click(kWriteMode);
    // Bit 0x20 is added to the flags just read, 0xC0 to 0xE0. Unlike the sensor state, a
    // successful mode write shows no box but reads block 0 again, and the list takes its selection
    // from that answer.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Flags201(0, 0x08, 0xE0)},
                                                  {201, Flags201(255)},
                                                  {202, Block202(0)}}));
    EXPECT_EQ(Selection(kMode), 1);
    EXPECT_TRUE(t::MessageBoxes().empty());

    host.ClearRecords();
    Choose(kMode, 0);
    host.Model().refusals.refuse(201, kBusy);
    t::ExpectMessageBox(ui::kIdOk, "错误: \"输出模式\"写入失败!");
    Click(kWriteMode);
    // Once 201 for block 0 is refused, neither 201 for block 255 nor the closing read is sent.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201})) << "nothing after the failure";
}

TEST_F(ElvaroSettingsTest, AFailedBlockZeroReadSelectsNoSensorStateOrModeAndWritesNeither) {
    // The instrument's sensor and second float are connected (0xC0); the
    // show's block 0 read fails, on the page's first show and after a good one.
    Flags(0x40, 0xC0);
    // Set directly, because this test starts the plug-in itself and not through Show(), which
    // takes the version.
    tvx::sim::pressure::SetFirmwareByte(S(), 0x36);
    LoadAndStart();
    ASSERT_TRUE(library.Loaded());
    // The second round has good flags from an earlier show in the record; they must not be used
    // once a later read has failed.
    for (const bool earlierGoodShow : {false, true}) {
        SCOPED_TRACE(earlierGoodShow ? "after a good show" : "the first show");
        if (earlierGoodShow) {
            library->setBtnDown(9, 1);
            ASSERT_EQ(Selection(kSensorState), 0);
            library->setBtnDown(1, 1);
        }
        host.Model().refusals.refuse(202, kBusy, 1);
        AnswerFailureBox();
        library->setBtnDown(9, 1);
        const std::size_t boxes = failureBoxes.size();
        ASSERT_GE(boxes, 1u);
        EXPECT_EQ(Selection(kSensorState), -1);
        EXPECT_EQ(Selection(kMode), -1);
        host.ClearRecords();
        AnswerFailureBox();
        Click(kWriteSensorState);
        EXPECT_EQ(failureBoxes.size(), boxes + 1) << "the read-failure box";
        EXPECT_TRUE(host.Commands().empty()) << "block 0's flags stay as the instrument holds them";
        // The correction stays usable and says the read failed.
        ASSERT_TRUE(Enabled(kCalibrate));
        // A valid number, so that the failed read and not the input stops the correction.
        Type(kReference, "25");
        AnswerFailureBox();
        Click(kCalibrate);
        EXPECT_EQ(failureBoxes.size(), boxes + 2);
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_NO_FATAL_FAILURE(PressRefused(kWriteMode, "错误: 请选择\"输出模式\"!", "错误"));
        EXPECT_TRUE(host.Commands().empty());
        library->setBtnDown(1, 1);
    }
}

TEST_F(ElvaroSettingsTest, TheCorrectionNeedsTheSensorConnectedInTheInstrumentAndANumber) {
    Flags(0, 0x40);
    Show();
    Choose(kSensorState, 0);   // shown, not written
    EXPECT_TRUE(Enabled(kCalibrate));
    Type(kReference, "25");
    // The check at the press goes by the flag the instrument holds (0x40 has bit 0x80 clear), not
    // by the list, which already says connected.
    ASSERT_NO_FATAL_FAILURE(PressRefused(kCalibrate, kNotConnected, "错误"));
    EXPECT_TRUE(host.Commands().empty());

    Flags(0, 0xC0);
    ShowAgain();
    // A lone minus sign is the start of a number but not one, and is refused like the empty text.
    for (const char* typed : {"", "abc", "-"}) {
        SCOPED_TRACE(typed);
        Type(kReference, typed);
        host.ClearRecords();
        ASSERT_NO_FATAL_FAILURE(PressRefused(kCalibrate, kBadInput, "错误"));
        EXPECT_TRUE(host.Commands().empty());
    }
}

// ---- 4.4 ----

TEST_F(ElvaroSettingsTest, CancellingTheFixedPointKeepsTheConnectionAndModeBits) {
    Flags(0x38, 0xE0);
    LoadAndStart();
    ASSERT_TRUE(library.Loaded());
    library->setBtnDown(4, 4);
    // Here 19019 is the dialog id of page 4.4; on page 9.1 the same number is the sensor state
    // list.
    ui::Window page = t::FindDialog(19019);
    ASSERT_TRUE(page);
    host.ClearRecords();
    ASSERT_TRUE(t::Click(page.Child(19099)));
    ASSERT_TRUE(t::Click(page.Child(19001)));
    // Only bit 0x20 of the first flag byte is cleared, 0x38 to 0x18. The second byte must go back
    // as read, since it holds the connection and mode bits that page 9.1 sets.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Flags201(0, 0x18, 0xE0)},
                                                  {201, Flags201(255)},
                                                  {202, Block202(0)}}));
}

// ---- The text file ----

TEST_F(ElvaroSettingsTest, AnUncalibratedInstrumentGivesTheGoldenFileWithTheProbeParameters) {
    Flags(0, 0xC0);
    Show();
    const std::string record = SaveRecord();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    std::vector<CommandBytes> probe;
    for (const CommandBytes& c : Sent())
        if (c.first == 144) probe.push_back(c);
    // The probe parameters are asked for by the index in the request byte, in this order; index 3
    // is left out.
    EXPECT_EQ(probe, (std::vector<CommandBytes>{{144, {0}}, {144, {1}}, {144, {2}}, {144, {4}}}));
    EXPECT_EQ(Reads(17), 0u) << "no torque-tube blocks";
    const std::string golden = Golden("elvaro_record_uncalibrated.txt");
    // The save time differs from run to run, so the record is matched to the golden file's time
    // before the comparison.
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
}

TEST_F(ElvaroSettingsTest, AFailedProbeReadLeavesTheHeadingAloneAndEndsTheFile) {
    Flags(0, 0xC0);
    Show();
    host.Model().refusals.refuse(144, kBusy, 3);
    t::ExpectMessageBox(ui::kIdOk, "数据保存失败!");
    std::vector<std::string> lines = plugin_tests::RecordLines(SaveRecord());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Calling back() on an empty vector is undefined, so the test has to stop here if the file had
    // no text.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("设计参数"), std::string::npos) << lines.back();
    EXPECT_EQ(t::MessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace elvaro_settings_test
