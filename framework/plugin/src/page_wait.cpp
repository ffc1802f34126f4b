/*
 * Lets pages wait for a time scaled like the link's own. One PageWait takes just a time and keeps
 * the window served when called on the UI thread; the other sleeps on a condition variable, so
 * that a worker can be woken early. Both first give the unscaled time to their own observer, and
 * one mutex guards the two observers.
 */
#include "tvx/plugin/page_wait.h"

#include <thread>
#include <utility>

#include "tvx/hart/wire/hart_timing.h"
#include "ui/app.h"

namespace tvx::plugin {

std::chrono::steady_clock::duration PageTime(std::chrono::milliseconds ms) {
    // The link's own scale, so that pages and the line speed up alike.
    const hart::wire::HartTiming timing = hart::wire::HartTiming::FromEnvironment();
    return timing.ms(static_cast<double>(ms.count()));
}

namespace {

using Observer = std::function<void(std::chrono::milliseconds)>;

std::mutex& ObserverMutex() {
    static std::mutex m;
    return m;
}
Observer& PauseObserver() {
    static Observer observer;
    return observer;
}
Observer& WaitObserver() {
    static Observer observer;
    return observer;
}
// Hands out a copy, so that the observer runs with this mutex free and may itself set another
// observer.
Observer Current(const Observer& slot) {
    const std::lock_guard guard(ObserverMutex());
    return slot;
}

}  // namespace

void PageWait(std::chrono::milliseconds ms) {
    if (const Observer observer = Current(WaitObserver())) observer(ms);
    const auto until = std::chrono::steady_clock::now() + PageTime(ms);
    if (ui::IsInitialised() && ui::IsUiThread()) {
        for (;;) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return;
            // Rounded up: 0.4 ms left would otherwise become a step of 0, and the loop would spin.
            const auto step = std::chrono::ceil<std::chrono::milliseconds>(left);
            ui::WaitServing([&] { return std::chrono::steady_clock::now() >= until; }, step);
        }
    }
    std::this_thread::sleep_until(until);
}

void ObserveWorkerPauses(Observer observer) {
    const std::lock_guard guard(ObserverMutex());
    PauseObserver() = std::move(observer);
}

void ObservePageWaits(Observer observer) {
    const std::lock_guard guard(ObserverMutex());
    WaitObserver() = std::move(observer);
}

bool PageWait(std::chrono::milliseconds ms, std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
              const std::function<bool()>& stopped) {
    if (const Observer observer = Current(PauseObserver())) observer(ms);
    wake.wait_for(lock, PageTime(ms), stopped);
    // Asked again under the lock, so a stop that came just as the time ran out still gives false.
    return !stopped();
}

}  // namespace tvx::plugin
