// The instrument's ADC configuration: a seven-byte pattern that sets gain,
// offset and reference, sent with command 142 together with the measuring
// window (mV) it was made for; command 141 and the answer of 142 give both
// back (DeviceRecord::sensorConfig).
//
//     byte 0  marker: the first byte of the request guard
//     byte 1  band: 0x5B, 0x5D or 0x5F by the gain band
//     byte 2  gain multiplier, bits 4-5: 0x40 ×1, 0x50 ×2, 0x60 ×5, 0x70 ×10
//     byte 3  gain code: bits 0-6 a count, bit 7 ×10
//     byte 4  offset: bits 0-5 twelfths, bit 6 negative
//     byte 5  reference: 4 for 2500 mV, 5 for a reference at least 0.1 mV above
//             it (read back, bit 0 set means the supply voltage, VDD)
//     byte 6  XOR of bytes 0 to 5
//
// The gain times the window width is the reference; the offset puts the
// window's centre at offset × width. All voltages are millivolts.
//
// AdcPattern and the achieved window are the plug-in's own (one per library
// copy), written by every encoding and fit and read right after by the
// caller; only the user-interface thread uses them.
#pragma once

#include <array>
#include <cstdint>

#include "tvx/hart/request_writer.h"

namespace tvx::pages::sensor {

using AdcPatternBytes = std::array<std::uint8_t, 7>;

// The pattern built last, and the window (mV) the last FitAdcWindow achieved.
extern AdcPatternBytes AdcPattern;
extern double AdcWindowLow;
extern double AdcWindowHigh;

// Fills every byte of AdcPattern for gain m, offset o and reference c:
//     m <= 10        0x5B 0x40 trunc(12 m)
//     10 < m <= 20   0x5D 0x50 trunc(6 m)
//     20 < m <= 50   0x5D 0x60 trunc(2.4 m)
//     50 < m <= 100  0x5B 0x40 trunc(1.2 m) XOR 0x80
//     m > 100        0x5F 0x70 trunc(0.12 m) XOR 0x80
// offset trunc(12 o), or 0x40 + trunc(12 |o|) below 0; each code its low 8
// bits (a value that is not a finite number codes as 0).
void EncodeAdcConfig(double gain, double offset, double reference);
// The gain bytes 2 and 3 of AdcPattern stand for, and its offset.
double AdcGainFromConfig();
double AdcOffsetFromConfig();

// Chooses gain and offset so that the ADC covers lower..upper (upper above
// lower): each pass fits the working edges, and a side the achieved window
// does not reach moves out by 0.2 of its shortfall; a gain below 2 makes the
// pass the last, and there are at most 60. Coverage is judged against the
// wanted edges. Leaves the final pattern in AdcPattern and its window in
// AdcWindowLow / AdcWindowHigh; returns the number of passes. An empty or
// reversed window, or one that is not finite, fits nothing: 0 passes, the
// pattern and window as they were.
int FitAdcWindow(double upper, double lower, double reference);

// A fixed pattern: the marker, bytes 1 to 5 as given, the check.
AdcPatternBytes FixedAdcPattern(std::uint8_t band, std::uint8_t multiplier, std::uint8_t gain, std::uint8_t offset,
                                std::uint8_t reference);
// XOR of bytes 0 to 5.
std::uint8_t AdcPatternCheck(const AdcPatternBytes& pattern);

// How a plug-in sends a fitted pattern: with bit 1 of byte 1 set and the
// check over the bytes as sent, or as encoded.
enum class AdcSendForm { BandBitSet, AsEncoded };

// Command 142, 17 bytes: guard, pattern bytes 0 to 5, check, upper, lower
// (floats, mV: the window asked for, not the achieved one).
hart::RequestWriter AdcConfigRequest(const AdcPatternBytes& pattern, float upper, float lower,
                                     AdcSendForm form = AdcSendForm::AsEncoded);
inline constexpr int kAdcConfigCommand = 142;
inline constexpr int kAdcReadCommand = 141;
// 2500 mV, the reference of every fit of the pressure family.
inline constexpr double kAdcReference = 2500.0;

}  // namespace tvx::pages::sensor
