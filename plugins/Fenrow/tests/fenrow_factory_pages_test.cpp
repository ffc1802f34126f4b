// Fenrow.so's pages of menu 8 against the simulated Fenrow instrument: the
// maker's guided linearisation with its read and download of the 21-slot
// table, the temperature compensation's captures, read and download, and
// the explanation page.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fenrow/fenrow_commands.h"
#include "fenrow_page_fixture.h"
#include "ostrel_fixture.h"
#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"

namespace fenrow::testing {
namespace fenrow_factory_pages_test {
namespace {

namespace sf = tvx::sim::fenrow;
namespace simp = tvx::sim::pressure;
namespace t = ui::test;
using ostrel::testing::Bytes;
using ostrel::testing::CommandBytes;
using ostrel::testing::FloatBytes;

// 135: guard, N, code, unit, value.
Bytes Point135(std::uint8_t n, std::uint8_t code, float value) {
    // The guard takes the first two bytes, so N lands at index 2 of the payload and the code at
    // index 3; Codes(135, 2) and Codes(135, 3) below depend on those places.
    return Cat(Cat(sf::GuardBytes(), {n, code, kKpa}), FloatBytes(value));
}
// 221: guard, M, code, unit, ADC, unit, pressure.
Bytes Download221(std::uint8_t m, std::uint8_t code, float adc = 0.0f, float pressure = 0.0f, std::uint8_t unit = kKpa) {
    // The unit byte goes out twice, before the ADC value and before the pressure, both from the
    // one parameter. Point frames keep the kPa default, while the start and end frames pass 0
    // along with zero values.
    return Cat(Cat(Cat(sf::GuardBytes(), {m, code, unit}), FloatBytes(adc)), Cat({unit}, FloatBytes(pressure)));
}
// Asks for one slot of the linearisation table. The leading 1 sets it apart from the two requests
// that open the read on page 8.1: {9, 0, 0} for the count and {0, 0, 0} for the flags.
Bytes Slot220(std::uint8_t slot) { return {1, slot, 0}; }

// Serves the tests of pages 8.1 and 8.2. Its helper cuts one byte out of the recorded commands, so
// the order of a long run can be checked without spelling out whole payloads.
class FenrowFactoryTest : public FenrowPageFixture {
protected:
    // Keeps the sending order and skips other commands. The index counts from the start of the
    // payload, guard included, and must lie inside the payload of that command. Refused commands
    // are in the record as well, which is how a repeated point shows up as {11, 11}.
    std::vector<int> Codes(int command, std::size_t at) const {
        std::vector<int> codes;
        for (const CommandBytes& c : Sent())
            if (c.first == command) codes.push_back(c.second[at]);
        return codes;
    }
};

// ---- 8.1 ----

constexpr int kLinPage = 19049;
// Control ids are unique within a page, not across pages: 19019 is the box for the number of
// points here and the box for the number of pressures on 8.2. That is why the helpers take the
// page's id as well.
constexpr int kPoints = 19019, kDownloadCount = 19032, kNegative = 19098, kPrompt = 19029, kTheory = 19023;
constexpr int kActual = 19236, kInfo = 19073, kStart = 19000, kRead = 19001, kDownload = 19002;
// Index k is positive row k + 1, which is table slot 10 + k and point code 11 + k. The ids jump
// inside row 6, where 19017 pairs with 19050, so a pressure id cannot be computed from its ADC id.
constexpr int kPositiveAdc[11] = {19007, 19009, 19011, 19013, 19015, 19017, 19051, 19055, 19057, 19059, 19061};
constexpr int kPositivePressure[11] = {19008, 19010, 19012, 19014, 19016, 19050, 19052, 19056, 19058, 19060, 19062};
// Index j is negative row j + 1, counted away from zero pressure: table slot 9 - j and point code
// 10 - j. Index 9 is therefore slot 0 and code 1.
constexpr int kNegativeAdc[10] = {19063, 19065, 19067, 19069, 19071, 19087, 19089, 19091, 19093, 19095};
constexpr int kNegativePressure[10] = {19064, 19066, 19068, 19070, 19072, 19088, 19090, 19092, 19094, 19096};
// Expected twice: when the page comes up and again once a run has completed, as the sign that the
// page is back at its first step.
constexpr const char* kResetPrompt = "进行传感器线性化操作，首先选择校准点数！然后单击“开始校准”按钮！";
constexpr const char* kQuestionStart = "警告：只有制造商才可以进行此项操作！该操作将把新的制造商标定数据下载到仪表中！";

TEST_F(FenrowFactoryTest, TheLinearisationPageReadsFifteenAndResets) {
    // The last argument keeps the commands of the showing itself in the record. Tests that leave
    // it out start with an empty record and see what their presses send.
    ASSERT_TRUE(Show(8, 1, kLinPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(kLinPage, kPrompt), kResetPrompt);
    EXPECT_EQ(Shown(kLinPage, kActual), "0.0");
    EXPECT_EQ(Shown(kLinPage, kTheory), "0.0");
    EXPECT_EQ(Shown(kLinPage, 19025), "kPa");
    EXPECT_EQ(Shown(kLinPage, kStart), "开始校准");
    EXPECT_EQ(Selected(kLinPage, kPoints), -1);
    for (int id : kPositiveAdc) EXPECT_FALSE(Enabled(kLinPage, id)) << id;
    for (int id : kNegativePressure) EXPECT_FALSE(Enabled(kLinPage, id)) << id;
}

TEST_F(FenrowFactoryTest, AFailedUnitReadNamesNoUnitAndSendsNoPointReadOrDownload) {
    // Before, the labels named the unit page 1.1 had read, and the run
    // started (138) and its points went out with it.
    LoadAndStart();
    // Refuses the next command 15, the one read the page makes when shown. Without its answer the
    // page has no unit to name or to send.
    host.Model().refusals.refuse(15, tvx::sim::rc::kBusy);
    AnswerBox();
    library->setBtnDown(8, 1);
    ASSERT_TRUE(Page(kLinPage).IsVisible());
    EXPECT_EQ(Shown(kLinPage, 19025), "");
    // Both counts are chosen so that a missing count cannot be what stops the presses below; what
    // is left to stop them is the failed unit read.
    ASSERT_TRUE(Choose(kLinPage, kPoints, 0));
    ASSERT_TRUE(Choose(kLinPage, kDownloadCount, 0));
    host.ClearRecords();
    // Drops what the showing put here, so that the three boxes counted below belong to the three
    // presses.
    boxes.clear();
    for (int button : {kStart, kRead, kDownload}) {
        SCOPED_TRACE(button);
        AnswerBox();
        ASSERT_TRUE(Press(kLinPage, button));
        EXPECT_TRUE(host.Commands().empty());
    }
    ASSERT_EQ(boxes.size(), 3u) << "the read-failure box each";
    for (const auto& box : boxes) EXPECT_NE(box.text.find(ostrel::testing::kReadFailure), std::string::npos) << box.text;
}

TEST_F(FenrowFactoryTest, AThreePointRunWithoutNegativesSendsItsCodesWithTheTypedValues) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    // The list starts at 3 points, so index i means N = i + 3: index 2 is 5 points and index 8 is
    // 11.
    ASSERT_TRUE(Choose(kLinPage, kPoints, 0));   // N 3
    std::vector<std::string> buttons;
    // Five presses make a whole run for N = 3: the start, three points and the end. The caption
    // after a press names what the next press will do, so the first one recorded already speaks of
    // point 1.
    for (int press = 0; press < 5; ++press) {
        ASSERT_TRUE(Press(kLinPage, kStart));
        buttons.push_back(Shown(kLinPage, kStart));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"发送正压点1数据", "发送正压点2数据", "发送正压点3数据", "完成校准按钮",
                                                 "开始校准"}));
    // Six commands come from five presses because the first sends both 138 and the 135 with code
    // 0. The pressures are the theoretical ones the page filled in: the upper limit of 2000 over N
    // - 1 = 2 steps gives 0, 1000 and 2000.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{138, {}},
                                                 {135, Point135(3, 0, 0.0f)},
                                                 {135, Point135(3, 11, 0.0f)},
                                                 {135, Point135(3, 12, 1000.0f)},
                                                 {135, Point135(3, 13, 2000.0f)},
                                                 {135, Point135(3, 22, 0.0f)}}));
    // Each row from the instrument's answer: its ADC value for the pressure.
    EXPECT_EQ(Shown(kLinPage, kPositiveAdc[1]), "232768.000");
    EXPECT_EQ(Shown(kLinPage, kPositivePressure[1]), "1000.000");
    EXPECT_EQ(Shown(kLinPage, kPrompt), kResetPrompt);
    // The next press starts again.
    host.ClearRecords();
    // The completed run must have put the step back to the start; otherwise this press would send
    // a lone 135 instead of 138 followed by 135.
    ASSERT_TRUE(Press(kLinPage, kStart));
    EXPECT_EQ(host.Commands(), (std::vector<int>{138, 135}));
}

