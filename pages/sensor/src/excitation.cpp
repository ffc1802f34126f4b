#include "tvx/pages/sensor/excitation.h"

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/block_requests.h"

namespace tvx::pages::sensor {

bool WriteExcitationCode(std::uint8_t code) {
    hart::CalBlock b;
    b.blockNumber = kExcitationWriteBlock;
    b.param1 = hart::ExcitationWriteKey();
    b.param2 = code;
    return plugin::WriteBlock(b) == 1;
}

}  // namespace tvx::pages::sensor
