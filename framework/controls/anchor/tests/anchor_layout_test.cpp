/*
 * Checks that anchored controls, the size grip, the tracking limits and the saved placement follow
 * the dialog through its size changes. A test dialog places six controls in a 300 x 200 client
 * area, anchors them and records the sizes, mouse events and placements that reach it. The fixture
 * registers the template, creates and shows that dialog for each case, and destroys it afterwards.
 * The cases then resize it by program, frame, grip or maximising and compare the controls'
 * rectangles with hand-computed ones; one case runs without a window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/anchor_layout_dlg.h"
#include "ui/gtest.h"

#ifndef TAVRIX_ARTIFACT_DIR
// Used when the build names no folder: the screenshot then goes to the working directory.
#define TAVRIX_ARTIFACT_DIR "."
#endif

using controls::Anchor;
using controls::CAnchorLayoutDlg;

namespace {

// A dialog that logs what the layer tells it, so the cases can check events as well as rectangles.
class Resizable : public CAnchorLayoutDlg {
public:
    // The id and the resource set name must match the template text registered in
    // AnchorTest::SetUp, which runs after this constructor and before Create.
    Resizable() : CAnchorLayoutDlg(730, ui::ResourceSet{"anchor_test"}) {}

    // One row gives a control's first rectangle and its anchors; kNoAnchor as the second anchor
    // makes it move without growing.
    struct Placed {
        int id;
        ui::Rect rect;
        Anchor topLeft, bottomRight;
    };
    // Controls placed in pixels in a 300 x 200 client area.
    static inline const Placed kControls[] = {
        {11, {10, 10, 60, 30}, controls::kAnchorTopLeft, controls::kNoAnchor},
        {12, {230, 160, 290, 190}, controls::kAnchorBottomRight, controls::kNoAnchor},
        {13, {10, 40, 290, 150}, controls::kAnchorTopLeft, controls::kAnchorBottomRight},
        {14, {120, 10, 180, 30}, controls::kAnchorTopCenter, controls::kAnchorTopCenter},
        {15, {10, 160, 200, 190}, controls::kAnchorBottomLeft, controls::kAnchorBottomCenter},
        {16, {100, 80, 200, 120}, controls::kAnchorMiddleCenter, controls::kAnchorMiddleCenter},
    };

    // Lives in the object and not in the window, so it can still be read after DestroyWindow.
    std::vector<std::string> saved;
    std::vector<std::string> mouse;   // what reached OnMouse
    std::vector<ui::Size> sizes;      // every OnSize
    // Collected here and asserted in SetUp, because GoogleTest's ASSERT macros need a function
    // returning void and OnInitDialog returns bool.
    bool anchorsOk = true;

    void OnSize(controls::SizeType type, int cx, int cy) override {
        // The base lays out the controls first; the size is logged even when the base ignores the
        // call.
        CAnchorLayoutDlg::OnSize(type, cx, cy);
        sizes.push_back({cx, cy});
    }

protected:
    bool OnInitDialog() override {
        CAnchorLayoutDlg::OnInitDialog();
        // The client area gets its size before any control is anchored, since AddAnchor measures
        // the margins against it. Anchoring at another size would shift all the expected
        // rectangles.
        Resize(300, 200);
        for (const Placed& p : kControls) {
            CreateChild(ui::ControlKind::Edit, p.id, p.rect, "");
            // AddAnchor stands on the left of && so that it still runs for the remaining controls
            // after one has failed.
            anchorsOk = AddAnchor(p.id, p.topLeft, p.bottomRight) && anchorsOk;
        }
        EnableSaveRestore("Placement", "Resizable",
                          [this](const std::string& section, const std::string& entry,
                                 const std::string& value) {
                              saved.push_back(section + "/" + entry + "=" + value);
                          });
        return true;
    }
    // Overridden without calling the base; a press that the layer takes for sizing leaves no entry
    // here.
    void OnMouse(const char* what, const ui::MouseEvent&) override { mouse.push_back(what); }
};

// Gives each case a freshly created, visible dialog with a 300 x 200 client area.
class AnchorTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        // The template has to be registered before Create looks for it; an empty result is
        // expected.
        ASSERT_EQ(ui::RegisterTemplates("anchor_test", "dialog 730 200 146\n  style popup thickframe\nend\n"), "");
        ASSERT_TRUE(dlg.Create());
        dlg.Show(true);
        ASSERT_TRUE(dlg.anchorsOk);
        ASSERT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 300, 200}));
    }
    void TearDown() override {
        // Some cases destroy the dialog themselves, so it is destroyed here only if it still
        // exists, and before the base fixture is torn down.
        if (dlg.IsCreated()) dlg.DestroyWindow();
        ui::test::UiTest::TearDown();
    }
    ui::Rect RectOf(int id) const { return dlg.Item(id).GetRect(); }

    Resizable dlg;
};

TEST_F(AnchorTest, ControlsFollowTheirAnchors) {
    // Control 12 has left margin 230 - 300 = -70, so it lands at 500 - 70 = 430. Control 14 is
    // tied to the middle with margin 120 - 150 = -30, giving 250 - 30 = 220. The right end of
    // control 15 has margin 200 - 150 = 50, giving 250 + 50 = 300.
    dlg.ResizeClient(500, 300);  // 200 wider, 100 higher
    EXPECT_EQ(RectOf(11), (ui::Rect{10, 10, 60, 30}));       // stays
    EXPECT_EQ(RectOf(12), (ui::Rect{430, 260, 490, 290}));   // moves with the corner
    EXPECT_EQ(RectOf(13), (ui::Rect{10, 40, 490, 250}));     // grows
    EXPECT_EQ(RectOf(14), (ui::Rect{220, 10, 280, 30}));     // half the growth
    EXPECT_EQ(RectOf(15), (ui::Rect{10, 260, 300, 290}));    // bottom bar, right end at 50 %
    EXPECT_EQ(RectOf(16), (ui::Rect{200, 130, 300, 170}));   // stays centred

    // Back to the first size: back to the first places.
    dlg.ResizeClient(300, 200);
    // Places are computed from the stored margins and not from the previous rectangle, so resizing
    // there and back leaves no rounding drift.
    for (const auto& p : Resizable::kControls) EXPECT_EQ(RectOf(p.id), p.rect) << p.id;
}

TEST_F(AnchorTest, PercentagesTruncateLikeTheLayout) {
    dlg.ResizeClient(301, 203);
    // 301 * 50 / 100 = 150, the margin was 120 - 150 = -30.
    EXPECT_EQ(RectOf(14), (ui::Rect{120, 10, 180, 30}));
    // Vertically 203 * 50 / 100 = 101 and the top margin was 80 - 100 = -20, so the top is 81. The
    // width gains nothing because 150.5 is cut to 150.
    EXPECT_EQ(RectOf(16), (ui::Rect{100, 81, 200, 121}));
}

TEST_F(AnchorTest, RemovedControlsStayWhereTheyAre) {
    dlg.RemoveAnchor(12);
    EXPECT_EQ(dlg.AnchorCount(), 5u);
    dlg.ResizeClient(500, 300);
    // Without its entry the control is skipped by OnSize and keeps its first rectangle.
    EXPECT_EQ(RectOf(12), (ui::Rect{230, 160, 290, 190}));
    EXPECT_FALSE(dlg.AddAnchor(999, controls::kAnchorTopLeft));  // no such control
}

TEST_F(AnchorTest, MaxShowAndMaxHideAreIgnored) {
    // OnSize is called directly, so the window itself stays 300 x 200 and the layout works from
    // the arguments alone.
    dlg.OnSize(controls::SizeType::MaxShow, 500, 300);
    dlg.OnSize(controls::SizeType::MaxHide, 500, 300);
    EXPECT_EQ(RectOf(12), (ui::Rect{230, 160, 290, 190}));
    // The same numbers with an accepted type do move the control, which shows that the type was
    // what stopped the calls above.
    dlg.OnSize(controls::SizeType::Restored, 500, 300);
    EXPECT_EQ(RectOf(12), (ui::Rect{430, 260, 490, 290}));
}

// The layer tells the dialog of every size change, whoever makes it.
void EverySizeChangeReLaysTheControls(Resizable& dlg) {
    auto RectOf = [&](int id) { return dlg.Item(id).GetRect(); };
    struct Case {
        const char* what;
        std::function<void(Resizable&)> size;
        ui::Size client;
    };
    // Four ways to reach the same 500 x 300 client area, so one set of expected rectangles serves
    // them all.
    const Case cases[] = {
        {"the program's Resize", [](Resizable& d) { d.Resize(500, 300); }, {500, 300}},
        {"MoveResize", [](Resizable& d) { d.MoveResize(ui::Rect::FromXywh(7, 9, 500, 300)); }, {500, 300}},
        {"the window frame", [](Resizable& d) { ui::test::FrameResize(d, {500, 300}); }, {500, 300}},
        {"the grip",
         [](Resizable& d) {
             // The press at (295, 195) is inside the grip, which starts at (283, 183). Ending at
             // (495, 295) drags it by 200 and 100, from 300 x 200 to 500 x 300.
             ui::test::MouseDown(d, {295, 195});
             ui::test::MouseMove(d, {395, 245}, true);
             ui::test::MouseMove(d, {495, 295}, true);
             ui::test::MouseUp(d, {495, 295});
         },
         {500, 300}},
    };
    for (const Case& c : cases) {
        // Back to the first size before the logs are cleared, because this resize is logged too.
        dlg.ResizeClient(300, 200);
        dlg.sizes.clear();
        dlg.mouse.clear();
        c.size(dlg);
        EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, c.client.cx, c.client.cy})) << c.what;
        ASSERT_FALSE(dlg.sizes.empty()) << c.what;
        // A drag can report several sizes on its way, so the last one counts.
        EXPECT_EQ(dlg.sizes.back(), c.client) << c.what;
        EXPECT_EQ(RectOf(12), (ui::Rect{430, 260, 490, 290})) << c.what;
        EXPECT_EQ(RectOf(13), (ui::Rect{10, 40, 490, 250})) << c.what;
        EXPECT_EQ(dlg.GripRect(), (ui::Rect{483, 283, 500, 300})) << c.what;
        // The presses and moves of a grip drag are the sizing's, not the dialog's.
        EXPECT_TRUE(dlg.mouse.empty()) << c.what;
    }
}

TEST_F(AnchorTest, EverySizeChangeOfTheWindowReLaysTheControls) { EverySizeChangeReLaysTheControls(dlg); }

// The same on the real toolkit (offscreen): the window frame's size comes
// back through the window's own resize event.
using AnchorQtTest = ui::test::OnQt<AnchorTest>;

TEST_F(AnchorQtTest, EverySizeChangeOfTheWindowReLaysTheControls) {
    // The last case of the shared check leaves the dialog at 500 x 300, the size the picture must
    // have.
    EverySizeChangeReLaysTheControls(dlg);
    // The grip's light and dark strokes are drawn in the new corner.
    const ui::Bitmap shot = ui::test::GrabWindow(dlg);
    ASSERT_EQ(shot.Width(), 500);
    ASSERT_EQ(shot.Height(), 300);
    const ui::Rect g = dlg.GripRect();
    // DrawSizeGrip draws three light strokes and six dark ones, hence the higher bound for dark.
    // Each comparison adds 0 or 1.
    int light = 0, dark = 0;
    for (int y = g.top; y < g.bottom; ++y)
        for (int x = g.left; x < g.right; ++x) {
            light += shot.PixelColor(x, y) == ui::GetSysColor(ui::SysColor::BtnHighlight);
            dark += shot.PixelColor(x, y) == ui::GetSysColor(ui::SysColor::BtnShadow);
        }
    EXPECT_GT(light, 5);
    EXPECT_GT(dark, 10);
    const std::filesystem::path dir(TAVRIX_ARTIFACT_DIR);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui::test::Screenshot(dlg, (dir / "anchor_resized.png").string()));
}

TEST_F(AnchorTest, AGripDragKeepsToTheTrackingLimits) {
    dlg.SetMinTrackSize({200, 150});
    dlg.SetMaxTrackSize({400, 260});
    ui::test::MouseDown(dlg, {290, 190});
    // The pointer moves by 610 and 710, far past the maximum, so the size stops at 400 x 260.
    ui::test::MouseMove(dlg, {900, 900}, true);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 400, 260}));
    ui::test::MouseMove(dlg, {-500, -500}, true);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 200, 150}));
    // With the client at 200 x 150 the control's margins of -70 and -40 give 200 - 70 = 130 and
    // 150 - 40 = 110.
    EXPECT_EQ(RectOf(12), (ui::Rect{130, 110, 190, 140}));
    ui::test::MouseUp(dlg, {-500, -500});
    // Released: moves no longer size it, and the window frame keeps to the limits too.
    ui::test::MouseMove(dlg, {250, 120});
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 200, 150}));
    // Width and height are limited separately: 1000 is cut to 400 while 20 is raised to 150.
    ui::test::FrameResize(dlg, {1000, 20});
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 400, 150}));
}

TEST_F(AnchorTest, APressOutsideTheGripIsAnOrdinaryPress) {
    // The middle of the client area lies outside the grip, so the dialog gets the whole press,
    // move and release and keeps its size.
    ui::test::MouseDown(dlg, {150, 100});
    ui::test::MouseMove(dlg, {250, 180}, true);
    ui::test::MouseUp(dlg, {250, 180});
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 300, 200}));
    EXPECT_EQ(dlg.mouse, (std::vector<std::string>{"down", "move", "up"}));
    // Without its grip the corner is client area too.
    dlg.ShowSizeGrip(false);
    dlg.mouse.clear();
    // The point that starts a grip drag while the grip is shown now reaches OnMouse.
    ui::test::MouseDown(dlg, {295, 195});
    ui::test::MouseMove(dlg, {395, 245}, true);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 300, 200}));
    EXPECT_EQ(dlg.mouse, (std::vector<std::string>{"down", "move"}));
    ui::test::MouseUp(dlg, {395, 245});
}

TEST_F(AnchorTest, TrackingLimits) {
    dlg.SetMinTrackSize({200, 150});
    dlg.SetMaxTrackSize({640, 480});
    controls::MinMaxInfo info;
    dlg.GetMinMaxInfo(info);
    ASSERT_TRUE(info.minTrack && info.maxTrack);
    EXPECT_EQ(*info.minTrack, (ui::Size{200, 150}));
    EXPECT_EQ(*info.maxTrack, (ui::Size{640, 480}));
    // Stays unset because this case never calls SetMaximizedRect.
    EXPECT_FALSE(info.maximized.has_value());
    dlg.ResizeClient(10, 10);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 200, 150}));
    dlg.ResizeClient(5000, 5000);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 640, 480}));
    // 640 - 70 = 570 and 480 - 40 = 440: the layout follows the limited size, not the 5000 asked
    // for.
    EXPECT_EQ(RectOf(12), (ui::Rect{570, 440, 630, 470}));
}

TEST_F(AnchorTest, SizeGripHitTestAndPaint) {
    // The grip is 17 x 17, so it starts at 300 - 17 = 283 and 200 - 17 = 183. Its left and top
    // edges belong to it, while x = 282 is already outside.
    EXPECT_EQ(dlg.GripRect(), (ui::Rect{283, 183, 300, 200}));
    EXPECT_EQ(dlg.HitTest({299, 199}), controls::HitArea::BottomRightBorder);
    EXPECT_EQ(dlg.HitTest({283, 183}), controls::HitArea::BottomRightBorder);
    EXPECT_EQ(dlg.HitTest({282, 199}), controls::HitArea::Client);
    EXPECT_EQ(dlg.HitTest({10, 10}), controls::HitArea::Client);

    // Paints the dialog and counts the line operations placed in the grip. The grip rectangle is
    // read on each call, so the helper stays right after a resize.
    auto gripLines = [&] {
        const auto ops = ui::test::PaintWindow(dlg, false);
        return std::count_if(ops.begin(), ops.end(), [&](const ui::DrawOp& o) {
            return o.op == "line" && dlg.GripRect().Contains({o.rect.left, o.rect.top});
        });
    };
    EXPECT_GT(gripLines(), 0);

    dlg.ResizeClient(400, 250);
    EXPECT_EQ(dlg.GripRect(), (ui::Rect{383, 233, 400, 250}));
    EXPECT_GT(gripLines(), 0);

    dlg.SetMaximizedRect({0, 0, 640, 480});
    dlg.Maximize();  // no grip on a maximised window
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 640, 480}));
    // OnPaint leaves the grip out while the last size type is Maximized, although the grip is
    // still switched on.
    EXPECT_EQ(gripLines(), 0);
    dlg.Restore();
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 400, 250}));
    EXPECT_GT(gripLines(), 0);

    dlg.ShowSizeGrip(false);
    EXPECT_EQ(gripLines(), 0);
    EXPECT_EQ(dlg.HitTest({399, 249}), controls::HitArea::Client);
}

TEST_F(AnchorTest, PlacementIsSavedWhenTheDialogIsDestroyed) {
    dlg.Move(40, 30);
    // Taken before the window goes, to compare with what OnDestroy hands to the writer.
    const ui::Rect r = dlg.GetRect();
    dlg.DestroyWindow();
    ASSERT_EQ(dlg.saved.size(), 1u);
    EXPECT_EQ(dlg.saved[0], "Placement/Resizable=" + std::to_string(r.left) + "," +
                                std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                                std::to_string(r.bottom) + ",1,0");
    EXPECT_EQ(dlg.AnchorCount(), 0u);
    EXPECT_FALSE(dlg.IsLayoutInitialised());
}

TEST_F(AnchorTest, MaximisedPlacementKeepsTheNormalRectangle) {
    dlg.Move(40, 30);
    // This resize arrives as Restored, so OnSize records the moved and resized rectangle as the
    // normal one.
    dlg.ResizeClient(320, 220);
    const ui::Rect normal = dlg.GetRect();
    dlg.SetMaximizedRect({0, 0, 800, 600});
    dlg.Maximize();
    // 800 - 70 = 730 and 600 - 40 = 560: maximising lays out the controls like any other size.
    EXPECT_EQ(RectOf(12), (ui::Rect{730, 560, 790, 590}));
    EXPECT_EQ(dlg.PlacementText(), std::to_string(normal.left) + "," + std::to_string(normal.top) +
                                       "," + std::to_string(normal.right) + "," +
                                       std::to_string(normal.bottom) + ",3,0");
    // A maximised window is not sized through its grip.
    ui::test::MouseDown(dlg, {795, 595});
    ui::test::MouseMove(dlg, {700, 500}, true);
    ui::test::MouseUp(dlg, {700, 500});
    EXPECT_EQ(dlg.GetRect(), (ui::Rect{0, 0, 800, 600}));
    dlg.Restore();
    EXPECT_EQ(dlg.GetRect(), normal);
    // The client is 320 x 220 again, so the control returns to 320 - 70 = 250 and 220 - 40 = 180.
    EXPECT_EQ(RectOf(12), (ui::Rect{250, 180, 310, 210}));
}

TEST(AnchorNoWindow, NothingHappensBeforeTheLayoutIsInitialised) {
    // Create is not called, so OnInitDialog has not run and there are no child controls to anchor.
    Resizable dlg;
    EXPECT_FALSE(dlg.IsLayoutInitialised());
    EXPECT_FALSE(dlg.AddAnchor(11, controls::kAnchorTopLeft));
    dlg.OnSize(controls::SizeType::Restored, 100, 100);  // no window yet: ignored
    EXPECT_EQ(dlg.AnchorCount(), 0u);
    // The grip rectangle has not been set yet, so the point counts as client area even though the
    // grip is on by default.
    EXPECT_EQ(dlg.HitTest({0, 0}), controls::HitArea::Client);
}

}  // namespace
