// Device-specific commands of the simulated displacer level transmitters,
// one file per command group, on top of the pressure groups they share
// (module data, output settings, device id, the calibration-block store,
// ADC configuration with the sensor signal, display bytes, keys):
//
//   alarm_limits.cpp   138 / 139 the alarm limits in percent of the range
//   displacer.cpp      144 / 145 the displacer record
//   nameplate.cpp      172 / 173 the nameplate
//   length_trim.cpp    130 / 131 the limit calibration in millimetres (or
//                      in percent of the range)
//   level_live.cpp     33 device variables 0 to 8, 200 readings by mode
//   probe_params.cpp   144 / 145 the numbered probe parameters of the
//                      two-float transmitter
//   level_transmitter.cpp  a level transmitter model from its data
//
// Lengths travel in millimetres in the calibration blocks and in the
// readings of command 200; the instrument shows them in its PV unit.
// Guarded requests begin with the request guard of the program folder's
// settings, as the pressure groups' do; one without it answers code 2.
// The writes (139, 145, 173, 130, 131) answer code 7 while protected.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device_model.h"
#include "model_setup.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::level {

inline constexpr std::uint8_t kUnitMetre = 45;
inline constexpr std::uint8_t kUnitCentimetre = 48;
inline constexpr std::uint8_t kUnitMillimetre = 49;
inline constexpr std::uint8_t kUnitGramPerCm3 = 91;

// A length in `unit` in millimetres, and back (m, cm, mm; any other unit is
// taken as it stands, as the instruments do for %, g/cm3 and special units).
float ToMillimetres(float value, std::uint8_t unit);
float FromMillimetres(float mm, std::uint8_t unit);

// The level groups of a displacer transmitter, on a model that already has
// the pressure groups: alarm limits, displacer record, nameplate, the limit
// calibration and the live values.
void AddLevelCommands(DeviceModel& model);

// ---- Alarm limits (138, 139) ----
struct AlarmLimits {
    std::uint8_t upperUnit = code::kUnitPercent;
    float upper = 100.0f;
    std::uint8_t lowerUnit = code::kUnitPercent;
    float lower = 0.0f;
};
//   138  answers upper unit, upper, lower unit, lower (10 bytes).
//   139  (guard, the same 10 bytes) stores them and echoes the 12 bytes.
//        A limit that is not a finite number: code 2.
void AddAlarmLimitCommands(DeviceModel& model);
AlarmLimits StoredAlarmLimits(const InstrumentState& state);
void SetAlarmLimits(InstrumentState& state, const AlarmLimits& limits);

// ---- Displacer record (144, 145) ----
struct DisplacerRecord {
    std::uint8_t heightUnit = kUnitMillimetre;
    float height = 800.0f;                      // mm
    std::uint8_t densityAUnit = kUnitGramPerCm3;
    float densityA = 0.0f;                      // light density (interface)
    std::uint8_t densityBUnit = kUnitGramPerCm3;
    float densityB = 1.0f;                      // working or heavy density
    std::uint8_t measureType = 0;               // 0 level, 1 interface, 2 density
};
//   144  answers the record (16 bytes).
//   145  (guard, the 16 bytes) 18 bytes: stores them and echoes.
//        A value that is not a finite number: code 2.
void AddDisplacerCommands(DeviceModel& model);
DisplacerRecord StoredDisplacer(const InstrumentState& state);
void SetDisplacer(InstrumentState& state, const DisplacerRecord& record);

// ---- Nameplate (172, 173) ----
// 22 bytes: inspector (8 characters), two dates (3 bytes each), the
// displacer or float number (8 characters).
inline constexpr std::size_t kNameplateSize = 22;
//   172  answers the 22 bytes.
//   173  (the 22 bytes) stores them and echoes.
// `requestBytes`: what 173 takes (at least 22; bytes past 22 are not kept).
void AddNameplateCommands(DeviceModel& model, std::size_t requestBytes = kNameplateSize);
std::array<std::uint8_t, kNameplateSize> StoredNameplate(const InstrumentState& state);
void SetNameplate(InstrumentState& state, const std::array<std::uint8_t, kNameplateSize>& bytes);

// ---- Limit calibration (130, 131) ----
//   130 / 131  (unit, value in that unit) the calibration at the upper /
//        lower limit: sets bit 0x08 / 0x10 of block 0's first flag byte and
//        stores block 7 / 6 with the present level and the sent value, both
//        in mm; echoes the 5 bytes. A value that is not finite: code 2.
void AddLengthTrimCommands(DeviceModel& model);
//   130 / 131  (code byte, value) the same calibration in percent of the
//        range, whatever the code byte (the pages send 87): blocks 7 / 6
//        keep the present percent of range and the value as sent (unit 57),
//        and the reading moves to the value sent. A value that is not
//        finite, or one whose reading would not be: code 2.
void AddPercentTrimCommands(DeviceModel& model);

