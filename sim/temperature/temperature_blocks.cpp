// Commands 201 and 202 of the temperature transmitters: the block store of
// sim/pressure, with the blocks and point indexes these instruments keep.
#include "temperature/temperature_commands.h"

namespace tvx::sim::temperature {

namespace {

constexpr std::size_t kWriteRequestBytes = 2 + pressure::CalBlock::kSize;
constexpr std::size_t kReadRequestBytes = 5;
constexpr std::size_t kBlockByte = 2;
constexpr std::uint8_t kClosingBlock = 251;
// The control blocks begin here; of them these instruments take 251 and 255.
constexpr std::uint8_t kFirstControlBlock = 249;

bool IsRefusedControlBlock(std::uint8_t block) {
    return block >= kFirstControlBlock && block != kClosingBlock && block != pressure::kFirmwareBlock;
}

// The store's handler behind the checks of this store: the exact length and
// the two closing blocks (the store refuses the data blocks it does not keep
// and a user point above 4).
CommandEntry Restricted(const CommandEntry& store, std::size_t length) {
    const CommandHandler handler = store.handler;
    return {[handler, length](InstrumentState& s, const Request& r) {
                if (r.data.size() != length) return pressure::reply::Code(rc::kTooFewDataBytes);
                if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                const std::uint8_t block = r.data[kBlockByte];
                if (IsRefusedControlBlock(block)) return pressure::reply::Code(rc::kInvalidSelection);
                return handler(s, r);
            },
            length, store.writes};
}

}  // namespace

void AddTemperatureBlockCommands(DeviceModel& m) {
    pressure::AddCalBlockCommands(m);
    pressure::SetCalBlockLayout(m.state, {.lastDataBlock = 29,
                                          .pointBlocks = {kUserPointBlock},
                                          .onlyBlocks = {0, 1, 3, kUserPointBlock, kExcitationCurrentBlock, 24, 25, 26, 27, 28, 29},
                                          .lastIndexes = {{kUserPointBlock, kLastUserPoint}}});
    m.setCommand(201, Restricted(m.commands.at(201), kWriteRequestBytes));
    m.setCommand(202, Restricted(m.commands.at(202), kReadRequestBytes));
}

}  // namespace tvx::sim::temperature
