// Tolvane.so as the main program sees it, against the simulated Tolvane
// instrument, where it differs from the Savrent layer or where the frame's
// suites leave a case open: the menu captions as the host asks for them,
// page 1.4's version from the first parameter of block 255, page 2.3's read
// of command 15 alone, and the key test's start and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_api.h"
#include "savrent_fixture.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace tolvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using savrent::testing::SavrentFixture;
using tvx::plugin::testing::Block202;

using TolvaneTest = SavrentFixture<>;

// A program folder of its own whose Chinese language file the test writes.
class TolvaneCaptionTest : public TolvaneTest {
protected:
    void SetUp() override {
        TolvaneTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_F(TolvaneCaptionTest, CaptionsArePaddedToTenColumnsAndAMissingOneIsNotFound) {
    folder_.Write("Language/CHINESE/Tolvane_CH.INI",
                  "[ListBtn]\nIDC_BUTTON9=Sensor\n"
                  "[FRAME9]\nIDC_BUTTON1=SensorEEPROM\nIDC_BUTTON2=Set\n"
                  "[FRAME8]\nIDC_BUTTON1=\n");
    LoadAndStart(0);
    struct Case {
        int button, sub;
        const char* caption;
    };
    const Case cases[] = {
        {9, 2, "Set       "},            // three characters, seven blanks
        {9, 1, "SensorEEPROM"},          // twelve characters: whole
        {8, 1, "Not found"},             // a blank text
        {8, 2, "Not found "},            // a key missing from the file
        {5, 3, "Not found"},             // outside the menu: nothing looked up
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.SubButtonText(c.button, c.sub, kSubButtonTextSize), c.caption) << c.button << "." << c.sub;
    EXPECT_EQ(library.ButtonText(8, kMainButtonTextSize), "Sensor    ");
    EXPECT_EQ(library->getSubBtnState(10), 10);
}

TEST_F(TolvaneTest, TheListsVersionRowIsTheFirstParameterOfBlock255) {
    tvx::sim::pressure::SetFirmwareByte(host.State(), 0x21);
    ASSERT_TRUE(Show(1, 4, 19004, true));
    EXPECT_EQ(host.Commands().back(), 202);
    EXPECT_EQ(host.Requests().back(), Block202(255));
    const ui::ListView list(Page(19004).Child(19107));
    ASSERT_EQ(list.GetRowCount(), 25);
    EXPECT_EQ(list.GetCellText(0, 1), "2.1");
}

TEST_F(TolvaneTest, TheDampingReadSendsCommandFifteenAlone) {
    ASSERT_TRUE(Show(2, 3, 19008, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
}

constexpr int kKeyPage = 19043, kStart = 19000, kStop = 19001;
constexpr const char* kStartFailed = "启动按键检测失败";

TEST_F(TolvaneTest, AKeyTestWithoutAnAnswerToCommandZeroDoesNotStart) {
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    host.Model().refusals.refuse(0, tvx::sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, kStartFailed);
    ASSERT_TRUE(Press(kKeyPage, kStart));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "错误");
    EXPECT_EQ(host.Commands(), (std::vector<int>{0}));
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(244), 0u);
}

TEST_F(TolvaneTest, TheKeyTestsStopWaitsItsSecondThenForThePoll) {
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0x16, 0, 0, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(Press(kKeyPage, kStart));
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2; }, 10s));
    const auto stopped = std::chrono::steady_clock::now();
    ASSERT_TRUE(Press(kKeyPage, kStop));
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, tvx::hart::wire::HartTiming::FromEnvironment().ms(1000.0));
    ui::ServePosted();
    EXPECT_EQ(Shown(kKeyPage, 19022), "按下") << "+S";
    EXPECT_EQ(Shown(kKeyPage, 19020), "未按下") << "+Z";
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    const std::size_t polls = Count(244);
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Count(244), polls);
}

}  // namespace
}  // namespace tolvane::testing
