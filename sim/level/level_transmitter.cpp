// A displacer level transmitter model from its data: what the level models share.
#include "level/level_commands.h"

namespace tvx::sim::level {

pressure::CalBlockLayout LevelBlockLayout() {
    return {.lastDataBlock = 25, .pointBlocks = {5, 11, 13}, .onlyBlocks = {}, .lastIndexes = {}};
}

void SetCalFlags(InstrumentState& state, std::uint8_t first, std::uint8_t second) {
    pressure::CalBlock block = pressure::StoredCalBlock(state, 0);
    block.param1 = first;
    block.param2 = second;
    pressure::StoreCalBlock(state, block);
}

void AddLevelCommands(DeviceModel& model) {
    AddAlarmLimitCommands(model);
    AddDisplacerCommands(model);
    AddNameplateCommands(model);
    AddLengthTrimCommands(model);
    AddLevelLiveCommands(model);
}

DeviceModel LevelTransmitter(const LevelData& d) {
    pressure::TransmitterData t;
    t.name = d.name;
    t.identity = d.identity;
    t.labels = d.labels;
    t.sensor = d.sensor;
    t.range = d.range;
    t.outputForm = pressure::OutputForm::UserUnitOnly;
    t.variable4 = SignalSource::Reading::Millivolts;
    t.pv = d.pv;
    DeviceModel m = pressure::PressureTransmitter(t);
    InstrumentState& s = m.state;
    pressure::SetCalBlockLayout(s, d.blocks);
    pressure::SetFirmwareByte(s, d.dataVersion);
    // Variable 4 reads the sensor front end in mV from the start.
    SignalSource signal;
    signal.reading = SignalSource::Reading::Millivolts;
    signal.millivolts = 12.5f;
    pressure::SetSensorSignal(s, signal);
    AddLevelCommands(m);
    // The three local keys ZERO, SPAN and MODE, all released until a test
    // scripts them (SetKeyScript).
    pressure::AddScriptedKeyStates(m);
    pressure::SetKeyScript(s, {pressure::kThreeKeysReleased});
    SetAlarmLimits(s, {});
    SetDisplacer(s, {});
    RefreshProcessValues(s);
    return m;
}

}  // namespace tvx::sim::level
