// The list of serial ports the user can choose from, and the names stored for
// them in the settings file.
//
// The list holds, in this order: the COM names COM1 to COM199 whose device
// (COMn is /dev/ttyS<n-1>) is present, in ascending number; then the serial
// devices present under /dev (ttyUSB*, ttyACM*, ttyAMA*, rfcomm*), by name and
// number; then any further ports named by the caller (a running simulated
// instrument's pseudo-terminal). Listing never opens a device, so no modem
// line of any port moves while the list is made.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::host {

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 199;

struct PortListOptions {
    // Whether the device at a path is there and may be opened by this user.
    // Default: SerialDevicePresent.
    std::function<bool(const std::string& devicePath)> present;
    // Folder searched for USB, ACM, AMA and Bluetooth serial devices.
    std::string deviceFolder = "/dev";
    // Ports listed after the others when present (and not listed already).
    std::vector<std::string> extraPorts;
};

// A character device that this user may read and write; a ttyS device also
// needs a UART behind it (its "type" in /sys/class/tty is not 0).
bool SerialDevicePresent(const std::string& devicePath);

std::vector<std::string> ListComPorts(const PortListOptions& options = {});

// Ports of simulated instruments running for this user: the paths in
// $TAVRIX_SIM_PORT (separated by ':'), then the first line of every file
// <runtimeFolder>/tavrix-sim/<pid>.port whose process <pid> is a running
// "tavrix-sim". (A file left behind by an ended simulator is ignored, so
// the terminal that later gets its number is never offered as a port.)
std::vector<std::string> AnnouncedSimulatorPorts(const std::string& runtimeFolder);

// The name stored and opened for a list item: the item trimmed of blanks at
// both ends, with the prefix "\\.\" when it is a COM name longer than four
// characters ("COM12" gives "\\.\COM12"). Device paths stay as they are.
std::string StoredPortName(std::string_view item);

// The list item that a stored name selects: the part from the first "COM"
// on, or the whole name when it holds no "COM"; -1 when no item equals it.
int PortItemForStoredName(const std::vector<std::string>& items, std::string_view storedName);

}  // namespace tvx::host
