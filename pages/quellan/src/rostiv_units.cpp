/*
 * Converts lengths between millimetres and the five units Rostiv knows, and supplies the unit
 * names, the value conversion and the response decoder for its pages. One factor table decides
 * both whether a unit is accepted and how it scales, so the two cannot disagree. The plain
 * conversions report a refused unit in their result; the notice variants also show a page box, and
 * LengthConversion wraps those as callbacks. The name table and the decoder are built on first use
 * from the level pages' and Quellan's, with Rostiv's entries added.
 */
#include "tvx/pages/quellan/rostiv_units.h"

#include <algorithm>
#include <cstring>

#include "tvx/hart/families/quellan_layouts.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/plugin/page_text.h"
#include "tvx/plugin/plugin.h"

namespace tvx::pages::quellan::rostiv {

namespace {

using tvx::pages::level::Converted;

constexpr tvx::hart::UnitNameEntry kRostivNames[] = {{kUnitFeet, "ft"}};

// Millimetres per unit of the units Rostiv converts; 0 for the others.
double RostivMillimetresPer(int unit) {
    // The low byte alone selects the case, so 0x131 is looked up as 0x31.
    switch (unit & 0xFF) {
        case kUnitFeet: return 304.8;
        case tvx::pages::level::kUnitMetre: return 1000.0;
        case kUnitInch: return 25.4;
        case tvx::pages::level::kUnitCentimetre: return 10.0;
        case tvx::pages::level::kUnitMillimetre: return 1.0;
        default: return 0.0;
    }
}

double RostivOrNotice(const Converted& c) {
    // A refused unit does not stop the caller: after the box the input comes back unconverted.
    // Without a current plug-in the box gets an empty window as its owner.
    if (!c.accepted) {
        const tvx::plugin::Plugin* p = tvx::plugin::Plugin::Current();
        tvx::plugin::ShowPageBox(
            tvx::plugin::PageBox{tvx::plugin::PageText::Literal(tvx::pages::level::kUnsupportedUnitText)}, "",
            p ? p->HostWindow() : ui::Window{});
    }
    return c.value;
}

}  // namespace

const tvx::hart::UnitTable& UnitNames() {
    static const tvx::hart::UnitTable table(tvx::pages::level::UnitNames(), kRostivNames);
    return table;
}

std::string_view UnitName(int unit) { return tvx::hart::UnitName(unit, UnitNames()); }

bool AcceptsUnit(int unit) { return RostivMillimetresPer(unit) != 0.0; }

Converted MmToUnit(int unit, float mm) {
    const double per = RostivMillimetresPer(unit);
    // The exact comparison holds because 0.0 is the literal of the default case, never a computed
    // value. With feet, 3048 mm passes and comes to 10.
    if (per == 0.0) return {mm, false};
    return {static_cast<double>(mm) / per, true};
}

Converted UnitToMm(int unit, float value) {
    const double per = RostivMillimetresPer(unit);
    if (per == 0.0) return {value, false};
    return {static_cast<double>(value) * per, true};
}

double MmToUnitOrNotice(int unit, float mm) { return RostivOrNotice(MmToUnit(unit, mm)); }
double UnitToMmOrNotice(int unit, float value) { return RostivOrNotice(UnitToMm(unit, value)); }

tvx::plugin::ValueConversion LengthConversion() {
    tvx::plugin::ValueConversion c;
    c.toShown = [](int unit, double mm, const tvx::plugin::ConversionInputs&) {
        return MmToUnitOrNotice(unit, static_cast<float>(mm));
    };
    c.toStored = [](int unit, double shown, const tvx::plugin::ConversionInputs&) {
        return UnitToMmOrNotice(unit, static_cast<float>(shown));
    };
    c.converts = &AcceptsUnit;
    return c;
}

std::size_t CopyTextToBuffer(std::uint8_t* buffer, std::string_view text, std::size_t length) {
    if (buffer == nullptr) return 0;
    const std::size_t n = std::min(text.size(), length);
    // The guard keeps memcpy from receiving the null pointer an empty view may hold. No terminator
    // is written, and bytes after the first n stay as they were.
    if (n > 0) std::memcpy(buffer, text.data(), n);
    return n;
}

const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder() {
    static const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord> decoder = [] {
        // The additions go into a separate object, so Quellan's own decoder keeps its commands.
        tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord> d = tvx::pages::quellan::Decoder();
        for (const auto& c : tvx::hart::RostivLayouts<tvx::hart::DeviceRecord>::kCommands) d.Add(c);
        return d;
    }();
    return decoder;
}

}  // namespace tvx::pages::quellan::rostiv
