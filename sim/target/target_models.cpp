// The target flowmeter and the density displacer models from their data.
#include <cctype>
#include <utility>

#include "flow/flow_commands.h"
#include "level/displacer_models.h"
#include "target/target_commands.h"

namespace tvx::sim::target {

namespace {

// Builds two device models on top of the level transmitter: a target flowmeter and a density
// displacer. TargetBench supplies a ready set of flowmeter data, and TargetFlowmeter turns such
// data into a model. Both builders fix the block layout in a copy of the level data before
// LevelTransmitter runs, because the layout goes in with that data. Commands, extra variables and
// the sensor choice are then changed on the finished model.
constexpr std::uint8_t kTotalizerUnit = 43;   // m3
constexpr std::uint8_t kUnitKgPerHour = 75;
constexpr std::uint8_t kLastPlainCode = 5;
constexpr std::uint8_t kLastCapacitiveCode = 11;
constexpr std::uint8_t kCapacitiveSensorVariable = 9;
constexpr std::uint8_t kSpareVariable = 11;

}  // namespace

TargetModel TargetBench(std::string name, std::uint8_t type, std::string tag, bool capacitive) {
    std::string word;
    // Runs before name is moved into the level data below. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (const char c : name) word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    TargetModel t;
    t.level = {.name = std::move(name),
               .identity = {.manufacturerId = 0xC5,
                            .deviceType = type,
                            .deviceRevision = 1,
                            .softwareRevision = 0x10,
                            .hardwareRevision = 0x08,
                            .deviceId = {type, 0x00, 0x51}},
               .labels = {.tag = std::move(tag),
                          .descriptor = "TARGET BENCH",
                          .message = word + " TARGET FLOWMETER",
                          .date = {13, 4, 125},
                          .finalAssembly = 0x000987},
               .sensor = {.serial = 0x003690, .unit = kUnitKgPerHour, .upper = 8000.0f, .lower = 0.0f, .minSpan = 100.0f},
               .range = {.unit = kUnitKgPerHour, .lower = 0.0f, .upper = 5000.0f, .damping = 1.0f},
               .dataVersion = 0x10,
               .pv = 2300.0f};
    t.totalizer = 4321.0f;
    t.capacitive = capacitive;
    return t;
}

pressure::CalBlockLayout TargetBlockLayout() {
    // Block 11 takes point indexes up to 9. The density displacer uses the same layout with block
    // 13 as a further point block.
    return {.lastDataBlock = 25, .pointBlocks = {5, 11}, .onlyBlocks = {}, .lastIndexes = {{11, 9}}};
}

DeviceModel TargetFlowmeter(const TargetModel& t) {
    level::LevelData d = t.level;
    d.blocks = TargetBlockLayout();
    DeviceModel m = level::LevelTransmitter(d);
    InstrumentState& s = m.state;
    // These entries go before the target groups are added; erased later, they would take along
    // whatever a group had registered under the same numbers.
    m.commands.erase(144);
    m.commands.erase(145);
    AddTargetDataCommands(m);
    flow::AddTotalizerCommands(m);
    SetTargetData(s, t.target);
    s.transmitterVariables.push_back({flow::kTotalizerVariable, kTotalizerUnit, t.totalizer});
    // The last code follows the highest variable present: 11 covers the capacitive variables 9 and
    // 11 appended below.
    level::SetLastVariableCode(s, t.capacitive ? kLastCapacitiveCode : kLastPlainCode);
    if (t.capacitive) {
        AddCapacitanceCommands(m);
        SetCapacitanceConfig(s, {});
        s.transmitterVariables.push_back({kCapacitiveSensorVariable, code::kUnitNone, 1024.0f});
        s.transmitterVariables.push_back({kSpareVariable, code::kUnitNone, 0.0f});
    }
    return m;
}

DeviceModel DensityDisplacer(const level::LevelData& data) {
    level::LevelData d = data;
    d.blocks = {.lastDataBlock = 25, .pointBlocks = {5, 11, 13}, .onlyBlocks = {}, .lastIndexes = {{11, 9}}};
    DeviceModel m = level::LevelTransmitter(d);
    level::UseBridgeSensor(m.state);
    return m;
}

}  // namespace tvx::sim::target
