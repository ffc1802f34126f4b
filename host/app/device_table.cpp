/*
 * Finds plug-in, maker and model names by turning numeric ids into a section and key of the device
 * table, which is read through texts::ReadIniText on each call.
 */
#include "app/device_table.h"

#include <cstdio>

#include "app/settings.h"
#include "tvx/texts/texts.h"

namespace tvx::host {

namespace {

// Only the low byte counts, so 0x10A gives 0A and a negative value cannot widen the key.
std::string HexKey(const char* format, int value) {
    char key[32];
    std::snprintf(key, sizeof key, format, static_cast<unsigned>(value & 0xFF));
    return key;
}

// Plain concatenation: programFolder must already end in a slash.
std::string TablePath(const std::string& programFolder) {
    return programFolder + std::string(kDeviceTableFileName);
}

}  // namespace

std::string DeviceDllKey(int deviceType) { return HexKey("DEVICE_DLL0x%02X", deviceType); }
std::string MakerKey(int manufacturerId) { return HexKey("MANUFACTURER0x%02X", manufacturerId); }

std::string LookupPluginName(const std::string& programFolder, int manufacturerId, int deviceType) {
    return texts::ReadIniText(texts::ManufacturerSection(manufacturerId), DeviceDllKey(deviceType),
                              TablePath(programFolder));
}

// The device type is unused, since the maker name is stored once per section.
std::string LookupMakerName(const std::string& programFolder, int manufacturerId, int /*deviceType*/) {
    return texts::ReadIniText(texts::ManufacturerSection(manufacturerId), MakerKey(manufacturerId),
                              TablePath(programFolder));
}

std::string LookupModelName(const std::string& programFolder, int manufacturerId, int deviceType) {
    return texts::ReadIniText(texts::ManufacturerSection(manufacturerId), texts::DeviceTypeKey(deviceType),
                              TablePath(programFolder));
}

}  // namespace tvx::host
