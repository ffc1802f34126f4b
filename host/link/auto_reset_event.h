// A named, auto-reset event: set() leaves it signalled until one wait takes
// the signal. Created non-signalled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace tvx::link {

class AutoResetEvent {
public:
    explicit AutoResetEvent(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    void set() {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        cv_.notify_one();
    }
    void reset() {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    // True when the event was signalled within the time-out (the signal is taken).
    template <class Rep, class Period>
    bool waitFor(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
        signalled_ = false;
        return true;
    }
    bool isSignalled() const {
        std::lock_guard lock(mutex_);
        return signalled_;
    }

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

}  // namespace tvx::link
