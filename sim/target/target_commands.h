// Device-specific commands of the simulated target flowmeters, on top of
// the level instruments' groups (alarm limits, nameplate, the block store,
// live values) and the float flowmeters' totalizer reset and zero trim:
//
//   target_data.cpp    144 / 145 the target data (fluid density, beta, D, medium)
//   capacitance.cpp    248 / 246 the capacitance configuration of the
//                      capacitive models
//   target_models.cpp  the target flowmeter and the density displacer models
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device_model.h"
#include "level/level_commands.h"

namespace tvx::sim::target {

// ---- Target data (144, 145) ----
struct TargetData {
    // A liquid (water at 20 °C), in the unit the instrument keeps a liquid's
    // density in: 91, g/cm3.
    std::uint8_t densityUnit = 91;
    float density = 0.9982f;
    std::uint8_t betaUnit = 0;
    float beta = 0.6f;
    std::uint8_t diameterUnit = 49;   // mm
    float diameter = 50.0f;
    std::uint8_t medium = 1;          // 0 gas, 1 liquid
};
inline constexpr std::size_t kTargetDataSize = 16;
//   144  answers the 16 bytes: unit and density, unit and beta, unit and D,
//        the medium byte.
//   145  (guard, the 16 bytes) 18 bytes: stores the three values and the
//        medium; echoes the guard and the 16 bytes. The group bytes before
//        the values are not taken as units: the instrument keeps its units
//        of beta and D, and reports the density in kg/m3 for a gas and in
//        g/cm3 for a liquid. A value that is not finite: code 2.
void AddTargetDataCommands(DeviceModel& model);
TargetData StoredTargetData(const InstrumentState& state);
void SetTargetData(InstrumentState& state, const TargetData& data);

// ---- Capacitance configuration (248, 246) ----
// The raw capacitances (pF) the capacitive sensor reports as device
// variables 7 (common mode) and 8 (differential mode), before and after the
// configuration, and the configuration's result code.
struct Capacitances {
    float commonMode = 0.0f;
    float differentialMode = 0.0f;
};
struct CapacitanceConfig {
    Capacitances before{120.0f, 15.0f};
    Capacitances after{100.0f, 10.0f};
    std::uint8_t result = 1;          // 1: configured
};
inline constexpr std::size_t kCapacitanceStateSize = 24;
inline constexpr std::size_t kCapacitanceStateByte = 7;
inline constexpr std::uint8_t kUnitPicofarad = 153;
//   248  (the guard alone, exactly 2 bytes) runs the configuration: the
//        capacitances move to their final values; echoes the guard.
//   246  (no data) 24 bytes, byte 7 the state: 0 before any 248, then the
//        result code.
void AddCapacitanceCommands(DeviceModel& model);
void SetCapacitanceConfig(InstrumentState& state, const CapacitanceConfig& config);
// The state byte 246 answers from now on, as if a configuration had ended so.
void SetCapacitanceState(InstrumentState& state, std::uint8_t code);

// ---- Models ----
struct TargetModel {
    level::LevelData level;
    TargetData target;
    float totalizer = 0.0f;           // device variable 5, m3
    bool capacitive = false;          // Yorvant's and Zelvain's sensor
};
// The block store of the target flowmeters: data blocks 0 to 25, block 5 by
// index 0 to 15, block 11 by index 0 to 9.
pressure::CalBlockLayout TargetBlockLayout();
// The bench configuration of the target models: maker 0xC5 with the device
// type, the flow in kg/h ranged 0 to 5000, a liquid of 0.9982 g/cm3.
TargetModel TargetBench(std::string name, std::uint8_t type, std::string tag, bool capacitive);
DeviceModel TargetFlowmeter(const TargetModel& model);
// The density displacer: the level instrument with block 11 by index 0 to 9
// and a bridge sensor that follows the excitation.
DeviceModel DensityDisplacer(const level::LevelData& data);

}  // namespace tvx::sim::target
