// Any bytes as TrimData.ini: a record either loads with every key its use
// needs, as the file holds it, or is refused naming the file and a needed key
// the record lacks or holds broken; a count is the whole decimal text of its
// key or 0, never a prefix of it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "record_files_fuzz.h"
#include "tvx/pages/trim_record_file.h"
#include "tvx/texts/texts.h"

using tvx::fuzz::Check;
using tvx::pages::TrimRecord;

namespace {

std::string Key(const char* stem, int i) { return stem + std::to_string(i); }
std::string RowKey(int row, int column) { return Key("IDC_PRESS", row) + "_" + std::to_string(column); }

std::vector<std::string> Needed(const TrimRecord& r, TrimRecord::Use use, int rows) {
    std::vector<std::string> keys = {"IDC_TEMPPOINT", "IDC_PRESSPOINT"};
    const int p = r.pressureCount >= 1 && r.pressureCount <= 3 ? r.pressureCount : 0;
    const int t = r.tempCount >= 1 && r.tempCount <= rows ? r.tempCount : 0;
    for (int c = 1; c <= p; ++c) keys.push_back(Key("IDC_PRESS", c));
    for (int row = 1; row <= t; ++row) {
        keys.push_back(Key("IDC_DEMTEMP", row));
        if (use == TrimRecord::Use::Settings) continue;
        keys.push_back(Key("IDC_TEMPSENSOR", row));
        for (int c = 1; c <= p; ++c) keys.push_back(RowKey(row, c));
    }
    return keys;
}

std::string Shown(const tvx::ini::IniDocument& doc, const std::string& section, const std::string& key) {
    return tvx::texts::ExpandLineBreaks(tvx::ini::CutToBuffer(*doc.Get(section, key), tvx::texts::kTextBufferSize));
}

// The text the record holds for a key of one of the page's fields.
const std::string* Field(const TrimRecord& r, const std::string& key) {
    for (int c = 1; c <= 3; ++c)
        if (key == Key("IDC_PRESS", c)) return &r.calPressure[c - 1];
    for (int row = 1; row <= TrimRecord::kMostTemperatures; ++row) {
        if (key == Key("IDC_DEMTEMP", row)) return &r.calTemp[row - 1];
        if (key == Key("IDC_TEMPSENSOR", row)) return &r.sensorOut[row - 1];
        for (int c = 1; c <= 3; ++c)
            if (key == RowKey(row, c)) return &r.rowPressure[row - 1][c - 1];
    }
    return nullptr;
}

void CheckCount(const tvx::ini::IniDocument& doc, const std::string& section, const char* key, int count) {
    bool broken = false;
    const std::optional<std::string> value = doc.GetChecked(section, key, broken);
    // A count split by a line break or cut short is no count at all.
    const std::optional<long long> whole = value && !broken ? tvx::fuzz::WholeInteger(*value) : std::nullopt;
    Check(count == (whole ? *whole : 0));
}

void CheckSection(const tvx::pages::TrimRecordFile& file, const tvx::ini::IniDocument& doc,
                  const std::string& section) {
    const TrimRecord r = file.LoadTrimRecord(section);
    Check(r.found == !doc.Entries(section).empty());
    CheckCount(doc, section, "IDC_TEMPPOINT", r.tempCount);
    CheckCount(doc, section, "IDC_PRESSPOINT", r.pressureCount);
    for (const TrimRecord::Use use : {TrimRecord::Use::Settings, TrimRecord::Use::Table}) {
        for (const int rows : {TrimRecord::kStandardTemperatures, TrimRecord::kMostTemperatures}) {
            const std::string refusal = r.Refusal(use, rows);
            const std::vector<std::string> needed = Needed(r, use, rows);
            if (!r.found) {
                Check(refusal.empty());
                continue;
            }
            if (!refusal.empty()) {
                // Names the file and a needed key that is missing or broken.
                Check(refusal.find("TrimData.ini") != std::string::npos);
                const bool named = std::any_of(needed.begin(), needed.end(), [&](const std::string& k) {
                    const bool bad = std::count(r.missingKeys.begin(), r.missingKeys.end(), k) +
                                         std::count(r.brokenKeys.begin(), r.brokenKeys.end(), k) > 0;
                    return bad && tvx::fuzz::NamesKey(refusal, k);
                });
                Check(named);
                continue;
            }
            // Taken: every needed key is in the file, and each field gets its text.
            for (const std::string& key : needed) {
                bool broken = false;
                Check(doc.GetChecked(section, key, broken).has_value() && !broken);
                if (const std::string* text = Field(r, key)) Check(*text == Shown(doc, section, key));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tvx::pages::TrimRecordFile file(tvx::fuzz::WriteInput("TrimData.ini", data, size));
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    std::vector<std::string> sections = doc.Sections();
    if (sections.size() > 4) sections.resize(4);
    sections.push_back("0");
    for (const std::string& section : sections) CheckSection(file, doc, section);
    return 0;
}
