// Ambrel float flowmeter: Wendrik's instrument (sim/flow) with an 11-point
// user calibration (block 5 by index 0 to 10 only); the totalizer reset is
// refused while write protected.
#include "flow/flow_commands.h"

namespace tvx::sim::models {

void Register_ambrel(ModelRegistry& registry) {
    registry.add("ambrel", [] {
        flow::FlowmeterData data = flow::FloatBench("ambrel", 0x39, "FT-A02");
        data.blocks = flow::ElevenPointBlockLayout();
        DeviceModel m = flow::Flowmeter(data);
        flow::ProtectTotalizerReset(m);
        return m;
    });
}

}  // namespace tvx::sim::models
