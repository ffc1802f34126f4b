// Page 3.2 of the vortex flowmeters, the vortex signal monitor: the
// frequency of the vortex signal, the instantaneous flow, the amplification
// and the working channel, polled with command 33 (codes 4, 2, 6 and 7)
// every 300 ms on the link's time scale while the page is shown, and the
// supply voltage and actual mode the amplification's unit byte carries (low
// nibble; high nibble when below 4, else 0). Showing reads nothing. A
// failed poll empties every value field, the voltage and the mode with
// them, so no value an answer did not carry stays on the page; polling
// goes on. Each poll's answer reaches the fields as a copy posted to the
// user-interface thread, tagged with the showing it belongs to; one that
// arrives after the page was left is dropped. Every page switch stops the
// poll (StopWorker), which ends after its current transaction, so at most
// one of the family's two monitors polls.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "tvx/hart/device_record.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_worker.h"

namespace tvx::pages::vortex {

class CVortexMonitorDlg : public plugin::MenuPage {
public:
    static constexpr int kDialogId = 19012;
    static constexpr int kCommandVariables = 33;
    static constexpr std::uint8_t kRequestedCodes[4] = {4, 2, 6, 7};
    static constexpr std::chrono::milliseconds kPause{300};
    static constexpr int kValueFields[4] = {19020, 19021, 19022, 19023};
    // The unit fields of slots 1, 2 and 4 (slot 3's unit byte is no unit).
    static constexpr int kUnitFields[3] = {19024, 19025, 19027};
    static constexpr int kVoltageField = 19034;
    static constexpr int kModeField = 19142;

    explicit CVortexMonitorDlg(const plugin::PageEntry& entry);
    ~CVortexMonitorDlg() override;

    void StopWorker() override;
    bool Polling() const { return worker_.Running(); }

    // The supply voltage and the actual mode of an amplification unit byte.
    static int SupplyVoltage(std::uint8_t unitByte) { return unitByte & 0x0F; }
    static int ActualMode(std::uint8_t unitByte) {
        const int mode = unitByte >> 4;
        return mode < 4 ? mode : 0;
    }

protected:
    void Refresh() override;
    void StyleLabels() override;

private:
    void VortexMonitorThread(plugin::PageWorker& worker, unsigned showing);
    void ShowSignalValues(const hart::DeviceRecord& reading);
    void ClearSignalValues();

    bool startPending_ = false;
    // The showing the running poll belongs to; a switch moves it on.
    std::atomic<unsigned> showing_{0};
    plugin::PageWorker worker_;
};

}  // namespace tvx::pages::vortex
