/*
 * Checks the memory layout and the editing rules of CDibImage without drawing. The image is one
 * block: a 40-byte header, a palette of 4-byte entries, then bottom-up pixel rows padded to 4
 * bytes. A table of cases pins down the sizes, and the other tests edit an image and mostly
 * compare raw bytes, often against a snapshot of the whole block, so that a stray write shows up
 * too. Each test builds its own images and depends on no other.
 */
#include "controls/dib_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using controls::CDibImage;

namespace {

// Takes a snapshot of header, palette and pixels together. An image without a block gives an empty
// vector.
std::vector<std::uint8_t> blockBytes(const CDibImage& image) {
    const std::uint8_t* p = image.GetBlock();
    return p ? std::vector<std::uint8_t>(p, p + image.GetSize()) : std::vector<std::uint8_t>{};
}

// Puts a little-endian value together byte by byte, so the result depends neither on the host's
// byte order nor on alignment.
std::uint32_t u32At(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// An 8-bit image whose palette entry i is (i, 255 - i, i / 2) and whose bytes are all 0x11.
void makeGradient(CDibImage& image, int w, int h) {
    ASSERT_NE(image.Create(w, h, 8), nullptr);
    // Red rises while green falls and blue rises at half the pace, so mixed-up channels give a
    // different colour.
    for (int i = 0; i < 256; ++i) image.SetPaletteIndex(i, i, 255 - i, i / 2);
    image.Fill(0x11);
}

// One row of the size table. The total is always 40 + paletteSize + imageSize: for 5x3 at 8 bits,
// 40 + 1024 + 24 = 1088.
struct CreateCase {
    int width, height, bits;
    std::uint32_t stride, imageSize, paletteSize, size;
};

class CreateTable : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateTable, StrideAndSizes) {
    const CreateCase c = GetParam();
    CDibImage image;
    std::uint8_t* block = image.Create(c.width, c.height, c.bits);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(image.GetStride(), c.stride);
    EXPECT_EQ(image.GetPaletteSize(), c.paletteSize);
    EXPECT_EQ(image.GetSize(), c.size);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.GetBitCount(), c.bits);
    EXPECT_EQ(image.GetBits(), block + 40 + c.paletteSize);
    // The header sits at the start of the block.
    EXPECT_EQ(u32At(block), 40u);
    EXPECT_EQ(static_cast<int>(u32At(block + 4)), c.width);
    EXPECT_EQ(static_cast<int>(u32At(block + 8)), c.height);
    EXPECT_EQ(block[12] | block[13] << 8, 1);       // planes
    EXPECT_EQ(block[14] | block[15] << 8, c.bits);  // bits per pixel
    EXPECT_EQ(u32At(block + 16), 0u);               // plain RGB
    EXPECT_EQ(u32At(block + 20), c.imageSize);
    // The four remaining header fields stay zero.
    for (int off = 24; off < 40; off += 4) EXPECT_EQ(u32At(block + off), 0u) << off;
    EXPECT_EQ(image.GetHeader().sizeImage, c.imageSize);
}

// The cases cover row padding and palettes. For 33x2 at 1 bit, 33 bits need 5 bytes, padded to 8;
// two rows make 16, and with 8 palette bytes and the header the total is 64. A 0x0 image still has
// its header and, at 8 bits, its palette.
INSTANTIATE_TEST_SUITE_P(
    Dib, CreateTable,
    ::testing::Values(CreateCase{5, 3, 8, 8, 24, 1024, 1088},  // the faces' depth
                      CreateCase{10, 2, 24, 32, 64, 0, 104},
                      CreateCase{5, 1, 8, 8, 8, 1024, 1072},
                      CreateCase{5, 1, 24, 16, 16, 0, 56},
                      CreateCase{0, 0, 8, 0, 0, 1024, 1064},
                      CreateCase{0, 0, 24, 0, 0, 0, 40},
                      CreateCase{1, 1, 1, 4, 4, 8, 52},
                      CreateCase{33, 2, 1, 8, 16, 8, 64},
                      CreateCase{3, 2, 4, 4, 8, 64, 112},
                      CreateCase{9, 1, 4, 8, 8, 64, 112},
                      CreateCase{3, 1, 16, 8, 8, 0, 48},
                      CreateCase{7, 3, 32, 28, 84, 0, 124},
                      CreateCase{120, 30, 8, 120, 3600, 1024, 4664}),
    [](const ::testing::TestParamInfo<CreateCase>& info) {
        // Builds names such as 5x3x8. gtest wants them unique and made of letters, digits and
        // underscores.
        const CreateCase& c = info.param;
        return std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
               std::to_string(c.bits);
    });

