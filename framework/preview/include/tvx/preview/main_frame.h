// The print-preview frame of the pages that print a one-page report (the
// linearity test's calibration report, the settings page's data record).
//
// A page hands its report drawer, the host main window (HostWindow, the
// window of GetMainDlgPoint) and itself as user data:
//
//     tvx::preview::CMainFrame::Open(&PrintReportCallback, HostWindow(), this);
//
// While the preview stands the host window is hidden; the frame's title is
// the host window's text followed by " (预览)", or "打印预览" when that text
// is empty. The drawer is called for the preview and again for the printer
// when the user prints, each time with that device's page size and dots
// per inch, so it takes every size from the canvas it is given. Printing,
// confirmed or cancelled in the print dialog, closes the preview as its
// close button and the window's close box do; then the host window is shown
// again. The preview is modal: when Open returns the frame is gone, so a
// page keeps no pointer to it.
#pragma once

#include <string>

#include "ui/canvas.h"
#include "ui/print.h"
#include "ui/window.h"

namespace tvx::preview {

// Draws one whole page in the device units of `canvas` (the printer's).
// `info` is the dialog layer's print information, passed through;
// `userData` is what the page handed to the frame.
using ReportDrawFn = void (*)(ui::Canvas& canvas, const ui::PrintInfo& info, void* userData);

inline constexpr const char* kPreviewTitleSuffix = " (预览)";
inline constexpr const char* kUntitledPreviewTitle = "打印预览";

class CMainFrame {
public:
    // Keeps the three values and takes the title from the owner's text.
    CMainFrame(ReportDrawFn drawFn, ui::Window owner, void* userData);
    // Shows the owner again when the frame hid it.
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The preview, until the user prints or closes it: the owner is hidden
    // while it stands and shown again when it closes. True when printed.
    bool ShowAndUpdate();

    const std::string& Title() const { return title_; }

    // A page's print command: a frame for the drawer, its preview, and the
    // frame gone again. True when the report was printed.
    static bool Open(ReportDrawFn drawFn, ui::Window owner, void* userData);

    // "<owner text> (预览)", or "打印预览" for an owner without text.
    static std::string TitleFor(const ui::Window& owner);

private:
    void HideOwner();
    void ShowOwner();

    ReportDrawFn drawFn_;
    ui::Window owner_;
    void* userData_;
    std::string title_;
    bool ownerHidden_ = false;
};

}  // namespace tvx::preview
