#include "tvx/pages/range_flag.h"

#include "tvx/texts/texts.h"

namespace tvx::pages {

std::string RangeFlagPath() { return texts::ProgramFolder() + std::string(kRangeFlagFile); }

bool ReadRangeFlag(std::string_view section) {
    return texts::GetIniText(section, kRangeFlagKey, RangeFlagPath()) != "0";
}

bool WriteRangeFlag(std::string_view section, bool ticked) {
    return texts::WriteIniText(section, kRangeFlagKey, ticked ? "1" : "0", RangeFlagPath()) != 0;
}

}  // namespace tvx::pages
