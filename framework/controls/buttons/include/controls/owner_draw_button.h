// The owner-drawn push button: a flat button with an icon or a bitmap and a
// caption, that raises an edge while the mouse is over it and sinks it while
// pressed. CShadedButton derives from it and replaces the face.
//
// The main program and the plug-ins build it from the same code; what differs
// is data (ButtonProfile): the light colour of the shaded face, whether a
// system colour change resets the colours, the focused caption colour, and
// whether the button takes pictures at all.
//
// Colours are six slots addressed by index (ColorSlot): background and text
// when hovered or pressed (0, 1), in the normal state (2, 3) and when focused
// (4, 5). All backgrounds start as the system button face, all texts as the
// system button text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace controls {

// The points in which the plug-ins' buttons differ from the main program's.
struct ButtonProfile {
    // The shaded face's palette runs shadow - light - highlight; light is the
    // 3-D light colour (false) or the button face (true).
    bool shadeLightIsFace = false;
    // A system colour change puts the six colours back to the system colours.
    bool resetColorsOnSysColorChange = true;
    // A focused button's caption takes the focused text colour (slot 5);
    // otherwise the normal text colour (slot 3).
    bool focusedCaptionColor = true;
    // The icon and bitmap setters are available.
    bool images = true;
};

inline constexpr ButtonProfile kHostButtons{false, true, true, true};
inline constexpr ButtonProfile kPluginButtons{true, false, false, false};

enum ColorSlot : int {
    kBkHover = 0,   // background when hovered or pressed
    kFgHover = 1,   // text when hovered or pressed
    kBkNormal = 2,
    kFgNormal = 3,
    kBkFocus = 4,
    kFgFocus = 5,
    kColorSlots = 6,
};

// Results of the picture setters.
enum : int { kBtnOk = 0, kBtnInvalidResource = 1, kBtnFailedMask = 2, kBtnInvalidIndex = 3 };

// Transparent colour of the program's button bitmaps (green).
inline constexpr ui::Color kBitmapTransparent = 0x00FF00;

class COwnerDrawButton {
public:
    static constexpr int kImageMarginX = 3;
    static constexpr int kImageMarginY = 3;
    static constexpr int kPressedOffsetX = 1;
    static constexpr int kPressedOffsetY = 1;

    explicit COwnerDrawButton(const ButtonProfile& profile = kHostButtons);
    virtual ~COwnerDrawButton();
    COwnerDrawButton(const COwnerDrawButton&) = delete;
    COwnerDrawButton& operator=(const COwnerDrawButton&) = delete;

    // Takes over an existing button (the template's): it becomes owner-drawn,
    // double clicks count as two clicks, hover is tracked, and the layer's
    // enable and system-colour notifications reach OnEnable and
    // OnSysColorChange. Returns false for a null handle.
    bool Attach(ui::Button button);
    bool Attach(const ui::Dialog& dialog, int id) { return Attach(dialog.GetButton(id)); }
    // Creates an owner-drawn button in `parent` and attaches to it.
    bool Create(ui::Window parent, int id, const ui::Rect& rect, const std::string& caption);
    // Gives the button back its own look; the object keeps its settings.
    void Detach();

    ui::Button GetButton() const { return button_; }
    const ButtonProfile& Profile() const { return profile_; }

    // ---- pictures (main program's build) ----
    // Icons and bitmaps exclude each other: each setter first releases all
    // pictures. The out picture is shown when neither pressed nor hovered.
    // Returns kBtnOk; kBtnInvalidResource when a picture cannot be used (and
    // in the plug-ins' build, which has no pictures), with all released.
    int SetIcon(const ui::Icon& iconIn, const ui::Icon& iconOut = {});
    // Icons from the resources; size 0 = the icon's own size.
    int SetIconResource(int idIn, int cxIn = 0, int cyIn = 0, int idOut = 0, int cxOut = 0,
                        int cyOut = 0);
    // Bitmaps with their transparent colours; pixels of that colour show the
    // face. kBtnFailedMask when a mask cannot be made.
    int SetBitmaps(const ui::Bitmap& bitmapIn, ui::Color colourIn,
                   const ui::Bitmap& bitmapOut = {}, ui::Color colourOut = 0);
    int SetBitmapResource(int idIn, ui::Color colourIn, int idOut = 0, ui::Color colourOut = 0);
    // Where pictures are loaded from (default: the layer's default resources).
    void SetResources(const ui::ResourceSet& resources);
    bool HasIcon() const { return !iconIn_.IsNull(); }
    bool HasBitmap() const { return !bitmapIn_.picture.IsNull(); }

