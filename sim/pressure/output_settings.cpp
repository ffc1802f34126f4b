// Commands 162, 163 and 169: alarm-current selection and write protection.
#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

namespace {

// A setting of 0 or 1 written from request byte 0; echoes it.
CommandHandler WriteZeroOrOne(std::uint8_t InstrumentState::*field) {
    return [field](InstrumentState& s, const Request& r) {
        if (r.data[0] > 1) return reply::Code(rc::kInvalidSelection);
        s.*field = r.data[0];
        s.deviceStatus |= status::kConfigChanged;
        return reply::Echo(r, 1);
    };
}

}  // namespace

void AddOutputSettingCommands(DeviceModel& m) {
    // 162: alarm-current selection, as it stands (a test may set any value).
    m.setCommand(162, {[](InstrumentState& s, const Request&) { return reply::Data({s.alarmSelect}); }, 0, false});
    // 163: alarm-current selection.
    m.setCommand(163, {WriteZeroOrOne(&InstrumentState::alarmSelect), 1, true});
    // 169: write protection; taken while protected, or it could never be lifted.
    m.setCommand(169, {WriteZeroOrOne(&InstrumentState::writeProtect), 1, false});
}

}  // namespace tvx::sim::pressure
