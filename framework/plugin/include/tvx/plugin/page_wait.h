// The waits of the pages: a worker's pause between two polls, the wait
// cursor's moments on the user-interface thread. Each is given in the real
// milliseconds the instrument needs and runs on the link's time scale
// (TAVRIX_TIME_SCALE), so tests wait a fraction of it and a user the whole.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tvx::plugin {

// `ms` on the link's time scale.
std::chrono::steady_clock::duration PageTime(std::chrono::milliseconds ms);

// Waits PageTime(ms). On the user-interface thread the windows' posted work
// and paint are served meanwhile (no user input is taken), so a worker that
// posts to them never waits for this one.
void PageWait(std::chrono::milliseconds ms);

// A worker's pause: waits PageTime(ms) on `wake` (with `lock` held on its
// mutex), cut short as soon as `stopped()` is true when woken. True when the
// worker should go on (not stopped).
bool PageWait(std::chrono::milliseconds ms, std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
              const std::function<bool()>& stopped);

// For tests: `observer` hears every worker's pause (the form above) with the
// milliseconds asked for, on the worker's thread, before the pause begins;
// empty: none.
void ObserveWorkerPauses(std::function<void(std::chrono::milliseconds)> observer);

// For tests: `observer` hears every wait of the first form (PageWait(ms))
// with the milliseconds asked for, on the waiting thread, before the wait
// begins; empty: none.
void ObservePageWaits(std::function<void(std::chrono::milliseconds)> observer);

}  // namespace tvx::plugin
