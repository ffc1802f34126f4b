// The torque-tube and the two-float forms of the level transmitter.
#include <cstdint>

#include "level/displacer_models.h"

namespace tvx::sim::level {

namespace {

constexpr std::uint8_t kUnitMilliamp = code::kUnitMilliamp;
constexpr std::uint8_t kUnitMetrePerSecond = 21;

// The torque tube of the bench: its coefficients, G values, hanging weights
// (g), design densities (g/cm3) and temperature (degC), in blocks 17 to 25.
void StoreBenchTorqueTube(InstrumentState& s) {
    const auto store = [&s](std::uint8_t block, std::uint8_t param1, pressure::CalBlock::Pair a,
                            pressure::CalBlock::Pair b = {}, pressure::CalBlock::Pair c = {}) {
        pressure::CalBlock blockData;
        blockData.blockNumber = block;
        blockData.param1 = param1;
        blockData.pairs = {a, b, c};
        pressure::StoreCalBlock(s, blockData);
    };
    store(17, 0, {0, 0.00012f});
    store(18, 0, {0, 0.00018f});
    store(19, 0, {0, 1.0f});
    store(20, 1, {1, 0.0f}, {2, 0.0f}, {3, 1.0f});   // S316, the G value by hand 1.0
    store(21, 0, {1, 1250.0f}, {2, 820.0f});
    store(23, 0, {kUnitGramPerCm3, 0.0f}, {kUnitGramPerCm3, 1.0f});
    store(24, 0, {code::kUnitDegC, 25.0f});
    store(25, 0, {0, 0.0f});
}

}  // namespace

DeviceModel TorqueTubeTransmitter(const LevelData& data) {
    DeviceModel m = LevelTransmitter(data);
    InstrumentState& s = m.state;
    AddPercentTrimCommands(m);
    SetPercentReadingMode(s, kFixedPointCaptureMode);
    SetDeviceVariable(s, {5, code::kUnitNone, 0.0f});
    SetDeviceVariable(s, {6, code::kUnitNone, 0.0f});
    SetDeviceVariable(s, {kTubeTemperatureVariable, code::kUnitDegC, 25.0f});
    SetDeviceVariable(s, {kWorkingGVariable, code::kUnitNone, 1.0f});
    StoreBenchTorqueTube(s);
    // The torque-tube instrument keeps its displacer height in cm, the unit
    // its displacer page writes and its record names: 80 cm.
    DisplacerRecord displacer;
    displacer.heightUnit = kUnitCentimetre;
    displacer.height = kBenchDisplacerCentimetres;
    SetDisplacer(s, displacer);
    pressure::SetKeyScript(s, {kFourKeysReleased});
    return m;
}

DeviceModel TwoFloatTransmitter(const LevelData& data) {
    DeviceModel m = LevelTransmitter(data);
    InstrumentState& s = m.state;
    m.commands.erase(144);
    m.commands.erase(145);
    AddProbeParamCommands(m);
    struct Default {
        std::uint8_t number;
        ProbeParam param;
    };
    const std::uint8_t pv = data.range.unit;
    for (const Default& d : {Default{0, {kUnitMillimetre, 2600.0f}}, Default{1, {kUnitMillimetre, 50.0f}},
                             Default{2, {kUnitMillimetre, 100.0f}}, Default{3, {kUnitMillimetre, 0.0f}},
                             Default{4, {kUnitMetrePerSecond, 2830.0f}}, Default{5, {pv, 100.0f}},
                             Default{6, {pv, 1900.0f}}, Default{7, {pv, 0.0f}}, Default{8, {pv, 1000.0f}},
                             Default{9, {pv, 100.0f}}, Default{10, {pv, 900.0f}}})
        SetProbeParam(s, d.number, d.param);
    SetDeviceVariable(s, {7, kUnitMilliamp, 12.0f});
    SetDeviceVariable(s, {8, code::kUnitPercent, 50.0f});
    SetDeviceVariable(s, {9, pv, 500.0f});
    SetDeviceVariable(s, {kSecondFloatLastVariable, code::kUnitNone, 0.0f});
    SetLastVariableCode(s, kSecondFloatLastVariable);
    SetLevelReadingMode(s, kFixedPointCaptureMode);
    SetCalFlags(s, 0, 0xC0);
    return m;
}

}  // namespace tvx::sim::level
