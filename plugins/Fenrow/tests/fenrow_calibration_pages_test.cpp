// Fenrow.so's pages of menus 7 and 9 against the simulated Fenrow
// instrument: the guided user calibration (its runs, prompts, spread,
// failures and read-back), the instructions page, and the excitation, AD
// range and EEPROM backup page.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fenrow/fenrow_commands.h"
#include "fenrow_page_fixture.h"
#include "ostrel_fixture.h"
#include "tvx/ini/ini.h"
#include "plugin_tests/loaded_plugin.h"
#include "ui/app.h"

namespace fenrow::testing {
namespace fenrow_calibration_pages_test {
namespace {

namespace sf = tvx::sim::fenrow;
namespace t = ui::test;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;

// Expected payload of command 133: the step code, the unit code, then the pressure as float bytes.
// Step133(2, 1000.0f) is thus positive point 2 at 1000 kPa; the start (code 0) and the store (code
// 6) carry 0.0.
Bytes Step133(std::uint8_t code, float value) { return Cat({code, kKpa}, FloatBytes(value)); }
// Expected payload of command 220 when it reads one user point. The instrument's index differs
// from the run's order: positive points 1 to 3 lie at 2, 3 and 4, negative points 1 and 2 at 1 and
// 0.
Bytes Point220(std::uint8_t index) { return {2, index, 0}; }

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class FenrowCalibrationTest : public FenrowPageFixture {
protected:
};

// ---- 7.1 ----

constexpr int kUserPage = 19045;
// Control ids hold for one page only: 19018, 19001, 19000 and 19002 come back on page 9.1 as other
// controls, so a lookup needs the page id too.
constexpr int kType = 19018, kStep = 19001, kReadBack = 19000, kSpread = 19002, kInfo = 19055, kPrompt = 19132;
constexpr int kUpper = 19009, kLower = 19010;
// Entry i here and in kStandard belongs to the same point: 0 to 2 are positive points 1 to 3, 3
// and 4 are negative points 1 and 2.
constexpr int kAcquired[5] = {19011, 19012, 19013, 19014, 19015};
constexpr int kStandard[5] = {19016, 19017, 19050, 19051, 19052};
constexpr const char* kStartPrompt = "点击“开始校准”按钮，进行用户校准操作！";
constexpr const char* kStorePrompt = "请点击“保存校准数据”按钮，把数据保存到EEPROM，完成用户校准！";
// The spaces around this and the next two texts belong to the expected wording; the comparison
// with SystemBoxes() further down is exact, so trimming kStored would break it.
constexpr const char* kCalFailed = "   校准命令发送失败！  ";
constexpr const char* kReadFailed = "   读取命令发送失败！  ";
constexpr const char* kStored = "  用户校准成功！   ";

// Builds the whole prompt for one point. The pressure must be given as the page formats it, with
// three decimals, such as "1000.000", because the tests compare the full text.
std::string Prompt(const char* pressure) {
    return std::string("请输入压力") + pressure +
           " kPa，如果输入其他压力，请在“输入标定压力值”处输入实际压力。等待压力稳定后，点击“发送校准数据”按钮！";
}

// The last argument of Show keeps the commands and progress steps of the page's opening in the
// host's record; tests that leave it out find the record empty once the page is up.
TEST_F(FenrowCalibrationTest, TheUserPageReadsAndResets) {
    ASSERT_TRUE(Show(7, 1, kUserPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 14}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    // No type is selected on opening, and therefore the five standard pressures stay empty and
    // locked until a type is chosen.
    EXPECT_EQ(Selected(kUserPage, kType), -1);
    EXPECT_EQ(ui::ComboBox(Page(kUserPage).Child(kType)).Items(), (std::vector<std::string>{"校准正压", "校准正负压"}));
    for (int unit : {19007, 19008, 19056}) EXPECT_EQ(Shown(kUserPage, unit), "kPa") << unit;
    EXPECT_EQ(Shown(kUserPage, kUpper), "2000.000");
    EXPECT_EQ(Shown(kUserPage, kLower), "-150.000");
    EXPECT_TRUE(Enabled(kUserPage, kUpper));
    EXPECT_EQ(Shown(kUserPage, kPrompt), kStartPrompt);
    EXPECT_EQ(Shown(kUserPage, kStep), "开始校准");
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Enabled(kUserPage, kStandard[i])) << i;
        EXPECT_EQ(Shown(kUserPage, kStandard[i]), "") << i;
    }
}

// The read-back stays open because it changes nothing in the instrument. The flag is set before
// Show so that the page opens on an instrument already protected.
TEST_F(FenrowCalibrationTest, AProtectedInstrumentLocksTheTypeAndTheStepButNotTheReadBack) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(7, 1, kUserPage));
    for (int control : {kType, kStep, kSpread}) EXPECT_FALSE(Enabled(kUserPage, control)) << control;
    EXPECT_TRUE(Enabled(kUserPage, kReadBack));
}

