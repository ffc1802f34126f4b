// A float flowmeter model from its data: the level instruments' commands
// with the medium record in place of the displacer record.
#include <cctype>
#include <utility>

#include "flow/flow_commands.h"

namespace tvx::sim::flow {

DeviceModel Flowmeter(const FlowmeterData& d) {
    DeviceModel m = level::LevelTransmitter(
        {.name = d.name, .identity = d.identity, .labels = d.labels, .sensor = d.sensor, .range = d.range,
         .dataVersion = d.dataVersion, .pv = d.pv, .blocks = d.blocks});
    // The level commands with these numbers go before the medium commands are added under the same
    // ones.
    m.commands.erase(144);
    m.commands.erase(145);
    AddMediumCommands(m);
    AddTotalizerCommands(m);
    SetMedium(m.state, d.medium);
    // Command 143 looks this entry up by its code; without it a reset would be counted but would
    // have no value to clear.
    m.state.transmitterVariables.push_back({kTotalizerVariable, 43, d.totalizer});  // 43: m3
    return m;
}

pressure::CalBlockLayout ElevenPointBlockLayout() {
    pressure::CalBlockLayout layout = level::LevelBlockLayout();
    // Assigned, not appended: this replaces the whole list of the level layout. Last index 10
    // makes 11 points, as counting starts at 0.
    layout.lastIndexes = {{5, 10}};
    return layout;
}

FlowmeterData FloatBench(std::string name, std::uint8_t type, std::string tag) {
    std::string word;
    // toupper takes only unsigned char values and EOF, so a plain char that may be negative is
    // cast first.
    for (const char c : name) word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // The name is moved from here on, so the upper-case copy for the message has to be finished
    // before this line.
    return {.name = std::move(name),
            .identity = {.manufacturerId = 0xC5,
                         .deviceType = type,
                         .deviceRevision = 1,
                         .softwareRevision = 0x10,
                         .hardwareRevision = 0x08,
                         .deviceId = {type, 0x00, 0x42}},
            .labels = {.tag = std::move(tag),
                       .descriptor = "FLOAT BENCH",
                       .message = word + " FLOWMETER",
                       .date = {7, 8, 125},
                       .finalAssembly = 0x000789},
            .sensor = {.serial = 0x001357, .unit = kUnitM3PerHour, .upper = 16.0f, .lower = 0.0f, .minSpan = 0.5f},
            .range = {.unit = kUnitM3PerHour, .lower = 0.0f, .upper = 10.0f, .damping = 1.0f},
            .dataVersion = 0x10,
            .pv = 4.2f,
            .medium = {},
            .totalizer = 1234.5f};
}

}  // namespace tvx::sim::flow
