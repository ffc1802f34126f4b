// The guarded block requests of the pressure family's pages: the numbered
// calibration and configuration data blocks read with command 202 and
// written with command 201, each request beginning with the two guard bytes.
//
//     if (!plugin::ReadBlock(0)) { ...failure... }          // block 0
//     hart::CalBlock b = Record().calBlock;                  // its answer
//     b.param1 |= 0x20;
//     if (!plugin::WriteBlock(b)) { ...failure... }
//     plugin::WriteBlock(hart::CalBlock{255});               // ends the sequence
//
// Both go through the RequestWriter and the plug-in's transport of the
// calling thread; the answer's decoder stores the block in
// DeviceRecord::calBlock.
#pragma once

#include <cstdint>

#include "tvx/hart/device_record.h"
#include "tvx/hart/request_writer.h"

namespace tvx::plugin {

// Command 202, 5 bytes: guard, block number, point index (0 for a block
// that is not kept per point), 0.
hart::RequestWriter ReadBlockRequest(std::uint8_t block, std::uint8_t index = 0);
// Command 201, 20 bytes: guard, block number, param1, param2, then the three
// (unit, value) pairs, each value an IEEE single, most significant byte
// first. A value that is not a finite number spoils the request.
hart::RequestWriter WriteBlockRequest(const hart::CalBlock& block);

// The two commands: 1 when the instrument took it (and the answer was
// decoded), else 0; a spoilt request sends nothing and gives 0.
int ReadBlock(std::uint8_t block, std::uint8_t index = 0);
int WriteBlock(const hart::CalBlock& block);

inline constexpr int kReadBlockCommand = 202;
inline constexpr int kWriteBlockCommand = 201;

}  // namespace tvx::plugin
