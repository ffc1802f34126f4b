/*
 * Extends the room's response decoder with this instrument's commands, working on a copy made once
 * at the first call, so the room's own decoder is left unchanged.
 */
#include "tvx/pages/corvel/elvaro_decoder.h"

#include "tvx/hart/families/elvaro_layouts.h"
#include "tvx/pages/corvel/corvel_table.h"

namespace tvx::pages::corvel::elvaro {

using tvx::hart::DeviceRecord;

const tvx::hart::ResponseDecoder<DeviceRecord>& Decoder() {
    static const tvx::hart::ResponseDecoder<DeviceRecord> decoder = [] {
        tvx::hart::ResponseDecoder<DeviceRecord> d = tvx::pages::corvel::Decoder();
        d.Add(tvx::hart::ElvaroLayouts<DeviceRecord>::kCommands);
        return d;
    }();
    return decoder;
}

}  // namespace tvx::pages::corvel::elvaro
