// Dialogs from templates: creation, modal runs, destruction.
#include <algorithm>

#include "core.h"

namespace ui {

namespace {

// This mutex guards g_main alone and is separate from ModelMutex. The window held here is the
// fallback parent for "child" templates in Create and the fallback owner in DoModal.
std::mutex g_mainMu;
Window g_main;

}  // namespace

void SetMainWindow(Window w) {
    std::lock_guard<std::mutex> l(g_mainMu);
    g_main = w;
}

Window MainWindow() {
    std::lock_guard<std::mutex> l(g_mainMu);
    return g_main;
}

// Only the id is stored here. The template is looked up at each use, so an unknown id first shows
// when Create returns false or DoModal returns -1.
Dialog::Dialog(int templateId) : templateId_(templateId), resources_(DefaultResources()) {}

Dialog::Dialog(int templateId, ResourceSet resources) : templateId_(templateId), resources_(std::move(resources)) {}

// node_ is a weak reference, so the node can outlive this object. Its back pointer is cleared
// under the lock first. Off the user-interface thread the posted lambda captures the node and not
// `this`, since the object is gone by the time it runs.
Dialog::~Dialog() {
    if (auto n = node_.lock()) {
        {
            Lock l(ModelMutex());
            n->dialog = nullptr;   // the object is going: no more calls into it
        }
        if (IsUiThread()) DestroyNode(n);
        else Post([n] { DestroyNode(n); });
    }
}

bool Dialog::IsCreated() const { return !IsNull(); }

bool Dialog::IsModal() const {
    auto n = node_.lock();
    if (!n) return false;
    Lock l(ModelMutex());
    return n->alive && n->modal;
}

// Reads the template rather than the node, so it works before creation too. An unknown template
// gives default units.
DialogBaseUnits Dialog::BaseUnits() const {
    const DialogTemplate* t = resources_.FindDialog(templateId_);
    return t ? BaseUnitsForFont(t->fontFace, t->fontPoints) : DialogBaseUnits{};
}

Size Dialog::TemplatePixelSize() const {
    const DialogTemplate* t = resources_.FindDialog(templateId_);
    if (!t) return {};
    Rect r = DialogUnitsToPixels(BaseUnitsForFont(t->fontFace, t->fontPoints), 0, 0, t->cx, t->cy);
    return Size{r.Width(), r.Height()};
}

namespace {

// Builds the dialog node and its controls from the template; no
// OnInitDialog yet.
std::shared_ptr<Node> Build(Dialog& d, const DialogTemplate& t, const std::shared_ptr<Node>& parent,
                            const std::shared_ptr<Node>& owner, bool modal, const ResourceSet& res) {
    auto n = std::make_shared<Node>();
    n->isDialog = true;
    n->id = t.id;
    n->dialog = &d;
    // The node keeps plain pointers to the dialog and to its template, so the template must stay
    // in place as long as the node uses it. The destructor clears the dialog pointer.
    n->tmpl = &t;
    for (auto& s : t.styles) n->flags.insert(s);
    n->base = BaseUnitsForFont(t.fontFace, t.fontPoints);
    n->dialogFont = Font{t.fontFace, -FontPixelHeight(t.fontPoints)};
    n->text = t.caption;
    n->modal = modal;
    n->owner = owner;
    n->staysOnTop = d.StaysOnTop();
    // The node starts hidden so that OnInitDialog can fill it in first. Afterwards DoModal shows
    // it, while Create does so only for the "visible" style.
    n->visible = false;
    Rect size = DialogUnitsToPixels(n->base, 0, 0, t.cx, t.cy);
    int x = 0, y = 0;
    // Only a dialog without a parent is centred, over its owner or else the screen. A child dialog
    // starts at 0,0 of its parent.
    if (!parent) {
        Rect around;
        if (owner) {
            Point o = Window(owner).ClientToScreen(Point{0, 0});
            around = Rect::FromXywh(o.x, o.y, owner->rect.Width(), owner->rect.Height());
        } else {
            Size s = Active() ? Active()->ScreenSize() : Size{1024, 768};
            around = Rect{0, 0, s.cx, s.cy};
        }
        // For an owner at 100,100 of 800 x 600 and a dialog of 400 x 300, x is 100 + 400 / 2 = 300
        // and y is 100 + 300 / 2 = 250. A dialog larger than the area could come out negative, so
        // both are then raised to 0.
        x = around.left + (around.Width() - size.Width()) / 2;
        y = around.top + (around.Height() - size.Height()) / 2;
        x = std::max(0, x);
        y = std::max(0, y);
    }
    n->rect = Rect::FromXywh(x, y, size.Width(), size.Height());
    {
        // The child list or the top-level list holds the lasting strong reference to the node, as
        // the dialog's node_ and the node's parent link are both weak. Without this step the node
        // would die once its creator returned.
        Lock l(ModelMutex());
        n->parent = parent;
        if (parent) parent->children.push_back(n);
        else TopLevels().push_back(n);
    }
    if (Active()) Active()->CreateView(*n);
    for (const ControlTemplate& c : t.controls) {
        Rect r = DialogUnitsToPixels(n->base, c.x, c.y, c.cx, c.cy);
        auto cn = NewControl(n, c.kind, c.id, r, c.text, c.flags, c.values);
        int image = c.IntValue("image", 0);
        if (image && c.kind == ControlKind::Picture) {
            // The picture is loaded before the lock is taken, so the model is held only for the
            // assignment.
            Bitmap b = res.LoadBitmap(image);
            Lock l(ModelMutex());
            cn->bitmap = b;
            // A zero in either template dimension makes the control take both from the picture: a
            // 0 x 0 control at 10,20 with a 32 x 32 bitmap becomes 32 x 32 at 10,20. Buttons
            // further down keep their template size.
            if ((c.cx == 0 || c.cy == 0) && !b.IsNull()) cn->rect = Rect::FromXywh(r.left, r.top, b.Width(), b.Height());
        } else if (image && c.kind == ControlKind::Icon) {
            Icon i = res.LoadIcon(image);
            Lock l(ModelMutex());
            cn->icon = i;
            if ((c.cx == 0 || c.cy == 0) && !i.IsNull()) cn->rect = Rect::FromXywh(r.left, r.top, i.Width(), i.Height());
        } else if (image && (c.kind == ControlKind::Button || c.kind == ControlKind::OwnerDrawButton)) {
            Bitmap b = res.LoadBitmap(image);
            Lock l(ModelMutex());
            cn->bitmap = b;
        }
    }
    return n;
}

// Goes from the parent down to its children. The child list is copied under the lock so that
// Changed is called without this lock held and a change to the list can't upset the loop.
void SyncTree(const std::shared_ptr<Node>& n) {
    Changed(n, kSyncAll);
    std::vector<std::shared_ptr<Node>> kids;
    {
        Lock l(ModelMutex());
        kids = n->children;
    }
    for (auto& k : kids) SyncTree(k);
}

void InitialFocus(const std::shared_ptr<Node>& n) {
    std::shared_ptr<Node> first;
    {
        Lock l(ModelMutex());
        // Looks for focus at any depth, so a focus set during OnInitDialog is kept. The choice
        // below considers only direct children, in their list order, and may find none.
        std::function<bool(const std::shared_ptr<Node>&)> anyFocus = [&](const std::shared_ptr<Node>& x) {
            if (x->focused) return true;
            for (auto& c : x->children)
                if (anyFocus(c)) return true;
            return false;
        };
        if (anyFocus(n)) return;
        for (auto& c : n->children)
            if (!c->isDialog && c->visible && c->enabled && IsTabStopNode(*c)) {
                first = c;
                break;
            }
    }
    if (first) Window(first).SetFocus();
}

}  // namespace

bool Dialog::Create(Window parent) {
    if (!IsUiThread() || !Active() || IsCreated()) return false;
    const DialogTemplate* t = resources_.FindDialog(templateId_);
    if (!t) return false;
    std::shared_ptr<Node> p = parent.node();
    if (!p && t->HasStyle("child")) p = MainWindow().node();
    std::shared_ptr<Node> owner;
    if (!t->HasStyle("child")) {
        owner = p;   // a pop-up with a parent is owned by it, not inside it
        p = nullptr;
    }
    auto n = Build(*this, *t, p, owner, false, resources_);
    // node_ must be set before OnInitDialog runs, because the dialog's methods reach the window
    // and its controls through it. The local n keeps the node readable even if that handler
    // destroys it.
    node_ = n;
    bool focus = DialogAccess::InitDialog(*this);
    if (!n->alive) return true;   // destroyed in its own OnInitDialog
    SyncTree(n);
    if (focus) InitialFocus(n);
    if (t->HasStyle("visible")) Show(true);
    return true;
}

int Dialog::DoModal(Window parent) {
    // -1 means that the dialog could not be run at all, which callers can tell from kIdCancel.
    if (!IsUiThread() || !Active() || IsCreated()) return -1;
    const DialogTemplate* t = resources_.FindDialog(templateId_);
    if (!t) return -1;
    // A close waits for the job that asks: the dialog is closed at once.
    if (ClosingSuppressesDialogs()) return kIdCancel;
    std::shared_ptr<Node> owner = parent.node();
    if (!owner) owner = MainWindow().node();
    if (owner && !owner->alive) owner = nullptr;
    // No parent is passed, so a modal dialog is a top-level window even when its template has the
    // "child" style.
    auto n = Build(*this, *t, nullptr, owner, true, resources_);
    node_ = n;
    bool focus = DialogAccess::InitDialog(*this);
    // OnInitDialog may already have called EndDialog. The dialog is then never shown and no loop
    // runs, but its result is still returned below.
    if (n->alive && !n->ended) {
        SyncTree(n);
        if (focus) InitialFocus(n);
        Show(true);
    }
    // Taken now, because the window may be gone when the run is recorded. A caption set in
    // OnInitDialog is included.
    std::string caption = GetText();
    if (n->alive && !n->ended) {
        if (ScriptedMode()) {
            auto act = TakeModalScript(templateId_);
            if (!act) {
                ReportFailure("unexpected dialog " + std::to_string(templateId_) + " \"" + caption + "\"");
                EndDialog(-1);
            } else if (Active()->Kind() == Backend::Headless) {
                (*act)(*this);
                // No modal loop runs on this path, so the work the script posted and any waiting
                // close are delivered by hand before checking that the dialog has ended.
                RunPosted();
                // The script has ended: a close it made during its job goes now.
                DeliverWaitingCloses();
                if (n->alive && !n->ended) {
                    ReportFailure("dialog " + std::to_string(templateId_) + " still open after its script");
                    EndDialog(kIdCancel);
                }
            } else {
                // With a real view the script must run inside the modal loop, so it is posted
                // ahead of it. The weak reference lets it drop out if the dialog has ended or gone
                // before its turn.
                std::weak_ptr<Node> w = n;
                auto fn = std::make_shared<std::function<void(Dialog&)>>(std::move(*act));
                Post([this, w, fn] {
                    auto s = w.lock();
                    if (!s || !s->alive || s->ended) return;
                    (*fn)(*this);
                    // The check is posted instead of made right after the script, which gives work
                    // already queued a chance to end the dialog first.
                    Post([this, w] {
                        // A close the script made while its job ran waits
                        // for the job; the modal loop delivers it next.
                        if (CloseWaitingFor(*this)) return;
                        auto s2 = w.lock();
                        if (s2 && s2->alive && !s2->ended) {
                            ReportFailure("dialog " + std::to_string(templateId_) + " still open after its script");
                            EndDialog(kIdCancel);
                        }
                    });
                });
                const ModalLoopScope loop;
                Active()->RunModalLoop(*n);
            }
        } else {
            const ModalLoopScope loop;
            Active()->RunModalLoop(*n);
        }
    }
    int result;
    {
        // The result comes from the node, which n keeps alive, so it can be read even after a
        // handler has destroyed the window.
        Lock l(ModelMutex());
        result = n->result;
    }
    RecordModal(templateId_, caption, result);
    if (n->alive) DestroyWindow();
    return result;
}

// Only marks the end and destroys nothing. A modal dialog's loop is woken, and DoModal then reads
// the result and destroys the window. A modeless dialog is just hidden and stays created until
// DestroyWindow.
void Dialog::EndDialog(int result) {
    auto n = node_.lock();
    if (!n) return;
    bool modal;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        n->result = result;
        n->ended = true;
        modal = n->modal;
    }
    if (modal) {
        if (Active()) Active()->Wake();
    } else {
        Show(false);
    }
}

