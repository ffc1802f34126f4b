/*
 * Lets the user fill a temperature compensation table of temperature and sensor value pairs,
 * either by typing or by taking a live pair from the device. An acquire button leads through the
 * page to a modal popup, whose worker thread polls the device and hands each good reading over to
 * the two edits. OK turns the edit texts back into numbers and leaves them, with an accepted mark,
 * in the popup's public fields; the page reads these after the popup closes and writes them into
 * the row. Most of the table handling comes from the density compensation page, adjusted through
 * an options form.
 */
#include "tvx/pages/target/target_sensor_temp_comp_dlg.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tvx/hart/families/target_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::target {

namespace {

constexpr int kSensorCompTargetData = 144, kSensorCompVariables = 33;
constexpr int kSensorCompShowSteps = 1;

// Three decimals, so 1.23456 gives "1.235"; an infinite or NaN value gives an empty text instead
// of "nan" in an edit.
std::string SensorCompFixed3(double v) {
    if (!std::isfinite(v)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.03f", v);
    return text;
}

// The medium as the room names it, nothing converted.
DensityMedium SensorCompMedium(const hart::DeviceRecord& record) {
    DensityMedium m = TargetDensityMedium(record);
    m.unit.clear();
    m.shownPerStored = 1.0;
    m.storedPerShown = 1.0;
    return m;
}

}  // namespace

// ---- The capture popup ----

popups::CaptureOptions CCompPointCaptureDlg::Form() {
    popups::CaptureOptions o;
    o.pause = std::chrono::milliseconds(0);
    o.startUnit = "";
    // Both arguments are ignored: the command and its variable list are fixed.
    // CompPointCaptureThread sends the same command and bytes, so a change to one belongs in the
    // other too.
    o.poll = [](std::uint8_t, std::uint8_t) {
        return popups::CapturePoll{kSensorCompVariables, std::vector<std::uint8_t>(kPollVariables.begin(), kPollVariables.end())};
    };
    return o;
}

CCompPointCaptureDlg::CCompPointCaptureDlg(ui::ResourceSet resources, const hart::UnitTable& units)
    : CValueCaptureDlg(kTemplateId, std::move(resources), Form(), units) {
    mode = kVariablesMode;
}

// Runs on the popup's worker until either stop condition holds. Both are tested only between
// polls, so stopping may have to wait for the command under way to finish. The request is written
// afresh on each pass, length first and then the bytes.
void CompPointCaptureThread(CCompPointCaptureDlg& popup, plugin::PageWorker& worker) {
    hart::HartTransport& hart = hart::PluginTransport();
    // A stop that was asked for ends the thread after its poll.
    while (worker.ShouldRun() && !popup.StopRequested()) {
        hart.SetRequestLength(CCompPointCaptureDlg::kPollVariables.size());
        for (std::size_t i = 0; i < CCompPointCaptureDlg::kPollVariables.size(); ++i)
            hart.SetRequestByte(i, CCompPointCaptureDlg::kPollVariables[i]);
        // A failed poll changes nothing on the popup.
        if (hart.RunHartCommand(kSensorCompVariables) == 1) popup.HandOver(hart.RecordSnapshot());
    }
}

bool CCompPointCaptureDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    SetText(kCaption);
    SetItemText(kTemperatureEdit, "");
    SetItemText(kSensorEdit, "");
    OnNotify(kTemperatureEdit, ui::Notify::EditChange, [this] { UpdateOk(); });
    OnNotify(kSensorEdit, ui::Notify::EditChange, [this] { UpdateOk(); });
    UpdateOk();
    // Started last, when the edits are cleared and their handlers are in place, so the first
    // reading meets a finished popup.
    StartWorker([this](plugin::PageWorker& worker) { CompPointCaptureThread(*this, worker); });
    return true;
}

void CCompPointCaptureDlg::StopCapture() { StopCaptureThread(); }

// The first variable is the temperature and the second the sensor value. One bad number drops the
// whole reading, so a poll cannot pair a new temperature with an older sensor value.
void CCompPointCaptureDlg::ShowValue(const hart::DeviceRecord& reading) {
    const double t = reading.variables[0].value, v = reading.variables[1].value;
    ShowValues(std::isfinite(t) && std::isfinite(v), t, v);
}

