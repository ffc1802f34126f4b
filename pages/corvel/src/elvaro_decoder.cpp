#include "tvx/pages/corvel/elvaro_decoder.h"

#include <vector>

#include "tvx/hart/families/elvaro_layouts.h"
#include "tvx/pages/corvel/corvel_table.h"

namespace tvx::pages::corvel::elvaro {

using tvx::hart::DecodedCommand;
using tvx::hart::DeviceRecord;

std::span<const DecodedCommand<DeviceRecord>> DecodedCommands() {
    static const std::vector<DecodedCommand<DeviceRecord>> commands = [] {
        const tvx::hart::ResponseDecoder<DeviceRecord>& room = tvx::pages::corvel::Decoder();
        tvx::hart::ResponseDecoder<DeviceRecord> set = room;
        for (const auto& c : tvx::hart::ElvaroLayouts<DeviceRecord>::kCommands) set.Add(c);
        std::vector<DecodedCommand<DeviceRecord>> all;
        for (int command = 0; command < 256; ++command)
            if (const auto* c = set.Find(command)) all.push_back(*c);
        return all;
    }();
    return commands;
}

const tvx::hart::ResponseDecoder<DeviceRecord>& Decoder() {
    static const tvx::hart::ResponseDecoder<DeviceRecord> decoder{DecodedCommands()};
    return decoder;
}

}  // namespace tvx::pages::corvel::elvaro
