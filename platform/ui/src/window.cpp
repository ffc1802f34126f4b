// Window handles and the typed control handles: every operation works on
// the model under its lock and then tells the view.
#include <algorithm>

#include "core.h"

namespace ui {

namespace {

// Runs `f` on the live node under the lock; returns `def` for a dead handle.
template <class R, class F>
R Get(const std::weak_ptr<Node>& w, R def, F f) {
    // The shared pointer keeps the node's memory for the length of the call, but a destroyed
    // window may still be held by someone, so alive is tested as well. `f` runs with the model
    // locked and so should only read or copy, not call handlers.
    auto n = w.lock();
    if (!n) return def;
    Lock l(ModelMutex());
    if (!n->alive) return def;
    return f(*n);
}

// Changes the live node under the lock, then syncs the view.
template <class F>
std::shared_ptr<Node> Set(const std::weak_ptr<Node>& w, unsigned bits, F f) {
    // The null result tells callers that nothing was changed, so that they skip their
    // notification. With `bits` of 0 the change concerns the model only, as with handlers.
    auto n = w.lock();
    if (!n) return nullptr;
    {
        Lock l(ModelMutex());
        if (!n->alive) return nullptr;
        f(*n);
    }
    // Called after the lock is released, so that the view is not told of the change while the
    // model is held.
    Changed(n, bits);
    return n;
}

// Backs the constructors of the typed handles. On a mismatch they leave node_ empty, so every
// later call on that handle does nothing or returns its default. Dialogs are turned away first,
// whatever their kind field holds.
bool IsKind(const Window& w, std::initializer_list<ControlKind> kinds) {
    auto n = w.node();
    if (!n) return false;
    Lock l(ModelMutex());
    if (n->isDialog) return false;
    return std::find(kinds.begin(), kinds.end(), n->kind) != kinds.end();
}

// Looks through all direct children before going deeper, so a direct child wins over a nested one
// with the same id. Dialogs among the children are skipped together with all they contain, as
// their ids are their own. The caller holds the model lock.
std::shared_ptr<Node> FindChild(const std::shared_ptr<Node>& n, int id) {
    for (auto& c : n->children)
        if (!c->isDialog && c->id == id) return c;
    for (auto& c : n->children)
        if (!c->isDialog)
            if (auto f = FindChild(c, id)) return f;
    return nullptr;
}

// The token is compared as an address and never dereferenced, so it may belong to a node that is
// already gone.
bool FindToken(const std::shared_ptr<Node>& n, const void* t, std::shared_ptr<Node>& out) {
    if (n.get() == t) {
        out = n;
        return true;
    }
    for (auto& c : n->children)
        if (FindToken(c, t, out)) return true;
    return false;
}

// Clears the whole subtree, so that SetFocus, which calls it on the top-level node, leaves one
// focused node in that tree.
void ClearFocus(const std::shared_ptr<Node>& n) {
    n->focused = false;
    for (auto& c : n->children) ClearFocus(c);
}

}  // namespace

const char* NotifyName(Notify n) {
    switch (n) {
    case Notify::Clicked: return "clicked";
    case Notify::DoubleClicked: return "dblclicked";
    case Notify::SelChange: return "selchange";
    case Notify::DropDown: return "dropdown";
    case Notify::EditChange: return "change";
    case Notify::SetFocus: return "setfocus";
    case Notify::KillFocus: return "killfocus";
    case Notify::HeaderClick: return "headerclick";
    case Notify::RowChanged: return "rowchanged";
    case Notify::DateChange: return "datechange";
    }
    return "?";
}

// ---- Window ----------------------------------------------------------------

Window::Window(std::shared_ptr<Node> node) : node_(node) {}

bool Window::IsNull() const {
    // The default is the answer for a dead handle here, and the lambda, which runs only for a live
    // node, says false.
    return Get(node_, true, [](Node&) { return false; });
}

// Compares identity, not content. Two handles whose nodes are gone both lock to null and so
// compare equal.
bool Window::operator==(const Window& other) const {
    auto a = node_.lock();
    auto b = other.node_.lock();
    return a == b;
}

int Window::Id() const {
    return Get(node_, -1, [](Node& n) { return n.id; });
}

// A dead handle reports Static, which is a real kind too, so IsNull is what tells the two apart.
ControlKind Window::Kind() const {
    return Get(node_, ControlKind::Static, [](Node& n) { return n.kind; });
}

bool Window::IsDialog() const {
    return Get(node_, false, [](Node& n) { return n.isDialog; });
}

Window Window::Parent() const {
    return Get(node_, Window(), [](Node& n) { return Window(n.parent.lock()); });
}

// Climbs until a node has no parent; a window without a parent is its own top level.
Window Window::TopLevel() const {
    return Get(node_, Window(), [](Node& n) {
        std::shared_ptr<Node> p = n.shared_from_this();
        while (auto q = p->parent.lock()) p = q;
        return Window(p);
    });
}

// A dialog answers with itself, not with the dialog around it; a control asks DialogOf. The result
// is a plain pointer that does not keep the dialog alive.
Dialog* Window::OwnerDialog() const {
    auto n = node_.lock();
    if (!n) return nullptr;
    Lock l(ModelMutex());
    if (!n->alive) return nullptr;
    if (n->isDialog) return n->dialog;
    auto d = DialogOf(n);
    return d ? d->dialog : nullptr;
}

// Returns a snapshot: children added or removed later do not show in it, and a handle in it whose
// window is destroyed becomes null.
std::vector<Window> Window::Children() const {
    return Get(node_, std::vector<Window>(), [](Node& n) {
        std::vector<Window> v;
        for (auto& c : n.children) v.emplace_back(c);
        return v;
    });
}

Window Window::Child(int id) const {
    auto n = node_.lock();
    if (!n) return {};
    Lock l(ModelMutex());
    if (!n->alive) return {};
    return Window(FindChild(n, id));
}

void* Window::Token() const {
    auto n = node_.lock();
    return (n && n->alive) ? n.get() : nullptr;
}

// Searches every top-level tree for the address that Token gave out, and returns a null handle if
// no node there has it.
Window Window::FromToken(void* token) {
    if (!token) return {};
    Lock l(ModelMutex());
    std::shared_ptr<Node> out;
    for (auto& t : TopLevels())
        if (FindToken(t, token, out)) return Window(out);
    return {};
}

// For an edit control the caret goes back to the start and the parent hears EditChange, even when
// the text is the same as before. The limit from SetLimitText is not applied here; ReplaceSel
// applies it.
void Window::SetText(const std::string& text) {
    bool isEdit = false;
    auto n = Set(node_, kSyncBasic | kSyncContent, [&](Node& x) {
        x.text = text;
        if (!x.isDialog && x.kind == ControlKind::Edit) {
            isEdit = true;
            x.selStart = x.selEnd = 0;
        }
    });
    // Sent after Set has released the model lock, since a handler may well call back into the
    // window.
    if (n && isEdit) NotifyParent(n, Notify::EditChange);
}

std::string Window::GetText() const {
    return Get(node_, std::string(), [](Node& n) { return n.text; });
}

void Window::SetToolTip(const std::string& text) {
    Set(node_, kSyncBasic, [&](Node& n) { n.toolTip = text; });
}

std::string Window::GetToolTip() const {
    return Get(node_, std::string(), [](Node& n) { return n.toolTip; });
}

// The model's flag changes at once, while the handler and the view follow through OnUi. IsEnabled
// therefore already gives the new state when the handler runs.
void Window::Enable(bool enable) {
    auto n = node_.lock();
    if (!n) return;
    bool changed;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        changed = n->enabled != enable;
        n->enabled = enable;
    }
    // Without a change the enable handler is not called, but the view is still synced.
    if (!changed) {
        Changed(n, kSyncBasic);
        return;
    }
    // The window's own handler first, while it still holds what it held
    // (the focus), then the view.
    std::weak_ptr<Node> w = n;
    OnUi([w, enable] {
        auto s = w.lock();
        std::function<void(bool)> h;
        {
            Lock l(ModelMutex());
            if (!s || !s->alive) return;
            // Copied under the lock and called outside it, so the handler can use the window
            // freely or even replace itself.
            h = s->enableHandler;
        }
        if (h) h(enable);
        Changed(s, kSyncBasic);
    });
}

