// Ilvarin.so loaded with dlopen against the simulated vortex flowmeter of
// the line: page 1.1 with the PV unit of command 1 beside a range unit of
// its own, and the unit names by the five flow modes (its caption keys are a
// row of the vortex room's suite).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugin_api.h"
#include "ui/app.h"
#include "vortex_plugin_fixture.h"

namespace ilvarin::testing {
namespace {

using level::testing::LevelPlugin;
using vortex::testing::VortexPluginFixture;

const LevelPlugin kIlvarin{"Ilvarin", "ilvarin"};
constexpr int kInfoPage = 19001;

class IlvarinTest : public VortexPluginFixture<> {
protected:
    IlvarinTest() : VortexPluginFixture<>(kIlvarin) {}
};

TEST_F(IlvarinTest, TheRangeUnitStaysApartAndMode3NamesVolumesAtStandardConditions) {
    struct UnitCase {
        std::uint8_t mode;
        std::string pvUnit;
    };
    const UnitCase cases[] = {{3, "Nm3/h"}, {4, "m3/h"}, {0, "m3/h"}};
    host.State().rangeUnit = 19;
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        host.State().pvUnit = 19;
        SetFlowMode(c.mode);
        ASSERT_TRUE(Show(1, 4, kListPage));   // reads the flow mode
        EXPECT_EQ(ListValue("瞬时流量单位"), c.pvUnit);
        library->setBtnDown(1, 1);
        EXPECT_EQ(Shown(kInfoPage, 19013), c.pvUnit);
        ASSERT_TRUE(EndAndUnload());
    }
    // 15 keeps its unit apart: a PV unit of 75 shows on page 1.1 whatever 15 says.
    host.State().pvUnit = 75;
    SetFlowMode(0);
    ASSERT_TRUE(Show(1, 1, kInfoPage));
    EXPECT_EQ(Shown(kInfoPage, 19013), "kg/h");
    EXPECT_EQ(Shown(kInfoPage, 19014), "100.000");
}

}  // namespace
}  // namespace ilvarin::testing
