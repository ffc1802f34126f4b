// One transaction through the in-process host's five functions, and the
// request bytes the model tests build.
#pragma once

#include <cstdint>
#include <vector>

#include "device_model.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/model_host.h"

namespace tvx::sim::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes Float(float v) {
    Bytes out;
    wire::PutFloat(out, v);
    return out;
}
inline Bytes Guarded(const Bytes& rest) { return Cat(pressure::GuardBytes(), rest); }
// A code byte (a unit) and a float, as the blocks and limits carry them.
inline Bytes Pair(std::uint8_t unit, float value) { return Cat({unit}, Float(value)); }
inline float FloatAt(const Bytes& data, std::size_t offset) { return wire::GetFloat(data, offset); }
// A 201 request: guard, block, param1, param2, then zeros or the pairs given.
inline Bytes Block(std::uint8_t block, std::uint8_t p1 = 0, std::uint8_t p2 = 0, Bytes pairs = {}) {
    pairs.resize(15, 0);
    return Guarded(Cat({block, p1, p2}, pairs));
}
// A 202 request for the block (at the point index).
inline Bytes Read(std::uint8_t block, std::uint8_t index = 0) { return Guarded({block, index, 0}); }

struct Answer {
    int ok = 0;
    std::uint8_t code = 0;
    Bytes data;
};

inline Answer Transact(int command, const Bytes& request = {}) {
    const hart::HartCallbacks cb = plugin::testing::ModelHost::Callbacks();
    cb.setHartRequest(static_cast<std::uint32_t>(request.size()), request.data());
    Answer a;
    a.ok = cb.sendHartCommand(command);
    std::uint8_t buffer[128] = {};
    cb.getHartResponse(buffer);
    a.code = buffer[1];
    a.data.assign(buffer + 3, buffer + 3 + (buffer[0] >= 2 ? buffer[0] - 2 : 0));
    return a;
}

// The version byte: the first parameter of block 255.
inline std::uint8_t DataVersion() { return Transact(202, Read(255)).data.at(1); }

}  // namespace tvx::sim::testing
