// The list of serial ports the user can choose from, and the names stored for
// them in the settings file.
//
// The list holds, in this order: the COM names COM1 to COM199 whose device
// (COMn is /dev/ttyS<n-1>) is a real serial port, in ascending number; then
// the USB, ACM and on-chip serial devices under /dev (ttyUSB*, ttyACM*,
// ttyAMA*, rfcomm*), by name and number; then the links of
// /dev/serial/by-id, by name; then the ports named by the caller (the
// pseudo-terminals that a running simulator announces or $TAVRIX_SIM_PORT
// names). A device is a real serial port when the kernel's serial driver
// reports one behind it (/sys/class/tty/<name>/device, and for a ttyS line
// a UART type other than 0) and it is not the system console. Listing never
// opens a device, so no modem line of any port moves while the list is made.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::host {

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 199;

// Where the device nodes and the kernel's views of them are found (a test
// lays out a tree of its own).
struct PortRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::string proc = "/proc";
};

struct PortListOptions {
    // Whether the device at a path qualifies. Given, it decides alone, for
    // the COM names (asked as "/dev/ttyS<n-1>"), the devices found in the
    // device folder and the extra ports. Default: SerialDevicePresent for the
    // devices, under the roots, and TerminalPresent for the extra ports.
    std::function<bool(const std::string& devicePath)> present;
    // Folder searched for the ttyS, USB, ACM, AMA and Bluetooth serial
    // devices and serial/by-id; "/sys" and "/proc" of the default probe.
    std::string deviceFolder = "/dev";
    std::string sysFolder = "/sys";
    std::string procFolder = "/proc";
    // Ports listed after the others when present (and not listed already).
    std::vector<std::string> extraPorts;
};

// A character device that this user may read and write, with a serial port
// behind it as the kernel reports it under roots.sys (a by-id link counts
// as the device it points to), and not the system console
// (roots.sys/class/tty/console/active, else roots.proc/consoles). A
// pseudo-terminal never qualifies here.
bool SerialDevicePresent(const std::string& devicePath, const PortRoots& roots = {});
// A terminal device this user may read and write that is not the system
// console: what an announced simulator port must be.
bool TerminalPresent(const std::string& devicePath, const PortRoots& roots = {});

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

// What the closed port box shows for a list item (the list and the box's
// tip show the item itself): a device path by the device's own name, the
// path below /dev ("ttyUSB0", "pts/3"; a /dev/serial/by-id link by its link
// name); a COM name and any other item as it stands.
std::string PortLabel(std::string_view item);

// The notice of a port that cannot be opened, as the link gives it: "创建COM3失败".
inline std::string PortOpenFailedText(std::string_view name) { return "创建" + std::string(name) + "失败"; }

// The list item that a stored name selects: the part from the first "COM"
// on, or the whole name when it holds no "COM"; -1 when no item equals it.
int PortItemForStoredName(const std::vector<std::string>& items, std::string_view storedName);

}  // namespace tvx::host