// The spread is zero, half and full upper limit, with the negative points mirroring the upper
// limit. With 2000 the positive type gives 0, 1000 and 2000; with 100 typed, the second type gives
// 0, 50, 100, -50 and -100. The lower limit of -150 plays no part.
TEST_F(FenrowCalibrationTest, ATypeSpreadsTheStandardPressuresFromTheSensorRange) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, kType, 0));
    const std::vector<std::string> positive = {"0.000", "1000.000", "2000.000", "", ""};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(kUserPage, kStandard[i]), positive[static_cast<std::size_t>(i)]) << i;
    Type(kUserPage, kUpper, "100");
    ASSERT_TRUE(Choose(kUserPage, kType, 1));
    const std::vector<std::string> both = {"0.000", "50.000", "100.000", "-50.000", "-100.000"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(kUserPage, kStandard[i]), both[static_cast<std::size_t>(i)]) << i;
    // The typed "100" has been rewritten with three decimals, so choosing a type also reformats
    // the limit field.
    EXPECT_EQ(Shown(kUserPage, kUpper), "100.000");
    // Spreading is local arithmetic: neither choosing a type nor typing a limit talks to the
    // instrument.
    EXPECT_TRUE(host.Commands().empty());
}

// Five presses make the run: the start, three points and the store. The step button's caption and
// the prompt show which step the next press will carry out.
TEST_F(FenrowCalibrationTest, APositiveRunSendsFiveStepsAndStoresThreePoints) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, kType, 0));
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_EQ(Shown(kUserPage, kPrompt), Prompt("-150.000")) << "positive point 1 names the sensor lower limit";
    EXPECT_EQ(Shown(kUserPage, kStep), "发送校准数据");
    EXPECT_TRUE(Enabled(kUserPage, kStandard[0]));
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_EQ(Shown(kUserPage, kPrompt), Prompt("1000.000"));
    // A point's field is open while its pressure is due and is locked again once the point has
    // been sent and read back.
    EXPECT_FALSE(Enabled(kUserPage, kStandard[0]));
    EXPECT_TRUE(Enabled(kUserPage, kStandard[1]));
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_EQ(Shown(kUserPage, kPrompt), Prompt("2000.000"));
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_EQ(Shown(kUserPage, kPrompt), kStorePrompt);
    EXPECT_EQ(Shown(kUserPage, kStep), "保存校准数据");
    // The answer is queued before the press because the box opens while the press is being
    // handled.
    t::ExpectMessageBox(ui::kIdOk, kStored);
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_TRUE(t::ScriptsDone());
    // The start sends 133 with code 0 and then 138; each point sends 133 with its code and the
    // value of its standard field, then 220 to fetch what was acquired; the store is 133 with code
    // 6. That makes 2 + 3 * 2 + 1 = 9 commands. Codes 4 and 5 belong to the negative points and
    // are skipped here.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{133, Step133(0, 0.0f)},
                                                 {138, {}},
                                                 {133, Step133(1, 0.0f)},
                                                 {220, Point220(2)},
                                                 {133, Step133(2, 1000.0f)},
                                                 {220, Point220(3)},
                                                 {133, Step133(3, 2000.0f)},
                                                 {220, Point220(4)},
                                                 {133, Step133(6, 0.0f)}}));
    EXPECT_EQ(SystemBoxes().back(), (std::pair<std::string, std::string>{kStored, "提示"}));
    // The wording after a run differs from the read-back's, which says "用户校准" where this text says
    // "校准"; the two are separate texts.
    EXPECT_EQ(Shown(kUserPage, kInfo), "已经过3点正压校准");
    EXPECT_EQ(Shown(kUserPage, kPrompt), kStartPrompt);
    EXPECT_EQ(Shown(kUserPage, kStep), "开始校准");
    // The fields keep their values after the store, while the step, the prompt and the caption go
    // back to the start.
    EXPECT_EQ(Shown(kUserPage, kStandard[1]), "1000.000");
    EXPECT_NE(Shown(kUserPage, kAcquired[1]), "") << "what the instrument acquired";
    EXPECT_EQ(Memory().calState & sf::kUserPositive, sf::kUserPositive);

    // "开始校准" starts a new run.
    host.ClearRecords();
    // The type chosen for the first run still counts, so a new run needs no second choice.
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{133, Step133(0, 0.0f)}, {138, {}}}));
}

