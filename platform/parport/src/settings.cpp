/*
 * Decides which port the program uses and opens it. LoadPortSettings turns the [PORT] section into
 * settings, or into one message that refuses the file, and ParsePortOptions reads the port's
 * command-line options separately, without touching those settings. OpenPort takes the settings
 * and hands back either a ppdev port or a simulated one, or the reason why the device did not
 * open.
 */
#include "tvx/parport/settings.h"

#include "key_reader.h"

#include <tvx/ini/ini.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tvx::parport {

namespace {

using detail::KeyReader;

// Folds only A to Z, so the result does not depend on the locale, and bytes of multi-byte
// characters must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A device path below /dev, written plainly: no "." or ".." part, no empty
// part, not /dev itself, and no byte of a damaged text (a NUL or another
// control character, an undecodable byte read as U+FFFD).
bool IsBelowDev(const std::string& path) {
    for (const char c : path) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and a path
        // with non-ASCII letters would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    if (tvx::ini::HasReplacementChar(path)) return false;
    const std::filesystem::path p(path);
    // "/dev/" is five bytes long, so a path has to go beyond that to name something.
    if (path.rfind("/dev/", 0) != 0 || path.size() <= 5 || path.back() == '/') return false;
    // Normalising works on the text alone and follows no links. "/dev//parport0" becomes
    // "/dev/parport0", differs from what was written and is refused.
    if (p.lexically_normal().string() != path) return false;
    for (const std::filesystem::path& part : p) {
        if (part == "." || part == "..") return false;
    }
    return true;
}

constexpr const char* kSection = "PORT";
// DamageOf reports any other key in the section, so a new setting has to be added here as well as
// read in LoadPortSettings.
constexpr std::string_view kKeys[] = {"Backend", "Device", "Base", "Exclusive"};

// Trims blanks and tabs from both ends. The result points into the argument's own text, which must
// outlive it.
std::string_view Blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<Text> NoSection(const tvx::ini::IniDocument& document, const std::string& name) {
    if (document.HasSection(kSection)) return std::nullopt;
    return Text{name + " 缺少 [PORT] 段", name + " has no [PORT] section"};
}

// The damage of the [PORT] section that the keys' own reading does not
// see: a line that is no setting (the rest of a key a line break split, a
// line cut short), a key that is none of the four.
std::optional<Text> DamageOf(const tvx::ini::IniDocument& document, const std::string& name) {
    // inPort is true while the walk is inside the first [PORT] section; seenPort stays true from
    // then on, so that a second [PORT] does not turn inPort on again.
    bool inPort = false;
    bool seenPort = false;
    for (const std::string& raw : document.Lines()) {
        const std::string_view line = Blanks(raw);
        if (line.empty() || line.front() == ';') continue;
        // A line such as "[POR" without its bracket is not taken as a header. Inside the section
        // it falls through to the checks below and is reported as damaged.
        if (line.front() == '[' && line.find(']') != std::string_view::npos) {
            // The first [PORT] is the one read; the engine ignores later ones.
            inPort = !seenPort && SameLetters(Blanks(line.substr(1, line.find(']') - 1)), kSection);
            seenPort = seenPort || inPort;
            continue;
        }
        if (!inPort) continue;
        const std::size_t eq = line.find('=');
        // Both "Base" without an equals sign and "=5" without a name end up with an empty key,
        // which marks the line as damaged.
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : Blanks(line.substr(0, eq));
        if (key.empty()) {
            return Text{name + " [PORT] 中的一行 " + detail::Quoted(line) + " 不是设置（已损坏）",
                        name + " [PORT]: the line " + detail::Quoted(line) + " is no setting (damaged)"};
        }
        bool known = false;
        for (std::string_view k : kKeys) known = known || SameLetters(key, k);
        if (!known) {
            return Text{name + " [PORT] " + detail::Quoted(key) + " 不是可用的设置（Backend、Device、Base、Exclusive）",
                        name + " [PORT] " + detail::Quoted(key) +
                            " is no setting (Backend, Device, Base, Exclusive)"};
        }
    }
    return std::nullopt;
}

PortSettingsResult RefusedSettings(Text message) {
    PortSettingsResult result;
    result.message = std::move(message);
    return result;
}

}  // namespace

