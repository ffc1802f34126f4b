/*
 * Polls a transmitter from a worker thread and lets the user take over the value on display.
 * Options decide the command sent, the pause between polls, the unit conversion and the text
 * format. The worker puts its latest good reading into a one-place slot guarded by newestMutex_,
 * and a posted task takes it out on the window thread and shows it according to mode. The first
 * finite reading enables OK, which stops the worker and then parses the shown text into
 * capturedValue. The caller sets mode and command before the dialog opens, because the request is
 * built once at the start.
 */
#include "tvx/popups/value_capture_dlg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/page_wait.h"
#include "ui/app.h"

namespace tvx::popups {

namespace {

constexpr int kCommandVariables = 33;
constexpr const char* kCaption = "数值采集";
constexpr const char* kTemperatureUnit = "℃";

std::string Printf(const char* format, double value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    return n < 0 ? std::string() : std::string(text);
}

}  // namespace

// Picks the decimals by size, before rounding: 9.999999 falls in the first band and prints as
// 10.00000. The bands differ at their outer ends: 100.0 gives "100.000", but -100.0 still gives
// "-100.0000". A NaN fails every comparison and reaches the last line.
std::string FormatReading(double x) {
    if (x > -10.0 && x < 10.0) return Printf("%.05f", x);
    if ((x >= 10.0 && x < 100.0) || (x >= -100.0 && x <= -10.0)) return Printf("%.04f", x);
    return Printf("%.03f", x);
}

// The variables mode replaces the caller's command with command 33 and the standard variable
// codes. In another mode the caller's command carries the mode as its single request byte, so
// command 200 in mode 1 sends {1}.
CapturePoll StandardCapturePoll(std::uint8_t command, std::uint8_t mode) {
    if (mode == CValueCaptureDlg::kVariablesMode)
        return {kCommandVariables, std::vector<std::uint8_t>(kStandardCaptureVariables.begin(), kStandardCaptureVariables.end())};
    return {command, {mode}};
}

CaptureOptions LumvarCaptureOptions() {
    CaptureOptions form;
    form.startUnit = "";
    form.sensorSignalLine = true;
    return form;
}

CaptureOptions OneAfterAnotherCaptureOptions() {
    CaptureOptions form;
    form.pause = std::chrono::milliseconds(0);
    form.waitCursorOnClose = false;
    form.startUnit = "";
    form.sensorSignalLine = false;
    return form;
}

// Builds on the form without pauses. readingUnit takes effect in modes 0 and 1 of ShowValue, where
// it also bypasses the unit conversion; the variables mode formats its value without readingText.
// The poll captures the array by value because it outlives this call.
CaptureOptions VariablesCaptureOptions(std::array<std::uint8_t, 4> variables) {
    CaptureOptions form = OneAfterAnotherCaptureOptions();
    form.readingUnit = "Special";
    form.readingText = [](double value) { return hart::Fixed3(value); };
    form.poll = [variables](std::uint8_t command, std::uint8_t mode) {
        if (mode == CValueCaptureDlg::kVariablesMode)
            return CapturePoll{kCommandVariables, std::vector<std::uint8_t>(variables.begin(), variables.end())};
        return StandardCapturePoll(command, mode);
    };
    return form;
}

// Maps the count linearly onto the window: 0 gives the lower limit and kAdcFullCount the upper.
// With 65535 of 262140 counts and a window of 0 to 10 the result is 0 + 10 * 65535 / 262140 = 2.5.
// Nothing is divided by the window's width, so equal limits simply give that limit.
double SensorSignalMillivolts(double raw, double lowerMv, double upperMv) {
    return lowerMv + (upperMv - lowerMv) * raw / CValueCaptureDlg::kAdcFullCount;
}

CValueCaptureDlg::CValueCaptureDlg(ui::ResourceSet resources, CaptureOptions options, const hart::UnitTable& units)
    : CValueCaptureDlg(kTemplateId, std::move(resources), std::move(options), units) {}

CValueCaptureDlg::CValueCaptureDlg(int templateId, ui::ResourceSet resources, CaptureOptions options,
                                   const hart::UnitTable& units)
    : ui::Dialog(templateId, std::move(resources)), options_(std::move(options)), units_(units) {}

CValueCaptureDlg::~CValueCaptureDlg() { StopCaptureThread(); }

bool CValueCaptureDlg::OnInitDialog() {
    SetText(kCaption);
    // Cleared at each opening, so the unsupported-unit box can appear once per showing of the
    // dialog.
    unitNoticeShown_ = false;
    SetItemText(kUnitLabel, options_.startUnit);
    GetButton(ui::kIdOk).Enable(false);
    // Without the option these three items are not touched and keep the visibility they already
    // have.
    if (options_.sensorSignalLine)
        for (int id : {kSignalLabel, kSignalEdit, kSignalUnit}) Item(id).Show(mode == kVariablesMode);
    StartCaptureThread();
    return true;
}

void CValueCaptureDlg::StartCaptureThread() {
    // The worker's own copies of what it sends.
    const std::uint8_t pollCommand = command;
    const std::uint8_t pollMode = mode;
    // The poll is built here, before the worker starts, so its bytes stay the same until the
    // dialog closes, even if mode or command changes meanwhile.
    const std::chrono::milliseconds pause = options_.pause;
    const CapturePoll poll = options_.poll ? options_.poll(pollCommand, pollMode)
                                           : StandardCapturePoll(pollCommand, pollMode);
    StartWorker([this, poll, pause](plugin::PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        // A stop that was asked for ends the worker after its poll.
        while (w.ShouldRun() && !stopRequested_) {
            // The request is written again for every poll, so it does not depend on what the
            // transport's buffer held before.
            hart.SetRequestLength(poll.request.size());
            for (std::size_t i = 0; i < poll.request.size(); ++i) hart.SetRequestByte(i, poll.request[i]);
            const int ok = hart.RunHartCommand(poll.command);
            // A failed command hands nothing over: the box keeps its last reading and the loop
            // tries again after the pause.
            if (ok) HandOver(hart.RecordSnapshot());
            if (!w.Pause(pause)) break;
        }
    });
}

void CValueCaptureDlg::StartWorker(std::function<void(plugin::PageWorker&)> body) {
    // Cleared before the worker starts, since a flag left from an earlier stop would end the loop
    // at its first check.
    stopRequested_ = false;
    worker_.Start(std::move(body));
}

// Runs on the worker. A full slot means that a task is already under way, so only the reading that
// fills an empty slot posts one. If 1, 2 and 3 arrive before the window thread serves, 1 posts, 2
// and 3 overwrite, and the one task shows 3.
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
    // Posted after the lock is released, because ShowNewest takes the same mutex.
    if (post) ui::Post([this] { ShowNewest(); });
}

