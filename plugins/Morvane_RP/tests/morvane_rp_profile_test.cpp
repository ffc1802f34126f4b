// Morvane_RP's profile: the Ostrel frame with the plug-in's columns, its
// templates searched before the frame's, nothing noted as a problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/settings_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"

namespace morvane_rp::testing {
namespace {

using tvx::plugin::PluginProfile;

// Checks the finished profile without loading the plug-in: first the columns Profile() sets
// itself, then the remaining entries against a profile built for Ostrel.
TEST(MorvaneRpProfile, TheFramesTableWithItsOwnColumns) {
    const PluginProfile p = Profile();
    // front() is evaluated just when the check fails, so an empty list is not indexed.
    EXPECT_TRUE(p.problems.empty()) << p.problems.front();
    EXPECT_EQ(p.modelWord, "Morvane_RP");
    // The same total as the menu of the road test: 4 + 4 + 1 + 4 + 2 + 3 + 2 + 3 + 2 = 25.
    EXPECT_EQ(p.pages.size(), 25u);
    EXPECT_EQ(p.decoder, &tvx::pages::ostrel::Decoder());
    // Guards the two indexed checks below; their order is the search order.
    ASSERT_GE(p.resourceModules.size(), 2u);
    EXPECT_EQ(p.resourceModules[0], kResourceModule);
    EXPECT_EQ(p.resourceModules[1], tvx::pages::ostrel::kResourceModule);

    EXPECT_EQ(p.Find(4, 3)->className, "CZeroTrimDlg");
    for (int sub : {1, 2})
        EXPECT_EQ(p.Find(5, sub)->options.Get<tvx::pages::PrintHeaderOptions>().section, "MorvaneRPPRINT");
    EXPECT_FALSE(p.Find(8, 2)->options.Get<tvx::pages::TempCompOptions>().readChannelTemperatures);
    const auto& settings = p.Find(9, 2)->options.Get<tvx::pages::SettingsOptions>();
    ASSERT_TRUE(settings.frame.has_value());
    EXPECT_FALSE(settings.frame->printedRecord);
    // Left as SettingsForm() gives it: Profile() changes printedRecord and must keep the rest.
    EXPECT_EQ(settings.frame->sensitivityFromVersion, 0x20);

    // The frame's other entries as Ostrel has them.
    const PluginProfile ostrel = tvx::pages::ostrel::Profile("Ostrel", "OstrelRPPRINT");
    for (const auto& e : ostrel.pages) {
        // Skipped because page 4.3 is the plug-in's own. Options are not compared for the others,
        // just class and dialog.
        if (e.button == 4 && e.sub == 3) continue;
        const auto* ours = p.Find(e.button, e.sub);
        ASSERT_NE(ours, nullptr) << e.button << "." << e.sub;
        EXPECT_EQ(ours->className, e.className) << e.button << "." << e.sub;
        EXPECT_EQ(ours->dialogId, e.dialogId) << e.button << "." << e.sub;
    }
}

}  // namespace
}  // namespace morvane_rp::testing