    // A monochrome mask of w x h (0xFF where `bitmap` has the transparent
    // colour, 0 elsewhere), and the bitmap with those pixels turned black.
    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bits;  // one byte per pixel, top row first
        ui::Bitmap blackened;
        bool IsNull() const { return width <= 0 || height <= 0; }
        bool IsTransparent(int x, int y) const;
    };
    static Mask CreateBitmapMask(const ui::Bitmap& bitmap, int w, int h, ui::Color transparent);

    // ---- colours ----
    // Stores the colour of slot `index` (0 to 5) and repaints when asked;
    // kBtnInvalidIndex for any other index, nothing stored.
    int SetColor(int index, ui::Color colour, bool repaint = true);
    ui::Color GetColor(int index) const;
    // All backgrounds back to the button face, all texts to the button text.
    void ResetColors(bool repaint = true);
    // The system colours changed (the layer calls it after ui::SetSysColor):
    // the main program's build resets the colours, the plug-ins' build keeps
    // them; both repaint.
    virtual void OnSysColorChange();

    // ---- state ----
    bool IsHovered() const { return hover_; }
    bool IsFlat() const { return flat_; }
    void SetFlat(bool flat, bool repaint = true);
    // The caption on one line: a caption wider than the button's caption
    // area is cut before the first character that would cross it (never
    // inside a character), instead of breaking onto a second line.
    void SetOneLineCaption(bool oneLine) { oneLineCaption_ = oneLine; }
    // The start of `caption` (UTF-8) that fits `width` pixels in the canvas's
    // font: the whole caption when it fits, else up to the last whole
    // character that fits.
    static std::string FirstFitting(ui::Canvas& canvas, const std::string& caption, int width);
    // The default push button of its dialog (as the dialog manager says now).
    bool IsDefault() const { return !button_.IsNull() && button_.IsDefault(); }
    // Clears the hover (and repaints) when the button is flat and hovered.
    void LeaveHover();
    // Enables or disables the button (as ui::Window::Enable on the button
    // does: either way OnEnable follows).
    void EnableWindow(bool enable);
    // The button was enabled or disabled (the layer calls it). Disabled while
    // it holds the focus, it passes the focus to the next control of the
    // parent in tab order (ui::Window::NextTabItem; the parent itself when
    // there is none); disabled, the hover ends.
    virtual void OnEnable(bool enabled);
    // Loss of focus, cancel mode and deactivation end the hover too.
    void OnKillFocus() { LeaveHover(); }

    // Mouse input as the layer delivers it ("move", "enter", "leave", ...).
    void OnMouse(const char* what, const ui::MouseEvent& e);

    // Paints the button for a draw request (the layer's paint callback).
    void DrawItem(ui::Canvas& canvas, const ui::ButtonDrawState& state);

    void Invalidate();

protected:
    // The face behind everything; the border; the pictures; the caption.
    virtual void OnDrawBackground(ui::Canvas& canvas, const ui::Rect& rect);
    virtual void OnDrawBorder(ui::Canvas& canvas, const ui::Rect& rect);
    virtual void DrawIconImage(ui::Canvas& canvas, bool hasCaption, const ui::Rect& itemRect,
                               ui::Rect& captionRect, bool pressed, bool disabled);
    virtual void DrawBitmapImage(ui::Canvas& canvas, bool hasCaption, const ui::Rect& itemRect,
                                 ui::Rect& captionRect, bool pressed, bool disabled);
    virtual void DrawCaption(ui::Canvas& canvas, const std::string& caption,
                             const ui::Rect& itemRect, const ui::Rect& captionRect, bool pressed,
                             bool disabled);

    // Where a picture of w x h goes; moves the caption's left edge when there
    // is a caption.
    ui::Rect PrepareImageRect(bool hasCaption, const ui::Rect& itemRect, ui::Rect& captionRect,
                              bool pressed, int w, int h) const;

    // The state of the draw request being served.
    bool pressed_ = false;
    bool focused_ = false;
    bool disabled_ = false;

private:
    struct ButtonBitmap {
        ui::Bitmap picture;   // with the transparent pixels turned black
        ui::Icon shown;       // the same with those pixels see-through
        Mask mask;
        ui::Color transparent = 0;
    };

    void FreeResources();
    void Repaint();
    bool MakeBitmap(const ui::Bitmap& source, ui::Color transparent, ButtonBitmap& out);
    ui::Color BackgroundForState() const;
    ui::Color TextForState() const;

    ButtonProfile profile_;
    ui::Button button_;
    ui::ResourceSet resources_;
    bool ownResources_ = false;

    bool hover_ = false;
    bool flat_ = true;
    bool drawBorder_ = true;
    bool drawFlatFocus_ = false;
    bool drawDisabledBitmapGreyed_ = true;
    bool oneLineCaption_ = false;
    std::array<ui::Color, kColorSlots> colors_{};

    ui::Icon iconIn_, iconOut_;
    ButtonBitmap bitmapIn_, bitmapOut_;
};

}  // namespace controls
