/*
 * Builds and keeps the menu of the main window: a stack of panes, each a main button with a panel
 * of sub-buttons, of which at most one is open. The Build methods clear the stack, ask the
 * MenuSource for names and counts, and add one pane per main button. panelSlots_ records which
 * pane stands for each panel number, and SelectPage uses it to move the current-page icon. Changes
 * to the panes end in Changed(), and Layout only computes rectangles from the open flags, so no
 * window is touched here.
 */
#include "menu/menu_model.h"

#include <algorithm>
#include <new>

namespace tvx::menu {

const char* const CPaneStack::kOutOfMemoryText =
    "Failed to add a new pane to the stack.\n\nOut of memory.";

namespace {

// Indexed by panel number minus 1. The ids don't rise with the number (1 is 171, 2 is 177, 5 is
// 172), so they have to be looked up and can't be calculated.
constexpr std::array<int, kPanelCount> kPanelDialogs = {171, 177, 178, 179, 172,
                                                        173, 174, 175, 176};

bool IsMainButtonId(int id) { return id >= kPlaceholderButtonId && id <= kOverflowMainButtonId; }
bool IsSubButtonId(int id) {
    return id >= kFirstSubButtonId && id < kFirstSubButtonId + kSubButtonsPerPanel;
}

// Gives the common starting state: four visible buttons captioned "Button1" to "Button4". Both
// creators below start from it and overwrite only what differs.
Panel TemplatePanel(int number, int dialogId) {
    Panel panel;
    panel.number = number;
    panel.dialogId = dialogId;
    for (int j = 0; j < kSubButtonsPerPanel; ++j) {
        SubButton& b = panel.buttons[j];
        b.controlId = kFirstSubButtonId + j;
        b.caption = "Button" + std::to_string(j + 1);
        b.visible = true;
        b.icon = kIconSubButton;
    }
    return panel;
}

}  // namespace

// Indexes past the last numbered button, and negative ones, share one id: index 8 gives 110, index
// 9 and index 10 both give 111.
int MainButtonId(int index) {
    if (index < 0) return kOverflowMainButtonId;
    return index <= kLastNumberedMainButton ? kFirstMainButtonId + index : kOverflowMainButtonId;
}

// Turns a 0-based main button index into a 1-based panel number. Index 0 gives 1; index 10 would
// give 11 and is held at 9, so later buttons reuse the last panel.
int PanelNumberFor(int index) { return std::clamp(index + 1, 1, kPanelCount); }

int PanelDialogId(int k) {
    if (k < 1 || k > kPanelCount) return 0;
    return kPanelDialogs[k - 1];
}

int MainWindowCursorFor(int controlId) {
    return IsMainButtonId(controlId) ? kCursorHand : kCursorArrow;
}

int PanelCursorFor(int controlId) { return IsSubButtonId(controlId) ? kCursorHand : kCursorArrow; }

// Number 0 lies outside the plug-in panels 1 to kPanelCount, so the placeholder never takes a
// slot; the window side also picks its dialog class by this 0.
Panel CreatePlaceholderPanel() {
    Panel panel = TemplatePanel(0, kPlaceholderPanelDialog);
    for (SubButton& b : panel.buttons) b.visible = false;
    return panel;
}

// The source is asked with the clamped number k, not with index, so main buttons ten and up show
// the sub-buttons of button nine.
Panel CreateSubButtonPanel(MenuSource& source, int index) {
    const int k = PanelNumberFor(index);
    Panel panel = TemplatePanel(k, PanelDialogId(k));
    const int n = source.SubButtonCount(k);
    if (n >= 1 && n <= kSubButtonsPerPanel) {  // otherwise the template buttons stay as they are
        for (int j = 1; j <= kSubButtonsPerPanel; ++j) {
            SubButton& b = panel.buttons[j - 1];
            if (j <= n) {
                b.caption = source.SubButtonName(k, j);
                b.visible = true;
            } else {
                b.visible = false;
            }
        }
    }
    // A fresh menu starts with the first page marked: only button 1 of panel 1 gets the
    // current-page icon.
    for (int j = 0; j < kSubButtonsPerPanel; ++j)
        panel.buttons[j].icon = (k == 1 && j == 0) ? kIconCurrentPage : kIconSubButton;
    return panel;
}

void CPaneStack::BuildPlaceholderMenu(const std::string& caption) {
    RemoveAllPanes();
    Pane pane;
    pane.button.controlId = kPlaceholderButtonId;
    pane.button.caption = caption;
    pane.panel = CreatePlaceholderPanel();
    AddPane(std::move(pane));
}

// A count of zero or less leaves the stack empty, since the old panes are removed before the
// source is asked.
void CPaneStack::BuildPluginMenu(MenuSource& source) {
    RemoveAllPanes();
    int count = source.ButtonCount();
    if (count <= 0) return;
    for (int i = 0;; ++i) {
        Pane pane;
        pane.button.controlId = MainButtonId(i);
        pane.button.caption = source.ButtonName(i);
        pane.panel = CreateSubButtonPanel(source, i);
        // Read before the move below, which gives the pane away.
        const int k = pane.panel.number;
        const int added = AddPane(std::move(pane));
        // The panel takes its slot when it is made; of several panels of
        // k = 9 the last one holds it.
        if (added >= 0) panelSlots_[k] = added + 1;
        // The count is asked again after each pane, so a source that changes its answer lengthens
        // or ends the loop. The cap holds even for a count such as 1 << 30.
        count = std::min(source.ButtonCount(), kMaxMainButtons);
        if (i + 1 >= count) break;
    }
}

// Adding closes every pane and then opens the first, whichever was open before. Returns the new
// index, or -1 when memory runs out.
int CPaneStack::AddPane(Pane pane) {
    for (Pane& p : panes_) p.open = false;
    pane.open = false;
    // Serials go up with each pane and are not reset by RemoveAllPanes, so a rebuilt pane is told
    // apart from the old one at the same index.
    pane.serial = nextSerial_++;
    try {
        panes_.push_back(std::move(pane));
    } catch (const std::bad_alloc&) {
        // The panes were already closed above, so the change is announced although nothing was
        // added.
        Changed();
        if (failureSink_) failureSink_(kOutOfMemoryText);
        return -1;
    }
    panes_.front().open = true;
    Changed();
    return static_cast<int>(panes_.size()) - 1;
}

bool CPaneStack::OnTogglePane(int index) {
    if (index < 0 || index >= static_cast<int>(panes_.size())) return false;
    bool changed = false;
    for (int i = 0; i < static_cast<int>(panes_.size()); ++i) {
        // The clicked pane flips and the others close, so clicking the open pane leaves none open.
        const bool wanted = (i == index) ? !panes_[i].open : false;
        if (panes_[i].open != wanted) {
            panes_[i].open = wanted;
            changed = true;
        }
    }
    if (changed) Changed();
    return changed;
}

void CPaneStack::RemoveAllPanes() {
    while (!panes_.empty()) panes_.pop_back();
    // The slots hold indexes into panes_, so they have to go together with the panes.
    ForgetPanels();
    Changed();
}

void CPaneStack::ForgetPanels() { panelSlots_.fill(0); }

int CPaneStack::PanelSlot(int k) const {
    if (k < 1 || k > kPanelCount) return -1;
    // Slots are stored as index + 1 so that 0 can mean "none"; a stored 11 is pane 10, and an
    // empty slot comes out as -1.
    return panelSlots_[k] - 1;
}

int CPaneStack::OpenPane() const {
    for (int i = 0; i < static_cast<int>(panes_.size()); ++i)
        if (panes_[i].open) return i;
    return -1;
}

// Asks the source to show page j of panel k, then moves the mark. The old mark is cleared in the
// panels that hold a slot, and a j outside the range leaves them unmarked.
bool CPaneStack::SelectPage(MenuSource& source, int k, int j) {
    if (!source.HasSetBtnDown()) return false;
    source.SetBtnDown(k, j);
    for (int slot = 1; slot <= kPanelCount; ++slot) {
        const int pane = PanelSlot(slot);
        if (pane < 0) continue;
        for (SubButton& b : panes_[pane].panel.buttons) b.icon = kIconSubButton;
    }
    const int pane = PanelSlot(k);
    if (pane >= 0 && j >= 1 && j <= kSubButtonsPerPanel)
        panes_[pane].panel.buttons[j - 1].icon = kIconCurrentPage;
    Changed();
    return true;
}

std::vector<PanePlacement> CPaneStack::Layout(const Rect& client) const {
    const int n = static_cast<int>(panes_.size());
    const int h = kMainButtonHeight;
    const int width = client.Width();
    std::vector<PanePlacement> out(panes_.size());
    int y = client.top;
    for (int i = 0; i < n; ++i) {
        PanePlacement& place = out[i];
        place.button = Rect{0, y, width, y + h};
        if (panes_[i].open) {
            // The buttons after the open one stand at the bottom edge; the
            // panel fills the space between (never less than nothing).
            const int height = std::max(0, (client.bottom - (n - i) * h) - y);
            place.panel = Rect{0, y + h, width, y + h + height};
            place.panelVisible = true;
            // With three panes, bottom 483 and the first open, the next button starts at 483 - 2 *
            // 30 = 423, just where the panel of height 483 - 90 - 0 = 393 ends.
            y = client.bottom - (n - i - 1) * h;
        } else {
            place.panelVisible = false;
            y += h;
        }
    }
    return out;
}

}  // namespace tvx::menu
