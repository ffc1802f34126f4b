// Device-specific commands of the simulated temperature transmitters, one
// file per command group, on top of the pressure groups they share (module
// data, output settings, device id, ADC configuration, display bytes, the
// output block with the data backup) and the alarm limits of sim/level:
//
//   temperature_units.cpp   the unit conversions; 44 the PV unit, 35 the range
//   input_config.cpp        144 / 145 the measuring input and the sensor limits
//   temperature_live.cpp    33 device variables 0 to 9, 200 the temperature
//   temperature_blocks.cpp  201 / 202 the blocks the temperature pages use
//   panel.cpp               169 write protection, 244 the local keys
//   temperature_transmitter.cpp  a temperature transmitter model from its data
//
// The instrument keeps every temperature in degrees Celsius in its blocks
// and answers the process values (1, 2, 3, 14, 15, 33 variable 2 and 9) in
// its PV unit. Guarded requests begin with the request guard of the program
// folder's settings, as the pressure groups' do; one without it answers
// code 2. The writes (145, 139, 201, 44, 35, 34, 165) answer code 7 while
// protected, and so does a 169 that would switch the protection on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device_model.h"
#include "level/level_commands.h"
#include "model_setup.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::temperature {

// ---- Units (44, 35) ----
inline constexpr std::uint8_t kUnitDegC = 32;
inline constexpr std::uint8_t kUnitDegF = 33;
inline constexpr std::uint8_t kUnitDegR = 34;
inline constexpr std::uint8_t kUnitKelvin = 35;
inline constexpr std::uint8_t kUnitMillivolt = 36;
inline constexpr std::uint8_t kUnitOhm = 37;
// The PV units the instruments take: 32 to 37.
bool IsTemperatureTransmitterUnit(std::uint8_t unit);
// degC into the unit and back (degF, degR, K; any other unit, degC among
// them, is the value as it stands).
float CelsiusToUnit(std::uint8_t unit, float celsius);
float UnitToCelsius(std::uint8_t unit, float value);
// A value in one unit in another, through degC.
float ConvertUnit(float value, std::uint8_t from, std::uint8_t to);
// Sets the PV unit (and the range and sensor units) and converts the
// primary variable, the range, the sensor limits and the minimum span.
void ChangePvUnit(InstrumentState& state, std::uint8_t unit);
//   44   (unit) a unit of 32 to 37 becomes the PV unit, with the values
//        converted; another unit: code 2, nothing changes. Echoes.
//   35   (unit, upper, lower) the range as the standard command takes it;
//        a unit of 32 to 37 other than the PV unit converts the primary
//        variable and the sensor limits first; another unit: code 2.
void AddPvUnitCommands(DeviceModel& model);

// ---- Measuring input (144, 145) ----
// Sensor codes: 0 to 6 resistance thermometers and resistance inputs, 128
// to 138 thermocouples and millivolt inputs (bit 7 the class).
inline constexpr std::uint8_t kThermocoupleBit = 0x80;
inline constexpr std::uint8_t kPt100 = 1;
inline constexpr std::uint8_t kPt1000 = 3;
inline constexpr std::uint8_t kLastResistanceCode = 6;
inline constexpr std::uint8_t kLastThermocoupleCode = 138;
bool IsSensorCode(std::uint8_t code);
bool IsThermocouple(std::uint8_t sensorCode);
struct InputConfig {
    std::uint8_t sensorCode = kPt100;
    std::uint8_t wiringCode = 3;         // 2, 3 or 4 wires (0: none chosen)
    std::uint8_t coldJunctionCode = 0;   // 0 off, 1 external, 2 internal
    float leadResistance = 0.0f;         // ohm
};
//   144  answers sensor code, wiring code, cold-junction code and the lead
//        resistance (7 bytes).
//   145  (guard, the 7 bytes, upper and lower sensor limit) 17 bytes: stores
//        the input and the limits (sent in degC, or in ohm or mV for those
//        inputs; the instrument then holds them in its PV unit) and answers
//        the guard, the input and the limits in the PV unit (17 bytes).
//        A sensor code outside 0 to 6 and 128 to 138, a wiring code other
//        than 0, 2, 3, 4, a cold-junction code above the model's highest or
//        a limit that is not a finite number: code 2, nothing stored; any
//        other length: code 5.
void AddInputConfigCommands(DeviceModel& model, std::uint8_t lastColdJunctionCode);
InputConfig StoredInputConfig(const InstrumentState& state);
void SetInputConfig(InstrumentState& state, const InputConfig& config);
// The sensor limits in degC (or ohm, mV), held in the PV unit.
void SetSensorLimitsCelsius(InstrumentState& state, float upper, float lower);

