// Window handles: the dialog layer's HWND.
//
// A Window is a cheap handle (copy it freely). The window itself belongs to
// its parent dialog; once it is destroyed every handle to it becomes
// "dead": setters do nothing and getters return empty values, so a handle
// kept past its window is harmless. The typed handles (Edit, ComboBox, ...)
// add the operations of one control kind; Dialog::Item<T>(id) gives a null
// handle when the control is of another kind.
//
// Threads: every operation may be called from any thread. Setters called
// away from the user-interface thread store the value at once and post the
// repaint and the change notification to the user-interface thread, in
// order; getters read the stored state. Callbacks (paint, char hook,
// notifications, timers) always run on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/resources.h"
#include "ui/types.h"

namespace ui {

class Dialog;
struct Node;   // the layer's window record (private)

// Notification codes that reach Dialog::OnCommand with the control id.
enum class Notify {
    Clicked,        // button, check box, radio (BN_CLICKED)
    DoubleClicked,  // list view row activated; owner-drawn button double-clicked (see Button)
    SelChange,      // combo box selection changed by the user (CBN_SELCHANGE)
    DropDown,       // combo list about to open
    EditChange,     // edit text changed (EN_CHANGE): by the user or by SetText
    SetFocus,
    KillFocus,
    HeaderClick,    // list view column heading clicked (column in Dialog::LastNotifyValue)
    RowChanged,     // list view selection changed
    DateChange,     // date picker: a date picked by the user (DTN_DATETIMECHANGE)
};
const char* NotifyName(Notify n);

// Mouse state for mouse callbacks.
struct MouseEvent {
    Point pos;              // client coordinates of the window
    bool leftDown = false;  // left button held
    bool rightDown = false;
};

// Keys that do not produce characters.
enum class Key { Enter, Escape, Space, Tab, Back, Delete, Left, Right, Up, Down, Home, End, F1 };

class Window {
public:
    Window() = default;
    explicit Window(std::shared_ptr<Node> node);
    virtual ~Window() = default;
    Window(const Window&) = default;
    Window& operator=(const Window&) = default;

    bool IsNull() const;          // no window, or destroyed
    explicit operator bool() const { return !IsNull(); }
    bool operator==(const Window& other) const;

    // Identity.
    int Id() const;               // control id (-1 when none); dialogs: template id
    ControlKind Kind() const;     // controls only
    bool IsDialog() const;
    Window Parent() const;
    Window TopLevel() const;      // the top-level window this one lives in
    Dialog* OwnerDialog() const;  // the Dialog object this window is (or is in)
    std::vector<Window> Children() const;
    Window Child(int id) const;   // direct or nested child with this id

    // Opaque token for the C boundary (GetMainDlgPoint); FromToken checks it.
    void* Token() const;
    static Window FromToken(void* token);

    // Text (UTF-8). Edits: the content; buttons and statics: the caption;
    // dialogs: the caption bar.
    void SetText(const std::string& text);
    std::string GetText() const;
    // The tip shown while the pointer rests on the window; empty: none.
    void SetToolTip(const std::string& text);
    std::string GetToolTip() const;

    // State.
    void Enable(bool enable);
    bool IsEnabled() const;       // own flag
    void Show(bool show);
    bool IsVisible() const;       // own flag (not whether the parent is shown)
    bool IsShownOnScreen() const; // own flag and every parent's
    void SetFocus();
    bool HasFocus() const;

    // Tab order: the next control after this one among its parent's
    // children (creation order, round to the first) that is a tab stop,
    // shown and enabled; the previous one with previous = true. Null when
    // there is no other (GetNextDlgTabItem).
    Window NextTabItem(bool previous = false) const;
    // Push buttons, edits, combo boxes, check boxes, radios and list views
    // are tab stops unless their template says "notabstop"; the other kinds
    // only with "tabstop".
    bool IsTabStop() const;

    // Enable changed the window's own flag (WM_ENABLE): called on the
    // user-interface thread, before the view hears of it, so a control that
    // held the focus still holds it and can pass it on.
    void SetEnableHandler(std::function<void(bool enabled)> handler);
    // The system colours changed (SetSysColor): called on the user-interface
    // thread for every window that has one (WM_SYSCOLORCHANGE); every window
    // is repainted anyway.
    void SetSysColorHandler(std::function<void()> handler);

    // The icon of a top-level window's caption bar and task-bar entry
    // (stored for any window; shown for top-level ones).
    void SetWindowIcon(const Icon& icon);
    Icon GetWindowIcon() const;

