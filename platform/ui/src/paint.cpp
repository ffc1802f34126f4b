// The recording canvas and the looks the layer draws itself (statics,
// frames, group boxes, pictures, progress bars, owner-drawn buttons, and a
// plain rendering of the native kinds for headless painting).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core.h"

namespace ui {

// ---- RecordingCanvas -------------------------------------------------------

namespace {
// Turns drawing calls into a list of operations that tests can read, and paints the controls on
// whatever Canvas they are given. On the recording canvas, pens, brushes, fonts, colours and the
// offset are kept as state, and each drawing call stores the values it needs with its shifted
// rectangle, so state must be set before the call that uses it. PaintControl copies a node under
// ModelMutex, lets the lock go, and then picks the look by kind or runs the control's own
// callbacks. Raw pixel rows are checked and converted to a Bitmap separately.
DrawOp MakeOp(const char* op, Rect r = {}, Color c = 0, Color c2 = 0) {
    DrawOp o;
    o.op = op;
    o.rect = r;
    o.color = c;
    o.color2 = c2;
    return o;
}
}  // namespace

RecordingCanvas::RecordingCanvas(Size size, int dpi) : size_(size), dpi_(dpi) {}
Size RecordingCanvas::GetSize() const { return size_; }
int RecordingCanvas::Dpi() const { return dpi_; }
void RecordingCanvas::SetPen(const Pen& pen) { st_.pen = pen; }
void RecordingCanvas::SetBrush(const Brush& brush) { st_.brush = brush; }
void RecordingCanvas::SetFont(const Font& font) { st_.font = font; }
void RecordingCanvas::SetTextColor(Color c) { st_.text = c; }
void RecordingCanvas::SetBkColor(Color c) { st_.bk = c; }
void RecordingCanvas::SetBkMode(BkMode mode) { st_.mode = mode; }
Color RecordingCanvas::GetTextColor() const { return st_.text; }
Color RecordingCanvas::GetBkColor() const { return st_.bk; }
// Saves pen, brush, font, colours and offset together. The position set by MoveTo lies outside
// this state, so Restore does not bring it back.
void RecordingCanvas::Save() { stack_.push_back(st_); }
void RecordingCanvas::Restore() {
    // A Restore without a matching Save leaves the state as it is.
    if (stack_.empty()) return;
    st_ = stack_.back();
    stack_.pop_back();
}
void RecordingCanvas::Translate(int dx, int dy) {
    // Offsets add up: (10,0) followed by (5,5) shifts later drawing by (15,5), until Restore
    // brings back the saved offset.
    st_.dx += dx;
    st_.dy += dy;
}
Rect RecordingCanvas::Shift(const Rect& r) const { return r.Offset(st_.dx, st_.dy); }
// Clipping is recorded but not applied: later operations keep their full rectangles even where
// they lie outside the clip.
void RecordingCanvas::ClipRect(const Rect& r) { ops_.push_back(MakeOp("clip", Shift(r))); }
void RecordingCanvas::FillRect(const Rect& r, Color c) { ops_.push_back(MakeOp("fill", Shift(r), c)); }
void RecordingCanvas::FrameRect(const Rect& r, Color c) { ops_.push_back(MakeOp("frame", Shift(r), c)); }
void RecordingCanvas::Rectangle(const Rect& r) {
    // A hollow brush is stored as kNoColor in color2, which tells an unfilled shape from one
    // filled with a colour. Ellipse and Polygon do the same.
    DrawOp o = MakeOp("rect", Shift(r), st_.pen.color, st_.brush.hollow ? kNoColor : st_.brush.color);
    ops_.push_back(o);
}
void RecordingCanvas::Ellipse(const Rect& r) {
    ops_.push_back(MakeOp("ellipse", Shift(r), st_.pen.color, st_.brush.hollow ? kNoColor : st_.brush.color));
}
// Kept without the offset, which LineTo adds for both ends. A Translate between the two calls
// therefore moves the whole line.
void RecordingCanvas::MoveTo(int x, int y) { pos_ = Point{x, y}; }
void RecordingCanvas::LineTo(int x, int y) {
    // The rectangle holds the start and end points and not a sorted box: a line drawn to the left
    // has right smaller than left.
    ops_.push_back(MakeOp("line", Rect{pos_.x, pos_.y, x, y}.Offset(st_.dx, st_.dy), st_.pen.color));
    pos_ = Point{x, y};
}
void RecordingCanvas::Polyline(const std::vector<Point>& pts) {
    DrawOp o = MakeOp("polyline", {}, st_.pen.color);
    o.text = std::to_string(pts.size()) + " points";
    // Only the first and last points are stored, plus the number of points in the text. An empty
    // list keeps the default rectangle.
    if (!pts.empty()) o.rect = Rect{pts.front().x, pts.front().y, pts.back().x, pts.back().y}.Offset(st_.dx, st_.dy);
    ops_.push_back(o);
}
void RecordingCanvas::Polygon(const std::vector<Point>& pts) {
    DrawOp o = MakeOp("polygon", {}, st_.pen.color, st_.brush.hollow ? kNoColor : st_.brush.color);
    o.text = std::to_string(pts.size()) + " points";
    if (!pts.empty()) {
        // Starts from the first point, because starting at (0,0) would stretch the box to the
        // origin. The points (7,4), (13,4) and (10,7) give the box 7,4,13,7, whose right and
        // bottom are the largest coordinates themselves.
        Rect b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
        for (auto& p : pts) {
            b.left = std::min(b.left, p.x);
            b.top = std::min(b.top, p.y);
            b.right = std::max(b.right, p.x);
            b.bottom = std::max(b.bottom, p.y);
        }
        o.rect = Shift(b);
    }
    ops_.push_back(o);
}
void RecordingCanvas::SetPixel(int x, int y, Color c) {
    ops_.push_back(MakeOp("pixel", Rect::FromXywh(x, y, 1, 1).Offset(st_.dx, st_.dy), c));
}
void RecordingCanvas::Draw3dRect(const Rect& r, Color tl, Color br) {
    ops_.push_back(MakeOp("3drect", Shift(r), tl, br));
}
void RecordingCanvas::DrawEdge(const Rect& r, Edge edge) {
    DrawOp o = MakeOp("edge", Shift(r));
    // Operations have no field for the edge style, so it travels in flags; the icon's disabled
    // state and the depth of raw pixels do the same.
    o.flags = static_cast<unsigned>(edge);
    ops_.push_back(o);
}
void RecordingCanvas::DrawFocusRect(const Rect& r) { ops_.push_back(MakeOp("focus", Shift(r))); }

// An estimate that needs no font files, so it gives the same numbers on each machine. ASCII
// characters count half the font height and others the full height: with height -13, "OK" is 2 * 6
// = 12 wide and 13 high.
Size RecordingCanvas::MeasureText(const std::string& text) {
    Font f = st_.font.IsDefault() ? defaultFont_ : st_.font;
    int em = std::abs(f.height);
    // A height of 0 would make text vanish from the layout, so 12 stands in for it.
    if (em == 0) em = 12;
    int w = 0;
    for (char32_t c : ToU32(text)) w += c < 0x80 ? em / 2 : em;
    return Size{w, em};
}

int RecordingCanvas::DrawText(const std::string& text, Rect& r, unsigned flags) {
    Size s = MeasureText(text);
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if ((flags & kTextWordBreak) && r.Width() > 0 && !(flags & kTextSingleLine)) {
        // Rounds up to whole lines: text 100 wide in a rectangle 40 wide gives (100 + 39) / 40 = 3
        // lines. The count does not drop below the one the line breaks ask for.
        lines = std::max(lines, (s.cx + r.Width() - 1) / std::max(1, r.Width()));
    }
    int h = s.cy * std::max(1, lines);
    // Measuring only: r is resized from its top left corner and nothing is recorded, so r must be
    // a variable the caller reads afterwards.
    if (flags & kTextCalcRect) {
        int w = (flags & kTextWordBreak) ? std::min(s.cx, std::max(1, r.Width())) : s.cx;
        r.right = r.left + w;
        r.bottom = r.top + h;
        return h;
    }
    // The background colour is stored only in opaque mode; kNoColor means the text lets what is
    // beneath show through.
    DrawOp o = MakeOp("text", Shift(r), st_.text, st_.mode == BkMode::Opaque ? st_.bk : kNoColor);
    o.text = text;
    o.flags = flags;
    // The default font is replaced by the one set for this canvas, so the record names the font
    // that was also used for measuring.
    o.font = st_.font.IsDefault() ? defaultFont_ : st_.font;
    ops_.push_back(o);
    return h;
}

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
    Size s = MeasureText(text);
    DrawOp o = MakeOp("text", Rect::FromXywh(x, y, s.cx, s.cy).Offset(st_.dx, st_.dy), st_.text,
             st_.mode == BkMode::Opaque ? st_.bk : kNoColor);
    o.text = text;
    o.font = st_.font.IsDefault() ? defaultFont_ : st_.font;
    ops_.push_back(o);
}

