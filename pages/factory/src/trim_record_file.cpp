/*
 * Keeps trim records in one INI file: a counter section names the newest record, and each record
 * is a section named by its number. Every operation that touches the file takes its own snapshot
 * and works on that copy; the two that write hand the changed copy to Save as their last step, so
 * an error on the way leaves the file as it was. Lookups start at the counter or a given number
 * and walk down through a bounded run of sections. Loading does not fail: it fills in defaults and
 * keeps lists of missing and broken keys, from which the refusal later picks those the intended
 * use needs.
 */
#include "tvx/pages/trim_record_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "tvx/plugin/field_text.h"
#include "tvx/plugin/record_reader.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

using ini::IniDocument;
using ini::IniStatus;

namespace {

// Lookup, save and load share this key; it is what ties a section to an instrument.
constexpr std::string_view kAddressKey = "IDC_ADDRESS";

std::string Name(int number) { return std::to_string(number); }

// No padding and no separator: stem "IDC_PRESS" with 2 gives "IDC_PRESS2". The callers pass
// numbers from 1 while their arrays count from 0.
std::string Indexed(std::string_view stem, int i) { return std::string(stem) + std::to_string(i); }

// The file as it is now; an empty document when it does not exist. Nothing
// when it exists but cannot be read (it must then be left alone).
std::optional<IniDocument> Snapshot(const std::filesystem::path& file, IniStatus* status) {
    IniStatus s = IniStatus::Ok;
    std::optional<IniDocument> doc = IniDocument::Load(file, &s);
    if (status) *status = s;
    if (doc) return doc;
    // No document but a status of Ok means there is no file. Any other status ends in nullopt, so
    // that a save cannot replace an unreadable file with a nearly empty one.
    if (s == IniStatus::Ok) return IniDocument{};
    return std::nullopt;
}

// A key as the profile reader gives it: "0.000" when missing, cut to the
// reader's buffer.
std::string Text(const IniDocument& doc, std::string_view section, std::string_view key) {
    const std::optional<std::string> value = doc.Get(section, key);
    // The cut is made on the stored text, before line breaks are expanded, so the limit applies to
    // what the file holds.
    return texts::ExpandLineBreaks(
        ini::CutToBuffer(value ? *value : std::string(texts::kIniTextDefault), texts::kTextBufferSize));
}

// The record counter: 0 when the file holds none; nothing when it holds one
// that is no whole count (split, cut, "1\0002"): no section can then be
// known to be the newest, and none is written.
std::optional<int> Counter(const IniDocument& doc) {
    const std::string section(TrimRecordFile::kCounterSection), key(TrimRecordFile::kCounterKey);
    plugin::RecordReader reader(doc, std::string(TrimRecordFile::kFileName), section);
    // Asked first, so that a missing counter becomes 0 and an empty result from Count is left to
    // mean a damaged one.
    if (!reader.Has(key)) return 0;
    return reader.Count(key);
}

// One entry under any key makes a section count as in use; a bare header does not.
bool Filled(const IniDocument& doc, std::string_view section) { return !doc.Entries(section).empty(); }
bool Filled(const IniDocument& doc, int number) { return Filled(doc, Name(number)); }

// The number of the section among start .. start - 63 whose address is `id`.
std::optional<int> Find(const IniDocument& doc, int start, std::string_view id) {
    for (int i = 0; i < TrimRecordFile::kSearchWindow; ++i) {
        // Computed in long long because start - i could pass below INT_MIN. With start = INT_MIN +
        // 2 three numbers are tried, then the loop breaks.
        const long long number = static_cast<long long>(start) - i;
        if (number < INT_MIN) break;
        // The first match going down wins, so of two sections with the same address the higher
        // number is returned.
        if (Text(doc, Name(static_cast<int>(number)), kAddressKey) == id) return static_cast<int>(number);
    }
    return std::nullopt;
}

// Stays at INT_MAX, where n + 1 would be undefined behaviour; a caller sees the end of the range
// by Next(n) == n.
int Next(int n) { return n == INT_MAX ? n : n + 1; }

}  // namespace

TrimRecordFile TrimRecordFile::InProgramFolder() {
    return TrimRecordFile(std::filesystem::path(texts::ProgramFolder()) / std::string(kFileName));
}

// Nothing is returned only for a counter that is present but damaged. A file that cannot be read
// gives 0, just as a missing one does.
std::optional<int> TrimRecordFile::RecordCount() const {
    const std::optional<IniDocument> doc = Snapshot(file_, nullptr);
    return doc ? Counter(*doc) : std::optional<int>(0);
}

