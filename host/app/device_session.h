// Finding an instrument and driving its plug-in: the searches of the poll
// menu, the choice of the plug-in file from the device table, the plug-in's
// start, menu, page clicks and end, and beside the device road the open-file
// road that loads the offline plug-in.
//
// At most one plug-in is loaded: a device plug-in found by a search, or the
// offline plug-in of the open-file road. Everything runs on the
// user-interface thread; the searches run their HART commands synchronously.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/host_services.h"
#include "app/host_texts.h"
#include "loader/plugin_loader.h"
#include "menu/menu_model.h"

namespace tvx::host {

inline constexpr int kFirstPollingAddress = 0;
inline constexpr int kLastPollingAddress = 15;
inline constexpr int kScanProgressSteps = 5;
inline constexpr int kSingleProgressSteps = 12;
// The instrument that is asked for its sub-type before its plug-in is chosen.
inline constexpr std::uint8_t kSubTypeManufacturer = 0x85;
inline constexpr std::uint8_t kSubTypeDeviceType = 0x0A;
inline constexpr std::uint8_t kSubTypeCommand = 202;
inline constexpr std::uint8_t kVer30SubType = 0x50;
inline constexpr const char* kVer30PluginName = "Ver30_Jorvale.dll";
inline constexpr const char* kNoInstrumentText = "未找到仪表 ! ! !";
inline constexpr const char* kRepollQuestion = "确定要重新轮询仪表吗?";
inline constexpr const char* kDropOfflineQuestion = "确定要放弃当前操作吗?";
inline constexpr const char* kQuestionCaption = "警告";
// The open-file road.
inline constexpr std::string_view kOfflinePluginName = "Sarnive.dll";
inline constexpr const char* kCloseDeviceQuestion = "此操作将关闭当前设备，是否继续?";
inline constexpr const char* kNoOfflinePluginText = "不能找到离线DLL文件!";
inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kOpenFilter = "*.tva|*.tva||";

// What the open-file road needs of the window: the open dialog and the
// standard error box.
class OpenFileDialogs {
public:
    virtual ~OpenFileDialogs() = default;
    // The open dialog for `filter`; the chosen path, or nullopt when cancelled.
    virtual std::optional<std::string> AskOpenPath(const std::string& filter) = 0;
    // The standard message box with the error icon.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
};

// The loaded plug-in seen as the source of the left-hand menu.
class PluginMenuSource : public menu::MenuSource {
public:
    explicit PluginMenuSource(PluginModule& loader) : loader_(loader) {}
    int ButtonCount() override { return loader_.ButtonCount(); }
    std::string ButtonName(int index) override { return loader_.ButtonText(index); }
    int SubButtonCount(int button) override { return loader_.SubButtonCount(button); }
    std::string SubButtonName(int button, int sub) override { return loader_.SubButtonText(button, sub); }
    bool HasSetBtnDown() override { return loader_.HasExport("SetBtnDown"); }
    void SetBtnDown(int button, int sub) override { loader_.SelectPage(button, sub); }

private:
    PluginModule& loader_;
};

class DeviceSession {
public:
    DeviceSession(std::string programFolder, HostLink& link, HostPrompts& prompts,
                  menu::CPaneStack& menu, const HostTexts& texts);
    ~DeviceSession();  // ends and releases a plug-in still loaded
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The main window object handed to GetMainDlgPoint.
    void SetMainWindowToken(void* token) { mainWindow_ = token; }
    void SetLogSink(PluginModule::LogSink sink) { loader_.SetLogSink(std::move(sink)); }

    // Menu "轮询0～15": addresses 0 to 15 in turn, the first that answers.
    void PollAllAddresses();
    // Menu "查找地址0" and "单点轮询" (skipQuestion false) and button 1004
    // (skipQuestion true: a loaded plug-in is dropped without asking).
    void PollAddress(int address, bool skipQuestion = false);

    // Gives up the loaded plug-in, asking first unless the search skips the
    // question. True when no plug-in is loaded any more, false when the user
    // declined.
    bool CloseCurrentDevice(bool skipQuestion = false);

    // The plug-in name of the instrument in the host record, from the table.
    std::string TablePluginName() const;
    // The revision-specific name when that file exists, else `name`.
    std::string VersionedPluginName(const std::string& name) const;

    // Loads (PluginLoader) and starts a device plug-in: GetLanguage, the
    // first page, the menu. False (after the load-failure notice) when it
    // cannot be loaded.
    bool LoadAndStart(const std::string& tableName);

    // "打开文件": gives up the device (asking first when one is open), loads
    // the offline plug-in and passes it the chosen file. True when the
    // offline plug-in is loaded.
    bool OnOpenFile(OpenFileDialogs& dialogs);
    // True when the offline plug-in is in the program folder.
    bool OfflinePluginExists() const;

    // A sub-button click.
    bool SelectPage(int button, int sub);
    // When a page's command 0 lost the identity the open device was found
    // by (HostLink::IdentityLost): the device ends as a search that finds
    // nobody ends it ("未找到仪表 ! ! !", the placeholder menu); true then.
    bool EndIfIdentityLost();

    // Ends and releases the loaded plug-in (device or offline) without a
    // question; the menu goes back to the placeholder. Also the first step of
    // leaving the program.
    void EndPlugin();

    bool DeviceOpen() const { return deviceOpen_; }
    bool OfflineOpen() const { return offlineOpen_; }
    void SetOfflineOpen(bool open) { offlineOpen_ = open; }
    PluginModule& Loader() { return loader_; }
    PluginMenuSource& MenuSource() { return source_; }
    const std::string& ProgramFolder() const { return folder_; }

private:
    void Notice(const std::string& text);

    std::string folder_;
    HostLink& link_;
    HostPrompts& prompts_;
    menu::CPaneStack& menu_;
    const HostTexts& texts_;
    PluginModule loader_;
    PluginMenuSource source_{loader_};
    void* mainWindow_ = nullptr;
    bool deviceOpen_ = false;
    bool offlineOpen_ = false;
};

}  // namespace tvx::host
