// The acceptance run of the temperature plug-ins: Tavrix with Jorvale.so,
// Lorvane.so, Fenrow.so and Tolvane.so in a program folder of their own,
// against the simulated "jorvale" and "lorvane" instruments on a
// pseudo-terminal, driven only as a technician drives it.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

namespace fs = std::filesystem;

constexpr AcceptancePlugin kJorvale{"Jorvale", "jorvale", 18};
constexpr AcceptancePlugin kLorvane{"Lorvane", "lorvane", 16};
constexpr int kMonitorPoll = 33;
// The plug-in's own box and its one button.
constexpr int kPluginBox = 19025, kPluginBoxButton = 19001;

struct TemperatureWalkCase {
    AcceptancePlugin plugin;
    AcceptanceLanguage language;
};
void PrintTo(const TemperatureWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.language.tag; }

class TemperatureAcceptanceWalk : public PluginAcceptanceRun,
                                  public ::testing::WithParamInterface<TemperatureWalkCase> {};

TEST_P(TemperatureAcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(StartWith(GetParam().plugin.model, GetParam().language.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryEntry(GetParam().plugin, GetParam().language));
}

INSTANTIATE_TEST_SUITE_P(Plugins, TemperatureAcceptanceWalk,
                         ::testing::Values(TemperatureWalkCase{kJorvale, kChineseRun},
                                           TemperatureWalkCase{kJorvale, kEnglishRun},
                                           TemperatureWalkCase{kLorvane, kChineseRun},
                                           TemperatureWalkCase{kLorvane, kEnglishRun}),
                         [](const ::testing::TestParamInfo<TemperatureWalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.language.tag;
                         });

class TemperatureAcceptanceRun : public PluginAcceptanceRun {};

TEST_F(TemperatureAcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    ASSERT_NO_FATAL_FAILURE(OnlineSaveWhileTheMonitorPolls(kMonitorPoll));
}

class TemperatureLoopTestClose : public PluginAcceptanceRun, public ::testing::WithParamInterface<AcceptancePlugin> {};

TEST_P(TemperatureLoopTestClose, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith(GetParam().model));
    ASSERT_NO_FATAL_FAILURE(ClosingDuringALoopTest([] {
        ui::test::OnModal(kPluginBox, [](ui::Dialog& box) { ui::test::Click(box, kPluginBoxButton); });
    }));
}

INSTANTIATE_TEST_SUITE_P(Plugins, TemperatureLoopTestClose, ::testing::Values(kJorvale, kLorvane),
                         [](const ::testing::TestParamInfo<AcceptancePlugin>& i) { return std::string(i.param.word); });

// The version byte 0x50 loads "Ver30_Jorvale" when the program folder has
// it, Jorvale.so otherwise.
class TemperatureVer30Choice : public PluginAcceptanceRun, public ::testing::WithParamInterface<bool> {};

TEST_P(TemperatureVer30Choice, TheVersionByteChoosesVer30WhereItIs) {
    const bool present = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWith(kJorvale.model));
    sim_->updateState([](sim::InstrumentState& s) { sim::pressure::SetFirmwareByte(s, 0x50); });
    if (present) fs::copy_file(fs::path(HOST_FIXTURE_DIR) / "HostProbe.so", folder_ / "Ver30_Jorvale.so");
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    EXPECT_EQ(program_->App().Session().Loader().Record().path,
              (folder_ / (present ? "Ver30_Jorvale.so" : "Jorvale.so")).string());
}

INSTANTIATE_TEST_SUITE_P(Folder, TemperatureVer30Choice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "WithVer30" : "WithoutVer30"; });

}  // namespace
}  // namespace tvx::window::testing
