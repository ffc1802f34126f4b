// The check that the dedicated fixture hangs on the port.
//
// The steps live in one data file of the program folder,
// "QuorvanePresence.ini": each step writes one value to the data or the
// control register, pauses, reads the status register and compares the
// lines of its mask with the level the fixture must produce there. Every
// step runs whatever the earlier ones found; the fixture counts as present
// only when every comparison holds. One more control write ends the check.
//
//     [PRESENCE]  Steps: how many steps, 1 to kMaxPresenceSteps
//     [STEP1] ... [STEP<Steps>], each whole:
//                 Register: 0 data, 2 control (the status register takes no write)
//                 Value: the byte written (a control value within kControlLines)
//                 Pause: milliseconds before the status read, 0 to kMaxPresencePause
//                 Mask: the status lines compared, within kStatusLines, not none
//                 Level: what they must read, within Mask
//     [CLOSE]     Control: the closing control write, within kControlLines
//
// Numbers are decimal or "0x" hexadecimal. A table that is damaged in any
// way (a missing or empty key, a number that does not read, a value out of
// its range, a step missing or beyond Steps, no closing write) is refused
// as a whole, by file, section and key; the check then touches no register.
#pragma once

#include "tvx/parport/port_io.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tvx::parport {

inline constexpr const char* kPresenceFileName = "QuorvanePresence.ini";
inline constexpr int kMaxPresenceSteps = 64;
inline constexpr int kMaxPresencePause = 1000;
// The status bits that are lines of the connector (error, select, paper
// out, acknowledge, busy); bits 0 to 2 are none.
inline constexpr std::uint8_t kStatusLines = 0xF8;

struct PresenceStep {
    Register reg = Register::Control;
    std::uint8_t value = 0;
    std::chrono::milliseconds pause{0};
    std::uint8_t mask = 0;
    std::uint8_t level = 0;
};

struct PresenceTable {
    std::vector<PresenceStep> steps;
    std::uint8_t closingControl = 0;
};

struct PresenceTableResult {
    std::optional<PresenceTable> table;
    Text message;   // why the table was refused
};
PresenceTableResult LoadPresenceTable(const std::filesystem::path& file);

using Pause = std::function<void(std::chrono::milliseconds)>;
// The pause of the program: the thread sleeps.
void SleepFor(std::chrono::milliseconds time);

struct StepOutcome {
    std::uint8_t status = 0;   // what the status register read
    bool holds = false;        // (status & mask) == level
};
struct PresenceResult {
    bool present = false;
    std::vector<StepOutcome> steps;   // one per step run (none when refused)
    std::optional<Text> refusal;      // the table's refusal, when it was refused
};

// Runs the table's steps on the port at its base and the closing write.
PresenceResult RunPresenceCheck(PortIo& io, const PresenceTable& table, const Pause& pause = SleepFor);
// Reads the table from `file` and runs it; a refused table fails the check
// with its message and nothing reaches the port.
PresenceResult CheckFixturePresent(PortIo& io, const std::filesystem::path& file, const Pause& pause = SleepFor);

}  // namespace tvx::parport
