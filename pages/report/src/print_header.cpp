/*
 * Reads and writes the print header texts in the data file and turns the transmitter record into
 * the texts printed below them. Reading goes through a record reader that tells a missing key from
 * a refused one; the accuracy class is also checked as a number. Writing loads the file, sets the
 * pairs in memory and saves once. The transmitter texts stay empty until the connection has
 * brought the values they need.
 */
#include "tvx/pages/print_header.h"

#include <cstring>
#include <filesystem>
#include <optional>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/record_reader.h"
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
    // A raw line break would end the value's line in the file, so it is stored as two ordinary
    // characters.
    std::string stored;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            // A CR followed by LF is one break: skipping the LF makes the pair a single "\n" in
            // the file. A lone CR or LF also counts as one.
            if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            stored += "\\n";
        } else {
            stored.push_back(value[i]);
        }
    }
    return stored;
}

// A "Precision" text without the blanks and the "%" after its number.
std::string_view StrippedPrecision(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Removes one "%" at most, so "0.5%" becomes "0.5" but "0.5%%" keeps one and is left for the
    // number parser to judge. The result is a view into the caller's text and must not outlive it.
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    return text;
}

}  // namespace

// The two parts are joined as they stand; no separator is added between them.
std::string DataFilePath() { return texts::ProgramFolder() + std::string(kDataFileName); }

PrintHeaderTexts::PrintHeaderTexts(std::string_view section)
    : reader_(ini::ResolvePath(ini::ToLinuxPath(DataFilePath())), std::string(section)) {}

// For a single value. The reader is gone on return and its refusal with it, so a caller that must
// tell a refused value from an empty one keeps a PrintHeaderTexts instead.
std::string PrintHeaderValue(std::string_view section, std::string_view key) {
    return PrintHeaderTexts(section).Value(key);
}

std::string PrintHeaderTexts::Value(std::string_view key) {
    // Asked first so that a missing key gives the default text and is not taken for a refused
    // value.
    if (!reader_.Has(key)) return std::string(texts::kIniTextDefault);
    const std::optional<std::string> text = reader_.FreeText(key);
    if (!text) {
        // Only the first refusal is kept, so reading further keys does not replace the message the
        // user will see.
        if (refusal_.empty()) refusal_ = reader_.Refusal();
        return "";
    }
    return texts::ExpandLineBreaks(*text);
}

std::optional<double> PrecisionValue(std::string_view text) {
    text = StrippedPrecision(text);
    const std::optional<double> value = plugin::ParseNumber(text);
    // An accuracy class has no sign: "-0" is as foreign to it as "-5".
    const std::size_t first = text.find_first_not_of(" \t");
    // The sign is tested in the text because -0.0 >= 0.0 is true and would pass the range. The
    // range test is negated so that a value that is not a number fails it too.
    if (!value || (first != std::string_view::npos && text[first] == '-') ||
        !(*value >= 0.0 && *value <= kMostPrecision))
        return std::nullopt;
    return value;
}

// Tells three failures apart: a missing key returns the default result, a text that is no number
// counts as broken, and a number with a minus sign or above the limit counts as out of range. So
// "abc" is broken and "-0.5%" out of range, while "0.5%" gives 0.5. A refused value comes back as
// 0.0, so callers have to look at the refusal before using it.
StoredPrecision ReadPrecision(std::string_view section, std::string_view key) {
    plugin::RecordReader reader(ini::ResolvePath(ini::ToLinuxPath(DataFilePath())), std::string(section));
    if (!reader.Has(key)) return {};
    const std::optional<std::string> text = reader.Text(key);
    if (!text || !reader.Refusal().empty() || !plugin::ParseNumber(StrippedPrecision(*text)))
        return {0.0, plugin::BrokenValueText(kDataFileName, key)};
    // A whole number, but no class the header holds.
    const std::optional<double> value = PrecisionValue(*text);
    if (!value) return {0.0, plugin::OutOfRangeText(kDataFileName, key)};
    return {*value, ""};
}

// The order matters: PrintHeaderKeyName uses a PrintHeaderKey as an index into such a list. The
// list is built on the first call and shared by reference afterwards.
const std::vector<PrintHeaderField>& StandardPrintHeaderFields() {
    static const std::vector<PrintHeaderField> fields{
        {"Title", 19017, std::nullopt, true},  {"Manufacture", 19007, std::nullopt, true},
        {"Model", 19008, std::nullopt, true},  {"Precision", 19009, std::nullopt, true},
        {"People", 19010, std::nullopt, true}, {"PeopleNo", 19011, std::nullopt, true},
    };
    return fields;
}

