// Page 7.1 of the vibration transmitter: the amplitude calibration of the
// four measurement types. For each type the instrument keeps 2 to 5 points
// (a sensor value and a standard value each), the number of points, a
// calibration amplitude, a calibrated bit and a direction bit (the points
// stored with falling sensor values) in block 0.
//
// Showing sends nothing: the lists lose their selection, every field is
// emptied and closed. Choosing a type switches the instrument to it (149)
// and opens its amplitude field; choosing a count opens rows 1 to n of that
// type. "读取校准数据" reads block 0, then blocks 1, 2 and 4 of every type;
// "写入校准数据" downloads the chosen type's first n rows. The page writes
// regardless of write protection: the instrument refuses what it protects.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tvx/hart/families/vibration_record.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::vibration {

// The controls of one measurement type's group and its bit in the two
// bytes of block 0.
struct AmplitudeTypeControls {
    int stateField;
    int amplitudeField;
    std::array<int, tvx::hart::kAmplitudePointCount> collected;
    std::array<int, tvx::hart::kAmplitudePointCount> standard;
    std::array<int, tvx::hart::kAmplitudePointCount> acquire;
    std::uint8_t bit;
};

inline constexpr std::array<AmplitudeTypeControls, tvx::hart::kVibrationTypeCount> kAmplitudeTypes = {{
    {19050, 19017, {19007, 19008, 19009, 19010, 19011}, {19012, 19013, 19014, 19015, 19016},
     {19000, 19001, 19002, 19003, 19039}, 0x01},
    {19051, 19031, {19020, 19021, 19022, 19023, 19024}, {19025, 19026, 19027, 19028, 19029},
     {19004, 19005, 19006, 19030, 19040}, 0x02},
    {19086, 19085, {19070, 19071, 19072, 19073, 19074}, {19075, 19076, 19077, 19078, 19079},
     {19080, 19081, 19082, 19083, 19084}, 0x04},
    {19052, 19049, {19032, 19033, 19034, 19035, 19036}, {19037, 19038, 19041, 19042, 19043},
     {19044, 19045, 19046, 19047, 19048}, 0x80},
}};

// The value-acquisition popup of the page: the sensor value (device
// variable 4 in all four slots of command 33), one poll after the other,
// three decimals and no unit.
tvx::popups::CaptureOptions AmplitudeCaptureForm();

class CAmplitudeCalDlg : public tvx::plugin::MenuPage {
public:
    static constexpr int kDialogId = 19049;
    static constexpr int kTypeList = 19018, kCountList = 19019;
    static constexpr int kUpperEdit = 19055, kLowerEdit = 19056;
    static constexpr int kSpreadButton = 19133, kReadButton = 19053, kDownloadButton = 19054;
    // The point-count list starts at two points.
    static constexpr int kFewestPoints = 2;

    explicit CAmplitudeCalDlg(const tvx::plugin::PageEntry& entry);

    // The handlers of the lists and buttons (also called by tests).
    void OnSensorTypeChanged();
    void OnPointCountChanged();
    void OnAcquirePoint(int type, int row);
    void OnSpread();
    void OnReadCalData();
    void OnDownload();

protected:
    void InitPage() override;
    // Showing reads nothing: ResetPage.
    void Refresh() override;

private:
    void ResetPage();
    void ClearFields();
    void EnablePointFields(bool enable);
    void EnableAcquireButtons(bool enable);
    void EnableRow(int type, int row);
    // The state field of `type` from the record (calState, ampPointCount).
    void ShowTypeState(int type);
    void ShowPointValues(int type, int point);
    void SelectDeviceType();
    // The popup's accepted value; nothing when it was closed without one.
    std::optional<float> CaptureSensorValue();
    // The download of the first `count` rows of `type` (after the checks).
    void DownloadTable(int type, int count, float amplitude,
                       const std::array<float, tvx::hart::kAmplitudePointCount>& sensor,
                       const std::array<float, tvx::hart::kAmplitudePointCount>& standard);
};

}  // namespace tvx::pages::vibration
