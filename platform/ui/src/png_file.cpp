#include "png_file.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace ui {
namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// A chunk: its length, its type and data, and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, static_cast<std::uint32_t>(crc32_z(0L, out.data() + start, out.size() - start)));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb, std::size_t stride) {
    // A chunk's data is at most 2^31 - 1 bytes; zlib takes at most 2^32 - 1
    // bytes in one call.
    constexpr std::size_t kMaxChunk = 0x7FFFFFFF;
    if (width <= 0 || height <= 0) return {};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t rows = static_cast<std::size_t>(height);
    if (stride < rowBytes || (rowBytes + 1) > std::numeric_limits<uInt>::max() / rows) return {};
    if (rgb.size() < rowBytes || (rows > 1 && stride > (rgb.size() - rowBytes) / (rows - 1))) return {};

    // Each row as its filter type (0, none) and its pixels.
    std::vector<std::uint8_t> raw((rowBytes + 1) * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* to = raw.data() + (rowBytes + 1) * y;
        to[0] = 0;
        std::copy_n(rgb.data() + stride * y, rowBytes, to + 1);
    }
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<std::uint8_t> idat(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = idat.data();
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(idat.size(), std::numeric_limits<uInt>::max()));
    // The bound holds the whole stream: one call finishes it.
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const std::size_t compressed = z.total_out;
    deflateEnd(&z);
    if (!done || compressed > kMaxChunk) return {};
    idat.resize(compressed);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a sample, truecolour, deflate, the standard filters, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", idat);
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace ui
