/*
 * Finds the serial ports to offer by looking at directory entries, file status and the kernel's
 * text files. ListComPorts gathers candidate paths from several sources and keeps those that pass
 * a probe: the caller's, or a default one that turns the path into the kernel's line name and
 * looks that name up under the given roots. AnnouncedSimulatorPorts yields paths fit for
 * extraPorts but does not probe them itself. The remaining functions convert a list item to its
 * stored name or its label, and find the item for a stored name again. Nothing is cached, so a new
 * call sees the system as it is then.
 */
#include "app/port_list.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <tuple>

#include "serial_port.h"

namespace tvx::host {

namespace {

// The index in this array is the first sort key in NumberedDevices, so reordering it reorders the
// list. ttyS is left out because those lines are listed under their COM names.
constexpr std::string_view kDevicePrefixes[] = {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};
constexpr std::string_view kLongNamePrefix = "\\\\.\\";

constexpr std::string_view kByIdFolder = "/serial/by-id";

// lstat looks at the entry itself, so a symbolic link counts even when its target cannot be
// reached. The "device" entry in sysfs is such a link.
bool Exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// A character device (links followed) that this user may read and write.
bool OpenableTerminalNode(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // access checks with the real user and group ids, not the effective ones.
    return ::access(path.c_str(), R_OK | W_OK) == 0;
}

// A path without a slash is its own base name; one that ends in a slash gives an empty name, which
// SerialDriverPort turns down.
std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's name of the line behind a path: the base name, a by-id link
// followed one step ("../../ttyUSB0" gives ttyUSB0), "pts/N" for a
// pseudo-terminal slave.
std::string TtyName(const std::string& path) {
    std::string target = path;
    char link[512];
    // Only a path inside the by-id folder is read as a link; any other path gets -1 and so keeps
    // its own name.
    const ssize_t n = path.find(std::string(kByIdFolder) + "/") == std::string::npos
                          ? -1
                          : ::readlink(path.c_str(), link, sizeof link - 1);
    // readlink writes no terminating NUL, so the length must come from its result. On failure the
    // path itself stays the target.
    if (n > 0) target.assign(link, static_cast<size_t>(n));
    const std::string base = BaseName(target);
    // The folder part keeps its trailing slash: "/dev/pts/3" splits into "/dev/pts/" and "3", and
    // its last four characters "pts/" lead to "pts/3".
    const std::string folder = target.substr(0, target.size() - base.size());
    if (folder.size() >= 4 && folder.compare(folder.size() - 4, 4, "pts/") == 0) return "pts/" + base;
    return base;
}

// The lines of the system console: roots.sys/class/tty/console/active
// ("tty0 ttyS0"), else the first word of each line of roots.proc/consoles.
std::vector<std::string> ConsoleLines(const PortRoots& roots) {
    std::vector<std::string> names;
    std::ifstream active(roots.sys + "/class/tty/console/active");
    // Once this file opens, its answer is final even if it lists nothing; the proc file is read
    // only when it cannot be opened.
    if (active) {
        std::string word;
        while (active >> word) names.push_back(word);
        return names;
    }
    std::ifstream consoles(roots.proc + "/consoles");
    std::string line;
    while (std::getline(consoles, line)) {
        const size_t end = line.find_first_of(" \t");
        // A line that starts with a blank (end is 0) is skipped. A line without blanks gives npos,
        // and substr then takes all of it.
        if (end != 0 && !line.empty()) names.push_back(line.substr(0, end));
    }
    return names;
}

// Whole names are compared, so a console on ttyS1 does not rule out ttyS10. When neither console
// file can be read, no line counts as the console.
bool IsConsole(const std::string& ttyName, const PortRoots& roots) {
    const std::vector<std::string> lines = ConsoleLines(roots);
    return std::find(lines.begin(), lines.end(), ttyName) != lines.end();
}

// The serial driver reports a port behind the line: a device, and for the
// 8250-type lines (ttyS) a UART type other than 0 (0: no UART at that port).
bool SerialDriverPort(const std::string& ttyName, const PortRoots& roots) {
    // A name with a slash, such as "pts/3", would lead into another folder below class/tty. This
    // test is also what keeps pseudo-terminals out of the serial devices.
    if (ttyName.empty() || ttyName.find('/') != std::string::npos) return false;
    const std::string folder = roots.sys + "/class/tty/" + ttyName;
    if (!Exists(folder + "/device")) return false;
    if (ttyName.rfind("ttyS", 0) != 0) return true;
    std::ifstream type(folder + "/type");
    int value = 0;
    // A missing or non-numeric type file makes the extraction fail, and the line then counts as
    // having no port.
    return (type >> value) && value != 0;
}

// By-id links, in name order.
std::vector<std::string> ByIdLinks(const std::string& devFolder) {
    const std::string folder = devFolder + std::string(kByIdFolder);
    std::vector<std::string> out;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return out;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        out.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    // readdir promises no order, so the sort keeps the list the same from call to call.
    std::sort(out.begin(), out.end());
    return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Devices of one folder whose names are a known prefix followed by digits,
// ordered by prefix (in the order above), then by number.
std::vector<std::string> NumberedDevices(const std::string& folder) {
    // Prefix index, number, name: tuples compare in that order, so ttyUSB2 (0, 2) comes before
    // ttyUSB10 (0, 10), and both before ttyACM0 (1, 0).
    std::vector<std::tuple<size_t, unsigned long, std::string>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        for (size_t p = 0; p < std::size(kDevicePrefixes); ++p) {
            const std::string_view prefix = kDevicePrefixes[p];
            // A bare prefix is refused here, so the digits below are not empty; all_of would
            // accept an empty string and stoul would throw on it.
            if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
            const std::string_view digits = name.substr(prefix.size());
            // At most six digits keeps the value well inside unsigned long, so stoul cannot throw
            // for range.
            if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
            found.emplace_back(p, std::stoul(std::string(digits)), std::string(name));
        }
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const auto& item : found) out.push_back(folder + "/" + std::get<2>(item));
    return out;
}

}  // namespace

// Ports from the environment come first, in the order written, then the announced ones by process
// number. Repeats are kept here; ListComPorts drops them when it adds the extra ports.
std::vector<std::string> AnnouncedSimulatorPorts(const std::string& runtimeFolder) {
    std::vector<std::string> ports;
    if (const char* env = std::getenv("TAVRIX_SIM_PORT")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            // Without a further colon substr takes the whole rest. "/dev/pts/3: :/dev/pts/4" gives
            // two ports, as the blank item trims to nothing.
            const std::string_view item = Trim(rest.substr(0, colon));
            if (!item.empty()) ports.emplace_back(item);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (runtimeFolder.empty()) return ports;
    const std::string folder = runtimeFolder + "/tavrix-sim";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return ports;
    std::vector<std::pair<long, std::string>> announced;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        const size_t dot = name.find(".port");
        // The name must end at its first ".port" and have something before it: "123.port" passes
        // (3 + 5 = 8), while ".port" and "123.port.tmp" do not.
        if (dot == 0 || dot == std::string::npos || dot + 5 != name.size()) continue;
        const std::string pid = name.substr(0, dot);
        // Nine digits fit even a 32-bit long, so stol below cannot overflow.
        if (pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string command;
        // The kernel cuts the name in comm to 15 characters; this one has 10, so an exact
        // comparison works.
        if (!std::getline(comm, command) || command != "tavrix-sim") continue;
        std::ifstream file(folder + "/" + name);
        std::string path;
        if (std::getline(file, path) && !path.empty() && path[0] == '/') announced.emplace_back(std::stol(pid), path);
    }
    ::closedir(dir);
    // The pids are compared as numbers, so 99 comes before 1000.
    std::sort(announced.begin(), announced.end());
    for (auto& item : announced) ports.push_back(std::move(item.second));
    return ports;
}

bool SerialDevicePresent(const std::string& devicePath, const PortRoots& roots) {
    if (!OpenableTerminalNode(devicePath)) return false;
    const std::string tty = TtyName(devicePath);
    // For a by-id link to ../../ttyUSB0, both lookups use ttyUSB0, not the name of the link.
    return SerialDriverPort(tty, roots) && !IsConsole(tty, roots);
}

// Leaves out the driver lookup, which would refuse every pseudo-terminal.
bool TerminalPresent(const std::string& devicePath, const PortRoots& roots) {
    return OpenableTerminalNode(devicePath) && !IsConsole(TtyName(devicePath), roots);
}

std::vector<std::string> ListComPorts(const PortListOptions& options) {
    const PortRoots roots{options.deviceFolder, options.sysFolder, options.procFolder};
    const auto device = [&](const std::string& path) {
        return options.present ? options.present(path) : SerialDevicePresent(path, roots);
    };
    const auto extra = [&](const std::string& path) {
        return options.present ? options.present(path) : TerminalPresent(path, roots);
    };
    std::vector<std::string> items;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const std::string path = serial::DevicePathForName(name);
        if (path.empty()) continue;
        // The probe given is asked about the system's name, the default one
        // looks under the roots.
        if (options.present ? options.present(path) : device(options.deviceFolder + "/ttyS" + std::to_string(n - 1)))
            items.push_back(name);
    }
    for (const std::string& path : NumberedDevices(options.deviceFolder)) {
        if (device(path)) items.push_back(path);
    }
    // A USB adapter can appear twice, as ttyUSB0 and by its link, because the two paths differ as
    // text and are not compared.
    for (const std::string& path : ByIdLinks(options.deviceFolder)) {
        if (device(path)) items.push_back(path);
    }
    for (const std::string& path : options.extraPorts) {
        // Checking against items as it grows also drops a path given twice in extraPorts.
        if (path.empty() || std::find(items.begin(), items.end(), path) != items.end()) continue;
        if (extra(path)) items.push_back(path);
    }
    return items;
}

// "COM9" has four characters and stays, "COM10" has five and gets the prefix. A name that already
// has the prefix no longer starts with "COM", so a second pass leaves it alone.
std::string StoredPortName(std::string_view item) {
    const std::string_view name = Trim(item);
    if (name.size() > 4 && name.substr(0, 3) == "COM") return std::string(kLongNamePrefix) + std::string(name);
    return std::string(name);
}

std::string PortLabel(std::string_view item) {
    constexpr std::string_view kDevFolder = "/dev/";
    // "/dev/" alone is returned whole, so the label of a non-empty item is not empty.
    if (item.substr(0, kDevFolder.size()) != kDevFolder || item.size() == kDevFolder.size()) return std::string(item);
    std::string_view rest = item.substr(kDevFolder.size());
    constexpr std::string_view kById = "serial/by-id/";
    if (rest.substr(0, kById.size()) == kById && rest.size() > kById.size()) rest.remove_prefix(kById.size());
    return std::string(rest);
}

// Cutting at "COM" removes the prefix StoredPortName adds: "\\.\COM12" is looked up as "COM12".
// The comparison minds letter case, and the first equal item wins.
int PortItemForStoredName(const std::vector<std::string>& items, std::string_view storedName) {
    const size_t com = storedName.find("COM");
    const std::string_view wanted = com == std::string_view::npos ? storedName : storedName.substr(com);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == wanted) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tvx::host
