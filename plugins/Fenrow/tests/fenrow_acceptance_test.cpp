// The acceptance run of Fenrow.so: Tavrix with the four plug-ins in a
// program folder of their own against the simulated "fenrow" instrument on
// a pseudo-terminal, driven only as a technician drives it.
#include <string>

#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

constexpr AcceptancePlugin kFenrow{"Fenrow", "fenrow", 22};
constexpr int kFenrowMonitorPoll = 33;

class FenrowAcceptanceWalk : public PluginAcceptanceRun, public ::testing::WithParamInterface<AcceptanceLanguage> {};

TEST_P(FenrowAcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model, GetParam().setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(kFenrow, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, FenrowAcceptanceWalk, ::testing::Values(kChineseRun, kEnglishRun),
                         [](const ::testing::TestParamInfo<AcceptanceLanguage>& i) { return std::string(i.param.tag); });

class FenrowAcceptanceRun : public PluginAcceptanceRun {};

TEST_F(FenrowAcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model));
    ASSERT_NO_FATAL_FAILURE(OnlineSaveWhileTheMonitorPolls(kFenrowMonitorPoll));
}

TEST_F(FenrowAcceptanceRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kFenrow.model));
    ASSERT_NO_FATAL_FAILURE(ClosingDuringALoopTest([] { ui::test::ExpectMessageBox(ui::kIdOk, "回路电流测试未退出"); }));
}

}  // namespace
}  // namespace tvx::window::testing
