// Start-up, backends, threads, cursors, message boxes, file dialogs.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/window.h"

namespace ui {

enum class Backend {
    Qt,        // real windows (Qt 6 Widgets); also offscreen with QT_QPA_PLATFORM=offscreen
    Headless,  // no windows at all; everything inspectable and scripted (ui/test.h)
    FromEnvironment,  // $TAVRIX_UI = "headless" or "qt"; default Qt
};

// Starts the layer on the calling thread, which becomes the user-interface
// thread. Returns false when the Qt backend cannot start (no display);
// the layer then stays uninitialised. Calling it again after Shutdown
// may choose another backend.
bool Init(Backend backend = Backend::FromEnvironment);
// Destroys every window, drops posted work and ends the backend.
void Shutdown();
bool IsInitialised();
Backend ActiveBackend();                 // Qt or Headless
bool IsUiThread();

// ---- Threads ---------------------------------------------------------------

// Runs `task` on the user-interface thread, in posting order. From the
// user-interface thread itself the task is queued too (never run inline).
void Post(std::function<void()> task);
// Runs everything posted so far (and, with Qt, pending paint events); no
// user input is taken. User-interface thread only.
void ServePosted();
// Waits until `done` returns true or the timeout passes, serving posted
// work and paint meanwhile, but no user input. Returns done().
bool WaitServing(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));
// Joins a worker while serving posted work and paint (a worker that sets
// controls never deadlocks against this). Afterwards the worker is joined
// and everything it posted has run. Returns false when the worker took
// longer than the timeout: from then on the wait went on without serving
// (no thread is ever left running or ended by force).
bool JoinServing(std::thread& worker,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

// Called from inside a long job on the user-interface thread (a HART
// sequence), at least every 50 ms: serves paint, timers and posted work,
// and throws away the mouse and key input that reached the program's
// windows meanwhile (the wait cursor tells the user why), so that nothing
// the user did runs after the job. Does nothing off the user-interface
// thread or when called from inside itself.
void ServeWhileBusy();
// Whether input is being thrown away now (inside ServeWhileBusy).
bool DroppingInput();

// The main event loop (the host runs its main dialog with DoModal, which
// serves events itself); returns when Quit is called.
int RunEventLoop();
void Quit(int code = 0);

// ---- Cursors ---------------------------------------------------------------

// The wait cursor over the whole application, counted (Begin twice needs
// End twice). Callable from any thread.
void BeginWaitCursor();
void EndWaitCursor();
bool IsWaitCursorShown();
struct WaitCursor {
    WaitCursor() { BeginWaitCursor(); }
    ~WaitCursor() { EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// ---- Standard message box --------------------------------------------------

// Buttons and icon of the standard box (the classic MB_ values).
enum MbFlags : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};
// Shows the system's standard message box modally and returns the button
// (kIdOk, kIdCancel, kIdYes, kIdNo, kIdRetry; Escape and the close box give
// kIdCancel, or kIdNo for a Yes/No box without Cancel). owner may be null.
// Headless: answered by the script (test::ExpectMessageBox); an unexpected
// box fails the test and answers kIdCancel (kIdNo for Yes/No).
int MessageBox(Window owner, const std::string& text, const std::string& caption, unsigned flags);

// ---- File dialogs ----------------------------------------------------------

struct FileDialogOptions {
    bool save = false;                // save dialog (else open)
    std::string title;
    // Filter as the classic framework writes it: "Text (*.tva)|*.tva|All (*.*)|*.*||"
    std::string filter;
    std::string defaultExtension;     // "tva" (added to a save name without extension)
    std::string initialDirectory;
    std::string initialName;
    bool overwritePrompt = true;      // save: ask before replacing
    bool mustExist = true;            // open: the file must exist
};
// The chosen path (UTF-8), or nullopt when cancelled. Headless: the
// script's answer (test::ExpectFileDialog); unexpected = test failure, cancel.
std::optional<std::string> FileDialog(Window owner, const FileDialogOptions& options);

// ---- Language --------------------------------------------------------------

// The language of the toolkit's own texts (the file dialogs, the buttons of
// the standard boxes): "zh_CN" for Chinese, "en" (or "") for English. Loads
// the toolkit's installed translations (Debian: qt6-translations-l10n);
// false when they are missing, and the texts stay English. Headless: only
// remembered. User-interface thread.
bool SetToolkitLanguage(const std::string& locale);
std::string ToolkitLanguage();

// ---- Screen ----------------------------------------------------------------

Size ScreenSize();                    // primary screen, pixels
Point CursorPos();                    // mouse position, screen pixels

}  // namespace ui
