// The room's pages drawn by the Qt backend offscreen, one suite over the
// plug-ins that show them, each row the plug-in's model word, its flow
// modes, the texts and counts its pages show and its pictures: page 1.1
// with the plug-in's unit fields, the record list of 1.4, the vortex signal
// monitor 3.2 after ten polls where the row has it, the product and medium
// page 8.1, the user calibration 7.1 after a read-back and the key test with
// the zero key pressed. No caption is cut and no control overlaps another;
// the pictures stay under artifacts/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_plugin_screens_test {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelPlugin;

struct Screens {
    LevelPlugin plugin;
    // Page 1.1 and 1.4 at `infoFlowMode`: the unit fields' texts of 1.1, the
    // rows of 1.4 and the name of 1.4's pictures; then page 3.2 where
    // `signalMonitor`.
    std::uint8_t infoFlowMode;
    std::vector<std::pair<int, std::string>> infoTexts;
    int listRows;
    std::string listPicture;
    bool signalMonitor;
    // Page 8.1 at `productFlowMode` in `productLanguages`: the product and
    // medium text, the controls enabled or not, the name of its pictures.
    std::uint8_t productFlowMode;
    std::string productText;
    std::vector<std::pair<int, bool>> productEnabled;
    std::vector<int> productLanguages;
    std::string productPicture;
    // Page 7.1: the point count of block 3 and the points of block 5 in the
    // instrument's store.
    std::uint8_t trimCount;
    int trimPoints;
};

void PrintTo(const Screens& s, std::ostream* os) { *os << s.plugin.word; }

const std::vector<Screens> kScreens = {
    {{"Galvent", "galvent"}, 3, {{19051, "m3"}}, 39, "galvent_page_1_4_gas", true,
     2, "Gas Qv", {{19008, true}, {19011, false}}, {0, 1}, "galvent_page_8_1_gas",
     3, 5},
    {{"Hostrane", "hostrane"}, 1, {{19050, "m3/h"}, {19052, "16.000"}}, 35, "hostrane_page_1_4_liquid", false,
     0, "Liquid Qv", {}, {0}, "hostrane_page_8_1_liquid",
     5, 16},
};

class VortexPluginScreensTest : public vortex::testing::VortexScreenFixture,
                                public ::testing::WithParamInterface<Screens> {
protected:
    VortexPluginScreensTest() : VortexScreenFixture(GetParam().plugin) {}
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    static std::string Suffix(int language) { return language == 0 ? ".png" : "_en.png"; }
    const std::string& Word() const { return GetParam().plugin.model; }
};

TEST_P(VortexPluginScreensTest, TheInfoPageTheRecordListAndTheSignalMonitorAfterTenPolls) {
    const Screens& row = GetParam();
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        SetFlowMode(row.infoFlowMode);
        LoadAndStart(language);
        const ui::Window info = Page(19001);
        ASSERT_TRUE(info);
        for (const auto& [id, text] : row.infoTexts) EXPECT_EQ(info.Child(id).GetText(), text) << id;
        EXPECT_EQ(ui::test::CutCaptions(info), std::vector<std::string>{});
        Screenshot(info, Word() + "_page_1_1" + Suffix(language));

        library->setBtnDown(1, 4);
        const ui::Window list = Page(19004);
        ASSERT_TRUE(list);
        EXPECT_TRUE(list.IsShownOnScreen());
        EXPECT_EQ(ui::ListView(list.Child(19107)).GetRowCount(), row.listRows);
        EXPECT_EQ(ui::test::CutCaptions(list), std::vector<std::string>{});
        Screenshot(list, row.listPicture + Suffix(language));

        if (row.signalMonitor) {
            host.ClearRecords();
            library->setBtnDown(3, 2);
            const ui::Window monitor = Page(19012);
            ASSERT_TRUE(monitor);
            ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 60s));
            ASSERT_TRUE(ui::WaitServing([&] { return monitor.Child(19034).GetText() == "5"; }, 20s));
            EXPECT_TRUE(monitor.IsShownOnScreen());
            EXPECT_EQ(ui::test::CutCaptions(monitor), std::vector<std::string>{});
            Screenshot(monitor, Word() + "_page_3_2" + Suffix(language));
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(VortexPluginScreensTest, TheProductAndMediumPage) {
    const Screens& row = GetParam();
    for (int language : row.productLanguages) {
        SCOPED_TRACE(language);
        SetFlowMode(row.productFlowMode);
        LoadAndStart(language);
        library->setBtnDown(8, 1);
        const ui::Window page = Page(19049);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(page.Child(19018).GetText(), row.productText);
        for (const auto& [id, enabled] : row.productEnabled) EXPECT_EQ(page.Child(id).IsEnabled(), enabled) << id;
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        Screenshot(page, row.productPicture + Suffix(language));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(VortexPluginScreensTest, TheUserCalibrationPageAfterAReadBack) {
    const Screens& row = GetParam();
    tvx::plugin::testing::StoreBlock(host.State(), 0, 0x04, 0);
    tvx::plugin::testing::StoreBlock(host.State(), 3, row.trimCount, 0);
    for (int i = 0; i < row.trimPoints; ++i)
        tvx::plugin::testing::StoreBlock(host.State(), 5, static_cast<std::uint8_t>(i), 0,
                                         12.5f * static_cast<float>(i + 1), 1.0f + 0.01f * static_cast<float>(i));
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(7, 1);
        const ui::Window page = Page(19045);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        EXPECT_EQ(page.Child(19055).GetText(), "是");
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        Screenshot(page, Word() + "_page_7_1" + Suffix(language));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(VortexPluginScreensTest, TheKeyTestWithTheZeroKeyPressed) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x14, 0, 0}});
    LoadAndStart(0);
    library->setBtnDown(6, 3);
    const ui::Window page = Page(19043);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19020).GetText() == "按下"; }, 20s));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(page.Child(19021).GetText(), "未按下");
    EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
    Screenshot(page, Word() + "_page_6_3_zero_pressed.png");
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexPluginScreensTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screens>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace vortex_plugin_screens_test
