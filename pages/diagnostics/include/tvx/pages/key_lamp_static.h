// The lamp of one local key on the three-key test: the pressed picture
// (bitmap 19059) or the released one (19060), copied unscaled from its
// origin onto the control.
#pragma once

#include "ui/resources.h"
#include "ui/window.h"

namespace tvx::pages {

class CKeyLampStatic {
public:
    static constexpr int kPressedBitmap = 19059;
    static constexpr int kReleasedBitmap = 19060;

    CKeyLampStatic() = default;
    CKeyLampStatic(const CKeyLampStatic&) = delete;
    CKeyLampStatic& operator=(const CKeyLampStatic&) = delete;

    // Takes over the painting of `control` with the pictures of `resources`.
    // The lamp outlives the control's window (a page member).
    void Attach(ui::Window control, const ui::ResourceSet& resources);
    // Stores the flag and repaints the whole control.
    void SetPressed(bool pressed);
    bool Pressed() const { return pressed_; }

private:
    void Paint(ui::Canvas& canvas) const;

    ui::Window control_;
    ui::Bitmap pressedPicture_;
    ui::Bitmap releasedPicture_;
    bool pressed_ = false;
};

}  // namespace tvx::pages