PortSettingsResult LoadPortSettings(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    tvx::ini::IniStatus status = tvx::ini::IniStatus::Ok;
    int error = 0;
    const std::optional<tvx::ini::IniDocument> document = tvx::ini::IniDocument::Load(file, &status, &error);
    PortSettings settings;
    if (!document) {
        // A missing file is no error: the defaults are returned with an empty message. A file that
        // exists but cannot be read is refused below.
        if (status == tvx::ini::IniStatus::Ok) return {settings, {}};
        return RefusedSettings(detail::Unreadable(name, error));
    }
    // A file that is there says where the port is: without its section, or
    // with a line or key that is none of its settings, it is damaged, and no
    // default stands in for what it should have said.
    if (std::optional<Text> none = NoSection(*document, name)) return RefusedSettings(std::move(*none));
    KeyReader reader(*document, name);
    // All four keys are optional, so an absent one leaves the default from PortSettings in place.
    // A refusal does not stop the reading; it is collected in the reader and checked once after
    // the last key.
    if (const std::optional<std::string> backend = reader.Value(kSection, "Backend", false)) {
        if (SameLetters(*backend, "ppdev")) {
            settings.backend = Backend::Ppdev;
        } else if (SameLetters(*backend, "sim")) {
            settings.backend = Backend::Sim;
        } else {
            reader.Refuse(kSection, "Backend",
                          {" 的值 " + detail::Quoted(*backend) + " 不是可用的端口方式（ppdev 或 sim）",
                           ": " + detail::Quoted(*backend) + " is no backend (ppdev or sim)"});
        }
    }
    if (const std::optional<std::string> device = reader.Value(kSection, "Device", false)) {
        if (IsBelowDev(*device)) {
            settings.device = *device;
        } else {
            reader.Refuse(kSection, "Device",
                          {" 的值 " + detail::Quoted(*device) + " 不是 /dev 下的设备",
                           ": " + detail::Quoted(*device) + " is not a device below /dev"});
        }
    }
    // The three registers must fit below 0x10000.
    if (const std::optional<long long> base =
            reader.Integer(kSection, "Base", false, 0, 0xFFFD, {"0 到 0xFFFD", "0 to 0xFFFD"})) {
        // At the top of the range, 0xFFFD puts the control register at 0xFFFF, the last 16-bit
        // address, so the cast loses nothing.
        settings.base = static_cast<std::uint16_t>(*base);
    }
    if (const std::optional<long long> exclusive =
            reader.Integer(kSection, "Exclusive", false, 0, 1, {"0 到 1", "0 to 1"})) {
        settings.exclusive = *exclusive == 1;
    }
    // The keys' own refusals come before the scan for stray lines, so a bad value is named first.
    // Either way the settings filled so far are discarded with the refusal.
    if (reader.Refused()) return RefusedSettings(reader.Refusal());
    if (std::optional<Text> damage = DamageOf(*document, name)) return RefusedSettings(std::move(*damage));
    return {settings, {}};
}

// Arguments with neither prefix are passed over without a refusal. Of several bad ones the first
// is named, and of several log files the last one counts.
PortOptions ParsePortOptions(const std::vector<std::string>& arguments) {
    PortOptions options;
    constexpr std::string_view kPort = "--port=";
    constexpr std::string_view kLog = "--port-log=";
    for (const std::string& argument : arguments) {
        const std::string_view a(argument);
        if (a.rfind(kPort, 0) == 0) {
            // The value must be exactly "sim"; unlike Backend in the file, it is compared with its
            // case.
            if (a.substr(kPort.size()) == "sim") {
                options.sim = true;
            } else if (!options.refusal) {
                const std::string shown = detail::Quoted(argument);
                options.refusal = Text{"命令行参数 " + shown + " 无效：只有 --port=sim",
                                       "The option " + shown + " is not known: only --port=sim is"};
            }
        } else if (a.rfind(kLog, 0) == 0) {
            if (a.size() > kLog.size()) {
                options.logFile = std::filesystem::path(argument.substr(kLog.size()));
            } else if (!options.refusal) {
                options.refusal = Text{"命令行参数 --port-log= 缺少文件名", "The option --port-log= names no file"};
            }
        }
    }
    return options;
}

OpenedPort OpenPort(const PortSettings& settings, const std::filesystem::path& programFolder, PpdevSystem& system) {
    OpenedPort opened;
    if (settings.backend == Backend::Sim) {
        std::optional<SimulatedFixture> fixture;
        // A table that is missing or refused is no failure here: the simulated port then has no
        // fixture, and its status reads give 0xFF.
        if (PresenceTableResult table = LoadPresenceTable(programFolder / kPresenceFileName); table.table) {
            fixture.emplace(std::move(*table.table));
        }
        auto sim = std::make_unique<SimPortIo>(settings.base, std::move(fixture));
        // The plain pointer is taken before ownership moves to opened.io. It refers to the same
        // object and is valid only as long as io keeps it.
        opened.sim = sim.get();
        opened.io = std::move(sim);
        return opened;
    }
    PpdevOpenResult result = OpenPpdev(settings.device, settings.base, settings.exclusive, system);
    // On failure io stays empty, and the failure carries the device, the error and the message.
    if (!result.port) {
        opened.failure = std::move(result.failure);
        return opened;
    }
    opened.io = std::move(result.port);
    return opened;
}

}  // namespace tvx::parport
