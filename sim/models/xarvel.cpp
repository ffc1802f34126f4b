// Xarvel float flowmeter: Wendrik's instrument (sim/flow) with a 16-point
// user calibration in block 5; the totalizer reset is refused while write
// protected.
#include "flow/flow_commands.h"

namespace tvx::sim::models {

void Register_xarvel(ModelRegistry& registry) {
    registry.add("xarvel", [] {
        DeviceModel m = flow::Flowmeter(flow::FloatBench("xarvel", 0x38, "FT-A01"));
        flow::ProtectTotalizerReset(m);
        return m;
    });
}

}  // namespace tvx::sim::models
