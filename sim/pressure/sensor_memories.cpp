// Savrent's sensor record (block 48) and its two calibration memories, in
// the sensor and on the main board, with the copies between them (records
// 49 and 50). Laid over the calibration-block commands 201 and 202.
#include <algorithm>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

constexpr std::string_view kSensorRecordKey = "sensor record";
// Passed as the memory argument of the block functions to pick the sensor's copy. The main board's
// copy goes by an empty memory name, as the calls in Copy show.
constexpr std::string_view kSensorMemory = "sensor ";
constexpr std::uint8_t kLastCalibrationBlock = 13;
constexpr std::size_t kMemoryWriteBytes = 2 + CalBlock::kSize;

bool IsCalibrationBlock(std::uint8_t block) { return block <= kLastCalibrationBlock; }

// With no sensor fitted, both validity flags and the consistency flag read 0, whatever the stored
// record holds. The stored flags themselves are not changed, so they show again once a type is
// set.
std::vector<std::uint8_t> Record48(const InstrumentState& s) {
    const SensorRecord rec = StoredSensorRecord(s);
    const bool fitted = rec.type != kNoSensor;
    std::vector<std::uint8_t> out(CalBlock::kSize, 0);
    out[0] = kSensorRecordBlock;
    out[1] = rec.type;
    out[2] = fitted ? rec.sensorValid : 0;
    out[3] = fitted ? rec.boardValid : 0;
    // The memories are compared at each read of the record, and only when a sensor is fitted, so
    // the flag can't lag behind a block write.
    out[8] = fitted && MemoriesConsistent(s) ? 1 : 0;
    return out;
}

// Every calibration block of memory `from` into memory `to`.
void CopyMemory(InstrumentState& s, std::string_view from, std::string_view to) {
    for (std::uint8_t block = 0; block <= kLastCalibrationBlock; ++block) {
        // A point block has one entry for each index from 0 to kMaxPointIndex, other blocks have
        // only index 0. MemoriesConsistent walks the same range, and the two must stay alike, or a
        // copy could leave blocks that still compare as different.
        const int indices = IsPointBlock(s, block) ? kMaxPointIndex + 1 : 1;
        for (int i = 0; i < indices; ++i) {
            const auto index = static_cast<std::uint8_t>(i);
            const auto source = s.custom.find(CalBlockKey(s, block, index, from));
            // A block the source lacks is erased from the target. Otherwise the target's old
            // values would outlive the copy and the memories could still differ.
            if (source != s.custom.end()) s.custom[CalBlockKey(s, block, index, to)] = source->second;
            else s.custom.erase(CalBlockKey(s, block, index, to));
        }
    }
}

// The caller has already checked the request with Guarded and made sure a sensor is fitted. The
// copy asks for a second key pair in bytes 3 and 4, and a mismatch returns before either memory is
// touched.
Reply Copy(InstrumentState& s, const Request& r, std::uint8_t record) {
    const hart::KeyPair pair = hart::CopyGuard();
    if (r.data[3] != pair[0] || r.data[4] != pair[1]) return reply::Code(rc::kInvalidSelection);
    SensorRecord rec = StoredSensorRecord(s);
    if (record == kCopySensorToBoard) {
        CopyMemory(s, kSensorMemory, {});
        // Only the memory just written becomes valid; the flag of the source stays as it was.
        rec.boardValid = 1;
    } else {
        CopyMemory(s, {}, kSensorMemory);
        rec.sensorValid = 1;
    }
    SetSensorRecord(s, rec);
    s.deviceStatus |= status::kConfigChanged;
    return reply::Echo(r, kMemoryWriteBytes);
}

}  // namespace

SensorRecord StoredSensorRecord(const InstrumentState& state) {
    SensorRecord rec;
    const auto it = state.custom.find(std::string(kSensorRecordKey));
    // An entry shorter than its three bytes counts as absent and gives the default record.
    if (it != state.custom.end() && it->second.size() >= 3) {
        rec.type = it->second[0];
        rec.sensorValid = it->second[1];
        rec.boardValid = it->second[2];
    }
    return rec;
}

void SetSensorRecord(InstrumentState& state, const SensorRecord& record) {
    state.custom[std::string(kSensorRecordKey)] = {record.type, record.sensorValid, record.boardValid};
}

CalBlock SensorCalBlock(const InstrumentState& state, std::uint8_t block, std::uint8_t index) {
    return StoredCalBlock(state, block, index, kSensorMemory);
}

// Compares the blocks as bytes, through the same lookup for both memories, and stops at the first
// difference.
bool MemoriesConsistent(const InstrumentState& state) {
    for (std::uint8_t block = 0; block <= kLastCalibrationBlock; ++block) {
        const int indices = IsPointBlock(state, block) ? kMaxPointIndex + 1 : 1;
        for (int i = 0; i < indices; ++i) {
            const auto index = static_cast<std::uint8_t>(i);
            if (StoredCalBlock(state, block, index).bytes() != SensorCalBlock(state, block, index).bytes()) return false;
        }
    }
    return true;
}

// Commands 201 and 202 must already be in the model, because their handlers are taken from it here
// and wrapped. Block numbers not dealt with here still go to those handlers.
void AddSensorMemoryCommands(DeviceModel& m) {
    // Writes the record back as read, so a new instrument has an explicit entry holding the
    // defaults.
    SetSensorRecord(m.state, StoredSensorRecord(m.state));
    CommandEntry write = m.commands.at(201);
    CommandEntry read = m.commands.at(202);
    m.setCommand(201, {[inner = write.handler](InstrumentState& s, const Request& r) {
                           if (!Guarded(r)) return reply::Code(rc::kInvalidSelection);
                           const std::uint8_t block = r.data[2];
                           const bool fitted = StoredSensorRecord(s).type != kNoSensor;
                           // Works without a fitted sensor, since this write is what sets the
                           // type. Only the type is taken from the request; the two validity flags
                           // keep their stored values.
                           if (block == kSensorRecordBlock) {
                               SensorRecord rec = StoredSensorRecord(s);
                               rec.type = r.data[3];
                               SetSensorRecord(s, rec);
                               s.deviceStatus |= status::kConfigChanged;
                               return reply::Echo(r, kMemoryWriteBytes);
                           }
                           if (block == kCopySensorToBoard || block == kCopyBoardToSensor) {
                               if (!fitted) return reply::Code(kNoSensorCode);
                               return Copy(s, r, block);
                           }
                           if (!IsCalibrationBlock(block)) return inner(s, r);
                           if (!fitted) return reply::Code(kNoSensorCode);
                           Reply reply = inner(s, r);
                           // The sensor memory follows only a write the inner handler accepted.
                           // The block is read back from the board memory rather than taken from
                           // the request, so both memories hold what was really stored. The
                           // request's param1 serves as the index.
                           if (reply.responseCode == rc::kSuccess) {
                               const CalBlock written = CalBlock::FromBytes(r.data, 2);
                               StoreCalBlock(s, StoredCalBlock(s, block, written.param1), kSensorMemory);
                           }
                           return reply;
                       },
                       write.minRequestBytes, write.writes});
    m.setCommand(202, {[inner = read.handler](InstrumentState& s, const Request& r) {
                           // Only a guarded read of the sensor record is answered here; any other
                           // request, including an unguarded one, gets the inner handler's reply.
                           if (Guarded(r) && r.data[2] == kSensorRecordBlock) return reply::Data(Record48(s));
                           return inner(s, r);
                       },
                       read.minRequestBytes, read.writes});
}

}  // namespace tvx::sim::pressure
