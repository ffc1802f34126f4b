/*
 * Connects one push button of the UI layer to this object and paints it. Attach installs callbacks
 * that capture the object, so Detach has to remove them before the object goes away. Mouse events
 * change only the hover flag and the focus; a changed flag requests a repaint, and the layer
 * answers with a draw request. DrawItem copies that request's state into members, which the colour
 * choice and the virtual drawing steps then read, working from back to front. Picture and colour
 * setters prepare data ahead of time, so painting only selects among finished pictures and the six
 * colour slots.
 */
#include "controls/owner_draw_button.h"

#include <algorithm>
#include <utility>

namespace controls {

namespace {

ui::Color sys(ui::SysColor c) { return ui::GetSysColor(c); }

// The picture scaled to cx x cy (nearest pixel); the picture itself when
// the size is 0 or already right.
ui::Bitmap scaled(const ui::Bitmap& b, int cx, int cy) {
    // One zero dimension is enough to keep the original size. The integer mapping below stays
    // inside the source: from 16 to 32 pixels wide, the last column 31 reads 31 * 16 / 32 = 15.
    if (b.IsNull() || cx <= 0 || cy <= 0 || (cx == b.Width() && cy == b.Height())) return b;
    std::vector<std::uint32_t> px(std::size_t(cx) * std::size_t(cy));
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            px[std::size_t(y) * cx + x] = b.PixelArgb(x * b.Width() / cx, y * b.Height() / cy);
    ui::Bitmap out(cx, cy, std::move(px));
    // The new bitmap is made from pixels alone, so the id has to be carried over by hand.
    out.id = b.id;
    return out;
}

ui::Icon scaled(const ui::Icon& icon, int cx, int cy) {
    if (icon.IsNull()) return icon;
    ui::Icon out(scaled(icon.Picture(), cx, cy));
    out.id = icon.id;
    return out;
}

}  // namespace

bool COwnerDrawButton::Mask::IsTransparent(int x, int y) const {
    // Points outside count as opaque. This also covers a null mask: its width and height are 0, so
    // the empty bits vector is never indexed.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return bits[std::size_t(y) * width + x] != 0;
}

// Fills the slots from the current system colours; until then they are all zero. No repaint is
// asked for because no button is attached yet.
COwnerDrawButton::COwnerDrawButton(const ButtonProfile& profile) : profile_(profile) {
    ResetColors(false);
}

// The installed handlers hold a plain pointer to this object, and a window that outlives it would
// otherwise call into freed memory.
COwnerDrawButton::~COwnerDrawButton() { Detach(); }

// Lets go of the previous button first, so a null handle returns false and also leaves the object
// detached. button_ is set before the handlers go in, because they work through it.
bool COwnerDrawButton::Attach(ui::Button button) {
    Detach();
    if (button.IsNull()) return false;
    button_ = button;
    button_.SetDoubleClickAsTwoClicks(true);
    button_.SetMouseHandler([this](const char* what, const ui::MouseEvent& e) { OnMouse(what, e); });
    // The layer ends its hover on leaving and on loss of focus.
    button_.SetHoverHandler([this](bool entered) {
        if (!entered) LeaveHover();
    });
    // From here on each draw request of the button ends in DrawItem with the state the layer
    // supplies.
    button_.SetOwnerDraw([this](ui::Canvas& c, const ui::ButtonDrawState& s) { DrawItem(c, s); });
    button_.SetEnableHandler([this](bool enabled) { OnEnable(enabled); });
    button_.SetSysColorHandler([this] { OnSysColorChange(); });
    Repaint();
    return true;
}

bool COwnerDrawButton::Create(ui::Window parent, int id, const ui::Rect& rect,
                              const std::string& caption) {
    // Without a parent nothing changes, and a button attached earlier stays attached. Otherwise
    // Attach replaces the earlier button.
    if (parent.IsNull()) return false;
    ui::Window w = parent.CreateChild(ui::ControlKind::OwnerDrawButton, id, rect, caption);
    return Attach(ui::Button(w));
}

void COwnerDrawButton::Detach() {
    if (button_.IsNull()) {
        button_ = ui::Button();
        return;
    }
    // The handlers must be cleared while button_ still refers to the window; after the handle is
    // reset they could no longer be reached.
    button_.SetMouseHandler({});
    button_.SetHoverHandler({});
    button_.SetEnableHandler({});
    button_.SetSysColorHandler({});
    // The window may outlive this object: it then paints nothing of its own.
    button_.SetOwnerDraw({});
    button_ = ui::Button();
    // A button attached later must not start out lit by the old one's hover.
    hover_ = false;
}

void COwnerDrawButton::Invalidate() { Repaint(); }

void COwnerDrawButton::Repaint() {
    if (!button_.IsNull()) button_.Invalidate();
}

// ---- pictures ----------------------------------------------------------------

void COwnerDrawButton::SetResources(const ui::ResourceSet& resources) {
    resources_ = resources;
    ownResources_ = true;
}

// Does not repaint; callers do that once the new pictures are in place, so the button is not
// redrawn for the step in between.
void COwnerDrawButton::FreeResources() {
    iconIn_ = ui::Icon();
    iconOut_ = ui::Icon();
    bitmapIn_ = ButtonBitmap();
    bitmapOut_ = ButtonBitmap();
}

int COwnerDrawButton::SetIcon(const ui::Icon& iconIn, const ui::Icon& iconOut) {
    FreeResources();
    // Without picture support no setter ever stores a picture, so nothing visible has changed and
    // no repaint is needed.
    if (!profile_.images) return kBtnInvalidResource;
    // A null iconIn is accepted and leaves the button without an icon: DrawItem tests only
    // iconIn_, so an iconOut given alone is not shown.
    iconIn_ = iconIn;
    iconOut_ = iconOut;
    Repaint();
    return kBtnOk;
}

int COwnerDrawButton::SetIconResource(int idIn, int cxIn, int cyIn, int idOut, int cxOut,
                                      int cyOut) {
    const ui::ResourceSet& set = ownResources_ ? resources_ : ui::DefaultResources();
    ui::Icon in = set.LoadIcon(idIn);
    ui::Icon out = idOut ? set.LoadIcon(idOut) : ui::Icon();
    // Both icons are loaded before either is stored. If the second one was asked for and fails,
    // the first is dropped too, together with whatever the button showed before. An idOut of 0
    // means no second icon and is no failure.
    if (in.IsNull() || (idOut && out.IsNull())) {
        FreeResources();
        Repaint();
        return kBtnInvalidResource;
    }
    return SetIcon(scaled(in, cxIn, cyIn), scaled(out, cxOut, cyOut));
}

COwnerDrawButton::Mask COwnerDrawButton::CreateBitmapMask(const ui::Bitmap& bitmap, int w, int h,
                                                          ui::Color transparent) {
    Mask mask;
    if (bitmap.IsNull() || w <= 0 || h <= 0) return mask;
    mask.width = w;
    mask.height = h;
    mask.bits.assign(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
    // Only the low 24 bits take part in the comparison, so 0xFF00FF00 selects the same pixels as
    // 0x00FF00.
    const ui::Color key = transparent & 0xFFFFFFu;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            px[i] = bitmap.PixelArgb(x, y);
            // w and h may exceed the bitmap. Positions beyond its edges are never marked
            // transparent, whatever the key colour is.
            if (x < bitmap.Width() && y < bitmap.Height() && bitmap.PixelColor(x, y) == key) {
                mask.bits[i] = 0xFF;
                px[i] = 0xFF000000u;  // black, so that the face shows through
            }
        }
    }
    mask.blackened = ui::Bitmap(w, h, std::move(px));
    mask.blackened.id = bitmap.id;
    return mask;
}