// Same course as the positive run with two more points, hence six presses up to the store prompt
// and a seventh to store.
TEST_F(FenrowCalibrationTest, APositiveAndNegativeRunSendsCodesZeroToSix) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, kType, 1));
    std::vector<std::string> prompts;
    for (int press = 0; press < 6; ++press) {
        ASSERT_TRUE(Press(kUserPage, kStep));
        // Taken after each press, so entry i is the prompt for the step that press i + 1 will
        // send; the sixth entry is already the store prompt.
        prompts.push_back(Shown(kUserPage, kPrompt));
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{Prompt("-150.000"), Prompt("1000.000"), Prompt("2000.000"),
                                                 Prompt("-1000.000"), Prompt("-2000.000"), kStorePrompt}));
    EXPECT_TRUE(Enabled(kUserPage, kStandard[4])) << "open until the store";
    t::ExpectMessageBox(ui::kIdOk, kStored);
    ASSERT_TRUE(Press(kUserPage, kStep));
    std::vector<int> codes, indexes;
    for (const CommandBytes& c : Sent()) {
        // The first payload byte of 133 is the step code; the second byte of 220 is the point
        // index.
        if (c.first == 133) codes.push_back(c.second[0]);
        if (c.first == 220) indexes.push_back(c.second[1]);
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The negative points are read back at 1 and then 0, so the index falls while the step codes
    // rise from 4 to 5.
    EXPECT_EQ(indexes, (std::vector<int>{2, 3, 4, 1, 0}));
    // Entries 0 and 1 are the start and its 138, and each point takes two entries, so the fifth
    // point's 133 is at 2 + 4 * 2 = 10.
    EXPECT_EQ(Sent()[10].second, Step133(5, -2000.0f));
    EXPECT_EQ(Shown(kUserPage, kInfo), "已经过3点正压校准，2点负压校准");
    EXPECT_FALSE(Enabled(kUserPage, kStandard[4]));
    EXPECT_EQ(Memory().calState & (sf::kUserPositive | sf::kUserNegative), sf::kUserPositive | sf::kUserNegative);
}

