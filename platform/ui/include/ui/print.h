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

// Opens the preview modally: the user can print (the print dialog, then
// the page is drawn for the printer) or close it. Returns true when the
// page was printed. Headless: the drawer is called once for a recording
// canvas of an A4 page at 600 dpi and the script decides
// (test::ExpectPrintPreview); unexpected = test failure.
bool ShowPrintPreview(Window owner, const PrintDrawFn& draw, const PrintPreviewOptions& options = {});

// Renders the page to a PNG (tests, reports on disk); Qt backend only.
bool RenderPageToPng(const PrintDrawFn& draw, Size pageSize, int dpi, const std::string& path);

}  // namespace ui
