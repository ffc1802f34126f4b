// The displacer level transmitters with the installation data in command
// 128 (Quellan) and their float form (Rostiv).
#pragma once

#include <cstdint>
#include <string>

#include "level/level_commands.h"

namespace tvx::sim::level {

// The bench configuration of the displacer models: maker 0xC5 with the
// device type, a 0 to 1000 mm range on a 2000 mm sensor, the level at 500 mm.
LevelData DisplacerBench(std::string name, std::uint8_t type, std::string tag, std::string message);

// Device variable 4 as the output of the bench bridge (2.5 mV, and 5 mV per
// excitation code step of block 16), clipped to the window of the last 142.
void UseBridgeSensor(InstrumentState& state);

// Quellan's block store: data blocks 0 to 14, 16, 19 and 23; point blocks
// 3, 5, 11, 12 and 13.
pressure::CalBlockLayout QuellanBlockLayout();

// The level transmitter with Quellan's forms: 128 the installation data
// (mounting form, working pressure, working temperature as a float at bytes
// 2 to 5, connection size, displacer and body material, a spare byte, the
// range code at byte 12), 129 storing bytes 0 to 10 as sent; 200 mode 1 as
// the level in mm; variable 4 the output of a bridge that follows the
// excitation code of block 16, clipped to the window of the last 142.
DeviceModel QuellanTransmitter(const LevelData& data);
// Quellan's with the medium density (144, 145), the float data (174, 175)
// and a 173 of 24 bytes of which the first 22 are kept.
DeviceModel RostivTransmitter(const LevelData& data);

}  // namespace tvx::sim::level
