/*
 * Keeps each anchored control at fixed pixel margins from two points given as percentages of the
 * client area, so the controls follow the dialog's size. AddAnchor takes the margins once from
 * where the control stands, and OnSize adds them to the new extent, so the client size and the
 * control's place must be right when it is anchored. OnInitDialog switches the layout on, and
 * OnDestroy switches it off after handing over the placement. Painting and hit testing share the
 * grip rectangle that OnSize keeps in the corner.
 */
#include "controls/anchor_layout_dlg.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace controls {

namespace {

// Show commands of a saved placement.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// Integer division drops the fraction. AddAnchor takes its margins with the same arithmetic, so an
// unchanged extent gives back the same place: 500 * 100 / 100 with margin -70 is 430.
int anchored(int extent, int percent, int margin) { return extent * percent / 100 + margin; }

}  // namespace

CAnchorLayoutDlg::CAnchorLayoutDlg(int templateId) : ui::Dialog(templateId) {}

CAnchorLayoutDlg::CAnchorLayoutDlg(int templateId, ui::ResourceSet resources)
    : ui::Dialog(templateId, std::move(resources)) {}

CAnchorLayoutDlg::~CAnchorLayoutDlg() = default;

bool CAnchorLayoutDlg::OnInitDialog() {
    const ui::Rect client = GetClientRect();
    // The grip and normal rectangles are set before initialised_ lets OnSize and PlacementText
    // rely on them.
    UpdateGripRect(client.Width(), client.Height());
    normalRect_ = GetRect();
    initialised_ = true;
    return true;
}

bool CAnchorLayoutDlg::AddAnchor(int id, Anchor topLeft, Anchor bottomRight, bool watchHScroll,
                                 bool repaint) {
    return AddAnchor(Item(id), topLeft, bottomRight, watchHScroll, repaint);
}

bool CAnchorLayoutDlg::AddAnchor(ui::Window control, Anchor topLeft, Anchor bottomRight,
                                 bool watchHScroll, bool repaint) {
    if (control.IsNull() || topLeft == kNoAnchor) return false;
    // With both corners on one anchor they shift by the same amount, so the control moves and
    // keeps its size.
    if (bottomRight == kNoAnchor) bottomRight = topLeft;
    const ui::Rect client = GetClientRect();
    const ui::Rect r = control.GetRect();
    LayoutEntry e;
    e.control = control;
    e.watchHScroll = watchHScroll;
    e.repaint = repaint;
    e.topLeft = topLeft;
    e.bottomRight = bottomRight;
    // A left edge at 230 in a client 300 wide, anchored at 100 percent, gets margin 230 - 300 =
    // -70.
    e.marginTopLeft = {r.left - client.Width() * topLeft.x / 100,
                       r.top - client.Height() * topLeft.y / 100};
    e.marginBottomRight = {r.right - client.Width() * bottomRight.x / 100,
                           r.bottom - client.Height() * bottomRight.y / 100};
    // A control anchored twice keeps its latest anchors.
    std::erase_if(layout_, [&](const LayoutEntry& old) { return old.control == control; });
    layout_.push_back(e);
    return true;
}

void CAnchorLayoutDlg::RemoveAnchor(int id) {
    const ui::Window w = Item(id);
    std::erase_if(layout_, [&](const LayoutEntry& e) { return e.control == w; });
}

void CAnchorLayoutDlg::RemoveAllAnchors() { layout_.clear(); }

void CAnchorLayoutDlg::ShowSizeGrip(bool show) {
    if (showGrip_ == show) return;
    // OnSize keeps gripRect_ current while the grip is hidden, so showing it again needs just a
    // repaint.
    showGrip_ = show;
    Invalidate();
}

void CAnchorLayoutDlg::EnableSaveRestore(const std::string& section, const std::string& entry,
                                         PlacementWriter write) {
    section_ = section;
    entry_ = entry;
    writer_ = std::move(write);
    // An empty writer turns saving off.
    savePlacement_ = static_cast<bool>(writer_);
}

void CAnchorLayoutDlg::UpdateGripRect(int cx, int cy) {
    gripRect_ = ui::Rect{cx - gripSize_.cx, cy - gripSize_.cy, cx, cy};
}

