// The Qt 6 Widgets backend: a view of the model. Statics, frames, pictures,
// progress bars and buttons are painted by the layer's own looks through a
// QPainter canvas; edits, combo boxes and list views are Qt widgets whose
// user input is fed back into the model (typed characters go through the
// edit's char hook, as a key press does).
#include <QAbstractItemView>
#include <QBuffer>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDate>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QAction>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QVBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextBlock>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core.h"
#include "png_file.h"
#include "qt_canvas.h"
#include "tvx/ini/ini.h"

namespace ui {

namespace {

// A picture into a PNG file, through a temporary file and a rename: a reader
// never sees half a picture, and a failed write leaves an earlier one whole.
bool SavePng(const QImage& picture, const QString& path) {
    // A null image is refused here, before the save file is opened, so a picture already at the
    // path stays as it is.
    if (picture.isNull()) return false;
    // RGB888 keeps red, green and blue as three bytes in that order, which is the layout EncodePng
    // reads. Qt pads scan lines to a multiple of four bytes, so bytesPerLine goes along as the
    // stride: a picture 5 pixels wide has 15 bytes of pixels in rows 16 bytes apart.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const std::vector<std::uint8_t> png =
        EncodePng(rgb.width(), rgb.height(), std::span(rgb.constBits(), static_cast<std::size_t>(rgb.sizeInBytes())),
                  static_cast<std::size_t>(rgb.bytesPerLine()));
    // The encoder answers with an empty vector for sizes it does not take and for a failed
    // compression. Leaving at this point means no temporary file has been made yet.
    if (png.empty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write counts as a failure just like an error, since a PNG that lacks its tail cannot
    // be read whole.
    if (file.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size())) !=
        static_cast<qint64>(png.size())) {
        file.cancelWriting();
        return false;
    }
    // Only commit() renames the temporary file over the target. A QSaveFile that goes out of scope
    // without it drops what was written.
    return file.commit();
}

// ---- The wait cursor ------------------------------------------------------

// The wait cursor is over the whole program while it is wanted, but not
// while a box or a file dialog asks the user something: the pointer over
// the question is the arrow.
struct WaitCursorStateT {
    // What SetWaitCursor asked for last. It stays set while a question is up, so the wait cursor
    // comes back by itself when the question ends.
    bool wanted = false;
    // Whether our one override cursor is on Qt's stack at the moment.
    bool shown = false;
    // How many questions are up, one inside another. A count is needed because a file dialog can
    // have a box opened over it, and the inner one ending must not bring the wait cursor back.
    int asking = 0;
};
WaitCursorStateT& WaitCursorState() {
    static WaitCursorStateT s;
    return s;
}
// Brings Qt's cursor in line with the wanted state. Qt stacks override cursors, so a second push
// would need a second restore; comparing with `shown` keeps at most one of ours there. With
// `wanted` set, asking going from 0 to 1 pops the cursor, going on to 2 does nothing, and coming
// back to 0 pushes it again.
void ApplyWaitCursor() {
    WaitCursorStateT& s = WaitCursorState();
    const bool show = s.wanted && s.asking == 0;
    if (show && !s.shown) QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!show && s.shown) QApplication::restoreOverrideCursor();
    s.shown = show;
}
// A scope guard: the wait cursor is held back from its construction to its destruction. The
// callers put it round the nested event loop that waits for the user's answer.
struct AskingTheUser {
    AskingTheUser() {
        ++WaitCursorState().asking;
        ApplyWaitCursor();
    }
    ~AskingTheUser() {
        --WaitCursorState().asking;
        ApplyWaitCursor();
    }
    // A copy would count down once more than was counted up, and `asking` would fall below its
    // true value.
    AskingTheUser(const AskingTheUser&) = delete;
    AskingTheUser& operator=(const AskingTheUser&) = delete;
};

// ---- Widget <-> node -------------------------------------------------------

std::unordered_map<const QObject*, std::weak_ptr<Node>>& WidgetNodes() {
    // Weak pointers, so the map does not keep a node alive. The key is a plain address, so an
    // entry has to go before its widget is freed: a later widget at the same address would
    // otherwise be taken for the old node. CreateView adds the entries, DestroyView and Stop
    // remove them.
    static std::unordered_map<const QObject*, std::weak_ptr<Node>> m;
    return m;
}

// The node of a widget or of the nearest of its parents that has one; a
// window of Qt's own (a message box, a file dialog) has none.
std::shared_ptr<Node> NodeOfWidget(const QObject* o) {
    while (o) {
        auto it = WidgetNodes().find(o);
        // An entry ends the search even when its node is gone: the answer is then null, not the
        // node of some parent further up.
        if (it != WidgetNodes().end()) return it->second.lock();
        // Tested after the lookup, because the layer's own dialogs are windows too and must be
        // found by their entry first. A window without an entry stops the climb, so a message box
        // does not pass for the dialog that owns it.
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
        o = o->parent();
    }
    return nullptr;
}

// Null for a node that has no view yet or whose view DestroyView has taken away; callers test for
// that before they use the widget.
QWidget* W(const Node& n) { return static_cast<QWidget*>(n.view); }

Qt::CursorShape ToShape(CursorShape s) {
    switch (s) {
    case CursorShape::IBeam: return Qt::IBeamCursor;
    case CursorShape::Wait: return Qt::WaitCursor;
    case CursorShape::Cross: return Qt::CrossCursor;
    case CursorShape::Hand: return Qt::PointingHandCursor;
    case CursorShape::SizeAll: return Qt::SizeAllCursor;
    case CursorShape::No: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}

// A custom cursor without a picture goes on to ToShape, where Custom has no case of its own and
// ends as the arrow.
QCursor ToQCursor(const Cursor& c) {
    if (c.Shape() == CursorShape::Custom && !c.Picture().IsNull())
        return QCursor(QPixmap::fromImage(ToQImage(c.Picture())), c.HotSpot().x, c.HotSpot().y);
    return QCursor(ToShape(c.Shape()));
}

// Sets the model's focus flag from a Qt focus change.
void ModelFocus(const std::shared_ptr<Node>& n) {
    if (!n) return;
    // Taken before `alive` is read, so the node cannot be ended by another holder of the mutex
    // between the test and the change of the flags.
    Lock l(ModelMutex());
    if (!n->alive) return;
    std::shared_ptr<Node> top = n;
    while (auto q = top->parent.lock()) top = q;
    // The whole tree up to the topmost parent is cleared before the one flag is set, which leaves
    // at most one focused node in it. Trees of other top-level windows are separate and keep their
    // own flag.
    std::function<void(Node&)> clear = [&](Node& x) {
        x.focused = false;
        for (auto& c : x.children) clear(*c);
    };
    clear(*top);
    n->focused = true;
}

MouseEvent ToMouse(QMouseEvent* e) {
    MouseEvent m;
    // Qt gives the position in fractions of a pixel; the cast drops the fraction, so 12.7 becomes
    // 12.
    m.pos = Point{static_cast<int>(e->position().x()), static_cast<int>(e->position().y())};
    // buttons() is the state after the event: the button that goes down in a press is included,
    // the one that goes up in a release no longer is.
    m.leftDown = e->buttons() & Qt::LeftButton;
    m.rightDown = e->buttons() & Qt::RightButton;
    return m;
}

// ---- Painted widgets (statics, frames, pictures, progress, custom, dialogs)

class PaintedWidget : public QWidget {
public:
    PaintedWidget(QWidget* parent, std::weak_ptr<Node> n) : QWidget(parent), node_(std::move(n)) {
        // Without tracking, Qt sends moves only while a button is held. The "move" events and the
        // sizing cursor need them with no button down as well.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto n = node_.lock();
        // DestroyView hides a widget and leaves its deletion to the event loop, so a paint can
        // still arrive for a node that has ended. Nothing is drawn then.
        if (!n || !n->alive) return;
        QPainter p(this);
        // The canvas covers the widget in its own coordinates, with the origin at its top left
        // corner, and always works at 96 dots per inch on screen.
        QtCanvas c(p, Size{width(), height()}, 96, EffectiveFont(*n));
        if (n->isDialog) PaintDialog(*n, c);
        else PaintControl(*n, c);
    }
    // Just the right button is told apart; a press of another button goes to the node as "down".
    void mousePressEvent(QMouseEvent* e) override { Mouse(e->button() == Qt::RightButton ? "rdown" : "down", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e->button() == Qt::RightButton ? "rup" : "up", e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse("dblclk", e); }
    // A dialog answers the request with its context menu; anything else
    // (statics) passes it on to the dialog it lies in.
    void contextMenuEvent(QContextMenuEvent* e) override {
        auto n = node_.lock();
        if (n && n->alive && n->isDialog &&
            ContextMenuNow(n, Point{e->globalPos().x(), e->globalPos().y()})) {
            e->accept();
            return;
        }
        e->ignore();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        SizingCursor(ToMouse(e));
        Mouse("move", e);
    }
    void enterEvent(QEnterEvent*) override {
        // Enter first, then hover; leaveEvent undoes them in the opposite order.
        auto n = node_.lock();
        MouseNow(n, "enter", MouseEvent{});
        HoverNow(n, true);
    }
    void leaveEvent(QEvent*) override {
        auto n = node_.lock();
        HoverNow(n, false);
        MouseNow(n, "leave", MouseEvent{});
    }
    void closeEvent(QCloseEvent* e) override {
        auto n = node_.lock();
        if (n && n->alive && n->isDialog) {
            // An accepted close would make Qt hide the window on its own. Ignoring it leaves the
            // window up, and CloseNow puts the request to the dialog through the model.
            e->ignore();
            CloseNow(n);
            return;
        }
        QWidget::closeEvent(e);
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        auto n = node_.lock();
        // The position of a child widget comes from the model alone, so only windows report theirs
        // back. While `syncing` is set the move is Sync's own setGeometry, and copying it back
        // would be an echo. The size is taken from the model here; resizeEvent looks after that.
        if (n && n->alive && isWindow() && !syncing) {
            Lock l(ModelMutex());
            n->rect = Rect::FromXywh(e->pos().x(), e->pos().y(), n->rect.Width(), n->rect.Height());
        }
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        auto n = node_.lock();
        // As for moves: a child's size is the model's business, and a resize made by Sync is not
        // reported back to it.
        if (!n || !isWindow() || syncing) return;
        // The window manager sized the window (the user dragged its frame,
        // or maximised it): the model follows and the dialog hears of it.
        bool changed;
        {
            Lock l(ModelMutex());
            if (!n->alive) return;
            // A resize that brings the size the model already has is no change: with 400 x 300 in
            // the model, an event of 400 x 300 leaves the rectangle alone and SizeNow is not
            // called.
            changed = n->rect.Width() != e->size().width() || n->rect.Height() != e->size().height();
            if (changed) n->rect = Rect::FromXywh(n->rect.left, n->rect.top, e->size().width(), e->size().height());
            if (isMaximized() && !n->maximized) {
                n->maximized = true;
                // n->rect may already hold the maximised size, having been written just above, so
                // the size to go back to is read from the event's oldSize.
                n->normalRect = Rect::FromXywh(n->rect.left, n->rect.top, e->oldSize().width(), e->oldSize().height());
            } else if (!isMaximized() && n->maximized && !isMinimized()) {
                // Reached when the window is neither maximised nor minimised. Minimising a
                // maximised window therefore does not clear the flag.
                n->maximized = false;
            }
        }
        // Called after the locked block has closed, so this handler does not hold the model mutex
        // while the dialog reacts to its new size.
        if (changed) SizeNow(n);
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange) {
            auto n = node_.lock();
            if (!n) return;
            bool changed;
            {
                Lock l(ModelMutex());
                if (!n->alive) return;
                // Qt sends the same event for maximising and for going full screen. Comparing the
                // minimised flag lets only a real minimise or restore through to SizeNow.
                changed = n->minimized != isMinimized();
                n->minimized = isMinimized();
            }
            // Minimised or brought back by the window manager.
            if (changed) SizeNow(n);
        }
    }
    void Mouse(const char* what, QMouseEvent* e) { MouseNow(node_.lock(), what, ToMouse(e)); }
    // The sizing cursor over a dialog's sizing area.
    void SizingCursor(const MouseEvent& m) {
        auto n = node_.lock();
        Dialog* d = nullptr;
        bool during;
        {
            Lock l(ModelMutex());
            if (!n || !n->alive || !n->isDialog) return;
            d = n->dialog;
            // Copied out under the lock together with the dialog pointer; the hit test below runs
            // after the lock is released.
            during = n->sizing;
        }
        // While the user is sizing, the cursor stays even if the pointer runs ahead of the corner.
        // Otherwise the corner counts only with the left button up, so a drag begun elsewhere and
        // passing over it does not change the cursor.
        bool over = during || (d && !m.leftDown && DialogAccess::HitTest(*d, m.pos) == HitArea::BottomRightBorder);
        // Moves come in quick succession; the cursor is set only when the pointer goes into the
        // area or out of it.
        if (over == sizeCursor_) return;
        sizeCursor_ = over;
        if (over) setCursor(Qt::SizeFDiagCursor);
        else setCursor(ToQCursor(Window(n).GetCursor()));
    }

public:
    // Set by Sync around its setGeometry call. moveEvent and resizeEvent come from within that
    // call and use the flag to tell the program's sizing from the user's.
    bool syncing = false;

private:
    std::weak_ptr<Node> node_;
    // Whether the sizing cursor is the one set now. On leaving the area the node's own cursor is
    // asked for afresh, as it may have changed meanwhile.
    bool sizeCursor_ = false;
};

// ---- Date pickers: the layer's looks, Qt's calendar ----------------------

// A click opens a calendar under the field; the day clicked there is the
// user's pick. Up and Down step the date by a day.
class DatePickerWidget : public PaintedWidget {
public:
    // The base class is built before the member, so it copies `n` first and moving it into picker_
    // afterwards takes nothing away from the base. The second pointer is needed because node_ is
    // private to PaintedWidget.
    DatePickerWidget(QWidget* parent, std::weak_ptr<Node> n) : PaintedWidget(parent, n), picker_(std::move(n)) {
        // The widget takes the focus by Tab and by a click; without it keyPressEvent would not get
        // the Up and Down keys.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The base goes first, so the node hears "down" before the calendar opens, and hears it
        // for other buttons and for a disabled field too.
        PaintedWidget::mousePressEvent(e);
        if (e->button() != Qt::LeftButton || !isEnabled()) return;
        const Date d = DatePicker(Window(picker_.lock())).GetDate();
        auto* calendar = new QCalendarWidget(this);
        calendar->setWindowFlags(Qt::Popup);
        // The calendar frees itself however it is closed, by a pick or by a click outside it. A
        // new one is made at the next press.
        calendar->setAttribute(Qt::WA_DeleteOnClose);
        calendar->setSelectedDate(QDate(d.year, d.month, d.day));
        std::weak_ptr<Node> w = picker_;
        // The calendar is the connection's context object as well, so the connection ends with it.
        // Its close() only schedules the deletion, which is why the lambda can go on to Pick. The
        // node is held weakly and the field's widget is not captured, since either may be gone by
        // then.
        QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [w, calendar](QDate q) {
            calendar->close();
            DatePicker(Window(w.lock())).Pick(Date{q.year(), q.month(), q.day()});
        });
        // A popup is a window, so it is placed in screen coordinates: its top left corner goes to
        // the field's bottom left.
        calendar->move(mapToGlobal(QPoint(0, height())));
        calendar->show();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Up is one day later and Down one day earlier. Any other key gives 0 and is left to the
        // base class.
        const int step = e->key() == Qt::Key_Up ? 1 : e->key() == Qt::Key_Down ? -1 : 0;
        if (step == 0) {
            PaintedWidget::keyPressEvent(e);
            return;
        }
        DatePicker picker(Window(picker_.lock()));
        const Date d = picker.GetDate();
        // addDays carries over the ends of months and years: 31 January and one step up give 1
        // February. If the date in the field is no valid one, neither is the result, and nothing
        // is picked.
        const QDate next = QDate(d.year, d.month, d.day).addDays(step);
        if (next.isValid()) picker.Pick(Date{next.year(), next.month(), next.day()});
    }

private:
    std::weak_ptr<Node> picker_;
};

