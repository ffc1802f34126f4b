// Pages of the Ostrel frame in-process, in the forms its plug-ins choose:
// page 2.3 reading commands 15 and 164 (Ostrel's) or 15 alone (without the
// extra bytes), and entry 4.3 with the zero-trim page on its own template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile.h"
#include "tvx/pages/ostrel/ostrel_table.h"
#include "tvx/plugin/testing/page_harness.h"

namespace ostrel::testing {
namespace {

using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;

// Starts from the plug-in's real profile and changes just the options of entry 2.3, so both forms
// of the page run without a second plug-in. The options are set before the entry is looked up, so
// the setup carries the chosen form.
PageSetup DampingAt(bool extraBytes) {
    tvx::plugin::PluginProfile p = Profile();
    p.SetOptions(2, 3, tvx::pages::ostrel::DampingForm(extraBytes));
    return {*p.Find(2, 3), p.resourceModules, "Ostrel", "ostrel"};
}

class OstrelColumnTest : public PageHarness {
protected:
    OstrelColumnTest() : PageHarness(DampingAt(true)) {}
};
class RangeOnlyColumnTest : public PageHarness {
protected:
    RangeOnlyColumnTest() : PageHarness(DampingAt(false)) {}
};

TEST_F(OstrelColumnTest, ShowingReadsFifteenAndOneSixtyFour) {
    Open();
    Show();
    // One progress step per command: two for 15 and 164 here, one for 15 alone in the other form.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
}

TEST_F(RangeOnlyColumnTest, ShowingReadsFifteenAlone) {
    // Sets the damping while opening, before the page is shown, so that the read finds 1.5 and the
    // field gets 1.500.
    Open([](tvx::sim::InstrumentState& s) { s.damping = 1.5f; });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(19007), "1.500");
}

// UseZeroTrim changes the profile itself, so it must run before entry 4.3 is taken from it.
PageSetup ZeroTrimAtFourThree() {
    tvx::plugin::PluginProfile p = Profile();
    tvx::pages::ostrel::UseZeroTrim(p);
    return {*p.Find(4, 3), p.resourceModules, "Ostrel", "ostrel"};
}

class ZeroTrimColumnTest : public PageHarness {
protected:
    ZeroTrimColumnTest() : PageHarness(ZeroTrimAtFourThree()) {}
};

TEST_F(ZeroTrimColumnTest, TheZeroTrimPageStandsOnItsOwnTemplate) {
    Open();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1}));
    for (int id : {19001, 19002, 19007, 19008}) {
        ASSERT_TRUE(Page().Item(id)) << id;
        EXPECT_TRUE(Page().Item(id).IsVisible()) << id;
    }
    // The control must be absent, not merely hidden, which distinguishes this template from one
    // that contains it.
    EXPECT_FALSE(Page().Item(19010));
}

}  // namespace
}  // namespace ostrel::testing