void CAnchorLayoutDlg::OnSize(SizeType type, int cx, int cy) {
    if (type == SizeType::MaxShow || type == SizeType::MaxHide) return;
    sizeType_ = type;
    if (!initialised_) return;
    // A minimised or maximised size must not overwrite the rectangle PlacementText reports for
    // those states.
    if (type == SizeType::Restored) normalRect_ = GetRect();

    // The grip moves with the corner: its old and new places are repainted.
    UpdateGripRect(cx, cy);
    if (showGrip_) Invalidate();

    // Repaints wait until the loop below has placed the controls.
    std::vector<ui::Window> toRepaint;
    for (const LayoutEntry& e : layout_) {
        if (e.control.IsNull()) continue;
        const ui::Rect old = e.control.GetRect();
        const ui::Rect now{anchored(cx, e.topLeft.x, e.marginTopLeft.cx),
                           anchored(cy, e.topLeft.y, e.marginTopLeft.cy),
                           anchored(cx, e.bottomRight.x, e.marginBottomRight.cx),
                           anchored(cy, e.bottomRight.y, e.marginBottomRight.cy)};
        // Past this check the control has moved, been sized or both, so the last branch below is a
        // pure resize.
        if (now == old) continue;
        const bool moved = now.left != old.left || now.top != old.top;
        const bool sized = now.Width() != old.Width() || now.Height() != old.Height();
        ui::Window control = e.control;
        if (moved && sized)
            control.MoveResize(now);
        else if (moved)
            control.Move(now.left, now.top);
        else
            control.Resize(now.Width(), now.Height());
        // A horizontal scroll bar's range follows the width.
        if (e.repaint || (e.watchHScroll && sized)) toRepaint.push_back(control);
    }
    for (ui::Window& w : toRepaint) {
        w.Invalidate();
        w.UpdateNow();
    }
}

void CAnchorLayoutDlg::ResizeClient(int cx, int cy) {
    MinMaxInfo limits;
    GetMinMaxInfo(limits);
    if (limits.minTrack) {
        // The minimum is applied first, so the maximum wins where the two conflict.
        cx = std::max(cx, limits.minTrack->cx);
        cy = std::max(cy, limits.minTrack->cy);
    }
    if (limits.maxTrack) {
        cx = std::min(cx, limits.maxTrack->cx);
        cy = std::min(cy, limits.maxTrack->cy);
    }
    Resize(std::max(cx, 0), std::max(cy, 0));
}

HitArea CAnchorLayoutDlg::HitTest(ui::Point p) const {
    if (showGrip_ && gripRect_.Contains(p)) return HitArea::BottomRightBorder;
    return HitArea::Client;
}

void CAnchorLayoutDlg::OnPaint(ui::Canvas& canvas) {
    if (showGrip_ && sizeType_ != SizeType::Maximized) DrawSizeGrip(canvas);
}

void CAnchorLayoutDlg::DrawSizeGrip(ui::Canvas& canvas) const {
    // Three pairs of diagonal strokes toward the corner, light over dark.
    const ui::Rect g = gripRect_;
    const ui::Color light = ui::GetSysColor(ui::SysColor::BtnHighlight);
    const ui::Color dark = ui::GetSysColor(ui::SysColor::BtnShadow);
    canvas.FillRect(g, ui::GetSysColor(ui::SysColor::BtnFace));
    for (int k = 0; k < 3; ++k) {
        const int off = 4 * k + 2;
        for (int line = 0; line < 3; ++line) {
            // Each group is one light stroke and two dark ones: d runs 2 to 4, 6 to 8 and 10 to
            // 12, leaving gaps at 5 and 9.
            const int d = off + line;
            if (d >= std::min(g.Width(), g.Height())) break;
            canvas.SetPen(ui::Pen{ui::PenStyle::Solid, 1, line == 0 ? light : dark});
            canvas.MoveTo(g.right - 1 - d, g.bottom - 1);
            canvas.LineTo(g.right, g.bottom - 2 - d);
        }
    }
}

std::string CAnchorLayoutDlg::PlacementText() const {
    int show = kShowNormal;
    if (IsMinimized() || sizeType_ == SizeType::Minimized)
        show = kShowMinimized;
    else if (sizeType_ == SizeType::Maximized)
        show = kShowMaximized;
    // While minimised or maximised, the current rectangle is not the one to come back to. Before
    // initialisation normalRect_ is not set, so the current one is used.
    const ui::Rect r = (show == kShowNormal || !initialised_) ? GetRect() : normalRect_;
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", r.left, r.top, r.right, r.bottom, show, 0);
    return text;
}

void CAnchorLayoutDlg::OnDestroy() {
    // Written while initialised_ still holds, because PlacementText would otherwise give the
    // current rectangle for a maximised window.
    if (savePlacement_ && writer_) writer_(section_, entry_, PlacementText());
    layout_.clear();
    initialised_ = false;
}

}  // namespace controls
