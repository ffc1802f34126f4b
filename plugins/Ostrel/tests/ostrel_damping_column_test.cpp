// Page 2.3 of the Ostrel frame in-process, in the column of each plug-in:
// Ostrel's reads commands 15 and 164, the form without the extra bytes
// (Savrent's) command 15 alone.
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
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 164}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
}

TEST_F(RangeOnlyColumnTest, ShowingReadsFifteenAlone) {
    Open([](tvx::sim::InstrumentState& s) { s.damping = 1.5f; });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(19007), "1.500");
}

}  // namespace
}  // namespace ostrel::testing
