// Closing a window while a job runs on the user-interface thread.
//
// A job (a HART sequence, a search, a page's read) runs on the
// user-interface thread and keeps the windows served from its waits
// (ServeWhileBusy, WaitServing, JoinServing). A close that arrives
// meanwhile, the window manager's close request (the close box, Alt+F4, the
// end of the session) or a click on a dialog's close button, is not acted
// on inside the wait: it is kept and delivered once the job has ended, back
// in the modal loop (OnClose, or the close button's click). A window that
// runs without a modal loop (Create) gets it at the next ServePosted outside
// every wait and modal loop.
//
// While a close waits, no new message box, modal dialog, file dialog,
// pop-up menu or print preview opens: each returns at once as if closed
// (the answer of Escape and the close box), so that the ending job never
// waits for the user. The job's owner may also end its exchange early
// (CloseWaitingFor). Once the close is delivered everything opens again,
// so the closing itself may still ask or tell.
#pragma once

#include "ui/window.h"

namespace ui {

// `button` is its dialog's close button: a click on it while input is
// thrown away (ServeWhileBusy) is kept as the dialog's close and delivered
// as the click once the job has ended. Other clicks meanwhile go as before.
void SetCloseButton(Window button);
// A close of `dialog` waits for the running job. Any thread.
bool CloseWaitingFor(Window dialog);
// A close of any window waits. Any thread.
bool CloseWaiting();

namespace test {
// The window manager's close request for a top-level window, as it arrives:
// queued and delivered by the next serving of events (Qt: a close event
// posted to the window; headless: posted work).
void QueueCloseBox(Window topLevel);
}  // namespace test

}  // namespace ui
