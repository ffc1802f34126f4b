/*
 * Draws a key's lamp through a paint handler on a control: attaching loads both pictures, and a
 * change of state only picks which of them the next paint copies.
 */
#include "tvx/pages/key_lamp_static.h"

#include "ui/canvas.h"

namespace tvx::pages {

void CKeyLampStatic::Attach(ui::Window control, const ui::ResourceSet& resources) {
    control_ = control;
    pressedPicture_ = resources.LoadBitmap(kPressedBitmap);
    releasedPicture_ = resources.LoadBitmap(kReleasedBitmap);
    control_.SetPaintHandler([this](ui::Canvas& canvas) { Paint(canvas); });
    control_.Invalidate();
}

void CKeyLampStatic::SetPressed(bool pressed) {
    pressed_ = pressed;
    // Before Attach there is no window; the flag is kept and the first paint shows it.
    if (control_) control_.Invalidate();
}

void CKeyLampStatic::Paint(ui::Canvas& canvas) const {
    const ui::Bitmap& picture = pressed_ ? pressedPicture_ : releasedPicture_;
    if (!picture.IsNull()) canvas.DrawBitmap(picture, 0, 0);
}

}  // namespace tvx::pages
