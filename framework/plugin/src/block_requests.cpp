/*
 * Lays out the payloads that read or write one numbered block and sends them under the matching
 * block command. The send result is handed back unchanged, and the menu page's read sequence takes
 * 1 as an answered read.
 */
#include "tvx/plugin/block_requests.h"

#include "tvx/hart/hart_transport.h"

namespace tvx::plugin {

hart::RequestWriter ReadBlockRequest(std::uint8_t block, std::uint8_t index) {
    hart::RequestWriter request;
    request.Guard().Byte(block).Byte(index).Byte(0);
    return request;
}

hart::RequestWriter WriteBlockRequest(const hart::CalBlock& b) {
    hart::RequestWriter request;
    // Field order is the wire order: three header bytes, then three unit and value pairs.
    request.Guard().Byte(b.blockNumber).Byte(b.param1).Byte(b.param2);
    request.Byte(b.unit1).Float(b.value1);
    request.Byte(b.unit2).Float(b.value2);
    request.Byte(b.unit3).Float(b.value3);
    return request;
}

int ReadBlock(std::uint8_t block, std::uint8_t index) {
    return hart::SendRequest(kReadBlockCommand, ReadBlockRequest(block, index));
}

int WriteBlock(const hart::CalBlock& block) {
    return hart::SendRequest(kWriteBlockCommand, WriteBlockRequest(block));
}

}  // namespace tvx::plugin
