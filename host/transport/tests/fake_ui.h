// A main window for the transport's tests: it records what it is asked to
// show, and keeps the tasks posted to it until the test runs them (as the
// user-interface thread's event loop would).
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tvx/host/host_ui.h"

namespace tvx::host::testing {

class FakeUi : public HostUi {
public:
    // The thread that makes the fake is its user-interface thread.
    bool OnUiThread() const override { return std::this_thread::get_id() == uiThread_; }
    void Post(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    // Runs the posted tasks on the calling (user-interface) thread.
    std::size_t RunPosted() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(posted_);
        }
        for (auto& t : tasks) t();
        return tasks.size();
    }
    std::size_t PostedCount() const {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }

    void AddLogLine(const std::string& line) override { Check(); lines.push_back(line); }
    void ClearLog() override { Check(); lines.clear(); ++clears; }
    void SetProgressPosition(int position) override { Check(); positions.push_back(position); }
    void SetWaitCursor(bool on) override { Check(); waitCursor.push_back(on); }
    void RepaintNow() override { Check(); ++repaints; }
    void ServeWhileBusy() override {
        Check();
        ++serves;
        if (onServe) onServe();
    }

    std::vector<std::string> lines;
    std::vector<int> positions;
    std::vector<bool> waitCursor;
    int clears = 0;
    int repaints = 0;
    int serves = 0;                     // servings from the link's waits
    std::function<void()> onServe;      // what a serving does (a timer, posted work)
    int offThreadCalls = 0;   // window calls made from another thread: must stay 0

private:
    void Check() { if (!OnUiThread()) ++offThreadCalls; }

    std::thread::id uiThread_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace tvx::host::testing
