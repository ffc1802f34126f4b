// Command 43 of the instruments that keep their zero trim in a calibration
// block: the standard zero, and the value it took away kept in the block.
#include "pressure/pressure_commands.h"

namespace tvx::sim::pressure {

void AddZeroIntoBlock(DeviceModel& m, const ZeroTrimBlock& where) {
    const CommandEntry standardZero = m.commands.at(43);
    m.setCommand(43, {[standardZero, where](InstrumentState& s, const Request& r) {
                          const float present = s.pv;
                          Reply reply = standardZero.handler(s, r);
                          if (reply.responseCode != rc::kSuccess) return reply;
                          CalBlock trim;
                          trim.blockNumber = where.block;
                          trim.pairs[0] = {where.unit, present};
                          StoreCalBlock(s, trim);
                          if (where.stateBit != 0) {
                              CalBlock state = StoredCalBlock(s, 0);
                              state.param1 |= where.stateBit;
                              StoreCalBlock(s, state);
                          }
                          return reply;
                      },
                      standardZero.minRequestBytes, true});
}

}  // namespace tvx::sim::pressure
