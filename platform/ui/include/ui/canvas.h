// The painting surface handed to paint callbacks (dialog skins, owner-drawn
// buttons, list cells, trend graphs, printed reports).
//
// The Qt backend paints with the toolkit; the headless backend records every
// call as a DrawOp that tests can read (test::PaintWindow).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/resources.h"
#include "ui/types.h"

namespace ui {

enum class PenStyle { Solid, Dash, Dot, Null };
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Color color = 0;
};

struct Brush {
    bool hollow = false;   // hollow (null) brush: shapes are not filled
    Color color = 0xFFFFFF;
    static Brush Solid(Color c) { return Brush{false, c}; }
    static Brush Hollow() { return Brush{true, 0}; }
};

// Text format flags of DrawText (values of the classic DT_ flags).
enum TextFlags : unsigned {
    kTextLeft = 0x0000,
    kTextCenter = 0x0001,
    kTextRight = 0x0002,
    kTextVCenter = 0x0004,
    kTextBottom = 0x0008,
    kTextWordBreak = 0x0010,
    kTextSingleLine = 0x0020,
    kTextNoClip = 0x0100,
    kTextCalcRect = 0x0400,
    kTextNoPrefix = 0x0800,
    kTextEndEllipsis = 0x8000,
};

enum class BkMode { Transparent, Opaque };

// Edge kinds of DrawEdge.
enum class Edge { Raised, Sunken, Etched, Bump, RaisedOuter, SunkenOuter };

// A view of pixels kept elsewhere (a device-independent bitmap): 8 bits per
// pixel with a palette of blue, green, red, 0 quads, or 24 bits per pixel
// stored blue, green, red. Rows are `stride` bytes apart; bottomUp means
// the first row in memory is the bottom row of the picture.
struct PixelView {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;          // 8 or 24 (others are not drawn)
    int stride = 0;
    bool bottomUp = true;
    const uint8_t* bits = nullptr;
    const uint8_t* palette = nullptr;  // 4 bytes per entry (B, G, R, 0)
    int paletteCount = 0;
};

// What a recording canvas keeps of one call (headless backend, tests).
struct DrawOp {
    std::string op;                // "fill", "frame", "rect", "line", "text", "bitmap",
                                   // "icon", "pixels", "edge", "3drect", "focus",
                                   // "ellipse", "polygon", "polyline", "pixel"
    Rect rect;                     // target rectangle (line: left,top -> right,bottom)
    Color color = 0;               // fill / text / pen colour
    Color color2 = 0;              // second colour (3D rect, text background)
    std::string text;              // text drawn, or a description
    unsigned flags = 0;
    Font font;
    int id = 0;                    // bitmap / icon resource id
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Size of the surface (client area, button, cell, or printer page in
    // device units).
    virtual Size GetSize() const = 0;
    // Dots per inch of the surface (96 on screen, the printer's when printing).
    virtual int Dpi() const { return 96; }

    virtual void SetPen(const Pen& pen) = 0;
    virtual void SetBrush(const Brush& brush) = 0;
    virtual void SetFont(const Font& font) = 0;   // default Font{} = the window's font
    virtual void SetTextColor(Color c) = 0;
    virtual void SetBkColor(Color c) = 0;
    virtual void SetBkMode(BkMode mode) = 0;
    virtual Color GetTextColor() const = 0;
    virtual Color GetBkColor() const = 0;

    // Origin shift and clipping; Save/Restore nest.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Translate(int dx, int dy) = 0;
    virtual void ClipRect(const Rect& r) = 0;

    virtual void FillRect(const Rect& r, Color c) = 0;
    virtual void FrameRect(const Rect& r, Color c) = 0;        // 1-pixel frame
    virtual void Rectangle(const Rect& r) = 0;                 // pen outline, brush fill
    virtual void Ellipse(const Rect& r) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;                     // pen; end point excluded
    virtual void Polyline(const std::vector<Point>& pts) = 0;
    virtual void Polygon(const std::vector<Point>& pts) = 0;   // pen + brush
    virtual void SetPixel(int x, int y, Color c) = 0;
    // Draw3dRect: top and left in topLeft, bottom and right in bottomRight.
    virtual void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) = 0;
    virtual void DrawEdge(const Rect& r, Edge edge) = 0;
    virtual void DrawFocusRect(const Rect& r) = 0;

