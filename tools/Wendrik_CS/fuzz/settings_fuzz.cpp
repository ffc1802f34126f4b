// Any bytes as Info.sys. A value is taken only when the file holds it whole
// and it is what its field or list takes: a number the C library reads
// whole and a float holds, or exactly the text the program writes for a
// selection; every other value is refused by its name and gives nothing.
// The reading never writes the file. "计算" then saves what the fields
// hold: the file reads back with every taken value as it was, the values
// of other sections as they were.
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow_calc.h"
#include "tvx/ini/ini.h"

namespace {

namespace fs = std::filesystem;
using tvx::flowcalc::FlowSettings;

void Check(bool ok) {
    if (!ok) std::abort();
}

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("tvx_wendrik_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Listed(const std::vector<std::string>& keys, std::string_view key) {
    for (const std::string& k : keys)
        if (k == key) return true;
    return false;
}

// A number of a field as the C library reads it: the whole text (blanks
// around it), decimal digits, a point and an exponent only, finite within a
// float; shorter than the reader's buffer, which may have cut a longer one.
bool WholeFloat(const std::string& text) {
    if (text.size() >= tvx::ini::kTextBufferSize - 1) return false;
    if (text.find('\0') != std::string::npos || text.find_first_not_of("0123456789+-.eE \t") != std::string::npos)
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE) return false;
    for (const char* p = end; *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

struct Key {
    const char* name;
    std::optional<std::string> FlowSettings::*text;   // null for the two lists
};
constexpr Key kNumbers[] = {
    {"UpperLimit", &FlowSettings::upperLimit},    {"LiquidDensity", &FlowSettings::liquidDensity},
    {"BobberDensity", &FlowSettings::floatDensity}, {"GasDensity", &FlowSettings::gasDensity},
    {"GasPress", &FlowSettings::gasPressure},     {"GasTemp", &FlowSettings::gasTemperature},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder() / tvx::flowcalc::kSettingsFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    tvx::ini::testing::ClearReadCache();

    // The start: the defaults only for a file that is not there.
    tvx::flowcalc::CreateDefaultSettings(file);
    const FlowSettings s = tvx::flowcalc::LoadSettings(file);
    Check(Bytes(file) == bytes);
    Check(s.refused.empty() == s.refusal.empty());

    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    const auto whole = [&doc](const char* key) -> std::optional<std::string> {
        bool broken = false;
        std::optional<std::string> value = doc.GetChecked(tvx::flowcalc::kSettingsSection, key, broken);
        if (broken) return std::nullopt;
        return value;
    };
    // Each value taken is the file's whole text; each other one is refused
    // by name and gives nothing.
    for (const Key& k : kNumbers) {
        const std::optional<std::string> text = whole(k.name);
        const bool takes = text && WholeFloat(*text);
        Check((s.*k.text).has_value() == takes);
        Check(Listed(s.refused, k.name) == !takes);
        if (takes) Check(*(s.*k.text) == *text);
        if (!takes) Check(s.refusal.find(k.name) != std::string::npos);
    }
    const auto selection = [&](const char* key, const std::optional<int>& read, int lowest, int highest) {
        const std::optional<std::string> text = whole(key);
        std::optional<int> expected;
        for (int v = lowest; text && v <= highest; ++v)
            if (*text == std::to_string(v)) expected = v;
        Check(read == expected);
        Check(Listed(s.refused, key) == !expected);
    };
    selection("MeasureMedium", s.medium, tvx::flowcalc::kNoMedium, tvx::flowcalc::kGas);
    selection("COMBO3Unit", s.unit, -1, tvx::flowcalc::kUnitCount - 1);

    // "计算" saves the fields as the start filled them (a refused one
    // empty); what was taken reads back the same, other sections stay.
    tvx::flowcalc::SavedFields f;
    f.medium = s.medium.value_or(tvx::flowcalc::kNoMedium);
    f.unit = s.unit.value_or(-1);
    f.lowLimit = "0.000";
    f.upperLimit = s.upperLimit.value_or("");
    f.liquidDensity = s.liquidDensity.value_or("");
    f.floatDensity = s.floatDensity.value_or("");
    f.gasDensity = s.gasDensity.value_or("");
    f.gasPressure = s.gasPressure.value_or("");
    f.gasTemperature = s.gasTemperature.value_or("");
    if (!tvx::flowcalc::SaveSettings(file, f)) return 0;
    tvx::ini::testing::ClearReadCache();
    const FlowSettings again = tvx::flowcalc::LoadSettings(file);
    Check(again.medium == f.medium && again.unit == f.unit);
    for (const Key& k : kNumbers) {
        if (s.*k.text) Check(again.*k.text == s.*k.text);
    }
    const std::optional<tvx::ini::IniDocument> after = tvx::ini::IniDocument::Load(file);
    Check(after.has_value());
    for (const std::string& section : doc.Sections()) {
        std::string folded = section;
        for (char& c : folded) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (folded == "INFODATA") continue;
        Check(after->Entries(section) == doc.Entries(section));
    }
    return 0;
}
