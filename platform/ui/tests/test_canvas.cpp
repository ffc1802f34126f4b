// Pixel buffers and the recording canvas.
#include <gtest/gtest.h>

#include "ui/canvas.h"

namespace {

// Turns small hand-made pixel arrays into bitmaps, and sends drawing calls to a canvas that stores
// them, then compares colours and stored operations with known values. The arrays hold blue first
// while ui::Rgb takes red first, so the expected numbers appear in reverse order. The recording
// test needs no backend: it reads everything back from Ops(), in the order of the calls.
TEST(UiCanvas, EightBitPaletteRowsBottomUp) {
    // 2 x 2, stride 4; bottom row first in memory.
    uint8_t bits[8] = {0, 1, 0, 0,   // bottom row
                       2, 0, 0, 0};  // top row
    uint8_t pal[3 * 4] = {0, 0, 255, 0,   // 0: red
                          0, 255, 0, 0,   // 1: green
                          255, 0, 0, 0};  // 2: blue
    ui::PixelView v{2, 2, 8, 4, true, bits, pal, 3};
    ui::Bitmap b = ui::BitmapFromPixels(v);
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.PixelColor(0, 0), ui::Rgb(0, 0, 255));   // top-left: index 2
    EXPECT_EQ(b.PixelColor(1, 0), ui::Rgb(255, 0, 0));   // index 0
    EXPECT_EQ(b.PixelColor(0, 1), ui::Rgb(255, 0, 0));
    EXPECT_EQ(b.PixelColor(1, 1), ui::Rgb(0, 255, 0));
}

TEST(UiCanvas, TwentyFourBitAndRefusedViews) {
    uint8_t bits[8] = {10, 20, 30, 40, 50, 60, 0, 0};   // one row, two pixels B,G,R
    // The two pixels fill 6 bytes and the stride is 8, so the last two bytes are padding and must
    // not be read as colour.
    ui::PixelView v{2, 1, 24, 8, false, bits, nullptr, 0};
    ui::Bitmap b = ui::BitmapFromPixels(v);
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(b.PixelColor(0, 0), ui::Rgb(30, 20, 10));
    EXPECT_EQ(b.PixelColor(1, 0), ui::Rgb(60, 50, 40));
    uint8_t pal[4] = {1, 2, 3, 0};
    uint8_t idx[4] = {5, 0, 0, 0};   // index past the palette shows entry 0
    ui::Bitmap c = ui::BitmapFromPixels(ui::PixelView{1, 1, 8, 4, true, idx, pal, 1});
    EXPECT_EQ(c.PixelColor(0, 0), ui::Rgb(3, 2, 1));
    // Each view breaks one condition and must give a null bitmap instead of a partly read one. In
    // the first, a row needs 2 * 3 = 6 bytes but the stride is 5.
    struct Bad {
        ui::PixelView v;
        const char* why;
    } bad[] = {
        {{2, 1, 24, 5, false, bits, nullptr, 0}, "stride shorter than a row"},
        {{2, 1, 16, 8, false, bits, nullptr, 0}, "16 bits per pixel"},
        {{1, 1, 8, 4, true, idx, nullptr, 0}, "8 bits without a palette"},
        {{0, 1, 24, 8, false, bits, nullptr, 0}, "no width"},
        {{1, 1, 24, 8, false, nullptr, nullptr, 0}, "no pixels"},
    };
    for (auto& x : bad) EXPECT_TRUE(ui::BitmapFromPixels(x.v).IsNull()) << x.why;
}

TEST(UiCanvas, RecordingCanvasKeepsCallsWithTheirState) {
    ui::RecordingCanvas c(ui::Size{100, 50});
    c.SetTextColor(ui::Rgb(1, 2, 3));
    c.SetBkMode(ui::BkMode::Transparent);
    c.SetFont(ui::Font{"Arial", 30});
    c.Save();
    // The offset is applied when the call is recorded: 0,0,4,4 is stored as 10,5,14,9. Restore
    // then drops it, so the title and the line keep their own coordinates.
    c.Translate(10, 5);
    c.FillRect(ui::Rect{0, 0, 4, 4}, ui::Rgb(9, 9, 9));
    c.Restore();
    c.DrawText("Title", ui::Rect{0, 10, 100, 50}, ui::kTextCenter);
    c.SetPen(ui::Pen{ui::PenStyle::Solid, 1, ui::Rgb(0, 0, 255)});
    c.MoveTo(0, 0);
    c.LineTo(10, 10);
    // One fill, one text, one line: state calls and MoveTo add no operation of their own.
    ASSERT_EQ(c.Ops().size(), 3u);
    EXPECT_EQ(c.Ops()[0].rect, (ui::Rect{10, 5, 14, 9}));
    EXPECT_EQ(c.Ops()[1].op, "text");
    EXPECT_EQ(c.Ops()[1].font.height, 30);
    EXPECT_EQ(c.Ops()[1].color2, ui::kNoColor);   // transparent: no text background
    EXPECT_EQ(c.Ops()[2].op, "line");
    EXPECT_EQ(c.Ops()[2].color, ui::Rgb(0, 0, 255));
    // The rectangle has to be a variable because measuring writes the result into it. The width
    // shrinks from 1000 to 30, which is 15 pixels, half the font height, for each character.
    ui::Rect measure{0, 0, 1000, 0};
    c.DrawText("ab", measure, ui::kTextCalcRect | ui::kTextSingleLine);
    EXPECT_EQ(measure.Width(), 30);   // two ASCII characters of a 30-pixel font
    EXPECT_EQ(c.Ops().size(), 3u);    // measuring draws nothing
}

}  // namespace
