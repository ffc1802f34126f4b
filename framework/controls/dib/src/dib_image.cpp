/*
 * Builds, edits and draws a bitmap held in one heap block. Create writes the header twice, into
 * header_ for quick access and as bytes at the start of the block, and the two must agree because
 * palette() takes its offset from the bytes. The pixel functions turn a y counted from the top
 * into a bottom-up row. Draw copies the current pixels into the section each time but leaves its
 * palette alone, so a palette change after the first Draw shows only once Free, Create or Copy has
 * dropped the section.
 */
#include "controls/dib_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "dib_section.h"

namespace controls {

namespace {

// Stores the low byte first whatever the byte order of the machine, as the bitmap header format
// requires.
void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Writes each field at its fixed offset, so the 40 bytes do not depend on how the compiler lays
// out DibHeader.
void writeHeader(std::uint8_t* p, const DibHeader& h) {
    putU32(p + 0, h.size);
    putU32(p + 4, static_cast<std::uint32_t>(h.width));
    putU32(p + 8, static_cast<std::uint32_t>(h.height));
    putU16(p + 12, h.planes);
    putU16(p + 14, h.bitCount);
    putU32(p + 16, h.compression);
    putU32(p + 20, h.sizeImage);
    putU32(p + 24, static_cast<std::uint32_t>(h.xPelsPerMeter));
    putU32(p + 28, static_cast<std::uint32_t>(h.yPelsPerMeter));
    putU32(p + 32, h.clrUsed);
    putU32(p + 36, h.clrImportant);
}

// A depth without a palette returns 0, and that zero turns the palette and pixel index functions
// into no-ops.
std::uint16_t paletteEntries(std::uint16_t bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

}  // namespace

CDibImage::CDibImage() = default;

CDibImage::~CDibImage() { Free(); }

void CDibImage::Free() {
    // Dropping the section here is what lets the next Draw take up a new palette.
    section_.reset();
    block_.reset();
    header_ = DibHeader{};
    stride_ = 0;
    colors_ = 0;
}

std::uint8_t* CDibImage::Create(int width, int height, int bits) {
    // Freeing first means that each failure below leaves an empty image; the old picture is lost
    // even when Create fails.
    Free();
    // This must come before the casts, which would turn a negative size into a huge positive one.
    if (width < 0 || height < 0) return nullptr;
    const auto depth = static_cast<std::uint16_t>(bits);
    // Rounds the row up to whole 32-bit units: 7 pixels of 8 bits are 56 bits, (56 + 31) / 32 = 2
    // units, so 8 bytes.
    const std::uint64_t stride = (std::uint64_t(width) * depth + 31) / 32 * 4;
    const std::uint64_t image = stride * std::uint64_t(height);
    const std::uint16_t colours = paletteEntries(depth);
    const std::uint64_t total = kHeaderSize + 4u * std::uint64_t(colours) + image;
    if (total > kMaxBlockSize) return nullptr;

    // The nothrow form reports a failed allocation as null, and the fields are set only after that
    // check, so they stay zero on failure.
    block_.reset(new (std::nothrow) std::uint8_t[total]);
    if (!block_) return nullptr;

    colors_ = colours;
    stride_ = static_cast<std::uint32_t>(stride);
    header_.size = kHeaderSize;
    header_.width = width;
    header_.height = height;
    header_.planes = 1;
    header_.bitCount = depth;
    header_.compression = 0;
    header_.sizeImage = static_cast<std::uint32_t>(image);
    writeHeader(block_.get(), header_);
    return block_.get();
}

std::uint32_t CDibImage::GetSize() const {
    if (!block_) return 0;
    return kHeaderSize + GetPaletteSize() + imageSize();
}

std::uint32_t CDibImage::GetPaletteSize() const { return 4u * colors_; }

// The offset comes from the size field in the first four bytes of the block, so overwriting those
// bytes would misplace the palette and the pixels.
std::uint8_t* CDibImage::palette() { return block_ ? block_.get() + getU32(block_.get()) : nullptr; }

const std::uint8_t* CDibImage::palette() const {
    return block_ ? block_.get() + getU32(block_.get()) : nullptr;
}

std::uint8_t* CDibImage::GetBits() { return block_ ? palette() + GetPaletteSize() : nullptr; }

const std::uint8_t* CDibImage::GetBits() const {
    return block_ ? palette() + GetPaletteSize() : nullptr;
}

void CDibImage::SetPaletteIndex(int index, int red, int green, int blue) {
    if (!block_ || colors_ == 0) return;
    // The mask wraps the index: 256 becomes 0 and -1 becomes 255. With 16 entries, 20 is then out
    // of range and ignored.
    const unsigned entry = static_cast<unsigned>(index) & 0xFFu;
    if (entry >= colors_) return;
    std::uint8_t* p = palette() + 4 * entry;
    p[0] = static_cast<std::uint8_t>(blue);
    p[1] = static_cast<std::uint8_t>(green);
    p[2] = static_cast<std::uint8_t>(red);
    p[3] = 0;
}

ColorRef CDibImage::GetPaletteColor(int index) const {
    // Unlike SetPaletteIndex, this does not wrap: 256 or -1 gives 0.
    if (!block_ || index < 0 || index >= colors_) return 0;
    const std::uint8_t* p = palette() + 4 * index;
    // Entries are stored blue first while a ColorRef has red in the low byte, hence the reversed
    // order.
    return ColorRef(p[2]) | ColorRef(p[1]) << 8 | ColorRef(p[0]) << 16;
}

// Works in place on the current entries, so repeated calls add up: 160 toward 55 by 5 percent
// gives 154, and a second call gives 149.
void CDibImage::BlendPalette(ColorRef colour, unsigned percent) {
    if (!block_ || colors_ == 0) return;
    percent = std::min(percent, 100u);
    const unsigned red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    std::uint8_t* p = palette();
    for (unsigned i = 0; i < colors_; ++i, p += 4) {
        p[0] = static_cast<std::uint8_t>((blue * percent + p[0] * (100 - percent)) / 100);
        p[1] = static_cast<std::uint8_t>((green * percent + p[1] * (100 - percent)) / 100);
        p[2] = static_cast<std::uint8_t>((red * percent + p[2] * (100 - percent)) / 100);
    }
}

void CDibImage::Fill(std::uint8_t value) {
    if (!block_) return;
    // Writes whole bytes, row padding included; at 4 bits a value of 0xFF sets both pixels of a
    // byte to index 15.
    std::memset(GetBits(), value, imageSize());
}

void CDibImage::SetPixelIndex(int x, int y, int index) {
    if (!block_ || colors_ == 0) return;
    if (x < 0 || x >= header_.width || y < 0 || y >= header_.height) return;
    // Rows are stored bottom first: with height 30, y = 0 is row 29 of the buffer.
    std::uint8_t* row = GetBits() + std::size_t(header_.height - y - 1) * stride_;
    const auto value = static_cast<std::uint8_t>(index);
    switch (header_.bitCount) {
    case 8:
        row[x] = value;
        break;
    case 4: {
        std::uint8_t& b = row[x / 2];
        // The even pixel sits in the high half of the byte; the other half is kept by the mask
        // below.
        const int shift = (x % 2 == 0) ? 4 : 0;
        b = static_cast<std::uint8_t>((b & ~(0x0F << shift)) | ((value & 0x0F) << shift));
        break;
    }
    case 1: {
        std::uint8_t& b = row[x / 8];
        // The leftmost pixel is the highest bit: x = 0 is bit 7, x = 7 is bit 0.
        const int bit = 7 - x % 8;
        b = static_cast<std::uint8_t>((b & ~(1 << bit)) | ((value & 1) << bit));
        break;
    }
    default:
        break;
    }
}

int CDibImage::GetPixelIndex(int x, int y) const {
    if (!block_ || colors_ == 0) return -1;
    if (x < 0 || x >= header_.width || y < 0 || y >= header_.height) return -1;
    const std::uint8_t* row = GetBits() + std::size_t(header_.height - y - 1) * stride_;
    switch (header_.bitCount) {
    case 8: return row[x];
    case 4: return (row[x / 2] >> ((x % 2 == 0) ? 4 : 0)) & 0x0F;
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    default: return -1;
    }
}

std::uint32_t CDibImage::Copy(const CDibImage& source) {
    // Without this check, Create would free the very block that is about to be copied.
    if (&source == this) return GetSize();
    if (!source.block_) {
        Free();
        return 0;
    }
    // Create also drops the old section, so the next Draw uses the copied palette.
    if (!Create(source.GetWidth(), source.GetHeight(), source.GetBitCount())) return 0;
    const std::uint32_t size = GetSize();
    std::memcpy(block_.get(), source.block_.get(), size);
    return size;
}

bool CDibImage::HasSection() const { return section_ != nullptr; }

bool CDibImage::makeSection() {
    // An existing section is reused as it is, which keeps its palette.
    if (section_) return true;
    if (!block_) return false;
    auto s = std::make_unique<DibSection>();
    if (!s->init(header_, stride_, palette(), colors_)) return false;
    // Stored only after init succeeded, so a failed attempt leaves no section and the next Draw
    // tries again.
    section_ = std::move(s);
    return true;
}

ColorRef CDibImage::ShownColorAt(int x, int y) const {
    if (!block_ || x < 0 || x >= header_.width || y < 0 || y >= header_.height) return 0;
    const std::uint8_t* row = GetBits() + std::size_t(header_.height - y - 1) * stride_;
    // Prefers the section's palette because that is the one Draw shows, even if the block's
    // palette has changed since.
    const std::uint8_t* pal = section_ ? section_->palette() : palette();
    return DibSection::colorAt(header_.bitCount, row, x, pal, colors_);
}

bool CDibImage::Draw(ui::Canvas& canvas, int x, int y) {
    if (!block_) return false;
    if (!makeSection()) return false;
    // Copies the pixels at each draw, so changes from Fill or SetPixelIndex appear without a new
    // section.
    section_->update(GetBits(), imageSize());
    return section_->draw(canvas, x, y);
}

}  // namespace controls
