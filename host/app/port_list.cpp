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

constexpr std::string_view kDevicePrefixes[] = {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};
constexpr std::string_view kLongNamePrefix = "\\\\.\\";

bool UartBehind(const std::string& baseName) {
    std::ifstream type("/sys/class/tty/" + baseName + "/type");
    int value = -1;
    if (!(type >> value)) return true;  // no such attribute: not a legacy UART, nothing to tell
    return value != 0;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Devices of one folder whose names are a known prefix followed by digits,
// ordered by prefix (in the order above), then by number.
std::vector<std::string> NumberedDevices(const std::string& folder) {
    std::vector<std::tuple<size_t, unsigned long, std::string>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        for (size_t p = 0; p < std::size(kDevicePrefixes); ++p) {
            const std::string_view prefix = kDevicePrefixes[p];
            if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
            const std::string_view digits = name.substr(prefix.size());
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

std::vector<std::string> AnnouncedSimulatorPorts(const std::string& runtimeFolder) {
    std::vector<std::string> ports;
    if (const char* env = std::getenv("TAVRIX_SIM_PORT")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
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
        if (dot == 0 || dot == std::string::npos || dot + 5 != name.size()) continue;
        const std::string pid = name.substr(0, dot);
        if (pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string command;
        if (!std::getline(comm, command) || command != "tavrix-sim") continue;
        std::ifstream file(folder + "/" + name);
        std::string path;
        if (std::getline(file, path) && !path.empty() && path[0] == '/') announced.emplace_back(std::stol(pid), path);
    }
    ::closedir(dir);
    std::sort(announced.begin(), announced.end());
    for (auto& item : announced) ports.push_back(std::move(item.second));
    return ports;
}

bool SerialDevicePresent(const std::string& devicePath) {
    struct stat st{};
    if (::stat(devicePath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    if (::access(devicePath.c_str(), R_OK | W_OK) != 0) return false;
    const size_t slash = devicePath.rfind('/');
    const std::string base = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    if (base.rfind("ttyS", 0) == 0) return UartBehind(base);
    return true;
}

std::vector<std::string> ListComPorts(const PortListOptions& options) {
    const auto present = options.present ? options.present : SerialDevicePresent;
    std::vector<std::string> items;
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const std::string path = serial::DevicePathForName(name);
        if (!path.empty() && present(path)) items.push_back(name);
    }
    for (const std::string& path : NumberedDevices(options.deviceFolder)) {
        if (present(path)) items.push_back(path);
    }
    for (const std::string& path : options.extraPorts) {
        if (path.empty() || std::find(items.begin(), items.end(), path) != items.end()) continue;
        if (present(path)) items.push_back(path);
    }
    return items;
}

std::string StoredPortName(std::string_view item) {
    const std::string_view name = Trim(item);
    if (name.size() > 4 && name.substr(0, 3) == "COM") return std::string(kLongNamePrefix) + std::string(name);
    return std::string(name);
}

int PortItemForStoredName(const std::vector<std::string>& items, std::string_view storedName) {
    const size_t com = storedName.find("COM");
    const std::string_view wanted = com == std::string_view::npos ? storedName : storedName.substr(com);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == wanted) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tvx::host