bool Window::IsEnabled() const {
    return Get(node_, false, [](Node& n) { return n.enabled; });
}

void Window::Show(bool show) {
    bool changed = false;
    Dialog* d = nullptr;
    // Only a dialog whose visibility really changed is told through Shown; controls and repeated
    // calls end with the sync.
    auto n = Set(node_, kSyncBasic, [&](Node& x) {
        changed = x.visible != show;
        x.visible = show;
        if (x.isDialog) d = x.dialog;
    });
    if (n && changed && d) {
        std::weak_ptr<Node> w = n;
        OnUi([w, show] {
            auto s = w.lock();
            // The window can go before this runs, so the dialog is looked up again from the node
            // and the pointer found earlier is not used.
            if (s && s->alive && s->dialog) DialogAccess::Shown(*s->dialog, show);
        });
    }
}

// Looks at the window's own flag only; a visible control in a hidden dialog gives true here and
// false from IsShownOnScreen.
bool Window::IsVisible() const {
    return Get(node_, false, [](Node& n) { return n.visible; });
}

bool Window::IsShownOnScreen() const {
    return Get(node_, false, [](Node& n) {
        std::shared_ptr<Node> p = n.shared_from_this();
        while (p) {
            if (!p->visible) return false;
            p = p->parent.lock();
        }
        return true;
    });
}

// Focus is tracked per top-level tree. The model is switched first, then the view, then the old
// holder's parent hears KillFocus, and last the new one's hears SetFocus, so both handlers already
// find the new state.
void Window::SetFocus() {
    auto n = node_.lock();
    if (!n) return;
    std::weak_ptr<Node> w = n;
    OnUi([w] {
        auto s = w.lock();
        if (!s) return;
        std::shared_ptr<Node> old;
        {
            Lock l(ModelMutex());
            if (!s->alive) return;
            std::shared_ptr<Node> top = s;
            while (auto q = top->parent.lock()) top = q;
            std::function<void(const std::shared_ptr<Node>&)> find = [&](const std::shared_ptr<Node>& x) {
                if (x->focused) old = x;
                for (auto& c : x->children) find(c);
            };
            find(top);
            // Focusing the window that already has the focus ends here, without notifications.
            if (old == s) return;
            ClearFocus(top);
            s->focused = true;
        }
        if (Active() && s->view) Active()->Focus(*s);
        if (old) {
            NotifyParent(old, Notify::KillFocus);
            Changed(old, kSyncRepaint);
        }
        NotifyParent(s, Notify::SetFocus);
        Changed(s, kSyncRepaint);
    });
}

bool Window::HasFocus() const {
    return Get(node_, false, [](Node& n) { return n.focused; });
}

// Walks the siblings in child order and wraps round, without going into nested children. The
// window itself is never returned, so the result is null if no other sibling is alive, visible,
// enabled and a tab stop.
Window Window::NextTabItem(bool previous) const {
    auto n = node_.lock();
    if (!n) return {};
    Lock l(ModelMutex());
    if (!n->alive) return {};
    auto p = n->parent.lock();
    if (!p) return {};
    const auto& sib = p->children;
    auto self = std::find(sib.begin(), sib.end(), n);
    if (self == sib.end()) return {};
    const size_t count = sib.size();
    const size_t at = static_cast<size_t>(self - sib.begin());
    for (size_t k = 1; k < count; ++k) {
        // Adding count keeps the unsigned subtraction from wrapping below zero. With four siblings
        // and the window at 1, going back visits 0, 3, 2 and going forward 2, 3, 0.
        const auto& c = sib[previous ? (at + count - k) % count : (at + k) % count];
        if (c->alive && c->visible && c->enabled && IsTabStopNode(*c)) return Window(c);
    }
    return {};
}

bool Window::IsTabStop() const {
    return Get(node_, false, [](Node& n) { return IsTabStopNode(n); });
}

// Only the model needs the handler, so nothing is synced; Enable picks it up when the state next
// changes.
void Window::SetEnableHandler(std::function<void(bool)> handler) {
    Set(node_, 0, [&](Node& n) { n.enableHandler = std::move(handler); });
}

void Window::SetSysColorHandler(std::function<void()> handler) {
    Set(node_, 0, [&](Node& n) { n.sysColorHandler = std::move(handler); });
}

void Window::SetWindowIcon(const Icon& icon) {
    Set(node_, kSyncBasic, [&](Node& n) { n.windowIcon = icon; });
}

Icon Window::GetWindowIcon() const {
    return Get(node_, Icon(), [](Node& n) { return n.windowIcon; });
}

// Keeps the size, so there is no need for Place and its size check.
void Window::Move(int x, int y) {
    Set(node_, kSyncBasic, [&](Node& n) { n.rect = Rect::FromXywh(x, y, n.rect.Width(), n.rect.Height()); });
}

namespace {

// Sets a window's rectangle; a dialog whose size changed hears OnSize.
void Place(const std::weak_ptr<Node>& w, const std::function<Rect(const Rect&)>& place) {
    bool resized = false;
    auto n = Set(w, kSyncBasic, [&](Node& x) {
        Rect r = place(x.rect);
        // Compared before the rectangle is overwritten. A dialog that is only moved gets no size
        // call, and neither does a control.
        resized = x.isDialog && (r.Width() != x.rect.Width() || r.Height() != x.rect.Height());
        x.rect = r;
    });
    // Runs after the new rectangle is stored and the lock released, so size code reads the new
    // size.
    if (n && resized) SizeNow(n);
}

}  // namespace

