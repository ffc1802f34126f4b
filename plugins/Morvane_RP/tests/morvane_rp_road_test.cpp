// Tavrix as the user drives it, to Morvane_RP.so: the main window's
// "查找地址0" finds the simulated Morvane_RP transmitter at address 0 on a
// pseudo-terminal, DEVICE.CFG names Morvane_RP.dll, Morvane_RP.so is loaded
// from the program folder and started (page 1.1 read through the host's
// transport, with the frame's warning for the instrument's revision 18) and
// gives its menu of nine buttons; ending the device releases it again.
// Another plug-in of the Ostrel frame builds this file into a road test of
// its own, naming itself in TVX_ROAD_PLUGIN (its model word and file) and its
// simulated instrument in TVX_ROAD_MODEL.
#include <dlfcn.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"
#include "hart_sim.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace morvane_rp::testing {
namespace {

namespace sim = ::tvx::sim;

[[maybe_unused]] const bool g_timeScaled = ::setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0;

#ifndef TVX_ROAD_PLUGIN
#define TVX_ROAD_PLUGIN "Morvane_RP"
#define TVX_ROAD_MODEL "morvane_rp"
#endif
constexpr const char* kPluginFile = TVX_ROAD_PLUGIN ".so";
constexpr const char* kModel = TVX_ROAD_MODEL;

constexpr int kFirstPage = 19001;

class MorvaneRpRoad : public tvx::window::testing::ProgramRun<tvx::host::testing::FakePrompts> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(std::string(kModel) + "-road", {kPluginFile, "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(kModel, 0, &error);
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
        void* h = dlopen((folder_ / kPluginFile).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    }
};

TEST_F(MorvaneRpRoad, FoundAtAddressZeroLoadedStartedEndedAndReleased) {
    sim_->clearRequests();
    // The instrument's software revision is within the plug-in's limit: no
    // box (an unexpected one fails the test).
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    const tvx::host::PluginRecord& record = program_->App().Session().Loader().Record();
    EXPECT_EQ(record.path, (folder_ / kPluginFile).string());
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
    EXPECT_FALSE(Mapped()) << kPluginFile << " stayed in the process";
}

}  // namespace
}  // namespace morvane_rp::testing
