// A Fenrow transmitter model from its data.
#include "fenrow/fenrow_commands.h"

namespace tvx::sim::fenrow {

DeviceModel FenrowTransmitter(const FenrowData& d) {
    pressure::TransmitterData t = pressure::BenchTransmitter(d.name, d.deviceType, d.tag);
    t.identity.softwareRevision = d.softwareRevision;
    DeviceModel m = pressure::PressureTransmitter(t);
    // Over the pressure groups' 33, 130, 131, 141, 142, 163 and 240.
    AddFenrowCommands(m);
    SetMemory(m.state, d.memory);
    return m;
}

}  // namespace tvx::sim::fenrow