TEST_F(FenrowFactoryTest, AnElevenPointRunWithNegativesSendsTwentyTwoCodes) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    ASSERT_TRUE(Press(kLinPage, kNegative));
    ASSERT_TRUE(Choose(kLinPage, kPoints, 8));   // N 11
    // The start, eleven positive points, ten negative points and the end make 23 presses. Zero
    // pressure belongs to the positive side, so the negative side has one point fewer.
    for (int press = 0; press < 23; ++press) ASSERT_TRUE(Press(kLinPage, kStart));
    // Positive codes climb from 11 to 21, then the negative ones fall from 10 to 1, because both
    // sides are walked outwards from zero pressure. Code 0 opens the run and 22 closes it.
    std::vector<int> expected = {0};
    for (int code = 11; code <= 21; ++code) expected.push_back(code);
    for (int code = 10; code >= 1; --code) expected.push_back(code);
    expected.push_back(22);
    EXPECT_EQ(Codes(135, 3), expected);
    // Negative point 10 (slot 0): the pressure sent, 10 steps of L / (N - 1).
    EXPECT_EQ(Shown(kLinPage, kNegativePressure[9]), "-150.000");
}

TEST_F(FenrowFactoryTest, PromptsAndTheoreticalValuesOfAFivePointRun) {
    // The limits are set before the page is shown, since the run itself sends 138 and 135 and
    // reads nothing that could bring them. With N = 5 there are four steps a side: 100 / 4 = 25
    // and -50 / 4 = -12.5.
    host.State().sensorUpperLimit = 100.0f;
    host.State().sensorLowerLimit = -50.0f;
    ASSERT_TRUE(Show(8, 1, kLinPage));
    ASSERT_TRUE(Press(kLinPage, kNegative));
    ASSERT_TRUE(Choose(kLinPage, kPoints, 2));   // N 5
    std::vector<std::string> theory, actual;
    // The values seen after a press are those of the point to be sent next. The start press shows
    // point 1, so the ninth press sends point 8 and shows point 9, which stays unsent.
    for (int press = 0; press < 9; ++press) {
        ASSERT_TRUE(Press(kLinPage, kStart));
        theory.push_back(Shown(kLinPage, kTheory));
        actual.push_back(Shown(kLinPage, kActual));
    }
    const std::vector<std::string> values = {"0.000",   "25.000",  "50.000",  "75.000",  "100.000",
                                             "-12.500", "-25.000", "-37.500", "-50.000"};
    EXPECT_EQ(theory, values);
    // The actual pressure is filled in with the theoretical value at each step, so an operator who
    // changes nothing sends exactly the theoretical one.
    EXPECT_EQ(actual, values);
    EXPECT_NE(Shown(kLinPage, kPrompt).find("-50.000 kPa压力"), std::string::npos) << Shown(kLinPage, kPrompt);
}

