// Commands 164 and 165: the four display bytes (display variables and decimals).
#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// Keeps the four display bytes in the instrument state's custom store, where command 165
// overwrites them and command 164 answers them.
constexpr std::size_t kDisplayBytes = 4;

std::vector<std::uint8_t>& Display(InstrumentState& s) {
    std::vector<std::uint8_t>& bytes = s.custom[std::string(kDisplayKey)];
    // Brings the entry to exactly four bytes: a missing one becomes zeros, and a longer one is cut
    // even by a read.
    bytes.resize(kDisplayBytes, 0);
    return bytes;
}

}  // namespace

void AddDisplayCommands(DeviceModel& m) {
    m.setCommand(164, {[](InstrumentState& s, const Request&) { return reply::Data(Display(s)); }, 0, false});
    m.setCommand(165, {[](InstrumentState& s, const Request& r) {
                           Display(s).assign(r.data.begin(), r.data.begin() + kDisplayBytes);
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, kDisplayBytes);
                       },
                       kDisplayBytes, true});
}

}  // namespace tvx::sim::pressure
