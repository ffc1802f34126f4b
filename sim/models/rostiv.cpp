// Rostiv float level transmitter: Quellan's instrument with the medium
// density, the float data and its longer nameplate write (sim/level).
#include "level/displacer_models.h"

namespace tvx::sim::models {

void Register_rostiv(ModelRegistry& registry) {
    registry.add("rostiv", [] { return level::RostivTransmitter(level::DisplacerBench("rostiv", 0x42, "LT-601", "ROSTIV LEVEL TRANSMITTER")); });
}

}  // namespace tvx::sim::models
