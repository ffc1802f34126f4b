// Page 7.1 of the Savrent layer, the user calibration, on each plug-in of
// the layer loaded with dlopen against its simulated instrument: the download reads the sensor record
// first, refuses a sensor that is not connected (also one known only from
// an earlier read) and closes the table with block 255, then 251.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"

namespace savrent::testing {
namespace savrent_user_trim_test {
namespace {

namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// Tests the download of the point table on page 7.1. The fixture prepares the unit and state block
// of the simulated instrument, ShowFivePoints opens the page and fills it, and Download queues the
// confirmation, presses the button and returns the commands sent. The tests compare that list and
// the info text for three outcomes: a complete write, a stop because the sensor type is 240, and a
// failed first read. The suite runs once for each name in kLayerPlugins.
constexpr int kPage = 19045;
constexpr std::array<int, 5> kCollected{19011, 19012, 19013, 19014, 19015};
constexpr std::array<int, 5> kStandard{19016, 19017, 19050, 19051, 19052};
constexpr int kCount = 19018, kInfo = 19055, kDownload = 19001;
constexpr const char* kFailedText = "用户校准失败 ! ! !";
constexpr const char* kEarlierState = "已经过3点用户校准";

class SavrentUserTrimTest : public LayerFixture<> {
protected:
    SavrentUserTrimTest() {
        host.State().pvUnit = 12;
        // The first parameter starts with all eight bits set, so the expected writes show which
        // ones the download changes: 0xC3 has lost 0x3C, and 0xC7 has 0x04 back.
        StoreBlock(host.State(), 0, 0xFF, 0x01);
    }
    // Page 7.1 with five points, collected falling 50 .. 10, standard 0 .. 100 kPa.
    void ShowFivePoints() {
        ASSERT_TRUE(Show(7, 1, kPage));
        FillFivePoints();
    }
    // Kept apart from ShowFivePoints because the no-sensor test opens page 7.1 another way and
    // needs the same fields.
    static void FillFivePoints() {
        ui::ComboBox(Page(kPage).Child(kCount)).SetCurSel(3);
        for (std::size_t i = 0; i < 5; ++i) {
            Page(kPage).Child(kCollected[i]).SetText(std::to_string(50 - 10 * static_cast<int>(i)));
            Page(kPage).Child(kStandard[i]).SetText(std::to_string(25 * static_cast<int>(i)));
        }
        // The seeded text tells the three outcomes apart: success replaces it, a missing sensor
        // leaves it, and a failed read empties it.
        Page(kPage).Child(kInfo).SetText(kEarlierState);
    }
    // The download confirmed (and a box after it answered); what it sent.
    std::vector<CommandBytes> Download(bool boxAfter = false) {
        host.ClearRecords();
        // Answers are queued before the press, because the boxes come up while the press is being
        // handled.
        AnswerBox(kBoxLeft);
        if (boxAfter) AnswerBox();
        EXPECT_TRUE(Press(kPage, kDownload));
        return Sent();
    }
};

TEST_P(SavrentUserTrimTest, FiveFallingPointsGoAfterTheSensorRecordAndCloseWith255Then251) {
    sp::SetSensorRecord(host.State(), {16, 1, 1});
    ShowFivePoints();
    std::vector<CommandBytes> expected{{202, Block202(48)},
                                       {202, Block202(0)},
                                       {201, Block201(0, 0xC3, 0x01)},
                                       {201, Block201(3, 5, 0)}};
    for (std::uint8_t i = 0; i < 5; ++i)
        expected.push_back({201, Block201(5, i, 0,
                                          std::array<float, 3>{50.0f - 10.0f * static_cast<float>(i),
                                                               25.0f * static_cast<float>(i), 0.0f})});
    expected.push_back({202, Block202(0)});
    expected.push_back({201, Block201(0, 0xC7, 0x03)});
    expected.push_back({201, Block201(255, 0, 0)});
    expected.push_back({201, Block201(251, 0, 0)});
    EXPECT_EQ(Download(), expected);
    // One step for each transaction: 4 before the rows, 5 rows and 4 after them make 13.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{13}));
    EXPECT_EQ(Shown(kPage, kInfo), "已经过5点用户校准");
    ASSERT_EQ(boxes.size(), 1u) << "the confirmation alone";
    EXPECT_EQ(boxes[0].buttons, 2);
}

TEST_P(SavrentUserTrimTest, NoSensorConnectedStopsTheDownloadBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        bool recordReadFails;
    };
    const Case cases[] = {
        {"read now", false},
        {"held from the earlier read", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        sp::SetSensorRecord(host.State(), {240, 0, 0});
        // Page 9.1 reads the record: type 240 is held.
        ASSERT_TRUE(Show(9, 1, 19053));
        // When the read is to fail, the instrument holds type 16, so the 240 kept from page 9.1 is
        // the one thing left that can raise the message.
        sp::SetSensorRecord(host.State(), {c.recordReadFails ? std::uint8_t{16} : std::uint8_t{240}, 1, 1});
        library->setBtnDown(7, 1);
        FillFivePoints();
        // Set after page 9.1 has read the record; refused earlier, that read would leave no type
        // 240 to fall back on.
        if (c.recordReadFails) host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
        ui::test::ExpectMessageBox(ui::kIdOk, "错误: 未连接传感器!");
        EXPECT_EQ(Download(), (std::vector<CommandBytes>{{202, Block202(48)}}));
        const auto shown = ui::test::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "错误");
        EXPECT_EQ(shown[0].flags, unsigned{ui::kMbOk | ui::kMbIconError});
        EXPECT_EQ(boxes.size(), 1u) << "the confirmation alone";
        EXPECT_EQ(Shown(kPage, kInfo), kEarlierState);
        ui::test::ClearScripts();
        // Unloading lets the next case start without what the plug-in held in this one.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(SavrentUserTrimTest, AFailedSensorRecordReadWithAnotherTypeIsAFailedDownload) {
    sp::SetSensorRecord(host.State(), {16, 1, 1});
    ShowFivePoints();
    // No 240 was read before, so the refused read ends as a plain failure with its own box and an
    // emptied info text.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    EXPECT_EQ(Download(true), (std::vector<CommandBytes>{{202, Block202(48)}}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, kFailedText);
    EXPECT_EQ(boxes[1].buttons, 1);
    EXPECT_EQ(Shown(kPage, kInfo), "");
}

INSTANTIATE_TEST_SUITE_P(Plugin, SavrentUserTrimTest, ::testing::ValuesIn(kLayerPlugins), LayerPluginName);

}  // namespace
}  // namespace savrent_user_trim_test
}  // namespace savrent::testing
