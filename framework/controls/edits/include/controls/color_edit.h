// CColorEdit: an edit whose text and background take colours of the
// owner's choice. Without SetBkColor the edit keeps its default background
// and only the text colour changes.
#pragma once

#include "ui/dialog.h"
#include "ui/types.h"
#include "ui/window.h"

namespace controls {

class CColorEdit {
public:
    CColorEdit() = default;

    bool Attach(ui::Window edit);
    bool SubclassDlgItem(int id, const ui::Dialog& parent);
    ui::Edit GetEdit() const { return edit_; }

    void SetTextColor(ui::Color colour);
    void SetBkColor(ui::Color colour);
    ui::Color TextColor() const { return text_; }
    // ui::kNoColor until SetBkColor (no brush: the default background).
    ui::Color BkColor() const { return bk_; }

private:
    ui::Edit edit_;
    ui::Color text_ = 0x000000;
    ui::Color bk_ = ui::kNoColor;
};

}  // namespace controls
