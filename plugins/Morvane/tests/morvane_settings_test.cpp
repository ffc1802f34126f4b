// Page 9.2 of Morvane.so against the simulated Morvane instrument: the
// family's form with Morvane's data. The sensitivity from data version 2.0
// on and the user unit written with it there, the mode list from 2.4 on
// without a mode needed, the trim on one built-in slope without 141, the
// refusals, write protection and the text record against its golden file.
#include <algorithm>
#include <array>

#include "settings_form_fixture.h"

namespace settings_form_testing {
namespace {

// The slope the trim is expected to send for a channel without a trim of its own. The expected
// offset is computed from it as well, so both move with this one value.
constexpr float kMorvaneSlope = -0.018339891f;

class MorvaneSettingsTest : public SettingsFormTest {
protected:
    MorvaneSettingsTest() : SettingsFormTest("Morvane.so", "morvane") {}
    void SetUp() override {
        SettingsFormTest::SetUp();
        // The stored output the tests start from: the unit KG filled up with 26, the factor
        // 0.248642 and the sensitivity 0.0125, which the page shows as 12.500, a thousand times
        // the stored number.
        SetOutput(host.State(), {10, 6, 26, 26, 26}, 0.248642f, 0.0125f, 3);
    }
};

TEST_F(MorvaneSettingsTest, BelowVersionTwoTheSensitivityIsEmptyAndTheUserUnitShort) {
    ShowSettings(0x1F);
    EXPECT_EQ(Shown(kSensitivity), "");
    EXPECT_FALSE(Enabled(kSensitivity));
    EXPECT_FALSE(Enabled(kWriteSensitivity));
    EXPECT_FALSE(Visible(kCutoffMode));
    EXPECT_FALSE(Visible(kModeLabel));
    EXPECT_EQ(Shown(19137), "输出灵密度系数范围：0 ～ 60μA");
    EXPECT_EQ(Shown(19123), "uA");
    Type(kUserUnit, "M3/H");
    Click(kWriteUserUnit);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{238, Output238({12, 30, 27, 7, 26}, 0.248642f, 3)}}));
    // The page is not filled again; the unit stays as sent.
    host.ClearRecords();
    // A second press with nothing changed sends no command.
    Click(kWriteUserUnit);
    EXPECT_TRUE(host.Commands().empty());
}

// The write carries the sensitivity too, so the page first fetches the stored one with 239 and
// sends it back unchanged. The typed factor divides the stored one: 0.248642 / 2 = 0.124321.
TEST_F(MorvaneSettingsTest, FromVersionTwoTheUserUnitCarriesTheSensitivity) {
    ShowSettings(0x20);
    EXPECT_FALSE(Visible(kCutoffMode));
    EXPECT_EQ(Shown(kSensitivity), "12.500");
    EXPECT_TRUE(Enabled(kSensitivity) && Enabled(kWriteSensitivity));
    Type(kUserUnit, "KG");
    Type(kUserFactor, "2");
    Click(kWriteUserUnit);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    const Bytes write = Cat(Output238({10, 6, 26, 26, 26}, static_cast<float>(0.248642 / 2), 3), Float(0.0125f));
    ASSERT_EQ(write.size(), 16u);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{239, {}}, {238, write}}));

    // A refused read before it: the failure box and nothing written; a
    // refused write names the sensitivity.
    host.ClearRecords();
    host.Model().refusals.refuse(239, tvx::sim::rc::kBusy);
    AnswerFailureBox();
    Type(kUserUnit, "MM");
    Click(kWriteUserUnit);
    EXPECT_EQ(host.Commands(), (std::vector<int>{239}));
    EXPECT_EQ(failureBoxes.size(), 1u);
    host.ClearRecords();
    // The refused read stopped the previous write, so the unit MM is still waiting and the same
    // button tries again without new input.
    host.Model().refusals.refuse(238, tvx::sim::rc::kBusy);
    PressRefused(kWriteUserUnit, "写入灵敏度系数失败!", "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{239, 238}));
}

// The output is read, changed in one value and written back, which keeps the unit and the factor;
// the second 239 refreshes the page. The typed 30 is sent as 0.03.
TEST_F(MorvaneSettingsTest, TheSensitivityWriteAndItsRefusals) {
    ShowSettings(0x20);
    Type(kSensitivity, "30");
    Click(kWriteSensitivity);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    const Bytes write = Cat(Output238({10, 6, 26, 26, 26}, 0.248642f, 3), Float(0.03f));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{239, {}}, {238, write}, {239, {}}}));
    EXPECT_EQ(Shown(kSensitivity), "30.000");

    host.ClearRecords();
    Type(kSensitivity, "");
    PressRefused(kWriteSensitivity, "请填写输出灵敏度系数 !", "警告");
    Type(kSensitivity, "60.5");
    // 60.5 is above the upper limit of 60. Like the empty field, it is caught before a command
    // goes out.
    PressRefused(kWriteSensitivity, "灵敏度系数范围在 0 ~ 60 !", "警告");
    EXPECT_TRUE(host.Commands().empty());

    // A refused write: no read after it.
    host.Model().refusals.refuse(238, tvx::sim::rc::kBusy);
    Type(kSensitivity, "10");
    PressRefused(kWriteSensitivity, "写入灵敏度系数失败!", "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{239, 238}));
    // The field goes back to the last value read from the instrument and does not keep the refused
    // 10.
    EXPECT_EQ(Shown(kSensitivity), "30.000");
}