// ---- Live values (33, 200) ----
//   33   (1 to 4 device-variable codes, 0 to 9) code, unit and value per
//        code: 0 loop current (mA), 1 percent of range, 2 the primary
//        variable in the PV unit, 3 to 6 the input values of the sensor's
//        class (InputValues), 7 and 8 the factory readings of the present
//        sensor code, 9 the primary variable as newer firmware gives it;
//        any other code: code 2.
//   200  (mode 4) the mode, 0 and the temperature in degC; other modes: code 2.
inline constexpr std::uint8_t kVariablePvNewFirmware = 9;
inline constexpr std::uint8_t kFactoryVariableA = 7;
inline constexpr std::uint8_t kFactoryVariableB = 8;
inline constexpr std::uint8_t kModeTemperature = 4;
// The values of device variables 3 to 6 for each class of input: a
// resistance thermometer reads 3 and 4 in ohm, a thermocouple 3 in degC
// (the cold junction) and 4 in mV; 5 and 6 are mV for both.
struct InputValues {
    std::array<float, 4> resistance{109.73f, 0.5f, 27.43f, 0.1f};
    std::array<float, 4> thermocouple{23.4f, 1.02f, 1.02f, 0.0f};
};
void AddTemperatureLiveCommands(DeviceModel& model);
InputValues StoredInputValues(const InstrumentState& state);
void SetInputValues(InstrumentState& state, const InputValues& values);
// What variables 7 and 8 read while the input is set to the sensor code
// (both 0 for a code without readings).
struct FactoryReadings {
    float variable7 = 0.0f;
    float variable8 = 0.0f;
};
void SetFactoryReadings(InstrumentState& state, std::uint8_t sensorCode, const FactoryReadings& readings);
FactoryReadings StoredFactoryReadings(const InstrumentState& state, std::uint8_t sensorCode);

// ---- Calibration blocks (201, 202) ----
// The store of sim/pressure restricted to the blocks these instruments keep:
// 0 (calibration flags, option byte), 1 (the counts of a temperature
// compensation: temperatures, pressures), 3 (user points), 5 (one record per
// user point, index 0 to 4), 14 (excitation current), 24 to 29 (factory
// values) and the closing blocks 251 and 255 (255 reads as the version
// byte, which no write changes). 201 is 20 bytes and answers the guard and
// the block; 202 is 5 bytes. Another block or a point index above 4: code
// 2; another length: code 5.
inline constexpr std::uint8_t kUserPointBlock = 5;
inline constexpr std::uint8_t kLastUserPoint = 4;
inline constexpr std::uint8_t kExcitationCurrentBlock = 14;
void AddTemperatureBlockCommands(DeviceModel& model);

// ---- Write protection and keys (169, 244) ----
//   169  (0 or 1) write protection; while protected only 0 is taken
//        (code 7 for 1). Echoes.
//   244  the key script's next row and two zero bytes (sim/pressure
//        AddScriptedKeyStates).
void AddPanelCommands(DeviceModel& model);

// ---- A temperature transmitter model from its data ----
struct TemperatureData {
    std::string name;
    Identity identity;
    Labels labels;
    std::uint32_t sensorSerial = 0;
    RangeSetting range{.unit = kUnitDegC, .lower = 0.0f, .upper = 100.0f, .damping = 1.0f};
    InputConfig input;
    float sensorUpper = 850.0f;   // degC
    float sensorLower = -200.0f;  // degC
    float minSpan = 10.0f;        // degC
    std::uint8_t lastColdJunctionCode = 2;
    std::uint8_t dataVersion = 0x23;     // block 255, first parameter
    float excitationCurrent = 0.2f;      // block 14, mA
    float pv = 25.0f;                    // in the range unit
};
// The standard commands, the pressure groups with the framework's output
// block, the temperature groups and the alarm limits (degC, 2000 and −300).
DeviceModel TemperatureTransmitter(const TemperatureData& data);

}  // namespace tvx::sim::temperature
