// Device-specific commands of the simulated float flowmeters, on top of the
// level instruments' groups they share (alarm limits, nameplate, the block
// store, live values): the medium record (144, 145) in place of the
// displacer record, the totalizer reset (143) and the zero trim (43).
//
//   medium.cpp      144 / 145 the medium and its two records
//   totalizer.cpp   143 the totalizer reset, 43 the zero trim into block 9
//   flowmeter.cpp   a float flowmeter model from its data
#pragma once

#include <cstdint>
#include <string>

#include "device_model.h"
#include "level/level_commands.h"

namespace tvx::sim::flow {

inline constexpr std::uint8_t kUnitKgPerM3 = 92;
inline constexpr std::uint8_t kUnitMpa = 237;
inline constexpr std::uint8_t kUnitKelvin = 35;
inline constexpr std::uint8_t kUnitM3PerHour = 19;
inline constexpr std::uint8_t kLiquid = 0;
inline constexpr std::uint8_t kGas = 1;

// The medium the instrument measures and both media's records.
struct MediumData {
    std::uint8_t mediumType = kLiquid;
    float liquidDensity = 0.998f;     // g/cm3
    float floatDensity = 7.9f;        // g/cm3
    float gasDensity = 1.29f;         // kg/m3
    float gasPressure = 0.5f;         // MPa
    float gasTemperature = 293.15f;   // K
};
// The first byte of every 144 answer (its meaning is the instrument's own).
inline constexpr std::uint8_t kMediumFirstByte = 0x01;
//   144  (selector: 0 liquid, 1 gas) the first byte, the medium type and
//        the selected record: three (unit, value) pairs, liquid 91 density,
//        91 float density, 0 and 0; gas 92 density, 237 pressure, 35
//        temperature. Another selector: code 2.
//   145  (guard, medium type, three pairs) 18 bytes: sets the medium type
//        and that medium's record; echoes. A medium other than 0 and 1, or
//        a value that is not finite: code 2.
void AddMediumCommands(DeviceModel& model);
MediumData StoredMedium(const InstrumentState& state);
void SetMedium(InstrumentState& state, const MediumData& medium);

//   143  (the guard alone) resets the totalizer (device variable 5) to 0;
//        echoes the guard.
//   43   the standard zero (the present value becomes zero), and block 9
//        keeps the flow it had (unit 12, as the pages write it) with bit
//        0x20 of block 0's first flag byte set.
inline constexpr std::uint8_t kTotalizerVariable = 5;
void AddTotalizerCommands(DeviceModel& model);
// 143 answering code 7 while write protected, as the other writes do.
void ProtectTotalizerReset(DeviceModel& model);
std::uint32_t TotalizerResets(const InstrumentState& state);

struct FlowmeterData {
    std::string name;
    Identity identity;
    Labels labels;
    SensorLimits sensor;
    RangeSetting range;
    std::uint8_t dataVersion = 0x10;
    float pv = 0.0f;
    MediumData medium;
    float totalizer = 0.0f;           // device variable 5, m3
    pressure::CalBlockLayout blocks = level::LevelBlockLayout();
};
// A level transmitter's commands with the flow groups in place of the
// displacer record.
DeviceModel Flowmeter(const FlowmeterData& data);

// The block store of the float flowmeters with an 11-point user
// calibration: the level store with block 5 by index 0 to 10 only.
pressure::CalBlockLayout ElevenPointBlockLayout();
// The bench configuration of the float flowmeter models: maker 0xC5 with
// the device type, a liquid flow in m3/h ranged 0 to 10 on a 16 m3/h
// sensor, the message from the name.
FlowmeterData FloatBench(std::string name, std::uint8_t type, std::string tag);

}  // namespace tvx::sim::flow