// ---- Buttons, check boxes, radios: Qt's behaviour, the layer's looks ----

class ButtonWidget : public QPushButton {
public:
    ButtonWidget(QWidget* parent, std::weak_ptr<Node> n) : QPushButton(parent), node_(std::move(n)) {
        setMouseTracking(true);
        // Which button Enter presses is settled by KeyFilter and KeyNow. Qt's own auto-default
        // buttons would be a second rule beside that one.
        setAutoDefault(false);
        // Every way Qt has of clicking ends in this signal: the mouse, the space bar and click(),
        // which TestClick uses. ClickNow is thus reached from one place, and a node that is
        // already gone gets no click.
        connect(this, &QPushButton::clicked, [this] {
            auto s = node_.lock();
            if (s) ClickNow(s);
        });
        connect(this, &QPushButton::pressed, [this] { SetPressed(true); });
        connect(this, &QPushButton::released, [this] { SetPressed(false); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        auto n = node_.lock();
        if (!n || !n->alive) return;
        {
            Lock l(ModelMutex());
            // Read from Qt again at each paint, so the look agrees with isDown() even where no
            // pressed or released signal came.
            n->pressed = isDown();
        }
        QPainter p(this);
        QtCanvas c(p, Size{width(), height()}, 96, EffectiveFont(*n));
        PaintControl(*n, c);
    }
    void enterEvent(QEnterEvent* e) override {
        QPushButton::enterEvent(e);
        auto n = node_.lock();
        MouseNow(n, "enter", MouseEvent{});
        // Coming in with the left button held gives "enter" but no hover, so a drag begun on
        // another control does not light up the buttons it crosses.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) HoverNow(n, true);
    }
    void leaveEvent(QEvent* e) override {
        QPushButton::leaveEvent(e);
        auto n = node_.lock();
        HoverNow(n, false);
        MouseNow(n, "leave", MouseEvent{});
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QPushButton::mouseMoveEvent(e);
        MouseNow(node_.lock(), "move", ToMouse(e));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Qt handles the press first, so the button is already down, and n->pressed with it, when
        // the node hears "down".
        QPushButton::mousePressEvent(e);
        MouseNow(node_.lock(), "down", ToMouse(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // For a release inside the button Qt emits `clicked` from this call, so ClickNow runs
        // before "up" is sent. The click may end the dialog and its view; the widget still exists
        // below because DestroyView defers the deletion.
        QPushButton::mouseReleaseEvent(e);
        SetPressed(isDown());   // a release outside lets it up without a signal
        MouseNow(node_.lock(), "up", ToMouse(e));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        auto n = node_.lock();
        if (!n) return;
        bool asPress;
        {
            Lock l(ModelMutex());
            // Only an owner-drawn button without dblAsTwo gets a true double click. A plain
            // button, or an owner-drawn one with dblAsTwo, takes the second press as another
            // press, so two quick clicks count as two.
            asPress = !n->ownerDraw || n->dblAsTwo;
        }
        if (asPress) {
            // The second press of the double click is a press (a second click).
            QPushButton::mouseDoubleClickEvent(e);
            return;
        }
        // The base class is left out here, so the button does not go down and the release that
        // follows makes no second click.
        e->accept();
        MouseNow(n, "dblclk", ToMouse(e));
        NotifyParent(n, Notify::DoubleClicked);
    }
    void focusInEvent(QFocusEvent* e) override {
        QPushButton::focusInEvent(e);
        // Qt has moved the keyboard already; this makes the model's focus flag follow it, in the
        // whole tree.
        ModelFocus(node_.lock());
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPushButton::focusOutEvent(e);
        auto n = node_.lock();
        if (n) {
            Lock l(ModelMutex());
            // Only this node's own flag is cleared. If another control of the layer gains the
            // focus, its focusInEvent sets the flag there through ModelFocus.
            n->focused = false;
        }
        HoverNow(n, false);
        update();
    }
    void SetPressed(bool on) {
        auto n = node_.lock();
        if (!n) return;
        Lock l(ModelMutex());
        n->pressed = on;
    }

private:
    std::weak_ptr<Node> node_;
};

// ---- Edits -----------------------------------------------------------------

// The character a key press gives, as WM_CHAR would: 0 for none.
char32_t CharOfKey(QKeyEvent* e, bool multiLine) {
    // A result of 0 tells the caller to treat the press as a key and not as a character. The edits
    // send other results to TypeFromQt and do not pass those presses to Qt's own editing.
    Qt::KeyboardModifiers m = e->modifiers();
    bool ctrl = m & Qt::ControlModifier;
    // These keys are settled before the modifiers are looked at, so Ctrl with Backspace still
    // gives 0x08. Enter is a character in a multi-line edit only; in a single line it has to stay
    // a key, so that it can go on to the dialog.
    switch (e->key()) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter: return multiLine ? 0x0D : 0;
    case Qt::Key_Tab: return 0;
    default: break;
    }
    // A control character is the letter's place in the alphabet: V is the 22nd letter, so Ctrl+V
    // is 0x16, and X the 24th, so Ctrl+X is 0x18. Other combinations with Ctrl give 0 and type
    // nothing.
    if (ctrl) {
        switch (e->key()) {
        case Qt::Key_V: return 0x16;
        case Qt::Key_C: return 0x03;
        case Qt::Key_X: return 0x18;
        case Qt::Key_A: return 0x01;
        default: return 0;
        }
    }
    QString t = e->text();
    if (t.isEmpty()) return 0;
    // Counted in UTF-32, so a character beyond the 16-bit range, which a QString holds as two
    // units, is still one. A press that yields several characters at once gives 0.
    std::u32string u = t.toStdU32String();
    if (u.size() != 1) return 0;
    // Keys such as Escape carry a control code as their text. They are kept out here and handled
    // as keys by the callers.
    if (u[0] < 0x20 || u[0] == 0x7F) return 0;
    return u[0];
}

void TypeFromQt(const std::shared_ptr<Node>& n, char32_t ch) {
    if (!n) return;
    // A real key press: paste and copy use the desktop's clipboard.
    if (ch == 0x16) SetClipboardText(QGuiApplication::clipboard()->text().toStdString());
    // The order matters. For a paste the desktop's text must be in the layer's clipboard before
    // TypeChar reads it; for a copy or a cut the layer's clipboard holds the new text only after
    // TypeChar has run.
    Edit(Window(n)).TypeChar(ch);
    if (ch == 0x03 || ch == 0x18) QGuiApplication::clipboard()->setText(QString::fromStdString(ClipboardText()));
}

// After Qt's own handling (arrows, Delete, mouse selection): copy back.
void ReadBackEdit(const std::shared_ptr<Node>& n, const QString& text, int selStart, int selEnd) {
    // The way back from Qt to the model, used where Qt did the editing itself. The selection comes
    // in as characters, already converted from Qt's units by the callers.
    if (!n) return;
    bool changed = false;
    {
        Lock l(ModelMutex());
        if (!n->alive) return;
        std::string t = text.toStdString();
        if (!n->multiLine || true) {
            if (t != n->text) {
                n->text = t;
                changed = true;
            }
        }
        // Stored even when the text is the same, since a mere move of the caret arrives here too.
        n->selStart = selStart;
        n->selEnd = selEnd;
    }
    // Sent after the lock is released, and only for changed text: moving the caret or selecting
    // does not count as an edit.
    if (changed) NotifyParent(n, Notify::EditChange);
}

// Qt counts positions in UTF-16 units, the model in whole characters. In a text of "a", one emoji
// and "b", the emoji takes two units, so Qt's position 3 is the model's 2. CharsToUtf16 goes the
// other way and turns 2 into 3.
int Utf16ToChars(const QString& s, int pos) {
    return static_cast<int>(s.left(pos).toStdU32String().size());
}
int CharsToUtf16(const QString& s, int chars) {
    std::u32string u = s.toStdU32String();
    // The model's selection may lie beyond the text, for instance after the text was shortened:
    // position 10 in a text of 3 characters becomes 3, and a negative one becomes 0.
    chars = std::clamp(chars, 0, static_cast<int>(u.size()));
    return static_cast<int>(QString::fromStdU32String(u.substr(0, static_cast<size_t>(chars))).size());
}

// A single-line edit with the model in charge of typing. Characters go to the model through
// TypeFromQt and are not inserted by Qt; arrows, Delete and the mouse are Qt's, and Back() copies
// their outcome to the model. Sync brings the model's text and selection here, with `syncing` set
// so that it does not come straight back.
class LineEditWidget : public QLineEdit {
public:
    LineEditWidget(QWidget* parent, std::weak_ptr<Node> n) : QLineEdit(parent), node_(std::move(n)) {
        // Qt's context menu and text dragging could change the text without passing through
        // TypeChar, so they are switched off. The frame is off because paintEvent draws the
        // layer's own edge.
        setContextMenuPolicy(Qt::NoContextMenu);
        setDragEnabled(false);
        setAcceptDrops(false);
        setFrame(false);
        // These two signals catch what the mouse does, a click that moves the caret or a drag that
        // selects, for which no key press comes.
        connect(this, &QLineEdit::selectionChanged, [this] { Back(); });
        connect(this, &QLineEdit::cursorPositionChanged, [this](int, int) { Back(); });
    }
    bool syncing = false;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        auto n = node_.lock();
        if (!n) return;
        char32_t ch = CharOfKey(e, false);
        if (ch) {
            // Returning without the base class is essential: Qt would insert the character as
            // well, and it would be there twice.
            TypeFromQt(n, ch);
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            // An ignored key is offered to the parent widgets, so Enter and Escape are not used up
            // by the edit.
            e->ignore();
            return;
        }
        // Ctrl+V and Ctrl+X were taken as characters above. What still matches here are the
        // platform's other bindings, such as Shift+Insert, and Undo and Redo; Qt would apply them
        // to its own text, past the character hook.
        if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Paste) ||
            e->matches(QKeySequence::Cut))
            return;
        QLineEdit::keyPressEvent(e);
        // Delete can change the text and leave the caret where it is, in which case neither
        // connected signal need come. So the state is copied back explicitly.
        Back();
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        auto n = node_.lock();
        // Text committed by an input method takes the same path as typed characters, one at a
        // time. The base handler is not called, so text still being composed does not enter the
        // widget.
        for (char32_t c : e->commitString().toStdU32String()) TypeFromQt(n, c);
        e->accept();
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        ModelFocus(node_.lock());
    }
    void paintEvent(QPaintEvent* e) override {
        // The edge is drawn after Qt's own painting, so that it lies on top of the field's
        // background.
        QLineEdit::paintEvent(e);
        auto n = node_.lock();
        if (!n || n->Has("noborder")) return;
        QPainter p(this);
        QtCanvas c(p, Size{width(), height()}, 96, Font{});
        c.DrawEdge(Rect{0, 0, width(), height()}, Edge::Sunken);
    }

private:
    void Back() {
        // Sync changes the text first and the selection after it. Reading back in between would
        // overwrite the model's selection with Qt's passing one.
        if (syncing) return;
        int a = selectionStart(), len = selectedText().size();
        int start, end;
        // selectionStart() is -1 when nothing is selected; start and end are then both the caret.
        if (a < 0) start = end = Utf16ToChars(text(), cursorPosition());
        else {
            start = Utf16ToChars(text(), a);
            end = Utf16ToChars(text(), a + len);
            // The model keeps the anchor in selStart and the caret in selEnd, so a selection made
            // from right to left has start above end. Selecting "ell" in "hello" backwards gives a
            // = 1 and a length of 3 with the cursor at 1, and the pair 1, 4 is swapped to 4, 1.
            if (cursorPosition() == a) std::swap(start, end);   // caret at the start
        }
        ReadBackEdit(node_.lock(), text(), start, end);
    }
    std::weak_ptr<Node> node_;
};