    // Geometry, in pixels, relative to the parent's client area (top-level
    // windows: the screen). The window rectangle equals the client
    // rectangle: the layer draws no frame of its own.
    void Move(int x, int y);                  // keeps the size
    void MoveResize(const Rect& r);
    void Resize(int cx, int cy);
    Rect GetRect() const;                     // in the parent's client coordinates
    Rect GetClientRect() const;               // (0, 0, width, height)
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    Rect GetScreenRect() const;

    // Looks: colours (kNoColor = the kind's default), font, cursor.
    void SetTextColor(Color c);
    void SetBkColor(Color c);
    Color GetTextColor() const;
    Color GetBkColor() const;
    void SetFont(const Font& font);           // Font{} = back to the dialog font
    Font GetFont() const;                     // the font in effect
    void SetCursor(const Cursor& cursor);     // cursor over this window
    Cursor GetCursor() const;

    // Painting.
    void Invalidate();                        // repaint later
    void UpdateNow();                         // paint now what waits to be painted (after
                                              // Invalidate or a change; nothing else)

    // Timers: the owning dialog's OnTimer(id) (or the handler below) runs
    // every `ms` milliseconds on the user-interface thread until killed.
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    void SetTimerHandler(std::function<void(int timerId)> handler);

    // Mouse callbacks for any window (controls, custom areas).
    void SetMouseHandler(std::function<void(const char* what, const MouseEvent&)> handler);
    //   what: "down", "up", "move", "dblclk", "rdown", "rup", "enter", "leave"

    // A paint callback replacing the kind's own look (custom areas, owner-
    // drawn statics); dialogs use Dialog::OnPaint.
    void SetPaintHandler(std::function<void(Canvas&)> paint);

    // This control's own notifications (clicks, selection changes, ...),
    // called before its dialog's OnCommand; for controls created at run
    // time inside a non-dialog window (a button in a static container).
    void SetNotifyHandler(std::function<void(Notify)> handler);

    // Destroys the window and its children (dialogs: see Dialog::DestroyWindow).
    void Destroy();

    // Moves every child window by (dx, dy) pixels and repaints this one: the
    // contents of the window scroll (ScrollWindow); the window itself stays.
    void ScrollChildren(int dx, int dy);

    // Creates a control as a child of this window at run time (pixels).
    Window CreateChild(ControlKind kind, int id, const Rect& r, const std::string& text,
                       const std::vector<std::string>& flags = {});

    std::shared_ptr<Node> node() const { return node_.lock(); }

protected:
    std::weak_ptr<Node> node_;
};

// Static text, frames, group boxes, pictures and icons.
class Static : public Window {
public:
    using Window::Window;
    Static() = default;
    explicit Static(const Window& w);
    void SetAlign(Align a);
    Align GetAlign() const;
    void SetBitmap(const Bitmap& b);          // picture statics (stretched to the control when "stretch")
    Bitmap GetBitmap() const;
    void SetIcon(const Icon& i);
    Icon GetIcon() const;
};

// State handed to an owner-drawn button's paint callback.
struct ButtonDrawState {
    Rect rect;              // the whole button, (0, 0, w, h)
    bool pressed = false;   // ODS_SELECTED
    bool focused = false;   // ODS_FOCUS
    bool disabled = false;  // ODS_DISABLED
    bool hovered = false;   // the mouse is over it
    bool isDefault = false; // default push button
    bool checked = false;
};

// Push buttons (also owner-drawn), check boxes and radio buttons.
class Button : public Window {
public:
    using Window::Window;
    Button() = default;
    explicit Button(const Window& w);
    // Check boxes and radios: 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int state);
    int GetCheck() const;
    bool IsOwnerDraw() const;
    // Makes the button owner-drawn and sets its painter.
    void SetOwnerDraw(std::function<void(Canvas&, const ButtonDrawState&)> paint);
    // Mouse entering (true) and leaving (false) the button.
    void SetHoverHandler(std::function<void(bool entered)> handler);
    bool IsHovered() const;
    bool IsPressed() const;
    bool IsDefault() const;
    void SetDefault(bool isDefault);
    // A double click on an owner-drawn button gives one Notify::Clicked and
    // one Notify::DoubleClicked (BN_DOUBLECLICKED), unless this is on: then
    // the second press counts as a press and the double click as two clicks
    // (the handler sees "down", not "dblclk"). Other buttons always take a
    // double click as two clicks. Default off.
    void SetDoubleClickAsTwoClicks(bool on);
    bool DoubleClickAsTwoClicks() const;
    void SetBitmap(const Bitmap& b);          // plain (not owner-drawn) buttons with a picture
    void SetIcon(const Icon& i);
    // Acts as a click by the user: Notify::Clicked when enabled and shown.
    bool Click();
};

// Single- and multi-line edits.
class Edit : public Window {
public:
    using Window::Window;
    Edit() = default;
    explicit Edit(const Window& w);
    void SetReadOnly(bool on);
    bool IsReadOnly() const;
    void SetLimitText(int maxChars);          // 0 = no limit (counted in characters)
    int GetLimitText() const;
    bool IsMultiLine() const;
    // Selection in characters: [start, end); caret at end.
    void SetSel(int start, int end);          // (0, -1) selects all; (-1, -1) none
    void GetSel(int& start, int& end) const;
    int CaretIndex() const;
    void ReplaceSel(const std::string& text); // as typing it (no char hook)
    void ScrollCaret();
    int LineCount() const;

