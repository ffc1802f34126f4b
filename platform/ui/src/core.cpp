// Start-up, the posted-work queue, notifications, keys, clicks, timers and
// the test scripts: everything both backends share.
#include "core.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <limits>
#include <optional>

#include "tvx/ini/number_text.h"

namespace ui {

namespace {

// Set by Init once Start has succeeded, and set to null by Shutdown before the backend is stopped
// and deleted. Null therefore means no backend is up, and the functions below test for it before
// they call through.
Backend_* g_backend = nullptr;
// The thread that last called Init. Init records it before the backend starts, so IsUiThread
// already answers correctly for code that runs during Start.
std::thread::id g_uiThread;
std::atomic<bool> g_initialised{false};

// Guards g_posted and serves as the mutex for waits on g_postCv. It is released before a task
// runs, so a task may itself call Post, HasPosted or RunPosted.
std::mutex g_postMu;
std::condition_variable g_postCv;
std::deque<std::function<void()>> g_posted;

// Nesting depth of BeginWaitCursor and EndWaitCursor. The backend is asked to update the cursor
// only when the depth leaves or reaches zero.
std::atomic<int> g_waitCount{0};
// The headless clock in milliseconds. Real time does not move it: Init sets it to zero and
// test::AdvanceTime carries it forward from one due timer to the next.
long long g_headlessNow = 0;
std::mutex g_languageMu;
std::string g_toolkitLanguage;
std::string g_clipboard;

// One scripted answer to a message box. With an empty `contains` the answer fits whatever text the
// box shows.
struct BoxScript {
    int answer;
    std::string contains;
};
// What a test has queued up and what has been shown so far. The queues are used from the front,
// one entry per dialog; the record lists keep growing until ClearScripts. Code that touches a
// member takes `mu` first.
struct Scripts {
    std::mutex mu;
    std::function<void(const std::string&)> failure;
    std::vector<std::string> failures;
    std::deque<BoxScript> boxes;
    std::vector<test::BoxRecord> boxRecords;
    std::map<int, std::deque<std::function<void(Dialog&)>>> modals;
    std::vector<test::ModalRecord> modalRecords;
    // An entry without a string stands for a file dialog that the user cancels.
    std::deque<std::optional<std::string>> files;
    std::vector<FileDialogOptions> fileRecords;
    std::deque<int> menus;
    std::vector<Menu> menuRecords;
    std::deque<PrintScript> prints;
    std::vector<std::vector<DrawOp>> printRecords;
    std::vector<std::string> printTitles;
    Size printPage = kA4PageAtPdfDpi;
    int printDpi = kPdfDpi;
};
// Hands out the one instance without locking, so the caller takes S().mu before reading or
// changing anything in it.
Scripts& S() {
    static Scripts s;
    return s;
}

}  // namespace

// Recursive because functions that hold it call others that lock it again: ScrollNow calls
// DialogOf under the lock, and EffectiveBk calls itself for the parent.
std::recursive_mutex& ModelMutex() {
    static std::recursive_mutex m;
    return m;
}

Backend_* Active() { return g_backend; }

// The root windows in creation order, changed under ModelMutex: NewControl appends a node without
// a parent and DestroyNode takes it out again.
std::vector<std::shared_ptr<Node>>& TopLevels() {
    static std::vector<std::shared_ptr<Node>> top;
    return top;
}

long long HeadlessNow() { return g_headlessNow; }

// ---- Start-up --------------------------------------------------------------

bool Init(Backend backend) {
    // Starting again first tears down the running backend with its windows and queue, so no window
    // outlives the backend that made its view.
    if (g_initialised) Shutdown();
    if (backend == Backend::FromEnvironment) {
        const char* env = std::getenv("TAVRIX_UI");
        // Only the exact text "headless" selects the headless backend; an unset variable or
        // another value selects Qt.
        backend = (env && std::strcmp(env, "headless") == 0) ? Backend::Headless : Backend::Qt;
    }
    Backend_* b = backend == Backend::Qt ? CreateQtBackend() : CreateHeadlessBackend();
    g_uiThread = std::this_thread::get_id();
    // After a failed start nothing has been stored in g_backend and g_initialised is still false,
    // so the caller may try Init again.
    if (!b->Start()) {
        delete b;
        return false;
    }
    g_backend = b;
    g_headlessNow = 0;
    g_waitCount = 0;
    {
        std::lock_guard<std::mutex> l(g_languageMu);
        g_toolkitLanguage.clear();
    }
    g_initialised = true;
    return true;
}

void Shutdown() {
    if (!g_initialised) return;
    // DestroyNode erases from TopLevels, so the loop walks a copy, which also keeps the nodes
    // alive meanwhile. It goes backwards: the window made last goes first.
    std::vector<std::shared_ptr<Node>> top;
    {
        Lock l(ModelMutex());
        top = TopLevels();
    }
    for (auto it = top.rbegin(); it != top.rend(); ++it) DestroyNode(*it);
    {
        Lock l(ModelMutex());
        TopLevels().clear();
    }
    {
        // Tasks still queued are dropped without being run, including those that the windows
        // posted while they were being destroyed.
        std::lock_guard<std::mutex> l(g_postMu);
        g_posted.clear();
    }
    SetMainWindow(Window());
    g_initialised = false;
    // The global is cleared before Stop, so calls that come back into these functions while the
    // backend stops find no backend and do nothing with it.
    Backend_* b = g_backend;
    g_backend = nullptr;
    if (b) {
        b->Stop();
        delete b;
    }
}

bool IsInitialised() { return g_initialised; }
// Headless is also the answer while no backend is up; IsInitialised tells the two cases apart.
Backend ActiveBackend() { return g_backend ? g_backend->Kind() : Backend::Headless; }
bool IsUiThread() { return std::this_thread::get_id() == g_uiThread; }

// ---- Posted work -----------------------------------------------------------

void Post(std::function<void()> task) {
    // An empty function would throw when RunPosted calls it, so it never enters the queue.
    if (!task) return;
    {
        std::lock_guard<std::mutex> l(g_postMu);
        g_posted.push_back(std::move(task));
    }
    // Two kinds of sleeper have to be woken: waits on g_postCv in this file, and a backend waiting
    // for its own events. Both signals come after the mutex is released, so the woken thread can
    // take it at once.
    g_postCv.notify_all();
    if (Backend_* b = g_backend) b->Wake();
}

bool HasPosted() {
    std::lock_guard<std::mutex> l(g_postMu);
    return !g_posted.empty();
}

void RunPosted() {
    if (!IsUiThread()) return;
    // One task at a time off the queue, in their order: a task that serves
    // the windows itself (a dialog's script, a wait) runs the tasks posted
    // before and after it there, instead of leaving them behind it until it
    // has ended. The count bounds one call against tasks that post again.
    for (int taken = 0; taken < 4096; ++taken) {
        // The task is moved out under the lock and called without it. If 4096 tasks have run, the
        // rest stay queued in order for the next call.
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> l(g_postMu);
            if (g_posted.empty()) return;
            task = std::move(g_posted.front());
            g_posted.pop_front();
        }
        task();
    }
}

// On the user-interface thread `f` has finished when this returns, and it runs ahead of tasks
// already queued. From another thread it is only queued, and the caller does not wait for it.
void OnUi(std::function<void()> f) {
    if (IsUiThread()) f();
    else Post(std::move(f));
}

namespace {
// Servings from inside a job on the user-interface thread (ServeWhileBusy,
// WaitServing): a close that arrives in one waits for the job to end.
std::atomic<int> g_jobServing{0};
// Counts only when it is made on the user-interface thread; waits on other threads do not hold
// back closes. The decision is kept in `counted`, so the destructor takes off exactly what the
// constructor added.
struct JobServing {
    JobServing() : counted(IsUiThread()) {
        if (counted) ++g_jobServing;
    }
    ~JobServing() {
        if (counted) --g_jobServing;
    }
    const bool counted;
    JobServing(const JobServing&) = delete;
    JobServing& operator=(const JobServing&) = delete;
};
// A count rather than a flag, because modal loops can nest: ending the inner one must not make
// InModalLoop false for the outer one.
std::atomic<int> g_modalLoops{0};
}  // namespace

