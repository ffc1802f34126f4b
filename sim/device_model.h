// A simulated instrument is data plus handlers: an InstrumentState and a
// table of command entries. The universal and common-practice commands are
// shared by every model (AddStandardCommands); a model adds or replaces
// entries for its device-specific commands.
//
// Adding a model: put a file sim/models/<name>.cpp that defines
//     void tvx::sim::models::Register_<name>(tvx::sim::ModelRegistry& registry)
// and registers a factory there; the build finds the file by itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::sim {

// HART unit codes and other numbers the standard handlers use.
namespace code {
inline constexpr std::uint8_t kUnitInH2O = 1;
inline constexpr std::uint8_t kUnitMilliamp = 39;
inline constexpr std::uint8_t kUnitPercent = 57;
inline constexpr std::uint8_t kUnitKpa = 12;
inline constexpr std::uint8_t kUnitDegC = 32;
inline constexpr std::uint8_t kUnitNone = 250;
}  // namespace code

// Response codes.
namespace rc {
inline constexpr std::uint8_t kSuccess = 0;
inline constexpr std::uint8_t kInvalidSelection = 2;
inline constexpr std::uint8_t kTooLarge = 3;
inline constexpr std::uint8_t kTooSmall = 4;
inline constexpr std::uint8_t kTooFewDataBytes = 5;
inline constexpr std::uint8_t kWriteProtected = 7;
inline constexpr std::uint8_t kWarning8 = 8;
inline constexpr std::uint8_t kLowerRangeTooHigh = 9;
inline constexpr std::uint8_t kNotInFixedCurrent = 9;  // commands 45 and 46
inline constexpr std::uint8_t kLowerRangeTooLow = 10;
inline constexpr std::uint8_t kUpperRangeTooHigh = 11;
inline constexpr std::uint8_t kUpperRangeTooLow = 12;
inline constexpr std::uint8_t kBothOutOfLimits = 13;
inline constexpr std::uint8_t kSpanTooSmall = 14;
inline constexpr std::uint8_t kAccessRestricted = 16;
inline constexpr std::uint8_t kBusy = 32;
inline constexpr std::uint8_t kNotImplemented = 64;
}  // namespace rc

// Device-status bits.
namespace status {
inline constexpr std::uint8_t kPvOutOfLimits = 0x01;
inline constexpr std::uint8_t kNonPvOutOfLimits = 0x02;
inline constexpr std::uint8_t kCurrentSaturated = 0x04;
inline constexpr std::uint8_t kCurrentFixed = 0x08;
inline constexpr std::uint8_t kMoreStatus = 0x10;
inline constexpr std::uint8_t kColdStart = 0x20;
inline constexpr std::uint8_t kConfigChanged = 0x40;
inline constexpr std::uint8_t kMalfunction = 0x80;
}  // namespace status

struct Identity {
    std::uint8_t manufacturerId = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t preambles = 5;          // asked of the master
    std::uint8_t universalRevision = 5;
    std::uint8_t deviceRevision = 1;
    std::uint8_t softwareRevision = 1;
    std::uint8_t hardwareRevision = 1;   // byte 7 of the command-0 answer as sent
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 3> deviceId{};
};

struct DeviceVariable {
    std::uint8_t code = 0;
    std::uint8_t unit = 0;
    float value = 0.0f;
};

// What the pressure transmitters measure, scripted by tests. Every reading
// of the live-value commands (one command 33, one command 200 pressure
// reading) takes the next pressure of the sequence and the last one stays;
// an empty sequence reads the primary variable as it stands. Every command
// 244 answers the next key bytes likewise (all keys released without any).
// One reading of the linearity test's acquisition: the primary variable
// that command 1 reports (in the PV unit) and the loop current of the
// command 2 that follows (mA).
struct LoopReading {
    float pv = 0.0f;
    float loopCurrent = 4.0f;
};

struct LiveProcess {
    // Commands 1 and 2 answer these in turn (each command 2 moves on, the
    // last one stays); empty: the primary variable and the current as the
    // state holds them.
    std::vector<LoopReading> loopReadings;
    std::size_t nextLoopReading = 0;
    std::vector<float> pressuresKpa;
    std::size_t nextPressure = 0;
    float temperature = 23.4f;                        // degC, the sensor's temperature
    std::vector<std::array<std::uint8_t, 5>> keyBytes;  // a 0 bit is a pressed key
    std::size_t nextKeys = 0;
};