TEST_F(FenrowFactoryTest, RunRefusalsKeepTheStep) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    t::ExpectMessageBox(ui::kIdOk, " 请选择用户校准点数！ ");
    ASSERT_TRUE(Press(kLinPage, kStart));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_TRUE(Choose(kLinPage, kPoints, 0));

    // A refused 138 must stop the press there: no 135 follows, and the caption stays at the start
    // so the same press can be repeated.
    host.Model().refusals.refuse(138, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, "   校准命令发送失败！  ");
    ASSERT_TRUE(Press(kLinPage, kStart));
    EXPECT_EQ(host.Commands(), (std::vector<int>{138}));
    EXPECT_EQ(Shown(kLinPage, kStart), "开始校准");

    // The refusal above covered one command, so this press goes through and leaves point 1
    // pending.
    ASSERT_TRUE(Press(kLinPage, kStart));   // started
    host.ClearRecords();
    host.Model().refusals.refuse(135, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, "   校准数据发送失败！  ");
    ASSERT_TRUE(Press(kLinPage, kStart));
    ASSERT_TRUE(Press(kLinPage, kStart));
    // The first 11 is the refused one and the second its repeat. Had the step moved on despite the
    // refusal, the second code would be 12 and point 1 would be lost.
    EXPECT_EQ(Codes(135, 3), (std::vector<int>{11, 11})) << "the same point on the next press";

    // Point 2 is pending here. An empty or non-numeric pressure is caught before anything is sent,
    // and the second text meets the same box because the step has not moved.
    for (const char* typed : {"", "abc"}) {
        host.ClearRecords();
        Type(kLinPage, kActual, typed);
        t::ExpectMessageBox(ui::kIdOk, "  请填写实际压力值！ ");
        ASSERT_TRUE(Press(kLinPage, kStart));
        EXPECT_TRUE(host.Commands().empty()) << typed;
    }
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(t::MessageBoxes().front().flags & ui::kMbIconWarning, static_cast<unsigned>(ui::kMbIconWarning));
}

TEST_F(FenrowFactoryTest, ACountLoweredDuringARunEndsItInsteadOfRunningPastTheTable) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    ASSERT_TRUE(Choose(kLinPage, kPoints, 2));                 // N 5
    for (int press = 0; press < 4; ++press) ASSERT_TRUE(Press(kLinPage, kStart));   // start, 11, 12, 13
    // Point 4 is pending when the count drops to 3. It is still sent, and the press after it ends
    // the run, since the point just sent is no longer below the count.
    ASSERT_TRUE(Choose(kLinPage, kPoints, 0));                 // N 3
    ASSERT_TRUE(Press(kLinPage, kStart));
    ASSERT_TRUE(Press(kLinPage, kStart));
    EXPECT_EQ(Codes(135, 3), (std::vector<int>{0, 11, 12, 13, 14, 22}));
    // The N byte follows the count selected at the time of the press, not the one the run began
    // with, hence the change from 5 to 3 midway.
    EXPECT_EQ(Codes(135, 2), (std::vector<int>{5, 5, 5, 5, 3, 3}));
}