ModalLoopScope::ModalLoopScope() { ++g_modalLoops; }
ModalLoopScope::~ModalLoopScope() { --g_modalLoops; }
bool InModalLoop() { return g_modalLoops.load() > 0; }

// The queue is run on both sides of ServeEvents, so work that the events post is done before this
// returns. Closes come last and only outside a modal loop. On other threads the call does nothing.
void ServePosted() {
    if (!IsUiThread()) return;
    RunPosted();
    if (g_backend) g_backend->ServeEvents(false, 0);
    RunPosted();
    // A window without a modal loop gets the closes that waited here.
    if (!InModalLoop()) DeliverWaitingCloses();
}

// Serves first and then asks `done`, so even a zero timeout gives one round of serving. `done` is
// called without g_postMu and may look at the queue. Off the user-interface thread nothing is
// served and this is a plain polling wait.
bool WaitServing(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const JobServing job;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ServePosted();
        if (done()) return true;
        // The condition is asked once more at the deadline, so one that came true since the last
        // test still counts as in time.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::unique_lock<std::mutex> l(g_postMu);
        // Posted work ends the sleep early. `done` may depend on something that signals nobody, so
        // it is polled again after 2 ms at the latest.
        g_postCv.wait_for(l, std::chrono::milliseconds(2), [] { return !g_posted.empty(); });
    }
}

// Joins the worker while the user-interface thread keeps serving. A direct join there could
// deadlock if the worker waits for a task it has posted. The worker has been joined whenever this
// returns; false says only that it took longer than the timeout.
bool JoinServing(std::thread& worker, std::chrono::milliseconds timeout) {
    if (!worker.joinable()) {
        ServePosted();
        return true;
    }
    // Other threads have nothing to serve, so they simply join. The timeout plays no part and the
    // answer is true.
    if (!IsUiThread()) {
        worker.join();
        return true;
    }
    std::atomic<bool> finished{false};
    // The blocking join moves to this helper, which raises `finished` and wakes the waiting
    // thread. It refers to locals of this function, so it must itself be joined before the
    // function returns.
    std::thread helper([&] {
        worker.join();
        finished = true;
        g_postCv.notify_all();
        if (Backend_* b = g_backend) b->Wake();
    });
    bool inTime = WaitServing([&] { return finished.load(); }, timeout);
    helper.join();   // past the timeout the wait goes on without serving
    ServePosted();   // everything the worker posted runs before we return
    return inTime;
}

namespace {
// Above zero while ServeWhileBusy is serving. It blocks a second entry from inside the first and
// is what DroppingInput reports to the backend.
std::atomic<int> g_busyServing{0};
std::mutex g_busyMu;
std::function<void()> g_busyObserver;
}  // namespace

// Lets a long job on the user-interface thread keep its windows served. The JobServing count makes
// a close that arrives here wait for the end of the job instead of closing a dialog under it. A
// nested call returns at once.
void ServeWhileBusy() {
    if (!IsUiThread() || !g_backend || g_busyServing.load() > 0) return;
    const JobServing job;
    ++g_busyServing;
    std::function<void()> observer;
    {
        // The observer is copied so that it runs without g_busyMu; it may then replace itself
        // through test::OnBusyServe.
        std::lock_guard<std::mutex> l(g_busyMu);
        observer = g_busyObserver;
    }
    if (observer) observer();
    RunPosted();
    // Input is delivered here, and the backend drops it (DroppingInput).
    g_backend->ServeEvents(true, 0);
    RunPosted();
    --g_busyServing;
}

bool DroppingInput() { return g_busyServing.load() > 0; }

bool SetToolkitLanguage(const std::string& locale) {
    if (!IsUiThread() || !g_backend) return false;
    {
        // The locale is stored before the backend tries to load it, so ToolkitLanguage reports it
        // even when loading returns false. The headless backend loads nothing and counts as
        // success.
        std::lock_guard<std::mutex> l(g_languageMu);
        g_toolkitLanguage = locale;
    }
    if (g_backend->Kind() == Backend::Headless) return true;
    return g_backend->LoadToolkitTranslations(locale);
}

std::string ToolkitLanguage() {
    std::lock_guard<std::mutex> l(g_languageMu);
    return g_toolkitLanguage;
}

std::string test::StandardButtonText(int id) { return g_backend ? g_backend->StandardButtonText(id) : std::string(); }

void test::OnBusyServe(std::function<void()> observer) {
    std::lock_guard<std::mutex> l(g_busyMu);
    g_busyObserver = std::move(observer);
}

namespace {
std::atomic<bool> g_quit{false};
std::atomic<int> g_quitCode{0};
}  // namespace

int RunEventLoop() {
    // The flag is cleared on entry, so Quit ends only a loop that is already running. The exit
    // code is not reset here and keeps the value of the latest Quit.
    g_quit = false;
    while (!g_quit && g_backend) {
        RunPosted();
        g_backend->ServeEvents(true, 20);
        // The headless loop also sleeps on the queue, for up to 5 ms or until something is posted,
        // so it does not depend on ServeEvents for its pause.
        if (g_backend->Kind() == Backend::Headless) {
            std::unique_lock<std::mutex> l(g_postMu);
            g_postCv.wait_for(l, std::chrono::milliseconds(5), [] { return !g_posted.empty(); });
        }
    }
    return g_quitCode;
}

void Quit(int code) {
    // The code is stored before the flag, so a loop that sees the flag returns the matching code.
    // Wake then cuts short a wait for events.
    g_quitCode = code;
    g_quit = true;
    if (g_backend) g_backend->Wake();
}

// ---- Cursors ---------------------------------------------------------------

void BeginWaitCursor() {
    // Only the step from 0 to 1 reaches the backend. The lambda reads the count when it runs
    // instead of assuming true: if a worker begins and ends before its posted task is served, the
    // cursor stays off.
    if (g_waitCount++ == 0) {
        OnUi([] {
            if (g_backend) g_backend->SetWaitCursor(g_waitCount > 0);
        });
    }
}

void EndWaitCursor() {
    int before = g_waitCount.load();
    // The compare-and-exchange loop keeps the count from going below zero when several threads end
    // at once or an End has no Begin. From 2 the count drops to 1 and nothing else happens; from 1
    // it drops to 0 and the backend is told.
    while (before > 0 && !g_waitCount.compare_exchange_weak(before, before - 1)) {
    }
    if (before == 1) {
        OnUi([] {
            if (g_backend) g_backend->SetWaitCursor(g_waitCount > 0);
        });
    }
}

bool IsWaitCursorShown() { return g_waitCount > 0; }

// ---- Tree helpers ----------------------------------------------------------

std::shared_ptr<Node> DialogOf(const std::shared_ptr<Node>& n) {
    Lock l(ModelMutex());
    // The search starts at the parent, so for a dialog the result is the dialog around it, not
    // itself. Null in gives null out.
    std::shared_ptr<Node> p = n ? n->parent.lock() : nullptr;
    while (p && !p->isDialog) p = p->parent.lock();
    return p;
}

// Walks from the node itself outwards. A setting of 1 swallows, and -1 leaves it to the "child"
// flag. Any other setting passes the question on to the next dialog outside.
bool SwallowsKeysFor(const Node& n) {
    Lock l(ModelMutex());
    std::shared_ptr<const Node> p = n.shared_from_this();
    while (p) {
        if (p->isDialog && p->dialog) {
            int s = DialogAccess::SwallowSetting(*p->dialog);
            if (s == 1) return true;
            if (s == -1 && p->Has("child")) return true;
        }
        p = p->parent.lock();
    }
    return false;
}

bool TakesSpaceAsClick(const Node& n) {
    Lock l(ModelMutex());
    return !n.isDialog && (n.kind == ControlKind::Button || n.kind == ControlKind::OwnerDrawButton ||
                           n.kind == ControlKind::CheckBox || n.kind == ControlKind::Radio);
}

bool TakesSpaceAsText(const Node& n) {
    Lock l(ModelMutex());
    if (n.isDialog || !n.enabled || n.readOnly) return false;
    if (n.kind == ControlKind::Edit) return true;
    // A combo box with a field of its own; a drop-down list has no text to take it.
    return (n.kind == ControlKind::ComboBox || n.kind == ControlKind::LogCombo) && !n.dropList;
}

