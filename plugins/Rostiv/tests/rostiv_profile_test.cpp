// Rostiv's profile over the quellan room: the smaller menu, its pages and
// the capture popup's length conversion.
#include <gtest/gtest.h>

#include <vector>

#include "profile.h"
#include "tvx/plugin/profile.h"

namespace rostiv {
namespace {

TEST(RostivProfile, TheSmallerMenuAndNoProblems) {
    const tvx::plugin::PluginProfile p = Profile();
    EXPECT_TRUE(p.problems.empty()) << ::testing::PrintToString(p.problems);
    // One count per main button, from button 1 on. They add up to 17, the number of pages expected
    // below, so each entry has one page.
    EXPECT_EQ(p.subButtons, (std::vector<int>{3, 3, 1, 3, 1, 2, 2, 1, 1}));
    struct Entry {
        int button, sub, dialog;
    };
    const Entry entries[] = {{4, 2, 19018}, {4, 3, 19019}, {7, 2, 19047}, {9, 1, 19054}, {8, 1, 19049}};
    for (const Entry& e : entries) {
        const tvx::plugin::PageEntry* found = p.Find(e.button, e.sub);
        // Ends the test on a missing entry, because the next line reads through the pointer.
        ASSERT_NE(found, nullptr) << e.button << "." << e.sub;
        EXPECT_EQ(found->dialogId, e.dialog) << e.button << "." << e.sub;
    }
    EXPECT_EQ(p.pages.size(), 17u);
    // These dialogs must not be reachable from any entry of the smaller menu.
    for (int id : {19017, 19050, 19053, 19056})
        for (const auto& e : p.pages) EXPECT_NE(e.dialogId, id);
    EXPECT_EQ(CaptureForm().conversion.Converts(44), true);
    EXPECT_EQ(CaptureForm().conversion.Converts(57), false);
}

}  // namespace
}  // namespace rostiv