void Window::MoveResize(const Rect& r) {
    Place(node_, [&](const Rect&) { return r; });
}

// Negative sizes become 0, whereas MoveResize stores the rectangle as given.
void Window::Resize(int cx, int cy) {
    Place(node_, [&](const Rect& old) { return Rect::FromXywh(old.left, old.top, std::max(0, cx), std::max(0, cy)); });
}

Rect Window::GetRect() const {
    return Get(node_, Rect(), [](Node& n) { return n.rect; });
}

Rect Window::GetClientRect() const {
    return Get(node_, Rect(), [](Node& n) { return Rect{0, 0, n.rect.Width(), n.rect.Height()}; });
}

// Adds the origin of every window up to the top level, since each rectangle is relative to its
// parent. For a control at (10, 20) in a dialog at (100, 50) the point (1, 2) becomes (111, 72). A
// dead handle returns the point unchanged.
Point Window::ClientToScreen(Point p) const {
    return Get(node_, p, [p](Node& n) {
        Point q = p;
        std::shared_ptr<Node> x = n.shared_from_this();
        while (x) {
            q.x += x->rect.left;
            q.y += x->rect.top;
            x = x->parent.lock();
        }
        return q;
    });
}

// Finds where the window's own origin lies on the screen and subtracts it: with an origin of (110,
// 70) the point (111, 72) becomes (1, 2).
Point Window::ScreenToClient(Point p) const {
    Point origin = ClientToScreen(Point{0, 0});
    return Point{p.x - origin.x, p.y - origin.y};
}

Rect Window::GetScreenRect() const {
    Point o = ClientToScreen(Point{0, 0});
    Rect r = GetRect();
    return Rect::FromXywh(o.x, o.y, r.Width(), r.Height());
}

void Window::SetTextColor(Color c) {
    Set(node_, kSyncBasic | kSyncRepaint, [&](Node& n) { n.textColor = c; });
}

void Window::SetBkColor(Color c) {
    Set(node_, kSyncBasic | kSyncRepaint, [&](Node& n) { n.bkColor = c; });
}

Color Window::GetTextColor() const {
    return Get(node_, kNoColor, [](Node& n) { return n.textColor; });
}

Color Window::GetBkColor() const {
    return Get(node_, kNoColor, [](Node& n) { return n.bkColor; });
}

void Window::SetFont(const Font& font) {
    Set(node_, kSyncBasic | kSyncRepaint, [&](Node& n) { n.font = font; });
}

Font Window::GetFont() const {
    auto n = node_.lock();
    if (!n || IsNull()) return {};
    return EffectiveFont(*n);
}

void Window::SetCursor(const Cursor& cursor) {
    Set(node_, kSyncBasic, [&](Node& n) {
        n.cursor = cursor;
        // Marks the cursor as set, so that GetCursor does not go on to the dialog's cursors.
        n.hasCursor = true;
    });
}

Cursor Window::GetCursor() const {
    return Get(node_, Cursor(), [](Node& n) {
        std::shared_ptr<Node> p = n.shared_from_this();
        // own cursor, then the dialog's cursor for this control id, then
        // the dialog's default, up the tree
        int id = n.id;
        while (p) {
            if (p.get() == &n && p->hasCursor) return p->cursor;
            // Each dialog on the way up is asked for the id of the control where the search began,
            // not of the child just passed. The first one with an entry or a default ends the
            // search. Cursors set on the parents themselves with SetCursor are not used.
            if (p.get() != &n && p->isDialog) {
                if (auto it = p->controlCursors.find(id); it != p->controlCursors.end()) return it->second;
                if (p->hasDefaultCursor) return p->defaultCursor;
            }
            if (p.get() == &n && p->isDialog && p->hasDefaultCursor) return p->defaultCursor;
            p = p->parent.lock();
        }
        return Cursor();
    });
}

void Window::Invalidate() {
    auto n = node_.lock();
    if (n) Changed(n, kSyncRepaint);
}

// Repaints at once on the UI thread. From another thread it can only ask for a repaint, so the
// drawing need not be done when the call returns.
void Window::UpdateNow() {
    auto n = node_.lock();
    if (!n) return;
    if (!IsUiThread()) {
        Changed(n, kSyncRepaint);
        return;
    }
    if (Active() && n->alive && n->view) Active()->Repaint(*n, true);
}

void Window::SetTimer(int id, int ms) {
    auto n = node_.lock();
    if (!n) return;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        // Setting an id again replaces its entry and starts the period afresh. Periods below 1 ms
        // are raised to 1, here and for the view's own timer, so the two agree.
        n->timers[id] = TimerEntry{std::max(1, ms), HeadlessNow() + std::max(1, ms)};
    }
    std::weak_ptr<Node> w = n;
    OnUi([w, id, ms] {
        auto s = w.lock();
        if (s && s->alive && Active()) Active()->StartTimer(*s, id, std::max(1, ms));
    });
}

// An unknown id is no error. Unlike SetTimer this does not ask whether the window is alive, so a
// timer can still be stopped on a destroyed window that someone holds.
void Window::KillTimer(int id) {
    auto n = node_.lock();
    if (!n) return;
    {
        Lock l(ModelMutex());
        n->timers.erase(id);
    }
    std::weak_ptr<Node> w = n;
    OnUi([w, id] {
        auto s = w.lock();
        if (s && Active()) Active()->StopTimer(*s, id);
    });
}

void Window::SetTimerHandler(std::function<void(int)> handler) {
    Set(node_, 0, [&](Node& n) { n.timerHandler = std::move(handler); });
}

void Window::SetMouseHandler(std::function<void(const char*, const MouseEvent&)> handler) {
    Set(node_, 0, [&](Node& n) { n.mouse = std::move(handler); });
}

// Asks for a repaint, unlike the other handler setters around it, because a new paint function
// changes what the window shows.
void Window::SetPaintHandler(std::function<void(Canvas&)> paint) {
    Set(node_, kSyncRepaint, [&](Node& n) { n.paint = std::move(paint); });
}

void Window::SetNotifyHandler(std::function<void(Notify)> handler) {
    Set(node_, 0, [&](Node& n) { n.notifyHandler = std::move(handler); });
}

// A dialog has to go through its own DestroyWindow, and other windows go straight to DestroyNode.
// Both are called with the lock released, and a second call finds the window no longer alive and
// does nothing.
void Window::Destroy() {
    auto n = node_.lock();
    if (!n) return;
    std::weak_ptr<Node> w = n;
    OnUi([w] {
        auto s = w.lock();
        if (!s) return;
        Dialog* d = nullptr;
        {
            Lock l(ModelMutex());
            if (!s->alive) return;
            if (s->isDialog) d = s->dialog;
        }
        if (d) d->DestroyWindow();
        else DestroyNode(s);
    });
}

