// Elvaro two-float level transmitter: the level groups (sim/level) with the
// numbered probe parameters, the second float's and the temperature
// sensor's values, the version byte 0x36 (the user unit of 238 / 239).
#include "level/displacer_models.h"

namespace tvx::sim::models {

void Register_elvaro(ModelRegistry& registry) {
    registry.add("elvaro", [] {
        level::LevelData data = level::DisplacerBench("elvaro", 0x44, "LT-A01", "ELVARO LEVEL TRANSMITTER");
        data.dataVersion = 0x36;
        return level::TwoFloatTransmitter(data);
    });
}

}  // namespace tvx::sim::models
