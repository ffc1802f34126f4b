// The PNG files the Qt backend writes (screenshots, rendered pages): what
// EncodePng makes of a picture reads back, through the toolkit's own reader,
// as the very same pixels; sizes that do not fit are refused.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "png_file.h"

namespace png_test {
namespace {

// `width` x `height` pixels, rows `stride` bytes apart; the bytes of the
// padding past a row are 0xEE, which no pixel has.
std::vector<std::uint8_t> Picture(int width, int height, std::size_t stride) {
    std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[stride * y + 3 * x + c] = static_cast<std::uint8_t>((x * 7 + y * 13 + c * 101) % 200);
    return rgb;
}

TEST(PngFile, ReadsBackAsTheSamePixels) {
    struct Case {
        int width, height;
        std::size_t stride;
    };
    const Case cases[] = {{1, 1, 3}, {3, 2, 12}, {800, 582, 2400}, {257, 5, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", stride " + std::to_string(c.stride));
        const std::vector<std::uint8_t> rgb = Picture(c.width, c.height, c.stride);
        const std::vector<std::uint8_t> png = ui::EncodePng(c.width, c.height, rgb, c.stride);
        ASSERT_FALSE(png.empty());
        QImage read;
        ASSERT_TRUE(read.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
        ASSERT_EQ(read.width(), c.width);
        ASSERT_EQ(read.height(), c.height);
        EXPECT_FALSE(read.hasAlphaChannel());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* p = rgb.data() + c.stride * y + 3 * x;
                ASSERT_EQ(read.pixel(x, y), qRgb(p[0], p[1], p[2])) << "at " << x << "," << y;
            }
        }
    }
}

TEST(PngFile, RefusesSizesThatDoNotFitThePixels) {
    const std::vector<std::uint8_t> rgb = Picture(4, 3, 12);
    struct Case {
        const char* why;
        int width, height;
        std::size_t stride, bytes;
    };
    const Case cases[] = {
        {"no width", 0, 3, 12, 36},
        {"a negative height", 4, -1, 12, 36},
        {"rows shorter than their pixels", 4, 3, 11, 36},
        {"fewer bytes than the rows need", 4, 3, 12, 35},
        {"a stride past the bytes", 4, 3, 40, 36},
        {"a row past what one call takes", 0x7FFFFFFF, 2, 0, 36},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ui::EncodePng(c.width, c.height, std::span(rgb.data(), c.bytes), c.stride).empty()) << c.why;
    }
    // The last row needs only its pixels, not a whole stride.
    EXPECT_FALSE(ui::EncodePng(4, 3, std::span(rgb.data(), 12 * 2 + 12), 12).empty());
    EXPECT_FALSE(ui::EncodePng(3, 3, std::span(rgb.data(), 12 * 2 + 9), 12).empty());
}

}  // namespace
}  // namespace png_test
