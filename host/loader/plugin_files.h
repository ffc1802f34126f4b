// File names of plug-ins: which names the device table may give, and how a
// table name becomes the file that is loaded from the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvx::host {

// The plug-in loaded whenever the named one is missing.
inline constexpr std::string_view kFallbackPluginName = "Normal.dll";

// A plug-in name from the device table may only name a file in the program
// folder: not empty, no "/", no "\\", no "..", no control character.
bool IsPlainFileName(std::string_view name);

// The file the build produces for a table name: a name ending in ".dll" (any
// letter case) becomes the shared library of the same stem ("Kestrin_RP.dll"
// gives "Kestrin_RP.so"); any other name is kept as it is.
std::string LibraryFileName(std::string_view tableName);

// Path of the library for a table name in `programFolder` (which ends with
// "/"), or empty when the name is not a plain file name.
std::string PluginPath(const std::string& programFolder, std::string_view tableName);

// True when the table name is plain and its library is a regular file in the
// program folder.
bool PluginFileExists(const std::string& programFolder, std::string_view tableName);

// The revision-specific table name "Ver%02x_%s": software revision in
// lower-case hexadecimal, then the name (0x1A and "Kestrin_RP.dll" give
// "Ver1a_Kestrin_RP.dll").
std::string RevisionPluginName(uint8_t softwareRevision, std::string_view tableName);

}  // namespace tvx::host
