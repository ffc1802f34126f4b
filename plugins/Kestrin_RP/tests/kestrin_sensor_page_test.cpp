// Page 9.1 through the loaded library: its read, the sensor range written
// with either language's maker names, the reference switched to the supply
// voltage and the adaptive start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kestrin_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace kestrin_rp::testing {
namespace kestrin_sensor_page_test {
namespace {

namespace simp = tvx::sim::pressure;
using Bytes = std::vector<std::uint8_t>;
using KestrinSensorTest = KestrinFixture<>;

constexpr int kSensorPage = 19053;

using ::tvx::plugin::testing::G0;
using ::tvx::plugin::testing::G1;
using ::tvx::plugin::testing::Cat;
Bytes Float(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
// The check is the XOR of the pattern alone; the two leading key bytes and the limits stay out of
// it. For {G0, 0x59, 0x40, 0x0C, 0x06, 0x01} the five constants fold to 0x12, which is then XORed
// with G0(). A six-byte pattern puts the check at index 8, the upper limit at 9 and the lower at
// 13, the offsets the last test reads.
Bytes Adc142(const Bytes& pattern, float upper, float lower) {
    std::uint8_t check = 0;
    for (std::uint8_t b : pattern) check ^= b;
    return Cat(Cat(Cat({G0(), G1()}, pattern), {check}), Cat(Float(upper), Float(lower)));
}


TEST_F(KestrinSensorTest, PageNineOneReadsFiveCommandsAndShowsTheSensor) {
    // Set before the library loads so that the page's read finds it: 3 and 0x26 must come out as
    // entries 1 and 4 of the two lists, the same pair the next test sends the other way.
    simp::SetModuleData(host.State(), 3, 0x26);
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(9, 1);
    const ui::Window page = ui::test::FindDialog(kSensorPage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 141, 128, 202, 202}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    // The two 202 reads look alike in the command list, so the last one is pinned to block 14,
    // whose first unit byte holds the excitation code.
    EXPECT_EQ(host.Requests()[4], (Bytes{G0(), G1(), 14, 0, 0}));
    EXPECT_EQ(ui::Button(page.Child(19097)).GetCheck(), 1);
    EXPECT_EQ(ui::ComboBox(page.Child(19018)).GetCurSel(), 1);
    EXPECT_EQ(ui::ComboBox(page.Child(19019)).GetCurSel(), 4);
    EXPECT_EQ(page.Child(19007).GetText(), "250.000");
    EXPECT_EQ(page.Child(19021).GetText(), "传感器类型：");
}

TEST_F(KestrinSensorTest, EitherLanguagesMakerNamesWriteTheSameCodeByte) {
    for (int language : {0, 1}) {
        // Both passes share one simulated instrument and the first leaves 0x26 and ±700 behind.
        // Without this reset the second language could pass with nothing written.
        simp::SetModuleData(host.State(), 3, 0x25);   // 5E (±200)kPa as the model has it
        host.State().sensorUpperLimit = 250.0f;
        host.State().sensorLowerLimit = -250.0f;
        LoadAndStart(language);
        library->setBtnDown(9, 1);
        const ui::Window page = ui::test::FindDialog(kSensorPage);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Select(page.Child(19018), 1));   // 维恒 / Weiheng
        ASSERT_TRUE(ui::test::Select(page.Child(19019), 4));   // 6E (±700)kPa
        host.ClearRecords();
        ASSERT_TRUE(ui::test::Click(page.Child(19001)));
        ASSERT_EQ(host.Commands(), (std::vector<int>{132, 14})) << language;
        EXPECT_EQ(host.Requests()[0], Cat(Cat({G0(), G1(), 3, 0x26, 12}, Float(700)), Float(-700))) << language;
        EXPECT_EQ(host.State().sensorUpperLimit, 700.0f);
        EXPECT_EQ(page.Child(19008).GetText(), "-700.000");   // read back with 14
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KestrinSensorTest, OnlyTheReferenceToVddTurnsTheExcitationOffFirst) {
    simp::CalBlock follows;
    follows.blockNumber = 0;
    follows.param1 = 0x40;
    simp::StoreCalBlock(host.State(), follows);
    // The 2.5 stored here has to come back scaled in the fifth request, which shows that the page
    // rewrites what it has read and not a constant.
    simp::CalBlock eight;
    eight.blockNumber = 8;
    eight.pairs[0].value = 2.5f;
    eight.pairs[1].value = -1.0f;
    simp::StoreCalBlock(host.State(), eight);
    LoadAndStart();
    library->setBtnDown(9, 1);
    const ui::Window page = ui::test::FindDialog(kSensorPage);
    ASSERT_TRUE(page);
    ui::test::ExpectMessageBox(ui::kIdYes, "4500mV恒压驱动");
    ASSERT_TRUE(ui::test::Select(page.Child(19044), 1));
    // Cleared after the selection, so the list below holds only what the click on 19001 sends.
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    // The order matters here: excitation off (201), the new reference and window (142), two blocks
    // read (202), then two blocks written (201).
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 202, 202, 201, 201}));
    const auto requests = host.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(Bytes(requests[0].begin(), requests[0].begin() + 5),
              (Bytes{G0(), G1(), 16, tvx::hart::ExcitationWriteKey(), 254}));
    EXPECT_EQ(requests[1], Adc142({G0(), 0x59, 0x40, 0x0C, 0x06, 0x01}, 4500, 0));
    // 2.5 × 1.6383958 is about 4.09599. The product is formed in double and narrowed once, because
    // the comparison is byte for byte.
    EXPECT_EQ(Bytes(requests[4].begin() + 6, requests[4].begin() + 10), Float(static_cast<float>(2.5f * 1.6383958)));
    // Byte 2 is the block number, so this 254 names a block; the 254 in byte 4 of the first
    // request is the excitation code for off.
    EXPECT_EQ(requests[5][2], 254);
    // The instrument now reports the supply reference and no excitation.
    EXPECT_EQ(ui::ComboBox(page.Child(19044)).GetCurSel(), 1);
    EXPECT_EQ(ui::Button(page.Child(19105)).GetCheck(), 1);
    EXPECT_EQ(simp::StoredCalBlock(host.State(), 14).pairs[0].unit, 254);
}

