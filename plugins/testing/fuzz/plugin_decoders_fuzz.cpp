// Any answer to any command through the decoders that plug-ins build for
// themselves (Elvaro's probe parameters, Rostiv's float record, Vostrel's
// calibration, Kalvent's vibration blocks, Tolvane's), each held to the
// checks of decoder_checks.h as the families' decoders are.
#include <cstddef>
#include <cstdint>

#include "tvx/pages/corvel/elvaro_decoder.h"
#include "Kalvent/src/profile.h"
#include "Tolvane/src/profile.h"
#include "Vostrel/src/profile.h"
#include "decoder_checks.h"
#include "tvx/pages/quellan/rostiv_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int command = data[0];
    const std::uint8_t* answer = data + 2;
    const std::size_t count = size - 2;
    using decoder_checks::CheckDecoder;
    switch (data[1] % 5) {
        case 0: CheckDecoder(tvx::pages::corvel::elvaro::Decoder(), command, answer, count); break;
        case 1: CheckDecoder(tvx::pages::quellan::rostiv::Decoder(), command, answer, count); break;
        case 2: CheckDecoder(vostrel::Decoder(), command, answer, count); break;
        case 3: CheckDecoder(kalvent::Decoder(), command, answer, count); break;
        default: CheckDecoder(tolvane::Decoder(), command, answer, count); break;
    }
    return 0;
}
