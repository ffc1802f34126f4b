// The fixture switch's buttons and background: the owner-drawn button with
// the operations the switch needs (icons by resource with a grey second
// icon, the image above the caption, colour shifts, the flat look, the
// parent's background shown through), and the dialog that tiles a bitmap
// over its background.
#pragma once

#include <cstdint>

#include "controls/owner_draw_button.h"
#include "fixture_switch.h"
#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/resources.h"

namespace tvx::fixture {

// A bitmap tiled from the top-left corner.
class CTileBitmap {
public:
    // Drops any earlier bitmap and loads bitmap `id` of `resources`;
    // 0 when it cannot be had, else 1.
    int Load(const ui::ResourceSet& resources, int id);
    // Takes a bitmap made elsewhere (a null one drops it); 0 for a null one.
    int Set(const ui::Bitmap& bitmap);
    // Copies the bitmap into the cells of TileCells over `rect`; 0 when no
    // bitmap is loaded, else 1.
    int Draw(ui::Canvas& canvas, const ui::Rect& rect) const;
    bool IsLoaded() const { return !bitmap_.IsNull(); }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    // The colour at a point of the tiled area (0x00BBGGRR); 0 without a bitmap.
    std::uint32_t PixelAt(int x, int y) const;

private:
    ui::Bitmap bitmap_;
};

// A dialog whose background is a tiled bitmap (the default background
// where none is loaded).
class CTiledBkDialog : public ui::Dialog {
public:
    using ui::Dialog::Dialog;
    CTileBitmap& Tile() { return tile_; }
    const CTileBitmap& Tile() const { return tile_; }

protected:
    void OnPaint(ui::Canvas& canvas) override { OnEraseBkgnd(canvas); }
    // True when the tile covered the background.
    bool OnEraseBkgnd(ui::Canvas& canvas) { return tile_.Draw(canvas, GetClientRect()) == 1; }

private:
    CTileBitmap tile_;
};

class CChannelButton : public controls::COwnerDrawButton {
public:
    // The second icon is a grey copy of the first (LoadIcons, AssignIcons).
    static constexpr int kGreyCopy = -2;

    CChannelButton() : controls::COwnerDrawButton(controls::kHostButtons) {}

    // Loads icon `iconIn` of the button's resources; `iconOut` 0 is no
    // second icon, kGreyCopy a grey copy, any other value an icon resource.
    int LoadIcons(int iconIn, int iconOut);
    // Releases the images held; stores `first` (when given) as image 1 and
    // `second` (when given; a grey copy of the first with greySecond) as
    // image 2. kOpBadIcon, with the images released, when a given icon holds
    // no picture; else the button is repainted and kOpOk returned.
    int AssignIcons(const ui::Icon* first, const ui::Icon* second, bool greySecond = false);
    // A copy of the icon with every pixel that is not black made grey
    // (GrayPixel), its transparency kept; a null icon for a null one.
    static ui::Icon MakeGrayIcon(const ui::Icon& icon);
    int SetFlatLook(bool flat, bool repaint);
    int SetImageAlign(int align, bool repaint);
    int ShiftColor(int slot, int offset, bool repaint);
    // Shows the parent's background under the button; the background
    // captured before is released and captured again at the next paint.
    void EnableTransparency(bool repaint);
    // Where the parent's background comes from (the dialog's tile).
    void SetBackground(const CTileBitmap* tile) { background_ = tile; }

    int ImageAlign() const { return align_; }
    bool IsTransparent() const { return transparent_; }
    bool HasCapturedBackground() const { return !captured_.IsNull(); }
    const ui::Icon& Image1() const { return image1_; }
    const ui::Icon& Image2() const { return image2_; }

protected:
    void OnDrawBackground(ui::Canvas& canvas, const ui::Rect& rect) override;
    void DrawIconImage(ui::Canvas& canvas, bool hasCaption, const ui::Rect& itemRect, ui::Rect& captionRect,
                       bool pressed, bool disabled) override;

private:
    void ReleaseImages();
    void Repaint(bool repaint);

    ui::Icon image1_, image2_;
    int align_ = kImageLeft;
    bool transparent_ = false;
    const CTileBitmap* background_ = nullptr;
    ui::Bitmap captured_;
};

}  // namespace tvx::fixture