// Works only on the UI thread and returns a null handle elsewhere or for a dead parent, so callers
// should test the result.
Window Window::CreateChild(ControlKind kind, int id, const Rect& r, const std::string& text,
                           const std::vector<std::string>& flags) {
    auto n = node_.lock();
    if (!n || !IsUiThread()) return {};
    {
        Lock l(ModelMutex());
        if (!n->alive) return {};
    }
    std::vector<std::string> lower;
    std::vector<std::pair<std::string, std::string>> values;
    for (auto& f : flags) {
        // Splits at the first equals sign: "class=trendgraph" becomes the pair "class" and
        // "trendgraph", and "a=b=c" becomes "a" and "b=c". A flag without one is passed on
        // unchanged.
        auto eq = f.find('=');
        if (eq == std::string::npos) lower.push_back(f);
        else values.emplace_back(f.substr(0, eq), f.substr(eq + 1));
    }
    auto c = NewControl(n, kind, id, r, text, lower, values);
    Changed(c, kSyncAll);
    return Window(c);
}

// ---- Static ----------------------------------------------------------------

Static::Static(const Window& w) {
    // These kinds share the align, bitmap and icon fields. A custom area is accepted too, so the
    // same window can be held as a Static and as a CustomArea.
    if (IsKind(w, {ControlKind::Static, ControlKind::Frame, ControlKind::Line, ControlKind::GroupBox,
                   ControlKind::Picture, ControlKind::Icon, ControlKind::Custom}))
        node_ = w.node();
}

void Static::SetAlign(Align a) {
    Set(node_, kSyncBasic | kSyncRepaint, [&](Node& n) { n.align = a; });
}

Align Static::GetAlign() const {
    return Get(node_, Align::Left, [](Node& n) { return n.align; });
}

void Static::SetBitmap(const Bitmap& b) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.bitmap = b; });
}

Bitmap Static::GetBitmap() const {
    return Get(node_, Bitmap(), [](Node& n) { return n.bitmap; });
}

void Static::SetIcon(const Icon& i) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.icon = i; });
}

Icon Static::GetIcon() const {
    return Get(node_, Icon(), [](Node& n) { return n.icon; });
}

// ---- Button ----------------------------------------------------------------

Button::Button(const Window& w) {
    if (IsKind(w, {ControlKind::Button, ControlKind::OwnerDrawButton, ControlKind::CheckBox, ControlKind::Radio}))
        node_ = w.node();
}

// Values outside 0 to 2 are clamped, so 5 becomes 2. No notification is sent to the parent.
void Button::SetCheck(int state) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.check = std::clamp(state, 0, 2); });
}

int Button::GetCheck() const {
    return Get(node_, 0, [](Node& n) { return n.check; });
}

bool Button::IsOwnerDraw() const {
    return Get(node_, false, [](Node& n) { return n.ownerDraw; });
}

// The flag and the paint function change under one lock, so no reader sees one without the other.
// Everything is synced because the view has to treat the button differently from now on.
void Button::SetOwnerDraw(std::function<void(Canvas&, const ButtonDrawState&)> paint) {
    Set(node_, kSyncAll, [&](Node& n) {
        n.ownerDraw = true;
        n.ownerPaint = std::move(paint);
    });
}

void Button::SetHoverHandler(std::function<void(bool)> handler) {
    Set(node_, 0, [&](Node& n) { n.hoverHandler = std::move(handler); });
}

bool Button::IsHovered() const {
    return Get(node_, false, [](Node& n) { return n.hovered; });
}

bool Button::IsPressed() const {
    return Get(node_, false, [](Node& n) { return n.pressed; });
}

bool Button::IsDefault() const {
    return Get(node_, false, [](Node& n) { return n.isDefault; });
}

void Button::SetDefault(bool isDefault) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.isDefault = isDefault; });
}

void Button::SetDoubleClickAsTwoClicks(bool on) {
    Set(node_, 0, [&](Node& n) { n.dblAsTwo = on; });
}

bool Button::DoubleClickAsTwoClicks() const {
    return Get(node_, false, [](Node& n) { return n.dblAsTwo; });
}

void Button::SetBitmap(const Bitmap& b) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.bitmap = b; });
}

void Button::SetIcon(const Icon& i) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.icon = i; });
}

// On the UI thread the result is that of ClickNow. From another thread true only means that the
// click was posted; the window may be gone by the time it runs, and ClickNow then gets a null
// node.
bool Button::Click() {
    auto n = node_.lock();
    if (!n) return false;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = n;
        Post([w] { ClickNow(w.lock()); });
        return true;
    }
    return ClickNow(n);
}

// ---- Edit ------------------------------------------------------------------

Edit::Edit(const Window& w) {
    if (IsKind(w, {ControlKind::Edit})) node_ = w.node();
}

void Edit::SetReadOnly(bool on) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.readOnly = on; });
}

bool Edit::IsReadOnly() const {
    return Get(node_, false, [](Node& n) { return n.readOnly; });
}

// Negative limits become 0, which ReplaceSel takes as no limit. Text already longer than the new
// limit is left as it is.
void Edit::SetLimitText(int maxChars) {
    Set(node_, kSyncContent, [&](Node& n) { n.limit = std::max(0, maxChars); });
}

int Edit::GetLimitText() const {
    return Get(node_, 0, [](Node& n) { return n.limit; });
}

bool Edit::IsMultiLine() const {
    return Get(node_, false, [](Node& n) { return n.multiLine; });
}

// Positions count code points, not UTF-8 bytes. For "hello", SetSel(0, -1) selects 0 to 5. A start
// after the end is kept that way: SetSel(4, 1) leaves the caret, which is selEnd, at 1, and GetSel
// reports 1 and 4.
void Edit::SetSel(int start, int end) {
    Set(node_, kSyncContent, [&](Node& n) {
        int len = static_cast<int>(ToU32(n.text).size());
        if (start < 0) {   // deselect, caret stays
            n.selStart = n.selEnd;
            return;
        }
        if (end < 0 || end > len) end = len;
        n.selStart = std::clamp(start, 0, len);
        n.selEnd = std::clamp(end, 0, len);
    });
}

void Edit::GetSel(int& start, int& end) const {
    start = end = 0;
    auto n = node_.lock();
    if (!n) return;
    Lock l(ModelMutex());
    start = std::min(n->selStart, n->selEnd);
    end = std::max(n->selStart, n->selEnd);
}

int Edit::CaretIndex() const {
    return Get(node_, 0, [](Node& n) { return n.selEnd; });
}

