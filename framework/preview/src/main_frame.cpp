/*
 * Wraps a page's drawing callback in a modal print preview and keeps the owner window out of sight
 * meanwhile; the ownerHidden_ flag ties the hiding to the later showing.
 */
#include "tvx/preview/main_frame.h"

namespace tvx::preview {

CMainFrame::CMainFrame(ReportDrawFn drawFn, ui::Window owner, void* userData)
    : drawFn_(drawFn), owner_(owner), userData_(userData), title_(TitleFor(owner)) {}

CMainFrame::~CMainFrame() { ShowOwner(); }

std::string CMainFrame::TitleFor(const ui::Window& owner) {
    const std::string text = owner ? owner.GetText() : std::string();
    return text.empty() ? std::string(kUntitledPreviewTitle) : text + kPreviewTitleSuffix;
}

void CMainFrame::HideOwner() {
    // An owner that is already invisible leaves the flag false, so ShowOwner won't bring up a
    // window that was hidden before the preview.
    if (!owner_ || !owner_.IsVisible()) return;
    owner_.Show(false);
    ownerHidden_ = true;
}

void CMainFrame::ShowOwner() {
    // ShowAndUpdate calls this after the preview and the destructor calls it again; the flag makes
    // the second call do nothing.
    if (!ownerHidden_) return;
    ownerHidden_ = false;
    if (owner_) owner_.Show(true);
}

bool CMainFrame::ShowAndUpdate() {
    if (!drawFn_) return false;
    ui::PrintPreviewOptions options;
    options.title = title_;
    options.hideOwner = false;   // the frame stands in for its owner itself
    const ReportDrawFn draw = drawFn_;
    void* const data = userData_;
    HideOwner();
    const bool printed = ui::ShowPrintPreview(
        owner_, [draw, data](ui::Canvas& canvas, const ui::PrintInfo& info) { draw(canvas, info, data); }, options);
    ShowOwner();
    return printed;
}

bool CMainFrame::Open(ReportDrawFn drawFn, ui::Window owner, void* userData) {
    CMainFrame frame(drawFn, owner, userData);
    return frame.ShowAndUpdate();
}

}  // namespace tvx::preview
