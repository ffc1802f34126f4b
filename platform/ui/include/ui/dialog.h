// Dialogs made from templates, modal or modeless.
//
// A Dialog object may outlive its window (page objects are global and
// their windows are created on first use and destroyed later): Create or
// DoModal makes the window from the template, DestroyWindow removes it, the
// object stays and can create it again.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ui/resources.h"
#include "ui/window.h"

namespace ui {

// Results of DoModal and EndDialog (the classic IDOK / IDCANCEL values).
enum : int { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

// The kinds of size change reported to Dialog::OnSize (the classic SIZE_
// values).
enum class SizeType { Restored = 0, Minimized = 1, Maximized = 2, MaxShow = 3, MaxHide = 4 };

// Where a point of a dialog's client area lies for sizing (the classic
// WM_NCHITTEST answers the layer knows).
enum class HitArea {
    Client,             // an ordinary press
    BottomRightBorder,  // a left press sizes the window by its bottom-right corner
};

// Size limits of a dialog, in client pixels (the layer draws no frame of
// its own, so the window size is the client size).
struct MinMaxInfo {
    std::optional<Size> minTrack;      // smallest size the user can size it to
    std::optional<Size> maxTrack;      // largest
    std::optional<Rect> maximized;     // place and size when maximised
};

class Dialog : public Window {
public:
    // templateId: the dialog template; resources: where to look for it
    // (default: DefaultResources()).
    explicit Dialog(int templateId);
    Dialog(int templateId, ResourceSet resources);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int TemplateId() const { return templateId_; }
    const ResourceSet& Resources() const { return resources_; }
    Window GetWindow() const { return *this; }   // the handle of the window (null before Create)

    // Modeless: creates the window (hidden unless the template says
    // "visible"), calls OnInitDialog, returns false when the template is
    // missing or the window exists already. A child-style template with no
    // parent becomes a child of MainWindow(), as the classic framework
    // takes the application's main window.
    bool Create(Window parent = {});
    bool IsCreated() const;

    // Modal: creates the window, calls OnInitDialog, shows it and serves
    // events until EndDialog; returns the EndDialog value (-1 when the
    // template is missing). Headless: the script for this template id runs
    // (test::OnModal); without one the test fails and -1 is returned.
    int DoModal(Window parent = {});
    void EndDialog(int result);
    bool IsModal() const;

    // Destroys the window (OnDestroy first); the object stays.
    void DestroyWindow();

    // Controls by id. Null handle when absent or of another kind.
    Window Item(int id) const;
    template <class T> T ItemAs(int id) const { return T(Item(id)); }
    Static GetStatic(int id) const { return Static(Item(id)); }
    Button GetButton(int id) const { return Button(Item(id)); }
    Edit GetEdit(int id) const { return Edit(Item(id)); }
    ComboBox GetCombo(int id) const { return ComboBox(Item(id)); }
    ListView GetList(int id) const { return ListView(Item(id)); }
    ProgressBar GetProgress(int id) const { return ProgressBar(Item(id)); }
    DatePicker GetDatePicker(int id) const { return DatePicker(Item(id)); }
    CustomArea GetCustom(int id) const { return CustomArea(Item(id)); }
    void SetItemText(int id, const std::string& text) { Item(id).SetText(text); }
    std::string GetItemText(int id) const { return Item(id).GetText(); }

    // Handlers by id, as an alternative to overriding OnCommand.
    void OnClick(int id, std::function<void()> handler);
    void OnNotify(int id, Notify code, std::function<void()> handler);

    // Cursor over one of the dialog's controls, and everywhere else on the
    // dialog (OnSetCursor-by-control).
    void SetControlCursor(int id, const Cursor& cursor);
    void SetDefaultCursor(const Cursor& cursor);

    // Enter, Escape and Space: when swallowed (the default for child-style
    // dialogs and for dialogs with SetSwallowKeys(true), and inherited by
    // every dialog inside one) the key presses of the window and of every
    // control inside it do nothing, so they never close the main window or
    // a page; only Space on a focused button still clicks it. Otherwise
    // Enter calls OnOK and Escape OnCancel; Space clicks the focused button.
    void SetSwallowKeys(bool on);
    bool SwallowsKeys() const;

    // The pixel size of the template (dialog units through its font).
    Size TemplatePixelSize() const;
    DialogBaseUnits BaseUnits() const;
    // Value sent with the last notification (heading column of HeaderClick).
    int LastNotifyValue() const { return lastNotifyValue_; }

    // Starts moving the window with the mouse: the window manager's
    // interactive move, asked for while the left button is down (from the
    // press on the background: OnMouse "down"). Every request is counted
    // (test::MoveRequests), with or without a window manager that follows.
    void BeginMoveDrag();

