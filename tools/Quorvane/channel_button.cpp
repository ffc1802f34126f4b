/*
 * Draws the fixture switch's buttons over a tiled background. The tile answers both whole-area
 * draws and single-pixel lookups with the same wrap-around, so a button can rebuild the piece of
 * background it covers and look transparent. Icons pass through one assignment routine that keeps
 * the button's own images and the base class's icon in step. During painting the base calls back
 * for the background and for the icon, and the icon step also narrows the rectangle left for the
 * caption. The button holds only a pointer to the tile, so the tile must outlive it.
 */
#include "channel_button.h"

#include <vector>

#include "ui/window.h"

namespace tvx::fixture {

// ---- CTileBitmap -------------------------------------------------------------

int CTileBitmap::Load(const ui::ResourceSet& resources, int id) {
    bitmap_ = ui::Bitmap();
    return Set(resources.LoadBitmap(id));
}

int CTileBitmap::Set(const ui::Bitmap& bitmap) {
    bitmap_ = bitmap;
    return bitmap_.IsNull() ? 0 : 1;
}

// Cells at the right and bottom edges start inside `rect` but may reach past it, and nothing here
// clips them.
int CTileBitmap::Draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    if (bitmap_.IsNull()) return 0;
    for (const Cell& cell : TileCells(bitmap_.Width(), bitmap_.Height(), rect.Width(), rect.Height())) {
        canvas.DrawBitmap(bitmap_, rect.left + cell.x, rect.top + cell.y);
    }
    return 1;
}

std::uint32_t CTileBitmap::PixelAt(int x, int y) const {
    if (bitmap_.IsNull() || x < 0 || y < 0) return 0;
    // The remainder repeats the bitmap just as Draw lays it out: with a bitmap 64 wide, x = 70
    // reads column 6. Negative points were turned away above, since their remainder would be
    // negative.
    return bitmap_.PixelColor(x % bitmap_.Width(), y % bitmap_.Height());
}

// ---- CChannelButton ------------------------------------------------------------

int CChannelButton::LoadIcons(int iconIn, int iconOut) {
    // The owner dialog's resources are used only once the button is attached, so Attach has to
    // come before LoadIcons for the dialog's icons to be found.
    const ui::ResourceSet& resources = GetButton().OwnerDialog() ? GetButton().OwnerDialog()->Resources()
                                                                 : ui::DefaultResources();
    const ui::Icon first = resources.LoadIcon(iconIn);
    if (iconOut == 0) return AssignIcons(&first, nullptr);
    if (iconOut == kGreyCopy) return AssignIcons(&first, nullptr, true);
    const ui::Icon second = resources.LoadIcon(iconOut);
    return AssignIcons(&first, &second);
}

int CChannelButton::AssignIcons(const ui::Icon* first, const ui::Icon* second, bool greySecond) {
    // The old images go before the new ones are read, so `first` and `second` must not point at
    // this button's own Image1() or Image2(), which are null from here on. With both pointers null
    // the call simply clears the button.
    ReleaseImages();
    if (first) {
        if (first->IsNull()) return kOpBadIcon;
        image1_ = *first;
        // The grey copy takes precedence: with greySecond set, `second` is not looked at.
        if (greySecond) {
            image2_ = MakeGrayIcon(*first);
        } else if (second) {
            if (second->IsNull()) {
                // Image 1 is already stored here, so it is dropped again; a failed call leaves no
                // icon rather than half a pair.
                ReleaseImages();
                return kOpBadIcon;
            }
            image2_ = *second;
        }
    }
    // The base draws the icons through DrawIconImage once it holds one.
    SetIcon(image1_, image2_);
    Repaint(true);
    return kOpOk;
}

ui::Icon CChannelButton::MakeGrayIcon(const ui::Icon& icon) {
    if (icon.IsNull()) return ui::Icon();
    const ui::Bitmap& picture = icon.Picture();
    const int w = picture.Width(), h = picture.Height();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Pixels are stored row by row, so point (x, y) lies at y * w + x, the layout handed to
        // the bitmap below.
        for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = GrayPixel(picture.PixelArgb(x, y));
    }
    ui::Icon grey{ui::Bitmap(w, h, std::move(pixels))};
    grey.id = icon.id;
    return grey;
}

