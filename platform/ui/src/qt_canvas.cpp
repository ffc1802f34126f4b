// Painting through Qt, with the classic drawing rules (3D rectangles, edges,
// opaque text cells, transparent bitmap colours) and the font mapping.
#include "qt_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace ui {

namespace {

// Paints the Canvas interface through a QPainter and turns classic face names into installed font
// families. A drawing call reads the pen, brush, colours and background mode from st_ and sets up
// the painter from them, while SetFont reaches the painter at once. Save and Restore keep st_ and
// the painter's own state in step, so they belong in pairs. Fonts go from ToQFont through
// FontFamilies to ResolveFontFamily, and results are cached once the Qt application exists.
// Bitmaps and pixel views are first wrapped as a QImage over the caller's memory and drawn before
// the call returns.
struct FaceMap {
    std::vector<std::string> faces;
    std::vector<std::string> families;
    // For a Chinese face: the proportional face its Latin letters, digits
    // and signs are drawn with (the Chinese fonts' own Latin glyphs are of
    // one width, as on a typewriter).
    std::vector<std::string> latin = {};
};

// Each families list is in order of preference, since FirstInstalled takes the earliest one
// present. The table is built once, so the pointers FaceOf returns into it stay valid. Face names
// are stored in lower case, the form FaceOf compares with.
const std::vector<FaceMap>& FaceTable() {
    static const std::vector<FaceMap> t = {
        {{"宋体", "simsun", "新宋体", "nsimsun", "宋体-18030", "仿宋", "fangsong", "楷体", "kaiti", "楷体_gb2312"},
         {"AR PL UMing CN", "Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei", "Droid Sans Fallback"},
         {"Liberation Serif", "DejaVu Serif", "Noto Serif"}},
        {{"黑体", "simhei", "微软雅黑", "microsoft yahei", "幼圆"},
         {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Droid Sans Fallback"},
         {"Liberation Sans", "DejaVu Sans", "Noto Sans"}},
        {{"times new roman", "times"}, {"Liberation Serif", "Nimbus Roman", "DejaVu Serif", "Noto Serif"}},
        {{"arial", "helvetica", "arial black"}, {"Liberation Sans", "Nimbus Sans", "DejaVu Sans", "Noto Sans"}},
        {{"ms sans serif", "ms shell dlg", "ms shell dlg 2", "tahoma", "system", "verdana", "ms serif"},
         {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Nimbus Sans"}},
        {{"courier new", "courier", "fixedsys", "terminal"}, {"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS"}},
    };
    return t;
}

// Only A to Z change, so the bytes of a UTF-8 Chinese name pass through untouched and still match
// the table, whatever the locale.
std::string LowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// One byte of 0x80 or above is enough, so a Chinese name that the table does not list still gets a
// CJK family in ResolveFontFamily.
bool IsCjkFace(const std::string& face) {
    for (unsigned char c : face)
        if (c >= 0x80) return true;
    std::string l = LowerAscii(face);
    return l == "simsun" || l == "nsimsun" || l == "simhei" || l == "microsoft yahei" || l == "kaiti" || l == "fangsong";
}

// Returns null for a face in no row. The loops do not stop at a match, so a face listed in two
// rows would take the later one.
const FaceMap* FaceOf(const std::string& face) {
    const std::string lower = LowerAscii(face);
    const FaceMap* hit = nullptr;
    for (auto& m : FaceTable())
        for (auto& f : m.faces)
            if (f == lower || f == face) hit = &m;
    return hit;
}

// The first of `candidates` that is installed; the first one when none is
// (or before the application exists).
std::string FirstInstalled(const std::vector<std::string>& candidates) {
    // The font database cannot be queried without a QGuiApplication.
    if (QGuiApplication::instance() != nullptr) {
        const QStringList fams = QFontDatabase::families();
        for (auto& cand : candidates)
            if (fams.contains(QString::fromStdString(cand), Qt::CaseInsensitive)) return cand;
    }
    // front() needs a non-empty list: the families lists in the table all have entries, and
    // FontFamilies tests latin before passing it.
    return candidates.front();
}

}  // namespace

// A listed face gives the first installed family of its row, an empty one DejaVu Sans, and other
// names are passed on for Qt to match, except that unlisted CJK names get Noto Sans CJK SC once
// the application exists. For example "SimSun" is lowered to "simsun", hits the first row and
// gives AR PL UMing CN if that is installed.
std::string ResolveFontFamily(const std::string& face) {
    static std::mutex mu;
    static std::map<std::string, std::string> cache;
    std::lock_guard<std::mutex> l(mu);
    if (auto it = cache.find(face); it != cache.end()) return it->second;
    const FaceMap* hit = FaceOf(face);
    std::string out = face.empty() ? "DejaVu Sans" : face;
    bool haveDb = QGuiApplication::instance() != nullptr;
    if (hit) {
        out = FirstInstalled(hit->families);
    } else if (haveDb && IsCjkFace(face)) {
        out = "Noto Sans CJK SC";
    }
    // A result found without the application was not checked against the installed fonts, and
    // caching it would keep that guess for the whole run.
    if (haveDb) cache[face] = out;
    return out;
}

// The list is in the order Qt tries for a character: the first family draws what it has glyphs for
// and the next fills the gaps. Arial gives Liberation Sans, if installed, followed by the family
// that stands in for 宋体.
std::vector<std::string> FontFamilies(const std::string& face) {
    static std::mutex mu;
    static std::map<std::string, std::vector<std::string>> cache;
    {
        // The lock is dropped before the slower work below, so two threads may compute the same
        // list; at worst the work is done twice.
        std::lock_guard<std::mutex> l(mu);
        if (auto it = cache.find(face); it != cache.end()) return it->second;
    }
    const std::string cjk = ResolveFontFamily("宋体");
    const std::string own = ResolveFontFamily(face);
    const FaceMap* hit = FaceOf(face);
    std::vector<std::string> out;
    if (hit != nullptr && !hit->latin.empty()) {
        // A Chinese face: its Latin text in the proportional face beside
        // it, its Chinese text in its own.
        out = {FirstInstalled(hit->latin), own};
    } else if (own == cjk) {
        out = {own};
    } else {
        // A Latin face takes the Chinese characters from the face that
        // stands in for 宋体 (the classic system's font linking).
        out = {own, cjk};
    }
    if (QGuiApplication::instance() != nullptr) {
        std::lock_guard<std::mutex> l(mu);
        cache[face] = out;
    }
    return out;
}

// The sign of the height matters: zero means 12 pixels, a negative value is used directly as the
// pixel size, and a positive one is the height of the whole line cell. An empty face becomes MS
// Sans Serif.
QFont ToQFont(const Font& f) {
    const std::vector<std::string> families = FontFamilies(f.face.empty() ? "MS Sans Serif" : f.face);
    QStringList list;
    for (const std::string& family : families) list << QString::fromStdString(family);
    QFont q(list.front());
    q.setFamilies(list);
    q.setStyleStrategy(QFont::PreferAntialias);
    int h = f.height == 0 ? 12 : std::abs(f.height);
    q.setPixelSize(std::max(1, h));
    if (f.height > 0) {
        // A positive height is the character cell: shrink until the cell fits.
        QFontMetrics fm(q);
        // Scales by the ratio of wanted to measured height: for a height of 16 and a measured 19,
        // 16 * 16 / 19 is 13.47, so the size becomes 13 pixels. A cell that already fits is not
        // enlarged.
        if (fm.height() > f.height) q.setPixelSize(std::max(1, static_cast<int>(std::lround(1.0 * h * h / fm.height()))));
    }
    // A weight of zero or less counts as 400, which is normal. The cast below works without a
    // table because QFont::Weight uses the same scale, with 700 for bold.
    int w = std::clamp(f.weight <= 0 ? 400 : f.weight, 100, 900);
    q.setWeight(static_cast<QFont::Weight>(w));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    return q;
}

QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The image borrows the bitmap's pixels, so it must not outlive b. Width times 4 is the row length
// because Bitmap packs its rows without padding. As the memory is passed as const, writing through
// scanLine makes Qt copy the pixels first and leaves the bitmap unchanged.
QImage ToQImage(const Bitmap& b) {
    if (b.IsNull()) return {};
    return QImage(reinterpret_cast<const uchar*>(b.Pixels()), b.Width(), b.Height(), b.Width() * 4,
                  QImage::Format_ARGB32);
}

QtCanvas::QtCanvas(QPainter& p, Size size, int dpi, const Font& defaultFont)
    : p_(p), size_(size), dpi_(dpi), default_(defaultFont) {
    qfont_ = ToQFont(defaultFont);
    p_.setFont(qfont_);
}

// qfont_ and the painter's font have to change together: text is measured with the first and drawn
// with the second. A font that says it is the default is replaced by the one given to the
// constructor.
void QtCanvas::SetFont(const Font& font) {
    st_.font = font;
    qfont_ = ToQFont(font.IsDefault() ? default_ : font);
    p_.setFont(qfont_);
}

// Clip, translation and font live in the painter, pen, brush and colours in st_, so both are
// saved. The position of MoveTo is in neither and is not brought back.
void QtCanvas::Save() {
    stack_.push_back(st_);
    p_.save();
}

void QtCanvas::Restore() {
    // A Restore without a Save is ignored, which also keeps the painter's own stack from being
    // popped once too often.
    if (stack_.empty()) return;
    st_ = stack_.back();
    stack_.pop_back();
    p_.restore();
    // SetFont puts qfont_ on the painter each time, so the font the painter has just taken back is
    // the one to measure with again.
    qfont_ = p_.font();
}

// Intersects with the clip in force, so a call can narrow the area but not widen it; Restore
// brings the wider one back.
void QtCanvas::ClipRect(const Rect& r) { p_.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip); }

void QtCanvas::FillRect(const Rect& r, Color c) {
    if (r.IsEmpty()) return;
    p_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(c));
}

// The four one-pixel fills lie inside r, whose right and bottom are exclusive. Filling instead of
// stroking keeps the frame independent of the current pen.
void QtCanvas::FrameRect(const Rect& r, Color c) {
    if (r.IsEmpty()) return;
    QColor q = ToQColor(c);
    p_.fillRect(QRect(r.left, r.top, r.Width(), 1), q);
    p_.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), q);
    p_.fillRect(QRect(r.left, r.top, 1, r.Height()), q);
    p_.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), q);
}

