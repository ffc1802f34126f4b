// Reading a user configuration file (".tva", section "UserData") as the
// offline page shows it and the download takes it.
//
// The main program's online save writes the file; this side only reads it.
// A value is read as the profile-string reader gives it (trimmed, unquoted,
// cut to 1023 bytes at a character boundary), then every backslash-n pair
// becomes a line feed. A missing file, section or key is told apart from an
// empty value, so the page can report it and the download can refuse it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/ini/ini.h"

namespace tvx::pages::offline {

inline constexpr std::string_view kUserDataSection = "UserData";
// What a missing file, section or key reads as (the profile-string default).
inline constexpr std::string_view kNotFoundText = "Not found";
// The head of the load report's list of values that may not be whole, and
// the download's refusal of such a value.
inline constexpr std::string_view kBrokenReport = "配置文件中以下项目的值不完整 (文件可能已损坏):";
inline constexpr std::string_view kBrokenRefusal = "配置文件中的值不完整, 请重新输入";

// The keys Sarnive reads.
namespace key {
inline constexpr std::string_view kDeviceNo = "DeviceNo";
inline constexpr std::string_view kMessage = "Message";
inline constexpr std::string_view kStationTag = "StationTag";
inline constexpr std::string_view kDescribe = "Describe";
inline constexpr std::string_view kFinialNo = "FinialNo";
inline constexpr std::string_view kDate = "Date";
inline constexpr std::string_view kSensorNo = "SensorNo";
inline constexpr std::string_view kSensorUnit = "SensorUnit";
inline constexpr std::string_view kSensorHigh = "SensorHigh";
inline constexpr std::string_view kSensorLow = "SensorLow";
inline constexpr std::string_view kSensorSpan = "SensorSpan";
inline constexpr std::string_view kAlarm = "Alarm";
inline constexpr std::string_view kFunction = "Function";
inline constexpr std::string_view kMasterUnit = "MasterUnit";
inline constexpr std::string_view kMasterHigh = "MasterHigh";
inline constexpr std::string_view kMasterLow = "MasterLow";
inline constexpr std::string_view kDamping = "Damping";
inline constexpr std::string_view kProtect = "Protect";
inline constexpr std::string_view kModule = "MODULE";
inline constexpr std::string_view kRangeCode = "RANGE_CODE";
}  // namespace key

// Every key the page shows or the download sends, in the order the page
// reads them (MODULE and RANGE_CODE last: only the download reads them).
const std::array<std::string_view, 20>& UsedKeys();

enum class FileState {
    Ok,
    Missing,      // no such file
    Unreadable,   // the file is there but cannot be read (see ReadError)
    NoSection,    // the file has no section "UserData"
};

class UserFile {
public:
    // Reads the file once. An empty path reads as a missing file.
    static UserFile Open(const std::filesystem::path& path);

    FileState State() const { return state_; }
    // Why an Unreadable file could not be read ("Permission denied", ...).
    const std::string& ReadError() const { return readError_; }
    // The value of `key` in section "UserData"; nullopt when the file, the
    // section or the key is missing.
    std::optional<std::string> Value(std::string_view key) const;
    // The same with the default "Not found" (GetFileText of the page).
    std::string Text(std::string_view key) const;
    // The same two for any section of the file.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::string Text(std::string_view section, std::string_view key) const;
    // The keys of UsedKeys() that are missing (all of them when the file or
    // the section is missing).
    std::vector<std::string> MissingKeys() const;
    // Whether the stored value of `key` in section "UserData" may not be
    // whole: a line break split it (its rest went to lines that are no
    // entry), the file ends inside it (a last line without a line break:
    // a file cut short), it is longer than the reader's buffer and was
    // cut, or it holds a NUL (where a text ends for whatever reads it as a
    // C text). False for a missing key.
    bool Broken(std::string_view key) const;
    // The keys of UsedKeys() whose value may not be whole.
    std::vector<std::string> BrokenKeys() const;

private:
    FileState state_ = FileState::Missing;
    std::string readError_;
    std::optional<tvx::ini::IniDocument> doc_;
};

// The text of a missing file, section or keys, and of values that may not
// be whole, as the page reports it; "" when nothing is missing or broken.
std::string MissingReport(const UserFile& file, const std::filesystem::path& path);

// A unit code as the file holds it: a whole decimal integer from 0 to 255
// without a minus sign (plugin::ParseCount, the one reading of a file's
// numbers); nothing for any other text ("268", "12abc", "Not found").
std::optional<std::uint8_t> UnitCode(std::string_view text);

// `text` without its trailing blanks; leading blanks stay.
std::string TrimTrailingBlanks(std::string_view text);

}  // namespace tvx::pages::offline
