// A vibration transmitter model from its data.
#include "vibration/vibration_commands.h"

namespace tvx::sim::vibration {

// Builds a pressure transmitter from the data, then adds the vibration commands, the scripted keys
// and the starting limits. The base model has to come first, because the block commands copy its
// entries for 201 and 202.
DeviceModel VibrationTransmitter(const VibrationData& d) {
    pressure::TransmitterData t;
    t.name = d.name;
    t.identity = d.identity;
    t.labels = d.labels;
    t.sensor = {.serial = 0x003579, .unit = d.range.unit, .upper = 50.0f, .lower = 0.0f, .minSpan = 1.0f};
    t.range = d.range;
    t.outputForm = pressure::OutputForm::Lumvar;
    t.dataVersion = d.dataVersion;
    t.pv = d.pv;
    t.keysReleased = pressure::kThreeKeysReleased;
    DeviceModel m = pressure::PressureTransmitter(t);
    AddVibrationSettingCommands(m);
    AddVibrationBlockCommands(m);
    AddVibrationLiveCommands(m);
    pressure::AddScriptedKeyStates(m);
    VibrationSettings settings;
    // Without this stored record, command 148 would report every limit as 0.
    for (TypeLimits& type : settings.types) type = {.workAmplitude = 10.0f, .alarmHi = 15.0f, .alarmHiHi = 20.0f};
    SetVibrationSettings(m.state, settings);
    RefreshProcessValues(m.state);
    return m;
}

}  // namespace tvx::sim::vibration
