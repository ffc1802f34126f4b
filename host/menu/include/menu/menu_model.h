// The left-hand menu of the main window, as data.
//
// The menu is a stack of panes: each pane is one main button and the panel
// of sub-buttons under it; at most one pane is open after any operation. The
// model asks the loaded plug-in for its buttons (through MenuSource), keeps
// the captions, visibility and icons of every button, and computes where the
// buttons and panels go. It draws nothing: the pane-stack control of the main
// window (menu/pane_stack.h) shows what the model holds, and tests read the
// model directly.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tvx::menu {

inline constexpr int kMainButtonHeight = 30;       // pixels, every main button
inline constexpr int kPlaceholderButtonId = 101;
inline constexpr int kFirstMainButtonId = 102;     // main button i gets 102 + i ...
inline constexpr int kLastNumberedMainButton = 8;  // ... up to i = 8 (id 110)
inline constexpr int kOverflowMainButtonId = 111;  // every main button from i = 9 on
inline constexpr int kPanelCount = 9;              // panels of main buttons k = 1..9
inline constexpr int kSubButtonsPerPanel = 4;
inline constexpr int kFirstSubButtonId = 1001;     // sub-button j is control 1000 + j
inline constexpr int kIconSubButton = 141;         // every sub-button
inline constexpr int kIconCurrentPage = 142;       // the sub-button of the page chosen last
inline constexpr int kPlaceholderPanelDialog = 129;
inline constexpr int kPlaceholderBitmap = 132;
inline constexpr int kCursorArrow = 161;
inline constexpr int kCursorHand = 162;
// A plug-in that reports more main buttons than this gets this many: the
// window has room for far fewer, and a wild count must not hang the host.
inline constexpr int kMaxMainButtons = 64;

// Control id of main button `index` (from 0).
int MainButtonId(int index);
// Number k (1..9) of the panel that serves main button `index` (from 0):
// index + 1, and 9 for every index from 8 on.
int PanelNumberFor(int index);
// Dialog template of panel k (1..9); 0 for any other k.
int PanelDialogId(int k);
// Cursor for the control under the mouse in the main window or a panel:
// the hand over a main button (ids 101..111) or a sub-button (1001..1004).
int MainWindowCursorFor(int controlId);
int PanelCursorFor(int controlId);

// What the menu asks of the loaded plug-in. The host's loader implements
// it over the plug-in's exports; texts are taken as the plug-in wrote them.
class MenuSource {
public:
    virtual ~MenuSource() = default;
    virtual int ButtonCount() = 0;                         // GetListButtonNumber
    virtual std::string ButtonName(int index) = 0;         // GetBtnName, index from 0
    virtual int SubButtonCount(int button) = 0;            // GetSubBtnState, button from 1
    virtual std::string SubButtonName(int button, int sub) = 0;  // GetSubBtnName
    virtual bool HasSetBtnDown() = 0;                      // the optional export is bound
    virtual void SetBtnDown(int button, int sub) = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct SubButton {
    int controlId = 0;
    std::string caption;
    bool visible = true;
    int icon = kIconSubButton;
};

struct Panel {
    int number = 0;    // k = 1..9; 0 for the placeholder panel
    int dialogId = 0;  // the template the panel is made from
    std::array<SubButton, kSubButtonsPerPanel> buttons;
};

struct MainButton {
    int controlId = 0;
    std::string caption;
};

struct Pane {
    MainButton button;
    Panel panel;
    bool open = false;
    unsigned serial = 0;  // given by AddPane, unique within the model's life
};

// Where one pane goes in the pane stack's client area.
struct PanePlacement {
    Rect button;
    Rect panel;          // empty when the panel is hidden
    bool panelVisible = false;
};

// The panel of the placeholder pane (dialog 129): its four template
// buttons hidden for good.
Panel CreatePlaceholderPanel();
// The panel of main button `index` (from 0): panel k = index + 1 (9 from
// index 8 on) with its dialog, its sub-buttons filled from the plug-in
// (GetSubBtnState, then GetSubBtnName for each; a count outside 1..4 keeps
// the four template buttons), sub-button 1 of panel 1 marked current (the
// load roads showed page (1, 1) before the menu is built).
Panel CreateSubButtonPanel(MenuSource& source, int index);

// The pane stack of the left-hand menu as data; the control on the main
// window's static 1000 (CPaneStackControl, pane_stack.h) shows it.
class CPaneStack {
public:
    // Called when a pane cannot be added (its entry cannot be allocated);
    // the main window shows the text in a standard message box.
    using FailureSink = std::function<void(const std::string& text)>;

    static const char* const kOutOfMemoryText;

    void SetFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }
    // Told after every change (the pane-stack control follows the model).
    void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

    // One placeholder main button (id 101, the caption as given) over the
    // placeholder panel, open.
    void BuildPlaceholderMenu(const std::string& caption);

    // The menu of the loaded plug-in: the button count, then for each main
    // button its text, its panel's sub-button count and texts, then the
    // count again; the loop goes on while index + 1 is below the count. A
    // count of 0 (or below) leaves the menu empty, without a placeholder.
    void BuildPluginMenu(MenuSource& source);

    // Closes every pane, appends `pane` (closed), opens the first pane and
    // returns the new pane's index; -1 when it cannot be added (every pane
    // is then closed and the failure sink told).
    int AddPane(Pane pane);

    // A click on the main button of pane `index`: that pane is opened when it
    // was closed and closed when it was open; every other pane is closed.
    // Returns true when anything changed.
    // Panes are named by index: control ids repeat from the tenth button on.
    bool OnTogglePane(int index);

    // Drops every pane and forgets the panel slots.
    void RemoveAllPanes();

    // A sub-button click (and the load roads with (1, 1)): without a bound
    // SetBtnDown nothing happens and false is returned. Otherwise
    // SetBtnDown(k, j); every sub-button of every slotted panel gets the
    // plain icon; sub-button j of the panel in slot k (when set and
    // 1 <= j <= 4) gets the current-page icon.
    bool SelectPage(MenuSource& source, int k, int j);

    // The loader forgets the panel slots when it releases the plug-in.
    void ForgetPanels();

    // Where the buttons and panels go in a client rectangle.
    std::vector<PanePlacement> Layout(const Rect& client) const;

    const std::vector<Pane>& Panes() const { return panes_; }
    // The pane that is open, -1 when none is.
    int OpenPane() const;
    // PanelSlot k (1..9): the pane whose panel is the panel of main button
    // k, -1 when there is none.
    int PanelSlot(int k) const;
    // Increases on every change, so a view can tell when to refresh.
    unsigned Revision() const { return revision_; }

private:
    void Changed() {
        ++revision_;
        if (listener_) listener_();
    }

    std::vector<Pane> panes_;
    std::array<int, kPanelCount + 1> panelSlots_{};  // pane index + 1; 0 = empty
    FailureSink failureSink_;
    std::function<void()> listener_;
    unsigned revision_ = 0;
    unsigned nextSerial_ = 1;
};

}  // namespace tvx::menu
