// Device-specific commands of the simulated pressure transmitters, one file
// per command group, for any model to take whole:
//
//   module_data.cpp      128 module data, 129 materials, 132 sensor module and limits
//   output_settings.cpp  162 / 163 alarm-current selection, 169 write protection
//   device_id.cpp        181 device id (the long address)
//   cal_blocks.cpp       201 / 202 the calibration-block store
//   sensor_trim.cpp      130 / 131 the sensor trim at the upper / lower point
//   live_values.cpp      33 device variables, 200 readings by mode
//   key_states.cpp       244 the local keys
//   sensor_config.cpp    141 / 142 ADC configuration and window
//   sensor_signal.cpp    device variable 4 from the sensor signal
//   display_bytes.cpp    164 / 165 the four display bytes
//   output_block.cpp     238 / 239 the output block (two layouts), 240 data backup
//   sensor_memories.cpp  Savrent's sensor record (block 48) and its two
//                        calibration memories (records 49 and 50)
//   local_keys.cpp       the key bytes of the local keys, from a script
//   transmitter.cpp      a pressure transmitter model from its data
//
// Guarded requests begin with the request guard of the program folder's
// settings (tvx/hart/request_keys.h), the one the plug-ins send; one without
// it is answered with code 2 (invalid selection). The writes (132, 142, 165,
// 201, 238) answer code 7 while the instrument is write protected.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device_model.h"
#include "model_setup.h"
#include "tvx/hart/request_keys.h"

