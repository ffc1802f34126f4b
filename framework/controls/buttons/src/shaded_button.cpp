/*
 * Renders a noisy, shaded button face once into 8-bit palette images and afterwards only draws
 * those. SetShade measures the attached button, reads the system colours and passes both to
 * BuildShade, which fills the palettes, writes the pixel indices and derives the hover face from
 * the normal one. OnDrawBackground then picks a face by hover and press state. A face keeps the
 * size and colours of its last SetShade, so a resize or colour change shows only after another
 * call. The noise source is shared by all shaded buttons.
 */
#include "controls/shaded_button.h"

#include <algorithm>
#include <utility>

namespace controls {

namespace {

// The runtime's classic generator: never seeded, so every run starts alike.
struct DefaultRandom {
    std::uint32_t state = 1;
    int operator()() {
        // The recurrence relies on unsigned wrap-around. From state 1 the first step gives
        // 2745024, whose bits 16 to 30 are 41, the first value returned.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

DefaultRandom g_defaultRandom;
ShadeRandom g_random;

int component(ui::Color c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

// An empty function switches back to the default generator, which goes on from its current state
// instead of starting over.
void SetShadeRandom(ShadeRandom random) { g_random = std::move(random); }

int ShadeRandomValue() {
    const int r = g_random ? g_random() : g_defaultRandom();
    return std::clamp(r, 0, 32767);
}

ShadeColors ShadeColors::FromSystem(const ButtonProfile& profile) {
    ShadeColors c;
    c.shadow = ui::GetSysColor(ui::SysColor::BtnShadow);
    c.light = ui::GetSysColor(profile.shadeLightIsFace ? ui::SysColor::BtnFace
                                                       : ui::SysColor::Light3d);
    c.highlight = ui::GetSysColor(ui::SysColor::BtnHighlight);
    return c;
}

CShadedButton::CShadedButton(const ButtonProfile& profile) : COwnerDrawButton(profile) {}

CShadedButton::~CShadedButton() = default;

std::uint32_t CShadedButton::SetShade(int type, int granularity, int highlight, int colouring,
                                      ui::Color colour) {
    const ui::Button b = GetButton();
    const ui::Rect r = b.IsNull() ? ui::Rect{} : b.GetRect();
    const std::uint32_t result =
        BuildShade(std::max(r.Width(), 0), std::max(r.Height(), 0), type, granularity, highlight,
                   colouring, colour, ShadeColors::FromSystem(Profile()));
    Invalidate();
    return result;
}

std::uint32_t CShadedButton::BuildShade(int width, int height, int type, int granularity,
                                        int highlight, int colouring, ui::Color colour,
                                        const ShadeColors& colours) {
    const int W = std::max(width, 0), H = std::max(height, 0);
    // Only the low 8 bits count, so 256 acts as 0. The limit of 255 also keeps B below at 32767 /
    // 510 = 64 or more, never 0.
    const int g = static_cast<std::uint8_t>(granularity);
    const unsigned hl = static_cast<std::uint8_t>(highlight);
    const unsigned col = static_cast<std::uint8_t>(colouring);

    line_.Create(std::max(W, 1), 1, 8);
    column_.Create(1, std::max(H, 1), 8);
    normal_.Create(W, H, 8);

    // Shadow at 0, light at 128 (then overwritten), highlight at 255.
    auto blend = [](ui::Color a, ui::Color b, int i, int shift) {
        return (component(a, shift) * (128 - i) + component(b, shift) * i) / 128;
    };
    for (CDibImage* image : {&normal_, &line_, &column_}) {
        for (int i = 0; i <= 128; ++i)
            image->SetPaletteIndex(i, blend(colours.shadow, colours.light, i, 0),
                                   blend(colours.shadow, colours.light, i, 8),
                                   blend(colours.shadow, colours.light, i, 16));
        // Entry 128 is written again here, one step past the light colour, and i = 128 lands on
        // entry 255, the pure highlight.
        for (int i = 1; i <= 128; ++i)
            image->SetPaletteIndex(127 + i, blend(colours.light, colours.highlight, i, 0),
                                   blend(colours.light, colours.highlight, i, 8),
                                   blend(colours.light, colours.highlight, i, 16));
    }
    normal_.BlendPalette(colour, col);

    for (int x = 0; x < line_.GetWidth(); ++x) line_.SetPixelIndex(x, 0, (x % 2) ? 0xFF : 0x00);
    for (int y = 0; y < column_.GetHeight(); ++y)
        column_.SetPixelIndex(0, y, (y % 2) ? 0xFF : 0x00);

    // M is at least 1 so that g = 0 does not divide by zero. For g = 8, B is 2047 and the noise
    // runs from 0 - 8 to 16 - 8.
    const int M = 2 * g >= 1 ? 2 * g : 1;
    const int B = 32767 / M;
    auto noise = [&] { return ShadeRandomValue() / B - g; };

    std::uint8_t* bits = normal_.GetBits();
    const std::size_t stride = normal_.GetStride();
    auto at = [&](int x, int y) -> std::uint8_t& { return bits[std::size_t(y) * stride + x]; };
    auto byte = [](int v) { return static_cast<std::uint8_t>(v); };

    if (bits && W > 0 && H > 0) {
        if (type == kShadeVertical) {
            for (int y = 0; y < H; ++y) {
                // The cube keeps the middle rows nearly even and the outer rows steep. With H = 30
                // and g = 8, row 0 has G = -127 and v = -125 * 120 / 128 + 128 = 11, before noise.
                const int G = (y * 255) / H - 127;
                const int v = ((G * G * G / 16384) * (128 - g)) / 128 + 128;
                for (int x = 0; x < W; ++x) at(x, y) = byte(v + noise());
            }
        } else if (type == kShadeBevelled) {
            for (int y = 0; y < H; ++y) {
                const int G = (y * 255) / H - 127;
                const int v = ((G * G * G / 16384) * (64 - g) * 2) / 128 + 128;
                for (int x = 0; x < W; ++x) at(x, y) = byte(v + noise());
            }
            // F is the greatest bevel width. It is 0 for W below 6, and Q is 0 for H = 1; both are
            // divisors below, hence the test.
            const int F = std::min(W / 6, 16);
            const int Q = H * H / 4;
            const int H2 = H / 2;
            // Too small for the bevels: the relief alone.
            if (F > 0 && Q > 0) {
                for (int y = 0; y < H; ++y) {
                    const int K = y * F;
                    // J is a parabola over the rows. For W = 120 and H = 30 it is 44 at y = 15, so
                    // the bevels are about 16 pixels wide there, and 60 at y = 0, where they
                    // vanish.
                    const int J = ((K - F * H2) * (y - H2)) / Q + W / 2 - F;
                    for (int x = 0; x < W; ++x) {
                        const int d = x - W / 2;
                        std::uint8_t p = at(x, y);
                        if (d > J) p = byte(g + ((W - x) * 128) / F);
                        if (J + d < 0) p = byte((255 - g) - (x * 128) / F);
                        at(x, y) = byte(p + noise());
                    }
                }
            }
        } else {
            // Effects the program never asks for: plain noise.
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) at(x, y) = byte(128 + noise());
        }
    }

    normalCopy_.Copy(normal_);
    // Copied after the pixels and the tint are done, so both faces share one noise pattern and do
    // not flicker when the hover state changes.
    hover_face_.Copy(normal_);
    hover_face_.BlendPalette(colours.highlight, hl);
    return hoverCopy_.Copy(hover_face_);
}

void CShadedButton::OnDrawBackground(ui::Canvas& canvas, const ui::Rect& /*rect*/) {
    // Without hover, a pressed button still shows the normal face, unshifted.
    if (!IsHovered())
        normal_.Draw(canvas, 0, 0);
    else if (pressed_)
        hover_face_.Draw(canvas, kPressedOffsetX, kPressedOffsetY);
    else
        hover_face_.Draw(canvas, 0, 0);
}

void CShadedButton::OnDrawBorder(ui::Canvas& canvas, const ui::Rect& rect) {
    COwnerDrawButton::OnDrawBorder(canvas, rect);
}

}  // namespace controls
