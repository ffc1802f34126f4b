// Commands 169 and 244: write protection and the local keys.
#include "temperature/temperature_commands.h"

namespace tvx::sim::temperature {

void AddPanelCommands(DeviceModel& m) {
    // 169: taken while protected only to switch the protection off.
    m.setCommand(169, {[](InstrumentState& s, const Request& r) {
                           const std::uint8_t protect = r.data[0];
                           if (protect > 1) return pressure::reply::Code(rc::kInvalidSelection);
                           if (s.writeProtect == 1 && protect == 1) return pressure::reply::Code(rc::kWriteProtected);
                           s.writeProtect = protect;
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, 1);
                       },
                       1, false});
    // 244: one row of the key script per poll (ZERO 0x02, SPAN 0x04, MODE
    // 0x10 of the first byte; a clear bit is a pressed key).
    pressure::AddScriptedKeyStates(m);
}

}  // namespace tvx::sim::temperature
