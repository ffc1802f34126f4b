#include "window/main_dlg.h"

#include <chrono>

#include "app/device_table.h"
#include "app/port_list.h"
#include "controls/color_label.h"
#include "controls/owner_draw_button.h"
#include "save/user_data_file.h"
#include "tvx/host/host_transport.h"
#include "ui/app.h"
#include "ui/canvas.h"
#include "ui/closing.h"

namespace tvx::window {

namespace {

const ui::ResourceSet& HostResources() {
    static const ui::ResourceSet set{"host", "framework"};
    return set;
}

}  // namespace

// ---- The about box ------------------------------------------------------------

CAboutDlg::CAboutDlg() : ui::Dialog(kAboutDialogId, HostResources()) {}

// ---- The controls that draw themselves ------------------------------------------

struct CMainDlg::Controls {
    controls::CColorLabel portLabel;
    controls::COwnerDrawButton close;
    controls::COwnerDrawButton minimize;
    controls::COwnerDrawButton clearLog;
};

// ---- The online save as the window and the link serve it -------------------------

class CMainDlg::SaveHost : public save::OnlineSaveHost {
public:
    explicit SaveHost(CMainDlg& dlg) : dlg_(dlg) {}

    bool DeviceOpen() override { return dlg_.services_.app.Session().DeviceOpen(); }

    std::optional<std::filesystem::path> AskSavePath() override {
        ui::FileDialogOptions options;
        options.save = true;
        options.title = std::string(kSaveDialogTitle);
        options.filter = std::string(kSaveFilter);
        options.defaultExtension = std::string(kUserFileExtension);
        options.overwritePrompt = true;
        if (!dlg_.lastSavePath_.empty()) {
            const std::filesystem::path last(dlg_.lastSavePath_);
            options.initialDirectory = last.parent_path().string();
            options.initialName = last.filename().string();
        }
        std::optional<std::string> chosen = ui::FileDialog(dlg_, options);
        if (!chosen || chosen->empty()) return std::nullopt;
        // A name typed without an extension gets the default one.
        std::filesystem::path path(*chosen);
        if (!path.has_extension()) path += "." + std::string(kUserFileExtension);
        dlg_.lastSavePath_ = path.string();
        return path;
    }

    void ShowMessage(std::string_view text) override {
        dlg_.services_.prompts.StandardMessage(std::string(text));
    }
    void ClearRequest() override { dlg_.services_.link.SetHartRequest({}); }
    bool SendCommand(int command) override { return dlg_.services_.link.SendHartCommand(command); }
    void SetProgressSteps(int steps) override { dlg_.services_.link.SetProgressSteps(steps); }
    hart::HostDeviceRecord Record() override { return dlg_.services_.link.Record(); }
    std::string MakerName(std::uint8_t manufacturerId, std::uint8_t deviceType) override {
        return host::LookupMakerName(dlg_.services_.app.ProgramFolder(), manufacturerId, deviceType);
    }
    std::string ModelName(std::uint8_t manufacturerId, std::uint8_t deviceType) override {
        return host::LookupModelName(dlg_.services_.app.ProgramFolder(), manufacturerId, deviceType);
    }

private:
    CMainDlg& dlg_;
};

// ---- The open-file road's dialogs ---------------------------------------------------

class CMainDlg::OpenDialogs : public host::OpenFileDialogs {
public:
    explicit OpenDialogs(CMainDlg& dlg) : dlg_(dlg) {}