// The multi-line counterpart of LineEditWidget, with the same division of work between the model
// and Qt. The difference in typing is that Enter is a character here.
class TextEditWidget : public QPlainTextEdit {
public:
    TextEditWidget(QWidget* parent, std::weak_ptr<Node> n) : QPlainTextEdit(parent), node_(std::move(n)) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
        setFrameStyle(QFrame::NoFrame);
        // Tab leaves the edit and puts no tab character into it; CharOfKey gives 0 for it, so the
        // key reaches Qt's handler.
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::cursorPositionChanged, [this] { Back(); });
        connect(this, &QPlainTextEdit::selectionChanged, [this] { Back(); });
    }
    bool syncing = false;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        auto n = node_.lock();
        if (!n) return;
        // `true` makes Enter 0x0D, which is why only Escape has to be passed on to the parents
        // below.
        char32_t ch = CharOfKey(e, true);
        if (ch) {
            TypeFromQt(n, ch);
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            e->ignore();
            return;
        }
        if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Paste) ||
            e->matches(QKeySequence::Cut))
            return;
        QPlainTextEdit::keyPressEvent(e);
        Back();
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        auto n = node_.lock();
        for (char32_t c : e->commitString().toStdU32String()) TypeFromQt(n, c);
        e->accept();
    }
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        ModelFocus(node_.lock());
    }

private:
    void Back() {
        if (syncing) return;
        QTextCursor c = textCursor();
        QString t = toPlainText();
        // A text cursor keeps its anchor and its position apart, so the direction of the selection
        // needs no swap. Both positions are converted against the same copy of the text.
        ReadBackEdit(node_.lock(), t, Utf16ToChars(t, c.anchor()), Utf16ToChars(t, c.position()));
    }
    std::weak_ptr<Node> node_;
};

// ---- Combo boxes -----------------------------------------------------------

class ComboWidget : public QComboBox {
public:
    ComboWidget(QWidget* parent, std::weak_ptr<Node> n, bool editable) : QComboBox(parent), node_(std::move(n)) {
        setEditable(editable);
        if (editable && lineEdit()) {
            lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
            // textEdited comes for the user's typing but not for setText(), so text put in by Sync
            // is not reported back as an edit.
            connect(lineEdit(), &QLineEdit::textEdited, [this](const QString& t) {
                auto s = node_.lock();
                if (!s) return;
                {
                    Lock l(ModelMutex());
                    // The widget already shows the text, so only the model is written. The
                    // notification follows once the lock is released.
                    s->text = t.toStdString();
                }
                NotifyParent(s, Notify::EditChange);
            });
        }
        // activated comes for a choice of the user's, even of the item that was chosen before, and
        // not for the setCurrentIndex() in Sync.
        connect(this, QOverload<int>::of(&QComboBox::activated), [this](int i) {
            auto s = node_.lock();
            if (s) ComboBox(Window(s)).Select(i);
        });
    }
    void showPopup() override {
        // Sent before the items are measured, so that items a handler puts into the widget at this
        // moment count for the list's width.
        NotifyParent(node_.lock(), Notify::DropDown);
        // The list is as wide as its longest item, however narrow the box.
        const QFontMetrics fm(font());
        int widest = 0;
        for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
        // The longest item plus two average characters and 8 pixels, but not less than the box.
        // With a box of 80, a longest item of 200 and 7 for an average character the list is at
        // least 222 wide; with a box of 300 it is at least 300.
        view()->setMinimumWidth(std::max(width(), widest + 2 * fm.averageCharWidth() + 8));
        QComboBox::showPopup();
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QComboBox::focusInEvent(e);
        ModelFocus(node_.lock());
    }
    // The closed box shows the chosen item's label when it has one.
    void paintEvent(QPaintEvent* e) override {
        std::string label;
        if (auto s = node_.lock()) {
            Lock l(ModelMutex());
            // Only a drop list has a label of its own to show. In an editable box the line edit
            // shows the text, so the label stays empty and Qt does the painting.
            if (s->dropList) label = ShownComboText(*s);
        }
        if (label.empty() || QString::fromStdString(label) == currentText()) {
            QComboBox::paintEvent(e);
            return;
        }
        // The same two steps in which Qt paints a closed combo box, but with the label in place of
        // the item's text. The item itself is unchanged, so currentText() and the open list keep
        // the original.
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText = QString::fromStdString(label);
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }

private:
    std::weak_ptr<Node> node_;
};

// ---- List views ------------------------------------------------------------

class CellDelegate : public QStyledItemDelegate {
    // Pixels added to the font's height in sizeHint, above and below together: a font 16 high
    // gives rows of at least 22.
    static constexpr int kRowPadding = 6;

public:
    CellDelegate(QObject* parent, std::weak_ptr<Node> n) : QStyledItemDelegate(parent), node_(std::move(n)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        auto n = node_.lock();
        std::function<void(Canvas&, int, int, const Rect&, bool)> cp;
        if (n) {
            Lock l(ModelMutex());
            // The callback is copied under the lock and called after it, so the program's painting
            // code does not run with the model mutex held by this method.
            cp = n->cellPaint;
        }
        if (!cp) {
            QStyledItemDelegate::paint(p, opt, idx);
            return;
        }
        // The view uses one painter for the whole list. Moving the origin lets the callback draw
        // its cell from 0, 0, and restore() undoes this for the cells that follow.
        p->save();
        p->translate(opt.rect.topLeft());
        QtCanvas c(*p, Size{opt.rect.width(), opt.rect.height()}, 96, EffectiveFont(*n));
        cp(c, idx.row(), idx.column(), Rect{0, 0, opt.rect.width(), opt.rect.height()},
           opt.state & QStyle::State_Selected);
        p->restore();
    }
    // A row is a line of the list's font with a few pixels above and below,
    // as a classic report list spaces its rows.
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
        QSize s = QStyledItemDelegate::sizeHint(opt, idx);
        s.setHeight(std::max(s.height(), QFontMetrics(opt.font).height() + kRowPadding));
        return s;
    }

private:
    std::weak_ptr<Node> node_;
};

class HeaderWidget : public QHeaderView {
public:
    HeaderWidget(QWidget* parent, std::weak_ptr<Node> n) : QHeaderView(Qt::Horizontal, parent), node_(std::move(n)) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override {
        auto n = node_.lock();
        std::function<void(Canvas&, int, const Rect&, bool)> hp;
        if (n) {
            Lock l(ModelMutex());
            // As in CellDelegate: copied under the lock, called outside it. Without a callback Qt
            // paints the section itself.
            hp = n->headerPaint;
        }
        if (!hp) {
            QHeaderView::paintSection(p, rect, logical);
            return;
        }
        // The section is drawn from its own 0, 0, and the painter is handed back as it came for
        // the sections after it.
        p->save();
        p->translate(rect.topLeft());
        QtCanvas c(*p, Size{rect.width(), rect.height()}, 96, EffectiveFont(*n));
        hp(c, logical, Rect{0, 0, rect.width(), rect.height()}, false);
        p->restore();
    }

private:
    std::weak_ptr<Node> node_;
};

// A report list made from a tree widget with top-level items only, so a row number is the same as
// a top-level index. Its header and its delegate hold the same node, from which they fetch the
// program's painting callbacks. Row and column content comes from Sync; the connections here
// report what the user does.
class ListWidget : public QTreeWidget {
public:
    ListWidget(QWidget* parent, std::weak_ptr<Node> n) : QTreeWidget(parent), node_(n) {
        // The header is replaced before anything else touches it: settings and connections made on
        // the header Qt supplies would be lost with it.
        setHeader(new HeaderWidget(this, n));
        setRootIsDecorated(false);
        // Lets Qt measure one row and use its height for all of them, which keeps long lists
        // quick.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setItemDelegate(new CellDelegate(this, n));
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        header()->setSectionsClickable(true);
        header()->setSectionsMovable(false);
        header()->setStretchLastSection(false);
        connect(header(), &QHeaderView::sectionClicked, [this](int col) {
            if (syncing) return;
            auto s = node_.lock();
            if (s) ListView(Window(s)).ClickHeader(col);
        });
        connect(this, &QTreeWidget::itemSelectionChanged, [this] {
            // Sync empties and refills the rows, which drops the selection for a moment. This
            // keeps that from being taken for the user's deselection.
            if (syncing) return;
            auto s = node_.lock();
            if (!s) return;
            auto items = selectedItems();
            // With single selection the first item is the only one; no selection is row -1.
            int row = items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
            bool changed;
            {
                Lock l(ModelMutex());
                changed = s->selRow != row;
                s->selRow = row;
            }
            // The test against the old row keeps a repeated signal for the same row from being
            // reported twice.
            if (changed) NotifyParent(s, Notify::RowChanged, row);
        });
        connect(this, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* it, int) {
            NotifyParent(node_.lock(), Notify::DoubleClicked, indexOfTopLevelItem(it));
        });
    }
    bool syncing = false;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QTreeWidget::focusInEvent(e);
        ModelFocus(node_.lock());
    }

private:
    std::weak_ptr<Node> node_;
};

// The horizontal part only; callers add the vertical centring.
Qt::Alignment QtAlign(Align a) {
    return a == Align::Center ? Qt::AlignHCenter : a == Align::Right ? Qt::AlignRight : Qt::AlignLeft;
}

// ---- The backend -----------------------------------------------------------

