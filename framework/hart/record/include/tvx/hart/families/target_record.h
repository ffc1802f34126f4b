// The target flowmeters' part of the plug-in's record: the target data of
// commands 144 and 145 (the measured fluid's density, the ratio beta of the
// target to the pipe, the pipe's inner diameter D, the medium), and what
// their record blocks keep apart from the general block: the calibration
// medium, flow unit and density of record 2, the compensation point count
// of record 4, the compensation table of record 11 and the values of
// records 17 to 25; of the capacitive models (Yorvant, Zelvain) the
// capacitance configuration of command 246 and record 20's coefficient K1.
// Its layouts are in target_layouts.h, beside it; every field keeps its last
// value until the next answer that carries it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tvx/hart/families/comp_table.h"

namespace tvx::hart {

// The medium byte of the target data and of record 2.
inline constexpr std::uint8_t kTargetMediumGas = 0;
inline constexpr std::uint8_t kTargetMediumLiquid = 1;

// Commands 144 / 145: three (unit, value) pairs and the medium byte.
struct TargetData {
    std::uint8_t densityUnit = 0;
    float density = 0.0f;
    std::uint8_t betaUnit = 0;
    float beta = 0.0f;
    std::uint8_t diameterUnit = 0;
    float diameter = 0.0f;
    std::uint8_t medium = 0;

    bool operator==(const TargetData&) const = default;
};

// Record 2 bytes 1 and 2, record 4 byte 1.
struct CalMedium {
    std::uint8_t medium = 0;           // of the user calibration
    std::uint8_t flowUnit = 0;         // the unit its flows were sent in
    std::uint8_t compPointCount = 0;   // temperature compensation points

    bool operator==(const CalMedium&) const = default;
};

// Record 2: the density of the calibration medium (kg/m3).
struct CalDensity {
    std::uint8_t unit = 0;
    float value = 0.0f;

    bool operator==(const CalDensity&) const = default;
};

// Records 17 to 22, 24 and 25 (no page reads them; kept as they come).
struct FamilyRecords {
    float value17 = 0.0f;
    float value18 = 0.0f;
    float value19 = 0.0f;
    std::uint8_t byte20 = 0;
    float value20 = 0.0f;
    std::array<float, 2> pair21{};
    std::array<float, 2> pair22{};
    float value24 = 0.0f;
    std::uint8_t byte25 = 0;

    bool operator==(const FamilyRecords&) const = default;
};

// Command 246 of the capacitive models: 24 bytes, byte 7 the state of the
// capacitance auto-configuration; the others are kept as they come.
inline constexpr std::size_t kCapacitanceConfigSize = 24;
inline constexpr std::size_t kCapacitanceStateByte = 7;

struct TargetRecord {
    TargetData targetData;
    CalMedium calMedium;
    CalDensity calDensity;
    CompTable compTable;
    FamilyRecords familyRecords;
    // The capacitive models' own: filled only by their layouts (246, and
    // record 20 read as the proportionality coefficient K1).
    std::array<std::uint8_t, kCapacitanceConfigSize> capacitanceConfig{};
    float coefficientK1 = 0.0f;

    bool operator==(const TargetRecord&) const = default;
};

}  // namespace tvx::hart