// The nearest font set on the node or an ancestor wins. The first dialog on the way ends the
// search with its dialogFont, so a page does not take the font of the window around it. The fixed
// font is for nodes outside any dialog.
Font EffectiveFont(const Node& n) {
    Lock l(ModelMutex());
    const Node* p = &n;
    // Holds the parent while `p` points at it, since lock() hands out a temporary owner.
    std::shared_ptr<const Node> hold;
    while (p) {
        if (!p->font.IsDefault()) return p->font;
        if (p->isDialog) return p->dialogFont;
        hold = p->parent.lock();
        p = hold.get();
    }
    return Font{"MS Sans Serif", -FontPixelHeight(8)};
}

// A colour set on the node comes first, then the fixed colour of a dialog or control kind. Kinds
// not listed, such as check boxes, take the background of their parent, as deep as needed.
Color EffectiveBk(const Node& n) {
    Lock l(ModelMutex());
    if (n.bkColor != kNoColor) return n.bkColor;
    if (n.isDialog) return GetSysColor(SysColor::BtnFace);
    switch (n.kind) {
    case ControlKind::Edit:
        return (n.readOnly || !n.enabled) ? GetSysColor(SysColor::BtnFace) : GetSysColor(SysColor::Window);
    case ControlKind::ListView:
        return n.listBk != kNoColor ? n.listBk : GetSysColor(SysColor::Window);
    case ControlKind::ComboBox:
    case ControlKind::LogCombo:
        return GetSysColor(SysColor::Window);
    case ControlKind::Button:
    case ControlKind::OwnerDrawButton:
        return GetSysColor(SysColor::BtnFace);
    default:
        break;
    }
    auto p = n.parent.lock();
    return p ? EffectiveBk(*p) : GetSysColor(SysColor::BtnFace);
}

// Brings the backend's view up to date with the model. On another thread the work is posted with a
// weak pointer and everything is tested again when it runs, because the window may be gone by
// then. A node without a view is skipped.
void Changed(const std::shared_ptr<Node>& n, unsigned bits) {
    if (!n || !g_backend) return;
    if (IsUiThread()) {
        if (n->alive && n->view) g_backend->Sync(*n, bits);
        return;
    }
    std::weak_ptr<Node> w = n;
    Post([w, bits] {
        auto s = w.lock();
        if (s && s->alive && s->view && g_backend) g_backend->Sync(*s, bits);
    });
}

// Delivers a control's notification on the user-interface thread: first to the handler set on the
// control, then to the dialog around it. Handlers are copied out and called without the model
// lock.
void NotifyParent(const std::shared_ptr<Node>& n, Notify code, int value) {
    if (!n) return;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = n;
        Post([w, code, value] {
            if (auto s = w.lock()) NotifyParent(s, code, value);
        });
        return;
    }
    std::function<void(Notify)> own;
    int id;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        own = n->notifyHandler;
        id = n->id;
    }
    if (own) own(code);
    // Looked up only after the control's own handler has run, since that handler may have
    // destroyed the dialog; in that case no command is sent.
    auto d = DialogOf(n);
    Dialog* dlg = nullptr;
    {
        Lock l(ModelMutex());
        if (d && d->alive) dlg = d->dialog;
    }
    if (dlg) DialogAccess::Command(*dlg, id, code, value);
}

void FireTimerNow(const std::shared_ptr<Node>& n, int timerId) {
    if (!n) return;
    std::function<void(int)> h;
    Dialog* d = nullptr;
    {
        Lock l(ModelMutex());
        // A timer stopped between falling due and this call is no longer in the map and does not
        // fire. A handler set on the node takes the place of the dialog's Timer method.
        if (!n->alive || !n->timers.count(timerId)) return;
        h = n->timerHandler;
        if (n->isDialog) d = n->dialog;
    }
    if (h) h(timerId);
    else if (d) DialogAccess::Timer(*d, timerId);
}

namespace {

// The drag of a dialog's sizing area (the classic sizing loop after a
// press on HTBOTTOMRIGHT): true when the event belongs to it.
bool SizingMouse(const std::shared_ptr<Node>& n, Dialog& d, const char* what, const MouseEvent& e) {
    const std::string_view ev(what ? what : "");
    bool sizing;
    {
        Lock l(ModelMutex());
        sizing = n->sizing;
    }
    // No drag is running yet: only a left press on the bottom right corner of a window that is
    // neither maximized nor minimized starts one. All other events go on to the normal handlers.
    if (!sizing) {
        if (ev != "down" || !e.leftDown) return false;
        {
            Lock l(ModelMutex());
            if (n->maximized || n->minimized) return false;
        }
        if (DialogAccess::HitTest(d, e.pos) != HitArea::BottomRightBorder) return false;
        Lock l(ModelMutex());
        // HitTest ran without the lock and may have ended the dialog. The press then counts as
        // used up, so nothing more is called on it.
        if (!n->alive) return true;
        n->sizing = true;
        n->sizingFrom = e.pos;
        n->sizingSize = Size{n->rect.Width(), n->rect.Height()};
        return true;
    }
    // A move without the left button ends the drag as well, which covers a release that never
    // reached this window.
    if (ev == "up" || (ev == "move" && !e.leftDown)) {
        Lock l(ModelMutex());
        n->sizing = false;
        return true;
    }
    if (ev != "move") return true;
    Size want;
    {
        Lock l(ModelMutex());
        // The size comes from where the drag began, not from the last move, so clamping cannot
        // make the corner drift from the pointer. Pressed at (300, 200) on a 310 by 210 window and
        // moved to (320, 190), it asks for 330 by 200.
        want = Size{n->sizingSize.cx + e.pos.x - n->sizingFrom.x, n->sizingSize.cy + e.pos.y - n->sizingFrom.y};
        want = ClampToTrackLimits(*n, want);
    }
    Window(n).Resize(want.cx, want.cy);
    return true;
}

}  // namespace

const char* ScrollRequestName(ScrollRequest r) {
    switch (r) {
    case ScrollRequest::LineUp: return "line up";
    case ScrollRequest::LineDown: return "line down";
    case ScrollRequest::PageUp: return "page up";
    case ScrollRequest::PageDown: return "page down";
    case ScrollRequest::ThumbPosition: return "thumb position";
    case ScrollRequest::ThumbTrack: return "thumb track";
    case ScrollRequest::Top: return "top";
    case ScrollRequest::Bottom: return "bottom";
    case ScrollRequest::EndScroll: return "end scroll";
    }
    return "?";
}

// Lays out arrows, trough and thumb in the bar's own coordinates. It takes no lock; the mouse code
// calls it under the model lock. For 16 by 200, range 0 to 99, page 25: arrows of 16, trough 168,
// thumb 168 * 25 / 100 = 42. With position 25 and last position 75 the thumb starts at 16 + 126 *
// 25 / 75 = 58.
ScrollBarParts ScrollBarGeometry(const Node& bar) {
    const int w = bar.rect.Width(), h = bar.rect.Height();
    // An arrow is as tall as the bar is wide, but at most half the height, so the two never
    // overlap. At 40 wide and 60 high each gets 30 and the trough is empty.
    const int arrow = std::clamp(w, 0, h / 2);
    ScrollBarParts parts;
    parts.upArrow = Rect{0, 0, w, arrow};
    parts.downArrow = Rect{0, h - arrow, w, h};
    parts.trough = Rect{0, arrow, w, h - arrow};
    const ScrollInfo& si = bar.scroll;
    const int troughLength = parts.trough.Height();
    // Both ends of the range count, hence the 1. The arithmetic is in long long because a range
    // across most of int would overflow.
    const long long span = static_cast<long long>(si.maximum) - si.minimum + 1;
    int thumbLength = troughLength;
    // Without a page, or with a page that covers the whole range, the thumb fills the trough and
    // has no room to travel.
    if (si.page > 0 && span > 0 && si.page < span)
        thumbLength = static_cast<int>(static_cast<long long>(troughLength) * si.page / span);
    // A thumb for a huge range stays at least 8 pixels long, unless the trough itself is shorter.
    thumbLength = std::clamp(thumbLength, std::min(8, troughLength), troughLength);
    const long long steps = static_cast<long long>(si.LastPosition()) - si.minimum;
    const int travel = troughLength - thumbLength;
    int top = parts.trough.top;
    if (steps > 0 && travel > 0)
        top += static_cast<int>(static_cast<long long>(travel) * (static_cast<long long>(si.position) - si.minimum) / steps);
    parts.thumb = Rect{0, top, w, top + thumbLength};
    return parts;
}

