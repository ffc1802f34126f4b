// The value-acquisition popup: a small modal box that the calibration pages
// open to take a live reading over as a calibration value. A worker polls
// the instrument (the popup's command with the mode as its request byte, or
// the device variables in mode 250), the box shows the latest reading with
// its unit, and OK hands the shown value back.
//
//     CValueCaptureDlg capture;
//     capture.mode = 1;                    // command 200, pressure in the PV unit
//     capture.DoModal();
//     if (capture.accepted) use(capture.capturedValue);
//
// While the box is open its worker is the only one that sends: the page
// waits in the modal loop. The worker hands each reading to the box as a
// copy for the user-interface thread; only the newest waits there (one that
// arrives while another waits replaces it), and one that arrives after the
// stop was asked for is dropped. OK and Cancel stop the worker and wait, serving
// the windows, until it has ended its poll; only then does the box close.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/page_worker.h"
#include "tvx/plugin/value_conversion.h"
#include "ui/dialog.h"

namespace tvx::popups {

// The reading format of the popup and of the calibration pages:
// "%.05f" for -10 < x < 10, "%.04f" for 10 <= x < 100 and -100 <= x <= -10,
// "%.03f" for every other value.
std::string FormatReading(double value);

// One poll of the popup: the command and its request bytes.
struct CapturePoll {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> request;
    bool operator==(const CapturePoll&) const = default;
};
// The standard poll of a mode: command 33 with the variables 4, 0, 1, 2 in
// mode 250, else `command` with the mode as its one request byte.
CapturePoll StandardCapturePoll(std::uint8_t command, std::uint8_t mode);

// What differs between the plug-in families' forms of the popup.
struct CaptureOptions {
    // Between two polls, on the link's time scale; zero: one poll after the
    // other.
    std::chrono::milliseconds pause{500};
    // OK and Cancel show the wait cursor while the worker ends.
    bool waitCursorOnClose = true;
    // The unit text before the first reading.
    std::string startUnit = "kPa";
    // The raw-value mode's second line: the sensor signal in mV over the
    // ADC window of the last sensor configuration read (edit 19008 with its
    // labels 19022 and 19023, hidden in the other modes). The template
    // holds the line when this is set.
    bool sensorSignalLine = false;
    // Modes 0 and 1: the reading (calMode) as kept by the instrument into
    // the PV unit; a unit the conversion does not take shows the reading
    // as it came. Default: kPa into the unit of the plug-in's table.
    plugin::ValueConversion conversion{};
    // Modes 0 and 1: set, the reading as the instrument sent it (no
    // conversion, no notice) with this unit label; unset: as above with the
    // PV unit's name.
    std::optional<std::string> readingUnit{};
    // The text of a reading in modes 0, 1 and 4; empty: FormatReading.
    std::function<std::string(double)> readingText{};
    // What the worker sends in a mode (the popup's command and mode given);
    // empty: StandardCapturePoll.
    std::function<CapturePoll(std::uint8_t command, std::uint8_t mode)> poll{};
    // OK and Cancel tell the worker to stop, wait this long (on the link's
    // time scale, serving the windows), then wait for it to end; zero: no
    // such pause.
    std::chrono::milliseconds stopPause{0};
    // Mode 250: the unit label names the unit code of the variable's slot
    // (else the fixed text of the standard form).
    bool variableUnitName = false;
    // Modes 0 and 1: shown once per opening, over the popup, when the PV
    // unit of a reading is not one `conversion` takes (the reading is then
    // shown as it came); unset: no box.
    std::optional<plugin::PageBox> unsupportedUnitBox{};
    // The unit label of a reading in mode 250.
    std::string variablesUnit = "Specal";
    // Mode 250: the first slot's value as kept by the instrument into the PV
    // unit through `conversion` ("%.03f"), the unit label the PV unit's name
    // (in place of variableUnitName and variablesUnit). A PV unit the
    // conversion does not take shows `unsupportedUnitBox` once per opening
    // and no value: OK stays as it was.
    bool variablesInPvUnit = false;
    // OK shows the wait cursor also when waitCursorOnClose is off (Cancel
    // then does not).
    bool waitCursorOnOk = false;
};

// The Lumvar family's form: no unit before the first reading, and the
// sensor-signal line.
CaptureOptions LumvarCaptureOptions();

// The form that polls one transaction after the other: no pause between
// polls, no wait cursor on closing, no unit before the first reading and no
// sensor-signal line.
CaptureOptions OneAfterAnotherCaptureOptions();

// The device variables the standard poll of mode 250 asks for with command
// 33, in slots 0 to 3; slot 0 is the one shown.
inline constexpr std::array<std::uint8_t, 4> kStandardCaptureVariables = {4, 0, 1, 2};
// The form above reading `variables` with command 33 in mode 250 (the
// standard poll in every other mode), each reading as the instrument sent
// it with the unit label "Special", three decimals.
CaptureOptions VariablesCaptureOptions(std::array<std::uint8_t, 4> variables = kStandardCaptureVariables);

// The sensor signal in mV of an ADC count: lower + (upper - lower) * raw /
// 262140, in double precision.
double SensorSignalMillivolts(double raw, double lowerMv, double upperMv);

class CValueCaptureDlg : public ui::Dialog {
public:
    static constexpr int kTemplateId = 19063;
    static constexpr int kValueEdit = 19007;
    static constexpr int kUnitLabel = 19021;
    static constexpr int kGroupBox = 19020;
    // The sensor-signal line of a form that has one.
    static constexpr int kSignalEdit = 19008, kSignalLabel = 19022, kSignalUnit = 19023;
    static constexpr double kAdcFullCount = 262140.0;
    // The mode that reads device variables 4, 0, 1, 2 with command 33.
    static constexpr std::uint8_t kVariablesMode = 250;
    static constexpr std::uint8_t kTemperatureMode = 4;

