// The displacer level transmitters with the installation data in command
// 128 (Quellan) and their float form (Rostiv), the torque-tube transmitter
// and the two-float transmitter.
#pragma once

#include <cstdint>
#include <string>

#include "level/level_commands.h"

namespace tvx::sim::level {

// The bench configuration of the displacer models: maker 0xC5 with the
// device type, a 0 to 1000 mm range on a 2000 mm sensor, the level at 500 mm.
LevelData DisplacerBench(std::string name, std::uint8_t type, std::string tag, std::string message);

// Device variable 4 as the output of the bench bridge (2.5 mV, and 5 mV per
// excitation code step of block 16), clipped to the window of the last 142.
void UseBridgeSensor(InstrumentState& state);

// Quellan's block store: data blocks 0 to 14, 16, 19 and 23; point blocks
// 3, 5, 11, 12 and 13.
pressure::CalBlockLayout QuellanBlockLayout();

// The level transmitter with Quellan's forms: 128 the installation data
// (mounting form, working pressure, working temperature as a float at bytes
// 2 to 5, connection size, displacer and body material, a spare byte, the
// range code at byte 12), 129 storing bytes 0 to 10 as sent; 200 mode 1 as
// the level in mm; variable 4 the output of a bridge that follows the
// excitation code of block 16, clipped to the window of the last 142.
DeviceModel QuellanTransmitter(const LevelData& data);
// Quellan's with the medium density (144, 145), the float data (174, 175)
// and a 173 of 24 bytes of which the first 22 are kept.
DeviceModel RostivTransmitter(const LevelData& data);

// The mode of 200 the fixed-point capture of both transmitters below asks for.
inline constexpr std::uint8_t kFixedPointCaptureMode = 3;

// The torque-tube transmitter: the level transmitter with the limit
// calibration in percent (130, 131), 200 mode 3 the fixed-point reading in
// percent of range, device variables 5 and 6 (further sensor values), 7 the
// torque-tube temperature (degC) and 8 the working G value (1.0 until a test
// sets another with SetDeviceVariable), the torque-tube blocks 17 to 25 with
// a bench configuration, and four local keys (0x02, 0x04, 0x08, 0x10 of the
// key byte, all released: 0x1E).
inline constexpr std::uint8_t kTubeTemperatureVariable = 7;
inline constexpr std::uint8_t kWorkingGVariable = 8;
// The torque-tube bench instrument's displacer height (cm).
inline constexpr float kBenchDisplacerCentimetres = 80.0f;
inline constexpr pressure::KeyBytes kFourKeysReleased{0x1E, 0x00, 0x00};
DeviceModel TorqueTubeTransmitter(const LevelData& data);

// The two-float transmitter: the level transmitter with the numbered probe
// parameters (144, 145) in place of the displacer record, device variable 3
// the measured temperature (InstrumentState::live), 7, 8, 9 and 11 the
// second float's current, percent, level and sensor value (up to code 11),
// 200 mode 3 the fixed-point reading of the level in mm,
// block 0's second flag byte 0xC0 (second float and temperature sensor
// connected) and the three local keys.
inline constexpr std::uint8_t kSecondFloatLastVariable = 11;
DeviceModel TwoFloatTransmitter(const LevelData& data);

}  // namespace tvx::sim::level
