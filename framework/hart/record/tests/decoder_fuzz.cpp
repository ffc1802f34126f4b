// Any answer, of any length, to any command: the decoders stay inside the
// answer and the record.
#include <cstddef>
#include <cstdint>

#include "tvx/hart/response_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static tvx::hart::DeviceRecord record;
    static tvx::hart::HostDeviceRecord host;
    const tvx::hart::ByteReader answer(data + 1, size - 1);
    tvx::hart::StandardDecoder().Decode(data[0], answer, record);
    tvx::hart::StandardDecoder().Describe(data[0], answer);
    tvx::hart::DecodeHostResponse(data[0], answer, host);
    return 0;
}
