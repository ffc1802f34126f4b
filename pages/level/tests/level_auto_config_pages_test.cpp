// The level family's automatic sensor configuration (9.3) on a plug-in of
// the family loaded with dlopen against its simulated instrument, the
// sensor readings scripted one per command 33: the ceramic run on the
// 4100 mV reference and the diffused-silicon excitation and window search
// with the family's numbers. Every plug-in of the family runs them
// (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace {

constexpr int kAutoPage = 19056;
constexpr int kAutoStart = 19001, kAutoSilicon = 19097, kAutoCeramic = 19102, kAutoPolarity = 19018;
constexpr int kAutoExcitation = 19007, kAutoLower = 19008, kAutoUpper = 19009;
#ifdef TVX_LEVEL_QUELLAN_FORM
constexpr int kAutoVoltage = 19104;
#endif

class LevelAutoConfigTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelAutoConfigTest() : LevelFixture<>(GetParam()) {}

    // Shown, the readings scripted, the kind chosen, started; every box
    // answered and its text noted.
    void Run(int kind, const std::vector<float>& readings, int polarity = 0) {
        tvx::sim::level::ScriptSensorReadings(host.State(), readings);
        ASSERT_TRUE(Show(9, 3, kAutoPage));
        ASSERT_TRUE(Press(kAutoPage, kind));
        ASSERT_TRUE(ui::test::Select(Page(kAutoPage).Child(kAutoPolarity), polarity) || polarity == 0);
        for (int i = 0; i < 4; ++i) ui::test::ExpectMessageBox(ui::kIdOk);
        ASSERT_TRUE(Press(kAutoPage, kAutoStart));
        for (const ui::test::BoxRecord& b : ui::test::MessageBoxes()) {
            texts.push_back(b.text);
            warned.push_back((b.flags & ui::kMbIconWarning) != 0);
        }
        ui::test::ClearScripts();
    }
    // One refused request in a run on these readings: the run ends with
    // the one warning `text`, its last request `last` (a refused write is
    // still read back), the refused command sent `occurrence` times.
    void ExpectRefusalEndsTheRun(const std::vector<float>& readings, int command, int occurrence,
                                 const char* text, int last) {
        SCOPED_TRACE(text);
        tvx::sim::level::ScriptSensorReadings(host.State(), readings);
        ASSERT_TRUE(Show(9, 3, kAutoPage));
        host.Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection,
                                     occurrence);
        for (int i = 0; i < 2; ++i) ui::test::ExpectMessageBox(ui::kIdOk);
        ASSERT_TRUE(Press(kAutoPage, kAutoStart));
        const std::vector<ui::test::BoxRecord> boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "警告");
        ASSERT_FALSE(host.Commands().empty());
        EXPECT_EQ(host.Commands().back(), last) << "nothing after the failed step";
        EXPECT_EQ(Count(command), static_cast<std::size_t>(occurrence));
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
    // The excitation codes written to block 16, in order.
    std::vector<int> ExcitationCodes() const {
        std::vector<int> out;
        for (const CommandBytes& c : Sent())
            if (c.first == 201 && c.second.size() > 4 && c.second[2] == 16) out.push_back(c.second[4]);
        return out;
    }
    // The windows of the 142s sent, upper and lower.
    std::vector<std::pair<float, float>> Windows() const {
        std::vector<std::pair<float, float>> out;
        for (const CommandBytes& c : Sent()) {
            if (c.first != 142 || c.second.size() != 17) continue;
            const auto at = [&c](std::size_t i) {
                std::uint32_t bits = 0;
                for (std::size_t k = 0; k < 4; ++k) bits = bits << 8 | c.second[i + k];
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return f;
            };
            out.emplace_back(at(9), at(13));
        }
        return out;
    }
    std::vector<std::string> texts;
    std::vector<bool> warned;   // each box's warning icon
};

// ---- The ceramic run ----

