// Request bytes the vortex room's page tests expect: floats most
// significant byte first, the guard pair and the one-parameter write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace vortex_test_bytes {

using Bytes = std::vector<std::uint8_t>;

using ::tvx::plugin::testing::Concat;
inline Bytes FloatOf(float v) { return ::tvx::plugin::testing::FloatBytes(v); }
using ::tvx::plugin::testing::Guard;
// 149 with a byte parameter (byte 3) or a float one (bytes 4 to 7), padded
// to the plug-in's request length.
inline Bytes ByteParameter(std::uint8_t number, std::uint8_t value, std::size_t length) {
    Bytes b = Concat({Guard(), {number, value}});
    b.resize(length, 0);
    return b;
}
inline Bytes FloatParameter(std::uint8_t number, float value, std::size_t length) {
    Bytes b = Concat({Guard(), {number, 0}, FloatOf(value)});
    b.resize(length, 0);
    return b;
}

}  // namespace vortex_test_bytes