void Dialog::DestroyWindow() {
    auto n = node_.lock();
    if (!n) return;
    // Off the user-interface thread the call returns before the window is destroyed; the lambda's
    // copy of n keeps the node alive until then.
    if (!IsUiThread()) {
        Post([n] { DestroyNode(n); });
        return;
    }
    {
        Lock l(ModelMutex());
        // Marks the dialog as ended without touching the result, so a modal run cut short here
        // does not gain a result from this call. The Wake below lets a running loop notice.
        n->ended = true;
    }
    DestroyNode(n);
    node_.reset();
    if (Active()) Active()->Wake();
}

Window Dialog::Item(int id) const { return Child(id); }

// There is one handler per id and code, so a second registration replaces the first. An empty
// function brings back the default handling in OnCommand.
void Dialog::OnClick(int id, std::function<void()> handler) {
    handlers_[{id, static_cast<int>(Notify::Clicked)}] = std::move(handler);
}

void Dialog::OnNotify(int id, Notify code, std::function<void()> handler) {
    handlers_[{id, static_cast<int>(code)}] = std::move(handler);
}

// A registered handler takes the place of the default entirely: one on kIdOk means OnOK is not
// called from here. Without one, only a click on a push button or owner-drawn button with the OK
// or Cancel id has an effect.
void Dialog::OnCommand(int id, Notify code) {
    auto it = handlers_.find({id, static_cast<int>(code)});
    if (it != handlers_.end() && it->second) {
        auto h = it->second;   // the handler may replace itself
        h();
        return;
    }
    if (code != Notify::Clicked || (id != kIdOk && id != kIdCancel)) return;
    const ControlKind kind = Item(id).Kind();
    if (Item(id).IsNull() || (kind != ControlKind::Button && kind != ControlKind::OwnerDrawButton)) return;
    if (id == kIdOk) OnOK();
    else OnCancel();
}

