// Tavrix's search finds the family instruments and loads the plug-in that
// the device table names for each (the probe plug-in stands in for it).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/host_program.h"
#include "fakes.h"
#include "hart_sim.h"
#include "test_folder.h"
#include "tvx/hart/request_keys.h"
#include "tvx/texts/texts.h"

namespace tvx::sim {
namespace {

using host::testing::FakePrompts;
using host::testing::TestFolder;

std::string ProgramDeviceTable() {
    std::ifstream in(texts::ProgramFolder() + "DEVICE.CFG", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program folder with the program's device table, the probe plug-in under
// `plugin`'s name and Infor.sys naming the simulator's port.
struct Bench {
    std::unique_ptr<Simulator> sim;
    TestFolder folder;
    FakePrompts prompts;
    std::unique_ptr<host::HostProgram> program;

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
    std::string Loaded() {
        const auto& loader = App().Session().Loader();
        const std::string& path = loader.Record().path;
        return loader.Loaded() ? path.substr(path.rfind('/') + 1) : "";
    }
};

TEST(FamilySearch, AddressZeroLoadsThePluginOfEachModel) {
    struct Case {
        const char* model;
        const char* plugin;
    };
    for (const Case& c : {Case{"savrent", "Savrent.so"}, Case{"ostrel", "Ostrel.so"}, Case{"morvane_rp", "Morvane_RP.so"},
                        Case{"nalbet", "Nalbet.so"}, Case{"wendrik", "Wendrik.so"},
                        Case{"kalvent", "Kalvent.so"}, Case{"quellan", "Quellan.so"}, Case{"rostiv", "Rostiv.so"},
                        Case{"ulmarin", "Ulmarin.so"}, Case{"yorvant", "Yorvant.so"}, Case{"zelvain", "Zelvain.so"},
                        Case{"vostrel", "Vostrel.so"}}) {
        Bench b(c.model, c.plugin);
        ASSERT_TRUE(b.program);
        ASSERT_EQ(b.App().Startup(), host::HostApp::StartResult::Ready) << c.model;
        b.App().Session().PollAllAddresses();
        ASSERT_TRUE(b.App().Session().DeviceOpen()) << c.model << ": " << b.App().Session().Loader().Record().error;
        EXPECT_EQ(b.Loaded(), c.plugin);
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
    hart::LoadRequestKeys(b.folder.Path() + "none");
}

}  // namespace
}  // namespace tvx::sim
