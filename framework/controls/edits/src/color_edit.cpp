/*
 * Remembers an edit's text and background colours and passes them to the control, so Attach can
 * apply what was chosen earlier.
 */
#include "controls/color_edit.h"

namespace controls {

bool CColorEdit::Attach(ui::Window edit) {
    ui::Edit e(edit);
    if (e.IsNull()) return false;
    edit_ = e;
    edit_.SetTextColor(text_);
    // Passing kNoColor on is avoided here.
    if (bk_ != ui::kNoColor) edit_.SetBkColor(bk_);
    return true;
}

bool CColorEdit::SubclassDlgItem(int id, const ui::Dialog& parent) { return Attach(parent.Item(id)); }

void CColorEdit::SetTextColor(ui::Color colour) {
    text_ = colour;
    edit_.SetTextColor(colour);
}

void CColorEdit::SetBkColor(ui::Color colour) {
    bk_ = colour;
    edit_.SetBkColor(colour);
}

}  // namespace controls