namespace tvx::sim::pressure {

// True when the request begins with the request guard.
bool Guarded(const Request& request);
// The request guard, as request bytes.
std::vector<std::uint8_t> GuardBytes();

// The groups every pressure model carries: module data, output settings,
// device id, calibration blocks, ADC configuration with the sensor signal,
// display bytes, sensor trim. The output block comes in two layouts; models add it with
// AddOutputBlockCommands.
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
// Block 16 is the excitation write: param1 must be the excitation write key
// of the program folder's settings (hart::ExcitationWriteKey()), else code 2
// and nothing is stored; param2 is the excitation code, which block 14 then
// reads back as the code byte of its first pair. Block 8 holds two values
// that follow the reference; block 254 closes a block-8 write.
// Any other block or a point index above 15: code 2.
void AddCalBlockCommands(DeviceModel& model);
inline constexpr std::uint8_t kFirmwareBlock = 255;
inline constexpr std::uint8_t kMaxPointIndex = 15;
// Which blocks a model keeps: data blocks 0 to lastDataBlock, the point
// blocks among them one record per index. The pressure transmitters' store
// is the default; a model with another sets its own before the first write.
struct CalBlockLayout {
    std::uint8_t lastDataBlock = 16;
    std::vector<std::uint8_t> pointBlocks{4, 5, 11, 13};
    // When not empty: the only data blocks kept (a store with gaps).
    std::vector<std::uint8_t> onlyBlocks;
    // Point blocks with fewer records than indexes 0 to 15: block, last index.
    std::vector<std::array<std::uint8_t, 2>> lastIndexes;
};
void SetCalBlockLayout(InstrumentState& state, const CalBlockLayout& layout);
bool IsPointBlock(const InstrumentState& state, std::uint8_t block);
// The last point index a point block keeps (15 unless the layout says less).
std::uint8_t LastPointIndex(const InstrumentState& state, std::uint8_t block);
// The stored block (a block never written reads as its number and zeros;
// a point block's param1 is then the index).
// `memory` names a second store (Savrent's sensor memory); "" is the main one.
CalBlock StoredCalBlock(const InstrumentState& state, std::uint8_t block, std::uint8_t index = 0,
                        std::string_view memory = {});
void StoreCalBlock(InstrumentState& state, const CalBlock& block, std::string_view memory = {});
// Where a calibration block is kept in InstrumentState::custom: "calblock
// <block>.<index>" after the memory's prefix ("" for the main one).
std::string CalBlockKey(const InstrumentState& state, std::uint8_t block, std::uint8_t index,
                        std::string_view memory = {});
inline constexpr std::string_view kCalBlockPrefix = "calblock ";
void SetFirmwareByte(InstrumentState& state, std::uint8_t firmware);

// ---- Sensor trim (130, 131) ----
//   130 / 131  (unit, value in that unit) the trim at the upper / lower
//        point: sets bit 0x08 / 0x10 of block 0's calibration state and
//        stores block 7 / 6 with the applied pressure and the reading it
//        replaced (kPa); echoes the 5 bytes. A value that is not a finite
//        number: code 2. Code 7 while write protected.
void AddSensorTrimCommands(DeviceModel& model);
inline constexpr std::uint8_t kUpperTrimBlock = 7;
inline constexpr std::uint8_t kLowerTrimBlock = 6;

// ---- Scripted readings ----
// A sequence of values under `key` in InstrumentState::custom: each call of
// NextScriptedValue takes the next one, the last one repeated; nullopt
// without a sequence.
void ScriptValues(InstrumentState& state, std::string_view key, const std::vector<float>& values);
std::optional<float> NextScriptedValue(InstrumentState& state, std::string_view key);

// ---- Zero trim into a block (43) ----
// Laid over the standard 43 (the present value becomes zero): the value it
// had goes into the first pair of `block` with `unit`, and `stateBit` (when
// not 0) is set in block 0's first parameter.
struct ZeroTrimBlock {
    std::uint8_t block = 9;
    std::uint8_t unit = 0;
    std::uint8_t stateBit = 0;
};
void AddZeroIntoBlock(DeviceModel& model, const ZeroTrimBlock& where);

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
// A pressure in a HART pressure unit in kPa (units it does not know count as kPa).
float PressureInKpa(float value, std::uint8_t unit);
// One pressure reading: the next scripted pressure (kPa) becomes the primary
// variable; without a script, the primary variable as it stands, in kPa.
float NextPressureKpa(InstrumentState& state);

// ---- Scripted loop readings (1, 2) ----
// Laid over the standard commands 1 and 2: with a script in
// InstrumentState::live, command 1 answers the next reading's primary
// variable and command 2 its loop current (and the percent of range of that
// variable), after which the script moves on; the last reading stays.
void AddLoopReadingCommands(DeviceModel& model);
void ScriptLoopReadings(InstrumentState& state, std::vector<LoopReading> readings);
// Calibration blocks 0 and 1 of a finished temperature compensation over
// `temperatures` temperatures and `pressures` pressures (flag 0x02 of
// block 0's first parameter; block 1's first and second parameter).
void SetTempCompSummary(InstrumentState& state, std::uint8_t temperatures, std::uint8_t pressures);
inline constexpr std::uint8_t kTempCompDoneFlag = 0x02;

// ---- Keys (244) ----
//   244  the five key-state bytes: the next scripted ones of
//        InstrumentState::live, else all 0xFF (no key pressed).
void AddKeyStateCommands(DeviceModel& model);
void ScriptKeyBytes(InstrumentState& state, std::vector<std::array<std::uint8_t, 5>> answers);
// ---- ADC configuration (141, 142) ----
// Seven configuration bytes and the window (upper, lower limit in mV).
struct SensorConfig {
    std::array<std::uint8_t, 7> pattern{};
    float upper = 25.0f;
    float lower = -25.0f;
};
//   141  (any request) answers the seven bytes and the two floats (15 bytes).
//   142  (guard, seven bytes, upper, lower) 17 bytes: stores them; echoes
//        the 17 bytes. A limit that is not a finite number: code 2.
void AddSensorConfigCommands(DeviceModel& model);
SensorConfig StoredSensorConfig(const InstrumentState& state);
void SetSensorConfig(InstrumentState& state, const SensorConfig& config);

// ---- Sensor signal (device variable 4) ----
// Counts of the ADC over its window.
inline constexpr double kAdcFullCount = 262140.0;
inline constexpr std::uint8_t kDeviceVariable4 = 4;
inline constexpr std::uint8_t kUnitMillivolt = 36;
inline constexpr std::uint8_t kExcitationBlock = 16;
inline constexpr std::uint8_t kExcitationReadBackBlock = 14;
inline constexpr std::uint8_t kExcitationOff = 254;
// The excitation selector that connects a resistance input.
inline constexpr std::uint8_t kResistanceSelector = 24;
// The signal in mV as the ADC sees it (a bridge: offset + code × mV per code
// up to its compliance code, the offset when off; a resistance input by the
// selector), clipped to the window of the last configuration when it has one.
double SignalMillivolts(const InstrumentState& state);
// (signal − lower) / (upper − lower) × 262140 over the window, rounded and
// clamped to 0..262140; 0 for an empty window.
double SignalCounts(const InstrumentState& state);
// Sets the signal source and brings device variable 4 up to date.
void SetSensorSignal(InstrumentState& state, const SignalSource& source);
// Brings device variable 4 (InstrumentState::transmitterVariables) up to
// date: called after every change of the signal, the window (142) or the
// excitation (201 block 16).
void RefreshSensorSignal(InstrumentState& state);

// ---- Display bytes (164, 165) ----
//   164  answers the four display bytes.
//   165  (four bytes) stores them; echoes.
void AddDisplayCommands(DeviceModel& model);
inline constexpr std::string_view kDisplayKey = "display";

// ---- Output block (238, 239, 240) ----
// Unit codes, factor, flag, sensitivity and (the framework's layout only)
// flow cut-off.
struct OutputBlock {
    std::array<std::uint8_t, 5> unitCodes{};
    float factor = 1.0f;
    std::uint8_t flag = 0;
    float sensitivity = 0.0f;
    float flowCutoff = 0.0f;
};
enum class OutputForm {
    // The Lumvar family: 238 of 12 (user unit) or 16 bytes (and sensitivity);
    // 239 answers a lead byte and 14 bytes, no flow cut-off.
    Lumvar,
    // The framework's: 238 of 12 or 20 bytes (and sensitivity and flow
    // cut-off); 239 answers a lead byte and the 18-byte block.
    Framework,
    // The level and flow families: the Lumvar family's 239, and a 238 of
    // the user unit alone (12 bytes).
    UserUnitOnly,
};
//   238  (guard, the block's leading fields) stores the fields sent and
//        echoes the request as sent; any other length: code 5.
//   239  (no data) answers the lead byte 0 and the block.
//   240  (the guard alone) the data backup; echoes the guard.
void AddOutputBlockCommands(DeviceModel& model, OutputForm form);
OutputBlock StoredOutputBlock(const InstrumentState& state);
void SetOutputBlock(InstrumentState& state, const OutputBlock& block);
inline constexpr std::string_view kBackupCountKey = "backups";

// ---- Sensor record and the two calibration memories (Savrent) ----
// The calibration blocks 0 to 13 are kept twice, in the sensor and on the
// main board; the instrument works with (and 202 reads) the board's.
//   202 block 48  answers 48, type, sensor valid, board valid, 0, 0, 0, 0,
//                 consistent (1 when both sets are equal), zeros to 18 bytes.
//   201 block 48  sets the type (byte 3); echoes.
//   201 record 49 / 50  with the copy guard (CopyGuard()) at bytes 3 and 4:
//                 copies the sensor's set to the board / the board's to the
//                 sensor, and the target is then valid; another pair: code 2,
//                 nothing copied.
//   201 block 0..13  with a sensor fitted, written to both memories.
// With no sensor (type 240) block 48 answers 240 and both validities 0, and
// every 201 of a calibration block (and the copies) answers code 15.
// Adds on top of the calibration-block commands (call AddPressureCommands first).
void AddSensorMemoryCommands(DeviceModel& model);
inline constexpr std::uint8_t kSensorRecordBlock = 48;
inline constexpr std::uint8_t kCopySensorToBoard = 49;
inline constexpr std::uint8_t kCopyBoardToSensor = 50;
inline constexpr std::uint8_t kNoSensor = 240;
inline constexpr std::uint8_t kNoSensorCode = 15;
struct SensorRecord {
    std::uint8_t type = 16;
    std::uint8_t sensorValid = 1;
    std::uint8_t boardValid = 1;
};
SensorRecord StoredSensorRecord(const InstrumentState& state);
void SetSensorRecord(InstrumentState& state, const SensorRecord& record);
// The sensor's copy of a calibration block (StoredCalBlock gives the board's).
CalBlock SensorCalBlock(const InstrumentState& state, std::uint8_t block, std::uint8_t index = 0);
// True when the two memories hold the same calibration blocks.
bool MemoriesConsistent(const InstrumentState& state);

// ---- Local keys (the key bytes command 244 reports) ----
// Three key bytes per poll from a script, the last row repeated; a model
// starts with its own bytes for "all keys released". The handler of 244
// takes its bytes from NextKeyBytes (its answer adds two zero bytes).
using KeyBytes = std::array<std::uint8_t, 3>;
inline constexpr std::string_view kKeyScriptKey = "key script";
// Lumvar's and Morvane's three keys (bits 0x02, 0x04, 0x10 of byte 0), Ostrel's
// and Morvane_RP's four (byte 0 bits 0x02, 0x04, 0x10, byte 2 bit 0x01),
// Savrent's four (byte 0 bits 0x02, 0x04, 0x08, 0x10); a set bit is a released key.
inline constexpr KeyBytes kThreeKeysReleased{0x16, 0x00, 0x00};
inline constexpr KeyBytes kOstrelKeysReleased{0x16, 0x00, 0x01};
inline constexpr KeyBytes kSavrentKeysReleased{0x1E, 0x00, 0x00};
void SetKeyScript(InstrumentState& state, const std::vector<KeyBytes>& rows);
// Command 244 from the key script (NextKeyBytes and two zero bytes), unless
// a test scripted whole answers (ScriptKeyBytes).
void AddScriptedKeyStates(DeviceModel& model);
// The next row of the script (the last one again once it is used up).
KeyBytes NextKeyBytes(InstrumentState& state);

// ---- A pressure transmitter model from its data ----
struct TransmitterData {
    std::string name;
    Identity identity;
    Labels labels;
    SensorLimits sensor;
    RangeSetting range;
    OutputForm outputForm = OutputForm::Framework;
    std::uint8_t dataVersion = 0x10;        // block 255, first parameter
    std::uint8_t sensorModule = 3;
    std::uint8_t rangeCode = 0x25;
    // Codes the materials page lists: flange type, flange material, O-ring,
    // meter, drain/vent valve, remote seal type, its fill fluid, its
    // diaphragm, number of remote seals, module fill fluid, module diaphragm.
    std::array<std::uint8_t, kMaterialCount> materials{12, 2, 10, 1, 2, 2, 2, 2, 1, 1, 2};
    SignalSource::Reading variable4 = SignalSource::Reading::Millivolts;
    float pv = 0.0f;
    std::uint8_t privateLabel = 0;
    KeyBytes keysReleased = kOstrelKeysReleased;
};
// The standard commands, the pressure groups and the output block of the
// given layout, with the data's configuration.
DeviceModel PressureTransmitter(const TransmitterData& data);
// The bench configuration the family models share: maker 0xC5 with the
// device type, the tag and a message from the name, a 1000 / −100 kPa
// sensor ranged 0 to 400 kPa, device variable 4 in ADC counts.
TransmitterData BenchTransmitter(std::string name, std::uint8_t deviceType, std::string tag);
// What sets one family model apart from the bench configuration.
struct BenchFamily {
    std::string name;
    std::uint8_t deviceType = 0;
    std::string tag;
    std::uint8_t softwareRevision = 0x10;
    std::uint8_t dataVersion = 0x10;
    OutputForm outputForm = OutputForm::Framework;
    KeyBytes keysReleased = kOstrelKeysReleased;
};
// The bench configuration with the family's differences, as a model.
DeviceModel BenchPressureTransmitter(const BenchFamily& family);

// Replies the groups share.
namespace reply {
Reply Code(std::uint8_t code);
Reply Data(std::vector<std::uint8_t> data);
// The first n request bytes echoed.
Reply Echo(const Request& request, std::size_t n);
}  // namespace reply

}  // namespace tvx::sim::pressure
