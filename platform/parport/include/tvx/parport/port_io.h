// The parallel port of the fixture switch: one byte in and one byte out at
// a register of the first port, and nothing else.
//
// The program addresses the registers as a PC does: data at the base
// (0x378 for the first port), status at base + 1, control at base + 2. A
// backend maps those addresses to the three registers of the port it
// drives; any other address reaches nothing (a write is dropped, a read
// answers 0xFF, as an empty bus does). Values are the raw register values,
// lines that the hardware inverts included. A write reaches the port at
// once, or says why it did not; a read returns the register's present value.
//
// Backends: ppdev (ppdev.h), the kernel's parallel-port device, which a
// member of the group owning /dev/parportN may use without any privilege;
// and the simulated port with the simulated fixture (sim.h). A port is used
// from one thread: the program's every access runs on its window's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tvx::parport {

// The first port's base address, where the fixture hangs.
inline constexpr std::uint16_t kFirstPortBase = 0x378;

enum class Register { Data = 0, Status = 1, Control = 2 };

// The register that `port` addresses for a port at `base`; nothing for an
// address outside the three.
std::optional<Register> RegisterAt(std::uint16_t base, std::uint16_t port);

// The address of a register of a port at `base`.
constexpr std::uint16_t AddressOf(std::uint16_t base, Register reg) {
    return static_cast<std::uint16_t>(base + static_cast<std::uint16_t>(reg));
}

// The kernel's parallel-port driver keeps only these control bits (strobe,
// auto-feed, init, select-in); it drops the others of a control write and
// reads them as 0.
inline constexpr std::uint8_t kControlLines = 0x0F;

// A text the fixture switch shows, in either of its languages.
enum class Language { Chinese, English };
struct Text {
    std::string chinese;
    std::string english;
    const std::string& In(Language language) const { return language == Language::Chinese ? chinese : english; }
};

class PortIo {
public:
    virtual ~PortIo() = default;
    // The base address the program's addresses are taken from.
    virtual std::uint16_t Base() const = 0;
    // The port as a message names it ("/dev/parport0").
    virtual Text Name() const = 0;
    virtual std::uint8_t In(std::uint16_t port) = 0;
    // 0 when the write reached the port (or, at an address outside its
    // registers, was dropped as the bus drops it); else the errno of the
    // refused write, which then changed nothing.
    virtual int Out(std::uint16_t port, std::uint8_t value) = 0;
};

// The system's reason for an error number, in either language ("没有那个文件
// 或目录" / "No such file or directory" for ENOENT).
Text ErrorReason(int error);

}  // namespace tvx::parport
