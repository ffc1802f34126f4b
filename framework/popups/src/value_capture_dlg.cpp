#include "tvx/popups/value_capture_dlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tvx/hart/hart_transport.h"
#include "ui/app.h"

namespace tvx::popups {

namespace {

constexpr int kCommandVariables = 33;
// Device variables 4, 0, 1 and 2 in slots 0 to 3; slot 0 is the one shown.
constexpr std::uint8_t kVariableCodes[] = {4, 0, 1, 2};
constexpr const char* kCaption = "数值采集";
constexpr const char* kTemperatureUnit = "℃";
constexpr const char* kVariableUnit = "Specal";

std::string Printf(const char* format, double value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    return n < 0 ? std::string() : std::string(text);
}

}  // namespace

std::string FormatReading(double x) {
    if (x > -10.0 && x < 10.0) return Printf("%.05f", x);
    if ((x >= 10.0 && x < 100.0) || (x >= -100.0 && x <= -10.0)) return Printf("%.04f", x);
    return Printf("%.03f", x);
}

CaptureOptions LumvarCaptureOptions() {
    CaptureOptions form;
    form.startUnit = "";
    form.sensorSignalLine = true;
    return form;
}

double SensorSignalMillivolts(double raw, double lowerMv, double upperMv) {
    return lowerMv + (upperMv - lowerMv) * raw / CValueCaptureDlg::kAdcFullCount;
}

CValueCaptureDlg::CValueCaptureDlg(ui::ResourceSet resources, CaptureOptions options, const hart::UnitTable& units)
    : ui::Dialog(kTemplateId, std::move(resources)), options_(std::move(options)), units_(units) {}

CValueCaptureDlg::~CValueCaptureDlg() { StopCaptureThread(); }

bool CValueCaptureDlg::OnInitDialog() {
    SetText(kCaption);
    SetItemText(kUnitLabel, options_.startUnit);
    GetButton(ui::kIdOk).Enable(false);
    if (options_.sensorSignalLine)
        for (int id : {kSignalLabel, kSignalEdit, kSignalUnit}) Item(id).Show(mode == kVariablesMode);
    StartCaptureThread();
    return true;
}

void CValueCaptureDlg::StartCaptureThread() {
    stopRequested_ = false;
    // The worker's own copies of what it sends.
    const std::uint8_t pollCommand = command;
    const std::uint8_t pollMode = mode;
    const std::chrono::milliseconds pause = options_.pause;
    worker_.Start([this, pollCommand, pollMode, pause](plugin::PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        while (w.ShouldRun()) {
            int ok = 0;
            if (pollMode == kVariablesMode) {
                hart.SetRequestLength(sizeof kVariableCodes);
                for (std::size_t i = 0; i < sizeof kVariableCodes; ++i) hart.SetRequestByte(i, kVariableCodes[i]);
                ok = hart.RunHartCommand(kCommandVariables);
            } else {
                hart.SetRequestLength(1);
                hart.SetRequestByte(0, pollMode);
                ok = hart.RunHartCommand(pollCommand);
            }
            if (ok) HandOver(hart.RecordSnapshot());
            if (!w.Pause(pause)) break;
        }
    });
}

void CValueCaptureDlg::HandOver(hart::DeviceRecord reading) {
    bool post = false;
    {
        std::lock_guard lock(newestMutex_);
        // A reading that waits for the window thread is replaced, not queued
        // behind: one task at most is on its way, whatever the line's speed.
        post = !newest_.has_value();
        newest_ = std::move(reading);
        if (post) ++readingsWaiting_;
    }
    if (post) ui::Post([this] { ShowNewest(); });
}

void CValueCaptureDlg::ShowNewest() {
    std::optional<hart::DeviceRecord> reading;
    {
        std::lock_guard lock(newestMutex_);
        reading.swap(newest_);
        --readingsWaiting_;
    }
    // A reading that arrives after the stop was asked for is not shown.
    if (reading && !stopRequested_) ShowValue(*reading);
}

int CValueCaptureDlg::ReadingsWaiting() const {
    std::lock_guard lock(newestMutex_);
    return readingsWaiting_;
}

void CValueCaptureDlg::ShowValue(const hart::DeviceRecord& reading) {
    std::string text;
    double value = 0.0;
    switch (mode) {
    case 0:
    case 1:
        value = hart::KpaToUnit(reading.pvUnit, reading.calMode.value, units_);
        text = FormatReading(value);
        SetItemText(kUnitLabel, std::string(hart::UnitName(reading.pvUnit, units_)));
        break;
    case kTemperatureMode:
        // The temperature sensor reads in degC: no pressure unit applies.
        value = reading.calMode.value;
        text = FormatReading(value);
        SetItemText(kUnitLabel, kTemperatureUnit);
        break;
    case kVariablesMode:
        value = reading.variables[0].value;
        text = Printf("%.03f", value);
        SetItemText(kUnitLabel, kVariableUnit);
        if (options_.sensorSignalLine) {
            const double mv = SensorSignalMillivolts(value, reading.sensorConfig.windowLower,
                                                     reading.sensorConfig.windowUpper);
            // A window that is not a number gives no signal.
            SetItemText(kSignalEdit, std::isfinite(mv) ? Printf("%.03f", mv) : std::string());
        }
        break;
    default:
        break;
    }
    // A reading that is not a number is no value to take over.
    if (!std::isfinite(value)) return;
    if (mode == kTemperatureMode) capturedTemperature = static_cast<float>(value);
    SetItemText(kValueEdit, text);
    GetButton(ui::kIdOk).Enable(true);
}

void CValueCaptureDlg::StopCaptureThread() {
    stopRequested_ = true;
    worker_.Stop();
}

void CValueCaptureDlg::OnOK() {
    // Enter reaches here too: before the first reading there is nothing to take over.
    if (!GetButton(ui::kIdOk).IsEnabled()) return;
    {
        std::optional<ui::WaitCursor> wait;
        if (options_.waitCursorOnClose) wait.emplace();
        StopCaptureThread();
    }
    accepted = 1;
    // The reading as shown: in the shown unit and precision.
    capturedValue = static_cast<float>(std::atof(GetItemText(kValueEdit).c_str()));
    EndDialog(ui::kIdOk);
}

void CValueCaptureDlg::OnCancel() {
    {
        std::optional<ui::WaitCursor> wait;
        if (options_.waitCursorOnClose) wait.emplace();
        StopCaptureThread();
    }
    accepted = 0;
    EndDialog(ui::kIdCancel);
}

void CValueCaptureDlg::OnDestroy() { StopCaptureThread(); }

}  // namespace tvx::popups