TEST_P(LevelAutoConfigTest, TheCeramicRunStartsOnTheFourThousandReference) {
    Run(kAutoCeramic, {4090.0f, 4090.0f});
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, 201);
    EXPECT_EQ(sent[0].second[2], 16);
    EXPECT_EQ(sent[0].second[3], tvx::hart::ExcitationWriteKey());
    EXPECT_EQ(sent[0].second[4], 254);
    ASSERT_EQ(sent[1].first, 142);
    const Bytes& pattern = sent[1].second;
    EXPECT_EQ(Bytes(pattern.begin() + 3, pattern.begin() + 8), (Bytes{0x59, 0x40, 0x0C, 0x06, 0x01}));
    std::uint8_t check = 0;
    for (std::size_t i = 2; i < 8; ++i) check ^= pattern[i];
    EXPECT_EQ(pattern[8], check);
    EXPECT_EQ(sent[2], (CommandBytes{33, {4, 4, 4, 4}}));
    ASSERT_EQ(Windows().size(), 2u);
    EXPECT_EQ(Windows()[0], (std::pair<float, float>{4100.0f, 0.0f}));
    EXPECT_EQ(Windows()[1], (std::pair<float, float>{4100.0f, 0.0f}));
    EXPECT_EQ(sent[3].second[5], 12);   // the gain code
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), "OFF");
}

TEST_P(LevelAutoConfigTest, TheCeramicWindowFollowsTheFirstReading) {
    struct Case {
        std::vector<float> readings;
        float top;
        int gain;
        const char* fault;   // "" none
        bool fields;
    };
    const Case cases[] = {
        {{1000.0f, 1150.0f}, 1367.0f, 36, "错误代号2095: ADC量程配置过小!", false},
        {{1000.0f, 850.0f}, 1367.0f, 36, "错误代号2096: ADC量程配置过大!", false},
        {{1000.0f, 1000.0f}, 1367.0f, 36, "", true},
        {{1500.0f, 1500.0f}, 2050.0f, 24, "", true},
        {{800.0f, 800.0f}, 1025.0f, 48, "", true},
        {{600.0f, 600.0f}, 820.0f, 60, "", true},
        {{4095.0f, 4095.0f}, 4100.0f, 12, "错误代号2068: 传感器输出电压过高，请检查传感器接线!", true},
        {{500.0f, 500.0f}, 4100.0f, 12, "错误代号2067: 传感器输出电压过低，请检查传感器接线!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings[0]);
        texts.clear();
        Run(kAutoCeramic, c.readings);
        ASSERT_EQ(Windows().size(), 2u);
        EXPECT_EQ(Windows()[1], (std::pair<float, float>{c.top, 0.0f}));
        const std::vector<CommandBytes> sent = Sent();
        EXPECT_EQ(sent[3].second[5], c.gain);
        EXPECT_EQ(texts, *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{});
        if (c.fields) {
            EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), "OFF");
            EXPECT_EQ(Shown(kAutoPage, kAutoLower), "0.000");
            char upper[32];
            std::snprintf(upper, sizeof upper, "%.3f", c.top);
            EXPECT_EQ(Shown(kAutoPage, kAutoUpper), upper);
        } else {
            EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), "");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelAutoConfigTest, ARefusedCeramicWindowIsFaultTwentyTen) {
    host.Model().refusals.refuse(142, tvx::sim::rc::kInvalidSelection);
    Run(kAutoCeramic, {1000.0f, 1000.0f});
    EXPECT_EQ(texts, (std::vector<std::string>{"错误代号2010: 陶瓷电容ADC配置失败!"}));
    EXPECT_EQ(Count(33), 0u);
}

// ---- The diffused-silicon search ----

TEST_P(LevelAutoConfigTest, ALinearBridgeSetsNinetyPercentOfTheFirstCurrent) {
    // M1 1.226 (59), M2 0.582 (28): (R2 - R3) / (R4 - R3) = 59 / 28 gives E 1.0.
    const float r2 = 50.0f * 59.0f / 28.0f;
    Run(kAutoSilicon, {100.0f, r2, 0.0f, 50.0f, 90.0f, 90.0f});
    EXPECT_EQ(ExcitationCodes(), (std::vector<int>{59, 0, 28, 53}));   // N 1.103
    EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), "1.101");
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0], (std::pair<float, float>{625.0f, -625.0f}));
    EXPECT_FLOAT_EQ(windows[1].first, 120.0f);
    // The rescale takes 1.1 × R without the zero reading.
    EXPECT_FLOAT_EQ(windows[2].first, 99.0f);
    EXPECT_FLOAT_EQ(windows[2].second, -99.0f);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "     配置成功!        ");
}

