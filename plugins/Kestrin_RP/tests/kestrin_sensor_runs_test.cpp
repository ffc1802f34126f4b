// Pages 9.3 and 9.4 through the loaded library against the simulated sensor
// front end: the RTD calibration's checks and its command sequence, the
// automatic configuration's fill, kinds, adaptive chain, ceramic run and
// fixed configurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kestrin_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace kestrin_rp::testing {
namespace kestrin_sensor_runs_test {
namespace {

namespace simp = tvx::sim::pressure;
namespace rc = tvx::sim::rc;
using Bytes = std::vector<std::uint8_t>;
using tvx::sim::InstrumentState;
using tvx::sim::SignalSource;

constexpr int kRtdPage = 19055;
constexpr int kAutoPage = 19056;
// The plug-in's own message box and its one button.
constexpr int kPluginBox = 19025;
constexpr int kPluginBoxOnlyButton = 19001;

using ::tvx::plugin::testing::G0;
using ::tvx::plugin::testing::G1;
using ::tvx::plugin::testing::Cat;
Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
float FloatAt(const Bytes& b, std::size_t at) { return tvx::sim::wire::GetFloat(b, at); }
// With the six-byte patterns used here the request is 17 bytes: keys at 0 and 1, pattern at 2 to
// 7, check at 8, limits at 9 and 13. ExpectBandBitAndCheck and the FloatAt calls rely on these
// offsets.
Bytes Adc142(const Bytes& pattern, float upper, float lower) {
    std::uint8_t check = 0;
    for (std::uint8_t b : pattern) check ^= b;
    return Cat(Cat(Cat({G0(), G1()}, pattern), {check}), Cat(Float(upper), Float(lower)));
}
// The optional last argument lands in the unit byte of pair 0. For block 14 that byte is the
// excitation code the page shows, so 254 reads as OFF and 38 as 0.790.
void StoreBlock(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, std::uint8_t unit1 = 0) {
    simp::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0].unit = unit1;
    simp::StoreCalBlock(s, b);
}
// A bridge of `perCode` mV per excitation code and `offset` mV, in mV.
void Bridge(InstrumentState& s, float perCode, float offset = 0.0f, std::uint8_t compliance = 253) {
    // The default compliance of 253 lies far above the highest code the run tries, 59, so a bridge
    // stays proportional unless a test passes a lower one.
    simp::SetSensorSignal(s, {.bridge = true, .millivoltsPerCode = perCode, .offsetMillivolts = offset,
                              .complianceCode = compliance});
}

class SensorRunsTest : public KestrinFixture<> {
protected:
    ui::Window Page(int id) { return ui::test::FindDialog(id); }
    // Joins the two records by index, which needs one request recorded for each command, in the
    // same order. The result is a copy and stays valid after ClearRecords.
    std::vector<std::pair<int, Bytes>> Sent() const {
        std::vector<std::pair<int, Bytes>> out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // Keeps the order of sending, so index 0 is the first request of that command since the last
    // ClearRecords.
    std::vector<Bytes> RequestsOf(int command) const {
        std::vector<Bytes> out;
        for (const auto& [c, r] : Sent())
            if (c == command) out.push_back(r);
        return out;
    }
    // The excitation codes of the block-16 writes, in order.
    std::vector<int> ExcitationCodes() const {
        std::vector<int> out;
        // Command 201 writes other blocks too, so byte 2 must be 16 before byte 4 counts as an
        // excitation code. The size test comes first to keep both reads inside the request.
        for (const Bytes& r : RequestsOf(201))
            if (r.size() > 4 && r[2] == 16) out.push_back(r[4]);
        return out;
    }
    // Shows page 9.4 (the kind and pressure question as given) and forgets its read.
    ui::Window ShowAuto(int kind = 19097, int pressure = 1) {
        LoadAndStart();
        library->setBtnDown(9, 4);
        ui::Window page = Page(kAutoPage);
        EXPECT_TRUE(page);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the missing page is
        // reported by the EXPECT above and handed back for the caller's own ASSERT_TRUE.
        if (!page) return page;
        EXPECT_TRUE(ui::test::Click(page.Child(kind)));
        // The metal capacitor kind (19103) hides the pressure question, so there is nothing to
        // select for it.
        if (kind != 19103) {
            EXPECT_TRUE(ui::test::Select(page.Child(19019), pressure));
        }
        host.ClearRecords();
        return page;
    }
    void AnswerPluginBox() {
        // The plug-in's own box is a dialog and not a system message box, so ExpectMessageBox does
        // not answer it. The handler captures the fixture and counts each box, which lets a test
        // demand exactly one.
        ui::test::OnModal(kPluginBox, [this](ui::Dialog& box) {
            ++pluginBoxes;
            ui::test::Click(box, kPluginBoxOnlyButton);
        });
    }
    // Every command 142 the page sent has bit 1 of byte 1 set and a check
    // over the bytes as sent.
    void ExpectBandBitAndCheck() const {
        // Byte 1 of the pattern is r[3]. The silicon patterns carry the bit, while the ceramic
        // pattern's 0x59 does not (0x59 & 0x02 is 0, 0x5B & 0x02 is 2), so the ceramic tests
        // compare whole requests instead. The loop also passes when no 142 was sent; callers check
        // the writes separately.
        for (const Bytes& r : RequestsOf(142)) {
            ASSERT_EQ(r.size(), 17u);
            EXPECT_EQ(r[3] & 0x02, 0x02);
            std::uint8_t check = 0;
            for (std::size_t i = 2; i < 8; ++i) check ^= r[i];
            EXPECT_EQ(r[8], check);
        }
    }
    int pluginBoxes = 0;
};

// ---- Page 9.4: read and fill ----

TEST_F(SensorRunsTest, AutoPageReadsFourCommandsAndShowsTheSensorType) {
    struct Case {
        std::array<std::uint8_t, 5> keys;
        std::uint8_t code;
        const char* type;
        const char* excitation;
        bool spanList;
    };
    // The fourth key byte separates the two sensor types, and under RQR731 the fifth picks the
    // kind: 5 ceramic, 0 silicon, 3 pressure. Only the ceramic kind brings up the span list.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0x01, 0x01}, 254, "当前传感器类型：VQZ41", "OFF", false},
        {{0xFF, 0xFF, 0xFF, 0x00, 0x05}, 38, "当前传感器类型：RQR731->陶瓷电容", "0.790", true},
        {{0xFF, 0xFF, 0xFF, 0x00, 0x00}, 38, "当前传感器类型：RQR731->单晶硅", "0.790", false},
        {{0xFF, 0xFF, 0xFF, 0x00, 0x03}, 38, "当前传感器类型：RQR731->压力", "0.790", false},
    };
    for (const Case& c : cases) {
        // Key bytes and block 14 have to be in place before the page opens, since it fills its
        // texts from one read. Each case therefore loads and unloads the library afresh.
        simp::ScriptKeyBytes(host.State(), {c.keys});
        StoreBlock(host.State(), 14, 0, 0, c.code);
        LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(9, 4);
        const ui::Window page = Page(kAutoPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(host.Commands(), (std::vector<int>{15, 202, 141, 244}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        EXPECT_EQ(host.Requests()[1], (Bytes{G0(), G1(), 14, 0, 0}));
        EXPECT_EQ(page.Child(19033).GetText(), c.type);
        // The text is the code divided by 48.128, in mA: 38 / 48.128 = 0.790. Code 254 is shown as
        // OFF instead of being converted.
        EXPECT_EQ(page.Child(19007).GetText(), c.excitation);
        EXPECT_EQ(page.Child(19032).IsVisible(), c.spanList) << c.type;
        if (c.spanList) {
            EXPECT_EQ(ui::ComboBox(page.Child(19032)).GetCurSel(), 4);
        }
        EXPECT_EQ(page.Child(19028).GetText(), "kPa");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(SensorRunsTest, WriteProtectionDisablesTheRunButNotTheRadios) {
    // The flag has to be set before the page is shown, because the enabling follows from what the
    // page reads.
    host.State().writeProtect = 1;
    LoadAndStart();
    library->setBtnDown(9, 4);
    const ui::Window page = Page(kAutoPage);
    ASSERT_TRUE(page);
    for (int id : {19001, 19018, 19019}) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
    for (int id : {19097, 19102, 19103}) EXPECT_TRUE(page.Child(id).IsEnabled()) << id;
}

TEST_F(SensorRunsTest, EachKindSetsItsTextsAndLists) {
    struct Case {
        int radio;
        const char* button;
        const char* caption;
        std::vector<std::string> items;
        int selected;
        bool question;
        const char* excitation;
        const char* lower;
        const char* upper;
    };
    // These are the preset texts of each kind, hence "0.79" and "125" here against "0.790" and
    // "125.000" once values come from the instrument. Silicon has to stay last: the checks after
    // the loop start from the kind it leaves selected.
    const Case cases[] = {
        {19102, "陶瓷电容自动配置", "ADC极性选择：", {"单极性"}, 0, true, "OFF", "0", "4500"},
        {19103, "金属电容自动配置", "ADC量程设置：", {"-25 ～ 25", "-125 ～ 125", "-150 ～ 150"}, 1, false, "OFF", "-125",
         "125"},
        {19097, "扩散硅自动配置", "ADC极性选择：", {"双极性"}, 0, true, "0.79", "-125", "125"},
    };
    LoadAndStart();
    library->setBtnDown(9, 4);
    const ui::Window page = Page(kAutoPage);
    ASSERT_TRUE(page);
    for (const Case& c : cases) {
        ASSERT_TRUE(ui::test::Click(page.Child(c.radio)));
        EXPECT_EQ(page.Child(19001).GetText(), c.button);
        EXPECT_EQ(page.Child(19026).GetText(), c.caption);
        ui::ComboBox list(page.Child(19018));
        // The count is asserted first so that the item loop cannot ask for an entry the list
        // lacks.
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.items.size())) << c.button;
        for (std::size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(list.GetItemText(static_cast<int>(i)), c.items[i]);
        EXPECT_EQ(list.GetCurSel(), c.selected);
        EXPECT_EQ(page.Child(19019).IsVisible(), c.question) << c.button;
        EXPECT_EQ(page.Child(19007).GetText(), c.excitation);
        EXPECT_EQ(page.Child(19008).GetText(), c.lower);
        EXPECT_EQ(page.Child(19009).GetText(), c.upper);
        // Checks all three radios after each click, so a kind that leaves its predecessor checked
        // fails too.
        for (int radio : {19097, 19102, 19103}) EXPECT_EQ(ui::Button(page.Child(radio)).GetCheck(), radio == c.radio);
    }
    // Silicon under pressure offers both polarities; ceramic shows its span
    // list only without pressure.
    ASSERT_TRUE(ui::test::Select(page.Child(19019), 1));
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetCount(), 2);
    ASSERT_TRUE(ui::test::Click(page.Child(19102)));
    EXPECT_FALSE(page.Child(19032).IsVisible());
    ASSERT_TRUE(ui::test::Select(page.Child(19019), 0));
    EXPECT_TRUE(page.Child(19032).IsVisible());
    EXPECT_EQ(page.Child(19030).GetText(), "提示：请给仪表加入满量程(实际应用量程)压力!");
}

// ---- Page 9.4: the adaptive diffused-silicon chain ----

TEST_F(SensorRunsTest, AProportionalBridgeSettlesInPassOneAndWritesNinetyPercent) {
    // At 2 mV per code, code 59 gives 118 mV and code 28 gives 56 mV. The ratio (118 / 56) × (28 /
    // 59) is 1, so the run needs no second pass.
    Bridge(host.State(), 2.0f);
    const ui::Window page = ShowAuto();
    ASSERT_TRUE(page);
    // The expected text is only a fragment of the box's text; the full string with its padding is
    // compared further down.
    ui::test::ExpectMessageBox(ui::kIdOk, "配置成功");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{16}));
    // Pass 1 (59, 0, 28), then the target 0.9 × 59 / 48.128 mA: code 53.
    EXPECT_EQ(ExcitationCodes(), (std::vector<int>{59, 0, 28, 53}));
    const auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "     配置成功!        ");
    EXPECT_EQ(boxes[0].caption, "提示");
    const std::vector<Bytes> adc = RequestsOf(142);
    ASSERT_EQ(adc.size(), 3u);
    EXPECT_EQ(FloatAt(adc[0], 9), 625.0f);
    EXPECT_EQ(FloatAt(adc[0], 13), -625.0f);
    // The second window is 1.2 times the reading at code 59, 2 × 59 = 118 mV, so ±141.6 mV
    // replaces the wide ±625 mV start.
    EXPECT_FLOAT_EQ(FloatAt(adc[1], 9), static_cast<float>(1.2 * 118));
    // The final window is fitted to the excitation actually written: code 53 gives 2 × 53 = 106
    // mV, and 1.1 times that is 116.6 mV.
    EXPECT_FLOAT_EQ(FloatAt(adc[2], 9), static_cast<float>(1.1 * 106));
    EXPECT_FLOAT_EQ(FloatAt(adc[2], 13), static_cast<float>(-1.1 * 106));
    ExpectBandBitAndCheck();
    // The page shows the current of the whole code, 53 / 48.128 = 1.101 mA, not the unrounded
    // target of 1.103 mA.
    EXPECT_EQ(page.Child(19007).GetText(), "1.101");
    EXPECT_EQ(page.Child(19009).GetText(), "116.600");
}

TEST_F(SensorRunsTest, NoBridgeSignalStopsWithErrorZeroOneFiveOne) {
    Bridge(host.State(), 0.0f);
    const ui::Window page = ShowAuto();
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdOk, "错误代号0151");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    const auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "错误代号0151: 传感器信号不合理!");
    EXPECT_EQ(boxes[0].caption, "警告");
    // The mask keeps the icon bits and drops the button bits, so the comparison concerns the icon
    // alone.
    EXPECT_EQ(boxes[0].flags & 0xF0u, static_cast<unsigned>(ui::kMbIconWarning));
    EXPECT_EQ(ExcitationCodes(), (std::vector<int>{59, 0, 28}));
    // The last command is a reading: after the error the run sends neither another excitation nor
    // another window.
    EXPECT_EQ(host.Commands().back(), 33);
}