// The inverse of the thumb placement in ScrollBarGeometry, rounded to the nearest position by
// adding half the travel. With travel 126, 75 steps and the trough at 16, a thumb top of 58 gives
// (42 * 75 + 63) / 126 = 25.
int ScrollBarPositionAt(const Node& bar, int thumbTop) {
    const ScrollBarParts parts = ScrollBarGeometry(bar);
    const ScrollInfo& si = bar.scroll;
    const int travel = parts.trough.Height() - parts.thumb.Height();
    const long long steps = static_cast<long long>(si.LastPosition()) - si.minimum;
    if (travel <= 0 || steps <= 0) return si.minimum;
    // Dragging past either end stops at the first or last position.
    const long long offset = std::clamp(thumbTop - parts.trough.top, 0, travel);
    return static_cast<int>(si.minimum + (offset * steps + travel / 2) / travel);
}

// Passes a scroll request to the dialog that holds the bar. Only trackPosition is stored here, and
// only for thumb requests; moving the bar's position is left to the dialog's handler. False means
// the bar could not act.
bool ScrollNow(const std::shared_ptr<Node>& bar, ScrollRequest r, int thumb) {
    if (!bar) return false;
    Dialog* d = nullptr;
    {
        Lock l(ModelMutex());
        if (!bar->alive || !bar->enabled || !bar->visible || bar->kind != ControlKind::ScrollBar) return false;
        std::shared_ptr<Node> dlg = DialogOf(bar);
        if (!dlg || !dlg->alive || !dlg->dialog) return false;
        d = dlg->dialog;
        if (r == ScrollRequest::ThumbTrack || r == ScrollRequest::ThumbPosition) bar->scroll.trackPosition = thumb;
    }
    DialogAccess::VScroll(*d, r, thumb, ScrollBar(Window(bar)));
    return true;
}

// Shows the menu of the nearest dialog, from the node outwards, that has a non-empty one. The
// answer tells whether a menu was found, so it is true even when no command was chosen.
bool ContextMenuNow(const std::shared_ptr<Node>& n, Point screenPoint) {
    std::shared_ptr<Node> at = n;
    Dialog* d = nullptr;
    Menu menu;
    {
        Lock l(ModelMutex());
        while (at) {
            if (!at->alive) return false;
            if (at->isDialog && at->dialog && !at->dialog->ContextMenu().items.empty()) {
                d = at->dialog;
                // A copy, because the menu is used after the lock is released and the dialog may
                // change or go while it is open.
                menu = at->dialog->ContextMenu();
                break;
            }
            at = at->parent.lock();
        }
    }
    if (!d) return false;
    const std::weak_ptr<Node> shown = at;
    const int command = TrackPopupMenu(menu, screenPoint, MenuAlign::Left, Window(at));
    if (command == 0) return true;
    {
        // The dialog may have gone while its menu stood.
        auto still = shown.lock();
        Lock l(ModelMutex());
        // The node itself can outlive its dialog, so holding it proves nothing. DestroyNode clears
        // `alive` and the dialog pointer, and these are what is tested before the command is sent.
        if (!still || !still->alive || still->dialog != d) return true;
    }
    DialogAccess::ContextCommand(*d, command);
    return true;
}

// Offers the wheel to each dialog from the inside out until one says it used it. The handler runs
// without the lock, so the parent is read, and tested for being alive, only after it returns.
bool WheelNow(const std::shared_ptr<Node>& n, int delta, Point screenPoint) {
    std::shared_ptr<Node> at = n;
    while (at) {
        Dialog* d = nullptr;
        {
            Lock l(ModelMutex());
            if (!at->alive) return false;
            if (at->isDialog) d = at->dialog;
        }
        if (d && DialogAccess::Wheel(*d, delta, screenPoint)) return true;
        Lock l(ModelMutex());
        at = at->parent.lock();
    }
    return false;
}

namespace {

// The mouse on a scroll bar: its requests (the arrows a line, the trough a
// page, the thumb dragged), EndScroll at every release.
void ScrollBarMouse(const std::shared_ptr<Node>& bar, const char* what, const MouseEvent& e) {
    const std::string w = what;
    // The request is worked out under the lock and sent after it is released, because ScrollNow
    // calls into the dialog.
    std::optional<ScrollRequest> request;
    int thumb = 0;
    bool end = false;
    {
        Lock l(ModelMutex());
        if (!bar->alive || !bar->enabled) return;
        const ScrollBarParts parts = ScrollBarGeometry(*bar);
        // The second press of a quick pair arrives as "dblclk" and has to scroll like the first.
        if (w == "down" || w == "dblclk") {
            if (parts.upArrow.Contains(e.pos)) request = ScrollRequest::LineUp;
            else if (parts.downArrow.Contains(e.pos)) request = ScrollRequest::LineDown;
            else if (e.pos.y < parts.thumb.top) request = ScrollRequest::PageUp;
            else if (e.pos.y >= parts.thumb.bottom) request = ScrollRequest::PageDown;
            else {
                bar->thumbDragging = true;
                // Remembers where inside the thumb it was taken, so it does not jump under the
                // pointer. With the thumb at 58 and a press at 63 the grab is 5; a move to 80 then
                // puts the thumb top at 75.
                bar->thumbGrab = e.pos.y - parts.thumb.top;
            }
        } else if (w == "move" && bar->thumbDragging && e.leftDown) {
            request = ScrollRequest::ThumbTrack;
            thumb = ScrollBarPositionAt(*bar, e.pos.y - bar->thumbGrab);
        } else if (w == "up") {
            // The final ThumbPosition is sent before EndScroll, so the dialog has the last
            // position when it hears that scrolling ended.
            if (bar->thumbDragging) {
                request = ScrollRequest::ThumbPosition;
                thumb = ScrollBarPositionAt(*bar, e.pos.y - bar->thumbGrab);
                bar->thumbDragging = false;
            }
            end = true;
        }
    }
    if (request) ScrollNow(bar, *request, thumb);
    if (end) ScrollNow(bar, ScrollRequest::EndScroll, 0);
}

}  // namespace

// Routes a mouse event. A scroll bar turns it into scroll requests and nothing else sees it. For a
// dialog a sizing drag comes first; what it leaves goes to the node's handler and then to the
// dialog's Mouse method.
void MouseNow(const std::shared_ptr<Node>& n, const char* what, const MouseEvent& e) {
    if (!n) return;
    bool isBar = false;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        isBar = !n->isDialog && n->kind == ControlKind::ScrollBar;
    }
    if (isBar) {
        ScrollBarMouse(n, what, e);
        return;
    }
    std::function<void(const char*, const MouseEvent&)> h;
    Dialog* d = nullptr;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        h = n->mouse;
        if (n->isDialog) d = n->dialog;
    }
    if (d && SizingMouse(n, *d, what, e)) return;
    if (h) h(what, e);
    if (d) DialogAccess::Mouse(*d, what, e);
}

Size ClampToTrackLimits(const Node& dlg, Size s) {
    Lock l(ModelMutex());
    if (dlg.isDialog && dlg.dialog) {
        const MinMaxInfo m = DialogAccess::Limits(*dlg.dialog);
        if (m.minTrack) {
            s.cx = std::max(s.cx, m.minTrack->cx);
            s.cy = std::max(s.cy, m.minTrack->cy);
        }
        // The upper limit is applied after the lower one and wins if they contradict: a minimum of
        // 300 with a maximum of 200 gives 200. The result is then kept from being negative.
        if (m.maxTrack) {
            s.cx = std::min(s.cx, m.maxTrack->cx);
            s.cy = std::min(s.cy, m.maxTrack->cy);
        }
    }
    s.cx = std::max(s.cx, 0);
    s.cy = std::max(s.cy, 0);
    return s;
}

