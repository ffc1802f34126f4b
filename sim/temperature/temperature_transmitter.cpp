// A temperature transmitter model from its data: what the temperature models share.
#include "temperature/temperature_commands.h"

namespace tvx::sim::temperature {

namespace {

// The input channel's readings at the two settings of the maker's input
// calibration (Pt100 and Pt1000 in three-wire connection).
constexpr FactoryReadings kPt100Readings{.variable7 = 30.0f, .variable8 = 100.0f};
constexpr FactoryReadings kPt1000Readings{.variable7 = 300.0f, .variable8 = 1000.0f};

}  // namespace

DeviceModel TemperatureTransmitter(const TemperatureData& d) {
    pressure::TransmitterData t;
    t.name = d.name;
    t.identity = d.identity;
    t.labels = d.labels;
    const std::uint8_t unit = d.range.unit;
    t.sensor = {.serial = d.sensorSerial,
                .unit = unit,
                .upper = CelsiusToUnit(unit, d.sensorUpper),
                .lower = CelsiusToUnit(unit, d.sensorLower),
                .minSpan = CelsiusToUnit(unit, d.minSpan) - CelsiusToUnit(unit, 0.0f)};
    t.range = d.range;
    t.outputForm = pressure::OutputForm::Framework;
    t.variable4 = SignalSource::Reading::Millivolts;
    t.dataVersion = d.dataVersion;
    t.pv = d.pv;
    t.keysReleased = pressure::kThreeKeysReleased;
    DeviceModel m = pressure::PressureTransmitter(t);
    // The pressure trim has no place in a temperature instrument.
    m.commands.erase(130);
    m.commands.erase(131);
    AddTemperatureBlockCommands(m);
    AddInputConfigCommands(m, d.lastColdJunctionCode);
    AddTemperatureLiveCommands(m);
    AddPvUnitCommands(m);
    AddPanelCommands(m);
    level::AddAlarmLimitCommands(m);

    InstrumentState& s = m.state;
    s.dynamicVariables = {{1, kUnitDegC, 23.4f}};
    SetInputConfig(s, d.input);
    SetInputValues(s, {});
    SetFactoryReadings(s, kPt100, kPt100Readings);
    SetFactoryReadings(s, kPt1000, kPt1000Readings);
    level::SetAlarmLimits(s, {.upperUnit = kUnitDegC, .upper = 2000.0f, .lowerUnit = kUnitDegC, .lower = -300.0f});
    pressure::CalBlock excitation;
    excitation.blockNumber = kExcitationCurrentBlock;
    excitation.pairs[0].value = d.excitationCurrent;
    pressure::StoreCalBlock(s, excitation);
    RefreshProcessValues(s);
    return m;
}

}  // namespace tvx::sim::temperature