TEST_F(FenrowCalibrationTest, AFailedReadShowsNoUnitOrLimitsAndSendsNoStepUntilARead) {
    // Before, the start went out as 133 with the PV unit page 1.1 had read,
    // and the fields showed what the record held.
    struct Case {
        int refused;
        const char* unit;   // 15 brings the PV unit, 14 the limits
    };
    // A refused 15 leaves units and limits blank; a refused 14 leaves the unit shown and blanks
    // the limits. Both must hold back the start.
    for (const Case& c : {Case{15, ""}, Case{14, "kPa"}}) {
        const int refused = c.refused;
        SCOPED_TRACE(refused);
        LoadAndStart();
        // Set after the plug-in has started and before the button goes down, so that the refusal
        // meets this page's own reading.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(refused), tvx::sim::rc::kBusy);
        boxes.clear();
        AnswerBox();
        library->setBtnDown(7, 1);
        ASSERT_TRUE(Page(kUserPage).IsVisible());
        for (int unit : {19007, 19008, 19056}) EXPECT_EQ(Shown(kUserPage, unit), c.unit) << unit;
        EXPECT_EQ(Shown(kUserPage, kUpper), "");
        EXPECT_EQ(Shown(kUserPage, kLower), "");
        ASSERT_TRUE(Choose(kUserPage, kType, 0));
        host.ClearRecords();
        // The box answered here comes from the step itself: it reports the read failure without
        // sending a command, not even a new read.
        AnswerBox();
        ASSERT_TRUE(Press(kUserPage, kStep));
        EXPECT_TRUE(host.Commands().empty()) << "no 133 without a unit read";
        EXPECT_EQ(Shown(kUserPage, kStep), "开始校准");
        // A read that brings them lets the start go.
        library->setBtnDown(7, 1);
        EXPECT_EQ(Shown(kUserPage, kUpper), "2000.000");
        ASSERT_TRUE(Choose(kUserPage, kType, 0));
        host.ClearRecords();
        ASSERT_TRUE(Press(kUserPage, kStep));
        EXPECT_EQ(host.Commands(), (std::vector<int>{133, 138}));
        ASSERT_EQ(boxes.size(), 2u) << "the show's and the step's read-failure boxes";
        EXPECT_NE(boxes[1].text.find(ostrel::testing::kReadFailure), std::string::npos) << boxes[1].text;
        ASSERT_TRUE(EndAndUnload());
    }
}

// Without a type the step button cannot know which points to run, so it stops at the warning and
// the run does not begin.
TEST_F(FenrowCalibrationTest, WithoutATypeTheStepButtonOnlyWarns) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    t::ExpectMessageBox(ui::kIdOk, "请先选择用户校准类型!");
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(t::MessageBoxes().back().caption, "警告");
    EXPECT_EQ(t::MessageBoxes().back().flags & ui::kMbIconWarning, static_cast<unsigned>(ui::kMbIconWarning));
    EXPECT_TRUE(host.Commands().empty());
}

// The 138 goes out even when the 133 before it was refused, and each refused command brings its
// own box. The run does not advance, so the next press sends code 0 again.
TEST_F(FenrowCalibrationTest, AFailedStartStillSendsOneThirtyEightAndKeepsStepZero) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> refused;
        std::size_t boxes;
    };
    for (const Case& c : {Case{"133 lost", {133}, 1}, Case{"133 and 138 lost", {133, 138}, 2}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        ASSERT_TRUE(Choose(kUserPage, kType, 0));
        for (std::uint8_t command : c.refused) host.Model().refusals.refuse(command, tvx::sim::rc::kBusy);
        for (std::size_t i = 0; i < c.boxes; ++i) t::ExpectMessageBox(ui::kIdOk, kCalFailed);
        ASSERT_TRUE(Press(kUserPage, kStep));
        EXPECT_TRUE(t::ScriptsDone());
        EXPECT_EQ(host.Commands(), (std::vector<int>{133, 138}));
        host.ClearRecords();
        ASSERT_TRUE(Press(kUserPage, kStep));
        EXPECT_EQ(Sent()[0], (CommandBytes{133, Step133(0, 0.0f)})) << "the start again";
        // Unloading keeps the step this case left behind from reaching the next one, and clearing
        // the scripts does the same for queued box answers.
        ASSERT_TRUE(EndAndUnload());
        t::ClearScripts();
    }
}

