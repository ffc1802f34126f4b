// What makes one device plug-in differ from another: its profile.
//
// The export set, the menu dispatch and the page pattern are written once
// (plugin.h, menu_page.h); a plug-in hands them one PluginProfile with its
// model word, menu sizes, page table, resource modules, unit-name table and
// decoded commands. A plug-in of a family does not write its table out: it
// takes the family's profile (pages/<family>/) and changes it entry by entry
// (ReplacePage, Drop, Add, SetOptions), so its profile holds only what
// differs. What a single page needs to know of its plug-in (a revision
// limit, a monitor pause, a section of Data.tva) is that page's options
// record on its entry, not a field of the profile.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/transport_policy.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/menu_captions.h"

namespace tvx::plugin {

class MenuPage;
struct PageEntry;

// Makes the page object of one menu entry from the entry (MakePage<Class>,
// menu_page.h). Called once when the plug-in is loaded; the page's window is
// made later, on its first show.
using PageFactory = std::unique_ptr<MenuPage> (*)(const PageEntry& entry);

// How HideAllPages hides a page that has a window.
enum class HideRule {
    WhenVisible,   // hidden only when it is visible
    ByPlacing,     // always placed at the page position and hidden
};

// The options record of one entry's page: a value of the page's own options
// type (declared beside the page class), or nothing. A page reads it with
// Get<T>(), which gives T's defaults when the entry holds none or another
// type, so an entry names options only where they differ from the page's
// defaults.
class PageOptions {
public:
    PageOptions() = default;
    template <class T>
    static PageOptions Of(T options) {
        PageOptions o;
        o.value_ = std::move(options);
        return o;
    }
    template <class T>
    const T& Get() const {
        if (const T* t = std::any_cast<T>(&value_)) return *t;
        static const T defaults{};
        return defaults;
    }
    template <class T>
    bool Holds() const { return std::any_cast<T>(&value_) != nullptr; }
    bool Empty() const { return !value_.has_value(); }

private:
    std::any value_;
};

// One entry of the menu: main button `button` (from 1), sub-button `sub`
// (from 1), the page that shows for it and that page's options. The entry is
// the page's identity: its template (`dialogId`), class name, menu position
// and language section.
struct PageEntry {
    PageEntry() = default;
    PageEntry(int button_, int sub_, int dialogId_, std::string_view className_, PageFactory make_ = nullptr,
              HideRule hide_ = HideRule::WhenVisible, PageOptions options_ = {})
        : button(button_), sub(sub_), dialogId(dialogId_), className(className_), make(make_), hide(hide_),
          options(std::move(options_)) {}

    int button = 0;
    int sub = 0;
    int dialogId = 0;               // the page's dialog template
    std::string_view className;     // the page class, for logs and tests
    // Null while the page is not part of this build: a click on the entry
    // hides the other pages and shows nothing.
    PageFactory make = nullptr;
    HideRule hide = HideRule::WhenVisible;
    PageOptions options;
    // For an entry with two page objects (AddAlternative): this one is shown
    // while it holds, asked at every click. Empty: always.
    std::function<bool()> shownWhen = nullptr;
    // The page's section of the language file, where the page has one of its
    // own name; empty: the menu position's (PageSection). A page moved to
    // another entry (MovePage) takes it along.
    std::string section;
    // The resource module whose template `dialogId` the page takes; empty:
    // the first of the profile's modules that has one.
    std::string templateModule;
};

// The pictures every page of a plug-in shares, as ids in its resource
// modules. The defaults are the device plug-ins' skin and cursors.
inline constexpr int kSkinBitmapId = 19022;   // stretched over the client area
inline constexpr int kEditCursorId = 19071;   // over the editable fields
inline constexpr int kPageCursorId = 19031;   // everywhere else on the page
struct PagePictures {
    int skinBitmap = kSkinBitmapId;
    int editCursor = kEditCursorId;
    int pageCursor = kPageCursorId;
};

// The shared resource module of the standard pages: their templates, the
// skin and the cursors (resources/{templates,bitmaps,cursors}/pages/).
inline constexpr std::string_view kPagesResourceModule = "pages";
// The resource module of the Lumvar forms of standard pages (among them the
// damping and local display, the zero trim, the three-key test and the
// value-acquisition popup, resources/templates/lumvar/): the Lumvar room
// lists it whole, other rooms name it for single entries.
inline constexpr std::string_view kLumvarResourceModule = "lumvar";

struct PluginProfile {
    // The word that names the language files ("<model>_CH.INI", "<model>_EN.INI").
    std::string_view modelWord;
    // Sub-button counts of main buttons 1..n; the size is the number of main buttons.
    std::vector<int> subButtons;
    std::vector<PageEntry> pages;
    // Resource modules searched for the pages' templates, bitmaps and cursors.
    std::vector<std::string> resourceModules;
    // The skin and the two cursors of the pages (found in resourceModules).
    PagePictures pictures;
    // Where the menu's captions are in the language file, and the box of a
    // missing language file (menu_captions.h); the defaults are the
    // standard plug-ins'.
    MenuCaptions captions;

