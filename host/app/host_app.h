// The main program from its start to its end, without its window: the port
// list, the single-instance lock, the settings and the language, the host
// texts, the saved port and the port change, the device roads and the orderly
// end (the plug-in first, then the port).
//
// The main window drives it: its initialisation runs Startup(window), which
// calls the window's own steps in their places, its port combo shows PortItems() and
// SelectedPort() and calls OnPortChanged, its poll menu and button call
// Session().PollAllAddresses / PollAddress, its left-hand menu shows Menu()
// and sends sub-button clicks to Session().SelectPage, and its close button
// calls Shutdown(). Everything runs on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/device_session.h"
#include "app/host_services.h"
#include "app/host_texts.h"
#include "app/port_list.h"
#include "app/settings.h"
#include "tvx/folders/single_instance.h"
#include "menu/menu_model.h"

namespace tvx::host {

// The one running copy of the main program (platform/folders).
using folders::SingleInstanceLock;

inline constexpr const char* kAlreadyRunningText = "程序正在运行 ! ! !";
inline constexpr const char* kPortObjectFailedText = "打开串口失败";

struct HostAppOptions {
    std::string programFolder;  // ends with "/"; default: the program's folder
    // For the instance lock and the simulators' port announcements; default:
    // the user's runtime folder.
    std::string runtimeFolder;
    PortListOptions ports;      // how the port list is made
    HostLogSink log;            // the debug output
};

// The main window's own steps of the start-up, each called by
// HostApp::Startup at its place in the order. A run without a window (the
// tests of the roads) passes none.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // After the port list is made: the window shows it and puts the focus on
    // the poll-menu button.
    virtual void PortListMade() {}
    // After the single-instance lock: the window becomes the parent of the
    // plug-ins' pages and the window the transport shows its wait cursor,
    // log and progress bar in (the progress not active).
    virtual void InstanceLocked() {}
    // After the host texts are read: the window's looks, background, icon,
    // progress range, window text and left-hand menu control.
    virtual void HostTextsLoaded() {}
    // After the saved port is opened (or not): the port selection and the
    // captions of the file and poll menu buttons.
    virtual void SavedPortOpened() {}
};

class HostApp {
public:
    HostApp(HostLink& link, HostPrompts& prompts, HostAppOptions options = {});
    ~HostApp();
    HostApp(const HostApp&) = delete;
    HostApp& operator=(const HostApp&) = delete;

    // ---- Start-up, in this order ----
    void ListComPorts();
    // False when another copy runs: "程序正在运行 ! ! !" has been shown and the
    // caller ends the process with exit code 1. A lock that cannot be made at
    // all is logged and the program runs on.
    bool AcquireSingleInstance();
    // Reads Infor.sys (asking for the language when needed), chooses and
    // checks the language file, checks DEVICE.CFG.
    void CheckDataFiles();
    void LoadHostTexts();
    void BuildPlaceholderMenu();
    // 0 when the port object cannot be made, else 1 (the port may still have
    // failed to open; PortOpen() tells).
    int OpenSavedPort();

    // The start-up, the one road of the program and of the tests: the port
    // list, the single-instance lock, Infor.sys and the data files, the host
    // texts, the placeholder menu and the saved port, with the window's own
    // steps in between. AlreadyRunning when another copy runs: "程序正在运行
    // ! ! !" has been shown and nothing after the lock has run.
    // FolderUnusable: the program folder cannot be searched; its box has been
    // shown and the caller ends the program (nothing was read or written).
    enum class StartResult { Ready, AlreadyRunning, FolderUnusable };
    StartResult Startup(StartupWindow& window);
    StartResult Startup();

    // ---- Port ----
    // The user chose item `index` of the port list.
    void OnPortChanged(int index);
    const std::vector<std::string>& PortItems() const { return portItems_; }
    int SelectedPort() const { return selectedPort_; }
    const std::string& SavedPortName() const { return savedPortName_; }
    bool PortOpen() const { return link_.PortOpen(); }
    // Called whenever the port list or its selection changed.
    void SetPortViewListener(std::function<void()> listener) { portViewChanged_ = std::move(listener); }

    // ---- State ----
    const std::string& ProgramFolder() const { return folder_; }
    int LanguageId() const { return languageId_; }
    const HostTexts& Texts() const { return texts_; }
    menu::CPaneStack& Menu() { return menu_; }
    DeviceSession& Session() { return *session_; }
    // The main window object handed to every plug-in (GetMainDlgPoint).
    void SetMainWindowToken(void* token) { session_->SetMainWindowToken(token); }

    // ---- Leaving ----
    // Ends the plug-in (TerminalDll, so no fixed loop current is left behind)
    // and releases it, then closes the port. Safe to call more than once.
    void Shutdown();

private:
    void Log(std::string_view text) const;
    void SelectPort(int index);
    std::string RuntimeFolder() const;
    // The ports that qualify now (a simulator may have ended since the list
    // was made).
    std::vector<std::string> QualifyingPorts() const;

    HostLink& link_;
    HostPrompts& prompts_;
    HostAppOptions options_;
    std::string folder_;
    SingleInstanceLock instanceLock_;
    std::vector<std::string> portItems_;
    int selectedPort_ = -1;
    std::string savedPortName_;
    int languageId_ = 0;
    HostTexts texts_;
    menu::CPaneStack menu_;
    std::unique_ptr<DeviceSession> session_;
    std::function<void()> portViewChanged_;
    bool shutDown_ = false;
};

}  // namespace tvx::host
