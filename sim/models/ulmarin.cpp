// Ulmarin target flowmeter: the target data, the totalizer and the record
// store of the flow pages (sim/target), the flow in kg/h.
#include "target/target_commands.h"

namespace tvx::sim::models {

void Register_ulmarin(ModelRegistry& registry) {
    registry.add("ulmarin", [] { return target::TargetFlowmeter(target::TargetBench("ulmarin", 0x50, "FT-701", false)); });
}

}  // namespace tvx::sim::models
