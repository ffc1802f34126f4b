// A float flowmeter model from its data: the level instruments' commands
// with the medium record in place of the displacer record.
#include "flow/flow_commands.h"

namespace tvx::sim::flow {

DeviceModel Flowmeter(const FlowmeterData& d) {
    DeviceModel m = level::LevelTransmitter(
        {.name = d.name, .identity = d.identity, .labels = d.labels, .sensor = d.sensor, .range = d.range,
         .dataVersion = d.dataVersion, .pv = d.pv});
    m.commands.erase(144);
    m.commands.erase(145);
    AddMediumCommands(m);
    AddTotalizerCommands(m);
    SetMedium(m.state, d.medium);
    m.state.transmitterVariables.push_back({kTotalizerVariable, 43, d.totalizer});  // 43: m3
    return m;
}

}  // namespace tvx::sim::flow