void CCompPointCaptureDlg::ShowValues(bool valid, double temperatureValue, double sensor) {
    // An answer that is not a number changes nothing.
    if (!valid) return;
    // Each good reading overwrites both edits, including anything typed there since the last one.
    SetItemText(kTemperatureEdit, SensorCompFixed3(temperatureValue));
    SetItemText(kSensorEdit, SensorCompFixed3(sensor));
    ++valuesShown_;
    UpdateOk();
}

// Runs after every edit change and every shown reading, so OK follows what the two edits hold at
// that moment.
void CCompPointCaptureDlg::UpdateOk() {
    const bool numbers = plugin::ParseNumber(GetItemText(kTemperatureEdit)).has_value() &&
                         plugin::ParseNumber(GetItemText(kSensorEdit)).has_value();
    GetButton(ui::kIdOk).Enable(numbers);
}

void CCompPointCaptureDlg::OnOK() {
    // Enter reaches here too: without two numbers there is nothing to take over.
    if (!GetButton(ui::kIdOk).IsEnabled()) return;
    {
        // The capture ends before the edits are parsed, so that the numbers taken over are not
        // replaced by a further poll. The wait cursor covers the time the thread needs to finish
        // its command.
        ui::WaitCursor wait;
        StopCapture();
    }
    const std::optional<double> t = plugin::ParseNumber(GetItemText(kTemperatureEdit));
    const std::optional<double> v = plugin::ParseNumber(GetItemText(kSensorEdit));
    if (!t || !v) return;
    // The numbers come from the shown text, not from the reading: a polled 20.12345 stands in the
    // edit as 20.123 and is taken over as that.
    temperature = static_cast<float>(*t);
    sensorValue = static_cast<float>(*v);
    accepted = 1;
    EndDialog(ui::kIdOk);
}

void CCompPointCaptureDlg::OnCancel() {
    {
        ui::WaitCursor wait;
        StopCapture();
    }
    accepted = 0;
    EndDialog(ui::kIdCancel);
}

// ---- The page ----

DensityCompOptions SensorTempCompForm() {
    // Begins with the room's density compensation form, so the column count and first mask set
    // there also hold for this page.
    DensityCompOptions o = DensityCompForm();
    o.medium = &SensorCompMedium;
    o.resetOnShow = true;
    o.rowButtons = CSensorTempCompDlg::kAcquireButtons;
    // Without a count (a file of more than ten points) row 0 stays open.
    o.rowsWithoutCount = 1;
    // The second column is the sensor's value, of either sign.
    o.unsignedDensities = false;
    return o;
}

CSensorTempCompDlg::CSensorTempCompDlg(const plugin::PageEntry& entry) : CDensityTempCompDlg(entry) {}

void CSensorTempCompDlg::InitPage() {
    CDensityTempCompDlg::InitPage();
    for (int id : kAcquireButtons) OnClick(id, [this, id] { OnAcquire(id); });
}

// The position of the button in kAcquireButtons is its row number; an id that is not in the list
// does nothing.
void CSensorTempCompDlg::OnAcquire(int buttonId) {
    for (int row = 0; row < kRows; ++row)
        if (kAcquireButtons[static_cast<std::size_t>(row)] == buttonId) return AcquirePoint(row);
}

int CSensorTempCompDlg::ReadDevice() {
    // Silent: the page shows the medium last decoded.
    hart::StartProgress(kSensorCompShowSteps);
    hart::SetRequestLength(0);
    return hart::RunHartCommand(kSensorCompTargetData) == 1 ? 1 : 0;
}

void CSensorTempCompDlg::Refresh() {
    ReadBusy();
    CDensityTempCompDlg::Refresh();
}

void CSensorTempCompDlg::AcquirePoint(int index) {
    // Only rows open at this moment take a point: with three open rows, indexes 0 to 2 pass and 3
    // is refused.
    if (index < 0 || index >= OpenRowCount() || index >= kRows) return;
    CCompPointCaptureDlg capture(Resources(), *Profile().units);
    capture.DoModal(GetWindow());
    // After a cancel the row keeps its texts. After OK only the row's edits change; nothing is
    // sent to the device here.
    if (!capture.accepted) return;
    const auto row = static_cast<std::size_t>(index);
    SetItemText(kTemperatures[row], SensorCompFixed3(capture.temperature));
    SetItemText(kDensities[row], SensorCompFixed3(capture.sensorValue));
}

}  // namespace tvx::pages::target