TEST_P(LevelAutoConfigTest, TheFirstAttemptDecidesTheCurrentFromTheReadings) {
    struct Case {
        const char* name;
        std::vector<float> readings;   // 0050, Ra, Z, Rb, then the final and loop readings
        std::vector<int> codes;        // block 16 in order
        const char* text;
        bool warned;                   // the success box with the warning icon
        float lastTop;                 // the last window written
    };
    const Case cases[] = {
        // Codes 59 and 28 read back, Ra - Z 100, Rb - Z 50: e 0.949, 1.047 mA.
        {"e 0.949", {100.0f, 100.0f, 0.0f, 50.0f, 90.0f, 90.0f}, {59, 0, 28, 50}, "     配置成功!        ", true, 99.0f},
        // A final reading of at most 22.7 mV: W 25, no span check.
        {"a small final reading", {100.0f, 100.0f, 0.0f, 50.0f, 22.7f, 5.0f}, {59, 0, 28, 50}, "     配置成功!       ",
         false, 25.0f},
        // Ra - Z 47.4: e 0.45, below the lower band.
        {"e 0.45", {100.0f, 47.4f, 0.0f, 50.0f}, {59, 0, 28}, "错误代号0152: 传感器信号不合理!", true, 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        warned.clear();
        Run(kAutoSilicon, c.readings);
        EXPECT_EQ(ExcitationCodes(), c.codes);
        EXPECT_EQ(host.ProgressSteps().front(), 16);
        ASSERT_FALSE(Windows().empty());
        EXPECT_NEAR(Windows().back().first, c.lastTop, 0.001f);
        EXPECT_EQ(texts, (std::vector<std::string>{c.text}));
        EXPECT_EQ(warned, (std::vector<bool>{c.warned}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelAutoConfigTest, EachFailingTransactionOfTheChainEndsItWithItsCode) {
    struct Case {
        int command;
        int occurrence;   // within the run
        const char* text;
    };
    const Case cases[] = {
        {142, 1, "错误代号0010: ADC范围-625~625mV写入失败!"}, {201, 1, "错误代号0030: 激励电流写入失败!"},
        {202, 1, "错误代号0031: 激励电流读取失败!"},          {33, 1, "错误代号0050: 传感器采集值读取失败!"},
        {142, 2, "错误代号0070: ADC范围写入失败!"},           {33, 2, "错误代号0080: 传感器采集值读取失败!"},
        {201, 2, "错误代号0090: 激励电流0.0写入失败!"},       {33, 3, "错误代号0110: 传感器采集值写入失败!"},
        {202, 2, "错误代号0120: 激励电流值写入失败!"},        {33, 4, "错误代号0140: 传感器采集值读取失败!"},
        {201, 4, "错误代号0300: 激励电流值写入失败!"},        {202, 3, "错误代号0301: 激励电流值读取失败!"},
        {33, 5, "错误代号0310: 传感器采集值读取失败!"},       {142, 3, "错误代号0330: ADC量程写入失败!"},
        {33, 6, "错误代号0350: 传感器采集值读取失败!"},
    };
    // e 0.949: one attempt, then the final current, window and check.
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ExpectRefusalEndsTheRun({100.0f, 100.0f, 0.0f, 50.0f, 90.0f, 90.0f}, c.command,
                                                        c.occurrence, c.text, c.command));
    }
}

// Step 0120 reads back after a failed write; both failing show its one
// message once.
TEST_P(LevelAutoConfigTest, AFailedWriteAndReadBackOfStepOneTwentyShowOneMessage) {
    tvx::sim::level::ScriptSensorReadings(host.State(), {100.0f, 100.0f, 0.0f, 50.0f, 90.0f, 90.0f});
    ASSERT_TRUE(Show(9, 3, kAutoPage));
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 3);   // 0.6 mA
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 2);   // its read-back
    for (int i = 0; i < 2; ++i) ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(Press(kAutoPage, kAutoStart));
    const std::vector<ui::test::BoxRecord> boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "错误代号0120: 激励电流值写入失败!");
    EXPECT_EQ(host.Commands().back(), 202) << "the read-back was sent";
    ui::test::ClearScripts();
}