TEST_F(SensorRunsTest, ASaturatedBridgeGoesOnToPassThree) {
    // Above code 15 the bridge stops following: ratios 0.475 and 0.485.
    Bridge(host.State(), 4.0f, 0.0f, 15);
    const ui::Window page = ShowAuto();
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdOk, "配置成功");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    // Pass 3 (19 and 5) finds the ratio 0.79: 0.9 × 5/48.128 × 3 mA, code 13.
    EXPECT_EQ(ExcitationCodes(), (std::vector<int>{59, 0, 28, 33, 16, 19, 5, 13}));
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

TEST_F(SensorRunsTest, ASmallFirstReadingGivesTheSmallestWindow) {
    // Chosen so that code 59 reads 10 mV. 1.2 times that would be a window of only 12 mV, below
    // the lower bound of 25 mV.
    Bridge(host.State(), 10.0f / 59);
    const ui::Window page = ShowAuto();
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    const std::vector<Bytes> adc = RequestsOf(142);
    ASSERT_GE(adc.size(), 2u);
    EXPECT_EQ(FloatAt(adc[1], 9), 25.0f);
    EXPECT_EQ(FloatAt(adc[1], 13), -25.0f);
}

TEST_F(SensorRunsTest, TheWindowCheckWidensOnceThenFails) {
    struct Case {
        float offset;
        std::size_t adcWrites;
        const char* box;
        const char* upper;
    };
    // Readings above 96 % of the window: with the offset 10 mV the widened
    // window fits, with 20 mV the reading fills it again.
    const Case cases[] = {
        {10.0f, 4, "     配置成功!        ", "125.928"},
        {20.0f, 4, "错误代号0371: ADC量程配置过小", "125.928"},
    };
    for (const Case& c : cases) {
        // The list of boxes keeps growing over the cases, so each case counts from where it
        // started.
        const std::size_t before = ui::test::MessageBoxes().size();
        Bridge(host.State(), 2.0f, c.offset);
        const ui::Window page = ShowAuto();
        ASSERT_TRUE(page);
        ui::test::ExpectMessageBox(ui::kIdOk, c.box);
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1) << c.offset;
        EXPECT_EQ(boxes[before].text, c.box);
        // Four writes in both cases: the ±625 mV start, the window from the first reading, the
        // fitted window and the single widening. A failure does not lead to a fifth.
        EXPECT_EQ(RequestsOf(142).size(), c.adcWrites) << c.offset;
        // The widened limit is shown even when the run ends with the error.
        EXPECT_EQ(page.Child(19009).GetText(), c.upper);
        ExpectBandBitAndCheck();
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- Page 9.4: the ceramic run and the fixed configurations ----

TEST_F(SensorRunsTest, CeramicRunPicksTheSpanFromTheFirstReading) {
    struct Case {
        float mv;
        float drift;
        std::uint8_t gain;
        float upper;
        const char* box;   // nullptr: none
        const char* shownUpper;
    };
    // The upper limit follows the gain as 4500 × 12 / gain: 36 gives 1500 mV, 48 gives 1125 mV, 12
    // keeps 4500 mV. The drift acts between the two readings: 1000 mV picks 1500 mV, and the
    // second reading of 1150 or 850 mV then makes that window too small or too large. In those two
    // cases the limit stays blank, while the too-low and too-high outputs still show 4500.
    const Case cases[] = {
        {1000.0f, 0.0f, 36, 1500.0f, nullptr, "1500.000"},
        {1000.0f, 150.0f, 36, 1500.0f, "错误代号2095: ADC量程配置过小!", ""},
        {1000.0f, -150.0f, 36, 1500.0f, "错误代号2096: ADC量程配置过大!", ""},
        {500.0f, 0.0f, 12, 4500.0f, "错误代号2067: 传感器输出电压过低，请检查传感器接线!", "4500.000"},
        {4495.0f, 0.0f, 12, 4500.0f, "错误代号2068: 传感器输出电压过高，请检查传感器接线!", "4500.000"},
        {800.0f, 0.0f, 48, 1125.0f, nullptr, "1125.000"},
    };
    for (const Case& c : cases) {
        const std::size_t before = ui::test::MessageBoxes().size();
        simp::SetSensorSignal(host.State(), {.millivolts = c.mv, .driftPerReading = c.drift});
        const ui::Window page = ShowAuto(19102, 1);
        ASSERT_TRUE(page);
        // A scripted answer is queued only where a box is due; the count after the run then shows
        // that the other cases open none.
        if (c.box) ui::test::ExpectMessageBox(ui::kIdOk, c.box);
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        // The sequence is the same for good and bad signals: excitation, widest window, reading,
        // chosen window, second reading. Even an output that is too low or too high gets its
        // second window.
        EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 33, 142, 33})) << c.mv;
        const std::vector<Bytes> adc = RequestsOf(142);
        ASSERT_EQ(adc.size(), 2u);
        EXPECT_EQ(adc[0], Adc142({G0(), 0x59, 0x40, 12, 6, 1}, 4500, 0));
        EXPECT_EQ(adc[1], Adc142({G0(), 0x59, 0x40, c.gain, 6, 5}, c.upper, 0)) << c.mv;
        EXPECT_EQ(page.Child(19009).GetText(), c.shownUpper) << c.mv;
        EXPECT_EQ(ui::test::MessageBoxes().size() - before, c.box ? 1u : 0u) << c.mv;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(SensorRunsTest, CeramicRunReportsAFailedTransaction) {
    simp::SetSensorSignal(host.State(), {.millivolts = 1000.0f});
    const ui::Window page = ShowAuto(19102, 1);
    ASSERT_TRUE(page);
    // Refused before the click, so the first window write fails. The run stops there, with no
    // reading after it and the limit left blank.
    host.Model().refusals.refuse(142, rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "错误代号2010: 陶瓷电容ADC配置失败!");
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142}));
    EXPECT_EQ(page.Child(19009).GetText(), "");
}