    // The dialog's context menu: shown when the user asks for a context
    // menu on the dialog or on a control of it (a right press, the menu
    // key); the chosen command reaches OnContextCommand. The window
    // managers offer no system menu of the program's own, so the items a
    // classic dialog adds to its system menu (About) stand here. An empty
    // menu (the default) shows none. May be set before the window exists.
    void SetContextMenu(Menu menu);
    const Menu& ContextMenu() const { return contextMenu_; }

    // Keeps a top-level dialog above the other windows (the classic
    // top-most window). A window manager may ignore it (a Wayland
    // compositor decides the stacking itself); the flag is kept anyway.
    // May be set before the window exists.
    void SetStaysOnTop(bool on);
    bool StaysOnTop() const { return staysOnTop_; }
    void Minimize();
    bool IsMinimized() const;
    // Maximize fills the maximised rectangle (SetMaximizedRect, else the
    // screen for a top-level window and the parent's client area for a
    // child), within the largest tracking size; Restore goes back to the
    // place before it (and out of a minimised state). Both report OnSize.
    void Maximize();
    void Restore();
    bool IsMaximized() const;

    // Size limits the user's sizing keeps to: the sizing area
    // (OnNcHitTest), the window frame of a "thickframe" dialog, and
    // Maximize. Sizes set by the program (Resize) are taken as they are.
    // They may be set before the window exists and stay for later windows.
    void SetMinTrackSize(Size size);
    void SetMaxTrackSize(Size size);
    void SetMaximizedRect(const Rect& rect);
    // Fills in the limits that are set and leaves the others as they are.
    void GetMinMaxInfo(MinMaxInfo& info) const;

protected:
    // Overridables, all on the user-interface thread.
    virtual bool OnInitDialog() { return true; }
    // Default: the OnClick/OnNotify handler of (id, code); without one, a
    // click of push button kIdOk calls OnOK and of kIdCancel OnCancel, as
    // the classic dialog's command map does.
    virtual void OnCommand(int id, Notify code);
    virtual void OnPaint(Canvas& canvas);          // default: nothing (the dialog background colour)
    virtual void OnOK() { EndDialog(kIdOk); }      // Enter (not swallowed), button kIdOk
    virtual void OnCancel() { EndDialog(kIdCancel); }  // Escape, close box, button kIdCancel
    virtual void OnClose() { OnCancel(); }          // the caption's close box
    virtual void OnDestroy() {}
    virtual void OnTimer(int /*timerId*/) {}
    virtual void OnMouse(const char* /*what*/, const MouseEvent& /*e*/) {}  // on the dialog's background
    virtual void OnShow(bool /*shown*/) {}
    // The client area changed size to cx x cy pixels (WM_SIZE): by Resize
    // or MoveResize, by the user sizing the window (the sizing area, the
    // window frame), by Maximize, Minimize and Restore (Minimized reports
    // the size the window keeps). Not at creation.
    virtual void OnSize(SizeType /*type*/, int /*cx*/, int /*cy*/) {}
    // Where a point of the client area lies (WM_NCHITTEST). A left press
    // where this answers BottomRightBorder sizes the window until the button
    // is released; such presses and the moves of the drag do not reach
    // OnMouse. Default: Client everywhere.
    virtual HitArea OnNcHitTest(Point /*clientPoint*/) { return HitArea::Client; }
    // The system colours changed (SetSysColor); the windows are repainted
    // anyway (WM_SYSCOLORCHANGE).
    virtual void OnSysColorChange() {}
    // A request of one of the dialog's vertical scroll bars (WM_VSCROLL);
    // `thumb` is the thumb's position for ThumbTrack and ThumbPosition.
    // A dialog may call it itself with a null bar (a request of its own).
    virtual void OnVScroll(ScrollRequest /*request*/, int /*thumb*/, ScrollBar /*bar*/) {}
    // A turn of the mouse wheel over the dialog or one of its controls
    // (WM_MOUSEWHEEL): delta 120 a step away from the user, -120 towards
    // him; `screenPoint` where the pointer is. True when handled; otherwise
    // the dialog it lies in hears it next.
    virtual bool OnMouseWheel(int /*delta*/, Point /*screenPoint*/) { return false; }
    // A command chosen from the context menu (SetContextMenu).
    virtual void OnContextCommand(int /*command*/) {}

private:
    friend struct DialogAccess;   // the layer's backends call the overridables
    int templateId_;
    ResourceSet resources_;
    std::map<std::pair<int, int>, std::function<void()>> handlers_;
    int lastNotifyValue_ = 0;
    int swallowKeys_ = -1;        // -1 = by style
    MinMaxInfo limits_;
    Menu contextMenu_;
    bool staysOnTop_ = false;
};

// The application's main window (the host's main dialog); child-style
// dialogs created without a parent go into it.
void SetMainWindow(Window w);
Window MainWindow();

}  // namespace ui
