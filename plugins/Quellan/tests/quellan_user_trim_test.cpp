// Entry 7.1 of Quellan.so loaded with dlopen against the simulated "quellan"
// instrument: a download of three points in metres, with the first state
// write keeping only the bits of its mask, and the quick entry of eleven
// points over the range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/test.h"

namespace quellan::testing::usertrim {
namespace {

using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Both tests set the simulated instrument's state first, open page 7.1 and work its controls by
// id. The download test then compares the recorded commands byte for byte, so the order of the
// transactions is checked along with their content. The spread test looks only at what the page
// shows. The two id tables tie the rows together: the same index in both gives one calibration
// point.
constexpr int kQuellanUserPage = 19045;
// The count list starts at two points, so its index is the number of points less two: index 1
// gives three points, index 9 eleven.
constexpr int kQuellanPointCount = 19018, kQuellanUserDownload = 19001, kQuellanSpread = 19002;
// The ids jump from 19015 to 19058, so a row is reached through this table and not by adding to
// the first id.
constexpr int kQuellanCollected[11] = {19011, 19012, 19013, 19014, 19015, 19058,
                                       19059, 19060, 19061, 19062, 19063};
constexpr int kQuellanStandard[11] = {19016, 19017, 19050, 19051, 19052, 19069,
                                      19070, 19071, 19072, 19073, 19084};

class QuellanUserTrimTest : public LevelFixture<> {
protected:
    QuellanUserTrimTest() : LevelFixture<>(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}) {}
    static ui::Window C(int id) { return Page(kQuellanUserPage).Child(id); }
};

TEST_F(QuellanUserTrimTest, ThreePointsInMetresGoOutInMillimetres) {
    host.State().pvUnit = 45;
    host.State().rangeUnit = 45;
    // All bits of the first byte are set so that the mask shows: 0xFF & 0xC5 leaves 0xC5 in the
    // first write of block 0.
    StoreBlock(host.State(), 0, 0xFF, 0x02);
    tvx::sim::level::DisplacerRecord displacer;
    displacer.measureType = 0;
    displacer.densityA = 0.75f;
    displacer.densityB = 1.25f;
    tvx::sim::level::SetDisplacer(host.State(), displacer);
    ASSERT_TRUE(Show(7, 1, kQuellanUserPage));
    ASSERT_TRUE(ui::test::Select(C(kQuellanPointCount), 1));
    const char* collected[3] = {"3.2", "7.9", "12.4"};
    const char* standards[3] = {"0.5", "1.0", "1.5"};
    for (int i = 0; i < 3; ++i) {
        C(kQuellanCollected[i]).SetText(collected[i]);
        C(kQuellanStandard[i]).SetText(standards[i]);
    }
    // Drops what was recorded up to here, since the comparison below takes the whole list.
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(ui::test::Click(C(kQuellanUserDownload)));
    EXPECT_EQ(boxes.size(), 1u) << "the question only";
    // Twelve steps are announced for the thirteen transactions listed below.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3 + 9}));
    // Only the standards are converted: 0.5 m goes out as 500 mm, while the collected 3.2 stays
    // 3.2. The densities 0.75 and 1.25 set above return in block 23. The second byte of block 0
    // keeps 0x02 until the closing write sets it to 0.
    const std::vector<CommandBytes> expected = {
        {144, {}},
        {201, Block201Units(2, 0, 0, {{{1, 0.0f}, {2, 0.0f}, {3, 0.0f}}})},
        {201, Block201Units(23, 0, 0, {{{1, 0.75f}, {2, 1.25f}, {3, 0.0f}}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0xFF & 0xC5, 0x02)},
        {201, Block201Units(3, 3, 0)},
        {201, Block201Units(5, 0, 0, {{{1, 3.2f}, {2, 500.0f}, {3, 0.0f}}})},
        {201, Block201Units(5, 1, 0, {{{1, 7.9f}, {2, 1000.0f}, {3, 0.0f}}})},
        {201, Block201Units(5, 2, 0, {{{1, 12.4f}, {2, 1500.0f}, {3, 0.0f}}})},
        {202, Block202(0)},
        {201, Block201Units(0, 0xFF & 0xC5, 0x00)},
        {201, Block201Units(251)},
        {201, Block201Units(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Shown(kQuellanUserPage, 19055), "是");
    EXPECT_EQ(Shown(kQuellanUserPage, 19057), "3点");
}

TEST_F(QuellanUserTrimTest, ElevenPointsSpreadOverTheRange) {
    // Eleven points leave ten steps over 0 to 100, so point i is expected at 10 * i.
    host.State().upperRange = 100.0f;
    host.State().lowerRange = 0.0f;
    ASSERT_TRUE(Show(7, 1, kQuellanUserPage));
    ASSERT_TRUE(ui::test::Select(C(kQuellanPointCount), 9));
    ASSERT_TRUE(ui::test::Click(C(kQuellanSpread)));
    for (int i = 0; i < 11; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%.3f", 10.0 * i);
        EXPECT_EQ(Shown(kQuellanUserPage, kQuellanStandard[i]), text) << i;
    }
}

}  // namespace
}  // namespace quellan::testing::usertrim
