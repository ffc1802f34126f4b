/*
 * Brings one shared library into the process, resolves its functions by name and passes calls on
 * to it until it is released. Load comes first and sets handle_ and exports_ only when every
 * required function was found; the calls that drive the plug-in test handle_ and do nothing
 * without it. record_ is kept alongside, so the path, state and last error can still be read after
 * the library is gone. Release runs End first, and both may be called repeatedly.
 */
#include "app/plugin_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>
#include <vector>

#include "app/plugin_files.h"

namespace tvx::host {

namespace {

// Room past the declared size, so that a plug-in writing a little beyond its
// buffer does not overwrite the host's memory.
constexpr size_t kTextSlack = 1024;

// Looks up a symbol and casts it unchecked, so Fn must match the function's real signature. A
// missing symbol comes back as null, and the caller decides whether that matters.
template <typename Fn>
Fn Bind(void* handle, const char* name) {
    dlerror();
    void* sym = dlsym(handle, name);
    return reinterpret_cast<Fn>(sym);
}

}  // namespace

const char* PluginStateName(PluginState state) {
    switch (state) {
        case PluginState::None: return "none";
        case PluginState::Found: return "found";
        case PluginState::Bound: return "bound";
        case PluginState::Attached: return "attached";
        case PluginState::Running: return "running";
        case PluginState::Terminated: return "terminated";
        case PluginState::Unloaded: return "unloaded";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new state is not handled.
    return "?";
}

std::string TakePluginText(const char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return {};
    const size_t limit = size - 1;
    size_t n = strnlen(buffer, limit);
    // n == limit means no terminator was found in the first size - 1 bytes; buffer[n] is then the
    // last byte of the buffer, still inside it. Example: with size 52 the limit is 51. If bytes 49
    // to 51 form one character, n steps back from 51 over two continuation bytes to 49, and the
    // text ends before that character.
    if (n == limit && buffer[n] != '\0') {
        // The text goes on past the buffer: when the byte after the cut
        // continues a character, drop that character's first bytes too.
        while (n > 0 && (static_cast<unsigned char>(buffer[n]) & 0xC0) == 0x80) --n;
    }
    return std::string(buffer, n);
}

PluginLoader::PluginLoader(std::string programFolder) : folder_(std::move(programFolder)) {
    // The paths are built on a folder ending in a slash; an empty folder stays empty and does not
    // turn into the root.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

PluginLoader::~PluginLoader() { Release(); }

void PluginLoader::Log(std::string_view text) const {
    if (log_) log_(text);
}

void PluginLoader::Fail(std::string error) {
    record_.error = std::move(error);
    Log(record_.error);
}

bool PluginLoader::Load(std::string_view tableName, const HostCallbacks& callbacks, void* mainWindow) {
    // Must come before record_ is cleared, because releasing the old plug-in still reads its path
    // and state.
    Release();
    record_ = PluginRecord{};
    record_.tableName = std::string(tableName);

    // 1. The named file, or the fallback when it is missing or not plain.
    std::string chosen(tableName);
    // The name is checked before it is used to search the folder. Taking the fallback is not an
    // error: only the note is set, and if the fallback cannot be loaded either, the dlopen below
    // reports it.
    if (!IsPlainFileName(tableName)) {
        record_.note = "plug-in name \"" + std::string(tableName) +
                       "\" is not a plain file name; loading " + std::string(kFallbackPluginName);
        Log(record_.note);
        chosen = kFallbackPluginName;
    } else if (!PluginFileExists(folder_, tableName)) {
        record_.note = LibraryFileName(tableName) + " is not in the program folder; loading " +
                       std::string(kFallbackPluginName);
        Log(record_.note);
        chosen = kFallbackPluginName;
    }
    record_.path = PluginPath(folder_, chosen);
    record_.state = PluginState::Found;

    // 2. Load.
    void* handle = dlopen(record_.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a later call;
    // RTLD_LOCAL keeps this library's symbols from resolving those of libraries loaded afterwards.
    if (handle == nullptr) {
        const char* why = dlerror();
        Fail("cannot load " + record_.path + ": " + (why ? why : "unknown error"));
        return false;
    }

    // 4. Bind by name, in the host's order.
    Exports e;
    e.getListButtonNumber = Bind<GetListButtonNumberFn>(handle, "GetListButtonNumber");
    e.setBtnDown = Bind<SetBtnDownFn>(handle, "SetBtnDown");
    e.getMainDlgPoint = Bind<GetMainDlgPointFn>(handle, "GetMainDlgPoint");
    e.getBtnName = Bind<GetBtnNameFn>(handle, "GetBtnName");
    e.getLanguage = Bind<GetLanguageFn>(handle, "GetLanguage");
    e.getSubBtnState = Bind<GetSubBtnStateFn>(handle, "GetSubBtnState");
    e.getSubBtnName = Bind<GetSubBtnNameFn>(handle, "GetSubBtnName");
    e.terminalDll = Bind<TerminalDllFn>(handle, "TerminalDll");
    e.getHartHandle = Bind<GetHartHandleFn>(handle, "GetHartHandle");
    e.getSaveFilePath = Bind<GetSaveFilePathFn>(handle, "GetSaveFilePath");

    // These six are called later without a null test, so a library lacking one is refused. The
    // other four, SetBtnDown, GetLanguage, TerminalDll and GetSaveFilePath, may stay null and are
    // tested before use.
    const std::pair<const char*, bool> required[] = {
        {"GetHartHandle", e.getHartHandle != nullptr},
        {"GetMainDlgPoint", e.getMainDlgPoint != nullptr},
        {"GetListButtonNumber", e.getListButtonNumber != nullptr},
        {"GetBtnName", e.getBtnName != nullptr},
        {"GetSubBtnState", e.getSubBtnState != nullptr},
        {"GetSubBtnName", e.getSubBtnName != nullptr},
    };
    for (const auto& [name, bound] : required) {
        if (!bound) {
            // handle_ is not set yet, so neither Release nor the destructor would close this
            // library. The state stays at Found.
            dlclose(handle);
            Fail(std::string("missing required export ") + name + " in " + record_.path);
            return false;
        }
    }
    // From here on Release is responsible for the handle.
    handle_ = handle;
    exports_ = e;
    record_.state = PluginState::Bound;

    // 5, 6. Hand over the transport and the main window.
    exports_.getHartHandle(callbacks.sendHartCommand, callbacks.getHartResponse,
                           callbacks.setHartRequest, callbacks.getPollingAddress,
                           callbacks.setProgressSteps);
    exports_.getMainDlgPoint(mainWindow);
    record_.state = PluginState::Attached;
    return true;
}

// TerminalDll is reported as absent once End has run, because End clears its pointer.
bool PluginLoader::HasExport(std::string_view name) const {
    if (handle_ == nullptr) return false;
    if (name == "GetListButtonNumber") return exports_.getListButtonNumber != nullptr;
    if (name == "SetBtnDown") return exports_.setBtnDown != nullptr;
    if (name == "GetMainDlgPoint") return exports_.getMainDlgPoint != nullptr;
    if (name == "GetBtnName") return exports_.getBtnName != nullptr;
    if (name == "GetLanguage") return exports_.getLanguage != nullptr;
    if (name == "GetSubBtnState") return exports_.getSubBtnState != nullptr;
    if (name == "GetSubBtnName") return exports_.getSubBtnName != nullptr;
    if (name == "TerminalDll") return exports_.terminalDll != nullptr;
    if (name == "GetHartHandle") return exports_.getHartHandle != nullptr;
    if (name == "GetSaveFilePath") return exports_.getSaveFilePath != nullptr;
    return false;
}

void PluginLoader::StartLanguage(int languageId) {
    if (handle_ == nullptr) return;
    // A plug-in without GetLanguage still counts as running.
    if (exports_.getLanguage) exports_.getLanguage(languageId);
    record_.state = PluginState::Running;
}

void PluginLoader::MarkRunning() {
    if (handle_ != nullptr) record_.state = PluginState::Running;
}

bool PluginLoader::SelectPage(int button, int sub) {
    if (handle_ == nullptr || exports_.setBtnDown == nullptr) return false;
    exports_.setBtnDown(button, sub);
    return true;
}

int PluginLoader::ButtonCount() {
    if (handle_ == nullptr) return 0;
    return exports_.getListButtonNumber();
}

std::string PluginLoader::ButtonText(int index) {
    if (handle_ == nullptr) return {};
    // The plug-in is not told the buffer size, hence the extra room. The zero fill makes a plug-in
    // that writes nothing yield an empty text, and only the first kMainButtonTextSize bytes are
    // looked at afterwards.
    std::vector<char> buffer(kMainButtonTextSize + kTextSlack, '\0');
    exports_.getBtnName(index, buffer.data());
    return TakePluginText(buffer.data(), kMainButtonTextSize);
}

int PluginLoader::SubButtonCount(int button) {
    if (handle_ == nullptr) return 0;
    return exports_.getSubBtnState(button);
}

std::string PluginLoader::SubButtonText(int button, int sub) {
    if (handle_ == nullptr) return {};
    std::vector<char> buffer(kSubButtonTextSize + kTextSlack, '\0');
    exports_.getSubBtnName(button, sub, buffer.data());
    return TakePluginText(buffer.data(), kSubButtonTextSize);
}

bool PluginLoader::PassSaveFilePath(const std::string& path) {
    if (handle_ == nullptr || exports_.getSaveFilePath == nullptr) return false;
    // The pointer is good only while the caller's string lives unchanged.
    exports_.getSaveFilePath(path.c_str());
    return true;
}

void PluginLoader::End() {
    if (handle_ == nullptr || record_.state == PluginState::Terminated) return;
    if (exports_.terminalDll) {
        TerminalDllFn terminal = exports_.terminalDll;
        // Cleared before the call, so that TerminalDll runs once even if it leads back into End.
        exports_.terminalDll = nullptr;
        terminal();
    }
    record_.state = PluginState::Terminated;
}

void PluginLoader::Release() {
    if (handle_ == nullptr) return;
    // Needs handle_ still set, since End returns at once without it.
    End();
    // The handle and the exports are forgotten before dlclose, so code that runs during unloading
    // and reaches this loader finds no plug-in to call.
    void* handle = std::exchange(handle_, nullptr);
    exports_ = Exports{};
    if (dlclose(handle) != 0) {
        const char* why = dlerror();
        Fail("cannot release " + record_.path + ": " + (why ? why : "unknown error"));
    }
    // Set even when dlclose failed: the handle has been given up and there is no second try, but
    // the error stays in the record.
    record_.state = PluginState::Unloaded;
    // A library that is still mapped kept something alive (a thread, a
    // unique symbol): report it, it will go with the process.
    if (void* still = dlopen(record_.path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        // RTLD_NOLOAD loads nothing, yet a successful call adds a reference, which has to be given
        // back.
        dlclose(still);
        Log(record_.path + " is still mapped after release");
    }
}

}  // namespace tvx::host