// Derives everything painting needs from one source bitmap. `out` is written only after the mask
// has succeeded, so a failure leaves it untouched.
bool COwnerDrawButton::MakeBitmap(const ui::Bitmap& source, ui::Color transparent,
                                  ButtonBitmap& out) {
    const int w = source.Width(), h = source.Height();
    Mask mask = CreateBitmapMask(source, w, h, transparent);
    if (mask.IsNull()) return false;
    std::vector<std::uint32_t> shown(std::size_t(w) * std::size_t(h));
    // Transparency is taken from the mask, not from the colour black: pixels that were black in
    // the source stay visible, while masked ones become 0, with zero alpha.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shown[std::size_t(y) * w + x] =
                mask.IsTransparent(x, y) ? 0u : mask.blackened.PixelArgb(x, y);
    // Must come before the mask is moved into `out` below, since the picture is copied from the
    // mask's blackened bitmap.
    out.picture = mask.blackened;
    out.shown = ui::Icon(ui::Bitmap(w, h, std::move(shown)));
    out.shown.id = source.id;
    out.mask = std::move(mask);
    out.transparent = transparent;
    return true;
}

int COwnerDrawButton::SetBitmaps(const ui::Bitmap& bitmapIn, ui::Color colourIn,
                                 const ui::Bitmap& bitmapOut, ui::Color colourOut) {
    FreeResources();
    if (!profile_.images) return kBtnInvalidResource;
    int result = kBtnOk;
    if (!bitmapIn.IsNull() && !MakeBitmap(bitmapIn, colourIn, bitmapIn_)) result = kBtnFailedMask;
    // The second bitmap is tried only if the first worked, and any failure releases both, so the
    // button never keeps half a pair. Null bitmaps are skipped without an error.
    if (result == kBtnOk && !bitmapOut.IsNull() && !MakeBitmap(bitmapOut, colourOut, bitmapOut_))
        result = kBtnFailedMask;
    if (result != kBtnOk) FreeResources();
    Repaint();
    return result;
}

