// Nalbet.so's calibration pages of menus 4 and 7 drawn by the Qt backend
// offscreen, both languages, no caption cut: the limit calibration with
// values in centimetres, the fixed-point trim with its capture popup over
// it, the cancel page with every calibration in force, the user
// calibration of eleven rows and the temperature compensation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;

using QtCalibrationUiTest = ui::test::UiQtTest;

// Runs the level fixture on the Qt backend with an instrument whose calibration blocks are already
// filled, so each test only loads the library, opens a page and takes its picture.
class NalbetCalibrationScreenTest : public LevelFixture<QtCalibrationUiTest> {
protected:
    NalbetCalibrationScreenTest() : LevelFixture<QtCalibrationUiTest>({"Nalbet", "nalbet"}) {}
    void SetUp() override {
        LevelFixture<QtCalibrationUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // With unit 48 the pages show centimetres, a tenth of the stored numbers: 500 from block 7
        // becomes 50.000 and 400 from block 9 becomes 40.000.
        host.State().pvUnit = 48;
        host.State().rangeUnit = 48;
        tvx::plugin::testing::StoreBlock(host.State(), 0, 0x3A, 0);
        tvx::plugin::testing::StoreBlock(host.State(), 7, 0, 0, 500.0f, 505.0f);
        tvx::plugin::testing::StoreBlock(host.State(), 6, 0, 0, 10.0f, 12.0f);
        tvx::plugin::testing::StoreBlock(host.State(), 9, 0, 0, 400.0f, 410.0f);
    }
    void TearDown() override {
        LevelFixture<QtCalibrationUiTest>::TearDown();
        // The folder is released last, so it still exists while the base class tears down.
        folder.reset();
    }
    // `window` drawn into `file` of the build's artifacts, no caption cut.
    static void Screenshot(const ui::Window& window, const std::string& file) {
        // Comparing with an empty list, not just testing for emptiness, makes a failure print the
        // captions that were cut.
        EXPECT_EQ(ui::test::CutCaptions(window), std::vector<std::string>{});
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(window, TVX_ARTIFACTS_DIR, file), 1000u);
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(NalbetCalibrationScreenTest, TheCalibrationPagesOfMenusFourAndSevenAreDrawn) {
    struct Case {
        int language;
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {
        {0, 4, 2, 19017, "nalbet_page_4_2.png"}, {1, 4, 2, 19017, "nalbet_page_4_2_en.png"},
        {0, 4, 3, 19018, "nalbet_page_4_3.png"}, {1, 4, 3, 19018, "nalbet_page_4_3_en.png"},
        {0, 4, 4, 19019, "nalbet_page_4_4.png"}, {1, 4, 4, 19019, "nalbet_page_4_4_en.png"},
        {0, 7, 1, 19045, "nalbet_page_7_1.png"}, {1, 7, 1, 19045, "nalbet_page_7_1_en.png"},
        {0, 7, 2, 19050, "nalbet_page_7_2.png"}, {1, 7, 2, 19050, "nalbet_page_7_2_en.png"},
    };
    // The language is chosen at load, so every case loads and unloads the library; SCOPED_TRACE
    // names the picture in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        // The first value of block 7, 500, divided by 10.
        if (c.dialog == 19017) { EXPECT_EQ(page.Child(19010).GetText(), "50.000"); }
        // The first value of block 9, 400, divided by 10.
        if (c.dialog == 19018) { EXPECT_EQ(page.Child(19007).GetText(), "40.000"); }
        Screenshot(page, c.file);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(NalbetCalibrationScreenTest, TheTrimCapturePopupIsDrawnOverItsPage) {
    LoadAndStart(0);
    library->setBtnDown(4, 3);
    // The trim value is entered before the button that opens the capture popup is pressed.
    Page(19018).Child(19008).SetText("41");
    // An ASSERT inside the handler leaves only the handler, so this flag tells the test whether
    // the picture was really taken.
    bool drawn = false;
    // The handler must be in place before the press, because the popup is modal and is dealt with
    // while Press is still running.
    ui::test::OnModal(19076, [&](ui::Dialog& popup) {
        // Events keep being served during the wait, up to 30 s, until the popup has a value to
        // show; an earlier picture would have an empty field.
        ASSERT_TRUE(ui::WaitServing([&] { return !popup.GetItemText(19007).empty(); }, 30s));
        Screenshot(popup.GetWindow(), "nalbet_trim_capture.png");
        drawn = true;
        // Cancelling closes the popup, which lets Press return.
        ui::test::Click(popup, ui::kIdCancel);
    });
    ASSERT_TRUE(Press(19018, 19003));
    EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace level::testing