// The sensor signal behind device variable 4 of the pressure transmitters:
// a fixed input in mV, or a bridge whose output follows the excitation code
// of calibration block 16 (code 254: excitation off, no output). Variable 4
// reads it in mV, or in ADC counts over the window of the last command 142.
// sim/pressure (sensor_signal.cpp) keeps the variable current; a handler of
// command 33 may read it from here as well.
struct SignalSource {
    enum class Reading { Millivolts, Counts };
    float millivolts = 0.0f;            // the input when not a bridge
    bool bridge = false;
    float millivoltsPerCode = 0.0f;     // bridge output per excitation code step
    float offsetMillivolts = 0.0f;      // bridge output with the excitation off
    // The bridge stops following the excitation above this code (the drive
    // saturates): readings at higher codes are those of this code.
    std::uint8_t complianceCode = 253;
    // A resistance-thermometer input (with `bridge` false): the excitation
    // selector 24 connects the input resistance, any other value (254) the
    // zero; the reading is offsetMillivolts + millivoltsPerOhm x ohms.
    bool resistanceInput = false;
    float inputOhms = 0.0f;
    float millivoltsPerOhm = 0.0f;
    // A drifting sensor: each reading of variable 4 adds this much (mV) to
    // the input of the next one; `drift` is what has gathered so far.
    float driftPerReading = 0.0f;
    float drift = 0.0f;
    Reading reading = Reading::Millivolts;
    // Set once a test or the model chose a signal (SetSensorSignal): command
    // 33 then reads variable 4 from it, else from the scripted pressure.
    bool active = false;
};

// Everything the standard commands read and write. Texts are plain (upper
// case, at most 8, 16 and 32 characters); they are packed on the wire.
struct InstrumentState {
    Identity identity;
    std::uint8_t pollingAddress = 0;
    std::uint8_t deviceStatus = 0;        // sent with every answer
    std::uint8_t responsePreambles = 5;   // preambles in front of each answer (command 59)

    // Process values.
    std::uint8_t pvUnit = code::kUnitKpa;
    float pv = 0.0f;
    float loopCurrent = 4.0f;
    float percentOfRange = 0.0f;
    // Secondary, tertiary, quaternary variables for command 3; variables by
    // code for command 33 (code 0 is the primary variable).
    std::vector<DeviceVariable> dynamicVariables;
    std::vector<DeviceVariable> transmitterVariables;

    // Texts and identity numbers.
    std::string tag;
    std::string descriptor;
    std::string message;
    std::array<std::uint8_t, 3> date{1, 1, 100};  // day, month, year − 1900
    std::uint32_t finalAssembly = 0;              // 24 bits
    std::uint32_t sensorSerial = 0;               // 24 bits

    // Sensor and range.
    std::uint8_t sensorUnit = code::kUnitKpa;
    float sensorUpperLimit = 100.0f;
    float sensorLowerLimit = 0.0f;
    float sensorMinSpan = 1.0f;
    std::uint8_t rangeUnit = code::kUnitKpa;
    float upperRange = 100.0f;
    float lowerRange = 0.0f;
    float damping = 0.0f;
    std::uint8_t transferFunction = 0;  // 0 linear, 1 square root
    std::uint8_t alarmSelect = 0;       // 0 low alarm (minimum output), 1 high
    std::uint8_t writeProtect = 0;      // 1: protected (code 251 none, 250 not used are not modelled)
    std::uint8_t privateLabel = 0;

    // Output and maintenance.
    bool currentFixed = false;
    float fixedCurrent = 0.0f;
    std::array<std::uint8_t, 6> additionalStatus{};
    int selfTests = 0;
    int resets = 0;

    SignalSource sensorSignal;

    // Model-specific data, by name (blocks, codes, whatever a model's own
    // handlers keep). The standard handlers do not touch it.
    std::map<std::string, std::vector<std::uint8_t>> custom;

