// Commands 130 and 131: the calibration at the upper and the lower limit.
// The request is the unit and the value the instrument should read there;
// the instrument marks the calibration in block 0 (0x08 upper, 0x10 lower)
// and keeps block 7 (upper) or 6 (lower): the level it measured and the
// value sent, both in millimetres; or, in the percent form, the present
// percent of range and the percentage sent.
#include <cmath>

#include "level/level_commands.h"

namespace tvx::sim::level {

namespace {

struct LimitPoint {
    std::uint8_t command;
    std::uint8_t block;
    std::uint8_t stateBit;
};
constexpr LimitPoint kLimitPoints[] = {{130, 7, 0x08}, {131, 6, 0x10}};
constexpr std::size_t kRequestBytes = 5;

// The range value at `percent` of the range.
float RangeValueAt(const InstrumentState& s, float percent) {
    return s.lowerRange + percent / 100.0f * (s.upperRange - s.lowerRange);
}

}  // namespace

void AddPercentTrimCommands(DeviceModel& m) {
    for (const LimitPoint& point : kLimitPoints) {
        m.setCommand(point.command, {[point](InstrumentState& s, const Request& r) {
                                         const float sent = wire::GetFloat(r.data, 1);
                                         const float reading = RangeValueAt(s, sent);
                                         if (!std::isfinite(sent) || !std::isfinite(reading))
                                             return pressure::reply::Code(rc::kInvalidSelection);
                                         RefreshProcessValues(s);
                                         pressure::CalBlock state = pressure::StoredCalBlock(s, 0);
                                         state.param1 |= point.stateBit;
                                         pressure::StoreCalBlock(s, state);
                                         pressure::CalBlock limit;
                                         limit.blockNumber = point.block;
                                         limit.pairs[0] = {code::kUnitPercent, s.percentOfRange};
                                         limit.pairs[1] = {code::kUnitPercent, sent};
                                         pressure::StoreCalBlock(s, limit);
                                         s.pv = reading;   // the reading now shows the value sent
                                         RefreshProcessValues(s);
                                         s.deviceStatus |= status::kConfigChanged;
                                         return pressure::reply::Echo(r, kRequestBytes);
                                     },
                                     kRequestBytes, true});
    }
}

void AddLengthTrimCommands(DeviceModel& m) {
    for (const LimitPoint& point : kLimitPoints) {
        m.setCommand(point.command, {[point](InstrumentState& s, const Request& r) {
                                         const std::uint8_t unit = r.data[0];
                                         const float sent = wire::GetFloat(r.data, 1);
                                         if (!std::isfinite(sent)) return pressure::reply::Code(rc::kInvalidSelection);
                                         const float sentMm = ToMillimetres(sent, unit);
                                         pressure::CalBlock state = pressure::StoredCalBlock(s, 0);
                                         state.param1 |= point.stateBit;
                                         pressure::StoreCalBlock(s, state);
                                         pressure::CalBlock limit;
                                         limit.blockNumber = point.block;
                                         limit.pairs[0] = {kUnitMillimetre, LevelMillimetres(s)};
                                         limit.pairs[1] = {kUnitMillimetre, sentMm};
                                         pressure::StoreCalBlock(s, limit);
                                         s.pv = FromMillimetres(sentMm, s.pvUnit);   // the reading now shows the value sent
                                         s.deviceStatus |= status::kConfigChanged;
                                         return pressure::reply::Echo(r, kRequestBytes);
                                     },
                                     kRequestBytes, true});
    }
}

}  // namespace tvx::sim::level
