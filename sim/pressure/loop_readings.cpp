// Commands 1 and 2 from a script of loop readings (the linearity test), and
// the temperature-compensation summary of calibration blocks 0 and 1.
#include <algorithm>
#include <cmath>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Lays scripted loop readings over commands 1 and 2 and falls back to the handlers they had before
// when there is no script. Both commands look at the same reading through this function, which
// does not advance; command 2 moves the script on, so a master reads 1 and then 2 to get a
// matching pair. The temperature-compensation summary is separate and works on the
// calibration-block store.
const LoopReading* NextReading(const InstrumentState& s) {
    const auto& r = s.live.loopReadings;
    if (r.empty()) return nullptr;
    return &r[std::min(s.live.nextLoopReading, r.size() - 1)];
}

}  // namespace

void ScriptLoopReadings(InstrumentState& state, std::vector<LoopReading> readings) {
    state.live.loopReadings = std::move(readings);
    state.live.nextLoopReading = 0;
}

void AddLoopReadingCommands(DeviceModel& m) {
    // Fetched before setCommand replaces the entries. at() throws when the model has no command 1
    // or 2 yet, so those must be added first.
    const CommandHandler pv = m.commands.at(1).handler;
    const CommandHandler current = m.commands.at(2).handler;
    m.setCommand(1, {[pv](InstrumentState& s, const Request& r) {
                         const LoopReading* next = NextReading(s);
                         if (!next) return pv(s, r);
                         std::vector<std::uint8_t> out{s.pvUnit};
                         wire::PutFloat(out, next->pv);
                         return reply::Data(std::move(out));
                     },
                     0, false});
    m.setCommand(2, {[current](InstrumentState& s, const Request& r) {
                         const LoopReading* next = NextReading(s);
                         if (!next) return current(s, r);
                         const float span = s.upperRange - s.lowerRange;
                         // For a 0 to 400 range a reading of 100 gives 25 percent; a zero span
                         // gives 0.
                         const float percent = span != 0.0f ? (next->pv - s.lowerRange) / span * 100.0f : 0.0f;
                         std::vector<std::uint8_t> out;
                         wire::PutFloat(out, next->loopCurrent);
                         wire::PutFloat(out, std::isfinite(percent) ? percent : 0.0f);
                         ++s.live.nextLoopReading;
                         return reply::Data(std::move(out));
                     },
                     0, false});
}

void SetTempCompSummary(InstrumentState& state, std::uint8_t temperatures, std::uint8_t pressures) {
    // Read, changed and stored again so that the block's other flags and its pairs are kept.
    CalBlock state0 = StoredCalBlock(state, 0);
    state0.param1 |= kTempCompDoneFlag;
    StoreCalBlock(state, state0);
    CalBlock summary = StoredCalBlock(state, 1);
    summary.param1 = temperatures;
    summary.param2 = pressures;
    StoreCalBlock(state, summary);
}

}  // namespace tvx::sim::pressure
