/*
 * Reads the clock as local calendar fields and formats them as text, seconds optional.
 */
#include "tvx/ini/local_time.h"

#include <cstdio>
#include <ctime>

namespace tvx::ini {

LocalTime LocalNow(bool* known) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    const bool told = ::localtime_r(&now, &local) != nullptr;
    // A caller that passes a pointer can tell the default LocalTime of a failed conversion from a
    // real reading.
    if (known) *known = told;
    if (!told) return LocalTime{};
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string LocalDateTimeText(const LocalTime& t, bool seconds) {
    // Six 32-bit ints of up to 11 characters, five separators and the terminator need 72 bytes.
    char text[80];
    const int n = seconds ? std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                                          t.hour, t.minute, t.second)
                          : std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                                          t.minute);
    return n < 0 ? std::string() : std::string(text);
}

std::string LocalDateTimeText(bool seconds) { return LocalDateTimeText(LocalNow(), seconds); }

}  // namespace tvx::ini
