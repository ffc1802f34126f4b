// Dalvine target flowmeter with the density and temperature compensation
// pages: Ulmarin's instrument (sim/target) under its own type, tag and
// message; the totalizer reset is refused while write protected.
#include "flow/flow_commands.h"
#include "target/target_commands.h"

namespace tvx::sim::models {

void Register_dalvine(ModelRegistry& registry) {
    registry.add("dalvine", [] {
        DeviceModel m = target::TargetFlowmeter(target::TargetBench("dalvine", 0x55, "FT-902", false));
        flow::ProtectTotalizerReset(m);
        return m;
    });
}

}  // namespace tvx::sim::models
