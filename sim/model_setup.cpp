/*
 * Builds the common start of a model and fills its state from three plain structs for labels,
 * sensor and range. StandardModel comes first, because KeepRangeUnitApart wraps handlers that must
 * already be in the command table.
 */
#include "model_setup.h"

#include <utility>

namespace tvx::sim {

DeviceModel StandardModel(std::string name, const Identity& identity) {
    DeviceModel m;
    m.name = std::move(name);
    m.state.identity = identity;
    AddStandardCommands(m);
    return m;
}

void SetLabels(InstrumentState& s, const Labels& labels) {
    s.tag = labels.tag;
    s.descriptor = labels.descriptor;
    s.message = labels.message;
    s.date = labels.date;
    s.finalAssembly = labels.finalAssembly;
}

void SetSensor(InstrumentState& s, const SensorLimits& sensor) {
    s.sensorSerial = sensor.serial;
    s.sensorUnit = sensor.unit;
    s.sensorUpperLimit = sensor.upper;
    s.sensorLowerLimit = sensor.lower;
    s.sensorMinSpan = sensor.minSpan;
}

void SetRange(InstrumentState& s, const RangeSetting& range) {
    // One unit code goes to both fields, so they start equal even in a model that later keeps them
    // apart.
    s.pvUnit = range.unit;
    s.rangeUnit = range.unit;
    s.lowerRange = range.lower;
    s.upperRange = range.upper;
    s.damping = range.damping;
    s.transferFunction = range.transferFunction;
    s.alarmSelect = range.alarmSelect;
}

namespace {

// `handler` with the state's `field` as it was before it ran.
CommandHandler Keeping(CommandHandler handler, std::uint8_t InstrumentState::*field) {
    return [handler = std::move(handler), field](InstrumentState& s, const Request& r) {
        // Saved before the handler runs and put back after it, so the handler still does all its
        // other work and its reply passes through unchanged.
        const std::uint8_t kept = s.*field;
        Reply reply = handler(s, r);
        s.*field = kept;
        return reply;
    };
}

}  // namespace

void KeepRangeUnitApart(DeviceModel& m, bool pvUnitAlone) {
    // Throws if command 35 is absent.
    m.commands.at(35).handler = Keeping(m.commands.at(35).handler, &InstrumentState::pvUnit);
    if (pvUnitAlone) m.commands.at(44).handler = Keeping(m.commands.at(44).handler, &InstrumentState::rangeUnit);
}

}  // namespace tvx::sim
