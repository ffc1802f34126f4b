// What Fenrow's own pages share: the operating system's standard box for
// their fixed texts, owned by the main window, and the single-precision
// value of an entered number.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::fenrow {

inline void FenrowBox(const std::string& text, const std::string& caption, unsigned icon) {
    const plugin::Plugin* p = plugin::Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, ui::kMbOk | icon);
}
inline void FenrowWarning(const std::string& text) { FenrowBox(text, "警告", ui::kMbIconWarning); }
inline void FenrowNotice(const std::string& text) { FenrowBox(text, "提示", ui::kMbIconInformation); }

// A number that a single-precision float holds; nothing for one that does not.
inline std::optional<float> FenrowSingle(std::optional<double> value) {
    if (!value || !std::isfinite(*value) || std::fabs(*value) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*value);
}
// The whole text as such a number (blanks around it allowed).
inline std::optional<float> FenrowNumber(std::string_view text) { return FenrowSingle(plugin::ParseNumber(text)); }

// printf of one value ("%.03f", "%f").
inline std::string FenrowFormat(const char* format, double value) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, format, value);
    return n < 0 ? std::string() : std::string(text);
}

}  // namespace tvx::pages::fenrow
