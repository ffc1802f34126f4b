// What windows hear, on both backends: the OK and Cancel buttons, double
// clicks, a held button, enabling, the tab order, system colours, combo
// items of the template, size changes, the sizing area and the frame.
#include <string>
#include <vector>

#include "ui/gtest.h"

namespace {

namespace t = ui::test;

// Creates small dialogs from this template text, sends them input and window calls, and compares
// what they heard with expected lists and counts. The fixture registers the text under the name
// that EventsDlg asks for, so this has to happen before a dialog is created. EventsDlg stores
// commands, sizes and mouse events in public members that the tests read, and clear between steps
// where needed. Each test runs once per backend; where the painted result matters, the Qt branch
// reads real pixels and the headless branch paints through the test helper.
constexpr const char* kTemplates = R"(
dialog 8300 160 80
  font "宋体" 9
  style popup caption sysmenu modalframe
  edit      8301 4 4 60 12
  button    1 4 20 40 14 "OK" default
  button    2 50 20 40 14 "Cancel"
  button    8302 96 20 40 14 "Other"
  ownerdraw 8303 4 40 40 14 "Drawn"
  custom    8304 50 40 40 14 class=area
end
dialog 8310 160 80
  font "宋体" 9
  style child
  edit      8311 4 4 60 12
  static    8312 4 20 40 10 "label"
  button    8313 50 20 40 14 "skipped" notabstop
  button    8314 96 20 40 14 "hidden" hidden
  edit      8315 4 36 60 12 disabled
  checkbox  8316 70 36 40 12 "check"
  static    8317 4 52 40 10 "reached" tabstop
  button    8318 50 52 40 14 "last"
end
dialog 8320 120 40
  style child
  button 8321 4 4 40 14 "alone"
  static 8322 50 4 40 10 "label"
end
dialog 8330 160 60
  font "宋体" 9
  style child
  combo 8331 4 4 60 60 items="毫安 mA|千帕 kPa|百分比 %"
  combo 8332 4 20 60 60 sort items="c|a|b"
  combo 8333 4 36 60 60 dropdown items=""
  combo 8334 70 4 60 60 items="a||b"
end
dialog 8340 200 100
  font "宋体" 9
  style popup thickframe
end
dialog 8350 200 100
  font "宋体" 9
  style popup caption
end
)";

class EventsDlg : public ui::Dialog {
public:
    explicit EventsDlg(int id) : ui::Dialog(id, ui::ResourceSet{"uievents"}) {}
    int oks = 0, cancels = 0, sysColors = 0;
    std::vector<std::pair<int, ui::Notify>> commands;
    struct SizeEvent {
        ui::SizeType type;
        ui::Size size;
    };
    std::vector<SizeEvent> sizes;
    std::vector<std::string> mouse;
    ui::Rect sizingArea;   // empty: none

protected:
    // Stores the command first and then hands it on, so recording does not change what a click
    // leads to.
    void OnCommand(int id, ui::Notify code) override {
        commands.emplace_back(id, code);
        ui::Dialog::OnCommand(id, code);
    }
    // The base call is what ends the dialog; without it a modal test would stay in DoModal after a
    // click on OK.
    void OnOK() override {
        ++oks;
        ui::Dialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        ui::Dialog::OnCancel();
    }
    // Keeps every report in order, including those caused by the test's own Resize calls. A test
    // that counts sizes must clear the list after its preparation.
    void OnSize(ui::SizeType type, int cx, int cy) override { sizes.push_back({type, {cx, cy}}); }
    // With the default empty sizingArea no point is inside, so the whole dialog answers Client and
    // its presses arrive in OnMouse.
    ui::HitArea OnNcHitTest(ui::Point p) override {
        return sizingArea.Contains(p) ? ui::HitArea::BottomRightBorder : ui::HitArea::Client;
    }
    // Keeps just the kind of event, moves included, without its position.
    void OnMouse(const char* what, const ui::MouseEvent&) override { mouse.push_back(what); }
    void OnSysColorChange() override { ++sysColors; }
};

