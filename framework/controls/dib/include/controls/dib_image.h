// A small device-independent bitmap in memory.
//
// One block holds a 40-byte bitmap-information header, the palette (four
// bytes per entry: blue, green, red, 0) and the pixels (bottom-up rows, each
// padded to a multiple of four bytes). The shaded buttons build their faces
// with it. The first Draw after Create makes a drawing section that keeps the
// palette of that moment; later draws copy only the pixels into it.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/canvas.h"


namespace controls {

class DibSection;

// 0x00BBGGRR, as the dialog layer's colours.
using ColorRef = ui::Color;

// The header fields as they are stored at the start of the block.
struct DibHeader {
    std::uint32_t size = 0;          // 40 once created
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;        // 1
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;   // 0: plain RGB
    std::uint32_t sizeImage = 0;     // stride x height
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

class CDibImage {
public:
    static constexpr std::uint32_t kHeaderSize = 40;
    // Create refuses a block larger than this (and negative sizes).
    static constexpr std::uint64_t kMaxBlockSize = 256u * 1024u * 1024u;

    CDibImage();
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // Drops the drawing section and the block; the image is empty again.
    void Free();

    // Makes an image of width x height at `bits` per pixel (taken as 16 bits):
    // 2, 16 or 256 palette entries for 1, 4 or 8 bits, none otherwise; each
    // row (width x bits + 31) / 32 x 4 bytes. Palette and pixels are left
    // undefined. Returns the block, or null (and an empty image) when the
    // sizes are negative or the block cannot be allocated.
    std::uint8_t* Create(int width, int height, int bits);

    std::uint32_t GetSize() const;         // 40 + palette size + image size; 0 when empty
    std::uint32_t GetPaletteSize() const;  // 4 x colours
    std::uint8_t* GetBits();               // first pixel byte, null when empty
    const std::uint8_t* GetBits() const;
    const std::uint8_t* GetBlock() const { return block_.get(); }
    int GetWidth() const { return header_.width; }
    int GetHeight() const { return header_.height; }
    std::uint32_t GetStride() const { return stride_; }
    int GetBitCount() const { return header_.bitCount; }
    int GetColors() const { return colors_; }
    const DibHeader& GetHeader() const { return header_; }
    bool IsEmpty() const { return !block_; }

    // Sets entry (low byte of index) when the image has a palette and the
    // entry exists; otherwise does nothing.
    void SetPaletteIndex(int index, int red, int green, int blue);
    // The palette entry `index` as 0x00BBGGRR, 0 when there is none.
    ColorRef GetPaletteColor(int index) const;
    // Moves every palette entry toward `colour` by `percent` (at most 100).
    void BlendPalette(ColorRef colour, unsigned percent);
    // Every byte of the pixel area becomes `value`.
    void Fill(std::uint8_t value);
    // Sets the pixel at (x, y), y counted from the top of the picture, to the
    // palette index; does nothing outside the picture or without a palette.
    void SetPixelIndex(int x, int y, int index);
    // The palette index at (x, y) from the top, -1 outside or without a palette.
    int GetPixelIndex(int x, int y) const;

    // Makes this image a copy of `source` (header, palette and pixels).
    // Returns the copied size; 0 (and an empty image) when `source` is empty
    // or the block cannot be made.
    std::uint32_t Copy(const CDibImage& source);

    // Draws the picture with its top-left corner at (x, y). Returns false
    // when nothing could be drawn (empty image, depth that cannot be shown).
    bool Draw(ui::Canvas& canvas, int x, int y);

    // The colour the next Draw shows at (x, y) from the top: through the
    // section's palette when there is a section, else the block's palette.
    // 0 outside the picture. For tests and for callers that read back.
    ColorRef ShownColorAt(int x, int y) const;

    // Whether a drawing section exists (made at the first Draw after Create).
    bool HasSection() const;

private:
    std::uint8_t* palette();
    const std::uint8_t* palette() const;
    std::uint32_t imageSize() const { return header_.sizeImage; }
    bool makeSection();

    std::unique_ptr<std::uint8_t[]> block_;
    DibHeader header_{};
    std::uint32_t stride_ = 0;
    std::uint16_t colors_ = 0;
    std::unique_ptr<DibSection> section_;
};

}  // namespace controls