    std::optional<std::string> AskOpenPath(const std::string& filter) override {
        ui::FileDialogOptions options;
        options.save = false;
        options.filter = filter;
        options.mustExist = true;
        return ui::FileDialog(dlg_, options);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        ui::MessageBox(dlg_, text, caption, ui::kMbOk | ui::kMbIconError);
    }

private:
    CMainDlg& dlg_;
};

// ---- CMainDlg ----------------------------------------------------------------------

CMainDlg::CMainDlg(MainDlgServices services)
    : ui::Dialog(kMainDialogId, HostResources()),
      services_(services),
      paneStack_(services.app.Menu(), HostResources()),
      controls_(std::make_unique<Controls>()) {
    // Enter, Escape and Space do nothing in the window and in every control
    // and page inside it.
    SetSwallowKeys(true);
    paneStack_.SetSubButtonHandler([this](int k, int j) { services_.app.Session().SelectPage(k, j); });
}

CMainDlg::~CMainDlg() {
    *alive_ = false;
    AttachTransport(false);
    services_.app.SetPortViewListener({});
    paneStack_.Detach();
    DestroyWindow();
}

// The window's own steps of the start-up, in the places HostApp::Startup
// calls them.
class CMainDlg::StartupSteps : public host::StartupWindow {
public:
    explicit StartupSteps(CMainDlg& dlg) : dlg_(dlg) {}

    void PortListMade() override {
        dlg_.ShowPortList();
        dlg_.GetButton(kPollMenuButton).SetFocus();
    }

    void InstanceLocked() override {
        // The pages of the plug-ins are children of this window; the
        // transport's log, progress bar and wait cursor are shown here.
        ui::SetMainWindow(dlg_);
        dlg_.services_.app.SetMainWindowToken(dlg_.Token());
        dlg_.AttachTransport(true);
    }

    void HostTextsLoaded() override {
        host::HostApp& app = dlg_.services_.app;
        // The toolkit's own texts (file dialogs, standard boxes) in the same language.
        ui::SetToolkitLanguage(app.LanguageId() == 0 ? "zh_CN" : "en");
        dlg_.ApplyHostTextsAndLooks();
        dlg_.background_ = dlg_.Resources().LoadBitmap(kBackgroundBitmap);
        dlg_.SetWindowIcon(dlg_.Resources().LoadIcon(kWindowIcon));
        dlg_.GetProgress(kProgressBar).SetRange(0, 100);
        dlg_.SetText(app.Texts().subTitle);
        // The left-hand menu follows the application's menu from now on.
        dlg_.paneStack_.Attach(dlg_.Item(kMenuStack), dlg_.GetFont());
    }

