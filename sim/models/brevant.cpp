// Brevant target flowmeter: Ulmarin's instrument (sim/target) under its own
// type, tag and message; the totalizer reset is refused while write
// protected.
#include "flow/flow_commands.h"
#include "target/target_commands.h"

namespace tvx::sim::models {

void Register_brevant(ModelRegistry& registry) {
    registry.add("brevant", [] {
        DeviceModel m = target::TargetFlowmeter(target::TargetBench("brevant", 0x54, "FT-901", false));
        flow::ProtectTotalizerReset(m);
        return m;
    });
}

}  // namespace tvx::sim::models
