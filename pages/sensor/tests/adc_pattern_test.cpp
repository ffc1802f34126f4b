// The ADC configuration pattern: encoding, decoding, the fit and the
// command-142 request.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "tvx/hart/request_keys.h"
#include "tvx/pages/sensor/adc_pattern.h"

namespace tvx::pages::sensor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Leaves out byte 0, which comes from the request guard, and byte 6, the check. The tests compare
// those two separately, so the tables below hold whatever keys are loaded.
Bytes Band(const AdcPatternBytes& p) { return {p[1], p[2], p[3], p[4], p[5]}; }

TEST(AdcPattern, FitsOfTheWindowsThePagesAskFor) {
    struct Case {
        double upper, lower;
        Bytes bytes1to5;
        int passes;
        double low, high;
    };
    // Each window is reference / gain wide and shifted by whole twelfths of that width. For 2400
    // and -100 the gain is 1 and the wanted centre, 1150 of 2500, is 5.52 twelfths. Only 5 are
    // used, so the centre is 1041.667 and the window runs 1250 to either side of it.
    const Case cases[] = {
        {1250, -1250, {0x5B, 0x40, 0x0C, 0x00, 0x04}, 1, -1250, 1250},
        {100, 0, {0x5D, 0x60, 0x3C, 0x06, 0x04}, 1, 0, 100},
        {40, -40, {0x5D, 0x60, 0x4B, 0x00, 0x04}, 1, -40, 40},
        // Gain 1 makes the first pass the last, short of 2400 as it is.
        {2400, -100, {0x5B, 0x40, 0x0C, 0x05, 0x04}, 1, -208.333, 2291.667},
    };
    for (const Case& c : cases) {
        // The call returns the number of passes and leaves its result in AdcPattern, AdcWindowLow
        // and AdcWindowHigh, so it has to come before the checks below.
        EXPECT_EQ(FitAdcWindow(c.upper, c.lower, 2500), c.passes) << c.upper;
        EXPECT_EQ(Band(AdcPattern), c.bytes1to5) << c.upper;
        EXPECT_NEAR(AdcWindowLow, c.low, 5e-4) << c.upper;
        EXPECT_NEAR(AdcWindowHigh, c.high, 5e-4) << c.upper;
        EXPECT_EQ(AdcPattern[0], hart::RequestGuard()[0]);
        EXPECT_EQ(AdcPattern[6], AdcPatternCheck(AdcPattern));
    }
}

TEST(AdcPattern, AWindowTheFirstPassMissesIsWidenedUntilCovered) {
    // 10..100 mV: the offset's twelfths leave the first window short at
    // the top (7.6..98.5); later passes widen the upper edge.
    const int passes = FitAdcWindow(100, 10, 2500);
    EXPECT_GT(passes, 1);
    EXPECT_LT(passes, 60);
    EXPECT_LE(AdcWindowLow, 10.0);
    EXPECT_GE(AdcWindowHigh, 100.0);
}

TEST(AdcPattern, AWindowWithoutWidthFitsNothing) {
    // A fit that works comes first, so that the globals hold a known pattern and an upper edge of
    // 100 for the refused calls to leave untouched.
    FitAdcWindow(100, 0, 2500);
    const AdcPatternBytes before = AdcPattern;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equal edges, swapped edges and an edge that is not a number. NaN needs its own case because
    // a test such as upper <= lower is false for it.
    for (const auto& [upper, lower] : {std::pair{50.0, 50.0}, std::pair{10.0, 20.0}, std::pair{nan, 0.0}}) {
        EXPECT_EQ(FitAdcWindow(upper, lower, 2500), 0) << upper << " " << lower;
        EXPECT_EQ(AdcPattern, before);
        EXPECT_EQ(AdcWindowHigh, 100.0);
    }
}

