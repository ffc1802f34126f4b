// Commands 201 and 202: the calibration-block store.
#include <algorithm>
#include <cstdio>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Two guard bytes, then the block, which is why command 201 decodes from offset 2.
constexpr std::size_t kWriteRequestBytes = 2 + CalBlock::kSize;
// The read handler uses byte 2 as the block number and byte 3 as the index; it does not look at
// byte 4.
constexpr std::size_t kReadRequestBytes = 5;
constexpr std::uint8_t kFirstControlBlock = 249;
// Where a model that keeps another store than the pressure transmitters'
// notes its layout: the last data block, then the point blocks.
constexpr std::string_view kLayoutKey = "calblock layout";

// No upper bound is needed: a byte ends at 255, so 249 to 255 are the control blocks.
bool IsControlBlock(std::uint8_t block) { return block >= kFirstControlBlock; }

// The layout as kept: the last data block; the count and the numbers of the
// point blocks; the count and the numbers of the only blocks kept; then
// (block, last index) pairs.
CalBlockLayout LayoutOf(const InstrumentState& s) {
    const auto it = s.custom.find(std::string(kLayoutKey));
    // A model that never set a layout gets the defaults of CalBlockLayout.
    if (it == s.custom.end() || it->second.empty()) return {};
    const std::vector<std::uint8_t>& b = it->second;
    CalBlockLayout layout;
    layout.lastDataBlock = b[0];
    std::size_t at = 1;
    // Reads one counted list and moves `at` past it: a count of 1 followed by 51 yields {51} and
    // advances by 2. A count larger than the bytes left is cut to them.
    const auto take = [&b, &at](std::vector<std::uint8_t>& out) {
        const std::size_t n = at < b.size() ? std::min<std::size_t>(b[at], b.size() - at - 1) : 0;
        out.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 1), b.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        at += 1 + n;
    };
    take(layout.pointBlocks);
    take(layout.onlyBlocks);
    // Pairs run to the end of the record without a count; a single byte left over is ignored.
    for (; at + 1 < b.size(); at += 2) layout.lastIndexes.push_back({b[at], b[at + 1]});
    return layout;
}

// An empty onlyBlocks admits each number up to lastDataBlock. A filled list only narrows that, so
// a listed number above lastDataBlock is still refused; this is why Tolvane raises lastDataBlock
// to 51 as well as listing 51.
bool IsDataBlock(const InstrumentState& s, std::uint8_t block) {
    const CalBlockLayout layout = LayoutOf(s);
    if (block > layout.lastDataBlock) return false;
    return layout.onlyBlocks.empty() ||
           std::find(layout.onlyBlocks.begin(), layout.onlyBlocks.end(), block) != layout.onlyBlocks.end();
}

// Block 14 reads back the code of the last excitation write in its first pair.
void StoreExcitationReadBack(InstrumentState& s, std::uint8_t code) {
    // Reads the stored block first, so that its other fields survive the change of this one code.
    CalBlock readBack = StoredCalBlock(s, kExcitationReadBackBlock);
    readBack.pairs[0].unit = code;
    StoreCalBlock(s, readBack);
}

}  // namespace

// The index counts only for point blocks: 51 as a point block at index 1 ends in "51.1", while
// another block ends in ".0" whatever index is passed. The memory text in front keeps copies of
// the same block in different memories apart.
std::string CalBlockKey(const InstrumentState& state, std::uint8_t block, std::uint8_t index, std::string_view memory) {
    char key[32];
    std::snprintf(key, sizeof key, "%u.%u", unsigned{block}, IsPointBlock(state, block) ? unsigned{index} : 0u);
    return std::string(memory) + std::string(kCalBlockPrefix) + key;
}

bool IsPointBlock(const InstrumentState& state, std::uint8_t block) {
    const CalBlockLayout layout = LayoutOf(state);
    return std::find(layout.pointBlocks.begin(), layout.pointBlocks.end(), block) != layout.pointBlocks.end();
}

// Writes the byte order that LayoutOf reads, so the two must change together. Counts take one
// byte, so neither list may exceed 255 entries. Changing pointBlocks later also changes the keys,
// and blocks already stored under an index other than 0 are then no longer found.
void SetCalBlockLayout(InstrumentState& state, const CalBlockLayout& layout) {
    std::vector<std::uint8_t> bytes{layout.lastDataBlock, static_cast<std::uint8_t>(layout.pointBlocks.size())};
    bytes.insert(bytes.end(), layout.pointBlocks.begin(), layout.pointBlocks.end());
    bytes.push_back(static_cast<std::uint8_t>(layout.onlyBlocks.size()));
    bytes.insert(bytes.end(), layout.onlyBlocks.begin(), layout.onlyBlocks.end());
    for (const auto& [block, last] : layout.lastIndexes) {
        bytes.push_back(block);
        bytes.push_back(last);
    }
    state.custom[std::string(kLayoutKey)] = std::move(bytes);
}

// The first pair for the block wins; without one the general limit kMaxPointIndex holds.
std::uint8_t LastPointIndex(const InstrumentState& state, std::uint8_t block) {
    for (const auto& [b, last] : LayoutOf(state).lastIndexes) {
        if (b == block) return last;
    }
    return kMaxPointIndex;
}

