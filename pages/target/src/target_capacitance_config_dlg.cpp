/*
 * Shows the two capacitances and the configuration state of the instrument, and runs its automatic
 * capacitance configuration on request. Showing the page sends the state command and then a
 * request for device variables, and the fills read the record those answers land in. The
 * configuration starts on a confirmed click, waits for the instrument, then repeats the same two
 * reads with its own set of variables. Fields are refilled only when every request succeeded.
 */
#include "tvx/pages/target/target_capacitance_config_dlg.h"

#include <iterator>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::target {

namespace {

// The capacitances as "%f" shows them.
constexpr int kCapacitanceDecimals = 6;

// The slot is a position in the last variables answer, not a variable code, so the order of codes
// in the request decides which capacitance a field shows.
plugin::FieldFormat CapacitanceOfSlot(std::size_t slot) {
    return [slot](const plugin::FillSource& s) {
        return plugin::FilledValue{hart::FormatFloat(s.record.variables[slot].value, kCapacitanceDecimals)};
    };
}

int SendVariablesRequest(const std::array<std::uint8_t, 4>& variables) {
    return hart::SendRequest(CCapacitanceConfigDlg::kVariablesCommand, hart::RequestWriter().Bytes(variables));
}

}  // namespace

std::string CCapacitanceConfigDlg::StateText(std::uint8_t code) {
    // The code is the index: 2 gives the third text, and 6 or more falls through to the failure
    // text.
    static constexpr const char* kStates[] = {"未配置",       "已配置",       "正向电容过大",
                                              "正向电容过小", "负向电容过大", "负向电容过小"};
    return std::size_t{code} < std::size(kStates) ? kStates[code] : "失败";
}

CCapacitanceConfigDlg::CCapacitanceConfigDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    SetFills({
        {kCommonModeField, CapacitanceOfSlot(0)},
        {kDifferentialModeField, CapacitanceOfSlot(1)},
        {kStateField,
         [](const plugin::FillSource& s) {
             return plugin::FilledValue{StateText(s.record.capacitanceConfig[hart::kCapacitanceStateByte])};
         }},
    });
}

void CCapacitanceConfigDlg::InitPage() { OnClick(kConfigButton, [this] { CapacitanceAutoConfig(); }); }

int CCapacitanceConfigDlg::ReadDevice() {
    // Two steps for the two requests below; the first failure ends the read with 0.
    hart::StartProgress(2);
    if (hart::SendRequest(kStateCommand, hart::RequestWriter{}) != 1) return 0;
    return SendVariablesRequest(kShowVariables) == 1 ? 1 : 0;
}

void CCapacitanceConfigDlg::CapacitanceAutoConfig() {
    if (ui::MessageBox(plugin::BoxOwner(), kQuestionText, kQuestionCaption, ui::kMbYesNo | ui::kMbIconWarning) !=
        ui::kIdYes)
        return;
    bool ok = false;
    {
        // The inner scope restores the cursor before a result box opens.
        ui::WaitCursor wait;
        hart::StartProgress(3);
        ok = hart::SendRequest(kStartCommand, hart::RequestWriter().Guard()) == 1;
        // The instrument's time, whatever it answered.
        plugin::PageWait(kConfigWait);
        // A failed start skips both reads, but only after the wait above has run.
        ok = ok && hart::SendRequest(kStateCommand, hart::RequestWriter{}) == 1;
        ok = ok && SendVariablesRequest(kConfiguredVariables) == 1;
    }
    if (ok) {
        FillControls();
        ui::MessageBox(plugin::BoxOwner(), kDoneText, kDoneCaption, ui::kMbOk);
        return;
    }
    ui::MessageBox(plugin::BoxOwner(), kFailedText, kFailedCaption, ui::kMbOk | ui::kMbIconError);
}

}  // namespace tvx::pages::target