    // The per-character hook: every typed character (WM_CHAR: printable
    // characters, backspace 0x08, Ctrl+V 0x16, Ctrl+C 0x03, Ctrl+X 0x18,
    // Enter 0x0D in multi-line edits) goes to the hook before the edit
    // sees it. The hook calls DefaultChar(ch) to let the edit process the
    // character (insert, delete, paste); otherwise the character is dropped.
    using CharHook = std::function<void(Edit& edit, char32_t ch)>;
    void SetCharHook(CharHook hook);
    // The edit's own processing of one character (respects read-only,
    // upper-case, digits-only, the limit).
    void DefaultChar(char32_t ch);
    // Delivers one character as if typed (through the hook).
    void TypeChar(char32_t ch);
    void TypeText(const std::string& utf8);   // each character through TypeChar
};

// Drop-down lists, drop-downs and log combos.
class ComboBox : public Window {
public:
    using Window::Window;
    ComboBox() = default;
    explicit ComboBox(const Window& w);
    int AddString(const std::string& text);           // index, -1 on failure
    int InsertString(int index, const std::string& text);  // -1 = at the end
    int DeleteString(int index);                      // remaining count, -1 when out of range
    void ResetContent();
    int GetCount() const;
    std::string GetItemText(int index) const;         // "" when out of range
    std::vector<std::string> Items() const;
    int GetCurSel() const;                            // -1 = none
    int SetCurSel(int index);                         // -1 clears; returns the new selection or -1
    int FindStringExact(const std::string& text) const;  // -1 when absent
    void SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // A shorter form of an item that the closed box shows while the item is
    // chosen (the list shows the item's text); empty: the text itself.
    void SetItemLabel(int index, const std::string& label);
    std::string ShownText() const;                    // what the closed box shows
    bool IsDropDownList() const;                      // not editable
    // Acts as the user choosing an item: SetCurSel and Notify::SelChange.
    bool Select(int index);
};

// A calendar date as a date picker holds it.
struct Date {
    int year = 2000, month = 1, day = 1;
    bool operator==(const Date&) const = default;
};
// Whether `d` is a day of the Gregorian calendar in years 1601 to 9999.
bool IsValidDate(const Date& d);
// The last day of `month` (1 to 12) in `year`; 0 for another month.
int DaysInMonth(int year, int month);

// Date pickers (date only; 2000-01-01 until a date is set).
class DatePicker : public Window {
public:
    using Window::Window;
    DatePicker() = default;
    explicit DatePicker(const Window& w);

    // A date that is not a calendar day is refused (false) and the shown
    // date stays; setting sends no notification.
    bool SetDate(const Date& d);
    Date GetDate() const;
    // Acts as the user picking a date: SetDate and Notify::DateChange when
    // the date is a calendar day that differs from the shown one.
    bool Pick(const Date& d);
};

// Progress bars.
class ProgressBar : public Window {
public:
    using Window::Window;
    ProgressBar() = default;
    explicit ProgressBar(const Window& w);
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);                      // previous position; clamped to the range
    int GetPos() const;
    void SetStep(int step);
    int StepIt();                             // previous position
    void SetBarColor(Color c);
};

// Report list views.
class ListView : public Window {
public:
    using Window::Window;
    ListView() = default;
    explicit ListView(const Window& w);

