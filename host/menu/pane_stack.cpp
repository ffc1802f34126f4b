/*
 * Shows a CPaneStack as child windows and turns clicks back into model calls. Attach registers
 * Sync as the model's change listener; Sync matches windows to panes by serial, destroys those
 * that no longer fit, makes the new ones, applies captions and icons, and then lays all of them
 * out. A click on a main button toggles its pane in the model, and the resulting change comes back
 * through Sync. A click on a sub-button is passed to the onSubButton_ handler as panel number and
 * button number. The control keeps a reference to the model, which must outlive it.
 */
#include "menu/pane_stack.h"

namespace tvx::menu {

namespace {

// The empty rectangle a main button is made with, before the stack places it.
constexpr ui::Rect kUnplaced{10, 10, 10, 10};

}  // namespace

// ---- CListButton ------------------------------------------------------------

bool CListButton::Create(ui::Window stack, int id, const std::string& caption,
                         const ui::Font& font, std::function<void()> onClick) {
    if (!controls::CShadedButton::Create(stack, id, kUnplaced, caption)) return false;
    ui::Button button = GetButton();
    // Stays hidden until CPaneStackControl::Layout has placed it, so it never shows at the
    // unplaced rectangle.
    button.Show(false);
    button.SetFont(font);
    button.SetNotifyHandler([onClick = std::move(onClick)](ui::Notify code) {
        if (code == ui::Notify::Clicked && onClick) onClick();
    });
    SetShade(kMainButtonEffect, kShadeGranularity, kShadeHighlight, kShadeColouring, kShadeColour);
    return true;
}

void CListButton::Place(const ui::Rect& rect) {
    ui::Button button = GetButton();
    const ui::Rect old = button.GetRect();
    button.MoveResize(rect);
    // The shade is set again only when the size changed; a plain move keeps it. The first
    // placement starts from the empty rectangle, so it counts as a size change.
    if (old.Width() != rect.Width() || old.Height() != rect.Height())
        SetShade(kMainButtonEffect, kShadeGranularity, kShadeHighlight, kShadeColouring, kShadeColour);
}

// ---- CSubButtonPanel --------------------------------------------------------

CSubButtonPanel::CSubButtonPanel(const Panel& panel, const ui::ResourceSet& resources)
    : ui::Dialog(panel.dialogId, resources), number_(panel.number) {}

// The button objects are attached to controls of this dialog, so they are released before the
// window goes.
CSubButtonPanel::~CSubButtonPanel() {
    for (auto& b : buttons_) b.reset();
    DestroyWindow();
}

// Attaches a shaded button to each of the four template controls. Until this has run, buttons_
// holds null pointers, which Apply skips.
bool CSubButtonPanel::OnInitDialog() {
    SetDefaultCursor(Resources().LoadCursor(kCursorArrow));
    const ui::Cursor hand = Resources().LoadCursor(kCursorHand);
    for (int j = 1; j <= kSubButtonsPerPanel; ++j) {
        auto button = std::make_unique<controls::CShadedButton>();
        button->SetResources(Resources());
        button->Attach(*this, kFirstSubButtonId + j - 1);
        button->SetShade(kSubButtonEffect, kShadeGranularity, kShadeHighlight, kShadeColouring,
                         kShadeColour);
        // A menu entry's caption stays on one line; a long one is cut at a
        // whole character.
        button->SetOneLineCaption(true);
        SetControlCursor(kFirstSubButtonId + j - 1, hand);
        buttons_[j - 1] = std::move(button);
    }
    return true;
}

// Brings the controls to the state of the model panel and writes only what differs, because Sync
// calls it for every pane on each model change.
void CSubButtonPanel::Apply(const Panel& panel) {
    for (int j = 1; j <= kSubButtonsPerPanel; ++j) {
        const menu::SubButton& want = panel.buttons[j - 1];
        controls::CShadedButton* button = buttons_[j - 1].get();
        if (button == nullptr) continue;
        ui::Button w = button->GetButton();
        if (w.GetText() != want.caption) w.SetText(want.caption);
        if (w.IsVisible() != want.visible) w.Show(want.visible);
        // The icon shown is remembered in shownIcons_ and compared with that, so an unchanged icon
        // is not loaded again.
        if (shownIcons_[j - 1] != want.icon) {
            button->SetIconResource(want.icon);
            shownIcons_[j - 1] = want.icon;
        }
    }
}

void CSubButtonPanel::OnCommand(int id, ui::Notify code) {
    ui::Dialog::OnCommand(id, code);
    if (code != ui::Notify::Clicked) return;
    // Back from control id to button number: 1003 - 1001 + 1 = 3. Other controls of the dialog
    // fall outside 1 to 4 and are not reported.
    const int j = id - kFirstSubButtonId + 1;
    if (j >= 1 && j <= kSubButtonsPerPanel && onClick_) onClick_(number_, j);
}

// ---- CLeftPanelDlg ----------------------------------------------------------

CLeftPanelDlg::CLeftPanelDlg(const Panel& panel, const ui::ResourceSet& resources)
    : CSubButtonPanel(panel, resources) {}

bool CLeftPanelDlg::OnInitDialog() {
    picture_ = Resources().LoadBitmap(kPlaceholderBitmap);
    return CSubButtonPanel::OnInitDialog();
}

// The placeholder's buttons do nothing.
void CLeftPanelDlg::OnCommand(int id, ui::Notify code) { ui::Dialog::OnCommand(id, code); }

// Stretches the picture over the whole client area; without a picture nothing is drawn here.
void CLeftPanelDlg::OnPaint(ui::Canvas& canvas) {
    if (!picture_.IsNull()) canvas.StretchBitmap(picture_, GetClientRect());
}

// ---- CPaneStackControl -------------------------------------------------------------

CPaneStackControl::CPaneStackControl(CPaneStack& model, ui::ResourceSet resources)
    : model_(model), resources_(std::move(resources)) {}

// Detach takes back the listener that captured this, so the model has to be alive at this point.
CPaneStackControl::~CPaneStackControl() { Detach(); }

bool CPaneStackControl::Attach(ui::Window control, const ui::Font& font) {
    // A second Attach first drops the windows made in the earlier control. With a null window the
    // object is then left detached.
    Detach();
    if (control.IsNull()) return false;
    control_ = control;
    font_ = font;
    model_.SetChangeListener([this] { Sync(); });
    // Panes the model already holds get their windows now, without waiting for the next change.
    Sync();
    return true;
}

void CPaneStackControl::Detach() {
    // A control that is not attached leaves the model's listener alone, since it may belong to
    // another control.
    if (control_.IsNull() && panes_.empty()) return;
    // The listener goes first, so a model change can't start a Sync while the windows are being
    // destroyed.
    model_.SetChangeListener({});
    DestroyFrom(0);
    control_ = ui::Window();
}

void CPaneStackControl::DestroyFrom(std::size_t first) {
    // From the last pane to the first: the button, then the panel.
    while (panes_.size() > first) {
        ShownPane& pane = panes_.back();
        if (pane.button) {
            // The window handle is copied first because the button object that hands it out is
            // released before the window is destroyed.
            ui::Button w = pane.button->GetButton();
            pane.button.reset();
            w.Destroy();
        }
        if (pane.panel) {
            pane.panel->DestroyWindow();
            pane.panel.reset();
        }
        panes_.pop_back();
    }
}

// Makes the windows of one pane and appends them, so panes must be made in model order for the
// indexes of panes_ and the model to agree.
void CPaneStackControl::MakePane(const Pane& pane) {
    ShownPane shown;
    shown.serial = pane.serial;
    shown.button = std::make_unique<CListButton>();
    shown.button->SetResources(resources_);
    // The click handler keeps the serial, not a reference to shown, which is moved into panes_
    // below.
    const unsigned serial = pane.serial;
    shown.button->Create(control_, pane.button.controlId, pane.button.caption, font_,
                         [this, serial] { OnMainButton(serial); });
    shown.button->GetButton().SetCursor(resources_.LoadCursor(kCursorHand));
    if (pane.panel.number == 0) {
        shown.panel = std::make_unique<CLeftPanelDlg>(pane.panel, resources_);
    } else {
        shown.panel = std::make_unique<CSubButtonPanel>(pane.panel, resources_);
    }
    shown.panel->Create(control_);
    // Hidden until Layout decides whether this pane is the open one.
    shown.panel->Show(false);
    shown.panel->SetClickHandler([this](int k, int j) {
        if (onSubButton_) onSubButton_(k, j);
    });
    panes_.push_back(std::move(shown));
}

// Finds the pane's present index by its serial; a serial that is gone does nothing.
void CPaneStackControl::OnMainButton(unsigned serial) {
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        if (panes_[i].serial == serial) {
            model_.OnTogglePane(static_cast<int>(i));
            return;
        }
    }
}

