/*
 * Loads the presence table from its INI file and plays it against a port to tell whether the
 * fixture answers. LoadPresenceTable accepts a table whole or refuses it with one message, so a
 * check never runs on part of a table. RunPresenceCheck then writes, waits and reads once per step
 * and ends with the closing control write. CheckFixturePresent joins the two and leaves the port
 * untouched when the table is refused.
 */
#include "tvx/parport/presence.h"

#include "key_reader.h"

#include <tvx/ini/ini.h>

#include <string>
#include <thread>

namespace tvx::parport {

namespace {

using detail::KeyReader;

PresenceTableResult RefusedTable(Text message) {
    PresenceTableResult result;
    result.message = std::move(message);
    return result;
}

}  // namespace

PresenceTableResult LoadPresenceTable(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    tvx::ini::IniStatus status = tvx::ini::IniStatus::Ok;
    int error = 0;
    const std::optional<tvx::ini::IniDocument> document = tvx::ini::IniDocument::Load(file, &status, &error);
    if (!document) {
        // No document with status Ok means that the file does not exist, which gets its own
        // wording instead of an errno reason.
        if (status == tvx::ini::IniStatus::Ok) return RefusedTable({"缺少 " + name, name + " is missing"});
        return RefusedTable(detail::Unreadable(name, error));
    }
    KeyReader reader(*document, name);
    PresenceTable table;
    const std::optional<long long> count =
        reader.Integer("PRESENCE", "Steps", true, 1, kMaxPresenceSteps,
                       {"1 到 " + std::to_string(kMaxPresenceSteps), "1 to " + std::to_string(kMaxPresenceSteps)});
    // The count bounds the loop below, so it is checked on its own before the other reads.
    if (!count) return RefusedTable(reader.Refusal());
    for (long long k = 1; k <= *count; ++k) {
        const std::string section = "STEP" + std::to_string(k);
        if (!document->HasSection(section)) {
            // With an empty key the place already ends in a blank, as in "[STEP2] ", so these
            // words start without one.
            reader.Refuse(section, "", {"缺失", "is missing"});
            return RefusedTable(reader.Refusal());
        }
        PresenceStep step;
        const std::optional<long long> reg =
            reader.Integer(section, "Register", true, 0, 2, {"0 到 2", "0 to 2"});
        if (reg && *reg == static_cast<long long>(Register::Status)) {
            reader.Refuse(section, "Register", {" 为 1：状态寄存器不能写", " is 1: the status register takes no write"});
        }
        // If Register was refused, this is false and Value is read against the wider range; that
        // does no harm, since the first refusal already decides the result.
        const bool control = reg && *reg == static_cast<long long>(Register::Control);
        const std::optional<long long> value =
            control ? reader.Integer(section, "Value", true, 0, kControlLines, {"0 到 0x0F", "0 to 0x0F"})
                    : reader.Integer(section, "Value", true, 0, 0xFF, {"0 到 0xFF", "0 to 0xFF"});
        const std::optional<long long> pause =
            reader.Integer(section, "Pause", true, 0, kMaxPresencePause,
                           {"0 到 " + std::to_string(kMaxPresencePause), "0 to " + std::to_string(kMaxPresencePause)});
        const std::optional<long long> mask = reader.Integer(section, "Mask", true, 0, 0xFF, {"0 到 0xFF", "0 to 0xFF"});
        const std::optional<long long> level = reader.Integer(section, "Level", true, 0, 0xFF, {"0 到 0xFF", "0 to 0xFF"});
        // This one check covers the five reads above. They are all required, so one that gave
        // nothing has also refused, and past this point each optional holds a value.
        if (reader.Refused()) return RefusedTable(reader.Refusal());
        // The mask may name status lines only: 0x30 passes, while 0x31 is refused for its bit 0
        // and 0 is refused because it would compare nothing.
        if (*mask == 0 || (*mask & ~static_cast<long long>(kStatusLines)) != 0) {
            reader.Refuse(section, "Mask",
                          {" 须为状态线 0xF8 中的非空部分", " must name status lines within 0xF8, at least one"});
            return RefusedTable(reader.Refusal());
        }
        // A level bit outside the mask could never match: with mask 0x30 and level 0x40, the
        // masked status has no bit 0x40.
        if ((*level & ~*mask) != 0) {
            reader.Refuse(section, "Level", {" 含有 Mask 以外的位", " has bits outside Mask"});
            return RefusedTable(reader.Refusal());
        }
        step.reg = static_cast<Register>(*reg);
        step.value = static_cast<std::uint8_t>(*value);
        step.pause = std::chrono::milliseconds(*pause);
        step.mask = static_cast<std::uint8_t>(*mask);
        step.level = static_cast<std::uint8_t>(*level);
        table.steps.push_back(step);
    }
    // A step beyond the count is a table cut or miscounted, not one to drop.
    const std::string beyond = "STEP" + std::to_string(*count + 1);
    // For example, Steps=3 with a [STEP4] section is refused.
    if (document->HasSection(beyond)) {
        reader.Refuse(beyond, "", {"超出 Steps 的步数", "is beyond Steps"});
        return RefusedTable(reader.Refusal());
    }
    const std::optional<long long> closing =
        reader.Integer("CLOSE", "Control", true, 0, kControlLines, {"0 到 0x0F", "0 to 0x0F"});
    if (!closing) return RefusedTable(reader.Refusal());
    table.closingControl = static_cast<std::uint8_t>(*closing);
    PresenceTableResult result;
    result.table = std::move(table);
    return result;
}

void SleepFor(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

PresenceResult RunPresenceCheck(PortIo& io, const PresenceTable& table, const Pause& pause) {
    PresenceResult result;
    // An empty table proves nothing, so it counts as not present.
    result.present = !table.steps.empty();
    const std::uint16_t base = io.Base();
    for (const PresenceStep& step : table.steps) {
        io.Out(AddressOf(base, step.reg), step.value);
        // The wait lies between the write and the read, so that the status is sampled after the
        // step's own settling time.
        pause(step.pause);
        StepOutcome outcome;
        outcome.status = io.In(AddressOf(base, Register::Status));
        // With mask 0x30 and level 0x10, a status of 0x97 holds, because 0x97 & 0x30 is 0x10.
        outcome.holds = (outcome.status & step.mask) == step.level;
        // One failed step settles the answer, but the walk goes on so that the result has an
        // outcome for every step.
        result.present = result.present && outcome.holds;
        result.steps.push_back(outcome);
    }
    // Written after a failed check too, so the control lines get the same closing value either
    // way.
    io.Out(AddressOf(base, Register::Control), table.closingControl);
    return result;
}

PresenceResult CheckFixturePresent(PortIo& io, const std::filesystem::path& file, const Pause& pause) {
    PresenceTableResult loaded = LoadPresenceTable(file);
    if (!loaded.table) {
        PresenceResult refused;
        refused.refusal = std::move(loaded.message);
        return refused;
    }
    return RunPresenceCheck(io, *loaded.table, pause);
}

}  // namespace tvx::parport
