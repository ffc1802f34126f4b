// Device-specific commands of the simulated vortex flowmeters and of the
// float flowmeter that shares their flow configuration, one file per
// command group, on top of the float flowmeters' groups (alarm limits,
// nameplate, the block store, the totalizer reset, display bytes, the data
// backup):
//
//   vortex_record.cpp    the flow record and the vortex configuration as kept
//   medium_pages.cpp     144 the medium data by page (145 is not theirs)
//   parameters.cpp       149 one flow or vortex parameter per write
//   vortex_config.cpp    150 the vortex configuration
//   flow_config.cpp      148 the flow configuration
//   vortex_live.cpp      33 the device variables of the vortex signal
//   vortex_flowmeter.cpp a model from its data
//
// Guarded requests (139, 143, 149, 201, 202, 240) begin with the request
// guard of the program folder's settings; one without it answers code 2.
// The writes (129, 139, 143, 149, 173, 201, 240) answer code 7 while the
// instrument is write protected; every read still answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device_model.h"
#include "model_setup.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::vortex {

inline constexpr std::uint8_t kUnitGramPerCm3 = 91;
inline constexpr std::uint8_t kUnitKgPerM3 = 92;
inline constexpr std::uint8_t kUnitMpa = 237;
inline constexpr std::uint8_t kUnitKelvin = 35;
inline constexpr std::uint8_t kUnitHertz = 38;
inline constexpr std::uint8_t kUnitCubicMetre = 43;
inline constexpr std::uint8_t kUnitM3PerHour = 19;
inline constexpr std::uint8_t kLiquidPage = 0;
inline constexpr std::uint8_t kGasPage = 1;

// ---- What the instruments keep ----
// The flow record: flow mode, both pages of medium data, the flow at 100 %
// of the output, the two alarm outputs and the unit of the totalized flow.
struct FlowRecord {
    std::uint8_t flowMode = 0;
    std::uint8_t liquidDensityUnit = kUnitGramPerCm3;
    std::array<std::uint8_t, 2> spare1{};
    float liquidDensity = 0.998f;
    // The unit beside the liquid density (the float density's on a float
    // flowmeter) and the float density.
    std::uint8_t secondLiquidUnit = kUnitGramPerCm3;
    std::array<std::uint8_t, 3> spare2{};
    float floatDensity = 7.9f;
    std::uint8_t gasDensityUnit = kUnitKgPerM3;
    std::array<std::uint8_t, 3> spare3{};
    float gasDensity = 1.205f;
    std::uint8_t gasPressureUnit = kUnitMpa;
    std::array<std::uint8_t, 3> spare4{};
    float gasPressure = 0.101325f;
    std::uint8_t gasTemperatureUnit = kUnitKelvin;
    std::array<std::uint8_t, 3> spare5{};
    float gasTemperature = 293.15f;
    float fullRange = 100.0f;
    std::uint8_t alarmCurrentOutput = 0;
    std::uint8_t contactAlarmOutput = 0;
    std::uint8_t totalizerUnit = kUnitCubicMetre;
    std::uint8_t spare6 = 0;
};
// The records are kept in the instrument's state as their bytes, which tests
// compare whole: they have no padding of the compiler's (whose bytes would
// be whatever the stack held), only spare bytes that start as zeros.
static_assert(offsetof(FlowRecord, liquidDensity) == 4 && offsetof(FlowRecord, floatDensity) == 12
              && offsetof(FlowRecord, gasDensity) == 20 && offsetof(FlowRecord, gasPressure) == 28
              && offsetof(FlowRecord, gasTemperature) == 36 && offsetof(FlowRecord, spare6) == 47
              && sizeof(FlowRecord) == 48);
FlowRecord StoredFlowRecord(const InstrumentState& state);
void SetFlowRecord(InstrumentState& state, const FlowRecord& record);

// The working parameters of the vortex sensor and the rest of its
// configuration.
struct VortexConfig {
    std::uint8_t channelBits = 0x0F;   // bit 3 X0, 2 X1, 1 X2, 0 X3
    std::uint8_t spare1 = 0;
    std::int16_t maxFrequency = 1500;
    std::int16_t minFrequency = 5;
    std::int16_t maxAmplification = 64;
    std::uint8_t mode = 0;
    std::uint8_t bore = 3;
    std::uint8_t medium = 0;           // 0 liquid, 1 gas
    std::uint8_t spare2 = 0;
    float pulsesPerM3 = 1000.0f;
};
static_assert(offsetof(VortexConfig, maxFrequency) == 2 && offsetof(VortexConfig, spare2) == 11
              && offsetof(VortexConfig, pulsesPerM3) == 12 && sizeof(VortexConfig) == 16);
VortexConfig StoredVortexConfig(const InstrumentState& state);
void SetVortexConfig(InstrumentState& state, const VortexConfig& config);

// Data backups (240) since the model was made.
std::uint32_t Backups(const InstrumentState& state);

// ---- What sets one instrument's commands apart ----
struct Profile {
    // 149: the request length (another answers code 5) and the parameter
    // numbers it takes (another answers code 2).
    std::size_t parameterRequestBytes = 14;
    std::vector<std::uint8_t> parameters;
    // The last flow mode parameter 6 takes.
    std::uint8_t lastFlowMode = 3;
    // 144 page 0 carries the float density at data 8 to 11.
    bool floatDensityOnLiquidPage = false;
    // Parameter 17 stores byte 12 as the vortex mode (else bytes 12, 13 are not read).
    bool parameter17TakesMode = false;
    // 148: none, the two outputs after the full range (data 16, 17), or the
    // two outputs over the full range's low bytes (data 14, 15).
    enum class Outputs { None, AfterFullRange, OverFullRange };
    Outputs flowConfig = Outputs::None;
    // 150 at all.
    bool vortexConfig = true;
};

