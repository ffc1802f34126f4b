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
    s.pvUnit = range.unit;
    s.rangeUnit = range.unit;
    s.lowerRange = range.lower;
    s.upperRange = range.upper;
    s.damping = range.damping;
    s.transferFunction = range.transferFunction;
    s.alarmSelect = range.alarmSelect;
}

void KeepRangeUnitApart(DeviceModel& m, bool pvUnitAlone) {
    const CommandHandler range = m.commands.at(35).handler;
    m.commands.at(35).handler = [range](InstrumentState& s, const Request& r) {
        const std::uint8_t pvUnit = s.pvUnit;
        Reply reply = range(s, r);
        s.pvUnit = pvUnit;
        return reply;
    };
    if (!pvUnitAlone) return;
    const CommandHandler unit = m.commands.at(44).handler;
    m.commands.at(44).handler = [unit](InstrumentState& s, const Request& r) {
        const std::uint8_t rangeUnit = s.rangeUnit;
        Reply reply = unit(s, r);
        s.rangeUnit = rangeUnit;
        return reply;
    };
}

}  // namespace tvx::sim
