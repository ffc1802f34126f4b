// A plug-in of the Ostrel frame as the main program sees it, against its
// simulated instrument: the menu of 25 entries and its captions, the
// language files, page 1.1's revision warning, the page map, what leaving a
// page or TerminalDll ends (monitor, key test, loop test) and the monitor's
// pause. Each plug-in of the frame builds this file into a test of its own,
// naming itself in TVX_FRAME_PLUGIN (its model word and file), its simulated
// instrument in TVX_FRAME_MODEL and another plug-in of the frame in
// TVX_FRAME_OTHER.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ostrel_fixture.h"
#include "plugin_api.h"
#include "tvx/hart/wire/hart_timing.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tvx::plugin::testing::Block202;

constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
constexpr const char* kNoLanguageFile = "程序无法正常显示";
constexpr const char* kLoopTestLeft = "回路电流测试未退出，系统将自动退出!!!";

// The plug-in under test.
struct FramePlugin {
    std::string word;    // model word; the file is word + ".so"
    std::string model;   // its simulated instrument
    std::string other;   // the model word of another plug-in of the frame

    friend void PrintTo(const FramePlugin& p, std::ostream* os) { *os << p.word; }
};

class FrameTest : public OstrelFixture<>, public ::testing::WithParamInterface<FramePlugin> {
protected:
    FrameTest() : OstrelFixture<>(GetParam().word + ".so", GetParam().model) {}
    static std::string LanguageFile(const std::string& word, int language) {
        return language == 0 ? "Language/CHINESE/" + word + "_CH.INI" : "Language/ENGLISH/" + word + "_EN.INI";
    }
};

// Every entry of the menu and its page.
struct Entry {
    int button, sub, dialog;
};
constexpr Entry kEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049},
    {8, 2, 19050}, {8, 3, 19052}, {9, 1, 19053}, {9, 2, 19054},
};

TEST_P(FrameTest, NineButtonsWithTheFramesEntryCounts) {
    LoadAndStart();
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    EXPECT_EQ(library->getListButtonNumber(), 9);
    const std::vector<std::pair<int, int>> cases = {{1, 4}, {2, 4}, {3, 1}, {4, 4}, {5, 2}, {6, 3}, {7, 2},
                                                    {8, 3}, {9, 2}, {0, 0}, {10, 10}, {-1, -1}};
    for (auto [button, count] : cases) EXPECT_EQ(library->getSubBtnState(button), count) << button;
}

TEST_P(FrameTest, AnEntryOutsideTheMenuHasNoCaptionAndLeavesThePageOnScreen) {
    LoadAndStart();
    EXPECT_EQ(library.SubButtonText(9, 3, kSubButtonTextSize), "Not found");
    EXPECT_EQ(library.SubButtonText(3, 2, kSubButtonTextSize), "Not found");
    host.ClearRecords();
    for (auto [b, s] : std::vector<std::pair<int, int>>{{9, 3}, {3, 2}, {9, 4}, {10, 1}, {0, 0}})
        library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(PageWindow().IsVisible());
}

TEST_P(FrameTest, TerminalDllBeforeAnyPageWasShownIsClean) {
    Load();
    library->terminalDll();
    EXPECT_TRUE(library.Unload());
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// A program folder of its own whose language files the test chooses.
class FrameLanguageTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

TEST_P(FrameLanguageTest, WithoutItsLanguageFileEveryCaptionIsNotFound) {
    // Another plug-in's file of the frame does not stand in for its own.
    folder_.Write(LanguageFile(GetParam().other, 0), "[ListBtn]\nIDC_BUTTON1=设备信息\n[FRAME1]\nIDC_BUTTON1=信息\n");
    ui::test::ExpectMessageBox(ui::kIdOk, kNoLanguageFile);
    LoadAndStart(0);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 1u);
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    EXPECT_EQ(Field(19020), "Not found");
}

TEST_P(FrameLanguageTest, ItsOwnFileIsReadForTheChosenLanguage) {
    folder_.Write(LanguageFile(GetParam().word, 1), "[FRAME4]\nIDC_BUTTON3=Bias\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(4, 3, kSubButtonTextSize), "Bias      ");
    EXPECT_EQ(library.SubButtonText(4, 4, kSubButtonTextSize), "Not found ");
}

TEST_P(FrameLanguageTest, CaptionsArePaddedToTenColumnsAndABlankOneIsNotFound) {
    folder_.Write(LanguageFile(GetParam().word, 0),
                  "[ListBtn]\nIDC_BUTTON9=Sensor\n"
                  "[FRAME9]\nIDC_BUTTON1=SensorEEPROM\nIDC_BUTTON2=Set\n"
                  "[FRAME8]\nIDC_BUTTON1=\n");
    LoadAndStart(0);
    struct Case {
        int button, sub;
        const char* caption;
    };
    const Case cases[] = {
        {9, 2, "Set       "},     // three characters, seven blanks
        {9, 1, "SensorEEPROM"},   // twelve characters: whole
        {8, 1, "Not found"},      // a blank text
        {8, 2, "Not found "},     // a key missing from the file
        {5, 3, "Not found"},      // outside the menu: nothing looked up
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.SubButtonText(c.button, c.sub, kSubButtonTextSize), c.caption) << c.button << "." << c.sub;
    EXPECT_EQ(library.ButtonText(8, kMainButtonTextSize), "Sensor    ");
}

TEST_P(FrameTest, RevisionSeventeenWarnsOncePerLoadAndSixteenNever) {
    host.State().identity.softwareRevision = 16;
    LoadAndStart();
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 0u);
    ASSERT_TRUE(EndAndUnload());

    host.State().identity.softwareRevision = 17;
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    library->setBtnDown(2, 1);
    library->setBtnDown(1, 1);
    EXPECT_EQ(BoxesWith(kRevisionWarning), 1u);
    ASSERT_TRUE(EndAndUnload());

    // A new load warns again.
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    LoadAndStart();
    EXPECT_EQ(BoxesWith(kRevisionWarning), 2u);
}

