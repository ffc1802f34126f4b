// Any answer to any command through the decoder of every plug-in family
// (the standard pressure set, Lumvar's, Ostrel's, Savrent's, Fenrow's, the
// temperature family's in both forms, the level family's, the torque-tube
// room's, the target flowmeters' and their capacitive form's, the flow
// family's, the vortex room's with its float and line forms, the displacer
// room's, the indexed-parameter instruments', the main program's), each
// held to the checks of decoder_checks.h.
#include <cstddef>
#include <cstdint>

#include "decoder_checks.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/fenrow/fenrow_commands.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/pressure/indexed_parameter_table.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/pages/savrent/savrent_table.h"
#include "tvx/pages/target/target_capacitive_table.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/temperature/temperature_decoder.h"
#include "tvx/pages/vortex/float_table.h"
#include "tvx/pages/vortex/vortex_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int command = data[0];
    const std::uint8_t* answer = data + 2;
    const std::size_t count = size - 2;
    using decoder_checks::CheckDecoder;
    namespace temperature = tvx::pages::temperature;
    namespace vortex = tvx::pages::vortex;
    switch (data[1] % 18) {
        case 0: CheckDecoder(tvx::hart::StandardDecoder(), command, answer, count); break;
        case 1: CheckDecoder(tvx::hart::LumvarDecoder(), command, answer, count); break;
        case 2: CheckDecoder(tvx::pages::ostrel::Decoder(), command, answer, count); break;
        case 3: CheckDecoder(tvx::pages::savrent::Decoder(), command, answer, count); break;
        case 4: CheckDecoder(temperature::Decoder(temperature::FactoryBlocks::Apart), command, answer, count); break;
        case 5: CheckDecoder(tvx::pages::fenrow::Decoder(), command, answer, count); break;
        case 6: CheckDecoder(tvx::pages::level::Decoder(), command, answer, count); break;
        case 7: CheckDecoder(temperature::Decoder(temperature::FactoryBlocks::General), command, answer, count); break;
        case 8: CheckDecoder(tvx::pages::target::Decoder(), command, answer, count); break;
        case 9: CheckDecoder(tvx::pages::target::CapacitiveDecoder(), command, answer, count); break;
        case 10: CheckDecoder(tvx::pages::corvel::Decoder(), command, answer, count); break;
        case 11: CheckDecoder(tvx::hart::HostDecoder(), command, answer, count); break;
        case 12: CheckDecoder(tvx::pages::flow::Decoder(), command, answer, count); break;
        case 13: CheckDecoder(vortex::Decoder(), command, answer, count); break;
        case 14: CheckDecoder(vortex::FloatDecoder(), command, answer, count); break;
        case 15: CheckDecoder(vortex::LineVortexDecoder(), command, answer, count); break;
        case 16: CheckDecoder(tvx::pages::quellan::Decoder(), command, answer, count); break;
        default: CheckDecoder(tvx::pages::pressure::IndexedParameterDecoder(), command, answer, count); break;
    }
    return 0;
}