TEST_F(SensorRunsTest, FixedConfigurationsWriteTheirSettings) {
    {
        // Pressure answer 0 selects the fixed configuration, which takes no reading (no command
        // 33): excitation code 38 and ±125 mV go out, then 202 and 141 read back the values shown
        // below.
        const ui::Window page = ShowAuto(19097, 0);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 202, 141}));
        EXPECT_EQ(ExcitationCodes(), (std::vector<int>{38}));
        const Bytes adc = RequestsOf(142)[0];
        EXPECT_EQ(FloatAt(adc, 9), 125.0f);
        EXPECT_EQ(FloatAt(adc, 13), -125.0f);
        ExpectBandBitAndCheck();
        EXPECT_EQ(page.Child(19007).GetText(), "0.790");
        EXPECT_EQ(page.Child(19009).GetText(), "125.000");
        ASSERT_TRUE(EndAndUnload());
    }
    {
        const ui::Window page = ShowAuto(19102, 0);
        ASSERT_TRUE(page);
        // Entry 2 is the span with gain 36 and 1500 mV, the same setting the measured ceramic run
        // picks for 1000 mV.
        ASSERT_TRUE(ui::test::Select(page.Child(19032), 2));
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        // Here the window goes out before the excitation, the reverse of the silicon order above.
        EXPECT_EQ(host.Commands(), (std::vector<int>{142, 201, 202, 141}));
        EXPECT_EQ(RequestsOf(142)[0], Adc142({G0(), 0x59, 0x40, 36, 6, 5}, 1500, 0));
        EXPECT_EQ(ExcitationCodes(), (std::vector<int>{254}));
        EXPECT_EQ(page.Child(19007).GetText(), "OFF");
        EXPECT_EQ(page.Child(19009).GetText(), "1500.000");
        ASSERT_TRUE(EndAndUnload());
    }
    {
        const ui::Window page = ShowAuto(19103);
        ASSERT_TRUE(page);
        // With the selection cleared, the run falls back to the ±150 mV window instead of the ±125
        // mV entry that is selected by default.
        ASSERT_TRUE(ui::test::Select(page.Child(19018), -1));
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        EXPECT_EQ(host.Commands(), (std::vector<int>{142, 201}));
        EXPECT_EQ(RequestsOf(142)[0], Adc142({G0(), 0x5B, 0x40, 0x64, 0x00, 0x04}, 150, -150));
        EXPECT_EQ(page.Child(19008).GetText(), "-150.000");
        EXPECT_EQ(page.Child(19009).GetText(), "150.000");
    }
}

