// The zero fine-trim of pages 4.3: its value in block 9 (kPa), marked by bit
// 0x20 of block 0's calibration state. Read and download are the same on
// the zero and bias page (whose trim controls stay hidden) and on the zero
// trim page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/hart/units.h"

namespace tvx::pages::calibrate {

inline constexpr std::uint8_t kKpaUnit = 12;
inline constexpr std::uint8_t kStateBlock = 0, kZeroTrimBlock = 9, kCommitBlock = 254, kCloseBlock = 255;
inline constexpr std::uint8_t kZeroTrimmed = 0x20;

// Block `block` carrying one value in kPa in its first pair, the rest 0.
hart::CalBlock KpaValueBlock(std::uint8_t block, float kpa);
// Block 0 as read, with the zero trim marked; param2 kept, the rest 0.
hart::CalBlock ZeroMarkedState(const hart::CalBlock& read);

// What a read of blocks 0 and 9 shows: the state text and the value in the
// PV unit, "%.03f".
struct ZeroTrimShown {
    std::string state;
    std::string value;
};
// Block 0, then (only after it) block 9; nothing when either read failed
// (no box shown here).
std::optional<ZeroTrimShown> ReadZeroTrim(const hart::UnitTable& units, const char* calibratedText,
                                          const char* notCalibratedText);
// Block 9 with `kpa`, block 0 read and written back marked, blocks 254 and
// 255; stops at the first failure and returns false then. The progress is
// the caller's.
bool DownloadZeroTrim(float kpa);

}  // namespace tvx::pages::calibrate
