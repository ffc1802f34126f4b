// Quellan's and Rostiv's forms of the level transmitter.
#include "level/displacer_models.h"

#include <algorithm>
#include <utility>

namespace tvx::sim::level {

namespace {

// The bridge of the bench sensor: mV per excitation code step, and its
// output with the excitation off.
constexpr float kBridgeMillivoltsPerCode = 5.0f;
constexpr float kBridgeOffsetMillivolts = 2.5f;
constexpr std::size_t kRostivNameplateRequest = 24;
constexpr std::uint8_t kSpare = 255;

}  // namespace

LevelData DisplacerBench(std::string name, std::uint8_t type, std::string tag, std::string message) {
    return {.name = std::move(name),
            .identity = {.manufacturerId = 0xC5,
                         .deviceType = type,
                         .deviceRevision = 1,
                         .softwareRevision = 0x10,
                         .hardwareRevision = 0x08,
                         .deviceId = {type, 0x00, 0x31}},
            .labels = {.tag = std::move(tag),
                       .descriptor = "DISPLACER BENCH",
                       .message = std::move(message),
                       .date = {11, 3, 125},
                       .finalAssembly = 0x000654},
            .sensor = {.serial = 0x002580, .unit = kUnitMillimetre, .upper = 2000.0f, .lower = 0.0f, .minSpan = 50.0f},
            .range = {.unit = kUnitMillimetre, .lower = 0.0f, .upper = 1000.0f, .damping = 1.0f},
            .dataVersion = 0x10,
            .pv = 500.0f};
}

void UseBridgeSensor(InstrumentState& state) {
    SignalSource bridge;
    bridge.bridge = true;
    bridge.millivoltsPerCode = kBridgeMillivoltsPerCode;
    bridge.offsetMillivolts = kBridgeOffsetMillivolts;
    bridge.reading = SignalSource::Reading::Millivolts;
    pressure::SetSensorSignal(state, bridge);
}

pressure::CalBlockLayout QuellanBlockLayout() {
    return {.lastDataBlock = 23,
            // Block 3 is the user calibration's one count record; 5 its points.
            .pointBlocks = {5, 11, 12, 13},
            .onlyBlocks = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 19, 23},
            .lastIndexes = {}};
}

DeviceModel QuellanTransmitter(const LevelData& data) {
    LevelData d = data;
    d.blocks = QuellanBlockLayout();
    DeviceModel m = LevelTransmitter(d);
    InstrumentState& s = m.state;
    SetModeOneIsLevel(s);
    // Installation data: mounting form, working pressure, 85.0 degC, connection
    // size, displacer and body material, the spare byte; the materials of the
    // pressure transmitters' 128 take the same bytes.
    std::array<std::uint8_t, pressure::kMaterialCount> install{1, 2, 0, 0, 0, 0, 3, 1, 2, kSpare, kSpare};
    std::vector<std::uint8_t> temperature;
    wire::PutFloat(temperature, 85.0f);
    std::copy(temperature.begin(), temperature.end(), install.begin() + 2);
    pressure::SetMaterials(s, install);
    UseBridgeSensor(s);
    return m;
}

DeviceModel RostivTransmitter(const LevelData& data) {
    DeviceModel m = QuellanTransmitter(data);
    AddFloatCommands(m);
    AddNameplateCommands(m, kRostivNameplateRequest);
    // Water, in the unit Rostiv's page names g/cm3 (code 90; its 91 is kg/m3).
    constexpr std::uint8_t kRostivGramPerCm3 = 90;
    SetMediumDensity(m.state, kRostivGramPerCm3, 0.998f);
    return m;
}

}  // namespace tvx::sim::level
