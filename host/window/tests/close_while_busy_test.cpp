// Closing the program while it talks to the instrument: the window manager's
// close request and a click on the window's own close button, each during a
// search with nothing answering and during the load of page 1.4. The close
// waits for the exchange: the transaction in progress ends, nothing more is
// sent and no box waits for the user, then the program ends as an idle close
// ends it (the plug-in first, then the port) and its window returns kIdCancel.
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/ui_prompts.h"
#include "ui/closing.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace tvx::window {
namespace {

using Clock = std::chrono::steady_clock;

enum class Road { SilentScan, PageLoad };
enum class CloseBy { WindowManager, CloseButton };

struct Case {
    const char* name;
    Road road;
    CloseBy by;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"scan, window manager", Road::SilentScan, CloseBy::WindowManager},
    {"scan, close button", Road::SilentScan, CloseBy::CloseButton},
    {"page 1.4, window manager", Road::PageLoad, CloseBy::WindowManager},
    {"page 1.4, close button", Road::PageLoad, CloseBy::CloseButton},
};

class CloseWhileBusy : public ui::test::OnQt<window::testing::ProgramRun<host::UiPrompts>>,
                       public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-close", {"Kestrin_RP.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), "Simple Chinese", /*create=*/false));
    }

    // The close of the case, as the user gives it: queued, so that the wait
    // of the transaction in progress is what serves it.
    void RequestClose() {
        closedAt_ = Clock::now();
        framesAtClose_ = sim_->requests().size();
        if (GetParam().by == CloseBy::WindowManager) {
            ui::test::QueueCloseBox(*dlg_);
        } else {
            ui::test::QueueClick(dlg_->Item(kCloseButton));
        }
    }

    // The road of the case inside the running program; the close is given
    // once the road has run a while.
    void Drive() {
        const link::HartLink& link = program_->Link();
        bool asked = false;
        if (GetParam().road == Road::SilentScan) {
            // "轮询0～15" with nothing on the line; the close comes during
            // the third address.
            sim_->setFaultPlan({}, sim::Fault::Silence);
            ui::test::OnBusyServe([&] {
                if (asked || link.PollingAddress() < 2) return;
                asked = true;
                RequestClose();
            });
            ui::test::ExpectMenu(kCmdPollAll);
            ASSERT_TRUE(ui::test::Click(*dlg_, kPollMenuButton));
        } else {
            ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
            // Page 1.4 reads the instrument command by command; the close
            // comes once two of them were answered.
            const std::size_t before = sim_->requestsToUs().size();
            ui::test::OnBusyServe([&] {
                if (asked || sim_->requestsToUs().size() < before + 2) return;
                asked = true;
                RequestClose();
            });
            menu::CPaneStackControl& stack = dlg_->PaneStack();
            ASSERT_GE(stack.PaneCount(), 1);
            if (!stack.PanelOf(0).IsVisible()) {
                ASSERT_TRUE(ui::test::Click(stack.MainButton(0).GetButton()));
            }
            ASSERT_TRUE(ui::test::Click(stack.PanelOf(0), 1004));
        }
        ui::test::OnBusyServe({});
        ASSERT_TRUE(asked) << "the road ended before the close was given";
        // The exchange has ended; the close waits for the modal loop.
        EXPECT_TRUE(ui::CloseWaitingFor(*dlg_));
    }

    // The longest a transaction takes when nothing answers it: every
    // attempt with its quiet line, request, first-character and answer wait
    // and the pause.
    Clock::duration TransactionTime() const {
        const hart::wire::HartTiming& t = program_->Link().Timing();
        const Clock::duration attempt = t.quietGap(hart::wire::HartTiming::kQuietGapStartMs) + t.rtsHold(64) +
                                        t.firstCharWait() + t.answerWait() + t.pause();
        return attempt * hart::wire::HartTiming::kAttempts;
    }

    Clock::time_point closedAt_;
    std::size_t framesAtClose_ = 0;
};

TEST_P(CloseWhileBusy, TheExchangeEndsThenTheProgramCloses) {
    int result = 0;
    ui::test::OnModal(kMainDialogId, [&](ui::Dialog&) { Drive(); });
    result = dlg_->DoModal();
    const Clock::duration took = Clock::now() - closedAt_;
    // main(): exit code 1 only for a refused second copy, else 0.
    EXPECT_EQ(result, ui::kIdCancel);
    EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
    EXPECT_FALSE(ui::CloseWaiting());

    // After the close only the transaction in progress went on: its attempts
    // of one command to one address, nothing after it.
    const std::vector<sim::RequestRecord> frames = sim_->requests();
    ASSERT_GE(frames.size(), framesAtClose_);
    std::set<std::pair<int, int>> after;
    for (std::size_t i = framesAtClose_; i < frames.size(); ++i) {
        const sim::RequestRecord& r = frames[i];
        ASSERT_GE(r.frame.size(), 2u);
        after.insert({r.command, r.longFrame ? -1 : r.frame[1] & 0x0F});
    }
    EXPECT_LE(frames.size() - framesAtClose_, static_cast<std::size_t>(hart::wire::HartTiming::kAttempts));
    EXPECT_LE(after.size(), 1u);

    // Then the orderly end: the plug-in ended and released, the port closed.
    EXPECT_FALSE(program_->App().Session().Loader().Loaded());
    EXPECT_FALSE(program_->App().PortOpen());
    // A bound against a hang, not a speed bar: one transaction and the
    // closing sequence, with room for a slow machine.
    EXPECT_LT(took, TransactionTime() + std::chrono::seconds(5))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_TRUE(ui::test::ScriptsDone());
}

INSTANTIATE_TEST_SUITE_P(Roads, CloseWhileBusy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace tvx::window
