// Fenrow's self-test page in-process at its profile entry: showing it and
// pressing "读取自检信息" each wait one second with the wait cursor, asking
// the instrument nothing, and the five items read "未检测" after the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "profile.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/test.h"

namespace fenrow::testing {
namespace {

using namespace std::chrono_literals;

class FenrowSelfTestWaitTest : public tvx::plugin::testing::PageHarness {
protected:
    static tvx::plugin::testing::PageSetup SelfTestAt() {
        const tvx::plugin::PluginProfile p = Profile();
        return {*p.Find(6, 2), p.resourceModules, "Fenrow", "fenrow", 0, p.decoder, p.units};
    }
    FenrowSelfTestWaitTest() : PageHarness(SelfTestAt()) {}
    void TearDown() override {
        tvx::plugin::ObservePageWaits({});
        PageHarness::TearDown();
    }
    // Each wait: what it asked for, whether the wait cursor stood, and the
    // first field's text when it began.
    struct Wait {
        std::chrono::milliseconds ms;
        bool cursor;
        std::string field;
        bool operator==(const Wait&) const = default;
    };
    void Observe() {
        tvx::plugin::ObservePageWaits([this](std::chrono::milliseconds ms) {
            waits.push_back({ms, ui::IsWaitCursorShown(), Page().GetWindow() ? Shown(19007) : std::string("<none>")});
        });
    }
    std::vector<Wait> waits;
};

TEST_F(FenrowSelfTestWaitTest, ShowingAndTheButtonEachWaitASecondWithTheWaitCursor) {
    Open();
    Observe();
    Show();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].ms, 1000ms);
    EXPECT_TRUE(waits[0].cursor);
    EXPECT_NE(waits[0].field, "未检测") << "the fields are filled after the wait";
    for (int field : {19007, 19008, 19009, 19010, 19011}) EXPECT_EQ(Shown(field), "未检测") << field;
    EXPECT_FALSE(ui::IsWaitCursorShown());

    ASSERT_TRUE(ui::test::Click(Page(), 19000));
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[1], (Wait{1000ms, true, "未检测"}));
    EXPECT_EQ(Shown(19007), "未检测");
    EXPECT_TRUE(Instrument().Commands().empty());
}

}  // namespace
}  // namespace fenrow::testing