// Ties the read-only controls 19012 to 19016 to the record text each one shows.
const std::vector<TransmitterField>& StandardTransmitterFields() {
    static const std::vector<TransmitterField> fields{
        {19012, TransmitterText::ProductNo}, {19013, TransmitterText::SensorLimits},
        {19014, TransmitterText::Range},     {19015, TransmitterText::OutputFunction},
        {19016, TransmitterText::Damping},
    };
    return fields;
}

// The prefix goes directly in front of the key: "A_" and "Title" give "A_Title". An empty prefix
// leaves the key as it is.
std::string PrintHeaderKeyName(const PrintHeaderOptions& options, std::string_view key) {
    return options.keyPrefix + std::string(key);
}

std::string PrintHeaderKeyName(const PrintHeaderOptions& options, PrintHeaderKey k) {
    const auto i = static_cast<std::size_t>(k);
    // The page's own field list decides the name; if it is too short, the standard key at the same
    // position is used. With four fields, index 4 takes kPrintHeaderKeys[4].
    return PrintHeaderKeyName(options, i < options.fields.size() ? std::string_view(options.fields[i].key)
                                                                 : kPrintHeaderKeys[i]);
}

// Returns true only after a successful save. The pairs are set in the order given, and a failed
// Set returns before Save, so the file is not left with part of the header.
bool WritePrintHeader(std::string_view section, std::span<const std::pair<std::string, std::string>> values) {
    const std::filesystem::path file = ini::ResolvePath(ini::ToLinuxPath(DataFilePath()));
    ini::IniStatus status = ini::IniStatus::Ok;
    std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file, &status);
    // A file that is there but cannot be read is never replaced by a new one.
    if (!doc && status != ini::IniStatus::Ok) return false;
    // No document with status Ok means there is no file yet, so the first save starts from an
    // empty one.
    if (!doc) doc = ini::IniDocument();
    for (const auto& [key, value] : values)
        if (doc->Set(section, key, StoredText(value)) != ini::IniStatus::Ok) return false;
    return doc->Save(file) == ini::IniStatus::Ok;
}

// Uses the standard keys without a prefix; values must come in the order of kPrintHeaderKeys.
bool WritePrintHeader(std::string_view section, const std::array<std::string, 6>& values) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (std::size_t i = 0; i < values.size(); ++i) keyed.emplace_back(std::string(kPrintHeaderKeys[i]), values[i]);
    return WritePrintHeader(section, keyed);
}

namespace {

// Whether the transport's record holds a value an answer of this
// connection brought at `member`; a record of its own holds none.
template <class... T>
bool Read(const T&... members) {
    // The members are passed on by reference because Known goes by their place in the transport's
    // record; a copy would not be recognised. One unread member makes the whole result false.
    return (hart::PluginTransport().Known(members) && ...);
}

}  // namespace

std::string SensorLimitText(const hart::DeviceRecord& r, const hart::UnitTable& units) {
    // The unit counts as well: limits without a unit that was read give no text at all.
    if (!Read(r.sensorLowerLimit, r.sensorUpperLimit, r.sensorLimitUnit)) return {};
    return LimitsText(r.sensorLowerLimit, r.sensorUpperLimit, r.sensorLimitUnit, units);
}

std::string RangeText(const hart::DeviceRecord& r, const hart::UnitTable& units) {
    if (!Read(r.lowerRange, r.upperRange, r.pvUnit)) return {};
    // The range carries the unit of the primary variable, whereas the sensor limits have a unit of
    // their own.
    return LimitsText(r.lowerRange, r.upperRange, r.pvUnit, units);
}

std::string DampingText(const hart::DeviceRecord& r) {
    if (!Read(r.damping)) return {};
    return hart::FormatFloat(r.damping, 3) + "S";
}

std::string ProductNoText(const hart::DeviceRecord& r) {
    if (!Read(r.message)) return {};
    // The message may fill its array without a terminating zero, so strnlen keeps the length
    // within the array.
    return std::string(r.message.data(), strnlen(r.message.data(), r.message.size()));
}

std::string OutputFunctionText(const hart::DeviceRecord& r) {
    if (!Read(r.transferFunction)) return {};
    return std::string(hart::TransferFunctionName(r.transferFunction));
}

}  // namespace tvx::pages
