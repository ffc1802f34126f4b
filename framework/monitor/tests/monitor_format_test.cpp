// The monitor's live-value format and the primary variable's graph range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tvx/monitor/monitor_format.h"

namespace tvx::monitor {
namespace {

TEST(FormatByMagnitude, DecimalsByMagnitudeTheSameForBothSigns) {
    struct Case {
        float value;
        const char* text;
    };
    // The bounds are tried with both signs because the band is chosen by magnitude while the sign
    // is still printed. 0.99999 and 99999.5 lie just below a bound and must keep the decimals of
    // the lower band.
    const Case cases[] = {
        {0.5f, "0.50000"},     {5.0f, "5.0000"},          {50.0f, "50.000"},
        {5000.0f, "5000.00"},  {500000.0f, "500000.0"},   {-0.5f, "-0.50000"},
        {-1.0f, "-1.0000"},    {-500000.0f, "-500000.0"}, {0.0f, "0.00000"},
        // Each bound belongs to the band above it.
        {1.0f, "1.0000"},      {10.0f, "10.000"},         {-10.0f, "-10.000"},
        {1000.0f, "1000.00"},  {-1000.0f, "-1000.00"},    {100000.0f, "100000.0"},
        {-100000.0f, "-100000.0"}, {0.99999f, "0.99999"}, {99999.5f, "99999.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatByMagnitude(c.value), c.text) << c.value;
}

TEST(FormatByMagnitude, NotANumberAndInfinityTakeOneDecimal) {
    // Searched for rather than compared whole, since a C library may print a sign or further
    // characters with "nan".
    EXPECT_NE(FormatByMagnitude(std::numeric_limits<float>::quiet_NaN()).find("nan"), std::string::npos);
    EXPECT_EQ(FormatByMagnitude(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(FormatByMagnitude(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(GraphRange, ElevenPercentBeyondBothEndsWithTheRangeValuesAsLabels) {
    struct Case {
        float upper, lower;
        float bottom, top;
        const char* topLabel;
        const char* bottomLabel;
    };
    // For 20 and -20 the span is 40, so 4.4 is added at both ends. For -5 twice, scaling puts the
    // top, -5.55, below the bottom, -4.45, and 0 to 100 is shown while the labels still read
    // -5.000.
    const Case cases[] = {
        {100.0f, 0.0f, -11.0f, 111.0f, "100.0~", "0.000"},
        {0.0f, 100.0f, -11.0f, 111.0f, "0.000", "100.0~"},   // reversed: same range, labels swapped
        {50.0f, 50.0f, 44.5f, 55.5f, "50.000", "50.000"},    // one value: 0.89 to 1.11 times it
        {0.0f, 0.0f, 0.0f, 100.0f, "0.000", "0.000"},
        {-5.0f, -5.0f, 0.0f, 100.0f, "-5.000", "-5.000"},
        {20.0f, -20.0f, -24.4f, 24.4f, "20.000", "-20.0~"},
    };
    for (const Case& c : cases) {
        const GraphRange r = GraphRangeFor(c.upper, c.lower);
        // Compared with a tolerance of a few float steps, because factors such as 0.11 have no
        // exact binary form.
        EXPECT_FLOAT_EQ(r.bottom, c.bottom) << c.lower << ".." << c.upper;
        EXPECT_FLOAT_EQ(r.top, c.top) << c.lower << ".." << c.upper;
        EXPECT_EQ(r.topLabel, c.topLabel);
        EXPECT_EQ(r.bottomLabel, c.bottomLabel);
    }
}

TEST(GraphRange, ARangeThatIsNotANumberShowsTheWholePercentScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN on either side spreads through the span into both limits and fails the test for top
    // above bottom. An infinite upper value gives limits of plus and minus infinity, which pass
    // that test and are caught only by the check for finite limits.
    for (auto [upper, lower] : {std::pair{nan, 0.0f}, std::pair{100.0f, nan}, std::pair{inf, 0.0f}}) {
        const GraphRange r = GraphRangeFor(upper, lower);
        EXPECT_EQ(r.bottom, 0.0f);
        EXPECT_EQ(r.top, 100.0f);
    }
}

TEST(GraphLabel, CutToSixCharactersWithATilde) {
    EXPECT_EQ(GraphLabel(100.0f), "100.0~");
    EXPECT_EQ(GraphLabel(12.345f), "12.345") << "six characters stay whole";
    // The sign counts as a character: "-12.345" has seven, so five of them stay in front of the
    // tilde.
    EXPECT_EQ(GraphLabel(-12.345f), "-12.3~");
    // The cut goes by characters, not decimals, so here it falls among the digits before the
    // point.
    EXPECT_EQ(GraphLabel(1.0e9f), "10000~");
    EXPECT_EQ(GraphLabel(0.0f), "0.000");
}

}  // namespace
}  // namespace tvx::monitor
