// Any bytes as QuorvanePresence.ini: a table is taken only when every value
// it needs is there and whole (read here again with the C library) and
// within its range, with no step beyond its count; and then the simulated
// fixture made from it passes its own check, which writes each step and the
// closing write and reads the status after each step. A refused table names
// the file and touches no register.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "tvx/ini/ini.h"
#include "tvx/parport/presence.h"
#include "tvx/parport/sim.h"

namespace {

namespace fs = std::filesystem;
using tvx::parport::PortAccess;
using tvx::parport::Register;

void Check(bool ok) {
    if (!ok) std::abort();
}

const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("tvx_presence_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

// The value of section/key as an unsigned number the C library reads whole
// (decimal, or hexadecimal after "0x"; blanks around it only); nothing for
// a missing, split or cut value or any other text.
std::optional<unsigned long> Number(const tvx::ini::IniDocument& doc, const std::string& section, const char* key) {
    bool broken = false;
    const std::optional<std::string> text = doc.GetChecked(section, key, broken);
    if (!text || broken || text->find('\0') != std::string::npos) return std::nullopt;
    const std::size_t first = text->find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const std::string digits = text->substr(first, text->find_last_not_of(" \t") - first + 1);
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string body = hex ? digits.substr(2) : digits;
    if (body.empty() || body.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    const unsigned long value = std::strtoul(body.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = Folder() / tvx::parport::kPresenceFileName;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    tvx::ini::testing::ClearReadCache();

    tvx::parport::SimPortIo port;
    const tvx::parport::PresenceResult checked = tvx::parport::CheckFixturePresent(
        port, file, [](std::chrono::milliseconds) {});
    const tvx::parport::PresenceTableResult loaded = tvx::parport::LoadPresenceTable(file);
    Check(loaded.table.has_value() == !checked.refusal.has_value());
    if (!loaded.table) {
        Check(loaded.message.english.find("QuorvanePresence.ini") != std::string::npos);
        Check(port.Log().empty() && !checked.present);
        return 0;
    }

    // Taken: every value as the file gives it, within its range.
    const tvx::ini::IniDocument doc = tvx::ini::IniDocument::Parse(tvx::ini::DecodeText(bytes));
    const tvx::parport::PresenceTable& table = *loaded.table;
    const std::optional<unsigned long> steps = Number(doc, "PRESENCE", "Steps");
    Check(steps && *steps >= 1 && *steps <= tvx::parport::kMaxPresenceSteps && table.steps.size() == *steps);
    Check(!doc.HasSection("STEP" + std::to_string(*steps + 1)));
    for (std::size_t k = 0; k < table.steps.size(); ++k) {
        const std::string section = "STEP" + std::to_string(k + 1);
        const tvx::parport::PresenceStep& step = table.steps[k];
        const auto reg = Number(doc, section, "Register");
        Check(reg && (*reg == 0 || *reg == 2) && static_cast<unsigned long>(step.reg) == *reg);
        const auto value = Number(doc, section, "Value");
        Check(value && *value == step.value && *value <= (step.reg == Register::Control ? 0x0Fu : 0xFFu));
        const auto pause = Number(doc, section, "Pause");
        Check(pause && *pause <= tvx::parport::kMaxPresencePause &&
              static_cast<unsigned long>(step.pause.count()) == *pause);
        const auto mask = Number(doc, section, "Mask");
        Check(mask && *mask == step.mask && step.mask != 0 && (step.mask & ~tvx::parport::kStatusLines) == 0);
        const auto level = Number(doc, section, "Level");
        Check(level && *level == step.level && (step.level & ~step.mask) == 0);
    }
    const auto closing = Number(doc, "CLOSE", "Control");
    Check(closing && *closing == table.closingControl && *closing <= 0x0F);

    // The check: each step's write and status read, then the closing write;
    // the fixture that answers this table is found.
    const std::uint16_t base = port.Base();
    Check(checked.steps.size() == table.steps.size());
    Check(port.Log().size() == table.steps.size() * 2 + 1);
    for (std::size_t k = 0; k < table.steps.size(); ++k) {
        const PortAccess& write = port.Log()[2 * k];
        const PortAccess& read = port.Log()[2 * k + 1];
        Check(write.kind == PortAccess::Kind::Out &&
              write.port == tvx::parport::AddressOf(base, table.steps[k].reg) && write.value == table.steps[k].value);
        Check(read.kind == PortAccess::Kind::In && read.port == tvx::parport::AddressOf(base, Register::Status));
    }
    Check(port.Log().back().port == tvx::parport::AddressOf(base, Register::Control) &&
          port.Log().back().value == table.closingControl);

    tvx::parport::SimPortIo answering(base, tvx::parport::SimulatedFixture(table));
    Check(tvx::parport::RunPresenceCheck(answering, table, [](std::chrono::milliseconds) {}).present);
    return 0;
}
