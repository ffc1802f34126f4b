// The fixture switch without its window: channels and their places, the
// channel write on the simulated port, and the picture arithmetic.
#include "fixture_switch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tvx/parport/sim.h"

namespace tvx::fixture {
namespace {

// Ids 1048 to 1079 carry channels 1 to 32, so channel 17 is 1048 + 16 = 1064. An id just outside
// either end gives 0, which is never a valid channel.
TEST(FixtureSwitchEngine, ChannelsAndPlaces) {
    EXPECT_EQ(ChannelOfId(1048), 1);
    EXPECT_EQ(ChannelOfId(1079), 32);
    EXPECT_EQ(ChannelOfId(1047), 0);
    EXPECT_EQ(ChannelOfId(1080), 0);
    EXPECT_EQ(IdOfChannel(17), 1064);
    struct Case {
        int channel, x, y;
    };
    // The corners of two rows of 16 fix the grid: columns step by (352 - 7) / 15 = 23 and rows by
    // 21, one unit more than the button's 22 x 20.
    for (const Case& c : {Case{1, 7, 7}, Case{16, 352, 7}, Case{17, 7, 28}, Case{32, 352, 28}}) {
        const UnitRect r = ButtonPlace(c.channel);
        EXPECT_EQ(r.x, c.x) << c.channel;
        EXPECT_EQ(r.y, c.y) << c.channel;
        EXPECT_EQ(r.cx, 22);
        EXPECT_EQ(r.cy, 20);
    }
}

TEST(FixtureSwitchEngine, SelectWritesBetweenTwoPausesUnderTheWaitCursor) {
    parport::SimPortIo port;
    std::vector<std::string> events;
    ChannelSwitch::Hooks hooks;
    hooks.pause = [&](std::chrono::milliseconds ms) { events.push_back("pause " + std::to_string(ms.count())); };
    hooks.beginWait = [&] { events.push_back("wait"); };
    hooks.endWait = [&] { events.push_back("arrow"); };
    ChannelSwitch sw(port, hooks);
    // Values are the channel less one. The repeated 31 shows that selecting the current channel
    // again still writes.
    for (std::uint8_t value : {0, 15, 16, 31, 31}) {
        events.clear();
        // Comparing with the size before the call proves a single port access, so a read back
        // would fail here too.
        const std::size_t before = port.Log().size();
        sw.Select(value);
        EXPECT_EQ(events, (std::vector<std::string>{"wait", "pause 100", "pause 100", "arrow"}));
        ASSERT_EQ(port.Log().size(), before + 1);
        EXPECT_EQ(port.Log().back().kind, parport::PortAccess::Kind::Out);
        EXPECT_EQ(port.Log().back().port, 0x378);
        EXPECT_EQ(port.Log().back().value, value);
    }
    // A refused write keeps the cursor's order and gives the port's reason;
    // the data register keeps the last value that reached it.
    port.FailWrites(ENXIO);
    events.clear();
    EXPECT_EQ(sw.Select(7), ENXIO);
    EXPECT_EQ(events, (std::vector<std::string>{"wait", "pause 100", "pause 100", "arrow"}));
    EXPECT_EQ(port.In(0x378), 31);
    // The text takes the channel number, not the written value: value 7 is named CH8.
    EXPECT_EQ(SwitchFailureText(8, port.Name(), ENXIO),
              "无法切换到 CH8：写入并口 模拟并口 失败（没有那个设备或地址）。请检查工装与并口的连接。");
    port.FailWrites(0);
    EXPECT_EQ(sw.Select(7), 0);
    EXPECT_EQ(port.In(0x378), 7);
}

TEST(FixtureSwitchEngine, GreyLevels) {
    struct Case {
        int r, g, b, grey;
    };
    // The double sums of 128 and 1 fall just below 128 and 1.
    for (const Case& c : {Case{255, 0, 0, 76}, Case{0, 255, 0, 149}, Case{128, 128, 128, 127}, Case{1, 1, 1, 0},
                          Case{0, 0, 255, 29}, Case{255, 255, 255, 255}}) {
        EXPECT_EQ(GrayLevel(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_EQ(GrayPixel(0x80000000u), 0x80000000u);          // black stays black, alpha kept
    EXPECT_EQ(GrayPixel(0xFFFF0000u), 0xFF4C4C4Cu);          // red: 76
    EXPECT_EQ(GrayPixel(0x40010101u), 0x40000000u);          // (1, 1, 1) to 0, alpha kept
}

TEST(FixtureSwitchEngine, ShiftedColoursStayInRange) {
    // Red sits in the low byte here, whereas GrayPixel's values hold it above green and blue.
    auto rgb = [](int r, int g, int b) { return static_cast<std::uint32_t>(r | (g << 8) | (b << 16)); };
    struct Case {
        std::uint32_t colour;
        int offset;
        std::uint32_t result;
    };
    // One offset applies to all three parts, cut to the room of the part nearest its limit. For
    // (250, 100, 10) and 20, red has 5 left, giving (255, 105, 15); with 255 already present
    // nothing moves.
    for (const Case& c : {Case{rgb(250, 100, 10), 20, rgb(255, 105, 15)}, Case{rgb(250, 100, 10), -20, rgb(240, 90, 0)},
                          Case{rgb(1, 2, 3), 0, rgb(1, 2, 3)}, Case{rgb(0, 128, 255), 10, rgb(0, 128, 255)},
                          Case{rgb(100, 100, 100), -255, rgb(0, 0, 0)}}) {
        EXPECT_EQ(ShiftedColour(c.colour, c.offset), c.result) << std::hex << c.colour << " " << std::dec << c.offset;
    }
}

TEST(FixtureSwitchEngine, TileCells) {
    // Cells run row by row from the origin, and the last ones may overhang: 25 x 15 needs three
    // columns and two rows.
    EXPECT_EQ(TileCells(10, 10, 25, 15),
              (std::vector<Cell>{{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}));
    EXPECT_EQ(TileCells(10, 10, 10, 10), (std::vector<Cell>{{0, 0}}));
    // A tile or area without width yields no cells, as a step of 0 could never cross the area.
    EXPECT_TRUE(TileCells(0, 10, 25, 15).empty());
    EXPECT_TRUE(TileCells(10, 10, 0, 15).empty());
}

}  // namespace
}  // namespace tvx::fixture
