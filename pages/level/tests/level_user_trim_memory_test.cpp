// Page 7.1 of every level plug-in kept shown while the PV unit changes under
// it: a value read back in one unit never goes back for a number typed in
// another. Each case reads a table back, changes the instrument's unit and
// shows the same page again (its own command 15 brings the new unit), then
// downloads; block 5 must carry what the page shows converted at the unit
// in force, and an untouched read-back value its held float.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"

namespace level::testing {
namespace {

using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::StoreBlock;

constexpr int kPage = 19045, kCount = 19018, kRead = 19000, kDownload = 19001;
constexpr int kCollected[3] = {19011, 19012, 19013};
constexpr int kCalibration[3] = {19016, 19017, 19050};
constexpr std::uint8_t kMetre = 45, kCentimetre = 48, kMillimetre = 49;

class LevelUserTrimMemoryTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelUserTrimMemoryTest() : LevelFixture<>(GetParam()) {}

    void SetUnit(std::uint8_t unit) {
        host.State().pvUnit = unit;
        host.State().rangeUnit = unit;
    }
    // Entry 7.1 again on the plug-in that runs: the page it already made.
    void ShowAgain() {
        library->setBtnDown(7, 1);
        host.ClearRecords();
    }
    // The calibration values of the block-5 writes, in order.
    std::vector<CommandBytes> PointWrites() const {
        std::vector<CommandBytes> points;
        for (const CommandBytes& c : Sent())
            if (c.first == 201 && c.second.size() > 2 && c.second[2] == 5) points.push_back(c);
        return points;
    }
};

TEST_P(LevelUserTrimMemoryTest, AValueReadInOneUnitIsNeverSentForOneTypedInAnother) {
    struct Case {
        const char* what;
        std::uint8_t unit;            // after the read-back in cm
        bool readAgain;               // a read-back in the new unit before typing
        std::vector<std::string> typed;   // empty: left as read
        std::vector<float> sent;      // mm
    };
    const float odd = 300.12345f;
    const Case cases[] = {
        {"cm, then mm", kMillimetre, false, {"10", "20", "30"}, {10.0f, 20.0f, 30.0f}},
        {"cm, then m", kMetre, false, {"10", "15", "30.000"}, {10000.0f, 15000.0f, 30000.0f}},
        {"cm, then m with the old texts", kMetre, false, {"10.000", "20.000", "30.012"}, {10000.0f, 20000.0f, 30012.0f}},
        {"cm, then m, read again, one typed", kMetre, true, {"", "0.15", ""}, {100.0f, 150.0f, odd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUnit(kCentimetre);
        StoreBlock(host.State(), 0, 0x04, 0);
        StoreBlock(host.State(), 3, 3, 0);
        const float held[3] = {100.0f, 200.0f, odd};
        for (std::uint8_t i = 0; i < 3; ++i) StoreBlock(host.State(), 5, i, 0, static_cast<float>(i + 1), held[i]);
        const ui::Window page = Show(7, 1, kPage);
        ASSERT_TRUE(page);
        ASSERT_TRUE(Press(kPage, kRead));
        ASSERT_EQ(Shown(kPage, kCalibration[2]), "30.012");

        SetUnit(c.unit);
        ShowAgain();
        ASSERT_TRUE(Page(kPage) == page) << "the same page, not a new one";
        if (c.readAgain) {
            ASSERT_TRUE(Press(kPage, kRead));
        } else {
            ASSERT_TRUE(ui::test::Select(Page(kPage).Child(kCount), 1));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            if (!c.readAgain) Page(kPage).Child(kCollected[i]).SetText(std::to_string(i + 1));
            if (!c.typed[i].empty()) Page(kPage).Child(kCalibration[i]).SetText(c.typed[i]);
        }
        host.ClearRecords();
        AnswerBox(kBoxLeft);
        ASSERT_TRUE(Press(kPage, kDownload));
        const std::vector<CommandBytes> points = PointWrites();
        ASSERT_EQ(points.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(points[i], (CommandBytes{201, Block201Units(5, static_cast<std::uint8_t>(i), 0,
                                                                  {{{1, static_cast<float>(i + 1)}, {2, c.sent[i]},
                                                                    {3, 0.0f}}})}))
                << "row " << i + 1;
        EXPECT_EQ(Shown(kPage, 19055), "是");
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Plugin, LevelUserTrimMemoryTest,
                         ::testing::Values(LevelPlugin{"Nalbet", "nalbet"}, LevelPlugin{"Quellan", "quellan"},
                                           LevelPlugin{"Rostiv", "rostiv"}, LevelPlugin{"Vostrel", "vostrel"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