// Replaces the selection, or inserts at the caret if nothing is selected, and puts the caret after
// the new text. The parent hears EditChange even if the limit left nothing to insert.
void Edit::ReplaceSel(const std::string& text) {
    auto n = Set(node_, kSyncBasic | kSyncContent, [&](Node& x) {
        std::u32string t = ToU32(x.text);
        int len = static_cast<int>(t.size());
        int a = std::clamp(std::min(x.selStart, x.selEnd), 0, len);
        int b = std::clamp(std::max(x.selStart, x.selEnd), 0, len);
        std::u32string add = ToU32(text);
        if (x.limit > 0) {
            // The selected characters are about to go, so they count as room. With "abcdef", 1 to
            // 3 selected and a limit of 6, room is 6 - (6 - 2) = 2; inserting "XYZW" gives
            // "aXYdef" with the caret at 3.
            int room = std::max(0, x.limit - (len - (b - a)));
            if (static_cast<int>(add.size()) > room) add.resize(static_cast<size_t>(room));
        }
        t = t.substr(0, static_cast<size_t>(a)) + add + t.substr(static_cast<size_t>(b));
        x.text = ToU8(t);
        x.selStart = x.selEnd = a + static_cast<int>(add.size());
    });
    if (n) NotifyParent(n, Notify::EditChange);
}

void Edit::ScrollCaret() { Invalidate(); }

// Counts line breaks plus one, so an empty text has one line, and lines wrapped on screen do not
// count.
int Edit::LineCount() const {
    return Get(node_, 1, [](Node& n) { return 1 + static_cast<int>(std::count(n.text.begin(), n.text.end(), '\n')); });
}

void Edit::SetCharHook(CharHook hook) {
    Set(node_, 0, [&](Node& n) { n.charHook = std::move(hook); });
}

// Types past the char hook, so a hook can call it to let a character in without being called
// again.
void Edit::DefaultChar(char32_t ch) {
    auto n = node_.lock();
    if (!n) return;
    bool changed;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        changed = EditDefaultChar(*n, ch);
    }
    // Synced even when the text did not change, since a key may still have altered other state;
    // the parent hears only of a changed text.
    Changed(n, kSyncBasic | kSyncContent);
    if (changed) NotifyParent(n, Notify::EditChange);
}

// Gives the character to the hook if there is one, and a hook that does not call DefaultChar
// swallows it. From another thread the call is posted, and the new handle made there is empty if
// the window has gone.
void Edit::TypeChar(char32_t ch) {
    auto n = node_.lock();
    if (!n) return;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = n;
        Post([w, ch] {
            Edit e{Window(w.lock())};
            e.TypeChar(ch);
        });
        return;
    }
    CharHook hook;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        hook = n->charHook;
    }
    Edit self{Window(n)};
    if (hook) hook(self, ch);
    else self.DefaultChar(ch);
}

// Sends the text one code point at a time, so the hook sees each one just as if it were typed.
void Edit::TypeText(const std::string& utf8) {
    for (char32_t c : ToU32(utf8)) TypeChar(c);
}

// ---- ComboBox --------------------------------------------------------------

std::string ShownComboText(const Node& n) {
    // A label replaces the item's text only on display, and only in a drop-down list with a
    // selection; an editable combo shows what was typed. The node is read directly, so callers
    // hold the model lock, as ShownText does through Get.
    if (n.dropList && n.curSel >= 0 && n.curSel < static_cast<int>(n.items.size())) {
        const ComboItem& item = n.items[static_cast<size_t>(n.curSel)];
        if (!item.label.empty()) return item.label;
    }
    return n.text;
}

ComboBox::ComboBox(const Window& w) {
    if (IsKind(w, {ControlKind::ComboBox, ControlKind::LogCombo})) node_ = w.node();
}

// In a sorted list the new text goes behind all that are equal or smaller, compared byte by byte,
// so capitals come before small letters. The selection stays on its item: adding "b" to "a", "c"
// with "c" selected puts "b" at 1 and moves curSel from 1 to 2.
int ComboBox::AddString(const std::string& text) {
    int idx = -1;
    Set(node_, kSyncContent, [&](Node& n) {
        size_t at = n.items.size();
        if (n.sorted) {
            at = 0;
            while (at < n.items.size() && n.items[at].text <= text) ++at;
        }
        n.items.insert(n.items.begin() + static_cast<ptrdiff_t>(at), ComboItem{text, 0, {}});
        if (n.curSel >= static_cast<int>(at)) ++n.curSel;
        idx = static_cast<int>(at);
    });
    return idx;
}

// A negative index appends, one beyond the count fails with -1. The place is taken as given even
// in a sorted list, and AddString relies on the order it finds.
int ComboBox::InsertString(int index, const std::string& text) {
    int idx = -1;
    Set(node_, kSyncContent, [&](Node& n) {
        int count = static_cast<int>(n.items.size());
        if (index < 0) index = count;
        if (index > count) return;
        n.items.insert(n.items.begin() + index, ComboItem{text, 0, {}});
        if (n.curSel >= index) ++n.curSel;
        idx = index;
    });
    return idx;
}

// Returns the number of items left, or -1 for a bad index. Deleting the selected item clears the
// text of a drop-down list, which can only show an item, while an editable combo keeps its text.
int ComboBox::DeleteString(int index) {
    int left = -1;
    Set(node_, kSyncContent | kSyncBasic, [&](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.items.size())) return;
        n.items.erase(n.items.begin() + index);
        if (n.curSel == index) {
            n.curSel = -1;
            if (n.dropList) n.text.clear();
        } else if (n.curSel > index) {
            --n.curSel;
        }
        left = static_cast<int>(n.items.size());
    });
    return left;
}

void ComboBox::ResetContent() {
    Set(node_, kSyncContent | kSyncBasic, [&](Node& n) {
        n.items.clear();
        n.curSel = -1;
        if (n.dropList) n.text.clear();
    });
}

int ComboBox::GetCount() const {
    return Get(node_, 0, [](Node& n) { return static_cast<int>(n.items.size()); });
}

std::string ComboBox::GetItemText(int index) const {
    return Get(node_, std::string(), [index](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.items.size())) return std::string();
        return n.items[static_cast<size_t>(index)].text;
    });
}

std::vector<std::string> ComboBox::Items() const {
    return Get(node_, std::vector<std::string>(), [](Node& n) {
        std::vector<std::string> v;
        for (auto& i : n.items) v.push_back(i.text);
        return v;
    });
}

int ComboBox::GetCurSel() const {
    return Get(node_, -1, [](Node& n) { return n.curSel; });
}

// Sends no notification; Select is the call that acts like a user. An index out of range clears
// the selection and returns -1.
int ComboBox::SetCurSel(int index) {
    int out = -1;
    Set(node_, kSyncContent | kSyncBasic, [&](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.items.size())) {
            n.curSel = -1;
            if (n.dropList) n.text.clear();
            return;
        }
        n.curSel = index;
        // The item's own text is stored, not its label, so GetText does not change with what
        // ShownText displays.
        n.text = n.items[static_cast<size_t>(index)].text;
        out = index;
    });
    return out;
}

// Compares byte by byte, so "com1" does not match "COM1". The first of several equal items wins.
int ComboBox::FindStringExact(const std::string& text) const {
    return Get(node_, -1, [&](Node& n) {
        for (size_t i = 0; i < n.items.size(); ++i)
            if (n.items[i].text == text) return static_cast<int>(i);
        return -1;
    });
}

