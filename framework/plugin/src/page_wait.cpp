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

void PageWait(std::chrono::milliseconds ms) {
    const auto until = std::chrono::steady_clock::now() + PageTime(ms);
    if (ui::IsInitialised() && ui::IsUiThread()) {
        for (;;) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return;
            const auto step = std::chrono::ceil<std::chrono::milliseconds>(left);
            ui::WaitServing([&] { return std::chrono::steady_clock::now() >= until; }, step);
        }
    }
    std::this_thread::sleep_until(until);
}

namespace {

std::mutex& PauseObserverMutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::chrono::milliseconds)>& PauseObserver() {
    static std::function<void(std::chrono::milliseconds)> observer;
    return observer;
}

}  // namespace

void ObserveWorkerPauses(std::function<void(std::chrono::milliseconds)> observer) {
    const std::lock_guard guard(PauseObserverMutex());
    PauseObserver() = std::move(observer);
}

bool PageWait(std::chrono::milliseconds ms, std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
              const std::function<bool()>& stopped) {
    std::function<void(std::chrono::milliseconds)> observer;
    {
        const std::lock_guard guard(PauseObserverMutex());
        observer = PauseObserver();
    }
    if (observer) observer(ms);
    wake.wait_for(lock, PageTime(ms), stopped);
    return !stopped();
}

}  // namespace tvx::plugin
