// Driving and inspecting windows in tests (both backends).
//
// A test types, clicks and selects through the same paths a user's input
// takes (the edit's char hook, the button's click notification, the combo's
// selection change). Boxes, modal dialogs, file dialogs, menus and the
// print preview that appear while a test runs are answered by a script set
// up before; anything that appears unscripted is reported to the failure
// handler (ui/gtest.h installs one that fails the running test).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/print.h"
#include "ui/window.h"

namespace ui::test {

// Called with a description of anything unexpected (an unscripted box, a
// modal dialog without script, a click on a disabled control). Default:
// remembered in Failures() only.
void SetFailureHandler(std::function<void(const std::string&)> handler);
std::vector<std::string> Failures();
void ClearScripts();                     // drops every script and recorded box
bool ScriptsDone();                      // every scripted answer was used
std::vector<std::string> UnusedScripts();

// ---- Standard message boxes ------------------------------------------------
struct BoxRecord {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    int answer = 0;
};
// The next standard box is answered with `answer` (kIdOk, kIdYes, ...).
// When textContains is given, the box's text must contain it, else the
// test fails.
void ExpectMessageBox(int answer, std::string textContains = {});
std::vector<BoxRecord> MessageBoxes();   // every standard box shown so far

// ---- Modal dialogs (DoModal) -----------------------------------------------
// The next DoModal of `templateId` runs `act` once its OnInitDialog is done;
// act normally clicks a button or presses a key, which ends the dialog. If
// the dialog is still open after act, it ends with kIdCancel and the test
// fails.
void OnModal(int templateId, std::function<void(Dialog&)> act);
struct ModalRecord {
    int templateId = 0;
    std::string caption;
    int result = 0;
};
std::vector<ModalRecord> ModalsShown();

// ---- File dialogs, menus, print preview ------------------------------------
void ExpectFileDialog(std::optional<std::string> answer);    // nullopt = cancel
std::vector<FileDialogOptions> FileDialogsShown();
void ExpectMenu(int command);                                 // 0 = dismissed
std::vector<Menu> MenusShown();
// How the user leaves the next print preview.
enum class PreviewAnswer {
    CloseButton,            // the preview bar's close button
    CloseBox,               // the window's close box
    Print,                  // print, the print dialog confirmed
    PrintDialogCancelled,   // print, then the print dialog cancelled
};
// The next preview: print (Print) or close it (CloseButton).
void ExpectPrintPreview(bool print);
// The next preview is left by `answer`; `whileOpen` runs while it stands
// (after the page was drawn for it), to look at the windows then.
void ExpectPrintPreview(PreviewAnswer answer, std::function<void()> whileOpen = {});
// The next preview is printed and the print dialog names the file
// `pdfPath`: the page drawn for the printer goes into that PDF (A4 at
// kPdfDpi; Qt backend, a test failure headless).
void ExpectPrintPreviewToPdf(std::string pdfPath, std::function<void()> whileOpen = {});
// The pages drawn for the previews, and the previews' titles, in order.
std::vector<std::vector<DrawOp>> PrintPagesDrawn();
std::vector<std::string> PrintPreviewTitles();
// The page a scripted preview draws on, in device units at `dpi` (the
// printer a report is drawn for); ClearScripts puts back the A4 sheet at
// kPdfDpi. A print to a PDF stays on A4.
void SetScriptedPrintPage(Size pageSize, int dpi = kPdfDpi);

// ---- Input -----------------------------------------------------------------
bool Click(Window w);                        // buttons, check boxes, radios
bool Click(const Dialog& d, int id);
// A click as the user's input queue holds it: delivered by the next serving
// of input events (Qt: a real press and release posted to the button), so
// thrown away when that serving is ServeWhileBusy's.
void QueueClick(Window button);
void Type(Window edit, const std::string& utf8);   // through the char hook
void Backspace(Window edit, int times = 1);
void PressKey(Window w, Key key);            // Enter / Escape / Space to the window's dialog
bool Select(Window combo, int index);        // as the user: selection + SelChange
bool ClickHeader(Window list, int column);
bool ClickRow(Window list, int row);
void MouseMove(Window w, Point p, bool leftDown = false);   // hover tracking
void MouseLeave(Window w);
// A scroll bar's request as the user's mouse gives it (ScrollBar::Request).
bool Scroll(Window scrollBar, ScrollRequest request, int thumb = 0);
// A turn of the mouse wheel over a window (delta 120 a step away from the
// user, -120 a step towards him): the dialogs from the window outwards hear
// it until one handles it. False when none did.
bool Wheel(Window w, int delta);
// A left press and its release. On a button the press holds it down (drawn
// pressed, also in Qt, where the button gets real mouse events) until
// MouseUp; a release inside it clicks it. On a dialog a press in its sizing
// area (Dialog::OnNcHitTest) sizes it with the following
// MouseMove(w, p, true) calls until MouseUp.
void MouseDown(Window w, Point p);
void MouseUp(Window w, Point p);
// A double click: press, release, the second press as a double click,
// release (see Button::SetDoubleClickAsTwoClicks for what buttons make
// of it; other windows get "down", "up", "dblclk", "up").
void DoubleClick(Window w, Point p);
// The window manager sizing a top-level window to a client size (the user
// dragging its frame): the dialog hears OnSize once the size has changed.
// Qt: through the real window; returns when the size arrived (bounded).
void FrameResize(Window topLevel, Size clientSize);
void CloseBox(Window topLevel);              // the caption's close box
// The user asking for a context menu at a point of a window (a right
// press; Qt: a real context-menu event, which the controls without a menu
// of their own pass on to their dialog). The menu is answered by the
// script (ExpectMenu). False when no dialog from the window outwards has
// a context menu.
bool ContextMenu(Window w, Point clientPoint);
// How many times a dialog asked the layer for the window manager's move
// (Dialog::BeginMoveDrag).
int MoveRequests(Window dialog);
void SetClipboard(const std::string& text);  // what Ctrl+V pastes
std::string Clipboard();

// The text of a standard box's button (kIdOk, kIdCancel, kIdYes, kIdNo) in
// the toolkit's language (Qt backend; empty headless).
std::string StandardButtonText(int id);

// ---- Busy serving ----------------------------------------------------------
// Runs `observer` each time ServeWhileBusy serves (inside it, so input
// given from there is thrown away as the user's would be); empty: none.
void OnBusyServe(std::function<void()> observer);

// ---- Time ------------------------------------------------------------------
// Headless timers do not run by themselves: AdvanceTime runs every timer
// that falls due within `ms`, in order. (Qt: serves events for `ms`.)
void AdvanceTime(int ms);
void FireTimer(Window w, int timerId);

// ---- Inspection ------------------------------------------------------------
// Paints a window (and its children) into a recording canvas.
std::vector<DrawOp> PaintWindow(Window w, bool withChildren = true);
// Top-level windows alive, and a dialog by its template id.
std::vector<Window> TopLevelWindows();
Window FindDialog(int templateId);
// One line per window: kind, id, rect, flags, text, items ... (the same in
// both backends for the same calls).
std::string Describe(Window w, bool withChildren = true);
// The captions that their controls cut, measured in the fonts the windows
// are drawn with (Qt backend; none headless): the shown statics, push
// buttons, check boxes, radios and group boxes of `root` and of the windows
// inside it. A caption is cut when its ink leaves the control's text area
// (wrapped statics: when the wrapped lines do not fit). One line each:
// "<dialog id>/<control id> \"text\": what is cut".
std::vector<std::string> CutCaptions(Window root);
// Screenshot of a window as PNG (Qt backend only; false headless).
bool Screenshot(Window w, const std::string& pngPath);
// Pixel colour (0x00BBGGRR) at a point of a screenshot taken in memory
// (Qt backend; kNoColor headless).
Color GrabPixel(Window w, Point p);
// The whole window as a picture (Qt backend; a null bitmap headless).
Bitmap GrabWindow(Window w);

}  // namespace ui::test
