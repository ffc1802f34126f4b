// Options of the calibrate pages on their entries (PageEntry::options), and
// the refusal the trim and bias pages share.
#pragma once

#include <string>

namespace tvx::pages {

// A calibration cannot be made in the special PV unit (IsPvUnitSpecial).
inline constexpr const char* kSpecialUnitRefusal = "校准单位不能是Specal,建议更改主变量单位为kPa";

// Page 4.2: the plain box that refuses an empty or non-numeric trim value.
struct SensorTrimOptions {
    std::string emptyValueText = "数据不合理 !";
};

}  // namespace tvx::pages
