/*
 * Builds the options of the density compensation form, with the device's measure type deciding how
 * many columns count, which medium name applies and whether a read is refused. DensityCompForm
 * hands these decisions over as callbacks, so they follow the record passed in at the call.
 * MeasureTypeMedium is plugged in as one of them.
 */
#include "tvx/pages/level/level_density_comp.h"

#include <optional>

#include "ui/app.h"

namespace tvx::pages::level {

namespace {

// The leading columns: temperature, heavy density, light density.
constexpr int kTemperatureAndHeavy = 2, kAllThreeColumns = 3;

}  // namespace

DensityMedium MeasureTypeMedium(const hart::DeviceRecord& record) {
    // No unit label and no conversion: the densities stand in g/cm3 as kept.
    switch (record.displacer.measureType) {
        case hart::kMeasureLevel: return {"液位", "", 1.0, 1.0};
        case hart::kMeasureInterface: return {"界位", "", 1.0, 1.0};
        case hart::kMeasureDensity: return {"密度", "", 1.0, 1.0};
        default: return {std::nullopt, "", 1.0, 1.0};
    }
}

DensityCompOptions DensityCompForm() {
    DensityCompOptions o;
    o.columns = kAllThreeColumns;
    o.thirdColumnFields = kLightDensityFields;
    o.firstMask = kDensityCompFirstMask;
    o.medium = &MeasureTypeMedium;
    // Level uses 2 columns, interface adds light density as the third. Other types, density
    // included, use 0 here, though columnsRequired still answers 2 for them.
    o.columnsInUse = [](const hart::DeviceRecord& r) {
        switch (r.displacer.measureType) {
            case hart::kMeasureLevel: return kTemperatureAndHeavy;
            case hart::kMeasureInterface: return kAllThreeColumns;
            default: return 0;
        }
    };
    o.columnsRequired = [](const hart::DeviceRecord& r) {
        return r.displacer.measureType == hart::kMeasureInterface ? kAllThreeColumns : kTemperatureAndHeavy;
    };
    o.readRefusal = [](const hart::DeviceRecord& r) -> std::optional<plugin::PageBox> {
        if (r.displacer.measureType != hart::kMeasureDensity) return std::nullopt;
        return plugin::PageBox{plugin::PageText::Literal(kDensityReadRefusedText),
                               plugin::PageText::Literal(kDensityReadRefusedCaption), ui::kMbIconWarning};
    };
    o.disableBeforeRead = false;
    // Returns a reference into the record, so the caller can set compPointCount through it as well
    // as read it.
    o.heldCount = [](hart::DeviceRecord& r) -> std::uint8_t& { return r.compPointCount; };
    o.showCommands = {kDensityCompShowCommand};
    o.resetOnShow = true;
    return o;
}

}  // namespace tvx::pages::level
