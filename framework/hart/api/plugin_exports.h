// The exports of a plug-in library as the loading side binds them: one
// field per entry of TAVRIX_PLUGIN_EXPORTS (plugin_api.h), looked up by name.
// The main program's loader and the tests' loader both bind through here.
#pragma once

#include <dlfcn.h>

#include <string>
#include <string_view>

#include "plugin_api.h"

namespace tvx {

enum class ExportKind {
    Required = TAVRIX_REQUIRED,
    Optional = TAVRIX_OPTIONAL,
    Offline = TAVRIX_OFFLINE,
    Language = TAVRIX_LANGUAGE,
};

struct PluginExports {
#define TAVRIX_EXPORT_FIELD(name, member, result, parameters, arguments, kind, fallback) \
    name##Fn member = nullptr;
    TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_FIELD)
#undef TAVRIX_EXPORT_FIELD

    // True when the export `name` is bound (false for a name not in the list).
    bool Has(std::string_view name) const {
#define TAVRIX_EXPORT_HAS(n, member, result, parameters, arguments, kind, fallback) \
    if (name == #n) return member != nullptr;
        TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_HAS)
#undef TAVRIX_EXPORT_HAS
        return false;
    }

    // True when every export of a device plug-in (required and optional) is
    // bound; GetLanguage may be missing (a plug-in that is always Chinese).
    bool CompleteDevice() const {
        bool all = true;
#define TAVRIX_EXPORT_ALL(name, member, result, parameters, arguments, kind, fallback) \
    if (kind != TAVRIX_OFFLINE && kind != TAVRIX_LANGUAGE && member == nullptr) all = false;
        TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_ALL)
#undef TAVRIX_EXPORT_ALL
        return all;
    }
};

struct BoundExports {
    PluginExports exports;
    // The first required export the library lacks, in binding order; empty
    // when it has them all.
    std::string missingRequired;
};

// Binds every export of the list by name, in the list's order.
inline BoundExports BindPluginExports(void* handle) {
    BoundExports bound;
#define TAVRIX_EXPORT_BIND(name, member, result, parameters, arguments, kind, fallback)          \
    bound.exports.member = reinterpret_cast<name##Fn>(dlsym(handle, #name));                      \
    if (kind == TAVRIX_REQUIRED && bound.exports.member == nullptr && bound.missingRequired.empty()) \
        bound.missingRequired = #name;
    TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_BIND)
#undef TAVRIX_EXPORT_BIND
    return bound;
}

}  // namespace tvx