int COwnerDrawButton::SetBitmapResource(int idIn, ui::Color colourIn, int idOut,
                                        ui::Color colourOut) {
    const ui::ResourceSet& set = ownResources_ ? resources_ : ui::DefaultResources();
    ui::Bitmap in = set.LoadBitmap(idIn);
    ui::Bitmap out = idOut ? set.LoadBitmap(idOut) : ui::Bitmap();
    // The same all-or-nothing rule as for icons: a requested bitmap that does not load also
    // removes the pictures shown so far.
    if (in.IsNull() || (idOut && out.IsNull())) {
        FreeResources();
        Repaint();
        return kBtnInvalidResource;
    }
    return SetBitmaps(in, colourIn, out, colourOut);
}

// ---- colours -------------------------------------------------------------------

int COwnerDrawButton::SetColor(int index, ui::Color colour, bool repaint) {
    if (index < 0 || index >= kColorSlots) return kBtnInvalidIndex;
    colors_[std::size_t(index)] = colour;
    if (repaint) Repaint();
    return kBtnOk;
}

ui::Color COwnerDrawButton::GetColor(int index) const {
    // An index out of range yields ui::kNoColor instead of reading past the array.
    if (index < 0 || index >= kColorSlots) return ui::kNoColor;
    return colors_[std::size_t(index)];
}

void COwnerDrawButton::ResetColors(bool repaint) {
    // Relies on the slot order: even slots are backgrounds and the odd slot after each is its
    // text, so i = 0, 2, 4 fills the pairs 0/1, 2/3 and 4/5.
    for (int i = 0; i < kColorSlots; i += 2) {
        colors_[std::size_t(i)] = sys(ui::SysColor::BtnFace);
        colors_[std::size_t(i) + 1] = sys(ui::SysColor::BtnText);
    }
    if (repaint) Repaint();
}

void COwnerDrawButton::OnSysColorChange() {
    // Even when the six slots are kept, a repaint is needed, because borders and disabled captions
    // read the system colours at paint time.
    if (profile_.resetColorsOnSysColorChange)
        ResetColors(true);
    else
        Repaint();
}

// ---- state -----------------------------------------------------------------------

void COwnerDrawButton::SetFlat(bool flat, bool repaint) {
    flat_ = flat;
    if (repaint) Repaint();
}

void COwnerDrawButton::LeaveHover() {
    // Acts only on a real change. Several events can end the same hover, such as the mouse leaving
    // and the focus going, and the later ones then cost no repaint.
    if (flat_ && hover_) {
        hover_ = false;
        Repaint();
    }
}

void COwnerDrawButton::EnableWindow(bool enable) {
    // OnEnable is not called here; it arrives through the handler that Attach installed.
    if (!button_.IsNull()) button_.Enable(enable);
}

void COwnerDrawButton::OnEnable(bool enabled) {
    if (enabled || button_.IsNull()) return;
    // Only a button that held the focus passes it on: another control the
    // user is typing in keeps it.
    if (button_.HasFocus()) {
        ui::Window next = button_.NextTabItem();
        if (!next.IsNull())
            next.SetFocus();
        else if (ui::Window parent = button_.Parent(); !parent.IsNull())
            parent.SetFocus();
    }
    // Moving the focus may already have ended the hover through the layer's hover handler; a
    // second call then does nothing.
    LeaveHover();
}

void COwnerDrawButton::OnMouse(const char* what, const ui::MouseEvent& e) {
    // A null event name becomes an empty string, which matches none of the events and is ignored.
    const std::string_view event(what ? what : "");
    if (event == "leave") {
        LeaveHover();
        return;
    }
    if (event == "up") {
        // A click gives the button the focus, as a click on a push button does.
        if (!button_.IsNull() && button_.IsEnabled() && button_.GetClientRect().Contains(e.pos))
            button_.SetFocus();
        return;
    }
    // "enter" carries neither a position nor the buttons: the moves decide.
    if (event != "move") return;
    // A press that started elsewhere does not light the button.
    if (e.leftDown && !hover_) return;
    if (!flat_) return;
    if (!button_.IsNull() && button_.GetClientRect().Contains(e.pos)) {
        if (!hover_) {
            hover_ = true;
            Repaint();
        }
    } else {
        LeaveHover();
    }
}

