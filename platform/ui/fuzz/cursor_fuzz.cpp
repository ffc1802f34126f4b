// Feeds arbitrary bytes to the two cursor file readers: the shape name and
// the hot spot, which must always lie inside the picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the picture size; the rest is the file.
    const int width = data[0];
    const int height = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    (void)ui::ParseCursorShape(text);
    const ui::Point hot = ui::ParseHotSpot(text, width, height);
    if (hot.x < 0 || hot.y < 0 || hot.x > std::max(width, 1) - 1 || hot.y > std::max(height, 1) - 1) std::abort();
    return 0;
}