    int InsertColumn(int index, const std::string& heading, int width, Align align = Align::Left);  // index or -1
    bool DeleteColumn(int index);
    int GetColumnCount() const;
    std::string GetColumnHeading(int index) const;
    int GetColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);
    Align GetColumnAlign(int index) const;

    int InsertRow(int index, const std::string& text0);   // index -1 or past the end = append
    int GetRowCount() const;
    bool DeleteRow(int row);
    void DeleteAllRows();
    bool SetCellText(int row, int column, const std::string& text);
    std::string GetCellText(int row, int column) const;
    void SetRowData(int row, intptr_t data);
    intptr_t GetRowData(int row) const;

    // Cell colours; kNoColor = the list's default colours.
    void SetCellColors(int row, int column, Color text, Color background);
    Color GetCellTextColor(int row, int column) const;
    Color GetCellBkColor(int row, int column) const;
    void SetDefaultColors(Color text, Color background);

    int GetSelectedRow() const;               // -1 = none
    void SetSelectedRow(int row);

    // Reorders the rows with a comparison of their row data (negative: a
    // before b), as a stable merge sort that stays inside the rows whatever
    // the comparison answers (it need not be a consistent order).
    void SortRows(const std::function<int(intptr_t a, intptr_t b)>& compare);

    // The sort arrow in a heading: column -1 = none.
    void SetSortArrow(int column, bool ascending);
    int GetSortArrowColumn() const;
    bool GetSortArrowAscending() const;

    // Heading clicks (also reach OnCommand as Notify::HeaderClick).
    void SetHeaderClickHandler(std::function<void(int column)> handler);
    // A cell painter replacing the list's own cell drawing (custom draw).
    void SetCellPaintHandler(std::function<void(Canvas&, int row, int column, const Rect& cell, bool selected)> paint);
    // A heading painter (owner-drawn heading items).
    void SetHeaderPaintHandler(std::function<void(Canvas&, int column, const Rect& item, bool pressed)> paint);

    // Acts as the user clicking a heading / a row.
    bool ClickHeader(int column);
    bool ClickRow(int row);
};

// What a vertical scroll bar asks its dialog to do (the classic SB_ codes):
// Dialog::OnVScroll hears it with the thumb's position for ThumbTrack and
// ThumbPosition. The bar itself does not move: the dialog sets the new
// position (SetScrollInfo / SetScrollPos).
enum class ScrollRequest {
    LineUp,          // the upper arrow
    LineDown,        // the lower arrow
    PageUp,          // the trough above the thumb
    PageDown,        // the trough below the thumb
    ThumbPosition,   // the thumb released at a position
    ThumbTrack,      // the thumb dragged to a position
    Top,
    Bottom,
    EndScroll,       // the mouse button released (after every other request of the mouse)
};
const char* ScrollRequestName(ScrollRequest r);

// The scroll state (the classic SCROLLINFO): a position from minimum to
// maximum - page + 1 (to maximum with no page); the track position is where
// the thumb is being dragged.
struct ScrollInfo {
    int minimum = 0;
    int maximum = 100;
    int page = 0;
    int position = 0;
    int trackPosition = 0;
    friend bool operator==(const ScrollInfo&, const ScrollInfo&) = default;
    // The last position the thumb can take.
    int LastPosition() const { return page > 0 ? maximum - page + 1 : maximum; }
};

// Vertical scroll bars. The mouse on the bar gives its requests: a press on
// an arrow a line, on the trough a page, a drag of the thumb ThumbTrack
// positions and ThumbPosition at its release, every release EndScroll.
class ScrollBar : public Window {
public:
    using Window::Window;
    ScrollBar() = default;
    explicit ScrollBar(const Window& w);
    // The range and page as given (a maximum below the minimum becomes the
    // minimum, a negative page 0); the position and the track position
    // clamped into the range.
    void SetScrollInfo(const ScrollInfo& info, bool redraw = true);
    ScrollInfo GetScrollInfo() const;
    // The previous position; the new one clamped into the range.
    int SetScrollPos(int position, bool redraw = true);
    int GetScrollPos() const;
    // Acts as the user: the request reaches the dialog's OnVScroll (with
    // `thumb` as the thumb position of ThumbTrack and ThumbPosition, which
    // also becomes the track position). False when the bar is disabled,
    // hidden or in no dialog.
    bool Request(ScrollRequest request, int thumb = 0);
};

// Custom areas painted by the program (trend graphs).
class CustomArea : public Window {
public:
    using Window::Window;
    CustomArea() = default;
    explicit CustomArea(const Window& w);
    std::string ClassName() const;            // class=<name> of the template
};

// Pop-up menus (built in code or from a menu template).
struct MenuItem {
    int command = 0;
    std::string text;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    std::vector<MenuItem> items;              // non-empty: a sub-menu
};
struct Menu {
    std::vector<MenuItem> items;
    static Menu FromTemplate(const MenuTemplate& t, int popupIndex = 0);  // the pop-up's items
};
enum class MenuAlign { Left, Right };
// Shows the menu at a screen point and returns the chosen command, 0 when
// dismissed. MenuAlign::Right puts the menu's right edge at x.
int TrackPopupMenu(const Menu& menu, Point screenPos, MenuAlign align, Window owner);

}  // namespace ui
