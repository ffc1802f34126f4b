// The exports of a plug-in, made from the one export list of plugin_api.h.
//
// A device plug-in's own source file names its profile and writes
//
//     TAVRIX_DEFINE_PLUGIN(kestrin_rp::Profile())
//
// at namespace scope (outside any namespace). That makes the plug-in's
// entry object, a CPluginApp (constructed when the library is loaded,
// destroyed when it is unloaded), and one C function for every export of a
// device plug-in in the list, each calling the entry object's member of the
// same name with the same arguments. A plug-in with exports of its own
// behaviour derives its entry class from CPluginApp, gives it members of the
// export names it changes, and writes
//
//     TAVRIX_DEFINE_PLUGIN_APP(sarnive::SarniveApp, sarnive::Profile(), offline)
//
// ("device": the required and optional exports; "offline": those and the
// offline plug-in's own; "chinese": the device set without GetLanguage, for
// a plug-in that is always Chinese: TAVRIX_DEFINE_CHINESE_PLUGIN). Nothing else of the library is exported (the
// plug-in links with -fvisibility=hidden and the version script of its
// export set, written from the same list). No exception crosses the
// boundary: one that reaches an export is logged and the export returns the
// list's fallback.
#pragma once

#include <exception>
#include <string>

#include "plugin_api.h"
#include "tvx/plugin/plugin.h"

namespace tvx::plugin {

// The plug-in's application object: the entry object the plug-in macro
// makes, one per library. It has no behaviour of its own beyond Plugin's;
// it takes GetHartHandle's five functions as the export passes them.
class CPluginApp : public Plugin {
public:
    using Plugin::Plugin;
    using Plugin::GetHartHandle;
    void GetHartHandle(SendHartCommandFn send, GetHartResponseFn response, SetHartRequestFn request,
                       GetPollingAddressFn poll, SetProgressStepsFn progress) {
        Plugin::GetHartHandle(hart::HartCallbacks{send, response, request, poll, progress});
    }
};

// The entry object of a plug-in without GetLanguage: GetMainDlgPoint sets
// the language 0 (Chinese) and loads the language file.
class CChinesePluginApp : public CPluginApp {
public:
    using CPluginApp::CPluginApp;
    void GetMainDlgPoint(void* mainWindow) {
        Plugin::GetMainDlgPoint(mainWindow);
        Plugin::GetLanguage(0);
    }
};

namespace detail {

template <class Result, class Fn, class Fallback>
Result Guarded(Plugin& plugin, const char* name, Fn&& fn, Fallback&& fallback) noexcept {
    try {
        return fn();
    } catch (const std::exception& e) {
        plugin.Log(std::string(name) + ": " + e.what());
    } catch (...) {
        plugin.Log(std::string(name) + ": unknown exception");
    }
    return fallback();
}

}  // namespace detail
}  // namespace tvx::plugin

// One export: calls the entry object's member of its name.
#define TAVRIX_EXPORT_DEFINITION(name, result, parameters, arguments, fallback)                  \
    TAVRIX_PLUGIN_EXPORT result name parameters {                                                 \
        return ::tvx::plugin::detail::Guarded<result>(                                            \
            TavrixPluginObject(), #name,                                                          \
            [&]() -> result { return TavrixPluginObject().name arguments; },                       \
            [&]() -> result { return fallback; });                                                \
    }

// Which kinds of the list each export set defines.
#define TAVRIX_EXPORT_SET_device_TAVRIX_REQUIRED(definition) definition
#define TAVRIX_EXPORT_SET_device_TAVRIX_OPTIONAL(definition) definition
#define TAVRIX_EXPORT_SET_device_TAVRIX_OFFLINE(definition)
#define TAVRIX_EXPORT_SET_device_TAVRIX_LANGUAGE(definition) definition
#define TAVRIX_EXPORT_SET_offline_TAVRIX_REQUIRED(definition) definition
#define TAVRIX_EXPORT_SET_offline_TAVRIX_OPTIONAL(definition) definition
#define TAVRIX_EXPORT_SET_offline_TAVRIX_OFFLINE(definition) definition
#define TAVRIX_EXPORT_SET_offline_TAVRIX_LANGUAGE(definition) definition
#define TAVRIX_EXPORT_SET_chinese_TAVRIX_REQUIRED(definition) definition
#define TAVRIX_EXPORT_SET_chinese_TAVRIX_OPTIONAL(definition) definition
#define TAVRIX_EXPORT_SET_chinese_TAVRIX_OFFLINE(definition)
#define TAVRIX_EXPORT_SET_chinese_TAVRIX_LANGUAGE(definition)

#define TAVRIX_EXPORT_IN_device(name, member, result, parameters, arguments, kind, fallback)     \
    TAVRIX_EXPORT_SET_device_##kind(                                                              \
        TAVRIX_EXPORT_DEFINITION(name, result, parameters, arguments, fallback))
#define TAVRIX_EXPORT_IN_offline(name, member, result, parameters, arguments, kind, fallback)    \
    TAVRIX_EXPORT_SET_offline_##kind(                                                             \
        TAVRIX_EXPORT_DEFINITION(name, result, parameters, arguments, fallback))
#define TAVRIX_EXPORT_IN_chinese(name, member, result, parameters, arguments, kind, fallback)    \
    TAVRIX_EXPORT_SET_chinese_##kind(                                                             \
        TAVRIX_EXPORT_DEFINITION(name, result, parameters, arguments, fallback))

#define TAVRIX_DEFINE_PLUGIN_APP(appClass, profileExpression, exportSet)                         \
    namespace {                                                                                   \
    appClass& TavrixPluginObject() {                                                              \
        static appClass theApp(profileExpression);                                                \
        return theApp;                                                                            \
    }                                                                                             \
    /* Made while the library is loaded, not on the first export. */                              \
    [[maybe_unused]] appClass& tavrixPluginAtLoad = TavrixPluginObject();                         \
    }                                                                                             \
    TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_IN_##exportSet)

#define TAVRIX_DEFINE_PLUGIN(profileExpression) \
    TAVRIX_DEFINE_PLUGIN_APP(::tvx::plugin::CPluginApp, profileExpression, device)

#define TAVRIX_DEFINE_CHINESE_PLUGIN(profileExpression) \
    TAVRIX_DEFINE_PLUGIN_APP(::tvx::plugin::CChinesePluginApp, profileExpression, chinese)