// A width of 0 still draws one pixel. Flat caps end a line at its end points instead of past them,
// and mitre joins keep corners sharp.
void QtCanvas::ApplyPen() {
    if (st_.pen.style == PenStyle::Null) {
        p_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(st_.pen.color));
    pen.setWidth(std::max(1, st_.pen.width));
    pen.setStyle(st_.pen.style == PenStyle::Dash ? Qt::DashLine : st_.pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pen);
}

void QtCanvas::ApplyBrush() {
    if (st_.brush.hollow) p_.setBrush(Qt::NoBrush);
    else p_.setBrush(ToQColor(st_.brush.color));
}

void QtCanvas::Rectangle(const Rect& r) {
    if (r.IsEmpty()) return;
    // The fill is separate from the outline so that it covers the whole of r, whatever the pen
    // width.
    if (!st_.brush.hollow) p_.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(st_.brush.color));
    if (st_.pen.style != PenStyle::Null) {
        ApplyPen();
        p_.setBrush(Qt::NoBrush);
        int w = std::max(1, st_.pen.width);
        // The path is moved inwards by half the pen width to keep the stroke inside r: for 0 to 10
        // and a width of 2 it runs from 1 to 9, and the stroke covers 0 to 10.
        p_.drawRect(QRectF(r.left + w / 2.0, r.top + w / 2.0, r.Width() - w, r.Height() - w));
    }
}

