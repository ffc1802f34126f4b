// Page 3.1 of the temperature family: the standard process-value monitor
// with the family's read, its lists by sensor class and its value texts.
//
// Showing reads 15, then 14 only when 15 was answered, and 144 (the sensor)
// in every case, with one failure box; the lists of rows 3 and 4 are made
// again at every show, because their fourth item names the input of the
// sensor just read: a thermocouple's (sensor code with bit 7 set) or a
// resistance thermometer's. Row 1's value shows three decimals in mV or
// ohm and two in a temperature unit; rows 3 and 4 show by the variable
// they asked for (their display mode), their unit by mode and sensor class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::temperature {

class CPvMonitorDlg : public pages::CPvMonitorDlg {
public:
    using pages::CPvMonitorDlg::CPvMonitorDlg;

    // The variables of rows 3 and 4: positions 0 to 6 are the codes (and
    // display modes) 0 to 6; no selection asks for code 255 in mode 4.
    static constexpr std::uint8_t kLastMode = 6;
    static constexpr std::uint8_t kNoSelectionCode = 255;
    static constexpr std::uint8_t kNoSelectionMode = 4;

    static bool IsThermocouple(std::uint8_t sensorCode) { return (sensorCode & 0x80) != 0; }
    // The display mode of a row that asked for `code`.
    static std::uint8_t DisplayMode(std::uint8_t code) { return code <= kLastMode ? code : kNoSelectionMode; }
    // The unit text of a row in `mode` with the primary unit's name `primaryUnit`.
    static std::string RowUnitText(std::uint8_t mode, bool thermocouple, const std::string& primaryUnit);
    // The items of row `row` (0 to 3) for the sensor of `record`.
    static std::vector<plugin::PageText> RowItems(int row, const hart::DeviceRecord& record);

    // The primary unit's name as the last fill or answer showed it.
    const std::string& PrimaryUnitName() const { return primaryUnit_; }

protected:
    int ReadDevice() override;
    void ValuesFormatted() override;
    void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes) override;

private:
    std::string primaryUnit_;
};

}  // namespace tvx::pages::temperature
