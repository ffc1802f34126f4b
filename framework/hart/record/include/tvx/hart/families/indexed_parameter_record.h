// The device parameters of the other maker's pressure transmitters, read
// with command 144 and written with 145, each addressed by a one-byte index
// (indexed_parameter_layouts.h). Every field starts at 0 and holds the last
// decoded answer that carried it; nothing resets them between pages.
#pragma once

#include <array>
#include <cstdint>

namespace tvx::hart {

// The indices and the marker byte of the parameters without a unit.
inline constexpr std::uint8_t kParameterBias = 5;
inline constexpr std::uint8_t kParameterBiasRegistration = 6;
inline constexpr std::uint8_t kParameterOperationCode = 41;
inline constexpr std::uint8_t kParameterFlowCutoff = 53;
inline constexpr std::uint8_t kParameterLowerTrim = 116;
inline constexpr std::uint8_t kParameterUpperTrim = 117;
inline constexpr std::uint8_t kParameterWriteProtection = 153;
inline constexpr std::uint8_t kParameterNoUnit = 250;

struct IndexedParameterRecord {
    float biasValue = 0.0f;                    // parameter 5, in the range unit
    float upperTrimValue = 0.0f;               // parameter 117
    float lowerTrimValue = 0.0f;               // parameter 116
    std::array<std::uint8_t, 3> operationCode{};   // parameter 41: marker, code high, code low
    // Parameter 53's unit byte, written back as read; its value is the
    // flow cut-off of the pressure family's record (PressureRecord::cutoffValue).
    std::uint8_t cutoffUnit = 0;

    bool operator==(const IndexedParameterRecord&) const = default;
};

}  // namespace tvx::hart
