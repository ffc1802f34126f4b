// Any answer, of any length, to any command: the decoders stay inside the
// answer and the record.
#include <cstddef>
#include <cstdint>

#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/response_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static tvx::hart::DeviceRecord record;
    static tvx::hart::HostDeviceRecord host;
    const tvx::hart::ByteReader answer(data + 1, size - 1);
    tvx::hart::StandardDecoder().Decode(data[0], answer, record);
    tvx::hart::StandardDecoder().Describe(data[0], answer);
    tvx::hart::DecodeHostResponse(data[0], answer, host);
    // The vibration transmitter's layouts, chosen by kind, block, type and point.
    static const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord> vibration{
        tvx::hart::VibrationLayouts<tvx::hart::DeviceRecord>::kCommands};
    vibration.Decode(data[0], answer, record);
    vibration.Describe(data[0], answer);
    return 0;
}
