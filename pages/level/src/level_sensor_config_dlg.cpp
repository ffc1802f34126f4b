#include "tvx/pages/level/level_sensor_config_dlg.h"

#include <algorithm>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/sensor/sensor_table.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::level {

namespace ss = sensor;

void CSensorConfigDlg::InitPage() {
    pages::CSensorConfigDlg::InitPage();
    // The type radios do nothing, and none is checked.
    for (int id : kTypeRadios) {
        OnClick(id, [] {});
        GetButton(id).SetCheck(0);
    }
    for (int id : kSensorPart) Item(id).Enable(false);
}

void CSensorConfigDlg::FillControls() {
    // No ADC mode, the excitation current, the present window.
    ShowModesExcitationAndWindow();
    // Only the maker of the sensor code.
    if (hart::PluginTransport().Known(Record().rangeCode)) {
        SelectMakerFromRecord(ss::DecodeSensorCode(Record().rangeCode).type);
    } else {
        GetCombo(kMaker).ResetContent();   // no read brought the code byte
    }
    // The drive from the reference bit of the pattern.
    ShowDriveFromRecord();
    // Remembered, then the write protection.
    SaveSettings();
    EnableLevelWriteControls();
}

void CSensorConfigDlg::EnableLevelWriteControls() {
    for (int id : kSensorPart) Item(id).Enable(false);
    const bool writable = Record().writeProtect != 1;
    if (!writable) {
        for (int id : {kConstantCurrent, kCurrentList, kManualCurrent, kSelectMode, kSetMode, kAdaptiveMode})
            Item(id).Enable(false);
    }
    Item(kWriteButton).Enable(writable);
}

bool CSensorConfigDlg::SettingsChanged() {
    GetSettings();
    const Settings& c = current_;
    const Settings& r = remembered_;
    return c.excitation != r.excitation || c.maker != r.maker || c.type != r.type || c.reference != r.reference ||
           std::any_of(c.modes.begin(), c.modes.end(), [](bool m) { return m; });
}

bool CSensorConfigDlg::ValidateSettings() const {
    const int mode = ChangedMode();
    if (mode >= 0 && !ValidateWindow(mode)) return false;
    // A changed excitation current must be one the instrument can take.
    if (current_.reference == 0 && current_.excitation != remembered_.excitation && !ExcitationCode()) return false;
    return true;
}

bool CSensorConfigDlg::ChangeCarriesUnread() const {
    // No range group here.
    return DriveUnread();
}

bool CSensorConfigDlg::ShowsUnread() const {
    return DriveFieldsUnread() || !hart::PluginTransport().Known(Record().rangeCode);
}

bool CSensorConfigDlg::WriteChangedGroups() {
    // The sensor range never changes here: no command 132.
    const bool ok = WriteExcitation() && WriteReference() && WriteAdcWindow();
    if (!ok) plugin::ShowReadFailure();
    return ok;
}

}  // namespace tvx::pages::level
