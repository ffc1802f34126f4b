// The acceptance run of the level and flow plug-ins: Tavrix as a technician
// uses it, with the whole Nalbet or Wendrik plug-in from a program folder of
// its own, against the simulated "nalbet" or "wendrik" instrument on a
// pseudo-terminal. Only the user's roads are taken: the poll menu, the
// left-hand menu, the pages' buttons and the file dialogs; every question
// and the access-word prompt are answered by script.
//
// The pictures, reports and PDFs of the run are kept in the build's
// artefacts folder and checked there.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/ui_prompts.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/acceptance_run.h"

namespace tvx::window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MenuEntry;

// The menus of the two plug-ins and the pages they show.
constexpr MenuEntry kNalbetEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19017}, {4, 3, 19018}, {4, 4, 19019}, {5, 1, 19039},
    {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19050}, {7, 3, 19047},
    {8, 1, 19049}, {9, 1, 19053}, {9, 2, 19054}, {9, 3, 19056},
};
constexpr MenuEntry kWendrikEntries[] = {
    {1, 1, 19001}, {1, 2, 19002}, {1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
    {2, 4, 19009}, {3, 1, 19011}, {4, 1, 19016}, {4, 2, 19018}, {5, 1, 19039}, {5, 2, 19040}, {6, 1, 19041},
    {6, 2, 19042}, {6, 3, 19043}, {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049}, {9, 1, 19054},
};

constexpr int kMonitorPoll = 33;
constexpr int kFixedCurrent = 40;
// Page 4.1's loop test: into the test, 8 mA, send.
constexpr int kLoopPage = 19016, kEnterLoopTest = 19003, kEightMilliamps = 19106, kSendLoopTest = 19039;

// A plug-in under test, with its instrument.
struct LevelFlowPlugin {
    const char* word;    // the plug-in's file is word + ".so"
    const char* model;   // its simulated instrument
    std::span<const MenuEntry> entries;
    const char* loopTestLeft;   // the message of a loop test left by the program
};
const LevelFlowPlugin kNalbet{"Nalbet", "nalbet", kNalbetEntries, "回路电流测试未退出，系统将自动退出!"};
const LevelFlowPlugin kWendrik{"Wendrik", "wendrik", kWendrikEntries, "回路电流测试未退出，系统将自动退出!!!"};

void PrintTo(const LevelFlowPlugin& p, std::ostream* os) { *os << p.word; }
std::string PluginName(const ::testing::TestParamInfo<LevelFlowPlugin>& i) { return i.param.word; }

fs::path LevelFlowArtefacts() {
    const fs::path dir = TAVRIX_ARTEFACT_DIR;
    fs::create_directories(dir);
    return dir;
}

class LevelFlowRun : public window::testing::AcceptanceRunBase<host::UiPrompts> {
protected:
    void Start(const LevelFlowPlugin& plugin, const std::string& language = "Simple Chinese") {
        plugin_ = plugin;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-level-flow", {(std::string(plugin.word) + ".so").c_str(),
                                                                        "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(plugin.model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
    // "查找地址0": the instrument found and the plug-in, the only one of the
    // program folder, loaded through DEVICE.CFG.
    void Found() { ASSERT_NO_FATAL_FAILURE(SearchAddressZero()); }
    void ExpectAnswered(const std::string& where) { ExpectModelAnswersEverythingSent(plugin_.model, where); }
    ui::Window Open(int menu, int sub, int dialog) {
        ClickEntry(menu, sub);
        const ui::Window page = ui::test::FindDialog(dialog);
        EXPECT_FALSE(page.IsNull()) << menu << "." << sub;
        return page;
    }

    LevelFlowPlugin plugin_{};
};

class LevelFlowPluginRun : public LevelFlowRun, public ::testing::WithParamInterface<LevelFlowPlugin> {};

// ---- Every entry, in both languages ----

struct WalkCase {
    LevelFlowPlugin plugin;
    const char* setting;
    const char* tag;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.tag; }

class LevelFlowWalk : public LevelFlowRun, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(LevelFlowWalk, EveryEntryShowsItsPage) {
    const WalkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.plugin, c.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(c.plugin.entries, c.plugin.model, c.tag, LevelFlowArtefacts(),
                                           std::string("acceptance_") + c.plugin.model));
}

INSTANTIATE_TEST_SUITE_P(PluginsAndLanguages, LevelFlowWalk,
                         ::testing::Values(WalkCase{kNalbet, "Simple Chinese", "zh"}, WalkCase{kNalbet, "English", "en"},
                                           WalkCase{kWendrik, "Simple Chinese", "zh"},
                                           WalkCase{kWendrik, "English", "en"}),
                         [](const ::testing::TestParamInfo<WalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.tag;
                         });

// ---- The monitor and "在线保存" ----

// The monitor polls while "在线保存" runs: the file is the one saved with the
// monitor stopped; leaving the page ends its polling before the next page
// sends its first command.
TEST_P(LevelFlowPluginRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    const fs::path stopped = folder_ / "stopped.tva";
    ASSERT_NO_FATAL_FAILURE(SaveOnline(stopped));

    ASSERT_NO_FATAL_FAILURE(ClickEntry(3, 1));
    ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(kMonitorPoll) >= 2; }, 20s));
    const fs::path polling = folder_ / "polling.tva";
    ASSERT_NO_FATAL_FAILURE(SaveOnline(polling));
    const std::size_t pollsAtSaveEnd = TimesSent(kMonitorPoll);
    ASSERT_TRUE(ui::WaitServing([&] { return TimesSent(kMonitorPoll) >= pollsAtSaveEnd + 1; }, 20s));
    EXPECT_EQ(testing::ReadWholeFile(polling), testing::ReadWholeFile(stopped));
    EXPECT_EQ(sim_->answersTalkedOver(), 0u);

    // To page 1.1: once its first command is out, no poll follows.
    sim_->clearRequests();
    ASSERT_NO_FATAL_FAILURE(ClickEntry(1, 1));
    ui::test::AdvanceTime(1000);
    ui::ServePosted();
    const std::vector<int> sent = CommandsSent();
    const auto firstOfPage = std::find_if(sent.begin(), sent.end(), [](int c) { return c != kMonitorPoll; });
    ASSERT_NE(firstOfPage, sent.end()) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(firstOfPage, sent.end(), kMonitorPoll), 0);
    EXPECT_TRUE(ui::test::FindDialog(19001).IsShownOnScreen());
    ExpectAnswered("the monitor and the saves");
}