void CPaneStackControl::Sync() {
    // A change reported while windows are being made or destroyed would enter here again and work
    // on a half-updated panes_; the flag turns it away.
    if (syncing_ || control_.IsNull()) return;
    syncing_ = true;
    const std::vector<Pane>& panes = model_.Panes();
    std::size_t keep = 0;
    // Keeps the leading panes whose serials agree. If 5, 6 are shown and the model has 5, 6, 7,
    // two are kept and one is made; after a rebuild with 7, 8 none is kept.
    while (keep < panes_.size() && keep < panes.size() && panes_[keep].serial == panes[keep].serial)
        ++keep;
    DestroyFrom(keep);
    for (std::size_t i = keep; i < panes.size(); ++i) MakePane(panes[i]);
    // Kept panes need this too: SelectPage changes icons without changing serials.
    for (std::size_t i = 0; i < panes.size(); ++i) panes_[i].panel->Apply(panes[i].panel);
    syncing_ = false;
    Layout();
}

void CPaneStackControl::Layout() {
    if (control_.IsNull()) return;
    const ui::Rect client = control_.GetClientRect();
    const std::vector<PanePlacement> places =
        model_.Layout(Rect{client.left, client.top, client.right, client.bottom});
    // Bounded by both sizes, because a model change turned away during a Sync may leave them
    // unequal.
    for (std::size_t i = 0; i < places.size() && i < panes_.size(); ++i) {
        const PanePlacement& p = places[i];
        panes_[i].button->Place(ui::Rect{p.button.left, p.button.top, p.button.right, p.button.bottom});
        panes_[i].button->GetButton().Show(true);
        CSubButtonPanel& panel = *panes_[i].panel;
        if (p.panelVisible) {
            panel.MoveResize(ui::Rect{p.panel.left, p.panel.top, p.panel.right, p.panel.bottom});
            panel.Show(true);
        } else {
            panel.Show(false);
        }
    }
}

}  // namespace tvx::menu
