/*
 * Polls the instrument from a worker thread and shows four variables, their units, the supply
 * voltage and the mode. Refresh posts the start to the UI thread, the worker repeats the read, and
 * each result goes back as a posted call that fills or clears the fields. A showing number ties
 * every posted result to the poll that made it, so late ones are dropped after a stop.
 */
#include "tvx/pages/vortex/vortex_monitor_dlg.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "tvx/hart/hart_transport.h"
#include "ui/app.h"

namespace tvx::pages::vortex {

using plugin::PageWorker;

namespace {
constexpr int kSignalFontSize = 16;
// The unit byte of this slot carries the supply voltage and the mode instead of a unit.
constexpr int kAmplificationSlot = 2;

// Writes 1.5 as "1.500". The largest float needs 39 digits before the point, so 64 bytes hold any
// value.
std::string ThreeDecimals(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.03f", static_cast<double>(value));
    return text;
}
}  // namespace

CVortexMonitorDlg::CVortexMonitorDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

// The worker and its posted calls use this object, so the poll has to end before the members go.
CVortexMonitorDlg::~CVortexMonitorDlg() { StopWorker(); }

void CVortexMonitorDlg::StyleLabels() {
    MenuPage::StyleLabels();
    for (int id : {19028, 19029, 19030, 19031, 19109, 19118, 19020, 19021, 19022, 19023, 19024, 19025, 19027,
                   kVoltageField, kModeField})
        if (controls::CColorLabel* label = Label(id)) label->SetFontSize(kSignalFontSize);
}

void CVortexMonitorDlg::Refresh() {
    // No read: the poll starts once the page is on screen, unless a switch
    // comes first.
    startPending_ = true;
    ui::Post([this] {
        if (!startPending_) return;
        startPending_ = false;
        // If a poll starts as 1, stopping it moves the counter to 2, and results still carrying 1
        // no longer match.
        const unsigned showing = ++showing_;
        worker_.Start([this, showing](PageWorker& w) { VortexMonitorThread(w, showing); });
    });
}

void CVortexMonitorDlg::VortexMonitorThread(PageWorker& w, unsigned showing) {
    hart::HartTransport& hart = hart::PluginTransport();
    while (w.ShouldRun()) {
        hart.SetRequestLength(std::size(kRequestedCodes));
        for (std::size_t slot = 0; slot < std::size(kRequestedCodes); ++slot)
            hart.SetRequestByte(slot, kRequestedCodes[slot]);
        if (hart.RunHartCommand(kCommandVariables)) {
            // The message carries its own copy of the record, so the UI thread does not read data
            // the next round is changing.
            ui::Post([this, showing, reading = hart.RecordSnapshot()] {
                if (showing_ == showing) ShowSignalValues(reading);
            });
        } else {
            ui::Post([this, showing] {
                if (showing_ == showing) ClearSignalValues();
            });
        }
        if (!w.Pause(kPause)) break;
    }
}

void CVortexMonitorDlg::ShowSignalValues(const hart::DeviceRecord& reading) {
    for (std::size_t slot = 0; slot < 4; ++slot)
        SetItemText(kValueFields[slot], ThreeDecimals(reading.variables[slot].value));
    SetItemText(kUnitFields[0], UnitText(reading.variables[0].unit, reading));
    SetItemText(kUnitFields[1], UnitText(reading.variables[1].unit, reading));
    // The third unit field belongs to slot 3, since slot 2 has no unit to show.
    SetItemText(kUnitFields[2], UnitText(reading.variables[3].unit, reading));
    const std::uint8_t unitByte = reading.variables[kAmplificationSlot].unit;
    SetItemText(kVoltageField, std::to_string(SupplyVoltage(unitByte)));
    // A template without the mode shows the voltage alone.
    if (Item(kModeField)) SetItemText(kModeField, std::to_string(ActualMode(unitByte)));
}

// Runs after a failed read, so old values do not pass for current ones.
void CVortexMonitorDlg::ClearSignalValues() {
    for (int id : kValueFields) SetItemText(id, "");
    for (int id : kUnitFields) SetItemText(id, "");
    SetItemText(kVoltageField, "");
    if (Item(kModeField)) SetItemText(kModeField, "");
}

void CVortexMonitorDlg::StopWorker() {
    if (startPending_) {
        // The start posted by the last show runs now and finds itself
        // cancelled, so it never outlives the page.
        startPending_ = false;
        if (ui::IsUiThread()) ui::ServePosted();
    }
    ++showing_;   // what the stopped poll still posts is dropped
    worker_.Stop();
}

}  // namespace tvx::pages::vortex