void ComboBox::SetItemData(int index, intptr_t data) {
    Set(node_, 0, [&](Node& n) {
        if (index >= 0 && index < static_cast<int>(n.items.size())) n.items[static_cast<size_t>(index)].data = data;
    });
}

intptr_t ComboBox::GetItemData(int index) const {
    return Get(node_, intptr_t{0}, [index](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.items.size())) return intptr_t{0};
        return n.items[static_cast<size_t>(index)].data;
    });
}

void ComboBox::SetItemLabel(int index, const std::string& label) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) {
        if (index >= 0 && index < static_cast<int>(n.items.size())) n.items[static_cast<size_t>(index)].label = label;
    });
}

std::string ComboBox::ShownText() const {
    return Get(node_, std::string(), [](Node& n) { return ShownComboText(n); });
}

bool ComboBox::IsDropDownList() const {
    return Get(node_, true, [](Node& n) { return n.dropList; });
}

// Acts like a user's choice: a disabled combo refuses, and the parent hears SelChange, also when
// the same item is chosen again. From another thread true only means that the request was posted.
bool ComboBox::Select(int index) {
    auto n = node_.lock();
    if (!n || !IsEnabled()) return false;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = n;
        Post([w, index] { ComboBox{Window(w.lock())}.Select(index); });
        return true;
    }
    if (SetCurSel(index) != index) return false;
    NotifyParent(n, Notify::SelChange);
    return true;
}

// ---- DatePicker ------------------------------------------------------------

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Years divisible by 100 are leap years only if 400 divides them too: 1900 has a February of
    // 28 days, 2000 one of 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsValidDate(const Date& d) {
    // A month outside 1 to 12 has 0 days, so no day passes the last test and the month needs no
    // check of its own.
    return d.year >= 1601 && d.year <= 9999 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

DatePicker::DatePicker(const Window& w) {
    if (IsKind(w, {ControlKind::DatePicker})) node_ = w.node();
}

// Stores the date without telling the parent. An invalid date returns false and leaves the old one
// in place.
bool DatePicker::SetDate(const Date& d) {
    if (node_.expired() || !IsValidDate(d)) return false;
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) { n.date = d; });
    return true;
}

Date DatePicker::GetDate() const {
    return Get(node_, Date{}, [](Node& n) { return n.date; });
}

bool DatePicker::Pick(const Date& d) {
    auto n = node_.lock();
    if (!n || !IsEnabled() || !IsValidDate(d)) return false;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = n;
        Post([w, d] { DatePicker{Window(w.lock())}.Pick(d); });
        return true;
    }
    // Picking the date already shown counts as success but sends no DateChange, unlike
    // ComboBox::Select.
    if (GetDate() == d) return true;
    SetDate(d);
    NotifyParent(n, Notify::DateChange);
    return true;
}

// ---- ScrollBar -------------------------------------------------------------

namespace {

// The order matters: maximum and page are put right first because LastPosition is asked
// afterwards. Its result is raised to at least the minimum, since std::clamp needs its lower bound
// not to exceed the upper one.
void ClampScroll(ScrollInfo& si) {
    si.maximum = std::max(si.maximum, si.minimum);
    si.page = std::max(si.page, 0);
    const int last = std::max(si.minimum, si.LastPosition());
    si.position = std::clamp(si.position, si.minimum, last);
    si.trackPosition = std::clamp(si.trackPosition, si.minimum, last);
}

}  // namespace

ScrollBar::ScrollBar(const Window& w) {
    if (IsKind(w, {ControlKind::ScrollBar})) node_ = w.node();
}

// Replaces all scroll values at once, then brings them into range. Without `redraw` the view still
// gets the new content and only the repaint request is left out.
void ScrollBar::SetScrollInfo(const ScrollInfo& info, bool redraw) {
    Set(node_, redraw ? kSyncContent | kSyncRepaint : kSyncContent, [&](Node& n) {
        n.scroll = info;
        ClampScroll(n.scroll);
    });
}

ScrollInfo ScrollBar::GetScrollInfo() const {
    return Get(node_, ScrollInfo{}, [](Node& n) { return n.scroll; });
}

// Returns the position before the call, not the clamped new one, which GetScrollPos gives.
int ScrollBar::SetScrollPos(int position, bool redraw) {
    int previous = 0;
    Set(node_, redraw ? kSyncContent | kSyncRepaint : kSyncContent, [&](Node& n) {
        previous = n.scroll.position;
        n.scroll.position = position;
        ClampScroll(n.scroll);
    });
    return previous;
}

int ScrollBar::GetScrollPos() const {
    return Get(node_, 0, [](Node& n) { return n.scroll.position; });
}

bool ScrollBar::Request(ScrollRequest request, int thumb) {
    auto n = node_.lock();
    if (!n) return false;
    if (!IsUiThread()) {
        std::weak_ptr<Node> w = n;
        Post([w, request, thumb] { ScrollNow(w.lock(), request, thumb); });
        return true;
    }
    return ScrollNow(n, request, thumb);
}

// Moves the direct children only; deeper ones follow because their rectangles are relative to
// their parents. All are moved under one lock, so no reader finds half of them shifted.
void Window::ScrollChildren(int dx, int dy) {
    auto n = node_.lock();
    if (!n) return;
    std::vector<std::shared_ptr<Node>> children;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        // A copy of the list, so that the syncing below can run without the lock.
        children = n->children;
        for (auto& c : children) c->rect = c->rect.Offset(dx, dy);
    }
    for (auto& c : children) Changed(c, kSyncBasic);
    Changed(n, kSyncRepaint);
}

// ---- ProgressBar -----------------------------------------------------------

ProgressBar::ProgressBar(const Window& w) {
    if (IsKind(w, {ControlKind::Progress})) node_ = w.node();
}

void ProgressBar::SetRange(int lower, int upper) {
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) {
        n.lower = lower;
        n.upper = upper;
        // The range may be given backwards, so the ends are put in order before clamping:
        // SetRange(100, 0) with a position of 150 gives 100.
        n.pos = std::clamp(n.pos, std::min(lower, upper), std::max(lower, upper));
    });
}

void ProgressBar::GetRange(int& lower, int& upper) const {
    lower = Get(node_, 0, [](Node& n) { return n.lower; });
    upper = Get(node_, 0, [](Node& n) { return n.upper; });
}

int ProgressBar::SetPos(int pos) {
    int prev = 0;
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) {
        prev = n.pos;
        n.pos = std::clamp(pos, std::min(n.lower, n.upper), std::max(n.lower, n.upper));
    });
    return prev;
}

int ProgressBar::GetPos() const {
    return Get(node_, 0, [](Node& n) { return n.pos; });
}

void ProgressBar::SetStep(int step) {
    Set(node_, 0, [&](Node& n) { n.step = step; });
}

