/*
 * Holds the fixture switch's logic that needs no window: the mapping from button ids to channels
 * and places, the timed write to the parallel port, and the colour and tiling arithmetic. Apart
 * from the channel switch, which works on a port it does not own, these are plain functions
 * without shared state.
 */
#include "fixture_switch.h"

#include <algorithm>

namespace tvx::fixture {

int ChannelOfId(int id) {
    // Id 1048 gives channel 1 and 1079 gives 32; 1080 would give 33 and so returns 0.
    const int channel = id - kFirstChannelId + 1;
    return channel >= 1 && channel <= kChannels ? channel : 0;
}

UnitRect ButtonPlace(int channel) {
    constexpr int kLeft = 7, kStep = 23, kWidth = 22, kHeight = 20;
    constexpr int kFirstRow = 7, kSecondRow = 28;
    const bool first = channel <= kChannelsPerRow;
    // Columns count from 0 in both rows: channel 16 stands at x = 7 + 23 * 15 = 352, channel 17
    // back at x = 7 in the second row. The channel is not range-checked here.
    const int column = first ? channel - 1 : channel - kChannelsPerRow - 1;
    return UnitRect{kLeft + kStep * column, first ? kFirstRow : kSecondRow, kWidth, kHeight};
}

int ChannelSwitch::Select(std::uint8_t value) {
    // The two cursor hooks may be empty, but `pause` is called unchecked and must be set. A
    // refused write still runs the second pause and endWait, so the cursor is restored either way.
    if (hooks_.beginWait) hooks_.beginWait();
    hooks_.pause(kSwitchPause);
    const int error = port_.Out(parport::AddressOf(port_.Base(), parport::Register::Data), value);
    hooks_.pause(kSwitchPause);
    if (hooks_.endWait) hooks_.endWait();
    return error;
}

std::string SwitchFailureText(int channel, const parport::Text& port, int error) {
    return "无法切换到 CH" + std::to_string(channel) + "：写入并口 " + port.chinese + " 失败（" +
           parport::ErrorReason(error).chinese + "）。请检查工装与并口的连接。";
}

int GrayLevel(int r, int g, int b) {
    const double grey = 0.299 * r + 0.587 * g + 0.114 * b;
    // For example (10, 20, 30) sums to 18.15 and gives 18.
    return static_cast<int>(grey);
}

std::uint32_t GrayPixel(std::uint32_t argb) {
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    if (r == 0 && g == 0 && b == 0) return argb;
    const auto grey = static_cast<std::uint32_t>(GrayLevel(r, g, b));
    return (argb & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
}

std::uint32_t ShiftedColour(std::uint32_t colour, int offset) {
    const int r = static_cast<int>(colour & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>((colour >> 16) & 0xFF);
    int amount = offset;
    // The part nearest the limit sets the amount for all three, which keeps their differences:
    // (250, 100, 20) with +10 moves by 5 to (255, 105, 25), and with -30 by -20 to (230, 80, 0).
    if (amount > 0) amount = std::min(amount, 255 - std::max({r, g, b}));
    if (amount < 0) amount = std::max(amount, -std::min({r, g, b}));
    return static_cast<std::uint32_t>(r + amount) | (static_cast<std::uint32_t>(g + amount) << 8) |
           (static_cast<std::uint32_t>(b + amount) << 16);
}

std::vector<Cell> TileCells(int w, int h, int width, int height) {
    std::vector<Cell> cells;
    // A zero step would keep the loops below from ever ending.
    if (w <= 0 || h <= 0) return cells;
    // A 64 x 48 bitmap over 100 x 50 gives (0,0), (64,0), (0,48) and (64,48).
    for (int y = 0; y < height; y += h) {
        for (int x = 0; x < width; x += w) cells.push_back(Cell{x, y});
    }
    return cells;
}

}  // namespace tvx::fixture
