/*
 * Turns the page's texts, list selections and file codes into the typed values a download sends,
 * or into one refusal naming the key at fault. CheckDownload runs the checks through a Checker,
 * which keeps the first refusal and skips the rest, so the order of the calls decides what the
 * user reads. It looks at the state of the file first, then at unreadable characters, and parses
 * numbers and dates last. The sensor settings go through a second Checker, because their refusal
 * may only matter once the instrument is known.
 */
#include "tvx/pages/offline/download_values.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "tvx/pages/offline/user_file.h"
#include "tvx/hart/units.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/field_text.h"

namespace tvx::pages::offline {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Digits only, no sign, no blanks; nullopt when empty or above max.
std::optional<std::uint32_t> Digits(std::string_view text, std::uint32_t max) {
    // An empty text fails here, so it never reads as 0.
    if (!AllDigits(text)) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the value at or below max before the next multiplication
        // by ten, so a digit run of any length cannot overflow the 64 bits.
        if (value > max) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Tabs and line feeds count as control characters too. The cast matters where char is signed: the
// bytes of a Chinese character would otherwise be negative and compare below 0x20.
bool Unreadable(std::string_view text) {
    if (tvx::ini::HasReplacementChar(text)) return true;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string RangeText(std::uint32_t max) {
    return "应为 0 至 " + std::to_string(max) + " 之间的整数";
}

// The checks in the order the download sends the values.
class Checker {
public:
    bool Failed() const { return refusal_.has_value(); }
    const Refusal& Refused() const { return *refusal_; }

    // On a refusal `out` keeps its old value, here and in the other checks, so callers may read it
    // only after asking Failed().
    void Unsigned(std::string_view k, const std::string& text, std::uint32_t max, std::uint32_t& out) {
        if (Failed()) return;
        if (auto v = ParseUnsigned(text, max)) {
            out = *v;
        } else {
            Refuse(k, Quoted(text) + RangeText(max));
        }
    }
    void Byte(std::string_view k, const std::string& text, std::uint8_t& out) {
        std::uint32_t v = 0;
        Unsigned(k, text, kMaxByte, v);
        if (!Failed()) out = static_cast<std::uint8_t>(v);
    }
    // A code that is absent from the file gets its own reason, apart from one that is present but
    // not a valid number.
    void FileByte(std::string_view k, const std::optional<std::string>& text, std::uint8_t& out) {
        if (Failed()) return;
        if (!text) {
            Refuse(k, "配置文件中没有该项");
            return;
        }
        Byte(k, *text, out);
    }
    void Float(std::string_view k, const std::string& text, float& out) {
        if (Failed()) return;
        if (auto v = ParseFloat(text)) {
            out = *v;
        } else {
            Refuse(k, Quoted(text) + "不是有效的数值");
        }
    }
    void Date(std::string_view k, const std::string& text, HartDate& out) {
        if (Failed()) return;
        std::string reason;
        if (auto d = ParseDate(text, &reason)) {
            out = *d;
        } else {
            Refuse(k, Quoted(text) + reason);
        }
    }
    // An index other than 0 or 1, negative ones included, is refused as no selection, so the cast
    // to a byte cannot wrap.
    void Selection(std::string_view k, int index, std::uint8_t& out) {
        if (Failed()) return;
        if (index == 0 || index == 1) {
            out = static_cast<std::uint8_t>(index);
        } else {
            Refuse(k, "没有选择");
        }
    }
    // The first refusal stands and later ones are dropped, which lets callers refuse in a loop
    // without asking Failed() first.
    void Refuse(std::string_view k, std::string reason) {
        if (!Failed()) refusal_ = Refusal{std::string(k), std::move(reason)};
    }

private:
    static std::string Quoted(const std::string& text) { return "\"" + text + "\" "; }

    std::optional<Refusal> refusal_;
};

}  // namespace

// The second line tells the user that nothing was downloaded, so the text fits only a refusal made
// before the first transaction.
std::string RefusalText(const Refusal& refusal) {
    return refusal.key + ": " + refusal.reason + "\n没有向变送器下载任何数据。";
}

std::optional<std::uint32_t> ParseUnsigned(std::string_view text, std::uint32_t max) {
    // A whole decimal integer through the one reading of numbers, no minus
    // sign (not even "-0"), at most `max`.
    if (text.find('-') != std::string_view::npos) return std::nullopt;
    const std::optional<int> value = tvx::plugin::ParseCount(text);
    if (!value || *value < 0 || static_cast<std::uint32_t>(*value) > max) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<float> ParseFloat(std::string_view text) {
    // One decimal number a float holds, through the one reading of numbers
    // (no "inf", "nan" or hexadecimal form).
    const std::optional<double> value = tvx::plugin::ParseNumber(text);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

// "2024-3-5" gives day 5, month 3 and year byte 124 (2024 - 1900). `reason` may be null and is
// written only on failure.
std::optional<HartDate> ParseDate(std::string_view text, std::string* reason) {
    auto fail = [reason](const char* why) -> std::optional<HartDate> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    text = TrimBlanks(text);
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    // The loop runs one past the last character so that the end of the text closes the last part
    // as a dash would. In "2024-03-05" the parts close at 4, 7 and 10.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-') {
            // Must come before the store below: a fourth part, as in "2024-1-2-3", would be
            // written past the array.
            if (count == 3) return fail("应为 年-月-日");
            parts[count++] = text.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count != 3) return fail("应为 年-月-日");
    // Four digits are plenty for any of the three; longer runs are refused
    // before they could overflow.
    const auto year = Digits(parts[0], 9999);
    const auto month = Digits(parts[1], 9999);
    const auto day = Digits(parts[2], 9999);
    // Catches empty parts ("2024--5") and blanks around a dash as well, since only the ends of the
    // whole text were trimmed.
    if (!year || !month || !day) return fail("应为 年-月-日 (只含数字)");
    // These limits make the year fit its byte: 2155 - 1900 is 255.
    if (*year < static_cast<std::uint32_t>(kFirstYear) || *year > static_cast<std::uint32_t>(kLastYear))
        return fail("年份应为 1900 至 2155");
    if (*month < 1 || *month > 12) return fail("月份应为 1 至 12");
    if (*day < 1 || *day > 31) return fail("日应为 1 至 31");
    return HartDate{static_cast<std::uint8_t>(*day), static_cast<std::uint8_t>(*month),
                    static_cast<std::uint8_t>(*year - kFirstYear)};
}

bool IsPressureUnit(std::uint8_t code) {
    // kPa is the unit the limits are converted to, so it is accepted whether or not the factor
    // table lists it.
    if (code == 12) return true;
    for (const tvx::hart::PressureFactor& f : tvx::hart::PressureFactors())
        if (f.code == code) return true;
    return false;
}

// An empty result means either a unit that is no pressure unit or a value too large for a float.
// CheckDownload rules out the first before it calls, so there it means the second.
std::optional<float> SensorLimitInKpa(std::uint8_t unit, float value) {
    if (unit == 12) return value;
    if (!IsPressureUnit(unit)) return std::nullopt;
    const double kpa = tvx::hart::UnitToKpa(unit, value);
    // Has to precede the cast, as converting a double beyond the range of float is undefined.
    if (!std::isfinite(kpa) || std::fabs(kpa) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(kpa);
}

CheckResult CheckDownload(const DownloadInput& in, SensorFields sensor) {
    Checker c;
    // Faults of the file come first, so that a missing key is reported as missing and not as a
    // text that fails to parse.
    for (const std::string& k : in.unreplacedMissingKeys) c.Refuse(k, "配置文件中没有该项");
    for (const std::string& k : in.brokenKeys) c.Refuse(k, std::string(kBrokenRefusal));
    for (const auto& [k, value] : in.unmatchedLists) c.Refuse(k, "配置文件中的值 \"" + value + "\" 不是列表中的选项");
    // A byte of the file that could not be decoded shows as U+FFFD, and no
    // text an instrument holds has a control character (a NUL left by a
    // damaged file); such a value is never sent.
    const std::pair<std::string_view, const std::string*> texts[] = {
        {key::kDeviceNo, &in.deviceId},     {key::kMessage, &in.message},       {key::kStationTag, &in.tag},
        {key::kDescribe, &in.descriptor},   {key::kDate, &in.date},             {key::kFinialNo, &in.finalAssembly},
        {key::kDamping, &in.damping},       {key::kSensorNo, &in.sensorSerial}, {key::kSensorHigh, &in.sensorHigh},
        {key::kSensorLow, &in.sensorLow},   {key::kMasterHigh, &in.upperRange}, {key::kMasterLow, &in.lowerRange},
    };
    for (const auto& [k, text] : texts)
        if (Unreadable(*text)) c.Refuse(k, "含有无法识别的字符");
    const std::pair<std::string_view, const std::optional<std::string>*> fileCodes[] = {
        {key::kModule, &in.module},
        {key::kRangeCode, &in.rangeCode},
        {key::kSensorUnit, &in.sensorUnit},
        {key::kMasterUnit, &in.masterUnit},
    };
    // An absent code passes here and is refused by FileByte later. A damaged sensor code is
    // refused through `c`, thus whatever `sensor` says.
    for (const auto& [k, text] : fileCodes)
        if (*text && Unreadable(**text)) c.Refuse(k, "含有无法识别的字符");

    DownloadValues v;
    c.Unsigned(key::kDeviceNo, in.deviceId, kMaxId24, v.deviceId);
    // The three texts are taken over unchanged; packing them, and finding out whether they fit, is
    // left to DownloadSteps.
    v.message = in.message;
    v.tag = in.tag;
    v.descriptor = in.descriptor;
    c.Date(key::kDate, in.date, v.date);
    c.Unsigned(key::kFinialNo, in.finalAssembly, kMaxId24, v.finalAssembly);
    c.Float(key::kDamping, in.damping, v.damping);
    c.Unsigned(key::kSensorNo, in.sensorSerial, kMaxId24, v.sensorSerial);

    // The sensor settings, checked on their own: whether a bad one refuses
    // the download depends on whether the download sends them.
    Checker s;
    s.FileByte(key::kModule, in.module, v.module);
    s.FileByte(key::kRangeCode, in.rangeCode, v.rangeCode);
    s.FileByte(key::kSensorUnit, in.sensorUnit, v.sensorUnit);
    float sensorHigh = 0.0f;
    float sensorLow = 0.0f;
    s.Float(key::kSensorHigh, in.sensorHigh, sensorHigh);
    s.Float(key::kSensorLow, in.sensorLow, sensorLow);
    // A unit that is no pressure unit is not refused here. Both limits stay empty, and
    // DownloadSteps turns that into a refused step for the standard form.
    if (!s.Failed() && IsPressureUnit(v.sensorUnit)) {
        v.sensorUpperKpa = SensorLimitInKpa(v.sensorUnit, sensorHigh);
        v.sensorLowerKpa = SensorLimitInKpa(v.sensorUnit, sensorLow);
        if (!v.sensorUpperKpa) s.Refuse(key::kSensorHigh, "换算为 kPa 后超出范围");
        if (!v.sensorLowerKpa) s.Refuse(key::kSensorLow, "换算为 kPa 后超出范围");
    }
    // Neither limit survives a refusal, even if one of them converted well. When the caller knows
    // the settings will be sent, the whole download is refused; otherwise the refusal travels in
    // the values, and DownloadSteps acts on it only for the standard form.
    if (s.Failed()) {
        v.sensorUpperKpa.reset();
        v.sensorLowerKpa.reset();
        if (sensor == SensorFields::Sent) c.Refuse(s.Refused().key, s.Refused().reason);
        else v.sensorRefusal = s.Refused();
    }
    c.FileByte(key::kMasterUnit, in.masterUnit, v.masterUnit);
    c.Float(key::kMasterHigh, in.upperRange, v.upperRange);
    c.Float(key::kMasterLow, in.lowerRange, v.lowerRange);
    c.Selection(key::kFunction, in.transferFunction, v.transferFunction);
    c.Selection(key::kAlarm, in.alarm, v.alarm);
    c.Selection(key::kProtect, in.protect, v.protect);

    // On a refusal the partly filled values are dropped, so a caller never receives them.
    if (c.Failed()) return c.Refused();
    return v;
}

}  // namespace tvx::pages::offline
