/*
 * Drives a parallel port through Linux's ppdev device. OpenPpdev checks the path, opens it, claims
 * the port and only then builds a PpdevPortIo, which owns the descriptor until its destructor
 * releases and closes it. In and Out turn an address into a ppdev request and send it through
 * Request, which remembers the first failure. System calls go through a PpdevSystem, so another
 * implementation can take their place.
 */
#include "tvx/parport/ppdev.h"

#include <fcntl.h>
#include <linux/ioctl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tvx::parport {

namespace {

// Each call folds the -1 and errno convention into one result: a negative errno on failure,
// otherwise 0 or, from Open, the descriptor. errno is read at once, before another call can change
// it.
class SystemCalls final : public PpdevSystem {
public:
    int Stat(const std::string& path, struct stat& info) override {
        return ::stat(path.c_str(), &info) == 0 ? 0 : -errno;
    }
    int Open(const std::string& path, int flags) override {
        const int fd = ::open(path.c_str(), flags);
        return fd >= 0 ? fd : -errno;
    }
    int Fstat(int fd, struct stat& info) override { return ::fstat(fd, &info) == 0 ? 0 : -errno; }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        return ::ioctl(fd, request, argument) == 0 ? 0 : -errno;
    }
    int Close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
};

bool IsPpdevDevice(const struct stat& info) {
    return S_ISCHR(info.st_mode) && major(info.st_rdev) == kPpdevMajor;
}

}  // namespace

PpdevSystem& RealPpdevSystem() {
    static SystemCalls calls;
    return calls;
}

Text NotAParallelPort() { return {"不是并口设备", "Not a parallel-port device"}; }

Text OpenFailureText(const std::string& device, int error) {
    // Error 0 stands for a path that exists but is no ppdev device, a case for which no system
    // call gave an errno.
    const Text reason = error == 0 ? NotAParallelPort() : ErrorReason(error);
    return {"无法打开并口 " + device + "：" + reason.chinese,
            "Cannot open the parallel port " + device + ": " + reason.english};
}

Text OpenFailureHint() {
    return {"请参阅 README 中的并口说明。没有并口时，可用 Quorvane --port=sim 以模拟的工装运行。",
            "See the parallel-port notes in the README. Without a port, Quorvane --port=sim runs with the simulated "
            "fixture."};
}

struct PpdevOpener {
    static PpdevOpenResult Open(const std::string& device, std::uint16_t base, bool exclusive, PpdevSystem& system) {
        PpdevOpenResult result;
        const auto fail = [&](int error) {
            result.failure = {device, error, OpenFailureText(device, error)};
            return std::move(result);
        };
        struct stat info {};
        if (const int r = system.Stat(device, info); r < 0) return fail(-r);
        // Checked before the open because opening some other device may already have an effect on
        // it.
        if (!IsPpdevDevice(info)) return fail(0);
        const int fd = system.Open(device, O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return fail(-fd);
        // The path may have been replaced between the look and the open.
        int error = 0;
        // Fstat looks at the descriptor itself, so its answer holds whatever happens to the path
        // afterwards.
        if (const int r = system.Fstat(fd, info); r < 0) {
            error = -r;
        } else if (!IsPpdevDevice(info)) {
            system.Close(fd);
            return fail(0);
        } else if (exclusive) {
            // PPEXCL has to come before PPCLAIM: the driver refuses it once the port is claimed.
            if (const int e = system.Ioctl(fd, PPEXCL, nullptr); e < 0) error = -e;
        }
        if (error == 0) {
            if (const int c = system.Ioctl(fd, PPCLAIM, nullptr); c < 0) error = -c;
        }
        if (error != 0) {
            // No port object exists yet to own the descriptor, so each failure after the open
            // closes it here.
            system.Close(fd);
            return fail(error);
        }
        result.port.reset(new PpdevPortIo(system, fd, device, base));
        return result;
    }
};

PpdevOpenResult OpenPpdev(const std::string& device, std::uint16_t base, bool exclusive, PpdevSystem& system) {
    return PpdevOpener::Open(device, base, exclusive, system);
}

PpdevPortIo::PpdevPortIo(PpdevSystem& system, int fd, std::string device, std::uint16_t base)
    : system_(system), fd_(fd), device_(std::move(device)), base_(base) {}

PpdevPortIo::~PpdevPortIo() {
    // The release needs the open descriptor, so it comes before the close.
    system_.Ioctl(fd_, PPRELEASE, nullptr);
    system_.Close(fd_);
}

int PpdevPortIo::Request(unsigned long request, std::uint8_t& value) {
    unsigned char byte = value;
    if (const int r = system_.Ioctl(fd_, request, &byte); r < 0) {
        // Later failures do not replace the first, which is the likeliest to show the cause.
        if (failure_ == 0) failure_ = -r;
        return -r;
    }
    value = byte;
    return 0;
}

std::uint8_t PpdevPortIo::In(std::uint16_t port) {
    const std::optional<Register> reg = RegisterAt(base_, port);
    // 0xFF answers both a foreign address and a failed request; only the failed request leaves a
    // mark in failure_.
    if (!reg) return 0xFF;
    unsigned long request = PPRDATA;
    if (*reg == Register::Status) request = PPRSTATUS;
    if (*reg == Register::Control) request = PPRCONTROL;
    std::uint8_t value = 0;
    return Request(request, value) == 0 ? value : std::uint8_t{0xFF};
}

int PpdevPortIo::Out(std::uint16_t port, std::uint8_t value) {
    const std::optional<Register> reg = RegisterAt(base_, port);
    // A write to the status register or to a foreign address is dropped and counts as success, as
    // in the simulated port.
    if (!reg || *reg == Register::Status) return 0;
    return Request(*reg == Register::Data ? PPWDATA : PPWCONTROL, value);
}

}  // namespace tvx::parport
