// The shaded button: an owner-drawn button whose face is an 8-bit picture
// computed from the system's button colours, tinted with one colour, with a
// relief effect and a fine noise, and a lighter copy for the hovered state.
//
// The left-hand menu passes (7 or 4, 8, 20, 5, 0xFF3737); page 9.4 of the
// plug-ins (7, 8, 10, 0, 0).
#pragma once

#include <cstdint>
#include <functional>

#include "controls/dib_image.h"
#include "controls/owner_draw_button.h"

namespace controls {

// Relief effects of SetShade.
enum ShadeEffect : int {
    kShadeVertical = 4,  // dark at the bottom, bright at the top
    kShadeBevelled = 7,  // the same with rounded, bevelled ends
};

// The source of the faces' noise: uniform integers 0 to 32767. The default
// is one process-wide generator that is never seeded. UI thread only.
using ShadeRandom = std::function<int()>;
void SetShadeRandom(ShadeRandom random);  // empty = the default generator
int ShadeRandomValue();

// The system colours a face is built from.
struct ShadeColors {
    ui::Color shadow = 0;     // palette entry 0
    ui::Color light = 0;      // palette entry 127
    ui::Color highlight = 0;  // palette entry 255, and the hover blend
    static ShadeColors FromSystem(const ButtonProfile& profile);
};

class CShadedButton : public COwnerDrawButton {
public:
    explicit CShadedButton(const ButtonProfile& profile = kHostButtons);
    ~CShadedButton() override;

    // Rebuilds every picture for the button's current size: `type` the
    // effect, `granularity` the noise amplitude and effect depth, `highlight`
    // the percent of the hover face toward the highlight colour, `colouring`
    // the percent of the tint `colour` (each percent taken as a byte).
    // Returns the size of the last picture copy.
    std::uint32_t SetShade(int type, int granularity, int highlight, int colouring, ui::Color colour);
    // The same for a given size and colours (the button's size and the
    // system colours of this moment are what SetShade uses).
    std::uint32_t BuildShade(int width, int height, int type, int granularity, int highlight,
                             int colouring, ui::Color colour, const ShadeColors& colours);

    const CDibImage& NormalFace() const { return normal_; }
    const CDibImage& HoverFace() const { return hover_face_; }
    const CDibImage& NormalCopy() const { return normalCopy_; }
    const CDibImage& HoverCopy() const { return hoverCopy_; }
    const CDibImage& LinePicture() const { return line_; }
    const CDibImage& ColumnPicture() const { return column_; }

protected:
    void OnDrawBackground(ui::Canvas& canvas, const ui::Rect& rect) override;
    void OnDrawBorder(ui::Canvas& canvas, const ui::Rect& rect) override;

private:
    CDibImage normal_;
    CDibImage hover_face_;
    CDibImage normalCopy_;
    CDibImage hoverCopy_;
    CDibImage line_;
    CDibImage column_;
};

}  // namespace controls