void SizeNow(const std::shared_ptr<Node>& dlg) {
    if (!dlg) return;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = dlg;
        // The size is read when the posted call runs, so the dialog hears its state at that
        // moment. If the window is gone, the null pointer ends the call.
        Post([w] { SizeNow(w.lock()); });
        return;
    }
    Dialog* d = nullptr;
    SizeType type = SizeType::Restored;
    Size s;
    {
        Lock l(ModelMutex());
        if (!dlg->alive || !dlg->isDialog) return;
        d = dlg->dialog;
        // Minimized is tested first, so a window that is both reports Minimized.
        type = dlg->minimized ? SizeType::Minimized : dlg->maximized ? SizeType::Maximized : SizeType::Restored;
        s = Size{dlg->rect.Width(), dlg->rect.Height()};
    }
    if (d) DialogAccess::Sized(*d, type, s.cx, s.cy);
}

// Kinds that take input are tab stops unless flagged "notabstop"; the other kinds need "tabstop".
// A dialog is never one, whatever its flags.
bool IsTabStopNode(const Node& n) {
    if (n.isDialog) return false;
    switch (n.kind) {
    case ControlKind::Button:
    case ControlKind::OwnerDrawButton:
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::LogCombo:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
    case ControlKind::ListView:
    case ControlKind::DatePicker:
        return !n.Has("notabstop");
    default:
        return n.Has("tabstop");
    }
}

void BroadcastSysColorChange() {
    if (!g_backend) return;
    if (!IsUiThread()) {
        Post([] { BroadcastSysColorChange(); });
        return;
    }
    // The windows are collected under the lock, parents before children, and visited without it.
    // Weak pointers let those destroyed by an earlier handler drop out.
    std::vector<std::weak_ptr<Node>> all;
    {
        Lock l(ModelMutex());
        std::function<void(const std::shared_ptr<Node>&)> walk = [&](const std::shared_ptr<Node>& x) {
            if (!x->alive) return;
            all.push_back(x);
            for (auto& c : x->children) walk(c);
        };
        for (auto& t : TopLevels()) walk(t);
    }
    g_backend->SysColorsChanged();
    for (auto& one : all) {
        // A handler may destroy windows and their owners further on: each
        // is looked at afresh.
        auto n = one.lock();
        std::function<void()> h;
        {
            Lock l(ModelMutex());
            if (!n || !n->alive) continue;
            h = n->sysColorHandler;
        }
        if (h) h();
        Dialog* d = nullptr;
        {
            Lock l(ModelMutex());
            // Tested again because the node's own handler has just run and may have destroyed it.
            if (!n->alive) continue;
            if (n->isDialog) d = n->dialog;
        }
        if (d) DialogAccess::SysColorChanged(*d);
        Changed(n, kSyncAll);
    }
}

void HoverNow(const std::shared_ptr<Node>& n, bool entered) {
    if (!n) return;
    std::function<void(bool)> h;
    {
        Lock l(ModelMutex());
        // Repeated reports of the same state stop here, so the handler hears only real changes and
        // needless repaints are avoided.
        if (!n->alive || n->hovered == entered) return;
        n->hovered = entered;
        h = n->hoverHandler;
    }
    if (h) h(entered);
    Changed(n, kSyncRepaint);
}

namespace {

// Shown up to (not including) the top-level window: a test may drive a
// dialog it created without showing it.
bool ShownChain(const Node& n) {
    const Node* p = &n;
    std::shared_ptr<const Node> hold;
    while (p) {
        if (!p->alive) return false;
        if (!p->visible && !p->IsTopLevel()) return false;
        hold = p->parent.lock();
        p = hold.get();
    }
    return true;
}

// One disabled ancestor is enough to refuse the node. Unlike ShownChain this makes no exception
// for the top-level window.
bool EnabledChain(const Node& n) {
    const Node* p = &n;
    std::shared_ptr<const Node> hold;
    while (p) {
        if (!p->enabled) return false;
        hold = p->parent.lock();
        p = hold.get();
    }
    return true;
}

// Searches depth first in child order, without entering nested dialogs, so a page's default button
// is not taken for that of the window around it. The caller holds the model lock.
std::shared_ptr<Node> FindDefaultButton(const std::shared_ptr<Node>& root) {
    for (auto& c : root->children) {
        if (c->isDialog) continue;
        if ((c->kind == ControlKind::Button || c->kind == ControlKind::OwnerDrawButton) && c->isDefault &&
            c->visible && c->enabled)
            return c;
        if (auto f = FindDefaultButton(c)) return f;
    }
    return nullptr;
}

}  // namespace

// Does what a user's click does: refuses a node that is hidden or disabled anywhere up the chain,
// changes the check state, then notifies. The handler thus already reads the new state. Kinds that
// cannot be clicked give false.
bool ClickNow(const std::shared_ptr<Node>& n) {
    if (!n) return false;
    {
        Lock l(ModelMutex());
        if (!n->alive || !ShownChain(*n) || !EnabledChain(*n)) return false;
        switch (n->kind) {
        case ControlKind::CheckBox:
            // Three-state boxes go 0, 1, 2 and back to 0; plain ones switch between 0 and 1. With
            // "noauto" the state stays as it is and only the notification is sent.
            if (!n->Has("noauto")) n->check = n->Has("3state") ? (n->check + 1) % 3 : (n->check ? 0 : 1);
            break;
        case ControlKind::Radio: {
            if (n->Has("noauto")) break;
            n->check = 1;
            auto p = n->parent.lock();
            if (!p) break;
            auto& sib = p->children;
            auto self = std::find(sib.begin(), sib.end(), n);
            if (self == sib.end()) break;
            size_t i = static_cast<size_t>(self - sib.begin());
            // A radio group runs from the nearest sibling flagged "group", at or before the
            // clicked one, up to the next one flagged. With the flag on siblings 0 and 3 of five,
            // a click on 1 clears radios in 0 to 2, and a click on 4 clears those in 3 to 4.
            size_t start = i;
            while (start > 0 && !sib[start]->Has("group")) --start;
            size_t end = i + 1;
            while (end < sib.size() && !sib[end]->Has("group")) ++end;
            for (size_t k = start; k < end; ++k) {
                if (k != i && sib[k]->kind == ControlKind::Radio && sib[k]->check) {
                    sib[k]->check = 0;
                    Changed(sib[k], kSyncContent);
                }
            }
            break;
        }
        case ControlKind::Button:
        case ControlKind::OwnerDrawButton:
            break;
        default:
            return false;
        }
    }
    Changed(n, kSyncContent);
    NotifyParent(n, Notify::Clicked);
    return true;
}

// Decides what Enter, Escape and Space do in a dialog. True means the key is used up; false leaves
// it to the control. The order counts: text fields keep Space, buttons take it as a click, and
// only then may a dialog swallow the key.
bool KeyNow(const std::shared_ptr<Node>& n, Key key) {
    if (!n) return false;
    if (key != Key::Enter && key != Key::Escape && key != Key::Space) return false;
    if (key == Key::Space && TakesSpaceAsText(*n)) return false;
    // A focused button takes Space as its click, inside a page as anywhere.
    if (key == Key::Space && TakesSpaceAsClick(*n)) return ClickNow(n);
    if (SwallowsKeysFor(*n)) return true;
    if (key == Key::Space) return false;
    std::shared_ptr<Node> d;
    bool multiReturn = false;
    {
        Lock l(ModelMutex());
        d = n->isDialog ? n : DialogOf(n);
        // An edit field of several lines flagged "wantreturn" keeps Enter for a new line instead
        // of confirming the dialog.
        multiReturn = n->kind == ControlKind::Edit && n->multiLine && n->Has("wantreturn");
    }
    if (!d) return false;
    if (key == Key::Enter && multiReturn) return false;
    Dialog* dlg = nullptr;
    std::shared_ptr<Node> def;
    {
        Lock l(ModelMutex());
        dlg = d->alive ? d->dialog : nullptr;
        if (key == Key::Enter) def = FindDefaultButton(d);
    }
    // The dialog has gone; the key still counts as used so that nobody else acts on it.
    if (!dlg) return true;
    if (key == Key::Enter) {
        // Enter presses the default button, so that button's own handler decides. Only a dialog
        // without a usable one gets Ok directly.
        if (def) ClickNow(def);
        else DialogAccess::Ok(*dlg);
    } else {
        DialogAccess::Cancel(*dlg);
    }
    return true;
}

