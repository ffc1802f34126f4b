/*
 * Reads the time scale from the environment and turns millisecond figures into scaled clock
 * durations.
 */
#include "tvx/hart/wire/hart_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tvx::hart::wire {

namespace {
constexpr double kMaxScale = 100.0;

double ReadScale() {
    const char* text = std::getenv("TAVRIX_TIME_SCALE");
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text must be a number: "0.5x" stops strtod early and gives 1.
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > kMaxScale) return 1.0;
    return value;
}
}  // namespace

double TimeScale() {
    // Set on the first call; later changes to the environment have no effect.
    static const double scale = ReadScale();
    return scale;
}

Duration HartTiming::ms(double milliseconds) const {
    const double ns = milliseconds * scale * 1e6;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::nano>(ns));
}

Duration HartTiming::timeout(int milliseconds) const {
    // At scale 0.1, 800 ms shrinks to 80 and is raised to 200.
    const double shortest = std::min(milliseconds, kShortestTimeoutMs);
    return std::max(ms(milliseconds), HartTiming{1.0}.ms(shortest));
}

}  // namespace tvx::hart::wire