// ---- Closing the program during a loop test ----

// A loop test running on page 4.1 when the main window is closed: the fixed
// current 0 goes to the instrument before the port closes.
TEST_P(LevelFlowPluginRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_NO_FATAL_FAILURE(Found());
    const ui::Window page = Open(4, 1, kLoopPage);
    ASSERT_FALSE(page.IsNull());
    ASSERT_TRUE(ui::test::Click(page.Child(kEnterLoopTest)));
    ASSERT_TRUE(ui::test::Click(page.Child(kEightMilliamps)));
    sim_->clearRequests();
    ASSERT_TRUE(ui::test::Click(page.Child(kSendLoopTest)));
    ui::ServePosted();
    ASSERT_EQ(CommandsSent(), std::vector<int>{kFixedCurrent});
    EXPECT_TRUE(sim_->state().currentFixed);

    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdOk, GetParam().loopTestLeft);
    ASSERT_TRUE(ui::test::Click(*dlg_, kCloseButton));
    ui::ServePosted();
    EXPECT_EQ(dlg_->EndResult(), ui::kIdCancel);
    const std::vector<sim::RequestRecord> sent = sim_->requestsToUs();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().command, kFixedCurrent);
    EXPECT_EQ(sent.back().data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(sim_->state().currentFixed) << "the instrument left the fixed current";
}

INSTANTIATE_TEST_SUITE_P(Plugins, LevelFlowPluginRun, ::testing::Values(kNalbet, kWendrik), PluginName);

}  // namespace
}  // namespace tvx::window