TEST_P(FrameTest, EveryMenuEntryShowsItsPageAlone) {
    LoadAndStart();
    for (const Entry& c : kEntries) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.Parent(), ui::Window(*hostWindow));
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        for (const Entry& other : kEntries)
            if (other.dialog != c.dialog && Page(other.dialog)) {
                EXPECT_FALSE(Page(other.dialog).IsVisible()) << other.dialog;
            }
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(FrameTest, TerminalDllDestroysEveryPageThatWasShown) {
    LoadAndStart();
    for (const Entry& c : kEntries) library->setBtnDown(c.button, c.sub);
    for (const Entry& c : kEntries) ASSERT_TRUE(Page(c.dialog)) << c.dialog;
    library->terminalDll();
    for (const Entry& c : kEntries) EXPECT_FALSE(Page(c.dialog)) << c.dialog;
    EXPECT_TRUE(library.Unload());
}

// What a page leaves running ends before another page shows and at
// TerminalDll: the monitor's and the key test's polls, the loop test's fixed
// current (with its message).
TEST_P(FrameTest, AnotherPageAndTerminalDllEndWhatAPageLeftRunning) {
    struct Case {
        const char* what;
        int button, sub;
        bool byTerminalDll;
    };
    const Case cases[] = {
        {"monitor, another page", 3, 1, false}, {"monitor, TerminalDll", 3, 1, true},
        {"key test, another page", 6, 3, false}, {"key test, TerminalDll", 6, 3, true},
        {"loop test, another page", 4, 1, false}, {"loop test, TerminalDll", 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndStart();
        library->setBtnDown(c.button, c.sub);
        int polled = 0;
        if (c.button == 3) {
            polled = 33;
        } else if (c.button == 6) {
            polled = 244;
            ASSERT_TRUE(Press(19043, 19000));
        } else {
            ASSERT_TRUE(Press(19016, 19003));
            ASSERT_TRUE(Press(19016, 19039));
            ASSERT_TRUE(host.State().currentFixed);
            ui::test::ExpectMessageBox(ui::kIdOk, kLoopTestLeft);
        }
        if (polled != 0) {
            ASSERT_TRUE(ui::WaitServing([&] { return Count(polled) >= 2; }, 20s));
        }
        if (c.byTerminalDll) {
            library->terminalDll();
        } else {
            library->setBtnDown(1, 2);
        }
        EXPECT_FALSE(host.State().currentFixed);
        EXPECT_TRUE(ui::test::ScriptsDone());
        if (polled != 0) {
            // The poll has ended: nothing more arrives while the window serves.
            const std::size_t polls = Count(polled);
            ui::WaitServing([] { return false; }, 300ms);
            EXPECT_EQ(Count(polled), polls);
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FrameTest, APageSwitchDuringALoopTestEndsItFirst) {
    constexpr int kLoopPage = 19016, kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kLoopPage));
    ASSERT_TRUE(Press(kLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kLoopPage, kSendTest));
    ASSERT_EQ(host.Commands(), (std::vector<int>{40}));
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, kLoopTestLeft);
    library->setBtnDown(4, 4);
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (CommandBytes{40, FloatBytes(0.0f)}));
    EXPECT_EQ(sent[1], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

// The instrument notes when each command 33 arrives.
TEST_P(FrameTest, TheMonitorPausesAThousandMillisecondsAfterEachPoll) {
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    auto& entry = host.Model().commands[33];
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [&, answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        const std::lock_guard<std::mutex> lock(mutex);
        arrivals.push_back(Clock::now());
        return answer(s, r);
    };
    const auto polls = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return arrivals;
    };
    ASSERT_TRUE(Show(3, 1, 19011));
    ASSERT_TRUE(ui::WaitServing([&] { return polls().size() >= 4; }, std::chrono::seconds(20)));
    library->setBtnDown(1, 1);
    const std::vector<Clock::time_point> at = polls();
    const auto pause = tvx::hart::wire::HartTiming::FromEnvironment().ms(1000.0);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], pause) << "poll " << i;
}

INSTANTIATE_TEST_SUITE_P(Plugin, FrameTest,
                         ::testing::Values(FramePlugin{TVX_FRAME_PLUGIN, TVX_FRAME_MODEL, TVX_FRAME_OTHER}),
                         [](const ::testing::TestParamInfo<FramePlugin>& info) { return info.param.word; });
INSTANTIATE_TEST_SUITE_P(Plugin, FrameLanguageTest,
                         ::testing::Values(FramePlugin{TVX_FRAME_PLUGIN, TVX_FRAME_MODEL, TVX_FRAME_OTHER}),
                         [](const ::testing::TestParamInfo<FramePlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace ostrel::testing
