/*
 * Builds one unit table on the first call, from the default table and three vibration units, and
 * returns that same object afterwards.
 */
#include "tvx/pages/vibration/measurement_types.h"

namespace tvx::pages::vibration {

const tvx::hart::UnitTable& Units() {
    static constexpr tvx::hart::UnitNameEntry kVibrationUnits[] = {
        {kUnitMmPerSecond, "mm/s"},
        {kUnitMicrometre, "um"},
        {kUnitMmPerSecondSquared, "mm/s2"},
    };
    static const tvx::hart::UnitTable table(tvx::hart::DefaultUnitTable(), kVibrationUnits, {});
    return table;
}

}  // namespace tvx::pages::vibration
