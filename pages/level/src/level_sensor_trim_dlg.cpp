#include "tvx/pages/level/level_sensor_trim_dlg.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

#include "level_calibration_steps.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages::level {

namespace {

constexpr int kUpperLimitCommand = 130, kLowerLimitCommand = 131;
constexpr int kLimitPvCommand = 1, kLimitDisplacerCommand = 144;
constexpr std::uint8_t kUpperLimitBlock = 7, kLowerLimitBlock = 6;
constexpr int kLimitShowSteps = 5, kLimitSendSteps = 4;

}  // namespace

CSensorTrimDlg::CSensorTrimDlg(const plugin::PageEntry& entry) : pages::CSensorTrimDlg(entry) {}

void CSensorTrimDlg::InitPage() {
    OnClick(kSendButton, [this] { OnSendTrim(); });
    OnClick(kReadButton, [this] { ReadTrimData(); });
}

int CSensorTrimDlg::ReadDevice() {
    hart::StartProgress(kLimitShowSteps);
    hart::SetRequestLength(0);
    const bool identified = hart::RunHartCommand(kLimitPvCommand) && hart::RunHartCommand(kLimitDisplacerCommand);
    identified_ = identified;
    // The blocks are read whatever the two gave.
    ReadTrimData();
    if (!identified) plugin::ShowReadFailure();
    return identified ? 1 : 0;
}

bool CSensorTrimDlg::ReadTrimData() {
    // What a failed read does not bring again shows nothing: no state or
    // value of an earlier read stays as if this one had read it.
    const auto clear = [this](std::initializer_list<int> ids) {
        for (int id : ids) SetItemText(id, "");
    };
    if (!plugin::ReadBlock(calibration::kFlagsBlock)) {
        clear({kUpperState, kLowerState, kUpperCaptured, kUpperCalibrated, kLowerCaptured, kLowerCalibrated});
        calibration::Box(kFlagsReadFailedText, kErrorCaption, ui::kMbIconError);
        return false;
    }
    const std::uint8_t flags = Record().calBlock.param1;
    SetItemText(kUpperState, (flags & calibration::kUpperLimitDone) ? kCalibratedText : kNotCalibratedText);
    SetItemText(kLowerState, (flags & calibration::kLowerLimitDone) ? kCalibratedText : kNotCalibratedText);
    struct LimitBlock {
        std::uint8_t block;
        int captured, calibrated;
        const char* failure;
    };
    static constexpr LimitBlock kLimitBlocks[] = {
        {kUpperLimitBlock, kUpperCaptured, kUpperCalibrated, kUpperReadFailedText},
        {kLowerLimitBlock, kLowerCaptured, kLowerCalibrated, kLowerReadFailedText},
    };
    // One notice for the four values of an unsupported unit.
    UnitNoticeOnce notice;
    for (const LimitBlock& b : kLimitBlocks) {
        if (!plugin::ReadBlock(b.block)) {
            clear({kLowerCaptured, kLowerCalibrated});
            if (b.block == kUpperLimitBlock) clear({kUpperCaptured, kUpperCalibrated});
            calibration::Box(b.failure, kErrorCaption, ui::kMbIconError);
            return false;
        }
        const hart::CalBlock& read = Record().calBlock;
        const int pvUnit = Record().pvUnit;
        const plugin::ConversionInputs inputs{*Profile().units, Record()};
        const float captured = read.value1, calibrated = read.value2;
        // Values shown in a PV unit no read brought would be of no known unit.
        if (!UnitKnown()) {
            SetItemText(b.captured, "");
            SetItemText(b.calibrated, "");
            continue;
        }
        SetItemText(b.captured, hart::Fixed3(notice.ToShown(Options().conversion, pvUnit, captured, inputs)));
        SetItemText(b.calibrated, hart::Fixed3(notice.ToShown(Options().conversion, pvUnit, calibrated, inputs)));
    }
    return true;
}

bool CSensorTrimDlg::UnitKnown() const {
    return Options().unitText || hart::PluginTransport().Known(Record().pvUnit);
}

void CSensorTrimDlg::FillControls() {
    const std::string unit =
        Options().unitText.value_or(UnitKnown() ? std::string(UnitName(Record().pvUnit)) : std::string());
    for (int id : kUnitLabels) SetItemText(id, unit);
    Item(kReadButton).SetFocus();
    EnableWriteControls();
}

void CSensorTrimDlg::OnSendTrim() {
    const int limit = GetCombo(kLimit).GetCurSel();
    if (limit != 0 && limit != 1) {
        calibration::Box(kNoLimitText, kWarningCaption, ui::kMbIconWarning);
        return;
    }
    const bool upper = limit == 0;
    // A text that is no number is refused as an empty one: it is never sent as 0.
    const std::optional<float> typed = calibration::TypedFloat(GetItemText(kValue));
    if (!typed) {
        calibration::Box(upper ? kNoUpperValueText : kNoLowerValueText, kWarningCaption, ui::kMbIconWarning);
        return;
    }
    // The request's code byte is the PV unit unless the form gives its own,
    // and a value sent as stored is converted by the PV unit and what 144
    // brought: without the show's 1 and 144 nothing is sent.
    const bool carriesUnit = !Options().requestCode || Options().sendsStoredValue;
    if ((carriesUnit && !hart::PluginTransport().Known(Record().pvUnit)) ||
        (Options().sendsStoredValue && !identified_)) {
        plugin::ShowReadFailure();
        return;
    }
    float value = *typed;
    if (Options().sendsStoredValue) {
        const int pvUnit = Record().pvUnit;
        if (!Options().conversion.Converts(pvUnit)) {
            plugin::ShowPageBox(plugin::PageBox{plugin::PageText::Literal(kUnsupportedUnitText)}, "", GetWindow());
            return;
        }
        const double stored = Options().conversion.ToStored(pvUnit, value, {*Profile().units, Record()});
        // A value no float holds is refused as an empty one.
        if (!std::isfinite(stored) || std::fabs(stored) > FLT_MAX) {
            calibration::Box(upper ? kNoUpperValueText : kNoLowerValueText, kWarningCaption, ui::kMbIconWarning);
            return;
        }
        value = static_cast<float>(stored);
    }
    hart::StartProgress(kLimitSendSteps);
    // The value goes out behind the form's code byte (the PV unit by
    // default: the instrument converts it).
    hart::RequestWriter request;
    if (Options().requestCode)
        request.Byte(*Options().requestCode);
    else
        request.RecordByte(Record().pvUnit);
    request.Float(value);
    if (hart::SendRequest(upper ? kUpperLimitCommand : kLowerLimitCommand, request) == 1) {
        ReadTrimData();
    } else {
        calibration::Box(kTrimFailedText, kErrorCaption, ui::kMbIconError);
    }
}

}  // namespace tvx::pages::level