    // Text in the current font and colours. DrawText returns the text
    // height; with kTextCalcRect it only measures and updates r.
    virtual int DrawText(const std::string& text, Rect& r, unsigned flags) = 0;
    int DrawText(const std::string& text, const Rect& r, unsigned flags) {
        Rect copy = r;
        return DrawText(text, copy, flags & ~static_cast<unsigned>(kTextCalcRect));
    }
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual Size MeasureText(const std::string& text) = 0;

    // Pictures. StretchBitmap copies src (in picture pixels) onto dst.
    virtual void DrawBitmap(const Bitmap& b, int x, int y) = 0;
    virtual void StretchBitmap(const Bitmap& b, const Rect& src, const Rect& dst) = 0;
    void StretchBitmap(const Bitmap& b, const Rect& dst) {
        StretchBitmap(b, Rect{0, 0, b.Width(), b.Height()}, dst);
    }
    // A bitmap with one colour transparent (the button images).
    virtual void DrawBitmapTransparent(const Bitmap& b, int x, int y, Color transparent) = 0;
    virtual void DrawIcon(const Icon& icon, int x, int y, bool disabled = false) = 0;
    // Device-independent pixels at (x, y), unscaled, or stretched to dst.
    virtual void DrawPixels(const PixelView& px, int x, int y) = 0;
    virtual void StretchPixels(const PixelView& px, const Rect& dst) = 0;
};

// A canvas that records its calls (headless painting, tests). Text is
// measured with a fixed cell: width = height / 2 per byte of ASCII and
// height per other character.
class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(Size size, int dpi = 96);
    Size GetSize() const override;
    int Dpi() const override;
    void SetPen(const Pen& pen) override;
    void SetBrush(const Brush& brush) override;
    void SetFont(const Font& font) override;
    void SetTextColor(Color c) override;
    void SetBkColor(Color c) override;
    void SetBkMode(BkMode mode) override;
    Color GetTextColor() const override;
    Color GetBkColor() const override;
    void Save() override;
    void Restore() override;
    void Translate(int dx, int dy) override;
    void ClipRect(const Rect& r) override;
    void FillRect(const Rect& r, Color c) override;
    void FrameRect(const Rect& r, Color c) override;
    void Rectangle(const Rect& r) override;
    void Ellipse(const Rect& r) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const std::vector<Point>& pts) override;
    void Polygon(const std::vector<Point>& pts) override;
    void SetPixel(int x, int y, Color c) override;
    void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) override;
    void DrawEdge(const Rect& r, Edge edge) override;
    void DrawFocusRect(const Rect& r) override;
    using Canvas::DrawText;
    int DrawText(const std::string& text, Rect& r, unsigned flags) override;
    void TextOut(int x, int y, const std::string& text) override;
    Size MeasureText(const std::string& text) override;
    void DrawBitmap(const Bitmap& b, int x, int y) override;
    using Canvas::StretchBitmap;
    void StretchBitmap(const Bitmap& b, const Rect& src, const Rect& dst) override;
    void DrawBitmapTransparent(const Bitmap& b, int x, int y, Color transparent) override;
    void DrawIcon(const Icon& icon, int x, int y, bool disabled) override;
    void DrawPixels(const PixelView& px, int x, int y) override;
    void StretchPixels(const PixelView& px, const Rect& dst) override;

    const std::vector<DrawOp>& Ops() const { return ops_; }
    void Clear() { ops_.clear(); }
    void SetDefaultFont(const Font& f) { defaultFont_ = f; }

private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        Color text = 0;
        Color bk = 0xFFFFFF;
        BkMode mode = BkMode::Opaque;
        int dx = 0, dy = 0;
    };
    Rect Shift(const Rect& r) const;
    Size size_;
    int dpi_;
    Point pos_;
    State st_;
    std::vector<State> stack_;
    Font defaultFont_;
    std::vector<DrawOp> ops_;
};

// Whether a view can be drawn: a depth of 8 (with a palette) or 24, and
// rows that hold its width.
bool PixelsDrawable(const PixelView& px);

// Converts device-independent pixels to a Bitmap (top row first). Returns
// a null bitmap for unsupported depths or a view that does not fit.
Bitmap BitmapFromPixels(const PixelView& px);

}  // namespace ui
