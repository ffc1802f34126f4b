// Page 6.3 in-process against the simulated instrument: the key states of
// command 244 as texts and pictures, the stop on a page switch and on
// "停止", and a screenshot with a key pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/plugin/testing/page_harness.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace {

using namespace std::chrono_literals;
using plugin::testing::PageSetup;
using KeyBytes = std::array<std::uint8_t, 5>;

// Page 6.3 at its entry, noting whether the test still ran whenever its
// window was hidden.
class ObservedKeyTest : public CKeyTestDlg {
public:
    using CKeyTestDlg::CKeyTestDlg;
    std::vector<bool> testingWhenHidden;

protected:
    // Testing() is read before the base handler runs, so a test that only the base's OnShow ended
    // would still be noted as true. The list thus tells whether the stop came before the hide.
    void OnShow(bool shown) override {
        if (!shown) testingWhenHidden.push_back(Testing());
        CKeyTestDlg::OnShow(shown);
    }
};

// MakePage<ObservedKeyTest> has the harness build the observing subclass. Keys() depends on it:
// its reference cast throws std::bad_cast for a page of another type.
PageSetup KeyTestSetup() {
    return PageSetup{{6, 3, CKeyTestDlg::kDialogId, "CKeyTestDlg", &plugin::MakePage<ObservedKeyTest>,
                      plugin::HideRule::WhenVisible},
                     {"pages", "framework"},
                     "Kestrin_RP"};
}

class KeyTestPageTest : public plugin::testing::PageHarness {
protected:
    KeyTestPageTest() : PageHarness(KeyTestSetup()) {}
    ObservedKeyTest& Keys() { return dynamic_cast<ObservedKeyTest&>(Page()); }
    // A running total over the instrument's command record, so a test that looks for new polls
    // takes it once and compares later.
    std::size_t Polls() {
        const std::vector<int> c = Instrument().Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), CKeyTestDlg::kCommandKeys));
    }
    // Started, and served until `n` answers have been taken (bounded).
    bool StartAndWait(std::size_t n) {
        ui::test::Click(Page(), CKeyTestDlg::kStartButton);
        // Request n + 1 is the sign that answer n was taken, hence "more than n": StartAndWait(1)
        // returns at the second 244. ServePosted then runs what is still posted before the test
        // reads the controls.
        const bool ok = ui::WaitServing([&] { return Polls() > n; }, 10s);
        ui::ServePosted();
        return ok;
    }
    // What the page shows for each key: its text, and whether the pressed
    // picture is shown and the released one hidden.
    std::vector<std::string> KeyTexts() {
        std::vector<std::string> texts;
        for (const auto& key : CKeyTestDlg::kKeys) texts.push_back(Shown(key.stateText));
        return texts;
    }
    // Exactly one of a key's two pictures must be visible. The result is in kKeys order like
    // KeyTexts(), so both can be compared entry by entry.
    std::vector<bool> PressedPictures() {
        std::vector<bool> shown;
        for (const auto& key : CKeyTestDlg::kKeys) {
            const bool pressed = Page().Item(key.pressedPicture).IsVisible();
            EXPECT_NE(pressed, Page().Item(key.releasedPicture).IsVisible()) << key.name;
            shown.push_back(pressed);
        }
        return shown;
    }
    void TearDown() override {
        // Also covers a test that a failed ASSERT left with the poll still running.
        Page().StopWorker();
        PageHarness::TearDown();
    }
};

constexpr const char* P = CKeyTestDlg::kPressedText;
constexpr const char* R = CKeyTestDlg::kReleasedText;

