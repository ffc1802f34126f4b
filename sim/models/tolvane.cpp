// Tolvane pressure transmitter: Savrent's instrument (the sensor record of
// block 48 and the calibration data kept in the sensor and on the main
// board) under a device type of its own, whose store also keeps the two
// records of block 51 (indexes 0 and 1), the coefficients of its
// linearisation curve.
#include <cstdint>
#include <vector>

#include "pressure/pressure_commands.h"

namespace tvx::sim::models {

namespace {

constexpr std::uint8_t kCurveBlock = 51;
constexpr std::uint8_t kCurveLastIndex = 1;

pressure::CalBlockLayout Store() {
    // The pressure transmitters' store, and block 51 beyond its data blocks.
    pressure::CalBlockLayout layout;
    for (int block = 0; block <= layout.lastDataBlock; ++block)
        layout.onlyBlocks.push_back(static_cast<std::uint8_t>(block));
    layout.lastDataBlock = kCurveBlock;
    layout.onlyBlocks.push_back(kCurveBlock);
    layout.pointBlocks.push_back(kCurveBlock);
    layout.lastIndexes.push_back({kCurveBlock, kCurveLastIndex});
    return layout;
}

DeviceModel Make() {
    DeviceModel m = pressure::BenchPressureTransmitter({.name = "tolvane", .deviceType = 0x19, .tag = "PT-T1",
                                                        .softwareRevision = 0x10, .dataVersion = 0x21,
                                                        .keysReleased = pressure::kSavrentKeysReleased});
    pressure::SetCalBlockLayout(m.state, Store());
    pressure::AddSensorMemoryCommands(m);
    return m;
}

}  // namespace

void Register_tolvane(ModelRegistry& registry) { registry.add("tolvane", Make); }

}  // namespace tvx::sim::models
