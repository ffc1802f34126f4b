// The acceptance run of Tolvane.so: Tavrix with the four plug-ins in a
// program folder of their own against the simulated "tolvane" instrument on
// a pseudo-terminal, driven only as a technician drives it.
#include <string>

#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

constexpr AcceptancePlugin kTolvane{"Tolvane", "tolvane", 25};
constexpr int kTolvaneMonitorPoll = 33;

class TolvaneAcceptanceWalk : public PluginAcceptanceRun, public ::testing::WithParamInterface<AcceptanceLanguage> {};

TEST_P(TolvaneAcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model, GetParam().setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(kTolvane, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, TolvaneAcceptanceWalk, ::testing::Values(kChineseRun, kEnglishRun),
                         [](const ::testing::TestParamInfo<AcceptanceLanguage>& i) { return std::string(i.param.tag); });

class TolvaneAcceptanceRun : public PluginAcceptanceRun {};

TEST_F(TolvaneAcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model));
    ASSERT_NO_FATAL_FAILURE(OnlineSaveWhileTheMonitorPolls(kTolvaneMonitorPoll));
}

TEST_F(TolvaneAcceptanceRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model));
    ASSERT_NO_FATAL_FAILURE(ClosingDuringALoopTest([] { ui::test::ExpectMessageBox(ui::kIdOk, "回路电流测试未退出"); }));
}

}  // namespace
}  // namespace tvx::window::testing
