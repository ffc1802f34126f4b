// Quellan.so's pages 1.1 and 1.3 drawn by the Qt backend offscreen, no
// caption cut, kept under artifacts/.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"

namespace level::testing {
namespace {

class QuellanQtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};

class QuellanScreenTest : public LevelFixture<QuellanQtUiTest> {
protected:
    QuellanScreenTest() : LevelFixture<QuellanQtUiTest>({"Quellan", "quellan"}) {}
    void SetUp() override {
        LevelFixture<QuellanQtUiTest>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<QuellanQtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_F(QuellanScreenTest, TheDeviceInformationPagesAreDrawn) {
    struct Case {
        int button, sub, dialog;
        const char* file;
    };
    const Case cases[] = {{1, 1, 19001, "quellan_page_1_1.png"}, {1, 3, 19004, "quellan_page_1_3.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        host.State().tag = "LT101";
        host.State().finalAssembly = 4660;
        LoadAndStart();
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
        if (c.dialog == 19004) EXPECT_EQ(ui::ListView(page.Child(19107)).GetRowCount(), 25);
        EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, c.file), 1000u);
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace level::testing