void QtCanvas::Ellipse(const Rect& r) {
    ApplyPen();
    ApplyBrush();
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.drawEllipse(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
    // Smoothing is meant for the curve alone; left on, it would blur the edges of lines drawn
    // later.
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void QtCanvas::LineTo(int x, int y) {
    ApplyPen();
    if (st_.pen.style != PenStyle::Null) {
        // A thin line is moved by half a pixel so that it runs through pixel centres; thicker ones
        // use the whole coordinates.
        if (st_.pen.width <= 1) p_.drawLine(QPointF(pos_.x + 0.5, pos_.y + 0.5), QPointF(x + 0.5, y + 0.5));
        else p_.drawLine(QPoint(pos_.x, pos_.y), QPoint(x, y));
    }
    // The position moves even when a Null pen draws nothing, so the next LineTo starts from the
    // right point.
    pos_ = Point{x, y};
}

// Unlike LineTo, this neither reads nor moves the current position.
void QtCanvas::Polyline(const std::vector<Point>& pts) {
    if (pts.size() < 2) return;
    ApplyPen();
    QPolygonF poly;
    for (auto& p : pts) poly << QPointF(p.x + 0.5, p.y + 0.5);
    p_.drawPolyline(poly);
}

void QtCanvas::Polygon(const std::vector<Point>& pts) {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (pts.size() < 3) return;
    ApplyPen();
    ApplyBrush();
    QPolygon poly;
    for (auto& p : pts) poly << QPoint(p.x, p.y);
    p_.drawPolygon(poly);
}

void QtCanvas::SetPixel(int x, int y, Color c) { p_.fillRect(QRect(x, y, 1, 1), ToQColor(c)); }

// The top and left lines stop one pixel short, which gives the top right and bottom left corners
// to the second colour. In a 10 by 10 rectangle at 0, 0 the top line covers x 0 to 8 and the right
// line fills x 9 in all ten rows.
void QtCanvas::Draw3dRect(const Rect& r, Color tl, Color br) {
    int x = r.left, y = r.top, cx = r.Width(), cy = r.Height();
    if (cx <= 0 || cy <= 0) return;
    QColor a = ToQColor(tl), b = ToQColor(br);
    p_.fillRect(QRect(x, y, cx - 1, 1), a);
    p_.fillRect(QRect(x, y, 1, cy - 1), a);
    p_.fillRect(QRect(x + cx - 1, y, 1, cy), b);
    p_.fillRect(QRect(x, y + cy - 1, cx, 1), b);
}

// Two nested one-pixel frames make an edge two pixels thick, and the two Outer kinds draw one
// frame. Light colours at the top left look raised, and swapping light and dark looks sunken. The
// colours are read at each call, so a change shows at the next paint.
void QtCanvas::DrawEdge(const Rect& r, Edge edge) {
    Color hi = GetSysColor(SysColor::BtnHighlight), sh = GetSysColor(SysColor::BtnShadow),
          lt = GetSysColor(SysColor::Light3d), dk = GetSysColor(SysColor::DkShadow3d);
    switch (edge) {
    case Edge::Raised:
        Draw3dRect(r, lt, dk);
        Draw3dRect(r.Deflate(1), hi, sh);
        break;
    case Edge::Sunken:
        Draw3dRect(r, sh, hi);
        Draw3dRect(r.Deflate(1), dk, lt);
        break;
    case Edge::Etched:
        Draw3dRect(r, sh, hi);
        Draw3dRect(r.Deflate(1), hi, sh);
        break;
    case Edge::Bump:
        Draw3dRect(r, lt, dk);
        Draw3dRect(r.Deflate(1), sh, hi);
        break;
    case Edge::RaisedOuter:
        Draw3dRect(r, hi, sh);
        break;
    case Edge::SunkenOuter:
        Draw3dRect(r, sh, hi);
        break;
    }
}

// Leaves its own pen and brush on the painter; this does no harm because the shape methods that
// need one set it again from st_.
void QtCanvas::DrawFocusRect(const Rect& r) {
    QPen pen(QColor(0, 0, 0));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1));
}

