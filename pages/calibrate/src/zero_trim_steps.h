// The zero fine-trim of pages 4.3: its value in block 9 (kPa), marked by bit
// 0x20 of block 0's calibration state. Read and download are the same on
// the zero and bias page (whose trim controls stay hidden) and on the zero
// trim page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tvx/hart/device_record.h"
#include "tvx/hart/units.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/value_conversion.h"

namespace tvx::pages::calibrate {

inline constexpr std::uint8_t kKpaUnit = 12;
inline constexpr std::uint8_t kStateBlock = 0, kZeroTrimBlock = 9, kCommitBlock = 254, kCloseBlock = 255;
inline constexpr std::uint8_t kZeroTrimmed = 0x20;

// Block `block` carrying one value in kPa in its first pair, the rest 0.
hart::CalBlock KpaValueBlock(std::uint8_t block, float kpa);
// Block 0 with the state bits `state` and the zero trim marked, the further
// state bits `flags` kept, the rest 0.
hart::CalBlock ZeroMarkedState(std::uint8_t state, std::uint8_t flags);

// What a read of blocks 0 and 9 shows: the state text and the value in the
// PV unit, "%.03f".
struct ZeroTrimShown {
    std::string state;
    std::string value;
};
// Block 0, then (only after it) block 9; nothing when either read failed
// (no box shown here). The value is shown through `conversion` (kPa into
// the PV unit unless a family's form gives another).
// `fields` says where the decoder leaves the state and the value.
std::optional<ZeroTrimShown> ReadZeroTrim(const plugin::ValueConversion& conversion, const hart::UnitTable& units,
                                          const char* calibratedText, const char* notCalibratedText,
                                          const CalFields& fields = {});
std::optional<ZeroTrimShown> ReadZeroTrim(const hart::UnitTable& units, const char* calibratedText,
                                          const char* notCalibratedText);
// The blocks that close the standard download.
inline constexpr std::uint8_t kStandardClosingBlocks[] = {kCommitBlock, kCloseBlock};
// Block 9 with `stored` (kPa unless a family's form converts otherwise),
// block 0 read and written back marked, then the closing blocks in order;
// stops at the first failure and returns false then. The progress is the
// caller's.
bool DownloadZeroTrim(float stored, std::span<const std::uint8_t> closingBlocks = kStandardClosingBlocks,
                      const CalFields& fields = {});

}  // namespace tvx::pages::calibrate
