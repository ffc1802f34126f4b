// The worker thread of a page (the process-value monitor, the key test):
// a run flag and a thread. Stopping clears the flag and waits until the
// thread has ended after its current transaction, serving the windows while
// it waits (the main program updates its window from the worker's
// transactions), and never cuts a thread off.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tvx::plugin {

class PageWorker {
public:
    PageWorker() = default;
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    // Starts `body` on a new thread (a worker still running is stopped
    // first). The body loops while ShouldRun() and uses Pause between polls.
    void Start(std::function<void(PageWorker&)> body);
    // For the body: whether it should go on.
    bool ShouldRun() const { return run_.load(); }
    // For the body: waits `pause` on the link's time scale (PageWait), or
    // less when stopped; true when the body should go on.
    bool Pause(std::chrono::milliseconds pause);

    // A thread exists (it may be finishing).
    bool Running() const { return thread_.joinable(); }
    // Clears the run flag and wakes the body's pause; returns at once.
    void RequestStop();
    // Clears the run flag and returns once the thread has ended. On the
    // user-interface thread the windows are served meanwhile.
    void Stop();

private:
    std::atomic<bool> run_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace tvx::plugin