// After a failed step 0300, 19007 shows the last current this run read
// back (0.6 mA as code 28), not the one an earlier run found.
TEST_P(LevelAutoConfigTest, AFailedFinalCurrentShowsThisRunsLastReadBack) {
    Run(kAutoSilicon, {100.0f, 100.0f, 0.0f, 50.0f, 90.0f, 90.0f});
    const std::string first = Shown(kAutoPage, kAutoExcitation);
    ASSERT_NE(first, "0.582");
    tvx::sim::level::ScriptSensorReadings(host.State(), {100.0f, 100.0f, 0.0f, 50.0f, 90.0f, 90.0f});
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 4);   // the current found
    for (int i = 0; i < 2; ++i) ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(Press(kAutoPage, kAutoStart));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "错误代号0300: 激励电流值写入失败!");
    EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), "0.582");
    ui::test::ClearScripts();
}

TEST_P(LevelAutoConfigTest, EqualSignalChangesRunTheSecondTrial) {
    // E 0.475 in the first trial; the second trial has no signal change.
    Run(kAutoSilicon, {100.0f, 50.0f, 0.0f, 50.0f, 0.0f, 0.0f});
    const std::vector<int> codes = ExcitationCodes();
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5), (std::vector<int>{59, 0, 28, 33, 16}));
    EXPECT_EQ(texts, (std::vector<std::string>{"错误代号0220: 传感器信号不合理!"}));
}

