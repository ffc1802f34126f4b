// Device-specific commands of the simulated pressure transmitters, one file
// per command group, for any model to take whole:
//
//   module_data.cpp      128 module data, 129 materials, 132 sensor module and limits
//   output_settings.cpp  162 / 163 alarm-current selection, 169 write protection
//   device_id.cpp        181 device id (the long address)
//   cal_blocks.cpp       201 / 202 the calibration-block store
//   live_values.cpp      33 device variables, 200 readings by mode
//   key_states.cpp       244 the local keys
//
// Guarded requests begin with the plug-ins' request guard; one without it
// is answered with code 2 (invalid selection).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "device_model.h"
#include "tvx/hart/hart_callbacks.h"

namespace tvx::sim::pressure {

// The two bytes every guarded device-specific request begins with: the
// plug-ins' own guard.
inline constexpr const std::array<std::uint8_t, 2>& kRequestGuard = hart::RequestGuard;

// True when the request begins with the guard.
bool Guarded(const Request& request);

// Every group below.
void AddPressureCommands(DeviceModel& model);

// ---- Module data (128, 132) ----
// Where the command-128 data lives in InstrumentState::custom: 22 bytes,
// 0..10 material codes, 11 sensor module, 12 range code, 13 a further module
// byte, 14..17 and 18..21 two floats.
inline constexpr std::string_view kModuleDataKey = "cmd128";
inline constexpr std::size_t kModuleIndex = 11;
inline constexpr std::size_t kRangeCodeIndex = 12;
inline constexpr std::size_t kMaterialCount = 11;

//   128  reads the module data above.
//   129  (11 bytes) writes the material codes; echoes them.
//   132  (guard, module, range code, unit, upper, lower limit) writes the
//        module and range code and the sensor unit and limits; echoes.
void AddModuleCommands(DeviceModel& model);
std::uint8_t ModuleCode(const InstrumentState& state);
std::uint8_t RangeCode(const InstrumentState& state);
void SetModuleData(InstrumentState& state, std::uint8_t module, std::uint8_t rangeCode);
std::array<std::uint8_t, kMaterialCount> Materials(const InstrumentState& state);
void SetMaterials(InstrumentState& state, const std::array<std::uint8_t, kMaterialCount>& codes);

// ---- Output settings (162, 163, 169) ----
//   162  reads the alarm-current selection (InstrumentState::alarmSelect).
//   163  writes it, 0 or 1; 169 write protection 0 or 1 (taken while
//        protected, or it could never be lifted). Both echo.
void AddOutputSettingCommands(DeviceModel& model);

// ---- Device id (181) ----
//   181  (3 bytes, most significant first) the device id; echoes. The answer
//        goes out under the address the master sent.
void AddDeviceIdCommands(DeviceModel& model);

// ---- Calibration blocks (201, 202) ----
// A block as the instruments keep it: number, two parameter bytes, three
// (unit, value) pairs; 18 bytes on the wire.
struct CalBlock {
    struct Pair {
        std::uint8_t unit = 0;
        float value = 0.0f;
    };
    std::uint8_t blockNumber = 0;
    std::uint8_t param1 = 0;
    std::uint8_t param2 = 0;
    std::array<Pair, 3> pairs{};

    static constexpr std::size_t kSize = 18;
    std::vector<std::uint8_t> bytes() const;
    static CalBlock FromBytes(std::span<const std::uint8_t> bytes, std::size_t offset);
};

// Blocks 0 to 16 hold data; 249 to 255 are the control blocks that end a
// write sequence (written with the block number only, stored nowhere).
// Blocks 4, 5, 11 and 13 hold one record per point (index 0 to 15): a write
// gives the index in param1, a read in request byte 3. Block 255 reads as
// the firmware byte in param1.
//   201  (guard, block, param1, param2, three pairs) 20 bytes; echoes them.
//   202  (guard, block, index, 0) 5 bytes; answers the 18-byte block.
// Any other block or a point index above 15: code 2.
void AddCalBlockCommands(DeviceModel& model);
inline constexpr std::uint8_t kFirmwareBlock = 255;
inline constexpr std::uint8_t kMaxPointIndex = 15;
bool IsPointBlock(std::uint8_t block);
// The stored block (a block never written reads as its number and zeros;
// a point block's param1 is then the index).
CalBlock StoredCalBlock(const InstrumentState& state, std::uint8_t block, std::uint8_t index = 0);
void StoreCalBlock(InstrumentState& state, const CalBlock& block);
void SetFirmwareByte(InstrumentState& state, std::uint8_t firmware);

// ---- Live values (33, 200) ----
// The process comes from InstrumentState::live: each command 33 and each
// pressure reading of command 200 takes the next scripted pressure (kPa)
// and sets the primary variable from it, in the PV unit.
//   33   (1 to 4 device-variable codes) code, unit and value per code:
//        0 loop current (mA), 1 percent of range, 2 primary variable,
//        3 sensor temperature (degC), 4 raw sensor value (counts over the
//        sensor limits, no unit); any other code: code 2.
//   200  (mode) two bytes (the mode, 0) and a float: modes 0, 1 and 3 the
//        pressure in kPa, 4 the temperature sensor (degC); other modes: code 2.
enum DeviceVariableCode : std::uint8_t {
    kVariableLoopCurrent = 0,
    kVariablePercent = 1,
    kVariablePv = 2,
    kVariableTemperature = 3,
    kVariableRawSensor = 4,
};
inline constexpr float kRawSensorFullScale = 262140.0f;
void AddLiveValueCommands(DeviceModel& model);
// The script: pressures in kPa, one per reading from the next one on.
void ScriptPressures(InstrumentState& state, std::vector<float> pressuresKpa);
// The pressure `kpa` in a HART pressure unit (kPa for units it does not know).
float PressureInUnit(float kpa, std::uint8_t unit);

// ---- Keys (244) ----
//   244  the five key-state bytes: the next scripted ones of
//        InstrumentState::live, else all 0xFF (no key pressed).
void AddKeyStateCommands(DeviceModel& model);
void ScriptKeyBytes(InstrumentState& state, std::vector<std::array<std::uint8_t, 5>> answers);

// Replies the groups share.
namespace reply {
Reply Code(std::uint8_t code);
Reply Data(std::vector<std::uint8_t> data);
// The first n request bytes echoed.
Reply Echo(const Request& request, std::size_t n);
}  // namespace reply

}  // namespace tvx::sim::pressure
