// The headless backend, the box and dialog entry points shared by both
// backends, and the test driving and inspection functions.
#include <cstdio>
#include <future>
#include <sstream>

#include "core.h"

namespace ui {

namespace {

// Keeps the ui layer running without a screen, and lets tests press, type, paint and read back
// what windows hold. The backend here serves posted work but otherwise does nothing or answers
// with fixed values. Message boxes and file dialogs hop to the UI thread, then take a scripted
// answer or ask the active backend. Clicks, keys and presses are offered to Qt when it is active,
// and otherwise go to the shared handlers; posted work is run afterwards. Node fields are read
// under ModelMutex in short blocks that end before input is delivered.
class HeadlessBackend : public Backend_ {
public:
    bool Start() override { return true; }
    void Stop() override {}
    Backend Kind() const override { return Backend::Headless; }
    void CreateView(Node&) override {}
    void DestroyView(Node&) override {}
    void Sync(Node&, unsigned) override {}
    void Focus(Node&) override {}
    void Repaint(Node&, bool) override {}
    // An empty queue ends the loop instead of making it wait, since no user can post anything
    // here. The limit of 1000 passes stops a handler that keeps posting itself from holding the
    // loop forever.
    void RunModalLoop(Node& dlg) override {
        // Only reached when a script left a dialog open; serve what was posted.
        for (int i = 0; i < 1000 && dlg.alive && !dlg.ended && HasPosted(); ++i) {
            RunPosted();
            DeliverWaitingCloses();
        }
    }
    void Wake() override {}
    void ServeEvents(bool, int) override {}
    int StdMessageBox(Node*, const std::string&, const std::string&, unsigned) override { return kIdCancel; }
    std::optional<std::string> FileDialog(Node*, const FileDialogOptions&) override { return std::nullopt; }
    int TrackMenu(const Menu&, Point, MenuAlign, Node*) override { return 0; }
    bool PrintPreview(Node*, const PrintDrawFn&, const PrintPreviewOptions&) override { return false; }
    bool RenderPage(const PrintDrawFn&, Size, int, const std::string&) override { return false; }
    void SetWaitCursor(bool) override {}
    void StartTimer(Node&, int, int) override {}
    void StopTimer(Node&, int) override {}
    bool Screenshot(Node&, const std::string&) override { return false; }
    Color GrabPixel(Node&, Point) override { return kNoColor; }
    void BeginMoveDrag(Node&) override {}
    void Minimize(Node&) override {}
    Size ScreenSize() override { return Size{1280, 1024}; }
    Point CursorPos() override { return Point{0, 0}; }
};

// The answer a box gives when it is closed without a choice. The mask keeps the low four bits,
// which hold the button set, so kMbYesNo combined with higher flag bits still gives kIdNo.
int EscapeAnswer(unsigned flags) {
    switch (flags & 0xF) {
    case kMbOk: return kIdOk;
    case kMbYesNo: return kIdNo;
    default: return kIdCancel;
    }
}

template <class R>
R OnUiAndWait(std::function<R()> f) {
    // On the UI thread f must run directly: a posted copy could only run on the very thread that
    // would be blocked waiting for it.
    if (IsUiThread()) return f();
    // std::promise can only be moved, so a shared pointer holds it and the lambda stays copyable.
    auto p = std::make_shared<std::promise<R>>();
    auto fut = p->get_future();
    // R cannot be void, as set_value takes the result of f. A caller on another thread must not
    // hold a lock that f needs, or both threads wait for each other.
    Post([p, f] { p->set_value(f()); });
    return fut.get();
}

}  // namespace

Backend_* CreateHeadlessBackend() { return new HeadlessBackend(); }

// ---- Boxes -----------------------------------------------------------------

int MessageBox(Window owner, const std::string& text, const std::string& caption, unsigned flags) {
    if (!Active()) return 0;
    return OnUiAndWait<int>([owner, text, caption, flags]() -> int {
        // Asked again on the UI thread, since the call may have waited in the queue after the
        // first check.
        if (!Active()) return 0;
        // A box suppressed here uses up no script entry and is not recorded.
        if (ClosingSuppressesDialogs()) return EscapeAnswer(flags);   // as closed at once
        int answer;
        if (ScriptedMode()) {
            bool matched = true;
            auto a = TakeBoxScript(text, caption, flags, matched);
            if (!a) {
                // A box the script did not foresee is reported, yet still gets its Escape answer,
                // so the code that opened it can go on.
                ReportFailure("unexpected message box \"" + caption + "\": \"" + text + "\"");
                answer = EscapeAnswer(flags);
            } else {
                answer = *a;
            }
        } else {
            // Holding the node in o keeps it alive while the box is open, even if the window is
            // destroyed meanwhile.
            auto o = owner.node();
            answer = Active()->StdMessageBox(o.get(), text, caption, flags);
        }
        RecordBox(text, caption, flags, answer);
        return answer;
    });
}

// An empty result covers no backend, a suppressed dialog and an unexpected one, so callers treat
// them alike. Unlike MessageBox, this function does not call RecordBox.
std::optional<std::string> FileDialog(Window owner, const FileDialogOptions& options) {
    if (!Active()) return std::nullopt;
    return OnUiAndWait<std::optional<std::string>>([owner, options]() -> std::optional<std::string> {
        if (!Active() || ClosingSuppressesDialogs()) return std::nullopt;
        if (ScriptedMode()) {
            auto a = TakeFileScript(options);
            if (!a) {
                ReportFailure(std::string("unexpected ") + (options.save ? "save" : "open") + " dialog \"" + options.title + "\"");
                return std::nullopt;
            }
            return *a;
        }
        auto o = owner.node();
        return Active()->FileDialog(o.get(), options);
    });
}

bool ShowPrintPreview(Window owner, const PrintDrawFn& draw, const PrintPreviewOptions& options) {
    // This one does not hop threads: draw runs on the caller's thread, so a call from outside the
    // UI thread just gets false.
    if (!Active() || !IsUiThread() || !draw || ClosingSuppressesDialogs()) return false;
    if (ScriptedMode()) {
        // In a script the page is first drawn as a preview, and what it drew is handed over with
        // the title to pick the scripted answer.
        PrintInfo info = ScriptedPrintPage();
        info.preview = true;
        RecordingCanvas page(info.pageSize, info.dpi);
        draw(page, info);
        auto a = TakePrintScript(page.Ops(), options.title);
        if (!a) {
            ReportFailure("unexpected print preview \"" + options.title + "\"");
            return false;
        }
        // Runs before the answer is acted on, as things happen while a preview is still on the
        // screen.
        if (a->whileOpen) a->whileOpen();
        if (a->answer != test::PreviewAnswer::Print) return false;
        // Printing draws the page again with preview off, so a draw function that looks at
        // info.preview goes through both of its ways. With a pdfPath set, PrintPageToPdf is handed
        // the same draw function as well.
        info.preview = false;
        RecordingCanvas printed(info.pageSize, info.dpi);
        draw(printed, info);
        if (!a->pdfPath.empty() && !PrintPageToPdf(draw, a->pdfPath)) {
            ReportFailure("the print preview's page did not go to " + a->pdfPath);
            return false;
        }
        return true;
    }
    auto o = owner.node();
    return Active()->PrintPreview(o.get(), draw, options);
}

bool PrintPageToPdf(const PrintDrawFn& draw, const std::string& path, int dpi) {
    // Both limits are allowed: 72 and 1200 pass, 71 and 1201 are refused before the backend is
    // asked.
    if (!Active() || !IsUiThread() || !draw || path.empty() || dpi < 72 || dpi > 1200) return false;
    return Active()->PrintToPdf(draw, path, dpi);
}

bool RenderPageToPng(const PrintDrawFn& draw, Size pageSize, int dpi, const std::string& path) {
    if (!Active() || !IsUiThread() || !draw) return false;
    return Active()->RenderPage(draw, pageSize, dpi, path);
}

Size ScreenSize() { return Active() ? Active()->ScreenSize() : Size{}; }
Point CursorPos() { return Active() ? Active()->CursorPos() : Point{}; }

// ---- Test driving ----------------------------------------------------------

namespace test {

bool Click(Window w) {
    // Thrown away while a job runs, but for a close button's click, which waits.
    if (DroppingInput()) return KeepCloseClick(w.node());
    auto n = w.node();
    if (!n || !IsUiThread() || !Active()) return false;
    if (Active()->Kind() == Backend::Qt) {
        bool clickable;
        {
            // The lock covers only the reading. The click itself can run handlers, and those
            // should not run while the model is locked.
            Lock l(ModelMutex());
            // A top-level window counts as clickable even when hidden; a child must be visible.
            clickable = n->alive && n->enabled && (n->visible || n->IsTopLevel());
        }
        if (clickable && Active()->TestClick(*n)) {
            RunPosted();
            return true;
        }
    }
    // Reached without Qt, and also with Qt when the node was not clickable or TestClick declined.
    bool ok = ClickNow(n);
    // Work the click posted is done before returning, so a test can check the outcome on its next
    // line.
    RunPosted();
    return ok;
}

bool Click(const Dialog& d, int id) { return Click(d.Item(id)); }

std::vector<std::string> CutCaptions(Window root) {
    auto n = root.node();
    if (!n || !Active()) return {};
    return Active()->CutCaptions(*n);
}

// For clicks that must arrive later, for instance inside a modal loop the test is about to enter:
// the queued click is then served by the loop's own RunPosted.
void QueueClick(Window w) {
    auto n = w.node();
    if (!n || !IsUiThread() || !Active()) return;
    if (Active()->Kind() == Backend::Qt && Active()->TestQueueClick(*n)) return;
    // A weak pointer, so that the waiting click does not keep a destroyed window alive; if the
    // node is gone by then, the click is dropped.
    std::weak_ptr<Node> weak = n;
    Post([weak] {
        auto s = weak.lock();
        if (!s) return;
        // Asked when the click is served and not when it is queued, because a job may start or end
        // in between.
        if (DroppingInput()) {
            // Thrown away as the backend throws the user's input away
            // (a close button's click waits).
            KeepCloseClick(s);
            return;
        }
        ClickNow(s);
    });
}

void Type(Window edit, const std::string& utf8) {
    if (DroppingInput()) return;
    auto n = edit.node();
    if (!n || !IsUiThread()) return;
    Edit e(edit);
    if (e.IsNull()) {
        ReportFailure("typing into a window that is not an edit");
        return;
    }
    // Goes by character and not by byte, so a two-byte UTF-8 letter is typed once. Posted work is
    // served after each character, so the next one meets the state the last one left.
    for (char32_t c : ToU32(utf8)) {
        if (!(Active() && Active()->Kind() == Backend::Qt && Active()->TestType(*n, c))) e.TypeChar(c);
        RunPosted();
    }
}

void Backspace(Window edit, int times) {
    // The "\b" goes through Type, so the checks there apply to each press. Zero or negative times
    // does nothing.
    for (int i = 0; i < times; ++i) Type(edit, "\b");
}

void PressKey(Window w, Key key) {
    if (DroppingInput()) return;
    auto n = w.node();
    if (!n || !IsUiThread()) return;
    if (Active() && Active()->Kind() == Backend::Qt && Active()->TestKey(*n, key)) {
        RunPosted();
        return;
    }
    // Without Qt taking the key, Back is a character for an edit and has no effect on other
    // windows.
    if (key == Key::Back) {
        if (Edit e(w); !e.IsNull()) e.TypeChar(0x08);
        return;
    }
    // Space in an edit or a combo box is the character, as the keyboard's
    // key press is.
    if (!KeyNow(n, key) && key == Key::Space && TakesSpaceAsText(*n)) {
        if (Edit e(w); !e.IsNull()) e.TypeChar(U' ');
    }
    RunPosted();
}

bool Select(Window combo, int index) {
    if (DroppingInput()) return false;
    ComboBox c(combo);
    bool ok = c.Select(index);
    RunPosted();
    return ok;
}

bool ClickHeader(Window list, int column) {
    if (DroppingInput()) return false;
    bool ok = ListView(list).ClickHeader(column);
    RunPosted();
    return ok;
}

bool ClickRow(Window list, int row) {
    if (DroppingInput()) return false;
    bool ok = ListView(list).ClickRow(row);
    RunPosted();
    return ok;
}

void MouseMove(Window w, Point p, bool leftDown) {
    auto n = w.node();
    if (!n) return;
    bool inside = w.GetClientRect().Contains(p);
    MouseEvent e{p, leftDown, false};
    // The move is delivered before hovered is read, since its handler may change the hover state.
    MouseNow(n, "move", e);
    bool hovered;
    {
        Lock l(ModelMutex());
        hovered = n->hovered;
    }
    // While the left button is down no enter is sent, so a drag that passes over a window does not
    // light it up. Leaving is handled with the button down too.
    if (inside && !hovered && !leftDown) {
        MouseNow(n, "enter", e);
        HoverNow(n, true);
    } else if (!inside && hovered) {
        // The mirror of entering: hover goes off before "leave" is sent, while "enter" is sent
        // before hover goes on.
        HoverNow(n, false);
        MouseNow(n, "leave", e);
    }
    RunPosted();
}

void MouseLeave(Window w) {
    auto n = w.node();
    if (!n) return;
    HoverNow(n, false);
    MouseNow(n, "leave", MouseEvent{});
    RunPosted();
}

bool Scroll(Window scrollBar, ScrollRequest request, int thumb) {
    const bool done = ScrollBar(scrollBar).Request(request, thumb);
    RunPosted();
    return done;
}

bool Wheel(Window w, int delta) {
    auto n = w.node();
    if (!n || !IsUiThread()) return false;
    const Rect r = w.GetScreenRect();
    // The wheel is turned over the middle of the window, in screen coordinates: a window from
    // (100,50) to (300,150) gets the point (200,100).
    const bool handled = WheelNow(n, delta, Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    RunPosted();
    return handled;
}

namespace {

bool IsPushLike(const Node& n) {
    // A dialog's node has a kind as well, so isDialog has to be ruled out before kind means
    // anything.
    return !n.isDialog && (n.kind == ControlKind::Button || n.kind == ControlKind::OwnerDrawButton ||
                           n.kind == ControlKind::CheckBox || n.kind == ControlKind::Radio);
}

// Qt presses its buttons for real (they stay down until released).
bool ThroughView(const std::shared_ptr<Node>& n, const char* what, Point p) {
    // False means the caller has to act out the event itself. True means the view took it and
    // posted work has been run, so the caller must stop there.
    if (!Active() || Active()->Kind() != Backend::Qt || !IsUiThread()) return false;
    {
        Lock l(ModelMutex());
        if (!n->alive || !n->view || !IsPushLike(*n)) return false;
    }
    if (!Active()->TestMouse(*n, what, p)) return false;
    RunPosted();
    return true;
}

}  // namespace

void MouseDown(Window w, Point p) {
    if (DroppingInput()) return;
    auto n = w.node();
    if (!n) return;
    if (ThroughView(n, "down", p)) return;
    {
        Lock l(ModelMutex());
        if (!n->alive || !n->enabled) return;
        // Remembers where the press began. MouseUp reads this to decide whether a release counts
        // as a click.
        if (IsPushLike(*n)) n->pressed = true;
    }
    Changed(n, kSyncRepaint);
    MouseNow(n, "down", MouseEvent{p, true, false});
    RunPosted();
}

void MouseUp(Window w, Point p) {
    if (DroppingInput()) return;
    auto n = w.node();
    if (!n) return;
    if (ThroughView(n, "up", p)) return;
    bool wasPressed;
    {
        Lock l(ModelMutex());
        // Read and cleared in one locked step, so one press cannot give two clicks.
        wasPressed = n->pressed;
        n->pressed = false;
    }
    Changed(n, kSyncRepaint);
    MouseNow(n, "up", MouseEvent{p, false, false});
    // A click needs the press and the release on the same control. Pressing a button, sliding off
    // and letting go sends "up" but no click.
    if (wasPressed && w.GetClientRect().Contains(p)) ClickNow(n);
    RunPosted();
}

void DoubleClick(Window w, Point p) {
    if (DroppingInput()) return;
    auto n = w.node();
    if (!n) return;
    // The view's event is spelt "dblclick", the node's further down "dblclk"; the two strings are
    // not interchangeable.
    if (ThroughView(n, "dblclick", p)) return;
    MouseDown(w, p);
    MouseUp(w, p);
    bool button, asPress, enabled;
    {
        Lock l(ModelMutex());
        // The first click may have destroyed the window or disabled it, so the state is read only
        // now.
        if (!n->alive) return;
        button = IsPushLike(*n);
        // An owner-drawn button without dblAsTwo gets one click and then Notify::DoubleClicked.
        // The other push-like controls get two full clicks.
        asPress = !n->ownerDraw || n->dblAsTwo;
        enabled = n->enabled;
    }
    if (button && asPress) {
        // The second press is a press: a second click.
        MouseDown(w, p);
        MouseUp(w, p);
        return;
    }
    if (!enabled) return;
    MouseNow(n, "dblclk", MouseEvent{p, true, false});
    if (button) NotifyParent(n, Notify::DoubleClicked);
    MouseNow(n, "up", MouseEvent{p, false, false});
    RunPosted();
}

void FrameResize(Window topLevel, Size clientSize) {
    auto n = topLevel.node();
    if (!n || !Active() || !IsUiThread()) return;
    {
        Lock l(ModelMutex());
        // A window without a sizing frame keeps its size against the window manager.
        if (!n->alive || !n->IsTopLevel() || !n->isDialog || !n->Has("thickframe")) return;
    }
    if (Active()->TestFrameResize(*n, clientSize)) {
        RunPosted();
        return;
    }
    // When the backend does not resize a real frame, the track limits are applied here before the
    // window takes its new size.
    Size s = ClampToTrackLimits(*n, clientSize);
    topLevel.Resize(s.cx, s.cy);
    RunPosted();
}

void CloseBox(Window topLevel) {
    CloseNow(topLevel.node());
    RunPosted();
}

bool ContextMenu(Window w, Point clientPoint) {
    auto n = w.node();
    if (!n || !IsUiThread() || !Active()) return false;
    {
        Lock l(ModelMutex());
        bool any = false;
        // Climbs from the window through its parents until a living dialog with a filled menu
        // turns up. The result tells whether such a dialog exists, not whether an item was chosen.
        for (auto at = n; at && !any; at = at->parent.lock()) {
            any = at->alive && at->isDialog && at->dialog && !at->dialog->ContextMenu().items.empty();
        }
        if (!any) return false;
    }
    // Qt: a real event, passed on by the controls to their dialog, whose
    // view answers it through ContextMenuNow.
    if (!Active()->TestContextMenu(*n, clientPoint)) ContextMenuNow(n, w.ClientToScreen(clientPoint));
    RunPosted();
    return true;
}

int MoveRequests(Window dialog) {
    auto n = dialog.node();
    if (!n) return 0;
    Lock l(ModelMutex());
    return n->moveRequests;
}

std::vector<DrawOp> PaintWindow(Window w, bool withChildren) {
    auto n = w.node();
    if (!n || !IsUiThread()) return {};
    std::vector<DrawOp> all;
    std::function<void(const std::shared_ptr<Node>&, int, int)> paint = [&](const std::shared_ptr<Node>& x, int dx, int dy) {
        Rect xr;
        bool isDlg;
        {
            Lock l(ModelMutex());
            xr = x->rect;
            isDlg = x->isDialog;
        }
        RecordingCanvas sub(Size{xr.Width(), xr.Height()});
        // Text drawn without a font of its own is then measured and recorded in the font this node
        // really uses.
        sub.SetDefaultFont(EffectiveFont(*x));
        if (isDlg) PaintDialog(*x, sub);
        else PaintControl(*x, sub);
        // Each node paints from its own (0,0), so its operations are moved by the sum of the
        // offsets above it: a child at (10,20) holding one at (5,5) puts the inner drawing at
        // (15,25). The root's own position is left out.
        for (DrawOp op : sub.Ops()) {
            op.rect = op.rect.Offset(dx, dy);
            all.push_back(std::move(op));
        }
        if (!withChildren) return;
        // The visible children are copied with their rectangles under the lock and painted after
        // it is released, so paint callbacks run unlocked and may change the tree.
        std::vector<std::pair<std::shared_ptr<Node>, Rect>> kids;
        {
            Lock l(ModelMutex());
            for (auto& k : x->children)
                if (k->visible) kids.emplace_back(k, k->rect);
        }
        for (auto& k : kids) paint(k.first, dx + k.second.left, dy + k.second.top);
    };
    paint(n, 0, 0);
    return all;
}

std::vector<Window> TopLevelWindows() {
    Lock l(ModelMutex());
    std::vector<Window> v;
    for (auto& t : TopLevels()) v.emplace_back(t);
    return v;
}

Window FindDialog(int templateId) {
    Lock l(ModelMutex());
    std::shared_ptr<Node> found;
    // Searches depth first, so a dialog inside another one is found too, and the first match wins.
    // With no match the Window returned holds a null node.
    std::function<void(const std::shared_ptr<Node>&)> scan = [&](const std::shared_ptr<Node>& n) {
        if (found) return;
        if (n->isDialog && n->id == templateId) {
            found = n;
            return;
        }
        for (auto& c : n->children) scan(c);
    };
    for (auto& t : TopLevels()) scan(t);
    return Window(found);
}

namespace {

std::string Hex(Color c) {
    if (c == kNoColor) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

// Line breaks and quotes are escaped, so a text of several lines cannot split a node's line in the
// description.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out.push_back(c);
    }
    return out + "\"";
}

// The caller must hold ModelMutex, because nodes and their children are read directly all the way
// down; Describe does this. Colours, fonts and most flags are written only when set, which keeps
// the lines short.
void DescribeNode(const Node& n, int depth, std::ostringstream& os, bool withChildren) {
    os << std::string(static_cast<size_t>(depth) * 2, ' ');
    // The rectangle is written as left, top, then width and height: (10,20,75x23) ends at 85 and
    // 43.
    os << (n.isDialog ? "dialog" : ControlKindName(n.kind)) << " id=" << n.id << " rect=(" << n.rect.left << ","
       << n.rect.top << "," << n.rect.Width() << "x" << n.rect.Height() << ")";
    if (!n.visible) os << " hidden";
    if (!n.enabled) os << " disabled";
    os << " text=" << Quote(n.text);
    if (n.textColor != kNoColor || n.bkColor != kNoColor) os << " colors=" << Hex(n.textColor) << "/" << Hex(n.bkColor);
    if (!n.font.IsDefault())
        os << " font=" << Quote(n.font.face) << "/" << n.font.height << "/" << n.font.weight << (n.font.italic ? "/italic" : "");
    if (!n.isDialog) {
        switch (n.kind) {
        case ControlKind::CheckBox:
        case ControlKind::Radio:
            os << " check=" << n.check;
            break;
        case ControlKind::Button:
        case ControlKind::OwnerDrawButton:
            if (n.ownerDraw) os << " ownerdraw";
            if (n.isDefault) os << " default";
            break;
        case ControlKind::Edit:
            if (n.readOnly) os << " readonly";
            if (n.limit) os << " limit=" << n.limit;
            os << " sel=" << n.selStart << ".." << n.selEnd;
            break;
        case ControlKind::ComboBox:
        case ControlKind::LogCombo:
            os << " sel=" << n.curSel << " items=[";
            for (size_t i = 0; i < n.items.size(); ++i) os << (i ? "," : "") << Quote(n.items[i].text);
            os << "]";
            break;
        case ControlKind::DatePicker: {
            char date[32];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", n.date.year, n.date.month, n.date.day);
            os << " date=" << date;
            break;
        }
        case ControlKind::Progress:
            os << " range=" << n.lower << ".." << n.upper << " pos=" << n.pos;
            break;
        case ControlKind::ScrollBar:
            os << " scroll=" << n.scroll.minimum << ".." << n.scroll.maximum << " page=" << n.scroll.page
               << " pos=" << n.scroll.position;
            break;
        case ControlKind::ListView:
            os << " columns=[";
            for (size_t i = 0; i < n.columns.size(); ++i) os << (i ? "," : "") << Quote(n.columns[i].heading) << ":" << n.columns[i].width;
            // The sign after the sort column gives the direction, so "sort=2-" is column 2
            // descending.
            os << "] sort=" << n.sortColumn << (n.sortAscending ? "+" : "-") << " selrow=" << n.selRow;
            for (size_t r = 0; r < n.rows.size(); ++r) {
                os << " row" << r << "=[";
                for (size_t c = 0; c < n.rows[r].cells.size(); ++c) {
                    auto& cell = n.rows[r].cells[c];
                    os << (c ? "," : "") << Quote(cell.text);
                    if (cell.textColor != kNoColor || cell.bkColor != kNoColor) os << "{" << Hex(cell.textColor) << "/" << Hex(cell.bkColor) << "}";
                }
                os << "]";
            }
            break;
        case ControlKind::Picture:
            os << " bitmap=" << n.bitmap.id << ":" << n.bitmap.Width() << "x" << n.bitmap.Height();
            break;
        case ControlKind::Icon:
            os << " icon=" << n.icon.id << ":" << n.icon.Width() << "x" << n.icon.Height();
            break;
        default:
            break;
        }
    }
    os << "\n";
    if (!withChildren) return;
    // Hidden children are listed too, marked " hidden", unlike in PaintWindow, which leaves them
    // out.
    for (auto& c : n.children) DescribeNode(*c, depth + 1, os, true);
}

}  // namespace

std::string Describe(Window w, bool withChildren) {
    auto n = w.node();
    if (!n) return "(none)\n";
    Lock l(ModelMutex());
    if (!n->alive) return "(destroyed)\n";
    std::ostringstream os;
    DescribeNode(*n, 0, os, withChildren);
    return os.str();
}

bool Screenshot(Window w, const std::string& pngPath) {
    auto n = w.node();
    if (!n || !Active() || !IsUiThread()) return false;
    // Posted work may still change what the window shows, so it is served before the picture is
    // taken.
    ServePosted();
    return Active()->Screenshot(*n, pngPath);
}

Color GrabPixel(Window w, Point p) {
    auto n = w.node();
    if (!n || !Active() || !IsUiThread()) return kNoColor;
    ServePosted();
    return Active()->GrabPixel(*n, p);
}

Bitmap GrabWindow(Window w) {
    auto n = w.node();
    if (!n || !Active() || !IsUiThread()) return {};
    ServePosted();
    return Active()->Grab(*n);
}

}  // namespace test

}  // namespace ui
