// The medium compensation table the flow and density instruments keep in
// record 11 of their record blocks, one point per record: a temperature, a
// density and a third value. Each family's record layouts fill the same
// table with their own columns; a point index past the table changes no
// entry.
#pragma once

#include <array>
#include <cstddef>

namespace tvx::hart {

inline constexpr std::size_t kCompTablePoints = 10;

struct CompTable {
    std::array<float, kCompTablePoints> temperature{};   // degC
    std::array<float, kCompTablePoints> density{};       // kg/m3
    std::array<float, kCompTablePoints> third{};

    bool operator==(const CompTable&) const = default;
};

}  // namespace tvx::hart