class QtBackend : public Backend_ {
public:
    bool Start() override;
    void Stop() override;
    Backend Kind() const override { return Backend::Qt; }
    void CreateView(Node& n) override;
    void DestroyView(Node& n) override;
    void Sync(Node& n, unsigned bits) override;
    void Focus(Node& n) override {
        if (QWidget* w = W(n)) w->setFocus(Qt::OtherFocusReason);
    }
    void Repaint(Node& n, bool now) override {
        QWidget* w = W(n);
        if (!w) return;
        // update() only marks the widget, and Qt joins several such requests into one paint at its
        // next turn of the event loop.
        if (!now) {
            w->update();
            return;
        }
        // What waits to be painted in the window is painted now; what has
        // not changed is not painted again (after every command on the line
        // the main window is brought up to date this way).
        QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
    }
    void RunModalLoop(Node& dlg) override;
    void Wake() override;
    void ServeEvents(bool withInput, int maxMs) override {
        // ExcludeUserInputEvents leaves mouse and key events in the queue for a later call; they
        // are not thrown away. A negative time is taken as 0.
        QCoreApplication::processEvents(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents,
                                        std::max(0, maxMs));
    }
    int StdMessageBox(Node* owner, const std::string& text, const std::string& caption, unsigned flags) override;
    std::optional<std::string> FileDialog(Node* owner, const FileDialogOptions& o) override;
    int TrackMenu(const Menu& m, Point p, MenuAlign a, Node* owner) override;
    bool PrintPreview(Node* owner, const PrintDrawFn& draw, const PrintPreviewOptions& o) override;
    bool RenderPage(const PrintDrawFn& draw, Size pageSize, int dpi, const std::string& path) override;
    bool PrintToPdf(const PrintDrawFn& draw, const std::string& path, int dpi) override;
    void SetWaitCursor(bool on) override {
        WaitCursorState().wanted = on;
        ApplyWaitCursor();
    }
    void StartTimer(Node& n, int id, int ms) override;
    void StopTimer(Node& n, int id) override;
    bool Screenshot(Node& n, const std::string& path) override {
        QWidget* w = W(n);
        if (!w) return false;
        // grab() lets the widget and its children paint into a pixmap and does not read the
        // screen, so other windows lying over it do not show in the picture.
        return SavePng(w->grab().toImage(), QString::fromStdString(path));
    }
    Color GrabPixel(Node& n, Point p) override {
        QWidget* w = W(n);
        if (!w) return kNoColor;
        QImage img = w->grab().toImage();
        // A point outside the widget has no colour; QImage::pixel() may not be asked for it.
        if (!img.valid(p.x, p.y)) return kNoColor;
        QRgb c = img.pixel(p.x, p.y);
        return Rgb(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c)));
    }
    Bitmap Grab(Node& n) override {
        QWidget* w = W(n);
        if (!w) return {};
        // In this format a pixel is one 32-bit number with alpha in the top byte, then red, green
        // and blue, so whole rows can be copied as integers below.
        QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        std::vector<uint32_t> px(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()));
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
            // Row y begins at y * width in the result: with a width of 100, row 2 starts at
            // element 200.
            std::copy(row, row + img.width(), px.begin() + static_cast<ptrdiff_t>(y) * img.width());
        }
        return Bitmap(img.width(), img.height(), std::move(px));
    }
    void BeginMoveDrag(Node& n) override {
        QWidget* w = W(n);
        // The window has a handle only once its native window exists. From here the window system
        // carries out the move itself.
        if (w && w->windowHandle()) w->windowHandle()->startSystemMove();
    }
    void StaysOnTopChanged(Node& n) override {
        QWidget* w = W(n);
        if (!w || !w->isWindow()) return;
        // A new flag re-creates the native window, hidden: shown again.
        const bool shown = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, n.staysOnTop);
        if (shown) w->show();
    }
    bool TestContextMenu(Node& n, Point p) override {
        QWidget* w = W(n);
        if (!w) return false;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(p.x, p.y), w->mapToGlobal(QPoint(p.x, p.y)));
        QApplication::sendEvent(w, &event);
        // True says that the event was delivered, not that a menu was shown for it.
        return true;
    }
    void Minimize(Node& n) override {
        if (QWidget* w = W(n)) w->showMinimized();
    }
    Size ScreenSize() override {
        QScreen* s = QGuiApplication::primaryScreen();
        // Without a screen the callers still get a usable size to place windows by.
        if (!s) return Size{1024, 768};
        return Size{s->geometry().width(), s->geometry().height()};
    }
    Point CursorPos() override {
        QPoint p = QCursor::pos();
        return Point{p.x(), p.y()};
    }
    bool TestType(Node& n, char32_t ch) override;
    bool TestClick(Node& n) override;
    bool TestKey(Node& n, Key key) override;
    bool TestMouse(Node& n, const char* what, Point p) override;
    bool TestFrameResize(Node& n, Size s) override;
    bool TestQueueClick(Node& n) override;
    bool TestQueueClose(Node& n) override {
        QWidget* w = W(n);
        if (!w || !w->isWindow()) return false;
        // What the window system delivers for the window manager's request.
        if (QWindow* handle = w->windowHandle()) QCoreApplication::postEvent(handle, new QCloseEvent);
        else QCoreApplication::postEvent(w, new QCloseEvent);
        return true;
    }
    std::vector<std::string> CutCaptions(Node& root) override;
    void SysColorsChanged() override { ApplyPalette(); }
    void Restore(Node& n) override {
        QWidget* w = W(n);
        // Only a minimised window is touched: showNormal() would also take a maximised one back to
        // its normal size.
        if (w && w->isWindow() && w->isMinimized()) w->showNormal();
    }
    static void ApplyPalette();
    bool LoadToolkitTranslations(const std::string& locale) override;
    std::string StandardButtonText(int id) override;

private:
    // Installed on the application object, so it sees the events of widgets and windows before
    // they do. Returning true there ends the delivery.
    class KeyFilter : public QObject {
    public:
        bool eventFilter(QObject* o, QEvent* e) override;
    };
    // Set only when Start made the application itself. If the host program already had one, this
    // stays null and Stop leaves that application running.
    QApplication* ownApp_ = nullptr;
    // The receiver of the calls queued by Wake. Deleting it also removes calls that are still
    // waiting, which is what keeps them from running on a stopped backend.
    QObject* waker_ = nullptr;
    KeyFilter* filter_ = nullptr;
    std::atomic<bool> wakePending_{false};
    // Keyed by node and id together, so two dialogs may use the same id. The node is a plain
    // address, and DestroyView drops its entries along with the view.
    std::map<std::pair<const Node*, int>, QTimer*> timers_;
    QTranslator* translator_ = nullptr;
};

