// What the level family's calibration pages share: the system's box for
// their own checks and failures (fixed texts, owned by the main window),
// the typed number they send, and block 0's calibration bits.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::level::calibration {

inline constexpr std::uint8_t kFlagsBlock = 0;
inline constexpr std::uint8_t kCommitBlock = 254, kCloseBlock = 255;
inline constexpr std::uint8_t kUpperLimitDone = 0x08, kLowerLimitDone = 0x10, kFixedPointDone = 0x20;

inline void Box(const char* text, const char* caption, unsigned icon) {
    ui::MessageBox(plugin::BoxOwner(), text, caption, ui::kMbOk | icon);
}

// A typed text as the single-precision value sent; nothing for an empty
// text, one that is no number or one a float cannot hold.
inline std::optional<float> TypedFloat(std::string_view text) {
    const std::optional<double> v = plugin::ParseNumber(text);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace tvx::pages::level::calibration
