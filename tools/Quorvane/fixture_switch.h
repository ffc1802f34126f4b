// What the fixture switch does without its window: which button is which
// channel and where it stands, the switch of a channel on the port, and
// the picture arithmetic of its buttons and its tiled background.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tvx/parport/port_io.h"
#include "tvx/parport/presence.h"

namespace tvx::fixture {

inline constexpr int kChannels = 32;
inline constexpr int kChannelsPerRow = 16;
inline constexpr int kFirstChannelId = 1048;   // CH1; CH32 is 1079
// The pause before and after the channel write.
inline constexpr std::chrono::milliseconds kSwitchPause{100};

// The channel (1 to 32) of a button id; 0 for any other id.
int ChannelOfId(int id);
constexpr int IdOfChannel(int channel) { return kFirstChannelId + channel - 1; }

// Where channel k's button stands on the dialog, in dialog units.
struct UnitRect {
    int x, y, cx, cy;
};
UnitRect ButtonPlace(int channel);

// Selects a channel on the port: the wait cursor, a pause, the value to the
// data register, a pause, the cursor back. Nothing is read back; a write the
// port refuses gives its errno (0 when the write reached the port).
class ChannelSwitch {
public:
    struct Hooks {
        parport::Pause pause = parport::SleepFor;
        std::function<void()> beginWait;   // the wait cursor on
        std::function<void()> endWait;     // and off
    };
    ChannelSwitch(parport::PortIo& port, Hooks hooks) : port_(port), hooks_(std::move(hooks)) {}
    int Select(std::uint8_t value);

private:
    parport::PortIo& port_;
    Hooks hooks_;
};

// The box for a channel whose write the port refused: the channel, the port
// and the system's reason.
std::string SwitchFailureText(int channel, const parport::Text& port, int error);

// ---- Button and background arithmetic ------------------------------------

// The grey of a colour: 0.299 R + 0.587 G + 0.114 B in double precision,
// summed in that order and truncated.
int GrayLevel(int r, int g, int b);
// An ARGB pixel made grey with its alpha kept; black stays black.
std::uint32_t GrayPixel(std::uint32_t argb);
// A colour (0x00BBGGRR) with the same amount added to its three parts, the
// amount reduced in size just enough that none leaves 0 to 255.
std::uint32_t ShiftedColour(std::uint32_t colour, int offset);

// Results of the button operations.
enum : int {
    kOpOk = 0,
    kOpBadIcon = 1,        // an icon's information cannot be read
    kOpBadSlot = 3,        // a colour slot above 5
    kOpBadAlign = 4,       // an image alignment above 2
    kOpBadOffset = 5,      // a colour offset outside -255 to 255
};
// Image alignment: left of the caption, above it (centred), right of it.
enum ImageAlign : int { kImageLeft = 0, kImageAbove = 1, kImageRight = 2 };

// The cells a w x h bitmap covers tiled from the top-left corner over an
// area of width x height: rows at y = 0, h, 2h ... while y < height, cells
// at x = 0, w, 2w ... while x < width. None for an empty bitmap.
struct Cell {
    int x, y;
    bool operator==(const Cell&) const = default;
};
std::vector<Cell> TileCells(int w, int h, int width, int height);

}  // namespace tvx::fixture
