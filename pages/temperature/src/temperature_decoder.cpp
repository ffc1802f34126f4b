/*
 * Builds the response decoders for temperature devices from the standard commands, the alarm limit
 * layouts and the temperature layouts, with separate factory block layouts on request.
 */
#include "tvx/pages/temperature/temperature_decoder.h"

#include "tvx/hart/families/alarm_limit_layouts.h"
#include "tvx/hart/families/temperature_layouts.h"

namespace tvx::pages::temperature {

namespace {

using R = hart::DeviceRecord;

hart::ResponseDecoder<R> Build(FactoryBlocks blocks) {
    hart::ResponseDecoder<R> d{hart::StandardDecodedCommands()};
    d.Add(hart::AlarmLimitLayouts<R>::kCommands);
    d.Add(hart::TemperatureLayouts<R>::kCommands);
    if (blocks == FactoryBlocks::Apart) d.Add(hart::TemperatureLayouts<R>::kFactoryBlockCommands);
    return d;
}

}  // namespace

const hart::ResponseDecoder<R>& Decoder(FactoryBlocks blocks) {
    // Both variants are built once, on the first call, so the returned reference stays valid for
    // later callers.
    static const hart::ResponseDecoder<R> apart = Build(FactoryBlocks::Apart);
    static const hart::ResponseDecoder<R> general = Build(FactoryBlocks::General);
    return blocks == FactoryBlocks::Apart ? apart : general;
}

}  // namespace tvx::pages::temperature
