// Lumvar.so's pages 2.3, 4.3, 4.4, 6.3 and 9.1 (the ADC range page) drawn by
// the Qt backend offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "lumvar_fixture.h"
#include "pressure/pressure_commands.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace lumvar::testing {
namespace {

using QtUiTest = ui::test::UiQtTest;

// Runs the common Lumvar fixture on top of the Qt test base, so that the pages are really painted
// and their pixels can be read.
class LumvarScreenTest : public LumvarFixture<QtUiTest> {
protected:
    // The shown page `dialogId` drawn into the artifacts folder as `file`.
    static void ExpectDrawn(int dialogId, const std::string& file) {
        const ui::Window page = Page(dialogId);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
        std::filesystem::create_directories(dir);
        const std::string png = (dir / file).string();
        // Removes the picture of an earlier run; otherwise a screenshot that wrote nothing could
        // pass on the old file.
        std::filesystem::remove(png);
        ASSERT_TRUE(ui::test::Screenshot(page, png));
        // Only a rough test that something was drawn, since the picture is not compared with a
        // stored one.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
};

TEST_F(LumvarScreenTest, PageTwoThreeIsDrawn) {
    SetDisplayBytes({1, 2, 3, 4});
    host.State().damping = 0.5f;
    LoadAndStart();
    library->setBtnDown(2, 3);
    ExpectDrawn(19008, "lumvar_page_2_3.png");
    // Samples the page's background near its top left corner.
    EXPECT_EQ(ui::test::GrabPixel(Page(19008), {5, 5}), ui::Rgb(220, 220, 220));
}

TEST_F(LumvarScreenTest, TheAdcRangePageIsDrawnWithoutACutCaptionInEitherLanguage) {
    struct Case {
        int language;
        const char* file;
        const char* caption;   // of 19020
        const char* maker;     // the chosen maker's item
    };
    const Case cases[] = {{0, "lumvar_page_9_1_adc_range.png", "ADC设置：", "赛拓"},
                          {1, "lumvar_page_9_1_adc_range_en.png", "ADC:", "Saituo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The odd revision makes entry 9.1 the ADC range page. It is set before the start, because
        // that is when page 1.1 reads it.
        host.State().identity.softwareRevision = 0x1F;
        tvx::sim::pressure::SetModuleData(host.State(), 3, 0x24);
        host.State().sensorUpperLimit = 40.0f;
        host.State().sensorLowerLimit = -40.0f;
        LoadAndStart(c.language);
        library->setBtnDown(9, 1);
        ExpectDrawn(19079, c.file);
        const ui::Window page = Page(19079);
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        EXPECT_EQ(page.Child(19020).GetText(), c.caption);
        const ui::ComboBox makers(page.Child(19019));
        EXPECT_EQ(makers.GetCount(), 4);
        // The chosen maker is checked by its text, which depends on the language: the same choice
        // reads differently in the two cases.
        EXPECT_EQ(makers.GetItemText(makers.GetCurSel()), c.maker);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarScreenTest, TheTrimPagesAreDrawn) {
    struct Case {
        int sub, dialog;
        const char* file;
    };
    const Case cases[] = {{3, 19018, "lumvar_page_4_3.png"}, {4, 19019, "lumvar_page_4_4.png"}};
    // One load serves both cases, as the two pages are entries of the same button and need no
    // different instrument state.
    LoadAndStart();
    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        library->setBtnDown(4, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page) << c.dialog;
        EXPECT_TRUE(page.IsShownOnScreen()) << c.dialog;
        const std::string png = (dir / c.file).string();
        std::filesystem::remove(png);
        ASSERT_TRUE(ui::test::Screenshot(page, png));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
}

TEST_F(LumvarScreenTest, PageSixThreeWithSpanPressed) {
    using namespace std::chrono_literals;
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0x12, 0, 0, 0, 0}});
    LoadAndStart();
    library->setBtnDown(6, 3);
    const ui::Window page = Page(19043);
    ASSERT_TRUE(page);
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(19000)));
    // WaitServing keeps the interface running while it waits, so the page can go on receiving
    // answers and updating its texts. It gives up after ten seconds. The awaited text means
    // "pressed".
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(19021).GetText() == "按下"; }, 10s));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    // Both other keys must read "not pressed", so one key byte may not light more than its own
    // line.
    EXPECT_EQ(page.Child(19020).GetText(), "未按下");
    EXPECT_EQ(page.Child(19022).GetText(), "未按下");
    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "lumvar_page_6_3_span.png").string();
    std::filesystem::remove(png);
    ASSERT_TRUE(ui::test::Screenshot(page, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    // The SPAN lamp shows another picture than the released MODE lamp (one
    // picture of the page, its pixels compared).
    const ui::Rect span = page.Child(19030).GetRect(), mode = page.Child(19031).GetRect();
    const ui::Bitmap shot = ui::test::GrabWindow(page);
    ASSERT_FALSE(shot.IsNull());
    int differing = 0;
    // Compares every fourth pixel in both directions, so about one in sixteen. The bounds come
    // from the SPAN lamp alone and are applied to the MODE lamp too, which relies on both having
    // the same size.
    for (int y = 0; y < span.bottom - span.top; y += 4)
        for (int x = 0; x < span.right - span.left; x += 4)
            differing += shot.PixelColor(span.left + x, span.top + y) != shot.PixelColor(mode.left + x, mode.top + y);
    EXPECT_GT(differing, 0);
}

TEST_F(LumvarScreenTest, PageNineFourWithCeramicChosen) {
    host.State().identity.softwareRevision = 0x1E;
    LoadAndStart();
    library->setBtnDown(1, 1);
    library->setBtnDown(9, 4);
    const ui::Window page = Page(19056);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::test::Click(page.Child(19102)));
    // The caption of button 19001 follows the choice; for ceramic it reads "ceramic capacitor
    // automatic configuration".
    EXPECT_EQ(page.Child(19001).GetText(), "陶瓷电容自动配置");
    ExpectDrawn(19056, "lumvar_page_9_4_ceramic.png");
    EXPECT_EQ(ui::test::GrabPixel(page, {5, 5}), ui::Rgb(220, 220, 220));
}

TEST_F(LumvarScreenTest, PageNineTwoIsDrawnWithoutACutCaptionInEitherLanguage) {
    for (const auto& [language, file] : {std::pair{0, "lumvar_page_9_2.png"}, std::pair{1, "lumvar_page_9_2_en.png"}}) {
        SCOPED_TRACE(language);
        // Set before the page is shown, since the page reads the instrument when it opens.
        tvx::sim::pressure::SetFirmwareByte(host.State(), 0x24);
        LoadAndStart(language);
        library->setBtnDown(9, 2);
        ExpectDrawn(19054, file);
        EXPECT_EQ(ui::test::CutCaptions(Page(19054)), std::vector<std::string>{});
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace lumvar::testing
