// Any bytes as a .tva user file, read as the offline page reads it and
// checked as its download does: the file's state and missing keys are what
// the file holds, a file with a missing key or a value that may not be
// whole (split by a line break, at the end of a file cut short, cut by the
// buffer, holding a NUL) is never downloaded, and every number downloaded is the whole
// decimal text of its key, never a prefix.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <variant>

#include "tvx/pages/offline/download_values.h"
#include "tvx/pages/offline/user_file.h"
#include "tvx/ini/ini.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// strtod's reading of a text made only of the characters of a decimal
// number, taken when it read all of it but blanks.
std::optional<double> WholeNumber(const std::string& text) {
    if (text.find('\0') != std::string::npos || text.find_first_not_of("0123456789+-.eE \t") != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE) return std::nullopt;
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t') return std::nullopt;
    return v;
}

void CheckNumber(const tvx::pages::offline::UserFile& file, std::string_view key, float sent) {
    const std::optional<double> whole = WholeNumber(file.Text(key));
    Check(whole.has_value() && static_cast<float>(*whole) == sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The run's input file, removed when the fuzzer ends.
    static const std::filesystem::path path = [] {
        static const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("tvx_user_file_fuzz_" + std::to_string(::getpid()) + ".tva");
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove(file, error);
        });
        return file;
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const tvx::pages::offline::UserFile file = tvx::pages::offline::UserFile::Open(path);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));

    const bool section = doc.HasSection(tvx::pages::offline::kUserDataSection);
    Check(file.State() == (section ? tvx::pages::offline::FileState::Ok : tvx::pages::offline::FileState::NoSection));
    std::vector<std::string> missing;
    for (std::string_view key : tvx::pages::offline::UsedKeys())
        if (!doc.Get(tvx::pages::offline::kUserDataSection, key)) missing.emplace_back(key);
    Check(file.MissingKeys() == missing);
    std::vector<std::string> broken;
    for (std::string_view key : tvx::pages::offline::UsedKeys()) {
        bool split = false;
        const std::optional<std::string> v = doc.GetChecked(tvx::pages::offline::kUserDataSection, key, split);
        if (v && (split || v->size() >= tvx::ini::kTextBufferSize || v->find('\0') != std::string::npos))
            broken.emplace_back(key);
    }
    Check(file.BrokenKeys() == broken);
    Check(tvx::pages::offline::MissingReport(file, path).empty() == (section && missing.empty() && broken.empty()));

    namespace key = tvx::pages::offline::key;
    tvx::pages::offline::DownloadInput in;
    in.deviceId = file.Text(key::kDeviceNo);
    in.message = file.Text(key::kMessage);
    in.tag = file.Text(key::kStationTag);
    in.descriptor = file.Text(key::kDescribe);
    in.finalAssembly = file.Text(key::kFinialNo);
    in.date = file.Text(key::kDate);
    in.sensorSerial = file.Text(key::kSensorNo);
    in.sensorHigh = file.Text(key::kSensorHigh);
    in.sensorLow = file.Text(key::kSensorLow);
    in.upperRange = file.Text(key::kMasterHigh);
    in.lowerRange = file.Text(key::kMasterLow);
    in.damping = file.Text(key::kDamping);
    in.unreplacedMissingKeys = missing;
    in.brokenKeys = broken;
    in.module = file.Value(key::kModule);
    in.rangeCode = file.Value(key::kRangeCode);
    in.masterUnit = file.Value(key::kMasterUnit);
    in.sensorUnit = file.Value(key::kSensorUnit);
    const tvx::pages::offline::CheckResult r = tvx::pages::offline::CheckDownload(in);
    if (std::holds_alternative<tvx::pages::offline::Refusal>(r)) {
        Check(!std::get<tvx::pages::offline::Refusal>(r).key.empty());
        return 0;
    }
    Check(missing.empty() && broken.empty());
    const tvx::pages::offline::DownloadValues& v = std::get<tvx::pages::offline::DownloadValues>(r);
    CheckNumber(file, key::kDamping, v.damping);
    CheckNumber(file, key::kMasterHigh, v.upperRange);
    CheckNumber(file, key::kMasterLow, v.lowerRange);
    CheckNumber(file, key::kDeviceNo, static_cast<float>(v.deviceId));
    return 0;
}
