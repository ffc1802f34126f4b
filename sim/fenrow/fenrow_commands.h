// The device-specific commands of the simulated Fenrow pressure transmitter,
// one file per command group, on top of the pressure groups (module data,
// device id, display bytes, keys, the output block):
//
//   fenrow_memory.cpp      the instrument's calibration memory; 220 reads it back
//   sensor_front.cpp       137 / 138 the AD range, 141 / 142 the excitation,
//                          163 the fail-safe selection, 175 the sensor
//                          limits, 223 the EEPROM backup
//   user_calibration.cpp   133 the guided user calibration, 130 / 131 the
//                          range-point trims
//   linearisation.cpp      135 the guided linearisation, 221 the download
//                          of the 21-slot table
//   compensation.cpp       222 the download of the temperature
//                          compensation, 240 the present readings, 33 with
//                          the module temperature
//   fenrow_transmitter.cpp the model from its data
//
// Guarded requests (135, 137, 141, 163, 175, 221, 222, 223) begin with the
// Fenrow guard of the program folder's settings (hart::FenrowGuard(), key
// "FenrowGuard" of Keys.ini); one without it answers code 2 and changes
// nothing. Pressures are kept in kPa and temperatures in degC; a pressure
// comes with its unit code and is converted. A float that is not a finite
// number answers code 2. The writes (the standard ones, 129, 130, 131, 133,
// 135, 137, 141, 163, 175, 221, 222, 223) answer code 7 while the instrument
// is write protected; every read still answers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "device_model.h"
#include "model_setup.h"
#include "pressure/pressure_commands.h"

namespace tvx::sim::fenrow {

// True when the request begins with the Fenrow guard.
bool Guarded(const Request& request);
// The Fenrow guard, as request bytes.
std::vector<std::uint8_t> GuardBytes();

// ---- The calibration memory ----
// Bits of the calibration state (220 kind 0).
inline constexpr std::uint8_t kTempCompensated = 0x01;
inline constexpr std::uint8_t kLowerTrimmed = 0x02;
inline constexpr std::uint8_t kUpperTrimmed = 0x04;
inline constexpr std::uint8_t kPositiveLinearised = 0x08;
inline constexpr std::uint8_t kUserPositive = 0x10;
inline constexpr std::uint8_t kNegativeLinearised = 0x20;
inline constexpr std::uint8_t kUserNegative = 0x80;

// The linearisation table: slot 10 the zero point, 11 to 20 rising positive
// pressures, 9 down to 0 the negative ones. Commands 135 and 221 address a
// slot by its point code, slot + 1; code 0 opens and 22 closes a sequence.
inline constexpr std::size_t kLinSlots = 21;
inline constexpr std::uint8_t kZeroSlot = 10;
inline constexpr std::uint8_t kOpenCode = 0;
inline constexpr std::uint8_t kCloseCode = 22;
inline constexpr std::size_t kUserPoints = 5;
inline constexpr std::size_t kCompRows = 10;
inline constexpr std::size_t kCompColumns = 3;
inline constexpr std::uint8_t kHighestAdRange = 7;
inline constexpr std::uint8_t kExcitationMarker = 0x55;

struct LinSlot {
    float adcValue = 0.0f;
    float pressureKpa = 0.0f;
};
struct ValuePair {
    float first = 0.0f;
    float second = 0.0f;
};
struct CompCell {
    float temperature = 0.0f;  // degC
    float valueKpa = 0.0f;
};

struct Memory {
    std::uint8_t calState = 0;
    std::uint8_t adRangeCode = 3;
    std::uint8_t excitationMode = 0;            // 0: constant current
    std::uint8_t excitationCurrentCode = 128;   // code / 255 mA
    std::array<LinSlot, kLinSlots> linTable{};
    std::uint8_t linPointCount = 0;             // positive points of the table
    std::array<std::uint8_t, 3> spare1{};
    // The user calibration: per point (220 kind 2 index) the instrument's
    // reading and the standard pressure sent, in the unit sent.
    std::array<ValuePair, kUserPoints> userPoints{};
    std::uint8_t userPositiveCount = 0;
    std::array<std::uint8_t, 3> spare2{};
    ValuePair upperTrim;                        // applied value, the reading it replaced
    ValuePair lowerTrim;
    std::uint8_t compTemperatures = 0;
    std::uint8_t compPressures = 0;
    std::array<std::uint8_t, 2> spare3{};
    std::array<float, kCompColumns> compPressuresKpa{};
    std::array<std::array<CompCell, kCompColumns>, kCompRows> compTable{};
    std::uint32_t backups = 0;

