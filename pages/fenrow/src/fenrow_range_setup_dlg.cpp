/*
 * Extends the standard range page with an edit group for the sensor limits. The user types them in
 * the limit unit; they are checked, converted through kPa to the PV unit and sent as a pair. After
 * a success the record's limits are converted back, so that the page still shows them in the limit
 * unit.
 */
#include "tvx/pages/fenrow/fenrow_range_setup_dlg.h"

#include <algorithm>
#include <cmath>

#include "fenrow_boxes.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/fenrow/fenrow_commands.h"

namespace tvx::pages::fenrow {

using hart::DeviceRecord;
using plugin::EditGroup;
using plugin::Entries;

namespace {

constexpr std::uint8_t kKpaCode = 12;

// kPa is the unit conversions pass through, so it counts as convertible without a look in the
// factor list.
bool HasPressureFactor(std::uint8_t code) {
    if (code == kKpaCode) return true;
    const auto factors = hart::PressureFactors();
    return std::any_of(factors.begin(), factors.end(), [code](const hart::PressureFactor& f) { return f.code == code; });
}

void ShowUnreasonableLimits() { FenrowBox(kUnreasonableValueText, kUnreasonableValueCaption, ui::kMbIconWarning); }

}  // namespace

std::vector<std::uint8_t> CRangeSetupDlg::RangeUnits() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 237, 45, 49, 240};
}

// Gives nothing when a number doesn't fit a float at any stage, or when differing units include
// one without a pressure factor. Equal units skip the factor check and the rounding of a
// conversion.
std::optional<float> CRangeSetupDlg::ConvertLimit(double value, std::uint8_t from, std::uint8_t to) {
    const std::optional<float> typed = FenrowSingle(value);
    if (!typed) return std::nullopt;
    if (from == to) return typed;
    if (!HasPressureFactor(from) || !HasPressureFactor(to)) return std::nullopt;
    const plugin::PluginProfile& profile = Profile();
    // A profile without its own unit table falls back to the default one.
    const hart::UnitTable& table = profile.units ? *profile.units : hart::DefaultUnitTable();
    const std::optional<float> kpa = FenrowSingle(hart::UnitToKpa(from, *typed, table));
    if (!kpa) return std::nullopt;
    return FenrowSingle(hart::KpaToUnit(to, *kpa, table));
}

CRangeSetupDlg::CRangeSetupDlg(const plugin::PageEntry& entry) : pages::CRangeSetupDlg(entry) {
    std::vector<EditGroup> groups = StandardGroups();   // the range, then the serial number
    // Puts the limits between the range and the serial number; this needs at least one standard
    // group.
    groups.insert(groups.begin() + 1, LimitsGroup());
    SetEditGroups(std::move(groups));
}

EditGroup CRangeSetupDlg::LimitsGroup() {
    return {{kSensorUpper, kSensorLower},
            [](const Entries& e) {
                const DeviceRecord& record = Record();
                const std::uint8_t pvUnit = record.pvUnit;
                const std::uint8_t limitUnit = record.sensorLimitUnit;
                // Both fields must hold numbers by now; the group's second function checks that
                // when either one changed.
                const std::optional<float> upper = ConvertLimit(*e.Number(kSensorUpper), limitUnit, pvUnit);
                const std::optional<float> lower = ConvertLimit(*e.Number(kSensorLower), limitUnit, pvUnit);
                if (!upper || !lower) {
                    // Refused with its own box; the other groups still go out.
                    ShowUnreasonableLimits();
                    return true;
                }
                if (hart::SendRequest(kSensorLimitsCommand, SensorLimits(pvUnit, *upper, *lower)) != 1) return false;
                // The instrument confirmed them in the PV unit; the page
                // keeps showing them in the limit unit.
                if (limitUnit != pvUnit) {
                    // With bar as the limit unit and kPa as the PV unit, 2 goes out as 200 and is
                    // turned back into 2 here. A value that can't be converted stays as it is.
                    hart::PluginTransport().WithRecord([pvUnit, limitUnit](DeviceRecord& r) {
                        if (auto v = ConvertLimit(r.sensorUpperLimit, pvUnit, limitUnit)) r.sensorUpperLimit = *v;
                        if (auto v = ConvertLimit(r.sensorLowerLimit, pvUnit, limitUnit)) r.sensorLowerLimit = *v;
                    });
                }
                return true;
            },
            [](const Entries& e) {
                // Untouched limits aren't checked, so they can't hold up edits elsewhere on the
                // page.
                if (!e.Changed(kSensorUpper) && !e.Changed(kSensorLower)) return true;
                // Both limits go out, the unchanged one as its text reads.
                if (FenrowSingle(e.Number(kSensorUpper)) &&
                    FenrowSingle(e.Number(kSensorLower)))
                    return true;
                ShowUnreasonableLimits();
                return false;
            }};
}

}  // namespace tvx::pages::fenrow
