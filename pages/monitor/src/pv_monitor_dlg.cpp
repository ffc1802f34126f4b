/*
 * Shows a HART instrument's live readings as four rows of value and unit and two trend graphs. On
 * each show, Refresh reads the device, fills the controls, empties the graphs and posts the start
 * of a worker thread. The worker runs the transactions and posts copies of the record back, so
 * labels and graphs are written on the UI thread. The choices in lists 3 and 4 travel the other
 * way, through slotCodes_, which the worker loads when it builds a request. StopWorker ends a run;
 * startPending_ and stopRequested_ turn callbacks still in the queue into no-ops.
 */
#include "tvx/pages/pv_monitor_dlg.h"

#include <algorithm>
#include <cstdio>

#include "tvx/hart/hart_transport.h"
#include "tvx/monitor/monitor_format.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using namespace plugin;

namespace {

constexpr ui::Color kLineColor = ui::Rgb(0, 255, 0);
constexpr int kGridSize = 20;
// The loop current's graph: 4 to 20 mA with 12 % room on either side.
constexpr double kCurrentBottom = 2.24;
constexpr double kCurrentTop = 21.44;
// The monitor's labels are larger than the pattern's captions.
constexpr int kLabelFontSize = 16;

// The format must take exactly one double. Text beyond 63 characters is cut, but the largest float
// needs at most 44 with its sign and three decimals. An snprintf error gives an empty string.
std::string Printf(const char* format, double value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    return n < 0 ? std::string() : std::string(text);
}

}  // namespace

CPvMonitorDlg::CPvMonitorDlg(const PageEntry& entry)
    : MenuPage(entry),
      options_(entry.options.Get<PvMonitorOptions>()),
      pause_(options_.pause),
      primaryGraphStatic_(options_.primaryGraphStatic),
      currentGraphStatic_(options_.currentGraphStatic) {
    // The first two slots have no list handler and are never written in this file; the entry
    // chooses only where rows 3 and 4 start.
    slotCodes_[2] = options_.startCodes[0];
    slotCodes_[3] = options_.startCodes[1];
    SetReadCommands(options_.readCommands);
    // The fills run again at every show. The four empty ones (19028 to 19031) are the value
    // labels: they remove the last show's readings until the first new answer arrives.
    std::vector<FieldFill> fills = {
        {19024, [field = options_.rangeUnitField](const FillSource& s) {
             return FilledValue{std::string(hart::UnitName(s.record.*field, s.units))};
         }},
        {19025, FloatOf(&DeviceRecord::upperRange, 3)},
        {19026, FloatOf(&DeviceRecord::lowerRange, 3)},
        {19027, [](const FillSource& s) { return FilledValue{Printf("%.03f S", s.record.damping)}; }},
        {19108, UnitOf(&DeviceRecord::pvUnit)},
        {19109, [](const FillSource&) { return FilledValue{"mA"}; }},
        {19028, [](const FillSource&) { return FilledValue{}; }},
        {19029, [](const FillSource&) { return FilledValue{}; }},
        {19030, [](const FillSource&) { return FilledValue{}; }},
        {19031, [](const FillSource&) { return FilledValue{}; }},
    };
    // Without these fills the units of rows 3 and 4 keep their present text until a poll writes
    // them.
    if (options_.fillRowUnits) {
        fills.push_back({19118, [unit = options_.rowUnits[0]](const FillSource&) { return FilledValue{unit}; }});
        fills.push_back({19119, [unit = options_.rowUnits[1]](const FillSource&) { return FilledValue{unit}; }});
    }
    SetFills(std::move(fills));
}

// The worker uses this object's members through a bare this, so it has to end before they are
// destroyed.
CPvMonitorDlg::~CPvMonitorDlg() { StopWorker(); }

void CPvMonitorDlg::InitPage() {
    for (int id : {19020, 19021, 19022, 19023, 19024, 19025, 19026, 19027})
        if (auto* label = Label(id)) label->SetFontSize(kLabelFontSize);
    for (int row = 0; row < 4; ++row) {
        if (auto* label = Label(kValueLabels[row])) label->SetFontSize(kLabelFontSize);
        if (auto* label = Label(kUnitLabels[row])) label->SetFontSize(kLabelFontSize);
    }
    if (options_.listFont)
        for (int list : kSlotLists)
            if (TemplateHas(list)) Item(list).SetFont(*options_.listFont);
    // The order matters: FillRowLists builds the codes that SelectRows searches, and a position
    // can be selected only once its item is in the list.
    FillRowLists();
    SelectRows();
    OnNotify(kSlotLists[2], ui::Notify::SelChange, [this] { OnVariableChanged(2); });
    OnNotify(kSlotLists[3], ui::Notify::SelChange, [this] { OnVariableChanged(3); });
    CreateGraphs();
}

