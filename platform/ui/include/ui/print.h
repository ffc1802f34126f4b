// One-page printing with a preview.
#pragma once

#include <functional>
#include <string>

#include "ui/canvas.h"
#include "ui/window.h"

namespace ui {

struct PrintInfo {
    bool preview = false;     // drawing for the preview (else for the printer)
    int page = 1;             // always 1: reports are one page
    Size pageSize;            // printable area in device units
    int dpi = 600;            // device units per inch
};

// Draws one whole page in the device units of the printer (the canvas
// size and dpi are the printer's, also for the preview).
using PrintDrawFn = std::function<void(Canvas&, const PrintInfo&)>;

struct PrintPreviewOptions {
    std::string title;
    bool hideOwner = true;    // the owner window is hidden while the preview is open
};

// The printer's resolution of the PDF output, and of the page a scripted
// preview draws (an A4 sheet, 4960 x 7016 device units).
inline constexpr int kPdfDpi = 600;
inline constexpr Size kA4PageAtPdfDpi{4960, 7016};

// Opens the preview modally: the user can print (the print dialog, then
// the page is drawn for the printer) or close it (its close button or the
// window's close box); a print, confirmed or cancelled, closes the preview
// too. The print goes to a PDF file when the print dialog names one, or,
// when no printer is installed, to the PDF file the user names in a save
// dialog. Returns true when the page was printed. Scripted (headless, or a
// test's failure handler installed): the drawer is called once for a
// recording canvas of an A4 page at kPdfDpi and the script decides
// (test::ExpectPrintPreview); unexpected = test failure.
bool ShowPrintPreview(Window owner, const PrintDrawFn& draw, const PrintPreviewOptions& options = {});

// Draws one page through the canvas into a one-page PDF at `path`: an A4
// sheet without margins at `dpi` device units per inch (the canvas and
// PrintInfo carry that size and dpi, preview false). Written through a
// temporary file beside `path` and a rename, so a failed print leaves an
// earlier file whole. Qt backend only; false headless, for a dpi outside
// 72..1200 or when the file cannot be written.
bool PrintPageToPdf(const PrintDrawFn& draw, const std::string& path, int dpi = kPdfDpi);

// Renders the page to a PNG (tests, reports on disk); Qt backend only.
bool RenderPageToPng(const PrintDrawFn& draw, Size pageSize, int dpi, const std::string& path);

}  // namespace ui