void RecordingCanvas::DrawBitmap(const Bitmap& b, int x, int y) {
    DrawOp o = MakeOp("bitmap", Rect::FromXywh(x, y, b.Width(), b.Height()).Offset(st_.dx, st_.dy));
    // A bitmap is recorded by its id and place; its pixels are not stored.
    o.id = b.id;
    ops_.push_back(o);
}
void RecordingCanvas::StretchBitmap(const Bitmap& b, const Rect&, const Rect& dst) {
    // The source rectangle is not recorded, so stretching two parts of one bitmap to the same
    // place gives equal operations.
    DrawOp o = MakeOp("bitmap", Shift(dst));
    o.id = b.id;
    o.text = "stretch";
    ops_.push_back(o);
}
void RecordingCanvas::DrawBitmapTransparent(const Bitmap& b, int x, int y, Color transparent) {
    DrawOp o = MakeOp("bitmap", Rect::FromXywh(x, y, b.Width(), b.Height()).Offset(st_.dx, st_.dy), transparent);
    o.id = b.id;
    o.text = "transparent";
    ops_.push_back(o);
}
void RecordingCanvas::DrawIcon(const Icon& icon, int x, int y, bool disabled) {
    DrawOp o = MakeOp("icon", Rect::FromXywh(x, y, icon.Width(), icon.Height()).Offset(st_.dx, st_.dy));
    o.id = icon.id;
    o.flags = disabled ? 1u : 0u;
    ops_.push_back(o);
}
void RecordingCanvas::DrawPixels(const PixelView& px, int x, int y) {
    DrawOp o = MakeOp("pixels", Rect::FromXywh(x, y, px.width, px.height).Offset(st_.dx, st_.dy));
    o.flags = static_cast<unsigned>(px.bitsPerPixel);
    ops_.push_back(o);
}
void RecordingCanvas::StretchPixels(const PixelView& px, const Rect& dst) {
    DrawOp o = MakeOp("pixels", Shift(dst));
    o.flags = static_cast<unsigned>(px.bitsPerPixel);
    o.text = "stretch";
    ops_.push_back(o);
}