// ---- Medium data (144) ----
//   144  (page) data 0 the page, 1 the flow mode; page 0: liquid density
//        unit and value at 2 to 6, the second liquid unit at 7 (and with
//        floatDensityOnLiquidPage the float density at 8 to 11); page 1:
//        gas density, pressure and temperature, each a unit and a value, at
//        2, 7 and 12; another page: data 0 and 1 only. A request of another
//        length than one byte: code 5. Command 145 answers code 64.
void AddMediumPageCommands(DeviceModel& model, const Profile& profile);

// ---- One parameter (149) ----
//   149  (guard, parameter, data; the profile's length) stores the one
//        parameter and echoes the request. Byte parameters in byte 3: 3
//        and 4 the alarm outputs (0 or 1), 6 the flow mode (up to the last
//        of the profile), 10 the range unit, 14 the totalizer unit, 21 the
//        bore, 22 the vortex medium (0 or 1). Float parameters in bytes 4
//        to 7: 2 full range, 8 liquid density, 11 gas density, 12 gas
//        pressure, 13 gas temperature, 15 float density, 23 pulses per m3.
//        17: byte 3 the fixed byte of the program folder's settings
//        (hart::VortexParameterByte()), 5 the channel bits, 6-7, 8-9, 10-11
//        maximum and minimum frequency and maximum amplification (16 bits,
//        most significant first), 12 the mode when the profile takes it.
//        A value out of its set, a float that is not finite, a wrong fixed
//        byte or a number the profile lacks: code 2, nothing stored.
void AddParameterCommands(DeviceModel& model, const Profile& profile);

// ---- Vortex configuration (150) ----
//   150  (no data, or the one byte 20) 23 bytes: channel bits at 2, the
//        maximum frequency, minimum frequency and maximum amplification at
//        3, 5 and 7 (signed 16 bits), the mode at 9, the bore at 15, the
//        medium at 16, the totalizer unit at 18, pulses per m3 at 19 to 22;
//        the other bytes 0. Another single byte: code 2; more bytes: code 5.
inline constexpr std::uint8_t kVortexConfigAfterChange = 20;
inline constexpr std::size_t kVortexConfigSize = 23;
void AddVortexConfigCommands(DeviceModel& model);

// ---- Flow configuration (148) ----
//   148  (no data) 20 bytes: the full range at 12 to 15, the totalizer unit
//        at 19, the alarm current and contact alarm outputs as the profile
//        places them; the other bytes 0. Request data: code 5.
inline constexpr std::size_t kFlowConfigSize = 20;
void AddFlowConfigCommands(DeviceModel& model, Profile::Outputs outputs);

// ---- Device variables (33) ----
// Codes 0 loop current, 1 percent of range, 2 the flow (PV unit), 4 the
// vortex frequency (Hz), 5 the totalized flow (unit: the flow record's
// totalizer unit), 6 the amplification, whose unit byte carries the supply
// voltage (low nibble) and the actual mode (high nibble), 7 the working
// channel, 10 and 12 (the overflow count and a spare value, which is which
// the model says).
//   33   (1 to 4 codes) code, unit and value per code: the next value of a
//        per-test sequence of that code (the last one repeated), else the
//        standing value. Another code: code 2.
inline constexpr std::uint8_t kVariableFrequency = 4;
inline constexpr std::uint8_t kVariableTotalizer = 5;
inline constexpr std::uint8_t kVariableAmplification = 6;
inline constexpr std::uint8_t kVariableChannel = 7;
void AddVortexLiveCommands(DeviceModel& model);
// The standing value of a code 4 to 12 (and its unit byte; code 5 keeps the
// totalizer unit of the flow record).
void SetVariable(InstrumentState& state, std::uint8_t code, std::uint8_t unit, float value);
void ScriptVariable(InstrumentState& state, std::uint8_t code, const std::vector<float>& values);
// The unit byte of the amplification: voltage in the low nibble, mode in the high.
constexpr std::uint8_t AmplificationUnit(std::uint8_t voltage, std::uint8_t mode) {
    return static_cast<std::uint8_t>((mode << 4) | (voltage & 0x0F));
}

// ---- A model from its data ----
struct VortexData {
    std::string name;
    Identity identity;
    Labels labels;
    SensorLimits sensor;
    RangeSetting range;
    // Block 255: the version of the embedded software (its nibbles in
    // param1) and param2.
    std::uint8_t version = 0x21;
    std::uint8_t versionParam2 = 0x00;
    float pv = 0.0f;                   // in the PV unit
    FlowRecord flow;
    VortexConfig vortex;
    Profile profile;
    // 35 sets the range unit alone and 44 the PV unit alone.
    bool rangeUnitApart = false;
    float totalizer = 0.0f;            // code 5
    float frequency = 0.0f;            // code 4, Hz
    float amplification = 0.0f;        // code 6
    std::uint8_t supplyVoltage = 0;    // code 6's unit byte
    std::uint8_t actualMode = 0;
    float channel = 0.0f;              // code 7
    std::uint8_t overflowCode = 10;    // 10 or 12: the overflow count, the other a spare
    float overflowCount = 0.0f;
};
// The store of data blocks 0 to 25 with block 5 by index 0 to 15 (blocks
// 10, 11 and 12: the cut-off, the K value and the discount factor).
pressure::CalBlockLayout VortexBlockLayout();
// The float flowmeters' commands with the groups above in place of the
// medium record, the totalizer reset and data backup among the writes.
DeviceModel VortexFlowmeter(const VortexData& data);

}  // namespace tvx::sim::vortex
