#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/anchor_layout_dlg.h"
#include "ui/gtest.h"

using controls::Anchor;
using controls::CAnchorLayoutDlg;

namespace {

class Resizable : public CAnchorLayoutDlg {
public:
    Resizable() : CAnchorLayoutDlg(730, ui::ResourceSet{"anchor_test"}) {}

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

    std::vector<std::string> saved;
    bool anchorsOk = true;

protected:
    bool OnInitDialog() override {
        CAnchorLayoutDlg::OnInitDialog();
        Resize(300, 200);
        OnSize(controls::SizeType::Restored, 300, 200);
        for (const Placed& p : kControls) {
            CreateChild(ui::ControlKind::Edit, p.id, p.rect, "");
            anchorsOk = AddAnchor(p.id, p.topLeft, p.bottomRight) && anchorsOk;
        }
        EnableSaveRestore("Placement", "Resizable",
                          [this](const std::string& section, const std::string& entry,
                                 const std::string& value) {
                              saved.push_back(section + "/" + entry + "=" + value);
                          });
        return true;
    }
};

class AnchorTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        ASSERT_EQ(ui::RegisterTemplates("anchor_test", "dialog 730 200 146\n  style popup\nend\n"), "");
        ASSERT_TRUE(dlg.Create());
        dlg.Show(true);
        ASSERT_TRUE(dlg.anchorsOk);
        ASSERT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 300, 200}));
    }
    void TearDown() override {
        if (dlg.IsCreated()) dlg.DestroyWindow();
        ui::test::UiTest::TearDown();
    }
    ui::Rect RectOf(int id) const { return dlg.Item(id).GetRect(); }

    Resizable dlg;
};

TEST_F(AnchorTest, ControlsFollowTheirAnchors) {
    dlg.ResizeClient(500, 300);  // 200 wider, 100 higher
    EXPECT_EQ(RectOf(11), (ui::Rect{10, 10, 60, 30}));       // stays
    EXPECT_EQ(RectOf(12), (ui::Rect{430, 260, 490, 290}));   // moves with the corner
    EXPECT_EQ(RectOf(13), (ui::Rect{10, 40, 490, 250}));     // grows
    EXPECT_EQ(RectOf(14), (ui::Rect{220, 10, 280, 30}));     // half the growth
    EXPECT_EQ(RectOf(15), (ui::Rect{10, 260, 300, 290}));    // bottom bar, right end at 50 %
    EXPECT_EQ(RectOf(16), (ui::Rect{200, 130, 300, 170}));   // stays centred

    // Back to the first size: back to the first places.
    dlg.ResizeClient(300, 200);
    for (const auto& p : Resizable::kControls) EXPECT_EQ(RectOf(p.id), p.rect) << p.id;
}

TEST_F(AnchorTest, PercentagesTruncateLikeTheLayout) {
    dlg.ResizeClient(301, 203);
    // 301 * 50 / 100 = 150, the margin was 120 - 150 = -30.
    EXPECT_EQ(RectOf(14), (ui::Rect{120, 10, 180, 30}));
    EXPECT_EQ(RectOf(16), (ui::Rect{100, 81, 200, 121}));
}

TEST_F(AnchorTest, RemovedControlsStayWhereTheyAre) {
    dlg.RemoveAnchor(12);
    EXPECT_EQ(dlg.AnchorCount(), 5u);
    dlg.ResizeClient(500, 300);
    EXPECT_EQ(RectOf(12), (ui::Rect{230, 160, 290, 190}));
    EXPECT_FALSE(dlg.AddAnchor(999, controls::kAnchorTopLeft));  // no such control
}

TEST_F(AnchorTest, MaxShowAndMaxHideAreIgnored) {
    dlg.Resize(500, 300);
    dlg.OnSize(controls::SizeType::MaxShow, 500, 300);
    dlg.OnSize(controls::SizeType::MaxHide, 500, 300);
    EXPECT_EQ(RectOf(12), (ui::Rect{230, 160, 290, 190}));
    dlg.OnSize(controls::SizeType::Restored, 500, 300);
    EXPECT_EQ(RectOf(12), (ui::Rect{430, 260, 490, 290}));
}

TEST_F(AnchorTest, TrackingLimits) {
    dlg.SetMinTrackSize({200, 150});
    dlg.SetMaxTrackSize({640, 480});
    controls::MinMaxInfo info;
    dlg.GetMinMaxInfo(info);
    ASSERT_TRUE(info.minTrack && info.maxTrack);
    EXPECT_EQ(*info.minTrack, (ui::Size{200, 150}));
    EXPECT_EQ(*info.maxTrack, (ui::Size{640, 480}));
    EXPECT_FALSE(info.maximized.has_value());
    dlg.ResizeClient(10, 10);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 200, 150}));
    dlg.ResizeClient(5000, 5000);
    EXPECT_EQ(dlg.GetClientRect(), (ui::Rect{0, 0, 640, 480}));
    EXPECT_EQ(RectOf(12), (ui::Rect{570, 440, 630, 470}));
}

TEST_F(AnchorTest, SizeGripHitTestAndPaint) {
    EXPECT_EQ(dlg.GripRect(), (ui::Rect{283, 183, 300, 200}));
    EXPECT_EQ(dlg.HitTest({299, 199}), controls::HitArea::BottomRightBorder);
    EXPECT_EQ(dlg.HitTest({283, 183}), controls::HitArea::BottomRightBorder);
    EXPECT_EQ(dlg.HitTest({282, 199}), controls::HitArea::Client);
    EXPECT_EQ(dlg.HitTest({10, 10}), controls::HitArea::Client);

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

    dlg.OnSize(controls::SizeType::Maximized, 400, 250);  // no grip on a maximised window
    EXPECT_EQ(gripLines(), 0);
    dlg.OnSize(controls::SizeType::Restored, 400, 250);

    dlg.ShowSizeGrip(false);
    EXPECT_EQ(gripLines(), 0);
    EXPECT_EQ(dlg.HitTest({399, 249}), controls::HitArea::Client);
}

TEST_F(AnchorTest, PlacementIsSavedWhenTheDialogIsDestroyed) {
    dlg.Move(40, 30);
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
    dlg.ResizeClient(320, 220);
    const ui::Rect normal = dlg.GetRect();
    dlg.Resize(800, 600);
    dlg.OnSize(controls::SizeType::Maximized, 800, 600);
    EXPECT_EQ(dlg.PlacementText(), std::to_string(normal.left) + "," + std::to_string(normal.top) +
                                       "," + std::to_string(normal.right) + "," +
                                       std::to_string(normal.bottom) + ",3,0");
}

TEST(AnchorNoWindow, NothingHappensBeforeTheLayoutIsInitialised) {
    Resizable dlg;
    EXPECT_FALSE(dlg.IsLayoutInitialised());
    EXPECT_FALSE(dlg.AddAnchor(11, controls::kAnchorTopLeft));
    dlg.OnSize(controls::SizeType::Restored, 100, 100);  // no window yet: ignored
    EXPECT_EQ(dlg.AnchorCount(), 0u);
    EXPECT_EQ(dlg.HitTest({0, 0}), controls::HitArea::Client);
}

}  // namespace
