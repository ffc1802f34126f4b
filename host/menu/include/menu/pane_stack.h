// The left-hand menu as windows: the pane stack on the main window's static
// control 1000, its main buttons and its sub-button panels.
//
// CPaneStackControl follows a CPaneStack: whenever the model changes it makes the
// windows of new panes, destroys those of dropped panes, sets the captions,
// visibility and icons of the sub-buttons, and places everything as the
// model's Layout says. A click on a main button toggles its pane in the
// model; a click on a sub-button goes to the handler the main window gives
// (which shows the page through the plug-in and lets the model mark it).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "controls/shaded_button.h"
#include "menu/menu_model.h"
#include "ui/dialog.h"
#include "ui/resources.h"
#include "ui/window.h"

namespace tvx::menu {

// Every shaded button of the menu: granularity 8, highlight 20, colouring 5,
// tint red 0x37, green 0x37, blue 0xFF.
inline constexpr int kShadeGranularity = 8;
inline constexpr int kShadeHighlight = 20;
inline constexpr int kShadeColouring = 5;
inline constexpr ui::Color kShadeColour = 0xFF3737;
inline constexpr int kMainButtonEffect = 7;
inline constexpr int kSubButtonEffect = 4;

// A main button: a shaded button that toggles its pane when clicked and
// builds its face again whenever its size changes.
class CListButton : public controls::CShadedButton {
public:
    CListButton() = default;
    bool Create(ui::Window stack, int id, const std::string& caption, const ui::Font& font,
                std::function<void()> onClick);
    // Moves the button; a new size builds the face again.
    void Place(const ui::Rect& rect);
};

// A panel of four sub-buttons: the panels of main buttons 1 to 9.
class CSubButtonPanel : public ui::Dialog {
public:
    CSubButtonPanel(const Panel& panel, const ui::ResourceSet& resources);
    ~CSubButtonPanel() override;

    int Number() const { return number_; }  // k, 0 for the placeholder
    controls::CShadedButton& SubButton(int j) { return *buttons_[j - 1]; }  // j = 1..4
    // Captions, visibility and icons as the model holds them.
    void Apply(const Panel& panel);
    // Sub-button clicks: (k, j).
    void SetClickHandler(std::function<void(int k, int j)> handler) { onClick_ = std::move(handler); }
    // The icon each sub-button shows now (141 or 142; 0 before the first Apply).
    int ShownIcon(int j) const { return shownIcons_[j - 1]; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notify code) override;

private:
    int number_;
    std::array<std::unique_ptr<controls::CShadedButton>, kSubButtonsPerPanel> buttons_;
    std::array<int, kSubButtonsPerPanel> shownIcons_{};
    std::function<void(int, int)> onClick_;
};

// The placeholder panel (dialog 129): its picture (bitmap 132) stretched
// over the whole panel; its four buttons stay hidden and do nothing.
class CLeftPanelDlg : public CSubButtonPanel {
public:
    CLeftPanelDlg(const Panel& panel, const ui::ResourceSet& resources);

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notify code) override;
    void OnPaint(ui::Canvas& canvas) override;

private:
    ui::Bitmap picture_;
};

class CPaneStackControl {
public:
    CPaneStackControl(CPaneStack& model, ui::ResourceSet resources);
    ~CPaneStackControl();
    CPaneStackControl(const CPaneStackControl&) = delete;
    CPaneStackControl& operator=(const CPaneStackControl&) = delete;

    // Takes over the static control (its frame goes) and follows the model
    // from now on. `font` is the main window's, for the main buttons.
    bool Attach(ui::Window control, const ui::Font& font);
    // Stops following the model and destroys every window of the menu.
    void Detach();

    void SetSubButtonHandler(std::function<void(int k, int j)> handler) {
        onSubButton_ = std::move(handler);
    }

    // Brings the windows in line with the model and lays them out.
    void Sync();
    void Layout();

    ui::Window Control() const { return control_; }
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    CListButton& MainButton(int index) { return *panes_[index].button; }
    CSubButtonPanel& PanelOf(int index) { return *panes_[index].panel; }

private:
    struct ShownPane {
        unsigned serial = 0;
        std::unique_ptr<CListButton> button;
        std::unique_ptr<CSubButtonPanel> panel;
    };
    void DestroyFrom(std::size_t first);
    void MakePane(const Pane& pane);
    void OnMainButton(unsigned serial);

    CPaneStack& model_;
    ui::ResourceSet resources_;
    ui::Window control_;
    ui::Font font_;
    std::vector<ShownPane> panes_;
    std::function<void(int, int)> onSubButton_;
    bool syncing_ = false;
};

}  // namespace tvx::menu
