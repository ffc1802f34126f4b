// A value of its own for every thread that uses it: the request and the last
// answer of a transport, so that a worker thread and the user-interface
// thread never read each other's.
#pragma once

#include <mutex>
#include <thread>
#include <unordered_map>

namespace tvx::hart {

template <class T>
class PerThread {
public:
    // The calling thread's value, made on its first use. The reference stays
    // valid while other threads add theirs; only the calling thread uses it.
    T& Local() {
        std::lock_guard lock(mutex_);
        return values_[std::this_thread::get_id()];
    }
    // Drops the calling thread's value (a worker that ends may call it).
    void ForgetLocal() {
        std::lock_guard lock(mutex_);
        values_.erase(std::this_thread::get_id());
    }
    std::size_t ThreadCount() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::thread::id, T> values_;   // node-based: references survive insertion
};

}  // namespace tvx::hart
