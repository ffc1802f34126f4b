// The calibration blocks, flags and commands of page 9.2 that its parts
// (settings_dlg.cpp, settings_family.cpp, settings_frame.cpp,
// data_record.cpp) share.
#pragma once

#include <cstdint>

namespace tvx::pages::settings_page {

// Calibration blocks.
inline constexpr std::uint8_t kStateBlock = 0;
inline constexpr std::uint8_t kTempSummaryBlock = 1;
inline constexpr std::uint8_t kLinearSummaryBlock = 2;
inline constexpr std::uint8_t kUserSummaryBlock = 3;
inline constexpr std::uint8_t kCutoffBlock = 10;
// Block 255 closes a write sequence; read, it gives the data version.
inline constexpr std::uint8_t kCloseBlock = 255;

// Block 0: first parameter, calibration flags; second, option flags.
inline constexpr std::uint8_t kLinearFlag = 0x01;
inline constexpr std::uint8_t kTempCompFlag = 0x02;
inline constexpr std::uint8_t kUserCalFlag = 0x04;
inline constexpr std::uint8_t kCutoffOn = 0x10;

// The output block: sensitivity in mA (written in µA), flow cut-off.
inline constexpr double kMicroampPerMilliamp = 1000.0;
inline constexpr int kOutputReadCommand = 239;
inline constexpr int kOutputWriteCommand = 238;

}  // namespace tvx::pages::settings_page