// Maps a list position (the index) to the code sent for it. Codes derived from the record exist
// only after FillRowLists has run.
const std::vector<std::uint8_t>& CPvMonitorDlg::PositionCodes() const {
    return options_.recordPositionCodes ? builtCodes_ : options_.positionCodes;
}

// Returns 1 when every step succeeded and 0 otherwise. Without blocks the base class does the
// read. With them, the progress counts commands and blocks together, so 2 commands and 3 blocks
// announce 5 steps, and the first failure skips all the remaining ones.
int CPvMonitorDlg::ReadDevice() {
    if (options_.readBlocks.empty()) return MenuPage::ReadDevice();
    hart::StartProgress(static_cast<int>(options_.readCommands.size() + options_.readBlocks.size()));
    hart::SetRequestLength(0);
    bool ok = true;
    for (int command : options_.readCommands)
        if (ok) ok = hart::RunHartCommand(command);
    for (std::uint8_t block : options_.readBlocks)
        if (ok) ok = plugin::ReadBlock(block);
    if (!ok) plugin::ShowReadFailure();
    return ok ? 1 : 0;
}

// The codes and the condition are taken from the record even when the entry gives no items and the
// template's lists stay. Refresh later compares builtCondition_ with the new record. Refilling
// drops the selections, so callers follow it with SelectRows.
void CPvMonitorDlg::FillRowLists() {
    if (options_.recordPositionCodes) builtCodes_ = options_.recordPositionCodes(Record());
    if (options_.listCondition) builtCondition_ = options_.listCondition(Record());
    if (!options_.rowItems) return;
    for (int row = 0; row < 4; ++row) {
        ui::ComboBox combo = GetCombo(kSlotLists[row]);
        combo.ResetContent();
        for (const PageText& item : options_.rowItems(row, Record())) combo.AddString(item.Resolve(Section()));
    }
}

void CPvMonitorDlg::SelectRows() {
    // Rows 1 and 2 are one variable each: their own lists show its code's
    // position, the entry's lists (and the loop-reading form's, one item
    // each) their item.
    const bool entryLists = options_.rowItems || options_.poll == PvMonitorPoll::PrimaryThenCurrent;
    for (int row = 0; row < 2; ++row) {
        const int entryPosition = options_.fixedRowPositions ? (*options_.fixedRowPositions)[row] : 0;
        GetCombo(kSlotLists[row]).SetCurSel(entryLists ? entryPosition : slotCodes_[row].load());
    }
    // Looks the code up to get its position: with codes {1, 4, 3}, code 4 selects position 1. If a
    // code occurs twice, its first position wins, and a code that isn't in the table leaves the
    // list without a selection.
    for (int row = 2; row < 4; ++row) {
        const auto& codes = PositionCodes();
        const auto it = std::find(codes.begin(), codes.end(), slotCodes_[row].load());
        GetCombo(kSlotLists[row]).SetCurSel(it == codes.end() ? -1 : static_cast<int>(it - codes.begin()));
    }
}

// The range of 0 to 100 only serves until SetGraphRanges replaces it at a show. The current graph
// keeps the range set here.
void CPvMonitorDlg::CreateGraphs() {
    primaryGraph_.CreateOver(*this, primaryGraphStatic_, true);
    primaryGraph_.SetLineColor(0, kLineColor);
    primaryGraph_.SetGridSize(kGridSize);
    primaryGraph_.ShowGrid(true);
    primaryGraph_.ShowLabels(true);
    primaryGraph_.SetRange(0, 100);
    primaryGraph_.SetCaption("主", "变", "量");
    primaryGraph_.Update();

    currentGraph_.CreateOver(*this, currentGraphStatic_, true);
    currentGraph_.SetLineColor(0, kLineColor);
    currentGraph_.SetGridSize(kGridSize);
    currentGraph_.ShowGrid(true);
    currentGraph_.SetTopLabel(" 20mA");
    currentGraph_.SetBottomLabel(" 4mA");
    currentGraph_.ShowLabels(true);
    currentGraph_.SetRange(kCurrentBottom, kCurrentTop);
    currentGraph_.SetCaption("电", "", "流");
    currentGraph_.Update();
}

