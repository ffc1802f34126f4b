// What a screen test checks of a drawn dialog besides the picture: no two
// shown controls share a pixel (ui::test::CutCaptions tells the cut
// captions), none reaches the skin's rule; and the picture itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ui/test.h"
#include "ui/window.h"

namespace tvx::plugin::testing {

// The height of a closed drop-down list: the template gives the dropped one.
inline constexpr int kClosedListHeight = 24;

// Group boxes and frames hold controls; lines and pictures lie under them.
inline bool IsDecoration(ui::ControlKind kind) {
    return kind == ui::ControlKind::GroupBox || kind == ui::ControlKind::Frame || kind == ui::ControlKind::Line ||
           kind == ui::ControlKind::Picture;
}

// The area a control takes on screen (a list closed).
inline ui::Rect ShownArea(const ui::Window& w) {
    ui::Rect r = w.GetRect();
    if (w.Kind() == ui::ControlKind::ComboBox) r.bottom = std::min(r.bottom, r.top + kClosedListHeight);
    return r;
}

// The pairs of shown controls of `dialog` whose areas share a pixel, as
// "a/b".
inline std::vector<std::string> OverlappingControls(const ui::Window& dialog) {
    std::vector<ui::Window> shown;
    for (const ui::Window& c : dialog.Children())
        if (c.IsVisible() && !IsDecoration(c.Kind())) shown.push_back(c);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const ui::Rect a = ShownArea(shown[i]), b = ShownArea(shown[j]);
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                out.push_back(std::to_string(shown[i].Id()) + "/" + std::to_string(shown[j].Id()));
        }
    return out;
}

// The shown controls of `dialog` that reach down to the skin's blue rule
// (14 pixels above the foot) or past the page; a list (page 1.4's fills the
// page) draws over the skin.
inline std::vector<std::string> OnTheRule(const ui::Window& dialog) {
    constexpr int kRuleFromFoot = 14;
    const int rule = dialog.GetClientRect().bottom - kRuleFromFoot;
    std::vector<std::string> out;
    for (const ui::Window& c : dialog.Children())
        if (c.IsVisible() && c.Kind() != ui::ControlKind::ListView && ShownArea(c).bottom > rule)
            out.push_back(std::to_string(c.Id()));
    return out;
}

// `window` drawn into `file` of `folder` (a test's artifacts), replacing an
// earlier picture; the picture's size in bytes, 0 when none was drawn.
inline std::uintmax_t SaveScreenshot(const ui::Window& window, const std::filesystem::path& folder,
                                     const std::string& file) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string png = (folder / file).string();
    std::filesystem::remove(png, error);
    if (!ui::test::Screenshot(window, png)) return 0;
    const std::uintmax_t size = std::filesystem::file_size(png, error);
    return error ? 0 : size;
}

}  // namespace tvx::plugin::testing