TEST_P(LevelAutoConfigTest, TheFirstWindowAndTheNoSignalCheck) {
    struct Case {
        std::vector<float> readings;   // R4 = R3: no signal change
        float half;
    };
    const Case cases[] = {{{5.0f, 20.0f, 3.0f, 3.0f}, 25.0f},
                          {{10.0f, 20.0f, 3.0f, 3.0f}, 12.0f},
                          {{30.0f, 20.0f, 3.0f, 3.0f}, 36.0f},
                          // A signal that reads 0 throughout.
                          {{0.0f, 0.0f, 0.0f, 0.0f}, 25.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings[0]);
        texts.clear();
        Run(kAutoSilicon, c.readings);
        ASSERT_EQ(Windows().size(), 2u);
        EXPECT_FLOAT_EQ(Windows()[1].first, c.half);
        EXPECT_FLOAT_EQ(Windows()[1].second, -c.half);
        EXPECT_EQ(texts, (std::vector<std::string>{"错误代号0151: 传感器信号不合理!"}));
        // The run ended before any current was set: 1.23, 0 and 0.6 mA only.
        EXPECT_EQ(ExcitationCodes(), (std::vector<int>{59, 0, 28}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelAutoConfigTest, TheUnipolarWindowAndTheSpanCheck) {
    const float r2 = 50.0f * 59.0f / 28.0f;
    const float r = 100.0f / 1.1f;   // W 100
    // 97 of 100 is above 95 %: widened once to 108; 103 is above 102.6.
    Run(kAutoSilicon, {100.0f, r2, 0.0f, 50.0f, r, 97.0f, 103.0f}, 1);
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_NEAR(windows[2].first, 100.0f, 0.001f);
    EXPECT_NEAR(windows[2].second, -10.0f, 0.001f);
    EXPECT_NEAR(windows[3].first, 108.0f, 0.001f);
    EXPECT_EQ(texts, (std::vector<std::string>{"错误代号0371: ADC量程配置过小"}));
}

TEST_P(LevelAutoConfigTest, TheReadAndTheKinds) {
    ASSERT_TRUE(Show(9, 3, kAutoPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 202, 141}));
    EXPECT_FALSE(Page(kAutoPage).Child(19103).IsVisible());
#ifdef TVX_LEVEL_QUELLAN_FORM
    // The layer's third kind, its drive voltage shown only while chosen.
    ASSERT_TRUE(Page(kAutoPage).Child(kAutoVoltage));
    EXPECT_TRUE(ui::Button(Page(kAutoPage).Child(kAutoSilicon)).GetCheck() == 1);
    for (int id : {19031, 19108}) EXPECT_FALSE(Page(kAutoPage).Child(id).IsVisible()) << id;
    ASSERT_TRUE(Press(kAutoPage, kAutoVoltage));
    EXPECT_EQ(ui::ComboBox(Page(kAutoPage).Child(kAutoPolarity)).GetCount(), 2);
    EXPECT_EQ(Shown(kAutoPage, kAutoStart), "恒压自动配置");
    EXPECT_EQ(Shown(kAutoPage, 19030), "提示：请给仪表加入满量程(实际应用量程)信号!");
    EXPECT_EQ(Shown(kAutoPage, 19108), "4.75 V");
    for (int id : {19031, 19108}) EXPECT_TRUE(Page(kAutoPage).Child(id).IsVisible()) << id;
    EXPECT_FALSE(ui::Button(Page(kAutoPage).Child(kAutoSilicon)).GetCheck() == 1);
    ASSERT_TRUE(Press(kAutoPage, kAutoSilicon));
    for (int id : {19031, 19108}) EXPECT_FALSE(Page(kAutoPage).Child(id).IsVisible()) << id;
    EXPECT_FALSE(ui::Button(Page(kAutoPage).Child(kAutoVoltage)).GetCheck() == 1);
#else
    EXPECT_FALSE(Page(kAutoPage).Child(19104));
#endif
    EXPECT_EQ(ui::ComboBox(Page(kAutoPage).Child(kAutoPolarity)).GetCount(), 2);
    ASSERT_TRUE(Press(kAutoPage, kAutoCeramic));
    EXPECT_EQ(ui::ComboBox(Page(kAutoPage).Child(kAutoPolarity)).GetCount(), 1);
    EXPECT_EQ(Shown(kAutoPage, kAutoPolarity), "单极性");
    ASSERT_TRUE(Press(kAutoPage, kAutoSilicon));
    EXPECT_EQ(Shown(kAutoPage, kAutoPolarity), "双极性");
}

// A run starts only from the excitation and window this showing read.
// Before, with block 14 unanswered from the start, the start button wrote
// the excitation and the first window and then failed on the read-back;
// after a show whose 15, block 14 or 141 failed it ran all the same.
TEST_P(LevelAutoConfigTest, AfterAFailedReadOfTheExcitationOrTheWindowTheStartSendsNothing) {
    struct Case {
        std::string what;
        std::set<int> silent;
        bool stillSilent;   // the instrument gives no answer to them when the run starts either
    };
    const Case cases[] = {
        {"15 silent", {15}, false},
        {"block 14 silent", {202}, false},
        {"141 silent", {141}, false},
        {"block 14 silent from then on", {202}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        host.SetSilent(c.silent);
        boxes.clear();
        AnswerBox();
        library->setBtnDown(9, 3);
        if (!c.stillSilent) host.SetSilent({});
        ASSERT_EQ(boxes.size(), 1u);
        for (int id : {kAutoExcitation, kAutoLower, kAutoUpper}) {
            // 141 alone failing leaves the excitation block 14 brought.
            if (id != kAutoExcitation || !c.silent.contains(141)) EXPECT_EQ(Shown(kAutoPage, id), "") << id;
        }
        host.ClearRecords();
        AnswerBox();
        ASSERT_TRUE(Press(kAutoPage, kAutoStart));
        EXPECT_EQ(host.Commands(), std::vector<int>{});
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u) << boxes[1].text;
        host.SetSilent({});
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
}

#ifdef TVX_LEVEL_QUELLAN_FORM
// ---- The constant-voltage sensor (the Quellan layer's form) ----

TEST_P(LevelAutoConfigTest, TheConstantVoltageWindowHoldsTheSignal) {
    using Window = std::pair<float, float>;
    struct Case {
        const char* name;
        int polarity;   // 0 bipolar, 1 unipolar
        float reading;  // mV as it comes
        std::vector<Window> windows;
        const char* lower;   // shown; nullptr: not filled
        const char* upper;
        const char* fault;   // "" none
    };
    const Case cases[] = {
        {"bipolar 100 mV: v 120", 0, 100.0f, {{2350.0f, -2350.0f}, {150.0f, -150.0f}}, "-150", "150", ""},
        {"bipolar 1 mV: too small a span", 0, 1.0f, {{2350.0f, -2350.0f}, {10.0f, -10.0f}}, "-10", "10",
         "错误代号2095: 信号量程过小!"},
        {"bipolar -1900 mV: v -2280, too low, yet in the widest window", 0, -1900.0f,
         {{2350.0f, -2350.0f}, {2350.0f, -2350.0f}}, "-2350", "2350",
         "错误代号2067: 传感器输出电压过低，请检查传感器接线!"},
        {"unipolar 20 mV: not inside 0 to 20", 1, 20.0f, {{4700.0f, 0.0f}, {36.0f, 0.0f}}, "0", "36", ""},
        {"unipolar 4800 mV: too high", 1, 4800.0f, {{4700.0f, 0.0f}}, nullptr, nullptr,
         "错误代号2068: 传感器输出电压过高，请检查传感器接线!"},
        {"unipolar 1 mV: too low, yet a window", 1, 1.0f, {{4700.0f, 0.0f}, {20.0f, 0.0f}}, "0", "20",
         "错误代号2067: 传感器输出电压过低，请检查传感器接线!"},
        {"no number: no window", 0, std::nanf(""), {{2350.0f, -2350.0f}}, nullptr, nullptr, "错误代号2010: ADC配置失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        Run(kAutoVoltage, {c.reading}, c.polarity);
        EXPECT_EQ(ExcitationCodes(), (std::vector<int>{254}));
        EXPECT_EQ(Windows(), c.windows);
        EXPECT_EQ(Count(33), 1u);
        EXPECT_TRUE(host.ProgressSteps().size() <= 1u) << "no steps of its own";
        if (c.lower) {
            EXPECT_EQ(Shown(kAutoPage, kAutoExcitation), "OFF");
            EXPECT_EQ(Shown(kAutoPage, kAutoLower), c.lower);
            EXPECT_EQ(Shown(kAutoPage, kAutoUpper), c.upper);
        } else {
            EXPECT_EQ(Shown(kAutoPage, kAutoUpper), "");
        }
        if (*c.fault) EXPECT_EQ(texts, (std::vector<std::string>{c.fault}));
        else EXPECT_TRUE(texts.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelAutoConfigTest, AConstantVoltageRunStopsAtARefusedExcitation) {
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    Run(kAutoVoltage, {100.0f});
    EXPECT_EQ(Count(142), 0u);
    EXPECT_EQ(Count(33), 0u);
    EXPECT_EQ(texts, (std::vector<std::string>{"错误代号2010: ADC配置失败!"}));
}
#endif

#ifdef TVX_LEVEL_QUELLAN_FORM
// ---- The later attempts of the diffused-silicon search (the layer's form) ----

// Attempt 1 codes 59 and 28 (ratio 59 / 28), attempt 2 codes 33 and 16
// (33 / 16), attempt 3 codes 19 and 5 (3.8); Z 0 and Rb 50 or 40 throughout.
constexpr float kQuellanLowerBandRa1 = 0.47f * 59.0f / 28.0f * 50.0f;   // e 0.47 in attempt 1
constexpr float kQuellanLowerBandRa2 = 0.5f * 33.0f / 16.0f * 40.0f;    // e 0.5 in attempt 2

TEST_P(LevelAutoConfigTest, TheLaterAttemptsChooseTheCurrentOrEndWithTheirCodes) {
    struct Case {
        const char* name;
        std::vector<float> readings;   // 0050, Ra, Z, Rb, attempt 2 Ra, Rb, attempt 3 Ra, Rb, then V
        std::vector<int> codes;        // block 16 in order
        std::size_t readingsTaken;
        const char* text;
        float lastTop;                 // the last window written
    };
    const Case cases[] = {
        // e 1.0 in attempt 2: 0.9 × 0.7 mA read back as 33, code 29.
        {"e 0.47, then e 1.0 in attempt 2",
         {100.0f, kQuellanLowerBandRa1, 0.0f, 50.0f, 82.5f, 40.0f, 90.0f, 90.0f},
         {59, 0, 28, 33, 16, 29},
         8,
         "     配置成功!        ",
         99.0f},
        // e 0.25 in attempt 3: 0.105 mA, the window of 1.1 × 90, no check loop.
        {"e 0.25 in attempt 3",
         {100.0f, kQuellanLowerBandRa1, 0.0f, 50.0f, kQuellanLowerBandRa2, 40.0f, 38.0f, 40.0f, 90.0f, 90.0f},
         {59, 0, 28, 33, 16, 19, 5, 5},
         9,
         "错误代号0293: 传感器有故障，请检查!",
         99.0f},
        {"d 0 in attempt 3",
         {100.0f, kQuellanLowerBandRa1, 0.0f, 50.0f, kQuellanLowerBandRa2, 40.0f, 38.0f, 0.0f, 90.0f},
         {59, 0, 28, 33, 16, 19, 5},
         8,
         "错误代号0291: 传感器信号不合理!",
         120.0f},
        // A reading that is no number is refused where it is taken: no e is
        // formed from it and no current follows.
        {"Ra no number in attempt 1", {100.0f, std::nanf(""), 0.0f, 50.0f}, {59}, 2,
         "错误代号0080: 传感器采集值读取失败!", 120.0f},
        {"Rb no number in attempt 1", {100.0f, 100.0f, 0.0f, std::nanf("")}, {59, 0, 28}, 4,
         "错误代号0140: 传感器采集值读取失败!", 120.0f},
        {"Ra no number in attempt 2", {100.0f, kQuellanLowerBandRa1, 0.0f, 50.0f, std::nanf("")}, {59, 0, 28, 33}, 5,
         "错误代号0180: 传感器采集值读取失败!", 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        warned.clear();
        Run(kAutoSilicon, c.readings);
        EXPECT_EQ(ExcitationCodes(), c.codes);
        EXPECT_EQ(Count(33), c.readingsTaken);
        ASSERT_FALSE(Windows().empty());
        EXPECT_NEAR(Windows().back().first, c.lastTop, 0.001f);
        EXPECT_EQ(texts, (std::vector<std::string>{c.text}));
        EXPECT_EQ(warned, (std::vector<bool>{true}));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelAutoConfigTest, AFinalReadingBelowTheSpanNarrowsTheWindowOnceThenFails) {
    // W 110; 80 is below 85 % of 110, then of 110 × 0.8928571428571428.
    Run(kAutoSilicon, {100.0f, 100.0f, 0.0f, 50.0f, 100.0f, 80.0f, 80.0f});
    const auto windows = Windows();
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_NEAR(windows[2].first, 110.0f, 0.001f);
    EXPECT_NEAR(windows[3].first, 110.0f * 0.8928571428571428f, 0.001f);
    EXPECT_NEAR(windows[3].second, -110.0f * 0.8928571428571428f, 0.001f);
    EXPECT_EQ(Count(33), 7u);
    EXPECT_EQ(texts, (std::vector<std::string>{"错误代号0372: ADC量程配置过大"}));
}

TEST_P(LevelAutoConfigTest, EachFailingTransactionOfTheLaterAttemptsEndsItWithItsCode) {
    struct Case {
        int command;
        int occurrence;   // within the run
        const char* text;
        int last;         // the last request: a refused write is still read back
    };
    const Case cases[] = {
        {201, 4, "错误代号0160: 激励电流值写入失败!", 202}, {202, 3, "错误代号0160: 激励电流值读取失败!", 202},
        {33, 5, "错误代号0180: 传感器采集值读取失败!", 33},  {201, 5, "错误代号0190: 激励电流值写入失败!", 202},
        {202, 4, "错误代号0190: 激励电流值读取失败!", 202}, {33, 6, "错误代号0210: 激励电流值读取失败!", 33},
        {201, 6, "错误代号0230: 激励电流值写入失败!", 202}, {202, 5, "错误代号0231: 激励电流值读取失败!", 202},
        {33, 7, "错误代号0250: 传感器采集值读取失败!", 33},  {201, 7, "错误代号0260: 激励电流值写入失败!", 202},
        {202, 6, "错误代号0261: 激励电流值读取失败!", 202}, {33, 8, "错误代号0280: 传感器采集值读取失败!", 33},
    };
    // Lower bands in attempts 1 and 2, e 1.0 in attempt 3.
    const std::vector<float> readings = {100.0f, kQuellanLowerBandRa1, 0.0f,   50.0f, kQuellanLowerBandRa2,
                                         40.0f,  152.0f,               40.0f, 90.0f, 90.0f};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ExpectRefusalEndsTheRun(readings, c.command, c.occurrence, c.text, c.last));
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Plugin, LevelAutoConfigTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