TEST(AdcPattern, GainBandsOffsetsAndReferences) {
    struct Case {
        double gain, offset, reference;
        Bytes bytes1to5;
        double decodedGain, decodedOffset;
    };
    const Case cases[] = {
        {1, 0, 2500, {0x5B, 0x40, 0x0C, 0x00, 0x04}, 1, 0},
        {1, 0, 2500.1, {0x5B, 0x40, 0x0C, 0x00, 0x05}, 1, 0},   // 0.1 mV above: code 5
        {1, 0, 2500.05, {0x5B, 0x40, 0x0C, 0x00, 0x04}, 1, 0},
        {1, -0.5, 2500, {0x5B, 0x40, 0x0C, 0x46, 0x04}, 1, -0.5},
        {15, 0.25, 2500, {0x5D, 0x50, 0x5A, 0x03, 0x04}, 15, 0.25},
        {60, 0, 2500, {0x5B, 0x40, 0xC8, 0x00, 0x04}, 60, 0},
        {200, 0, 2500, {0x5F, 0x70, 0x98, 0x00, 0x04}, 200, 0},
    };
    for (const Case& c : cases) {
        // Fills AdcPattern, which the two decoders below read without arguments. The offset
        // travels in twelfths, so 0.25 goes out as 3 and comes back exactly, which is why the
        // decoded values can be compared without a tolerance.
        EncodeAdcConfig(c.gain, c.offset, c.reference);
        EXPECT_EQ(Band(AdcPattern), c.bytes1to5) << c.gain << " " << c.offset << " " << c.reference;
        EXPECT_DOUBLE_EQ(AdcGainFromConfig(), c.decodedGain) << c.gain;
        EXPECT_DOUBLE_EQ(AdcOffsetFromConfig(), c.decodedOffset) << c.offset;
        EXPECT_EQ(AdcPattern[6], AdcPatternCheck(AdcPattern));
    }
}

TEST(AdcPattern, TheRequestCarriesTheCheckOverTheBytesAsSent) {
    const AdcPatternBytes p = FixedAdcPattern(0x59, 0x40, 0x0C, 0x06, 0x01);
    const std::uint8_t m = hart::RequestGuard()[0];
    // The check is the exclusive or of the six bytes before it. The five fixed ones give 0x12, so
    // with a guard byte of 0x5A it would be 0x48.
    const std::uint8_t check = m ^ 0x59 ^ 0x40 ^ 0x0C ^ 0x06 ^ 0x01;
    EXPECT_EQ(p, (AdcPatternBytes{m, 0x59, 0x40, 0x0C, 0x06, 0x01, check}));
    const Bytes asEncoded = AdcConfigRequest(p, 4500.0f, 0.0f).ToVector();
    // Two guard bytes, seven pattern bytes and two floats of four bytes each.
    ASSERT_EQ(asEncoded.size(), 17u);
    EXPECT_EQ(Bytes(asEncoded.begin(), asEncoded.begin() + 9),
              (Bytes{hart::RequestGuard()[0], hart::RequestGuard()[1], m, 0x59, 0x40, 0x0C, 0x06, 0x01, check}));
    // The limits follow the pattern, upper one first, each with its high byte first: 4500.0f is
    // 0x458CA000.
    EXPECT_EQ(Bytes(asEncoded.begin() + 9, asEncoded.end()), (Bytes{0x45, 0x8C, 0xA0, 0x00, 0, 0, 0, 0}));
    // Bit 1 of byte 1 set: the check covers it.
    const Bytes banded = AdcConfigRequest(p, 4500.0f, 0.0f, AdcSendForm::BandBitSet).ToVector();
    EXPECT_EQ(banded[3], 0x5B);
    // Index 8 is the pattern's byte 6 behind the two guard bytes. Setting one bit in byte 1 flips
    // the same bit of the check, so the check held in p would no longer fit.
    EXPECT_EQ(banded[8], static_cast<std::uint8_t>(check ^ 0x02));
    // A limit that is not a number is never sent.
    EXPECT_FALSE(AdcConfigRequest(p, std::numeric_limits<float>::quiet_NaN(), 0.0f).Ok());
}

}  // namespace
}  // namespace tvx::pages::sensor
