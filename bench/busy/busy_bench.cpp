// tavrix-busy-bench: how long the window goes unpainted while a HART
// sequence runs on its thread, with the real timing. A window repaints
// itself on a 10 ms timer; the link serves the windows from its waits
// (ui::ServeWhileBusy) while transactions run against the simulated
// instrument: answered ones, and ones it leaves silent (three attempts each,
// the longest waits there are). The bar: no gap between two paints over 50 ms.
//
//   tavrix-busy-bench [--count N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tvx/bench/bench_setup.h"
#include "ui/ui.h"

namespace {

using tvx::bench::Clock;
using tvx::bench::Ms;
constexpr double kBarMs = 50.0;

class Painted : public ui::Dialog {
public:
    Painted() : ui::Dialog(1, ui::ResourceSet{"busy-bench"}) {}
    std::vector<Clock::time_point> paints;

protected:
    bool OnInitDialog() override {
        SetTimer(1, 10);
        return true;
    }
    void OnTimer(int) override { Invalidate(); }
    void OnPaint(ui::Canvas& c) override {
        paints.push_back(Clock::now());
        c.FillRect(GetClientRect(), 0xFFFFFF);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int count = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tavrix-busy-bench [--count N]\n");
            return 2;
        }
    }
    if (count < 1) return 2;
    if (!ui::Init(ui::Backend::Qt)) {
        std::fprintf(stderr, "no display (set QT_QPA_PLATFORM=offscreen)\n");
        return 2;
    }
    ui::RegisterTemplates("busy-bench", "dialog 1 200 100\n  font \"宋体\" 9\n  style popup visible\nend\n");
    int code = 0;
    {
        Painted window;
        window.Create();
        window.Show(true);

        auto sim = tvx::bench::StartRealTimeSimulator(/*prompt=*/false);
        if (!sim) return 1;
        tvx::link::HartLink link(tvx::link::HartTiming::Standard());
        if (!tvx::bench::OpenSimulatorPort(link, *sim)) return 1;
        link.SetWaitHook([] { ui::ServeWhileBusy(); });

        std::printf("%-22s %4s %10s %14s %8s\n", "transactions", "n", "total ms", "longest gap ms", "paints");
        double worst = 0.0;
        for (const bool silent : {false, true}) {
            sim->setFaultPlan({}, silent ? tvx::sim::Fault::Silence : tvx::sim::Fault::None);
            ui::ServePosted();
            window.paints.clear();
            const auto start = Clock::now();
            for (int i = 0; i < count; ++i) link.Transact(0);
            const auto end = Clock::now();
            std::vector<Clock::time_point> marks{start};
            marks.insert(marks.end(), window.paints.begin(), window.paints.end());
            marks.push_back(end);
            double gap = 0.0;
            for (std::size_t i = 1; i < marks.size(); ++i) gap = std::max(gap, Ms(marks[i] - marks[i - 1]).count());
            worst = std::max(worst, gap);
            std::printf("%-22s %4d %10.1f %14.1f %8zu\n", silent ? "unanswered (3 tries)" : "answered", count,
                        Ms(end - start).count(), gap, window.paints.size());
        }
        std::printf("longest time unpainted %.1f ms (bar %.0f ms): %s\n", worst, kBarMs, worst <= kBarMs ? "ok" : "OVER");
        if (worst > kBarMs) code = 1;
        window.DestroyWindow();
    }
    ui::Shutdown();
    return code;
}
