/*
 * Sets up the calibration pages in percent and adds a G step to the user calibration. The form
 * functions build option sets, two of them from the level room's forms, and SetCalibrationPages
 * hands them to the profile. When 7.1 downloads, the page first reads the working G value, stores
 * it in block 19 and checks its range. Only then does the inherited download sequence run with the
 * closing blocks.
 */
#include "tvx/pages/corvel/corvel_calibration.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/value_conversion.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/app.h"

namespace tvx::pages::corvel {

namespace {

constexpr int kVariablesCommand = 33;

// Percent stored, percent shown.
plugin::ValueConversion Percent() { return plugin::ScaledConversion(1.0); }

}  // namespace

level::LimitTrimOptions LimitTrimForm() {
    level::LimitTrimOptions o;
    o.requestCode = kLimitRequestCode;
    o.conversion = Percent();
    o.unitText = kPercentText;
    return o;
}

level::FixedPointTrimOptions FixedPointTrimForm() {
    level::FixedPointTrimOptions o;
    o.conversion = Percent();
    o.captureMode = kTrimCaptureMode;
    // Emptied, not set to zero, so the form carries no stop wait at all.
    o.stopWait.reset();
    o.unitText = kPercentLabelText;
    o.popupUnitText = kPercentText;
    return o;
}

CancelTrimOptions CancelTrimForm() {
    constexpr int kUpperBox = 19098, kLowerBox = 19100, kFixedPointBox = 19099;
    CancelTrimOptions o = level::CancelTrimForm();
    // The order is upper, lower, fixed point, while the ids run 19098, 19100, 19099; sorting them
    // would swap the last two boxes.
    o.rowBoxes = {kUpperBox, kLowerBox, kFixedPointBox};
    return o;
}

UserTrimOptions UserTrimForm() {
    UserTrimOptions o = level::UserTrimForm();
    o.calibrationParameters = false;
    o.clearMask = 0xC3;
    o.conversion = Percent();
    o.unitText = kPercentText;
    o.spreadPreset = std::array<float, 2>{100.0f, 0.0f};
    o.capture = popups::VariablesCaptureOptions();
    o.captureMode = popups::CValueCaptureDlg::kVariablesMode;
    o.pointFileNumbers = true;
    // Corvel's and Elvaro's instruments take a rising calibration column only.
    o.standardMustRise = true;
    return o;
}

std::string GRefusalText(float g) {
    char text[160];
    const int n = std::snprintf(text, sizeof text, kGRefusalFormat, static_cast<double>(g));
    // A negative count means formatting failed and the buffer can't be used; a text over 159 bytes
    // is cut but still terminated.
    return n < 0 ? std::string() : std::string(text);
}

CUserTrimDlg::CUserTrimDlg(const plugin::PageEntry& entry) : level::CUserTrimDlg(entry) {}

CUserTrimDlg::DownloadResult CUserTrimDlg::Download(int n, int direction) {
    // The working G value, then block 19 with it, each ending the step at
    // its failure.
    hart::RequestWriter poll;
    // All four slots ask for the same variable, so slot 0 of the answer is enough.
    for (int i = 0; i < 4; ++i) poll.Byte(kGVariable);
    bool ok = hart::SendRequest(kVariablesCommand, poll) == 1;
    // After a failed poll g is 0, but the short-circuit below keeps that 0 from being written.
    const float g = ok ? Record().variables[0].value : 0.0f;
    ok = ok && WriteBlock(kGBlock, 0, 0, std::array<float, 3>{g, 0.0f, 0.0f}, {0, 0, 0});
    // A value that is not a number is out of range.
    const bool inRange = std::isfinite(g) && g >= kLowestG && g <= kHighestG;
    // The box is for a refused value only; a failed poll or block write returns Failed without one
    // here.
    if (ok && !inRange)
        ui::MessageBox(plugin::BoxOwner(), GRefusalText(g), kGRefusalCaption, ui::kMbOk | ui::kMbIconWarning);
    hart::StartProgress(DownloadSteps(n));
    if (!ok || !inRange) return DownloadResult::Failed;
    return DownloadSequence(n, direction, kClosingBlocks) ? DownloadResult::Written : DownloadResult::Failed;
}

// Pages 4.2 to 4.4 only get other options; 7.1 also needs the class whose Download has the G step,
// so its entry is replaced.
void SetCalibrationPages(plugin::PluginProfile& p) {
    p.SetOptions(4, 2, LimitTrimForm());
    p.SetOptions(4, 3, FixedPointTrimForm());
    p.SetOptions(4, 4, CancelTrimForm());
    // The language section "IDD_DIALOG7_1_001" stays the entry's.
    p.ReplacePage(7, 1, {0, 0, CUserTrimDlg::kDialogId, "CUserTrimDlg", &plugin::MakePage<CUserTrimDlg>,
                         plugin::HideRule::WhenVisible, plugin::PageOptions::Of(UserTrimForm())});
}

}  // namespace tvx::pages::corvel
