#include "app/host_app.h"

#include <algorithm>

#include "tvx/folders/folders.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::host {

HostApp::HostApp(HostLink& link, HostPrompts& prompts, HostAppOptions options)
    : link_(link), prompts_(prompts), options_(std::move(options)) {
    folder_ = options_.programFolder.empty() ? texts::FindProgramFolder() : options_.programFolder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    session_ = std::make_unique<DeviceSession>(folder_, link_, prompts_, menu_, texts_);
    session_->SetLogSink([this](std::string_view text) { Log(text); });
    menu_.SetFailureSink([this](const std::string& text) { prompts_.StandardMessage(text); });
}

HostApp::~HostApp() { Shutdown(); }

void HostApp::Log(std::string_view text) const {
    if (options_.log) options_.log(text);
}

void HostApp::SelectPort(int index) {
    selectedPort_ = index >= 0 && index < static_cast<int>(portItems_.size()) ? index : -1;
    if (portViewChanged_) portViewChanged_();
}

std::string HostApp::RuntimeFolder() const {
    return options_.runtimeFolder.empty() ? folders::UserRuntimeFolder() : options_.runtimeFolder;
}

std::vector<std::string> HostApp::QualifyingPorts() const {
    PortListOptions ports = options_.ports;
    for (std::string& port : AnnouncedSimulatorPorts(RuntimeFolder())) ports.extraPorts.push_back(std::move(port));
    return tvx::host::ListComPorts(ports);
}

void HostApp::ListComPorts() {
    portItems_ = QualifyingPorts();
    SelectPort(-1);
}

bool HostApp::AcquireSingleInstance() {
    switch (instanceLock_.Acquire(RuntimeFolder())) {
        case SingleInstanceLock::Result::Acquired:
            return true;
        case SingleInstanceLock::Result::AlreadyRunning:
            prompts_.StandardMessage(kAlreadyRunningText);
            return false;
        case SingleInstanceLock::Result::Unavailable:
            Log("no single-instance lock: " + instanceLock_.Error());
            return true;
    }
    return true;
}

void HostApp::CheckDataFiles() {
    const StartupSettings settings = ReadSettings(folder_, prompts_, options_.log);
    hart::LoadRequestKeys(folder_);
    savedPortName_ = settings.savedPortName;
    languageId_ = settings.languageId;
    // The caption of the language-file notice is the warning title, which is
    // not read yet at this point.
    tvx::host::CheckDataFiles(folder_, languageId_, prompts_, texts_.warningTitle);
}

void HostApp::LoadHostTexts() {
    texts_ = tvx::host::LoadHostTexts();
    link_.LoadLogTexts();
}

void HostApp::BuildPlaceholderMenu() { menu_.BuildPlaceholderMenu(texts_.placeholderCaption); }

int HostApp::OpenSavedPort() {
    link_.CloseCommPort();
    if (link_.CreateCommPort() != 1) {
        SelectPort(-1);
        prompts_.StandardMessage(kPortObjectFailedText);
        return 0;
    }
    const int item = PortItemForStoredName(portItems_, savedPortName_);
    SelectPort(item);
    link_.ClearOpenPortMarker();
    link_.ResetLinkState();
    if (item < 0) {
        // A saved port that is no longer a serial port of this machine (the
        // console, a pseudo-terminal no simulator announces, a device gone)
        // is never opened: the user sees the open failure and chooses again.
        prompts_.StandardMessage(PortOpenFailedText(savedPortName_));
        return 1;
    }
    if (link_.OpenCommPort(savedPortName_) != 1) SelectPort(-1);
    return 1;
}

HostApp::StartResult HostApp::Startup(StartupWindow& window) {
    ListComPorts();
    window.PortListMade();
    if (!AcquireSingleInstance()) return StartResult::AlreadyRunning;
    if (const std::string problem = ProgramFolderProblem(folder_); !problem.empty()) {
        // The debug output, and the program's log (standard error and the
        // log file) as for any file it cannot use.
        Log(problem);
        ini::Log(problem);
        prompts_.HostMessage(problem, "警告", kHostNotice);
        return StartResult::FolderUnusable;
    }
    window.InstanceLocked();
    CheckDataFiles();
    LoadHostTexts();
    window.HostTextsLoaded();
    BuildPlaceholderMenu();
    OpenSavedPort();
    window.SavedPortOpened();
    return StartResult::Ready;
}

HostApp::StartResult HostApp::Startup() {
    StartupWindow noWindow;
    return Startup(noWindow);
}

void HostApp::OnPortChanged(int index) {
    if (index < 0 || index >= static_cast<int>(portItems_.size())) return;
    const std::string name = StoredPortName(portItems_[index]);
    if (name == savedPortName_) return;
    link_.CloseCommPort();
    if (link_.CreateCommPort() != 1) {
        SelectPort(-1);
        savedPortName_.clear();
        prompts_.StandardMessage(kPortObjectFailedText);
        return;
    }
    savedPortName_ = name;
    link_.ClearOpenPortMarker();
    link_.ResetLinkState();
    // An item that no longer qualifies (its simulator ended, its device went)
    // is not opened: it fails as an open does.
    const std::vector<std::string> now = QualifyingPorts();
    const bool qualifies = std::find(now.begin(), now.end(), portItems_[index]) != now.end();
    if (!qualifies) prompts_.StandardMessage(PortOpenFailedText(name));
    if (qualifies && link_.OpenCommPort(name) == 1) {
        SelectPort(index);
        if (!StorePortName(folder_, name)) Log("cannot store the port in " + folder_ + "Infor.sys");
    } else {
        // Choosing the same port again retries.
        SelectPort(-1);
        savedPortName_.clear();
    }
}

void HostApp::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (session_->Loader().Loaded()) session_->EndPlugin();
    link_.CloseCommPort();
}

}  // namespace tvx::host
