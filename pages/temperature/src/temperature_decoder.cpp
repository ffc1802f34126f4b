#include "tvx/pages/temperature/temperature_decoder.h"

#include <algorithm>
#include <vector>

#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/families/temperature_layouts.h"

namespace tvx::pages::temperature {

namespace {

using R = hart::DeviceRecord;
using Commands = std::vector<hart::DecodedCommand<R>>;

// `own` added to `all`, replacing the entry of the same command.
void Merge(Commands& all, std::span<const hart::DecodedCommand<R>> own) {
    for (const auto& c : own) {
        const auto same = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.command == c.command; });
        if (same != all.end()) {
            *same = c;
        } else {
            all.push_back(c);
        }
    }
}

Commands Build(FactoryBlocks blocks) {
    Commands all(hart::StandardDecodedCommands().begin(), hart::StandardDecodedCommands().end());
    Merge(all, hart::AlarmLimitLayouts<R>::kCommands);
    Merge(all, hart::TemperatureLayouts<R>::kCommands);
    if (blocks == FactoryBlocks::Apart) Merge(all, hart::TemperatureLayouts<R>::kFactoryBlockCommands);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.command < b.command; });
    return all;
}

}  // namespace

std::span<const hart::DecodedCommand<R>> DecodedCommands(FactoryBlocks blocks) {
    static const Commands apart = Build(FactoryBlocks::Apart);
    static const Commands general = Build(FactoryBlocks::General);
    return blocks == FactoryBlocks::Apart ? apart : general;
}

const hart::ResponseDecoder<R>& Decoder(FactoryBlocks blocks) {
    static const hart::ResponseDecoder<R> apart{DecodedCommands(FactoryBlocks::Apart)};
    static const hart::ResponseDecoder<R> general{DecodedCommands(FactoryBlocks::General)};
    return blocks == FactoryBlocks::Apart ? apart : general;
}

}  // namespace tvx::pages::temperature
