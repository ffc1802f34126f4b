// A pressure transmitter model from its data: what the family models share.
#include <cctype>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

DeviceModel PressureTransmitter(const TransmitterData& d) {
    DeviceModel m = StandardModel(d.name, d.identity);
    InstrumentState& s = m.state;
    s.pv = d.pv;
    s.privateLabel = d.privateLabel;
    SetLabels(s, d.labels);
    SetSensor(s, d.sensor);
    SetRange(s, d.range);
    s.dynamicVariables = {{1, code::kUnitDegC, 23.4f}};
    // This replaces the whole list, so it must come before the signal is refreshed, or the entry
    // for variable 4 would be lost.
    s.transmitterVariables = {{0, d.range.unit, 0.0f}, {1, code::kUnitDegC, 23.4f}, {2, code::kUnitMilliamp, 0.0f}};
    AddPressureCommands(m);
    AddOutputBlockCommands(m, d.outputForm);
    SetModuleData(s, d.sensorModule, d.rangeCode);
    SetMaterials(s, d.materials);
    SetFirmwareByte(s, d.dataVersion);
    // The family models read their signal in ADC counts from the start; the
    // kestrin model's variable 4 follows the scripted pressure until a test
    // sets a signal.
    SignalSource signal;
    signal.reading = d.variable4;
    // Going through SetSensorSignal marks the signal active. The plain assignment leaves the flag
    // at its default but still records the chosen reading.
    if (d.variable4 == SignalSource::Reading::Counts) SetSensorSignal(s, signal);
    else s.sensorSignal = signal;
    // Needed for the plain assignment, which doesn't add variable 4 itself. After SetSensorSignal
    // it only writes the same value again.
    RefreshSensorSignal(s);
    SetKeyScript(s, {d.keysReleased});
    return m;
}

// Gives the values the bench models share; a caller changes single fields before passing the
// result to PressureTransmitter.
TransmitterData BenchTransmitter(std::string name, std::uint8_t deviceType, std::string tag) {
    std::string word;
    // Underscores become spaces and letters capitals, so "unit_a" gives "UNIT A". The cast is
    // needed because std::toupper is undefined for negative char values. The loop must run before
    // the name is moved from below.
    for (const char c : name) word.push_back(c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    TransmitterData d;
    d.name = std::move(name);
    d.identity = {.manufacturerId = 0xC5,
                  .deviceType = deviceType,
                  .deviceRevision = 1,
                  .softwareRevision = 0x10,
                  .hardwareRevision = 0x08,
                  .deviceId = {deviceType, 0x00, 0x01}};
    d.labels = {.tag = std::move(tag),
                .descriptor = word + " BENCH",
                .message = word + " PRESSURE TRANSMITTER",
                .date = {2, 3, 125},
                .finalAssembly = 0x000123};
    d.sensor = {.serial = 0x001234, .unit = code::kUnitKpa, .upper = 1000.0f, .lower = -100.0f, .minSpan = 10.0f};
    d.range = {.unit = code::kUnitKpa, .lower = 0.0f, .upper = 400.0f, .damping = 1.0f};
    d.variable4 = SignalSource::Reading::Counts;
    // Lies inside the range set above, at 120 / 400 or 30 percent of it.
    d.pv = 120.0f;
    return d;
}

// The family's own values replace the shared ones before the model is built, because
// PressureTransmitter copies the data into the state and later changes to d would have no effect.
// The software revision set here overrides the shared 0x10.
DeviceModel BenchPressureTransmitter(const BenchFamily& family) {
    TransmitterData d = BenchTransmitter(family.name, family.deviceType, family.tag);
    d.identity.softwareRevision = family.softwareRevision;
    d.dataVersion = family.dataVersion;
    d.outputForm = family.outputForm;
    d.keysReleased = family.keysReleased;
    return PressureTransmitter(d);
}

}  // namespace tvx::sim::pressure