TEST_F(KeyTestPageTest, ShowsEachKeyFromItsBit) {
    struct Case {
        const char* what;
        KeyBytes answer;
        std::vector<std::string> texts;   // +Z, -Z, +S, -S
    };
    // A clear bit means pressed: +Z, -Z and +S are bits 1, 2 and 4 of byte 0, -S is bit 0 of byte
    // 2. 0xED is 1110 1101, bits 1 and 4 clear, so +Z and +S; 0xFB clears bit 2, so -Z; 0xFE in
    // byte 2 clears bit 0, so -S.
    const Case cases[] = {
        {"nothing pressed", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {R, R, R, R}},
        {"+Z and +S pressed", {0xED, 0xFF, 0x01, 0xFF, 0xFF}, {P, R, P, R}},
        {"-S pressed whatever byte 0 holds", {0xFF, 0xFF, 0x00, 0xFF, 0xFF}, {R, R, R, P}},
        {"-Z pressed, byte 2 other bits set", {0xFB, 0x00, 0xFE, 0x00, 0x00}, {R, P, R, P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open([&](sim::InstrumentState& s) { sim::pressure::ScriptKeyBytes(s, {c.answer}); });
        Show();
        EXPECT_TRUE(Instrument().Commands().empty());   // showing sends nothing
        ASSERT_TRUE(StartAndWait(1));
        EXPECT_EQ(KeyTexts(), c.texts);
        std::vector<bool> pressed;
        for (const std::string& t : c.texts) pressed.push_back(t == P);
        EXPECT_EQ(PressedPictures(), pressed);
        EXPECT_FALSE(Page().GetButton(CKeyTestDlg::kStartButton).IsEnabled());
        Page().StopWorker();
    }
}

TEST_F(KeyTestPageTest, APageSwitchStopsTheTestBeforeThePageHidesAndAShowStartsReleased) {
    Open([](sim::InstrumentState& s) { sim::pressure::ScriptKeyBytes(s, {{0xED, 0xFF, 0x00, 0xFF, 0xFF}}); });
    Show();
    ASSERT_TRUE(StartAndWait(1));
    // Keys must show as pressed first, or the zero mask after the second show would prove no
    // reset.
    ASSERT_NE(Keys().ShownMask(), 0);
    ThePlugin().HideAllPages();
    EXPECT_FALSE(Page().IsVisible());
    // With no hide noted, the comparison below would hold for two empty lists.
    ASSERT_FALSE(Keys().testingWhenHidden.empty());
    EXPECT_EQ(Keys().testingWhenHidden, std::vector<bool>(Keys().testingWhenHidden.size(), false));
    const std::size_t polls = Polls();
    // The condition never holds, so this serves the full 50 ms and gives a poll that was still
    // alive time to show.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(), polls);
    Show();
    EXPECT_FALSE(Keys().Testing());
    EXPECT_EQ(Keys().ShownMask(), 0);
    EXPECT_EQ(PressedPictures(), std::vector<bool>(4, false));
    EXPECT_TRUE(Page().GetButton(CKeyTestDlg::kStartButton).IsEnabled());
}

TEST_F(KeyTestPageTest, StopEndsThePollAndStopWhileStoppedOnlyEnablesStart) {
    Open();
    Show();
    ASSERT_TRUE(StartAndWait(1));
    ui::test::Click(Page(), CKeyTestDlg::kStopButton);
    EXPECT_FALSE(Keys().Testing());
    EXPECT_TRUE(Page().GetButton(CKeyTestDlg::kStartButton).IsEnabled());
    const std::size_t polls = Polls();
    // Start is disabled by hand so that the second stop has something to undo.
    Page().GetButton(CKeyTestDlg::kStartButton).Enable(false);
    ui::test::Click(Page(), CKeyTestDlg::kStopButton);
    EXPECT_TRUE(Page().GetButton(CKeyTestDlg::kStartButton).IsEnabled());
    EXPECT_FALSE(Keys().Testing());
    EXPECT_EQ(Polls(), polls);
    EXPECT_EQ(KeyTexts(), std::vector<std::string>(4, R));
}

TEST_F(KeyTestPageTest, AFailedPollKeepsWhatIsShownAndPollingGoesOn) {
    Open([](sim::InstrumentState& s) { sim::pressure::ScriptKeyBytes(s, {{0xED, 0xFF, 0xFF, 0xFF, 0xFF}}); });
    Show();
    ASSERT_TRUE(StartAndWait(1));
    Instrument().SetSilent({CKeyTestDlg::kCommandKeys});
    const std::size_t polls = Polls();
    // Both requests counted here go out after the instrument fell silent; the second shows that
    // polling outlived the first one's failure.
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() > polls + 1; }, 10s));
    EXPECT_TRUE(Keys().Testing());
    EXPECT_EQ(KeyTexts(), (std::vector<std::string>{P, R, P, R}));
}

using KeyTestScreenTest = ui::test::OnQt<KeyTestPageTest>;

TEST_F(KeyTestScreenTest, AKeyPressed) {
    Open([](sim::InstrumentState& s) { sim::pressure::ScriptKeyBytes(s, {{0xFD, 0xFF, 0xFF, 0xFF, 0xFF}}); });
    Show();
    ASSERT_TRUE(StartAndWait(1));
    Page().StopWorker();
    // 0xFD clears bit 1 alone, so only +Z, the first key and bit 0 of the mask, is shown; stopping
    // the worker leaves it shown for the picture.
    ASSERT_EQ(Keys().ShownMask(), 0x01);
    std::filesystem::create_directories(PAGE_ARTIFACTS_DIR);
    const std::string png = std::string(PAGE_ARTIFACTS_DIR) + "/key_test_pressed.png";
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
}  // namespace tvx::pages