class UiEvents : public ui::test::UiTest, public testing::WithParamInterface<ui::Backend> {
protected:
    ui::Backend UiBackend() const override { return GetParam(); }
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on with templates
    // that were refused.
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("uievents", kTemplates), "");
    }
    int Count(const EventsDlg& d, int id, ui::Notify code) const {
        int n = 0;
        // The comparison yields 0 or 1, which is added to the count.
        for (auto& c : d.commands) n += c.first == id && c.second == code;
        return n;
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, UiEvents, testing::Values(ui::Backend::Headless, ui::Backend::Qt),
                         [](const testing::TestParamInfo<ui::Backend>& i) {
                             // The name becomes the suffix of each test, as in
                             // Backends/UiEvents.DoubleClicks/Qt.
                             return i.param == ui::Backend::Qt ? std::string("Qt") : std::string("Headless");
                         });

// Each case gives an action that runs inside the modal loop, and the result and counters expected
// after it.
TEST_P(UiEvents, TheOkAndCancelButtonsCallOnOkAndOnCancel) {
    struct Case {
        const char* what;
        std::function<void(EventsDlg&)> init;
        std::function<void(ui::Dialog&)> act;
        int result, oks, cancels;
    };
    const Case cases[] = {
        {"click OK", {}, [](ui::Dialog& d) { t::Click(d, ui::kIdOk); }, ui::kIdOk, 1, 0},
        {"click Cancel", {}, [](ui::Dialog& d) { t::Click(d, ui::kIdCancel); }, ui::kIdCancel, 0, 1},
        {"press and release OK", {},
         [](ui::Dialog& d) {
             t::MouseDown(d.Item(ui::kIdOk), {5, 5});
             t::MouseUp(d.Item(ui::kIdOk), {5, 5});
         },
         ui::kIdOk, 1, 0},
        {"Enter: the default button is OK", {}, [](ui::Dialog& d) { t::PressKey(d.Item(8301), ui::Key::Enter); },
         ui::kIdOk, 1, 0},
        {"a handler of the OK button replaces OnOK",
         [](EventsDlg& d) { d.OnClick(ui::kIdOk, [&d] { d.EndDialog(42); }); },
         [](ui::Dialog& d) { t::Click(d, ui::kIdOk); }, 42, 0, 0},
        {"another button is only a command", {},
         [](ui::Dialog& d) {
             // This click leaves the dialog open, so Escape has to follow to end the modal loop.
             // That is why the case expects the Cancel result and one cancel.
             t::Click(d, 8302);
             t::PressKey(d.GetWindow(), ui::Key::Escape);
         },
         ui::kIdCancel, 0, 1},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so the counters start at zero.
        EventsDlg d(8300);
        if (c.init) c.init(d);
        // The action must be set before DoModal, which does not return until the dialog ends.
        t::OnModal(8300, c.act);
        EXPECT_EQ(d.DoModal(), c.result) << c.what;
        EXPECT_EQ(d.oks, c.oks) << c.what;
        EXPECT_EQ(d.cancels, c.cancels) << c.what;
    }
    // A modeless dialog: OnOK and OnCancel hide it (EndDialog).
    EventsDlg d(8300);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    EXPECT_TRUE(t::Click(d, ui::kIdCancel));
    EXPECT_EQ(d.cancels, 1);
    // The window still exists after it was hidden, so the next step can show it again without
    // another Create.
    EXPECT_FALSE(d.IsVisible());
    // A disabled OK button clicks nothing.
    d.Show(true);
    d.Item(ui::kIdOk).Enable(false);
    EXPECT_FALSE(t::Click(d, ui::kIdOk));
    EXPECT_EQ(d.oks, 0);
}