void Dialog::OnPaint(Canvas&) {}

void Dialog::SetControlCursor(int id, const Cursor& cursor) {
    auto n = node_.lock();
    if (!n) return;
    std::shared_ptr<Node> c;
    {
        Lock l(ModelMutex());
        // Stored by id, so the entry is kept even when no such control exists yet. Only direct
        // children are looked at for the refresh.
        n->controlCursors[id] = cursor;
        for (auto& k : n->children)
            if (k->id == id) c = k;
    }
    if (c) Changed(c, kSyncBasic);
}

void Dialog::SetDefaultCursor(const Cursor& cursor) {
    auto n = node_.lock();
    if (!n) return;
    {
        Lock l(ModelMutex());
        n->defaultCursor = cursor;
        n->hasDefaultCursor = true;
    }
    SyncTree(n);
}

// The setting has three states: 1 is on, 0 is off, and a negative value means not set, which
// leaves the choice to SwallowsKeys.
void Dialog::SetSwallowKeys(bool on) { swallowKeys_ = on ? 1 : 0; }

bool Dialog::SwallowsKeys() const {
    auto n = node_.lock();
    // A created dialog is judged by its place in the window tree. Before creation an explicit
    // setting wins, and otherwise the "child" style decides.
    if (n) return SwallowsKeysFor(*n);
    if (swallowKeys_ >= 0) return swallowKeys_ == 1;
    const DialogTemplate* t = resources_.FindDialog(templateId_);
    return t && t->HasStyle("child");
}

