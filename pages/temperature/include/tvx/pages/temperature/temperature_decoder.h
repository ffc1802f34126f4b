// The temperature transmitters' decoded commands: the standard set with the
// alarm limits (138, 139), the PV unit of 44, the measuring input of 144
// and 145 (tvx/hart/families/temperature_layouts.h) and, where the plug-in
// keeps the maker's input calibration apart, the factory blocks of 201 and
// 202. Every other command changes nothing.
#pragma once

#include "tvx/hart/response_decoders.h"

namespace tvx::pages::temperature {

// Where the answers of calibration blocks 14 and 26 to 29 go.
enum class FactoryBlocks {
    Apart,     // into the record's factory calibration, the block number into the calibration block
    General,   // like every other block, into the calibration block
};

const hart::ResponseDecoder<hart::DeviceRecord>& Decoder(FactoryBlocks blocks = FactoryBlocks::Apart);

}  // namespace tvx::pages::temperature
