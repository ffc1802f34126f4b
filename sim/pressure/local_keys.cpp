// The key bytes of the local keys, one row of the script per poll.
#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

void SetKeyScript(InstrumentState& state, const std::vector<KeyBytes>& rows) {
    std::vector<std::uint8_t>& script = state.custom[std::string(kKeyScriptKey)];
    script.clear();
    for (const KeyBytes& row : rows) script.insert(script.end(), row.begin(), row.end());
}

KeyBytes NextKeyBytes(InstrumentState& state) {
    std::vector<std::uint8_t>& script = state.custom[std::string(kKeyScriptKey)];
    KeyBytes row{};
    if (script.size() < row.size()) return row;
    std::copy_n(script.begin(), row.size(), row.begin());
    if (script.size() > row.size()) script.erase(script.begin(), script.begin() + row.size());
    return row;
}

}  // namespace tvx::sim::pressure