TEST_F(FenrowFactoryTest, TheReadShowsTheStoredTableByItsFlags) {
    struct Case {
        const char* what;
        std::uint8_t flags;
        std::uint8_t count;
        const char* info;
        std::string downloadCount;
        std::size_t negativesRead;
        bool positiveEnabled, negativeEnabled;
    };
    // The flags decide the text and which cells open, not only what is read. With no flags the
    // table is still read by its count, 5 positive and 4 negative rows, but the cells stay locked.
    // A count of 200 appears unchanged in the text, while the reads stop at the 21 slots and the
    // count box stays blank.
    const Case cases[] = {
        {"positive only", 0x08, 5, "已经过5点正压校准", "5", 0, true, false},
        {"both", 0x28, 5, "已经过5点正，4点负压校准", "5", 4, true, true},
        {"no flags", 0x00, 5, "未经过线性化校准", "", 4, false, false},
        {"a count of 200", 0x28, 200, "已经过200点正，199点负压校准", "", 10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sf::Memory m = Memory();
        m.calState = c.flags;
        m.linPointCount = c.count;
        // Gives the slots distinct values that reveal a wrong mapping: slot 10 holds 1010 and 0,
        // slot 9 holds 1009 and -10. Zero pressure thus falls on the first positive row.
        for (std::size_t s = 0; s < m.linTable.size(); ++s) m.linTable[s] = {1000.0f + s, 10.0f * s - 100.0f};
        SetMemory(m);
        ASSERT_TRUE(Show(8, 1, kLinPage));
        ASSERT_TRUE(Press(kLinPage, kRead));
        // Slots 10 to 20 hold the positive side, so eleven reads are the most there can be
        // whatever count the instrument reports.
        const std::size_t positives = std::min<std::size_t>(c.count, 11);
        // The count is asked for first and the flags second, ahead of any slot. The refusal test
        // below relies on this order to hit one or the other.
        std::vector<CommandBytes> expected{{220, {9, 0, 0}}, {220, {0, 0, 0}}};
        for (std::size_t k = 1; k <= positives; ++k) expected.push_back({220, Slot220(static_cast<std::uint8_t>(9 + k))});
        for (std::size_t j = 1; j <= c.negativesRead; ++j)
            expected.push_back({220, Slot220(static_cast<std::uint8_t>(10 - j))});
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Shown(kLinPage, kInfo), c.info);
        // The text is compared rather than an index, because a stored count that is not in the
        // list, such as 200, has to leave the box blank.
        EXPECT_EQ(ui::ComboBox(Page(kLinPage).Child(kDownloadCount)).ShownText(), c.downloadCount);
        // Positive row 1 is slot 10, negative row 1 slot 9.
        EXPECT_EQ(Shown(kLinPage, kPositiveAdc[0]), "1010.000");
        EXPECT_EQ(Shown(kLinPage, kPositivePressure[0]), "0.000");
        EXPECT_EQ(Enabled(kLinPage, kPositiveAdc[0]), c.positiveEnabled);
        if (c.negativesRead > 0) {
            EXPECT_EQ(Shown(kLinPage, kNegativePressure[0]), "-10.000");
            EXPECT_EQ(Enabled(kLinPage, kNegativeAdc[0]), c.negativeEnabled);
        } else {
            EXPECT_EQ(Shown(kLinPage, kNegativePressure[0]), "");
        }
        // Ends the page and unloads the plug-in so that the next case starts from a fresh page,
        // without cells filled by this one.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(FenrowFactoryTest, AFailedCountEndsTheReadAndFailedFlagsGoOn) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    // Hits the first 220, the one for the count. Without a count there is no telling how many
    // slots to read, so the read ends after this one command.
    host.Model().refusals.refuse(220, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, "    读取校准点数失败！ ");
    ASSERT_TRUE(Press(kLinPage, kRead));
    EXPECT_EQ(host.Commands().size(), 1u);
    EXPECT_EQ(t::MessageBoxes().back().flags & ui::kMbIconError, static_cast<unsigned>(ui::kMbIconError));

    sf::Memory m = Memory();
    m.linPointCount = 3;
    SetMemory(m);
    host.ClearRecords();
    // The third argument picks which of the coming 220 commands is refused, here the second, the
    // one for the flags.
    host.Model().refusals.refuse(220, tvx::sim::rc::kBusy, 2);
    t::ExpectMessageBox(ui::kIdOk, "    读取校准标志失败！ ");
    ASSERT_TRUE(Press(kLinPage, kRead));
    EXPECT_TRUE(t::ScriptsDone());
    // Two opening reads, then 3 positive and 2 negative slots for a count of 3. Failed flags do
    // not narrow the read to the positive side.
    EXPECT_EQ(host.Commands().size(), 2u + 3u + 2u) << "the points are read all the same";
}

// Adds a typed table and the frames it should produce. The tests fill in the table and compare
// what was sent with Download, or pick out the codes when a frame is refused.
class FenrowLinDownloadTest : public FenrowFactoryTest {
protected:
    // The table typed: positive row k ADC 100 k, pressure 10 (k - 1);
    // negative row j ADC 50 j, pressure -10 j.
    void TypeTable() {
        // Fills all 21 rows whatever count is chosen, so a download that went past M or ignored
        // the negative switch would send rows the expected list lacks.
        for (int k = 0; k < 11; ++k) {
            Type(kLinPage, kPositiveAdc[k], std::to_string(100 * (k + 1)));
            Type(kLinPage, kPositivePressure[k], std::to_string(10 * k));
        }
        for (int j = 0; j < 10; ++j) {
            Type(kLinPage, kNegativeAdc[j], std::to_string(50 * (j + 1)));
            Type(kLinPage, kNegativePressure[j], std::to_string(-10 * (j + 1)));
        }
    }
    // Builds the frames in sending order: code 0, the positives from 11 up, the negatives from 10
    // down, then 22. M positives go with M - 1 negatives, so M = 5 gives 1 + 5 + 4 + 1 = 11
    // frames, or 7 without negatives.
    static std::vector<CommandBytes> Download(std::uint8_t m, bool negatives) {
        std::vector<CommandBytes> sent{{221, Download221(m, 0, 0.0f, 0.0f, 0)}};
        for (int k = 1; k <= m; ++k)
            sent.push_back({221, Download221(m, static_cast<std::uint8_t>(10 + k), 100.0f * k, 10.0f * (k - 1))});
        if (negatives)
            for (int j = 1; j <= std::min<int>(m - 1, 10); ++j)
                sent.push_back({221, Download221(m, static_cast<std::uint8_t>(11 - j), 50.0f * j, -10.0f * j)});
        sent.push_back({221, Download221(m, 22, 0.0f, 0.0f, 0)});
        return sent;
    }
};

TEST_F(FenrowLinDownloadTest, YesDownloadsTheTableAsShown) {
    for (bool negatives : {false, true}) {
        SCOPED_TRACE(negatives);
        ASSERT_TRUE(Show(8, 1, kLinPage));
        // Presses the switch when it differs from what this pass wants, so the pass does not
        // depend on the state the page comes up in.
        if (negatives != (ui::Button(Page(kLinPage).Child(kNegative)).GetCheck() == 1)) {
            ASSERT_TRUE(Press(kLinPage, kNegative));
        }
        host.ClearRecords();
        ASSERT_TRUE(Choose(kLinPage, kDownloadCount, 2));   // M 5
        TypeTable();
        t::ExpectMessageBox(ui::kIdYes, kQuestionStart);
        ASSERT_TRUE(Press(kLinPage, kDownload));
        EXPECT_TRUE(t::ScriptsDone());
        EXPECT_EQ(Sent(), Download(5, negatives));
        // The progress covers one step for each 221 frame, start and end included: 7 or 11 for
        // five points.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{negatives ? 11 : 7}));
        EXPECT_EQ(t::MessageBoxes().back().caption, "提示");
        EXPECT_EQ(Memory().linPointCount, 5);
        ASSERT_TRUE(EndAndUnload());
        t::ClearScripts();
    }
}

TEST_F(FenrowLinDownloadTest, ElevenPointsWithNegativesSendTenNegatives) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    ASSERT_TRUE(Press(kLinPage, kNegative));
    ASSERT_TRUE(Choose(kLinPage, kDownloadCount, 8));
    TypeTable();
    t::ExpectMessageBox(ui::kIdYes, kQuestionStart);
    ASSERT_TRUE(Press(kLinPage, kDownload));
    EXPECT_EQ(Sent(), Download(11, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{23}));
}

