// Fenrow.so's monitor page drawn by the Qt backend offscreen after ten polls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ostrel_fixture.h"
#include "ui/app.h"

namespace fenrow::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FenrowQtUiTest : public ui::test::UiTest {
protected:
    ui::Backend UiBackend() const override { return ui::Backend::Qt; }
};
class FenrowScreenTest : public ostrel::testing::OstrelFixture<FenrowQtUiTest> {
protected:
    FenrowScreenTest() : OstrelFixture<FenrowQtUiTest>("Fenrow.so", "fenrow") {}
};

TEST_F(FenrowScreenTest, TheMonitorIsDrawnAfterTenPolls) {
    constexpr int kMonitorPage = 19011;
    host.State().pv = 42.5f;
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 10; }, 120s));
    ASSERT_TRUE(ui::WaitServing([&] { return !Shown(kMonitorPage, 19028).empty(); }, 10s));
    const fs::path dir = TVX_ARTIFACTS_DIR;
    fs::create_directories(dir);
    const std::string png = (dir / "fenrow_page_3_1.png").string();
    fs::remove(png);
    ASSERT_TRUE(ui::test::Screenshot(Page(kMonitorPage), png));
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
}  // namespace fenrow::testing
