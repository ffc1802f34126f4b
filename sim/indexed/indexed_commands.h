// Device-specific commands of the simulated pressure transmitters of the
// other maker: their settings are device parameters addressed by a one-byte
// index, read with 144 and written with 145; every reply echoes the index
// followed by the value bytes in the layout of the write.
//
//   device_parameters.cpp    144 / 145 the device parameters
//   indexed_transmitter.cpp  a transmitter model from its data
//
// Parameters and their value bytes:
//    5  bias: unit, value (float)
//    6  bias registration: 250, 1 (write only: the present value becomes the bias)
//   41  operation code: 250, code (16 bits, most significant first)
//   53  flow cut-off: unit, value (float, 0 to 100)
//  116  sensor lower trim: unit, value (float)
//  117  sensor upper trim: unit, value (float)
//  153  write protection: 250, state (1 protected, 0 released), code (write
//       only): the lock code (hart::WriteLockCode()) sets protection, the
//       release code (hart::WriteReleaseCode()) clears it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device_model.h"
#include "model_setup.h"

namespace tvx::sim::indexed {

inline constexpr std::uint8_t kBias = 5;
inline constexpr std::uint8_t kBiasRegistration = 6;
inline constexpr std::uint8_t kOperationCode = 41;
inline constexpr std::uint8_t kFlowCutoff = 53;
inline constexpr std::uint8_t kLowerTrim = 116;
inline constexpr std::uint8_t kUpperTrim = 117;
inline constexpr std::uint8_t kWriteProtection = 153;
inline constexpr std::uint8_t kNoUnit = code::kUnitNone;

//   144  (index) the index and the parameter's value bytes, for 5, 41, 53,
//        116 and 117; another index: code 2; another length: code 5.
//   145  (index, value bytes) stores them and echoes the request. A value
//        byte count other than the parameter's: code 5; a float that is not
//        finite, a marker byte other than 250, a registration other than
//        250, 1, a lock or release code that is not the program folder's,
//        or an unknown index: code 2, nothing changes; a cut-off above 100
//        or below 0: code 3 or 4. While write protected every 145 but the
//        one of parameter 153 answers code 7.
void AddDeviceParameterCommands(DeviceModel& model);
// The value bytes of a parameter as kept (after the index).
std::vector<std::uint8_t> StoredParameter(const InstrumentState& state, std::uint8_t index);
void SetParameter(InstrumentState& state, std::uint8_t index, std::vector<std::uint8_t> valueBytes);
// A parameter of a unit and a float (5, 53, 116, 117).
void SetValueParameter(InstrumentState& state, std::uint8_t index, std::uint8_t unit, float value);

struct IndexedData {
    std::string name;
    Identity identity;
    Labels labels;
    SensorLimits sensor;
    RangeSetting range;
    float pv = 0.0f;                 // in the range unit
    float bias = 0.0f;
    float lowerTrim = 0.0f;
    float upperTrim = 0.0f;
    std::uint8_t cutoffUnit = code::kUnitPercent;
    float cutoff = 0.0f;
    std::uint16_t operationCode = 0;
};
// The standard commands (35 keeping the PV unit, 1 and 2 from a per-test
// loop-reading script) and the device parameters, with the data's values
// (the bias and trims in the range unit).
DeviceModel IndexedTransmitter(const IndexedData& data);

}  // namespace tvx::sim::indexed
