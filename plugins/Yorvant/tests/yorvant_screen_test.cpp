// Yorvant.so's own pages drawn by the Qt backend offscreen, both languages,
// no caption cut: the capacitance auto-configuration 9.1 after a read, the
// range page 2.1 with "special", the sensor compensation 7.2 with its
// acquire buttons, the production page 8.1 with K1, and the key test 6.3
// (MODE, SPAN, ZERO) with SPAN held down.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace yorvant::testing {
namespace {

using YorvantQtTest = ui::test::UiQtTest;

// The level fixture set on the Qt test base in place of its default, so that pages are really
// drawn and captions can be measured.
class YorvantScreenTest : public level::testing::LevelFixture<YorvantQtTest> {
protected:
    YorvantScreenTest() : level::testing::LevelFixture<YorvantQtTest>({"Yorvant", "yorvant"}) {}
    void SetUp() override {
        level::testing::LevelFixture<YorvantQtTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    // Reverse order of the set-up: the base is torn down while the private folder still exists,
    // and the folder goes last. It is held by pointer to allow this order.
    void TearDown() override {
        level::testing::LevelFixture<YorvantQtTest>::TearDown();
        folder.reset();
    }
    static void Screenshot(const ui::Window& page, const std::string& file) {
        // A result of 1000 or less marks the test as failed but does not end it, so the remaining
        // pages are still drawn.
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(YorvantScreenTest, ItsOwnPagesAreDrawnWithoutACutCaption) {
    // The instrument is prepared once and keeps these values through all eight loads of the
    // plug-in below.
    tvx::sim::target::SetCapacitanceConfig(host.State(), {{123.456f, -7.5f}, {100.0f, 10.0f}, 1});
    tvx::sim::target::SetCapacitanceState(host.State(), 2);
    host.State().rangeUnit = 253;
    struct Case {
        int language;
        int button, sub, dialog;
        const char* file;
    };
    // Each page comes once per language. The language is passed at the start, so every case loads
    // the plug-in anew and unloads it at the end.
    const Case cases[] = {
        {0, 9, 1, 19053, "yorvant_page_9_1.png"}, {1, 9, 1, 19053, "yorvant_page_9_1_en.png"},
        {0, 2, 1, 19006, "yorvant_page_2_1.png"}, {1, 2, 1, 19006, "yorvant_page_2_1_en.png"},
        {0, 7, 2, 19046, "yorvant_page_7_2.png"}, {1, 7, 2, 19046, "yorvant_page_7_2_en.png"},
        {0, 8, 1, 19049, "yorvant_page_8_1.png"}, {1, 8, 1, 19049, "yorvant_page_8_1_en.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19049) {
            // The product number whole: the message, and room for all 32 of
            // its characters (6 pixels each in the page's font, the frame).
            EXPECT_EQ(page.Child(19007).GetText(), "YORVANT TARGET FLOWMETER");
            // 32 * 6 + 8 gives 200 pixels. The text shown has only 24 characters and would fit in
            // 152, so seeing it whole would not prove room for all 32.
            EXPECT_GE(page.Child(19007).GetRect().Width(), 32 * 6 + 8);
            EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
        }
        if (c.dialog == 19053) {
            // The state text is expected in Chinese in both language runs.
            EXPECT_EQ(page.Child(19007).GetText(), "正向电容过大");
            // Six decimals expose the float's rounding: the nearest float to 123.456 is about
            // 123.45600128.
            EXPECT_EQ(page.Child(19008).GetText(), "123.456001");
        }
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(YorvantScreenTest, TheKeyTestIsDrawnWithSpanHeldDown) {
    using namespace std::chrono_literals;
    // 0x12 is binary 00010010, so bit 0x04 is clear. A key counts as pressed when its bit is
    // clear, which makes this SPAN held down.
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(6, 3);
        const ui::Window keys = Page(19043);
        ASSERT_TRUE(keys);
        // Cleared before the start button is clicked, so the count of command 244 below starts
        // from zero in the second language too.
        host.ClearRecords();
        ASSERT_TRUE(ui::test::Click(keys.Child(19000)));
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 3; }, 10s));
        // Answers may still be waiting as posted events after the last poll. They are served here
        // so that the labels are up to date before they are read.
        ui::ServePosted();
        EXPECT_TRUE(keys.IsShownOnScreen());
        EXPECT_EQ(keys.Child(19021).GetText(), "按下");
        EXPECT_TRUE(keys.Child(19030).IsVisible());
        EXPECT_EQ(ui::test::CutCaptions(keys), std::vector<std::string>{});
        Screenshot(keys, language == 0 ? "yorvant_page_6_3.png" : "yorvant_page_6_3_en.png");
        ASSERT_TRUE(ui::test::Click(keys.Child(19001)));
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace yorvant::testing