TEST_P(UiEvents, DoubleClicks) {
    EventsDlg d(8300);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    struct Case {
        const char* what;
        int id;
        bool asTwo;
        int clicks, doubleClicks;
        std::vector<std::string> mouse;
    };
    // A push button reports two clicks, while an owner-drawn one reports a click and a double
    // click unless it is told to treat the second as a click. The custom area sends no commands,
    // only mouse events.
    const Case cases[] = {
        {"push button", 8302, false, 2, 0, {"down", "up", "down", "up"}},
        {"owner-drawn button", 8303, false, 1, 1, {"down", "up", "dblclk", "up"}},
        {"owner-drawn, double click as two", 8303, true, 2, 0, {"down", "up", "down", "up"}},
        {"custom area", 8304, false, 0, 0, {"down", "up", "dblclk", "up"}},
    };
    for (const Case& c : cases) {
        d.commands.clear();
        ui::Window w = d.Item(c.id);
        std::vector<std::string> seen;
        // The handler refers to seen, which lives for one round of the loop, so it is removed at
        // the end of the round. Moves are left out, and the expected lists hold only presses and
        // releases.
        w.SetMouseHandler([&](const char* what, const ui::MouseEvent&) {
            if (std::string(what) != "move") seen.emplace_back(what);
        });
        // The custom area is not a button, so the wrapper can be null and the setting is then
        // skipped.
        ui::Button b(w);
        if (!b.IsNull()) b.SetDoubleClickAsTwoClicks(c.asTwo);
        t::DoubleClick(w, {5, 5});
        EXPECT_EQ(Count(d, c.id, ui::Notify::Clicked), c.clicks) << c.what;
        EXPECT_EQ(Count(d, c.id, ui::Notify::DoubleClicked), c.doubleClicks) << c.what;
        EXPECT_EQ(seen, c.mouse) << c.what;
        w.SetMouseHandler({});
    }
    ui::Button od = d.GetButton(8303);
    // Still set from the third case, though read through a new handle: the setting belongs to the
    // window, not to the handle.
    EXPECT_TRUE(od.DoubleClickAsTwoClicks());
    // A disabled button hears nothing.
    d.commands.clear();
    d.Item(8302).Enable(false);
    t::DoubleClick(d.Item(8302), {5, 5});
    EXPECT_TRUE(d.commands.empty());
    d.DestroyWindow();
}

TEST_P(UiEvents, AButtonStaysDownUntilTheRelease) {
    EventsDlg d(8300);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::Button od = d.GetButton(8303);
    // Declared after d and so destroyed before it, while the painter refers to it; the window is
    // therefore destroyed explicitly at the end of the test.
    std::vector<ui::ButtonDrawState> drawn;
    od.SetOwnerDraw([&](ui::Canvas& c, const ui::ButtonDrawState& s) {
        drawn.push_back(s);
        c.FillRect(s.rect, s.pressed ? ui::Rgb(200, 0, 0) : ui::Rgb(0, 0, 200));
    });
    // Forces a painting and tells whether the last one showed the button down. Under Qt, grabbing
    // the pixel brings the painting about and also checks the colour the painter filled in;
    // headless, the window is painted directly.
    auto paintedPressed = [&] {
        drawn.clear();
        if (ui::ActiveBackend() == ui::Backend::Qt) {
            // What the screen shows.
            EXPECT_EQ(t::GrabPixel(od, {3, 3}), od.IsPressed() ? ui::Rgb(200, 0, 0) : ui::Rgb(0, 0, 200));
        } else {
            t::PaintWindow(od);
        }
        // An empty list counts as not pressed, which also keeps back() from being called on it.
        return !drawn.empty() && drawn.back().pressed;
    };
    EXPECT_FALSE(paintedPressed());
    t::MouseDown(od, {5, 5});
    EXPECT_TRUE(od.IsPressed());
    EXPECT_TRUE(paintedPressed());
    EXPECT_TRUE(paintedPressed());   // painting again keeps it down
    // The press alone sends no command; the click comes with the release.
    EXPECT_EQ(Count(d, 8303, ui::Notify::Clicked), 0);
    t::MouseUp(od, {5, 5});
    EXPECT_FALSE(od.IsPressed());
    EXPECT_FALSE(paintedPressed());
    EXPECT_EQ(Count(d, 8303, ui::Notify::Clicked), 1);
    // Released outside: no click.
    t::MouseDown(od, {5, 5});
    // x = 500 lies far outside the button, so it comes up but the count stays at 1.
    t::MouseUp(od, {500, 5});
    EXPECT_FALSE(od.IsPressed());
    EXPECT_EQ(Count(d, 8303, ui::Notify::Clicked), 1);
    d.DestroyWindow();
}

TEST_P(UiEvents, APressAndReleaseOnACheckBoxChecksIt) {
    EventsDlg d(8310);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::Button check = d.GetButton(8316);
    t::MouseDown(check, {3, 3});
    // The mark changes on release, not on the press.
    EXPECT_EQ(check.GetCheck(), 0);
    t::MouseUp(check, {3, 3});
    EXPECT_EQ(check.GetCheck(), 1);
    // The mark goes from 1 to 0 and back to 1, and the clicks add up to 1 + 2 = 3.
    t::DoubleClick(check, {3, 3});   // two clicks
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(Count(d, 8316, ui::Notify::Clicked), 3);
    d.DestroyWindow();
}

