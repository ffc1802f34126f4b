// Commands 133, 130 and 131: the guided user calibration and the trims at
// the upper and lower range points.
#include "fenrow/fenrow_commands.h"

namespace tvx::sim::fenrow {

namespace {

using pressure::reply::Code;
using pressure::reply::Echo;

constexpr std::size_t kStepRequest = 6;
constexpr std::size_t kTrimRequest = 5;
constexpr std::uint8_t kStartStep = 0;
constexpr std::uint8_t kStoreStep = 6;
// The point each step records: its index in 220 kind 2, and whether it is
// a negative pressure point.
struct StepPoint {
    std::uint8_t index;
    bool negative;
};
// Indexed by step minus 1, so the order counts: step 1 records index 2, step 3 index 4, and steps
// 4 and 5 the negative points at indexes 1 and 0.
constexpr StepPoint kStepPoints[] = {{2, false}, {3, false}, {4, false}, {1, true}, {0, true}};

// Step 0 opens a run and clears its counts, steps 1 to 5 record points and step 6 closes the run.
// Without an open run only step 0 is accepted. The value must be finite at every step, even where
// it is not used.
Reply UserStep(InstrumentState& s, Memory& mem, const Request& r) {
    const std::uint8_t step = r.data[0];
    const std::uint8_t unit = r.data[1];
    const float value = wire::GetFloat(r.data, 2);
    if (!Finite({value})) return Code(rc::kInvalidSelection);
    if (step == kStartStep) {
        mem.userRunOpen = true;
        mem.userRunPositives = 0;
        mem.userRunNegatives = 0;
    } else if (step < kStoreStep && mem.userRunOpen) {
        // The step is 1 to 5 here, since 0 and 6 are ruled out by the conditions, so the index
        // stays inside the table.
        const StepPoint point = kStepPoints[step - 1];
        // The instrument's own reading of the pressure applied now, in the unit sent.
        mem.userPoints[point.index] = {pressure::PressureInUnit(pressure::NextPressureKpa(s), unit), value};
        ++(point.negative ? mem.userRunNegatives : mem.userRunPositives);
    } else if (step == kStoreStep && mem.userRunOpen) {
        // Both bits are cleared first, so that a run without negative points also drops the
        // negative calibration an earlier run left.
        mem.calState = static_cast<std::uint8_t>(mem.calState & ~(kUserPositive | kUserNegative));
        mem.calState |= kUserPositive;
        if (mem.userRunNegatives > 0) mem.calState |= kUserNegative;
        mem.userPositiveCount = mem.userRunPositives;
        mem.userRunOpen = false;
    } else {
        return Code(rc::kInvalidSelection);
    }
    return Echo(r, kStepRequest);
}

struct TrimPoint {
    std::uint8_t command;
    std::uint8_t stateBit;
    // A pointer to member lets one handler body serve both commands and write the pair its entry
    // names.
    ValuePair Memory::*point;
};
constexpr TrimPoint kTrimPoints[] = {{130, kUpperTrimmed, &Memory::upperTrim}, {131, kLowerTrimmed, &Memory::lowerTrim}};

}  // namespace

void AddUserCalibrationCommands(DeviceModel& m) {
    m.setCommand(133, MemoryWrite(kStepRequest, false, UserStep));
    for (const TrimPoint& trim : kTrimPoints) {
        m.setCommand(trim.command, MemoryWrite(kTrimRequest, false, [trim](InstrumentState& s, Memory& mem, const Request& r) {
                         const std::uint8_t unit = r.data[0];
                         const float applied = wire::GetFloat(r.data, 1);
                         if (!Finite({applied})) return Code(rc::kInvalidSelection);
                         // Taken before s.pv is overwritten below: the stored pair needs the
                         // reading as it was before the trim, in the same unit as the applied
                         // pressure.
                         const float reading = pressure::PressureInUnit(pressure::PressureInKpa(s.pv, s.pvUnit), unit);
                         mem.*trim.point = {applied, reading};
                         mem.calState |= trim.stateBit;
                         // The reading now shows the applied pressure.
                         s.pv = pressure::PressureInUnit(pressure::PressureInKpa(applied, unit), s.pvUnit);
                         return Echo(r, kTrimRequest);
                     }));
    }
}

}  // namespace tvx::sim::fenrow