    void SavedPortOpened() override {
        host::HostApp& app = dlg_.services_.app;
        dlg_.ShowPortList();
        dlg_.SetItemText(kFileMenuButton, app.Texts().fileMenuCaption);
        dlg_.SetItemText(kPollMenuButton, app.Texts().pollMenuCaption);
    }

private:
    CMainDlg& dlg_;
};

bool CMainDlg::OnInitDialog() {
    host::HostApp& app = services_.app;
    // A click on the close button while an exchange runs is not thrown away
    // with the rest of the input: the window closes once the exchange ends.
    ui::SetCloseButton(Item(kCloseButton));
    // The port list, shown as the application changes it.
    app.SetPortViewListener([this] { ShowPortList(); });
    StartupSteps steps(*this);
    switch (app.Startup(steps)) {
        case host::HostApp::StartResult::AlreadyRunning:
            // "程序正在运行 ! ! !" has been shown; the program ends with exit code 1.
            EndMainWindow(kAlreadyRunningResult);
            break;
        case host::HostApp::StartResult::FolderUnusable:
            // The box has named the folder; the program ends with exit code 4.
            EndMainWindow(kFolderUnusableResult);
            break;
        case host::HostApp::StartResult::Ready:
            break;
    }
    return true;
}

void CMainDlg::ApplyHostTextsAndLooks() {
    title_ = services_.app.Texts().title;

    controls_->portLabel.SubclassDlgItem(kPortLabel, *this);
    controls_->portLabel.SetFontSize(kPortLabelFontSize);
    controls_->portLabel.SetBkColor(kPortLabelBackground);
    controls_->portLabel.SetTextColor(0);

    for (int id : {kMenuStack, kLogCombo, kPortCombo}) Item(id).SetBkColor(kControlBackground);

    controls_->clearLog.SetResources(Resources());
    controls_->clearLog.Attach(*this, kClearLogButton);
    controls_->clearLog.SetIconResource(kClearLogIcon);
    controls_->close.SetResources(Resources());
    controls_->close.Attach(*this, kCloseButton);
    controls_->close.SetBitmapResource(kCloseBitmap, controls::kBitmapTransparent);
    controls_->minimize.SetResources(Resources());
    controls_->minimize.Attach(*this, kMinimizeButton);
    controls_->minimize.SetBitmapResource(kMinimizeBitmap, controls::kBitmapTransparent);

    SetDefaultCursor(Resources().LoadCursor(menu::kCursorArrow));
}

void CMainDlg::ShowPortList() {
    ui::ComboBox combo = GetCombo(kPortCombo);
    if (combo.IsNull()) return;
    const std::vector<std::string>& items = services_.app.PortItems();
    if (combo.Items() != items) {
        combo.ResetContent();
        for (const std::string& item : items) {
            const int index = combo.AddString(item);
            const std::string label = host::PortLabel(item);
            if (label != item) combo.SetItemLabel(index, label);
        }
    }
    const int selected = services_.app.SelectedPort();
    combo.SetCurSel(selected);
    // The box shows a device by its own name; the list and the tip the path.
    combo.SetToolTip(combo.GetItemText(selected));
}

void CMainDlg::AttachTransport(bool attach) {
    if (services_.transport == nullptr) return;
    services_.transport->SetUi(attach ? this : nullptr);
    if (attach) SetProgressPosition(services_.transport->ProgressPosition());
}

void CMainDlg::OnDestroy() {
    AttachTransport(false);
    paneStack_.Detach();
    if (waitCursor_) {
        waitCursor_ = false;
        ui::EndWaitCursor();
    }
}

void CMainDlg::OnCommand(int id, ui::Notify code) {
    ui::Dialog::OnCommand(id, code);
    if (id == kPortCombo) {
        if (code == ui::Notify::SelChange) OnPortChanged();
        return;
    }
    if (code != ui::Notify::Clicked) return;
    switch (id) {
        case kCloseButton: OnCloseButton(); break;
        case kMinimizeButton: OnMinimizeButton(); break;
        case kClearLogButton: OnClearLog(); break;
        case kFileMenuButton: OnFileMenuButton(); break;
        case kPollMenuButton: OnPollMenuButton(); break;
        case kSearchAddress0Button: OnSearchButton(); break;
        default: break;
    }
}

void CMainDlg::OnPaint(ui::Canvas& canvas) {
    const ui::Rect client = GetClientRect();
    if (!background_.IsNull()) canvas.StretchBitmap(background_, client);

    ui::Font font;
    font.face = "Arial";
    font.height = kTitleFontHeight;
    font.weight = 400;
    canvas.SetFont(font);
    canvas.SetBkMode(ui::BkMode::Transparent);
    canvas.SetTextColor(kTitleColour);
    ui::Rect text = client;
    text.top += kTitleTopMargin;
    // Twice, the first one pixel right and down: a title one pixel thicker.
    canvas.DrawText(title_, text.Offset(1, 1), ui::kTextCenter);
    canvas.DrawText(title_, text, ui::kTextCenter);
    canvas.SetFont(ui::Font{});
}

void CMainDlg::OnMouse(const char* what, const ui::MouseEvent& e) {
    const std::string_view event(what);
    if (event == "down") {
        // A press on the background, the title or a frame moves the window.
        BeginMoveDrag();
    } else if (event == "rdown") {
        // The window has no caption bar; its system menu opens here.
        ui::Menu menu;
        ui::MenuItem about;
        about.command = kCmdAbout;
        about.text = "关于 Tavrix(&A)...";
        menu.items.push_back(about);
        const int command =
            ui::TrackPopupMenu(menu, ClientToScreen(e.pos), ui::MenuAlign::Left, *this);
        if (command != 0) OnMenuCommand(command);
    }
}

// ---- Buttons and menus -------------------------------------------------------------

void CMainDlg::EndMainWindow(int result) {
    endResult_ = result;
    EndDialog(result);
}

void CMainDlg::OnCloseButton() {
    // The plug-in ends first (it leaves any fixed loop current and stops its
    // workers), then the port closes; after a short pause the window ends.
    services_.app.Shutdown();
    ui::WaitServing([] { return false; }, std::chrono::milliseconds(kClosePauseMs));
    EndMainWindow(ui::kIdCancel);
}

void CMainDlg::OnSystemClose() {
    services_.app.Shutdown();
    EndMainWindow(ui::kIdCancel);
}

void CMainDlg::OnMinimizeButton() { Minimize(); }

void CMainDlg::OnClearLog() {
    // Through the transport, so that the numbering starts again at 0.
    if (services_.transport != nullptr) {
        services_.transport->ClearLog();
    } else {
        ClearLog();
    }
}

void CMainDlg::TrackMenu(int menuId, int buttonId) {
    const ui::MenuTemplate* menu = Resources().FindMenu(menuId);
    if (menu == nullptr) return;
    // Under the button, its right edge under the button's right edge.
    const ui::Rect button = Item(buttonId).GetScreenRect();
    const int command = ui::TrackPopupMenu(ui::Menu::FromTemplate(*menu),
                                           ui::Point{button.right, button.bottom},
                                           ui::MenuAlign::Right, *this);
    if (command != 0) OnMenuCommand(command);
}

void CMainDlg::OnFileMenuButton() { TrackMenu(kFileMenuId, kFileMenuButton); }
void CMainDlg::OnPollMenuButton() { TrackMenu(kPollMenuId, kPollMenuButton); }

void CMainDlg::OnSearchButton() { services_.app.Session().PollAddress(0, /*skipQuestion=*/true); }

void CMainDlg::OnPortChanged() {
    services_.app.OnPortChanged(GetCombo(kPortCombo).GetCurSel());
    ShowPortList();
}

void CMainDlg::OnMenuCommand(int command) {
    host::DeviceSession& session = services_.app.Session();
    if (command == kCmdSearchAddress0) {
        session.PollAddress(0);
    } else if (command == kCmdPollAll) {
        session.PollAllAddresses();
    } else if (command >= kCmdPollAddressFirst && command <= kCmdPollAddressLast) {
        session.PollAddress(command - kCmdPollAddressFirst);
    } else if (command == kCmdOnlineSave) {
        OnOnlineSave();
    } else if (command == kCmdOpenFile) {
        OnOpenFile();
    } else if (command == kCmdAbout) {
        ShowAbout();
    }
}

void CMainDlg::ShowAbout() {
    CAboutDlg about;
    about.DoModal(*this);
}

// ---- The file roads ----------------------------------------------------------------

void CMainDlg::OnOnlineSave() {
    SaveHost host(*this);
    save::RunOnlineSave(host);
}

void CMainDlg::OnOpenFile() {
    OpenDialogs dialogs(*this);
    services_.app.Session().OnOpenFile(dialogs);
}

// ---- HostUi ------------------------------------------------------------------------

bool CMainDlg::OnUiThread() const { return ui::IsUiThread(); }

void CMainDlg::Post(std::function<void()> task) {
    std::weak_ptr<bool> alive = alive_;
    ui::Post([alive, task = std::move(task)] {
        const std::shared_ptr<bool> a = alive.lock();
        if (a && *a) task();
    });
}

void CMainDlg::AddLogLine(const std::string& line) {
    ui::ComboBox log = GetCombo(kLogCombo);
    const int index = log.AddString(line);
    if (index >= 0) log.SetCurSel(index);
}

void CMainDlg::ClearLog() { GetCombo(kLogCombo).ResetContent(); }

void CMainDlg::SetProgressPosition(int position) { GetProgress(kProgressBar).SetPos(position); }

void CMainDlg::SetWaitCursor(bool on) {
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on) {
        ui::BeginWaitCursor();
    } else {
        ui::EndWaitCursor();
    }
}

void CMainDlg::RepaintNow() { UpdateNow(); }

void CMainDlg::ServeWhileBusy() { ui::ServeWhileBusy(); }

bool CMainDlg::CloseWaiting() const { return ui::CloseWaitingFor(*this); }

}  // namespace tvx::window
