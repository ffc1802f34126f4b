/*
 * Copies bytes between a pseudo-terminal and several ports on a background thread: what the master
 * side reads goes to every port, and what a port sends goes back to the master side alone. The
 * thread starts only after every descriptor is open, and the destructor stops it before closing
 * them.
 */
#include "pty_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tvx::host::testing {

namespace {

// Without raw mode the terminal layer would echo, buffer by line and translate bytes of a binary
// frame.
void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
}

// A write may take only part of the data, so the rest is offered again; an error drops what
// remains.
void WriteAll(int fd, const unsigned char* data, ssize_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w <= 0) return;
        data += w;
        n -= w;
    }
}

}  // namespace

PtyBus::PtyBus(const std::vector<std::string>& instrumentPorts) {
    char name[128] = {};
    // An early return leaves ok_ false and no thread running; the destructor still closes whatever
    // was opened.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    MakeRaw(slave_);
    path_ = name;
    for (const std::string& port : instrumentPorts) {
        const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return;
        MakeRaw(fd);
        instruments_.push_back(fd);
    }
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;
    ok_ = true;
    thread_ = std::thread(&PtyBus::Run, this);
}

PtyBus::~PtyBus() {
    if (thread_.joinable()) {
        // Run polls without a timeout, so this byte is what wakes it.
        const char stop = 1;
        WriteAll(wake_[1], reinterpret_cast<const unsigned char*>(&stop), 1);
        thread_.join();
    }
    for (int fd : instruments_) ::close(fd);
    for (int fd : {master_, slave_, wake_[0], wake_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

void PtyBus::Run() {
    std::vector<pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({master_, POLLIN, 0});
    for (int fd : instruments_) fds.push_back({fd, POLLIN, 0});
    unsigned char buffer[256];
    for (;;) {
        for (pollfd& p : fds) p.revents = 0;
        // An interrupted poll is simply repeated.
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents != 0) return;
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                for (int fd : instruments_) WriteAll(fd, buffer, n);
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents & POLLIN) {
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) WriteAll(master_, buffer, n);
            }
        }
    }
}

}  // namespace tvx::host::testing
