// A base for resizable dialogs: each control is tied to the client area by
// two anchor points (percent of the client size) plus pixel margins, a size
// grip sits in the bottom-right corner, the tracking size can be limited,
// and the window placement can be saved when the dialog is destroyed.
//
// The dialog layer reports every size change (OnSize): the program's own
// Resize, the user dragging the grip (the layer's sizing area, which this
// dialog answers through OnNcHitTest) or the window frame (give the
// template the "thickframe" style), Maximize and Restore. The tracking
// limits are the layer's (ui::Dialog::SetMinTrackSize ...).
//
// No window of the main program is built on it; it is kept for dialogs that
// want to grow with their window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace controls {

// An anchor in percent of the client width and height.
struct Anchor {
    int x = 0;
    int y = 0;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};

inline constexpr Anchor kAnchorTopLeft{0, 0};
inline constexpr Anchor kAnchorTopCenter{50, 0};
inline constexpr Anchor kAnchorTopRight{100, 0};
inline constexpr Anchor kAnchorMiddleLeft{0, 50};
inline constexpr Anchor kAnchorMiddleCenter{50, 50};
inline constexpr Anchor kAnchorMiddleRight{100, 50};
inline constexpr Anchor kAnchorBottomLeft{0, 100};
inline constexpr Anchor kAnchorBottomCenter{50, 100};
inline constexpr Anchor kAnchorBottomRight{100, 100};
// As the bottom-right anchor: the same as the top-left one (the control
// moves but keeps its size).
inline constexpr Anchor kNoAnchor{-1, -1};

// The kinds of size change (the classic SIZE_ values), where a point of the
// client area lies for sizing, and the tracking limits: the layer's.
using SizeType = ui::SizeType;
using HitArea = ui::HitArea;
using MinMaxInfo = ui::MinMaxInfo;

class CAnchorLayoutDlg : public ui::Dialog {
public:
    explicit CAnchorLayoutDlg(int templateId);
    CAnchorLayoutDlg(int templateId, ui::ResourceSet resources);
    ~CAnchorLayoutDlg() override;

    // Ties a control to the client area. The margins are taken from where the
    // control is now. `watchHScroll`: the control has a horizontal scroll bar
    // and is repainted when its width changes; `repaint`: it is repainted
    // after every move. False when the control does not exist.
    bool AddAnchor(int id, Anchor topLeft, Anchor bottomRight = kNoAnchor,
                   bool watchHScroll = false, bool repaint = false);
    bool AddAnchor(ui::Window control, Anchor topLeft, Anchor bottomRight = kNoAnchor,
                   bool watchHScroll = false, bool repaint = false);
    void RemoveAnchor(int id);
    void RemoveAllAnchors();
    std::size_t AnchorCount() const { return layout_.size(); }

    // The size grip (shown by default).
    void ShowSizeGrip(bool show);
    bool IsSizeGripShown() const { return showGrip_; }
    ui::Rect GripRect() const { return gripRect_; }

    // Tracking limits: SetMinTrackSize, SetMaxTrackSize, SetMaximizedRect
    // and GetMinMaxInfo of ui::Dialog.

    // Saving the placement: on destruction the window placement is handed to
    // `write` as "left,top,right,bottom,show command,flags" for the section
    // and entry (the caller writes it to its profile).
    using PlacementWriter = std::function<void(const std::string& section,
                                               const std::string& entry,
                                               const std::string& value)>;
    void EnableSaveRestore(const std::string& section, const std::string& entry,
                           PlacementWriter write);
    std::string PlacementText() const;

    // The window changed size (the layer calls it; derived dialogs call it
    // first in their own override): re-lays the controls (ignored for
    // MaxShow and MaxHide, and before the layout is initialised).
    void OnSize(SizeType type, int cx, int cy) override;
    // Resizes the window within the tracking limits; the layer's OnSize
    // re-lays the controls.
    void ResizeClient(int cx, int cy);
    // The grip is the bottom-right sizing border while it is shown.
    HitArea HitTest(ui::Point clientPoint) const;
    bool IsLayoutInitialised() const { return initialised_; }

protected:
    // Derived dialogs call these first in their own overrides.
    bool OnInitDialog() override;
    void OnPaint(ui::Canvas& canvas) override;
    void OnDestroy() override;
    ui::HitArea OnNcHitTest(ui::Point clientPoint) override { return HitTest(clientPoint); }

    // Paints the size grip in the grip rectangle.
    void DrawSizeGrip(ui::Canvas& canvas) const;

private:
    struct LayoutEntry {
        ui::Window control;
        bool watchHScroll = false;
        bool repaint = false;
        Anchor topLeft;
        ui::Size marginTopLeft;
        Anchor bottomRight;
        ui::Size marginBottomRight;
    };

    void UpdateGripRect(int cx, int cy);

    std::vector<LayoutEntry> layout_;
    ui::Size gripSize_{17, 17};
    ui::Rect gripRect_;
    bool showGrip_ = true;
    bool initialised_ = false;
    SizeType sizeType_ = SizeType::Restored;
    ui::Rect normalRect_;  // the window's place when last neither minimised nor maximised
    bool savePlacement_ = false;
    std::string section_, entry_;
    PlacementWriter writer_;
};

}  // namespace controls
