// Commands 222, 240 and 33: the download of the temperature compensation,
// the present readings it is captured from, and the monitor's variables
// with the module temperature.
#include "fenrow/fenrow_commands.h"

namespace tvx::sim::fenrow {

namespace {

using pressure::reply::Code;
using pressure::reply::Data;
using pressure::reply::Echo;

// Guard 2 bytes, then step, T, P, row, column and unit at 2 to 7, a float at 8 to 11, one byte at
// 12 that is not read, and floats at 13 and 17: 17 + 4 = 21.
constexpr std::size_t kCompRequest = 21;
constexpr std::uint8_t kCountsStep = 0;
constexpr std::uint8_t kPressuresStep = 1;
constexpr std::uint8_t kCellStep = 6;
constexpr std::uint8_t kSaveStep = 10;
constexpr std::uint8_t kFewestTemperatures = 2;
constexpr std::size_t kFirstFloat = 8;
constexpr std::size_t kSecondFloat = 13;
constexpr std::size_t kThirdFloat = 17;
constexpr std::size_t kMaxSlots = 4;

// Works on the copy of the memory that MemoryWrite hands in, so a refused step leaves the stored
// compensation as it was.
Reply CompensationStep(InstrumentState&, Memory& mem, const Request& r) {
    const std::uint8_t step = r.data[2];
    const std::uint8_t temperatures = r.data[3];
    const std::uint8_t pressures = r.data[4];
    const std::uint8_t row = r.data[5];
    const std::uint8_t column = r.data[6];
    const std::uint8_t unit = r.data[7];
    const float first = wire::GetFloat(r.data, kFirstFloat);
    const float second = wire::GetFloat(r.data, kSecondFloat);
    const float third = wire::GetFloat(r.data, kThirdFloat);
    // All three floats are checked for each step, so even the counts or the save step is refused
    // when an unused float is NaN or infinite.
    if (!Finite({first, second, third})) return Code(rc::kInvalidSelection);
    switch (step) {
    case kCountsStep:
        if (temperatures < kFewestTemperatures || temperatures > kCompRows || pressures < 1 || pressures > kCompColumns)
            return Code(rc::kInvalidSelection);
        mem.compTemperatures = temperatures;
        mem.compPressures = pressures;
        // A new download starts from zeros, so no cell of an earlier compensation survives into
        // it. Only bit 0x01 is dropped: a state of 0x0B becomes 0x0A.
        mem.compPressuresKpa = {};
        mem.compTable = {};
        mem.calState = static_cast<std::uint8_t>(mem.calState & ~kTempCompensated);
        break;
    case kPressuresStep:
        mem.compPressuresKpa = {pressure::PressureInKpa(first, unit), pressure::PressureInKpa(second, unit),
                                pressure::PressureInKpa(third, unit)};
        break;
    case kCellStep:
        // The bound is the table's capacity, 10 by 3, and not the counts of step 0; it keeps the
        // indexing below inside the arrays.
        if (row >= kCompRows || column >= kCompColumns) return Code(rc::kInvalidSelection);
        // The cell takes its temperature first, the reverse of the request: byte 13 goes in
        // unconverted, byte 8 through the unit.
        mem.compTable[row][column] = {second, pressure::PressureInKpa(first, unit)};
        break;
    case kSaveStep: mem.calState |= kTempCompensated; break;
    default: return Code(rc::kInvalidSelection);
    }
    return Echo(r, kCompRequest);
}

Reply PresentReadings(InstrumentState& s, const Request&) {
    // The pressure is taken once and used for both the first float and the ADC value, so the two
    // belong together. The refresh must come before the fields of s are read below.
    const float kpa = pressure::NextPressureKpa(s);
    RefreshProcessValues(s);
    std::vector<std::uint8_t> out;
    for (const float value : {kpa, s.live.temperature, AdcValue(s, kpa), s.loopCurrent, s.percentOfRange, s.pv})
        wire::PutFloat(out, value);
    return Data(std::move(out));
}

// The pressure groups' 33 with variable 5, the module temperature, asked in
// its place as the sensor temperature and answered in its slot.
CommandHandler WithModuleTemperature(CommandHandler variables) {
    return [variables = std::move(variables)](InstrumentState& s, const Request& r) {
        // The codes are swapped in a copy; r.data keeps the original ones, which later tell the
        // slots to overwrite.
        std::vector<std::uint8_t> asked(r.data.begin(), r.data.end());
        for (std::uint8_t& code : asked) {
            if (code == kVariableModuleTemperature) code = pressure::kVariableTemperature;
        }
        Reply reply = variables(s, {r.command, asked, r.longFrame});
        if (reply.responseCode != rc::kSuccess) return reply;
        // A slot is 6 bytes: code, unit and float. For a request of 0, 5 the second slot is bytes
        // 6 to 11, patched only if the reply has at least 12.
        for (std::size_t i = 0; i < r.data.size() && i < kMaxSlots && 6 * i + 6 <= reply.data.size(); ++i) {
            if (r.data[i] != kVariableModuleTemperature) continue;
            std::vector<std::uint8_t> slot{kVariableModuleTemperature, code::kUnitDegC};
            wire::PutFloat(slot, ModuleTemperature(s));
            std::copy(slot.begin(), slot.end(), reply.data.begin() + static_cast<std::ptrdiff_t>(6 * i));
        }
        return reply;
    };
}

}  // namespace

void AddCompensationCommands(DeviceModel& m) {
    m.setCommand(222, MemoryWrite(kCompRequest, true, CompensationStep));
    m.setCommand(240, {PresentReadings, 0, false});
    const auto variables = m.commands.find(33);
    // Wraps the handler already registered, so the pressure groups must be in the model first;
    // without a 33 nothing is added.
    if (variables != m.commands.end()) variables->second.handler = WithModuleTemperature(variables->second.handler);
}

}  // namespace tvx::sim::fenrow
