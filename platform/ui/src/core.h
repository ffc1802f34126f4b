// The layer's private model: one Node per window, shared by both backends.
// The model is the truth; the Qt backend is a view of it that feeds user
// input back into it, the headless backend has no view at all.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/canvas.h"
#include "ui/closing.h"
#include "ui/dialog.h"
#include "ui/print.h"
#include "ui/resources.h"
#include "ui/test.h"
#include "ui/window.h"

namespace ui {

struct ListCell {
    std::string text;
    Color textColor = kNoColor;
    Color bkColor = kNoColor;
};
struct ListRow {
    std::vector<ListCell> cells;
    intptr_t data = 0;
};
struct ListColumn {
    std::string heading;
    int width = 0;
    Align align = Align::Left;
};
struct ComboItem {
    std::string text;
    intptr_t data = 0;
    std::string label;   // shown in the closed box when chosen; empty: the text
};
struct TimerEntry {
    int interval = 0;
    long long due = 0;   // headless virtual clock
};

struct Node : std::enable_shared_from_this<Node> {
    // Identity and tree (tree changes on the user-interface thread only).
    bool isDialog = false;
    ControlKind kind = ControlKind::Static;
    int id = -1;
    Dialog* dialog = nullptr;                  // dialog nodes: the object
    std::weak_ptr<Node> parent;
    std::weak_ptr<Node> owner;                 // modal dialogs: the owner window
    std::vector<std::shared_ptr<Node>> children;
    bool alive = true;
    std::set<std::string> flags;               // template flags / styles
    std::map<std::string, std::string> values; // template key=value
    const DialogTemplate* tmpl = nullptr;      // dialogs
    DialogBaseUnits base;                      // dialogs
    Font dialogFont;                           // dialogs: the template font

    // Common state.
    std::string text;
    std::string toolTip;
    bool enabled = true;
    bool visible = false;
    Rect rect;
    Color textColor = kNoColor;
    Color bkColor = kNoColor;
    Font font;                                 // Font{} = inherited
    bool hasCursor = false;
    Cursor cursor;
    Align align = Align::Left;
    bool focused = false;

    // Callbacks (user-interface thread).
    std::function<void(Canvas&)> paint;
    std::function<void(const char*, const MouseEvent&)> mouse;
    std::function<void(int)> timerHandler;
    std::function<void(Notify)> notifyHandler;
    std::function<void(bool)> enableHandler;
    std::function<void()> sysColorHandler;
    std::map<int, TimerEntry> timers;
    Icon windowIcon;                           // top-level windows: caption and task bar

    // Buttons.
    int check = 0;
    bool ownerDraw = false;
    std::function<void(Canvas&, const ButtonDrawState&)> ownerPaint;
    std::function<void(bool)> hoverHandler;
    bool hovered = false;
    bool pressed = false;
    bool isDefault = false;
    bool dblAsTwo = false;
    Bitmap bitmap;
    Icon icon;

    // Edits.
    bool readOnly = false;
    bool upperCase = false;
    bool numberOnly = false;
    bool multiLine = false;
    bool password = false;
    int limit = 0;
    int selStart = 0, selEnd = 0;              // characters
    Edit::CharHook charHook;

    // Combos.
    std::vector<ComboItem> items;
    int curSel = -1;
    bool dropList = true;
    bool sorted = false;

    // Progress.
    int lower = 0, upper = 100, pos = 0, step = 10;

    // Scroll bars.
    ScrollInfo scroll{};
    bool thumbDragging = false;
    int thumbGrab = 0;                         // pixels from the thumb's top to the pointer

    // Date pickers.
    Date date{};
    Color barColor = kNoColor;

    // List views.
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    int selRow = -1;
    int sortColumn = -1;
    bool sortAscending = true;
    Color listText = kNoColor, listBk = kNoColor;
    std::function<void(int)> headerClick;
    std::function<void(Canvas&, int, int, const Rect&, bool)> cellPaint;
    std::function<void(Canvas&, int, const Rect&, bool)> headerPaint;

    // Dialogs.
    std::map<int, Cursor> controlCursors;
    bool hasDefaultCursor = false;
    Cursor defaultCursor;
    bool modal = false;
    bool ended = false;
    int result = 0;
    bool minimized = false;
    bool maximized = false;
    Rect normalRect;                           // the place before Maximize
    bool sizing = false;                       // a drag of the sizing area is on
    Point sizingFrom;                          // where it started (client pixels)
    Size sizingSize;                           // and the size then
    // A close that arrived while a job ran (ui/closing.h): waiting for the
    // job to end; the button when it was the dialog's close button.
    bool closeWaiting = false;
    std::weak_ptr<Node> closeWaitingButton;

