// Yorvant.so loaded with dlopen against its simulated instrument: the
// room's pages in their capacitive forms - the "special" range unit (2.1),
// the monitor's fourth row on the sensor value (3.1), the PV zero (4.2) and
// the cancel boxes (4.3) under write protection, the key columns MODE,
// SPAN, ZERO (6.3) and the popup of 7.1 on device variable 9.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "level_key_checks.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace yorvant::testing {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::StoreBlock;

constexpr int kVariantRangePage = 19006, kVariantMonitorPage = 19011, kVariantZeroPage = 19018,
              kVariantCancelPage = 19019, kVariantKeyPage = 19043, kVariantTrimPage = 19045;
// A control on the range page. The cancel page's template has the same number, so the two
// constants must not be mixed up.
constexpr int kVariantUnitList = 19019;

class YorvantVariantsTest : public LevelFixture<> {
protected:
    YorvantVariantsTest() : LevelFixture<>(LevelPlugin{"Yorvant", "yorvant"}) {}
    // Index of the chosen entry in a list on a page already shown, or -1 when nothing is chosen.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
};

TEST_F(YorvantVariantsTest, TheRangePageOffersSpecialAfterTheFourFlowUnits) {
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // Unit code and the list index it must select: 75 is the first entry, 138 the fourth (l/h),
    // 253 the fifth (special). Code 12 is not offered, so nothing is selected.
    const Case cases[] = {{253, 4}, {75, 0}, {138, 3}, {12, -1}};
    for (const Case& c : cases) {
        // Widened to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kVariantRangePage));
        const ui::ComboBox units(Page(kVariantRangePage).Child(kVariantUnitList));
        ASSERT_EQ(units.GetCount(), 5);
        EXPECT_EQ(units.GetItemText(3), "l/h");
        EXPECT_EQ(units.GetItemText(4), "special");
        EXPECT_EQ(units.GetCurSel(), c.selection);
        ASSERT_TRUE(EndAndUnload());
    }
    host.State().rangeUnit = 75;
    ASSERT_TRUE(Show(2, 1, kVariantRangePage));
    // Choosing an entry writes at once, without a button: the first command sent is 44 with the
    // unit code 253, not the list index 4.
    ASSERT_TRUE(ui::test::Select(Page(kVariantRangePage).Child(kVariantUnitList), 4));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (CommandBytes{44, {253}}));
    // The list must stay on the new entry after the write instead of falling back to index 0,
    // where unit 75 had put it.
    EXPECT_EQ(Selection(kVariantRangePage, kVariantUnitList), 4) << "the instrument took it";
}

TEST_F(YorvantVariantsTest, TheMonitorsFourthRowStartsOnTheSensorValue) {
    ASSERT_TRUE(Show(3, 1, kVariantMonitorPage, true));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(33) >= 1; }, 20s));
    std::vector<CommandBytes> polls;
    // Only the 33 commands are kept, since showing the page may send other reads that would shift
    // the index of the first poll.
    for (const CommandBytes& c : Sent())
        if (c.first == 33) polls.push_back(c);
    ASSERT_FALSE(polls.empty());
    // The four bytes are the device variables of the four rows in order. The last one, 4, is the
    // fourth row's sensor value, which is entry 1 of that row's list 19042.
    EXPECT_EQ(polls[0].second, (Bytes{2, 0, 1, 4}));
    EXPECT_EQ(Selection(kVariantMonitorPage, 19032), 0);
    EXPECT_EQ(Selection(kVariantMonitorPage, 19042), 1) << "传感器值";
}

