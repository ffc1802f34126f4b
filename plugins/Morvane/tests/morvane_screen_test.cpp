// Morvane.so's pages that carry templates of the family's own (1.2, 2.1,
// 2.2, 3.1, 4.1, 4.2, 4.3, 4.4, 6.2, 9.2), a few of the standard ones (1.4,
// 5.1, 6.1, 8.3) and its value-acquisition popup, drawn by the Qt backend
// offscreen in both languages: no two controls overlap, no caption is cut,
// nothing reaches the skin's rule; and the pages
// still work with these templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "morvane_fixture.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace morvane::testing {
namespace morvane_screen_test {
namespace {

using namespace std::chrono_literals;

using QtUiTest = ui::test::UiQtTest;

std::string Artifact(const std::string& file) {
    const std::filesystem::path dir = TVX_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    const std::string png = (dir / file).string();
    std::filesystem::remove(png);
    return png;
}

// Drawn into the artifacts folder, with nothing overlapping and no caption
// cut; a page (which stands on the skin) also keeps clear of its rule.
void ExpectSoundlyDrawn(const ui::Window& w, const std::string& file, bool onSkin = true) {
    ASSERT_TRUE(w);
    EXPECT_TRUE(w.IsShownOnScreen());
    const std::string png = Artifact(file);
    ASSERT_TRUE(ui::test::Screenshot(w, png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(tvx::plugin::testing::OverlappingControls(w), std::vector<std::string>{});
    EXPECT_EQ(ui::test::CutCaptions(w), std::vector<std::string>{});
    if (onSkin) {
        EXPECT_EQ(tvx::plugin::testing::OnTheRule(w), std::vector<std::string>{});
    }
}

using MorvaneScreenTest = MorvaneFixture<QtUiTest>;

TEST_F(MorvaneScreenTest, ThePagesWithTheFamilysTemplatesAreDrawnWithoutOverlapOrCutCaption) {
    struct Case {
        int button, sub, dialog;
    };
    const Case cases[] = {{1, 2, 19002}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {3, 1, 19011},
                          {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039},
                          {6, 1, 19041}, {6, 2, 19042}, {8, 3, 19052}, {9, 2, 19054}};
    for (int language : {0, 1}) {
        LoadAndStart(language);
        for (const Case& c : cases) {
            const std::string name = "morvane_page_" + std::to_string(c.button) + "_" + std::to_string(c.sub) +
                                     (language == 0 ? "" : "_en");
            SCOPED_TRACE(name);
            library->setBtnDown(c.button, c.sub);
            ExpectSoundlyDrawn(Page(c.dialog), name + ".png");
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(MorvaneScreenTest, TheCapturePopupIsDrawnWithoutOverlapOrCutCaption) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        library->setBtnDown(7, 1);
        const ui::Window page = Page(19045);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Select(page.Child(19018), 0));
        page.Child(19016).SetText("10");
        bool drawn = false;
        ui::test::OnModal(19063, [&](ui::Dialog& box) {
            EXPECT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            // The popup is a dialog of its own, without the pages' skin.
            ExpectSoundlyDrawn(box, language == 0 ? "morvane_capture_popup.png" : "morvane_capture_popup_en.png",
                               false);
            drawn = true;
            ui::test::Click(box, ui::kIdCancel);
        });
        ASSERT_TRUE(ui::test::Click(page.Child(19003)));
        EXPECT_TRUE(drawn);
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- The pages at work with these templates ----

using MorvaneTemplatePagesTest = MorvaneFixture<>;

TEST_F(MorvaneTemplatePagesTest, PageOneTwoWritesTheChosenPollingAddress) {
    LoadAndStart();
    library->setBtnDown(1, 2);
    const ui::Window page = Page(19002);
    ASSERT_TRUE(page);
    EXPECT_EQ(Selection(19002, 19018), 0);
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Select(page.Child(19018), 3));
    ASSERT_TRUE(ui::test::Click(page.Child(19001)));
    EXPECT_EQ(Count(6), 1u);
    EXPECT_EQ(host.State().pollingAddress, 3);
}

TEST_F(MorvaneTemplatePagesTest, PageFourOneSendsATestCurrentAndLeavesTheTest) {
    LoadAndStart();
    library->setBtnDown(4, 1);
    const ui::Window page = Page(19016);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::test::Click(page.Child(19003)));    // enter the test
    ASSERT_TRUE(ui::test::Click(page.Child(19112)));    // 20.0 mA
    ASSERT_TRUE(ui::test::Click(page.Child(19039)));    // send
    EXPECT_TRUE(host.State().currentFixed);
    EXPECT_FLOAT_EQ(host.State().fixedCurrent, 20.0f);
    ASSERT_TRUE(ui::test::Click(page.Child(19040)));    // leave
    EXPECT_FALSE(host.State().currentFixed);
}

TEST_F(MorvaneTemplatePagesTest, PagesFourThreeAndSixTwoShowWhatTheyRead) {
    LoadAndStart();
    library->setBtnDown(6, 2);
    ASSERT_TRUE(Page(19042));
    for (int field : {19007, 19008, 19009, 19010, 19011}) EXPECT_FALSE(Page(19042).Child(field).GetText().empty()) << field;

    library->setBtnDown(4, 3);
    const ui::Window zero = Page(19018);
    ASSERT_TRUE(zero);
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(zero.Child(19001)));
    EXPECT_EQ(Count(202), 2u);
    EXPECT_FALSE(zero.Child(19007).GetText().empty());
    EXPECT_FALSE(zero.Child(19008).GetText().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

}  // namespace
}  // namespace morvane_screen_test
}  // namespace morvane::testing
