// The menu page: the dialog behind one menu entry (main button k,
// sub-button j), shown inside the main window at (165, 62).
//
// A page is one global object (made by its profile entry when the plug-in is
// loaded); its window is created on the first show from the page's template
// and destroyed by TerminalDll. Each page states its controls as data (text
// bindings, labels, write controls, editable fields) and its HART sequences
// in ReadDevice / WriteChanges; the sequence of showing, reading, filling and
// updating is written here once.
//
//   ShowPage:  create the window once; HideAllPages; Refresh (ReadDevice,
//              then FillControls also when the read failed); place at
//              (165, 62) without resizing; show.
//   OnRead:    ReadDevice, FillControls.
//   OnUpdate:  CountChanges; when something changed WriteChanges; then
//              FillControls in every case.
//
// Texts come from the plug-in's language file, section "IDD_DIALOG<k>_<j>".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controls/color_label.h"
#include "tvx/hart/device_record.h"
#include "tvx/plugin/profile.h"
#include "ui/dialog.h"

namespace tvx::plugin {

// Ids shared by every page (the skin and cursors are the profile's
// PagePictures).
inline constexpr int kReadButtonId = 19000;
inline constexpr int kUpdateButtonId = 19001;
// Light grey of captions, check boxes and radio buttons.
inline constexpr ui::Color kPageGrey = ui::Rgb(220, 220, 220);
// Font heights of the captions (CColorLabel::SetFontSize): ordinary captions,
// and -1 for group titles and headlines (16 pixels, italic).
inline constexpr int kCaptionFontSize = 14;
inline constexpr int kHeadlineFontSize = -1;

// The read-failure box: the plug-in's message box with the language file's
// "IDW_WARING1" text and "IDW_WARNTITLE" caption (section "WARING", read when
// the language file was opened), one button.
void ShowReadFailure();

class MenuPage : public ui::Dialog {
public:
    // `dialogId` is the page's template; (button, sub) its menu entry.
    // Resources come from the current plug-in's profile.
    MenuPage(int dialogId, int button, int sub);
    ~MenuPage() override;

    // The show routine of SetBtnDown(button, sub).
    void ShowPage();

    // Hooks of HideAllPages and TerminalDll (plugin.h); both are called for
    // every page, shown or not, and must do nothing when there is nothing to
    // stop. StopWorker returns only when the page's worker thread has ended
    // (serving the windows meanwhile, ui::JoinServing).
    virtual void StopWorker() {}
    virtual void LeaveModes() {}
    // Hides the window as HideAllPages does (nothing without a window).
    void HideForSwitch(HideRule rule);

    int Button() const { return button_; }
    int Sub() const { return sub_; }
    const std::string& Section() const { return section_; }

    // What the read and update buttons do (also called by tests).
    void OnRead();
    void OnUpdate();

protected:
    // One caption or button text: key of the page section -> control id.
    struct TextBinding {
        std::string_view key;
        int controlId;
    };
    // One combo box filled from keys "IDC_LIST<first>".."IDC_LIST<last>".
    struct ComboList {
        int controlId;
        int first;
        int last;
    };

    // ---- What a page declares (call in its constructor) ----
    void BindTexts(std::initializer_list<TextBinding> texts) { texts_.assign(texts); }
    // Caption labels (CColorLabel); `headlines` among them take the headline font.
    void SetLabels(std::initializer_list<int> labels, std::initializer_list<int> headlines = {});
    void SetComboLists(std::initializer_list<ComboList> lists) { combos_.assign(lists); }
    // Controls that can change the instrument: enabled unless write-protected.
    void SetWriteControls(std::initializer_list<int> ids) { writeControls_.assign(ids); }
    // Editable fields: the profile's edit cursor over them.
    void SetEditableFields(std::initializer_list<int> ids) { editable_.assign(ids); }
    // Controls with the page grey behind their text (check boxes and radio
    // buttons; on some pages the group boxes and labels too): a list, or
    // every id from `first` to `last`.
    void SetGreyControls(std::initializer_list<int> ids) { grey_.assign(ids); }
    void SetGreyControls(int first, int last) {
        grey_.clear();
        for (int id = first; id <= last; ++id) grey_.push_back(id);
    }
    // The read and update buttons (OnRead, OnUpdate); 0 = the page has none.
    void SetReadUpdateButtons(int readId = kReadButtonId, int updateId = kUpdateButtonId) {
        readButton_ = readId;
        updateButton_ = updateId;
    }

    // ---- The steps a page overrides ----
    // ShowPage steps 3 and 4; pages that read nothing on showing override it.
    virtual void Refresh();
    // The page's HART read sequence: 1 on success, 0 on failure (the box has
    // been shown then).
    virtual int ReadDevice() { return 1; }
    // Shows the record's values; pages with editable values then call
    // FinishFill().
    virtual void FillControls() {}
    // Page-specific settings at the end of OnInitDialog.
    virtual void InitPage() {}
    virtual void StyleLabels();
    virtual void LoadPageTexts();
    virtual void LoadComboLists();
    virtual void SaveSettings() {}
    virtual void GetSettings() {}
    // Number of changed items (items written together count once).
    virtual int CountChangedItems() { return 0; }
    virtual void WriteChanges() {}

    // CountChanges of the pattern: GetSettings, CountChangedItems, and
    // StartProgress(count) when it is not 0. True when anything changed.
    bool CountChanges();
    // SaveSettings and EnableWriteControls (end of FillControls on pages
    // with editable values).
    void FinishFill();
    void EnableWriteControls();

    // ---- Helpers ----
    std::string Text(std::string_view key) const;
    // StartProgress(n) and the commands in order, none with request data;
    // the first failure stops, shows the read-failure box and gives 0.
    int RunReadSequence(std::span<const int> commands);
    int RunReadSequence(std::initializer_list<int> commands) {
        return RunReadSequence(std::span<const int>(commands.begin(), commands.size()));
    }
    static hart::DeviceRecord& Record();
    // The unit name of the plug-in's unit table.
    static std::string UnitText(int code);
    // The plug-in's profile (the default profile outside a plug-in).
    static const PluginProfile& Profile();
    // The caption label of a control id (null when it is not one of the page's).
    controls::CColorLabel* Label(int controlId);

    // Skin, captions, texts, lists, cursors and grey controls, then InitPage.
    bool OnInitDialog() override;
    // The profile's skin stretched over the client area (the page grey
    // when the skin is missing).
    void OnPaint(ui::Canvas& canvas) override;

private:
    void ApplyCursors();

    int button_;
    int sub_;
    std::string section_;
    ui::Bitmap skin_;
    std::vector<TextBinding> texts_;
    std::vector<int> labelIds_;
    std::vector<int> headlines_;
    std::vector<controls::CColorLabel> labels_;   // one per caption, attached on creation
    std::vector<ComboList> combos_;
    std::vector<int> writeControls_;
    std::vector<int> editable_;
    std::vector<int> grey_;
    int readButton_ = 0;
    int updateButton_ = 0;
};

}  // namespace tvx::plugin