    const hart::UnitTable* units = &hart::DefaultUnitTable();
    // A profile whose unit names depend on the instrument's state (a flow
    // mode that names volumes at standard conditions) chooses the table by
    // the record; null: `units` always.
    const hart::UnitTable& (*unitsFor)(const hart::DeviceRecord& record) = nullptr;
    // The table a page names a unit of `record` with.
    const hart::UnitTable& UnitsFor(const hart::DeviceRecord& record) const {
        return unitsFor ? unitsFor(record) : *units;
    }
    // The commands whose answers fill the device record.
    const hart::ResponseDecoder<hart::DeviceRecord>* decoder = &hart::StandardDecoder();
    // What the transport keeps of a failed transaction's answer.
    hart::TransportPolicy transport;

    // What a derivation asked for and could not do (an entry that is not in
    // the table); the plug-in logs each when it is made.
    std::vector<std::string> problems;

    int MainButtonCount() const { return static_cast<int>(subButtons.size()); }
    // The sub-button count of `button`, 0 when there is no such button.
    int SubButtonCount(int button) const {
        return button >= 1 && button <= MainButtonCount() ? subButtons[button - 1] : 0;
    }
    const PageEntry* Find(int button, int sub) const;
    PageEntry* Find(int button, int sub);

    // ---- Deriving a profile from a family's, entry by entry ----
    // Each returns the profile for chaining; an entry that is not there is
    // noted in `problems` and nothing changes.

    // Another page at the entry: its template, class, factory and hide rule;
    // the position stays, the options go unless `entry` brings its own, the
    // language section stays unless `entry` names its own.
    PluginProfile& ReplacePage(int button, int sub, PageEntry entry);
    // The page of one entry moved to another (replacing whatever stands
    // there) with its template, class, options and language section; the
    // entry it leaves goes.
    PluginProfile& MovePage(int fromButton, int fromSub, int toButton, int toSub);
    // The entry leaves the table (its menu caption, if the menu still counts
    // it, then shows nothing).
    PluginProfile& Drop(int button, int sub);
    // A new entry; one already at its position is replaced whole.
    PluginProfile& Add(PageEntry entry);
    // A second page object at an entry already in the table, after those
    // there: a click shows the first of them whose `shownWhen` holds (so the
    // earlier ones carry a condition); HideAllPages and TerminalDll handle
    // every one of them. Unless it names its own, it shares the entry's
    // language section.
    PluginProfile& AddAlternative(PageEntry entry);
    // Another menu (sub-button counts of main buttons 1..n); the entries
    // outside it leave the table.
    PluginProfile& SetMenu(std::vector<int> subButtonCounts);
    // A module searched before the others (a plug-in's own templates and
    // pictures, or pages it replaces).
    PluginProfile& AddResourceModule(std::string module);
    // The options of the page at an entry.
    template <class T>
    PluginProfile& SetOptions(int button, int sub, T options) {
        if (PageEntry* e = FindOrNote(button, sub, "options")) e->options = PageOptions::Of(std::move(options));
        return *this;
    }
    // The options the entry holds (T's defaults when it holds none), changed
    // by `change(T&)`: for a derivation that alters one field of its family's.
    template <class T, class Change>
    PluginProfile& ChangeOptions(int button, int sub, Change change) {
        if (PageEntry* e = FindOrNote(button, sub, "options")) {
            T options = e->options.Get<T>();
            change(options);
            e->options = PageOptions::Of(std::move(options));
        }
        return *this;
    }

private:
    PageEntry* FindOrNote(int button, int sub, std::string_view what);
};

// The language section of a menu position: "IDD_DIALOG<button>_<sub>".
std::string PageSection(int button, int sub);
// The language section of the page at an entry: its own when the entry
// names one, else its position's.
std::string SectionOf(const PageEntry& entry);

}  // namespace tvx::plugin
