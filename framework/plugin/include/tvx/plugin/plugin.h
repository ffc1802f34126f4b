// The face of a device plug-in to the main program: the nine exports, the
// page objects behind the menu entries, the dispatch of a menu click to a
// page, and the clean-up routines HideAllPages and TerminalDll.
//
// One Plugin object exists per plug-in library. It is made while the library
// is loaded (a global of the plug-in, see exports.h), makes every page object
// of its profile's page table at once (no windows yet), and is destroyed when
// the library is unloaded. Every member runs on the main program's
// user-interface thread.
//
// HideAllPages, in this order:
//   1. StopWorker() of every page: a page's worker thread (the process-value
//      monitor, the key test) is stopped; each returns only when its thread
//      has ended, after the transaction it was in.
//   2. LeaveModes() of every page: modes a page left on in the instrument
//      (fixed loop current, loop test) are left.
//   3. Every page window is hidden (HideRule of its entry).
// So at most one page is visible, no worker runs behind another page, and no
// fixed current is left behind another page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_api.h"
#include "tvx/hart/hart_callbacks.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/profile.h"
#include "ui/resources.h"
#include "ui/types.h"
#include "ui/window.h"

namespace tvx::plugin {

// Where every page is placed in the main window's client area.
inline constexpr ui::Point kPagePosition{165, 62};

class Plugin {
public:
    // The plug-in keeps its own copy of the profile (a family's profile
    // changed by the plug-in is made once, when the library is loaded).
    explicit Plugin(PluginProfile profile);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The plug-in of this library; null outside the lifetime of its object.
    static Plugin* Current();

    const PluginProfile& Profile() const { return profile_; }
    const ui::ResourceSet& Resources() const { return resources_; }

    // ---- The exports (plugin_api.h documents each) ----

    // Keeps the five functions and hands them to the plug-in's transport.
    void GetHartHandle(const hart::HartCallbacks& callbacks);
    // Keeps the main window (a token of the dialog layer) as HostWindow.
    void GetMainDlgPoint(void* mainWindow);
    // Keeps the language id and opens the language file of the model word
    // (a missing file: the caption table's box of that language).
    void GetLanguage(int languageId);
    int GetListButtonNumber() const;
    // Section "ListBtn", keys "IDC_BUTTON1".."IDC_BUTTON<n>" for index 0..n-1
    // unless the profile's caption table names others; MenuCaption rules;
    // at most kMainButtonTextSize bytes written.
    void GetBtnName(int index, char* buffer) const;
    // The sub-button count of buttons 1..n; any other value comes back unchanged.
    int GetSubBtnState(int button) const;
    // Section "FRAME<button>", key "IDC_BUTTON<sub>" for entries that exist,
    // unless the caption table names others or a fixed text; MenuCaption
    // rules; at most kSubButtonTextSize bytes written.
    void GetSubBtnName(int button, int sub, char* buffer) const;
    // Shows the page of the entry; pairs outside the table do nothing.
    void SetBtnDown(int button, int sub);
    // HideAllPages, then every page window is destroyed (the objects stay).
    void TerminalDll();

    // ---- The registry ----

    void HideAllPages();
    // The page object of an entry (of an entry with two, the one a click
    // shows now); null for pairs outside the table and for entries whose
    // page is not part of this build.
    class MenuPage* Page(int button, int sub) const;
    template <class T>
    T* PageAs(int button, int sub) const { return dynamic_cast<T*>(Page(button, sub)); }

    const hart::HartCallbacks& Callbacks() const { return callbacks_; }
    // The main window handed over by GetMainDlgPoint (null before).
    ui::Window HostWindow() const { return hostWindow_; }
    void* HostWindowToken() const { return hostToken_; }
    // 0 Chinese, any other value English; 0 until GetLanguage.
    int LanguageId() const { return languageId_; }

    // Diagnostics of the framework (an entry whose page is missing, a
    // template that does not load, an exception stopped at the boundary).
    using LogSink = std::function<void(std::string_view)>;
    // A new sink first receives what the profile's derivation could not do.
    void SetLogSink(LogSink sink);
    void Log(std::string_view text) const;

private:
    struct Slot {
        const PageEntry* entry = nullptr;
        std::unique_ptr<class MenuPage> page;
    };
    // The slot a click on the entry shows now (shownWhen), null outside the table.
    const Slot* Chosen(int button, int sub) const;

    const PluginProfile profile_;
    ui::ResourceSet resources_;
    // The plug-in side of the transport (hart::PluginTransport() while this
    // object lives); declared before the pages, which use it until they go.
    hart::HartTransport transport_;
    std::vector<Slot> slots_;
    hart::HartCallbacks callbacks_;
    ui::Window hostWindow_;
    void* hostToken_ = nullptr;
    int languageId_ = 0;
    LogSink log_;
};

// The registry routines of the current plug-in, for pages (no-ops when no
// plug-in object exists).
void HideAllPages();
void TerminalDll();

// The owner of a page's message boxes and previews: the host's main window
// (none outside a plug-in, or before GetMainDlgPoint).
ui::Window BoxOwner();

// The entry (button, sub) of the current plug-in's table; null outside a
// plug-in or for a pair outside the table.
const PageEntry* CurrentEntry(int button, int sub);

// The options record of the page at an entry of the current plug-in: T's
// defaults outside a plug-in, for a pair outside the table and for an entry
// that names none.
template <class T>
const T& EntryOptions(int button, int sub) {
    if (const PageEntry* e = CurrentEntry(button, sub)) return e->options.Get<T>();
    return PageOptions().Get<T>();
}

}  // namespace tvx::plugin
