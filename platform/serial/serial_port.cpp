/*
 * Opens a serial line or pseudo-terminal by name, locks it, and moves bytes over it.
 * OpenSerialPort() turns the name into a path and hands the open descriptor to a TermiosPort;
 * configure() then sets up the line, and read() uses MarkedInput to take out the marks the driver
 * puts on damaged bytes. Input already fetched but not yet handed out is kept under one mutex, the
 * carrier source under another. A wait for input can be ended from another thread through an
 * eventfd.
 */
#include "serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <vector>

namespace tvx::serial {

const char* OpenStatusText(OpenStatus status) {
    switch (status) {
    case OpenStatus::Ok: return "ok";
    case OpenStatus::NotFound: return "no such device";
    case OpenStatus::Busy: return "in use";
    case OpenStatus::NotTerminal: return "not a terminal device";
    case OpenStatus::Failed: return "cannot be opened";
    }
    return "?";
}

std::string DevicePathForName(std::string_view name) {
    if (!name.empty() && name.front() == '/') return std::string(name);
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix) name.remove_prefix(kDevicePrefix.size());
    if (name.size() < 4) return {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return {};
    }
    std::string_view digits = name.substr(3);
    unsigned number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest must be a number without a leading zero: COM0, COM01, COM1x and a number too
    // large for unsigned are refused.
    if (ec != std::errc{} || end != digits.data() + digits.size() || number == 0 || digits.front() == '0') return {};
    return "/dev/ttyS" + std::to_string(number - 1);
}

namespace {

// Unix 98 pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;
constexpr int kWriteTimeoutConstantMs = 100;
constexpr int kWriteTimeoutPerByteMs = 16;

speed_t SpeedFor(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 9600: return B9600;
    default: return B1200;
    }
}

// Owns both descriptors. Until configure() has found marking switched on, read() passes bytes on
// as they come.
class TermiosPort final : public Port {
public:
    TermiosPort(int fd, int wakeFd, std::string path, bool pty)
        : fd_(fd), wakeFd_(wakeFd), path_(std::move(path)), pty_(pty) {}
    ~TermiosPort() override {
        ::close(wakeFd_);
        ::close(fd_);  // releases the lock
    }

    const std::string& devicePath() const override { return path_; }
    int nativeHandle() const override { return fd_; }
    bool isPseudoTerminal() const override { return pty_; }

    bool configure() override {
        const LineSettings line;
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return pty_;
        // Input must arrive byte for byte, without translation or XON/XOFF. IGNPAR would drop
        // damaged bytes instead of marking them, and ISTRIP would stop the doubling of 0xFF that
        // the un-marking relies on.
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                            IXOFF | IXANY);
        // Parity checking on; a byte with an error is marked so that it can be
        // replaced (see read()).
        t.c_iflag |= INPCK | PARMRK;
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
        // CLOCAL keeps a lost carrier from hanging up the line; HUPCL drops the modem lines on the
        // last close.
        t.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
        if (line.oddParity) t.c_cflag |= PARENB | PARODD;
        if (line.stopBits == 2) t.c_cflag |= CSTOPB;
        // CRTSCTS is left as the device had it.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, SpeedFor(line.baud));
        ::cfsetospeed(&t, SpeedFor(line.baud));