// An empty text means no objection. An unreadable file passes here and shows up in the status of a
// save instead.
std::string TrimRecordFile::CounterRefusal() const {
    if (RecordCount()) return "";
    return plugin::BrokenValueText(kFileName, kCounterKey);
}

bool TrimRecordFile::HasEntries(int number) const {
    const std::optional<IniDocument> doc = Snapshot(file_, nullptr);
    return doc && Filled(*doc, number);
}

// Moves the counter on only when its section is in use, so repeated calls do not skip numbers:
// with [4] filled and [5] empty, a counter of 4 becomes 5 and a second call leaves it there.
IniStatus TrimRecordFile::AdvanceRecordCount() {
    IniStatus status = IniStatus::Ok;
    std::optional<IniDocument> doc = Snapshot(file_, &status);
    if (!doc) return status;
    const std::optional<int> counter = Counter(*doc);
    if (!counter) return IniStatus::ReadFailed;
    const int n = *counter;
    if (!Filled(*doc, n)) return IniStatus::Ok;
    const IniStatus set = doc->Set(kCounterSection, kCounterKey, Name(Next(n)));
    if (set != IniStatus::Ok) return set;
    return doc->Save(file_);
}

// Falls back to the start number when no address matches, so the result alone does not tell a
// found section from an unmatched one.
std::string TrimRecordFile::FindTrimRecord(int start, std::string_view deviceId) const {
    const std::optional<IniDocument> doc = Snapshot(file_, nullptr);
    if (doc)
        if (const std::optional<int> found = Find(*doc, start, deviceId)) return Name(*found);
    return Name(start);
}

// Rewrites the instrument's own section if the search down from the counter finds it; otherwise
// takes the first free number from the counter upwards.
IniStatus TrimRecordFile::SaveTrimRecord(const TrimRecord& r) {
    IniStatus status = IniStatus::Ok;
    std::optional<IniDocument> doc = Snapshot(file_, &status);
    if (!doc) return status;
    const std::optional<int> counter = Counter(*doc);
    if (!counter) return IniStatus::ReadFailed;
    int n = *counter;
    std::string section;
    if (const std::optional<int> found = Find(*doc, n, r.deviceId)) {
        section = Name(*found);
    } else {
        // The newest section belongs to another instrument: never over it,
        // nor over any later one that is in use (a counter behind its file).
        const int first = n;
        while (Filled(*doc, n) && Next(n) != n) n = Next(n);
        // The loop stops at a free section or at INT_MAX; one still filled here means no number is
        // left.
        if (Filled(*doc, n)) return IniStatus::WriteFailed;
        // The counter must follow the record, since lookups start from it. With a counter of 3 and
        // [3] and [4] taken by others, n becomes 5 and both the counter and section [5] go out in
        // the same Save.
        if (n != first) {
            const IniStatus set = doc->Set(kCounterSection, kCounterKey, Name(n));
            if (set != IniStatus::Ok) return set;
        }
        section = Name(n);
    }
    std::vector<std::pair<std::string, std::string>> keys = {
        {"IDC_DEVICENO", r.tag},
        {std::string(kAddressKey), r.deviceId},
        {"IDC_TEMPPOINT", std::to_string(r.tempCount)},
        {"IDC_PRESSPOINT", std::to_string(r.pressureCount)},
        {"IDC_UNIT", r.unit},
    };
    // Bounds the row loops below to the arrays: a negative count writes no rows, one too large
    // only the rows there are.
    const int rows = std::clamp(r.rows, 0, TrimRecord::kMostTemperatures);
    for (int c = 0; c < TrimRecord::kPressures; ++c) keys.emplace_back(Indexed("IDC_PRESS", c + 1), r.calPressure[c]);
    for (int t = 0; t < rows; ++t) keys.emplace_back(Indexed("IDC_DEMTEMP", t + 1), r.calTemp[t]);
    for (int t = 0; t < rows; ++t) keys.emplace_back(Indexed("IDC_TEMPSENSOR", t + 1), r.sensorOut[t]);
    // The underscore keeps row readings apart from the calibration pressures: row 1, column 0
    // gives "IDC_PRESS2_1", while "IDC_PRESS2" is the second pressure.
    for (int t = 0; t < rows; ++t)
        for (int c = 0; c < TrimRecord::kPressures; ++c)
            keys.emplace_back(Indexed("IDC_PRESS", t + 1) + "_" + std::to_string(c + 1), r.rowPressure[t][c]);
    // A value that Set rejects ends the save before anything reaches the file, so no half-written
    // record can result.
    for (const auto& [key, value] : keys) {
        const IniStatus set = doc->Set(section, key, value);
        if (set != IniStatus::Ok) return set;
    }
    return doc->Save(file_);
}

