// Elvaro's decoders: the torque-tube room's with the two-float
// transmitter's 144 and 145 (one numbered probe parameter each) and its 201
// and 202 (the connection flags of block 0, the version byte of block 255
// read with 202), elvaro_layouts.h.
#pragma once

#include "tvx/hart/device_record.h"
#include "tvx/hart/response_decoders.h"

namespace tvx::pages::corvel::elvaro {

const tvx::hart::ResponseDecoder<tvx::hart::DeviceRecord>& Decoder();

}  // namespace tvx::pages::corvel::elvaro
