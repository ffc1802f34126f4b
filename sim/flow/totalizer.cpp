// Command 143 (the totalizer reset) and command 43 (the zero trim) of the
// float flowmeters.
#include <algorithm>

#include "flow/flow_commands.h"

namespace tvx::sim::flow {

namespace {

constexpr std::string_view kResetCountKey = "totalizer resets";
constexpr std::uint8_t kZeroTrimBlock = 9;
constexpr std::uint8_t kZeroTrimBit = 0x20;
// The unit byte the pages write into block 9 with the zero-trim flow.
constexpr std::uint8_t kZeroTrimUnit = code::kUnitKpa;

}  // namespace

std::uint32_t TotalizerResets(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kResetCountKey));
    return it == state.custom.end() ? 0u : static_cast<std::uint32_t>(it->second.size());
}

void AddTotalizerCommands(DeviceModel& m) {
    m.setCommand(143, {[](InstrumentState& s, const Request& r) {
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           auto& vars = s.transmitterVariables;
                           const auto it = std::find_if(vars.begin(), vars.end(),
                                                        [](const DeviceVariable& d) { return d.code == kTotalizerVariable; });
                           if (it != vars.end()) it->value = 0.0f;
                           s.custom[std::string(kResetCountKey)].push_back(1);
                           return pressure::reply::Echo(r, 2);
                       },
                       2, false});
    // 43: the flow it takes away goes into block 9, the zero trim in force.
    pressure::AddZeroIntoBlock(m, {.block = kZeroTrimBlock, .unit = kZeroTrimUnit, .stateBit = kZeroTrimBit});
}

void ProtectTotalizerReset(DeviceModel& model) {
    const auto it = model.commands.find(143);
    if (it != model.commands.end()) it->second.writes = true;
}

}  // namespace tvx::sim::flow
