// Menus 2 and 4 of Kalvent.so against the simulated Kalvent instrument:
// write protection (2.3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "ui/app.h"
#include "ui/window.h"

namespace kalvent::testing {
namespace {

// Checks page 2.3 from both ends: what the page shows and which commands reach the simulated
// instrument. Each test puts a code into the instrument's state, opens the page, and most then
// press the write or read button and compare the commands sent. The list index is the protection
// code itself, so Selected reads back the combo box's index, where -1 means no selection. The
// state has to be set before the page opens, because opening it reads the instrument.
int Selected(int dialogId, int combo) { return ui::ComboBox(ui::test::FindDialog(dialogId).Child(combo)).GetCurSel(); }

// ---- Page 2.3 ----

constexpr int kProtectPage = 19009, kProtectList = 19018, kProtectWrite = 19000, kProtectRead = 19001;

using KalventWriteProtectPageTest = KalventFixture<>;

TEST_F(KalventWriteProtectPageTest, TheReadIsCommandFifteenAloneAndTheListKeepsItsItems) {
    host.State().writeProtect = 1;
    // With the last argument true, the read made by opening the page stays in the records. The
    // other tests leave it out and see only what their button press sends.
    ASSERT_TRUE(Show(2, 3, kProtectPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}}));
    const ui::ComboBox list(Page(kProtectPage).Child(kProtectList));
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"取消写保护", "启动写保护"}));
    EXPECT_EQ(Selected(kProtectPage, kProtectList), 1);
    // Under protection the list and both buttons stay usable.
    EXPECT_TRUE(Enabled(kProtectPage, kProtectList));
    EXPECT_TRUE(Enabled(kProtectPage, kProtectWrite));
    EXPECT_TRUE(Enabled(kProtectPage, kProtectRead));
    EXPECT_EQ(Shown(kProtectPage, kProtectWrite), "写入");
    EXPECT_EQ(Shown(kProtectPage, kProtectRead), "读取");
}

TEST_F(KalventWriteProtectPageTest, LiftingProtectionSendsOneHundredSixtyNineWithZero) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    ASSERT_TRUE(ui::test::Select(Page(kProtectPage).Child(kProtectList), 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // The chosen index travels as the single data byte, so item 0 sends {0}.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {0}}}));
    EXPECT_EQ(host.State().writeProtect, 0);
    EXPECT_EQ(Selected(kProtectPage, kProtectList), 0);
}

TEST_F(KalventWriteProtectPageTest, AnUnknownCodeShowsNoSelectionAndAWriteWithoutAChoiceSendsNothing) {
    // The list has items 0 and 1 only, so code 5 selects neither and the write button has no code
    // to send.
    host.State().writeProtect = 5;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    EXPECT_EQ(Selected(kProtectPage, kProtectList), -1);
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

TEST_F(KalventWriteProtectPageTest, ReadShowsWhatTheInstrumentHoldsNow) {
    host.State().writeProtect = 0;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    // Changed while the page is open: the list still stands at 0 until the read button fetches the
    // 1.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Press(kProtectPage, kProtectRead));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}}));
    EXPECT_EQ(Selected(kProtectPage, kProtectList), 1);
}

}  // namespace
}  // namespace kalvent::testing
