// The canvas over a QPainter (screen, images and printers).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "core.h"

namespace ui {

// Declares a Canvas that paints through a QPainter held by reference, together with the
// conversions to Qt's types that it uses. The setters for pen, brush, colours and background mode
// only store into st_, and the drawing methods read it when they run; the font is also passed to
// the painter. Save and Restore push and pop st_ along with the painter's own state.
QFont ToQFont(const Font& f);
QColor ToQColor(Color c);
QImage ToQImage(const Bitmap& b);

class QtCanvas : public Canvas {
public:
    QtCanvas(QPainter& p, Size size, int dpi, const Font& defaultFont);
    Size GetSize() const override { return size_; }
    int Dpi() const override { return dpi_; }
    void SetPen(const Pen& pen) override { st_.pen = pen; }
    void SetBrush(const Brush& brush) override { st_.brush = brush; }
    void SetFont(const Font& font) override;
    void SetTextColor(Color c) override { st_.text = c; }
    void SetBkColor(Color c) override { st_.bk = c; }
    void SetBkMode(BkMode mode) override { st_.mode = mode; }
    Color GetTextColor() const override { return st_.text; }
    Color GetBkColor() const override { return st_.bk; }
    void Save() override;
    void Restore() override;
    // Shifts add up, since this changes the painter's current transform; Restore undoes them.
    void Translate(int dx, int dy) override { p_.translate(dx, dy); }
    void ClipRect(const Rect& r) override;
    void FillRect(const Rect& r, Color c) override;
    void FrameRect(const Rect& r, Color c) override;
    void Rectangle(const Rect& r) override;
    void Ellipse(const Rect& r) override;
    // Draws nothing: it only sets where the next LineTo starts.
    void MoveTo(int x, int y) override { pos_ = Point{x, y}; }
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

private:
    // The part of the drawing state that Save copies beside the painter's own. A new canvas starts
    // with black text on an opaque white background.
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        Color text = 0;
        Color bk = 0xFFFFFF;
        BkMode mode = BkMode::Opaque;
    };
    void ApplyPen();
    void ApplyBrush();
    // Not owned, so the painter must outlive the canvas.
    QPainter& p_;
    Size size_;
    int dpi_;
    // What SetFont falls back to when it is given a default font.
    Font default_;
    // The font last put on the painter, kept for measuring text.
    QFont qfont_;
    State st_;
    // One entry for each Save that has not been restored.
    std::vector<State> stack_;
    Point pos_;
};

}  // namespace ui