// The typed factor is a divisor in the write, so 0 cannot be used, and an empty field is refused
// with the same box. Both versions are tried because the write differs between them.
TEST_F(MorvaneSettingsTest, AZeroOrEmptyFactorIsRefusedInBothWrites) {
    for (std::uint8_t version : {0x1F, 0x20}) {
        ShowSettings(version);
        for (const char* factor : {"0", ""}) {
            Type(kUserUnit, "KPA");
            Type(kUserFactor, factor);
            PressRefused(kWriteUserUnit, "输入数据不合理 ！！！");
        }
        EXPECT_TRUE(host.Commands().empty()) << int{version};
    }
    // A stored factor of 0 shows no factor.
    SetOutput(host.State(), {10, 6, 26, 26, 26}, 0.0f, 0.0125f, 3);
    ShowSettings(0x20);
    EXPECT_EQ(Shown(kUserFactor), "");
}

TEST_F(MorvaneSettingsTest, FromVersionTwoFourTheModesShowAndAStartNeedsNone) {
    // These flags must survive the write: 0x21 is sent back as it is, and 0x80 becomes 0x90
    // because only 0x10 is added.
    SetBlock(host.State(), 0, 0x21, 0x80);
    ShowSettings(0x24);
    EXPECT_TRUE(Visible(kCutoffMode));
    EXPECT_TRUE(Visible(kModeLabel));
    Choose(kCutoffChoice, 0);
    // -1 means that no mode is chosen; the write below must go through all the same.
    EXPECT_EQ(Selection(kCutoffMode), -1);
    Type(kCutoffValue, "1");
    Click(kWriteCutoff);   // an unexpected box fails the test
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                 {201, Flags201(0, 0x21, 0x90)},
                                                 {201, Cutoff201(0, 1.0f)},
                                                 {201, Flags201(255)}}));
    EXPECT_EQ(Shown(kCutoffValue), "1.000");
}

// The offset puts the typed value on the line at the present reading: 25 - 1000 * (-0.018339891) =
// 43.339891. After the trim itself, block 0 is read again and written with 0x40 added to its 0x01,
// giving 0x41, which marks the channel as trimmed.
TEST_F(MorvaneSettingsTest, AnUntrimmedChannelTakesItsOneSlopeWithout141) {
    host.State().live.temperature = 1000.0f;
    SetBlock(host.State(), 0, 0x01, 0x10);
    SetBlock(host.State(), 8, 0, 0, 9.0f, 7.0f);   // not taken without the trim flag
    tvx::sim::pressure::SensorConfig config;
    config.pattern = {0x5A, 0x5B, 0x40, 0x0C, 0x00, 0x05, 0};   // a Lumvar would take its second slope
    tvx::sim::pressure::SetSensorConfig(host.State(), config);
    ShowSettings(0x20);
    Type(kTrueTemperature, "25");
    Click(kWriteTemperature);
    const float offset = 25.0f - 1000.0f * kMorvaneSlope;
    const Bytes trim =
        Cat(Cat(Cat(Guard(), {8, 0, 0, 0}), Float(kMorvaneSlope)), Cat(Cat({0}, Float(offset)), Cat({0}, Float(0.0f))));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{200, {4}},
                                                 {202, Block202(0)},
                                                 {202, Block202(8)},
                                                 {202, Block202(8)},
                                                 {201, trim},
                                                 {202, Block202(0)},
                                                 {201, tvx::plugin::testing::Block201(0, 0x41, 0x10, std::array<float, 3>{})},
                                                 {201, Flags201(254)},
                                                 {201, Flags201(255)}}));
    // Eight steps are announced although nine commands are sent.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{8}));
}

TEST_F(MorvaneSettingsTest, TheTrimNamesWhatFailedAndEmptiesTheField) {
    struct Case {
        int command;
        const char* text;
    };
    // One command is refused per round, on a page shown afresh. A refused 201 gives the same text
    // as a refused 202.
    for (const Case& c : {Case{200, "读取当前温度传感器值失败 ! ! !"}, Case{202, "读温度通道校准数据失败 ! ! !"},
                          Case{201, "读温度通道校准数据失败 ! ! !"}}) {
        ShowSettings(0x20);
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.command), tvx::sim::rc::kBusy);
        Type(kTrueTemperature, "21");
        PressRefused(kWriteTemperature, c.text);
        EXPECT_EQ(Shown(kTrueTemperature), "") << c.command;
        const std::vector<int> commands = host.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 141), 0);
    }
}

TEST_F(MorvaneSettingsTest, WriteProtectionLeavesOnlyTheSaveButton) {
    // Set before the page is shown, as the checks below look at the state in which the page opens.
    host.State().writeProtect = 1;
    SetBlock(host.State(), 0, 0, 0x10);
    ShowSettings(0x24);
    for (int id : {kBackup, kWriteCutoff, kWriteTemperature, kWriteUserUnit, kWriteSensitivity, kCutoffChoice,
                   kCutoffMode, kCutoffValue, kDisplayTemperature, kTrueTemperature, kUserUnit, kUserFactor,
                   kSensitivity})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kSave));
}

TEST_F(MorvaneSettingsTest, TheTextRecordIsTheGoldenFile) {
    ShowSettings(0x20);
    const std::string golden = Golden("morvane_record_uncalibrated.txt");
    // The record carries the time of saving, so it is brought to the golden file's time before the
    // two are compared.
    EXPECT_EQ(AtTheGoldenTime(SaveRecord(), golden), golden);
    // Saving reads the instrument with 12, 14 and 15 and sends no write.
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 14, 15}));
}

}  // namespace
}  // namespace settings_form_testing
