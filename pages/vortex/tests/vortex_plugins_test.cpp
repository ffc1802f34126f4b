// The plug-ins of the vortex room, Galvent.so, Hostrane.so and Ilvarin.so, loaded with
// dlopen against their simulated instruments: what the family's frame
// gives both alike, each caption of its menu in both languages and the
// monitor's poll ended by a page switch or TerminalDll before anything
// else is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_api.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace vortex_plugins_test {
namespace {

using namespace std::chrono_literals;
using level::testing::LevelPlugin;
using vortex::testing::VortexPluginFixture;

class VortexPluginsTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    VortexPluginsTest() : VortexPluginFixture<>(GetParam()) {}
};

TEST_P(VortexPluginsTest, EveryEntryHasItsCaptionInBothLanguages) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        LoadAndStart(language);
        for (int b = 1; b <= 9; ++b) {
            EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize).find("Not"), std::string::npos) << b;
            for (int s = 1; s <= library->getSubBtnState(b); ++s)
                EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize).find("Not"), std::string::npos)
                    << b << "." << s;
        }
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(VortexPluginsTest, ASwitchEndsThePvPollBeforeTheNextPagesFirstCommand) {
    for (bool byTerminalDll : {false, true}) {
        SCOPED_TRACE(byTerminalDll);
        ASSERT_TRUE(Show(3, 1, kPvMonitorPage, true));
        ASSERT_TRUE(WaitPolls(2));
        host.ClearRecords();
        if (byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 1);
            const std::vector<int> commands = host.Commands();
            const auto first = std::find(commands.begin(), commands.end(), 0);
            ASSERT_NE(first, commands.end());
            EXPECT_EQ(std::find(first, commands.end(), 33), commands.end());
        }
        const std::size_t polls = Count(33);
        ui::WaitServing([] { return false; }, 100ms);
        EXPECT_EQ(Count(33), polls);
        ASSERT_TRUE(EndAndUnload());
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexPluginsTest,
                         ::testing::Values(LevelPlugin{"Galvent", "galvent"}, LevelPlugin{"Hostrane", "hostrane"},
                                           LevelPlugin{"Ilvarin", "ilvarin"}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace vortex_plugins_test