// Turns a choice into the code for the next request; a poll already sent keeps its old one. With
// codes {1, 4, 3}, position 2 gives 3, and position 4 lies past the table and gives
// otherPositionCode. If the codes came from the record, a position past them leaves the slot's
// code as it was. No selection and no code for that case changes nothing at all, neither value nor
// focus.
void CPvMonitorDlg::OnVariableChanged(int row) {
    const int index = GetCombo(kSlotLists[row]).GetCurSel();
    if (index < 0 && !options_.noSelectionCode) return;
    if (index < 0)
        slotCodes_[row] = *options_.noSelectionCode;
    else if (static_cast<std::size_t>(index) < PositionCodes().size())
        slotCodes_[row] = PositionCodes()[static_cast<std::size_t>(index)];
    else if (options_.otherPositionCode && !options_.recordPositionCodes)
        slotCodes_[row] = *options_.otherPositionCode;
    if (options_.clearValueOnChoice) SetItemText(kValueLabels[row], "");
    // Only rows 2 and 3 have this handler, hence the index row - 2. An id of 0 leaves the focus
    // where it is.
    if (const int focus = options_.focusAfterChoice[static_cast<std::size_t>(row - 2)]; focus != 0)
        Item(focus).SetFocus();
}

void CPvMonitorDlg::Refresh() {
    ReadBusy();   // a failed read has shown its box; polling starts all the same
    if (options_.listCondition) {
        // A changed condition means different lists, so an earlier choice may no longer exist and
        // both rows return to their start codes. When listCondition is set, refillEachShow is not
        // consulted.
        if (options_.listCondition(Record()) != builtCondition_) {
            FillRowLists();
            slotCodes_[2] = options_.startCodes[0];
            slotCodes_[3] = options_.startCodes[1];
            SelectRows();
        }
    } else if (options_.refillEachShow) {
        // The codes are kept here: the user's choice survives the refill and SelectRows finds its
        // position again.
        FillRowLists();
        SelectRows();
    }
    FillControls();
    ResetGraphs();
    SetGraphRanges();
    // The poll starts once the page is on screen, unless a switch comes first.
    startPending_ = true;
    // If two shows come without a stop between them, two of these are queued: the first clears the
    // flag and starts the worker, the second returns at once.
    ui::Post([this] {
        if (!startPending_) return;
        startPending_ = false;
        if (options_.focusAfterShow != 0) Item(options_.focusAfterShow).SetFocus();
        StartPvMonitorThread();
    });
}

void CPvMonitorDlg::ResetGraphs() {
    primaryGraph_.Clear(0);
    currentGraph_.Clear(0);
}

// The graph reaches past the range on both sides while its labels name the range itself: 0 to 100
// is drawn from -11 to 111. With upper 0 and lower 100 the drawn range is the same and the labels
// change places.
void CPvMonitorDlg::SetGraphRanges() {
    const monitor::GraphRange range = monitor::GraphRangeFor(Record().upperRange, Record().lowerRange);
    primaryGraph_.SetRange(range.bottom, range.top);
    primaryGraph_.SetTopLabel(range.topLabel);
    primaryGraph_.SetBottomLabel(range.bottomLabel);
    primaryGraph_.Update();
}

// The flag is still set from the last stop; left so, every answer of the new run would be dropped.
void CPvMonitorDlg::StartPvMonitorThread() {
    stopRequested_ = false;
    const std::chrono::milliseconds pause = pause_;
    worker_.Start([this, pause](PageWorker& w) { PvMonitorThread(w, pause); });
}

// Runs on the worker thread and leaves the controls to posted callbacks. A failed poll doesn't end
// the loop; only a requested stop does, seen at the top or in Pause.
void CPvMonitorDlg::PvMonitorThread(PageWorker& w, std::chrono::milliseconds pause) {
    hart::HartTransport& hart = hart::PluginTransport();
    while (w.ShouldRun()) {
        if (options_.poll == PvMonitorPoll::PrimaryThenCurrent) {
            PollLoopReading(w, hart);
            if (!w.Pause(pause)) break;
            continue;
        }
        // Each slot's code read once for this request; rows 3 and 4 show
        // the answer in the mode it was asked with.
        SlotModes modes{};
        hart.SetRequestLength(modes.size());
        for (std::size_t slot = 0; slot < modes.size(); ++slot) {
            modes[slot] = slotCodes_[slot].load();
            hart.SetRequestByte(slot, modes[slot]);
        }
        if (hart.RunHartCommand(kCommandVariables)) {
            // The snapshot is taken here on the worker, before the next transaction can change the
            // record. The callback may be served after a stop, so it looks at the flag again.
            ui::Post([this, modes, reading = hart.RecordSnapshot()] {
                if (stopRequested_) return;
                ShowPolledValues(reading, modes);
                PushGraphValues(reading);
            });
        } else {
            ui::Post([this] {
                if (!stopRequested_) ClearPolledValues();
            });
        }
        if (!w.Pause(pause)) break;
    }
}

