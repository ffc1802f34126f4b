// The drawing side of a CDibImage: the palette taken at the first draw and
// a copy of the pixels that every draw refreshes.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/dib_image.h"

namespace controls {

class DibSection {
public:
    // Takes the header and the palette of this moment. False for a depth
    // that cannot be shown.
    bool init(const DibHeader& header, std::uint32_t stride, const std::uint8_t* palette,
              unsigned colours);
    // Copies the image's pixel bytes into the section.
    void update(const std::uint8_t* bits, std::uint32_t size);
    bool draw(ui::Canvas& canvas, int x, int y);

    const std::uint8_t* palette() const { return palette_.data(); }

    // The colour of pixel x of a bottom-up row at the given depth.
    static ColorRef colorAt(int bits, const std::uint8_t* row, int x, const std::uint8_t* palette,
                            unsigned colours);

private:
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    std::uint32_t stride_ = 0;
    unsigned colours_ = 0;
    std::vector<std::uint8_t> palette_;
    std::vector<std::uint8_t> pixels_;     // the image's bytes as last copied
    std::vector<std::uint8_t> converted_;  // 24-bit rows for depths the canvas cannot take
    std::uint32_t convertedStride_ = 0;
};

}  // namespace controls
