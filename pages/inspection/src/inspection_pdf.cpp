/*
 * Draws the controls of a record dialog onto one page and hands that drawing to the PDF printer.
 * DrawRecordPage works out one scale and origin for the whole template, clears the page and sets
 * the text state; DrawPdfChildren then walks the direct children, maps each rectangle through
 * PdfMapping and draws it by its kind. Texts and check states are read from the live controls,
 * while alignment and multiline flags come from the dialog template.
 */
#include "tvx/pages/inspection/inspection_pdf.h"

#include <algorithm>
#include <cstdlib>

#include "ui/resources.h"
#include "ui/window.h"

namespace tvx::pages::inspection {

namespace {

constexpr ui::Color kPdfInk = ui::Rgb(0, 0, 0);
constexpr ui::Color kPdfFrame = ui::Rgb(128, 128, 128);
// This and the check box size are in record pixels and are multiplied by the scale where they are
// used.
constexpr int kPdfDefaultFontPixels = 12;
constexpr int kPdfCheckBoxPixels = 13;

// Where the record's pixels land on the page.
struct PdfMapping {
    // Page units for one record pixel; left and top are the page position of the record's origin.
    double scale;
    int left;
    int top;
    // Each edge is scaled from its own coordinate, not from a scaled width, so controls that share
    // an edge still share it after truncation. With scale 1.5 and left 10, the edges 7 and 11 land
    // on 20 and 26.
    ui::Rect Map(const ui::Rect& r) const {
        return {left + static_cast<int>(r.left * scale), top + static_cast<int>(r.top * scale),
                left + static_cast<int>(r.right * scale), top + static_cast<int>(r.bottom * scale)};
    }
};

void PdfUseFont(ui::Canvas& canvas, const ui::Window& window, double scale) {
    ui::Font font = window.GetFont();
    // A height of 0 means that none was set, and a negative one counts by its size: -16 at scale
    // 2.5 gives 40. The lower bound of 1 keeps a tiny scale from producing 0, which would again
    // mean unset.
    const int pixels = font.height == 0 ? kPdfDefaultFontPixels : std::abs(font.height);
    font.height = std::max(1, static_cast<int>(pixels * scale));
    canvas.SetFont(font);
}

unsigned PdfAlignment(const ui::ControlTemplate* control) {
    if (!control) return ui::kTextLeft;
    if (control->HasFlag("center")) return ui::kTextCenter;
    if (control->HasFlag("right")) return ui::kTextRight;
    return ui::kTextLeft;
}

void DrawPdfField(ui::Canvas& canvas, const ui::Rect& r, const std::string& text, unsigned alignment, bool multiline) {
    canvas.FrameRect(r, kPdfFrame);
    // The text keeps an eighth of the field's height free at either side, 5 units for a height of
    // 40.
    ui::Rect inner{r.left + r.Height() / 8, r.top, r.right - r.Height() / 8, r.bottom};
    canvas.DrawText(text, inner,
                    alignment | ui::kTextNoPrefix | (multiline ? ui::kTextWordBreak : ui::kTextVCenter | ui::kTextSingleLine));
}

// Whether a control of `kind` is drawn on the printed page.
bool PdfDrawsKind(ui::ControlKind kind) {
    // Group boxes are not listed, so one nested in another does not count as its content. A kind
    // newly drawn in DrawPdfChildren belongs here too, or a group holding only that kind loses its
    // frame.
    switch (kind) {
        case ui::ControlKind::Static:
        case ui::ControlKind::Frame:
        case ui::ControlKind::Line:
        case ui::ControlKind::Edit:
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::Radio: return true;
        default: return false;
    }
}

// Whether the group box `group` of `parent` frames anything the page shows:
// the operations box holds only buttons, which the page leaves out, and is
// left out with them rather than printed as an empty frame.
bool PdfGroupHoldsPrinted(const ui::Window& parent, const ui::Window& group, const RecordPrintOptions& options) {
    // Group and controls are siblings under the same parent, so membership is decided by position:
    // a control counts when it lies wholly inside, shared edges included. Both rectangles are
    // unshifted, which leaves the comparison unaffected by scrolling.
    const ui::Rect box = group.GetRect();
    for (const ui::Window& child : parent.Children()) {
        if (!child.IsVisible() || child.IsDialog() || child == group) continue;
        if (!PdfDrawsKind(child.Kind()) && !options.fieldTexts.contains(child.Id())) continue;
        const ui::Rect r = child.GetRect();
        if (r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom) return true;
    }
    return false;
}

void DrawPdfChildren(ui::Canvas& canvas, const ui::Window& parent, int dx, int dy, const PdfMapping& mapping,
                     const ui::DialogTemplate* layout, const RecordPrintOptions& options) {
    for (const ui::Window& child : parent.Children()) {
        // Nested dialogs are skipped with everything in them, since the walk does not descend.
        if (!child.IsVisible() || child.IsDialog()) continue;
        ui::Rect own = child.GetRect();
        // The shift is in record pixels and so comes before the scaling. With a content offset of
        // 100, a control scrolled to top -60 is drawn from 40.
        own = {own.left + dx, own.top + dy, own.right + dx, own.bottom + dy};
        const ui::Rect r = mapping.Map(own);
        const ui::ControlTemplate* control = layout ? layout->Control(child.Id()) : nullptr;
        const unsigned alignment = PdfAlignment(control);
        // Set before any drawing, because the group caption below is measured with the canvas's
        // current font.
        PdfUseFont(canvas, child, mapping.scale);
        const auto field = options.fieldTexts.find(child.Id());
        // Looked up ahead of the kind, so a control whose kind the switch would leave out is still
        // drawn when it has a text here.
        if (field != options.fieldTexts.end()) {
            DrawPdfField(canvas, r, field->second, alignment, false);
            continue;
        }
        switch (child.Kind()) {
            case ui::ControlKind::Static:
                canvas.DrawText(child.GetText(), r,
                                alignment | ui::kTextNoPrefix | ui::kTextWordBreak |
                                    (control && control->HasFlag("vcenter") ? ui::kTextVCenter : 0u));
                break;
            case ui::ControlKind::Frame: canvas.FrameRect(r, kPdfFrame); break;
            case ui::ControlKind::Line:
                canvas.SetPen(ui::Pen{ui::PenStyle::Solid, 1, kPdfFrame});
                canvas.MoveTo(r.left, r.top);
                canvas.LineTo(r.right, r.top);
                break;
            case ui::ControlKind::GroupBox: {
                if (!PdfGroupHoldsPrinted(parent, child, options)) break;
                // Half the default text height: 15 at scale 2.5. The frame's top edge is lowered
                // by it so that the caption sits across the line.
                const int half = std::max(1, static_cast<int>(kPdfDefaultFontPixels * mapping.scale / 2));
                canvas.FrameRect({r.left, r.top + half, r.right, r.bottom}, kPdfFrame);
                const ui::Size size = canvas.MeasureText(child.GetText());
                const ui::Rect label{r.left + half, r.top, r.left + half + size.cx, r.top + size.cy};
                // Text is drawn with a transparent background, so the frame line would run through
                // the caption without this white patch; it has to follow the frame and precede the
                // text.
                canvas.FillRect(label, ui::Rgb(255, 255, 255));
                canvas.DrawText(child.GetText(), label, ui::kTextLeft | ui::kTextNoPrefix | ui::kTextSingleLine);
                break;
            }
            case ui::ControlKind::Edit:
                DrawPdfField(canvas, r, child.GetText(), alignment, control && control->HasFlag("multiline"));
                break;
            case ui::ControlKind::CheckBox:
            case ui::ControlKind::Radio: {
                // The box never exceeds the control's height. With height 40 and scale 2.5 the
                // side is 32, and the box stands from 4 to 36 below the control's top.
                const int side = std::min(r.Height(), static_cast<int>(kPdfCheckBoxPixels * mapping.scale));
                const ui::Rect box{r.left, r.top + (r.Height() - side) / 2, r.left + side, r.top + (r.Height() + side) / 2};
                canvas.FrameRect(box, kPdfInk);
                // A nonzero state prints the mark, so the third state of a three-state box looks
                // the same as checked.
                if (ui::Button(child).GetCheck() != 0) {
                    canvas.DrawText("√", box, ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine | ui::kTextNoPrefix);
                }
                const ui::Rect label{box.right + side / 3, r.top, r.right, r.bottom};
                canvas.DrawText(child.GetText(), label, ui::kTextLeft | ui::kTextVCenter | ui::kTextSingleLine | ui::kTextNoPrefix);
                break;
            }
            default: break;   // buttons, drop-down lists, pictures, painted areas
        }
    }
}

}  // namespace

void DrawRecordPage(ui::Canvas& canvas, const ui::PrintInfo& info, const ui::Dialog& record,
                    const RecordPrintOptions& options) {
    // The whole template, also when the window shows only a part of it.
    const ui::Rect client = record.GetClientRect();
    const ui::Size full = record.TemplatePixelSize();
    const ui::Rect area{0, 0, std::max(client.Width(), full.cx), std::max(client.Height(), full.cy)};
    // Also keeps the divisions below from dividing by zero.
    if (area.Width() <= 0 || area.Height() <= 0) return;
    const int margin = info.pageSize.cx / 20;
    // The smaller ratio wins, so both directions fit and the proportions hold. A page of 2000 by
    // 2800 has a margin of 100; an area of 600 by 1300 allows 3.0 and 2.0, takes 2.0, and starts
    // at left 400, top 100.
    const double scale = std::min(static_cast<double>(info.pageSize.cx - 2 * margin) / area.Width(),
                                  static_cast<double>(info.pageSize.cy - 2 * margin) / area.Height());
    const PdfMapping mapping{scale, (info.pageSize.cx - static_cast<int>(area.Width() * scale)) / 2, margin};
    canvas.FillRect({0, 0, info.pageSize.cx, info.pageSize.cy}, ui::Rgb(255, 255, 255));
    canvas.SetBkMode(ui::BkMode::Transparent);
    canvas.SetTextColor(kPdfInk);
    // A template that is not found as a null layout only costs the flags: texts are then
    // left-aligned and fields single-line.
    DrawPdfChildren(canvas, record, 0, options.contentOffset, mapping, record.Resources().FindDialog(record.TemplateId()),
                    options);
}

bool PrintRecordToPdf(const ui::Dialog& record, const RecordPrintOptions& options, const std::string& path) {
    // The callback holds the record and the options by reference, so it must not run after this
    // method has returned.
    return ui::PrintPageToPdf(
        [&record, &options](ui::Canvas& canvas, const ui::PrintInfo& info) { DrawRecordPage(canvas, info, record, options); },
        path);
}

}  // namespace tvx::pages::inspection
