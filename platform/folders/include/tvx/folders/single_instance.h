// One running copy of a program per user: an exclusive lock on a file in
// the user's runtime folder (UserRuntimeFolder), held until the process ends
// or the lock is destroyed. The main program locks "Tavrix", the fixture
// switch "Quorvane".
#pragma once

#include <string>

namespace tvx::folders {

class SingleInstanceLock {
public:
    enum class Result {
        Acquired,        // this is the only running copy
        AlreadyRunning,  // another process holds the lock
        Unavailable,     // the lock file could not be made (see Error())
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock on <runtimeFolder>/<name>.lock. The file is opened
    // without following a link and created with mode 0600 when missing.
    Result Acquire(const std::string& runtimeFolder, const std::string& name = "Tavrix");

    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace tvx::folders