TEST(Dib, EmptyImageDoesNothing) {
    CDibImage image;
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetSize(), 0u);
    // With no block to write to, each of these calls has to return without touching memory.
    image.SetPaletteIndex(0, 1, 2, 3);
    image.BlendPalette(0xFFFFFF, 50);
    image.Fill(7);
    image.SetPixelIndex(0, 0, 1);
    // -1 marks a missing pixel, since 0 is a valid index.
    EXPECT_EQ(image.GetPixelIndex(0, 0), -1);
    EXPECT_EQ(image.ShownColorAt(0, 0), 0u);
    CDibImage copy;
    EXPECT_EQ(copy.Copy(image), 0u);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(Dib, RefusedSizesLeaveTheImageEmpty) {
    CDibImage image;
    ASSERT_NE(image.Create(4, 4, 8), nullptr);
    // Two cases have a negative side. The other three need more bytes than 32 bits can count:
    // 100000 rows of 300000 bytes make 30,000,000,000.
    const struct { int w, h, bits; } cases[] = {
        {-1, 4, 8}, {4, -1, 8}, {100000, 100000, 24}, {0x7FFFFFFF, 1, 32}, {1, 0x7FFFFFFF, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(image.Create(c.w, c.h, c.bits), nullptr) << c.w << "x" << c.h;
        EXPECT_TRUE(image.IsEmpty());
        EXPECT_EQ(image.GetSize(), 0u);
        EXPECT_EQ(image.GetWidth(), 0);
        // Gives the next case an existing image to lose, and shows that a refusal does not block a
        // later Create.
        ASSERT_NE(image.Create(4, 4, 8), nullptr);
    }
}

TEST(Dib, PaletteCallsOnA24BitImageDoNothing) {
    CDibImage image;
    ASSERT_NE(image.Create(10, 2, 24), nullptr);
    image.Fill(0x5A);
    const auto before = blockBytes(image);
    // The indices cover both ends of a full palette, one past it and a negative one.
    for (int index : {0, 1, 255, 256, -1}) image.SetPaletteIndex(index, 1, 2, 3);
    image.BlendPalette(0x123456, 50);
    image.BlendPalette(0xFFFFFF, 100);
    image.SetPixelIndex(0, 0, 9);
    EXPECT_EQ(blockBytes(image), before);
    EXPECT_EQ(image.GetPaletteColor(0), 0u);
}

TEST(Dib, SetPaletteIndexUsesTheLowByteOfTheIndex) {
    CDibImage mono;
    ASSERT_NE(mono.Create(8, 1, 1), nullptr);
    mono.SetPaletteIndex(0, 0, 0, 0);
    mono.SetPaletteIndex(1, 0, 0, 0);
    mono.SetPaletteIndex(257, 0x10, 0x20, 0x30);  // low byte 1
    // Colours keep red in the low byte, so red 0x10, green 0x20, blue 0x30 read as 0x302010.
    EXPECT_EQ(mono.GetPaletteColor(1), 0x302010u);
    const auto before = blockBytes(mono);
    mono.SetPaletteIndex(2, 9, 9, 9);    // past the two entries
    mono.SetPaletteIndex(258, 9, 9, 9);  // low byte 2
    // Two entries end where the pixels begin, so writing a third would overwrite pixel bytes.
    EXPECT_EQ(blockBytes(mono), before);

    CDibImage image;
    ASSERT_NE(image.Create(1, 1, 8), nullptr);
    image.SetPaletteIndex(-1, 1, 2, 3);  // low byte 255
    EXPECT_EQ(image.GetPaletteColor(255), 0x030201u);
    const std::uint8_t* entry = image.GetBlock() + 40 + 4 * 255;
    EXPECT_EQ(entry[0], 3);  // blue, green, red, 0
    EXPECT_EQ(entry[1], 2);
    EXPECT_EQ(entry[2], 1);
    EXPECT_EQ(entry[3], 0);
}

TEST(Dib, BlendPalette) {
    // The last value would overflow the multiplication if percentages over 100 were not cut to 100
    // first.
    for (unsigned percent : {0u, 1u, 20u, 50u, 99u, 100u, 150u, 0xFFFFFFFFu}) {
        CDibImage image;
        makeGradient(image, 2, 2);
        const controls::ColorRef colour = 0x80C0FF;  // red FF, green C0, blue 80
        image.BlendPalette(colour, percent);
        const unsigned p = percent > 100 ? 100 : percent;
        for (int i = 0; i < 256; ++i) {
            // The division drops the fraction. At 20 percent, entry 0 (0, 255, 0) gets red 5100 /
            // 100 = 51, green 24240 / 100 = 242 and blue 2560 / 100 = 25.
            const unsigned r = (0xFF * p + unsigned(i) * (100 - p)) / 100;
            const unsigned g = (0xC0 * p + unsigned(255 - i) * (100 - p)) / 100;
            const unsigned b = (0x80 * p + unsigned(i / 2) * (100 - p)) / 100;
            ASSERT_EQ(image.GetPaletteColor(i), r | g << 8 | b << 16) << percent << " entry " << i;
        }
        // The pixels are untouched.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(image.GetPixelIndex(x, y), 0x11);
    }
}

TEST(Dib, BlendPaletteOver100GivesTheColourEverywhere) {
    CDibImage image;
    makeGradient(image, 1, 1);
    image.BlendPalette(0x3737FF, 150);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(image.GetPaletteColor(i), 0x3737FFu);
}

TEST(Dib, SetPixelIndexAtAndPastTheEdges) {
    CDibImage image;
    ASSERT_NE(image.Create(5, 3, 8), nullptr);
    image.Fill(0);
    // Fetched once and read in every round, so Fill and SetPixelIndex must not move the block.
    const std::uint8_t* bits = image.GetBits();
    // y counts from the top; the buffer is bottom-up with 8-byte rows.
    struct Case {
        int x, y;
        int offset;  // -1: nothing changes
    };
    // The offset is (2 - y) * 8 + x, so (2, 1) lands at 10. Unchecked, (5, 0) would hit the
    // padding at 21 and (-1, 0) the padding of the row below at 15; comparing the whole block
    // catches both.
    const Case cases[] = {{0, 0, 16}, {4, 0, 20}, {0, 2, 0},  {4, 2, 4},   {2, 1, 10},
                          {-1, 0, -1}, {5, 0, -1}, {0, -1, -1}, {0, 3, -1}, {5, 3, -1},
                          {-100000, 2, -1}, {2, 0x7FFFFFFF, -1}};
    for (const Case& c : cases) {
        image.Fill(0);
        const auto before = blockBytes(image);
        image.SetPixelIndex(c.x, c.y, 0xAB);
        auto expected = before;
        if (c.offset >= 0) expected[40 + 1024 + c.offset] = 0xAB;
        EXPECT_EQ(blockBytes(image), expected) << c.x << "," << c.y;
        if (c.offset >= 0) {
            EXPECT_EQ(bits[c.offset], 0xAB);
            EXPECT_EQ(image.GetPixelIndex(c.x, c.y), 0xAB);
        }
    }
}

TEST(Dib, SetPixelIndexStaysInsideOneAndFourBitRows) {
    CDibImage mono;
    ASSERT_NE(mono.Create(9, 2, 1), nullptr);  // 4-byte rows
    mono.Fill(0);
    mono.SetPixelIndex(0, 0, 1);
    mono.SetPixelIndex(8, 1, 1);
    // x = 9 is outside the image but still fits into the padded 4-byte row, so only a check
    // against the width stops it. Byte 5 staying 0 proves that.
    mono.SetPixelIndex(9, 0, 1);
    EXPECT_EQ(mono.GetBits()[4], 0x80);  // top row is the second in the buffer
    EXPECT_EQ(mono.GetBits()[1], 0x80);
    EXPECT_EQ(mono.GetBits()[5], 0x00);
    EXPECT_EQ(mono.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(mono.GetPixelIndex(1, 0), 0);

    CDibImage nibble;
    ASSERT_NE(nibble.Create(3, 1, 4), nullptr);
    nibble.Fill(0);
    // 0x1A is cut to 0xA and goes into the high half of byte 0; the 5 after it fills the low half,
    // giving 0xA5.
    nibble.SetPixelIndex(0, 0, 0x1A);  // low four bits
    nibble.SetPixelIndex(1, 0, 0x05);
    nibble.SetPixelIndex(2, 0, 0x0F);
    // Outside the width of 3; if it were written, byte 1 would read 0xFF instead of 0xF0.
    nibble.SetPixelIndex(3, 0, 0x0F);
    EXPECT_EQ(nibble.GetBits()[0], 0xA5);
    EXPECT_EQ(nibble.GetBits()[1], 0xF0);
    EXPECT_EQ(nibble.GetBits()[2], 0x00);
}

TEST(Dib, FillCoversThePixelAreaOnly) {
    CDibImage image;
    makeGradient(image, 5, 3);
    const std::uint8_t* start = image.GetBlock() + 40;
    const std::vector<std::uint8_t> palette(start, start + 1024);
    image.Fill(0xEE);
    EXPECT_EQ(std::vector<std::uint8_t>(start, start + 1024), palette);
    // Runs over all 24 bytes, so the three padding bytes of each row must be filled as well.
    for (std::uint32_t i = 0; i < image.GetStride() * 3; ++i) ASSERT_EQ(image.GetBits()[i], 0xEE);
}

TEST(Dib, CopyTakesHeaderPaletteAndPixels) {
    CDibImage source;
    makeGradient(source, 5, 3);
    source.SetPixelIndex(1, 1, 0x42);
    CDibImage copy;
    // The target starts out larger and with another depth, so Copy has to replace its stride and
    // sizes, not just the bytes.
    ASSERT_NE(copy.Create(100, 100, 24), nullptr);
    EXPECT_EQ(copy.Copy(source), 1088u);
    EXPECT_EQ(blockBytes(copy), blockBytes(source));
    EXPECT_EQ(copy.GetStride(), 8u);
    EXPECT_EQ(copy.GetPixelIndex(1, 1), 0x42);
    // A copy of itself keeps the image.
    EXPECT_EQ(copy.Copy(copy), 1088u);
    EXPECT_EQ(blockBytes(copy), blockBytes(source));
}

TEST(Dib, FreeEmptiesTheImage) {
    CDibImage image;
    makeGradient(image, 5, 3);
    image.Free();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetSize(), 0u);
    // The stride and the header have to be reset along with the block, or they would describe
    // pixels that are gone.
    EXPECT_EQ(image.GetStride(), 0u);
    EXPECT_EQ(image.GetHeader().size, 0u);
}

}  // namespace