    // The guided runs in progress.
    bool userRunOpen = false;
    std::uint8_t userRunPositives = 0;
    std::uint8_t userRunNegatives = 0;
    bool linDownloadOpen = false;
    std::array<LinSlot, kLinSlots> linDownload{};
    std::array<bool, kLinSlots> linDownloadWritten{};
    std::array<std::uint8_t, 3> spare4{};
};
// The memory is kept in the instrument's state as its bytes, which tests
// compare whole: the struct has no padding of the compiler's (whose bytes
// would be whatever the stack held), only spare bytes that start as zeros.
static_assert(offsetof(Memory, linTable) == 4);
static_assert(offsetof(Memory, spare1) + 3 == offsetof(Memory, userPoints));
static_assert(offsetof(Memory, spare2) + 3 == offsetof(Memory, upperTrim));
static_assert(offsetof(Memory, spare3) + 2 == offsetof(Memory, compPressuresKpa));
static_assert(offsetof(Memory, compTable) + sizeof(Memory::compTable) == offsetof(Memory, backups));
static_assert(offsetof(Memory, backups) + 4 == offsetof(Memory, userRunOpen));
static_assert(offsetof(Memory, linDownloadOpen) + 1 == offsetof(Memory, linDownload));
static_assert(offsetof(Memory, spare4) + 3 == sizeof(Memory));
Memory StoredMemory(const InstrumentState& state);
void SetMemory(InstrumentState& state, const Memory& memory);

// A write command on the memory: at least `bytes` request bytes (else code
// 5), code 7 while write protected, the Fenrow guard first when `guarded`
// (else code 2). What the handler changed in the memory is kept only when
// it answers code 0.
using MemoryHandler = std::function<Reply(InstrumentState& state, Memory& memory, const Request& request)>;
CommandEntry MemoryWrite(std::size_t bytes, bool guarded, MemoryHandler handler);
// True when every value is a finite number.
bool Finite(std::initializer_list<float> values);

// 220 (kind, index, sub-index) 3 bytes: answers kind, index, sub-index, a
// byte, a float at byte 4, a unit code and a float at byte 9:
//   0   byte 3 the calibration state
//   1   index 0 to 20: the slot's ADC value and pressure (kPa)
//   2   index 0 to 4: the user point's reading and standard pressure
//   3 / 4  the upper / lower trim point
//   6   index 0 to 9, sub-index 0 to 2: the cell's temperature (degC) and
//       value (kPa); index 10, sub-index 0 to 2: that calibration pressure
//   9   byte 3 the table's point count
//   10  bytes 1 and 2 the compensation's temperatures and pressures
//   11  byte 3 the positive points of the user calibration
// Any other kind, index or sub-index: code 2.
void AddMemoryCommands(DeviceModel& model);

// ---- Sensor front end, fail-safe, limits, backup ----
//   137  (guard, AD range code 0 to 7) answers the guard and the code.
//   138  answers the AD range code.
//   141  (guard, 0x55, excitation current code) answers the guard and the code.
//   142  answers the excitation mode and current code.
//   162  answers the fail-safe selection (InstrumentState::alarmSelect).
//   163  (guard, selection 0 or 1) answers the guard and the selection.
//   175  (guard, unit, upper limit, unit, lower limit) 12 bytes: the sensor
//        limits (command 14) in that unit; both units must be the same.
//        Echoes the 12 bytes.
//   223  (guard) backs the EEPROM up (counted); echoes the guard.
void AddSensorFrontCommands(DeviceModel& model);

// ---- User calibration and range-point trims ----
//   133  (step, unit, value) 6 bytes, no guard. Step 0 opens a run; steps 1
//        to 5 record a point (220 kind 2 index 2, 3, 4, 1, 0): the
//        instrument's reading and the value sent; step 6 stores the run:
//        bit 0x10, with 0x80 when negative points (steps 4, 5) were sent,
//        and the positive points for 220 kind 11. Steps 1 to 6 without an
//        open run, or another step: code 2. Answers step, unit, value.
//   130 / 131  (unit, value) 5 bytes: the trim at the upper / lower range
//        point; sets bit 0x04 / 0x02 and keeps the value and the reading it
//        replaced (220 kind 3 / 4). Echoes.
void AddUserCalibrationCommands(DeviceModel& model);

// ---- Guided linearisation and the table download ----
//   135  (guard, N 3 to 11, code, unit, pressure) 9 bytes: codes 1 to 21
//        answer the 9 bytes, a unit byte (none) and the ADC value for that
//        pressure at byte 10; codes 0 and 22 answer the 9 bytes. Stores nothing.
//   221  (guard, N, code, unit, ADC value, unit, pressure) 14 bytes: code 0
//        opens a download, codes 1 to 21 write that slot, 22 closes it: the
//        table is replaced by the slots written, the point count becomes
//        the positive points written, bits 0x08 and 0x20 say whether
//        positive and negative points were written. A point or close
//        without an open download: code 2. Echoes.
void AddLinearisationCommands(DeviceModel& model);

// ---- Temperature compensation and readings ----
//   222  (guard, step, T, P, i, j, unit, f32, 32, f32, f32) 21 bytes:
//        step 0 the counts (T 2 to 10, P 1 to 3), clearing the table and
//        bit 0x01; step 1 the three calibration pressures (bytes 8, 13, 17);
//        step 6 cell (i 0 to 9, j 0 to 2): its value (byte 8) and the row's
//        temperature (byte 13, degC); step 10 sets bit 0x01. Echoes.
//   240  six floats: the present pressure (kPa), the temperature (degC),
//        the ADC value of that pressure, the loop current, the percent of
//        range and the primary variable.
//   33   the pressure groups' variables and 5, the module temperature (degC).
void AddCompensationCommands(DeviceModel& model);
inline constexpr std::uint8_t kVariableModuleTemperature = 5;

// ---- Readings of the sensor ----
// The ADC value the instrument reads at a pressure: the next scripted one,
// else the sensor's line, kAdcAtZero + kAdcPerKpa x kPa.
inline constexpr float kAdcAtZero = 32768.0f;
inline constexpr float kAdcPerKpa = 200.0f;
void ScriptAdcValues(InstrumentState& state, const std::vector<float>& values);
float AdcValue(InstrumentState& state, float kpa);
// The module temperature (degC): the next scripted one, else 30.
void ScriptModuleTemperatures(InstrumentState& state, const std::vector<float>& values);
float ModuleTemperature(InstrumentState& state);

// Every group above.
void AddFenrowCommands(DeviceModel& model);

// ---- A Fenrow transmitter model from its data ----
// The pressure groups' bench configuration with the Fenrow groups over it
// (their 141, 142, 163, 240, 130 and 131 replaced) and the memory given.
struct FenrowData {
    std::string name;
    std::uint8_t deviceType = 0;
    std::string tag;
    std::uint8_t softwareRevision = 0x10;
    Memory memory{};
};
DeviceModel FenrowTransmitter(const FenrowData& data);

}  // namespace tvx::sim::fenrow
