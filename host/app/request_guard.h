// The two bytes in front of every guarded device-specific request (the
// instruments echo them in front of their answer data).
#pragma once

#include <array>
#include <cstdint>

namespace tvx::host {

inline constexpr std::array<std::uint8_t, 2> kRequestGuard = {0x5A, 0xA5};

}  // namespace tvx::host
