// The main window of Tavrix: the left-hand menu of the loaded plug-in, the
// frame in which its pages appear, the bottom bar with the message log, the
// port choice, the file and poll menus and the "查找地址0" button, and the
// progress bar. It has no caption or frame of its own: it paints its
// background picture and a red title, has its own close and minimise
// buttons, and moves when its background is dragged.
//
// The window drives the main program's roads (HostApp: start-up, port
// change, device search, plug-in start and end) and owns two of its own:
// the online save of the connected instrument and the opening of a saved
// file through the offline plug-in. It is also what the transport shows its
// message log, progress bar and wait cursor in (HostUi).
//
// Enter, Escape and Space do nothing anywhere in the window. Leaving the
// program (the close button or the system's close command) ends the plug-in
// first, then closes the port, then ends the window. A close that arrives
// while an exchange with the instrument runs (a search, a page's sequence,
// the online save) waits for it: the exchange ends at its next transaction
// and asks nothing more, then the window closes in the same order.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_app.h"
#include "app/host_services.h"
#include "menu/pane_stack.h"
#include "tvx/host/host_ui.h"
#include "ui/dialog.h"
#include "ui/window.h"

namespace tvx::host {
class HostTransport;
}

namespace tvx::window {

// Resources of the window.
inline constexpr int kMainDialogId = 102;
inline constexpr int kAboutDialogId = 100;
inline constexpr int kPollMenuId = 170;
inline constexpr int kFileMenuId = 190;
inline constexpr int kBackgroundBitmap = 130;
inline constexpr int kWindowIcon = 128;
inline constexpr int kCloseBitmap = 189;
inline constexpr int kMinimizeBitmap = 188;
inline constexpr int kClearLogIcon = 168;

// Controls of dialog 102.
enum MainControl : int {
    kMenuStack = 1000,
    kCloseButton = 1001,
    kMinimizeButton = 1002,
    kUnusedButton = 1003,
    kSearchAddress0Button = 1004,
    kFileMenuButton = 1005,
    kPollMenuButton = 1006,
    kLogCombo = 1012,
    kClearLogButton = 1013,
    kPortCombo = 1014,
    kPortLabel = 1026,
    kProgressBar = 1045,
};

// Commands of the pop-up menus (and of the window's own system menu).
enum MainCommand : int {
    kCmdAbout = 16,
    kCmdPollAll = 32771,            // "轮询0～15"
    kCmdPollAddressFirst = 32773,   // "单点轮询" "0" ..
    kCmdPollAddressLast = 32788,    //            .. "15"
    kCmdSearchAddress0 = 32789,     // "查找地址0"
    kCmdOpenFile = 32790,           // "打开文件"
    kCmdOnlineSave = 32792,         // "在线保存"
};

inline constexpr ui::Color kTitleColour = 0x0000FF;          // red
inline constexpr ui::Color kControlBackground = 0xDDDDDD;    // light grey behind the controls
inline constexpr ui::Color kPortLabelBackground = 0xDCDCDC;
inline constexpr int kPortLabelFontSize = 14;
inline constexpr int kTitleFontHeight = 30;
inline constexpr int kTitleTopMargin = 10;
// The pause between closing the port and ending the window.
inline constexpr int kClosePauseMs = 100;
// DoModal's result when another copy of the program runs (the program then
// ends with exit code 1).
inline constexpr int kAlreadyRunningResult = -2;
// DoModal's result when the program folder cannot be searched (the program
// then ends with exit code 4).
inline constexpr int kFolderUnusableResult = -3;

inline constexpr std::string_view kSaveDialogTitle = "保存文件";
inline constexpr std::string_view kSaveFilter = "(*.tva)|*.tva|";
inline constexpr std::string_view kUserFileExtension = "tva";

// What the window works with. The application, the link and the prompts
// outlive the window; the transport, when given, shows its log, progress
// and wait cursor in the window from its start-up on.
struct MainDlgServices {
    host::HostApp& app;
    host::HostLink& link;
    host::HostPrompts& prompts;
    host::HostTransport* transport = nullptr;
};

// The about box: caption "关于 Tavrix", the program icon, "Tavrix 1.0 版", "确定".
class CAboutDlg : public ui::Dialog {
public:
    CAboutDlg();
};

class CMainDlg : public ui::Dialog, public host::HostUi {
public:
    explicit CMainDlg(MainDlgServices services);
    ~CMainDlg() override;

    // ---- The window's buttons and menus ----
    void OnCloseButton();      // 1001: plug-in ended, port closed, a pause, the window ends
    void OnSystemClose();      // the system's close command: plug-in ended, port closed, ends
    void OnMinimizeButton();   // 1002
    void OnClearLog();         // 1013
    void OnFileMenuButton();   // 1005: pop-up menu 190
    void OnPollMenuButton();   // 1006: pop-up menu 170
    void OnSearchButton();     // 1004: address 0, without the re-poll question
    void OnPortChanged();      // 1014 selection change
    // A command of menu 170 or 190 (or the about command).
    void OnMenuCommand(int command);
    void ShowAbout();

    // ---- The file roads ----
    void OnOnlineSave();       // "在线保存"
    void OnOpenFile();         // "打开文件": the application's road with the window's dialogs
    // The path chosen at the last save (the next save dialog starts there).
    const std::string& LastSavePath() const { return lastSavePath_; }

    // How the window ended: kIdCancel after a close, kAlreadyRunningResult
    // or kFolderUnusableResult after a refused start, 0 while it is open.
    int EndResult() const { return endResult_; }

    menu::CPaneStackControl& PaneStack() { return paneStack_; }
    host::HostApp& App() { return services_.app; }

    // ---- HostUi: what the transport shows ----
    bool OnUiThread() const override;
    void Post(std::function<void()> task) override;
    void AddLogLine(const std::string& line) override;
    void ClearLog() override;
    void SetProgressPosition(int position) override;
    void SetWaitCursor(bool on) override;
    void ServeWhileBusy() override;
    void RepaintNow() override;
    bool CloseWaiting() const override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, ui::Notify code) override;
    void OnPaint(ui::Canvas& canvas) override;
    void OnMouse(const char* what, const ui::MouseEvent& e) override;
    void OnOK() override {}       // Enter never ends the window
    void OnCancel() override {}   // nor Escape
    void OnClose() override { OnSystemClose(); }
    void OnDestroy() override;

private:
    class SaveHost;
    class OpenDialogs;
    class StartupSteps;
    struct Controls;

    void ApplyHostTextsAndLooks();
    void ShowPortList();
    void TrackMenu(int menuId, int buttonId);
    void EndMainWindow(int result);
    void AttachTransport(bool attach);

    MainDlgServices services_;
    menu::CPaneStackControl paneStack_;
    std::unique_ptr<Controls> controls_;
    ui::Bitmap background_;
    std::string title_;
    std::string lastSavePath_;
    bool waitCursor_ = false;
    int endResult_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tvx::window
