// A transmitter of the other maker from its data.
#include "indexed/indexed_commands.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::indexed {

// Builds a complete instrument model from plain data. The standard model comes first, and its
// state is then filled through a reference, so each setting lands in the model returned. The
// parameters go through the setters the write command uses, so a read finds them at once. Process
// values are refreshed last, from the finished state.
DeviceModel IndexedTransmitter(const IndexedData& d) {
    DeviceModel m = StandardModel(d.name, d.identity);
    InstrumentState& s = m.state;
    SetLabels(s, d.labels);
    SetSensor(s, d.sensor);
    SetRange(s, d.range);
    s.pv = d.pv;
    s.transmitterVariables = {{0, d.range.unit, d.pv}};
    KeepRangeUnitApart(m, false);
    pressure::AddLoopReadingCommands(m);
    AddDeviceParameterCommands(m);
    SetValueParameter(s, kBias, d.range.unit, d.bias);
    SetValueParameter(s, kLowerTrim, d.range.unit, d.lowerTrim);
    SetValueParameter(s, kUpperTrim, d.range.unit, d.upperTrim);
    SetValueParameter(s, kFlowCutoff, d.cutoffUnit, d.cutoff);
    SetParameter(s, kOperationCode,
                 {kNoUnit, static_cast<std::uint8_t>(d.operationCode >> 8), static_cast<std::uint8_t>(d.operationCode)});
    RefreshProcessValues(s);
    return m;
}

}  // namespace tvx::sim::indexed
