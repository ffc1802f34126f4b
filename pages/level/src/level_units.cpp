/*
 * Converts between millimetres, in which lengths are stored, and the unit shown to the user, and
 * says which units the level pages take. MmToUnit and UnitToMm report a refused unit through a
 * flag; the OrNotice forms show a box each time, and UnitNoticeOnce shows it once.
 * LengthConversion wraps the OrNotice forms for the pages.
 */
#include "tvx/pages/level/level_units.h"

#include <string>

#include "tvx/plugin/page_text.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::level {

namespace {

constexpr hart::UnitNameEntry kOwnNames[] = {
    {11, "PA"},     {12, "KPA"},    {14, "ATM"},    {19, "m3/h"},   {48, "cm"},    {61, "kg"},
    {71, "g/min"},  {72, "g/h"},    {75, "kg/h"},   {78, "ton/h"},  {91, "g/cm3"}, {92, "kg/m3"},
    {121, "Nm3/h"}, {131, "m3/m"},  {138, "l/h"},   {237, "MPA"},   {240, "Hm3/h"},
};

// Millimetres per unit of an accepted unit; 1 for the units that pass.
double MillimetresPer(int unit) {
    // Only the low byte counts, as in AcceptsUnit. An unknown unit also gets 1, so callers must
    // check AcceptsUnit first.
    switch (unit & 0xFF) {
        case kUnitMetre: return 1000.0;
        case kUnitCentimetre: return 10.0;
        default: return 1.0;
    }
}

void NoticeUnsupported() {
    // Without a current plug-in the box gets an empty window as its owner.
    const plugin::Plugin* p = plugin::Plugin::Current();
    plugin::ShowPageBox(plugin::PageBox{plugin::PageText::Literal(kUnsupportedUnitText)}, "",
                        p ? p->HostWindow() : ui::Window{});
}

// The value is returned after a refusal too, and is then the unchanged input.
double OrNotice(const Converted& c) {
    if (!c.accepted) NoticeUnsupported();
    return c.value;
}

}  // namespace

const hart::UnitTable& UnitNames() {
    static const hart::UnitTable table(hart::DefaultUnitTable(), kOwnNames);
    return table;
}

std::string_view UnitName(int unit) { return hart::UnitName(unit, UnitNames()); }

bool AcceptsUnit(int unit) {
    switch (unit & 0xFF) {
        case kUnitMetre:
        case kUnitCentimetre:
        case kUnitMillimetre:
        case kUnitPercent:
        case kUnitGramPerCm3:
        case kUnitSpecial: return true;
        default: return false;
    }
}

// 2500 mm gives 2.5 in metres and 250 in centimetres.
Converted MmToUnit(int unit, float mm) {
    if (!AcceptsUnit(unit)) return {mm, false};
    return {static_cast<double>(mm) / MillimetresPer(unit), true};
}

Converted UnitToMm(int unit, float value) {
    if (!AcceptsUnit(unit)) return {value, false};
    return {static_cast<double>(value) * MillimetresPer(unit), true};
}

double MmToUnitOrNotice(int unit, float mm) { return OrNotice(MmToUnit(unit, mm)); }
double UnitToMmOrNotice(int unit, float value) { return OrNotice(UnitToMm(unit, value)); }

double UnitNoticeOnce::MmToUnit(int unit, float mm) {
    // The qualifier is needed because the member hides the free function of the same name.
    const Converted c = level::MmToUnit(unit, mm);
    if (!c.accepted && !shown_) {
        shown_ = true;
        NoticeUnsupported();
    }
    return c.value;
}

double UnitNoticeOnce::ToShown(const plugin::ValueConversion& conversion, int unit, double stored,
                               const plugin::ConversionInputs& inputs) {
    // Checked first, since the ToShown of LengthConversion would show its own box for each refused
    // value.
    if (conversion.Converts(unit)) return conversion.ToShown(unit, stored, inputs);
    if (!shown_) {
        // Set before the box opens, so a call arriving meanwhile does not open another.
        shown_ = true;
        NoticeUnsupported();
    }
    return stored;
}

plugin::ValueConversion LengthConversion() {
    plugin::ValueConversion c;
    c.toShown = [](int unit, double mm, const plugin::ConversionInputs&) {
        return MmToUnitOrNotice(unit, static_cast<float>(mm));
    };
    c.toStored = [](int unit, double shown, const plugin::ConversionInputs&) {
        return UnitToMmOrNotice(unit, static_cast<float>(shown));
    };
    c.converts = &AcceptsUnit;
    return c;
}

}  // namespace tvx::pages::level