// ---- Page 9.3 ----

class RtdRunTest : public SensorRunsTest {
protected:
    // The simulated input gives 120 mV of offset plus 0.1 mV/Ω × 250 Ω, 145 mV in all, just inside
    // the ±150 mV window. The optional callback changes the instrument before the library loads,
    // so its settings are part of the page's first read.
    ui::Window ShowRtd(const std::function<void(InstrumentState&)>& instrument = {}) {
        simp::SetSensorSignal(host.State(), {.offsetMillivolts = 120.0f,
                                             .resistanceInput = true,
                                             .inputOhms = 250.0f,
                                             .millivoltsPerOhm = 0.1f});
        if (instrument) instrument(host.State());
        LoadAndStart();
        library->setBtnDown(9, 3);
        ui::Window page = Page(kRtdPage);
        EXPECT_TRUE(page);
        host.ClearRecords();
        return page;
    }
};

TEST_F(RtdRunTest, TheResistorValueIsCheckedBeforeAnything) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // Both limits are inclusive, and text that is empty or not a number is refused like a value
    // out of range.
    const Case cases[] = {{"50", true}, {"260", true}, {"49.99", false}, {"260.01", false}, {"", false}, {"abc", false}};
    const ui::Window page = ShowRtd();
    ASSERT_TRUE(page);
    for (const Case& c : cases) {
        host.ClearRecords();
        page.Child(19009).SetText(c.text);
        // The question comes before the value check, so even a refused value needs the Yes
        // scripted first and the warning second.
        ui::test::ExpectMessageBox(ui::kIdYes, "是否要进行温度设置校准");
        if (!c.accepted) ui::test::ExpectMessageBox(ui::kIdOk, "50Ω~260Ω");
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        EXPECT_EQ(host.Commands().empty(), !c.accepted) << c.text;
    }
    // "否" at the question: nothing.
    host.ClearRecords();
    page.Child(19009).SetText("250");
    ui::test::ExpectMessageBox(ui::kIdNo, "是否要进行温度设置校准");
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(RtdRunTest, WithTheResistorTheRunMeasuresAndWritesFifteenPoints) {
    simp::OutputBlock out;
    out.flag = 1;
    const ui::Window page = ShowRtd([&](InstrumentState& s) { simp::SetOutputBlock(s, out); });
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdYes, "是否要进行温度设置校准");
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{29}));
    // Indices 0 to 9 are the preparation, 10 to 24 the fifteen points and 25 to 28 the closing
    // read and writes. That makes 29 commands, the same as the progress steps. The checks below
    // address requests by these positions, so a command added early shifts all of them.
    std::vector<int> expected{142, 132, 201, 33, 201, 33, 44, 238, 201, 201};
    expected.insert(expected.end(), 15, 201);
    expected.insert(expected.end(), {202, 201, 201, 201});
    ASSERT_EQ(host.Commands(), expected);
    const auto sent = Sent();
    EXPECT_EQ(sent[0].second, Adc142({G0(), 0x5B, 0x40, 100, 0, 4}, 150, -150));
    EXPECT_EQ(sent[1].second, Cat(Cat({G0(), G1(), 0, 0, 12}, Float(400.006f)), Float(-200.006f)));
    // The first reading is taken with the excitation off and gives the 120 mV offset; the second
    // follows at code 24 and gives 145 mV.
    EXPECT_EQ(Bytes(sent[2].second.begin(), sent[2].second.begin() + 5),
              (Bytes{G0(), G1(), 16, tvx::hart::ExcitationWriteKey(), 254}));
    EXPECT_EQ(sent[4].second[4], 24);
    EXPECT_EQ(sent[3].second, (Bytes{4, 4, 4, 4}));
    EXPECT_EQ(sent[6].second, (Bytes{32}));
    EXPECT_EQ(sent[7].second, Cat(Cat({G0(), G1(), 26, 26, 26, 26, 2}, Float(0.248642f)), {1}));
    // Block 2 carries the number of points, 15, and is written ahead of the points themselves.
    EXPECT_EQ(Bytes(sent[9].second.begin(), sent[9].second.begin() + 4), (Bytes{G0(), G1(), 2, 15}));
    // Z = 120 mV, C = 145 mV over 250 Ω (within the ±150 mV window).
    const double z = 120.0, slope = (145.0 - 120.0) / 250.0;
    const Bytes& first = sent[10].second;
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 6), (Bytes{G0(), G1(), 4, 0, 0, 253}));
    // A point pairs a signal with a temperature. The slope is 0.1 mV/Ω, so 18.52008 Ω becomes 120
    // + 1.852 = 131.852 mV, stored against -200 in unit 32.
    EXPECT_EQ(FloatAt(first, 6), static_cast<float>(z + slope * 18.52008));
    EXPECT_EQ(first[10], 32);
    EXPECT_EQ(FloatAt(first, 11), -200.0f);
    EXPECT_EQ(first[15], 32);
    EXPECT_EQ(FloatAt(first, 16), 0.0f);
    const Bytes& last = sent[24].second;
    EXPECT_EQ(last[3], 14);
    // The last point works the same way: 120 + 0.1 × 247.092 = 144.709 mV, stored against 400.
    EXPECT_EQ(FloatAt(last, 6), static_cast<float>(z + slope * 247.092));
    EXPECT_EQ(FloatAt(last, 11), 400.0f);
    EXPECT_EQ(host.State().pvUnit, 32);
    // The state block's first flag set, the second's cleared; then 250 and 255.
    EXPECT_EQ(sent[26].second[2], 0);
    EXPECT_EQ(sent[26].second[3] & 1, 1);
    EXPECT_EQ(sent[26].second[4] & 1, 0);
    EXPECT_EQ(sent[27].second[2], 250);
    EXPECT_EQ(sent[28].second[2], 255);
    // Confirms that every scripted answer was used, so the question really was asked.
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(RtdRunTest, WithoutTheResistorTheNominalSlopeOfTheRange) {
    struct Case {
        int range;
        float upperLimit;
        float slope;
        double lastOhms;
        float lastCelsius;
    };
    // The slopes are 131072 / 300 and 131072 / 500 counts per ohm. The last point of range 0 is
    // 436.90668 × 247.092 + 131072, about 239028 counts; range 1 ends near 231507.
    const Case cases[] = {{0, 400.006f, 436.90668f, 247.092, 400.0f}, {1, 850.006f, 262.144f, 383.1287, 825.0f}};
    for (const Case& c : cases) {
        const ui::Window page = ShowRtd();
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Select(page.Child(19018), c.range));
        ASSERT_TRUE(ui::test::Select(page.Child(19019), 1));
        EXPECT_FALSE(page.Child(19009).IsEnabled());
        // This text would fail the resistor check, so a run that gets through shows that the field
        // is ignored in this mode.
        page.Child(19009).SetText("not read");
        ui::test::ExpectMessageBox(ui::kIdYes, "是否要进行温度设置校准");
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{26}));
        const auto sent = Sent();
        // Three commands fewer than with the resistor: the excitation-off write and the two
        // readings drop out. The fifteen points therefore sit at 7 to 21.
        ASSERT_EQ(sent.size(), 26u);
        EXPECT_EQ(FloatAt(sent[1].second, 5), c.upperLimit);
        EXPECT_EQ(sent[2].first, 201);
        EXPECT_EQ(sent[2].second[4], 24);
        EXPECT_EQ(sent[3].first, 44);
        const Bytes& last = sent[21].second;
        // The float slope is widened to double and the sum narrowed once at the end; rounding at
        // another step could change the last bit of an exact comparison.
        EXPECT_EQ(FloatAt(last, 6), static_cast<float>(double{c.slope} * c.lastOhms + 131072.0));
        EXPECT_EQ(FloatAt(last, 11), c.lastCelsius);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RtdRunTest, AFailedSecondPointStopsTheTableWithOneBox) {
    const ui::Window page = ShowRtd();
    ASSERT_TRUE(page);
    // 201: the two selectors, blocks 0 and 2, point 0, point 1.
    host.Model().refusals.refuse(201, rc::kInvalidSelection, 6);
    // The failure is reported in the plug-in's own dialog, so it needs this handler besides the
    // scripted answer to the question.
    AnswerPluginBox();
    ui::test::ExpectMessageBox(ui::kIdYes, "是否要进行温度设置校准");
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    const auto sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().first, 201);
    // Block 4 with index 1 is the refused point. As the last request sent, it shows that neither a
    // further point nor the closing blocks followed.
    EXPECT_EQ(sent.back().second[2], 4);
    EXPECT_EQ(sent.back().second[3], 1);
    EXPECT_EQ(pluginBoxes, 1);
}