int CChannelButton::SetFlatLook(bool flat, bool repaint) {
    SetFlat(flat, repaint);
    return kOpOk;
}

int CChannelButton::SetImageAlign(int align, bool repaint) {
    if (align < kImageLeft || align > kImageRight) return kOpBadAlign;
    align_ = align;
    Repaint(repaint);
    return kOpOk;
}

int CChannelButton::ShiftColor(int slot, int offset, bool repaint) {
    if (slot < 0 || slot >= controls::kColorSlots) return kOpBadSlot;
    if (offset < -255 || offset > 255) return kOpBadOffset;
    // The shift starts from the slot's present colour, so calls add up, and a limited shift is not
    // undone by its opposite: a grey of 250 moved by 10 stops at 255, and moved by -10 then
    // becomes 245. SetColor gets false so that the caller's `repaint` alone decides on redrawing.
    SetColor(slot, ShiftedColour(GetColor(slot), offset), false);
    Repaint(repaint);
    return kOpOk;
}

void CChannelButton::EnableTransparency(bool repaint) {
    transparent_ = true;
    // The captured picture is checked for size alone, so this call is also the way to refresh it
    // after the button has moved or the tile has changed.
    captured_ = ui::Bitmap();
    Repaint(repaint);
}

void CChannelButton::ReleaseImages() {
    image1_ = ui::Icon();
    image2_ = ui::Icon();
    SetIcon(ui::Icon());
}

void CChannelButton::Repaint(bool repaint) {
    if (repaint) Invalidate();
}

void CChannelButton::OnDrawBackground(ui::Canvas& canvas, const ui::Rect& rect) {
    // Without a loaded tile or an attached button there is nothing to show through, and the base
    // paints its ordinary background.
    if (!transparent_ || !background_ || !background_->IsLoaded() || GetButton().IsNull()) {
        controls::COwnerDrawButton::OnDrawBackground(canvas, rect);
        return;
    }
    if (captured_.IsNull() || captured_.Width() != rect.Width() || captured_.Height() != rect.Height()) {
        // The parent's background under the button, captured once.
        const ui::Rect place = GetButton().GetRect();
        const int w = rect.Width(), h = rect.Height();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The button's position is added so that the tile pattern runs on unbroken from
                // the dialog into the button.
                const std::uint32_t c = background_->PixelAt(place.left + x, place.top + y);
                // PixelAt gives 0x00BBGGRR while the bitmap takes opaque ARGB, so red and blue
                // change places: 0x00112233 becomes 0xFF332211.
                pixels[static_cast<std::size_t>(y) * w + x] =
                    0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            }
        }
        captured_ = ui::Bitmap(w, h, std::move(pixels));
    }
    canvas.DrawBitmap(captured_, rect.left, rect.top);
}

void CChannelButton::DrawIconImage(ui::Canvas& canvas, bool hasCaption, const ui::Rect& itemRect,
                                   ui::Rect& captionRect, bool pressed, bool disabled) {
    // The second image is the resting look; hovering or pressing brings up the first, which also
    // serves at rest when there is no second.
    const bool out = !image2_.IsNull() && !pressed && !IsHovered();
    const ui::Icon& icon = out ? image2_ : image1_;
    if (icon.IsNull()) return;
    const int w = icon.Width(), h = icon.Height();
    const int shift = pressed ? kPressedOffsetX : 0;
    // Both axes start centred, and the alignment cases override just one of them. A 32 wide icon
    // in a 44 wide item starts 6 from the left.
    int x = itemRect.left + (itemRect.Width() - w) / 2;
    int y = itemRect.top + (itemRect.Height() - h) / 2;
    if (hasCaption) {
        switch (align_) {
        case kImageAbove:
            y = itemRect.top + kImageMarginY;
            captionRect.top = y + h;
            break;
        case kImageRight:
            x = itemRect.right - kImageMarginX - w;
            captionRect.right = x;
            break;
        default:
            x = itemRect.left + kImageMarginX;
            captionRect.left = x + w;
            break;
        }
    }
    // The press offset is added after the caption rectangle was cut, so it moves the icon on both
    // axes without changing the room left for the caption.
    canvas.DrawIcon(icon, x + shift, y + shift, disabled);
}

}  // namespace tvx::fixture
