// CColorLabel: a static text control with its own text colour, background
// colour and font. Every page styles its captions with it once, when the
// page is initialised; the main window uses it for its "COM:" caption.
//
// The label is attached to a static control of a dialog (Attach, or
// SubclassDlgItem with the control id); styling before the attachment is
// kept and applied when it attaches. The colours belong to the label: a
// parent that paints its own background (the main window's grey) does not
// change them.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/types.h"
#include "ui/window.h"

namespace controls {

// The colour value that means "the system colour" (-1 as a COLORREF).
inline constexpr ui::Color kSystemColor = 0xFFFFFFFFu;

class CColorLabel {
public:
    // Text colour COLOR_BTNTEXT, background COLOR_BTNFACE, no font of its
    // own (the dialog's font).
    CColorLabel();

    // Binds the label to a static control; false when it is not one.
    bool Attach(ui::Window control);
    bool SubclassDlgItem(int id, const ui::Dialog& parent);
    ui::Window GetWindow() const { return window_; }

    // kSystemColor (-1) means the current system button text colour.
    void SetTextColor(ui::Color colour);
    // kSystemColor (-1) means the current system button face colour.
    void SetBkColor(ui::Color colour);
    // The font "Times New Roman", `size` pixels high (the character cell);
    // -1 means 16 pixels and italic; normal weight, not underlined.
    void SetFontSize(int size);

    ui::Color TextColor() const { return text_; }
    ui::Color BkColor() const { return bk_; }
    bool HasOwnFont() const { return hasFont_; }
    const ui::Font& Font() const { return font_; }

    void SetWindowText(const std::string& text) { window_.SetText(text); }

private:
    void Apply();
    ui::Window window_;
    ui::Color text_;
    ui::Color bk_;
    ui::Font font_;
    bool hasFont_ = false;
};

}  // namespace controls
