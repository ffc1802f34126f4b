// What the transport shows in the main window: the message log, the
// progress bar and the wait cursor. The main window implements it; tests use
// a recording fake. The transport calls it directly on the user-interface
// thread and through Post from any other thread.
#pragma once

#include <functional>
#include <string>

namespace tvx::host {

class HostUi {
public:
    virtual ~HostUi() = default;

    // True on the thread that owns the window.
    virtual bool OnUiThread() const = 0;
    // Runs `task` on the user-interface thread later, in the order posted.
    // Never waits for it (a user-interface thread that waits for a worker
    // must not be blocked by the worker's updates).
    virtual void Post(std::function<void()> task) = 0;

    // The calls below run on the user-interface thread only. They must not
    // call back into the transport.

    // Appends a line to the message log and makes it the selected one.
    virtual void AddLogLine(const std::string& line) = 0;
    virtual void ClearLog() = 0;
    // The progress bar, 0 to 100.
    virtual void SetProgressPosition(int position) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Repaints the main window at once.
    virtual void RepaintNow() = 0;
    // Called again and again while a transaction started on the
    // user-interface thread waits: the windows are served meanwhile, the
    // user's input is thrown away.
    virtual void ServeWhileBusy() {}
    // A close of the window waits for the running exchange to end (it came
    // while the exchange served the windows): the transport then sends
    // nothing more, so that the exchange ends at its next transaction. Any
    // thread.
    virtual bool CloseWaiting() const { return false; }
};

}  // namespace tvx::host