// ---- Closes that wait for a job (ui/closing.h) -------------------------------

namespace {
// The dialogs whose close waits, in arrival order (under the model lock);
// the count is readable from any thread.
std::vector<std::weak_ptr<Node>>& WaitingCloses() {
    static std::vector<std::weak_ptr<Node>> waiting;
    return waiting;
}
// Mirrors the size of WaitingCloses for readers without the lock. Code that adds or removes an
// entry must store the new size while it still holds the model lock.
std::atomic<int> g_closesWaiting{0};

// Under the model lock: `dlg` waits for the job to end, with `button` when
// it was the close button; a second close of the same dialog adds nothing.
void KeepClose(const std::shared_ptr<Node>& dlg, const std::shared_ptr<Node>& button) {
    // The flag keeps a dialog in the list at most once. The first close also settles the button: a
    // later click does not replace it.
    if (!dlg || !dlg->alive || !dlg->isDialog || dlg->closeWaiting) return;
    dlg->closeWaiting = true;
    dlg->closeWaitingButton = button;
    WaitingCloses().push_back(dlg);
    g_closesWaiting = static_cast<int>(WaitingCloses().size());
}

// Under the model lock: forgets the waiting closes of windows that are gone.
void ForgetDeadCloses() {
    auto& v = WaitingCloses();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [](const std::weak_ptr<Node>& w) {
                               auto n = w.lock();
                               return !n || !n->alive;
                           }),
            v.end());
    g_closesWaiting = static_cast<int>(v.size());
}
}  // namespace

void CloseNow(const std::shared_ptr<Node>& dlg) {
    Dialog* d = nullptr;
    {
        Lock l(ModelMutex());
        if (!dlg || !dlg->alive || !dlg->isDialog) return;
        // Tested under the same lock that KeepClose needs. Outside a job the dialog's Close method
        // is called once the lock is released.
        if (g_jobServing.load() > 0) {
            // Inside a job's wait: the job ends first.
            KeepClose(dlg, nullptr);
            return;
        }
        d = dlg->dialog;
    }
    if (d) DialogAccess::Close(*d);
}

// Keeps a click on a button marked by SetCloseButton until the job ends. It refuses hidden and
// disabled buttons by the same test as ClickNow, and returns false for them and for ordinary
// buttons.
bool KeepCloseClick(const std::shared_ptr<Node>& n) {
    if (!n) return false;
    Lock l(ModelMutex());
    if (!n->alive || !n->closeButton || !ShownChain(*n) || !EnabledChain(*n)) return false;
    KeepClose(DialogOf(n), n);
    return true;
}

void DeliverWaitingCloses() {
    // While a job is still serving, CloseNow would only put the dialog back on the list and the
    // loop would not end.
    if (!IsUiThread() || g_jobServing.load() > 0) return;
    while (g_closesWaiting.load() > 0) {
        std::shared_ptr<Node> dlg;
        std::shared_ptr<Node> button;
        {
            Lock l(ModelMutex());
            // Dead entries go first under this same lock, so the front entry is sure to give a
            // node when it is locked below.
            ForgetDeadCloses();
            auto& v = WaitingCloses();
            if (v.empty()) return;
            dlg = v.front().lock();
            v.erase(v.begin());
            g_closesWaiting = static_cast<int>(v.size());
            // The waiting state is cleared before the close is delivered, so a dialog that stays
            // open can have a later close kept again.
            dlg->closeWaiting = false;
            button = dlg->closeWaitingButton.lock();
            dlg->closeWaitingButton.reset();
        }
        // A close that came from a button is replayed as a click, so the button's handler runs;
        // the work it posts is run before the next close. If the button no longer exists, the
        // dialog gets the plain close.
        if (button) {
            ClickNow(button);
            RunPosted();
        } else {
            CloseNow(dlg);
        }
    }
}

bool ClosingSuppressesDialogs() { return g_closesWaiting.load() > 0; }

void SetCloseButton(Window button) {
    auto n = button.node();
    if (!n) return;
    Lock l(ModelMutex());
    n->closeButton = true;
}

bool CloseWaitingFor(Window dialog) {
    // The count is read first, so the usual case of no waiting close costs no lock.
    if (g_closesWaiting.load() == 0) return false;
    auto n = dialog.node();
    if (!n) return false;
    Lock l(ModelMutex());
    return n->alive && n->closeWaiting;
}

bool CloseWaiting() { return g_closesWaiting.load() > 0; }

void test::QueueCloseBox(Window topLevel) {
    auto n = topLevel.node();
    if (!n || !IsUiThread() || !g_backend) return;
    // True means the backend queues the close itself. Otherwise it is posted, so that it arrives
    // later from the queue and not inside this call.
    if (g_backend->TestQueueClose(*n)) return;
    std::weak_ptr<Node> weak = n;
    Post([weak] {
        if (auto s = weak.lock()) CloseNow(s);
    });
}

// The order matters: child dialogs go first, then the dialog hears Destroyed while its controls
// are still alive, then timers and view are released. Only after that is the subtree marked dead
// and unlinked. A node already dead is ignored.
void DestroyNode(const std::shared_ptr<Node>& n) {
    if (!n) return;
    Dialog* d = nullptr;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        if (n->isDialog) d = n->dialog;
    }
    // Child dialogs first (pages inside the main window), each with its OnDestroy.
    std::vector<std::shared_ptr<Node>> kids;
    {
        Lock l(ModelMutex());
        // A copy, because each recursive call erases its node from n->children.
        kids = n->children;
    }
    for (auto& k : kids) {
        if (k->isDialog) DestroyNode(k);
    }
    if (d) DialogAccess::Destroyed(*d);
    std::vector<int> timerIds;
    {
        Lock l(ModelMutex());
        // Collected after Destroyed has run, so timers that the dialog stopped or started in it
        // are seen as they stand now.
        for (auto& t : n->timers) timerIds.push_back(t.first);
    }
    if (g_backend) {
        for (int t : timerIds) g_backend->StopTimer(*n, t);
        if (n->view) g_backend->DestroyView(*n);
    }
    Lock l(ModelMutex());
    // Marks the whole subtree dead, so code that still holds a pointer to one of its nodes sees
    // `alive` false and leaves it alone. The ordinary children are not unlinked from their parent.
    std::function<void(Node&)> kill = [&](Node& x) {
        x.alive = false;
        x.view = nullptr;
        x.timers.clear();
        x.focused = false;
        for (auto& c : x.children) kill(*c);
    };
    kill(*n);
    // Done in the same locked section as the marking, so the waiting count does not go on
    // including this window.
    ForgetDeadCloses();
    if (auto p = n->parent.lock()) {
        auto& v = p->children;
        v.erase(std::remove(v.begin(), v.end(), n), v.end());
    } else {
        auto& v = TopLevels();
        v.erase(std::remove(v.begin(), v.end(), n), v.end());
    }
    if (n->isDialog && n->dialog) n->dialog = nullptr;
}

// Splits at each bar and keeps empty pieces: "a||b" gives "a", "" and "b", and "a|" gives "a" and
// "". Empty text gives no items at all, not one empty item.
std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