    explicit CValueCaptureDlg(ui::ResourceSet resources = ui::ResourceSet{"framework"}, CaptureOptions options = {},
                              const hart::UnitTable& units = hart::DefaultUnitTable());
    ~CValueCaptureDlg() override;

    // Set by the calling page before DoModal.
    std::uint8_t command = 200;
    std::uint8_t mode = 0;
    // Read by the calling page afterwards.
    std::uint8_t accepted = 0;
    float capturedValue = 0.0f;        // left as it was when cancelled
    float capturedTemperature = 0.0f;  // the last reading in mode 4

    // Whether the worker exists (it may be finishing its poll).
    bool WorkerRunning() const { return worker_.Running(); }
    // Whether the stop has been asked for.
    bool StopRequested() const { return stopRequested_.load(); }
    // The readings handed to the user-interface thread that it has not
    // taken yet: 0 or 1.
    int ReadingsWaiting() const;

protected:
    // A family's popup of its own template on the same worker.
    CValueCaptureDlg(int templateId, ui::ResourceSet resources, CaptureOptions options, const hart::UnitTable& units);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    // One reading (a copy of the record after a successful poll), on the
    // user-interface thread. A family's form may show more of it.
    virtual void ShowValue(const hart::DeviceRecord& reading);
    // Asks the worker to stop and waits, serving the windows, until it has ended.
    void StopCaptureThread();
    // A form's own worker in place of the standard poll (a form whose
    // OnInitDialog does not call this class's): the stop flag cleared, then
    // `body` started; it hands its readings over with HandOver.
    void StartWorker(std::function<void(plugin::PageWorker&)> body);
    // On the worker: keeps `reading` as the newest and, when none waited,
    // posts one task that shows it.
    void HandOver(hart::DeviceRecord reading);

    const CaptureOptions& Options() const { return options_; }
    const hart::UnitTable& Units() const { return units_; }

private:
    void StartCaptureThread();
    // A reading of modes 0, 1 and 4 as the form writes it.
    std::string ReadingText(double value) const;
    // On the user-interface thread: shows the newest reading.
    void ShowNewest();

    CaptureOptions options_;
    const hart::UnitTable& units_;
    std::atomic<bool> stopRequested_{false};
    bool unitNoticeShown_ = false;                 // this opening's unsupported-unit box
    mutable std::mutex newestMutex_;
    std::optional<hart::DeviceRecord> newest_;   // the reading the posted task will show
    int readingsWaiting_ = 0;                      // posted tasks not run yet
    plugin::PageWorker worker_;
};

}  // namespace tvx::popups
