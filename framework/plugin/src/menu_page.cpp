#include "tvx/plugin/menu_page.h"

#include "controls/message_box.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/resources.h"

namespace tvx::plugin {

namespace {

ui::ResourceSet CurrentResources() {
    if (const Plugin* p = Plugin::Current()) return p->Resources();
    return ui::DefaultResources();
}

}  // namespace

void ShowReadFailure() {
    const texts::WarningTexts w = texts::Warnings();
    controls::ShowMessageBox(w.warning[0], w.warnTitle, controls::kBoxNotice);
}

MenuPage::MenuPage(int dialogId, int button, int sub)
    : ui::Dialog(dialogId, CurrentResources()), button_(button), sub_(sub),
      section_(PageSection(button, sub)) {}

MenuPage::~MenuPage() = default;

const PluginProfile& MenuPage::Profile() {
    if (const Plugin* p = Plugin::Current()) return p->Profile();
    static const PluginProfile fallback{};
    return fallback;
}

hart::DeviceRecord& MenuPage::Record() { return hart::PluginTransport().Record(); }

std::string MenuPage::UnitText(int code) {
    return std::string(hart::UnitName(code, *Profile().units));
}

std::string MenuPage::Text(std::string_view key) const { return texts::GetLangText(section_, key); }

void MenuPage::SetLabels(std::initializer_list<int> labels, std::initializer_list<int> headlines) {
    labelIds_.assign(labels);
    headlines_.assign(headlines);
}

void MenuPage::ShowPage() {
    if (!IsCreated()) {
        const Plugin* plugin = Plugin::Current();
        const ui::Window parent = plugin ? plugin->HostWindow() : ui::Window{};
        if (!Create(parent)) {
            const std::string page = std::to_string(button_) + "." + std::to_string(sub_);
            const std::string reason = ui::MissingDialogReason(Resources(), TemplateId());
            if (plugin)
                plugin->Log("page " + page + ": dialog template " + std::to_string(TemplateId()) +
                            " does not load: " + reason);
            HideAllPages();
            // The page cannot be shown; the menu goes on working.
            controls::ShowMessageBox("页面 " + page + " 无法显示 (对话框 " + std::to_string(TemplateId()) + ")\n" + reason,
                                     texts::Warnings().warnTitle, controls::kBoxNotice);
            return;
        }
    }
    HideAllPages();
    Refresh();
    Move(kPagePosition.x, kPagePosition.y);
    Show(true);
}

void MenuPage::Refresh() {
    ReadDevice();   // a failed read has shown its box; the page shows the record as it is
    FillControls();
}

void MenuPage::HideForSwitch(HideRule rule) {
    if (!IsCreated()) return;
    if (rule == HideRule::ByPlacing) {
        Move(kPagePosition.x, kPagePosition.y);
        Show(false);
    } else if (IsVisible()) {
        Show(false);
    }
}

void MenuPage::OnRead() {
    ReadDevice();
    FillControls();
}

void MenuPage::OnUpdate() {
    if (CountChanges()) WriteChanges();
    FillControls();
}

bool MenuPage::CountChanges() {
    GetSettings();
    const int count = CountChangedItems();
    if (count != 0) hart::StartProgress(count);
    return count != 0;
}

void MenuPage::FinishFill() {
    SaveSettings();
    EnableWriteControls();
}

void MenuPage::EnableWriteControls() {
    const bool writable = Record().writeProtect != 1;
    for (int id : writeControls_) Item(id).Enable(writable);
}

int MenuPage::RunReadSequence(std::span<const int> commands) {
    hart::StartProgress(static_cast<int>(commands.size()));
    hart::SetRequestLength(0);
    for (int command : commands) {
        if (!hart::RunHartCommand(command)) {
            ShowReadFailure();
            return 0;
        }
    }
    return 1;
}

controls::CColorLabel* MenuPage::Label(int controlId) {
    for (std::size_t i = 0; i < labelIds_.size() && i < labels_.size(); ++i)
        if (labelIds_[i] == controlId) return &labels_[i];
    return nullptr;
}

bool MenuPage::OnInitDialog() {
    skin_ = Resources().LoadBitmap(Profile().pictures.skinBitmap);
    // Fresh labels for the new window (a destroyed window took the old ones' controls).
    labels_.assign(labelIds_.size(), controls::CColorLabel());
    for (std::size_t i = 0; i < labelIds_.size(); ++i) labels_[i].SubclassDlgItem(labelIds_[i], *this);
    StyleLabels();
    LoadPageTexts();
    LoadComboLists();
    ApplyCursors();
    for (int id : grey_) Item(id).SetBkColor(kPageGrey);
    if (readButton_ != 0) OnClick(readButton_, [this] { OnRead(); });
    if (updateButton_ != 0) OnClick(updateButton_, [this] { OnUpdate(); });
    InitPage();
    return true;
}

void MenuPage::StyleLabels() {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        bool headline = false;
        for (int h : headlines_) headline = headline || h == labelIds_[i];
        labels_[i].SetBkColor(kPageGrey);
        labels_[i].SetTextColor(ui::Rgb(0, 0, 0));
        labels_[i].SetFontSize(headline ? kHeadlineFontSize : kCaptionFontSize);
    }
}

void MenuPage::LoadPageTexts() {
    for (const TextBinding& t : texts_) SetItemText(t.controlId, Text(t.key));
}

void MenuPage::LoadComboLists() {
    for (const ComboList& list : combos_) {
        ui::ComboBox combo = GetCombo(list.controlId);
        for (int k = list.first; k <= list.last; ++k)
            combo.InsertString(k - list.first, Text("IDC_LIST" + std::to_string(k)));
    }
}

void MenuPage::ApplyCursors() {
    const PagePictures& pictures = Profile().pictures;
    SetDefaultCursor(Resources().LoadCursor(pictures.pageCursor));
    if (editable_.empty()) return;
    const ui::Cursor edit = Resources().LoadCursor(pictures.editCursor);
    for (int id : editable_) SetControlCursor(id, edit);
}

void MenuPage::OnPaint(ui::Canvas& canvas) {
    if (skin_.IsNull()) {
        canvas.FillRect(GetClientRect(), kPageGrey);
        return;
    }
    canvas.StretchBitmap(skin_, GetClientRect());
}

}  // namespace tvx::plugin
