// Which port the fixture switch drives: the settings file "Quorvane.ini"
// in the program folder, and the two command-line options for tests and
// demonstrations.
//
//     [PORT]  Backend: ppdev (the default) or sim
//             Device: the ppdev device, below /dev (default /dev/parport0)
//             Base: the data register's address, 0 to 0xFFFD (default 0x378)
//             Exclusive: 1 registers the port exclusively before claiming it
//                        (default 0)
//
// A missing file gives the defaults, and so does a key missing from the
// [PORT] section of a file. A file that exists but cannot be read, one
// without a [PORT] section (an empty one included), a line of [PORT] that
// is no setting (the rest of a split line, a last line cut short), a key
// that is none of the four, and a value that is empty, damaged or out of
// its range (an unknown backend, a signed number, a base beyond 0xFFFD
// where the control register would leave the address space, a device path
// outside /dev) refuse the settings with a message naming the file and the
// key or line: the defaults are never taken for a damaged file, and no port
// is opened.
#pragma once

#include "tvx/parport/port_io.h"
#include "tvx/parport/ppdev.h"
#include "tvx/parport/sim.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvx::parport {

inline constexpr const char* kSettingsFileName = "Quorvane.ini";
inline constexpr const char* kDefaultDevice = "/dev/parport0";

enum class Backend { Ppdev, Sim };

struct PortSettings {
    Backend backend = Backend::Ppdev;
    std::string device = kDefaultDevice;
    std::uint16_t base = kFirstPortBase;
    bool exclusive = false;
    bool operator==(const PortSettings&) const = default;
};

struct PortSettingsResult {
    std::optional<PortSettings> settings;   // nothing when refused
    Text message;                           // why
};
PortSettingsResult LoadPortSettings(const std::filesystem::path& file);

// What the command line adds: "--port=sim" takes the simulated port and
// fixture whatever the settings say; "--port-log=FILE" names the file the
// simulated port's log is written to when the program ends. No option
// names a device. Other arguments are left to the program.
struct PortOptions {
    bool sim = false;
    std::optional<std::filesystem::path> logFile;
    std::optional<Text> refusal;   // an option of these two that does not read
};
PortOptions ParsePortOptions(const std::vector<std::string>& arguments);

// The port the settings name, opened. For the simulated port the fixture
// answers the presence table of `programFolder` (a table that does not
// load leaves it without a fixture: its lines float).
struct OpenedPort {
    std::unique_ptr<PortIo> io;          // null when the open failed
    SimPortIo* sim = nullptr;            // io, when it is the simulated port
    std::optional<OpenFailure> failure;  // set when io is null
};
OpenedPort OpenPort(const PortSettings& settings, const std::filesystem::path& programFolder,
                    PpdevSystem& system = RealPpdevSystem());

}  // namespace tvx::parport
