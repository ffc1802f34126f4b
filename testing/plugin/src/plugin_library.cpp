/*
 * Loads a plug-in with dlopen, binds its exports, starts it and reads its button texts through
 * oversized, pre-filled buffers. Load comes first, then Start; the text calls go through the bound
 * exports and need them present. Unload clears the exports and reports whether the library really
 * left the process.
 */
#include "tvx/plugin/testing/plugin_library.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "tvx/hart/hart_callbacks.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::plugin::testing {

namespace {


constexpr unsigned char kFill = 0x5A;
constexpr std::size_t kSlack = 64;

// With size 10 the buffer has 74 bytes: 10 to 73 must still hold the fill, and the text ends at
// the first NUL or after 10 bytes.
std::string ReadBack(const std::vector<char>& buffer, std::size_t size, bool* overrun) {
    if (overrun) {
        *overrun = false;
        for (std::size_t i = size; i < buffer.size(); ++i)
            if (static_cast<unsigned char>(buffer[i]) != kFill) *overrun = true;
    }
    return std::string(buffer.data(), strnlen(buffer.data(), size));
}

}  // namespace

PluginLibrary::~PluginLibrary() { Unload(); }

bool PluginLibrary::Load(const std::string& path) {
    // Must precede the new path_: Unload probes for the old library by it.
    Unload();
    path_ = path;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    static_cast<PluginExports&>(exports_) = BindPluginExports(handle_).exports;
    return true;
}

bool PluginLibrary::Unload() {
    if (!handle_) return true;
    dlclose(handle_);
    handle_ = nullptr;
    exports_ = {};
    // Still mapped when RTLD_NOLOAD finds it.
    void* again = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The probe took its own reference, given back here. handle_ is already null, so a repeated
    // Unload returns true.
    if (again) {
        dlclose(again);
        return false;
    }
    return true;
}

void PluginLibrary::Start(void* mainWindowToken, int languageId) {
    Start(mainWindowToken, languageId, ModelHost::Callbacks());
}

void PluginLibrary::Start(void* mainWindowToken, int languageId, const hart::HartCallbacks& cb) {
    // An incomplete set makes this a silent no-op.
    if (!exports_.Complete()) return;
    exports_.getHartHandle(cb.sendHartCommand, cb.getHartResponse, cb.setHartRequest, cb.getPollingAddress,
                           cb.setProgressSteps);
    exports_.getMainDlgPoint(mainWindowToken);
    if (exports_.getLanguage) exports_.getLanguage(languageId);
    exports_.setBtnDown(1, 1);
}

std::string PluginLibrary::ButtonText(int index, std::size_t size, bool* overrun) const {
    // The fill holds no NUL, so a plug-in that writes nothing yields size fill characters, not an
    // empty text.
    std::vector<char> buffer(size + kSlack, static_cast<char>(kFill));
    exports_.getBtnName(index, buffer.data());
    return ReadBack(buffer, size, overrun);
}

std::string PluginLibrary::SubButtonText(int button, int sub, std::size_t size, bool* overrun) const {
    std::vector<char> buffer(size + kSlack, static_cast<char>(kFill));
    exports_.getSubBtnName(button, sub, buffer.data());
    return ReadBack(buffer, size, overrun);
}

}  // namespace tvx::plugin::testing
