// Plain value types of the dialog layer: colours, geometry, fonts.
// No toolkit header is included here or anywhere under include/ui/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// A colour as the classic dialog framework stores it: 0x00BBGGRR
// (red in the low byte). Rgb(255, 0, 0) == 0x0000FF.
using Color = uint32_t;

constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}
constexpr uint8_t RedOf(Color c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GreenOf(Color c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t BlueOf(Color c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// "No colour set": a control with this text or background colour uses the
// default of its kind.
constexpr Color kNoColor = 0xFFFFFFFFu;

// System colours. The values are fixed (the same in every backend) so that
// tests and screenshots do not depend on the desktop theme; SetSysColor
// changes one (tests of a system colour change).
enum class SysColor {
    BtnFace,        // COLOR_BTNFACE
    BtnText,        // COLOR_BTNTEXT
    BtnShadow,      // COLOR_BTNSHADOW
    BtnHighlight,   // COLOR_BTNHIGHLIGHT
    Light3d,        // COLOR_3DLIGHT
    DkShadow3d,     // COLOR_3DDKSHADOW
    Window,         // COLOR_WINDOW
    WindowText,     // COLOR_WINDOWTEXT
    Highlight,      // COLOR_HIGHLIGHT
    HighlightText,  // COLOR_HIGHLIGHTTEXT
    GrayText,       // COLOR_GRAYTEXT
};
Color GetSysColor(SysColor which);
// UI thread only. A change is told to every window (Window::
// SetSysColorHandler, Dialog::OnSysColorChange) and every window repainted.
void SetSysColor(SysColor which, Color value);

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left/top inclusive, right/bottom exclusive, as the classic RECT.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Rect FromXywh(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect Deflate(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    Rect Deflate(int dx, int dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A font as the classic LOGFONT describes it. height > 0 is the character
// cell height in pixels, height < 0 the character (em) height, 0 the
// default (the dialog font). Face names are the ones the program uses
// ("宋体", "Times New Roman", "Arial", "MS Sans Serif"); the Qt backend maps
// them through fontconfig to installed fonts (CJK faces to a CJK font).
struct Font {
    std::string face;
    int height = 0;
    int weight = 400;       // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool IsDefault() const { return face.empty() && height == 0; }
    friend bool operator==(const Font&, const Font&) = default;
};

// The installed family a face name is drawn with (Qt backend; the headless
// backend answers the same mapping table).
std::string ResolveFontFamily(const std::string& face);
// The installed families a face's text is drawn with, in order: a Chinese
// face draws Latin letters, digits and signs with a proportional Latin face
// and Chinese characters with its own; a Latin face takes the Chinese
// characters from the face that stands in for 宋体.
std::vector<std::string> FontFamilies(const std::string& face);

enum class Align { Left, Center, Right };

}  // namespace ui
