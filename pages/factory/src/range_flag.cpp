/*
 * Keeps one tick per section as 1 or 0 in an ini file in the program folder; reader and writer
 * build the same path.
 */
#include "tvx/pages/range_flag.h"

#include <optional>

#include "tvx/plugin/record_reader.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

std::string RangeFlagPath() { return texts::ProgramFolder() + std::string(kRangeFlagFile); }

RangeFlag ReadRangeFlag(std::string_view section) {
    plugin::RecordReader reader(RangeFlagPath(), std::string(section));
    RangeFlag flag;
    // An absent key leaves the flag at its defaults, and no refusal is asked for.
    if (!reader.Has(kRangeFlagKey)) return flag;
    const std::optional<bool> stored = reader.Flag(kRangeFlagKey);
    if (stored) flag.ticked = *stored;
    flag.refusal = reader.Refusal();
    return flag;
}

bool WriteRangeFlag(std::string_view section, bool ticked) {
    return texts::WriteIniText(section, kRangeFlagKey, ticked ? "1" : "0", RangeFlagPath()) != 0;
}

}  // namespace tvx::pages