// Builds the node from its flags and values, puts it into the tree, and then has the backend
// create a view. The fields are filled in first, so both the tree and the backend get a finished
// node.
std::shared_ptr<Node> NewControl(const std::shared_ptr<Node>& parent, ControlKind kind, int id, const Rect& r,
                                 const std::string& text, const std::vector<std::string>& flags,
                                 const std::vector<std::pair<std::string, std::string>>& values) {
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->id = id;
    n->rect = r;
    n->text = text;
    for (auto& f : flags) n->flags.insert(f);
    for (auto& kv : values) n->values[kv.first] = kv.second;
    n->visible = !n->Has("hidden");
    n->enabled = !n->Has("disabled");
    if (n->Has("center")) n->align = Align::Center;
    // Read after "center", so "right" wins when both are given.
    if (n->Has("right")) n->align = Align::Right;
    switch (kind) {
    case ControlKind::Edit:
        n->readOnly = n->Has("readonly");
        n->upperCase = n->Has("uppercase");
        n->numberOnly = n->Has("number");
        n->multiLine = n->Has("multiline");
        n->password = n->Has("password");
        // Text that does not parse as a number from 0 up to the largest int gives 0, which
        // EditDefaultChar treats as no limit.
        if (auto it = n->values.find("maxlen"); it != n->values.end())
            n->limit = static_cast<int>(tvx::ini::ParseDecimalInteger(it->second, 0, std::numeric_limits<int>::max()).value_or(0));
        break;
    case ControlKind::ComboBox:
    case ControlKind::LogCombo:
        n->dropList = !n->Has("dropdown") && !n->Has("simple");
        n->sorted = n->Has("sort");
        if (auto it = n->values.find("items"); it != n->values.end()) {
            for (const std::string& item : SplitItems(it->second)) {
                auto at = n->items.end();
                // A sorted box inserts each item before the first greater one, so equal items keep
                // their given order: "b|a|c" ends up as a, b, c. Without the flag items go to the
                // end.
                if (n->sorted)
                    at = std::find_if(n->items.begin(), n->items.end(), [&](const ComboItem& c) { return c.text > item; });
                n->items.insert(at, ComboItem{item, 0, {}});
            }
        }
        break;
    case ControlKind::Button:
        n->isDefault = n->Has("default");
        break;
    case ControlKind::OwnerDrawButton:
        n->isDefault = n->Has("default");
        n->ownerDraw = true;
        break;
    default:
        break;
    }
    {
        Lock l(ModelMutex());
        n->parent = parent;
        if (parent) parent->children.push_back(n);
        else TopLevels().push_back(n);
    }
    // A control whose parent has no view yet gets none here. The headless backend is called
    // regardless, and so is the backend for a top-level window.
    if (g_backend && (!parent || parent->view || g_backend->Kind() == Backend::Headless)) g_backend->CreateView(*n);
    return n;
}

// ---- Scripts ---------------------------------------------------------------

bool ScriptedMode() {
    // The headless backend always counts as scripted; with Qt it takes a failure handler set by a
    // test.
    if (g_backend && g_backend->Kind() == Backend::Headless) return true;
    std::lock_guard<std::mutex> l(S().mu);
    return static_cast<bool>(S().failure);
}

void ReportFailure(const std::string& what) {
    std::function<void(const std::string&)> f;
    {
        std::lock_guard<std::mutex> l(S().mu);
        S().failures.push_back(what);
        // Copied and called after the lock is released, so the handler can itself ask for
        // Failures() or other script data without deadlock.
        f = S().failure;
    }
    if (f) f(what);
}

std::string ClipboardText() { return g_clipboard; }
void SetClipboardText(const std::string& s) { g_clipboard = s; }

// Takes the next answer. An empty queue gives nullopt with `matched` still true. If the text does
// not fit, `matched` turns false and the failure is reported, but the answer is used up and
// returned all the same, so the box still gets an answer.
std::optional<int> TakeBoxScript(const std::string& text, const std::string&, unsigned, bool& matched) {
    matched = true;
    BoxScript b;
    {
        std::lock_guard<std::mutex> l(S().mu);
        if (S().boxes.empty()) return std::nullopt;
        b = S().boxes.front();
        S().boxes.pop_front();
    }
    if (!b.contains.empty() && text.find(b.contains) == std::string::npos) {
        matched = false;
        ReportFailure("message box \"" + text + "\" does not contain \"" + b.contains + "\"");
    }
    return b.answer;
}

void RecordBox(const std::string& text, const std::string& caption, unsigned flags, int answer) {
    std::lock_guard<std::mutex> l(S().mu);
    S().boxRecords.push_back({text, caption, flags, answer});
}

// Scripts are kept per template, so dialogs of different templates may appear in any order. For
// one template they are used in the order in which OnModal queued them.
std::optional<std::function<void(Dialog&)>> TakeModalScript(int templateId) {
    std::lock_guard<std::mutex> l(S().mu);
    auto it = S().modals.find(templateId);
    if (it == S().modals.end() || it->second.empty()) return std::nullopt;
    auto f = std::move(it->second.front());
    it->second.pop_front();
    return f;
}

void RecordModal(int templateId, const std::string& caption, int result) {
    std::lock_guard<std::mutex> l(S().mu);
    S().modalRecords.push_back({templateId, caption, result});
}

// Two levels of optional: an empty outer one means no answer was queued, an empty inner one means
// the scripted user cancels. The options are recorded in both cases.
std::optional<std::optional<std::string>> TakeFileScript(const FileDialogOptions& o) {
    std::lock_guard<std::mutex> l(S().mu);
    S().fileRecords.push_back(o);
    if (S().files.empty()) return std::nullopt;
    auto a = S().files.front();
    S().files.pop_front();
    return a;
}

std::optional<int> TakeMenuScript(const Menu& m) {
    std::lock_guard<std::mutex> l(S().mu);
    S().menuRecords.push_back(m);
    if (S().menus.empty()) return std::nullopt;
    int c = S().menus.front();
    S().menus.pop_front();
    return c;
}

// The page and title are recorded before the queue is looked at, so a preview without a script
// also shows up in the records.
std::optional<PrintScript> TakePrintScript(const std::vector<DrawOp>& page, const std::string& title) {
    std::lock_guard<std::mutex> l(S().mu);
    S().printRecords.push_back(page);
    S().printTitles.push_back(title);
    if (S().prints.empty()) return std::nullopt;
    PrintScript p = std::move(S().prints.front());
    S().prints.pop_front();
    return p;
}

PrintInfo ScriptedPrintPage() {
    std::lock_guard<std::mutex> l(S().mu);
    PrintInfo info;
    info.pageSize = S().printPage;
    info.dpi = S().printDpi;
    return info;
}

namespace test {

void SetScriptedPrintPage(Size pageSize, int dpi) {
    std::lock_guard<std::mutex> l(S().mu);
    S().printPage = pageSize;
    S().printDpi = dpi;
}

void SetFailureHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> l(S().mu);
    S().failure = std::move(handler);
}

std::vector<std::string> Failures() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().failures;
}

// Empties queues and records and restores the default page, but leaves the failure handler in
// place. It takes g_busyMu while holding the script mutex; code that needs both should keep this
// order.
void ClearScripts() {
    std::lock_guard<std::mutex> l(S().mu);
    S().failures.clear();
    S().boxes.clear();
    S().boxRecords.clear();
    S().modals.clear();
    S().modalRecords.clear();
    S().files.clear();
    S().fileRecords.clear();
    S().menus.clear();
    S().menuRecords.clear();
    S().prints.clear();
    S().printRecords.clear();
    S().printTitles.clear();
    S().printPage = kA4PageAtPdfDpi;
    S().printDpi = kPdfDpi;
    std::lock_guard<std::mutex> busy(g_busyMu);
    g_busyObserver = nullptr;
}

// Describes each queued answer that no dialog has asked for. ScriptsDone uses it to tell whether
// everything a test expected has really been shown.
std::vector<std::string> UnusedScripts() {
    std::lock_guard<std::mutex> l(S().mu);
    std::vector<std::string> out;
    for (auto& b : S().boxes) out.push_back("message box answer " + std::to_string(b.answer) + (b.contains.empty() ? "" : " for \"" + b.contains + "\""));
    for (auto& m : S().modals)
        for (size_t i = 0; i < m.second.size(); ++i) out.push_back("modal dialog " + std::to_string(m.first));
    for (auto& f : S().files) out.push_back("file dialog answer " + f.value_or("(cancel)"));
    for (int m : S().menus) out.push_back("menu command " + std::to_string(m));
    for (const PrintScript& p : S().prints)
        out.push_back(std::string("print preview ") + (p.pdfPath.empty() ? "" : "to " + p.pdfPath + " ") +
                      std::to_string(static_cast<int>(p.answer)));
    return out;
}

bool ScriptsDone() { return UnusedScripts().empty(); }

