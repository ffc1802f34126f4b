// The acceptance run of the vortex plug-ins Galvent, Hostrane and Ilvarin
// and of the indexed-parameter plug-ins Mervale and Norvel: Tavrix with the
// five plug-ins and the device table in a program folder of their own,
// against the simulated "galvent", "hostrane", "ilvarin", "mervale" or
// "norvel" instrument on a pseudo-terminal, driven only as a technician
// drives it: the poll menu, the left-hand menu and the pages' buttons.
//
// The pictures of the run are kept in the build's artefacts folder and
// checked there.
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

constexpr AcceptancePlugin kGalvent{"Galvent", "galvent", 20};
constexpr AcceptancePlugin kHostrane{"Hostrane", "hostrane", 18};
constexpr AcceptancePlugin kIlvarin{"Ilvarin", "ilvarin", 20};
constexpr AcceptancePlugin kMervale{"Mervale", "mervale", 11};
constexpr AcceptancePlugin kNorvel{"Norvel", "norvel", 11};

class VortexIndexedRun : public PluginAcceptanceRun {
protected:
    // The five plug-ins in the program folder, `model` on the line.
    void Start(const std::string& model, const std::string& language = kChineseRun.setting) {
        model_ = model;
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-" + model, {"Galvent.so", "Hostrane.so", "Ilvarin.so",
                                                                       "Mervale.so", "Norvel.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel(model, 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator), language));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }
};

// ---- Every entry, in both languages ----

struct VortexIndexedWalkCase {
    AcceptancePlugin plugin;
    AcceptanceLanguage language;
};
// The vortex plug-ins' page 6.1 (the materials) stands at its entry, its
// texts still to come in the vortex language files.
const std::vector<MenuEntry> kVortexTextsToCome = {{6, 1, 0}};
bool IsVortex(const AcceptancePlugin& p) { return p.word != kMervale.word && p.word != kNorvel.word; }
void PrintTo(const VortexIndexedWalkCase& c, std::ostream* os) { *os << c.plugin.word << " " << c.language.tag; }

class VortexIndexedWalk : public VortexIndexedRun, public ::testing::WithParamInterface<VortexIndexedWalkCase> {};

TEST_P(VortexIndexedWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin.model, GetParam().language.setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(GetParam().plugin, GetParam().language,
                                               IsVortex(GetParam().plugin) ? kVortexTextsToCome
                                                                           : std::vector<MenuEntry>{}));
}

INSTANTIATE_TEST_SUITE_P(PluginsAndLanguages, VortexIndexedWalk,
                         ::testing::Values(VortexIndexedWalkCase{kGalvent, kChineseRun},
                                           VortexIndexedWalkCase{kGalvent, kEnglishRun},
                                           VortexIndexedWalkCase{kHostrane, kChineseRun},
                                           VortexIndexedWalkCase{kHostrane, kEnglishRun},
                                           VortexIndexedWalkCase{kIlvarin, kChineseRun},
                                           VortexIndexedWalkCase{kIlvarin, kEnglishRun},
                                           VortexIndexedWalkCase{kMervale, kChineseRun},
                                           VortexIndexedWalkCase{kMervale, kEnglishRun},
                                           VortexIndexedWalkCase{kNorvel, kChineseRun},
                                           VortexIndexedWalkCase{kNorvel, kEnglishRun}),
                         [](const ::testing::TestParamInfo<VortexIndexedWalkCase>& i) {
                             return std::string(i.param.plugin.word) + "_" + i.param.language.tag;
                         });

// ---- Closing the program during a loop test ----

// A plug-in and the buttons of its page 4.1 that start a loop test.
struct VortexIndexedLoopCase {
    AcceptancePlugin plugin;
    std::initializer_list<int> buttons;
};
void PrintTo(const VortexIndexedLoopCase& c, std::ostream* os) { *os << c.plugin.word; }

class VortexIndexedLoopTestClose : public VortexIndexedRun,
                                   public ::testing::WithParamInterface<VortexIndexedLoopCase> {};

// A loop test running on page 4.1 when the main window is closed: the fixed
// current 0 goes to the instrument before the port closes.
TEST_P(VortexIndexedLoopTestClose, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().plugin.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(GetParam().buttons, "回路电流测试未退出"));
    EXPECT_FALSE(program_->App().PortOpen());
}

// The vortex pages' 4.1 at 8 mA; the indexed ones' with the current typed
// as it stands.
constexpr std::initializer_list<int> kVortexLoopTest = {19003, 19106, 19039};
constexpr std::initializer_list<int> kIndexedLoopTest = {19003, 19039};

INSTANTIATE_TEST_SUITE_P(Plugins, VortexIndexedLoopTestClose,
                         ::testing::Values(VortexIndexedLoopCase{kGalvent, kVortexLoopTest},
                                           VortexIndexedLoopCase{kHostrane, kVortexLoopTest},
                                           VortexIndexedLoopCase{kIlvarin, kVortexLoopTest},
                                           VortexIndexedLoopCase{kMervale, kIndexedLoopTest},
                                           VortexIndexedLoopCase{kNorvel, kIndexedLoopTest}),
                         [](const ::testing::TestParamInfo<VortexIndexedLoopCase>& i) {
                             return std::string(i.param.plugin.word);
                         });

}  // namespace
}  // namespace tvx::window::testing
