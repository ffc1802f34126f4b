// Commands 201 and 202 in the vibration form: the amplitude calibration's
// blocks kept per measurement type and point, every other block in the
// pressure transmitters' store.
#include <cstdio>

#include "vibration/vibration_commands.h"

namespace tvx::sim::vibration {

namespace {

// Wraps commands 201 and 202 so that blocks 1, 2 and 4 are handled here while every other block
// number goes to the handler that was registered before. A typed block is kept in the state's
// custom entries as its bytes, under a text key from TypedKey, so the write, the read and
// StoreTypedBlock all meet on one entry. AddVibrationBlockCommands must run once the model already
// has both commands, since it copies the entries it wraps.
constexpr std::uint8_t kCountBlock = 1;
constexpr std::uint8_t kAmplitudeBlock = 2;
constexpr std::uint8_t kPointBlock = 4;
constexpr std::size_t kWriteRequestBytes = 2 + pressure::CalBlock::kSize;
// The last byte a read needs is data 4: two guard bytes, then the block number, param1 and param2.
constexpr std::size_t kReadRequestBytes = 5;

bool IsTypedBlock(std::uint8_t block) {
    return block == kCountBlock || block == kAmplitudeBlock || block == kPointBlock;
}

// The block's place: its type, and for block 4 its point; nullopt when
// either lies beyond the tables.
std::optional<std::string> TypedKey(std::uint8_t block, std::uint8_t param1, std::uint8_t param2) {
    if (param2 >= kTypeCount) return std::nullopt;
    // Blocks 1 and 2 leave param1 out of the key, so a read finds them whatever param1 it sends.
    // Block 4 with param1 3 and param2 2 becomes "vibration block 4.3.2", but block 1 with param1
    // 5 and param2 2 becomes "vibration block 1.0.2".
    const std::uint8_t point = block == kPointBlock ? param1 : 0;
    if (point >= kPointCount) return std::nullopt;
    char key[48];
    std::snprintf(key, sizeof key, "vibration block %u.%u.%u", unsigned{block}, unsigned{point}, unsigned{param2});
    return key;
}

}  // namespace

bool StoreTypedBlock(InstrumentState& s, const pressure::CalBlock& block) {
    if (!IsTypedBlock(block.blockNumber)) return false;
    const std::optional<std::string> key = TypedKey(block.blockNumber, block.param1, block.param2);
    if (!key) return false;
    s.custom[*key] = block.bytes();
    return true;
}

void AddVibrationBlockCommands(DeviceModel& m) {
    // Both entries are copied before setCommand replaces them, and the lambdas hold the copies by
    // value; looking them up later would find the new handlers instead.
    const CommandEntry write = m.commands.at(201);
    const CommandEntry read = m.commands.at(202);
    m.setCommand(201, {[write](InstrumentState& s, const Request& r) {
                           const std::uint8_t block = r.data[2];
                           // Passed on before the guard check, so the earlier handler judges the
                           // whole request by its own rules.
                           if (!IsTypedBlock(block)) return write.handler(s, r);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const std::optional<std::string> key = TypedKey(block, r.data[3], r.data[4]);
                           if (!key) return pressure::reply::Code(rc::kInvalidSelection);
                           s.custom[*key] = pressure::CalBlock::FromBytes(r.data, 2).bytes();
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kWriteRequestBytes);
                       },
                       kWriteRequestBytes, true});
    m.setCommand(202, {[read](InstrumentState& s, const Request& r) {
                           const std::uint8_t block = r.data[2];
                           if (!IsTypedBlock(block)) return read.handler(s, r);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const std::optional<std::string> key = TypedKey(block, r.data[3], r.data[4]);
                           if (!key) return pressure::reply::Code(rc::kInvalidSelection);
                           const auto it = s.custom.find(*key);
                           if (it != s.custom.end()) return pressure::reply::Data(it->second);
                           // A place never written still answers normally, with a default block
                           // that carries its own number and type. Block 4 also gets its point
                           // back, while blocks 1 and 2 get param1 0.
                           pressure::CalBlock empty;
                           empty.blockNumber = block;
                           empty.param1 = block == kPointBlock ? r.data[3] : 0;
                           empty.param2 = r.data[4];
                           return pressure::reply::Data(empty.bytes());
                       },
                       kReadRequestBytes, false});
}

}  // namespace tvx::sim::vibration
