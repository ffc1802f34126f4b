/*
 * Reduces the frame's settings page to Savrent's form and writes the sensor section of its text
 * record. SensorSection refreshes the record with three reads, then turns type, limits and EEPROM
 * flags into lines, using the same lookup tables as the sensor EEPROM page.
 */
#include "tvx/pages/savrent/savrent_settings_dlg.h"

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/savrent/sensor_eeprom_dlg.h"
#include "tvx/plugin/block_requests.h"

namespace tvx::pages::savrent {

SettingsOptions SettingsForm() {
    SettingsOptions o = ostrel::SettingsForm();
    // A reference into o, so the changes below are part of what is returned. The frame part must
    // be present in ostrel's options.
    SettingsFrameForm& frame = *o.frame;
    frame.readsCalSummaries = false;
    frame.readsDataVersion = false;
    frame.flowCutoffFollowsProtection = true;
    o.recordTemperatures = CSavrentSettingsDlg::kRecordTemperatures;
    return o;
}

CSavrentSettingsDlg::CSavrentSettingsDlg(const plugin::PageEntry& entry) : CSettingsDlg(entry) {}

int CSavrentSettingsDlg::SensorSection(std::string& out) {
    // Written from what the decoders hold, whatever the reads gave.
    int ok = plugin::ReadBlock(CSensorEepromDlg::kSensorRecordBlock);
    hart::SetRequestLength(0);
    // With &= the later reads run even after a failed one, and a single 0 makes the result 0.
    ok &= hart::RunHartCommand(CSensorEepromDlg::kLimitsReadCommand);
    ok &= plugin::ReadBlock(CSensorEepromDlg::kSensorRecordBlock);
    const hart::DeviceRecord& r = Record();

    // A code of another kind is left without a text here.
    const SensorTypeRow& type = SensorTypeOf(r.sensorType);
    // Compared by address: SensorTypeOf returns that one object for a code its table lacks.
    const std::string typeText = &type == &OtherSensorType() ? "" : type.text;
    std::string sensorState, boardState;
    // Flags 1 and 1 with agreeing data give "有效， 一致" on both lines; 0 and 1 give "无效" for the
    // sensor and "有效" for the board. A pair without a row leaves both texts empty.
    if (const EepromStateRow* state = EepromStateOf(r.sensorEepromValid, r.boardEepromValid)) {
        if (state->consistencyText == nullptr) {
            // Both valid: both lines tell whether they agree.
            sensorState = boardState = std::string(CSensorEepromDlg::kValidText) + kStateSeparator +
                                       (r.calDataConsistent == 1 ? CSensorEepromDlg::kConsistentText
                                                                 : CSensorEepromDlg::kInconsistentText);
        } else {
            sensorState = state->sensorText;
            boardState = state->boardText;
        }
    }
    out += Heading("传感器信息");
    out += LineItem("传感器类型：" + typeText);
    out += LineItem("传感器量程：" + hart::FormatFloat(r.sensorLowerLimit, 3) + " ～ " +
                    hart::FormatFloat(r.sensorUpperLimit, 3) + " " + UnitText(r.sensorLimitUnit));
    out += LineItem("传感器校准数据：" + sensorState);
    out += LineItem("主板校准数据：" + boardState);
    return ok;
}

}  // namespace tvx::pages::savrent
