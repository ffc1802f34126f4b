// Yorvant target flowmeter with a capacitive sensor and its configuration
// (sim/target).
#include "target/target_commands.h"

namespace tvx::sim::models {

void Register_yorvant(ModelRegistry& registry) {
    registry.add("yorvant", [] { return target::TargetFlowmeter(target::TargetBench("yorvant", 0x51, "FT-702", true)); });
}

}  // namespace tvx::sim::models
