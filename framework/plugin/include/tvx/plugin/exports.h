// The nine exports of a device plug-in, defined once.
//
// A plug-in's own source file names its profile and writes
//
//     TAVRIX_DEFINE_PLUGIN(kestrin_rp::Profile())
//
// at namespace scope (outside any namespace). That makes the plug-in's
// Plugin object (constructed when the library is loaded, destroyed when it is
// unloaded) and the C functions GetHartHandle, GetMainDlgPoint, GetLanguage,
// GetListButtonNumber, GetBtnName, GetSubBtnState, GetSubBtnName, SetBtnDown
// and TerminalDll with the signatures of plugin_api.h. Nothing else of the
// library is exported (the plug-in links with -fvisibility=hidden and an
// export list). No exception crosses the boundary: one that reaches an
// export is logged and the export returns its neutral result.
#pragma once

#include <exception>
#include <string>

#include "plugin_api.h"
#include "tvx/plugin/plugin.h"

namespace tvx::plugin::detail {

template <class Fn, class Result>
Result Guarded(Plugin& plugin, const char* name, Result fallback, Fn&& fn) noexcept {
    try {
        return fn();
    } catch (const std::exception& e) {
        plugin.Log(std::string(name) + ": " + e.what());
    } catch (...) {
        plugin.Log(std::string(name) + ": unknown exception");
    }
    return fallback;
}

template <class Fn>
void GuardedVoid(Plugin& plugin, const char* name, Fn&& fn) noexcept {
    Guarded(plugin, name, 0, [&] { fn(); return 0; });
}

}  // namespace tvx::plugin::detail

#define TAVRIX_DEFINE_PLUGIN(profileExpression)                                                  \
    namespace {                                                                                  \
    ::tvx::plugin::Plugin& TavrixPluginObject() {                                                \
        static ::tvx::plugin::Plugin plugin(profileExpression);                                  \
        return plugin;                                                                           \
    }                                                                                            \
    /* Made while the library is loaded, not on the first export. */                             \
    [[maybe_unused]] ::tvx::plugin::Plugin& tavrixPluginAtLoad = TavrixPluginObject();           \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void GetHartHandle(SendHartCommandFn send, GetHartResponseFn response,  \
                                            SetHartRequestFn request, GetPollingAddressFn poll,  \
                                            SetProgressStepsFn progress) {                       \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "GetHartHandle", [&] {          \
            TavrixPluginObject().GetHartHandle(                                                  \
                ::tvx::hart::HartCallbacks{send, response, request, poll, progress});            \
        });                                                                                      \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void GetMainDlgPoint(void* mainWindow) {                                \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "GetMainDlgPoint",              \
                                           [&] { TavrixPluginObject().GetMainDlgPoint(mainWindow); }); \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void GetLanguage(int languageId) {                                      \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "GetLanguage",                  \
                                           [&] { TavrixPluginObject().GetLanguage(languageId); }); \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT int GetListButtonNumber(void) {                                         \
        return ::tvx::plugin::detail::Guarded(TavrixPluginObject(), "GetListButtonNumber", 0,    \
                                              [&] { return TavrixPluginObject().GetListButtonNumber(); }); \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void GetBtnName(int index, char* buffer) {                              \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "GetBtnName",                   \
                                           [&] { TavrixPluginObject().GetBtnName(index, buffer); }); \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT int GetSubBtnState(int button) {                                        \
        return ::tvx::plugin::detail::Guarded(TavrixPluginObject(), "GetSubBtnState", button,    \
                                              [&] { return TavrixPluginObject().GetSubBtnState(button); }); \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void GetSubBtnName(int button, int sub, char* buffer) {                 \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "GetSubBtnName", [&] {          \
            TavrixPluginObject().GetSubBtnName(button, sub, buffer);                             \
        });                                                                                      \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void SetBtnDown(int button, int sub) {                                  \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "SetBtnDown",                   \
                                           [&] { TavrixPluginObject().SetBtnDown(button, sub); }); \
    }                                                                                            \
    TAVRIX_PLUGIN_EXPORT void TerminalDll(void) {                                                \
        ::tvx::plugin::detail::GuardedVoid(TavrixPluginObject(), "TerminalDll",                  \
                                           [&] { TavrixPluginObject().TerminalDll(); });         \
    }
