// Page 9.1 of Brevant.so and Dalvine.so loaded with dlopen against their
// simulated instruments: the show's reads, and the device data report
// saved through a scripted save dialog and compared with the golden files
// of golden/ (UTF-8, CR LF) after their time line: no ADC configuration,
// the temperature compensation right after the user calibration.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/text_record.h"
#include "pressure/pressure_commands.h"
#include "settings_form_fixture.h"

namespace brevant_dalvine_settings_test {
namespace {

namespace t = ui::test;
namespace sf = settings_form_testing;
using tvx::plugin::testing::Block202;

constexpr std::uint8_t kKgPerHour = 75;
constexpr std::uint8_t kBusy = 32;

struct FlowPlugin {
    std::string file, model;
    friend void PrintTo(const FlowPlugin& p, std::ostream* os) { *os << p.model; }
};

class TargetSettingsTest : public sf::SettingsFormTest, public ::testing::WithParamInterface<FlowPlugin> {
protected:
    TargetSettingsTest() : SettingsFormTest(GetParam().file, GetParam().model) {
        // One product number for both models, so that one golden file serves.
        host.State().message = "TARGET FLOWMETER";
    }
    void Show() { ShowSettings(0x10, 1); }
    tvx::sim::InstrumentState& S() { return host.State(); }
    void Flags(std::uint8_t first, std::uint8_t second = 0) { tvx::sim::level::SetCalFlags(S(), first, second); }
    void Block(std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0, float v1 = 0, float v2 = 0, float v3 = 0) {
        sf::SetBlock(S(), block, p1, p2, v1, v2, v3);
    }
    // A liquid instrument with all three calibrations: zero trim, three
    // user points in kg/h, three compensation points.
    void Calibrated() {
        Flags(0x26, 0);
        Block(2, 1, kKgPerHour, 998.2f);
        Block(9, 0, 0, 1.25f, 0.0f);
        Block(3, 3);
        Block(5, 0, 0, 12.5f, 0.0f);
        Block(5, 1, 0, 250.125f, 2500.0f);
        Block(5, 2, 0, 498.0f, 5000.0f);
        Block(4, 3);
        Block(11, 0, 0, -20.0f, 998.2f);
        Block(11, 1, 0, 20.0f, 995.5f);
        Block(11, 2, 0, 70.0f, 977.75f);
    }
};

INSTANTIATE_TEST_SUITE_P(Plugins, TargetSettingsTest,
                         ::testing::Values(FlowPlugin{"Brevant.so", "brevant"}, FlowPlugin{"Dalvine.so", "dalvine"}),
                         [](const ::testing::TestParamInfo<FlowPlugin>& info) { return info.param.model; });

TEST_P(TargetSettingsTest, TheShowReadsTheFlagsTheThresholdAndTheTargetData) {
    Flags(0, 0x10);
    Block(10, 0, 0, 5.0f);
    LoadAndStart();
    ASSERT_TRUE(library.Loaded());
    host.ClearRecords();
    library->setBtnDown(9, 1);
    ASSERT_TRUE(Page());
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 144}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Sent()[1].second, Block202(10));
    EXPECT_EQ(Shown(19007), "5.000");
    EXPECT_EQ(Selection(19018), 0);
}

TEST_P(TargetSettingsTest, TheReportOfACalibratedLiquidInstrumentIsTheGoldenFile) {
    Calibrated();
    Show();
    const std::string record = SaveRecord();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7 + 3 + 3}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden("target_record_calibrated.txt");
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
    EXPECT_EQ(record.find("ADC配置信息"), std::string::npos);
    const std::vector<sf::CommandBytes> sent = Sent();
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const sf::CommandBytes& c) { return c.first == 141; }))
        << "no ADC read";
    // The compensation heading follows the last user point.
    const std::string lastPoint = std::string(24, ' ') + "498.00000" + std::string(15, ' ') + "5000.00000\r\n";
    const std::size_t user = record.find(lastPoint);
    ASSERT_NE(user, std::string::npos) << record;
    EXPECT_EQ(record.find("        ----------- 温度补偿"), user + lastPoint.size());
}

TEST_P(TargetSettingsTest, TheReportOfAnUncalibratedInstrumentIsTheGoldenFile) {
    Flags(0, 0);
    Block(2, 0, kKgPerHour, 1.205f);
    Show();
    const std::string record = SaveRecord();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    const std::string golden = Golden("target_record_uncalibrated.txt");
    EXPECT_EQ(AtTheGoldenTime(record, golden), golden);
}

TEST_P(TargetSettingsTest, AFailedCompensationSectionEndsTheReportWithTheWarning) {
    Calibrated();
    Show();
    // The save's reads of 202: records 0, 3, 4, 2, 9, 3, three of 5, then 4.
    host.Model().refusals.refuse(202, kBusy, 10);
    t::ExpectMessageBox(ui::kIdOk, "数据保存失败!");
    const std::string record = SaveRecord();
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes().back().caption, "警告");
    EXPECT_NE(record.find("498.00000"), std::string::npos) << "the user calibration is written";
    EXPECT_NE(record.find("----------- 温度补偿"), std::string::npos);
    EXPECT_EQ(record.find("已经过3点温度补偿"), std::string::npos) << record;
}

}  // namespace
}  // namespace brevant_dalvine_settings_test
