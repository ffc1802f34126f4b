#include "tvx/pages/print_header.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tvx/hart/codecs.h"
#include "tvx/ini/ini.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

namespace {

// "%.03f ～ %0.3f  <unit>", through the one float format (a value that is
// not a number is shown as such, never as digits).
std::string LimitsText(float lower, float upper, std::uint8_t unit, const hart::UnitTable& units) {
    return hart::FormatFloat(lower, 3) + " ～ " + hart::FormatFloat(upper, 3) + "  " +
           std::string(hart::UnitName(unit, units));
}

// A line break of an edit is kept as backslash-n, which every reader turns
// back into a line break.
std::string StoredText(std::string_view value) {
    std::string stored;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            stored += "\\n";
        } else {
            stored.push_back(value[i]);
        }
    }
    return stored;
}

}  // namespace

std::string DataFilePath() { return texts::ProgramFolder() + std::string(kDataFileName); }

std::string PrintHeaderValue(std::string_view section, std::string_view key) {
    return texts::GetIniText(section, key, DataFilePath());
}

double PrecisionValue(std::string_view text) {
    const std::string s(text);
    const double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

bool WritePrintHeader(std::string_view section, const std::array<std::string, 6>& values) {
    const std::filesystem::path file = ini::ResolvePath(ini::ToLinuxPath(DataFilePath()));
    ini::IniStatus status = ini::IniStatus::Ok;
    std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file, &status);
    // A file that is there but cannot be read is never replaced by a new one.
    if (!doc && status != ini::IniStatus::Ok) return false;
    if (!doc) doc = ini::IniDocument();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (doc->Set(section, kPrintHeaderKeys[i], StoredText(values[i])) != ini::IniStatus::Ok) return false;
    return doc->Save(file) == ini::IniStatus::Ok;
}

std::string SensorLimitText(const hart::DeviceRecord& r, const hart::UnitTable& units) {
    return LimitsText(r.sensorLowerLimit, r.sensorUpperLimit, r.sensorLimitUnit, units);
}

std::string RangeText(const hart::DeviceRecord& r, const hart::UnitTable& units) {
    return LimitsText(r.lowerRange, r.upperRange, r.pvUnit, units);
}

std::string DampingText(const hart::DeviceRecord& r) { return hart::FormatFloat(r.damping, 3) + "S"; }

std::string ProductNoText(const hart::DeviceRecord& r) {
    return std::string(r.message.data(), strnlen(r.message.data(), r.message.size()));
}

}  // namespace tvx::pages