// ---- Live values (33, 200) ----
//   33   (1 to 4 device-variable codes, 0 to 8) code, unit and value per
//        code: 0 loop current (mA), 1 percent of range, 2 the level in the PV
//        unit, 3 temperature (degC), 4 the sensor signal (mV, sensor front
//        end, or the next of a scripted sequence, one per command), 5 on
//        the instrument's further variables (InstrumentState::
//        transmitterVariables, or 0 without a unit) up to the model's last
//        code (8 unless set); any other code: code 2.
//   200  (mode) the mode, 0 and a float: mode 0 the level in mm, mode 2 the
//        fixed-point reading in mm, mode 4 the temperature sensor's output
//        (with SetModeOneIsLevel also mode 1, and with SetLevelReadingMode
//        that mode, the level in mm; with SetPercentReadingMode that mode,
//        the percent of range); other modes: code 2. Any mode with a
//        scripted sequence answers its next value, the last one repeated.
inline constexpr std::uint8_t kModeLevel = 0;
inline constexpr std::uint8_t kModeFixedPoint = 2;
inline constexpr std::uint8_t kModeTemperatureSensor = 4;
inline constexpr std::uint8_t kLastVariableCode = 8;
void AddLevelLiveCommands(DeviceModel& model);
void SetModeOneIsLevel(InstrumentState& state);
void SetLevelReadingMode(InstrumentState& state, std::uint8_t mode);
void SetPercentReadingMode(InstrumentState& state, std::uint8_t mode);
// The device variable of that code from now on (replacing one held).
void SetDeviceVariable(InstrumentState& state, const DeviceVariable& variable);
void SetLastVariableCode(InstrumentState& state, std::uint8_t code);
void ScriptSensorReadings(InstrumentState& state, const std::vector<float>& values);
void ScriptModeReadings(InstrumentState& state, std::uint8_t mode, std::vector<float> values);
// The present level in mm (the primary variable in its unit).
float LevelMillimetres(const InstrumentState& state);

// Block 0's two flag bytes (first: calibrations in force, second: the
// direction and cut-off flags).
void SetCalFlags(InstrumentState& state, std::uint8_t first, std::uint8_t second);

// The block store of the level and flow instruments: data blocks 0 to 25,
// point blocks 5, 11 and 13 (index 0 to 15).
pressure::CalBlockLayout LevelBlockLayout();

// ---- Medium density and float data (144 / 145, 174 / 175) ----
// The float level transmitters' forms in place of the displacer record.
//   144  answers the medium density: unit and value (5 bytes).
//   145  (guard, unit, value) 7 bytes: stores them; echoes. A value that is
//        not finite: code 2.
//   174  answers the float data (17 bytes: depth unit, depth, volume unit,
//        volume, weight unit, weight, material, type).
//   175  (the 17 bytes, no guard) stores them; echoes.
inline constexpr std::size_t kFloatDataSize = 17;
void AddFloatCommands(DeviceModel& model);
void SetMediumDensity(InstrumentState& state, std::uint8_t unit, float density);
void SetFloatData(InstrumentState& state, const std::array<std::uint8_t, kFloatDataSize>& bytes);

// ---- Probe parameters (144 / 145) ----
// The two-float transmitters' numbered parameters in place of the
// displacer record: 0 rod length, 1 bottom offset, 2 minimum level,
// 3 controller offset, 4 speed of sound, 5 / 6 the first float's alarm
// limits, 7 / 8 the second float's range, 9 / 10 its alarm limits.
//   144  (the number; none: parameter 0) answers the number, its unit code
//        and its value (6 bytes). A number above 10: code 2; more than one
//        request byte: code 5.
//   145  (guard, number, unit, value) 8 bytes: stores the unit and the
//        value and answers as 144 does. A number above 10 or a value that
//        is not finite: code 2.
inline constexpr std::uint8_t kLastProbeParam = 10;
struct ProbeParam {
    std::uint8_t unit = kUnitMillimetre;
    float value = 0.0f;
};
void AddProbeParamCommands(DeviceModel& model);
ProbeParam StoredProbeParam(const InstrumentState& state, std::uint8_t number);
void SetProbeParam(InstrumentState& state, std::uint8_t number, const ProbeParam& param);

// ---- A level transmitter model from its data ----
struct LevelData {
    std::string name;
    Identity identity;
    Labels labels;
    SensorLimits sensor;
    RangeSetting range;
    std::uint8_t dataVersion = 0x10;   // block 255, first parameter
    float pv = 0.0f;                   // in the range unit
    pressure::CalBlockLayout blocks = LevelBlockLayout();
};
// The standard commands, the pressure groups with the reduced output block
// (238 of the user unit alone), the level groups, the level block store,
// variable 4 in mV and the three keys of command 244 from the key script.
DeviceModel LevelTransmitter(const LevelData& data);

}  // namespace tvx::sim::level
