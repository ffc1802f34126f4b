// Drawing through the dialog layer's canvas: what a draw shows is read back
// from the pixels the canvas was handed.
#include <gtest/gtest.h>

#include "controls/dib_image.h"
#include "ui/canvas.h"

using controls::CDibImage;

namespace {

// Keeps the last picture drawn, converted as the layer converts pixels.
class PixelCanvas : public ui::RecordingCanvas {
public:
    PixelCanvas() : ui::RecordingCanvas(ui::Size{64, 64}) {}
    // Converts the picture during the call, because the view only points into buffers that belong
    // to the drawn image. The tests can then read colours after Draw has returned.
    void DrawPixels(const ui::PixelView& px, int x, int y) override {
        ui::RecordingCanvas::DrawPixels(px, x, y);
        last = ui::BitmapFromPixels(px);
        at = ui::Point{x, y};
        ++draws;
    }
    ui::Bitmap last;
    ui::Point at;
    int draws = 0;
};

// Every pixel starts as entry 0, so a test marks single pixels by setting them to entry 1. The
// function returns void because ASSERT_NE needs that.
void makeTwoColour(CDibImage& image, int w, int h) {
    ASSERT_NE(image.Create(w, h, 8), nullptr);
    image.SetPaletteIndex(0, 0x10, 0x20, 0x30);
    image.SetPaletteIndex(1, 0xF0, 0xE0, 0xD0);
    image.Fill(0);
}

TEST(DibDraw, ShowsPixelsTopRowFirstAtTheGivenPoint) {
    CDibImage image;
    makeTwoColour(image, 5, 3);
    image.SetPixelIndex(4, 0, 1);  // top right
    PixelCanvas canvas;
    ASSERT_TRUE(image.Draw(canvas, 7, 9));
    ASSERT_EQ(canvas.draws, 1);
    EXPECT_EQ(canvas.at, (ui::Point{7, 9}));
    ASSERT_EQ(canvas.last.Width(), 5);
    ASSERT_EQ(canvas.last.Height(), 3);
    EXPECT_EQ(canvas.last.PixelColor(4, 0), ui::Rgb(0xF0, 0xE0, 0xD0));
    // The same column in the bottom row keeps entry 0, which would fail if the picture came out
    // upside down; the next check would fail if it were mirrored.
    EXPECT_EQ(canvas.last.PixelColor(4, 2), ui::Rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(canvas.last.PixelColor(0, 0), ui::Rgb(0x10, 0x20, 0x30));
}

TEST(DibDraw, PaletteIsTakenAtTheFirstDrawPixelsAtEveryDraw) {
    CDibImage image;
    makeTwoColour(image, 5, 3);
    PixelCanvas canvas;
    ASSERT_TRUE(image.Draw(canvas, 0, 0));
    EXPECT_TRUE(image.HasSection());

    // A palette change does not show ...
    image.SetPaletteIndex(0, 0xFF, 0, 0);
    // At 100 percent every entry becomes this green, so if the new palette leaked into the draw,
    // both colours checked below would be wrong.
    image.BlendPalette(0x00FF00, 100);
    // ... a pixel change does.
    image.SetPixelIndex(2, 1, 1);
    ASSERT_TRUE(image.Draw(canvas, 0, 0));
    EXPECT_EQ(canvas.last.PixelColor(0, 0), ui::Rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(canvas.last.PixelColor(2, 1), ui::Rgb(0xF0, 0xE0, 0xD0));
    // ShownColorAt follows the palette of the first draw too, not the blended one.
    EXPECT_EQ(image.ShownColorAt(2, 1), ui::Rgb(0xF0, 0xE0, 0xD0));

    // Made again, the image shows its new palette.
    makeTwoColour(image, 5, 3);
    // Create drops the section, so the next draw takes the palette afresh.
    EXPECT_FALSE(image.HasSection());
    image.SetPaletteIndex(0, 0x01, 0x02, 0x03);
    ASSERT_TRUE(image.Draw(canvas, 0, 0));
    EXPECT_EQ(canvas.last.PixelColor(0, 0), ui::Rgb(0x01, 0x02, 0x03));
}

TEST(DibDraw, TwentyFourBitPixels) {
    CDibImage image;
    ASSERT_NE(image.Create(10, 2, 24), nullptr);
    image.Fill(0);
    // Rows are stored bottom-up, so the buffer starts with the lowest row, which is y = 1 on the
    // canvas.
    std::uint8_t* bottom = image.GetBits();
    bottom[0] = 0x11;  // blue, green, red of the bottom-left pixel
    bottom[1] = 0x22;
    bottom[2] = 0x33;
    PixelCanvas canvas;
    ASSERT_TRUE(image.Draw(canvas, 0, 0));
    EXPECT_EQ(canvas.last.PixelColor(0, 1), ui::Rgb(0x33, 0x22, 0x11));
    EXPECT_EQ(canvas.last.PixelColor(0, 0), 0u);
}

TEST(DibDraw, OneAndFourBitImagesAreShownThroughTheirPalette) {
    CDibImage mono;
    // Nine pixels put the last one, x = 8, into the second byte of the row.
    ASSERT_NE(mono.Create(9, 1, 1), nullptr);
    mono.SetPaletteIndex(0, 0, 0, 0);
    mono.SetPaletteIndex(1, 0xFF, 0xFF, 0xFF);
    mono.Fill(0);
    mono.SetPixelIndex(8, 0, 1);
    PixelCanvas canvas;
    ASSERT_TRUE(mono.Draw(canvas, 0, 0));
    ASSERT_EQ(canvas.last.Width(), 9);
    EXPECT_EQ(canvas.last.PixelColor(8, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.last.PixelColor(7, 0), 0u);
}

TEST(DibDraw, EmptyAndTinyImagesDrawWithoutFault) {
    PixelCanvas canvas;
    CDibImage empty;
    // An image that was never created fails to draw, whereas one created with size 0 by 0 succeeds
    // below.
    EXPECT_FALSE(empty.Draw(canvas, 0, 0));

    CDibImage none;
    ASSERT_NE(none.Create(0, 0, 8), nullptr);
    EXPECT_TRUE(none.Draw(canvas, 0, 0));
    EXPECT_TRUE(none.Draw(canvas, 3, 3));
    EXPECT_EQ(canvas.draws, 0);  // nothing to show

    CDibImage zero24;
    ASSERT_NE(zero24.Create(0, 0, 24), nullptr);
    EXPECT_TRUE(zero24.Draw(canvas, 0, 0));

    CDibImage line;
    makeTwoColour(line, 5, 1);
    line.SetPixelIndex(4, 0, 1);
    // Starts two pixels left of the 64 by 64 surface, on its last row. The canvas is still handed
    // the whole picture, so the width read back is 5.
    EXPECT_TRUE(line.Draw(canvas, -2, 63));  // partly outside the surface
    // Only this draw counts: the three draws of zero-sized images returned true without reaching
    // the canvas.
    ASSERT_EQ(canvas.draws, 1);
    EXPECT_EQ(canvas.last.Width(), 5);
    EXPECT_EQ(canvas.last.Height(), 1);
    EXPECT_EQ(canvas.last.PixelColor(4, 0), ui::Rgb(0xF0, 0xE0, 0xD0));

    CDibImage line24;
    ASSERT_NE(line24.Create(5, 1, 24), nullptr);
    line24.Fill(0x80);
    EXPECT_TRUE(line24.Draw(canvas, 0, 0));
    EXPECT_EQ(canvas.last.PixelColor(4, 0), ui::Rgb(0x80, 0x80, 0x80));
}

TEST(DibDraw, DepthsTheCanvasCannotTakeAreRefused) {
    CDibImage odd;
    // Create accepts a depth of 7 bits; the refusal comes when the image is drawn, before the
    // canvas is called.
    ASSERT_NE(odd.Create(4, 4, 7), nullptr);
    PixelCanvas canvas;
    EXPECT_FALSE(odd.Draw(canvas, 0, 0));
    EXPECT_EQ(canvas.draws, 0);
}

}  // namespace
