// What the level room's key test page (6.3, dialog 19043) shows of its three
// keys, read from the page: per key its state text and which of its two
// pictures stands.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/app.h"

namespace level::testing {

inline constexpr int kThreeKeyPage = 19043;
inline constexpr const char* kKeyPressedText = "按下";
inline constexpr const char* kKeyReleasedText = "未按下";

// ZERO, SPAN, MODE: caption, state text, pressed picture, released picture.
struct ThreeKeyControls {
    const char* name;
    int caption, state, pressed, released;
};
inline constexpr std::array<ThreeKeyControls, 3> kThreeKeys{{
    {"ZERO", 19023, 19020, 19029, 19120},
    {"SPAN", 19024, 19021, 19030, 19118},
    {"MODE", 19025, 19022, 19031, 19109},
}};

// The state texts, ZERO, SPAN, MODE.
inline std::vector<std::string> ThreeKeyTexts() {
    const ui::Window page = ui::test::FindDialog(kThreeKeyPage);
    std::vector<std::string> out;
    for (const ThreeKeyControls& k : kThreeKeys) out.push_back(page.Child(k.state).GetText());
    return out;
}

// Per key: the pressed picture shown (and the released one hidden), or not.
inline std::vector<std::string> ThreeKeyPictures() {
    const ui::Window page = ui::test::FindDialog(kThreeKeyPage);
    std::vector<std::string> out;
    for (const ThreeKeyControls& k : kThreeKeys) {
        const bool pressed = page.Child(k.pressed).IsVisible(), released = page.Child(k.released).IsVisible();
        out.push_back(pressed && !released   ? kKeyPressedText
                      : released && !pressed ? kKeyReleasedText
                                             : "both or none");
    }
    return out;
}

}  // namespace level::testing
