// Vostrel displacer level transmitter with density temperature
// compensation: the level groups, block 11 by index 0 to 9, a bridge sensor
// (sim/target).
#include "level/displacer_models.h"
#include "target/target_commands.h"

namespace tvx::sim::models {

void Register_vostrel(ModelRegistry& registry) {
    registry.add("vostrel", [] {
        return target::DensityDisplacer(level::DisplacerBench("vostrel", 0x53, "LT-801", "VOSTREL LEVEL TRANSMITTER"));
    });
}

}  // namespace tvx::sim::models