// Returns the height of the text. With kTextCalcRect nothing is drawn and r is resized to fit;
// otherwise r is unchanged. Centre wins over right, vertical centre and bottom count only for a
// single line, and word break only without it.
int QtCanvas::DrawText(const std::string& text, Rect& r, unsigned flags) {
    QString s = QString::fromStdString(text);
    if (flags & kTextSingleLine) s.replace('\n', ' ');
    int align = (flags & kTextCenter) ? Qt::AlignHCenter : (flags & kTextRight) ? Qt::AlignRight : Qt::AlignLeft;
    if (flags & kTextSingleLine) align |= (flags & kTextVCenter) ? Qt::AlignVCenter : (flags & kTextBottom) ? Qt::AlignBottom : Qt::AlignTop;
    else align |= Qt::AlignTop;
    if ((flags & kTextWordBreak) && !(flags & kTextSingleLine)) align |= Qt::TextWordWrap;
    QFontMetrics fm(qfont_);
    QRect qr(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    // Shortening comes before measuring, so with kTextCalcRect the size is that of the shortened
    // text.
    if (flags & kTextEndEllipsis) s = fm.elidedText(s, Qt::ElideRight, qr.width());
    if (flags & kTextCalcRect) {
        // Only the size is wanted, so the text is laid out from the top left of a very large box.
        // Without word break the box is 100000 wide, which keeps lines from being limited by the
        // width of r.
        QRect b = fm.boundingRect(QRect(r.left, r.top, (flags & kTextWordBreak) ? std::max(1, r.Width()) : 100000, 100000),
                                  align & ~(Qt::AlignVCenter | Qt::AlignBottom | Qt::AlignHCenter | Qt::AlignRight), s);
        r.right = r.left + b.width();
        r.bottom = r.top + b.height();
        return b.height();
    }
    QRect bound = fm.boundingRect(qr, align, s);
    // The background goes behind the text itself and stays within r; the rest of the rectangle is
    // not painted.
    if (st_.mode == BkMode::Opaque) p_.fillRect(bound.intersected(qr), ToQColor(st_.bk));
    p_.setPen(ToQColor(st_.text));
    if (flags & kTextNoClip) p_.drawText(qr, align, s);
    else {
        // The clip is for this one text. The painter's own save is enough, as st_ does not change
        // here.
        p_.save();
        p_.setClipRect(qr, Qt::IntersectClip);
        p_.drawText(qr, align, s);
        p_.restore();
    }
    return bound.height();
}

// y is the top of the cell, while Qt draws from the baseline, so the ascent is added. The opaque
// cell has the same size as MeasureText returns, so texts placed side by side by that width meet
// without a gap.
void QtCanvas::TextOut(int x, int y, const std::string& text) {
    QString s = QString::fromStdString(text);
    QFontMetrics fm(qfont_);
    QRect b(x, y, fm.horizontalAdvance(s), fm.height());
    if (st_.mode == BkMode::Opaque) p_.fillRect(b, ToQColor(st_.bk));
    p_.setPen(ToQColor(st_.text));
    p_.drawText(QPoint(x, y + fm.ascent()), s);
}

Size QtCanvas::MeasureText(const std::string& text) {
    QFontMetrics fm(qfont_);
    QString s = QString::fromStdString(text);
    return Size{fm.horizontalAdvance(s), fm.height()};
}

void QtCanvas::DrawBitmap(const Bitmap& b, int x, int y) {
    if (b.IsNull()) return;
    p_.drawImage(QPoint(x, y), ToQImage(b));
}

namespace {

// src of the image (in its pixels) onto dst, pixels repeated, not smoothed.
void StretchImage(QPainter& p, const QImage& img, const Rect& src, const Rect& dst) {
    if (img.isNull() || dst.IsEmpty() || src.IsEmpty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(dst.left, dst.top, dst.Width(), dst.Height()), img,
                QRect(src.left, src.top, src.Width(), src.Height()));
}

}  // namespace

void QtCanvas::StretchBitmap(const Bitmap& b, const Rect& src, const Rect& dst) {
    StretchImage(p_, ToQImage(b), src, dst);
}

void QtCanvas::DrawBitmapTransparent(const Bitmap& b, int x, int y, Color transparent) {
    if (b.IsNull()) return;
    // The pixels are copied because matching ones are cleared below and the bitmap itself must
    // stay as it is.
    QImage img = ToQImage(b).copy();
    // Builds the colour in the image's ARGB order with full alpha; pure red becomes 0xFFFF0000.
    uint32_t key = 0xFF000000u | (static_cast<uint32_t>(RedOf(transparent)) << 16) |
                   (static_cast<uint32_t>(GreenOf(transparent)) << 8) | BlueOf(transparent);
    for (int row = 0; row < img.height(); ++row) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(row));
        // The pixel's alpha is set to full for the comparison, so only its colour decides. A match
        // becomes 0, which is fully transparent.
        for (int col = 0; col < img.width(); ++col)
            if ((line[col] | 0xFF000000u) == key) line[col] = 0;
    }
    p_.drawImage(QPoint(x, y), img);
}