void Dialog::BeginMoveDrag() {
    auto n = node_.lock();
    if (!n || !Active() || !IsUiThread()) return;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        ++n->moveRequests;
    }
    Active()->BeginMoveDrag(*n);
}

void Dialog::SetContextMenu(Menu menu) {
    Lock l(ModelMutex());
    contextMenu_ = std::move(menu);
}

void Dialog::SetStaysOnTop(bool on) {
    // Kept in the object as well, so a value set before creation reaches the node when Build asks
    // for it.
    staysOnTop_ = on;
    auto n = node_.lock();
    if (!n) return;
    {
        Lock l(ModelMutex());
        if (!n->alive || n->staysOnTop == on) return;
        n->staysOnTop = on;
    }
    if (Active() && IsUiThread()) Active()->StaysOnTopChanged(*n);
}

void Dialog::Minimize() {
    auto n = node_.lock();
    if (!n || !Active() || !IsUiThread()) return;
    {
        Lock l(ModelMutex());
        if (!n->alive || n->minimized) return;
        // The flag is set before SizeNow, which takes the kind of size from the node's state. The
        // maximised flag is left alone, so Restore can bring a maximised dialog back as maximised.
        n->minimized = true;
    }
    Active()->Minimize(*n);
    SizeNow(n);
}