// A point counts as done once both its 133 and its 220 have succeeded. Here the 133 was accepted
// and the 220 refused, so the next press repeats the pair with code 1 and index 2.
TEST_F(FenrowCalibrationTest, ARefusedReadBackKeepsThePointForTheNextPress) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, kType, 0));
    ASSERT_TRUE(Press(kUserPage, kStep));
    host.ClearRecords();
    host.Model().refusals.refuse(220, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, kReadFailed);
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(Shown(kUserPage, kPrompt), Prompt("-150.000"));
    host.ClearRecords();
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{133, Step133(1, 0.0f)}, {220, Point220(2)}}));
}

// The field is checked before anything is sent, so a bad entry leaves the instrument's run
// untouched.
TEST_F(FenrowCalibrationTest, AnEmptyOrNonNumericStandardPressureIsRefused) {
    for (const char* typed : {"", "abc"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        ASSERT_TRUE(Choose(kUserPage, kType, 0));
        ASSERT_TRUE(Press(kUserPage, kStep));
        host.ClearRecords();
        Type(kUserPage, kStandard[0], typed);
        t::ExpectMessageBox(ui::kIdOk, "数据不合理 !");
        ASSERT_TRUE(Press(kUserPage, kStep));
        EXPECT_TRUE(t::ScriptsDone());
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
        t::ClearScripts();
    }
}

// Four presses (the start and three points) bring the run to the store. A refused store leaves the
// run there, and the next press sends code 6 again without repeating a point.
TEST_F(FenrowCalibrationTest, ARefusedStoreKeepsTheStoreStep) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, kType, 0));
    for (int press = 0; press < 4; ++press) ASSERT_TRUE(Press(kUserPage, kStep));
    host.ClearRecords();
    host.Model().refusals.refuse(133, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, "  命令发送失败！   ");
    ASSERT_TRUE(Press(kUserPage, kStep));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(Shown(kUserPage, kStep), "保存校准数据");
    t::ExpectMessageBox(ui::kIdOk, kStored);
    ASSERT_TRUE(Press(kUserPage, kStep));
    // The record also holds refused commands, which is why the same store appears twice.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{133, Step133(6, 0.0f)}, {133, Step133(6, 0.0f)}}));
}

TEST_F(FenrowCalibrationTest, TheReadBackShowsTheStateAndTheFivePoints) {
    struct Case {
        // Bit 0x10 marks a positive and 0x80 a negative calibration; 0x90 has both and selects
        // type 1, 0x10 alone selects type 0, and neither leaves the type unselected.
        std::uint8_t state;
        std::uint8_t positives;
        const char* info;
        int type;
    };
    const Case cases[] = {
        {0x90, 3, "已经过3点正压，2点负压用户校准", 1},
        {0x10, 3, "已经过3点正压用户校准", 0},
        {0x00, 0, "未经过用户校准", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        sf::Memory m = Memory();
        m.calState = c.state;
        m.userPositiveCount = c.positives;
        // Each point holds the acquired value first and the standard second. The values differ by
        // index, so a swapped index would show: index 2 gives 21.5 and 20, index 0 gives 1.5 and
        // 0.
        for (std::size_t i = 0; i < m.userPoints.size(); ++i) m.userPoints[i] = {10.0f * i + 1.5f, 10.0f * i};
        SetMemory(m);
        ASSERT_TRUE(Show(7, 1, kUserPage));
        ASSERT_TRUE(Press(kUserPage, kReadBack));
        // All five points are read whatever the state says, positive ones first, so the sequence
        // is the same for the three cases.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{220, {11, 0, 0}},
                                                     {220, {0, 0, 0}},
                                                     {220, Point220(2)},
                                                     {220, Point220(3)},
                                                     {220, Point220(4)},
                                                     {220, Point220(1)},
                                                     {220, Point220(0)}}));
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_EQ(Shown(kUserPage, kInfo), c.info);
        EXPECT_EQ(Selected(kUserPage, kType), c.type);
        // Index 2 is positive point 1, index 0 negative point 2.
        EXPECT_EQ(Shown(kUserPage, kAcquired[0]), "21.500");
        EXPECT_EQ(Shown(kUserPage, kStandard[0]), "20.000");
        EXPECT_EQ(Shown(kUserPage, kAcquired[4]), "1.500");
        EXPECT_EQ(Shown(kUserPage, kStandard[3]), "10.000");
        ASSERT_TRUE(EndAndUnload());
    }
}