void ExpectMessageBox(int answer, std::string textContains) {
    std::lock_guard<std::mutex> l(S().mu);
    S().boxes.push_back({answer, std::move(textContains)});
}

std::vector<BoxRecord> MessageBoxes() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().boxRecords;
}

void OnModal(int templateId, std::function<void(Dialog&)> act) {
    std::lock_guard<std::mutex> l(S().mu);
    S().modals[templateId].push_back(std::move(act));
}

std::vector<ModalRecord> ModalsShown() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().modalRecords;
}

void ExpectFileDialog(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> l(S().mu);
    S().files.push_back(std::move(answer));
}

std::vector<FileDialogOptions> FileDialogsShown() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().fileRecords;
}

void ExpectMenu(int command) {
    std::lock_guard<std::mutex> l(S().mu);
    S().menus.push_back(command);
}

std::vector<Menu> MenusShown() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().menuRecords;
}

void ExpectPrintPreview(bool print) {
    ExpectPrintPreview(print ? PreviewAnswer::Print : PreviewAnswer::CloseButton);
}

void ExpectPrintPreview(PreviewAnswer answer, std::function<void()> whileOpen) {
    std::lock_guard<std::mutex> l(S().mu);
    S().prints.push_back(PrintScript{answer, {}, std::move(whileOpen)});
}

void ExpectPrintPreviewToPdf(std::string pdfPath, std::function<void()> whileOpen) {
    std::lock_guard<std::mutex> l(S().mu);
    S().prints.push_back(PrintScript{PreviewAnswer::Print, std::move(pdfPath), std::move(whileOpen)});
}

std::vector<std::string> PrintPreviewTitles() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().printTitles;
}

std::vector<std::vector<DrawOp>> PrintPagesDrawn() {
    std::lock_guard<std::mutex> l(S().mu);
    return S().printRecords;
}

void SetClipboard(const std::string& text) { g_clipboard = text; }
std::string Clipboard() { return g_clipboard; }

// With Qt this serves events while real time passes. Headless, it jumps from one due timer to the
// next without waiting and leaves the clock exactly `ms` further on.
void AdvanceTime(int ms) {
    if (!g_backend) return;
    if (g_backend->Kind() == Backend::Qt) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            RunPosted();
            g_backend->ServeEvents(false, 5);
        }
        RunPosted();
        return;
    }
    long long target = g_headlessNow + ms;
    for (;;) {
        std::shared_ptr<Node> best;
        int bestId = 0;
        long long bestDue = 0;
        {
            Lock l(ModelMutex());
            std::function<void(const std::shared_ptr<Node>&)> scan = [&](const std::shared_ptr<Node>& n) {
                for (auto& t : n->timers) {
                    // The earliest timer due by the target wins. On a tie the one found first
                    // stays, and a window is scanned before its children.
                    if (t.second.due <= target && (!best || t.second.due < bestDue)) {
                        best = n;
                        bestId = t.first;
                        bestDue = t.second.due;
                    }
                }
                for (auto& c : n->children) scan(c);
            };
            for (auto& t : TopLevels()) scan(t);
            if (best) {
                auto& e = best->timers[bestId];
                // The next due time is set before the timer fires and counts from the old one, so
                // nothing drifts. From 0 with interval 100 and an advance of 250 it fires at 100
                // and 200; 300 lies beyond the target. An interval of 0 counts as 1, or the loop
                // would never end.
                e.due += std::max(1, e.interval);
            }
        }
        if (!best) break;
        // A timer that is already overdue must not turn the clock back. The clock is set before
        // the handler runs, so the handler sees the time at which it fires.
        g_headlessNow = std::max(g_headlessNow, bestDue);
        FireTimerNow(best, bestId);
        RunPosted();
    }
    g_headlessNow = target;
}

void FireTimer(Window w, int timerId) { FireTimerNow(w.node(), timerId); }

}  // namespace test

// ---- Text helpers ----------------------------------------------------------

std::u32string ToU32(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        // The high bits of the lead byte give the length of the sequence; the mask keeps the bits
        // that belong to the character.
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A sequence cut off by the end of the text becomes one U+FFFD and ends the conversion.
        if (i + static_cast<size_t>(len) > s.size()) { out.push_back(0xFFFD); break; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            // Each following byte adds six bits. E2 82 AC starts as 2, becomes 82 hex and then
            // 20AC hex, the euro sign.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is replaced and reading resumes at the byte after it, so valid text
        // that follows a broken byte survives: C3 28 gives U+FFFD and "(".
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string ToU8(char32_t c) {
    std::string out;
    // The ranges are the limits of one, two and three bytes in UTF-8. U+00E9 falls into the
    // second: C0 | 3 and 80 | 29 hex give C3 A9.
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string ToU8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += ToU8(c);
    return out;
}

// Removes the accelerator marks of a label: "&File" becomes "File" and "A && B" becomes "A & B". A
// single mark at the end is dropped.
std::string StripPrefix(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// Applies one typed character or control code to an edit field. True means the text changed;
// copying and selecting give false. Positions count characters, not bytes, so the text is
// converted to UTF-32 first and back after a change.
bool EditDefaultChar(Node& n, char32_t ch) {
    Lock l(ModelMutex());
    std::u32string t = ToU32(n.text);
    int len = static_cast<int>(t.size());
    // The selection may run backwards or lie beyond text that has since become shorter, so it is
    // put in order and kept within the text.
    int a = std::clamp(std::min(n.selStart, n.selEnd), 0, len);
    int b = std::clamp(std::max(n.selStart, n.selEnd), 0, len);
    auto replace = [&](const std::u32string& ins) {
        std::u32string add = ins;
        if (n.upperCase)
            for (auto& c : add)
                if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        if (n.limit > 0) {
            // The selected characters are about to go, so their space counts as free. With limit
            // 10, length 8 and 3 selected there is room for 10 - 5 = 5; a paste of 7 is cut to 5.
            int room = n.limit - (len - (b - a));
            if (room <= 0) return false;
            if (static_cast<int>(add.size()) > room) add.resize(static_cast<size_t>(room));
        }
        if (add.empty() && a == b) return false;
        t = t.substr(0, static_cast<size_t>(a)) + add + t.substr(static_cast<size_t>(b));
        n.selStart = n.selEnd = a + static_cast<int>(add.size());
        n.text = ToU8(t);
        return true;
    };
    switch (ch) {
    case 0x03:   // copy
        // The contents of a password field never reach the clipboard. Cut below follows the same
        // rule, though it still removes the selection.
        if (a < b && !n.password) g_clipboard = ToU8(t.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
        return false;
    case 0x01:   // select all
        n.selStart = 0;
        n.selEnd = len;
        return false;
    case 0x18:   // cut
        if (n.readOnly || a == b) return false;
        if (!n.password) g_clipboard = ToU8(t.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
        return replace(U"");
    case 0x16: {  // paste
        if (n.readOnly) return false;
        std::u32string p = ToU32(g_clipboard);
        if (!n.multiLine) {
            // A field of one line takes only the text before the first line break: pasting
            // "ab\r\ncd" inserts "ab".
            auto cut = p.find_first_of(U"\r\n");
            if (cut != std::u32string::npos) p.resize(cut);
        }
        return replace(p);
    }
    case 0x08:   // backspace
        if (n.readOnly) return false;
        // Without a selection the range grows by the one character before the caret; at the start
        // there is nothing to remove. The deletion does not go through `replace`, so the length
        // limit cannot stop it.
        if (a == b) {
            if (a == 0) return false;
            --a;
        }
        t.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
        n.selStart = n.selEnd = a;
        n.text = ToU8(t);
        return true;
    // Carriage return and line feed are both stored as a single "\n".
    case 0x0D:
    case 0x0A:
        if (n.readOnly || !n.multiLine) return false;
        return replace(U"\n");
    default:
        break;
    }
    if (n.readOnly) return false;
    // Control codes not handled above are not text. The tab is the exception, and only in a field
    // of several lines.
    if (ch < 0x20 && ch != '\t') return false;
    if (ch == '\t' && !n.multiLine) return false;
    if (n.numberOnly && (ch < '0' || ch > '9')) return false;
    return replace(std::u32string(1, ch));
}

}  // namespace ui