bool Dialog::IsMinimized() const {
    auto n = node_.lock();
    if (!n) return false;
    Lock l(ModelMutex());
    return n->minimized;
}

void Dialog::Maximize() {
    auto n = node_.lock();
    if (!n || !Active() || !IsUiThread()) return;
    Rect area;
    // The area is the explicit rectangle if one is set, else the whole parent, else the screen.
    if (limits_.maximized) {
        area = *limits_.maximized;
    } else if (auto p = Window(n).Parent().node()) {
        Lock l(ModelMutex());
        area = Rect{0, 0, p->rect.Width(), p->rect.Height()};
    } else {
        Size screen = Active()->ScreenSize();
        area = Rect{0, 0, screen.cx, screen.cy};
    }
    // The maximum tracking size caps the area but keeps its corner: a 1920 x 1080 screen with a
    // limit of 800 x 600 gives 800 x 600 at 0,0.
    if (limits_.maxTrack)
        area = Rect::FromXywh(area.left, area.top, std::min(area.Width(), limits_.maxTrack->cx),
                              std::min(area.Height(), limits_.maxTrack->cy));
    bool wasMinimized;
    {
        Lock l(ModelMutex());
        if (!n->alive || n->maximized) return;
        wasMinimized = n->minimized;
        if (!wasMinimized) n->normalRect = n->rect;
        n->maximized = true;
        n->minimized = false;
        n->rect = area;
    }
    if (wasMinimized) Active()->Restore(*n);
    Changed(n, kSyncBasic | kSyncRepaint);
    SizeNow(n);
}

void Dialog::Restore() {
    auto n = node_.lock();
    if (!n || !Active() || !IsUiThread()) return;
    bool wasMinimized;
    {
        Lock l(ModelMutex());
        if (!n->alive || (!n->maximized && !n->minimized)) return;
        wasMinimized = n->minimized;
        n->minimized = false;
        // Restore undoes one state at a time. A dialog minimised while maximised first returns to
        // the maximised state, and a second call puts it back at normalRect.
        if (!wasMinimized) {
            // Out of the maximised state to the place before it.
            n->maximized = false;
            n->rect = n->normalRect;
        }
    }
    if (wasMinimized) Active()->Restore(*n);
    Changed(n, kSyncBasic | kSyncRepaint);
    SizeNow(n);
}

bool Dialog::IsMaximized() const {
    auto n = node_.lock();
    if (!n) return false;
    Lock l(ModelMutex());
    return n->alive && n->maximized;
}

namespace {

// The window manager hears of new limits.
void LimitsChanged(const std::weak_ptr<Node>& w) {
    if (auto n = w.lock()) Changed(n, kSyncBasic);
}

}  // namespace

void Dialog::SetMinTrackSize(Size size) {
    // Limits live in the dialog object, so they can be set before creation; LimitsChanged does
    // nothing while there is no node.
    limits_.minTrack = size;
    LimitsChanged(node_);
}

void Dialog::SetMaxTrackSize(Size size) {
    limits_.maxTrack = size;
    LimitsChanged(node_);
}

// Read when Maximize is next called; a dialog that is already maximised does not move.
void Dialog::SetMaximizedRect(const Rect& rect) { limits_.maximized = rect; }

// Writes only the limits that are set, so values the caller put into info beforehand survive for
// the others.
void Dialog::GetMinMaxInfo(MinMaxInfo& info) const {
    if (limits_.minTrack) info.minTrack = limits_.minTrack;
    if (limits_.maxTrack) info.maxTrack = limits_.maxTrack;
    if (limits_.maximized) info.maximized = limits_.maximized;
}

void PaintDialog(Node& n, Canvas& c) {
    Size s = c.GetSize();
    c.FillRect(Rect{0, 0, s.cx, s.cy}, EffectiveBk(n));
    std::function<void(Canvas&)> paint;
    Dialog* d = nullptr;
    {
        // The callback and the dialog pointer are copied under the lock and used after it is
        // released, so painting code may replace the callback while it runs. The callback draws
        // last, on top of OnPaint; a node without a live dialog still gets its background.
        Lock l(ModelMutex());
        paint = n.paint;
        d = n.alive ? n.dialog : nullptr;
    }
    c.SetFont(EffectiveFont(n));
    if (d) DialogAccess::Paint(*d, c);
    if (paint) paint(c);
}

}  // namespace ui
