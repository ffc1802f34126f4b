// Wendrik float flowmeter: the flow groups (sim/flow) over the level
// instruments' commands, a liquid medium, the flow in m3/h.
#include "flow/flow_commands.h"

namespace tvx::sim::models {

void Register_wendrik(ModelRegistry& registry) {
    registry.add("wendrik", [] { return flow::Flowmeter(flow::FloatBench("wendrik", 0x31, "FT-301")); });
}

}  // namespace tvx::sim::models