// The two failures are treated differently: a refused state is passed over without a box and the
// points are still read, whereas a refused point stops the reading and warns.
TEST_F(FenrowCalibrationTest, AFailedStateLeavesTheInfoAndAFailedPointEndsTheReadBack) {
    ASSERT_TRUE(Show(7, 1, kUserPage));
    // The last argument picks which 220 from now on is refused. The points start at the third, so
    // 4 below is the second point, and the reading ends after four commands instead of seven.
    host.Model().refusals.refuse(220, tvx::sim::rc::kBusy, 2);   // the state
    ASSERT_TRUE(Press(kUserPage, kReadBack));
    EXPECT_EQ(host.Commands().size(), 7u) << "the read goes on";
    EXPECT_EQ(Shown(kUserPage, kInfo), "");
    EXPECT_TRUE(t::MessageBoxes().empty());

    host.ClearRecords();
    host.Model().refusals.refuse(220, tvx::sim::rc::kBusy, 4);   // the second point
    t::ExpectMessageBox(ui::kIdOk, "    读取用户校准数据失败！  ");
    ASSERT_TRUE(Press(kUserPage, kReadBack));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(host.Commands().size(), 4u);
    EXPECT_EQ(t::MessageBoxes().back().caption, "警告");
}

// ---- 7.2 ----

TEST_F(FenrowCalibrationTest, TheInstructionsAreTheEightTextsOfTheLanguageFile) {
    ASSERT_TRUE(Show(7, 2, 19047, true));
    EXPECT_TRUE(host.Commands().empty());
    const std::string file = plugin_tests::BuildProgramFolder() + "Language/CHINESE/Fenrow_CH.INI";
    std::string expected;
    for (int k = 1; k <= 8; ++k)
        expected += tvx::ini::ReadString(file, "USEREXPLAIN", "TEXT" + std::to_string(k), "", 4096) + "\r\n\r\n";
    // The eight separators alone come to 8 * 4 = 32 characters, so a size above 40 shows that real
    // text was read and the comparison below is not between blank lines.
    EXPECT_GT(expected.size(), 40u);
    EXPECT_EQ(Shown(19047, 19007), expected);
}

// ---- 9.1 ----

constexpr int kConfigPage = 19053;
constexpr int kModeList = 19018, kCurrentList = 19019, kAdList = 19032, kWrite = 19001, kRead = 19000, kBackup = 19002;

// Opening the page and pressing the read button run the same three commands in the same order.
TEST_F(FenrowCalibrationTest, TheExcitationPageReadsThreeAndShowsTheCodes) {
    ASSERT_TRUE(Show(9, 1, kConfigPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 138, 142}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Selected(kConfigPage, kModeList), 0);
    // The current list works through a code table, so the entry number (4) is not the code (128).
    EXPECT_EQ(Selected(kConfigPage, kCurrentList), 4) << "code 128: 0.5 mA";
    EXPECT_EQ(Selected(kConfigPage, kAdList), 3);
    EXPECT_EQ(Shown(kConfigPage, 19020), "扩散硅");
    EXPECT_EQ(ui::ComboBox(Page(kConfigPage).Child(kCurrentList)).GetCount(), 10);
    host.ClearRecords();
    ASSERT_TRUE(Press(kConfigPage, kRead));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 138, 142}));
}