// ---- Pixels ----------------------------------------------------------------

bool PixelsDrawable(const PixelView& px) {
    if (!px.bits || px.width <= 0 || px.height <= 0) return false;
    if (px.bitsPerPixel != 8 && px.bitsPerPixel != 24) return false;
    // Worked out in 64 bits, since width times bytes can overflow an int. At 24 bits a row 3
    // pixels wide needs 9 bytes; a stride of 12 with padding passes, while 8 or a negative stride
    // is refused.
    long long minStride = static_cast<long long>(px.width) * (px.bitsPerPixel / 8);
    if (px.stride < minStride) return false;
    // Indexed pixels need at least one palette entry, because BitmapFromPixels falls back to entry
    // 0.
    return px.bitsPerPixel != 8 || (px.palette && px.paletteCount > 0);
}

Bitmap BitmapFromPixels(const PixelView& px) {
    // Everything below relies on this check: the depth is 8 or 24, the sizes are positive and each
    // row is long enough. Pixels that fail it give an empty bitmap.
    if (!PixelsDrawable(px)) return {};
    std::vector<uint32_t> out(static_cast<size_t>(px.width) * static_cast<size_t>(px.height));
    for (int y = 0; y < px.height; ++y) {
        // The output runs from the top down. For a bottom-up source of height 4, output row 0
        // comes from source row 3 and row 3 from row 0.
        int srcRow = px.bottomUp ? px.height - 1 - y : y;
        const uint8_t* row = px.bits + static_cast<ptrdiff_t>(srcRow) * px.stride;
        for (int x = 0; x < px.width; ++x) {
            uint8_t b, g, r;
            if (px.bitsPerPixel == 8) {
                int i = row[x];
                if (i >= px.paletteCount) i = 0;   // an index past the palette shows entry 0
                // A palette entry takes four bytes, in the order blue, green, red and one that is
                // not read. The 24-bit rows use the same order with three bytes.
                const uint8_t* q = px.palette + 4 * i;
                b = q[0];
                g = q[1];
                r = q[2];
            } else {
                const uint8_t* q = row + 3 * x;
                b = q[0];
                g = q[1];
                r = q[2];
            }
            // Packed with alpha on top and set to opaque: blue 0x10, green 0x20 and red 0x30
            // become 0xFF302010.
            out[static_cast<size_t>(y) * static_cast<size_t>(px.width) + static_cast<size_t>(x)] =
                0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
        }
    }
    return Bitmap(px.width, px.height, std::move(out));
}

// ---- Looks -----------------------------------------------------------------