void QtCanvas::DrawIcon(const Icon& icon, int x, int y, bool disabled) {
    if (icon.IsNull()) return;
    QImage img = ToQImage(icon.Picture());
    if (disabled) {
        QImage g = img.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < g.height(); ++row) {
            auto* line = reinterpret_cast<uint32_t*>(g.scanLine(row));
            for (int col = 0; col < g.width(); ++col) {
                uint32_t p = line[col];
                // Takes the weighted grey, halves it and lifts it by 128 so that a disabled icon
                // looks pale: black becomes 128, and white 128 + 127 = 255. The alpha is kept, so
                // the outline does not change.
                int v = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
                v = 128 + v / 2;
                line[col] = qRgba(v, v, v, qAlpha(p));
            }
        }
        p_.drawImage(QPoint(x, y), g);
        return;
    }
    p_.drawImage(QPoint(x, y), img);
}

namespace {

// The view as the toolkit's own image, read in place where it is top row
// first: pictures are drawn on every paint (the shaded buttons, the
// monitor's pages), so their pixels are not converted one by one here. An
// index past the palette shows entry 0, as BitmapFromPixels has it.
QImage ImageFromPixels(const PixelView& px) {
    // A refused view gives a null image, which DrawPixels tests for and StretchImage returns on.
    if (!PixelsDrawable(px)) return {};
    QImage img;
    if (px.bitsPerPixel == 24) {
        img = QImage(px.bits, px.width, px.height, px.stride, QImage::Format_BGR888);
    } else {
        img = QImage(px.bits, px.width, px.height, px.stride, QImage::Format_Indexed8);
        // Palette entries are four bytes with blue first; the fourth byte is not used.
        auto entry = [&](int i) {
            const uint8_t* q = px.palette + 4 * i;
            return qRgb(q[2], q[1], q[0]);
        };
        // With 256 entries each possible byte value is a valid index. A paletteCount above 256 is
        // cut off there.
        QList<QRgb> table(256, entry(0));
        for (int i = 1; i < std::min(px.paletteCount, 256); ++i) table[i] = entry(i);
        img.setColorTable(table);
    }
    // Flipping makes a new image; without it the result still borrows px.bits and has to be drawn
    // while they exist.
    return px.bottomUp ? img.mirrored(false, true) : img;
}

}  // namespace

void QtCanvas::DrawPixels(const PixelView& px, int x, int y) {
    QImage img = ImageFromPixels(px);
    if (!img.isNull()) p_.drawImage(QPoint(x, y), img);
}

void QtCanvas::StretchPixels(const PixelView& px, const Rect& dst) {
    if (dst.IsEmpty()) return;
    StretchImage(p_, ImageFromPixels(px), Rect{0, 0, px.width, px.height}, dst);
}

}  // namespace ui
