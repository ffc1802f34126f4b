/*
 * Simulates the port's registers and, when given a presence table, the fixture behind them. Out
 * stores a value and passes it to the fixture, which tracks how far the writes have followed the
 * table; a later status read is answered from that position. Both directions are logged, and
 * LogText turns the log into text for SaveLog.
 */
#include "tvx/parport/sim.h"

#include <tvx/ini/ini.h>

#include <cstdio>
#include <string>
#include <utility>

namespace tvx::parport {

bool SimulatedFixture::Matches(std::size_t step, Register reg, std::uint8_t value) const {
    // The bounds check comes first, so the step after the last one, or any step of an empty table,
    // matches nothing.
    return step < table_.steps.size() && table_.steps[step].reg == reg && table_.steps[step].value == value;
}

void SimulatedFixture::Written(Register reg, std::uint8_t value) {
    const std::size_t next = at_ ? *at_ + 1 : 0;
    // The next step is tried before the first. In a table whose steps write A, B, A, the second A
    // therefore moves on to the third step instead of starting again.
    if (Matches(next, reg, value)) {
        at_ = next;
    } else if (Matches(0, reg, value)) {
        at_ = 0;
    } else {
        at_.reset();
    }
}

std::uint8_t SimulatedFixture::Status() const {
    if (!at_) return kRestStatus;
    const PresenceStep& step = table_.steps[*at_];
    // With mask 0xC0 and level 0x40, the rest value 0x87 keeps 0x07 outside the mask and gains
    // 0x40, which gives 0x47.
    return static_cast<std::uint8_t>((kRestStatus & ~step.mask) | (step.level & step.mask));
}

SimPortIo::SimPortIo(std::uint16_t base, std::optional<SimulatedFixture> fixture, Clock clock)
    : base_(base), fixture_(std::move(fixture)), clock_(std::move(clock)) {
    if (!clock_) {
        const auto start = std::chrono::steady_clock::now();
        clock_ = [start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        };
    }
}

std::uint8_t SimPortIo::In(std::uint16_t port) {
    std::uint8_t value = 0xFF;
    if (const std::optional<Register> reg = RegisterAt(base_, port)) {
        switch (*reg) {
            case Register::Data: value = data_; break;
            case Register::Status: value = fixture_ ? fixture_->Status() : std::uint8_t{0xFF}; break;
            case Register::Control: value = control_; break;
        }
    }
    log_.push_back({clock_(), PortAccess::Kind::In, port, value});
    return value;
}

int SimPortIo::Out(std::uint16_t port, std::uint8_t value) {
    // Logged before the refusal is acted on, so a failed write appears with its errno.
    log_.push_back({clock_(), PortAccess::Kind::Out, port, value, failWrites_});
    if (failWrites_ != 0) return failWrites_;
    const std::optional<Register> reg = RegisterAt(base_, port);
    if (!reg || *reg == Register::Status) return 0;
    if (*reg == Register::Data) {
        data_ = value;
    } else {
        control_ = value & kControlLines;
    }
    // The fixture sees the stored control value, without the bits beyond kControlLines.
    if (fixture_) fixture_->Written(*reg, *reg == Register::Data ? data_ : control_);
    return 0;
}

std::string SimPortIo::LogText() const {
    std::string text;
    for (const PortAccess& access : log_) {
        char line[64];
        std::snprintf(line, sizeof line, "%lld %s 0x%03X 0x%02X\n", static_cast<long long>(access.time.count()),
                      access.kind == PortAccess::Kind::In ? "in" : "out", static_cast<unsigned>(access.port),
                      static_cast<unsigned>(access.value));
        text += line;
        if (access.error != 0) {
            // Replaces the line's newline, so the failure stays on the same line: "5 out 0x37A
            // 0x04 failed 16".
            text.back() = ' ';
            text += "failed " + std::to_string(access.error) + "\n";
        }
    }
    return text;
}

bool SimPortIo::SaveLog(const std::filesystem::path& file) const {
    return tvx::ini::WriteFileAtomically(file, LogText()) == tvx::ini::IniStatus::Ok;
}

}  // namespace tvx::parport