        int rc = ::tcsetattr(fd_, TCSANOW, &t);
        if (rc != 0 && pty_) {
            // A pseudo-terminal that has had its settings changed once refuses
            // parity and speed: keep raw mode at least.
            termios raw{};
            if (::tcgetattr(fd_, &raw) == 0) {
                // c_cflag and the speeds stay as just read, since changes to them are what gets
                // refused.
                raw.c_iflag = t.c_iflag;
                raw.c_oflag = t.c_oflag;
                raw.c_lflag = t.c_lflag;
                raw.c_cc[VMIN] = 0;
                raw.c_cc[VTIME] = 0;
                rc = ::tcsetattr(fd_, TCSANOW, &raw);
            }
        }
        termios now{};
        const bool readBack = ::tcgetattr(fd_, &now) == 0;
        // Goes by what the device kept, not by what was asked. Un-marking a stream without marks
        // would swallow bytes: a plain FF 41 42 would become one replacement byte.
        markErrors_ = readBack && (now.c_iflag & PARMRK) && !(now.c_iflag & IGNPAR) && !(now.c_iflag & ISTRIP);
        if (pty_) return true;
        if (rc != 0 || !readBack) return false;
        // tcsetattr succeeds when any of the changes was taken: check the ones that matter.
        return ::cfgetospeed(&now) == SpeedFor(line.baud) && (now.c_cflag & CSIZE) == CS8 &&
               ((now.c_cflag & PARENB) != 0) == line.oddParity && ((now.c_cflag & PARODD) != 0) == line.oddParity;
    }

    WriteResult write(std::span<const std::uint8_t> bytes) override {
        WriteResult result;
        // 100 ms plus 16 ms a byte: 10 bytes may wait 260 ms, which is 26 slices of 10 ms. The
        // slices add up over the whole call; progress does not reset them.
        const int limitMs = kWriteTimeoutConstantMs + kWriteTimeoutPerByteMs * static_cast<int>(bytes.size());
        int waitedMs = 0;
        while (result.written < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + result.written, bytes.size() - result.written);
            if (n > 0) {
                result.written += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                result.error = errno;
                // A partial write counts as ok with the error set as well, so a caller has to
                // compare written with the size it passed.
                result.ok = result.written > 0;
                return result;
            }
            if (waitedMs >= limitMs) {
                result.error = ETIMEDOUT;
                result.ok = result.written > 0;
                return result;
            }
            pollfd p{fd_, POLLOUT, 0};
            constexpr int kSliceMs = 10;
            ::poll(&p, 1, kSliceMs);
            waitedMs += kSliceMs;
        }
        result.ok = true;
        return result;
    }

    // Counts raw bytes, marks included, so read() may yield fewer: a queued FF 00 41 counts 3 and
    // gives 1.
    std::size_t queuedInput() override {
        std::lock_guard lock(inputMutex_);
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return pending_.size();
        return static_cast<std::size_t>(n) + pending_.size();
    }

    std::size_t read(std::span<std::uint8_t> out) override {
        std::lock_guard lock(inputMutex_);
        std::size_t produced = pending_.take(out);
        std::uint8_t raw[256];
        while (produced < out.size()) {
            const std::size_t want = std::min(out.size() - produced, sizeof raw);
            const ssize_t n = ::read(fd_, raw, want);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            if (!markErrors_) {
                std::copy(raw, raw + n, out.begin() + static_cast<std::ptrdiff_t>(produced));
                produced += static_cast<std::size_t>(n);
                continue;
            }
            pending_.append(std::span<const std::uint8_t>(raw, static_cast<std::size_t>(n)));
            // If FF 00 arrives alone, nothing comes out and both bytes stay in pending_; once 41
            // follows, the three become one replacement byte.
            produced += pending_.take(out.subspan(produced));
            // An incomplete mark waits for the bytes that finish it.
            if (!pending_.empty() && produced < out.size() && queuedRaw() == 0) break;
        }
        return produced;
    }

    WaitResult waitReadable(std::chrono::milliseconds timeout) override {
        {
            std::lock_guard lock(inputMutex_);
            // These bytes have left the driver, so poll() would not report them. The lock ends
            // before the poll, or a purge would be held up as long as the wait lasts.
            if (pending_.hasComplete()) return WaitResult::Readable;
        }
        const int ms = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
        // A device that hung up stays so: from then on only interrupt() ends the wait.
        pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        // With the device still in the set, poll() would return at once every time after a hangup.
        // It can be left out by the count because it is the last entry.
        const nfds_t count = hungUp_ ? 1 : 2;
        int rc;
        do {
            rc = ::poll(p, count, ms);
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) return WaitResult::Error;
        if (p[0].revents & POLLIN) {
            std::uint64_t value = 0;
            // Reading sets the eventfd back to 0, so several interrupts before one wait end only
            // that wait.
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &value, sizeof value);
            return WaitResult::Interrupted;
        }
        if (hungUp_) return WaitResult::HungUp;
        if (rc == 0) return WaitResult::Timeout;
        // Bytes that came before a hangup are reported first. Readable promises raw bytes only:
        // read() may still return 0 if they are half a mark.
        if ((p[1].revents & POLLIN) && queuedRaw() > 0) return WaitResult::Readable;
        if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hungUp_ = true;
            return WaitResult::HungUp;
        }
        return WaitResult::Readable;
    }

    // The count stays in the eventfd until a wait reads it, so an interrupt that comes before the
    // wait is not lost.
    void interrupt() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }

    void purgeInput() override {
        std::lock_guard lock(inputMutex_);
        ::tcflush(fd_, TCIFLUSH);
        // Half a mark must go too: a kept FF 00 would take the first byte received after the purge
        // as its end.
        pending_.clear();
    }
    void purgeOutput() override { ::tcflush(fd_, TCOFLUSH); }
    void clearError() override {}

    bool setDtr(bool on) override { return setModemLine(TIOCM_DTR, on); }
    bool setRts(bool on) override { return setModemLine(TIOCM_RTS, on); }

    bool carrierDetected() override {
        std::shared_ptr<CarrierSource> source;
        {
            std::lock_guard lock(carrierMutex_);
            // The copy keeps the source alive if setCarrierSource() replaces it meanwhile, and
            // lets the call below run without the lock.
            source = carrier_;
        }
        if (source) return source->carrierDetected();
        if (pty_) return false;
        int bits = 0;
        if (::ioctl(fd_, TIOCMGET, &bits) != 0) return false;
        return (bits & TIOCM_CD) != 0;
    }

    std::optional<std::uint64_t> carrierChanges() override {
        std::shared_ptr<CarrierSource> source;
        {
            std::lock_guard lock(carrierMutex_);
            source = carrier_;
        }
        if (source) return source->carrierChanges();
        if (pty_) return 0;
        serial_icounter_struct counts{};
        if (::ioctl(fd_, TIOCGICOUNT, &counts) != 0) return std::nullopt;
        // The step through unsigned keeps a negative counter from being sign-extended: -1 becomes
        // 4294967295.
        return static_cast<std::uint64_t>(static_cast<unsigned>(counts.dcd));
    }

    void setCarrierSource(std::shared_ptr<CarrierSource> source) override {
        std::lock_guard lock(carrierMutex_);
        carrier_ = std::move(source);
    }

