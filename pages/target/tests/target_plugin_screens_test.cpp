// The target room's pages of Ulmarin.so and Yorvant.so drawn by the Qt
// backend offscreen, both languages, no caption cut, one suite over both:
// each row the plug-in's model word, the instrument it is given, the pages
// it shows (entry, template, picture) with the texts they must show, and
// its product message on page 8.1, whole with room for its 32 characters
// and no control over another; the key test 6.3 with SPAN held down. The
// pictures stay under artifacts/.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "target/target_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace target_plugin_screens_test {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelPlugin;

struct Drawn {
    int button, sub, dialog;
    std::string picture;   // without the language's ending
};

struct ShownText {
    int dialog, control;
    std::string text;
};

struct Screens {
    LevelPlugin plugin;
    void (*instrument)(tvx::sim::InstrumentState&);   // what the row's instrument holds
    std::vector<Drawn> pages;
    std::vector<ShownText> texts;
    std::string productMessage;   // page 8.1's message, control 19007
};

void PrintTo(const Screens& s, std::ostream* os) { *os << s.plugin.word; }

void AsStored(tvx::sim::InstrumentState&) {}

// A capacitance configuration read back, with the "special" range unit.
void YorvantInstrument(tvx::sim::InstrumentState& s) {
    tvx::sim::target::SetCapacitanceConfig(s, {{123.456f, -7.5f}, {100.0f, 10.0f}, 1});
    tvx::sim::target::SetCapacitanceState(s, 2);
    s.rangeUnit = 253;
}

const std::vector<Screens> kScreens = {
    {{"Ulmarin", "ulmarin"},
     &AsStored,
     {{2, 2, 19008, "ulmarin_page_2_2"},
      {4, 2, 19018, "ulmarin_page_4_2"},
      {4, 3, 19019, "ulmarin_page_4_3"},
      {7, 1, 19045, "ulmarin_page_7_1"},
      {6, 1, 19041, "ulmarin_page_6_1"},
      {8, 1, 19049, "ulmarin_page_8_1"},
      {5, 1, 19039, "ulmarin_page_5_1"},
      {5, 2, 19040, "ulmarin_page_5_2"}},
     {},
     "ULMARIN TARGET FLOWMETER"},
    {{"Yorvant", "yorvant"},
     &YorvantInstrument,
     {{9, 1, 19053, "yorvant_page_9_1"},
      {2, 1, 19006, "yorvant_page_2_1"},
      {7, 2, 19046, "yorvant_page_7_2"},
      {8, 1, 19049, "yorvant_page_8_1"}},
     {{19053, 19007, "正向电容过大"}, {19053, 19008, "123.456001"}},
     "YORVANT TARGET FLOWMETER"},
};

using TargetQtTest = ui::test::UiQtTest;

class TargetPluginScreensTest : public level::testing::LevelFixture<TargetQtTest>,
                                public ::testing::WithParamInterface<Screens> {
protected:
    TargetPluginScreensTest() : level::testing::LevelFixture<TargetQtTest>(GetParam().plugin) {}
    void SetUp() override {
        level::testing::LevelFixture<TargetQtTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        level::testing::LevelFixture<TargetQtTest>::TearDown();
        folder.reset();
    }
    static void Screenshot(const ui::Window& page, const std::string& picture, int language) {
        const std::string file = picture + (language == 0 ? ".png" : "_en.png");
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_P(TargetPluginScreensTest, ItsOwnPagesAreDrawnWithoutACutCaption) {
    const Screens& row = GetParam();
    row.instrument(host.State());
    for (const Drawn& d : row.pages) {
        for (int language : {0, 1}) {
            SCOPED_TRACE(d.picture + " " + std::to_string(language));
            LoadAndStart(language);
            library->setBtnDown(d.button, d.sub);
            const ui::Window page = Page(d.dialog);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            if (d.dialog == 19049) {
                // The product number whole: the message, and room for all 32 of
                // its characters (6 pixels each in the page's font, the frame).
                EXPECT_EQ(page.Child(19007).GetText(), row.productMessage);
                EXPECT_GE(page.Child(19007).GetRect().Width(), 32 * 6 + 8);
                EXPECT_EQ(tvx::plugin::testing::OverlappingControls(page), std::vector<std::string>{});
            }
            for (const ShownText& t : row.texts)
                if (t.dialog == d.dialog) EXPECT_EQ(page.Child(t.control).GetText(), t.text) << t.control;
            Screenshot(page, d.picture, language);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

TEST_P(TargetPluginScreensTest, TheKeyTestIsDrawnWithSpanHeldDown) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(6, 3);
        const ui::Window keys = Page(19043);
        ASSERT_TRUE(keys);
        host.ClearRecords();
        ASSERT_TRUE(ui::test::Click(keys.Child(19000)));
        ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 3; }, 10s));
        ui::ServePosted();
        EXPECT_TRUE(keys.IsShownOnScreen());
        EXPECT_EQ(keys.Child(19021).GetText(), "按下");
        EXPECT_TRUE(keys.Child(19030).IsVisible());
        EXPECT_EQ(ui::test::CutCaptions(keys), std::vector<std::string>{});
        Screenshot(keys, GetParam().plugin.model + "_page_6_3", language);
        ASSERT_TRUE(ui::test::Click(keys.Child(19001)));
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(TargetRoom, TargetPluginScreensTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screens>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace target_plugin_screens_test
