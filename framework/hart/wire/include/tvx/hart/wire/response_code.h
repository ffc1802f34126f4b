// Which response codes fail a command, the one rule of the main program's
// transport (its message log) and of the test host that stands in for it.
#pragma once

#include <cstdint>

namespace tvx::hart::wire {

// True when response code `code` fails the command: 2..7, 9..16, 28, 32 and
// 64. Every other code (0, 1, 8, 17..27, 29..31, 33..63, 65..127) succeeds;
// device-status bits never fail a command. A code with bit 7 set is a
// communication error the link has refused before this rule is asked; it
// fails too.
constexpr bool ResponseCodeFails(std::uint8_t code) {
    if ((code & 0x80) != 0) return true;
    if (code >= 2 && code <= 7) return true;
    if (code >= 9 && code <= 16) return true;
    return code == 28 || code == 32 || code == 64;
}

}  // namespace tvx::hart::wire