// Three leading bytes, then five for each pair: the unit code and the float. FromBytes relies on
// the same order.
std::vector<std::uint8_t> CalBlock::bytes() const {
    std::vector<std::uint8_t> out{blockNumber, param1, param2};
    for (const Pair& p : pairs) {
        out.push_back(p.unit);
        wire::PutFloat(out, p.value);
    }
    return out;
}

CalBlock CalBlock::FromBytes(std::span<const std::uint8_t> bytes, std::size_t offset) {
    CalBlock b;
    // Input too short for a whole block gives a default block, not an error, so callers check the
    // length themselves if it matters.
    if (offset + kSize > bytes.size()) return b;
    b.blockNumber = bytes[offset];
    b.param1 = bytes[offset + 1];
    b.param2 = bytes[offset + 2];
    for (std::size_t i = 0; i < b.pairs.size(); ++i) {
        // Pair i starts at 3 + 5 * i with its value one byte later: for i = 1 the unit is at byte
        // 8 and the float at byte 9, counted from the offset.
        b.pairs[i].unit = bytes[offset + 3 + 5 * i];
        b.pairs[i].value = wire::GetFloat(bytes, offset + 4 + 5 * i);
    }
    return b;
}

// A block that was never written still reads back, as an empty one with its own number and, for a
// point block, the index asked for, so the answer matches the request.
CalBlock StoredCalBlock(const InstrumentState& state, std::uint8_t block, std::uint8_t index, std::string_view memory) {
    const auto it = state.custom.find(CalBlockKey(state, block, index, memory));
    if (it != state.custom.end()) return CalBlock::FromBytes(it->second, 0);
    CalBlock empty;
    empty.blockNumber = block;
    if (IsPointBlock(state, block)) empty.param1 = index;
    return empty;
}

// Passes param1 as the index without a check; CalBlockKey drops it for blocks that are not point
// blocks, where param1 is plain data.
void StoreCalBlock(InstrumentState& state, const CalBlock& block, std::string_view memory) {
    state.custom[CalBlockKey(state, block.blockNumber, block.param1, memory)] = block.bytes();
}

void SetFirmwareByte(InstrumentState& state, std::uint8_t firmware) {
    CalBlock b;
    b.blockNumber = kFirmwareBlock;
    b.param1 = firmware;
    // Passes index 0 itself instead of using StoreCalBlock, which would take the firmware byte in
    // param1 for an index. The whole block is replaced, with the other fields at their defaults.
    state.custom[CalBlockKey(state, kFirmwareBlock, 0)] = b.bytes();
}

// Both commands refuse with the same code for a missing guard, an unknown block and an index past
// the last point. Their checks follow the model's layout at the time of the request, so a layout
// set after this call still counts.
void AddCalBlockCommands(DeviceModel& m) {
    // 201: write a block. Data blocks are stored; the control blocks end a
    // write sequence and leave the store (and the firmware byte) as it is.
    m.setCommand(201, {[](InstrumentState& s, const Request& r) {
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           const CalBlock block = CalBlock::FromBytes(r.data, 2);
                           // Control blocks pass here but are stored below only if the layout also
                           // counts them as data blocks.
                           if (!IsDataBlock(s, block.blockNumber) && !IsControlBlock(block.blockNumber))
                               return reply::Code(rc::kInvalidSelection);
                           // Only a point block has its index in param1; for others the byte may
                           // hold any value.
                           if (IsPointBlock(s, block.blockNumber) && block.param1 > LastPointIndex(s, block.blockNumber))
                               return reply::Code(rc::kInvalidSelection);
                           if (block.blockNumber == kExcitationBlock) {
                               // The key is checked before the first change to the state, so a
                               // refused write leaves the store and the status flag alone.
                               if (block.param1 != hart::ExcitationWriteKey()) return reply::Code(rc::kInvalidSelection);
                               StoreExcitationReadBack(s, block.param2);
                           }
                           if (IsDataBlock(s, block.blockNumber)) StoreCalBlock(s, block);
                           // Comes after the stores, so the state passed on already holds what
                           // this write put there.
                           if (block.blockNumber == kExcitationBlock) RefreshSensorSignal(s);
                           // Set for an accepted control block too, even though no data changed.
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, kWriteRequestBytes);
                       },
                       kWriteRequestBytes, true});
    // 202: read a block (a point block at the index of byte 3).
    m.setCommand(202, {[](InstrumentState& s, const Request& r) {
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           const std::uint8_t block = r.data[2];
                           const std::uint8_t index = r.data[3];
                           if (!IsDataBlock(s, block) && !IsControlBlock(block)) return reply::Code(rc::kInvalidSelection);
                           if (IsPointBlock(s, block) && index > LastPointIndex(s, block)) return reply::Code(rc::kInvalidSelection);
                           // Reads the stored copy or, for a block not written yet, the empty one,
                           // so a request that passed the checks is answered with a full block.
                           return reply::Data(StoredCalBlock(s, block, index).bytes());
                       },
                       kReadRequestBytes, false});
}

}  // namespace tvx::sim::pressure
