// The offline plug-in's ten exports.
//
// The main program loads Sarnive on its open-file road: GetHartHandle,
// GetMainDlgPoint, GetSaveFilePath(path), SetBtnDown(1, 1), then the menu
// questions. The menu texts are fixed Chinese texts; Sarnive has no language
// file and GetLanguage does nothing. Every export runs on the main
// program's user-interface thread; no exception crosses the boundary.
#include <string>

#include "tvx/pages/offline/offline_file_dlg.h"
#include "sarnive/profile.h"
#include "tvx/plugin/exports.h"
#include "tvx/plugin/menu_text.h"

namespace sarnive {

using tvx::pages::offline::COfflineFileDlg;

// The entry object: a device plug-in's, with the exports whose behaviour
// differs and the offline plug-in's own GetSaveFilePath.
class SarniveApp : public tvx::plugin::CPluginApp {
public:
    using CPluginApp::CPluginApp;

    // The path of the configuration file the user chose (UTF-8,
    // terminated): a copy replaces any earlier one; the file is read when
    // the page shows.
    void GetSaveFilePath(const char* path) {
        if (COfflineFileDlg* page = Page()) page->SetFilePath(path ? std::string(path) : std::string());
    }

    // Button 1, whatever the sub-button: shows the page, which re-reads the
    // file. Any other button does nothing.
    void SetBtnDown(int button, int /*sub*/) {
        if (button != 1) return;
        if (COfflineFileDlg* page = Page()) page->ShowPage();
    }

    // One main button.
    int GetListButtonNumber() const { return 1; }

    // "设备信息" for index 0, an empty text for any other; `buffer` holds
    // kMainButtonTextSize bytes.
    void GetBtnName(int index, char* buffer) const {
        if (buffer == nullptr) return;
        tvx::plugin::CopyCaption(index == 0 ? kButtonText : std::string_view(), buffer, kMainButtonTextSize);
    }

    // "离线文件" for (1, 1), an empty text otherwise; `buffer` holds
    // kSubButtonTextSize bytes.
    void GetSubBtnName(int button, int sub, char* buffer) const {
        if (buffer == nullptr) return;
        tvx::plugin::CopyCaption(button == 1 && sub == 1 ? kSubButtonText : std::string_view(), buffer,
                                 kSubButtonTextSize);
    }

    // The language of the main program does not change Sarnive's texts.
    void GetLanguage(int /*languageId*/) {}

    // GetSubBtnState: 1 for button 1, any other value unchanged (the
    // profile's menu). TerminalDll: hides the page and destroys its window;
    // the page object and the path stay.

private:
    COfflineFileDlg* Page() const { return PageAs<COfflineFileDlg>(1, 1); }
};

}  // namespace sarnive

TAVRIX_DEFINE_PLUGIN_APP(sarnive::SarniveApp, sarnive::Profile(), offline)
