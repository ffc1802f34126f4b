// Page 3.1, the process-value monitor: the range and damping of the
// instrument, and four device variables polled with command 33 on a worker
// while the page is shown, with two scrolling trend graphs (the primary
// variable on the left, the loop current on the right). Rows 1 and 2 show
// variables 2 and 0; the user chooses the variables of rows 3 and 4 (list
// position = code unless the entry's PvMonitorOptions map them).
//
// The loop-reading form (PvMonitorPoll::PrimaryThenCurrent) polls command 1
// and, after a good 1, command 2 instead, into three rows: the PV in its
// unit, the loop current in "mA" and the percent of range in "%".
//
// Showing reads 15 and 14, fills, clears the trends, sets the primary
// graph's range from the record, and once the page is on screen starts the
// poll. Each poll's answer reaches the labels and graphs as a copy of the
// record posted to the user-interface thread; one arriving after the stop
// was asked for is dropped. Every page switch stops the poll (StopWorker),
// which ends after its current transaction and pause.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/page_worker.h"
#include "ui/trend_graph.h"
#include "ui/types.h"

namespace tvx::pages {

// What one poll sends: command 33 with the four slot codes, or command 1
// and, only when it succeeded, command 2 (no request data), whose answers
// fill rows 1 to 3 (the PV, the loop current, the percent of range; row 4
// stays out). The pause follows either way.
enum class PvMonitorPoll { Variables, PrimaryThenCurrent };

// The options of the monitor's entry: the pause between two polls, what one
// poll sends, the two hidden statics of the template the trend graphs are
// laid over, and what a family's form changes of the rows' lists and the
// read.
struct PvMonitorOptions {
    std::chrono::milliseconds pause{700};
    PvMonitorPoll poll = PvMonitorPoll::Variables;
    int primaryGraphStatic = 19136;
    int currentGraphStatic = 19137;
    // Rows 3 and 4: list position -> the device-variable code requested (a
    // position past the table gives `otherPositionCode`, or is ignored
    // without one) ...
    std::vector<std::uint8_t> positionCodes = {0, 1, 2, 3, 4};
    std::optional<std::uint8_t> otherPositionCode = std::nullopt;
    // A list left without a selection requests this code (none: the code
    // stays as it was).
    std::optional<std::uint8_t> noSelectionCode = std::nullopt;
    // ... and the codes they start with.
    std::array<std::uint8_t, 2> startCodes = {1, 3};
    // The items of each row's list (rows 0 to 3), as fixed texts or language
    // keys; empty: the template's lists. Filled when the window is made,
    // and again at each show after the read when `refillEachShow` (items
    // that depend on what was read).
    std::function<std::vector<plugin::PageText>(int row, const hart::DeviceRecord&)> rowItems{};
    bool refillEachShow = false;
    // With `rowItems`: the positions rows 1 and 2 show in their lists
    // (unset: the first item of each).
    std::optional<std::array<int, 2>> fixedRowPositions = std::nullopt;
    // What the page reads on showing (one progress step each), and the
    // calibration blocks (202) it reads after them within the same progress;
    // the first failure ends the read with the read-failure box and the
    // page goes on.
    std::vector<int> readCommands = {15, 14};
    std::vector<std::uint8_t> readBlocks = {};
    // The unit shown beside the range values (an instrument that keeps the
    // range unit apart from the PV unit names RangeUnitRecord::rangeUnit).
    std::uint8_t hart::DeviceRecord::*rangeUnitField = &hart::DeviceRecord::pvUnit;
    // Rows 3 and 4: the positions' codes by the record the lists were built
    // from (in place of `positionCodes`; a position past them leaves the
    // code as it was).
    std::function<std::vector<std::uint8_t>(const hart::DeviceRecord&)> recordPositionCodes{};
    // With `rowItems`: what of the record the lists depend on. The lists are
    // built when the window is made and again at a show whose read gives
    // another value than the last build's; such a rebuild selects the first
    // item in rows 1 and 2 and sets rows 3 and 4 back to `startCodes`.
    // Without a rebuild the user's choices stay. (Unset: `refillEachShow`.)
    std::function<int(const hart::DeviceRecord&)> listCondition{};
    // Whether the fill writes the unit texts of rows 3 and 4 (`rowUnits`);
    // false: the template's stay until the first answer.
    bool fillRowUnits = true;
    std::array<const char*, 2> rowUnits = {"%", "℃"};
    // A stop of a running poll clears its run flag, waits this long (serving
    // the windows), then waits for the thread to end.
    std::chrono::milliseconds stopPause{0};
    // What a choice in row 3's or 4's list does besides choosing the code:
    // whether the row's value label is emptied, and the control that takes
    // the focus (0: none), by row.
    bool clearValueOnChoice = false;
    std::array<int, 2> focusAfterChoice = {0, 0};
    // The control that takes the focus once the page is on screen (0: none).
    int focusAfterShow = 0;
    // Whether a failed poll empties the unit labels with the values.
    bool clearUnitsOnFailure = true;
    // The font the four row lists take (unset: the dialog's).
    std::optional<ui::Font> listFont = std::nullopt;
};

class CPvMonitorDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19011;
    static constexpr int kCommandVariables = 33;
    // The four device-variable lists of rows 1 to 4.
    static constexpr int kSlotLists[4] = {19018, 19019, 19032, 19042};
    static constexpr int kValueLabels[4] = {19028, 19029, 19030, 19031};
    static constexpr int kUnitLabels[4] = {19108, 19109, 19118, 19119};
    // Device-variable codes as the page treats them.
    static constexpr std::uint8_t kLoopCurrent = 0;
    static constexpr std::uint8_t kPercent = 1;
    static constexpr std::uint8_t kPrimary = 2;
    static constexpr std::uint8_t kTemperature = 3;
    static constexpr std::uint8_t kNamedUnit = 4;
    static constexpr std::uint8_t kVariableCount = 5;

