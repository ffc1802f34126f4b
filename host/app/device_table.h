// The device table DEVICE.CFG in the program folder: one section per maker,
// "MANUFACTURER 0x%02X" (blank before "0x"), with the keys
// "MANUFACTURER0x%02X" (maker name), "DEVICE_TYPE0x%02X" (model name) and
// "DEVICE_DLL0x%02X" (plug-in file name), all in upper-case hexadecimal.
// A missing file, section or key reads "Not Found". Never written here.
#pragma once

#include <cstdint>
#include <string>

namespace tvx::host {

std::string DeviceDllKey(int deviceType);       // "DEVICE_DLL0x0A"
std::string MakerKey(int manufacturerId);       // "MANUFACTURER0x85"

// The plug-in file name for an instrument, as written in the table.
std::string LookupPluginName(const std::string& programFolder, int manufacturerId, int deviceType);
std::string LookupMakerName(const std::string& programFolder, int manufacturerId, int deviceType);
std::string LookupModelName(const std::string& programFolder, int manufacturerId, int deviceType);

}  // namespace tvx::host
