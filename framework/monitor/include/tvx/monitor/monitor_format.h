// How the process-value monitor shows its numbers: the live values with 1 to
// 5 decimals by magnitude, and the range of the primary variable's trend
// graph with its two labels.
#pragma once

#include <string>

namespace tvx::monitor {

// A live value with as many decimals as its magnitude leaves room for, the
// same for both signs; each bound belongs to the band above it:
//   below 1 "%.05f", below 10 "%.04f", below 1000 "%.03f",
//   below 100000 "%.02f", from 100000 on "%.01f".
// A value that is not a number, or is infinite, takes "%.01f".
std::string FormatByMagnitude(float value);

// The range of the primary variable's graph for an instrument range of
// lower to upper, and the labels that name the range's ends.
struct GraphRange {
    float bottom = 0.0f;
    float top = 100.0f;
    std::string topLabel;      // the upper range value, also for a reversed range
    std::string bottomLabel;   // the lower range value
};

// The graph runs 11 % of the span past the upper value and 11 % below the
// lower one (a reversed range the same way round); a range of one value
// runs from 0.89 to 1.11 times it; where that leaves nothing to show (0, or
// a value below 0), and for a range that is not a number, 0 to 100.
GraphRange GraphRangeFor(float upper, float lower);

// A range value as a graph label: "%.03f", and a text longer than six
// characters cut to six with "~" as the sixth ("100.000" gives "100.0~").
std::string GraphLabel(float value);

}  // namespace tvx::monitor
