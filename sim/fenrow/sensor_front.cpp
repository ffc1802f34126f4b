// Commands 137, 138, 141, 142, 163, 175 and 223: the AD range, the
// excitation, the fail-safe selection, the sensor limits and the backup.
#include "fenrow/fenrow_commands.h"

namespace tvx::sim::fenrow {

namespace {

using pressure::reply::Code;
using pressure::reply::Data;
using pressure::reply::Echo;

constexpr std::size_t kAdRangeRequest = 3;
constexpr std::size_t kExcitationRequest = 4;
constexpr std::size_t kFailSafeRequest = 3;
constexpr std::size_t kLimitsRequest = 12;
// The handlers below read their first own byte at offset 2, right behind the guard.
constexpr std::size_t kGuardBytes = 2;

// The guard and one byte behind it.
Reply GuardAnd(std::uint8_t value) {
    std::vector<std::uint8_t> out = GuardBytes();
    out.push_back(value);
    return Data(std::move(out));
}

}  // namespace

void AddSensorFrontCommands(DeviceModel& m) {
    m.setCommand(137, MemoryWrite(kAdRangeRequest, true, [](InstrumentState&, Memory& mem, const Request& r) {
                     // Refused before the assignment; code 7 is the highest accepted.
                     if (r.data[2] > kHighestAdRange) return Code(rc::kInvalidSelection);
                     mem.adRangeCode = r.data[2];
                     return GuardAnd(mem.adRangeCode);
                 }));
    // Reads go straight to the stored memory, with no guard and no minimum length.
    m.setCommand(138, {[](InstrumentState& s, const Request&) { return Data({StoredMemory(s).adRangeCode}); }, 0, false});
    m.setCommand(141, MemoryWrite(kExcitationRequest, true, [](InstrumentState&, Memory& mem, const Request& r) {
                     if (r.data[2] != kExcitationMarker) return Code(rc::kInvalidSelection);
                     // The whole byte range is accepted: at code / 255 mA, 255 is 1 mA and 128
                     // about 0.5 mA.
                     mem.excitationCurrentCode = r.data[3];
                     return GuardAnd(mem.excitationCurrentCode);
                 }));
    m.setCommand(142, {[](InstrumentState& s, const Request&) {
                           const Memory mem = StoredMemory(s);
                           // 141 changes only the current code; the mode is answered as the memory
                           // holds it.
                           return Data({mem.excitationMode, mem.excitationCurrentCode});
                       },
                       0, false});
    m.setCommand(162, {[](InstrumentState& s, const Request&) { return Data({s.alarmSelect}); }, 0, false});
    m.setCommand(163, MemoryWrite(kFailSafeRequest, true, [](InstrumentState& s, Memory&, const Request& r) {
                     // The selection lives in the instrument's state and not in the memory, so
                     // MemoryWrite would not take it back: the check has to come before the
                     // assignment.
                     if (r.data[2] > 1) return Code(rc::kInvalidSelection);
                     s.alarmSelect = r.data[2];
                     return GuardAnd(s.alarmSelect);
                 }));
    m.setCommand(175, MemoryWrite(kLimitsRequest, true, [](InstrumentState& s, Memory&, const Request& r) {
                     const std::uint8_t unit = r.data[2];
                     const float upper = wire::GetFloat(r.data, 3);
                     const float lower = wire::GetFloat(r.data, 8);
                     // One unit is stored for both limits, so the unit bytes at 2 and 7 must
                     // agree. The floats are at 3 to 6 and 8 to 11.
                     if (r.data[7] != unit || !Finite({upper, lower})) return Code(rc::kInvalidSelection);
                     s.sensorUnit = unit;
                     // The limits are kept as sent, without conversion to kPa, and are only
                     // meaningful together with sensorUnit.
                     s.sensorUpperLimit = upper;
                     s.sensorLowerLimit = lower;
                     return Echo(r, kLimitsRequest);
                 }));
    m.setCommand(223, MemoryWrite(kGuardBytes, true, [](InstrumentState&, Memory& mem, const Request& r) {
                     // The count is the command's only effect on the memory. It is kept because
                     // the Echo below answers code 0, on which MemoryWrite stores the copy.
                     ++mem.backups;
                     return Echo(r, kGuardBytes);
                 }));
}

}  // namespace tvx::sim::fenrow
