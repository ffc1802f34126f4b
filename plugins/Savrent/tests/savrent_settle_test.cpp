// Page 9.1 of the Savrent profile in-process: a write the instrument took is
// given its second before the page reads it again; a refused one is not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/test.h"

namespace savrent::testing {
namespace {

using namespace std::chrono_literals;
using Wait = std::pair<std::chrono::milliseconds, std::size_t>;   // asked for, commands sent before it

class SavrentSettleTest : public tvx::plugin::testing::PageHarness {
protected:
    static tvx::plugin::testing::PageSetup EepromAt() {
        const tvx::plugin::PluginProfile p = Profile();
        return {*p.Find(9, 1), p.resourceModules, "Savrent", "savrent"};
    }
    SavrentSettleTest() : PageHarness(EepromAt()) {}
    void TearDown() override {
        tvx::plugin::ObservePageWaits({});
        PageHarness::TearDown();
    }
    // The type changed to the ceramic sensor and written; the waits of the write.
    std::vector<Wait> WriteType() {
        std::vector<Wait> waits;
        Instrument().ClearRecords();
        tvx::plugin::ObservePageWaits(
            [&](std::chrono::milliseconds ms) { waits.emplace_back(ms, Instrument().Commands().size()); });
        ui::ComboBox(Page().Item(19018)).SetCurSel(1);
        EXPECT_TRUE(ui::test::Click(Page(), 19001));
        tvx::plugin::ObservePageWaits({});
        return waits;
    }
};

TEST_F(SavrentSettleTest, ATakenWriteWaitsASecondBeforeTheRead) {
    Open([](tvx::sim::InstrumentState& s) { tvx::sim::pressure::SetSensorRecord(s, {16, 1, 1}); });
    Show();
    EXPECT_EQ(WriteType(), (std::vector<Wait>{{1000ms, 1}}));
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201, 14, 202}));
}

TEST_F(SavrentSettleTest, ARefusedWriteDoesNotWait) {
    Open([](tvx::sim::InstrumentState& s) { tvx::sim::pressure::SetSensorRecord(s, {16, 1, 1}); });
    Show();
    Instrument().Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    // The read-failure box (the plug-in's box) answered with its one button.
    ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
    EXPECT_TRUE(WriteType().empty());
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{201}));
}

}  // namespace
}  // namespace savrent::testing
