/*
 * Supplies the target family's options for the sensor configuration pages and hides the controls
 * it does not use. The forms start from shared defaults and set the constant-voltage drive, its
 * measuring windows and the texts. The page itself only adds the hiding to the level room's setup.
 */
#include "tvx/pages/target/target_sensor_config_dlg.h"

#include <iterator>

namespace tvx::pages::target {

namespace {

// The constant-voltage drive's windows (mV): 0 to the top, or ± the top.
constexpr SensorVoltageRange kTargetVoltageUnipolar[] = {
    {"0 ~ 20", 20},   {"0 ~ 36", 36},   {"0 ~ 76", 76},   {"0 ~ 112", 112},   {"0 ~ 150", 150},
    {"0 ~ 224", 224}, {"0 ~ 300", 300}, {"0 ~ 376", 376}, {"0 ~ 450", 450},   {"0 ~ 564", 564},
    {"0 ~ 1128", 1128}, {"0 ~ 2256", 2256}, {"0 ~ 4700", 4700},
};
// Row by row these are the windows above centred on zero, so each top is half as large: 0 ~ 36
// with top 36 becomes -18 ~ 18 with top 18.
constexpr SensorVoltageRange kTargetVoltageBipolar[] = {
    {"-10 ~ 10", 10},     {"-18 ~ 18", 18},     {"-38 ~ 38", 38},     {"-56 ~ 56", 56},   {"-75 ~ 75", 75},
    {"-112 ~ 112", 112},  {"-150 ~ 150", 150},  {"-188 ~ 188", 188},  {"-225 ~ 225", 225}, {"-282 ~ 282", 282},
    {"-564 ~ 564", 564},  {"-1128 ~ 1128", 1128}, {"-2350 ~ 2350", 2350},
};

// The constant-voltage start button's text colour, RGB(255, 0, 128) (COLORREF).
constexpr ui::Color kConstantVoltageColour = 0x8000FF;

}  // namespace

SensorConfigOptions SensorConfigForm() {
    SensorConfigOptions o = LumvarSensorConfigOptions();
    // The item and the question below spell out 4700 mV themselves, so a change of this constant
    // must be repeated in both texts and in the last window of each table.
    o.constantVoltageMv = kConstantVoltageMv;
    o.voltageItem = "4700mV";
    o.voltageQuestion = "传感器驱动为4700mV恒压驱动,ADC测量范围为0 ～ 4700 mV,是否需要改动?";
    // Copied into the options, which replaces the windows of the defaults.
    o.voltageUnipolar.assign(std::begin(kTargetVoltageUnipolar), std::end(kTargetVoltageUnipolar));
    o.voltageBipolar.assign(std::begin(kTargetVoltageBipolar), std::end(kTargetVoltageBipolar));
    o.clearAdcOnReferenceChoice = true;
    o.closeOnlyRewrittenBlock = true;
    return o;
}

level::LevelAutoConfigOptions AutoConfigForm() {
    level::LevelAutoConfigOptions o;
    o.constantVoltage = true;
    o.ceramic = false;
    o.siliconCaption = "恒流驱动传感器配置";
    o.voltageCaption = "恒压驱动传感器配置";
    o.voltageColour = kConstantVoltageColour;
    o.firstPrompt = level::CSensorAutoConfigDlg::kPressureHint;
    o.firstCaption = "扩散硅自动配置";
    o.voltageLabelsAsPrompt = false;
    o.bipolarFactor = 1.0;
    o.offUnderVoltageDrive = true;
    return o;
}

void CSensorConfigDlg::InitPage() {
    level::CSensorConfigDlg::InitPage();
    // Hidden after the base setup, so nothing done there can bring them back into view.
    for (int id : kHiddenSensorPart) Item(id).Show(false);
}

}  // namespace tvx::pages::target
