// While a HART sequence runs on the window's thread the windows are served
// between the link's waits, and what the user clicks meanwhile is thrown
// away: nothing runs after the sequence that the user did during it.
#include <algorithm>
#include <set>

#include "app/ui_prompts.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace tvx::window {
namespace {

constexpr int kSearchButton = 1004;

template <ui::Backend kBackend>
class BusyServing : public window::testing::ProgramRun<host::UiPrompts> {
protected:
    ui::Backend UiBackend() const override { return kBackend; }

    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-busy", {"Kestrin_RP.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator)));
        ui::ServePosted();
    }

    // "查找地址0" whose first attempt the instrument leaves unanswered; a
    // click on the search button at the first serving. Returns the link's
    // wait count at each serving.
    void Run() {
        sim_->setFaultPlan({sim::Fault::Silence});
        const link::HartLink& link = program_->Link();
        const std::uint64_t before = link.WaitsBegun();
        bool clicked = false;
        ui::test::OnBusyServe([&] {
            servedAt_.push_back(link.WaitsBegun());
            if (!clicked) {
                clicked = true;
                EXPECT_FALSE(ui::test::Click(*dlg_, kSearchButton));   // a click now is thrown away
                ui::test::QueueClick(dlg_->Item(kSearchButton));       // and one that waits in the queue
            }
        });
        ui::test::ExpectMenu(kCmdSearchAddress0);
        ASSERT_TRUE(ui::test::Click(*dlg_, kPollMenuButton));
        ui::ServePosted();
        ui::test::OnBusyServe({});
        ASSERT_TRUE(program_->App().Session().DeviceOpen());
        EXPECT_TRUE(clicked);
        first_ = before + 1;
        last_ = link.WaitsBegun();
    }

    void Check() {
        // The windows were served between any two waits of the sequence:
        // every wait serves them, but for the tail of an RTS hold, which a
        // slow run may reach late and leaves unserved so that RTS drops on
        // time; the wait after it serves them again.
        ASSERT_GT(last_, first_ + 6);
        const std::set<std::uint64_t> served(servedAt_.begin(), servedAt_.end());
        for (std::uint64_t wait = first_; wait < last_; ++wait)
            EXPECT_TRUE(served.count(wait) == 1 || served.count(wait + 1) == 1) << "waits " << wait << " and " << wait + 1;
        EXPECT_EQ(served.count(last_), 1u) << "wait " << last_;
        // One search only: its silent attempt and the answered one, then page
        // 1.1 reading command 0 once more; the clicks made meanwhile started
        // no search after it.
        ui::ServePosted();
        std::string sent;
        int zeros = 0;
        for (const sim::RequestRecord& r : sim_->requestsToUs()) {
            sent += " " + std::to_string(r.command);
            zeros += r.command == 0;
        }
        EXPECT_EQ(zeros, 3) << sent;
        EXPECT_FALSE(ui::DroppingInput());
    }

    std::vector<std::uint64_t> servedAt_;
    std::uint64_t first_ = 0, last_ = 0;
};

using BusyServingHeadless = BusyServing<ui::Backend::Headless>;
using BusyServingQt = BusyServing<ui::Backend::Qt>;

TEST_F(BusyServingHeadless, WindowsServedInEveryWaitAndAClickMeanwhileRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(Run());
    Check();
}

TEST_F(BusyServingQt, WindowsServedInEveryWaitAndAClickMeanwhileRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(Run());
    Check();
}

}  // namespace
}  // namespace tvx::window
