// Every pause the page workers ask for while a WorkerPauses lives
// (ObserveWorkerPauses), for the tests of a poll's pace: polls that follow
// each other without a pause ask for none longer than 0 ms, however fast
// or slow the machine runs them.
#pragma once

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "tvx/plugin/page_wait.h"

namespace tvx::plugin::testing {

class WorkerPauses {
public:
    WorkerPauses() {
        ObserveWorkerPauses([this](std::chrono::milliseconds ms) {
            std::lock_guard lock(mutex_);
            asked_.push_back(ms);
        });
    }
    ~WorkerPauses() { ObserveWorkerPauses({}); }
    WorkerPauses(const WorkerPauses&) = delete;
    WorkerPauses& operator=(const WorkerPauses&) = delete;

    // The pauses asked for so far, in order.
    std::vector<std::chrono::milliseconds> Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // The longest of them (0 ms when none was asked for).
    std::chrono::milliseconds Longest() const {
        std::lock_guard lock(mutex_);
        return asked_.empty() ? std::chrono::milliseconds{0} : *std::max_element(asked_.begin(), asked_.end());
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> asked_;
};

}  // namespace tvx::plugin::testing
