// The calibration-block requests of the vibration transmitter's pages: the
// read with both parameters (guard, block, param1, param2) and the write
// with the codes 1, 2 and 3 before its three values.
#pragma once

#include <cstdint>

#include "tvx/hart/device_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/block_requests.h"

namespace tvx::pages::vibration {

// The calibration flags of block 0, as the record keeps them.
inline std::uint8_t CalFlagsOf(const tvx::hart::DeviceRecord& r) {
    return static_cast<const tvx::hart::VibrationRecord&>(r).calFlags;
}

inline bool ReadTypedBlock(std::uint8_t block, std::uint8_t param1, std::uint8_t param2) {
    tvx::hart::RequestWriter r;
    r.Guard().Byte(block).Byte(param1).Byte(param2);
    return tvx::hart::SendRequest(tvx::plugin::kReadBlockCommand, r) == 1;
}

inline bool WriteTypedBlock(std::uint8_t block, std::uint8_t param1, std::uint8_t param2, float value1 = 0.0f,
                            float value2 = 0.0f) {
    tvx::hart::RequestWriter r;
    r.Guard().Byte(block).Byte(param1).Byte(param2);
    r.Byte(1).Float(value1).Byte(2).Float(value2).Byte(3).Float(0.0f);
    return tvx::hart::SendRequest(tvx::plugin::kWriteBlockCommand, r) == 1;
}

}  // namespace tvx::pages::vibration