TEST_P(UiEvents, EnableHandlerHearsEachChangeWhileTheFocusIsStillThere) {
    EventsDlg d(8310);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::Window b = d.Item(8318);
    std::vector<std::pair<bool, bool>> heard;   // enabled, had the focus
    // Stores the focus state before moving the focus on; in the other order the second value would
    // no longer show that the button still had it.
    b.SetEnableHandler([&](bool enabled) {
        heard.emplace_back(enabled, b.HasFocus());
        if (!enabled && b.HasFocus()) b.NextTabItem().SetFocus();
    });
    b.SetFocus();
    // Serves what is waiting, so that the focus has settled before it is checked.
    ui::ServePosted();
    ASSERT_TRUE(b.HasFocus());
    b.Enable(false);
    b.Enable(false);   // no change, nothing heard
    ui::ServePosted();
    EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_TRUE(d.Item(8311).HasFocus());   // round to the first tab stop
    EXPECT_FALSE(b.HasFocus());
    // Enabling is heard too, but does not bring the focus back: it stays on 8311.
    b.Enable(true);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard.back().first);
    EXPECT_TRUE(d.Item(8311).HasFocus());
    d.DestroyWindow();
}

TEST_P(UiEvents, TabOrderSkipsWhatIsNoTabStopHiddenOrDisabled) {
    EventsDlg d(8310);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    struct Case {
        int from;
        bool previous;
        int to;
    };
    // The first case steps over four controls for four reasons: 8312 is a label, 8313 has
    // notabstop, 8314 is hidden, 8315 is disabled. The last two cases start from controls that are
    // no tab stops themselves; the search then goes on from their place in the template.
    const Case cases[] = {
        {8311, false, 8316}, {8316, false, 8317}, {8317, false, 8318}, {8318, false, 8311},
        {8311, true, 8318},  {8316, true, 8311},  {8312, false, 8316}, {8313, true, 8311},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.Item(c.from).NextTabItem(c.previous).Id(), c.to) << c.from << (c.previous ? " back" : "");
    EXPECT_TRUE(d.Item(8311).IsTabStop());
    EXPECT_FALSE(d.Item(8312).IsTabStop());
    EXPECT_FALSE(d.Item(8313).IsTabStop());
    EXPECT_TRUE(d.Item(8317).IsTabStop());
    // Shown again, enabled again: in the order again.
    d.Item(8315).Enable(true);
    EXPECT_EQ(d.Item(8311).NextTabItem().Id(), 8315);
    // Nothing else to go to.
    EventsDlg alone(8320);
    ASSERT_TRUE(alone.Create());
    // With no other tab stop the answer is null, not the button itself.
    EXPECT_TRUE(alone.Item(8321).NextTabItem().IsNull());
    EXPECT_TRUE(alone.GetWindow().NextTabItem().IsNull());   // a top-level window has no siblings
    alone.DestroyWindow();
    d.DestroyWindow();
}

TEST_P(UiEvents, ASystemColourChangeReachesEveryWindowAndRepaints) {
    // System colours outlive the dialog, so the old value is kept and set again below; later tests
    // would otherwise see the changed one.
    const ui::Color face = ui::GetSysColor(ui::SysColor::BtnFace);
    EventsDlg d(8300);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    int buttonHeard = 0, editHeard = 0;
    d.Item(8302).SetSysColorHandler([&] { ++buttonHeard; });
    d.Item(8301).SetSysColorHandler([&] { ++editHeard; });
    ui::SetSysColor(ui::SysColor::BtnFace, ui::Rgb(10, 120, 200));
    ui::ServePosted();
    EXPECT_EQ(buttonHeard, 1);
    EXPECT_EQ(editHeard, 1);
    EXPECT_EQ(d.sysColors, 1);
    if (ui::ActiveBackend() == ui::Backend::Qt) {
        // Two pixels inside the bottom right corner, where the template has no control and the
        // bare dialog face shows.
        EXPECT_EQ(t::GrabPixel(d, {d.GetClientRect().right - 2, d.GetClientRect().bottom - 2}), ui::Rgb(10, 120, 200));
    } else {
        // The first operation painted is the fill of the background, so its colour is the new face
        // colour.
        EXPECT_EQ(t::PaintWindow(d, false).at(0).color, ui::Rgb(10, 120, 200));
    }
    ui::SetSysColor(ui::SysColor::BtnFace, ui::Rgb(10, 120, 200));   // the same again: no change
    EXPECT_EQ(buttonHeard, 1);
    // With its handler removed the button misses the next change and stays at 1, while the edit
    // and the dialog go on to 2.
    d.Item(8302).SetSysColorHandler({});
    ui::SetSysColor(ui::SysColor::BtnFace, face);
    EXPECT_EQ(buttonHeard, 1);
    EXPECT_EQ(editHeard, 2);
    EXPECT_EQ(d.sysColors, 2);
    d.DestroyWindow();
}

