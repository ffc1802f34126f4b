// Tavrix's search finds the family instruments and loads the plug-in that
// the device table names for each (the probe plug-in stands in for it).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "app/host_program.h"
#include "fakes.h"
#include "hart_sim.h"
#include "pressure/pressure_commands.h"
#include "test_folder.h"
#include "tvx/hart/request_keys.h"
#include "tvx/texts/texts.h"

namespace tvx::sim {
namespace {

using host::testing::FakePrompts;
using host::testing::TestFolder;

// Runs the host program against a simulated instrument and checks which plug-in file its search
// ends up loading. A Bench starts the simulator, fills a temporary program folder and builds the
// host on top of both; the tests then call Startup, poll, look at the loader's record and call
// Shutdown. Files and instrument state that a test wants different are set before Startup. The
// device table is copied from the real program folder, so the expected plug-in names depend on its
// entries.
std::string ProgramDeviceTable() {
    std::ifstream in(texts::ProgramFolder() + "DEVICE.CFG", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program folder with the program's device table, the probe plug-in under
// `plugin`'s name and Infor.sys naming the simulator's port.
struct Bench {
    // Members are destroyed in reverse order, so the host program goes first, while the prompts,
    // the folder and the simulator's port that it was given still exist. Keep this order when
    // adding a member.
    std::unique_ptr<Simulator> sim;
    TestFolder folder;
    FakePrompts prompts;
    std::unique_ptr<host::HostProgram> program;

    // A constructor cannot use the ASSERT macros, so a simulator that fails to start is recorded
    // with EXPECT and the constructor returns early. The program pointer then stays null, which is
    // why the tests check it before they call App().
    Bench(const char* model, const char* plugin) {
        std::string error;
        sim = Simulator::StartModel(model, 0, &error);
        EXPECT_TRUE(sim) << error;
        if (!sim) return;
        folder.WriteFile("DEVICE.CFG", ProgramDeviceTable());
        folder.WriteFile("Language/ENGLISH.INI", "[WARNING]\r\nTITLE=Warning\r\n");
        folder.WriteFile("Infor.sys", "[COM port]\r\nCOM=" + sim->portPath() + "\r\n[LANGUAGE]\r\nLanguage=English\r\n");
        folder.AddFixture("HostProbe.so", plugin);
        host::HostAppOptions o;
        o.programFolder = folder.Path();
        o.runtimeFolder = folder.Path();
        o.ports.deviceFolder = folder.Path() + "nodev";
        o.ports.extraPorts = {sim->portPath()};
        program = std::make_unique<host::HostProgram>(prompts, o);
    }
    host::HostApp& App() { return program->App(); }
    // Cuts the record's path after its last slash, so /tmp/x/Savrent.so gives Savrent.so. Without
    // a slash rfind returns npos, and npos + 1 is 0, which keeps the whole path. The result is
    // empty while no plug-in is loaded.
    std::string Loaded() {
        const auto& loader = App().Session().Loader();
        const std::string& path = loader.Record().path;
        return loader.Loaded() ? path.substr(path.rfind('/') + 1) : "";
    }
};

// In FamilySearchOf the plugin is the file put into the folder and expected back; in
// FamilySearchWithoutPluginOf it is the name the device table gives, ending in .dll.
struct SearchCase {
    const char* model;
    const char* plugin;
};
// GoogleTest prints the parameter through this operator; without it a failure would show the raw
// bytes of the two pointers.
std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << c.model; }

// One case a model, so that each search runs as a test of its own.
class FamilySearchOf : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FamilySearchOf, AddressZeroLoadsThePluginOfTheModel) {
    const SearchCase& c = GetParam();
    Bench b(c.model, c.plugin);
    ASSERT_TRUE(b.program);
    ASSERT_EQ(b.App().Startup(), host::HostApp::StartResult::Ready) << c.model;
    b.App().Session().PollAllAddresses();
    ASSERT_TRUE(b.App().Session().DeviceOpen()) << c.model << ": " << b.App().Session().Loader().Record().error;
    EXPECT_EQ(b.Loaded(), c.plugin);
    b.App().Shutdown();
}

// The last argument turns the model into the suffix of the test's name. GoogleTest accepts just
// letters, digits and underscores there and wants the names unique within one instantiation, so
// morvane_rp works and a name with a hyphen would not.
INSTANTIATE_TEST_SUITE_P(
    Models, FamilySearchOf,
    ::testing::Values(SearchCase{"savrent", "Savrent.so"}, SearchCase{"ostrel", "Ostrel.so"},
                      SearchCase{"morvane_rp", "Morvane_RP.so"}, SearchCase{"nalbet", "Nalbet.so"},
                      SearchCase{"wendrik", "Wendrik.so"}, SearchCase{"kalvent", "Kalvent.so"},
                      SearchCase{"quellan", "Quellan.so"}, SearchCase{"rostiv", "Rostiv.so"},
                      SearchCase{"ulmarin", "Ulmarin.so"}, SearchCase{"yorvant", "Yorvant.so"},
                      SearchCase{"zelvain", "Zelvain.so"}, SearchCase{"vostrel", "Vostrel.so"},
                      SearchCase{"jorvale", "Jorvale.so"}, SearchCase{"lorvane", "Lorvane.so"},
                      SearchCase{"fenrow", "Fenrow.so"}, SearchCase{"corvel", "Corvel.so"},
                      SearchCase{"elvaro", "Elvaro.so"}, SearchCase{"brevant", "Brevant.so"},
                      SearchCase{"dalvine", "Dalvine.so"}, SearchCase{"xarvel", "Xarvel.so"},
                      SearchCase{"ambrel", "Ambrel.so"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.model); });

// The vortex and float flowmeters of the maker, and the other maker's
// transmitters under a section of their own in the device table.
INSTANTIATE_TEST_SUITE_P(
    FlowAndOtherMaker, FamilySearchOf,
    ::testing::Values(SearchCase{"galvent", "Galvent.so"}, SearchCase{"hostrane", "Hostrane.so"},
                      SearchCase{"ilvarin", "Ilvarin.so"}, SearchCase{"mervale", "Mervale.so"},
                      SearchCase{"norvel", "Norvel.so"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.model); });

// A model whose plug-in the program folder does not hold: the search takes
// the device table's entry and, its file missing, loads Normal.
class FamilySearchWithoutPluginOf : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FamilySearchWithoutPluginOf, AddressZeroTakesTheTableEntryAndFallsBackToNormal) {
    const SearchCase& c = GetParam();
    // The probe is placed as Normal.so, so the file behind the table's entry is absent and the
    // fallback has something to load.
    Bench b(c.model, "Normal.so");
    ASSERT_TRUE(b.program);
    ASSERT_EQ(b.App().Startup(), host::HostApp::StartResult::Ready) << c.model;
    b.App().Session().PollAddress(0);
    ASSERT_TRUE(b.App().Session().DeviceOpen()) << c.model << ": " << b.App().Session().Loader().Record().error;
    EXPECT_EQ(b.App().Session().Loader().Record().tableName, c.plugin);
    EXPECT_EQ(b.Loaded(), "Normal.so");
    b.App().Shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Models, FamilySearchWithoutPluginOf,
    ::testing::Values(SearchCase{"elvaro", "Elvaro.dll"}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.model); });

