// Command 181: the device id, the last three bytes of the long address.
#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

void AddDeviceIdCommands(DeviceModel& m) {
    // The answer still goes out under the old address (the simulator answers
    // with the address the master sent); later frames need the new one.
    m.setCommand(181, {[](InstrumentState& s, const Request& r) {
                           s.identity.deviceId = {r.data[0], r.data[1], r.data[2]};
                           s.deviceStatus |= status::kConfigChanged;
                           return reply::Echo(r, 3);
                       },
                       3, true});
}

}  // namespace tvx::sim::pressure