private:
    bool setModemLine(int line, bool on) {
        if (pty_) return true;
        return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
    }

    // Leaves out pending_ and takes no lock, as read() calls it with inputMutex_ held and that
    // mutex cannot be locked twice.
    std::size_t queuedRaw() const {
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
        return static_cast<std::size_t>(n);
    }

    int fd_;
    int wakeFd_;
    std::string path_;
    bool pty_;
    bool markErrors_ = false;
    bool hungUp_ = false;
    // The receive thread reads and un-marks, the sender purges after a send:
    // every touch of the pending input, and the device reads that feed it,
    // happen under this lock, so a purge never lands between a read and
    // the un-marking of what it read.
    std::mutex inputMutex_;
    MarkedInput pending_;
    std::mutex carrierMutex_;
    std::shared_ptr<CarrierSource> carrier_;
};

}  // namespace

void MarkedInput::append(std::span<const std::uint8_t> raw) { pending_.insert(pending_.end(), raw.begin(), raw.end()); }

// Looks at the front only: a plain byte is complete by itself, a doubled FF with 2 bytes, an error
// mark (FF and two more) with 3.
bool MarkedInput::hasComplete() const {
    if (pending_.empty()) return false;
    if (pending_[0] != 0xFF) return true;
    if (pending_.size() >= 2 && pending_[1] == 0xFF) return true;
    return pending_.size() >= 3;
}

// Un-marks from the front until out is full or an unfinished mark is reached, and keeps the rest.
// With room for 8, 41 FF FF FF 00 42 FF gives 41, FF and the replacement byte, and the last FF
// stays.
std::size_t MarkedInput::take(std::span<std::uint8_t> out) {
    std::size_t produced = 0;
    std::size_t i = 0;
    const std::size_t n = pending_.size();
    while (produced < out.size() && i < n) {
        const std::uint8_t b = pending_[i];
        if (b != 0xFF) {
            out[produced++] = b;
            ++i;
            continue;
        }
        if (n - i < 2) break;
        if (pending_[i + 1] == 0xFF) {
            out[produced++] = 0xFF;
            i += 2;
            continue;
        }
        if (n - i < 3) break;
        out[produced++] = kErrorReplacement;
        i += 3;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
    return produced;
}

namespace {

// ENXIO and ENODEV tell of a device file with no device behind it, so they count as not found;
// EBUSY comes for a port that is held exclusively.
OpenStatus StatusForErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return OpenStatus::NotFound;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenStatus::Busy;
    case ENOTTY:
        return OpenStatus::NotTerminal;
    default:
        return OpenStatus::Failed;
    }
}

}  // namespace

// The lock comes before TIOCEXCL, so an attempt that loses it does not set the flag on a port
// someone else holds. The port is returned without configure() having run.
OpenResult OpenSerialPort(std::string_view name) {
    OpenResult result;
    result.devicePath = DevicePathForName(name);
    if (result.devicePath.empty()) {
        result.status = OpenStatus::NotFound;
        result.error = ENOENT;
        return result;
    }
    // O_NONBLOCK keeps open() from waiting for a carrier, and read() and write() from blocking;
    // O_NOCTTY keeps the device from becoming the controlling terminal.
    const int fd = ::open(result.devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        result.status = StatusForErrno(result.error);
        return result;
    }
    auto fail = [&](OpenStatus status, int error) {
        ::close(fd);
        result.status = status;
        result.error = error;
        return std::move(result);
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(OpenStatus::Failed, errno);
    if (!S_ISCHR(st.st_mode) || !::isatty(fd)) return fail(OpenStatus::NotTerminal, ENOTTY);
    // TIOCEXCL keeps other programs out, but not a privileged one; the
    // advisory lock covers that case between programs that take it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        return fail(error == EWOULDBLOCK ? OpenStatus::Busy : OpenStatus::Failed, error);
    }
    ::ioctl(fd, TIOCEXCL);

    bool pty = major(st.st_rdev) >= kPtySlaveMajorFirst && major(st.st_rdev) <= kPtySlaveMajorLast;
    if (!pty) {
        int bits = 0;
        // A terminal that knows no modem lines is treated as a pseudo-terminal too, so that
        // setDtr() and setRts() succeed on it without doing anything.
        if (::ioctl(fd, TIOCMGET, &bits) != 0 && (errno == ENOTTY || errno == EINVAL)) pty = true;
    }
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) return fail(OpenStatus::Failed, errno);

    // The port closes both descriptors from here on, so fail() must not be used after this.
    result.port = std::make_unique<TermiosPort>(fd, wakeFd, result.devicePath, pty);
    result.status = OpenStatus::Ok;
    return result;
}

}  // namespace tvx::serial
