/*
 * Runs the settings page, which reads and writes the cutoff and saves the instrument's settings to
 * a text file. The page's own read fetches the cutoff state alone; what the file needs is read
 * from the instrument while the file is being written. RecordSections gives the file as a list of
 * steps, each appending its text to one string, and the first that fails ends the save with a
 * message. The first step also stores the calibration flags that the later calibration sections
 * depend on.
 */
#include "tvx/pages/corvel/corvel_settings_dlg.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/menu_text.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages::corvel {

namespace {

constexpr std::uint8_t kStateBlock = 0;
constexpr int kDesignParamsRead = 144;
// The torque-tube and hanging-weight blocks the design section reads
// (block 22 is not).
constexpr std::array<std::uint8_t, 8> kDesignBlocks{17, 18, 19, 20, 21, 23, 24, 25};
// The column every design value starts in, and the earlier one of the two
// working densities of an interface.
constexpr std::size_t kDesignColumn = 23, kWorkingDensityColumn = 19;
constexpr std::uint8_t kManualTemperatureMode = 1;

// Pads by display width and not by bytes, since the Chinese labels take several bytes a character.
// A label 10 columns wide gets 13 spaces to reach column 23; one already at or past the column
// gets none.
std::string Padded(std::string_view label, std::size_t column) {
    std::string text(label);
    const std::size_t width = plugin::DisplayWidth(text);
    if (width < column) text.append(column - width, ' ');
    return text;
}

// Numbers outside 1 to 4 get the text for unknown; for these DesignParamsSection prints the
// hand-entered G right after.
const char* MaterialName(std::uint8_t material) {
    switch (material) {
        case 1: return "S316";
        case 2: return "N06600";
        case 3: return "N05500";
        case 4: return "N10276";
        default: return "未知";
    }
}

}  // namespace

// Starts from the level page's options and changes only how the text file is written and how
// progress is shown.
SettingsOptions SettingsForm() {
    SettingsOptions o = level::SettingsForm();
    o.recordProgress = CSettingsDlg::kRecordProgress;
    o.recordFileFailedText = level::CSettingsDlg::kSaveFailedText;
    // The calibrated values are kept in percent and written as kept.
    o.recordLengths = plugin::ScaledConversion(1.0);
    o.recordValueUnit = "%";
    o.recordFixedPointTitle = "定点校准";
    o.recordUserCalValueHead = "校准值";
    o.recordLimitsNeedState = true;
    o.backupProgress = 0;
    return o;
}