TEST_F(KestrinSensorTest, TheAdaptiveStartAndAWindowFromTheTwoReadings) {
    LoadAndStart();
    library->setBtnDown(9, 1);
    const ui::Window page = ui::test::FindDialog(kSensorPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::test::Click(page.Child(19101)));
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(19039)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{142}));
    EXPECT_EQ(host.Requests()[0], Adc142({G0(), 0x5B, 0x40, 0x0C, 0x00, 0x04}, 1250, -1250));
    EXPECT_EQ(ui::Button(page.Child(19101)).GetCheck(), 1);
    // Zero and full from the live signal, then the window they span.
    simp::SetSensorSignal(host.State(), {.millivolts = 100.0f, .reading = tvx::sim::SignalSource::Reading::Counts});
    ASSERT_TRUE(ui::test::Click(page.Child(19002)));
    simp::SetSensorSignal(host.State(), {.millivolts = 400.0f, .reading = tvx::sim::SignalSource::Reading::Counts});
    ASSERT_TRUE(ui::test::Click(page.Child(19003)));
    const std::string zero = page.Child(19013).GetText();
    const std::string full = page.Child(19012).GetText();
    const double z = std::stod(zero);
    const double f = std::stod(full);
    // The signal passes through counts on its way to the page, so the text may differ slightly
    // from the 100 mV set.
    EXPECT_NEAR(z, 100.0, 0.5) << zero;
    EXPECT_NEAR(f, 400.0, 0.5) << full;
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    ASSERT_EQ(host.Commands(), (std::vector<int>{142}));
    const Bytes sent = host.Requests()[0];
    ASSERT_EQ(sent.size(), 17u);
    const float upper = tvx::sim::wire::GetFloat(sent, 9);
    const float lower = tvx::sim::wire::GetFloat(sent, 13);
    // The window is the span widened by a tenth on each side: 100 and 400 mV give 70 to 430 mV.
    // The expected limits start from the displayed texts, not from the nominal signal, so the
    // rounding of the readings does not count as an error.
    EXPECT_FLOAT_EQ(lower, static_cast<float>(z - 0.1 * (f - z)));
    EXPECT_FLOAT_EQ(upper, static_cast<float>(f + 0.1 * (f - z)));
    char echo[32];
    std::snprintf(echo, sizeof echo, "%.3f", upper);
    EXPECT_EQ(page.Child(19011).GetText(), echo);   // the instrument's echo, refilled
}

}  // namespace
}  // namespace kestrin_sensor_page_test
}  // namespace kestrin_rp::testing
