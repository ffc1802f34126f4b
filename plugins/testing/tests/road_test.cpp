// Tavrix as the user drives it, to a plug-in of the Ostrel frame
// (Morvane_RP.so, Tolvane.so): the main window's "查找地址0" finds the
// simulated transmitter at address 0 on a pseudo-terminal, DEVICE.CFG names
// the plug-in's file, which is loaded from the program folder and started
// (page 1.1 read through the host's transport) and gives its menu of nine
// buttons; ending the device releases it again.
#include <dlfcn.h>
#include <stdlib.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fakes.h"
#include "hart_sim.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace plugin_tests {
namespace {

namespace sim = ::tvx::sim;

[[maybe_unused]] const bool g_timeScaled = ::setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0;

constexpr int kFirstPage = 19001;

// The plug-in: its model word (the file is word + ".so") and its simulated
// instrument.
struct RoadPlugin {
    std::string word;
    std::string model;

    friend void PrintTo(const RoadPlugin& p, std::ostream* os) { *os << p.word; }
};

class ProgramRoad : public tvx::window::testing::ProgramRun<tvx::host::testing::FakePrompts>,
                    public ::testing::WithParamInterface<RoadPlugin> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(GetParam().model + "-road", {file_.c_str(), "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(GetParam().model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator)));
        ui::ServePosted();
    }
    // The commands the instrument received, a repeated attempt counted once.
    std::vector<int> Commands() const {
        std::vector<int> out;
        for (const sim::RequestRecord& r : sim_->requestsToUs())
            if (out.empty() || out.back() != r.command) out.push_back(r.command);
        return out;
    }
    bool Mapped() const {
        void* h = dlopen((folder_ / file_).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    }

    const std::string file_ = GetParam().word + ".so";
};

TEST_P(ProgramRoad, FoundAtAddressZeroLoadedStartedEndedAndReleased) {
    sim_->clearRequests();
    // The instrument's software revision is within the plug-in's limit: no
    // box (an unexpected one fails the test).
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const tvx::host::PluginRecord& record = program_->App().Session().Loader().Record();
    EXPECT_EQ(record.path, (folder_ / file_).string());
    EXPECT_EQ(record.state, tvx::host::PluginState::Running);
    EXPECT_TRUE(ui::test::ScriptsDone());
    EXPECT_EQ(Commands(), (std::vector<int>{0, 12, 14, 15}));

    const ui::Window page = ui::test::FindDialog(kFirstPage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    EXPECT_EQ(page.Parent(), static_cast<ui::Window>(*dlg_));
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);

    // Its menu: nine main buttons with the frame's entry counts and captions.
    const auto& panes = program_->App().Menu().Panes();
    ASSERT_EQ(panes.size(), 9u);
    const std::size_t counts[] = {4, 4, 1, 4, 2, 3, 2, 3, 2};
    for (std::size_t k = 0; k < panes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(panes[k].button.caption.empty());
        EXPECT_EQ(panes[k].button.caption.find("Not found"), std::string::npos);
        std::size_t visible = 0;
        for (const auto& b : panes[k].panel.buttons) visible += b.visible;
        EXPECT_EQ(visible, counts[k]);
    }

    // Ended (its pages go) and released.
    program_->App().Session().EndPlugin();
    EXPECT_FALSE(ui::test::FindDialog(kFirstPage));
    EXPECT_FALSE(Mapped()) << file_ << " stayed in the process";
}

INSTANTIATE_TEST_SUITE_P(Plugin, ProgramRoad,
                         ::testing::Values(RoadPlugin{"Morvane_RP", "morvane_rp"}, RoadPlugin{"Tolvane", "tolvane"}),
                         [](const ::testing::TestParamInfo<RoadPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace plugin_tests
