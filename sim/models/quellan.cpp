// Quellan displacer level transmitter: the level groups with the
// installation data in command 128 and a bridge sensor (sim/level).
#include "level/displacer_models.h"

namespace tvx::sim::models {

void Register_quellan(ModelRegistry& registry) {
    registry.add("quellan", [] { return level::QuellanTransmitter(level::DisplacerBench("quellan", 0x41, "LT-501", "QUELLAN LEVEL TRANSMITTER")); });
}

}  // namespace tvx::sim::models