int ProgressBar::StepIt() {
    int prev = 0;
    Set(node_, kSyncContent | kSyncRepaint, [&](Node& n) {
        prev = n.pos;
        int next = n.pos + n.step;
        int hi = std::max(n.lower, n.upper), lo = std::min(n.lower, n.upper);
        // Passing one end carries the rest over to the other. In a range of 0 to 100, 95 with a
        // step of 10 gives 105 and then 5; 5 with a step of -10 gives -5 and then 95.
        if (next > hi) next = lo + (next - hi);   // wraps as the classic control does
        if (next < lo) next = hi - (lo - next);
        // One wrap may not be enough for a step longer than the range: 0 with a step of 250 wraps
        // to 150 and is held at 100.
        n.pos = std::clamp(next, lo, hi);
    });
    return prev;
}

void ProgressBar::SetBarColor(Color c) {
    Set(node_, kSyncRepaint, [&](Node& n) { n.barColor = c; });
}

// ---- ListView --------------------------------------------------------------

ListView::ListView(const Window& w) {
    if (IsKind(w, {ControlKind::ListView})) node_ = w.node();
}

// A negative index fails with -1, one beyond the end appends. Every row gets an empty cell at the
// same place, so texts stay under their headings: cells "a", "b" with a column put in at 1 become
// "a", "", "b".
int ListView::InsertColumn(int index, const std::string& heading, int width, Align align) {
    int out = -1;
    Set(node_, kSyncContent, [&](Node& n) {
        int count = static_cast<int>(n.columns.size());
        if (index < 0) return;
        if (index > count) index = count;
        n.columns.insert(n.columns.begin() + index, ListColumn{heading, std::max(0, width), align});
        for (auto& r : n.rows) {
            // Before the first column a row already has its cell 0.
            if (count > 0)
                r.cells.insert(r.cells.begin() + std::min<ptrdiff_t>(index, static_cast<ptrdiff_t>(r.cells.size())), ListCell{});
            // Evens out rows whose cell count differs, so that each row ends with one cell per
            // column.
            r.cells.resize(n.columns.size());
        }
        out = index;
    });
    return out;
}

bool ListView::DeleteColumn(int index) {
    bool ok = false;
    Set(node_, kSyncContent, [&](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.columns.size())) return;
        n.columns.erase(n.columns.begin() + index);
        for (auto& r : n.rows)
            if (index < static_cast<int>(r.cells.size())) r.cells.erase(r.cells.begin() + index);
        if (n.sortColumn == index) n.sortColumn = -1;
        ok = true;
    });
    return ok;
}

int ListView::GetColumnCount() const {
    return Get(node_, 0, [](Node& n) { return static_cast<int>(n.columns.size()); });
}

std::string ListView::GetColumnHeading(int index) const {
    return Get(node_, std::string(), [index](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.columns.size())) return std::string();
        return n.columns[static_cast<size_t>(index)].heading;
    });
}

int ListView::GetColumnWidth(int index) const {
    return Get(node_, 0, [index](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.columns.size())) return 0;
        return n.columns[static_cast<size_t>(index)].width;
    });
}

void ListView::SetColumnWidth(int index, int width) {
    Set(node_, kSyncContent, [&](Node& n) {
        if (index >= 0 && index < static_cast<int>(n.columns.size()))
            n.columns[static_cast<size_t>(index)].width = std::max(0, width);
    });
}

Align ListView::GetColumnAlign(int index) const {
    return Get(node_, Align::Left, [index](Node& n) {
        if (index < 0 || index >= static_cast<int>(n.columns.size())) return Align::Left;
        return n.columns[static_cast<size_t>(index)].align;
    });
}

// Any index out of range appends, and the return value tells where the row went. The selection
// stays on its row: with row 2 selected, an insert at 0 makes it 3.
int ListView::InsertRow(int index, const std::string& text0) {
    int out = -1;
    Set(node_, kSyncContent, [&](Node& n) {
        int count = static_cast<int>(n.rows.size());
        if (index < 0 || index > count) index = count;
        ListRow r;
        // At least one cell even before there are columns, so that text0 has a place; the first
        // column inserted later takes over this cell.
        r.cells.resize(std::max<size_t>(1, n.columns.size()));
        r.cells[0].text = text0;
        n.rows.insert(n.rows.begin() + index, std::move(r));
        if (n.selRow >= index) ++n.selRow;
        out = index;
    });
    return out;
}

int ListView::GetRowCount() const {
    return Get(node_, 0, [](Node& n) { return static_cast<int>(n.rows.size()); });
}

bool ListView::DeleteRow(int row) {
    bool ok = false;
    Set(node_, kSyncContent, [&](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size())) return;
        n.rows.erase(n.rows.begin() + row);
        // Deleting the selected row leaves none selected, and a selection further down moves up
        // with its row. The parent is not notified.
        if (n.selRow == row) n.selRow = -1;
        else if (n.selRow > row) --n.selRow;
        ok = true;
    });
    return ok;
}

void ListView::DeleteAllRows() {
    Set(node_, kSyncContent, [&](Node& n) {
        n.rows.clear();
        n.selRow = -1;
    });
}

bool ListView::SetCellText(int row, int column, const std::string& text) {
    bool ok = false;
    Set(node_, kSyncContent, [&](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size()) || column < 0) return;
        auto& cells = n.rows[static_cast<size_t>(row)].cells;
        // Column 0 can be written even without any columns, matching the one cell that InsertRow
        // always makes.
        if (column >= static_cast<int>(std::max<size_t>(1, n.columns.size()))) return;
        // A row can have fewer cells than this column needs, for example none after its last
        // column was deleted, so it grows when written to.
        if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<size_t>(column) + 1);
        cells[static_cast<size_t>(column)].text = text;
        ok = true;
    });
    return ok;
}

std::string ListView::GetCellText(int row, int column) const {
    return Get(node_, std::string(), [&](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size()) || column < 0) return std::string();
        auto& cells = n.rows[static_cast<size_t>(row)].cells;
        if (column >= static_cast<int>(cells.size())) return std::string();
        return cells[static_cast<size_t>(column)].text;
    });
}

// The value is not shown, so nothing is synced. SortRows hands it to its comparison as the only
// thing known of a row.
void ListView::SetRowData(int row, intptr_t data) {
    Set(node_, 0, [&](Node& n) {
        if (row >= 0 && row < static_cast<int>(n.rows.size())) n.rows[static_cast<size_t>(row)].data = data;
    });
}

intptr_t ListView::GetRowData(int row) const {
    return Get(node_, intptr_t{0}, [row](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size())) return intptr_t{0};
        return n.rows[static_cast<size_t>(row)].data;
    });
}

void ListView::SetCellColors(int row, int column, Color text, Color background) {
    Set(node_, kSyncContent, [&](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size()) || column < 0) return;
        auto& cells = n.rows[static_cast<size_t>(row)].cells;
        if (column >= static_cast<int>(cells.size())) return;
        cells[static_cast<size_t>(column)].textColor = text;
        cells[static_cast<size_t>(column)].bkColor = background;
    });
}

