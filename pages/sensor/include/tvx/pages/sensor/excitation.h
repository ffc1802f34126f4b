// The sensor excitation of the pressure family: calibration block 16 takes a
// code (mA × 48.128, truncated; 254 switches it off, and on page 9.3 the same
// byte selects the input), block 14 reads the code of the last write back.
#pragma once

#include <cstdint>
#include <optional>

namespace tvx::pages::sensor {

inline constexpr double kCodesPerMilliamp = 48.128;
inline constexpr double kMilliampPerCode = 0.020777925531914893;
inline constexpr std::uint8_t kExcitationOff = 254;
// The largest code of a current (254 and 255 are not currents).
inline constexpr std::uint8_t kLargestExcitationCode = 253;
inline constexpr std::uint8_t kExcitationWriteBlock = 16;
inline constexpr std::uint8_t kExcitationReadBlock = 14;

// A current in mA as its code, trunc(mA × 48.128); nothing for a current
// below 0, one that is not finite, or one whose code would pass 253.
std::optional<std::uint8_t> ExcitationCodeOf(double mA);

// Command 201 block 16: the excitation marker and `code`. True on success.
bool WriteExcitationCode(std::uint8_t code);

}  // namespace tvx::pages::sensor
