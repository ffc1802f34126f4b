// Ulmarin.so's own pages drawn by the Qt backend offscreen, both languages,
// no caption cut: the monitor 3.1 after some polls and the sensor
// configuration 9.1 in both drives. Its pages of the target room and the
// key test are rows of the room's screen suite
// (pages/target/tests/target_plugin_screens_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace ulmarin::testing {
namespace {

using UlmarinQtTest = ui::test::UiQtTest;

// Runs the plug-in's pages on the Qt backend. The tests load and unload the plug-in themselves,
// once for each language or drive, so the fixture holds only the program folder.
class UlmarinScreenTest : public level::testing::LevelFixture<UlmarinQtTest> {
protected:
    UlmarinScreenTest() : level::testing::LevelFixture<UlmarinQtTest>({"Ulmarin", "ulmarin"}) {}
    // The private folder is created after the base setup and before a test loads the plug-in.
    void SetUp() override {
        level::testing::LevelFixture<UlmarinQtTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // The reverse order of SetUp: the base is torn down while the folder still exists.
    void TearDown() override {
        level::testing::LevelFixture<UlmarinQtTest>::TearDown();
        folder.reset();
    }
    static void Screenshot(const ui::Window& page, const std::string& file) {
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(UlmarinScreenTest, TheMonitorIsDrawnAfterSomePolls) {
    using namespace std::chrono_literals;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        // Clears what the start has sent, so that Count sees only commands issued from here on.
        host.ClearRecords();
        library->setBtnDown(3, 1);
        const ui::Window page = Page(19011);
        ASSERT_TRUE(page);
        // Waits until ten polls with command 33 have gone out, serving the user interface
        // meanwhile so the page can fill. If they do not come within 60 seconds the test ends
        // here.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 60s));
        EXPECT_TRUE(page.IsShownOnScreen());
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print the captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(page.Child(19108).GetText(), "kg/h");
        Screenshot(page, language == 0 ? "ulmarin_page_3_1.png" : "ulmarin_page_3_1_en.png");
        // Unloads before the next turn, because the language is given when the plug-in is loaded
        // and started.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(UlmarinScreenTest, TheSensorConfigurationIsDrawnInBothDrives) {
    struct Case {
        int language;
        bool voltage;
        const char* file;
    };
    // The voltage drive is drawn only in language 0, the current drive in both languages.
    const Case cases[] = {{0, false, "ulmarin_page_9_1_current.png"},
                          {0, true, "ulmarin_page_9_1_voltage.png"},
                          {1, false, "ulmarin_page_9_1_current_en.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        tvx::sim::pressure::SensorConfig config;
        // The two drives share every byte of the pattern but the sixth, which is 1 for constant
        // voltage and 0 for constant current.
        config.pattern = {level::testing::Guard()[0], 0x5B, 0x40, 0x0C, 0x00,
                          static_cast<std::uint8_t>(c.voltage ? 0x01 : 0x00), 0};
        // The page shows the span between the limits: 1250 - (-1250) = 2500 mV under current and
        // 4700 - 0 = 4700 mV under voltage.
        config.upper = c.voltage ? 4700.0f : 1250.0f;
        config.lower = c.voltage ? 0.0f : -1250.0f;
        tvx::sim::pressure::SetSensorConfig(host.State(), config);
        // Record 14: 1.0 mA, or off under the constant voltage.
        tvx::sim::pressure::CalBlock excitation;
        excitation.blockNumber = 14;
        excitation.pairs[0] = {static_cast<std::uint8_t>(c.voltage ? 254 : 48), 0.0f};
        tvx::sim::pressure::StoreCalBlock(host.State(), excitation);
        // Loaded only after the configuration and record 14 are stored, so the page opens on this
        // case's values and not on those of the case before.
        LoadAndStart(c.language);
        library->setBtnDown(9, 1);
        const ui::Window page = Page(19053);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_FALSE(page.Child(19097).IsVisible()) << "no sensor part";
        EXPECT_EQ(page.Child(19044).GetText(), c.voltage ? "4700mV" : "2500mV");
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace ulmarin::testing
