// The parallel port through the kernel's ppdev driver (/dev/parportN).
//
// Opening: the device path must be a ppdev character device (checked before
// and after the open, so no other device is ever opened for writing or sent
// a port request); it is opened for reading and writing, close-on-exec;
// with `exclusive` the port is registered exclusively (PPEXCL) before it is
// claimed (PPCLAIM). A step that fails leaves nothing open and names the
// device and the system's reason. The port is released (PPRELEASE) and
// closed when the PortIo is destroyed.
//
// Registers: data out PPWDATA, in PPRDATA; status in PPRSTATUS (a write is
// dropped: the register is read-only); control out PPWCONTROL, in
// PPRCONTROL. A request the driver refuses reads as 0xFF (never the value
// of an earlier read), or fails its write with the driver's errno, and is
// remembered as the port's failure.
#pragma once

#include "tvx/parport/port_io.h"

#include <sys/stat.h>

#include <memory>
#include <string>

namespace tvx::parport {

// The system calls of the backend, one seam for tests. Each returns its
// result (0, or the descriptor of an open) or -errno on failure.
class PpdevSystem {
public:
    virtual ~PpdevSystem() = default;
    virtual int Stat(const std::string& path, struct stat& info) = 0;
    virtual int Open(const std::string& path, int flags) = 0;
    virtual int Fstat(int fd, struct stat& info) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual int Close(int fd) = 0;
};
// The real system calls.
PpdevSystem& RealPpdevSystem();

// The device number class of the kernel's ppdev devices.
inline constexpr unsigned kPpdevMajor = 99;
// The reason given when the path is no ppdev device (errno 0 beside it).
Text NotAParallelPort();

// Why an open failed: the device, the errno of the failing step (0 when the
// path is no ppdev device) and the text the start's box shows.
struct OpenFailure {
    std::string device;
    int error = 0;
    Text text;  // "无法打开并口 /dev/parport0：没有那个文件或目录"
};
// The box's text for a failed open of `device`.
Text OpenFailureText(const std::string& device, int error);
// The hint under it.
Text OpenFailureHint();

class PpdevPortIo final : public PortIo {
public:
    ~PpdevPortIo() override;
    PpdevPortIo(const PpdevPortIo&) = delete;
    PpdevPortIo& operator=(const PpdevPortIo&) = delete;

    std::uint16_t Base() const override { return base_; }
    Text Name() const override { return {device_, device_}; }
    std::uint8_t In(std::uint16_t port) override;
    int Out(std::uint16_t port, std::uint8_t value) override;

    const std::string& Device() const { return device_; }
    // The errno of the first register request the driver refused; 0 when none.
    int Failure() const { return failure_; }

private:
    friend struct PpdevOpener;
    PpdevPortIo(PpdevSystem& system, int fd, std::string device, std::uint16_t base);
    // 0, or the errno of the refused request.
    int Request(unsigned long request, std::uint8_t& value);

    PpdevSystem& system_;
    int fd_;
    std::string device_;
    std::uint16_t base_;
    int failure_ = 0;
};

struct PpdevOpenResult {
    std::unique_ptr<PpdevPortIo> port;   // null when the open failed
    OpenFailure failure;                 // set when port is null
};
PpdevOpenResult OpenPpdev(const std::string& device, std::uint16_t base, bool exclusive,
                          PpdevSystem& system = RealPpdevSystem());

}  // namespace tvx::parport
