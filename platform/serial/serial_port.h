// The serial port as the HART link sees it: one small interface, one termios
// backend. Nothing outside this folder includes a termios header.
//
// A port is opened by the name the user chose ("COM3", "\\.\COM12") or by a
// device path ("/dev/ttyUSB0", a simulator's "/dev/pts/4"). COMn is
// /dev/ttySn-1; a name that starts with '/' is used as it stands.
//
// Pseudo-terminals work as ports but have no modem lines, ignore parity and
// baud rate, and refuse later line-setting changes; the backend recognises
// them when it opens one and skips what they cannot do. Carrier reads as
// absent there unless a CarrierSource is installed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::serial {

// Where the carrier-detect state comes from. The termios port reads the
// modem status lines; tests and the simulator install their own source.
class CarrierSource {
public:
    virtual ~CarrierSource() = default;
    // True while a carrier is detected on the line. Called from the thread
    // that runs a transaction, repeatedly while it waits for a quiet line.
    virtual bool carrierDetected() = 0;
    // How often the carrier has come or gone so far, when the source can
    // tell; a sender uses it to know the line stayed quiet while it did not
    // look. Nullopt (the default): it cannot tell.
    virtual std::optional<std::uint64_t> carrierChanges() { return std::nullopt; }
};

enum class OpenStatus {
    Ok,
    NotFound,          // no such device (ENOENT, ENXIO, ENODEV)
    Busy,              // in use by another program (EBUSY, lock held)
    NotTerminal,       // the path exists but is not a terminal device
    Failed,            // any other error (errno kept beside it)
};
const char* OpenStatusText(OpenStatus status);

enum class WaitResult {
    Readable,     // input is queued
    Interrupted,  // Port::interrupt() was called
    Timeout,
    HungUp,       // the other side went away (a pseudo-terminal whose master closed)
    Error,
};

struct WriteResult {
    bool ok = false;       // false when the write failed at once
    std::size_t written = 0;
    int error = 0;         // errno of a failure
};

// The line settings the HART modem needs. Fixed; here so that they are named
// in one place.
struct LineSettings {
    int baud = 1200;
    int dataBits = 8;
    bool oddParity = true;  // parity generation and checking on
    int stopBits = 1;
};

class Port {
public:
    virtual ~Port() = default;

    // The device path that was opened.
    virtual const std::string& devicePath() const = 0;
    // The operating-system handle (file descriptor), for the open-port marker.
    virtual int nativeHandle() const = 0;
    virtual bool isPseudoTerminal() const = 0;

    // Applies LineSettings in raw mode and switches software flow control off,
    // keeping the hardware flow-control setting the device had. On a real
    // device a refused setting returns false; a pseudo-terminal ignores what
    // it cannot do and returns true.
    virtual bool configure() = 0;

    // Writes all bytes (waiting for the device to take them) and returns how
    // many were taken.
    virtual WriteResult write(std::span<const std::uint8_t> bytes) = 0;
    // Bytes queued for reading right now.
    virtual std::size_t queuedInput() = 0;
    // Reads at most bytes.size() of the bytes queued now; never blocks.
    // Returns 0 when nothing is queued.
    virtual std::size_t read(std::span<std::uint8_t> bytes) = 0;
    // Blocks in poll() until input is queued, interrupt() is called or the
    // time-out (negative: none) passes.
    virtual WaitResult waitReadable(std::chrono::milliseconds timeout) = 0;
    // Wakes a waitReadable() on another thread; the wake-up is kept until
    // the next waitReadable() returns Interrupted. Thread-safe.
    virtual void interrupt() = 0;

    virtual void purgeInput() = 0;
    virtual void purgeOutput() = 0;
    // Clears a pending line error (nothing to clear on Linux; kept so that
    // the sender's error path reads as it should).
    virtual void clearError() = 0;

    // Modem-control lines. On a pseudo-terminal they do nothing and return true.
    virtual bool setDtr(bool on) = 0;
    virtual bool setRts(bool on) = 0;

    // Carrier detect: the installed CarrierSource when there is one, else the
    // modem status line (always false on a pseudo-terminal).
    virtual bool carrierDetected() = 0;
    // How often the carrier has come or gone since the port opened: the
    // installed CarrierSource's count, else the driver's modem-line counter
    // (TIOCGICOUNT); 0 on a pseudo-terminal without a source, which has no
    // carrier. Nullopt when neither can tell (a driver without the counter).
    virtual std::optional<std::uint64_t> carrierChanges() = 0;
    virtual void setCarrierSource(std::shared_ptr<CarrierSource> source) = 0;
};

// The bytes read from a port whose line discipline marks errors (PARMRK),
// waiting to be turned back into data: 0xFF 0xFF is one 0xFF; 0xFF 0x00 x is
// a byte received with a parity or framing error (or a break) and becomes
// the replacement character 'F'. An incomplete mark stays until the bytes
// that finish it arrive. Not thread-safe: the port guards it.
class MarkedInput {
public:
    static constexpr std::uint8_t kErrorReplacement = 'F';

    void append(std::span<const std::uint8_t> raw);
    // Moves as many unmarked bytes as fit into `out`; returns how many.
    std::size_t take(std::span<std::uint8_t> out);
    // True when take() would deliver at least one byte.
    bool hasComplete() const;
    std::size_t size() const { return pending_.size(); }
    bool empty() const { return pending_.empty(); }
    void clear() { pending_.clear(); }

private:
    std::vector<std::uint8_t> pending_;
};

struct OpenResult {
    std::unique_ptr<Port> port;  // null unless status is Ok
    OpenStatus status = OpenStatus::Failed;
    int error = 0;               // errno of the failing step
    std::string devicePath;      // the path that was tried
};

// "COM1" -> "/dev/ttyS0", "\\.\COM10" -> "/dev/ttyS9", "/dev/ttyUSB0" as it
// stands. Returns an empty text for a name that maps to no device.
std::string DevicePathForName(std::string_view name);

// Opens the port for reading and writing: existing device only, no
// controlling terminal, exclusive (TIOCEXCL and an advisory lock, so that a
// second open fails with Busy even for a privileged user), refusing anything
// that is not a terminal. The line settings are applied by configure().
OpenResult OpenSerialPort(std::string_view name);

}  // namespace tvx::serial
