// Command 148: the flow configuration of the vortex instruments and of the
// float flowmeter that shares it.
#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

constexpr std::size_t kFullRangeAt = 12;
constexpr std::size_t kTotalizerUnitAt = 19;

}  // namespace

void AddFlowConfigCommands(DeviceModel& m, Profile::Outputs outputs) {
    if (outputs == Profile::Outputs::None) return;
    // The outputs after the full range, or over its two low bytes (the
    // float flowmeter's instrument answers them there).
    const std::size_t outputsAt = outputs == Profile::Outputs::AfterFullRange ? kFullRangeAt + 4 : kFullRangeAt + 2;
    m.setCommand(148, {[outputsAt](InstrumentState& s, const Request& r) {
                           if (!r.data.empty()) return pressure::reply::Code(rc::kTooFewDataBytes);
                           const FlowRecord f = StoredFlowRecord(s);
                           std::vector<std::uint8_t> out(kFullRangeAt, 0);
                           wire::PutFloat(out, f.fullRange);
                           out.resize(kFlowConfigSize, 0);
                           out[outputsAt] = f.alarmCurrentOutput;
                           out[outputsAt + 1] = f.contactAlarmOutput;
                           out[kTotalizerUnitAt] = f.totalizerUnit;
                           return pressure::reply::Data(std::move(out));
                       },
                       0, false});
}

}  // namespace tvx::sim::vortex
