// A worker that changes a label many times while the user-interface thread
// joins it: no deadlock, and the last value is the one shown.
#include <atomic>
#include <thread>

#include "all_controls.h"
#include "ui/gtest.h"

namespace {

class UiThreads : public ui::test::UiTest, public ::testing::WithParamInterface<ui::Backend> {
protected:
    ui::Backend UiBackend() const override { return GetParam(); }
};

TEST_P(UiThreads, WorkerChangesALabelWhileTheUiJoinsIt) {
    ASSERT_EQ(ui::RegisterTemplates("uitest", uitest::kAllControlsTemplate), "");
    uitest::AllControlsDlg d;
    ASSERT_TRUE(d.Create());
    d.Show(true);
    ui::Window label = d.Item(7002);
    ui::ProgressBar bar = d.GetProgress(7017);
    std::atomic<int> painted{0};
    d.GetCustom(7018).SetPaintHandler([&](ui::Canvas&) { ++painted; });
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i) {
            label.SetText("读数 " + std::to_string(i));
            bar.SetPos(i % 101);
            if (i % 100 == 0) d.Item(7018).Invalidate();
            // A read of the control from the worker must not block on the UI thread.
            (void)label.GetText();
        }
    });
    ASSERT_TRUE(ui::JoinServing(worker, std::chrono::seconds(60)));
    EXPECT_EQ(label.GetText(), "读数 1000");
    EXPECT_EQ(bar.GetPos(), 1000 % 101);
    if (GetParam() == ui::Backend::Qt) {
        // What the window shows is the last value too.
        ui::ServePosted();
        auto ops = ui::test::PaintWindow(label);
        ASSERT_GE(ops.size(), 1u);
        EXPECT_EQ(ops.back().text, "读数 1000");
    }
}

TEST_P(UiThreads, WaitCursorFromAWorker) {
    std::thread worker([] { ui::BeginWaitCursor(); });
    ASSERT_TRUE(ui::JoinServing(worker));
    EXPECT_TRUE(ui::IsWaitCursorShown());
    std::thread worker2([] { ui::EndWaitCursor(); });
    ASSERT_TRUE(ui::JoinServing(worker2));
    EXPECT_FALSE(ui::IsWaitCursorShown());
}

TEST_P(UiThreads, AMessageBoxAskedFromAWorkerIsShownByTheUiThread) {
    ui::test::ExpectMessageBox(ui::kIdYes);
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ui::MessageBox({}, "继续？", "问", ui::kMbYesNo); });
    ASSERT_TRUE(ui::JoinServing(worker));
    EXPECT_EQ(answer, ui::kIdYes);
}

INSTANTIATE_TEST_SUITE_P(Backends, UiThreads, ::testing::Values(ui::Backend::Headless, ui::Backend::Qt),
                         [](const ::testing::TestParamInfo<ui::Backend>& i) {
                             return i.param == ui::Backend::Qt ? std::string("Qt") : std::string("Headless");
                         });

}  // namespace
