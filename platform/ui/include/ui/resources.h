// Resources: dialog templates, menus, bitmaps, icons and cursors.
//
// Layout on disk (the resource root, see ResourceRoot()):
//   templates/<module>/*.dlg     dialog and menu templates (format below)
//   bitmaps/<module>/<id>.png    bitmaps (.png or .bmp)
//   icons/<module>/<id>.png      icons (.png; size = picture size)
//   cursors/<module>/<id>.png    cursors, hot spot in <id>.hot ("x y"), or
//   cursors/<module>/<id>.cur    a text naming a shape: arrow, ibeam, wait,
//                                cross, hand, sizeall, no
// A module is a deliverable's resource set: "host", "framework",
// "Kestrin_RP", ...; "common" is searched last by every ResourceSet.
//
// Template format (UTF-8 text; '#' starts a comment outside strings):
//
//   dialog 143 229 74                  # id, width, height in dialog units
//     font "宋体" 9                     # face, point size
//     style popup caption sysmenu modalframe
//     caption "Title"
//     button 1001 50 53 50 14 "Button1"
//     static 1007 43 24 164 23 "" center
//     icon   -1   19 20 21 21 image=144
//     edit   19007 80 30 90 12 readonly
//     combo  19018 80 50 90 120 droplist     # height = dropped list height
//   end
//
//   menu 170
//     popup "轮询"
//       item 32789 "查找地址0"
//       separator
//       popup "单点轮询"
//         item 32773 "0"
//       end
//     end
//   end
//
// Control line: <kind> <id> <x> <y> <w> <h> ["text"] {flag | key=value}.
// Kinds: static frame line groupbox picture icon button ownerdraw edit combo
// logcombo checkbox radio listview progress custom scrollbar.
// id -1 means "no id". Flags by kind:
//   all:      hidden disabled tabstop group border notify
//   static:   left center right vcenter noprefix sunken
//   frame:    black gray etched (default etched)   line: horizontal etched line
//   picture:  image=<bitmap id> (icon: image=<icon id>) stretch
//   button:   default flat           ownerdraw: (same; painted by the program)
//   edit:     readonly uppercase number multiline autohscroll autovscroll
//             wantreturn password maxlen=<n> right center
//   combo:    droplist (default) dropdown simple sort
//             items="a|b|c" (the list's items, '|' between them; kept in
//             this order unless "sort"; an empty text between two bars
//             is an empty item; items="" gives none)
//   checkbox: auto (default) 3state   radio: auto (default)
//   listview: report fullrow grid noheader single showsel
//   progress: smooth vertical
//   custom:   class=<name>   (an area painted by the program: trend graphs)
//   scrollbar: vertical (the only form: arrows at both ends, a thumb)
// Dialog styles: child popup caption sysmenu nosysmenu modalframe border
// visible appwindow minimizebox maximizebox clipchildren thickframe. A
// top-level window without "thickframe" keeps its size against the window
// manager (the program and the sizing area may still size it).
//
// Dialog units: the base units come from the template font: baseY is the
// font's pixel height (round(points * 96 / 72)), baseX is (baseY + 1) / 2;
// x pixels = MulDiv(x, baseX, 4), y pixels = MulDiv(y, baseY, 8) (rounded
// half away from zero). "宋体" 10 pt gives (7, 13), so 457 x 358 units are
// 800 x 582 pixels; 9 pt gives (6, 12), so 420 x 319 units are 630 x 479.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/types.h"

namespace ui {

// ---- Templates -------------------------------------------------------------

enum class ControlKind {
    Static,          // text
    Frame,           // static frame rectangle (black, gray or etched)
    Line,            // etched horizontal line
    GroupBox,
    Picture,         // static bitmap
    Icon,            // static icon
    Button,          // push button
    OwnerDrawButton, // push button painted by the program (Button::SetPaintHandler)
    Edit,
    ComboBox,
    LogCombo,        // drop-down list used as a message log (ComboBox)
    CheckBox,
    Radio,
    ListView,        // report view
    Progress,
    Custom,          // area painted by the program (trend graph host)
    DatePicker,      // a date (year, month, day) the user picks
    ScrollBar,       // a vertical scroll bar (ScrollBar; its requests go to Dialog::OnVScroll)
};
const char* ControlKindName(ControlKind kind);

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;     // dialog units
    std::string text;
    std::vector<std::string> flags;        // as written, lower case
    std::vector<std::pair<std::string, std::string>> values;  // key=value
    bool HasFlag(const std::string& flag) const;
    std::optional<std::string> Value(const std::string& key) const;
    int IntValue(const std::string& key, int fallback) const;
};

struct DialogTemplate {
    int id = 0;
    int cx = 0, cy = 0;                    // dialog units
    std::string fontFace = "MS Sans Serif";
    int fontPoints = 8;
    std::string caption;
    std::vector<std::string> styles;       // lower case
    std::vector<ControlTemplate> controls;
    std::string module;                    // where it was found
    bool HasStyle(const std::string& style) const;
    const ControlTemplate* Control(int id) const;
};

struct MenuItemTemplate {
    int command = 0;                       // 0 for popups and separators
    std::string text;
    bool separator = false;
    std::vector<MenuItemTemplate> items;   // non-empty: a pop-up
    bool IsPopup() const { return !separator && command == 0; }
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;   // top level (usually one pop-up)
    std::string module;
};

