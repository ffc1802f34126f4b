// Byte strings as the tests spell out what goes over the line: a float in
// the line's order, the request guard a guarded write begins with, and
// byte strings joined (a list of them, or one after another), so that a
// test does not restate the code under test.
//
//     EXPECT_EQ(sent, Concat({{G0(), G1()}, FloatBytes(2.5f)}));
//     EXPECT_EQ(sent, Cat(Guard(), {5}));
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tvx/hart/request_keys.h"

namespace tvx::plugin::testing {

using Bytes = std::vector<std::uint8_t>;

// `v` as the line carries a float: IEEE 754 single, most significant byte
// first.
inline Bytes FloatBytes(float v) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u)};
}

// The two bytes of the request guard, in the order they are sent.
inline std::uint8_t G0() { return hart::RequestGuard()[0]; }
inline std::uint8_t G1() { return hart::RequestGuard()[1]; }
inline Bytes Guard() { return {G0(), G1()}; }

// `parts` one after the other.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// `b` after `a`.
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace tvx::plugin::testing