// Code 100 matches no entry of the current list, and without a selected current the write sends
// nothing.
TEST_F(FenrowCalibrationTest, AnUnknownCurrentCodeSelectsNothingAndAWriteWithoutAChoiceSendsNothing) {
    sf::Memory m = Memory();
    m.excitationCurrentCode = 100;
    SetMemory(m);
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    EXPECT_EQ(Selected(kConfigPage, kCurrentList), -1);
    ASSERT_TRUE(Press(kConfigPage, kWrite));
    EXPECT_TRUE(host.Commands().empty());

    ASSERT_TRUE(Choose(kConfigPage, kCurrentList, 4));   // 0.5 mA
    ASSERT_TRUE(Choose(kConfigPage, kAdList, 5));        // ±75 mV
    ASSERT_TRUE(Press(kConfigPage, kWrite));
    // The current goes first, then the AD range, both behind the guard bytes. List entry 4 is
    // translated to code 128, while the AD range's entry 5 is sent as it is.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{141, Cat(sf::GuardBytes(), {0x55, 128})},
                                                 {137, Cat(sf::GuardBytes(), {5})}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    // The instrument's memory is checked as well, since the sent bytes alone do not prove that it
    // accepted them.
    EXPECT_EQ(Memory().excitationCurrentCode, 128);
    EXPECT_EQ(Memory().adRangeCode, 5);
    EXPECT_EQ(Selected(kConfigPage, kCurrentList), 4);
}

// The two writes are a chain: when 141 fails, 137 is not sent, so the AD range does not change
// without the current.
TEST_F(FenrowCalibrationTest, ARefusedCurrentKeepsTheAdRangeFromBeingSent) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    host.Model().refusals.refuse(141, tvx::sim::rc::kBusy);
    ASSERT_TRUE(Choose(kConfigPage, kCurrentList, 1));
    ASSERT_TRUE(Choose(kConfigPage, kAdList, 5));
    t::ExpectMessageBox(ui::kIdOk, "命令发送失败！");
    ASSERT_TRUE(Press(kConfigPage, kWrite));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(host.Commands(), (std::vector<int>{141}));
    EXPECT_EQ(t::MessageBoxes().back().flags & ui::kMbIconError, static_cast<unsigned>(ui::kMbIconError));
}

// The reading stops at the first refusal, so 142 does not follow 138, yet the page is still shown.
TEST_F(FenrowCalibrationTest, AFailedReadShowsItsOwnBox) {
    LoadAndStart();
    host.Model().refusals.refuse(138, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, " 读取命令发送失败! ");
    // Drops what starting the plug-in put on record, leaving the commands of the page's own
    // opening.
    host.ClearRecords();
    library->setBtnDown(9, 1);
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 138}));
    EXPECT_TRUE(Page(kConfigPage).IsVisible());
}

// The one box expected per press is the result; a question before the 223 would need an answer of
// its own here.
TEST_F(FenrowCalibrationTest, TheBackupAsksNothingAndReportsEitherWay) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    t::ExpectMessageBox(ui::kIdOk, "数据备份操作成功！");
    ASSERT_TRUE(Press(kConfigPage, kBackup));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{223, sf::GuardBytes()}}));
    EXPECT_EQ(t::MessageBoxes().back().caption, "提示");
    EXPECT_EQ(Memory().backups, 1u);
    EXPECT_TRUE(host.ProgressSteps().empty());

    host.Model().refusals.refuse(223, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, "    EEPROM数据备份失败！  ");
    ASSERT_TRUE(Press(kConfigPage, kBackup));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(t::MessageBoxes().back().caption, "警告");
}

// The controls that change the instrument, and the lists that feed the write, are locked; reading
// stays possible.
TEST_F(FenrowCalibrationTest, AProtectedInstrumentLocksTheListsTheWriteAndTheBackup) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    for (int control : {kModeList, kCurrentList, kAdList, kWrite, kBackup})
        EXPECT_FALSE(Enabled(kConfigPage, control)) << control;
    EXPECT_TRUE(Enabled(kConfigPage, kRead));
}

}  // namespace
}  // namespace fenrow_calibration_pages_test
}  // namespace fenrow::testing