// Base units of a template font and the conversion.
struct DialogBaseUnits {
    int x = 6;
    int y = 12;
};
DialogBaseUnits BaseUnitsForFont(const std::string& face, int points);
int MulDivRound(int value, int numerator, int denominator);
Rect DialogUnitsToPixels(const DialogBaseUnits& base, int x, int y, int cx, int cy);
int FontPixelHeight(int points);           // round(points * 96 / 72)

struct TemplateParseResult {
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::string error;                     // empty = ok; else "line N: ..."
    bool ok() const { return error.empty(); }
};
// Parses template text (the format above). Never throws.
TemplateParseResult ParseTemplates(std::string_view text);

// ---- Pictures --------------------------------------------------------------

// A picture in memory, 32-bit 0xAARRGGBB pixels, top row first. Cheap to
// copy (shared, immutable pixels).
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, std::vector<uint32_t> argb);
    int Width() const;
    int Height() const;
    bool IsNull() const;
    const uint32_t* Pixels() const;   // Width() * Height() values, or null
    uint32_t PixelArgb(int x, int y) const;  // 0 outside
    Color PixelColor(int x, int y) const;    // as Color (0x00BBGGRR)
    int id = 0;                        // resource id it was loaded from, 0 if none
private:
    struct Data;
    std::shared_ptr<const Data> d_;
};

// An icon is a picture with transparency.
class Icon {
public:
    Icon() = default;
    explicit Icon(Bitmap picture) : picture_(std::move(picture)) {}
    bool IsNull() const { return picture_.IsNull(); }
    int Width() const { return picture_.Width(); }
    int Height() const { return picture_.Height(); }
    const Bitmap& Picture() const { return picture_; }
    int id = 0;
private:
    Bitmap picture_;
};

enum class CursorShape { Arrow, IBeam, Wait, Cross, Hand, SizeAll, No, Custom };

class Cursor {
public:
    Cursor() = default;
    explicit Cursor(CursorShape shape) : shape_(shape) {}
    Cursor(Bitmap picture, Point hotSpot)
        : shape_(CursorShape::Custom), picture_(std::move(picture)), hot_(hotSpot) {}
    CursorShape Shape() const { return shape_; }
    const Bitmap& Picture() const { return picture_; }
    Point HotSpot() const { return hot_; }
    int id = 0;                        // resource id, 0 for a standard shape
    friend bool operator==(const Cursor& a, const Cursor& b) {
        return a.shape_ == b.shape_ && a.id == b.id;
    }
private:
    CursorShape shape_ = CursorShape::Arrow;
    Bitmap picture_;
    Point hot_;
};

// The two small cursor files: "<id>.cur" names a standard shape (its first
// word: arrow, ibeam, wait, cross, hand, sizeall, no; anything else is the
// arrow), "<id>.hot" gives the hot spot of "<id>.png" as two whole numbers,
// held inside the picture (width x height, both at least 1); a text that
// holds no two numbers gives (0, 0).
CursorShape ParseCursorShape(std::string_view text);
Point ParseHotSpot(std::string_view text, int width, int height);

// ---- Resource sets ---------------------------------------------------------

// The modules searched, in order, for an id; "common" is always last.
// A plug-in keeps one: ResourceSet{"Kestrin_RP", "framework"}.
class ResourceSet {
public:
    ResourceSet() = default;
    ResourceSet(std::initializer_list<std::string> modules) : modules_(modules) {}
    explicit ResourceSet(std::vector<std::string> modules) : modules_(std::move(modules)) {}
    const std::vector<std::string>& Modules() const { return modules_; }
    // Dialog `id` is the one of `module`, whatever the order (when `module`
    // has no such dialog, the order decides). Every other id keeps the order.
    ResourceSet& ChooseDialog(int id, std::string module) {
        chosenDialogs_.emplace_back(id, std::move(module));
        return *this;
    }

    // Null / empty when not found in any module.
    const DialogTemplate* FindDialog(int id) const;
    const MenuTemplate* FindMenu(int id) const;
    Bitmap LoadBitmap(int id) const;
    Icon LoadIcon(int id) const;
    Cursor LoadCursor(int id) const;    // arrow when not found
private:
    std::vector<std::string> modules_;
    std::vector<std::pair<int, std::string>> chosenDialogs_;
};

// The resource set used when none is given (a Dialog without one).
// Initially {"host", "framework"}.
void SetDefaultResources(const ResourceSet& set);
const ResourceSet& DefaultResources();

// The folder holding templates/, bitmaps/, icons/, cursors/. Chosen at the
// first use: SetResourceRoot, else $TAVRIX_RESOURCE_DIR, else "resources"
// beside libtvx_ui.so (the program folder), else "resources" in
// $TAVRIX_PROGRAM_DIR; never a folder of the build or source tree.
std::filesystem::path ResourceRoot();
void SetResourceRoot(const std::filesystem::path& root);

// Adds templates to a module from text (tests, code-built dialogs). The
// ids replace earlier ones of the same module. Returns the parse error
// ("" on success).
std::string RegisterTemplates(const std::string& module, std::string_view text);

// Any parse errors met while loading template files (file: line N: ...); a
// file that yields no dialog is one ("<file>: line 1: no dialog", or "... no
// dialog and no menu" for one that yields nothing at all).
std::vector<std::string> ResourceErrors();

// Why `set` has no dialog `id`: the errors of its modules' template files
// ("<file>: line N: ..." each on a line), or, when every file parsed,
// "no dialog <id> in <folder>" naming the folders searched. "" when found.
std::string MissingDialogReason(const ResourceSet& set, int id);

}  // namespace ui
