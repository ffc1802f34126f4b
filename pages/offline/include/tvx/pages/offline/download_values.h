// The values of an offline download, checked before anything is sent.
//
// The page hands over its fields as the user left them (DownloadInput) and
// the three codes the download reads from the file itself; CheckDownload
// either gives every value in the form it goes on the wire or refuses the
// whole download and names the key. Nothing is ever coerced: an empty or
// non-numeric field, a number out of its range, a date that is not
// year-month-day, or a value the file does not have refuses the download.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tvx::pages::offline {

// Largest value of a 24-bit identifier (device id, final assembly number,
// sensor serial number).
inline constexpr std::uint32_t kMaxId24 = 0xFFFFFF;
inline constexpr std::uint32_t kMaxByte = 0xFF;
// Years a HART date can carry (the year byte is year - 1900).
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 1900 + 255;

// The page's fields and selections as the user left them.
struct DownloadInput {
    std::string deviceId;        // edit 22004
    std::string message;         // 22005
    std::string tag;             // 22006
    std::string descriptor;      // 22007
    std::string finalAssembly;   // 22008
    std::string date;            // 22009
    std::string sensorSerial;    // 22010
    std::string sensorHigh;      // 22012
    std::string sensorLow;       // 22013
    std::string upperRange;      // 22019
    std::string lowerRange;      // 22020
    std::string damping;         // 22021
    int transferFunction = 0;    // list 22024: 0 "线性", 1 "开方"; -1 none
    int alarm = 0;               // list 22026: 0 "输出最小值", 1 "输出最大值"
    int protect = 0;             // list 22022: 0 "取消写保护", 1 "启动写保护"
    // Keys that were missing when the page loaded the file and whose field
    // still shows what a missing key shows (the user did not replace it).
    std::vector<std::string> unreplacedMissingKeys;
    // Keys whose value in the file may not be whole (UserFile::Broken) and
    // that the user has not replaced since, the codes read from the file at
    // the download among them.
    std::vector<std::string> brokenKeys;
    // Lists whose value in the file matched none of their items (the list
    // shows its fallback item) and that the user has not chosen since:
    // (key, value in the file).
    std::vector<std::pair<std::string, std::string>> unmatchedLists;

    // Read from the file when the download starts; nullopt when missing.
    std::optional<std::string> module;       // "MODULE"
    std::optional<std::string> rangeCode;    // "RANGE_CODE"
    std::optional<std::string> masterUnit;   // "MasterUnit"
    std::optional<std::string> sensorUnit;   // "SensorUnit"
};

// Why a download was refused: the key of the value and what is wrong with it.
struct Refusal {
    std::string key;
    std::string reason;
    bool operator==(const Refusal&) const = default;
};

struct HartDate {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t yearByte = 0;   // year - 1900
    bool operator==(const HartDate&) const = default;
};

// Everything the download sends, in its wire form.
struct DownloadValues {
    std::uint32_t deviceId = 0;
    std::string message;
    std::string tag;
    std::string descriptor;
    HartDate date;
    std::uint32_t finalAssembly = 0;
    float damping = 0.0f;
    std::uint32_t sensorSerial = 0;
    std::uint8_t module = 0;
    std::uint8_t rangeCode = 0;
    std::uint8_t sensorUnit = 0;          // of the file's sensor limits
    // The sensor limits in kPa (the unit command 132 sends); nullopt when
    // the file's sensor unit is not a pressure unit and cannot be converted.
    std::optional<float> sensorUpperKpa;
    std::optional<float> sensorLowerKpa;
    std::uint8_t masterUnit = 0;
    float upperRange = 0.0f;
    float lowerRange = 0.0f;
    std::uint8_t transferFunction = 0;
    std::uint8_t alarm = 0;
    std::uint8_t protect = 0;
    // Why the sensor settings (MODULE, RANGE_CODE, SensorUnit, SensorHigh,
    // SensorLow) cannot be sent, when they were not checked as sent values:
    // only the standard form sends them.
    std::optional<Refusal> sensorRefusal;
};

// The message box text of a refusal.
std::string RefusalText(const Refusal& refusal);

// Whether the download will send the sensor settings: the standard form
// does, the form for types 9 and 10 of maker 0x85 does not. Before the
// instrument has answered command 0 the form is not known yet.
enum class SensorFields {
    Sent,      // a bad sensor value refuses the download
    NotSent,   // sensor values are not checked against the download
    Unknown,   // a bad sensor value is kept in sensorRefusal; the sensor step
               // is then refused if the instrument takes the standard form
};

using CheckResult = std::variant<DownloadValues, Refusal>;
// Refuses, naming the key, a value that is missing, may not be whole,
// empty, not a number, out of range, holds an undecodable character
// (U+FFFD) or a control character (a NUL among them), or a list value of the
// file that matched no item.
CheckResult CheckDownload(const DownloadInput& input, SensorFields sensor = SensorFields::Sent);

// ---- The conversions, one named function each ----

// A whole decimal number 0..max: blanks and tabs around it allowed, an
// optional '+', digits only. nullopt for anything else (empty, a sign '-',
// other characters, too large).
std::optional<std::uint32_t> ParseUnsigned(std::string_view text, std::uint32_t max);
// A whole decimal floating-point number (blanks around it, optional sign,
// digits, decimal point, exponent) that is finite as a single-precision
// float; nullopt otherwise. Independent of the locale.
std::optional<float> ParseFloat(std::string_view text);
// "year-month-day" split at the hyphens ("2023-7-5" and "2023-07-05" alike);
// each part digits only; year 1900..2155, month 1..12, day 1..31. On
// failure nullopt and `reason` says why.
std::optional<HartDate> ParseDate(std::string_view text, std::string* reason = nullptr);

// True for kPa and every unit with a pressure factor.
bool IsPressureUnit(std::uint8_t code);
// A sensor limit in the file's unit as kPa; nullopt when the unit is not a
// pressure unit or the result is not a finite float. kPa stays unchanged.
std::optional<float> SensorLimitInKpa(std::uint8_t unit, float value);

}  // namespace tvx::pages::offline
