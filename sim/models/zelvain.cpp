// Zelvain target flowmeter: Yorvant's capacitive instrument under its own
// identity (sim/target).
#include "target/target_commands.h"

namespace tvx::sim::models {

void Register_zelvain(ModelRegistry& registry) {
    registry.add("zelvain", [] { return target::TargetFlowmeter(target::TargetBench("zelvain", 0x52, "FT-703", true)); });
}

}  // namespace tvx::sim::models
