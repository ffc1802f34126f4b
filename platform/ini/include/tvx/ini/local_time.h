// The local date and time as the program writes them: reports, records and
// the log lines all stamp their time through these, so they read alike.
#pragma once

#include <string>

namespace tvx::ini {

// A local calendar time: year (e.g. 2024), month 1 to 12, day 1 to 31,
// hour 0 to 23, minute and second 0 to 59.
struct LocalTime {
    int year = 1900;
    int month = 1;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime&) const = default;
};

// Now in the local time zone. When the system cannot tell it, the fields
// of an empty calendar time (1900-01-00 00:00:00) and `known` false.
LocalTime LocalNow(bool* known = nullptr);

// "2024-03-05 14:07", or with `seconds` "2024-03-05 14:07:09".
std::string LocalDateTimeText(const LocalTime& time, bool seconds = false);
// Now's text, as above.
std::string LocalDateTimeText(bool seconds = false);

}  // namespace tvx::ini