// ---- drawing ---------------------------------------------------------------------

ui::Color COwnerDrawButton::BackgroundForState() const {
    // Hover and press outrank focus, so a focused button still lights up under the mouse.
    if (hover_ || pressed_) return colors_[kBkHover];
    if (focused_) return colors_[kBkFocus];
    return colors_[kBkNormal];
}

ui::Color COwnerDrawButton::TextForState() const {
    if (hover_ || pressed_) return colors_[kFgHover];
    // With focusedCaptionColor off, as in kPluginButtons, a focused caption uses slot 3 although
    // the background still comes from slot 4.
    if (focused_ && profile_.focusedCaptionColor) return colors_[kFgFocus];
    return colors_[kFgNormal];
}

void COwnerDrawButton::DrawItem(ui::Canvas& canvas, const ui::ButtonDrawState& state) {
    // Stored before any drawing step runs, because the steps and the colour choice read these
    // members. hover_ is not part of the request; it comes from mouse tracking.
    pressed_ = state.pressed;
    focused_ = state.focused;
    disabled_ = state.disabled;
    const ui::Rect item = state.rect;

    canvas.SetBkMode(ui::BkMode::Transparent);
    OnDrawBackground(canvas, item);
    OnDrawBorder(canvas, item);

    const std::string caption = button_.IsNull() ? std::string() : button_.GetText();
    // Starts as the whole button. The picture step moves its left edge past the picture, so it
    // must run before the caption is drawn.
    ui::Rect captionRect = item;
    if (!iconIn_.IsNull()) DrawIconImage(canvas, !caption.empty(), item, captionRect, pressed_, disabled_);
    if (!bitmapIn_.picture.IsNull()) {
        canvas.SetBkColor(0xFFFFFF);
        DrawBitmapImage(canvas, !caption.empty(), item, captionRect, pressed_, disabled_);
    }
    if (!caption.empty()) DrawCaption(canvas, caption, item, captionRect, pressed_, disabled_);

    // While drawFlatFocus_ is false, a flat button shows its focus only through the colour slots.
    if ((!flat_ || drawFlatFocus_) && focused_) canvas.DrawFocusRect(item.Deflate(3));
}

void COwnerDrawButton::OnDrawBackground(ui::Canvas& canvas, const ui::Rect& rect) {
    ui::Rect r = rect;
    if (!flat_ && (focused_ || IsDefault())) {
        canvas.FrameRect(r, 0x000000);
        r = r.Deflate(1);
    }
    canvas.FillRect(r, BackgroundForState());
}

void COwnerDrawButton::OnDrawBorder(ui::Canvas& canvas, const ui::Rect& rect) {
    if (flat_) {
        if (!drawBorder_) return;
        // Pressed is tested before hover because both are usually set during a click. The two
        // cases swap the same pair of colours, which turns the raised edge into a sunken one; an
        // idle flat button gets no edge.
        if (pressed_)
            canvas.Draw3dRect(rect, sys(ui::SysColor::BtnShadow), sys(ui::SysColor::BtnHighlight));
        else if (hover_)
            canvas.Draw3dRect(rect, sys(ui::SysColor::BtnHighlight), sys(ui::SysColor::BtnShadow));
        return;
    }
    if (pressed_) {
        canvas.FrameRect(rect, sys(ui::SysColor::BtnShadow));
        return;
    }
    canvas.Draw3dRect(rect, sys(ui::SysColor::BtnHighlight), sys(ui::SysColor::DkShadow3d));
    canvas.Draw3dRect(rect.Deflate(1), sys(ui::SysColor::Light3d), sys(ui::SysColor::BtnShadow));
}

ui::Rect COwnerDrawButton::PrepareImageRect(bool hasCaption, const ui::Rect& itemRect,
                                            ui::Rect& captionRect, bool pressed, int w,
                                            int h) const {
    // For a 16 x 16 picture in a 100 x 30 button at 0,0 with a caption, left is 3, top is 7 and
    // the caption starts at 19, right where the picture ends. Without a caption the picture is
    // centred at left 42.
    int left;
    if (hasCaption) {
        left = itemRect.left + kImageMarginX;
        captionRect.left += w + kImageMarginX;
    } else {
        left = itemRect.left + (itemRect.Width() - w) / 2;
    }
    const int top = itemRect.top + (itemRect.Height() - h) / 2;
    ui::Rect r = ui::Rect::FromXywh(left, top, w, h);
    // Only the picture is shifted here; DrawCaption applies the same offset to the text itself, so
    // captionRect must not be shifted as well.
    if (pressed) r = r.Offset(kPressedOffsetX, kPressedOffsetY);
    return r;
}

