// The instrument's last-read state, as the response decoders leave it.
//
// A plug-in keeps one DeviceRecord that every page reads; the main program
// keeps the smaller HostDeviceRecord for the search, the frame addresses and
// the online save. Both start zeroed. Which answer bytes fill which field is
// written once, in the command layouts of common_layouts.h (what both records
// read alike), response_decoders.cpp and host_record_layouts.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::hart {

// Packed-ASCII text fields hold their characters and a terminator.
inline constexpr std::size_t kTagFieldSize = 8 + 1;
inline constexpr std::size_t kDescriptorFieldSize = 16 + 1;
inline constexpr std::size_t kMessageFieldSize = 32 + 1;

// One slot of the command-33 answer: which device variable, its unit, its value.
struct DeviceVariable {
    std::uint8_t code = 0;
    std::uint8_t unit = 0;
    float value = 0.0f;

    bool operator==(const DeviceVariable&) const = default;
};

// The numbered calibration and configuration data block of commands 201 and
// 202. What param1, param2 and the three (unit, value) pairs hold depends on
// the block number; block 0 carries the calibration state flags in param1
// and the direction bits in param2. 18 bytes on the wire.
struct CalBlock {
    std::uint8_t blockNumber = 0;
    std::uint8_t param1 = 0;
    std::uint8_t param2 = 0;
    std::uint8_t unit1 = 0;
    float value1 = 0.0f;
    std::uint8_t unit2 = 0;
    float value2 = 0.0f;
    std::uint8_t unit3 = 0;
    float value3 = 0.0f;

    bool operator==(const CalBlock&) const = default;
};

// Output settings of commands 238 and 239. 18 bytes on the wire.
struct OutputBlock {
    std::array<std::uint8_t, 5> userUnitCodes{};   // the characters of a user-defined unit
    float userUnitFactor = 0.0f;
    std::uint8_t userUnitFlag = 0;
    float sensitivity = 0.0f;
    float flowCutoff = 0.0f;

    bool operator==(const OutputBlock&) const = default;
};

// The ADC configuration of commands 141 and 142: the seven pattern bytes and
// the measuring window (mV) it was made for.
struct SensorConfig {
    std::array<std::uint8_t, 7> pattern{};
    float windowUpper = 0.0f;
    float windowLower = 0.0f;

    bool operator==(const SensorConfig&) const = default;
};

// The answer of command 200: two mode bytes and a reading.
struct CalMode {
    std::array<std::uint8_t, 2> bytes{};
    float value = 0.0f;

    bool operator==(const CalMode&) const = default;
};

struct DeviceRecord {
    // Identity (command 0)
    std::uint8_t manufacturerId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t preambleCount = 0;
    std::uint8_t universalRevision = 0;
    std::uint8_t deviceRevision = 0;
    std::uint8_t softwareRevision = 0;
    std::uint8_t hardwareRevision = 0;
    std::uint8_t deviceFlags = 0;
    std::array<std::uint8_t, 3> deviceId{};        // most significant first

    std::uint8_t pvUnit = 0;                       // HART unit code
    float pvValue = 0.0f;
    float loopCurrent = 0.0f;                      // mA
    float percentOfRange = 0.0f;
    std::uint8_t pollingAddress = 0;

    std::array<char, kMessageFieldSize> message{};
    std::array<char, kTagFieldSize> tag{};
    std::array<char, kDescriptorFieldSize> descriptor{};
    std::array<std::uint8_t, 3> date{};            // day, month, year - 1900

    std::array<std::uint8_t, 3> sensorSerial{};
    std::uint8_t sensorLimitUnit = 0;
    float sensorUpperLimit = 0.0f;
    float sensorLowerLimit = 0.0f;
    float sensorMinSpan = 0.0f;

    std::uint8_t alarmSelect = 0;
    std::uint8_t transferFunction = 0;
    float upperRange = 0.0f;
    float lowerRange = 0.0f;
    float damping = 0.0f;                          // s
    std::uint8_t writeProtect = 0;                 // 1 = protected
    std::uint8_t privateLabel = 0;
    std::array<std::uint8_t, 3> finalAssembly{};

    std::array<DeviceVariable, 4> variables{};
    std::array<std::uint8_t, 6> statusBytes{};     // command 48
    std::array<std::uint8_t, 11> materials{};
    std::uint8_t sensorModule = 0;
    std::uint8_t rangeCode = 0;
    std::uint8_t moduleExtra = 0;
    std::array<float, 2> moduleValues{};
    SensorConfig sensorConfig;
    std::array<std::uint8_t, 4> extraBytes{};      // commands 164 and 165
    CalBlock calBlock;
    std::uint8_t alarmCurrentSelect = 0;
    CalMode calMode;
    std::array<std::uint8_t, 5> keyStates{};       // command 244; a 0 bit is a pressed key
    OutputBlock outputBlock;

    bool operator==(const DeviceRecord&) const = default;
};

// The main program's record.
struct HostDeviceRecord {
    // Manufacturer id AND 0x3F, device type, device id: the address of every
    // long frame. Built from a complete command-0 answer.
    std::array<std::uint8_t, 5> longAddress{};
    std::uint8_t pollingAddress = 0;

    std::uint8_t manufacturerId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t preambleCount = 0;
    std::uint8_t universalRevision = 0;
    std::uint8_t deviceRevision = 0;
    std::uint8_t softwareRevision = 0;
    std::uint8_t hardwareRevision = 0;
    std::uint8_t deviceFlags = 0;
    std::array<std::uint8_t, 3> deviceId{};

    std::uint8_t pvUnit = 0;
    float pvValue = 0.0f;
    std::array<char, kMessageFieldSize> message{};
    std::array<char, kTagFieldSize> tag{};
    std::array<char, kDescriptorFieldSize> descriptor{};
    std::array<std::uint8_t, 3> date{};

    std::array<std::uint8_t, 3> sensorSerial{};
    std::uint8_t sensorLimitUnit = 0;
    float sensorUpperLimit = 0.0f;
    float sensorLowerLimit = 0.0f;
    float sensorMinSpan = 0.0f;

    std::uint8_t alarmSelect = 0;
    std::uint8_t transferFunction = 0;
    std::uint8_t rangeUnit = 0;                    // command 15 sets this, not pvUnit
    float upperRange = 0.0f;
    float lowerRange = 0.0f;
    float damping = 0.0f;
    std::uint8_t writeProtect = 0;
    std::uint8_t privateLabel = 0;
    std::array<std::uint8_t, 3> finalAssembly{};

    std::array<std::uint8_t, 14> cmd128Bytes{};    // [11] module code, [12] range code
    std::array<float, 2> cmd128Values{};
    std::uint8_t cmd202FirstByte = 0;
    std::uint8_t subType = 0;                      // command 202 byte 1, when byte 0 is 0xFF

    bool operator==(const HostDeviceRecord&) const = default;
};

// A 24-bit identifier (device id, sensor serial, final assembly number) as
// one unsigned number, first byte most significant.
inline std::uint32_t Id24(const std::array<std::uint8_t, 3>& bytes) {
    return (std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[2];
}

}  // namespace tvx::hart
