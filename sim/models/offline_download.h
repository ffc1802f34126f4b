// Instruments for the offline download: the commands it writes that the
// standard set lacks (128, 132, 145, 163, 169, 182; the pressure groups of
// sim/pressure give most of them), and the models built on them.
//
// Models (ModelRegistry::Builtin()):
//   "offline_a", "offline_b"   two pressure transmitters (maker 0xC5, type
//                              0x0B) with different configurations
//   "offline_85_09", "offline_85_10", "offline_85_11"
//                              maker 0x85 with device types 9, 10 and 11
#pragma once

#include <string_view>

#include "device_model.h"

namespace tvx::sim::offline {

// The 15 data bytes of the last command 145 (after the guard).
inline constexpr std::string_view kSensorSettingsKey = "cmd145";

// Adds what the offline download writes to a model (the standard commands
// should be there first): the module-data and output-setting groups of
// sim/pressure (128, 132, 162, 163, 169), and
//   145  (guard, three codes, three floats) keeps the 15 bytes; echoes.
//   182  the 3-byte device id; echoes.
// A guarded command without the guard is answered with code 2.
void AddOfflineDownloadCommands(DeviceModel& model);

}  // namespace tvx::sim::offline
