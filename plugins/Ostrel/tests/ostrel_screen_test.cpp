// Ostrel.so's pages 4.3 and 2.3 drawn by the Qt backend offscreen, in both
// languages, without a caption cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ostrel_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace ostrel::testing {
namespace {

// Swaps the UI base under OstrelFixture, so the same fixture drives the pages through Qt instead
// of its default base.
class QtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

class OstrelScreenTest : public OstrelFixture<QtUiTest> {
protected:
    // The shown page `dialogId` drawn into the artifacts folder as `file`.
    static void ExpectDrawn(int dialogId, const std::string& file) {
        // The ASSERTs here return from this helper alone. After a failure the caller's loop goes
        // on and still unloads the plugin before its next case.
        const ui::Window page = Page(dialogId);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
        std::filesystem::create_directories(dir);
        const std::string png = (dir / file).string();
        // An image left by an earlier run would satisfy the size check below, so it goes first.
        std::filesystem::remove(png);
        ASSERT_TRUE(ui::test::Screenshot(page, png));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        // A point near the corner must have the grey page background, which a large but wrongly
        // painted image would miss.
        EXPECT_EQ(ui::test::GrabPixel(page, {5, 5}), ui::Rgb(220, 220, 220));
    }
};

TEST_F(OstrelScreenTest, TheZeroAndBiasAndTheDampingPagesAreDrawn) {
    struct Case {
        int language, button, sub, dialog;
        const char* file;
        int control;   // a value the page shows
        const char* shown;
    };
    const Case cases[] = {
        {0, 4, 3, 19018, "ostrel_page_4_3.png", 19010, "1.500"},
        {1, 4, 3, 19018, "ostrel_page_4_3_en.png", 19010, "1.500"},
        {0, 2, 3, 19008, "ostrel_page_2_3.png", 19007, "0.500"},
        {1, 2, 3, 19008, "ostrel_page_2_3_en.png", 19007, "0.500"},
    };
    // The values are stored once, before the first load. The host outlives the unloads in the
    // loop, so the four cases read the same 1.5 and 0.5, shown with three decimals.
    tvx::plugin::testing::StoreBlock(host.State(), 9, 0, 0, 1.5f);
    host.State().damping = 0.5f;
    host.State().transferFunction = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        ExpectDrawn(c.dialog, c.file);
        EXPECT_EQ(Shown(c.dialog, c.control), c.shown);
        // The next case loads the library afresh in its own language, so this one must be gone
        // first. A failed unload ends the test.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(OstrelScreenTest, TheSpecialFunctionsAndKeyTestPagesAreDrawn) {
    struct Case {
        int language, button, sub, dialogId;
        const char* file;
    };
    const Case cases[] = {
        {0, 9, 2, 19054, "ostrel_page_9_2.png"}, {1, 9, 2, 19054, "ostrel_page_9_2_en.png"},
        {0, 6, 3, 19043, "ostrel_page_6_3.png"}, {1, 6, 3, 19043, "ostrel_page_6_3_en.png"},
    };
    // No stored values matter here. The cases check that the two pages draw and that their
    // captions fit in either language.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        ExpectDrawn(c.dialogId, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace ostrel::testing
