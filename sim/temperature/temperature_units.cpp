// The temperature units and the commands that change the PV unit (44, 35).
#include <cmath>

#include "temperature/temperature_commands.h"

namespace tvx::sim::temperature {

namespace {

// Converts temperatures between units, with degC as the common step, and keeps the state
// consistent when the PV unit changes. ChangePvUnit does the work for both commands: 44 calls it
// directly, while 35 calls it ahead of the standard range handler and undoes it if that handler
// refuses. Ohm and millivolt have no scale here, so their numbers pass through unchanged.
constexpr float kFahrenheitPerCelsius = 1.8f;
constexpr float kFahrenheitZero = 32.0f;
constexpr float kRankineZero = 491.67f;
constexpr float kKelvinZero = 273.15f;

// The standard handler of 35 under a check of the unit and the conversion
// of what the range unit carries along.
CommandHandler RangeHandler(CommandHandler standard) {
    return [standard](InstrumentState& s, const Request& r) {
        const std::uint8_t unit = r.data[0];
        if (!IsTemperatureTransmitterUnit(unit)) return pressure::reply::Code(rc::kInvalidSelection);
        // Tested before anything is converted, so a range value that is NaN or infinite never
        // reaches the state.
        if (!std::isfinite(wire::GetFloat(r.data, 1)) || !std::isfinite(wire::GetFloat(r.data, 5)))
            return pressure::reply::Code(rc::kInvalidSelection);
        // A copy of the whole state, since the unit change below has already rewritten values by
        // the time the standard handler decides.
        const InstrumentState before = s;
        // Comes first so that the standard handler meets sensor limits already in the unit of the
        // request.
        if (unit != s.pvUnit) ChangePvUnit(s, unit);
        Reply reply = standard(s, r);
        // Too small a span counts as accepted here: the new unit and whatever the handler stored
        // remain. Any other failure puts the old state back.
        if (reply.responseCode != rc::kSuccess && reply.responseCode != rc::kSpanTooSmall) s = before;
        return reply;
    };
}

}  // namespace

bool IsTemperatureTransmitterUnit(std::uint8_t unit) { return unit >= kUnitDegC && unit <= kUnitOhm; }

// 100 degC gives 212 degF, 671.67 degR or 373.15 K.
float CelsiusToUnit(std::uint8_t unit, float celsius) {
    switch (unit) {
    case kUnitDegF: return celsius * kFahrenheitPerCelsius + kFahrenheitZero;
    case kUnitDegR: return celsius * kFahrenheitPerCelsius + kRankineZero;
    case kUnitKelvin: return celsius + kKelvinZero;
    default: return celsius;
    }
}

float UnitToCelsius(std::uint8_t unit, float value) {
    switch (unit) {
    case kUnitDegF: return (value - kFahrenheitZero) / kFahrenheitPerCelsius;
    case kUnitDegR: return (value - kRankineZero) / kFahrenheitPerCelsius;
    case kUnitKelvin: return value - kKelvinZero;
    default: return value;
    }
}

float ConvertUnit(float value, std::uint8_t from, std::uint8_t to) {
    // Returns the value exactly, without the rounding of a trip through degC.
    if (from == to) return value;
    return CelsiusToUnit(to, UnitToCelsius(from, value));
}

// Each value converts from the unit it is held in, so the three unit fields may be set only after
// all the conversions. A minimum span of 10 degC becomes 50 - 32 = 18 degF.
void ChangePvUnit(InstrumentState& s, std::uint8_t unit) {
    const std::uint8_t from = s.pvUnit;
    s.pv = ConvertUnit(s.pv, from, unit);
    s.upperRange = ConvertUnit(s.upperRange, s.rangeUnit, unit);
    s.lowerRange = ConvertUnit(s.lowerRange, s.rangeUnit, unit);
    s.sensorUpperLimit = ConvertUnit(s.sensorUpperLimit, s.sensorUnit, unit);
    s.sensorLowerLimit = ConvertUnit(s.sensorLowerLimit, s.sensorUnit, unit);
    // A span converts without the offset of the scale.
    s.sensorMinSpan = ConvertUnit(s.sensorMinSpan, s.sensorUnit, unit) - ConvertUnit(0.0f, s.sensorUnit, unit);
    s.pvUnit = unit;
    s.rangeUnit = unit;
    s.sensorUnit = unit;
    // Last, because the derived values rest on the converted primary variable and range.
    RefreshProcessValues(s);
}

void AddPvUnitCommands(DeviceModel& m) {
    m.setCommand(44, {[](InstrumentState& s, const Request& r) {
                          const std::uint8_t unit = r.data[0];
                          if (!IsTemperatureTransmitterUnit(unit)) return pressure::reply::Code(rc::kInvalidSelection);
                          ChangePvUnit(s, unit);
                          s.deviceStatus |= status::kConfigChanged;
                          return pressure::reply::Echo(r, 1);
                      },
                      1, true});
    // Copies the present entry before it is replaced. The standard command 35 must already be
    // registered, since at() throws without it.
    const CommandEntry range = m.commands.at(35);
    m.setCommand(35, {RangeHandler(range.handler), range.minRequestBytes, true});
}

}  // namespace tvx::sim::temperature
