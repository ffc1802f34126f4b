/*
 * Keeps a static control's text colour, background and optional font in its own fields and passes
 * them on to the window. Each setter stores first and forwards second, so Attach can replay
 * earlier styling through Apply. The system colour value is resolved when it is set, so a later
 * change of system colours needs another call.
 */
#include "controls/color_label.h"

namespace controls {

namespace {
constexpr const char* kLabelFace = "Times New Roman";
constexpr int kHeadlineHeight = 16;
}  // namespace

CColorLabel::CColorLabel()
    : text_(ui::GetSysColor(ui::SysColor::BtnText)), bk_(ui::GetSysColor(ui::SysColor::BtnFace)) {}

bool CColorLabel::Attach(ui::Window control) {
    ui::Static s(control);
    // A refused control leaves window_ as it was, so an earlier binding stays in force.
    if (s.IsNull()) return false;
    window_ = s;
    Apply();
    return true;
}

bool CColorLabel::SubclassDlgItem(int id, const ui::Dialog& parent) { return Attach(parent.Item(id)); }

void CColorLabel::SetTextColor(ui::Color colour) {
    text_ = colour == kSystemColor ? ui::GetSysColor(ui::SysColor::BtnText) : colour;
    window_.SetTextColor(text_);   // repaints
}

void CColorLabel::SetBkColor(ui::Color colour) {
    bk_ = colour == kSystemColor ? ui::GetSysColor(ui::SysColor::BtnFace) : colour;
    window_.SetBkColor(bk_);       // the new brush; repaints
}

void CColorLabel::SetFontSize(int size) {
    font_ = ui::Font{kLabelFace, size == -1 ? kHeadlineHeight : size, 400, size == -1};
    hasFont_ = true;
    window_.SetFont(font_);
}

void CColorLabel::Apply() {
    window_.SetTextColor(text_);
    window_.SetBkColor(bk_);
    // Without this check an unset font would replace the one the dialog gave the control.
    if (hasFont_) window_.SetFont(font_);
}

}  // namespace controls