TEST_F(RtdRunTest, WriteProtectionDisablesTheCalibration) {
    // Set through the callback because the page has to read the flag while it opens.
    const ui::Window page = ShowRtd([](InstrumentState& s) { s.writeProtect = 1; });
    ASSERT_TRUE(page);
    for (int id : {19009, 19000, 19018, 19019}) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
    EXPECT_EQ(page.Child(19007).GetText(), "Pt100 铂电阻");
}


// Pass 3 of the adaptive diffused-silicon run: a ratio of 0.24 to 0.28 marks
// a sensor fault, a proportional one whose target falls below 0.105 mA a
// bridge of too high an impedance. Either way the run writes the smallest
// excitation (code 5) and the fitted window, then ends with the message of
// its code.
TEST_F(SensorRunsTest, PassThreesSensorFaultAndBridgeImpedanceEndTheRunWithTheirMessages) {
    struct Case {
        const char* what;
        SignalSource signal;
        const char* text;
    };
    // Drift trace: the first reading, 2.375 × 38 = 90.25 mV, sets a window of 108.3 mV, and the
    // zero reading is 26 mV. In pass 3 code 19 is held at 108.3 mV and code 5 reads 102.875 mV, so
    // (82.3 / 76.875) × 5 / 19 = 0.282, just above the fault band. The target 0.9 × 5 / 48.128 ×
    // 1.071 is 0.100 mA, below the 0.105 mA limit.
    const Case cases[] = {
        // Saturated at code 5: every pass reads the same output, pass 3 the ratio 5/19.
        {"sensor fault", {.bridge = true, .millivoltsPerCode = 0.25f, .complianceCode = 5},
         "错误代号0293: 传感器有故障，请检查!"},
        // A drifting bridge held by the window: ratios 0.461, 0.518 and 0.282,
        // target 0.100 mA.
        {"bridge impedance",
         {.bridge = true, .millivoltsPerCode = 2.375f, .complianceCode = 38, .driftPerReading = 13.0f},
         "错误代号0294: 桥路阻抗过大，退出!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simp::SetSensorSignal(host.State(), c.signal);
        const ui::Window page = ShowAuto();
        ASSERT_TRUE(page);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "警告");
        EXPECT_EQ(boxes[0].flags & 0xF0u, static_cast<unsigned>(ui::kMbIconWarning));
        // The first seven codes are the three passes; the closing 5 is the smallest excitation,
        // written in place of a computed target.
        EXPECT_EQ(ExcitationCodes(), (std::vector<int>{59, 0, 28, 33, 16, 19, 5, 5}));
        // After the last excitation write the window goes out once more.
        const auto sent = Sent();
        // Both indices start at 0, so if neither write is found the strict comparison below still
        // fails.
        std::size_t lastExcitation = 0, lastWindow = 0;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].first == 201 && sent[i].second.size() > 2 && sent[i].second[2] == 16) lastExcitation = i;
            if (sent[i].first == 142) lastWindow = i;
        }
        EXPECT_GT(lastWindow, lastExcitation);
        ASSERT_TRUE(EndAndUnload());
        // Also empties the list of boxes, which is why each case can expect exactly one.
        ui::test::ClearScripts();
        host.ClearRecords();
    }
}

}  // namespace
}  // namespace kestrin_sensor_runs_test
}  // namespace kestrin_rp::testing