bool QtBackend::LoadToolkitTranslations(const std::string& locale) {
    // The earlier translation goes first, whatever comes next. If the new one cannot be loaded the
    // toolkit therefore falls back to its built-in English and does not keep the old language.
    if (translator_) {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    // English is what Qt's texts are written in, so it needs no file and counts as a success.
    if (locale.empty() || locale == "en") return true;
    auto* t = new QTranslator();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks in Qt's own folder for a name made of "qtbase", "_" and the locale, going from the
    // full locale to the bare language: for de_DE it can end at the file for de. Loaded but not
    // installed is a failure too, and the object is then deleted here.
    if (!t->load(QLocale(QString::fromStdString(locale)), "qtbase", "_", folder) || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    translator_ = t;
    return true;
}

std::string QtBackend::StandardButtonText(int id) {
    // The box is never shown. It is made so that Qt supplies the button with its text in the
    // language now installed, which needs a running application.
    QMessageBox box;
    QMessageBox::StandardButton b = id == kIdOk       ? QMessageBox::Ok
                                    : id == kIdCancel ? QMessageBox::Cancel
                                    : id == kIdYes    ? QMessageBox::Yes
                                    : id == kIdNo     ? QMessageBox::No
                                                      : QMessageBox::NoButton;
    if (b == QMessageBox::NoButton) return {};
    QAbstractButton* button = box.addButton(b);
    // Removes the mark of the shortcut letter: "&Yes" becomes "Yes".
    return button ? button->text().remove('&').toStdString() : std::string();
}

// QApplication keeps references to the argument count and the argument list for as long as it
// lives, so they are globals and not locals of Start. The name is a writable array because the
// list takes pointers to non-const characters.
int g_argc = 1;
char g_arg0[] = "tavrix";
char* g_argv[] = {g_arg0, nullptr};

bool QtBackend::Start() {
    if (!QApplication::instance()) {
        // Without a display QApplication ends the whole process in its constructor, so this is
        // checked first and the caller gets false instead. A platform named in QT_QPA_PLATFORM
        // counts as a display, as "offscreen" needs none.
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        bool hasDisplay = (qpa && *qpa) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        if (!hasDisplay) return false;
        ownApp_ = new QApplication(g_argc, g_argv);
        // The toolkit takes the user's locale; numbers are always read and
        // written with a decimal point ("%.03f", strtod).
        std::setlocale(LC_NUMERIC, "C");
    } else if (!qobject_cast<QApplication*>(QApplication::instance())) {
        // An application object exists but is not one for widgets, and Qt allows just one per
        // process, so this backend cannot start.
        return false;
    }
    // A fixed style, so the controls look the same on each desktop. It comes before ApplyPalette,
    // which starts from the palette in force and changes only some of its colours.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ApplyPalette();
    // The program decides when it ends. With Qt's default, hiding the only window, as the print
    // preview can do with its owner, could end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    waker_ = new QObject();
    filter_ = new KeyFilter();
    qApp->installEventFilter(filter_);
    return true;
}

void QtBackend::ApplyPalette() {
    // Roles that are not set below keep the colours they have. Called again when the system
    // colours change, it simply overwrites the same four.
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Window, ToQColor(GetSysColor(SysColor::BtnFace)));
    pal.setColor(QPalette::Button, ToQColor(GetSysColor(SysColor::BtnFace)));
    pal.setColor(QPalette::Base, ToQColor(GetSysColor(SysColor::Window)));
    pal.setColor(QPalette::Highlight, ToQColor(GetSysColor(SysColor::Highlight)));
    QApplication::setPalette(pal);
}

void QtBackend::Stop() {
    // An empty locale only takes the translator away. This has to happen while the application
    // object still exists.
    LoadToolkitTranslations({});
    for (auto& t : timers_) delete t.second;
    timers_.clear();
    WaitCursorState().wanted = false;
    // Takes our override cursor off Qt's stack if it is there, so that an application that lives
    // on is not left with the wait cursor.
    ApplyWaitCursor();
    if (filter_) {
        // Taken off the application before it is deleted; the deletions and events handled further
        // down no longer pass through it.
        qApp->removeEventFilter(filter_);
        delete filter_;
        filter_ = nullptr;
    }
    delete waker_;
    waker_ = nullptr;
    WidgetNodes().clear();
    // Widgets closed with deleteLater() are only freed by a running event
    // loop; without one (tests, a stop from a script) they would outlive the
    // backend, so deliver their deletions here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A last round of events comes before the end of our own application. One that belongs to the
    // host is left as it is.
    if (ownApp_) {
        QCoreApplication::processEvents();
        delete ownApp_;
        ownApp_ = nullptr;
    }
}

void QtBackend::Wake() {
    // Many calls become one: the first sets the flag and queues a call, and the others return at
    // once until that call has run. The flag is atomic because the caller may be on another thread
    // than the widgets.
    if (wakePending_.exchange(true)) return;
    QObject* w = waker_;
    if (!w) return;
    QMetaObject::invokeMethod(
        w,
        [this] {
            // Cleared before the jobs run, not after. A job posted while RunPosted is at work can
            // then queue a new call and is not overlooked.
            wakePending_ = false;
            RunPosted();
        },
        Qt::QueuedConnection);
}

void QtBackend::CreateView(Node& n) {
    QWidget* parentW = nullptr;
    // A node without a parent is a top-level window. One with a parent needs that parent's widget
    // first, so views are made from the top down.
    if (auto p = n.parent.lock()) parentW = W(*p);
    if (!n.parent.expired() && !parentW) return;   // parent without a view
    std::weak_ptr<Node> w = n.weak_from_this();
    QWidget* v = nullptr;
    if (n.isDialog) {
        // Made without a parent at first, since what follows depends on the place: a dialog inside
        // another view becomes an ordinary child, and one on its own gets an owner and window
        // flags.
        auto* d = new PaintedWidget(nullptr, w);
        if (parentW) {
            d->setParent(parentW);
        } else {
            QWidget* ownerW = nullptr;
            // The owner's view may itself be a child, as in a page. Its top-level window is the
            // one that can own another window.
            if (auto o = n.owner.lock()) ownerW = W(*o) ? W(*o)->window() : nullptr;
            Qt::WindowFlags f = Qt::Window;
            // A dialog window is kept in front of its owner by the window system; a plain window
            // has no such tie.
            if (n.modal || ownerW) f = Qt::Dialog;
            if (n.staysOnTop) f |= Qt::WindowStaysOnTopHint;
            if (!n.Has("caption")) f |= Qt::FramelessWindowHint;
            else {
                // CustomizeWindowHint switches off Qt's default title bar, so just the parts named
                // here appear.
                f |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
                // The close button is there unless it is turned off: "nosysmenu" without "sysmenu"
                // is the single case in which it is missing.
                if (n.Has("sysmenu") || !n.Has("nosysmenu")) f |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
                if (n.Has("minimizebox")) f |= Qt::WindowMinimizeButtonHint;
                if (n.Has("maximizebox")) f |= Qt::WindowMaximizeButtonHint;
            }
            d->setParent(ownerW, f);
            // Makes Qt block input to the program's other windows. The waiting itself is done in
            // RunModalLoop.
            if (n.modal) d->setWindowModality(Qt::ApplicationModal);
        }
        v = d;
    } else {
        switch (n.kind) {
        case ControlKind::Button:
        case ControlKind::OwnerDrawButton:
        case ControlKind::CheckBox:
        case ControlKind::Radio:
            v = new ButtonWidget(parentW, w);
            break;
        case ControlKind::Edit:
            // The class is chosen once, from multiLine as it is now. Sync later goes by the class
            // of the widget it finds and not by the flag.
            if (n.multiLine) v = new TextEditWidget(parentW, w);
            else v = new LineEditWidget(parentW, w);
            break;
        case ControlKind::ComboBox:
        case ControlKind::LogCombo:
            // A drop list offers only its items; any other combo box can be typed into.
            v = new ComboWidget(parentW, w, !n.dropList);
            break;
        case ControlKind::ListView:
            v = new ListWidget(parentW, w);
            break;
        case ControlKind::DatePicker:
            v = new DatePickerWidget(parentW, w);
            break;
        default:
            v = new PaintedWidget(parentW, w);
            // Painted controls take no focus unless they are marked as tab stops, and then by Tab
            // only, not by a click.
            static_cast<PaintedWidget*>(v)->setFocusPolicy(n.Has("tabstop") ? Qt::TabFocus : Qt::NoFocus);
            break;
        }
    }
    // The view and the map entry are set before Sync, which finds the widget through the node and
    // returns at once without it. Children are not visited here.
    n.view = v;
    WidgetNodes()[v] = w;
    Sync(n, kSyncAll);
}

void QtBackend::DestroyView(Node& n) {
    QWidget* v = W(n);
    if (!v) return;
    // Qt deletes the child widgets along with `v`, so the whole branch is dealt with: map entries,
    // timers and view pointers. Afterwards W() gives null for these nodes, and calls that still
    // come for them do nothing.
    std::function<void(Node&)> forget = [&](Node& x) {
        if (x.view) WidgetNodes().erase(static_cast<QObject*>(x.view));
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->first.first == &x) {
                delete it->second;
                // erase() gives the next entry, so the loop steps forward itself only when nothing
                // was removed.
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
        x.view = nullptr;
        for (auto& c : x.children) forget(*c);
    };
    forget(n);
    // Gone from the screen at once, although the widget lives until the event loop deletes it.
    v->hide();
    v->deleteLater();   // not now: we may be inside one of its own handlers
}

void QtBackend::Sync(Node& n, unsigned bits) {
    QWidget* v = W(n);
    if (!v) return;
    Lock l(ModelMutex());
    if (!n.alive) return;
    // Silences the widget's own signals while the model's state is written into it. Objects inside
    // it, such as a list's header, are not covered and need a guard of their own.
    QSignalBlocker block(v);
    if (bits & kSyncBasic) {
        // The model's rectangle of a combo box may include room for its open list, while the
        // widget is the closed box alone. The height is capped at Qt's own hint or the font's
        // height plus 10, whichever is more: a rectangle 120 high with a hint of 24 and a font of
        // 13 gives 24.
        int h = n.rect.Height();
        if (!n.isDialog && (n.kind == ControlKind::ComboBox || n.kind == ControlKind::LogCombo))
            h = std::min(h, std::max(v->sizeHint().height(), std::abs(EffectiveFont(n).height) + 10));
        auto* pw = dynamic_cast<PaintedWidget*>(v);
        // From here to the reset below, moves and resizes of the widget are the program's own and
        // are not written back to the model.
        if (pw) pw->syncing = true;
        if (v->isWindow()) {
            // The window manager keeps to the tracking limits of a sizable
            // window and to the size of any other; the program's own sizes
            // always pass.
            v->setMinimumSize(0, 0);
            v->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        v->setGeometry(n.rect.left, n.rect.top, n.rect.Width(), h);
        if (v->isWindow() && n.isDialog) {
            QSize now(n.rect.Width(), n.rect.Height());
            if (!n.Has("thickframe")) {
                // Minimum and maximum alike make a window of fixed size. Both were opened up
                // above, so a new size from the program is not held to the old one.
                v->setMinimumSize(now);
                v->setMaximumSize(now);
            } else if (n.dialog) {
                MinMaxInfo m = DialogAccess::Limits(*n.dialog);
                // The limits give way to the size the program chose. With a minimum of 400 x 300
                // and a window set to 350 x 320 the minimum becomes 350 x 300; without that Qt
                // would enlarge the window at once.
                if (m.minTrack) v->setMinimumSize(now.boundedTo(QSize(m.minTrack->cx, m.minTrack->cy)));
                // The same on the upper side: a maximum of 800 x 600 and a window of 900 x 500
                // give a maximum of 900 x 600.
                if (m.maxTrack) v->setMaximumSize(now.expandedTo(QSize(m.maxTrack->cx, m.maxTrack->cy)));
            }
        }
        if (v->isWindow()) {
            if (n.windowIcon.IsNull()) v->setWindowIcon(QIcon());
            else v->setWindowIcon(QIcon(QPixmap::fromImage(ToQImage(n.windowIcon.Picture()))));
        }
        if (pw) pw->syncing = false;
        v->setEnabled(n.enabled);
        const QString tip = QString::fromStdString(n.toolTip);
        if (v->toolTip() != tip) v->setToolTip(tip);
        v->setFont(ToQFont(EffectiveFont(n)));
        Cursor cur = Window(n.shared_from_this()).GetCursor();
        // A plain arrow that the node did not ask for is not set, which leaves Qt's own choice in
        // place, such as the I-beam of an edit.
        if (n.hasCursor || cur.Shape() != CursorShape::Arrow || cur.id != 0) v->setCursor(ToQCursor(cur));
        if (n.isDialog) v->setWindowTitle(QString::fromStdString(n.text));
        QPalette pal = v->palette();
        // The node's own colour comes first. Without one, fields the user types in or picks from
        // use the window's text colour, and the other controls that of buttons.
        Color tc = n.textColor != kNoColor ? n.textColor
                   : (n.kind == ControlKind::Edit || n.kind == ControlKind::ComboBox || n.kind == ControlKind::LogCombo ||
                      n.kind == ControlKind::ListView)
                       ? GetSysColor(SysColor::WindowText)
                       : GetSysColor(SysColor::BtnText);
        pal.setColor(QPalette::Text, ToQColor(tc));
        pal.setColor(QPalette::WindowText, ToQColor(tc));
        pal.setColor(QPalette::Base, ToQColor(EffectiveBk(n)));
        v->setPalette(pal);
        if (!n.isDialog) {
            switch (n.kind) {
            case ControlKind::Button:
            case ControlKind::OwnerDrawButton:
            case ControlKind::CheckBox:
            case ControlKind::Radio:
                // The cast holds because CreateView makes a ButtonWidget for just these four
                // kinds.
                static_cast<QPushButton*>(v)->setText(QString::fromStdString(n.text));
                break;
            case ControlKind::Edit:
                if (auto* e = dynamic_cast<LineEditWidget*>(v)) {
                    e->syncing = true;
                    QString t = QString::fromStdString(n.text);
                    // Setting the text moves the caret to the end, so it is left alone when it is
                    // already right. In the usual case, typing, this keeps the caret where it was.
                    if (e->text() != t) e->setText(t);
                    e->setAlignment(QtAlign(n.align) | Qt::AlignVCenter);
                    e->syncing = false;
                } else if (auto* te = dynamic_cast<TextEditWidget*>(v)) {
                    te->syncing = true;
                    QString t = QString::fromStdString(n.text);
                    // As above: setPlainText() would put the cursor back to the start.
                    if (te->toPlainText() != t) te->setPlainText(t);
                    te->syncing = false;
                }
                break;
            case ControlKind::ComboBox:
            case ControlKind::LogCombo:
                if (!n.dropList) {
                    auto* c = static_cast<QComboBox*>(v);
                    QString t = QString::fromStdString(n.text);
                    // Only an editable box has a line edit. A drop list takes its text from the
                    // current item, which the content part sets.
                    if (c->lineEdit() && c->lineEdit()->text() != t) c->lineEdit()->setText(t);
                }
                break;
            default:
                break;
            }
        }
        // isHidden is the widget's own flag: a child hidden before its window is
        // shown must be hidden explicitly, or it appears with the window.
        if (n.visible == v->isHidden()) v->setVisible(n.visible);
    }
    if ((bits & kSyncContent) && !n.isDialog) {
        switch (n.kind) {
        case ControlKind::Edit:
            if (auto* e = dynamic_cast<LineEditWidget*>(v)) {
                e->syncing = true;
                QString t = QString::fromStdString(n.text);
                if (e->text() != t) e->setText(t);
                e->setReadOnly(n.readOnly);
                // No limit in the model, 0 or less, becomes 32767, which is also Qt's own default.
                e->setMaxLength(n.limit > 0 ? n.limit : 32767);
                e->setEchoMode(n.password ? QLineEdit::Password : QLineEdit::Normal);
                int a = CharsToUtf16(t, std::min(n.selStart, n.selEnd));
                int b = CharsToUtf16(t, std::max(n.selStart, n.selEnd));
                // Qt puts the caret at the far end of a selection, and a negative length runs to
                // the left. With selStart 4 and selEnd 1, a is 1 and b is 4, so setSelection(4,
                // -3) leaves the caret at 1. Back() reads the same pair out again.
                if (a == b) e->setCursorPosition(a);
                else if (n.selEnd >= n.selStart) e->setSelection(a, b - a);
                else e->setSelection(b, a - b);
                e->syncing = false;
            } else if (auto* te = dynamic_cast<TextEditWidget*>(v)) {
                te->syncing = true;
                QString t = QString::fromStdString(n.text);
                if (te->toPlainText() != t) te->setPlainText(t);
                te->setReadOnly(n.readOnly);
                QTextCursor c = te->textCursor();
                // The first call sets the anchor and the caret, the second moves the caret alone,
                // so a selection that runs backwards keeps its direction.
                c.setPosition(CharsToUtf16(t, n.selStart));
                c.setPosition(CharsToUtf16(t, n.selEnd), QTextCursor::KeepAnchor);
                te->setTextCursor(c);
                te->syncing = false;
            }
            break;
        case ControlKind::ComboBox:
        case ControlKind::LogCombo: {
            auto* c = static_cast<QComboBox*>(v);
            // The items are compared by their text first, and the list is rebuilt only when it
            // differs.
            bool same = c->count() == static_cast<int>(n.items.size());
            for (int i = 0; same && i < c->count(); ++i)
                same = c->itemText(i).toStdString() == n.items[static_cast<size_t>(i)].text;
            if (!same) {
                c->clear();
                for (auto& it : n.items) c->addItem(QString::fromStdString(it.text));
            }
            // Has to follow the filling, because Qt makes the first item current when one is added
            // to an empty box. An index of -1 means no choice.
            c->setCurrentIndex(n.curSel);
            // Also after the index: choosing an item writes its text into the line edit, and in an
            // editable box the model's text is what counts.
            if (!n.dropList && c->lineEdit()) c->lineEdit()->setText(QString::fromStdString(n.text));
            break;
        }
        case ControlKind::ListView: {
            auto* lw = static_cast<ListWidget*>(v);
            lw->syncing = true;
            // The header is an object of its own, so the blocker on the list does not silence it.
            QSignalBlocker hb(lw->header());
            lw->setHeaderHidden(n.Has("noheader"));
            // The number of columns comes before their headings and widths, since a section has to
            // exist before it can be given a size.
            lw->setColumnCount(static_cast<int>(n.columns.size()));
            QStringList heads;
            for (auto& c : n.columns) heads << QString::fromStdString(c.heading);
            lw->setHeaderLabels(heads);
            for (size_t i = 0; i < n.columns.size(); ++i) {
                lw->header()->resizeSection(static_cast<int>(i), n.columns[i].width);
                if (auto* hi = lw->headerItem()) hi->setTextAlignment(static_cast<int>(i), QtAlign(n.columns[i].align) | Qt::AlignVCenter);
            }
            // The rows stay in the order the model has them in, and the arrow in the header only
            // shows what they are sorted by. If Qt sorted them itself, row numbers here and in the
            // model would no longer agree.
            lw->setSortingEnabled(false);
            if (n.sortColumn >= 0) {
                lw->header()->setSortIndicatorShown(true);
                lw->header()->setSortIndicator(n.sortColumn, n.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
            } else {
                lw->header()->setSortIndicatorShown(false);
            }
            // Rows are not compared but built anew each time, so the selection has to be set again
            // at the end.
            lw->clear();
            QColor defText = ToQColor(n.listText != kNoColor ? n.listText : GetSysColor(SysColor::WindowText));
            for (auto& r : n.rows) {
                auto* item = new QTreeWidgetItem(lw);
                for (size_t c = 0; c < n.columns.size(); ++c) {
                    // A row may have fewer cells than there are columns; the missing ones are
                    // treated as a default cell.
                    const ListCell empty;
                    const ListCell& cell = c < r.cells.size() ? r.cells[c] : empty;
                    item->setText(static_cast<int>(c), QString::fromStdString(cell.text));
                    item->setTextAlignment(static_cast<int>(c), QtAlign(n.columns[c].align) | Qt::AlignVCenter);
                    // The cell's own colour goes before the list's, and the list's before the
                    // system's window text.
                    item->setForeground(static_cast<int>(c), cell.textColor != kNoColor ? ToQColor(cell.textColor) : defText);
                    if (cell.bkColor != kNoColor) item->setBackground(static_cast<int>(c), ToQColor(cell.bkColor));
                }
            }
            // A row number outside the list selects nothing, so a row left over from a longer list
            // does no harm.
            if (n.selRow >= 0 && n.selRow < lw->topLevelItemCount()) lw->topLevelItem(n.selRow)->setSelected(true);
            if (n.listBk != kNoColor) {
                QPalette pal = lw->palette();
                // Replaces the base colour that the basic part set from the effective background,
                // which is why content comes after it when both are brought up to date.
                pal.setColor(QPalette::Base, ToQColor(n.listBk));
                lw->setPalette(pal);
            }
            lw->syncing = false;
            break;
        }
        default:
            break;
        }
    }
    // Painted controls take what they show from the model at paint time, so a repaint is asked for
    // even where no Qt property changed.
    v->update();
}

void QtBackend::RunModalLoop(Node& dlg) {
    // A handler may end the dialog and let go of its node while this loop still runs. The extra
    // owner keeps the node valid for the test at the top.
    std::shared_ptr<Node> keep = dlg.shared_from_this();
    QEventLoop loop;
    for (;;) {
        {
            Lock l(ModelMutex());
            // Tested before waiting, so a dialog that ended before the loop began does not block
            // it.
            if (!keep->alive || keep->ended) break;
        }
        // Sleeps until something arrives. A job posted from another thread does not end the sleep
        // by itself; the call that Wake queues does.
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        RunPosted();
        // Back in the loop, no job runs: a close that waited for one goes now.
        DeliverWaitingCloses();
    }
}

int QtBackend::StdMessageBox(Node* owner, const std::string& text, const std::string& caption, unsigned flags) {
    QWidget* o = owner ? W(*owner) : nullptr;
    // The box belongs to the whole window, even if the owner is a control or a page inside it.
    if (o) o = o->window();
    QMessageBox box(o);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // The flags hold two numbers: bits 4 to 7 choose the icon and bits 0 to 3 the set of buttons.
    // A value without a case gives no icon, or just an OK button.
    switch (flags & 0xF0) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Ties each button Qt made to the id that the caller expects as the answer.
    std::map<QAbstractButton*, int> ids;
    auto add = [&](QMessageBox::StandardButton b, int id) { ids[box.addButton(b)] = id; };
    switch (flags & 0xF) {
    case kMbOkCancel: add(QMessageBox::Ok, kIdOk); add(QMessageBox::Cancel, kIdCancel); break;
    case kMbYesNoCancel: add(QMessageBox::Yes, kIdYes); add(QMessageBox::No, kIdNo); add(QMessageBox::Cancel, kIdCancel); break;
    case kMbYesNo: add(QMessageBox::Yes, kIdYes); add(QMessageBox::No, kIdNo); break;
    case kMbRetryCancel: add(QMessageBox::Retry, kIdRetry); add(QMessageBox::Cancel, kIdCancel); break;
    default: add(QMessageBox::Ok, kIdOk); break;
    }
    {
        // The guard covers just the time the box is up, so the wait cursor is back before the
        // answer is worked out.
        const AskingTheUser asking;
        box.exec();
    }
    auto it = ids.find(box.clickedButton());
    if (it != ids.end()) return it->second;
    // The box was closed without one of its buttons. The answer is then the one that agrees to
    // nothing: No for yes and no, Cancel for the sets that have it, and OK when there is nothing
    // else.
    return (flags & 0xF) == kMbOk ? kIdOk : (flags & 0xF) == kMbYesNo ? kIdNo : kIdCancel;
}

namespace {

// The file dialog that is up (one at a time: it is modal).
QPointer<QFileDialog>& OpenFileDialog() {
    // A QPointer becomes null by itself when its dialog is deleted, so a dialog that has gone is
    // not taken for one that is up.
    static QPointer<QFileDialog> d;
    return d;
}

// A key the user typed for the file dialog before it was there.
struct EarlyKey {
    // What is needed to build the same QKeyEvent again. The original cannot be kept, as Qt
    // destroys it once it has been delivered.
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode, virtualKey, nativeModifiers;
    QString text;
    bool autoRepeat;
    int count;
};

// While a file dialog is being made (FileDialogComing), the keys typed for
// it are kept here and given to it once it is up.
int& FileDialogsComing() {
    // A count and not a flag, since a second file dialog can be under way before the first is
    // done.
    static int coming = 0;
    return coming;
}
std::vector<EarlyKey>& EarlyKeys() {
    static std::vector<EarlyKey> keys;
    return keys;
}
struct FileDialogComing {
    FileDialogComing() { ++FileDialogsComing(); }
    ~FileDialogComing() {
        // When the last one ends, keys that were not handed over are dropped, so they do not turn
        // up in the next file dialog.
        if (--FileDialogsComing() == 0) EarlyKeys().clear();
    }
    FileDialogComing(const FileDialogComing&) = delete;
    FileDialogComing& operator=(const FileDialogComing&) = delete;
};

EarlyKey CopyOfKey(const QKeyEvent& k) {
    return EarlyKey{k.type(), k.key(), k.modifiers(), k.nativeScanCode(), k.nativeVirtualKey(), k.nativeModifiers(),
                    k.text(), k.isAutoRepeat(), k.count()};
}

// Finds the field by the object name it has in Qt's own file dialog. The result is null if there
// is no such field, and the callers are ready for that.
QLineEdit* NameField(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Gives a key to the dialog's name field (or its focused control): the
// dialog has not got the keyboard yet, so the keys are the name's.
void KeyToFileDialog(QFileDialog& dialog, const EarlyKey& k) {
    QWidget* to = NameField(dialog);
    if (!to) to = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    // A new event, delivered at once. It passes through KeyFilter again, but its receiver now lies
    // within the dialog, so it is not redirected a second time.
    QKeyEvent copy(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text, k.autoRepeat,
                   static_cast<quint16>(k.count));
    QCoreApplication::sendEvent(to, &copy);
    // The dialog marks in its list each file or folder the name names as it
    // is typed (/tmp, then /tmp/a, ...), and drops the marks of the shorter
    // names only while the name field has the keyboard; a marked file wins
    // over the typed name, so Enter would open /tmp instead of answering.
    // Typed for a dialog that has not the keyboard yet, the name is the
    // answer: no mark is kept.
    if (!to->hasFocus())
        if (auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")); list && list->selectionModel())
            list->selectionModel()->clearSelection();
}

// Runs a file dialog of the toolkit's own (never the desktop's) until it is
// answered; the chosen path or nothing. While it is up the user's input for
// our other windows is the dialog's: a key goes on to the dialog, a click or
// a close of another window is dropped (InputForTheFileDialog). The toolkit's
// own modality is not used: it drops the keys for the other windows, and
// the window system gives the keyboard to the new dialog only once it is
// shown and focused, so a name typed at once, while the dialog opens, would
// lose its first characters.
//
// The name field's completion list is a window of its own that takes the
// keyboard while it is open. Opened by the keys typed before the dialog has
// the keyboard, it would open and close with every key, the window system's
// focus moving between our windows with it while the dialog is handed the
// keyboard. So the field completes only once the dialog is the active window.
class CompletionOnceActive : public QObject {
public:
    // Without a name field, or without a completer on it, completer_ stays null: no filter is
    // installed and nothing is given back later.
    explicit CompletionOnceActive(QFileDialog& dlg) : dialog_(&dlg), field_(NameField(dlg)) {
        if (field_) completer_ = field_->completer();
        if (!completer_) return;
        field_->setCompleter(nullptr);   // the dialog owns it: kept, not deleted
        dlg.installEventFilter(this);
    }
    ~CompletionOnceActive() override { GiveBack(); }
    CompletionOnceActive(const CompletionOnceActive&) = delete;
    CompletionOnceActive& operator=(const CompletionOnceActive&) = delete;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The filter only watches. It returns false, so the dialog gets the activation and its
        // other events as usual.
        if (o == dialog_ && e->type() == QEvent::WindowActivate) GiveBack();
        return false;
    }

private:
    void GiveBack() {
        // Runs at the first activation and again from the destructor. The filter comes off at
        // once, and completer_ is cleared at the end, so the second run changes nothing. The three
        // pointers become null if their objects are deleted in between.
        if (dialog_) dialog_->removeEventFilter(this);
        if (field_ && completer_ && !field_->completer()) field_->setCompleter(completer_);
        completer_ = nullptr;
    }
    QPointer<QFileDialog> dialog_;
    QPointer<QLineEdit> field_;
    QPointer<QCompleter> completer_;
};

std::optional<QString> RunFileDialog(QFileDialog& dlg) {
    // Comes before everything else: with the desktop's dialog there would be no name field and no
    // list for the helpers above to find.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setWindowModality(Qt::NonModal);
    const CompletionOnceActive completion(dlg);
    // The dialog that was up before, if any, is remembered and put back after the loop, so one
    // file dialog may open inside another.
    const QPointer<QFileDialog> outer = OpenFileDialog();
    // From here on KeyFilter hands keys straight to this dialog. Those that came earlier are taken
    // out of the list and delivered below, before any newer one, so the name arrives in the order
    // it was typed.
    OpenFileDialog() = &dlg;
    const std::vector<EarlyKey> early = std::exchange(EarlyKeys(), {});
    for (const EarlyKey& k : early) KeyToFileDialog(dlg, k);
    const AskingTheUser asking;
    QEventLoop loop;
    // `finished` comes for accepting and for rejecting alike, so either ends the loop.
    QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::quit);
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    // A dialog that is not up would not send `finished`, and the loop would wait for it without
    // end.
    if (dlg.isVisible()) loop.exec(QEventLoop::DialogExec);
    OpenFileDialog() = outer;
    if (dlg.result() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
}

}  // namespace

std::optional<std::string> QtBackend::FileDialog(Node* owner, const FileDialogOptions& o) {
    // Declared before the dialog, so keys typed while the dialog is being built are kept. It also
    // goes last, after the dialog.
    const FileDialogComing coming;
    QWidget* ow = owner ? W(*owner) : nullptr;
    QStringList filters;
    QString f = QString::fromStdString(o.filter);
    QStringList parts = f.split('|');
    // The filter is a row of label and pattern pairs: "Text|*.txt;*.log|All|*.*" becomes "Text
    // (*.txt *.log)" and "All (*.*)". Qt wants the patterns in brackets with spaces between them.
    // An empty label ends the row, and a last part without a partner is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString pattern = parts[i + 1];
        pattern.replace(';', ' ');
        QString label = parts[i];
        if (!label.contains('(')) label += " (" + pattern + ")";
        // What the label has in brackets is replaced by the real pattern, so "Text (*.txt)" does
        // not end up with two pairs of them. A label without brackets was given some just above.
        filters << label.left(label.indexOf('(')) + "(" + pattern + ")";
    }
    QFileDialog dlg(ow, QString::fromStdString(o.title), QString::fromStdString(o.initialDirectory));
    dlg.setAcceptMode(o.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only opening with mustExist insists on an existing file; otherwise the user may type a new
    // name.
    dlg.setFileMode(o.save ? QFileDialog::AnyFile : (o.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!o.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    if (!o.defaultExtension.empty()) dlg.setDefaultSuffix(QString::fromStdString(o.defaultExtension));
    if (!o.initialName.empty()) dlg.selectFile(QString::fromStdString(o.initialName));
    const std::optional<QString> chosen = RunFileDialog(dlg);
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

// Goes through the items in order and calls itself for submenus. An item with items of its own is
// a submenu, and its command is not used.
void FillMenu(QMenu& m, const std::vector<MenuItem>& items) {
    for (auto& it : items) {
        if (it.separator) {
            m.addSeparator();
            continue;
        }
        if (!it.items.empty()) {
            QMenu* sub = m.addMenu(QString::fromStdString(it.text));
            FillMenu(*sub, it.items);
            continue;
        }
        QAction* a = m.addAction(QString::fromStdString(it.text));
        // The command travels with the action, and TrackMenu reads it back from the one that was
        // chosen.
        a->setData(it.command);
        a->setEnabled(!it.disabled);
        if (it.checked) {
            // The tick needs both calls: an action that is not checkable ignores setChecked().
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

int QtBackend::TrackMenu(const Menu& menu, Point p, MenuAlign align, Node* owner) {
    QWidget* ow = owner ? W(*owner) : nullptr;
    QMenu m(ow);
    FillMenu(m, menu.items);
    QPoint at(p.x, p.y);
    // The menu's width is known only after it has been filled. With the point at 500 and a menu
    // 120 wide, it opens at 380 and ends at the point.
    if (align == MenuAlign::Right) at.setX(p.x - m.sizeHint().width());
    QAction* a = m.exec(at);
    // Leaving the menu without a choice gives 0, so a command numbered 0 could not be told from
    // that.
    return a ? a->data().toInt() : 0;
}

namespace {

// Draws the page on a printer (or the preview's stand-in for it) in the
// printer's device units.
void DrawOnPrinter(QPrinter& printer, const PrintDrawFn& draw, bool preview) {
    QPainter p(&printer);
    // The painter is not active when the printer could not be started; the page is then not drawn.
    if (!p.isActive()) return;
    // The area inside the margins, in the printer's own pixels. The drawing function gets its size
    // together with the resolution and lays the page out from these two.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PrintInfo info;
    info.preview = preview;
    info.dpi = printer.resolution();
    info.pageSize = Size{page.width(), page.height()};
    // The starting font is an eighth of an inch high, which is 9 points, at whatever resolution:
    // 75 pixels at 600 dots per inch. The lower bound of 1 keeps the height from becoming 0.
    QtCanvas c(p, info.pageSize, info.dpi, Font{"宋体", -std::max(1, info.dpi / 8)});
    draw(c, info);
}

// Looks the text up among Qt's own, under the context Qt uses for it, so the preview speaks the
// language set by LoadToolkitTranslations without texts of its own.
QString Translated(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

}  // namespace

bool QtBackend::PrintPreview(Node* owner, const PrintDrawFn& draw, const PrintPreviewOptions& o) {
    QWidget* ow = owner ? W(*owner) : nullptr;
    if (ow) ow = ow->window();
    QPrinter printer(QPrinter::HighResolution);
    // Without an installed printer the page can only go to a PDF file.
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    if (noPrinter) printer.setOutputFormat(QPrinter::PdfFormat);

    // Without a parent, because the owner's window may be hidden while the preview is up.
    QDialog dlg(nullptr);
    dlg.setWindowTitle(QString::fromStdString(o.title));
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(&dlg);
    auto* view = new QPrintPreviewWidget(&printer, &dlg);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    // The preview asks for the page whenever it has to be laid out anew. `draw` is captured by
    // reference, which holds because exec() below returns before the caller's function goes away.
    QObject::connect(view, &QPrintPreviewWidget::paintRequested,
                     [&draw](QPrinter* pr) { DrawOnPrinter(*pr, draw, true); });

    bool printed = false;
    // Kept within 72 to 1200 dots per inch, whatever resolution the printer reports.
    const int pdfDpi = std::clamp(printer.resolution(), 72, 1200);
    // Print: the print dialog (or, without a printer, the PDF file's name),
    // the page for the printer, and the preview closes whether the user
    // printed or cancelled.
    QAction* print = bar->addAction(Translated("QPrintPreviewDialog", "Print"));
    QObject::connect(print, &QAction::triggered, [&] {
        if (noPrinter) {
            const FileDialogComing coming;
            QFileDialog ask(&dlg, Translated("QPrintPreviewDialog", "Export to PDF"), QString(), QStringLiteral("*.pdf"));
            ask.setAcceptMode(QFileDialog::AcceptSave);
            ask.setFileMode(QFileDialog::AnyFile);
            // A cancelled dialog becomes an empty name, and nothing is written.
            const QString file = RunFileDialog(ask).value_or(QString());
            if (!file.isEmpty()) {
                // The ending is added only where it is missing, in capitals or not: "page" becomes
                // "page.pdf" and "page.PDF" stays.
                const QString pdf = file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".pdf");
                printed = PrintToPdf(draw, pdf.toStdString(), pdfDpi);
            }
        } else {
            QPrintDialog pd(&printer, &dlg);
            if (pd.exec() == QDialog::Accepted) {
                // The user chose a PDF file in the print dialog. It goes through PrintToPdf as
                // well, so this file is also replaced as a whole and not written in place.
                if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
                    printed = PrintToPdf(draw, printer.outputFileName().toStdString(),
                                         std::clamp(printer.resolution(), 72, 1200));
                } else {
                    DrawOnPrinter(printer, draw, false);
                    printed = true;
                }
            }
        }
        dlg.accept();
    });
    bar->addSeparator();
    QObject::connect(bar->addAction(Translated("QPrintPreviewDialog", "Zoom in")), &QAction::triggered, view,
                     [view] { view->zoomIn(); });
    QObject::connect(bar->addAction(Translated("QPrintPreviewDialog", "Zoom out")), &QAction::triggered, view,
                     [view] { view->zoomOut(); });
    QObject::connect(bar->addAction(Translated("QPrintPreviewDialog", "Fit page")), &QAction::triggered, view,
                     [view] { view->fitInView(); });
    bar->addSeparator();
    // This box is never shown. It lends the toolbar Qt's translated word for Close, without the
    // mark of its shortcut letter.
    QDialogButtonBox standard(QDialogButtonBox::Close);
    QAction* close = bar->addAction(standard.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')));
    QObject::connect(close, &QAction::triggered, &dlg, &QDialog::reject);

    bool hidden = false;
    // Only a window that was visible is hidden, and `hidden` records it, so one that was already
    // out of sight is not brought up afterwards.
    if (o.hideOwner && ow && ow->isVisible()) {
        ow->hide();
        hidden = true;
    }
    dlg.showMaximized();
    dlg.exec();
    if (hidden) ow->show();
    return printed;
}

bool QtBackend::PrintToPdf(const PrintDrawFn& draw, const std::string& path, int dpi) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // The page is made in memory, then written as the INI engine writes its
    // files (a temporary file beside the target, flushed, renamed, the
    // folder flushed): a kill leaves the earlier file whole and no torn one,
    // and what a killed print left behind goes at a later write there.
    QByteArray pdf;
    {
        // In a block of its own, so that the painter, the writer and the buffer are all finished
        // before the bytes are used.
        QBuffer buffer(&pdf);
        if (!buffer.open(QIODevice::WriteOnly)) return false;
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        // Fails when the writer cannot start; nothing has been put on disk by then.
        if (!p.begin(&writer)) return false;
        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        PrintInfo info;
        info.preview = false;
        info.dpi = writer.resolution();
        info.pageSize = Size{page.width(), page.height()};
        QtCanvas c(p, info.pageSize, info.dpi, Font{"宋体", -std::max(1, info.dpi / 8)});
        draw(c, info);
        // Ending the painter writes the closing part of the PDF. Without it the bytes in memory
        // would not be a complete document.
        if (!p.end()) return false;
    }
    if (pdf.isEmpty()) return false;
    // Earlier versions wrote "<name>.part-<pid>" beside the file; one whose
    // process is gone is what a kill left.
    std::error_code ec;
    const std::string part = target.filename().string() + ".part-";
    // A bare file name has no folder part, and an empty path cannot be listed, so the current
    // folder is named instead.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The forms with an error code do not throw. If the folder cannot be read the loop just ends,
    // and the page is written all the same.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, part.size(), part) != 0) continue;
        const std::string pid = name.substr(part.size());
        struct stat st {};
        // Only a regular file of our own user, with nothing but digits after the prefix, is
        // considered. Nine digits at most keep the number within a 32-bit process id, the largest
        // being 999999999. lstat looks at a link itself and not at what it points to, so links are
        // passed over.
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos ||
            ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH means it does
        // not; another error, such as EPERM for a process of a different user, means it does, and
        // the file stays.
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
    return tvx::ini::WriteFileAtomically(target, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size()))) ==
           tvx::ini::IniStatus::Ok;
}

bool QtBackend::RenderPage(const PrintDrawFn& draw, Size pageSize, int dpi, const std::string& path) {
    // Both sides must lie between 1 and 20000 pixels. At four bytes a pixel the largest page
    // already takes 1.6 GB.
    if (pageSize.cx <= 0 || pageSize.cy <= 0 || pageSize.cx > 20000 || pageSize.cy > 20000) return false;
    QImage img(pageSize.cx, pageSize.cy, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter ends with this block, as an image should not be read while a painter is
        // still at work on it.
        QPainter p(&img);
        PrintInfo info;
        info.preview = false;
        info.dpi = dpi;
        info.pageSize = pageSize;
        QtCanvas c(p, pageSize, dpi, Font{"宋体", -std::max(1, dpi / 8)});
        draw(c, info);
    }
    return SavePng(img, QString::fromStdString(path));
}

void QtBackend::StartTimer(Node& n, int id, int ms) {
    auto key = std::make_pair(static_cast<const Node*>(&n), id);
    // A reference into the map, null for a new key, so the timer made below lands in the map
    // directly.
    QTimer*& t = timers_[key];
    if (!t) {
        t = new QTimer();
        // The timer holds its node weakly: a timeout after the node has gone passes null to
        // FireTimerNow.
        std::weak_ptr<Node> w = n.weak_from_this();
        QObject::connect(t, &QTimer::timeout, [w, id] { FireTimerNow(w.lock(), id); });
    }
    // Starting a timer that is already running sets it back with the new interval, so a second
    // call with the same id replaces the first.
    t->start(ms);
}

void QtBackend::StopTimer(Node& n, int id) {
    auto it = timers_.find(std::make_pair(static_cast<const Node*>(&n), id));
    if (it == timers_.end()) return;
    it->second->stop();
    // Not deleted on the spot, because a handler may stop the very timer that is calling it. Being
    // stopped, it does not fire again before the event loop frees it.
    it->second->deleteLater();
    timers_.erase(it);
}

bool QtBackend::TestType(Node& n, char32_t ch) {
    QWidget* v = W(n);
    if (!v) return false;
    // Backspace and Enter are the control characters that exist as keys here. For others the
    // caller gets false and no event is sent.
    if (ch < 0x20 && ch != 0x08 && ch != 0x0D) return false;   // control characters: the model path
    QKeyEvent* e;
    if (ch == 0x08) e = new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
    else if (ch == 0x0D) e = new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"));
    else if (ch == U' ') e = new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(" "));   // as the keyboard sends it
    else e = new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromStdU32String(std::u32string(1, ch)));
    // sendEvent delivers at once and does not take the event over, so it is deleted right after.
    // The character travels as the event's text, which is where CharOfKey looks for it.
    QCoreApplication::sendEvent(v, e);
    delete e;
    return true;
}

bool QtBackend::TestClick(Node& n) {
    auto* b = dynamic_cast<QPushButton*>(W(n));
    if (!b) return false;
    // Ends in the same signal as a click of the user's. Qt ignores the call on a disabled button,
    // and the result is true even then.
    b->click();
    return true;
}

bool QtBackend::TestMouse(Node& n, const char* what, Point p) {
    auto* b = dynamic_cast<ButtonWidget*>(W(n));
    if (!b) return false;
    const QPointF local(p.x, p.y);
    const QPointF global = b->mapToGlobal(local);
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        // `held` is the state after the event, as Qt reports it: the left button for a press, none
        // for a release.
        QMouseEvent e(type, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    };
    const std::string_view ev(what);
    if (ev == "down") {
        send(QEvent::MouseButtonPress, Qt::LeftButton);
    } else if (ev == "up") {
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    } else if (ev == "dblclick") {
        // A double click is four events in Qt: press, release, double click, release. The first
        // click therefore takes effect before the second is recognised.
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    } else {
        return false;
    }
    return true;
}

namespace {

// Where one caption's ink goes beyond its control, or empty.
std::string CaptionCut(const Node& n) {
    // Only kinds whose caption is painted as text in a known place are measured; other controls
    // give an empty answer.
    const ControlKind k = n.kind;
    if (k != ControlKind::Static && k != ControlKind::Button && k != ControlKind::CheckBox &&
        k != ControlKind::Radio && k != ControlKind::GroupBox)
        return {};
    // The mark of the shortcut letter takes no room on screen, so it is removed before measuring,
    // except in a static that shows it as it is.
    const std::string text = (k == ControlKind::Static && n.Has("noprefix")) ? n.text : StripPrefix(n.text);
    if (text.empty()) return {};
    const QString t = QString::fromStdString(text);
    const QFontMetricsF fm(ToQFont(EffectiveFont(n)));
    const double w = n.rect.Width(), h = n.rect.Height();
    // Measured from the baseline: the top is negative for what lies above it. Adding the
    // baseline's place in the control gives the ink's place there.
    const QRectF ink = fm.tightBoundingRect(t);
    const double advance = fm.horizontalAdvance(t);
    // Widths to half a pixel; the ink's top and bottom as whole pixels
    // (tightBoundingRect rounds outward).
    const double slack = 0.5, inkSlack = 1.0;
    std::string cut;
    auto need = [&](bool fits, const std::string& what) {
        // The first complaint is kept, so a caption that is both too wide and too high is reported
        // for its width.
        if (!fits && cut.empty()) cut = what;
    };
    auto widths = [](double have, double want) {
        // The need is rounded up and the room down, so a slight excess still shows as one: 100.6
        // in a room of 100 reads "(101 > 100)".
        return " (" + std::to_string(static_cast<int>(std::ceil(want))) + " > " + std::to_string(static_cast<int>(have)) + ")";
    };
    // A single line whose line box is centred in (or starts at the top of) a
    // height: its ink stays inside.
    auto line = [&](double room, double height, bool centred) {
        // In a height of 20, a font 16 high with an ascent of 12 starts at 2 and has its baseline
        // at 14. Ink from -10 to 3 then lies between 4 and 17, which fits.
        const double top = centred ? (height - fm.height()) / 2 : 0;
        const double baseline = top + fm.ascent();
        // The smaller of the two widths decides, so blank space after the last letter does not
        // count as cut off, nor does a letter that leans slightly past its advance.
        need(std::min(advance, ink.right()) <= room + slack, "width" + widths(room, advance));
        need(baseline + ink.top() >= -inkSlack, "top");
        need(baseline + ink.bottom() <= height + inkSlack, "bottom");
    };
    switch (k) {
    case ControlKind::Static:
        if (n.Has("vcenter")) {
            line(w, h, true);
        } else {
            // Word-wrapped from the top; a word longer than the width is cut.
            const QRectF wrapped = fm.boundingRect(QRectF(0, 0, std::max(1.0, w), 100000), Qt::TextWordWrap, t);
            const int lines = std::max(1, static_cast<int>(std::lround(wrapped.height() / fm.lineSpacing())));
            need(wrapped.width() <= w + slack, "width" + widths(w, wrapped.width()));
            need(fm.ascent() + ink.top() >= -inkSlack, "top");
            need((lines - 1) * fm.lineSpacing() + fm.ascent() + ink.bottom() <= h + inkSlack, "bottom");
        }
        break;
    case ControlKind::Button:
        line(w - 4, h, true);   // inside the button's frame
        break;
    case ControlKind::CheckBox:
    case ControlKind::Radio: {
        QStyle* style = QApplication::style();
        const bool box = k == ControlKind::CheckBox;
        // The mark and the gap beside it come from the current style, so the room left for the
        // caption agrees with what that style uses.
        const double indicator = style->pixelMetric(box ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth) +
                                 style->pixelMetric(box ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
        line(w - indicator, h, true);
        break;
    }
    case ControlKind::GroupBox:
        need(advance <= w - 12 + slack, "width" + widths(w - 12, advance));   // the title sits 8 in, 4 more on its right
        break;
    default:
        break;
    }
    return cut;
}

bool ShownChainOf(const Node& n) {
    for (const Node* p = &n; p;) {
        // A hidden parent hides everything in it. A top-level dialog is the exception: it may not
        // have been opened yet, and its captions are still to be checked.
        if (!p->visible && !(p->IsTopLevel() && p->isDialog)) return false;
        // `up` ends with this turn of the loop while `p` goes on as a plain pointer, so the tree
        // must not change during the walk. CutCaptions holds the model lock for that.
        auto up = p->parent.lock();
        p = up.get();
    }
    return true;
}

}  // namespace

std::vector<std::string> QtBackend::CutCaptions(Node& root) {
    std::vector<std::string> out;
    Lock l(ModelMutex());
    std::function<void(const Node&, int)> walk = [&](const Node& n, int dialogId) {
        // A node that has ended is left out together with everything below it.
        if (!n.alive) return;
        // A caption is reported under the nearest dialog around it, so a page within a dialog
        // gives its own id. An entry reads like this: 12/34 "Name": width (101 > 95).
        const int here = n.isDialog ? n.id : dialogId;
        if (!n.isDialog && ShownChainOf(n)) {
            const std::string cut = CaptionCut(n);
            if (!cut.empty())
                out.push_back(std::to_string(here) + "/" + std::to_string(n.id) + " \"" + n.text + "\": " + cut);
        }
        for (const auto& c : n.children) walk(*c, here);
    };
    walk(root, root.id);
    return out;
}

bool QtBackend::TestQueueClick(Node& n) {
    auto* b = dynamic_cast<ButtonWidget*>(W(n));
    if (!b) return false;
    // The middle of the button. The press and the release use the same point, so together they
    // make a click.
    const QPointF local(b->width() / 2.0, b->height() / 2.0);
    const QPointF global = b->mapToGlobal(local);
    // As the window system delivers a click: to the top-level window, which
    // passes it to the widget under the pointer.
    QObject* receiver = b;
    QPointF at = local;
    if (QWindow* handle = b->window()->windowHandle()) {
        receiver = handle;
        // The window's handle takes positions counted from the window's corner, not from the
        // button's.
        at = b->mapTo(b->window(), local);
    }
    // Posted, not sent: the events wait in the queue until the event loop gets to them, and the
    // queue owns and frees them. TestMouse by contrast delivers its events before it returns.
    QCoreApplication::postEvent(receiver, new QMouseEvent(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(receiver, new QMouseEvent(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
    return true;
}

bool QtBackend::TestFrameResize(Node& n, Size s) {
    auto* w = dynamic_cast<PaintedWidget*>(W(n));
    if (!w || !w->isWindow() || !w->isVisible()) return false;
    // Held within the window's limits, as a user's drag of the frame would be: asking for 150 x
    // 300 with a minimum of 200 x 100 gives 200 x 300. Without this the wait below would look for
    // a size that cannot come.
    QSize want = QSize(s.cx, s.cy).expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    std::shared_ptr<Node> keep = n.shared_from_this();
    // Sync is not involved, so `syncing` is off and resizeEvent treats this as the user's doing:
    // it updates the model and tells the dialog.
    w->resize(want);
    // The size comes back through the window system's resize event.
    WaitServing([&] {
        Lock l(ModelMutex());
        return !keep->alive || (keep->rect.Width() == want.width() && keep->rect.Height() == want.height());
    }, std::chrono::milliseconds(2000));
    // Also true when the two seconds ran out: it means the resize was asked for, not that the size
    // has arrived.
    return true;
}

bool QtBackend::TestKey(Node& n, Key key) {
    QWidget* v = W(n);
    if (!v) return false;
    int k;
    QString text;
    // The text is given along with the key because CharOfKey reads it for keys without a fixed
    // character. Space, for one, would type nothing without it.
    switch (key) {
    case Key::Enter: k = Qt::Key_Return; text = "\r"; break;
    case Key::Escape: k = Qt::Key_Escape; text = QString(QChar(27)); break;
    case Key::Space: k = Qt::Key_Space; text = " "; break;
    case Key::Tab: k = Qt::Key_Tab; text = "\t"; break;
    case Key::Back: k = Qt::Key_Backspace; text = QString(QChar(8)); break;
    case Key::Delete: k = Qt::Key_Delete; break;
    case Key::Left: k = Qt::Key_Left; break;
    case Key::Right: k = Qt::Key_Right; break;
    case Key::Up: k = Qt::Key_Up; break;
    case Key::Down: k = Qt::Key_Down; break;
    case Key::Home: k = Qt::Key_Home; break;
    case Key::End: k = Qt::Key_End; break;
    default: k = Qt::Key_F1; break;
    }
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    // Sent through the application, so KeyFilter sees them just like real keys. The release is
    // part of it because a button is clicked by Space when the key comes up.
    QCoreApplication::sendEvent(v, &press);
    QCoreApplication::sendEvent(v, &release);
    return true;
}

// Close is not in this list, since a window can be closed by the program as well.
// InputForTheFileDialog adds it for itself.
bool IsUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Whether `w` is the file dialog or a window of it (its lists' popups).
bool WithinFileDialog(const QWidget* w, const QWidget* dialog) {
    // Climbs through the parents and across window borders, so a popup that belongs to the dialog
    // counts as part of it.
    for (; w; w = w->parentWidget())
        if (w == dialog) return true;
    return false;
}

// While a file dialog is being made or is up (RunFileDialog), the user's
// input for our other windows: a key goes on to the dialog's name field (the
// keys typed while the dialog opens reach the window the user clicked in;
// those before it is there wait for it), anything else is
// dropped, as a modal dialog's owner drops it. A box of the dialog's own
// (overwrite?) is modal itself and takes its input the toolkit's way.
bool InputForTheFileDialog(QObject* o, QEvent* e) {
    // Null while the dialog is still being built; the count of dialogs on their way tells that
    // state apart from no dialog at all. Events for a native window object are let through here,
    // because Qt passes them on to a widget, where they are seen again.
    QFileDialog* dialog = OpenFileDialog();
    if ((!dialog && FileDialogsComing() == 0) || !o->isWidgetType() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;   // a box or a list of the dialog (its name completion) takes its input itself
    if (!IsUserInput(e->type()) && e->type() != QEvent::Close) return false;
    QWidget* w = static_cast<QWidget*>(o);
    // The dialog's own widgets get their input untouched. This also stops the copies made by
    // KeyToFileDialog from going round in circles.
    if (dialog && WithinFileDialog(w, dialog)) return false;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        const EarlyKey k = CopyOfKey(*static_cast<QKeyEvent*>(e));
        if (dialog) KeyToFileDialog(*dialog, k);
        else EarlyKeys().push_back(k);   // given to the dialog once it is up
        // Taken: an ignored key would go on to the control's parents, each
        // handing it to the dialog once more.
        e->accept();
        return true;
    }
    // Returning true keeps the event from its receiver. For a close the ignored mark matters too:
    // it tells Qt that the window stays open.
    e->ignore();
    return true;
}

bool QtBackend::KeyFilter::eventFilter(QObject* o, QEvent* e) {
    // The order of the tests is a ranking: a file dialog comes first, then a running job that
    // drops input, then the wheel, and last the few keys that mean something to a dialog.
    if (InputForTheFileDialog(o, e)) return true;
    // While a job runs on this thread the user's input is thrown away, but
    // for a click on a close button, which waits for the job to end.
    if (DroppingInput() && IsUserInput(e->type())) {
        // The window system's events reach the top-level window first: the
        // button is the widget under the pointer.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            // widgetAt gives null when none of our widgets is under the pointer, and then there is
            // no click to keep.
            if (QWidget* under = QApplication::widgetAt(static_cast<QMouseEvent*>(e)->globalPosition().toPoint()))
                KeepCloseClick(NodeOfWidget(under));
        }
        return true;
    }
    if (e->type() == QEvent::Wheel && o->isWidgetType()) {
        // The dialogs from the widget under the pointer outwards hear the
        // turn until one takes it (the classic wheel message goes to the
        // parents the same way).
        auto n = NodeOfWidget(o);
        if (!n) return false;
        auto* we = static_cast<QWheelEvent*>(e);
        const int delta = we->angleDelta().y();
        // A purely sideways turn has no vertical part and is left to Qt.
        if (delta == 0) return false;
        const QPoint at = we->globalPosition().toPoint();
        // True when a dialog took the turn, and the widget then does not scroll. Otherwise Qt
        // delivers the event as usual.
        return WheelNow(n, delta, Point{at.x(), at.y()});
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::ShortcutOverride)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    Key key;
    // Only Enter, Escape and Space can mean something to the dialog as a whole. Other keys go
    // straight to the widget that has the focus.
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = Key::Enter; break;
    case Qt::Key_Escape: key = Key::Escape; break;
    case Qt::Key_Space: key = Key::Space; break;
    default: return false;
    }
    if (QApplication::activePopupWidget()) return false;   // an open combo list or menu takes its keys
    if (!o->isWidgetType()) return false;
    auto n = NodeOfWidget(o);
    if (!n) return false;
    if (key == Key::Space && TakesSpaceAsText(*n)) return false;   // typed as text
    if (key == Key::Space && TakesSpaceAsClick(*n)) return false;  // the button's own click, in a page too
    // Covers the press, the release and the shortcut test that precedes them, so the control gets
    // no part of the key.
    if (SwallowsKeysFor(*n)) return true;
    if (e->type() != QEvent::KeyPress || key == Key::Space) return false;   // Space: the button's own click
    if (key == Key::Enter) {
        // A multi-line edit marked "wantreturn" keeps Enter for itself, and it arrives in
        // CharOfKey as a line break. In other controls it goes on to KeyNow below.
        Lock l(ModelMutex());
        if (n->kind == ControlKind::Edit && n->multiLine && n->Has("wantreturn")) return false;
    }
    // Called for a press of Enter or Escape only. The result decides whether the key ends here or
    // still reaches the widget.
    return KeyNow(n, key);
}

}  // namespace

// The caller receives the only pointer to the new object. Nothing of Qt is started yet: the
// application object is looked for or made in Start, which can still say no.
Backend_* CreateQtBackend() { return new QtBackend(); }

}  // namespace ui
