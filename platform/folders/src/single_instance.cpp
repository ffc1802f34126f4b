/*
 * Uses a non-blocking flock on an opened file as the sign of a running copy: Acquire stores the
 * descriptor in fd_ only once it is locked, and the destructor closes it.
 */
#include "tvx/folders/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tvx::folders {

SingleInstanceLock::~SingleInstanceLock() {
    // Closing the last descriptor of this open drops the lock; the file itself stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& runtimeFolder,
                                                       const std::string& name) {
    // A holder keeps its first lock, whatever folder or name a later call gives.
    if (fd_ >= 0) return Result::Acquired;
    error_.clear();
    if (runtimeFolder.empty()) {
        error_ = "no runtime folder for the instance lock";
        return Result::Unavailable;
    }
    const std::string path = runtimeFolder + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error_ = path + " is not a regular file";
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::AlreadyRunning;
        error_ = "cannot lock " + path + ": " + std::strerror(err);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Acquired;
}

}  // namespace tvx::folders