TEST_F(YorvantVariantsTest, ThePvZeroButtonFollowsWriteProtection) {
    // Both elements are spelled as std::uint8_t so that the list has one type and fits the
    // instrument's field without narrowing.
    for (std::uint8_t protect : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        ASSERT_TRUE(Show(4, 2, kVariantZeroPage));
        // The button must be disabled at protection 1 and enabled at 0. Each value gets its own
        // load, so the state of the first run cannot carry over.
        EXPECT_EQ(Enabled(kVariantZeroPage, 19001), protect == 0);
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(YorvantVariantsTest, TheCancelBoxesFollowWriteProtectionWhateverTheStateBits) {
    struct Case {
        std::uint8_t protect, flags;
        bool enabled;
        const char* zeroState;
    };
    // Protection and calibration bits are crossed to show that they are independent: 0x22 changes
    // the texts to calibrated, yet the boxes stay enabled at protection 0 and disabled at
    // protection 1.
    const Case cases[] = {{0, 0x00, true, "未校准"}, {0, 0x22, true, "已校准"}, {1, 0x22, false, "已校准"},
                          {1, 0x00, false, "未校准"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.protect) + " " + std::to_string(c.flags));
        host.State().writeProtect = c.protect;
        // The flags go into the first parameter of block 0. Both texts are expected alike, since
        // the cases set the bits 0x20 and 0x02 together or not at all.
        StoreBlock(host.State(), 0, c.flags, 0);
        ASSERT_TRUE(Show(4, 3, kVariantCancelPage));
        EXPECT_EQ(Shown(kVariantCancelPage, 19009), c.zeroState);
        EXPECT_EQ(Shown(kVariantCancelPage, 19010), c.zeroState);
        for (int control : {19099, 19101, 19001}) EXPECT_EQ(Enabled(kVariantCancelPage, control), c.enabled) << control;
        // Control 19000 must stay usable even under write protection.
        EXPECT_TRUE(Enabled(kVariantCancelPage, 19000));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(YorvantVariantsTest, TheKeyColumnsAreModeSpanZeroAndKeepTheirMeaning) {
    // SPAN held down (byte 0 bit 0x04 clear).
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kVariantKeyPage));
    const ui::Window page = Page(kVariantKeyPage);
    std::vector<std::string> names;
    std::vector<int> lefts;
    // The names and left edges are gathered in the order of the key table, which is ZERO, SPAN,
    // MODE. Index 0 is therefore ZERO in both vectors.
    for (const level::testing::ThreeKeyControls& k : level::testing::kThreeKeys) {
        names.push_back(page.Child(k.caption).GetText());
        lefts.push_back(page.Child(k.caption).GetRect().left);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ZERO", "SPAN", "MODE"}));
    // From left to right: MODE, SPAN, ZERO.
    EXPECT_LT(lefts[2], lefts[1]);
    // The table order is the reverse of the screen order, so the left edges must fall as the index
    // grows.
    EXPECT_LT(lefts[1], lefts[0]);
    ASSERT_TRUE(Press(kVariantKeyPage, 19000));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
    ui::ServePosted();
    // The pressed text stands in the middle, at SPAN, while its two neighbours stay unpressed. The
    // posted events are served first so that the texts belong to the polls counted above.
    EXPECT_EQ(level::testing::ThreeKeyTexts(), (std::vector<std::string>{"未按下", "按下", "未按下"}));
    ASSERT_TRUE(Press(kVariantKeyPage, 19001));
}

TEST_F(YorvantVariantsTest, ThePopupOfTheFlowCalibrationPollsDeviceVariableNine) {
    ASSERT_TRUE(Show(7, 1, kVariantTrimPage));
    ASSERT_TRUE(ui::test::Select(Page(kVariantTrimPage).Child(19018), 0));
    Page(kVariantTrimPage).Child(19016).SetText("5");
    // The handler is registered before the press because the popup is modal: the press returns
    // only after the popup has closed, so nothing later could operate it.
    ui::test::OnModal(19063, [](ui::Dialog& popup) {
        // OK is disabled at first, so the handler serves events until it becomes enabled. A failed
        // ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 30s));
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(Press(kVariantTrimPage, 19003));
    // The value is looked up after the popup was closed with OK, so this checks that it was
    // carried over to the page.
    EXPECT_EQ(Shown(kVariantTrimPage, 19011), "1024.000") << "the sensor's value, as sent";
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Every command must match, not only the first. Variable 9 takes the first of the four places
    // and 0, 1, 2 fill the rest.
    for (const CommandBytes& c : sent) EXPECT_EQ(c, (CommandBytes{33, Bytes{9, 0, 1, 2}}));
}

}  // namespace
}  // namespace yorvant::testing
