/*
 * Fits the calibration pages to a stored length in millimetres shown in metres, centimetres or
 * millimetres. LengthConversion is the one conversion that the limit trim, fixed-point trim, user
 * trim and capture forms share, and AcceptsUnit decides which units it takes. Each trim form
 * starts from the room's own and changes what differs, and SetCalibrationPages puts the results
 * into the profile.
 */
#include "tvx/pages/corvel/elvaro_calibration.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tvx/pages/corvel/corvel_calibration.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/level/level_user_trim_dlg.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::corvel::elvaro {

namespace level = tvx::pages::level;

namespace {

constexpr int kUserTrimPvCommand = 15, kUserTrimProbeCommand = 144;
constexpr std::uint8_t kUserTrimProbeRequest = 1;

// Without a current plug-in the box gets an empty window as its owner, so the notice does not
// depend on one being there.
void NoticeUnsupported() {
    const tvx::plugin::Plugin* p = tvx::plugin::Plugin::Current();
    tvx::plugin::ShowPageBox(tvx::plugin::PageBox{tvx::plugin::PageText::Literal(level::kUnsupportedUnitText)}, "",
                             p ? p->HostWindow() : ui::Window{});
}

}  // namespace

bool AcceptsUnit(int unit) {
    // Only the low byte counts, so a unit that carries higher bits, such as 0x100 plus the metre
    // code, is still accepted.
    switch (unit & 0xFF) {
        case level::kUnitMetre:
        case level::kUnitCentimetre:
        case level::kUnitMillimetre: return true;
        default: return false;
    }
}

// The two directions mirror each other: toShown turns millimetres into the unit, toStored turns
// the unit into millimetres. Under a refused unit both show the notice and hand the number back
// unchanged. The arithmetic runs in float, so digits beyond float precision are lost.
tvx::plugin::ValueConversion LengthConversion() {
    tvx::plugin::ValueConversion c;
    c.toShown = [](int unit, double mm, const tvx::plugin::ConversionInputs&) {
        if (!AcceptsUnit(unit)) {
            NoticeUnsupported();
            return mm;
        }
        return level::MmToUnit(unit, static_cast<float>(mm)).value;
    };
    c.toStored = [](int unit, double shown, const tvx::plugin::ConversionInputs&) {
        if (!AcceptsUnit(unit)) {
            NoticeUnsupported();
            return shown;
        }
        return level::UnitToMm(unit, static_cast<float>(shown)).value;
    };
    // Lets a caller ask about a unit without raising the notice that a conversion attempt would.
    c.converts = &AcceptsUnit;
    return c;
}

tvx::popups::CaptureOptions CaptureForm() {
    tvx::popups::CaptureOptions o = tvx::popups::VariablesCaptureOptions();
    o.conversion = LengthConversion();
    o.variablesInPvUnit = true;
    o.unsupportedUnitBox = tvx::plugin::PageBox{tvx::plugin::PageText::Literal(level::kUnsupportedUnitText)};
    return o;
}

level::LimitTrimOptions LimitTrimForm() {
    // The full qualification is needed: a bare LimitTrimForm names this very function here and
    // would recurse without end. The other forms call their base the same way.
    level::LimitTrimOptions o = tvx::pages::corvel::LimitTrimForm();
    o.conversion = LengthConversion();
    o.unitText = std::nullopt;
    o.sendsStoredValue = true;
    return o;
}

level::FixedPointTrimOptions FixedPointTrimForm() {
    level::FixedPointTrimOptions o = tvx::pages::corvel::FixedPointTrimForm();
    o.conversion = LengthConversion();
    o.unitText = std::nullopt;
    o.popupUnitText = std::nullopt;
    o.storedTrimField = kStoredTrimField;
    o.storedTrimUnit = kStoredTrimUnit;
    return o;
}

tvx::pages::UserTrimOptions UserTrimForm() {
    tvx::pages::UserTrimOptions o = tvx::pages::corvel::UserTrimForm();
    o.conversion = LengthConversion();
    o.convertsCollected = true;
    o.unitText = std::nullopt;
    o.spreadPreset = std::nullopt;
    o.specialUnitText = level::kUserTrimSpecialUnitText;
    o.specialUnitLabel = std::string(level::UnitName(level::kUnitSpecial));
    o.capture = CaptureForm();
    o.captureMode = tvx::popups::CValueCaptureDlg::kVariablesMode;
    // The second read builds its request when it is made, a single byte of 1, while the first has
    // no request builder.
    o.showReads = {{kUserTrimPvCommand, {}},
                   {kUserTrimProbeCommand, [](const tvx::hart::DeviceRecord&) {
                        return std::vector<std::uint8_t>{kUserTrimProbeRequest};
                    }}};
    o.showProgress = kUserTrimShowProgress;
    return o;
}

// Pages 4.2 and 4.3 only get new options, whereas 7.1 also gets another dialog class.
void SetCalibrationPages(tvx::plugin::PluginProfile& p) {
    p.SetOptions(4, 2, LimitTrimForm());
    p.SetOptions(4, 3, FixedPointTrimForm());
    // The level room's page itself: no G step. The language section stays
    // the entry's.
    p.ReplacePage(7, 1,
                  {0, 0, level::CUserTrimDlg::kDialogId, "CUserTrimDlg", &tvx::plugin::MakePage<level::CUserTrimDlg>,
                   tvx::plugin::HideRule::WhenVisible, tvx::plugin::PageOptions::Of(UserTrimForm())});
}

}  // namespace tvx::pages::corvel::elvaro
