/*
 * Turns a current in mA into the one-byte excitation code and writes such a code to the device as
 * a keyed calibration block.
 */
#include "tvx/pages/sensor/excitation.h"

#include <cmath>

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/block_requests.h"

namespace tvx::pages::sensor {

std::optional<std::uint8_t> ExcitationCodeOf(double mA) {
    if (!std::isfinite(mA) || mA < 0) return std::nullopt;
    // Truncated before the range test, so a fraction above the largest code still passes.
    const double code = std::trunc(mA * kCodesPerMilliamp);
    if (code > kLargestExcitationCode) return std::nullopt;
    return static_cast<std::uint8_t>(code);
}

bool WriteExcitationCode(std::uint8_t code) {
    hart::CalBlock b;
    b.blockNumber = kExcitationWriteBlock;
    b.param1 = hart::ExcitationWriteKey();
    b.param2 = code;
    return plugin::WriteBlock(b) == 1;
}

}  // namespace tvx::pages::sensor
