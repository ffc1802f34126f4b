// What makes one device plug-in differ from another: its profile.
//
// The export set, the menu dispatch and the page pattern are written once
// (plugin.h, menu_page.h); a plug-in hands them one PluginProfile with its
// model word, menu sizes, page table, unit-name table, decoded commands and
// limits. A later plug-in writes its own profile instead of copying code.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/hart/units.h"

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

// One entry of the menu: main button `button` (from 1), sub-button `sub`
// (from 1), the page that shows for it. The entry is the page's identity:
// its template (`dialogId`), class name, menu position and language section.
struct PageEntry {
    int button = 0;
    int sub = 0;
    int dialogId = 0;               // the page's dialog template
    std::string_view className;     // the page class, for logs and tests
    // Null while the page is not part of this build: a click on the entry
    // hides the other pages and shows nothing.
    PageFactory make = nullptr;
    HideRule hide = HideRule::WhenVisible;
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

    const hart::UnitTable* units = &hart::DefaultUnitTable();
    // The commands whose answers fill the device record.
    const hart::ResponseDecoder<hart::DeviceRecord>* decoder = &hart::StandardDecoder();

    // Page 1.1 warns once per load when the instrument's software revision
    // is above this.
    int softwareRevisionLimit = 16;
    // Pause of the process-value monitor between two polls.
    std::chrono::milliseconds monitorPause{700};
    // Section of the print-header settings in Data.tva.
    std::string_view printSection;
    // Section of the range flag of the linearisation page in Infor.sys.
    std::string_view rangeFlagSection;

    int MainButtonCount() const { return static_cast<int>(subButtons.size()); }
    // The sub-button count of `button`, 0 when there is no such button.
    int SubButtonCount(int button) const {
        return button >= 1 && button <= MainButtonCount() ? subButtons[button - 1] : 0;
    }
    const PageEntry* Find(int button, int sub) const {
        for (const PageEntry& e : pages)
            if (e.button == button && e.sub == sub) return &e;
        return nullptr;
    }
};

// The language section of a page: "IDD_DIALOG<button>_<sub>".
std::string PageSection(int button, int sub);

}  // namespace tvx::plugin
