// Device-specific commands of the simulated vibration transmitter, on top of
// the pressure groups it shares (module data, output settings, device id,
// display bytes, keys, the output block, the loop-reading script):
//
//   vibration_settings.cpp  148 / 149 the measurement type, the working
//                           amplitude and the two alarm limits of each type
//   vibration_blocks.cpp    201 / 202 in the vibration form: blocks 1, 2 and
//                           4 kept per measurement type (and point)
//   vibration_live.cpp      33 the device variables, 43 the zero
//   vibration_transmitter.cpp  a vibration transmitter model from its data
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device_model.h"
#include "model_setup.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::vibration {

inline constexpr std::uint8_t kTypeCount = 4;     // measurement types 0 to 3
inline constexpr std::uint8_t kPointCount = 5;    // amplitude points 0 to 4
inline constexpr std::uint8_t kUnitMmPerSecond = 242;

// ---- Measurement type and limits (148, 149) ----
struct TypeLimits {
    float workAmplitude = 0.0f;
    float alarmHi = 0.0f;
    float alarmHiHi = 0.0f;
};
struct VibrationSettings {
    std::uint8_t measurementType = 0;
    std::array<TypeLimits, kTypeCount> types{};
};
//   148  (kind, index) kind 0: [0, type]; kind 1 with a type index 0 to 3:
//        [1, index, 0, working amplitude, 0, alarm upper, 0, alarm
//        upper-upper] (17 bytes); another kind or index: code 2.
//   149  (guard, kind, index, 0, value) 9 bytes: kind 0 sets the
//        measurement type to the index (0 to 3); kinds 1, 2, 3 set the
//        working amplitude, alarm upper and upper-upper limit of type
//        `index`; echoes. Another kind or index, or a value that is not
//        finite: code 2.
void AddVibrationSettingCommands(DeviceModel& model);
VibrationSettings StoredVibrationSettings(const InstrumentState& state);
void SetVibrationSettings(InstrumentState& state, const VibrationSettings& settings);

// ---- Calibration blocks, vibration form (201, 202) ----
// Block 1 (param1 the point count, param2 the type) and block 2 (the
// amplitude of the type in param2) are kept per type; block 4 per point
// (param1, 0 to 4) and type (param2). A read gives the same two bytes and
// answers the block as written. Every other block is the pressure
// transmitters' store. A type above 3 or a point above 4: code 2.
void AddVibrationBlockCommands(DeviceModel& model);
// Block 1, 2 or 4 stored as a write of `block` would store it (its type in
// param2, block 4's point in param1); false for a place beyond the tables.
bool StoreTypedBlock(InstrumentState& state, const pressure::CalBlock& block);

// ---- Live values (33, 43) ----
//   33   (1 to 4 codes) 0 loop current (mA), 1 percent of range, 2 PV (in
//        the PV unit), 3 temperature (degC), 4 the sensor value: the next of
//        the scripted sensor values, the last repeated (one per command, the
//        same in every slot of it); another code: code 2.
//   43   the present value becomes zero, and block 9 keeps the value it had.
void AddVibrationLiveCommands(DeviceModel& model);
void ScriptSensorValues(InstrumentState& state, std::vector<float> values);

struct VibrationData {
    std::string name;
    Identity identity;
    Labels labels;
    RangeSetting range;
    std::uint8_t dataVersion = 0x10;
    float pv = 0.0f;
};
DeviceModel VibrationTransmitter(const VibrationData& data);

}  // namespace tvx::sim::vibration