Color ListView::GetCellTextColor(int row, int column) const {
    return Get(node_, kNoColor, [&](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size()) || column < 0) return kNoColor;
        auto& cells = n.rows[static_cast<size_t>(row)].cells;
        return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].textColor : kNoColor;
    });
}

Color ListView::GetCellBkColor(int row, int column) const {
    return Get(node_, kNoColor, [&](Node& n) {
        if (row < 0 || row >= static_cast<int>(n.rows.size()) || column < 0) return kNoColor;
        auto& cells = n.rows[static_cast<size_t>(row)].cells;
        return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].bkColor : kNoColor;
    });
}

void ListView::SetDefaultColors(Color text, Color background) {
    Set(node_, kSyncContent, [&](Node& n) {
        n.listText = text;
        n.listBk = background;
    });
}

int ListView::GetSelectedRow() const {
    return Get(node_, -1, [](Node& n) { return n.selRow; });
}

// Sends no notification, unlike ClickRow. An index out of range clears the selection.
void ListView::SetSelectedRow(int row) {
    Set(node_, kSyncContent, [&](Node& n) {
        n.selRow = (row >= 0 && row < static_cast<int>(n.rows.size())) ? row : -1;
    });
}

// Works on a copy, so that the caller's comparison runs without the model lock and may use the
// list itself. It gets the data of two rows, and a negative result puts the first one ahead.
void ListView::SortRows(const std::function<int(intptr_t, intptr_t)>& compare) {
    auto n = node_.lock();
    if (!n || !compare) return;
    std::vector<ListRow> rows;
    int sel;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        rows = n->rows;
        sel = n->selRow;
    }
    // A bottom-up merge sort of row indices. It asks only "does this row of
    // the right run go before that row of the left run" and never steps
    // outside the runs, so a comparison that is no consistent order (mixed
    // numbers, dates and texts) still gives every row exactly once; equal
    // rows keep their order.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<size_t> merged(order.size());
    // Merges neighbouring runs and doubles their length with each pass. Row data 3, 1, 2 starts as
    // order 0, 1, 2; the first pass gives 1, 0, 2 and the second 1, 2, 0, which is 1, 2, 3.
    for (size_t width = 1; width < order.size(); width *= 2) {
        for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, order.size());
            const size_t hi = std::min(lo + 2 * width, order.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                merged[k++] = compare(rows[order[j]].data, rows[order[i]].data) < 0 ? order[j++] : order[i++];
            while (i < mid) merged[k++] = order[i++];
            while (j < hi) merged[k++] = order[j++];
        }
        order.swap(merged);
    }
    std::vector<ListRow> sorted;
    sorted.reserve(rows.size());
    int newSel = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        // order holds old row numbers, so the selected row is found at its new place: with order
        // 1, 2, 0 a selection of 0 becomes 2.
        if (static_cast<int>(order[i]) == sel) newSel = static_cast<int>(i);
        sorted.push_back(std::move(rows[order[i]]));
    }
    {
        Lock l(ModelMutex());
        if (!n->alive || n->rows.size() != sorted.size()) return;   // changed meanwhile
        n->rows = std::move(sorted);
        n->selRow = newSel;
    }
    Changed(n, kSyncContent);
}

// Only sets the mark in the header; the rows keep their order until SortRows is called.
void ListView::SetSortArrow(int column, bool ascending) {
    Set(node_, kSyncContent, [&](Node& n) {
        n.sortColumn = column;
        n.sortAscending = ascending;
    });
}

int ListView::GetSortArrowColumn() const {
    return Get(node_, -1, [](Node& n) { return n.sortColumn; });
}

bool ListView::GetSortArrowAscending() const {
    return Get(node_, true, [](Node& n) { return n.sortAscending; });
}

void ListView::SetHeaderClickHandler(std::function<void(int)> handler) {
    Set(node_, 0, [&](Node& n) { n.headerClick = std::move(handler); });
}

void ListView::SetCellPaintHandler(std::function<void(Canvas&, int, int, const Rect&, bool)> paint) {
    Set(node_, kSyncAll, [&](Node& n) { n.cellPaint = std::move(paint); });
}

void ListView::SetHeaderPaintHandler(std::function<void(Canvas&, int, const Rect&, bool)> paint) {
    Set(node_, kSyncAll, [&](Node& n) { n.headerPaint = std::move(paint); });
}

// Only for the UI thread, and it returns false elsewhere instead of posting as Button::Click does.
// The list's own handler runs first, then the parent hears HeaderClick with the column.
bool ListView::ClickHeader(int column) {
    auto n = node_.lock();
    if (!n || !IsUiThread()) return false;
    std::function<void(int)> h;
    {
        Lock l(ModelMutex());
        if (!n->alive || !n->enabled || column < 0 || column >= static_cast<int>(n->columns.size())) return false;
        h = n->headerClick;
    }
    if (h) h(column);
    NotifyParent(n, Notify::HeaderClick, column);
    return true;
}

bool ListView::ClickRow(int row) {
    auto n = node_.lock();
    if (!n || !IsUiThread()) return false;
    {
        Lock l(ModelMutex());
        if (!n->alive || !n->enabled || row < 0 || row >= static_cast<int>(n->rows.size())) return false;
        // A click on the selected row succeeds without a notification, so RowChanged means a real
        // change.
        if (n->selRow == row) return true;
        n->selRow = row;
    }
    Changed(n, kSyncContent);
    NotifyParent(n, Notify::RowChanged, row);
    return true;
}

// ---- CustomArea ------------------------------------------------------------

CustomArea::CustomArea(const Window& w) {
    if (IsKind(w, {ControlKind::Custom})) node_ = w.node();
}

std::string CustomArea::ClassName() const {
    return Get(node_, std::string(), [](Node& n) {
        // The value comes from a "class=" flag given to CreateChild; without one the name is
        // empty.
        auto it = n.values.find("class");
        return it == n.values.end() ? std::string() : it->second;
    });
}

// ---- Menus -----------------------------------------------------------------

int TrackPopupMenu(const Menu& menu, Point screenPos, MenuAlign align, Window owner) {
    // Returns 0 when no menu can be shown: off the UI thread, without an active view, or while
    // closing suppresses dialogs.
    if (!IsUiThread() || !Active() || ClosingSuppressesDialogs()) return 0;
    if (ScriptedMode()) {
        // In scripted mode no menu appears and the prepared answer is returned. A menu that nobody
        // prepared for is reported as a failure, so that it is not mistaken for one closed without
        // a choice.
        auto c = TakeMenuScript(menu);
        if (!c) {
            ReportFailure("unexpected pop-up menu");
            return 0;
        }
        return *c;
    }
    // Holds the owner's node while the menu is open. The owner may be a null handle, and TrackMenu
    // then gets a null pointer.
    auto o = owner.node();
    return Active()->TrackMenu(menu, screenPos, align, o.get());
}

}  // namespace ui
