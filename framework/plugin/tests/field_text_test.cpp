#include "tvx/plugin/field_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tvx::plugin {
namespace {

// The one reading of an entered number the pages share: refused texts are
// never taken as 0.
TEST(ParseNumber, TakesTheWholeTextAsOneFiniteNumber) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"12.5", 12.5},
        {"  -3", -3.0},          // leading blanks, as strtod skips them
        {"1e3 \t", 1000.0},      // trailing blanks and tabs
        {"0", 0.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},   // anything after the number but blanks
        {"1 2", std::nullopt},
        {"1e999", std::nullopt},  // out of range
        {"1e-999", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(ParseNumber(c.text), c.value);
    }
}

TEST(ParseNumber, StopsAtTheViewsEnd) {
    const std::string text = "42abc";
    EXPECT_EQ(ParseNumber(std::string_view(text).substr(0, 2)), 42.0);
}

}  // namespace
}  // namespace tvx::plugin