void COwnerDrawButton::DrawIconImage(ui::Canvas& canvas, bool hasCaption, const ui::Rect& itemRect,
                                     ui::Rect& captionRect, bool pressed, bool disabled) {
    // The out icon needs both an idle button and a picture of its own; otherwise the in icon
    // serves every state. Layout uses the chosen icon's size, so two icons of different widths
    // make the caption move on hover.
    const ui::Icon& icon = (!pressed && !hover_ && !iconOut_.IsNull()) ? iconOut_ : iconIn_;
    const ui::Rect r =
        PrepareImageRect(hasCaption, itemRect, captionRect, pressed, icon.Width(), icon.Height());
    canvas.DrawIcon(icon, r.left, r.top, disabled);
}

void COwnerDrawButton::DrawBitmapImage(ui::Canvas& canvas, bool hasCaption,
                                       const ui::Rect& itemRect, ui::Rect& captionRect,
                                       bool pressed, bool disabled) {
    const ButtonBitmap& b =
        (!pressed && !hover_ && !bitmapOut_.picture.IsNull()) ? bitmapOut_ : bitmapIn_;
    const ui::Rect r = PrepareImageRect(hasCaption, itemRect, captionRect, pressed,
                                        b.picture.Width(), b.picture.Height());
    // The see-through copy is the bitmap drawn through its mask: the face
    // shows wherever the bitmap had its transparent colour.
    canvas.DrawIcon(b.shown, r.left, r.top, disabled && drawDisabledBitmapGreyed_);
}

std::string COwnerDrawButton::FirstFitting(ui::Canvas& canvas, const std::string& caption, int width) {
    if (canvas.MeasureText(caption).cx <= width) return caption;
    // Tries ever longer prefixes and stops at the first that is too wide. In "Grün" the ü takes
    // bytes 2 and 3, so end = 3 is skipped and the cuts tried are 1, 2, 4 and 5. If not even the
    // first character fits, the result is empty.
    std::size_t fits = 0;
    for (std::size_t end = 1; end <= caption.size(); ++end) {
        // Only at the end of a character: the next byte is no continuation byte.
        if (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) continue;
        if (canvas.MeasureText(caption.substr(0, end)).cx > width) break;
        fits = end;
    }
    return caption.substr(0, fits);
}

void COwnerDrawButton::DrawCaption(ui::Canvas& canvas, const std::string& whole,
                                   const ui::Rect& /*itemRect*/, const ui::Rect& captionRect,
                                   bool pressed, bool disabled) {
    ui::Rect area = captionRect;
    if (pressed) area = area.Offset(kPressedOffsetX, kPressedOffsetY);

    // The text gets two pixels less than the area, 38 of 40 for example; the lower bound of 0
    // covers an area that a wide picture has used up.
    const std::string caption = oneLineCaption_ ? FirstFitting(canvas, whole, std::max(0, area.Width() - 2)) : whole;
    const unsigned wrap = oneLineCaption_ ? ui::kTextSingleLine : ui::kTextWordBreak;
    ui::Rect text = area;
    // Measures only: the rectangle shrinks to the text. It needs the same wrap flag as the drawing
    // below, or the measured and drawn line breaks would differ.
    canvas.DrawText(caption, text, wrap | ui::kTextCenter | ui::kTextCalcRect);
    // Centres the measured block: text of 50 x 16 in an area of 80 x 30 moves 15 right and 7 down.
    text = text.Offset((area.Width() - text.Width()) / 2, (area.Height() - text.Height()) / 2);

    const unsigned flags = wrap | ui::kTextCenter;
    if (disabled) {
        // The highlight copy, one pixel down and right, has to go first so that the
        // shadow-coloured text lies on top and looks engraved. The colour slots play no part in a
        // disabled caption.
        canvas.SetTextColor(sys(ui::SysColor::BtnHighlight));
        canvas.DrawText(caption, text.Offset(1, 1), flags);
        canvas.SetTextColor(sys(ui::SysColor::BtnShadow));
        canvas.DrawText(caption, text, flags);
        return;
    }
    canvas.SetTextColor(TextForState());
    canvas.SetBkColor(BackgroundForState());
    canvas.SetBkMode(ui::BkMode::Transparent);
    canvas.DrawText(caption, text, flags);
}

}  // namespace controls
