// The instrument's last-read state, as the response decoders leave it.
//
// A plug-in keeps one DeviceRecord that every page reads; the main program
// keeps the smaller HostDeviceRecord for the search, the frame addresses and
// the online save. Both start zeroed. Which answer bytes fill which field is
// written once, in the command layouts of common_layouts.h (what both records
// read alike), response_decoders.cpp, host_record_layouts.cpp and the
// families' layouts (families/<family>_layouts.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tvx/hart/families/alarm_limits.h"
#include "tvx/hart/families/cal_state_record.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/hart/families/fenrow_record.h"
#include "tvx/hart/families/float_flow_record.h"
#include "tvx/hart/families/flow_record.h"
#include "tvx/hart/families/indexed_parameter_record.h"
#include "tvx/hart/families/level_record.h"
#include "tvx/hart/families/pressure_record.h"
#include "tvx/hart/families/quellan_record.h"
#include "tvx/hart/families/range_unit_record.h"
#include "tvx/hart/families/savrent_record.h"
#include "tvx/hart/families/target_record.h"
#include "tvx/hart/families/temperature_record.h"
#include "tvx/hart/families/vibration_record.h"
#include "tvx/hart/families/vostrel_record.h"
#include "tvx/hart/families/vortex_record.h"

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

// What every HART instrument answers (the universal and common-practice
// commands), and the module bytes of commands 128, 129, 132 and 162 to 165.
struct UniversalRecord {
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
    std::array<std::uint8_t, 4> extraBytes{};      // commands 164 and 165
    std::uint8_t alarmCurrentSelect = 0;

    bool operator==(const UniversalRecord&) const = default;
};

// The plug-in's record: the universal part and the record of each device
// family whose commands the plug-ins decode (the pressure family's
// calibration and output blocks, key states and sensor configuration; the
// sensor record of the transmitters that keep one; the alarm limits of the
// level, flow and temperature instruments; the displacer parameters,
// nameplate and calibration slots of the level instruments; the medium
// record of the flowmeters; the temperature
// transmitters' measuring input and factory values; the vibration
// transmitter's measurement types and blocks; the Fenrow transmitter's own;
// the calibration state byte that two of them share; the Quellan and
// Rostiv transmitters' installation data, Rostiv's density and float;
// the vortex flowmeters' flow mode, medium values and configuration;
// the float flowmeter's float density and flow configuration beside them;
// the density displacers' calibration measurement type; the range unit
// apart from the PV unit and the device parameters by index of the other
// maker's transmitters; the two-float transmitters' probe parameters,
// version byte and connection flags).
// A family brings its own record and layouts (families/) and joins here;
// the universal record stays as it is.
struct DeviceRecord : UniversalRecord, PressureRecord, SavrentRecord, AlarmLimitsRecord, CalStateRecord,
                      FenrowRecord, LevelRecord, FlowRecord, TemperatureRecord, VibrationRecord,
                      TargetRecord, QuellanRecord, RostivRecord, VostrelRecord, VortexRecord,
                      FloatFlowRecord, RangeUnitRecord, IndexedParameterRecord, ElvaroRecord {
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
