// Request bytes the vortex room's page tests expect: floats most
// significant byte first, the guard pair and the one-parameter write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"

namespace vortex_test_bytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::vector<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes FloatOf(float v) {
    Bytes b(4);
    tvx::hart::PutFloatBE(b.data(), v);
    return b;
}
inline Bytes Guard() { return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]}; }
// 149 with a byte parameter (byte 3) or a float one (bytes 4 to 7), padded
// to the plug-in's request length.
inline Bytes ByteParameter(std::uint8_t number, std::uint8_t value, std::size_t length) {
    Bytes b = Cat({Guard(), {number, value}});
    b.resize(length, 0);
    return b;
}
inline Bytes FloatParameter(std::uint8_t number, float value, std::size_t length) {
    Bytes b = Cat({Guard(), {number, 0}, FloatOf(value)});
    b.resize(length, 0);
    return b;
}

}  // namespace vortex_test_bytes
