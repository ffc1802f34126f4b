// Commands 128, 129 and 132: the sensor module data.
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Holds the sensor module data as one byte vector in the custom store and serves it to commands
// 128, 129 and 132 and to the accessors. Writers go through ModuleData, which creates the entry
// and brings it to full size; the const readers go through ModuleByte, which leaves the state
// alone. Command 132 also sets the sensor limits, which command 33 uses for its raw count when no
// sensor signal is active.
constexpr std::size_t kModuleDataSize = 22;

std::vector<std::uint8_t>& ModuleData(InstrumentState& s) {
    std::vector<std::uint8_t>& data = s.custom[std::string(kModuleDataKey)];
    // Grows a short entry but does not cut a long one, so indexes 0 to 21 can be written through
    // the result.
    if (data.size() < kModuleDataSize) data.resize(kModuleDataSize, 0);
    return data;
}

std::uint8_t ModuleByte(const InstrumentState& state, std::size_t index) {
    const auto it = state.custom.find(std::string(kModuleDataKey));
    // A missing or short entry reads as 0, the same value ModuleData would fill in.
    return it != state.custom.end() && it->second.size() > index ? it->second[index] : 0;
}

}  // namespace

std::uint8_t ModuleCode(const InstrumentState& state) { return ModuleByte(state, kModuleIndex); }

std::uint8_t RangeCode(const InstrumentState& state) { return ModuleByte(state, kRangeCodeIndex); }

void SetModuleData(InstrumentState& state, std::uint8_t module, std::uint8_t rangeCode) {
    std::vector<std::uint8_t>& data = ModuleData(state);
    data[kModuleIndex] = module;
    data[kRangeCodeIndex] = rangeCode;
}

std::array<std::uint8_t, kMaterialCount> Materials(const InstrumentState& state) {
    std::array<std::uint8_t, kMaterialCount> codes{};
    for (std::size_t i = 0; i < kMaterialCount; ++i) codes[i] = ModuleByte(state, i);
    return codes;
}

void SetMaterials(InstrumentState& state, const std::array<std::uint8_t, kMaterialCount>& codes) {
    std::vector<std::uint8_t>& data = ModuleData(state);
    for (std::size_t i = 0; i < kMaterialCount; ++i) data[i] = codes[i];
}

void AddModuleCommands(DeviceModel& m) {
    // 128: materials, sensor module and range code.
    m.setCommand(128, {[](InstrumentState& s, const Request&) { return reply::Data(ModuleData(s)); }, 0, false});
    // 129: the eleven material codes, as sent; echoes them.
    m.setCommand(129, {[](InstrumentState& s, const Request& r) {
                           std::vector<std::uint8_t>& data = ModuleData(s);
                           for (std::size_t i = 0; i < kMaterialCount; ++i) data[i] = r.data[i];
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, kMaterialCount);
                       },
                       kMaterialCount, true});
    // 132: sensor module, range code, sensor unit and limits.
    m.setCommand(132, {[](InstrumentState& s, const Request& r) {
                           // The guard is in bytes 0 and 1, the module in 2, the range code in 3,
                           // the unit in 4, the upper limit in 5 to 8 and the lower in 9 to 12, 13
                           // bytes in all.
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           const float upper = wire::GetFloat(r.data, 5);
                           const float lower = wire::GetFloat(r.data, 9);
                           // Both limits are checked before the first write, so a refused request
                           // leaves module, unit and limits as they were.
                           if (!std::isfinite(upper) || !std::isfinite(lower)) return reply::Code(rc::kInvalidSelection);
                           SetModuleData(s, r.data[2], r.data[3]);
                           s.sensorUnit = r.data[4];
                           s.sensorUpperLimit = upper;
                           s.sensorLowerLimit = lower;
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, 13);
                       },
                       13, true});
}

}  // namespace tvx::sim::pressure