// Emptying the slot is what lets HandOver post again, so it happens even when a stop has been
// asked for. The lock ends before ShowValue, which may open a message box; holding it there would
// block the worker.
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

// Runs on the window thread and picks the value, text and unit by mode. The cases that break go on
// to the common end, which fills the edit and enables OK for a finite value.
void CValueCaptureDlg::ShowValue(const hart::DeviceRecord& reading) {
    std::string text;
    double value = 0.0;
    switch (mode) {
    case 0:
    case 1:
        value = reading.calMode.value;
        // A fixed unit text means no conversion and no unsupported-unit box; the value appears as
        // the instrument sent it.
        if (options_.readingUnit) {
            text = ReadingText(value);
            SetItemText(kUnitLabel, *options_.readingUnit);
            break;
        }
        if (options_.conversion.Converts(reading.pvUnit))
            value = options_.conversion.ToShown(reading.pvUnit, value, plugin::ConversionInputs{units_, reading});
        else if (options_.unsupportedUnitBox && !unitNoticeShown_) {
            // Marked before the box: readings served while it is open show no second one.
            unitNoticeShown_ = true;
            plugin::ShowPageBox(*options_.unsupportedUnitBox, "", GetWindow());
        }
        // A unit that the conversion does not take leaves the value as it came, under its own unit
        // name.
        text = ReadingText(value);
        SetItemText(kUnitLabel, std::string(hart::UnitName(reading.pvUnit, units_)));
        break;
    case kTemperatureMode:
        // The temperature sensor reads in degC: no pressure unit applies.
        value = reading.calMode.value;
        text = ReadingText(value);
        SetItemText(kUnitLabel, kTemperatureUnit);
        break;
    case kVariablesMode:
        value = reading.variables[0].value;
        // Here, unlike in modes 0 and 1, a unit that cannot be converted blanks the edit instead
        // of showing the raw value.
        if (options_.variablesInPvUnit) {
            if (!options_.conversion.Converts(reading.pvUnit)) {
                if (options_.unsupportedUnitBox && !unitNoticeShown_) {
                    unitNoticeShown_ = true;
                    plugin::ShowPageBox(*options_.unsupportedUnitBox, "", GetWindow());
                }
                // A value that cannot be converted is no value to take over.
                SetItemText(kValueEdit, "");
                return;
            }
            value = options_.conversion.ToShown(reading.pvUnit, value, plugin::ConversionInputs{units_, reading});
            text = Printf("%.03f", value);
            SetItemText(kUnitLabel, std::string(hart::UnitName(reading.pvUnit, units_)));
            break;
        }
        text = Printf("%.03f", value);
        SetItemText(kUnitLabel, options_.variableUnitName
                                    ? std::string(hart::UnitName(reading.variables[0].unit, units_))
                                    : options_.variablesUnit);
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
    // Stored as readings arrive, not on OK, and from the number itself rather than the rounded
    // text; a cancel does not undo it.
    if (mode == kTemperatureMode) capturedTemperature = static_cast<float>(value);
    SetItemText(kValueEdit, text);
    GetButton(ui::kIdOk).Enable(true);
}

std::string CValueCaptureDlg::ReadingText(double value) const {
    return options_.readingText ? options_.readingText(value) : FormatReading(value);
}

// OK, cancel, OnDestroy and the destructor can all come here for one showing. The exchange lets
// the first caller alone wait out stopPause; the flag is already set by then, so the worker can
// finish its poll meanwhile. Later calls go straight to Stop.
void CValueCaptureDlg::StopCaptureThread() {
    const bool first = !stopRequested_.exchange(true);
    if (first && worker_.Running() && options_.stopPause.count() > 0) plugin::PageWait(options_.stopPause);
    worker_.Stop();
}

void CValueCaptureDlg::OnOK() {
    // Enter reaches here too: before the first reading there is nothing to take over.
    if (!GetButton(ui::kIdOk).IsEnabled()) return;
    {
        std::optional<ui::WaitCursor> wait;
        if (options_.waitCursorOnClose || options_.waitCursorOnOk) wait.emplace();
        // Stopped before the edit is read, so no later reading can change the text between the
        // press and the parse. A reading of 21.68432 shown as "21.6843" is therefore taken over as
        // 21.6843.
        StopCaptureThread();
    }
    accepted = 1;
    // The reading as shown: in the shown unit and precision.
    capturedValue = static_cast<float>(std::atof(GetItemText(kValueEdit).c_str()));
    EndDialog(ui::kIdOk);
}

// Leaves capturedValue as the caller set it; accepted tells the caller not to use a reading.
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
