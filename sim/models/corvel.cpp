// Corvel displacer and torque-tube level transmitter: the level groups
// (sim/level) with the limit calibration and the fixed-point reading in
// percent, the torque-tube values and four local keys.
#include "level/displacer_models.h"

namespace tvx::sim::models {

void Register_corvel(ModelRegistry& registry) {
    registry.add("corvel", [] {
        return level::TorqueTubeTransmitter(level::DisplacerBench("corvel", 0x43, "LT-901", "CORVEL LEVEL TRANSMITTER"));
    });
}

}  // namespace tvx::sim::models
