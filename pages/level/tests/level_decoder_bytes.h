// The byte fixtures the level room's decoder tests and those of the rooms
// derived from it share: a float, the request guard, a calibration block's
// answer, and a record whose block, slots and densities all hold something,
// so that an answer's changes show against it.
#pragma once

#include <cstdint>
#include <vector>

#include "tvx/hart/byte_reader.h"
#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/plugin/testing/bytes.h"

namespace level::testing {

using Bytes = std::vector<std::uint8_t>;
using ::tvx::plugin::testing::Concat;

inline Bytes F(float v) { return ::tvx::plugin::testing::FloatBytes(v); }

inline const Bytes kGuard = {0xA5, 0x5A};

// `data` as the answer to `command`, decoded by `decoder` into `record`.
inline tvx::hart::DecodeOutcome DecodeWith(const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& decoder,
                                           int command, const Bytes& data, tvx::hart::DeviceRecord& record) {
    return decoder.Decode(command, tvx::hart::ByteReader(data), record);
}

// A calibration block answer from its first byte: number, two parameters,
// three (unit, value) pairs.
inline Bytes Block(std::uint8_t number, std::uint8_t p1, std::uint8_t p2, float v1, float v2, float v3) {
    return Concat({{number, p1, p2, 57}, F(v1), {48}, F(v2), {49}, F(v3)});
}

// A record whose calibration block, slots and densities all hold something.
inline tvx::hart::DeviceRecord Filled() {
    tvx::hart::DeviceRecord r;
    r.calBlock = {7, 1, 2, 3, 4.0f, 5, 6.0f, 7, 8.0f};
    r.calType = 9;
    r.compPointCount = 9;
    r.calDensities = {0.5f, 0.6f};
    for (tvx::hart::BlockSlot& s : r.blockSlots) s = {3, {1.0f, 2.0f}};
    return r;
}

}  // namespace level::testing
