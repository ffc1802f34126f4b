// Commands 130 and 131: the sensor trim at the upper and the lower point.
// The request is the unit and the applied pressure in it; the instrument
// marks the trim in the calibration state of block 0 (0x08 upper, 0x10
// lower) and keeps the point in block 7 (upper) or 6 (lower): the applied
// pressure and the reading it replaced, both in kPa.
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

struct TrimPoint {
    std::uint8_t command;
    std::uint8_t block;
    std::uint8_t stateBit;
};
constexpr TrimPoint kTrimPoints[] = {{130, 7, 0x08}, {131, 6, 0x10}};
constexpr std::size_t kTrimRequestBytes = 5;

}  // namespace

void AddSensorTrimCommands(DeviceModel& m) {
    for (const TrimPoint& point : kTrimPoints) {
        m.setCommand(point.command, {[point](InstrumentState& s, const Request& r) {
                                         const std::uint8_t unit = r.data[0];
                                         const float applied = wire::GetFloat(r.data, 1);
                                         if (!std::isfinite(applied)) return reply::Code(rc::kInvalidSelection);
                                         const float appliedKpa = PressureInKpa(applied, unit);
                                         const float readingKpa = PressureInKpa(s.pv, s.pvUnit);
                                         CalBlock state = StoredCalBlock(s, 0);
                                         state.param1 |= point.stateBit;
                                         StoreCalBlock(s, state);
                                         CalBlock trim;
                                         trim.blockNumber = point.block;
                                         trim.pairs[0] = {code::kUnitKpa, appliedKpa};
                                         trim.pairs[1] = {code::kUnitKpa, readingKpa};
                                         StoreCalBlock(s, trim);
                                         s.pv = PressureInUnit(appliedKpa, s.pvUnit);   // the reading now shows the applied pressure
                                         s.deviceStatus |= status::kConfigChanged;
                                         return reply::Echo(r, kTrimRequestBytes);
                                     },
                                     kTrimRequestBytes, true});
    }
}

}  // namespace tvx::sim::pressure
