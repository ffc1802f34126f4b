// Pictures written as PNG files: screenshots and rendered report pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ui {

// A picture of `width` x `height` pixels, each row `stride` bytes apart in
// `rgb` and starting with its pixels as red, green, blue bytes, as a PNG
// file: 8-bit RGB, unfiltered rows, compressed at zlib's fastest level (a
// window's picture is mostly flat areas: barely larger than at the default
// level, in a third of the time). Empty when the sizes do not fit `rgb` or
// the PNG format's limits.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb, std::size_t stride);

}  // namespace ui
