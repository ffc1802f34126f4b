// Tavrix as it runs (the main window on the Qt backend, offscreen, the real
// serial link, Kestrin_RP.so of the program folder, the simulated Kestrin
// instrument on a pseudo-terminal): closing the main window during a loop
// test of page 4.1 leaves the fixed current before the port closes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/ui_prompts.h"
#include "tvx/pages/loop_current_dlg.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace tvx::pages::testing {
namespace {

using P = CLoopCurrentDlg;

class ClosingDuringALoopTest : public ui::test::OnQt<window::testing::ProgramRun<host::UiPrompts>> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-loop-test", {"Kestrin_RP.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator)));
        ui::ServePosted();
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
        // Page 4.1, a loop test at 12 mA.
        ASSERT_TRUE(program_->App().Session().SelectPage(4, 1));
        ui::ServePosted();
        const ui::Window page = ui::test::FindDialog(P::kDialogId);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Click(page.Child(P::kEnterTest)));
        ASSERT_TRUE(ui::test::Click(page.Child(P::kTestPoints[3])));
        ASSERT_TRUE(ui::test::Click(page.Child(P::kSendTest)));
        ASSERT_TRUE(sim_->state().currentFixed);
        sim_->clearRequests();
    }
    void ExpectLeftBeforeThePortClosed() {
        EXPECT_FALSE(sim_->state().currentFixed);
        const std::vector<sim::RequestRecord> requests = sim_->requestsToUs();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().command, 40);
        EXPECT_EQ(requests.back().data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
        EXPECT_FALSE(program_->App().PortOpen());
        EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
};

TEST_F(ClosingDuringALoopTest, TheCloseBox) {
    ui::test::ExpectMessageBox(ui::kIdOk, P::kTestLeftText);
    ui::test::CloseBox(*dlg_);
    ExpectLeftBeforeThePortClosed();
}

TEST_F(ClosingDuringALoopTest, TheCloseButton) {
    ui::test::ExpectMessageBox(ui::kIdOk, P::kTestLeftText);
    ASSERT_TRUE(ui::test::Click(*dlg_, window::kCloseButton));
    ExpectLeftBeforeThePortClosed();
}

}  // namespace
}  // namespace tvx::pages::testing
