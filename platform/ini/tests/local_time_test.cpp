// The one local date-time text of reports, records and log lines.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tvx/ini/local_time.h"

namespace tvx::ini {
namespace {

TEST(LocalTimeTest, TextsInMinutesOrSeconds) {
    struct Case {
        LocalTime time;
        bool seconds;
        const char* text;
    };
    // The first two rows share one time, so only the flag differs. Without seconds they are cut,
    // never rounded up: 23:59:59 on 1999-12-31 stays 23:59 and does not roll into 2000.
    const Case cases[] = {
        {{2024, 3, 5, 14, 7, 9}, false, "2024-03-05 14:07"},
        {{2024, 3, 5, 14, 7, 9}, true, "2024-03-05 14:07:09"},
        {{1999, 12, 31, 23, 59, 59}, false, "1999-12-31 23:59"},
        {{2030, 1, 1, 0, 0, 0}, true, "2030-01-01 00:00:00"},
        // A time the system could not tell reads as the empty calendar time.
        {LocalTime{}, false, "1900-01-00 00:00"},
        {LocalTime{}, true, "1900-01-00 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalDateTimeText(c.time, c.seconds), c.text) << c.text;
}

TEST(LocalTimeTest, NowIsTheCalendarTimeOfTheLocalZone) {
    // The expected value is worked out through the C library: tm counts years from 1900 and months
    // from 0, so March 2024 arrives as 124 and 2 and becomes 2024 and 3.
    const auto calendar = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    };
    // The clock may tick during the calls, so they are bracketed by two readings and may match
    // either one.
    const std::time_t before = std::time(nullptr);
    bool known = false;
    const LocalTime now = LocalNow(&known);
    const std::string text = LocalDateTimeText(true);
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(known);
    EXPECT_TRUE(now == calendar(before) || now == calendar(after));
    // Checked apart from now, since a tick between the two calls can leave text one second later.
    EXPECT_TRUE(text == LocalDateTimeText(calendar(before), true) || text == LocalDateTimeText(calendar(after), true))
        << text;
}

}  // namespace
}  // namespace tvx::ini
