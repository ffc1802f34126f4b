// Page 7.2 of the capacitive target flowmeters: the temperature
// compensation of the sensor value. It is the medium compensation page
// (CDensityTempCompDlg) in a form of its own, on its template of module
// "target_capacitive": each point is a temperature and the sensor value at
// it, shown, typed, saved and sent as it stands (the medium is only shown),
// record 11 going out as 1 the temperature, 2 the sensor value, 3 the value
// 0.0. Each row has an acquire button ("采集1" to "采集10") enabled with its
// row, which opens the point capture popup (CCompPointCaptureDlg) and takes
// its two values over into the row on OK.
//
// Showing reads the target data (144, one step, silently) and resets the
// page.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/plugin/page_worker.h"
#include "tvx/popups/value_capture_dlg.h"

namespace tvx::pages::target {

// The capture popup (template 19090, caption "数据采集"): a worker polls
// device variables 3 (temperature) and 4 (sensor value) with 1 and 2 (33
// with 3, 4, 1, 2) one poll after the other and hands slots 0 and 1 to the
// popup's thread, shown "%.03f" in 19007 and 19008; a failed poll changes
// nothing. OK is enabled only while both fields hold numbers (an answer or
// the user's typing), so a popup that never had an answer cannot put
// values of nothing into the row. OK and Cancel stop the worker and wait
// for it before the popup closes.
class CCompPointCaptureDlg;

// The capture thread's function: polls until the popup's stop, one poll
// right after the other; a good answer goes to the popup's thread.
void CompPointCaptureThread(CCompPointCaptureDlg& popup, plugin::PageWorker& worker);

class CCompPointCaptureDlg : public popups::CValueCaptureDlg {
public:
    static constexpr int kTemplateId = 19090;
    static constexpr int kTemperatureEdit = 19007, kSensorEdit = 19008;
    static constexpr std::array<std::uint8_t, 4> kPollVariables = {3, 4, 1, 2};
    static constexpr const char* kCaption = "数据采集";

    CCompPointCaptureDlg(ui::ResourceSet resources, const hart::UnitTable& units);

    // The result for the caller after OK.
    float temperature = 0.0f;
    float sensorValue = 0.0f;
    // The answers shown so far (for the tests and the benchmark).
    int ValuesShown() const { return valuesShown_.load(); }

    // The capture options of this popup (its poll, one after the other).
    static popups::CaptureOptions Form();

    // Clears the run flag and waits, serving the windows, until the capture
    // thread has ended.
    void StopCapture();
    // The two values of an answer into the fields ("%.03f"); an answer
    // that is not valid changes nothing. OK follows whether both fields
    // hold numbers.
    void ShowValues(bool valid, double temperatureValue, double sensor);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void ShowValue(const hart::DeviceRecord& reading) override;

private:
    friend void CompPointCaptureThread(CCompPointCaptureDlg& popup, plugin::PageWorker& worker);
    void UpdateOk();

    std::atomic<int> valuesShown_{0};
};

class CSensorTempCompDlg : public CDensityTempCompDlg {
public:
    static constexpr int kDialogId = 19046;
    static constexpr std::array<int, kRows> kAcquireButtons{19040, 19041, 19043, 19044, 19045,
                                                            19046, 19047, 19048, 19049, 19050};
    static constexpr int kOperationLabel = 19108;

    explicit CSensorTempCompDlg(const plugin::PageEntry& entry);

    // The sensor value of a row as typed; nothing for a text that is no number.
    std::optional<float> PointSensorValue(int index) { return PointDensity(index); }
    // An acquire button pressed: the capture of its row.
    void OnAcquire(int buttonId);
    // The capture popup for row `index` (0 to 9); nothing for a row beyond
    // the chosen count.
    void AcquirePoint(int index);

protected:
    void InitPage() override;
    void Refresh() override;
    int ReadDevice() override;
};

// The entry's options: two columns, the sensor value unchanged, the
// acquire buttons with their rows.
DensityCompOptions SensorTempCompForm();

}  // namespace tvx::pages::target