TEST_P(UiEvents, ComboItemsComeWithTheTemplate) {
    EventsDlg d(8330);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    EXPECT_EQ(d.GetCombo(8331).Items(), (std::vector<std::string>{"毫安 mA", "千帕 kPa", "百分比 %"}));
    // Items from the template do not select anything by themselves.
    EXPECT_EQ(d.GetCombo(8331).GetCurSel(), -1);
    // The sort flag applies to template items as well: c|a|b comes out as a, b, c.
    EXPECT_EQ(d.GetCombo(8332).Items(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(d.GetCombo(8333).GetCount(), 0);
    // Nothing between two bars is still an item, so a||b gives three entries.
    EXPECT_EQ(d.GetCombo(8334).Items(), (std::vector<std::string>{"a", "", "b"}));
    // They are ordinary items: chosen, replaced.
    EXPECT_TRUE(t::Select(d.Item(8331), 2));
    EXPECT_EQ(d.GetItemText(8331), "百分比 %");
    EXPECT_EQ(Count(d, 8331, ui::Notify::SelChange), 1);
    d.GetCombo(8332).ResetContent();
    // Index 0 shows that the three template items are really gone.
    EXPECT_EQ(d.GetCombo(8332).AddString("x"), 0);
    d.DestroyWindow();
}

TEST_P(UiEvents, SizeChangesAreReportedWithTheirKind) {
    EventsDlg d(8340);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    const ui::Size start{d.GetClientRect().Width(), d.GetClientRect().Height()};
    d.Move(30, 40);                      // no size change
    // Setting the size it already has must not be reported, just as the plain move before it.
    d.Resize(start.cx, start.cy);
    EXPECT_TRUE(d.sizes.empty());
    d.Resize(300, 200);
    d.MoveResize(ui::Rect::FromXywh(10, 10, 320, 210));
    // The maximized rectangle asks for 640 x 480, but the tracking limit of 600 x 450 wins. Both
    // must be set before Maximize, which uses them.
    d.SetMaximizedRect(ui::Rect{0, 0, 640, 480});
    d.SetMaxTrackSize({600, 450});
    d.Maximize();
    EXPECT_TRUE(d.IsMaximized());
    EXPECT_EQ(d.GetRect(), (ui::Rect{0, 0, 600, 450}));   // within the largest tracking size
    d.Restore();
    EXPECT_FALSE(d.IsMaximized());
    EXPECT_EQ(d.GetRect(), ui::Rect::FromXywh(10, 10, 320, 210));
    d.Minimize();
    d.Restore();
    EXPECT_FALSE(d.IsMinimized());
    using T = ui::SizeType;
    // Two plain size changes, then maximize, restore, minimize, restore. Minimizing reports the
    // unchanged 320 x 210, so only the kind tells it from the restore that follows.
    const std::vector<std::pair<T, ui::Size>> expected = {
        {T::Restored, {300, 200}}, {T::Restored, {320, 210}}, {T::Maximized, {600, 450}},
        {T::Restored, {320, 210}}, {T::Minimized, {320, 210}}, {T::Restored, {320, 210}},
    };
    // Stops here on a different length, as the loop below indexes both lists.
    ASSERT_EQ(d.sizes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.sizes[i].type, expected[i].first) << i;
        EXPECT_EQ(d.sizes[i].size, expected[i].second) << i;
    }
    d.DestroyWindow();
}

TEST_P(UiEvents, TheWindowFrameSizesOnlyASizableWindow) {
    EventsDlg sizable(8340), fixed(8350);
    ASSERT_TRUE(sizable.Create());
    ASSERT_TRUE(fixed.Create());
    sizable.Show(true);
    fixed.Show(true);
    sizable.SetMinTrackSize({200, 120});
    const ui::Rect fixedRect = fixed.GetRect();
    // The same drag on both frames: 8340 has thickframe in its style and follows, 8350 has not and
    // keeps its rectangle without any size event.
    t::FrameResize(sizable, {420, 260});
    t::FrameResize(fixed, {420, 260});
    EXPECT_EQ(sizable.GetClientRect(), (ui::Rect{0, 0, 420, 260}));
    ASSERT_EQ(sizable.sizes.size(), 1u);
    EXPECT_EQ(sizable.sizes[0].size, (ui::Size{420, 260}));
    EXPECT_EQ(fixed.GetRect(), fixedRect);
    EXPECT_TRUE(fixed.sizes.empty());
    // A drag to 50 x 50 stops at the smallest tracking size, 200 x 120.
    t::FrameResize(sizable, {50, 50});
    EXPECT_EQ(sizable.GetClientRect(), (ui::Rect{0, 0, 200, 120}));
    // The program may size either.
    fixed.Resize(250, 150);
    EXPECT_EQ(fixed.GetClientRect(), (ui::Rect{0, 0, 250, 150}));
    if (ui::ActiveBackend() == ui::Backend::Qt) {
        EXPECT_EQ(t::GrabWindow(fixed).Width(), 250);
    }
    sizable.DestroyWindow();
    fixed.DestroyWindow();
}

TEST_P(UiEvents, TheSizingAreaSizesTheWindowByItsCorner) {
    EventsDlg d(8340);
    ASSERT_TRUE(d.Create());
    d.Show(true);
    d.Resize(300, 200);
    // Drops the report of the Resize above, so that the count below covers the drag alone.
    d.sizes.clear();
    d.sizingArea = ui::Rect{285, 185, 300, 200};
    d.SetMinTrackSize({150, 100});
    // The press is 10 pixels inside both edges, and that distance is kept: moving by 50 and 40 to
    // 340, 230 turns 300 x 200 into 350 x 240.
    t::MouseDown(d, {290, 190});
    t::MouseMove(d, {340, 230}, true);
    EXPECT_EQ(d.GetClientRect(), (ui::Rect{0, 0, 350, 240}));
    // By the same sum this would be 10 x 10, so the minimum of 150 x 100 applies.
    t::MouseMove(d, {0, 0}, true);
    EXPECT_EQ(d.GetClientRect(), (ui::Rect{0, 0, 150, 100}));
    // Measured from the press and not from the clamped size: 300 + 100 by 200 + 60 gives 400 x
    // 260.
    t::MouseMove(d, {390, 250}, true);
    t::MouseUp(d, {390, 250});
    EXPECT_EQ(d.GetClientRect(), (ui::Rect{0, 0, 400, 260}));
    // One report for each of the three moves; the release at the last position adds none.
    ASSERT_EQ(d.sizes.size(), 3u);
    EXPECT_EQ(d.sizes.back().size, (ui::Size{400, 260}));
    EXPECT_TRUE(d.mouse.empty());   // the drag was the sizing's
    if (ui::ActiveBackend() == ui::Backend::Qt) {
        EXPECT_EQ(t::GrabWindow(d).Width(), 400);
    }
    // Elsewhere a press is the dialog's own.
    t::MouseDown(d, {10, 10});
    // The press was outside sizingArea, so this drag leaves the size alone and all its events
    // reach OnMouse.
    t::MouseMove(d, {60, 60}, true);
    t::MouseUp(d, {60, 60});
    EXPECT_EQ(d.GetClientRect(), (ui::Rect{0, 0, 400, 260}));
    EXPECT_EQ(d.mouse, (std::vector<std::string>{"down", "move", "up"}));
    d.DestroyWindow();
}

TEST_P(UiEvents, WindowIcon) {
    EventsDlg d(8350);
    ASSERT_TRUE(d.Create());
    EXPECT_TRUE(d.GetWindowIcon().IsNull());
    // The vector has to hold one value per pixel, 16 * 16 = 256.
    ui::Icon icon(ui::Bitmap(16, 16, std::vector<uint32_t>(256, 0xFFCC8800u)));
    icon.id = 128;
    d.SetWindowIcon(icon);
    d.Show(true);
    ui::ServePosted();
    EXPECT_EQ(d.GetWindowIcon().id, 128);
    EXPECT_EQ(d.GetWindowIcon().Width(), 16);
    // An empty icon takes the current one away again.
    d.SetWindowIcon({});
    EXPECT_TRUE(d.GetWindowIcon().IsNull());
    d.DestroyWindow();
}

}  // namespace
