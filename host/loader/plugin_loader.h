// The plug-in loader: PluginLoader loads one plug-in library, binds its
// exports by name (from the one export list, plugin_exports.h) and hands it
// the transport and the main window; the PluginModule it loads into holds
// the library, drives it and releases it again.
//
// A plug-in moves through these states; every step either advances or keeps
// the state it reached and records why it stopped (Record().error), so one
// bad library never takes the host down:
//   Found       the file to load is decided (named file or "Normal.dll")
//   Bound       the library is loaded and the six required exports resolved
//   Attached    GetHartHandle and GetMainDlgPoint have been called
//   Running     started (GetLanguage / first page) by the caller
//   Terminated  TerminalDll has been called (or the plug-in has none)
//   Unloaded    the library is released; nothing of it is called again
//
// All calls into the plug-in happen on the caller's thread, which must be the
// user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "plugin_api.h"
#include "plugin_exports.h"
#include "tvx/hart/hart_callbacks.h"

namespace tvx::host {

// The five transport functions, in the order GetHartHandle takes them.
using HostCallbacks = hart::HartCallbacks;

enum class PluginState { None, Found, Bound, Attached, Running, Terminated, Unloaded };
const char* PluginStateName(PluginState state);

struct PluginRecord {
    std::string tableName;  // the name asked for (as in the device table)
    std::string path;       // the file loaded, or to be loaded
    PluginState state = PluginState::None;
    std::string error;      // why the last step failed; empty when none did
    std::string note;       // what the loader chose on its own (the fallback)
};

class PluginModule {
public:
    using LogSink = std::function<void(std::string_view)>;

    // `programFolder` ends with "/"; plug-ins are loaded only from there.
    explicit PluginModule(std::string programFolder);
    ~PluginModule();  // ends and releases a plug-in still loaded
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    void SetLogSink(LogSink sink) { log_ = std::move(sink); }
    // What the user is shown when a library cannot be loaded (the host's
    // load-failure message box); PluginLoader calls it.
    void SetLoadFailureNotice(std::function<void()> notice) { loadFailed_ = std::move(notice); }
    const std::string& ProgramFolder() const { return folder_; }

    bool Loaded() const { return handle_ != nullptr; }
    const PluginRecord& Record() const { return record_; }
    bool HasExport(std::string_view name) const;

    // GetLanguage(id) when the plug-in exports it; moves the state to Running.
    void StartLanguage(int languageId);
    // Marks the plug-in running (the roads that start it without GetLanguage).
    void MarkRunning();

    // SetBtnDown(button, sub) when exported; false (nothing called) otherwise.
    bool SelectPage(int button, int sub);

    // The menu questions; 0 or an empty text when no plug-in is loaded. Texts
    // are taken as the plug-in wrote them, cut to the buffer size less the
    // terminator (255 and 51 bytes) at a character boundary.
    int ButtonCount();
    std::string ButtonText(int index);        // index from 0
    int SubButtonCount(int button);           // button from 1
    std::string SubButtonText(int button, int sub);

    // GetSaveFilePath(path) of the offline plug-in; false when not exported.
    bool PassSaveFilePath(const std::string& path);

    // TerminalDll once, when exported; afterwards it is unbound.
    void End();
    // Releases the library (ending it first when that was not done); every
    // bound export is forgotten.
    void Release();

private:
    friend bool PluginLoader(PluginModule& module, std::string_view fileName, const HostCallbacks& callbacks,
                             void* mainWindow);
    void Log(std::string_view text) const;
    void Fail(std::string error);

    std::string folder_;
    void* handle_ = nullptr;
    PluginExports exports_;
    PluginRecord record_;
    LogSink log_;
    std::function<void()> loadFailed_;
};

// Loads `fileName` from the program folder of `module` (or "Normal.dll" when
// that file is missing or the name is not a plain file name), binds the
// exports, calls GetHartHandle(callbacks) and GetMainDlgPoint(mainWindow).
// True when the plug-in is attached. A plug-in still loaded is ended and
// released first. On failure the module's load-failure notice is shown,
// nothing stays loaded and module.Record().error tells why (a missing
// required export is named there).
bool PluginLoader(PluginModule& module, std::string_view fileName, const HostCallbacks& callbacks,
                  void* mainWindow);

// Takes a text written by a plug-in into a buffer of `size` bytes: up to the
// first terminator, at most size - 1 bytes, never cut inside a UTF-8 character.
std::string TakePluginText(const char* buffer, size_t size);

}  // namespace tvx::host
