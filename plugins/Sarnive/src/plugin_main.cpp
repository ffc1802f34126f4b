// The offline plug-in's ten exports.
//
// The main program loads Sarnive on its open-file road: GetHartHandle,
// GetMainDlgPoint, GetSaveFilePath(path), SetBtnDown(1, 1), then the menu
// questions. The menu texts are fixed Chinese texts; Sarnive has no language
// file and GetLanguage does nothing. Every export runs on the main
// program's user-interface thread; no exception crosses the boundary.
#include <string>

#include "sarnive/offline_file_dlg.h"
#include "sarnive/profile.h"
#include "tvx/plugin/exports.h"
#include "tvx/plugin/menu_text.h"

namespace {

tvx::plugin::Plugin& ThePlugin() {
    static tvx::plugin::Plugin plugin(sarnive::Profile());
    return plugin;
}
// Made while the library is loaded (the page object with it), not on the
// first export.
[[maybe_unused]] tvx::plugin::Plugin& pluginAtLoad = ThePlugin();

sarnive::COfflineFileDlg* Page() { return ThePlugin().PageAs<sarnive::COfflineFileDlg>(1, 1); }

template <class Fn>
void Guard(const char* name, Fn&& fn) {
    tvx::plugin::detail::GuardedVoid(ThePlugin(), name, std::forward<Fn>(fn));
}

}  // namespace

// Keeps the five transport functions for the plug-in's lifetime.
TAVRIX_PLUGIN_EXPORT void GetHartHandle(SendHartCommandFn send, GetHartResponseFn response,
                                        SetHartRequestFn request, GetPollingAddressFn poll,
                                        SetProgressStepsFn progress) {
    Guard("GetHartHandle",
          [&] { ThePlugin().GetHartHandle(tvx::hart::HartCallbacks{send, response, request, poll, progress}); });
}

// Keeps the main window (the owner of the page); nothing else uses it.
TAVRIX_PLUGIN_EXPORT void GetMainDlgPoint(void* mainWindow) {
    Guard("GetMainDlgPoint", [&] { ThePlugin().GetMainDlgPoint(mainWindow); });
}

// The path of the configuration file the user chose (UTF-8, terminated):
// a copy replaces any earlier one; the file is read when the page shows.
TAVRIX_PLUGIN_EXPORT void GetSaveFilePath(const char* path) {
    Guard("GetSaveFilePath", [&] {
        if (sarnive::COfflineFileDlg* page = Page()) page->SetFilePath(path ? std::string(path) : std::string());
    });
}

// Button 1, whatever the sub-button: shows the page, which re-reads the
// file. Any other button does nothing.
TAVRIX_PLUGIN_EXPORT void SetBtnDown(int button, int /*sub*/) {
    Guard("SetBtnDown", [&] {
        if (button != 1) return;
        if (sarnive::COfflineFileDlg* page = Page()) page->ShowPage();
    });
}

// One main button.
TAVRIX_PLUGIN_EXPORT int GetListButtonNumber(void) { return 1; }

// "设备信息" for index 0, an empty text for any other; `buffer` holds
// kMainButtonTextSize bytes.
TAVRIX_PLUGIN_EXPORT void GetBtnName(int index, char* buffer) {
    Guard("GetBtnName", [&] {
        if (buffer == nullptr) return;
        tvx::plugin::CopyCaption(index == 0 ? sarnive::kButtonText : std::string_view(), buffer,
                                 kMainButtonTextSize);
    });
}

// 1 for button 1; any other value comes back unchanged.
TAVRIX_PLUGIN_EXPORT int GetSubBtnState(int button) {
    return tvx::plugin::detail::Guarded(ThePlugin(), "GetSubBtnState", button,
                                        [&] { return ThePlugin().GetSubBtnState(button); });
}

// "离线文件" for (1, 1), an empty text otherwise; `buffer` holds
// kSubButtonTextSize bytes.
TAVRIX_PLUGIN_EXPORT void GetSubBtnName(int button, int sub, char* buffer) {
    Guard("GetSubBtnName", [&] {
        if (buffer == nullptr) return;
        tvx::plugin::CopyCaption(button == 1 && sub == 1 ? sarnive::kSubButtonText : std::string_view(), buffer,
                                 kSubButtonTextSize);
    });
}

// The language of the main program does not change Sarnive's texts.
TAVRIX_PLUGIN_EXPORT void GetLanguage(int /*languageId*/) {}

// Hides the page and destroys its window; the page object and the path stay.
TAVRIX_PLUGIN_EXPORT void TerminalDll(void) {
    Guard("TerminalDll", [&] { ThePlugin().TerminalDll(); });
}
