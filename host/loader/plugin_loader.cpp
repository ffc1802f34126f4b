/*
 * Loads one plug-in library at a time into a PluginModule and guards the calls into it.
 * PluginLoader releases the previous library, picks the named file or the fallback, binds its
 * exports and hands over the host's callbacks and window. The module then owns the handle until
 * Release, which runs End first and closes the library after it. While no library is held, the
 * wrappers return false, zero or empty text, and the record keeps the state, path, note and last
 * error.
 */
#include "loader/plugin_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>
#include <vector>

#include "loader/plugin_files.h"

namespace tvx::host {

namespace {

// Room past the declared size, so that a plug-in writing a little beyond its
// buffer does not overwrite the host's memory.
constexpr size_t kTextSlack = 1024;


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
    return "?";
}

// Copies up to the first NUL, at most size - 1 bytes, without splitting a UTF-8 character at the
// cut. With size 4 and the bytes 'a' 'b' E4 BD A0, n starts at 3; BD is a continuation byte, so n
// steps back to 2, stops at the lead byte E4, and "ab" is returned.
std::string TakePluginText(const char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return {};
    const size_t limit = size - 1;
    size_t n = strnlen(buffer, limit);
    if (n == limit && buffer[n] != '\0') {
        // The text goes on past the buffer: when the byte after the cut
        // continues a character, drop that character's first bytes too.
        while (n > 0 && (static_cast<unsigned char>(buffer[n]) & 0xC0) == 0x80) --n;
    }
    return std::string(buffer, n);
}

PluginModule::PluginModule(std::string programFolder) : folder_(std::move(programFolder)) {
    // PluginPath joins folder and file without a separator, so the slash is added here; an empty
    // folder stays empty.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

PluginModule::~PluginModule() { Release(); }

void PluginModule::Log(std::string_view text) const {
    if (log_) log_(text);
}

void PluginModule::Fail(std::string error) {
    record_.error = std::move(error);
    Log(record_.error);
}

bool PluginModule::HasExport(std::string_view name) const {
    return handle_ != nullptr && exports_.Has(name);
}

void PluginModule::StartLanguage(int languageId) {
    if (handle_ == nullptr) return;
    // The language export is optional; the state becomes Running with or without it.
    if (exports_.getLanguage) exports_.getLanguage(languageId);
    record_.state = PluginState::Running;
}

void PluginModule::MarkRunning() {
    if (handle_ != nullptr) record_.state = PluginState::Running;
}

bool PluginModule::SelectPage(int button, int sub) {
    if (handle_ == nullptr || exports_.setBtnDown == nullptr) return false;
    exports_.setBtnDown(button, sub);
    return true;
}

int PluginModule::ButtonCount() {
    if (handle_ == nullptr) return 0;
    return exports_.getListButtonNumber();
}

std::string PluginModule::ButtonText(int index) {
    if (handle_ == nullptr) return {};
    // Zero-filled, so a plug-in that writes nothing yields empty text. The slack only absorbs an
    // overrun; the text is still cut to the declared size.
    std::vector<char> buffer(kMainButtonTextSize + kTextSlack, '\0');
    exports_.getBtnName(index, buffer.data());
    return TakePluginText(buffer.data(), kMainButtonTextSize);
}

int PluginModule::SubButtonCount(int button) {
    if (handle_ == nullptr) return 0;
    return exports_.getSubBtnState(button);
}

std::string PluginModule::SubButtonText(int button, int sub) {
    if (handle_ == nullptr) return {};
    std::vector<char> buffer(kSubButtonTextSize + kTextSlack, '\0');
    exports_.getSubBtnName(button, sub, buffer.data());
    return TakePluginText(buffer.data(), kSubButtonTextSize);
}

bool PluginModule::PassSaveFilePath(const std::string& path) {
    if (handle_ == nullptr || exports_.getSaveFilePath == nullptr) return false;
    // The plug-in receives a pointer into the caller's string, valid only while that string lives
    // unchanged.
    exports_.getSaveFilePath(path.c_str());
    return true;
}

void PluginModule::End() {
    if (handle_ == nullptr || record_.state == PluginState::Terminated) return;
    if (exports_.terminalDll) {
        TerminalDllFn terminal = exports_.terminalDll;
        // Cleared before the call: if the plug-in's terminate code leads back into End, the state
        // is not yet Terminated, and the null pointer is what prevents a second call.
        exports_.terminalDll = nullptr;
        terminal();
    }
    record_.state = PluginState::Terminated;
}

void PluginModule::Release() {
    if (handle_ == nullptr) return;
    // Must come before handle_ is cleared, because End does nothing without a handle, and before
    // dlclose, because the terminate function lives in the library.
    End();
    void* handle = std::exchange(handle_, nullptr);
    // The bound pointers lead into the library's code, so they are dropped before it can be
    // unmapped.
    exports_ = PluginExports{};
    if (dlclose(handle) != 0) {
        const char* why = dlerror();
        Fail("cannot release " + record_.path + ": " + (why ? why : "unknown error"));
    }
    record_.state = PluginState::Unloaded;
    // A library that is still mapped kept something alive (a thread, a
    // unique symbol): report it, it will go with the process.
    if (void* still = dlopen(record_.path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        // A successful RTLD_NOLOAD open takes a reference of its own, which is given back here.
        dlclose(still);
        Log(record_.path + " is still mapped after release");
    }
}

bool PluginLoader(PluginModule& module, std::string_view fileName, const HostCallbacks& callbacks,
                  void* mainWindow) {
    // Runs before the record is reset, since Release still needs the old path for its messages and
    // writes its final state there.
    module.Release();
    PluginRecord& record = module.record_;
    record = PluginRecord{};
    record.tableName = std::string(fileName);
    // Shared exit for failed loads: the error is stored and logged before the callback runs, and
    // the state stays at Found.
    const auto refuse = [&module](std::string error) {
        module.Fail(std::move(error));
        if (module.loadFailed_) module.loadFailed_();
        return false;
    };

    // 1. The named file, or the fallback when it is missing or not plain.
    std::string chosen(fileName);
    if (!IsPlainFileName(fileName)) {
        record.note = "plug-in name \"" + std::string(fileName) +
                      "\" is not a plain file name; loading " + std::string(kFallbackPluginName);
        module.Log(record.note);
        chosen = kFallbackPluginName;
    } else if (!PluginFileExists(module.folder_, fileName)) {
        record.note = LibraryFileName(fileName) + " is not in the program folder; loading " +
                      std::string(kFallbackPluginName);
        module.Log(record.note);
        // The fallback's presence is not tested; if it is missing too, dlopen fails and the load
        // is refused.
        chosen = kFallbackPluginName;
    }
    record.path = PluginPath(module.folder_, chosen);
    record.state = PluginState::Found;

    // 2. Load.
    void* handle = dlopen(record.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message once read and may return null, so it is called once and
        // tested before joining strings.
        const char* why = dlerror();
        return refuse("cannot load " + record.path + ": " + (why ? why : "unknown error"));
    }

    // 4. Bind by name, in the host's order; without a required export
    // nothing of the library is called and it is released at once.
    BoundExports bound = BindPluginExports(handle);
    if (!bound.missingRequired.empty()) {
        dlclose(handle);
        return refuse("missing required export " + bound.missingRequired + " in " + record.path);
    }
    // From here the module owns the handle and Release closes it; until now a failure had to close
    // it locally.
    module.handle_ = handle;
    module.exports_ = bound.exports;
    record.state = PluginState::Bound;

    // 5, 6. Hand over the transport and the main window.
    module.exports_.getHartHandle(callbacks.sendHartCommand, callbacks.getHartResponse,
                                  callbacks.setHartRequest, callbacks.getPollingAddress,
                                  callbacks.setProgressSteps);
    module.exports_.getMainDlgPoint(mainWindow);
    record.state = PluginState::Attached;
    return true;
}

}  // namespace tvx::host
