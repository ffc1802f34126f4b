/*
 * Turns a wanted millivolt window into a seven-byte ADC pattern and computes back the window that
 * the coarse codes in it really give. The fit encodes a gain and an offset, decodes them again
 * from the shared AdcPattern and widens its working limits until the decoded window covers the
 * request or a stop rule ends it. The pattern and the achieved limits stay in globals, so callers
 * read them after a fit.
 */
#include "tvx/pages/sensor/adc_pattern.h"

#include <cmath>

#include "tvx/hart/request_keys.h"

namespace tvx::pages::sensor {

AdcPatternBytes AdcPattern{};
double AdcWindowLow = 0.0;
double AdcWindowHigh = 0.0;

namespace {

constexpr int kMaxPasses = 60;
// Bytes 5 of a pattern: the 2500 mV reference, or one above it.
constexpr std::uint8_t kReference2500 = 4;
constexpr std::uint8_t kReferenceAbove = 5;
// A reference counts as above 2500 mV from 0.1 mV on; the margin keeps a
// decimal 2500.1 above (its double lies a hair below 2500 + 0.1).
constexpr double kReferenceStep = 0.1 - 1e-9;

// trunc(x) reduced to its low 8 bits; 0 for a value that is not finite.
std::uint8_t CodeByte(double x) {
    if (!std::isfinite(x)) return 0;
    const double t = std::trunc(x);
    // Flooring keeps the remainder in 0..255 for negative input too: -1 becomes 255.
    const double wrapped = t - 256.0 * std::floor(t / 256.0);
    return static_cast<std::uint8_t>(static_cast<int>(wrapped) & 0xFF);
}

}  // namespace

std::uint8_t AdcPatternCheck(const AdcPatternBytes& pattern) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < 6; ++i) x ^= pattern[i];
    return x;
}

void EncodeAdcConfig(double m, double o, double c) {
    AdcPatternBytes p{};
    p[0] = hart::RequestGuard()[0];
    // Up to a gain of 100 the code stays at or below 120, so bit 7 is free to mark a further
    // factor of ten. A gain of 15 gives code 90 with multiplier 2, and 90 * 2 / 12 is 15 again.
    if (m <= 10) {
        p[1] = 0x5B, p[2] = 0x40, p[3] = CodeByte(12 * m);
    } else if (m <= 20) {
        p[1] = 0x5D, p[2] = 0x50, p[3] = CodeByte(6 * m);
    } else if (m <= 50) {
        p[1] = 0x5D, p[2] = 0x60, p[3] = CodeByte(2.4 * m);
    } else if (m <= 100) {
        p[1] = 0x5B, p[2] = 0x40, p[3] = CodeByte(1.2 * m) ^ 0x80;
    } else {
        p[1] = 0x5F, p[2] = 0x70, p[3] = CodeByte(0.12 * m) ^ 0x80;
    }
    // Twelfths with bit 6 as the sign: -1 becomes 0x4C.
    p[4] = o >= 0 ? CodeByte(12 * o) : static_cast<std::uint8_t>(0x40 + CodeByte(12 * std::fabs(o)));
    p[5] = c - 2500.0 >= kReferenceStep ? kReferenceAbove : kReference2500;
    p[6] = AdcPatternCheck(p);
    AdcPattern = p;
}

double AdcGainFromConfig() {
    constexpr double kMultipliers[] = {1, 2, 5, 10};
    const double tens = (AdcPattern[3] & 0x80) ? 10.0 : 1.0;
    return tens * (AdcPattern[3] & 0x7F) * kMultipliers[(AdcPattern[2] >> 4) & 0x03] / 12.0;
}

double AdcOffsetFromConfig() {
    const double u = (AdcPattern[4] & 0x3F) / 12.0;
    return (AdcPattern[4] & 0x40) ? -u : u;
}

int FitAdcWindow(double a, double b, double c) {
    // An empty or reversed window has no gain: nothing is fitted.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !(a > b) || !(c > 0)) return 0;
    double f = a;
    double e = b;
    double low = 0.0;
    double high = 0.0;
    int passes = 0;
    for (;;) {
        ++passes;
        const double m = std::fabs(c / (f - e));
        // A window of -625..625 at 2500 mV gives gain 2 and offset 0, which decode to the same
        // window, so one pass is enough.
        const double o = (m * e + c / 2) / c;
        const bool last = m < 2;
        EncodeAdcConfig(m, o, c);
        const double r = AdcGainFromConfig();
        const double u = AdcOffsetFromConfig();
        low = c * (u - 0.5) / r;
        high = c * (u + 0.5) / r;
        const bool lowerShort = low > b;
        // Just the working limits move, by a fifth of the shortfall; the comparison stays against
        // the requested a and b.
        if (lowerShort) e -= 0.2 * (low - e);
        if (high < a) f += 0.2 * (f - high);
        else if (!lowerShort) break;
        if (last || passes >= kMaxPasses) break;
    }
    AdcWindowLow = low;
    AdcWindowHigh = high;
    return passes;
}

AdcPatternBytes FixedAdcPattern(std::uint8_t band, std::uint8_t multiplier, std::uint8_t gain, std::uint8_t offset,
                                std::uint8_t reference) {
    AdcPatternBytes p{hart::RequestGuard()[0], band, multiplier, gain, offset, reference, 0};
    p[6] = AdcPatternCheck(p);
    return p;
}

hart::RequestWriter AdcConfigRequest(const AdcPatternBytes& pattern, float upper, float lower, AdcSendForm form) {
    AdcPatternBytes sent = pattern;
    if (form == AdcSendForm::BandBitSet) {
        sent[1] |= 0x02;
        // The check covers byte 1, so it is computed again after the bit is set; the caller's
        // pattern stays unchanged.
        sent[6] = AdcPatternCheck(sent);
    }
    hart::RequestWriter r;
    r.Guard().Bytes(sent).Float(upper).Float(lower);
    return r;
}

}  // namespace tvx::pages::sensor