TEST_F(FenrowLinDownloadTest, NoEscapeNoCountOrABadCellSendNothing) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    // The question comes before any check of the input, so refusing it ends the press with no
    // further box. Only after a yes does the missing count get its own box.
    for (int answer : {ui::kIdNo, ui::kIdCancel}) {
        t::ExpectMessageBox(answer, kQuestionStart);
        ASSERT_TRUE(Press(kLinPage, kDownload));
    }
    t::ExpectMessageBox(ui::kIdYes, kQuestionStart);
    t::ExpectMessageBox(ui::kIdOk, "   校准数据点不合理！  ");
    ASSERT_TRUE(Press(kLinPage, kDownload));
    ASSERT_TRUE(Choose(kLinPage, kDownloadCount, 0));
    TypeTable();
    // Row 2 lies within the chosen 3 points. The start frame and row 1 must not go out either, so
    // the cells have to be parsed before the first frame is sent.
    Type(kLinPage, kPositivePressure[1], "abc");
    t::ExpectMessageBox(ui::kIdYes, kQuestionStart);
    t::ExpectMessageBox(ui::kIdOk, "   校准数据点不合理！  ");
    ASSERT_TRUE(Press(kLinPage, kDownload));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

TEST_F(FenrowLinDownloadTest, AFailedPointSendsTheNegativesButNoEnd) {
    ASSERT_TRUE(Show(8, 1, kLinPage));
    ASSERT_TRUE(Press(kLinPage, kNegative));
    ASSERT_TRUE(Choose(kLinPage, kDownloadCount, 0));   // M 3
    TypeTable();
    host.Model().refusals.refuse(221, tvx::sim::rc::kBusy, 3);   // positive point 2
    t::ExpectMessageBox(ui::kIdYes, kQuestionStart);
    t::ExpectMessageBox(ui::kIdOk, "   校准数据写入失败！  ");
    ASSERT_TRUE(Press(kLinPage, kDownload));
    EXPECT_TRUE(t::ScriptsDone());
    // The refused 12 is in the record. It ends the positive side, so 13 is missing; the negatives
    // 10 and 9 still follow, and the closing 22 is withheld.
    EXPECT_EQ(Codes(221, 3), (std::vector<int>{0, 11, 12, 10, 9}));
}

TEST_F(FenrowLinDownloadTest, AProtectedInstrumentLocksTheDownloadAndTheCountsButReads) {
    // Set before the page is shown, as the locks are checked right after it comes up. Reading
    // stays open because it changes nothing in the instrument.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kLinPage));
    for (int control : {kDownload, kPoints, kDownloadCount}) EXPECT_FALSE(Enabled(kLinPage, control)) << control;
    ASSERT_TRUE(Press(kLinPage, kRead));
    EXPECT_EQ(host.Commands().front(), 220);
}

