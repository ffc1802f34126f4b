/*
 * Maps device-table names to library paths. PluginPath passes a name through IsPlainFileName and
 * then LibraryFileName, and PluginFileExists builds on that path and is the one function here that
 * touches the disk. RevisionPluginName yields another table name, not a file name.
 */
#include "loader/plugin_files.h"

#include <sys/stat.h>

#include <cstdio>

namespace tvx::host {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    // Two dots are refused anywhere in the name, so "a..b.dll" fails as well as "..".
    if (name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::string LibraryFileName(std::string_view tableName) {
    constexpr std::string_view kDll = ".dll";
    // Strictly longer: a bare ".dll" has no stem and is returned unchanged.
    if (tableName.size() > kDll.size()) {
        std::string_view tail = tableName.substr(tableName.size() - kDll.size());
        bool isDll = true;
        for (size_t i = 0; i < kDll.size(); ++i) {
            char c = tail[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != kDll[i]) isDll = false;
        }
        if (isDll) {
            std::string out(tableName.substr(0, tableName.size() - kDll.size()));
            out += ".so";
            return out;
        }
    }
    return std::string(tableName);
}

std::string PluginPath(const std::string& programFolder, std::string_view tableName) {
    if (!IsPlainFileName(tableName)) return {};
    return programFolder + LibraryFileName(tableName);
}

bool PluginFileExists(const std::string& programFolder, std::string_view tableName) {
    const std::string path = PluginPath(programFolder, tableName);
    if (path.empty()) return false;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RevisionPluginName(uint8_t softwareRevision, std::string_view tableName) {
    // "Ver", two digits, "_" and the terminator take 7 of the 8 bytes; a uint8_t never needs a
    // third digit.
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "Ver%02x_", static_cast<unsigned>(softwareRevision));
    std::string out(prefix);
    out += tableName;
    return out;
}

}  // namespace tvx::host
