// The simulated port and the simulated 32-channel fixture, for tests and
// demonstrations without the hardware.
//
// SimPortIo holds the three registers as the kernel's driver shows them
// (control bits beyond kControlLines read as 0, the status register takes
// no write) and logs every access with its time. Without a fixture the
// status lines float: every status read answers 0xFF. Told to, it refuses
// its writes as an unplugged or claimed port does (FailWrites).
//
// SimulatedFixture answers a presence table: it follows the table's writes
// in order (a write equal to the first step's starts it again from there),
// and after the write of step k its status lines are step k's level within
// step k's mask, the others kRestStatus. A write off the table's order, the
// closing write and every write after it leave it at rest.
#pragma once

#include "tvx/parport/port_io.h"
#include "tvx/parport/presence.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvx::parport {

class SimulatedFixture {
public:
    static constexpr std::uint8_t kRestStatus = 0x87;

    explicit SimulatedFixture(PresenceTable table) : table_(std::move(table)) {}

    // A register write as it reaches the fixture's lines.
    void Written(Register reg, std::uint8_t value);
    std::uint8_t Status() const;

private:
    bool Matches(std::size_t step, Register reg, std::uint8_t value) const;

    PresenceTable table_;
    std::optional<std::size_t> at_;   // the step whose write came last
};

struct PortAccess {
    enum class Kind { In, Out };
    std::chrono::milliseconds time{0};   // since the port was made
    Kind kind = Kind::Out;
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    int error = 0;                       // the errno a refused write gave
    bool operator==(const PortAccess&) const = default;
};

class SimPortIo final : public PortIo {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    // `clock` gives the log's times; by default the time since the port was
    // made.
    explicit SimPortIo(std::uint16_t base = kFirstPortBase, std::optional<SimulatedFixture> fixture = std::nullopt,
                       Clock clock = {});

    std::uint16_t Base() const override { return base_; }
    Text Name() const override { return {"模拟并口", "the simulated port"}; }
    std::uint8_t In(std::uint16_t port) override;
    int Out(std::uint16_t port, std::uint8_t value) override;

    // From now on every write fails with `error` and changes no register
    // (0: writes reach the port again).
    void FailWrites(int error) { failWrites_ = error; }

    const std::vector<PortAccess>& Log() const { return log_; }
    // One line an access: "<ms> out 0x37A 0x04" / "<ms> in 0x379 0x78"; a
    // refused write ends in " failed <errno>".
    std::string LogText() const;
    // Writes LogText() to `file` whole (a temporary file and a rename).
    bool SaveLog(const std::filesystem::path& file) const;

private:
    std::uint16_t base_;
    std::optional<SimulatedFixture> fixture_;
    Clock clock_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0;
    int failWrites_ = 0;
    std::vector<PortAccess> log_;
};

}  // namespace tvx::parport
