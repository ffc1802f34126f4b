// Commands 144 and 145 of the float flowmeters: the medium record.
#include <cmath>

#include "flow/flow_commands.h"

namespace tvx::sim::flow {

namespace {

constexpr std::string_view kMediumKey = "medium";
constexpr std::size_t kWriteRequestBytes = 18;
// One byte for the medium type and five floats of 4 bytes, 21 in all. StoredMedium takes a record
// of another length as none.
constexpr std::size_t kMediumSize = 1 + 5 * 4;

struct Pair {
    std::uint8_t unit;
    float value;
};

// Each pair takes 5 bytes, so three of them after the two leading bytes make a 144 answer of 17
// bytes.
void PutPairs(std::vector<std::uint8_t>& out, const Pair (&pairs)[3]) {
    for (const Pair& p : pairs) {
        out.push_back(p.unit);
        wire::PutFloat(out, p.value);
    }
}

}  // namespace

// Reads the floats at offsets 1, 5, 9, 13 and 17, in the order SetMedium writes them. With no
// record, or one of the wrong length, the defaults of MediumData are returned.
MediumData StoredMedium(const InstrumentState& state) {
    const auto it = state.custom.find(std::string(kMediumKey));
    if (it == state.custom.end() || it->second.size() != kMediumSize) return {};
    const std::vector<std::uint8_t>& b = it->second;
    return {.mediumType = b[0],
            .liquidDensity = wire::GetFloat(b, 1),
            .floatDensity = wire::GetFloat(b, 5),
            .gasDensity = wire::GetFloat(b, 9),
            .gasPressure = wire::GetFloat(b, 13),
            .gasTemperature = wire::GetFloat(b, 17)};
}

// A field added here needs its offset in StoredMedium and a larger kMediumSize, or every stored
// record would read back as the defaults.
void SetMedium(InstrumentState& state, const MediumData& m) {
    std::vector<std::uint8_t> b{m.mediumType};
    for (const float v : {m.liquidDensity, m.floatDensity, m.gasDensity, m.gasPressure, m.gasTemperature})
        wire::PutFloat(b, v);
    state.custom[std::string(kMediumKey)] = std::move(b);
}

void AddMediumCommands(DeviceModel& m) {
    m.setCommand(144, {[](InstrumentState& s, const Request& r) {
                           const std::uint8_t selector = r.data[0];
                           if (selector != kLiquid && selector != kGas) return pressure::reply::Code(rc::kInvalidSelection);
                           const MediumData medium = StoredMedium(s);
                           // The type is that of the medium in force, not the selector: with
                           // liquid in force, selector 1 answers type 0 followed by the gas
                           // values.
                           std::vector<std::uint8_t> out{kMediumFirstByte, medium.mediumType};
                           if (selector == kLiquid) {
                               PutPairs(out, {{level::kUnitGramPerCm3, medium.liquidDensity},
                                              {level::kUnitGramPerCm3, medium.floatDensity},
                                              {0, 0.0f}});
                           } else {
                               PutPairs(out, {{kUnitKgPerM3, medium.gasDensity},
                                              {kUnitMpa, medium.gasPressure},
                                              {kUnitKelvin, medium.gasTemperature}});
                           }
                           return pressure::reply::Data(std::move(out));
                       },
                       1, false});
    m.setCommand(145, {[](InstrumentState& s, const Request& r) {
                           // The floats are read at fixed offsets, and the minimum in the command
                           // entry would let a longer request through, so the exact length is
                           // tested before anything is read.
                           if (r.data.size() != kWriteRequestBytes) return pressure::reply::Code(rc::kTooFewDataBytes);
                           if (!pressure::Guarded(r)) return pressure::reply::Code(rc::kInvalidSelection);
                           const std::uint8_t type = r.data[2];
                           // Bytes 0 and 1 are the guard and byte 2 the type; then each float
                           // follows its unit byte, which puts the floats at 4, 9 and 14 and the
                           // end at 18.
                           const float v1 = wire::GetFloat(r.data, 4);
                           const float v2 = wire::GetFloat(r.data, 9);
                           const float v3 = wire::GetFloat(r.data, 14);
                           if (type != kLiquid && type != kGas) return pressure::reply::Code(rc::kInvalidSelection);
                           if (!std::isfinite(v1) || !std::isfinite(v2) || !std::isfinite(v3))
                               return pressure::reply::Code(rc::kInvalidSelection);
                           // Starting from the stored record keeps the other medium's values: a
                           // gas write leaves both liquid densities as they were.
                           MediumData medium = StoredMedium(s);
                           medium.mediumType = type;
                           if (type == kLiquid) {
                               medium.liquidDensity = v1;
                               medium.floatDensity = v2;
                           } else {
                               medium.gasDensity = v1;
                               medium.gasPressure = v2;
                               medium.gasTemperature = v3;
                           }
                           SetMedium(s, medium);
                           // All refusals return before this point, so a refused write changes
                           // neither the record nor the status.
                           s.deviceStatus |= status::kConfigChanged;
                           return pressure::reply::Echo(r, kWriteRequestBytes);
                       },
                       kWriteRequestBytes, true});
}

}  // namespace tvx::sim::flow
