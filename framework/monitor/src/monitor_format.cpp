/*
 * Turns floats into display text and works out the limits of a trend graph. Both text functions
 * print through one snprintf helper. GraphRangeFor labels the two range values first, then widens
 * the range, and falls back to 0 to 100 when the result is empty or not finite. No state is kept
 * between calls.
 */
#include "tvx/monitor/monitor_format.h"

#include <cmath>
#include <cstdio>

namespace tvx::monitor {

namespace {

constexpr std::size_t kLabelChars = 6;

std::string Printf(const char* format, double value) {
    char text[64];
    // snprintf returns the length the whole text needs, which can exceed the buffer, so the length
    // used below is capped at 63.
    const int n = std::snprintf(text, sizeof text, format, value);
    if (n < 0) return {};
    return std::string(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

}  // namespace

std::string FormatByMagnitude(float value) {
    const double x = value;
    const double size = std::fabs(x);
    const char* format = "%.01f";
    if (!std::isfinite(x)) format = "%.01f";
    else if (size < 1.0) format = "%.05f";
    else if (size < 10.0) format = "%.04f";
    else if (size < 1000.0) format = "%.03f";
    else if (size < 100000.0) format = "%.02f";
    return Printf(format, x);
}

std::string GraphLabel(float value) {
    std::string text = Printf("%.03f", value);
    // "%.03f" writes only ASCII, so characters are bytes here.
    if (text.size() > kLabelChars) {
        text.resize(kLabelChars);
        text.back() = '~';
    }
    return text;
}

GraphRange GraphRangeFor(float upper, float lower) {
    GraphRange range;
    range.topLabel = GraphLabel(upper);
    range.bottomLabel = GraphLabel(lower);
    // Negative for a reversed range: upper 0 and lower 100 give a top of -11 and a bottom of 111,
    // which the swap exchanges.
    const float span = upper - lower;
    float top = upper + 0.11f * span;
    float bottom = lower - 0.1f * span - 0.01f * span;
    if (top < bottom) {
        std::swap(top, bottom);
    } else if (top == bottom) {
        // 50 becomes 44.5 to 55.5, but -5 becomes a top of -5.55 under a bottom of -4.45, which
        // the next check replaces.
        top = top * 1.11f;
        bottom = bottom - 0.1f * bottom - 0.01f * bottom;
    }
    // Nothing to show, or no number at all: the whole percent scale.
    if (!(top > bottom) || !std::isfinite(top) || !std::isfinite(bottom)) {
        top = 100.0f;
        bottom = 0.0f;
    }
    range.top = top;
    range.bottom = bottom;
    return range;
}

}  // namespace tvx::monitor
