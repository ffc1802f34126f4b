// Page 9.2 of Yorvant.so and Zelvain.so loaded with dlopen against their
// simulated instruments: the cut-off switched off (Yorvant also writes the
// threshold 0, Zelvain does not), and the device data report without the
// ADC section, its calibration parameters closed by K1, compared with the
// golden files of golden/ after their time line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/text_record.h"
#include "pressure/pressure_commands.h"
#include "settings_form_fixture.h"

namespace zelvain::testing {
namespace {

namespace t = ui::test;
namespace sf = settings_form_testing;
using sf::CommandBytes;
using sf::Cutoff201;
using sf::Flags201;
using tvx::plugin::testing::Block202;

constexpr std::uint8_t kCapacitiveBusy = 32;
constexpr std::uint8_t kCapacitiveKgPerHour = 75;
constexpr const char* kCapacitiveSaveFailed = "数据保存失败!";

struct CapacitivePlugin {
    const char* file;
    const char* model;
    bool clearsThreshold;
};

class CapacitiveSettingsTest : public sf::SettingsFormTest, public ::testing::WithParamInterface<CapacitivePlugin> {
protected:
    CapacitiveSettingsTest() : SettingsFormTest(GetParam().file, GetParam().model) {}
    void Show() { ShowSettings(0x10); }
    tvx::sim::InstrumentState& S() { return host.State(); }
    void Flags(std::uint8_t first, std::uint8_t second = 0) { tvx::sim::level::SetCalFlags(S(), first, second); }
    void Block(std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0, float v1 = 0, float v2 = 0, float v3 = 0) {
        sf::SetBlock(S(), block, p1, p2, v1, v2, v3);
    }
    float Threshold() { return tvx::sim::pressure::StoredCalBlock(S(), 10).pairs[0].value; }
    // A liquid instrument with a zero trim, two user points and three
    // compensation points of sensor values; K1 1.25.
    void Calibrated() {
        Flags(0x26, 0);
        Block(2, 1, kCapacitiveKgPerHour, 998.2f);
        Block(9, 0, 0, 1.25f, 0.0f);
        Block(3, 2);
        Block(5, 0, 0, 12.5f, 0.0f);
        Block(5, 1, 0, 250.125f, 2500.0f);
        Block(4, 3);
        Block(11, 0, 0, -20.0f, 81.25f);
        Block(11, 1, 0, 20.0f, 95.5f);
        Block(11, 2, 0, 70.0f, 120.75f);
        Block(20, 0, 0, 1.25f);
    }
};

TEST_P(CapacitiveSettingsTest, SwitchingTheCutoffOffWritesTheThresholdZeroOnlyOnYorvant) {
    Flags(0x24, 0x16);
    Block(10, 0, 0, 7.5f);
    Show();
    Choose(19018, 1);
    Click(19002);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    std::vector<CommandBytes> expected = {{202, Block202(0)}, {201, Flags201(0, 0x24, 0x06)}, {201, Flags201(255)}};
    if (GetParam().clearsThreshold) expected.push_back({201, Cutoff201(0, 0.0f)});
    EXPECT_EQ(Sent(), expected);
    EXPECT_FLOAT_EQ(Threshold(), GetParam().clearsThreshold ? 0.0f : 7.5f);
    EXPECT_TRUE(failureBoxes.empty());

    // Shown again and switched on with a new value: that value is written.
    ASSERT_TRUE(EndAndUnload());
    Show();
    Choose(19018, 0);
    Type(19007, "12.5");
    Click(19002);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Flags201(0, 0x24, 0x16)},
                                                  {201, Cutoff201(0, 12.5f)},
                                                  {201, Flags201(255)}}));
    EXPECT_FLOAT_EQ(Threshold(), 12.5f);
}

TEST_P(CapacitiveSettingsTest, TheReportHasNoAdcSectionAndClosesTheCalibrationWithK1) {
    Calibrated();
    Show();
    const std::string record = SaveRecord();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7 + 2 + 3}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_EQ(record.find("ADC配置信息"), std::string::npos);
    EXPECT_EQ(record.find("恒流值"), std::string::npos);
    EXPECT_NE(record.find("管内径(D)：               50.00000\r\n\r\n        比例系数K1：               1.250\r\n\r\n"),
              std::string::npos)
        << record;
    // The sensor values under the medium's column header, with its factor.
    EXPECT_NE(record.find("密度(g/cm3)"), std::string::npos);
    EXPECT_NE(record.find(std::string(24, ' ') + "-20.00000" + std::string(15, ' ') + "0.08125"), std::string::npos);
    // One golden file for both, Yorvant's product number in it.
    std::string sameProduct = record;
    if (const std::size_t at = sameProduct.find("ZELVAIN"); at != std::string::npos) sameProduct.replace(at, 7, "YORVANT");
    const std::string golden = Golden("capacitive_record_calibrated.txt");
    EXPECT_EQ(AtTheGoldenTime(sameProduct, golden), golden);
}

TEST_P(CapacitiveSettingsTest, AFailedK1ReadPrintsTheValueHeldAndFailsTheSave) {
    Calibrated();
    Show();
    // Record 20 refused, every other record answered.
    auto& entry = host.Model().commands[202];
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        if (r.data.size() > 2 && r.data[2] == 20) return tvx::sim::Reply{.responseCode = kCapacitiveBusy};
        return answer(s, r);
    };
    t::ExpectMessageBox(ui::kIdOk, kCapacitiveSaveFailed);
    const std::string record = SaveRecord();
    const auto boxes = t::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, kCapacitiveSaveFailed);
    EXPECT_TRUE(record.ends_with("比例系数K1：               0.000\r\n\r\n")) << record;
    EXPECT_EQ(record.find("零点微调"), std::string::npos) << "the save ended there";
}

INSTANTIATE_TEST_SUITE_P(Models, CapacitiveSettingsTest,
                         ::testing::Values(CapacitivePlugin{"Yorvant.so", "yorvant", true},
                                           CapacitivePlugin{"Zelvain.so", "zelvain", false}),
                         [](const auto& info) { return std::string(info.param.model); });

// Yorvant's fourth step refused: the cut-off is off and record 10 keeps its value.
class YorvantCutoffTest : public sf::SettingsFormTest {
protected:
    YorvantCutoffTest() : SettingsFormTest("Yorvant.so", "yorvant") {}
};

TEST_F(YorvantCutoffTest, ARefusedThresholdWriteLeavesTheCutoffOffAndTheOldValue) {
    tvx::sim::level::SetCalFlags(host.State(), 0x24, 0x16);
    sf::SetBlock(host.State(), 10, 0, 0, 7.5f);
    ShowSettings(0x10);
    host.Model().refusals.refuse(201, kCapacitiveBusy, 3);
    AnswerFailureBox();
    Choose(19018, 1);
    Click(19002);
    EXPECT_EQ(failureBoxes.size(), 1u);
    EXPECT_EQ(tvx::sim::pressure::StoredCalBlock(host.State(), 0).param2 & 0x10, 0);
    EXPECT_FLOAT_EQ(tvx::sim::pressure::StoredCalBlock(host.State(), 10).pairs[0].value, 7.5f);
}

}  // namespace
}  // namespace zelvain::testing
