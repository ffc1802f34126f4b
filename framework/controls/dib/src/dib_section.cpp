/*
 * Holds a private copy of an image's palette and pixel bytes and hands them to a canvas. init has
 * to succeed first, since it sizes the buffers that update fills and draw passes on. Pixels of 8
 * and 24 bits go to the canvas as stored, while the other depths are expanded to 24-bit rows
 * through colorAt on each update.
 */
#include "dib_section.h"

#include <algorithm>
#include <cstring>

namespace controls {

namespace {

bool drawable(int bits) {
    switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
    }
}

}  // namespace

bool DibSection::init(const DibHeader& header, std::uint32_t stride, const std::uint8_t* palette,
                      unsigned colours) {
    if (!drawable(header.bitCount)) return false;
    width_ = header.width;
    height_ = header.height;
    bits_ = header.bitCount;
    stride_ = stride;
    colours_ = colours;
    // Entries take 4 bytes each. This is a copy, so later changes to the caller's palette do not
    // reach the section.
    palette_.assign(palette, palette + 4 * colours);
    pixels_.assign(header.sizeImage, 0);
    if (bits_ != 8 && bits_ != 24) {
        // Rounds a row up to a multiple of 4 bytes: width 9 needs 27 bytes and gets 28.
        convertedStride_ = (std::uint32_t(width_) * 3 + 3) / 4 * 4;
        converted_.assign(std::size_t(convertedStride_) * std::size_t(height_), 0);
    }
    return true;
}

void DibSection::update(const std::uint8_t* bits, std::uint32_t size) {
    // A longer source is cut off at the buffer's end; a shorter one leaves the remaining bytes as
    // they were.
    const std::size_t n = std::min<std::size_t>(size, pixels_.size());
    if (n) std::memcpy(pixels_.data(), bits, n);
    if (converted_.empty()) return;
    for (int row = 0; row < height_; ++row) {
        const std::uint8_t* src = pixels_.data() + std::size_t(row) * stride_;
        std::uint8_t* dst = converted_.data() + std::size_t(row) * convertedStride_;
        for (int x = 0; x < width_; ++x) {
            // Row order is kept, so both buffers are bottom-up and draw can describe them alike.
            const ColorRef c = colorAt(bits_, src, x, palette_.data(), colours_);
            dst[3 * x] = ui::BlueOf(c);
            dst[3 * x + 1] = ui::GreenOf(c);
            dst[3 * x + 2] = ui::RedOf(c);
        }
    }
}

bool DibSection::draw(ui::Canvas& canvas, int x, int y) {
    ui::PixelView view;
    view.width = width_;
    view.height = height_;
    view.bottomUp = true;
    if (converted_.empty()) {
        view.bitsPerPixel = bits_;
        view.stride = static_cast<int>(stride_);
        view.bits = pixels_.data();
        view.palette = palette_.empty() ? nullptr : palette_.data();
        view.paletteCount = static_cast<int>(colours_);
    } else {
        view.bitsPerPixel = 24;
        view.stride = static_cast<int>(convertedStride_);
        view.bits = converted_.data();
    }
    if (width_ == 0 || height_ == 0) return true;  // nothing to show, nothing wrong
    canvas.DrawPixels(view, x, y);
    return true;
}

ColorRef DibSection::colorAt(int bits, const std::uint8_t* row, int x, const std::uint8_t* palette,
                             unsigned colours) {
    auto fromPalette = [&](unsigned index) -> ColorRef {
        // An index past the palette shows as black instead of reading beyond the entries.
        if (index >= colours) return 0;
        const std::uint8_t* p = palette + 4 * index;
        return ColorRef(p[2]) | ColorRef(p[1]) << 8 | ColorRef(p[0]) << 16;
    };
    switch (bits) {
    // The leftmost pixel is the highest bit: x = 8 reads bit 7 of byte 1.
    case 1: return fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromPalette((row[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F);
    case 8: return fromPalette(row[x]);
    case 16: {
        // 5-5-5, blue in the low bits
        const unsigned v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
        // Stretches 0..31 to 0..255, so 31 gives 255 and 16 gives 131.
        const unsigned b = (v & 0x1F) * 255 / 31, g = ((v >> 5) & 0x1F) * 255 / 31,
                       r = ((v >> 10) & 0x1F) * 255 / 31;
        return ColorRef(r) | ColorRef(g) << 8 | ColorRef(b) << 16;
    }
    case 24: {
        const std::uint8_t* p = row + 3 * x;
        return ColorRef(p[2]) | ColorRef(p[1]) << 8 | ColorRef(p[0]) << 16;
    }
    case 32: {
        const std::uint8_t* p = row + 4 * x;
        return ColorRef(p[2]) | ColorRef(p[1]) << 8 | ColorRef(p[0]) << 16;
    }
    default: return 0;
    }
}

}  // namespace controls
