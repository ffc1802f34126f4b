// Commands 144 and 145: the measuring input (sensor, wiring, cold junction,
// lead resistance) and, with 145, the sensor limits.
#include <cmath>

#include "temperature/temperature_commands.h"

namespace tvx::sim::temperature {

namespace {

// Keeps the measuring input as one 7-byte record in the custom store of the state and serves it
// over two commands. Bytes and FromBytes define the record, which has the same layout in the
// store, in the answer to 144 and after the guard in 145. A write passes the length, guard and
// value checks before anything is stored, then the limits are converted to the PV unit and the
// reply is built from the converted values.
constexpr std::string_view kInputKey = "input config";
constexpr std::size_t kInputSize = 7;
constexpr std::size_t kGuardSize = 2;
// 2 guard bytes, 7 record bytes and two 4-byte limits make 17.
constexpr std::size_t kInputWriteBytes = kGuardSize + kInputSize + 8;

std::vector<std::uint8_t> Bytes(const InputConfig& c) {
    std::vector<std::uint8_t> out{c.sensorCode, c.wiringCode, c.coldJunctionCode};
    wire::PutFloat(out, c.leadResistance);
    return out;
}

// Needs at least 7 bytes and does not check; both callers have tested the length before.
InputConfig FromBytes(std::span<const std::uint8_t> b) {
    return {.sensorCode = b[0], .wiringCode = b[1], .coldJunctionCode = b[2], .leadResistance = wire::GetFloat(b, 3)};
}

bool IsWiringCode(std::uint8_t code) { return code == 0 || (code >= 2 && code <= 4); }

}  // namespace

bool IsSensorCode(std::uint8_t code) {
    // The codes 7 to 127 between the two classes are refused, as is everything above 138.
    return code <= kLastResistanceCode || (code >= kThermocoupleBit && code <= kLastThermocoupleCode);
}

// Tests the class bit alone, so 200 also counts as a thermocouple; the range is the business of
// IsSensorCode.
bool IsThermocouple(std::uint8_t sensorCode) { return (sensorCode & kThermocoupleBit) != 0; }

InputConfig StoredInputConfig(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kInputKey));
    // A missing record or one of another length gives the defaults of InputConfig: sensor code 1
    // and wiring code 3.
    if (it == state.custom.end() || it->second.size() != kInputSize) return {};
    return FromBytes(it->second);
}

void SetInputConfig(InstrumentState& state, const InputConfig& config) {
    state.custom[std::string(kInputKey)] = Bytes(config);
}

void SetSensorLimitsCelsius(InstrumentState& state, float upper, float lower) {
    // Unit and limits change together, so the limits are never read in a stale unit. With a PV
    // unit of degF, limits of 850 and -200 are held as 1562 and -328.
    state.sensorUnit = state.pvUnit;
    state.sensorUpperLimit = CelsiusToUnit(state.pvUnit, upper);
    state.sensorLowerLimit = CelsiusToUnit(state.pvUnit, lower);
}

void AddInputConfigCommands(DeviceModel& m, std::uint8_t lastColdJunctionCode) {
    m.setCommand(144, {[](InstrumentState& s, const Request&) { return pressure::reply::Data(Bytes(StoredInputConfig(s))); },
                       0, false});
    m.setCommand(145, {[lastColdJunctionCode](InstrumentState& s, const Request& r) {
                           // The length must match exactly, so a request that is too long gets
                           // this code too. The fixed offsets below depend on it.
                           if (r.data.size() != kInputWriteBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const InputConfig input = FromBytes(r.data.subspan(kGuardSize));
                           const float upper = wire::GetFloat(r.data, kGuardSize + kInputSize);
                           const float lower = wire::GetFloat(r.data, kGuardSize + kInputSize + 4);
                           // All values are tested before the first store, so a refused request
                           // leaves both the input and the limits as they were.
                           if (!IsSensorCode(input.sensorCode) || !IsWiringCode(input.wiringCode) ||
                               input.coldJunctionCode > lastColdJunctionCode || !std::isfinite(input.leadResistance) ||
                               !std::isfinite(upper) || !std::isfinite(lower))
                               return pressure::reply::Code(rc::kInvalidSelection);
                           SetInputConfig(s, input);
                           SetSensorLimitsCelsius(s, upper, lower);
                           s.deviceStatus |= status::kConfigChanged;
                           std::vector<std::uint8_t> out = pressure::GuardBytes();
                           const std::vector<std::uint8_t> stored = Bytes(input);
                           out.insert(out.end(), stored.begin(), stored.end());
                           // Taken from the state and not from the request: a limit sent as 100
                           // comes back as 212 when the PV unit is degF.
                           wire::PutFloat(out, s.sensorUpperLimit);
                           wire::PutFloat(out, s.sensorLowerLimit);
                           return pressure::reply::Data(std::move(out));
                       },
                       kInputWriteBytes, true});
}

}  // namespace tvx::sim::temperature