// ---- 8.2 ----

constexpr int kCompPage = 19050;
// The lists start at different numbers: index 0 means 2 temperatures but 1 pressure. Several ids
// also appear on page 8.1 with another role.
constexpr int kTemperatures = 19018, kPressures = 19019, kCompInfo = 19091, kCompRead = 19079, kCompDownload = 19080;
constexpr int kCalPressure[3] = {19092, 19093, 19094};
constexpr int kRowTemperature[10] = {19007, 19011, 19015, 19051, 19057, 19061, 19065, 19069, 19073, 19087};
// One line per temperature row, one column per calibration pressure. The ids are irregular, and
// 19050, the last cell of row 3, is also the id of the page itself.
constexpr int kRowCells[10][3] = {{19008, 19009, 19010}, {19012, 19013, 19014}, {19016, 19017, 19050},
                                  {19052, 19055, 19056}, {19058, 19059, 19060}, {19062, 19063, 19064},
                                  {19066, 19067, 19068}, {19070, 19071, 19072}, {19084, 19085, 19086},
                                  {19088, 19089, 19090}};
constexpr int kCapture[10] = {19000, 19001, 19002, 19003, 19039, 19040, 19053, 19054, 19074, 19075};
constexpr const char* kCompQuestion = "警告：只有制造商才可以进行此项操作！该操作将把新的温度补偿数据下载到仪表中，";

// 222 of a cell: guard, 6, T, P, i, j, unit, value, 32, temperature, 0.0.
Bytes Cell222(std::uint8_t t, std::uint8_t p, std::uint8_t i, std::uint8_t j, float kpa, float temperature) {
    // The row i and the column j count from zero, unlike the rows on the page. With the two guard
    // bytes the payload is 21 bytes long, the same length the counts, pressure and save frames are
    // padded to.
    return Cat(Cat(Cat(sf::GuardBytes(), {6, t, p, i, j, kKpa}), FloatBytes(kpa)),
               Cat(Cat({32}, FloatBytes(temperature)), FloatBytes(0.0f)));
}

TEST_F(FenrowFactoryTest, TheCompensationPageReadsThreeAndResets) {
    ASSERT_TRUE(Show(8, 2, kCompPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kCompPage, 19021), "kPa");
    for (int id : kCapture) EXPECT_FALSE(Enabled(kCompPage, id)) << id;
    // Chooses T 2 and P 2, so the second row and column are open and the third ones closed.
    // Testing both sides of the edge catches a count that is off by one.
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));
    ASSERT_TRUE(Choose(kCompPage, kPressures, 1));
    EXPECT_TRUE(Enabled(kCompPage, kCapture[1]));
    EXPECT_FALSE(Enabled(kCompPage, kCapture[2]));
    EXPECT_TRUE(Enabled(kCompPage, kRowCells[1][1]));
    EXPECT_FALSE(Enabled(kCompPage, kRowCells[1][2]));
    EXPECT_TRUE(Enabled(kCompPage, kCalPressure[1]));
    EXPECT_FALSE(Enabled(kCompPage, kCalPressure[2]));
}

TEST_F(FenrowFactoryTest, ARowsCaptureFillsItsCellsInTurnOverThreeColumns) {
    host.State().live.temperature = 60.0f;
    ASSERT_TRUE(Show(8, 2, kCompPage));
    simp::ScriptPressures(host.State(), {10.5f, 20.25f, 30.0f, 11.0f});
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));
    ASSERT_TRUE(Choose(kCompPage, kPressures, 1));   // P 2
    // With P 2 both calibration pressures are needed. Filling in the first alone must stop the
    // capture before it asks the instrument for a reading.
    Type(kCompPage, kCalPressure[0], "10");
    t::ExpectMessageBox(ui::kIdOk, "   请先填写标定压力值！  ");
    ASSERT_TRUE(Press(kCompPage, kCapture[0]));
    EXPECT_TRUE(host.Commands().empty());
    Type(kCompPage, kCalPressure[1], "20");
    // The four scripted readings go to columns 1, 2, 3 and 1, so 11.0 replaces 10.5 in the first
    // cell. The column counter wraps after three, not after the chosen P.
    for (int press = 0; press < 4; ++press) ASSERT_TRUE(Press(kCompPage, kCapture[0]));
    EXPECT_EQ(host.Commands(), (std::vector<int>(4, 240)));
    EXPECT_EQ(Shown(kCompPage, kRowCells[0][0]), "11.000") << "the fourth press is column 1 again";
    EXPECT_EQ(Shown(kCompPage, kRowCells[0][1]), "20.250");
    EXPECT_EQ(Shown(kCompPage, kRowCells[0][2]), "30.000") << "column 3, beyond P, all the same";
    EXPECT_EQ(Shown(kCompPage, kRowTemperature[0]), "60.000");

    host.Model().refusals.refuse(240, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, "   命令发送失败！  ");
    ASSERT_TRUE(Press(kCompPage, kCapture[1]));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(Shown(kCompPage, kRowCells[1][0]), "");
}

