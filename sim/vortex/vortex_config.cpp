// Command 150 of the vortex flowmeters: the vortex configuration.
#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

// Appends the high byte first. The unsigned cast keeps the two's-complement bits, so -2 goes out
// as FF FE.
void PutWord(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
}

std::vector<std::uint8_t> ConfigBytes(const InstrumentState& s) {
    const VortexConfig v = StoredVortexConfig(s);
    std::vector<std::uint8_t> out{0, 0, v.channelBits};
    PutWord(out, v.maxFrequency);
    PutWord(out, v.minFrequency);
    PutWord(out, v.maxAmplification);
    out.push_back(v.mode);
    // Ten bytes stand here (three, three words, the mode), so this zeroes offsets 10 to 14 and
    // fixes the bore at 15; more than 15 bytes would be cut off.
    out.resize(15, 0);
    out.push_back(v.bore);
    out.push_back(v.medium);
    out.push_back(0);
    out.push_back(StoredFlowRecord(s).totalizerUnit);
    wire::PutFloat(out, v.pulsesPerM3);
    return out;
}

}  // namespace

void AddVortexConfigCommands(DeviceModel& m) {
    m.setCommand(150, {[](InstrumentState& s, const Request& r) {
                           // The length is judged first, so data[0] is read only when one byte is
                           // there. An empty request passes both checks and gets the
                           // configuration.
                           if (r.data.size() > 1) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (r.data.size() == 1 && r.data[0] != kVortexConfigAfterChange)
                               return pressure::reply::Code(rc::kInvalidSelection);
                           return pressure::reply::Data(ConfigBytes(s));
                       },
                       0, false});
}

}  // namespace tvx::sim::vortex