// One round of commands 1 and 2, which count as a single reading: if either fails, the rows are
// emptied. The snapshot is taken after the second, so it holds both answers.
void CPvMonitorDlg::PollLoopReading(PageWorker& w, hart::HartTransport& hart) {
    constexpr int kCommandPrimary = 1;
    constexpr int kCommandCurrent = 2;
    hart.SetRequestLength(0);
    bool answered = hart.RunHartCommand(kCommandPrimary) == 1;
    // A stop asked for during 1 ends the poll there: a page switch waits
    // for one transaction, not two.
    if (!w.ShouldRun()) return;
    if (answered) {
        hart.SetRequestLength(0);
        answered = hart.RunHartCommand(kCommandCurrent) == 1;
    }
    if (answered) {
        ui::Post([this, reading = hart.RecordSnapshot()] {
            if (stopRequested_) return;
            ShowLoopReading(reading);
            PushGraphValues(reading);
        });
    } else {
        ui::Post([this] {
            if (!stopRequested_) ClearPolledValues();
        });
    }
}

// ShowLoopReading writes three rows, so a failure must not empty the fourth in that mode.
int CPvMonitorDlg::PolledRows() const { return options_.poll == PvMonitorPoll::PrimaryThenCurrent ? 3 : 4; }

void CPvMonitorDlg::ShowLoopReading(const DeviceRecord& reading) {
    SetItemText(kValueLabels[0], Printf("%.03f", reading.pvValue));
    SetItemText(kUnitLabels[0], UnitText(reading.pvUnit, reading));
    SetItemText(kValueLabels[1], Printf("%.03f", reading.loopCurrent));
    SetItemText(kUnitLabels[1], "mA");
    // Row 3 is always the percent of range, whatever its list shows.
    SetItemText(kValueLabels[2], Printf("%.03f", reading.percentOfRange));
    SetItemText(kUnitLabels[2], "%");
}

// The slot matters only for kNamedUnit, which uses the unit the instrument sent for that slot.
// kPrimary borrows the first slot's unit, and an unknown mode gives an empty text.
std::string CPvMonitorDlg::UnitTextOf(std::uint8_t mode, const DeviceRecord& reading, int slot) const {
    switch (mode) {
    case kLoopCurrent: return "mA";
    case kPercent: return "%";
    case kPrimary: return UnitText(reading.variables[0].unit, reading);
    case kTemperature: return "degC";
    case kNamedUnit: return UnitText(reading.variables[slot].unit, reading);
    default: return {};
    }
}

void CPvMonitorDlg::ShowPolledValues(const DeviceRecord& reading, const SlotModes& modes) {
    SetItemText(kValueLabels[0], monitor::FormatByMagnitude(reading.variables[0].value));
    SetItemText(kUnitLabels[0], UnitText(reading.variables[0].unit, reading));
    SetItemText(kValueLabels[1], Printf("%.03f", reading.variables[1].value));
    SetItemText(kUnitLabels[1], "mA");
    // Uses the modes sent with the request, not slotCodes_, which the user may have changed since.
    // A value would otherwise get the unit of another variable.
    for (int slot = 2; slot < 4; ++slot) {
        const std::uint8_t mode = modes[slot];
        const float value = reading.variables[slot].value;
        SetItemText(kValueLabels[slot],
                    mode == kPrimary ? monitor::FormatByMagnitude(value) : Printf("%.03f", value));
        SetItemText(kUnitLabels[slot], UnitTextOf(mode, reading, slot));
    }
}

// The two polls leave their answers in different fields of the record. This runs only for answered
// polls, so a failure adds no point to the trends.
void CPvMonitorDlg::PushGraphValues(const DeviceRecord& reading) {
    const bool loopReading = options_.poll == PvMonitorPoll::PrimaryThenCurrent;
    primaryGraph_.Push(0, loopReading ? reading.pvValue : reading.variables[0].value);
    primaryGraph_.Update();
    currentGraph_.Push(0, loopReading ? reading.loopCurrent : reading.variables[1].value);
    currentGraph_.Update();
}

void CPvMonitorDlg::ClearPolledValues() {
    for (int slot = 0; slot < PolledRows(); ++slot) {
        SetItemText(kValueLabels[slot], "");
        if (options_.clearUnitsOnFailure) SetItemText(kUnitLabels[slot], "");
    }
}

// Can be called repeatedly and with no worker running. After it, neither a pending start nor an
// answer still in the queue has any effect.
void CPvMonitorDlg::StopWorker() {
    if (startPending_) {
        // The start posted by the last show runs now and finds itself
        // cancelled, so it never outlives the page.
        startPending_ = false;
        if (ui::IsUiThread()) ui::ServePosted();
    }
    // Set before the waiting below, during which callbacks may still be served, so that late
    // answers no longer reach the labels.
    stopRequested_ = true;
    // The stop is requested before the pause, so the worker can use that time to finish its
    // transaction.
    if (worker_.Running() && options_.stopPause.count() > 0) {
        worker_.RequestStop();
        PageWait(options_.stopPause);
    }
    worker_.Stop();
}

}  // namespace tvx::pages
