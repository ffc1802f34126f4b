// A vortex (or float) flowmeter model from its data: the float flowmeters'
// commands with the medium pages, the parameter write, the flow and vortex
// configuration and the vortex signal's variables.
#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

// The two codes of the overflow count and the spare value.
constexpr std::uint8_t kCodeTen = 10;
constexpr std::uint8_t kCodeTwelve = 12;
constexpr std::size_t kGuardAlone = 2;

// Marks `command` as a write that takes its request of exactly `n` bytes
// (another length: code 5).
void GuardOnlyWrite(DeviceModel& m, std::uint8_t command, std::size_t n) {
    CommandEntry& entry = m.commands.at(command);
    entry.writes = true;
    entry.handler = [handler = entry.handler, n](InstrumentState& s, const Request& r) {
        return r.data.size() == n ? handler(s, r) : pressure::reply::Code(rc::kTooFewDataBytes);
    };
}

}  // namespace

pressure::CalBlockLayout VortexBlockLayout() {
    return {.lastDataBlock = 25, .pointBlocks = {5}, .onlyBlocks = {0, 3, 5, 9, 10, 11, 12}, .lastIndexes = {}};
}

DeviceModel VortexFlowmeter(const VortexData& d) {
    DeviceModel m = flow::Flowmeter({.name = d.name,
                                     .identity = d.identity,
                                     .labels = d.labels,
                                     .sensor = d.sensor,
                                     .range = d.range,
                                     .dataVersion = d.version,
                                     .pv = d.pv,
                                     .medium = {},
                                     .totalizer = d.totalizer});
    InstrumentState& s = m.state;
    pressure::SetCalBlockLayout(s, VortexBlockLayout());
    pressure::StoreCalBlock(s, {.blockNumber = pressure::kFirmwareBlock, .param1 = d.version, .param2 = d.versionParam2});
    // No ADC window and no excitation: the vortex signal is its own variable 4.
    m.commands.erase(141);
    m.commands.erase(142);
    AddMediumPageCommands(m, d.profile);
    AddParameterCommands(m, d.profile);
    if (d.profile.vortexConfig) AddVortexConfigCommands(m);
    AddFlowConfigCommands(m, d.profile.flowConfig);
    AddVortexLiveCommands(m);
    // The totalizer reset and the data backup (the guard alone) change the instrument.
    GuardOnlyWrite(m, 143, kGuardAlone);
    GuardOnlyWrite(m, 240, kGuardAlone);
    if (d.rangeUnitApart) KeepRangeUnitApart(m, true);
    SetFlowRecord(s, d.flow);
    SetVortexConfig(s, d.vortex);
    s.transmitterVariables.clear();
    SetVariable(s, kVariableFrequency, kUnitHertz, d.frequency);
    SetVariable(s, kVariableTotalizer, d.flow.totalizerUnit, d.totalizer);
    SetVariable(s, kVariableAmplification, AmplificationUnit(d.supplyVoltage, d.actualMode), d.amplification);
    SetVariable(s, kVariableChannel, code::kUnitNone, d.channel);
    SetVariable(s, d.overflowCode, code::kUnitNone, d.overflowCount);
    SetVariable(s, d.overflowCode == kCodeTen ? kCodeTwelve : kCodeTen, code::kUnitNone, 0.0f);
    RefreshProcessValues(s);
    return m;
}

}  // namespace tvx::sim::vortex
