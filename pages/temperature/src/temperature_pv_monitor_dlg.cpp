/*
 * Shows live values in four slots for temperature devices and supplies the choices and units of
 * their rows. The first two slots are fixed to the primary value and the current in mA, while the
 * other two follow display modes. The sensor class decides some of the units and list entries, so
 * the input configuration has to be read before the lists are built.
 */
#include "tvx/pages/temperature/temperature_pv_monitor_dlg.h"

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/temperature/temperature_units.h"

namespace tvx::pages::temperature {

namespace {

constexpr int kMonitorReadRange = 15;
constexpr int kMonitorReadSensor = 14;
constexpr int kMonitorReadInput = 144;

}  // namespace

// Modes 3 and 4 depend on the sensor class: mode 4 is mV for a thermocouple and Ohm otherwise. An
// unknown mode gives an empty unit.
std::string CPvMonitorDlg::RowUnitText(std::uint8_t mode, bool thermocouple, const std::string& primaryUnit) {
    switch (mode) {
        case 0: return "mA";
        case 1: return "%";
        case 2: return primaryUnit;
        case 3: return thermocouple ? "degC" : "Ohm";
        case 4: return thermocouple ? "mV" : "Ohm";
        case 5:
        case 6: return "mV";
        default: return {};
    }
}

std::vector<plugin::PageText> CPvMonitorDlg::RowItems(int row, const hart::DeviceRecord& record) {
    const auto item = [](const char* key) { return plugin::PageText::Key("", key); };
    switch (row) {
        case 0: return {item("IDC_LIST1003")};
        case 1: return {item("IDC_LIST1001")};
        default:
            return {item("IDC_LIST1001"), item("IDC_LIST1002"), item("IDC_LIST1003"),
                    item(IsThermocouple(record.inputConfig.sensorCode) ? "IDC_LIST1009" : "IDC_LIST1008"),
                    item("IDC_LIST1005"), item("IDC_LIST1006"), item("IDC_LIST1007")};
    }
}

int CPvMonitorDlg::ReadDevice() {
    // The sensor is read whatever the range read did: the lists depend on it.
    hart::StartProgress(3);
    hart::SetRequestLength(0);
    bool ok = hart::RunHartCommand(kMonitorReadRange) != 0;
    // A failed range read skips this command, but not the input read below, whose call stands
    // before "&& ok".
    ok = ok && hart::RunHartCommand(kMonitorReadSensor) != 0;
    hart::SetRequestLength(0);
    ok = hart::RunHartCommand(kMonitorReadInput) != 0 && ok;
    if (ok) return 1;
    plugin::ShowReadFailure();
    return 0;
}

void CPvMonitorDlg::ValuesFormatted() { primaryUnit_ = UnitText(Record().pvUnit); }

void CPvMonitorDlg::ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) {
    const hart::DeviceVariable& primary = reading.variables[0];
    primaryUnit_ = UnitText(primary.unit);
    // Readings in mV or ohm get three decimals, other primary units two.
    const bool threeDecimals = primary.unit == kMillivolt || primary.unit == kOhm;
    SetItemText(kValueLabels[0], hart::FormatFloat(primary.value, threeDecimals ? 3 : 2));
    SetItemText(kValueLabels[1], hart::FormatFloat(reading.variables[1].value, 3));
    SetItemText(kUnitLabels[0], primaryUnit_);
    SetItemText(kUnitLabels[1], "mA");
    // The sensor class comes from the page's record, not from the polled reading passed in.
    const bool thermocouple = IsThermocouple(Record().inputConfig.sensorCode);
    for (int slot = 2; slot < 4; ++slot) {
        const std::uint8_t mode = DisplayMode(modes[static_cast<std::size_t>(slot)]);
        SetItemText(kValueLabels[slot],
                    hart::FormatFloat(reading.variables[static_cast<std::size_t>(slot)].value, mode == 2 ? 2 : 3));
        SetItemText(kUnitLabels[slot], RowUnitText(mode, thermocouple, primaryUnit_));
    }
}

}  // namespace tvx::pages::temperature
