// A page whose template is taller than the page area stays inside it: cut
// above the main window's bottom bar, and scrolled by the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace tvx::plugin {
namespace {

constexpr int kTop = 19501, kBottom = 19502;

// Pages as high as the shipped ones (318 and 319 units), one far taller
// than the area.
const char* kPageAreaTemplates = R"(
dialog 613 420 319
  font "宋体" 9
  style child
  button 19501 10 10 50 14 "上"
  button 19502 10 291 50 14 "下"
end
dialog 611 420 318
  font "宋体" 9
  style child
  button 19501 10 10 50 14 "上"
  button 19502 10 290 50 14 "下"
end
dialog 612 420 400
  font "宋体" 9
  style child
  button 19501 10 10 50 14 "上"
  button 19502 10 380 50 14 "下"
end
)";

class PlainPage : public MenuPage {
public:
    explicit PlainPage(const PageEntry& entry) : MenuPage(entry) {}
};

// The top of the main window's bar: its controls the harness's host has
// ("COM:" and the file button).
int BarTop(const ui::Dialog& host) {
    return std::min(host.Item(1026).GetScreenRect().top, host.Item(1005).GetScreenRect().top);
}

class PageAreaTest : public testing::PageHarness, public ::testing::WithParamInterface<int> {
protected:
    PageAreaTest() : PageHarness(testing::PageSetup{{1, 1, GetParam(), "PlainPage", &MakePage<PlainPage>}, {"page_area"}, ""}) {}
    void SetUp() override {
        ASSERT_EQ(ui::RegisterTemplates("page_area", kPageAreaTemplates), "");
        PageHarness::SetUp();
        ThePlugin().SetLogSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    std::vector<std::string> log_;
};

TEST_P(PageAreaTest, ThePageEndsAboveTheBarAndWhatIsCutScrollsIntoView) {
    MenuPage& page = Show();
    const int bar = BarTop(HostWindow());
    const ui::Rect seen = page.GetScreenRect();
    EXPECT_EQ(seen.top - HostWindow().GetScreenRect().top, kPagePosition.y);
    EXPECT_LE(seen.bottom, bar) << "the page covers the bottom bar";
    const ui::Window lowest = page.Item(kBottom);
    if (GetParam() != 612) {
        EXPECT_EQ(page.Overflow(), 0) << "a page that fits is not cut";
        EXPECT_TRUE(log_.empty());
        EXPECT_FALSE(ui::test::Wheel(page, -120)) << "nothing to scroll";
        return;
    }
    ASSERT_GT(page.Overflow(), 0);
    const ui::Rect topAtStart = page.Item(kTop).GetRect();
    EXPECT_EQ(seen.bottom, bar) << "cut at the area's bottom, no lower";
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("612"), std::string::npos) << log_[0];
    EXPECT_GT(lowest.GetScreenRect().bottom, seen.bottom) << "the lowest button starts out of view";
    // Towards the user until the end: the lowest button comes into view,
    // then nothing moves further.
    int steps = 0;
    while (page.Scrolled() < page.Overflow() && steps++ < 100) ASSERT_TRUE(ui::test::Wheel(page, -120));
    EXPECT_EQ(page.Scrolled(), page.Overflow());
    EXPECT_LE(lowest.GetScreenRect().bottom, seen.bottom);
    const ui::Rect atEnd = lowest.GetScreenRect();
    ui::test::Wheel(page, -120);
    EXPECT_EQ(lowest.GetScreenRect(), atEnd);
    // Away from him back to the top: the top button where it started.
    while (page.Scrolled() > 0 && steps++ < 200) ASSERT_TRUE(ui::test::Wheel(page, 120));
    EXPECT_EQ(page.Item(kTop).GetRect(), topAtStart);
    // Shown again: still inside the area, logged once.
    Show();
    EXPECT_LE(page.GetScreenRect().bottom, bar);
    EXPECT_EQ(log_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Templates, PageAreaTest, ::testing::Values(611, 613, 612));

}  // namespace
}  // namespace tvx::plugin