    // The scripted process of the pressure groups' live-value commands.
    LiveProcess live;
};

struct Request {
    std::uint8_t command = 0;
    std::span<const std::uint8_t> data;
    bool longFrame = false;
};

struct Reply {
    std::uint8_t responseCode = rc::kSuccess;
    std::vector<std::uint8_t> data;
    std::optional<std::uint8_t> deviceStatus;  // default: the state's
    bool silent = false;                       // send nothing at all
};

using CommandHandler = std::function<Reply(InstrumentState& state, const Request& request)>;

// One command: its handler, the request bytes it needs (fewer: code 5
// before the handler runs) and whether it writes (code 7 while write
// protected).
struct CommandEntry {
    CommandHandler handler;
    std::size_t minRequestBytes = 0;
    bool writes = false;
};

// Refusals planned for a test: command c answers response code r (and no
// data) at its n-th occurrence, or at that one and every one after it. The
// occurrences are counted from when the refusal was planned; a refused
// command's handler does not run, so the instrument keeps its state. Both
// test hosts (the pseudo-terminal simulator and the in-process model host)
// go through DeviceModel::handle, so both honour the plan, and both still
// log the request.
//
//     model.refusals.refuse(162, rc::kNotImplemented);             // the next 162
//     model.refusals.refuse(18, rc::kBusy, 2, Refusal::FromThenOn); // the 2nd and all later
class RefusalPlan {
public:
    enum class Repeat { Once, FromThenOn };

    void refuse(std::uint8_t command, std::uint8_t responseCode, int occurrence = 1, Repeat repeat = Repeat::Once);
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    // Counts one occurrence of the command in every refusal planned for it;
    // the response code of the first that refuses it.
    std::optional<std::uint8_t> next(std::uint8_t command);

private:
    struct Entry {
        std::uint8_t command = 0;
        std::uint8_t responseCode = 0;
        int occurrence = 1;
        Repeat repeat = Repeat::Once;
        int seen = 0;
    };
    std::vector<Entry> entries_;
};
using Refusal = RefusalPlan::Repeat;

struct DeviceModel {
    std::string name;
    InstrumentState state;
    std::map<std::uint8_t, CommandEntry> commands;
    // Answer of a command without an entry: code 64 by default.
    std::uint8_t unknownCommandCode = rc::kNotImplemented;
    RefusalPlan refusals;

    void setCommand(std::uint8_t command, CommandEntry entry) { commands[command] = std::move(entry); }
    // Runs the command as the simulator does: the refusal plan, entry
    // lookup, short-request and write-protect checks, then the handler.
    Reply handle(const Request& request);
};

// Percent of range and loop current from the primary variable: the loop
// current follows unless it is fixed, and stays at 4 mA in multidrop.
void RefreshProcessValues(InstrumentState& state);

// The universal and common-practice commands 0, 1, 2, 3, 6, 11 to 19, 33 to
// 38, 40 to 49 and 59 in their standard layouts.
void AddStandardCommands(DeviceModel& model);

// Models by name. Every file in sim/models/ registers its factories here.
class ModelRegistry {
public:
    using Factory = std::function<DeviceModel()>;
    void add(std::string name, Factory factory);
    std::optional<DeviceModel> make(std::string_view name) const;
    std::vector<std::string> names() const;

    // The registry with every model of sim/models/.
    static const ModelRegistry& Builtin();

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

// Wire helpers for handlers: big-endian IEEE floats, 24-bit numbers and
// packed ASCII (four 6-bit characters in three bytes).
namespace wire {
void PutFloat(std::vector<std::uint8_t>& out, float value);
float GetFloat(std::span<const std::uint8_t> bytes, std::size_t offset);
void PutU24(std::vector<std::uint8_t>& out, std::uint32_t value);
std::uint32_t GetU24(std::span<const std::uint8_t> bytes, std::size_t offset);
// `chars` characters (a multiple of 4) from `text`, blank padded, into chars*3/4 bytes.
void PutPacked(std::vector<std::uint8_t>& out, std::string_view text, std::size_t chars);
std::string GetPacked(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t chars);
}  // namespace wire

}  // namespace tvx::sim
