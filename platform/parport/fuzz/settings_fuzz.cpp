// Any bytes as Quorvane.ini: the settings are taken only from a file whose
// [PORT] section holds nothing but the four settings, each whole, and then
// each is what the file says (read here again with the C library), or its
// default where the file leaves it out. Anything else is refused, naming the
// file, and the reading never writes the file.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tvx/ini/ini.h"
#include "tvx/parport/settings.h"

namespace {

namespace fs = std::filesystem;
using tvx::parport::Backend;
using tvx::parport::PortSettings;

void Check(bool ok) {
    if (!ok) std::abort();
}

// A folder of this process for the file under test.
const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("tvx_quorvane_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An unsigned number as the C library reads it, whole: decimal, or
// hexadecimal after "0x"; blanks around it only.
std::optional<unsigned long> WholeUnsigned(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text.find('\0') != std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    const std::string digits = text.substr(first, last - first + 1);
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string body = hex ? digits.substr(2) : digits;
    const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (body.empty() || body.find_first_not_of(allowed) != std::string::npos) return std::nullopt;
    errno = 0;
    const unsigned long value = std::strtoul(body.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder() / tvx::parport::kSettingsFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    tvx::ini::testing::ClearReadCache();

    const tvx::parport::PortSettingsResult result = tvx::parport::LoadPortSettings(file);
    Check(Bytes(file) == bytes);
    Check(result.settings.has_value() == result.message.english.empty());
    Check(result.settings.has_value() == result.message.chinese.empty());
    if (!result.settings) {
        Check(result.message.english.rfind("Quorvane.ini", 0) == 0);
        return 0;
    }

    // Taken: the file has its section, and nothing in it but the settings.
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    Check(doc.HasSection("PORT"));
    for (const auto& [key, value] : doc.Entries("PORT")) {
        Check(SameLetters(key, "Backend") || SameLetters(key, "Device") || SameLetters(key, "Base") ||
              SameLetters(key, "Exclusive"));
    }
    const PortSettings& s = *result.settings;
    const PortSettings defaults;
    const auto value = [&doc](const char* key) {
        bool broken = false;
        std::optional<std::string> v = doc.GetChecked("PORT", key, broken);
        Check(!broken);
        Check(!v || !v->empty());
        return v;
    };
    if (const auto backend = value("Backend")) {
        Check(SameLetters(*backend, "ppdev") || SameLetters(*backend, "sim"));
        Check(s.backend == (SameLetters(*backend, "sim") ? Backend::Sim : Backend::Ppdev));
    } else {
        Check(s.backend == defaults.backend);
    }
    if (const auto device = value("Device")) {
        Check(s.device == *device);
        Check(device->rfind("/dev/", 0) == 0 && !tvx::ini::HasReplacementChar(*device));
        for (std::size_t at = 1, next = 0; at <= device->size(); at = next + 1) {
            next = std::min(device->find('/', at), device->size());
            const std::string part = device->substr(at, next - at);
            Check(!part.empty() && part != "." && part != "..");
        }
        for (const char c : *device) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    } else {
        Check(s.device == defaults.device);
    }
    if (const auto base = value("Base")) {
        const std::optional<unsigned long> read = WholeUnsigned(*base);
        Check(read && *read <= 0xFFFD && s.base == *read);
    } else {
        Check(s.base == defaults.base);
    }
    if (const auto exclusive = value("Exclusive")) {
        const std::optional<unsigned long> read = WholeUnsigned(*exclusive);
        Check(read && *read <= 1 && s.exclusive == (*read == 1));
    } else {
        Check(s.exclusive == defaults.exclusive);
    }
    return 0;
}
