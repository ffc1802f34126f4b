#include "tvx/plugin/page_worker.h"

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/page_wait.h"
#include "ui/app.h"

namespace tvx::plugin {

PageWorker::~PageWorker() { Stop(); }

void PageWorker::Start(std::function<void(PageWorker&)> body) {
    Stop();
    run_ = true;
    thread_ = std::thread([this, body = std::move(body)] {
        body(*this);
        // The thread's request and answer buffers go with it.
        hart::PluginTransport().ForgetThread();
    });
}

bool PageWorker::Pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    return PageWait(pause, wake_, lock, [this] { return !run_.load(); });
}

void PageWorker::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        run_ = false;
    }
    wake_.notify_all();
}

void PageWorker::Stop() {
    RequestStop();
    if (!thread_.joinable()) return;
    if (ui::IsInitialised() && ui::IsUiThread()) {
        // A worker inside a transaction may wait for the window to take its
        // updates: keep serving until it has ended, however long it takes.
        while (!ui::JoinServing(thread_)) {
        }
    } else {
        thread_.join();
    }
}

}  // namespace tvx::plugin
