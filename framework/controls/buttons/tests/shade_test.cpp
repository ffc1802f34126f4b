// The shaded faces: palettes, relief effects, hover face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "controls/shaded_button.h"
#include "ui/types.h"

using controls::CDibImage;
using controls::CShadedButton;
using controls::ShadeColors;

namespace {

constexpr ShadeColors kColours{ui::Rgb(160, 160, 160), ui::Rgb(227, 227, 227),
                               ui::Rgb(255, 255, 255)};

// Takes one 8-bit channel out of a 0x00BBGGRR colour: shift 0 is red, 8 green, 16 blue.
int comp(ui::Color c, int shift) { return int((c >> shift) & 0xFF); }

// The palette as computed before any tint: shadow - light - highlight.
ui::Color expectedEntry(const ShadeColors& c, int index) {
    // Integer blend in 128 steps: weight 0 gives a exactly, weight 128 gives b exactly, and
    // fractions are cut off, not rounded. The expected values depend on that truncation.
    auto mix = [](ui::Color a, ui::Color b, int i) {
        return ui::Rgb(std::uint8_t((comp(a, 0) * (128 - i) + comp(b, 0) * i) / 128),
                       std::uint8_t((comp(a, 8) * (128 - i) + comp(b, 8) * i) / 128),
                       std::uint8_t((comp(a, 16) * (128 - i) + comp(b, 16) * i) / 128));
    };
    // The second run starts at weight 1, so index 128 is (227 * 127 + 255) / 128 = 227 with these
    // colours, and index 255 reaches weight 128, the pure highlight.
    return index <= 127 ? mix(c.shadow, c.light, index) : mix(c.light, c.highlight, index - 127);
}

// Repeats the truncating arithmetic of CDibImage::BlendPalette so results can be compared exactly.
// With 5 percent, 160 toward 55 gives (55 * 5 + 160 * 95) / 100 = 154.
ui::Color blended(ui::Color entry, ui::Color colour, int percent) {
    auto one = [&](int shift) {
        return std::uint8_t((comp(colour, shift) * percent + comp(entry, shift) * (100 - percent)) /
                            100);
    };
    return ui::Rgb(one(0), one(8), one(16));
}

// Noise of exactly 0 for granularity g: r / (32767 / 2g) == g.
class QuietNoise : public ::testing::Test {
protected:
    void SetUpNoise(int g) {
        // For g = 8 the step is 32767 / 16 = 2047, and r = 16376 lands exactly on step 8, the
        // middle of the range. The condition keeps the divisor at 1 when g is 0.
        const int B = 32767 / (2 * g >= 1 ? 2 * g : 1);
        // The lambda holds its own copy of r, so it stays valid after this function returns.
        controls::SetShadeRandom([r = g * B] { return r; });
    }
    // The random source outlives a single button, so it is reset here; otherwise the fixed value
    // would carry over into later tests.
    void TearDown() override { controls::SetShadeRandom({}); }
};

using ShadeTest = QuietNoise;

// The face byte at x, row y in buffer order (row 0 = bottom of the face).
int faceByte(const CDibImage& face, int x, int y) {
    // Reads the raw buffer, whose rows run bottom-up, so row y here is row height - 1 - y for
    // GetPixelIndex.
    return face.GetBits()[std::size_t(y) * face.GetStride() + x];
}

// Checks which palettes get tinted: the line and column pictures keep the raw entries, while both
// faces carry the tint.
TEST_F(ShadeTest, PaletteOfEffectsFourAndSeven) {
    SetUpNoise(8);
    for (int effect : {controls::kShadeVertical, controls::kShadeBevelled}) {
        CShadedButton b;
        b.BuildShade(120, 30, effect, 8, 20, 5, 0xFF3737, kColours);
        const CDibImage& face = b.NormalFace();
        ASSERT_EQ(face.GetBitCount(), 8);
        ASSERT_EQ(face.GetWidth(), 120);
        ASSERT_EQ(face.GetHeight(), 30);
        for (int i = 0; i < 256; ++i) {
            const ui::Color raw = expectedEntry(kColours, i);
            ASSERT_EQ(face.GetPaletteColor(i), blended(raw, 0xFF3737, 5)) << effect << " " << i;
            ASSERT_EQ(b.LinePicture().GetPaletteColor(i), raw) << i;
            ASSERT_EQ(b.ColumnPicture().GetPaletteColor(i), raw) << i;
            // The hover tint goes on top of the already tinted entry, and each blend truncates, so
            // the two cannot be merged or swapped. Red of entry 0 goes 160, then 154, then (255 *
            // 20 + 154 * 80) / 100 = 174.
            ASSERT_EQ(b.HoverFace().GetPaletteColor(i),
                      blended(blended(raw, 0xFF3737, 5), kColours.highlight, 20))
                << i;
        }
        // Shadow at 0, entry 128 overwritten by the second run, highlight at 255.
        EXPECT_EQ(b.LinePicture().GetPaletteColor(0), kColours.shadow);
        EXPECT_EQ(b.LinePicture().GetPaletteColor(128),
                  ui::Rgb((227 * 127 + 255) / 128, (227 * 127 + 255) / 128, (227 * 127 + 255) / 128));
        EXPECT_EQ(b.LinePicture().GetPaletteColor(255), kColours.highlight);
        // The copies are what they copy.
        EXPECT_EQ(0, std::memcmp(b.NormalCopy().GetBlock(), face.GetBlock(), face.GetSize()));
        // One size serves for both comparisons because the hover face has the same dimensions and
        // depth as the normal face.
        EXPECT_EQ(0, std::memcmp(b.HoverCopy().GetBlock(), b.HoverFace().GetBlock(),
                                 face.GetSize()));
    }
}

TEST_F(ShadeTest, PictureSizesAndTheAlternatingLineAndColumn) {
    SetUpNoise(8);
    CShadedButton b;
    // The return value is the size of one face block: header, 256 palette entries of 4 bytes, and
    // 5 rows of 7 pixels padded to 8 bytes, 1104 in all.
    EXPECT_EQ(b.BuildShade(7, 5, 7, 8, 20, 5, 0xFF3737, kColours), 40u + 1024u + 8u * 5u);
    EXPECT_EQ(b.LinePicture().GetWidth(), 7);
    EXPECT_EQ(b.LinePicture().GetHeight(), 1);
    EXPECT_EQ(b.ColumnPicture().GetWidth(), 1);
    EXPECT_EQ(b.ColumnPicture().GetHeight(), 5);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(b.LinePicture().GetPixelIndex(x, 0), x % 2 ? 0xFF : 0);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(b.ColumnPicture().GetPixelIndex(0, y), y % 2 ? 0xFF : 0);

    // A button still 0 x 0 gets 1 x 1 line and column pictures and an empty face.
    b.BuildShade(0, 0, 7, 8, 20, 5, 0xFF3737, kColours);
    EXPECT_EQ(b.LinePicture().GetWidth(), 1);
    EXPECT_EQ(b.ColumnPicture().GetHeight(), 1);
    // A 0 x 0 image still owns a block with header and palette, so it does not count as empty.
    EXPECT_FALSE(b.NormalFace().IsEmpty());
    EXPECT_EQ(b.NormalFace().GetWidth(), 0);
    EXPECT_EQ(b.HoverFace().GetHeight(), 0);
}

TEST_F(ShadeTest, VerticalReliefRows) {
    SetUpNoise(8);
    CShadedButton b;
    const int W = 10, H = 30;
    b.BuildShade(W, H, controls::kShadeVertical, 8, 20, 5, 0xFF3737, kColours);
    for (int y = 0; y < H; ++y) {
        // G runs from -127 in the bottom row to 119 in row 29, and its cube keeps the sign, which
        // flattens the middle and steepens the edges. For y = 0: -2048383 / 16384 = -125, times
        // 120 / 128 = -117, plus 128 = 11. Division truncates toward zero, so the order of the
        // operations matters.
        const int G = (y * 255) / H - 127;
        const int v = ((G * G * G / 16384) * (128 - 8)) / 128 + 128;
        for (int x = 0; x < W; ++x) ASSERT_EQ(faceByte(b.NormalFace(), x, y), v) << x << "," << y;
    }
    // Dark at the bottom edge, bright at the top.
    EXPECT_EQ(faceByte(b.NormalFace(), 0, 0), 11);
    EXPECT_EQ(faceByte(b.NormalFace(), 0, H - 1), 223);
    EXPECT_EQ(b.NormalFace().GetPixelIndex(0, 0), 223);  // y from the top
}

TEST_F(ShadeTest, BevelledReliefOfAMainButton) {
    SetUpNoise(8);
    CShadedButton b;
    const int W = 120, H = 30, g = 8;
    b.BuildShade(W, H, controls::kShadeBevelled, g, 20, 5, 0xFF3737, kColours);
    const int F = 16, Q = H * H / 4, H2 = H / 2;
    for (int y = 0; y < H; ++y) {
        const int G = (y * 255) / H - 127;
        const int v = ((G * G * G / 16384) * (64 - g) * 2) / 128 + 128;
        // J is how far from the centre column the bevel begins, a parabola over the height. In the
        // middle row it is 60 - 16 = 44; in row 0 it is 60, which no column exceeds, so that row
        // has no bevel.
        const int J = ((y * F - F * H2) * (y - H2)) / Q + W / 2 - F;
        for (int x = 0; x < W; ++x) {
            const int d = x - W / 2;
            int p = v;
            // In the middle row the right bevel covers x = 105 to 119 and falls from 128 to 8 +
            // 128 / 16 = 16.
            if (d > J) p = std::uint8_t(g + ((W - x) * 128) / F);
            // In the middle row the left bevel covers x = 0 to 15 and falls from 247 to 127, so it
            // meets the centre value 128 almost without a step.
            if (J + d < 0) p = std::uint8_t((255 - g) - (x * 128) / F);
            ASSERT_EQ(faceByte(b.NormalFace(), x, y), p) << x << "," << y;
        }
    }
    // The middle row: a bright bevel at the left end, a dark one at the right.
    EXPECT_EQ(faceByte(b.NormalFace(), 0, H2), 247);
    EXPECT_EQ(faceByte(b.NormalFace(), W - 1, H2), 16);
    EXPECT_EQ(faceByte(b.NormalFace(), W / 2, H2), 128);
    // No bevel in the top and bottom rows.
    EXPECT_EQ(faceByte(b.NormalFace(), 0, 0), ((-125 * 56 * 2) / 128) + 128);
}

TEST_F(ShadeTest, SmallFacesSkipTheBevels) {
    SetUpNoise(8);
    // The first three sizes make w / 6 or h * h / 4 zero; 6 x 2 is the smallest case where both
    // are 1, and there just the width is checked.
    for (auto [w, h] : {std::pair{5, 30}, std::pair{120, 1}, std::pair{1, 1}, std::pair{6, 2}}) {
        CShadedButton b;
        b.BuildShade(w, h, controls::kShadeBevelled, 8, 20, 5, 0xFF3737, kColours);
        ASSERT_EQ(b.NormalFace().GetWidth(), w);
        if (w / 6 == 0 || h * h / 4 == 0) {
            // Row 0 gives G = -127 for any height, so a face without bevels shows 128 - 109 = 19
            // there.
            const int G = (0 * 255) / h - 127;
            EXPECT_EQ(faceByte(b.NormalFace(), 0, 0), ((G * G * G / 16384) * 56 * 2) / 128 + 128);
        }
    }
    // With height 0 the row formula would divide by zero, so the build has to finish without
    // computing a row.
    CShadedButton zeroHigh;
    zeroHigh.BuildShade(50, 0, controls::kShadeBevelled, 8, 20, 5, 0xFF3737, kColours);
    EXPECT_EQ(zeroHigh.NormalFace().GetHeight(), 0);
}

TEST_F(ShadeTest, NoiseRunsFromMinusGToPlusG) {
    int r = 0;
    // Captured by reference, so each new value of r takes effect without installing the source
    // again.
    controls::SetShadeRandom([&r] { return r; });
    // The step for granularity 8 is 2047: 0 gives 0 - 8, 32767 gives 16 - 8, and 2047 gives 1 - 8.
    for (auto [value, n] : {std::pair{0, -8}, std::pair{32767, 8}, std::pair{2047, -7}}) {
        r = value;
        CShadedButton b;
        b.BuildShade(4, 2, 99, 8, 0, 0, 0, kColours);  // plain noise
        EXPECT_EQ(faceByte(b.NormalFace(), 0, 0), 128 + n) << value;
    }
    // Granularity 0: the noise is 0 or 1.
    r = 32767;
    // With granularity 0 the step is 32767 itself, so the top value alone gives 1 and the face
    // byte becomes 129.
    CShadedButton b;
    b.BuildShade(4, 2, 99, 0, 0, 0, 0, kColours);
    EXPECT_EQ(faceByte(b.NormalFace(), 0, 0), 129);
}

TEST_F(ShadeTest, DefaultNoiseStaysWithinTheGranularity) {
    controls::SetShadeRandom({});
    CShadedButton b;
    b.BuildShade(40, 12, 99, 8, 0, 0, 0, kColours);
    int low = 255, high = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x) {
            low = std::min(low, faceByte(b.NormalFace(), x, y));
            high = std::max(high, faceByte(b.NormalFace(), x, y));
        }
    // The bounds are the mid value 128 minus and plus the granularity of 8.
    EXPECT_GE(low, 120);
    EXPECT_LE(high, 136);
    EXPECT_LT(low, high);  // it is noise
}

// The two builds differ in the light colour alone; shadow and highlight must match.
TEST_F(ShadeTest, PluginBuildTakesTheButtonFaceAsLight) {
    const ShadeColors host = ShadeColors::FromSystem(controls::kHostButtons);
    const ShadeColors plugin = ShadeColors::FromSystem(controls::kPluginButtons);
    EXPECT_EQ(host.light, ui::GetSysColor(ui::SysColor::Light3d));
    EXPECT_EQ(plugin.light, ui::GetSysColor(ui::SysColor::BtnFace));
    EXPECT_EQ(host.shadow, plugin.shadow);
    EXPECT_EQ(host.highlight, plugin.highlight);
}

}  // namespace
