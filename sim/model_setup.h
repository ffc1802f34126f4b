// The start of a model: a name, an identity and the standard commands, then
// the configuration it comes with, in three parts that models give whole.
// What a part leaves out keeps the value InstrumentState starts with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device_model.h"

namespace tvx::sim {

// The texts and numbers an instrument is labelled with.
struct Labels {
    std::string tag;
    std::string descriptor;
    std::string message;
    std::array<std::uint8_t, 3> date{1, 1, 100};  // day, month, year − 1900
    std::uint32_t finalAssembly = 0;
};

// The sensor: serial number, unit and limits.
struct SensorLimits {
    std::uint32_t serial = 0;
    std::uint8_t unit = code::kUnitKpa;
    float upper = 100.0f;
    float lower = 0.0f;
    float minSpan = 1.0f;
};

// The range and output; the primary variable is in the range unit.
struct RangeSetting {
    std::uint8_t unit = code::kUnitKpa;
    float lower = 0.0f;
    float upper = 100.0f;
    float damping = 0.0f;
    std::uint8_t transferFunction = 0;
    std::uint8_t alarmSelect = 0;
};

// A model of that name and identity with the standard commands.
DeviceModel StandardModel(std::string name, const Identity& identity);

void SetLabels(InstrumentState& state, const Labels& labels);
void SetSensor(InstrumentState& state, const SensorLimits& sensor);
void SetRange(InstrumentState& state, const RangeSetting& range);

// An instrument that keeps the unit of its range values apart from the unit
// of its primary variable: command 35 sets the range unit alone and, when
// `pvUnitAlone`, command 44 the PV unit alone (else 44 sets both, as the
// standard command does). Call after the standard commands are in place.
void KeepRangeUnitApart(DeviceModel& model, bool pvUnitAlone);

}  // namespace tvx::sim