TEST_F(FenrowFactoryTest, AReadingThatIsNotANumberFillsNothingAndKeepsTheCounter) {
    ASSERT_TRUE(Show(8, 2, kCompPage));
    // The command succeeds but its value is not a number. If the counter moved on anyway, the 12.0
    // of the next press would land in column 2 and leave column 1 empty.
    simp::ScriptPressures(host.State(), {std::numeric_limits<float>::quiet_NaN(), 12.0f});
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));
    ASSERT_TRUE(Choose(kCompPage, kPressures, 0));
    Type(kCompPage, kCalPressure[0], "10");
    ASSERT_TRUE(Press(kCompPage, kCapture[0]));
    EXPECT_EQ(Shown(kCompPage, kRowCells[0][0]), "");
    ASSERT_TRUE(Press(kCompPage, kCapture[0]));
    EXPECT_EQ(Shown(kCompPage, kRowCells[0][0]), "12.000") << "still column 1";
}

TEST_F(FenrowFactoryTest, AFailedUnitReadNamesNoUnitAndNeitherReadsNorDownloadsTheTable) {
    // Before, the labels named the unit page 1.1 had read, and the table
    // went out converted by it.
    // 1 refused: the read ends before 0 and 15, and none of them brings the unit.
    LoadAndStart();
    host.Model().refusals.refuse(1, tvx::sim::rc::kBusy);
    AnswerBox();
    library->setBtnDown(8, 2);
    ASSERT_TRUE(Page(kCompPage).IsVisible());
    EXPECT_EQ(Shown(kCompPage, 19021), "");
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));
    ASSERT_TRUE(Choose(kCompPage, kPressures, 0));
    // Fills in the whole table for T 2 and P 1, so neither a missing count nor an empty cell can
    // be what holds the download back.
    for (int id : {kCalPressure[0], kRowTemperature[0], kRowCells[0][0], kRowTemperature[1], kRowCells[1][0]})
        Type(kCompPage, id, "1");
    host.ClearRecords();
    boxes.clear();
    for (int button : {kCompDownload, kCompRead}) {
        SCOPED_TRACE(button);
        AnswerBox();
        ASSERT_TRUE(Press(kCompPage, button));
        EXPECT_TRUE(host.Commands().empty());
    }
    ASSERT_EQ(boxes.size(), 2u) << "the read-failure box each";
    for (const auto& box : boxes) EXPECT_NE(box.text.find(ostrel::testing::kReadFailure), std::string::npos) << box.text;
}

TEST_F(FenrowFactoryTest, YesDownloadsTheCompensationInKpa) {
    ASSERT_TRUE(Show(8, 2, kCompPage));
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));   // T 2
    ASSERT_TRUE(Choose(kCompPage, kPressures, 0));      // P 1
    Type(kCompPage, kCalPressure[0], "100");
    Type(kCompPage, kRowTemperature[0], "20");
    Type(kCompPage, kRowCells[0][0], "99.5");
    Type(kCompPage, kRowTemperature[1], "60");
    Type(kCompPage, kRowCells[1][0], "100.5");
    t::ExpectMessageBox(ui::kIdYes, kCompQuestion);
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    EXPECT_TRUE(t::ScriptsDone());
    // The byte after the guard tells the 222 frames apart: 0 carries the counts, 1 a calibration
    // pressure, 6 a cell and 10 the save. Unused places are sent as zeros.
    const Bytes counts = Cat(Cat(sf::GuardBytes(), {0, 2, 1}), Bytes(16, 0));
    const Bytes pressures = Cat(Cat(Cat(sf::GuardBytes(), {1, 2, 1, 0, 0, kKpa}), FloatBytes(100.0f)),
                                Cat(Cat({32}, FloatBytes(0.0f)), FloatBytes(0.0f)));
    const Bytes save = Cat(Cat(sf::GuardBytes(), {10}), Bytes(18, 0));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{222, counts},
                                                 {222, pressures},
                                                 {222, Cell222(2, 1, 0, 0, 99.5f, 20.0f)},
                                                 {222, Cell222(2, 1, 1, 0, 100.5f, 60.0f)},
                                                 {222, save}}));
    // The counts, one pressure, two cells and the save make five steps.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Memory().compTemperatures, 2);
    EXPECT_EQ(Memory().calState & sf::kTempCompensated, sf::kTempCompensated);
}

TEST_F(FenrowFactoryTest, ARefusedCellStillSendsTheOtherButNoSave) {
    ASSERT_TRUE(Show(8, 2, kCompPage));
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));
    ASSERT_TRUE(Choose(kCompPage, kPressures, 0));
    for (int id : {kCalPressure[0], kRowTemperature[0], kRowCells[0][0], kRowTemperature[1], kRowCells[1][0]})
        Type(kCompPage, id, "1");
    // The third 222 is the first cell, after the counts and the one pressure. The second cell is
    // still sent, but 10 is missing from the codes, so an incomplete table is not saved.
    host.Model().refusals.refuse(222, tvx::sim::rc::kBusy, 3);
    t::ExpectMessageBox(ui::kIdYes, kCompQuestion);
    t::ExpectMessageBox(ui::kIdOk, "  校准数据写入失败！  ");
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_EQ(Codes(222, 2), (std::vector<int>{0, 1, 6, 6}));
}

