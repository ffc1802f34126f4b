// Fenrow pressure transmitter: a diffused-silicon sensor and a command set of
// its own (sim/fenrow): the guided user calibration, the maker's guided
// linearisation into a 21-slot table and its temperature compensation of
// 10 × 3 cells, the excitation and AD range settings and the EEPROM backup,
// behind the Fenrow guard of Keys.ini. It leaves the factory uncalibrated.
#include "fenrow/fenrow_commands.h"

namespace tvx::sim::models {

namespace {

DeviceModel MakeFenrow() { return fenrow::FenrowTransmitter({.name = "fenrow", .deviceType = 0x1C, .tag = "PT-F1"}); }

}  // namespace

void Register_fenrow(ModelRegistry& registry) { registry.add("fenrow", MakeFenrow); }

}  // namespace tvx::sim::models
