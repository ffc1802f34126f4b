// What the layer asks of the window manager for a dialog, on both
// backends: the context menu (the About item of the tools), the
// interactive move from a press on the body, and the stays-on-top flag.
#include <string>

#include "ui/gtest.h"

namespace {

namespace t = ui::test;

constexpr const char* kWmTemplates = R"(
dialog 610 120 60
  font "宋体" 9
  style popup caption sysmenu
  caption "Window manager"
  button 1 10 40 40 14 "OK"
  static 1001 10 10 60 10 "Label"
  edit 1002 10 24 60 12
end
)";

class WmDlg : public ui::Dialog {
public:
    WmDlg() : ui::Dialog(610, ui::ResourceSet{"wmtest"}) {}
    std::vector<int> commands;
    int presses = 0;

protected:
    void OnContextCommand(int command) override { commands.push_back(command); }
    void OnMouse(const char* what, const ui::MouseEvent&) override {
        if (std::string(what) == "down") {
            ++presses;
            BeginMoveDrag();
        }
    }
};

class WindowManager : public t::UiTest, public ::testing::WithParamInterface<ui::Backend> {
protected:
    ui::Backend UiBackend() const override { return GetParam(); }
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("wmtest", kWmTemplates), "");
    }
};

TEST_P(WindowManager, ContextMenuFromTheBodyAndFromItsControls) {
    WmDlg d;
    ui::Menu menu;
    ui::MenuItem about;
    about.command = 16;
    about.text = "关于 Test(&A)...";
    menu.items.push_back(about);
    d.SetContextMenu(menu);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    // On the body, on a static and on an edit: the dialog's menu each time.
    t::ExpectMenu(16);
    EXPECT_TRUE(t::ContextMenu(d, ui::Point{100, 5}));
    t::ExpectMenu(16);
    EXPECT_TRUE(t::ContextMenu(d.Item(1001), ui::Point{2, 2}));
    t::ExpectMenu(0);   // dismissed: no command
    EXPECT_TRUE(t::ContextMenu(d.Item(1002), ui::Point{2, 2}));
    EXPECT_EQ(d.commands, (std::vector<int>{16, 16}));
    ASSERT_EQ(t::MenusShown().size(), 3u);
    EXPECT_EQ(t::MenusShown()[0].items.at(0).text, "关于 Test(&A)...");
    // Without a menu nothing is shown.
    d.SetContextMenu(ui::Menu{});
    EXPECT_FALSE(t::ContextMenu(d, ui::Point{100, 5}));
    d.DestroyWindow();
}

TEST_P(WindowManager, PressOnTheBodyAsksForTheMove) {
    WmDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    EXPECT_EQ(t::MoveRequests(d), 0);
    t::MouseDown(d, ui::Point{100, 5});
    t::MouseUp(d, ui::Point{100, 5});
    EXPECT_EQ(d.presses, 1);
    EXPECT_EQ(t::MoveRequests(d), 1);
    // A press on a button is the button's.
    t::MouseDown(d.Item(1), ui::Point{2, 2});
    t::MouseUp(d.Item(1), ui::Point{2, 2});
    EXPECT_EQ(t::MoveRequests(d), 1);
    d.DestroyWindow();
}

TEST_P(WindowManager, StaysOnTopBeforeAndAfterTheWindow) {
    WmDlg before;
    before.SetStaysOnTop(true);
    ASSERT_TRUE(before.Create());
    before.Show(true);
    EXPECT_TRUE(before.StaysOnTop());
    WmDlg after;
    ASSERT_TRUE(after.Create());
    after.Show(true);
    EXPECT_FALSE(after.StaysOnTop());
    after.SetStaysOnTop(true);
    EXPECT_TRUE(after.StaysOnTop());
    // Still shown after the flag changed.
    EXPECT_TRUE(after.GetWindow().IsVisible());
    after.SetStaysOnTop(false);
    EXPECT_FALSE(after.StaysOnTop());
    before.DestroyWindow();
    after.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowManager, ::testing::Values(ui::Backend::Headless, ui::Backend::Qt),
                         [](const auto& info) { return info.param == ui::Backend::Qt ? "Qt" : "Headless"; });

}  // namespace
