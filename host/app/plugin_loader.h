// Loads one plug-in library, binds its exports by name, hands it the
// transport and the main window, drives it and releases it again.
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

class PluginLoader {
public:
    using LogSink = std::function<void(std::string_view)>;

    // `programFolder` ends with "/"; plug-ins are loaded only from there.
    explicit PluginLoader(std::string programFolder);
    ~PluginLoader();  // ends and releases a plug-in still loaded
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    void SetLogSink(LogSink sink) { log_ = std::move(sink); }
    const std::string& ProgramFolder() const { return folder_; }

    // Loads `tableName` from the program folder (or "Normal.dll" when that
    // file is missing or the name is not a plain file name), binds the
    // exports, calls GetHartHandle(callbacks) and GetMainDlgPoint(mainWindow).
    // True when the plug-in is attached. A plug-in still loaded is ended and
    // released first. On failure nothing stays loaded and Record().error
    // tells why.
    bool Load(std::string_view tableName, const HostCallbacks& callbacks, void* mainWindow);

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
    struct Exports {
        GetListButtonNumberFn getListButtonNumber = nullptr;
        SetBtnDownFn setBtnDown = nullptr;
        GetMainDlgPointFn getMainDlgPoint = nullptr;
        GetBtnNameFn getBtnName = nullptr;
        GetLanguageFn getLanguage = nullptr;
        GetSubBtnStateFn getSubBtnState = nullptr;
        GetSubBtnNameFn getSubBtnName = nullptr;
        TerminalDllFn terminalDll = nullptr;
        GetHartHandleFn getHartHandle = nullptr;
        GetSaveFilePathFn getSaveFilePath = nullptr;
    };

    void Log(std::string_view text) const;
    void Fail(std::string error);

    std::string folder_;
    void* handle_ = nullptr;
    Exports exports_;
    PluginRecord record_;
    LogSink log_;
};

// Takes a text written by a plug-in into a buffer of `size` bytes: up to the
// first terminator, at most size - 1 bytes, never cut inside a UTF-8 character.
std::string TakePluginText(const char* buffer, size_t size);

}  // namespace tvx::host