namespace {

Color Sys(SysColor c) { return GetSysColor(c); }

// Two nested outlines with the shadow and highlight colours swapped, which together look like a
// groove.
void Etched(Canvas& c, const Rect& r) {
    c.Draw3dRect(r, Sys(SysColor::BtnShadow), Sys(SysColor::BtnHighlight));
    c.Draw3dRect(r.Deflate(1), Sys(SysColor::BtnHighlight), Sys(SysColor::BtnShadow));
}

unsigned AlignFlags(Align a) {
    return a == Align::Center ? kTextCenter : a == Align::Right ? kTextRight : kTextLeft;
}

void PaintButtonFace(Canvas& c, const Node& n, const Rect& r, const std::string& text) {
    Color face = n.bkColor != kNoColor ? n.bkColor : Sys(SysColor::BtnFace);
    Rect f = r;
    // The black outline takes one pixel from the face. Only f shrinks; the image and the text are
    // placed from r, so they stay put when the focus comes or goes.
    if (n.isDefault || n.focused) {
        c.FrameRect(f, 0);
        f = f.Deflate(1);
    }
    c.FillRect(f, face);
    if (n.pressed) {
        c.FrameRect(f, Sys(SysColor::BtnShadow));
    } else {
        c.Draw3dRect(f, Sys(SysColor::BtnHighlight), Sys(SysColor::DkShadow3d));
        c.Draw3dRect(f.Deflate(1), Sys(SysColor::Light3d), Sys(SysColor::BtnShadow));
    }
    // A pressed button moves its content one pixel right and down, so it seems to sink.
    Rect t = n.pressed ? r.Offset(1, 1) : r;
    // A bitmap wins over an icon. Either is centred and drawn before the text, which then goes
    // over it.
    if (!n.bitmap.IsNull()) {
        c.DrawBitmap(n.bitmap, t.left + (t.Width() - n.bitmap.Width()) / 2, t.top + (t.Height() - n.bitmap.Height()) / 2);
    } else if (!n.icon.IsNull()) {
        c.DrawIcon(n.icon, t.left + (t.Width() - n.icon.Width()) / 2, t.top + (t.Height() - n.icon.Height()) / 2,
                   !n.enabled);
    }
    c.SetBkMode(BkMode::Transparent);
    // Disabled text is drawn twice for an engraved look: a light copy one pixel off, then the dark
    // one. The light copy must come first or it would cover the dark one.
    if (!n.enabled) {
        c.SetTextColor(Sys(SysColor::BtnHighlight));
        c.DrawText(text, t.Offset(1, 1), kTextCenter | kTextVCenter | kTextSingleLine);
        c.SetTextColor(Sys(SysColor::BtnShadow));
    } else {
        c.SetTextColor(n.textColor != kNoColor ? n.textColor : Sys(SysColor::BtnText));
    }
    c.DrawText(text, t, kTextCenter | kTextVCenter | kTextSingleLine);
    if (n.focused) c.DrawFocusRect(r.Deflate(3));
}

void PaintCheck(Canvas& c, const Node& n, const Rect& r, const std::string& text, int fontH) {
    if (n.bkColor != kNoColor) c.FillRect(r, n.bkColor);
    int box = 13;
    // Centres the box in the height: in a control 23 high it starts (23 - 13) / 2 = 5 below the
    // top.
    int y = r.top + (r.Height() - box) / 2;
    Rect b = Rect::FromXywh(r.left, y, box, box);
    bool radio = n.kind == ControlKind::Radio;
    c.SetPen(Pen{PenStyle::Solid, 1, Sys(SysColor::BtnShadow)});
    c.SetBrush(Brush::Solid(n.enabled ? Sys(SysColor::Window) : Sys(SysColor::BtnFace)));
    if (radio) c.Ellipse(b);
    else c.Rectangle(b);
    if (n.check) {
        // A check value of 2 is drawn with a gray pen, and other values above zero with the normal
        // text colour.
        c.SetPen(Pen{PenStyle::Solid, 2, n.check == 2 ? Sys(SysColor::GrayText) : Sys(SysColor::WindowText)});
        if (radio) {
            c.SetBrush(Brush::Solid(Sys(SysColor::WindowText)));
            // Deflating the 13 pixel circle by 4 on each side leaves a dot of 5 pixels in its
            // middle.
            c.Ellipse(b.Deflate(4));
        } else {
            c.MoveTo(b.left + 3, b.top + 6);
            c.LineTo(b.left + 5, b.top + 9);
            c.LineTo(b.left + 10, b.top + 3);
        }
    }
    c.SetBkMode(BkMode::Transparent);
    c.SetTextColor(!n.enabled ? Sys(SysColor::GrayText) : n.textColor != kNoColor ? n.textColor : Sys(SysColor::BtnText));
    Rect t{r.left + box + 4, r.top, r.right, r.bottom};
    (void)fontH;
    c.DrawText(StripPrefix(text), t, kTextLeft | kTextVCenter | kTextSingleLine);
    if (n.focused) {
        // Measured on a copy, since kTextCalcRect overwrites the rectangle and t is still needed
        // to place the focus frame.
        Rect m = t;
        c.DrawText(StripPrefix(text), m, kTextLeft | kTextSingleLine | kTextCalcRect);
        int h = m.Height();
        // Puts the frame one pixel outside the text, centred like the text itself: with t 23 high
        // and text 13 high it starts 4 below t.top and is 15 high.
        m = Rect::FromXywh(t.left - 1, t.top + (t.Height() - h) / 2 - 1, m.Width() + 2, h + 2);
        c.DrawFocusRect(m);
    }
}

void PaintList(Canvas& c, const Node& n, const Rect& r, int fontH) {
    // The list's own background comes first, then the control's, then the system window colour.
    // Cells without a colour of their own use the result too.
    Color bk = n.listBk != kNoColor ? n.listBk : n.bkColor != kNoColor ? n.bkColor : Sys(SysColor::Window);
    c.FillRect(r, bk);
    // With a font height of 12 the header is 20 high and each row 18, so row 3 starts at 2 + 20 +
    // 54 = 76. Without a header the rows start at 2.
    int headH = n.Has("noheader") ? 0 : fontH + 8;
    int rowH = fontH + 6;
    int x = 2;
    for (size_t col = 0; col < n.columns.size(); ++col) {
        const ListColumn& h = n.columns[col];
        Rect item = Rect::FromXywh(x, 2, h.width, headH);
        if (headH > 0) {
            if (n.headerPaint) {
                // Save and Restore keep whatever the callback sets, such as colours or a font, out
                // of the rest of the list.
                c.Save();
                n.headerPaint(c, static_cast<int>(col), item, false);
                c.Restore();
            } else {
                c.FillRect(item, Sys(SysColor::BtnFace));
                c.Draw3dRect(item, Sys(SysColor::BtnHighlight), Sys(SysColor::BtnShadow));
                c.SetBkMode(BkMode::Transparent);
                c.SetTextColor(Sys(SysColor::BtnText));
                Rect t = item.Deflate(4, 0);
                // Keeps the heading clear of the sort arrow. With a header 20 high, 15 pixels are
                // kept free: the arrow is 10 wide and ends 5 before the edge.
                if (n.sortColumn == static_cast<int>(col)) t.right -= headH / 4 * 3;
                c.DrawText(h.heading, t, AlignFlags(h.align) | kTextVCenter | kTextSingleLine | kTextEndEllipsis | kTextNoPrefix);
                if (n.sortColumn == static_cast<int>(col)) {
                    int d = headH / 4;
                    int ax = item.right - d - 2 * d;
                    // Ascending order gets the triangle that points up, descending the one that
                    // points down.
                    std::vector<Point> tri = n.sortAscending
                                                 ? std::vector<Point>{{ax + d, item.top + d}, {ax, item.bottom - d}, {ax + 2 * d, item.bottom - d}}
                                                 : std::vector<Point>{{ax, item.top + d}, {ax + 2 * d, item.top + d}, {ax + d, item.bottom - d}};
                    c.SetPen(Pen{PenStyle::Solid, 1, Sys(SysColor::BtnShadow)});
                    c.SetBrush(Brush::Hollow());
                    c.Polygon(tri);
                }
            }
        }
        for (size_t row = 0; row < n.rows.size(); ++row) {
            Rect cell = Rect::FromXywh(x, 2 + headH + static_cast<int>(row) * rowH, h.width, rowH);
            // Rows starting at or below the bottom edge are skipped, which keeps long lists cheap.
            // A row that is only partly in view is still painted.
            if (cell.top >= r.bottom) break;
            bool sel = n.selRow == static_cast<int>(row);
            const ListCell empty;
            // A row may have fewer cells than there are columns; an empty cell then stands in, so
            // the row's background is still filled.
            const ListCell& lc = col < n.rows[row].cells.size() ? n.rows[row].cells[col] : empty;
            if (n.cellPaint) {
                c.Save();
                n.cellPaint(c, static_cast<int>(row), static_cast<int>(col), cell, sel);
                c.Restore();
                // A painted cell is wholly the callback's: the default background, text and grid
                // line are left out.
                continue;
            }
            // Selection overrides the cell's colours, and the cell's colours override the list's.
            Color cb = sel ? Sys(SysColor::Highlight) : lc.bkColor != kNoColor ? lc.bkColor : bk;
            Color ct = sel ? Sys(SysColor::HighlightText)
                           : lc.textColor != kNoColor ? lc.textColor
                           : n.listText != kNoColor   ? n.listText
                                                      : Sys(SysColor::WindowText);
            c.FillRect(cell, cb);
            if (!lc.text.empty()) {
                c.SetBkMode(BkMode::Transparent);
                c.SetTextColor(ct);
                c.DrawText(lc.text, cell.Deflate(6, 0), AlignFlags(h.align) | kTextVCenter | kTextSingleLine | kTextNoPrefix | kTextEndEllipsis);
            }
            if (n.Has("grid")) c.FrameRect(cell, Sys(SysColor::Light3d));
        }
        x += h.width;
    }
    // Drawn last, so that the cells and headers cannot paint over the border.
    c.DrawEdge(r, Edge::Sunken);
}

}  // namespace

