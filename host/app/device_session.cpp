#include "app/device_session.h"

#include <array>
#include <utility>

#include "app/device_table.h"
#include "loader/plugin_files.h"
#include "tvx/hart/request_keys.h"

namespace tvx::host {

DeviceSession::DeviceSession(std::string programFolder, HostLink& link, HostPrompts& prompts,
                             menu::CPaneStack& menu, const HostTexts& texts)
    : folder_(std::move(programFolder)), link_(link), prompts_(prompts), menu_(menu), texts_(texts),
      loader_(folder_) {
    folder_ = loader_.ProgramFolder();
    loader_.SetLoadFailureNotice([this] { Notice(texts_.loadFailedText); });
}

DeviceSession::~DeviceSession() { loader_.Release(); }

void DeviceSession::Notice(const std::string& text) {
    prompts_.HostMessage(text, texts_.warningTitle, kHostNotice);
}

bool DeviceSession::CloseCurrentDevice(bool skipQuestion) {
    if (offlineOpen_) {
        if (prompts_.HostMessage(kDropOfflineQuestion, kQuestionCaption, kHostQuestion) != 1) return false;
        EndPlugin();
    }
    if (deviceOpen_) {
        if (!skipQuestion &&
            prompts_.HostMessage(kRepollQuestion, kQuestionCaption, kHostQuestion) != 1) {
            return false;
        }
        EndPlugin();
    }
    return true;
}

void DeviceSession::EndPlugin() {
    menu_.BuildPlaceholderMenu(texts_.placeholderCaption);
    loader_.End();
    menu_.ForgetPanels();
    loader_.Release();
    deviceOpen_ = false;
    offlineOpen_ = false;
}

void DeviceSession::PollAllAddresses() {
    if (!link_.PortOpen()) {
        Notice(texts_.noPortText);
        return;
    }
    if (!CloseCurrentDevice()) return;
    // A search that finds nobody leaves no identity behind.
    link_.ForgetIdentity();
    bool found = false;
    for (int address = kFirstPollingAddress; address <= kLastPollingAddress && !found; ++address) {
        link_.SetPollingAddress(static_cast<std::uint8_t>(address));
        link_.SetProgressSteps(kScanProgressSteps);
        found = link_.SendHartCommand(0);
    }
    if (!found) return;  // each failed address has its log line
    LoadAndStart(TablePluginName());
}

void DeviceSession::PollAddress(int address, bool skipQuestion) {
    if (!link_.PortOpen()) {
        Notice(texts_.noPortText);
        return;
    }
    if (!CloseCurrentDevice(skipQuestion)) return;
    // A search that finds nobody leaves no identity behind.
    link_.ForgetIdentity();
    link_.SetPollingAddress(static_cast<std::uint8_t>(address));
    link_.SetProgressSteps(kSingleProgressSteps);
    bool ok = link_.SendHartCommand(0);
    const hart::HostDeviceRecord record = link_.Record();
    if (ok && record.manufacturerId == kSubTypeManufacturer && record.deviceType == kSubTypeDeviceType) {
        const std::array<std::uint8_t, 5> request = {hart::RequestGuard()[0], hart::RequestGuard()[1], 0xFF, 0x00, 0x00};
        link_.SetHartRequest(request);
        ok = link_.SendHartCommand(kSubTypeCommand);
    }
    if (!ok) {
        deviceOpen_ = false;
        Notice(kNoInstrumentText);
        return;
    }
    LoadAndStart(VersionedPluginName(TablePluginName()));
}

std::string DeviceSession::TablePluginName() const {
    const hart::HostDeviceRecord record = link_.Record();
    return LookupPluginName(folder_, record.manufacturerId, record.deviceType);
}

std::string DeviceSession::VersionedPluginName(const std::string& name) const {
    const hart::HostDeviceRecord record = link_.Record();
    const bool ver30 = record.manufacturerId == kSubTypeManufacturer &&
                       record.deviceType == kSubTypeDeviceType && record.subType == kVer30SubType;
    const std::string candidate = ver30 ? std::string(kVer30PluginName)
                                        : RevisionPluginName(record.softwareRevision, name);
    return PluginFileExists(folder_, candidate) ? candidate : name;
}

bool DeviceSession::LoadAndStart(const std::string& tableName) {
    // The load and the plug-in's start stand between the search's last
    // command and the first page's first: they are not a pause of the line.
    link_.CountIdleTowardQuietGap();
    if (!PluginLoader(loader_, tableName, link_.Callbacks(), mainWindow_)) return false;
    deviceOpen_ = true;
    loader_.StartLanguage(HostLanguageId());
    menu_.SelectPage(source_, 1, 1);
    menu_.BuildPluginMenu(source_);
    return !EndIfIdentityLost();
}

bool DeviceSession::EndIfIdentityLost() {
    if (!deviceOpen_ || !link_.IdentityLost()) return false;
    // As a search that finds nobody: the plug-in ends, the menu is the
    // placeholder again, and the user searches anew.
    EndPlugin();
    Notice(kNoInstrumentText);
    return true;
}

bool DeviceSession::OfflinePluginExists() const { return PluginFileExists(folder_, kOfflinePluginName); }

bool DeviceSession::OnOpenFile(OpenFileDialogs& dialogs) {
    // Only the "go on" button gives the device up; Escape and the close box
    // keep it.
    if (deviceOpen_ && prompts_.HostMessage(kCloseDeviceQuestion, kQuestionCaption, kHostQuestion) != 1)
        return false;
    if (!OfflinePluginExists()) {
        dialogs.ShowError(kNoOfflinePluginText, kErrorCaption);
        return false;
    }
    // The plug-in goes, whether or not a file is chosen next.
    if (loader_.Loaded()) EndPlugin();

    const std::optional<std::string> path = dialogs.AskOpenPath(kOpenFilter);
    if (!path || path->empty()) return false;

    if (!PluginLoader(loader_, kOfflinePluginName, link_.Callbacks(), mainWindow_)) return false;
    offlineOpen_ = true;
    loader_.MarkRunning();
    loader_.PassSaveFilePath(*path);
    SelectPage(1, 1);
    menu_.BuildPluginMenu(source_);
    return true;
}

bool DeviceSession::SelectPage(int button, int sub) {
    if (!loader_.Loaded()) return false;
    // A device whose identity went while one of its pages ran (its own
    // buttons) ends before another page is shown.
    if (EndIfIdentityLost()) return false;
    const bool shown = menu_.SelectPage(source_, button, sub);
    return !EndIfIdentityLost() && shown;
}

}  // namespace tvx::host