// Returns -1 for no match, which cannot be mistaken for a section because negative counters are
// turned away first.
int TrimRecordFile::FindDeviceRecord(std::string_view deviceId) const {
    const std::optional<IniDocument> doc = Snapshot(file_, nullptr);
    if (!doc) return -1;
    const std::optional<int> counter = Counter(*doc);
    if (!counter || *counter < 0) return -1;
    const int n = *counter;
    // Keeps the walk from going below section 0: a counter of 3 gives k = 3 and tries 3, 2, 1 and
    // 0.
    const int k = n < kSearchWindow ? n : kSearchWindow;
    for (int number = n; number >= n - k; --number)
        if (Text(*doc, Name(number), kAddressKey) == deviceId) return number;
    return -1;
}

// Takes the nearest filled section at or below the counter, whichever instrument it belongs to.
// "0" is also the answer when nothing is found, so the caller has to look at whether that section
// holds entries.
std::string TrimRecordFile::FindLatestRecord() const {
    const std::optional<IniDocument> doc = Snapshot(file_, nullptr);
    if (!doc) return "0";
    const std::optional<int> counter = Counter(*doc);
    if (!counter) return "0";
    const int n = *counter;
    // A negative counter fails the second condition at once and gives "0".
    for (int i = 0; i < kSearchWindow && n - i >= 0; ++i)
        if (Filled(*doc, n - i)) return Name(n - i);
    return "0";
}

TrimRecord TrimRecordFile::LoadTrimRecord(std::string_view section) const {
    const std::optional<IniDocument> loaded = Snapshot(file_, nullptr);
    const IniDocument doc = loaded ? *loaded : IniDocument{};
    plugin::RecordReader reader(doc, std::string(kFileName), std::string(section));
    TrimRecord r;
    r.rows = TrimRecord::kMostTemperatures;
    r.found = Filled(doc, section);
    const auto read = [&reader](const std::string& key) {
        return texts::ExpandLineBreaks(reader.Text(key).value_or(std::string(texts::kIniTextDefault)));
    };
    // A missing or broken count becomes 0, which Refusal treats as no rows or columns.
    const auto count = [&reader](const std::string& key) { return reader.Count(key).value_or(0); };
    r.tag = read("IDC_DEVICENO");
    r.deviceId = read(std::string(kAddressKey));
    r.tempCount = count("IDC_TEMPPOINT");
    r.pressureCount = count("IDC_PRESSPOINT");
    r.unit = read("IDC_UNIT");
    for (int c = 0; c < TrimRecord::kPressures; ++c) r.calPressure[c] = read(Indexed("IDC_PRESS", c + 1));
    for (int t = 0; t < TrimRecord::kMostTemperatures; ++t) {
        r.calTemp[t] = read(Indexed("IDC_DEMTEMP", t + 1));
        r.sensorOut[t] = read(Indexed("IDC_TEMPSENSOR", t + 1));
        for (int c = 0; c < TrimRecord::kPressures; ++c)
            r.rowPressure[t][c] = read(Indexed("IDC_PRESS", t + 1) + "_" + std::to_string(c + 1));
    }
    // Taken after the last read, so that the lists cover every key asked for above.
    r.missingKeys = reader.MissingKeys();
    r.brokenKeys = reader.BrokenKeys();
    return r;
}

// Returns a text only if a key this use needs is missing or broken; damage in rows beyond the
// counts does not matter. Two temperatures and one pressure need 5 keys for Settings and 9
// otherwise.
std::string TrimRecord::Refusal(Use use, int pageRows) const {
    if (!found) return "";
    std::vector<std::string> needed = {"IDC_TEMPPOINT", "IDC_PRESSPOINT"};
    // A count out of range adds no keys of its own, but the two count keys are needed regardless,
    // so a damaged count is still named.
    const int p = pressureCount >= 1 && pressureCount <= kPressures ? pressureCount : 0;
    const int t = tempCount >= 1 && tempCount <= std::min(pageRows, kMostTemperatures) ? tempCount : 0;
    for (int c = 0; c < p; ++c) needed.push_back(Indexed("IDC_PRESS", c + 1));
    for (int row = 0; row < t; ++row) {
        needed.push_back(Indexed("IDC_DEMTEMP", row + 1));
        // Settings needs the temperatures but not the sensor outputs or row pressures, which may
        // still be incomplete.
        if (use == Use::Settings) continue;
        needed.push_back(Indexed("IDC_TEMPSENSOR", row + 1));
        for (int c = 0; c < p; ++c) needed.push_back(Indexed("IDC_PRESS", row + 1) + "_" + std::to_string(c + 1));
    }
    return plugin::RecordReader::Refusal(TrimRecordFile::kFileName, missingKeys, brokenKeys, needed);
}

}  // namespace tvx::pages
