// A plug-in library loaded for a test as the main program loads it:
// dlopen by path, the exports bound by name, dlclose again. Unload()
// reports whether the library really left the process.
#pragma once

#include <string>

#include "plugin_api.h"
#include "plugin_exports.h"
#include "tvx/hart/hart_callbacks.h"

namespace tvx::plugin::testing {

// The exports of a device plug-in, bound from the one export list.
struct PluginExportSet : PluginExports {
    bool Complete() const { return CompleteDevice(); }
};

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();   // unloads (without TerminalDll: the test decides that)
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the file (RTLD_NOW | RTLD_LOCAL) and binds the exports. False,
    // with Error(), when the file does not load.
    bool Load(const std::string& path);
    // dlclose; true when the library is no longer in the process afterwards.
    bool Unload();
    bool Loaded() const { return handle_ != nullptr; }
    const PluginExportSet& Exports() const { return exports_; }
    const PluginExportSet* operator->() const { return &exports_; }
    const std::string& Error() const { return error_; }

    // The main program's start of a device plug-in: GetHartHandle, GetMainDlgPoint,
    // GetLanguage, SetBtnDown(1, 1). Without callbacks: the active ModelHost's.
    void Start(void* mainWindowToken, int languageId);
    void Start(void* mainWindowToken, int languageId, const hart::HartCallbacks& callbacks);

    // The text a plug-in writes for main button `index`, read back from a
    // buffer of `size` bytes filled with 0x5A before the call. `overrun` is
    // set when a byte past `size` changed (the buffer is larger than `size`).
    std::string ButtonText(int index, std::size_t size, bool* overrun = nullptr) const;
    std::string SubButtonText(int button, int sub, std::size_t size, bool* overrun = nullptr) const;

private:
    void* handle_ = nullptr;
    std::string path_;
    PluginExportSet exports_;
    std::string error_;
};

}  // namespace tvx::plugin::testing
