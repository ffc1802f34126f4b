// Command 244: the states of the instrument's local keys, as scripted.
#include <algorithm>

#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Answers command 244 from whole five-byte answers in the live state, one per poll; the handler of
// AddScriptedKeyStates falls back to the key script when there are none.
Reply KeyStates(InstrumentState& s, const Request&) {
    LiveProcess& live = s.live;
    if (live.keyBytes.empty()) return reply::Data(std::vector<std::uint8_t>(5, 0xFF));
    const std::size_t i = std::min(live.nextKeys, live.keyBytes.size() - 1);
    // The cursor stops at the number of answers, so with two of them the polls use indexes 0, 1, 1
    // and so on.
    if (live.nextKeys < live.keyBytes.size()) ++live.nextKeys;
    return reply::Data({live.keyBytes[i].begin(), live.keyBytes[i].end()});
}

}  // namespace

void ScriptKeyBytes(InstrumentState& state, std::vector<std::array<std::uint8_t, 5>> answers) {
    state.live.keyBytes = std::move(answers);
    state.live.nextKeys = 0;
}

void AddKeyStateCommands(DeviceModel& m) { m.setCommand(244, {KeyStates, 0, false}); }

void AddScriptedKeyStates(DeviceModel& m) {
    m.setCommand(244, {[](InstrumentState& s, const Request& r) {
                           // Checked on each poll, so whole answers set later still win, and the
                           // key script does not advance meanwhile.
                           if (!s.live.keyBytes.empty()) return KeyStates(s, r);
                           const KeyBytes keys = NextKeyBytes(s);
                           return reply::Data({keys[0], keys[1], keys[2], 0, 0});
                       },
                       0, false});
}

}  // namespace tvx::sim::pressure
