// Instruments for the offline download: the commands it writes that the
// standard set lacks (128, 132, 145, 163, 169, 182), and the models built
// on them.
//
// Models (ModelRegistry::Builtin()):
//   "offline_a", "offline_b"   two pressure transmitters (maker 0xC5, type
//                              0x0B) with different configurations
//   "offline_85_09", "offline_85_10", "offline_85_11"
//                              maker 0x85 with device types 9, 10 and 11
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device_model.h"

namespace tvx::sim::offline {

// The two bytes every guarded device-specific request begins with.
inline constexpr std::array<std::uint8_t, 2> kRequestGuard{0xA5, 0x5A};

// Where the command-128 data lives in InstrumentState::custom: 22 bytes,
// 0..10 material codes, 11 sensor module, 12 range code, 13 a further module
// byte, 14..17 and 18..21 two floats.
inline constexpr std::string_view kModuleDataKey = "cmd128";
inline constexpr std::size_t kModuleIndex = 11;
inline constexpr std::size_t kRangeCodeIndex = 12;
// The 15 data bytes of the last command 145 (after the guard).
inline constexpr std::string_view kSensorSettingsKey = "cmd145";

// Adds 128, 132, 145, 163, 169 and 182 to a model (the standard commands
// should be there first).
//   128  reads the module data above.
//   132  (guard, module, range code, unit, upper, lower limit) writes the
//        module and range code and the sensor unit and limits; echoes.
//   145  (guard, three codes, three floats) keeps the 15 bytes; echoes.
//   163  alarm selection 0 or 1; 169 write protection 0 or 1 (accepted
//        while protected); 182 the 3-byte device id. Each echoes.
// A guarded command without the guard is answered with code 2.
void AddOfflineDownloadCommands(DeviceModel& model);

// The module and range code a model holds.
std::uint8_t ModuleCode(const InstrumentState& state);
std::uint8_t RangeCode(const InstrumentState& state);
void SetModuleData(InstrumentState& state, std::uint8_t module, std::uint8_t rangeCode);

}  // namespace tvx::sim::offline
