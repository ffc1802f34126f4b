#include "tvx/pages/level/fixed_point_trim_dlg.h"

#include <cmath>
#include <optional>
#include <string>

#include "controls/message_box.h"
#include "level_calibration_steps.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/page_wait.h"
#include "ui/app.h"

namespace tvx::pages::level {

namespace {

constexpr std::uint8_t kFixedPointBlock = 9;
constexpr int kFixedPointShowSteps = 3, kFixedPointReadSteps = 2, kFixedPointWriteSteps = 7;
constexpr int kFixedPointPvCommand = 1, kFixedPointDisplacerCommand = 144;

bool FixedPointDone() { return (hart::PluginTransport().Record().calBlock.param1 & calibration::kFixedPointDone) != 0; }

}  // namespace

// ---- The capture popup ----

CTrimCaptureDlg::CTrimCaptureDlg(ui::ResourceSet resources, plugin::ValueConversion conversion,
                                 const hart::UnitTable& units)
    : ui::Dialog(kTemplateId, std::move(resources)), conversion_(std::move(conversion)), units_(units) {}

CTrimCaptureDlg::CTrimCaptureDlg(ui::ResourceSet resources, const FixedPointTrimOptions& form,
                                 const hart::UnitTable& units)
    : ui::Dialog(kTemplateId, std::move(resources)),
      conversion_(form.conversion),
      units_(units),
      mode_(form.captureMode),
      stopWait_(form.stopWait),
      unitText_(form.popupUnitText) {}

CTrimCaptureDlg::~CTrimCaptureDlg() { StopCaptureThread(); }

bool CTrimCaptureDlg::OnInitDialog() {
    SetText(kCaption);
    unitNoticeShown_ = false;
    StartCaptureThread();
    return true;
}

void CTrimCaptureDlg::StartCaptureThread() {
    running_ = true;
    worker_.Start([this](plugin::PageWorker& w) {
        hart::HartTransport& hart = hart::PluginTransport();
        while (w.ShouldRun() && running_) {
            hart.SetRequestLength(1);
            hart.SetRequestByte(0, mode_);
            const bool ok = hart.RunHartCommand(kPollCommand) == 1;
            hart::DeviceRecord reading = ok ? hart.RecordSnapshot() : hart::DeviceRecord{};
            // A reading that arrives after the stop was asked for is not shown.
            ui::Post([this, ok, reading = std::move(reading)] {
                if (running_) ShowCapturedValue(ok, reading);
            });
            if (!w.Pause(kPollPause)) break;
        }
    });
}

void CTrimCaptureDlg::ShowCapturedValue(bool ok, const hart::DeviceRecord& reading) {
    if (!ok) {
        SetItemText(kReadingEdit, "");
        return;
    }
    const bool converts = conversion_.Converts(reading.pvUnit);
    if (!converts && !unitNoticeShown_) {
        // Marked before the box: readings served while it is open show no second one.
        unitNoticeShown_ = true;
        plugin::ShowPageBox(plugin::PageBox{plugin::PageText::Literal(kUnsupportedUnitText)}, "", GetWindow());
    }
    const double shown =
        converts ? conversion_.ToShown(reading.pvUnit, reading.calMode.value,
                                       plugin::ConversionInputs{units_, reading})
                 : static_cast<double>(reading.calMode.value);
    SetItemText(kUnitLabel, unitText_.value_or(std::string(hart::UnitName(reading.pvUnit, units_))));
    // A reading that is not a number is no value to take over.
    if (!std::isfinite(shown)) {
        SetItemText(kReadingEdit, "");
        return;
    }
    capturedText = hart::Fixed3(shown);
    SetItemText(kReadingEdit, capturedText);
}

void CTrimCaptureDlg::StopCaptureThread() {
    const bool first = running_.exchange(false);
    if (first && worker_.Running() && stopWait_) plugin::PageWait(*stopWait_);
    worker_.Stop();
}

void CTrimCaptureDlg::OnOK() {
    accepted = 1;
    {
        ui::WaitCursor wait;
        StopCaptureThread();
    }
    EndDialog(ui::kIdOk);
}

void CTrimCaptureDlg::OnCancel() {
    accepted = 0;
    {
        ui::WaitCursor wait;
        StopCaptureThread();
    }
    EndDialog(ui::kIdCancel);
}

void CTrimCaptureDlg::OnDestroy() { StopCaptureThread(); }

// ---- The page ----

CFixedPointTrimDlg::CFixedPointTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CFixedPointTrimDlg::InitPage() {
    OnClick(kReadButton, [this] { OnRead(); });
    OnClick(kWriteButton, [this] { OnWrite(); });
    OnClick(kCaptureButton, [this] { OnCapture(); });
}

double CFixedPointTrimDlg::Shown(int unit, double stored) const {
    return Options().conversion.ToShown(
        unit, stored, plugin::ConversionInputs{*Profile().units, Record()});
}

double CFixedPointTrimDlg::Stored(int unit, double shown) const {
    return Options().conversion.ToStored(
        unit, shown, plugin::ConversionInputs{*Profile().units, Record()});
}

void CFixedPointTrimDlg::ShowTrimValues() {
    // Without the unit and the values the conversion takes, the pair shows nothing.
    if (!conversionRead_) {
        for (int id : {kCaptured, kTarget, Options().storedTrimField})
            if (id != 0) SetItemText(id, "");
        return;
    }
    const hart::CalBlock& b = Record().calBlock;
    const int pvUnit = Record().pvUnit;
    const double captured = b.value1, target = b.value2;
    // A unit the conversion does not take: one box for the pair, the
    // millimetres as they stand.
    const bool converts = Options().conversion.Converts(pvUnit);
    if (!converts)
        plugin::ShowPageBox(plugin::PageBox{plugin::PageText::Literal(kUnsupportedUnitText)}, "", GetWindow());
    const auto text = [&](double stored) { return hart::Fixed3(converts ? Shown(pvUnit, stored) : stored); };
    if (Options().storedTrimField != 0) {
        SetItemText(Options().storedTrimField, text(target));
        return;
    }
    SetItemText(kCaptured, text(captured));
    SetItemText(kTarget, text(target));
}

int CFixedPointTrimDlg::ReadDevice() {
    hart::StartProgress(kFixedPointShowSteps);
    hart::SetRequestLength(0);
    conversionRead_ = hart::RunHartCommand(kFixedPointPvCommand) && hart::RunHartCommand(kFixedPointDisplacerCommand);
    const bool read = conversionRead_ && plugin::ReadBlock(calibration::kFlagsBlock);
    if (!read) {
        plugin::ShowReadFailure();
        return 0;
    }
    const bool done = FixedPointDone();
    SetItemText(kState, done ? kCalibratedText : kNotCalibratedText);
    if (!done) {
        SetItemText(kCaptured, "");
        SetItemText(kTarget, "");
        if (Options().storedTrimField != 0) SetItemText(Options().storedTrimField, "");
        return 1;
    }
    if (!plugin::ReadBlock(kFixedPointBlock)) {
        plugin::ShowReadFailure();
        return 0;
    }
    ShowTrimValues();
    return 1;
}

void CFixedPointTrimDlg::FillControls() {
    const std::string unit = Options().unitText.value_or(conversionRead_ ? UnitText(Record().pvUnit) : std::string());
    SetItemText(kCapturedUnit, unit);
    SetItemText(kTargetUnit, unit);
    if (Options().storedTrimUnit != 0) SetItemText(Options().storedTrimUnit, unit);
    EnableWriteControls();
}

bool CFixedPointTrimDlg::ReadTrim() {
    if (!plugin::ReadBlock(calibration::kFlagsBlock)) return false;
    const bool done = FixedPointDone();
    if (!plugin::ReadBlock(kFixedPointBlock)) return false;
    // Block 9's pair is shown whether the trim is in force or not.
    ShowTrimValues();
    // The stored value stands in its own field: the pair entered is done with.
    if (Options().storedTrimField != 0) {
        SetItemText(kCaptured, "");
        SetItemText(kTarget, "");
    }
    SetItemText(kState, done ? kCalibratedText : kNotCalibratedText);
    return true;
}

void CFixedPointTrimDlg::OnRead() {
    hart::StartProgress(kFixedPointReadSteps);
    if (!ReadTrim()) plugin::ShowReadFailure();
}

void CFixedPointTrimDlg::OnCapture() {
    // A target that is no number is refused as an empty one.
    if (!calibration::TypedFloat(GetItemText(kTarget))) {
        calibration::Box(kNoTargetText, kWarningCaption, ui::kMbIconWarning);
        return;
    }
    CTrimCaptureDlg capture(Resources(), Options(), *Profile().units);
    capture.DoModal(GetWindow());
    SetItemText(kCaptured, capture.accepted == 1 ? capture.capturedText : std::string());
}

void CFixedPointTrimDlg::OnWrite() {
    const std::optional<float> captured = calibration::TypedFloat(GetItemText(kCaptured));
    if (!captured) {
        calibration::Box(kNoCapturedText, kWarningCaption, ui::kMbIconWarning);
        return;
    }
    const std::optional<float> target = calibration::TypedFloat(GetItemText(kTarget));
    if (!target) {
        calibration::Box(kNoInputText, kWarningCaption, ui::kMbIconWarning);
        return;
    }
    // The typed pair goes out converted by the unit and the values this
    // showing read, never by what an earlier read left in the record.
    if (!conversionRead_) {
        plugin::ShowReadFailure();
        return;
    }
    // Block 9 holds millimetres: a value in a unit the conversion does not
    // take is refused before anything is sent.
    const int pvUnit = Record().pvUnit;
    if (!Options().conversion.Converts(pvUnit)) {
        plugin::ShowPageBox(plugin::PageBox{plugin::PageText::Literal(kUnsupportedUnitText)}, "", GetWindow());
        return;
    }
    hart::StartProgress(kFixedPointWriteSteps);
    hart::CalBlock pair{kFixedPointBlock};
    pair.value1 = static_cast<float>(Stored(pvUnit, *captured));
    pair.value2 = static_cast<float>(Stored(pvUnit, *target));
    // The first failure ends the sequence (a value that does not fit a
    // float spoils block 9 and nothing is sent).
    bool ok = plugin::WriteBlock(pair) && plugin::ReadBlock(calibration::kFlagsBlock);
    if (ok) {
        hart::CalBlock flags{calibration::kFlagsBlock};
        flags.param1 = Record().calBlock.param1 | calibration::kFixedPointDone;
        flags.param2 = Record().calBlock.param2;
        ok = plugin::WriteBlock(flags) && plugin::WriteBlock(hart::CalBlock{calibration::kCommitBlock}) &&
             plugin::WriteBlock(hart::CalBlock{calibration::kCloseBlock});
    }
    if (!ok) {
        controls::ShowMessageBox(kTrimFailedText, kWarningCaption, controls::kBoxNotice);
        return;
    }
    // The new state, within the same progress.
    if (!ReadTrim()) plugin::ShowReadFailure();
}

}  // namespace tvx::pages::level
