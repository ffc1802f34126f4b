// Any bytes as TrimData.ini, then one instrument's save: a save either
// fails and leaves the file byte for byte, or writes the record into a
// section that was empty or held this instrument's record, every other
// instrument's section unchanged. A counter that is no whole count always
// fails the save, with the refusal naming the file.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "record_files_fuzz.h"
#include "tvx/pages/trim_record_file.h"

using tvx::fuzz::Check;
using tvx::pages::TrimRecord;
using tvx::pages::TrimRecordFile;

namespace {

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr const char* kId = "777777";

// Section names match as the engine matches them: ASCII case aside.
bool SameName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = tvx::fuzz::WriteInput("TrimData.ini", data, size);
    tvx::ini::testing::ClearReadCache();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument before = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    bool broken = false;
    const std::optional<std::string> counter = before.GetChecked("FILERECORD", "RecordCount", broken);
    const bool damaged = counter && (broken || !tvx::fuzz::WholeInteger(*counter));

    TrimRecord r;
    r.tag = "FUZZ";
    r.deviceId = kId;
    r.tempCount = 2;
    r.pressureCount = 1;
    r.calTemp = {"20", "60", "", "", "", ""};
    TrimRecordFile file(path);
    const tvx::ini::IniStatus status = file.SaveTrimRecord(r);
    Check(file.CounterRefusal().empty() == !damaged);
    if (damaged) Check(status != tvx::ini::IniStatus::Ok);
    if (status != tvx::ini::IniStatus::Ok) {
        Check(Bytes(path) == bytes);
        return 0;
    }
    tvx::ini::testing::ClearReadCache();
    const std::optional<tvx::ini::IniDocument> after = tvx::ini::IniDocument::Load(path);
    Check(after.has_value());
    bool written = false;
    for (const std::string& section : after->Sections())
        written = written || after->Get(section, "IDC_ADDRESS") == std::optional<std::string>(kId);
    Check(written);
    for (const std::string& section : before.Sections()) {
        if (before.Entries(section).empty() || SameName(section, "FILERECORD")) continue;
        if (before.Get(section, "IDC_ADDRESS") == std::optional<std::string>(kId)) continue;
        Check(after->Entries(section) == before.Entries(section));
    }
    return 0;
}