    // The device-variable codes of one request, slots 1 to 4.
    using SlotModes = std::array<std::uint8_t, 4>;

    explicit CPvMonitorDlg(const plugin::PageEntry& entry);
    ~CPvMonitorDlg() override;

    void StopWorker() override;

    // Whether the poll runs (it may be finishing its last transaction).
    bool Polling() const { return worker_.Running(); }
    std::uint8_t SlotCode(int slot) const { return slotCodes_[slot].load(); }
    ui::TrendGraph& PrimaryGraph() { return primaryGraph_; }
    ui::TrendGraph& CurrentGraph() { return currentGraph_; }

    // The unit text of a row of display mode `mode` for the answer `reading`
    // (slot `slot` of it).
    std::string UnitTextOf(std::uint8_t mode, const hart::DeviceRecord& reading, int slot) const;

protected:
    void Refresh() override;
    void InitPage() override;
    int ReadDevice() override;

    // After each poll, on the user-interface thread.
    virtual void ShowPolledValues(const hart::DeviceRecord& reading, const SlotModes& modes);
    void PushGraphValues(const hart::DeviceRecord& reading);
    void ClearPolledValues();
    // The loop-reading form's three rows from an answer of 1 and 2.
    void ShowLoopReading(const hart::DeviceRecord& reading);

private:
    // The entry's items into the four lists, with each row's selection.
    void FillRowLists();
    void SelectRows();
    // The codes of rows 3 and 4 by list position.
    const std::vector<std::uint8_t>& PositionCodes() const;
    void CreateGraphs();
    void ResetGraphs();
    void SetGraphRanges();
    void OnVariableChanged(int row);
    void StartPvMonitorThread();
    // The body of the monitor thread: command 33 with the four slot codes,
    // the results posted to the page, the pause; until it is stopped.
    void PvMonitorThread(plugin::PageWorker& worker, std::chrono::milliseconds pause);
    // One poll of the loop-reading form: 1, then 2 after a good 1 unless a
    // stop came meanwhile; the result posted to the page.
    void PollLoopReading(plugin::PageWorker& worker, hart::HartTransport& hart);
    // The rows the poll fills (3 in the loop-reading form, else 4).
    int PolledRows() const;

    // The codes sent for slots 1 to 4 (slots 3 and 4 the user's choice,
    // kept for as long as the plug-in is loaded). Rows 3 and 4 display in
    // the mode of their code.
    std::atomic<std::uint8_t> slotCodes_[4] = {kPrimary, kLoopCurrent, kPercent, kTemperature};
    PvMonitorOptions options_;
    // The record's condition at the last build of the lists, and the codes
    // of that build's positions.
    std::optional<int> builtCondition_;
    std::vector<std::uint8_t> builtCodes_;
    std::chrono::milliseconds pause_;
    int primaryGraphStatic_;
    int currentGraphStatic_;
    ui::TrendGraph primaryGraph_;
    ui::TrendGraph currentGraph_;
    // A start asked for by the last show and not yet made or cancelled.
    bool startPending_ = false;
    std::atomic<bool> stopRequested_{false};
    plugin::PageWorker worker_;
};

}  // namespace tvx::pages
