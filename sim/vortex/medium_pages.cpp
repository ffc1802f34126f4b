// Command 144 of the vortex instruments: the medium data of one page.
#include "vortex/vortex_commands.h"

namespace tvx::sim::vortex {

namespace {

// Answers command 144 from the stored flow record and takes command 145 off the model. PutPair
// appends a unit byte and a float, five bytes together, so the three pairs of the gas page start
// at 2, 7 and 12 and make an answer of 17 bytes.
void PutPair(std::vector<std::uint8_t>& out, std::uint8_t unit, float value) {
    out.push_back(unit);
    wire::PutFloat(out, value);
}

}  // namespace

void AddMediumPageCommands(DeviceModel& m, const Profile& profile) {
    // Copied out so that the handler keeps its own flag and no reference to the caller's profile.
    const bool floatDensity = profile.floatDensityOnLiquidPage;
    m.setCommand(144, {[floatDensity](InstrumentState& s, const Request& r) {
                           if (r.data.size() != 1) return pressure::reply::Code(rc::kTooFewDataBytes);
                           const std::uint8_t page = r.data[0];
                           const FlowRecord f = StoredFlowRecord(s);
                           std::vector<std::uint8_t> out{page, f.flowMode};
                           if (page == kLiquidPage) {
                               PutPair(out, f.liquidDensityUnit, f.liquidDensity);
                               out.push_back(f.secondLiquidUnit);
                               // The liquid page is 8 bytes long without this float and 12 with
                               // it.
                               if (floatDensity) wire::PutFloat(out, f.floatDensity);
                           } else if (page == kGasPage) {
                               PutPair(out, f.gasDensityUnit, f.gasDensity);
                               PutPair(out, f.gasPressureUnit, f.gasPressure);
                               PutPair(out, f.gasTemperatureUnit, f.gasTemperature);
                           }
                           return pressure::reply::Data(std::move(out));
                       },
                       1, false});
    // Has to follow whatever registers 145, since an entry added later would stay.
    m.commands.erase(145);
}

}  // namespace tvx::sim::vortex