plugin::PageEntry SettingsEntry() {
    return {9,
            1,
            CSettingsDlg::kDialogId,
            "CSettingsDlg",
            &plugin::MakePage<CSettingsDlg>,
            plugin::HideRule::WhenVisible,
            plugin::PageOptions::Of(SettingsForm())};
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : level::CSettingsDlg(entry) {}

// Sets up only the cutoff and storage controls, without calling the level page's InitPage.
void CSettingsDlg::InitPage() { InitCutoffAndStorage(); }

// Returns 1 or 0 in the manner of the other device calls, and shows the failure box itself.
int CSettingsDlg::ReadDevice() {
    hart::StartProgress(2);
    if (!ReadCutoffState()) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

// The cutoff comes first because it sets whether the threshold is enabled; the second call may
// then only take that away.
void CSettingsDlg::FillControls() {
    FillCutoff();
    EnableWriteControls();
}

void CSettingsDlg::EnableWriteControls() {
    const bool writable = Record().writeProtect != 1;
    for (int id : {kCutoffChoice, kBackup, kSave, kWriteCutoff}) Item(id).Enable(writable);
    // The threshold follows its choice (FillCutoff) unless nothing can be written.
    if (!writable) Item(kCutoffValue).Enable(false);
}

// ---- The text file ----

CSettingsDlg::RecordSection CSettingsDlg::EndsWhenFailed(std::function<int(std::string&)> section) {
    // The section is moved into the returned function, which owns it and can run after this call
    // has ended. Only a result of 1 lets the save go on; any other shows the failure and stops it.
    return [this, section = std::move(section)](std::string& out) {
        if (section(out) == 1) return true;
        SaveFailed();
        return false;
    };
}

// The order here is the order of the text in the file. The state section has to stay ahead of the
// calibration sections, which use the flags it stores.
std::vector<CSettingsDlg::RecordSection> CSettingsDlg::RecordSections() {
    return {
        EndsWhenFailed([this](std::string& out) { return StateAndDeviceNoSection(out); }),
        EndsWhenFailed([this](std::string& out) { return TimeSection(out); }),
        EndsWhenFailed([this](std::string& out) { return SensorSection(out); }),
        // The shared section: range, damping and output, no alarm limits.
        EndsWhenFailed([this](std::string& out) { return pages::CSettingsDlg::TransmitterSection(out); }),
        EndsWhenFailed([this](std::string& out) { return DesignParamsSection(out); }),
        EndsWhenFailed([this](std::string& out) { return FixedPointTrimSection(out); }),
        EndsWhenFailed([this](std::string& out) { return UpperLowerTrimSection(out); }),
        EndsWhenFailed([this](std::string& out) { return UserCalSection(out); }),
    };
}

int CSettingsDlg::StateAndDeviceNoSection(std::string& out) {
    // The calibration sections decide from the instrument as it is now.
    const bool state = plugin::ReadBlock(kStateBlock) == 1;
    // Taken straight after block 0 is read, before DesignParamsSection goes on to read other
    // blocks.
    if (state) calFlags_ = Record().calBlock.param1;
    // The device number is still written to the text when the state could not be read, but the
    // section succeeds only if both did.
    return DeviceNoSection(out) == 1 && state ? 1 : 0;
}

// Gives one line with the value starting at the design column. Without a unit, as for the
// coefficients and G values, no trailing space is left.
std::string CSettingsDlg::DesignLine(std::string_view label, double value, std::string_view unit) const {
    std::string line = LevelOptions().linePrefix + Padded(label, kDesignColumn) + hart::FormatFloat(value, 6);
    if (!unit.empty()) line += " " + std::string(unit);
    return line + "\n";
}

// Reads command 144 and the eight blocks afresh, so the file shows the instrument's present values
// and not those of another page. The lines are gathered in a separate string and added only at the
// end: if a read fails, out has gained the heading alone.
int CSettingsDlg::DesignParamsSection(std::string& out) {
    out += Heading("设计参数");
    // The read carries no data, so the length is set to 0 before the command runs.
    hart::SetRequestLength(0);
    if (hart::RunHartCommand(kDesignParamsRead) != 1) return 0;
    for (std::uint8_t block : kDesignBlocks)
        if (!plugin::ReadBlock(block)) return 0;
    const std::string& indent = LevelOptions().linePrefix;
    const hart::DisplacerParams& d = Record().displacer;
    const TorqueTubeValues t = TorqueTube(Record());
    const auto text = [&indent](std::string_view label, std::string_view value) {
        return indent + Padded(label, kDesignColumn) + std::string(value) + "\n";
    };
    const auto working = [&indent](std::string_view label, double value) {
        return indent + Padded(label, kWorkingDensityColumn) + hart::FormatFloat(value, 6) + " g/cm3\n";
    };
    std::string s = DesignLine("浮筒高度：", d.height, "cm");
    // Any type other than 1 and 2 is written as level, as the parameter dialog also shows it.
    switch (d.measureType) {
        case 1:
            s += text("测量类型：", "界位");
            s += working("工作轻密度：", d.densityA);
            s += working("工作重密度：", d.densityB);
            break;
        case 2: s += text("测量类型：", "密度"); break;
        default:
            s += text("测量类型：", "液位");
            s += DesignLine("工作密度：", d.densityB, "g/cm3");
            break;
    }
    s += text("扭力管材质类型：", MaterialName(t.material));
    // Same split as in the dialog: material 0 or 5 means the G was entered by hand, so that G is
    // printed and the tube temperature lines are left out.
    if (t.material == 0 || t.material > 4) {
        s += DesignLine("输入G值：", t.manualG);
    } else if (t.tubeTemperatureMode == kManualTemperatureMode) {
        s += text("扭力管温补方式：", "手动输入");
        s += DesignLine("扭力管工作温度：", t.tubeTemperature, "degC");
    } else {
        s += text("扭力管温补方式：", "自动采集");
    }
    s += DesignLine("低温系数：", t.lowTempCoef);
    s += DesignLine("高温系数：", t.highTempCoef);
    s += DesignLine("零点挂重：", t.zeroWeight, "g");
    s += DesignLine("满度挂重：", t.fullWeight, "g");
    // Follows the type again: interface prints both design densities, density prints none, and
    // level prints the heavy one as its single design density.
    if (d.measureType == 1) {
        s += DesignLine("设计轻密度：", t.designLightDensity, "g/cm3");
        s += DesignLine("设计重密度：", t.designHeavyDensity, "g/cm3");
    } else if (d.measureType != 2) {
        s += DesignLine("设计密度：", t.designHeavyDensity, "g/cm3");
    }
    s += DesignLine("校准G值：", t.calibratedG);
    out += s;
    return 1;
}

}  // namespace tvx::pages::corvel