TEST_F(FenrowFactoryTest, ACompensationDownloadWithoutCountsOrWithABadCellSendsNothing) {
    ASSERT_TRUE(Show(8, 2, kCompPage));
    // Walks through the checks in order: the question, then the counts, then the cells. Each press
    // gets one step further than the last, and still nothing is sent.
    t::ExpectMessageBox(ui::kIdNo, kCompQuestion);
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    t::ExpectMessageBox(ui::kIdYes, kCompQuestion);
    t::ExpectMessageBox(ui::kIdOk, "     请选择温度补偿点数！   ");
    ASSERT_TRUE(Press(kCompPage, kCompDownload));
    ASSERT_TRUE(Choose(kCompPage, kTemperatures, 0));
    ASSERT_TRUE(Choose(kCompPage, kPressures, 0));
    Type(kCompPage, kCalPressure[0], "100");
    t::ExpectMessageBox(ui::kIdYes, kCompQuestion);
    t::ExpectMessageBox(ui::kIdOk, "   校准数据点不合理！  ");
    ASSERT_TRUE(Press(kCompPage, kCompDownload));   // the rows are empty
    EXPECT_TRUE(t::ScriptsDone());
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(FenrowFactoryTest, TheCompensationReadByTheInstrumentsCounts) {
    struct Case {
        const char* what;
        bool compensated;
        std::uint8_t t, p;
        const char* info;
        std::size_t cells;
        int progress;
    };
    // The instrument's counts apply only when it is flagged as compensated. The first case stores
    // 2 and 1 but reads all 10 x 3 cells. The progress leaves out the two opening reads: 3 + 30 =
    // 33, or 1 + 2 = 3 for the last case.
    const Case cases[] = {
        {"uncompensated: the whole table", false, 2, 1, "未经过温度补偿校准", 30, 33},
        {"10 and 3", true, 10, 3, "已经过10点温度，3点压力校准", 30, 33},
        {"2 and 1", true, 2, 1, "已经过2点温度，1点压力校准", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sf::Memory m = Memory();
        m.calState = c.compensated ? sf::kTempCompensated : 0;
        m.compTemperatures = c.t;
        m.compPressures = c.p;
        m.compPressuresKpa = {100.0f, 200.0f, 300.0f};
        for (auto& row : m.compTable)
            for (auto& cell : row) cell = {25.0f, 150.0f};
        SetMemory(m);
        ASSERT_TRUE(Show(8, 2, kCompPage));
        ASSERT_TRUE(Press(kCompPage, kCompRead));
        const std::size_t pressures = c.compensated ? c.p : 3;
        EXPECT_EQ(host.Commands().size(), 2 + pressures + c.cells);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{c.progress}));
        EXPECT_EQ(Shown(kCompPage, kCompInfo), c.info);
        EXPECT_EQ(Shown(kCompPage, kCalPressure[0]), "100.000");
        EXPECT_EQ(Shown(kCompPage, kRowTemperature[0]), "25.000");
        EXPECT_EQ(Shown(kCompPage, kRowCells[0][0]), "150.000");
        EXPECT_EQ(Enabled(kCompPage, kRowCells[0][0]), c.compensated);
        if (c.compensated) {
            // The stored counts are turned back into list positions, whose lists begin at 2
            // temperatures and 1 pressure: 10 and 3 become indices 8 and 2.
            EXPECT_EQ(Selected(kCompPage, kTemperatures), c.t - 2);
            EXPECT_EQ(Selected(kCompPage, kPressures), c.p - 1);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(FenrowFactoryTest, ACompensationReadAfterAFailedCountReadsOnlyRowOne) {
    ASSERT_TRUE(Show(8, 2, kCompPage));
    host.Model().refusals.refuse(220, tvx::sim::rc::kBusy);
    ASSERT_TRUE(Press(kCompPage, kCompRead));
    // One refused read, three pressures and the three cells of row 1. The second opening read is
    // skipped, no box appears, and the progress is still set up for the full 33 steps.
    EXPECT_EQ(host.Commands().size(), 1u + 3u + 3u);
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{33}));
}

TEST_F(FenrowFactoryTest, AProtectedInstrumentLocksTheCountsAndTheDownloadButReads) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 2, kCompPage));
    for (int control : {kTemperatures, kPressures, kCompDownload}) EXPECT_FALSE(Enabled(kCompPage, control)) << control;
    ASSERT_TRUE(Press(kCompPage, kCompRead));
    EXPECT_FALSE(host.Commands().empty());
}

// ---- 8.3 ----

TEST_F(FenrowFactoryTest, TheExplanationHasNineteenParagraphsAndOneMoreBreakAfterTheFifteenth) {
    ASSERT_TRUE(Show(8, 3, 19052, true));
    EXPECT_TRUE(host.Commands().empty());
    // The expected text is built from the language file in the program folder, so rewording a
    // paragraph there does not break the test, whereas a change in the number of paragraphs or in
    // the breaks does.
    const std::string file = plugin_tests::BuildProgramFolder() + "Language/CHINESE/Fenrow_CH.INI";
    std::string expected;
    for (int k = 1; k <= 19; ++k) {
        expected += tvx::ini::ReadString(file, "LINEEXPLAIN", "TEXT" + std::to_string(k), "", 4096) + "\r\n\r\n";
        if (k == 15) expected += "\r\n\r\n";
    }
    EXPECT_EQ(Shown(19052, 19007), expected);
}

}  // namespace
}  // namespace fenrow_factory_pages_test
}  // namespace fenrow::testing