    // Dialogs: the window manager's move asked for (BeginMoveDrag), and
    // the stays-on-top flag as the view last took it.
    int moveRequests = 0;
    bool staysOnTop = false;

    // Buttons: the dialog's close button (ui::SetCloseButton).
    bool closeButton = false;

    // Backend view (QWidget* for Qt).
    void* view = nullptr;

    bool Has(const char* flag) const { return flags.count(flag) != 0; }
    bool IsTopLevel() const { return parent.expired(); }
};

// Kinds of state a setter changed, for the view.
enum SyncBits : unsigned {
    kSyncBasic = 1,     // text, enabled, visible, geometry, colours, font, cursor
    kSyncContent = 2,   // items, rows, columns, check, selection, progress, pictures
    kSyncRepaint = 4,
    kSyncAll = 7,
};

// ---- Backend interface -----------------------------------------------------
class Backend_ {
public:
    virtual ~Backend_() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual Backend Kind() const = 0;
    virtual void CreateView(Node& n) = 0;
    virtual void DestroyView(Node& n) = 0;
    virtual void Sync(Node& n, unsigned bits) = 0;
    virtual void Focus(Node& n) = 0;
    virtual void Repaint(Node& n, bool now) = 0;
    virtual void RunModalLoop(Node& dlg) = 0;
    virtual void Wake() = 0;                      // any thread
    virtual void ServeEvents(bool withInput, int maxMs) = 0;
    virtual int StdMessageBox(Node* owner, const std::string& text, const std::string& caption, unsigned flags) = 0;
    virtual std::optional<std::string> FileDialog(Node* owner, const FileDialogOptions& o) = 0;
    virtual int TrackMenu(const Menu& m, Point p, MenuAlign a, Node* owner) = 0;
    virtual bool PrintPreview(Node* owner, const PrintDrawFn& draw, const PrintPreviewOptions& o) = 0;
    virtual bool RenderPage(const PrintDrawFn& draw, Size pageSize, int dpi, const std::string& path) = 0;
    virtual bool PrintToPdf(const PrintDrawFn&, const std::string& /*path*/, int /*dpi*/) { return false; }
    virtual void SetWaitCursor(bool on) = 0;
    virtual void StartTimer(Node& n, int id, int ms) = 0;
    virtual void StopTimer(Node& n, int id) = 0;
    virtual bool Screenshot(Node& n, const std::string& path) = 0;
    virtual Color GrabPixel(Node& n, Point p) = 0;
    virtual Bitmap Grab(Node&) { return {}; }
    virtual void BeginMoveDrag(Node& n) = 0;
    // The stays-on-top flag of a top-level window changed (Node::staysOnTop).
    virtual void StaysOnTopChanged(Node&) {}
    // A context-menu request through the view (Qt: a real event); false
    // to let the model path handle it.
    virtual bool TestContextMenu(Node&, Point) { return false; }
    virtual void Minimize(Node& n) = 0;
    virtual Size ScreenSize() = 0;
    virtual Point CursorPos() = 0;
    // Test input through the view (Qt: real widget events). Return false
    // to let the model path handle it.
    virtual bool TestType(Node&, char32_t) { return false; }
    virtual bool TestClick(Node&) { return false; }
    virtual bool TestKey(Node&, Key) { return false; }
    // A mouse event through the view ("down", "up", "dblclk" on buttons):
    // Qt presses its button for real, so that it stays down.
    virtual bool TestMouse(Node&, const char* /*what*/, Point) { return false; }
    // A press and a release queued for a button as the user's input arrives
    // (delivered by a later serving of events); false: the model queues it.
    virtual bool TestQueueClick(Node&) { return false; }
    // The window manager's close request queued for a top-level window
    // (delivered by a later serving of events); false: the model queues it.
    virtual bool TestQueueClose(Node&) { return false; }
    // Captions of n and the windows inside it that their controls cut.
    virtual std::vector<std::string> CutCaptions(Node&) { return {}; }
    // The window manager resizing a top-level window.
    virtual bool TestFrameResize(Node&, Size) { return false; }
    // The system colours changed: the view's palette follows.
    virtual void SysColorsChanged() {}
    virtual void Restore(Node&) {}
    // The toolkit's own texts in a language ("zh_CN"; "en" or "" drops
    // them); false when its translations are not installed.
    virtual bool LoadToolkitTranslations(const std::string&) { return false; }
    // The text the toolkit's standard box gives one of its buttons.
    virtual std::string StandardButtonText(int) { return {}; }
};

Backend_* CreateHeadlessBackend();
Backend_* CreateQtBackend();

// ---- Globals ---------------------------------------------------------------
std::recursive_mutex& ModelMutex();
using Lock = std::lock_guard<std::recursive_mutex>;
Backend_* Active();                            // null before Init
std::vector<std::shared_ptr<Node>>& TopLevels();   // under the lock

// Setters: after changing a node under the lock, tell the view.
void Changed(const std::shared_ptr<Node>& n, unsigned bits);
// Notification to the control's handler and its dialog (any thread; posted
// when not on the user-interface thread).
void NotifyParent(const std::shared_ptr<Node>& n, Notify code, int value = 0);
// Runs on the user-interface thread now when on it, else posts.
void OnUi(std::function<void()> f);
// Timers fire here (both backends).
void FireTimerNow(const std::shared_ptr<Node>& n, int timerId);
// A scroll bar's request to its dialog (user-interface thread); false when
// the bar is disabled, hidden or in no dialog.
bool ScrollNow(const std::shared_ptr<Node>& bar, ScrollRequest r, int thumb);
// A wheel turn over n: the dialogs from n outwards until one handles it.
bool WheelNow(const std::shared_ptr<Node>& n, int delta, Point screenPoint);
// Where the parts of a vertical scroll bar lie (client pixels): the arrows
// at both ends and the thumb between them (under the lock).
struct ScrollBarParts {
    Rect upArrow, downArrow, trough, thumb;
};
ScrollBarParts ScrollBarGeometry(const Node& bar);
// The position a thumb whose top stands at `thumbTop` (client pixels) means.
int ScrollBarPositionAt(const Node& bar, int thumbTop);
// Mouse / hover events from the view or tests.
void MouseNow(const std::shared_ptr<Node>& n, const char* what, const MouseEvent& e);
void HoverNow(const std::shared_ptr<Node>& n, bool entered);
// The dialog's OnSize with its current size; the kind from its state
// (maximised, minimised, else restored). Any thread (posted off the
// user-interface thread).
void SizeNow(const std::shared_ptr<Node>& dlg);
// The push-button, edit, combo, check box, radio and list view kinds are
// tab stops unless "notabstop"; the other kinds only with "tabstop".
bool IsTabStopNode(const Node& n);
// Every window hears of a system colour change and is repainted.
void BroadcastSysColorChange();
// A size within the dialog's tracking limits.
Size ClampToTrackLimits(const Node& dlg, Size s);
// The user asked for a context menu at a screen point over n: the menu of
// the first dialog from n outwards that has one, its command to that
// dialog. False when none has one.
bool ContextMenuNow(const std::shared_ptr<Node>& n, Point screenPoint);
// Keys Enter / Escape / Space delivered to a window; returns true when the
// key was consumed (swallowed or handled).
bool KeyNow(const std::shared_ptr<Node>& n, Key key);
// A click by the user (button, check box, radio).
bool ClickNow(const std::shared_ptr<Node>& n);
// The closing box: OnClose now, or, while a job runs, once it has ended.
void CloseNow(const std::shared_ptr<Node>& dlg);
// A click on `n` that arrived while input is thrown away: kept when `n` is
// its dialog's close button (true), else thrown away (false).
bool KeepCloseClick(const std::shared_ptr<Node>& n);
// Delivers the closes that waited for a job, once none runs (the modal
// loops and ServePosted outside any modal loop call it).
void DeliverWaitingCloses();
// Whether a modal loop runs now (DoModal counts them).
struct ModalLoopScope {
    ModalLoopScope();
    ~ModalLoopScope();
};
bool InModalLoop();
// A box, dialog, menu or preview asked for while a close waits opens not
// at all: it returns at once as if closed.
bool ClosingSuppressesDialogs();
// Dialog paint: background then OnPaint.
void PaintDialog(Node& n, Canvas& c);
// The default look of a control kind (statics, frames, progress, ...).
void PaintControl(Node& n, Canvas& c);
// Whether the dialog tree containing n swallows Enter/Escape/Space.
bool SwallowsKeysFor(const Node& n);
// Whether n takes the Space key as text (an edit, a combo box with a field):
// there it is typed even inside a window that swallows Enter, Escape and
// Space, which swallows Space only where it would close a page.
bool TakesSpaceAsText(const Node& n);
// Space on the node is its click (a button, check box or radio button),
// whether or not its dialog swallows keys.
bool TakesSpaceAsClick(const Node& n);
std::shared_ptr<Node> DialogOf(const std::shared_ptr<Node>& n);
Font EffectiveFont(const Node& n);
// What a combo's closed box shows: the chosen item's label, else its text
// (the window text).
std::string ShownComboText(const Node& n);
Color EffectiveBk(const Node& n);              // background colour of a window (dialogs: BtnFace default)
void DestroyNode(const std::shared_ptr<Node>& n);
std::shared_ptr<Node> NewControl(const std::shared_ptr<Node>& parent, ControlKind kind, int id,
                                 const Rect& r, const std::string& text,
                                 const std::vector<std::string>& flags,
                                 const std::vector<std::pair<std::string, std::string>>& values);
// The items of a combo's "items" value: the texts between '|' (none for "").
std::vector<std::string> SplitItems(const std::string& text);
bool ScriptedMode();                           // headless, or a test failure handler installed
void ReportFailure(const std::string& what);
std::string ClipboardText();
void SetClipboardText(const std::string& s);

// Script queues (test.h) used by the backends.
std::optional<int> TakeBoxScript(const std::string& text, const std::string& caption, unsigned flags, bool& matched);
void RecordBox(const std::string& text, const std::string& caption, unsigned flags, int answer);
std::optional<std::function<void(Dialog&)>> TakeModalScript(int templateId);
void RecordModal(int templateId, const std::string& caption, int result);
std::optional<std::optional<std::string>> TakeFileScript(const FileDialogOptions& o);
std::optional<int> TakeMenuScript(const Menu& m);
// A scripted print preview: how it is left, and the PDF its print goes to.
struct PrintScript {
    test::PreviewAnswer answer = test::PreviewAnswer::CloseButton;
    std::string pdfPath;
    std::function<void()> whileOpen;
};
std::optional<PrintScript> TakePrintScript(const std::vector<DrawOp>& page, const std::string& title);
// The page of a scripted preview (test::SetScriptedPrintPage): size and dpi.
PrintInfo ScriptedPrintPage();

// Posted work.
void RunPosted();                              // user-interface thread
bool HasPosted();
long long HeadlessNow();                       // virtual clock, ms

// UTF-8 helpers.
std::u32string ToU32(const std::string& s);
std::string ToU8(const std::u32string& s);
std::string ToU8(char32_t c);
// Strips '&' prefix markers ("&&" -> "&").
std::string StripPrefix(const std::string& s);

// Edit processing in the model (both backends): one character as the
// edit's own handling does it. Returns true when the text changed.
bool EditDefaultChar(Node& n, char32_t ch);

struct DialogAccess {
    static bool InitDialog(Dialog& d) { return d.OnInitDialog(); }
    static void Command(Dialog& d, int id, Notify code, int value) {
        d.lastNotifyValue_ = value;
        d.OnCommand(id, code);
    }
    static void Paint(Dialog& d, Canvas& c) { d.OnPaint(c); }
    static void Ok(Dialog& d) { d.OnOK(); }
    static void Cancel(Dialog& d) { d.OnCancel(); }
    static void Close(Dialog& d) { d.OnClose(); }
    static void Destroyed(Dialog& d) { d.OnDestroy(); }
    static void Timer(Dialog& d, int id) { d.OnTimer(id); }
    static void Mouse(Dialog& d, const char* what, const MouseEvent& e) { d.OnMouse(what, e); }
    static void Shown(Dialog& d, bool s) { d.OnShow(s); }
    static int SwallowSetting(const Dialog& d) { return d.swallowKeys_; }
    static void Sized(Dialog& d, SizeType t, int cx, int cy) { d.OnSize(t, cx, cy); }
    static HitArea HitTest(Dialog& d, Point p) { return d.OnNcHitTest(p); }
    static void SysColorChanged(Dialog& d) { d.OnSysColorChange(); }
    static MinMaxInfo Limits(const Dialog& d) { return d.limits_; }
    static void VScroll(Dialog& d, ScrollRequest r, int thumb, ScrollBar bar) { d.OnVScroll(r, thumb, bar); }
    static bool Wheel(Dialog& d, int delta, Point p) { return d.OnMouseWheel(delta, p); }
    static void ContextCommand(Dialog& d, int command) { d.OnContextCommand(command); }
};

}  // namespace ui