void PaintControl(Node& n, Canvas& c) {
    // A copy of what the look needs, so that no user callback runs under the lock.
    std::unique_lock<std::recursive_mutex> l(ModelMutex());
    // A field that is not copied keeps Node's default value in s, so a look that starts to read
    // another field needs a line here as well.
    Node s;   // shallow state copy
    s.kind = n.kind;
    s.flags = n.flags;
    s.values = n.values;
    s.text = n.text;
    s.enabled = n.enabled;
    s.rect = n.rect;
    s.textColor = n.textColor;
    s.bkColor = n.bkColor;
    s.align = n.align;
    s.focused = n.focused;
    s.check = n.check;
    s.pressed = n.pressed;
    s.hovered = n.hovered;
    s.isDefault = n.isDefault;
    s.bitmap = n.bitmap;
    s.icon = n.icon;
    s.readOnly = n.readOnly;
    s.password = n.password;
    s.multiLine = n.multiLine;
    s.items = n.items;
    s.curSel = n.curSel;
    s.lower = n.lower;
    s.upper = n.upper;
    s.pos = n.pos;
    s.barColor = n.barColor;
    s.date = n.date;
    s.columns = n.columns;
    s.rows = n.rows;
    s.selRow = n.selRow;
    s.sortColumn = n.sortColumn;
    s.sortAscending = n.sortAscending;
    s.listText = n.listText;
    s.listBk = n.listBk;
    s.headerPaint = n.headerPaint;
    s.cellPaint = n.cellPaint;
    // The callbacks are copied too, so one that replaces itself on the node while painting does
    // not pull away the copy that is running.
    auto paint = n.paint;
    auto ownerPaint = n.ownerDraw ? n.ownerPaint : nullptr;
    bool ownerDraw = n.ownerDraw;
    // Both are worked out from n and under the lock, as s is a loose copy that has not been linked
    // into the window tree.
    Font font = EffectiveFont(n);
    Color effBk = EffectiveBk(n);
    // The mutex is recursive, so this gives up one level only. A caller that holds ModelMutex
    // would still hold it while the callbacks run.
    l.unlock();

    Size sz = c.GetSize();
    // Painting follows the size of the canvas and not the node's rectangle, with the origin at the
    // control's top left corner.
    Rect r{0, 0, sz.cx, sz.cy};
    int fontH = std::abs(font.height) ? std::abs(font.height) : 12;
    c.SetFont(font);
    // For these three kinds the callback replaces the look. For the other kinds it is called at
    // the end, over the finished look.
    if (paint && (s.kind == ControlKind::Static || s.kind == ControlKind::Custom || s.kind == ControlKind::Picture)) {
        paint(c);
        return;
    }
    // Being disabled beats the control's own colour, which in turn beats the system colour.
    Color text = !s.enabled ? Sys(SysColor::GrayText) : s.textColor != kNoColor ? s.textColor : Sys(SysColor::BtnText);
    switch (s.kind) {
    case ControlKind::Static: {
        if (s.bkColor != kNoColor) {
            c.FillRect(r, s.bkColor);
            c.SetBkMode(BkMode::Opaque);
            c.SetBkColor(s.bkColor);
        } else {
            c.SetBkMode(BkMode::Transparent);
        }
        c.SetTextColor(text);
        unsigned f = AlignFlags(s.align);
        // Vertical centring goes with a single line; without it the text wraps at the control's
        // width.
        if (s.Has("vcenter")) f |= kTextVCenter | kTextSingleLine;
        else f |= kTextWordBreak;
        std::string t = s.Has("noprefix") ? s.text : StripPrefix(s.text);
        // The prefix has been dealt with above, so kTextNoPrefix keeps an ampersand that is left
        // in the text from being read as a marker again.
        c.DrawText(t, r, f | kTextNoPrefix);
        if (s.Has("sunken")) c.DrawEdge(r, Edge::SunkenOuter);
        break;
    }
    case ControlKind::Frame:
        if (s.Has("black")) c.FrameRect(r, 0);
        else if (s.Has("gray")) c.FrameRect(r, Sys(SysColor::BtnShadow));
        else Etched(c, r);
        break;
    case ControlKind::Line:
        c.FillRect(Rect{0, 0, r.right, 1}, Sys(SysColor::BtnShadow));
        c.FillRect(Rect{0, 1, r.right, 2}, Sys(SysColor::BtnHighlight));
        break;
    case ControlKind::GroupBox: {
        // The frame starts at half the font height, so the caption sits on its top line: with
        // height 12 the line is at 6 and the caption takes 0 to 14.
        int top = fontH / 2;
        Etched(c, Rect{0, top, r.right, r.bottom});
        std::string t = StripPrefix(s.text);
        if (!t.empty()) {
            Rect m{8, 0, r.right - 8, fontH + 2};
            c.DrawText(t, m, kTextLeft | kTextSingleLine | kTextCalcRect);
            Rect tr = Rect::FromXywh(8, 0, m.Width() + 4, fontH + 2);
            // Blanks out the piece of frame behind the caption, so the frame has to be drawn
            // before it. The patch is 4 wider than the text, which leaves 2 pixels on each side.
            c.FillRect(tr, effBk);
            c.SetBkMode(BkMode::Transparent);
            c.SetTextColor(text);
            c.DrawText(t, tr.Offset(2, 0), kTextLeft | kTextSingleLine | kTextNoPrefix);
        }
        break;
    }
    case ControlKind::Picture:
        if (s.bkColor != kNoColor) c.FillRect(r, s.bkColor);
        if (!s.bitmap.IsNull()) {
            if (s.Has("stretch")) c.StretchBitmap(s.bitmap, r);
            else if (s.Has("center"))
                c.DrawBitmap(s.bitmap, (r.Width() - s.bitmap.Width()) / 2, (r.Height() - s.bitmap.Height()) / 2);
            else c.DrawBitmap(s.bitmap, 0, 0);
        }
        break;
    case ControlKind::Icon:
        if (!s.icon.IsNull()) c.DrawIcon(s.icon, 0, 0, !s.enabled);
        break;
    case ControlKind::Button:
    case ControlKind::OwnerDrawButton:
        // An owner-drawn button gets no standard face, even when it has no ownerPaint. The kind
        // alone does not decide this; the ownerDraw flag does.
        if (ownerDraw) {
            if (ownerPaint) {
                ButtonDrawState st;
                st.rect = r;
                st.pressed = s.pressed;
                st.focused = s.focused;
                st.disabled = !s.enabled;
                st.hovered = s.hovered;
                st.isDefault = s.isDefault;
                // The callback learns only whether a check is set, so the values 1 and 2 look the
                // same to it.
                st.checked = s.check != 0;
                ownerPaint(c, st);
            }
            break;
        }
        PaintButtonFace(c, s, r, StripPrefix(s.text));
        break;
    case ControlKind::CheckBox:
    case ControlKind::Radio:
        PaintCheck(c, s, r, s.text, fontH);
        break;
    case ControlKind::Edit: {
        c.FillRect(r, effBk);
        if (!s.Has("noborder")) c.DrawEdge(r, Edge::Sunken);
        c.SetBkMode(BkMode::Transparent);
        c.SetTextColor(!s.enabled ? Sys(SysColor::GrayText) : s.textColor != kNoColor ? s.textColor : Sys(SysColor::WindowText));
        // One star for each character and not for each byte, so a letter that takes two bytes
        // shows one star.
        std::string t = s.password ? std::string(ToU32(s.text).size(), '*') : s.text;
        unsigned f = AlignFlags(s.align) | kTextNoPrefix;
        f |= s.multiLine ? kTextWordBreak : (kTextSingleLine | kTextVCenter);
        c.DrawText(t, r.Deflate(3, 2), f);
        break;
    }
    case ControlKind::ComboBox:
    case ControlKind::LogCombo: {
        // Only the closed field is painted. If the control's rectangle is taller, say 100 with a
        // font height of 12, the field is still 22 high and the rest stays untouched.
        int h = std::min(r.Height(), fontH + 10);
        Rect field{0, 0, r.right, h};
        c.FillRect(field, s.enabled ? Sys(SysColor::Window) : Sys(SysColor::BtnFace));
        c.DrawEdge(field, Edge::Sunken);
        Rect arrow{field.right - h, 2, field.right - 2, h - 2};
        c.FillRect(arrow, Sys(SysColor::BtnFace));
        c.DrawEdge(arrow, Edge::Raised);
        c.SetPen(Pen{PenStyle::Solid, 1, Sys(SysColor::BtnText)});
        c.SetBrush(Brush::Solid(Sys(SysColor::BtnText)));
        int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
        c.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        c.SetBkMode(BkMode::Transparent);
        c.SetTextColor(!s.enabled ? Sys(SysColor::GrayText) : s.textColor != kNoColor ? s.textColor : Sys(SysColor::WindowText));
        c.DrawText(ShownComboText(s), Rect{4, 0, arrow.left - 2, h}, kTextLeft | kTextVCenter | kTextSingleLine | kTextNoPrefix);
        break;
    }
    case ControlKind::ListView:
        PaintList(c, s, r, fontH);
        break;
    case ControlKind::Progress: {
        c.FillRect(r, s.bkColor != kNoColor ? s.bkColor : Sys(SysColor::BtnFace));
        c.DrawEdge(r, Edge::SunkenOuter);
        int span = s.upper - s.lower;
        // An empty range has no position to show, and this keeps the division below from dividing
        // by zero.
        if (span != 0) {
            double f = static_cast<double>(s.pos - s.lower) / span;
            // A position outside the range shows as an empty or full bar. With range 0 to 200,
            // position 50 and 100 pixels inside the border, the bar is 25 wide.
            f = std::clamp(f, 0.0, 1.0);
            Rect in = r.Deflate(1);
            int w = static_cast<int>(std::lround(in.Width() * f));
            if (w > 0) c.FillRect(Rect{in.left, in.top, in.left + w, in.bottom}, s.barColor != kNoColor ? s.barColor : Rgb(6, 176, 37));
        }
        break;
    }
    case ControlKind::DatePicker: {
        // The field with the date and the button that opens the calendar.
        c.FillRect(r, s.enabled ? Sys(SysColor::Window) : Sys(SysColor::BtnFace));
        c.DrawEdge(r, Edge::Sunken);
        const int h = r.Height();
        // The button takes at most a third of the width, so a narrow picker keeps room for the
        // date: 60 wide and 24 high, it starts 20 from the right edge.
        Rect arrow{r.right - std::min(h, r.Width() / 3), 2, r.right - 2, h - 2};
        c.FillRect(arrow, Sys(SysColor::BtnFace));
        c.DrawEdge(arrow, Edge::Raised);
        c.SetPen(Pen{PenStyle::Solid, 1, Sys(SysColor::BtnText)});
        c.SetBrush(Brush::Solid(Sys(SysColor::BtnText)));
        const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
        c.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        char date[32];
        // Year first and padded with zeros whatever the system's date format, in the same form
        // that DescribeNode writes.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", s.date.year, s.date.month, s.date.day);
        c.SetBkMode(BkMode::Transparent);
        c.SetTextColor(!s.enabled ? Sys(SysColor::GrayText) : s.textColor != kNoColor ? s.textColor : Sys(SysColor::WindowText));
        c.DrawText(date, Rect{4, 0, arrow.left - 2, h}, kTextLeft | kTextVCenter | kTextSingleLine | kTextNoPrefix);
        break;
    }
    case ControlKind::ScrollBar: {
        // The trough, the two arrow buttons and the thumb.
        const ScrollBarParts parts = ScrollBarGeometry(s);
        c.FillRect(r, Sys(SysColor::Light3d));
        c.SetPen(Pen{PenStyle::Solid, 1, s.enabled ? Sys(SysColor::BtnText) : Sys(SysColor::GrayText)});
        c.SetBrush(Brush::Solid(s.enabled ? Sys(SysColor::BtnText) : Sys(SysColor::GrayText)));
        for (int end = 0; end < 2; ++end) {
            const Rect a = end == 0 ? parts.upArrow : parts.downArrow;
            // An arrow with an empty rectangle is skipped, as its triangle would otherwise be
            // drawn around a point that belongs to no button.
            if (a.IsEmpty()) continue;
            c.FillRect(a, Sys(SysColor::BtnFace));
            c.DrawEdge(a, Edge::Raised);
            const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
            if (end == 0) c.Polygon({{cx - 3, cy + 1}, {cx + 3, cy + 1}, {cx, cy - 2}});
            else c.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        }
        if (!parts.thumb.IsEmpty() && s.enabled) {
            c.FillRect(parts.thumb, Sys(SysColor::BtnFace));
            c.DrawEdge(parts.thumb, Edge::Raised);
        }
        break;
    }
    case ControlKind::Custom:
        break;
    }
    // Reached only by kinds that did not hand over to the callback above, so it never runs twice
    // in one paint.
    if (paint) paint(c);
}

}  // namespace ui
