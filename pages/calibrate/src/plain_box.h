// What the calibrate pages share: the operating system's standard box for
// their own checks (fixed texts), owned by the main window, and the float
// of an entered number.
#pragma once

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::calibrate {

inline void PlainBox(const std::string& text, const std::string& caption = "", unsigned flags = ui::kMbOk) {
    const plugin::Plugin* p = plugin::Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, flags);
}

// A number entered or computed, as the single-precision value sent; nothing
// when there is none or it does not fit.
inline std::optional<float> FiniteFloat(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || std::fabs(*value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace tvx::pages::calibrate