TEST(FamilySearch, TheTemperatureInstrumentsVersionByteChoosesItsPlugin) {
    // Address 0 asks the Jorvale instrument for its version byte (202,
    // block 255); 0x50 loads "Ver30_Jorvale" when the program folder has it.
    struct Case {
        std::uint8_t version;
        bool ver30Present;
        const char* loaded;
    };
    // The last two rows keep the Ver30 file in the folder and still expect Jorvale.so, which shows
    // that the file's presence alone does not choose it. The second row has the byte 0x50 but not
    // the file.
    for (const Case& c : {Case{0x50, true, "Ver30_Jorvale.so"}, Case{0x50, false, "Jorvale.so"},
                          Case{0x23, true, "Jorvale.so"}, Case{0x22, true, "Jorvale.so"}}) {
        Bench b("jorvale", "Jorvale.so");
        ASSERT_TRUE(b.program);
        b.sim->updateState([&c](InstrumentState& s) { pressure::SetFirmwareByte(s, c.version); });
        if (c.ver30Present) b.folder.AddFixture("HostProbe.so", "Ver30_Jorvale.so");
        ASSERT_EQ(b.App().Startup(), host::HostApp::StartResult::Ready);
        b.App().Session().PollAddress(0);
        ASSERT_TRUE(b.App().Session().DeviceOpen()) << int{c.version} << ": " << b.App().Session().Loader().Record().error;
        EXPECT_EQ(b.Loaded(), c.loaded) << int{c.version};
        // The transport keeps the byte as it was read, also in the second row, where 0x50 ends
        // with Jorvale.so.
        EXPECT_EQ(b.program->Transport().Record().subType, c.version);
        b.App().Shutdown();
    }
}

TEST(FamilySearch, TheProgramReadsTheRequestKeysOfItsFolderAtStart) {
    Bench b("savrent", "Savrent.so");
    ASSERT_TRUE(b.program);
    b.folder.WriteFile("Keys.ini", "[REQUEST KEYS]\r\nRequestGuard=5A A5\r\n");
    ASSERT_EQ(b.App().Startup(), host::HostApp::StartResult::Ready);
    EXPECT_EQ(hart::RequestGuard(), (hart::KeyPair{0x5A, 0xA5}));
    b.App().Shutdown();
    // The request keys are shared by the whole process. Loading from a folder that does not exist
    // puts the defaults back for tests that run later.
    hart::LoadRequestKeys(b.folder.Path() + "none");
}

}  // namespace
}  // namespace tvx::sim
