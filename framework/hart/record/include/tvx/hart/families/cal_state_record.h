// The calibration state byte that more than one family's instruments
// answer (the vibration transmitter in its block 0, the Fenrow transmitter
// in command 220's kind 0). One field of the record, whatever family wrote
// it: a plug-in decodes only its own family's commands.
#pragma once

#include <cstdint>

namespace tvx::hart {

struct CalStateRecord {
    std::uint8_t calState = 0;
    bool operator==(const CalStateRecord&) const = default;
};

}  // namespace tvx::hart
