// The host's roads on the real link and transport, against simulated
// instruments on a pseudo-terminal line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <memory>

#include "app/host_program.h"
#include "fakes.h"
#include "hart_sim.h"
#include "tvx/hart/request_keys.h"
#include "pty_bus.h"
#include "test_folder.h"
#include "tvx/ini/ini.h"

namespace tvx::host {
namespace host_sim_test {
namespace {

using namespace std::chrono_literals;
using testing::FakePrompts;
using testing::PtyBus;
using testing::TestFolder;

// The link's and the simulator's waits at a quarter (unless the environment
// says otherwise); read once, before the first link is made.
const bool kTimeScaled = [] { return ::setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0; }();

// The commands an instrument received, a repeated attempt counted once (a
// busy machine may miss an answer and try again).
std::vector<int> Commands(const sim::Simulator& s) {
    std::vector<int> out;
    for (const auto& r : s.requestsToUs()) {
        if (out.empty() || out.back() != r.command) out.push_back(r.command);
    }
    return out;
}

// The simulated pressure transmitter: maker 0xC5, type 0x0A, software revision 12.
constexpr const char* kTable =
    "[MANUFACTURER 0xC5]\r\n"
    "MANUFACTURER0xC5=Kestrin\r\n"
    "DEVICE_TYPE0x0A=KESTRIN RP\r\n"
    "DEVICE_DLL0x0A=Kestrin_RP.dll\r\n"
    "[MANUFACTURER 0x85]\r\n"
    "DEVICE_DLL0x0A=Jorvale.dll\r\n";

std::unique_ptr<sim::Simulator> Start(std::uint8_t address) {
    EXPECT_TRUE(kTimeScaled);
    std::string error;
    auto s = sim::Simulator::StartModel("kestrin", address, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

// A program folder with the table, a language file, the probe as the
// Kestrin plug-in and Infor.sys naming `port`.
struct Bench {
    TestFolder folder;
    FakePrompts prompts;
    std::unique_ptr<HostProgram> program;

    explicit Bench(const std::string& port) {
        folder.WriteFile("DEVICE.CFG", kTable);
        folder.WriteFile("Language/ENGLISH.INI",
                         "[WARNING]\r\nTITLE=Warning\r\nTEXT3=Cannot load\r\nTEXT6=No port\r\n"
                         "[CMDWARN]\r\nIDW_WARNSTR34=no answer\r\nIDW_WARNSTR35=address\r\n"
                         "IDW_WARNSTR36=command\r\nIDW_WARNSTR37=too few data bytes\r\n");
        folder.WriteFile("Infor.sys", "[COM port]\r\nCOM=" + port + "\r\n[LANGUAGE]\r\nLanguage=English\r\n");
        folder.AddFixture("HostProbe.so", "Kestrin_RP.so");
        HostAppOptions o;
        o.programFolder = folder.Path();
        o.runtimeFolder = folder.Path();
        o.ports.deviceFolder = folder.Path() + "nodev";
        o.ports.extraPorts = {port};
        program = std::make_unique<HostProgram>(prompts, o);
    }
    HostApp& App() { return program->App(); }
    std::string Loaded() {
        const auto& loader = App().Session().Loader();
        const std::string& path = loader.Record().path;
        return loader.Loaded() ? path.substr(path.rfind('/') + 1) : "";
    }
    std::string FirstPageLine() {
        for (const std::string& call : folder.Calls()) {
            if (call.find(" SetBtnDown 1 1") != std::string::npos) return call;
        }
        return "";
    }
};

TEST(HostAppOnSimulator, ScanFindsTheFirstOfTwoInstruments) {
    auto at2 = Start(2);
    auto at5 = Start(5);
    ASSERT_TRUE(at2 && at5);
    PtyBus bus({at2->portPath(), at5->portPath()});
    ASSERT_TRUE(bus.Ok());
    Bench b(bus.PortPath());
    ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
    ASSERT_TRUE(b.App().PortOpen());
    ASSERT_GE(b.App().SelectedPort(), 0);
    EXPECT_EQ(b.App().PortItems()[b.App().SelectedPort()], bus.PortPath());

    b.App().Session().PollAllAddresses();
    ASSERT_TRUE(b.App().Session().DeviceOpen()) << b.App().Session().Loader().Record().error;
    EXPECT_EQ(b.Loaded(), "Kestrin_RP.so");
    // The first page reads the instrument at address 2 through the host's transport.
    EXPECT_EQ(b.FirstPageLine(), "Kestrin_RP.so SetBtnDown 1 1 address 2 cmd0 1 type 10");
    EXPECT_TRUE(at5->requestsToUs().empty());
    // Addresses 0 and 1 each left a no-answer line.
    const auto log = b.program->Transport().LogLines();
    EXPECT_EQ(log, (std::vector<std::string>{"(0)no answer", "(1)no answer"}));
    EXPECT_EQ(b.program->Transport().Record().pollingAddress, 2);
}

TEST(HostAppOnSimulator, SingleAddressPrefersTheRevisionFile) {
    auto at3 = Start(3);
    ASSERT_TRUE(at3);
    Bench b(at3->portPath());
    b.folder.AddFixture("HostProbe.so", "Ver0c_Kestrin_RP.so");
    ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
    b.App().Session().PollAddress(3);
    EXPECT_EQ(b.Loaded(), "Ver0c_Kestrin_RP.so");
    EXPECT_EQ(b.FirstPageLine(), "Ver0c_Kestrin_RP.so SetBtnDown 1 1 address 3 cmd0 1 type 10");

    // Nothing at address 4: "未找到仪表 ! ! !", and the plug-in found before is gone.
    b.prompts.answers = {1};
    b.App().Session().PollAddress(4);
    EXPECT_EQ(b.prompts.Texts().back(), kNoInstrumentText);
    EXPECT_FALSE(b.App().Session().DeviceOpen());
    EXPECT_EQ(b.Loaded(), "");
}

TEST(HostAppOnSimulator, SubTypeCommandOfTheTemperatureInstrument) {
    struct Case { bool answers; bool ver30Present; const char* loaded; };
    const Case cases[] = {
        {false, true, ""},  // command 202 unknown to the instrument: code 64
        {true, true, "Ver30_Jorvale.so"},
        {true, false, "Jorvale.so"},
    };
    for (const Case& c : cases) {
        auto sim = Start(0);
        ASSERT_TRUE(sim);
        sim->updateState([](sim::InstrumentState& s) {
            s.identity.manufacturerId = 0x85;
            s.identity.deviceType = 0x0A;
            s.identity.softwareRevision = 0x21;
        });
        if (!c.answers) sim->refuse(202, sim::rc::kNotImplemented, 1, sim::RefusalPlan::Repeat::FromThenOn);
        if (c.answers) {
            sim->registerHandler(202, [](sim::InstrumentState&, const sim::Request&) {
                sim::Reply r;
                r.data = {0xFF, 0x50};
                r.data.resize(18, 0);
                return r;
            });
        }
        Bench b(sim->portPath());
        b.folder.AddFixture("HostProbe.so", "Jorvale.so");
        if (c.ver30Present) b.folder.AddFixture("HostProbe.so", "Ver30_Jorvale.so");
        ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
        b.App().Session().PollAddress(0);
        EXPECT_EQ(b.Loaded(), c.loaded);
        EXPECT_EQ(Commands(*sim).front(), 0);
        EXPECT_EQ(Commands(*sim).at(1), 202);
        const auto requests = sim->requestsToUs();
        const auto sub = std::find_if(requests.begin(), requests.end(),
                                      [](const sim::RequestRecord& r) { return r.command == 202; });
        ASSERT_NE(sub, requests.end());
        EXPECT_EQ(sub->data, (std::vector<std::uint8_t>{hart::RequestGuard()[0], hart::RequestGuard()[1], 0xFF, 0x00, 0x00}));
        if (!c.answers) {
            EXPECT_EQ(b.prompts.Texts().back(), kNoInstrumentText);
            EXPECT_EQ(b.prompts.shown.back().caption, "Warning");
        }
    }
}

// After finding address 0, an instrument at address 1 whose command-0 answer
// holds fewer than the 12 identity bytes: no instrument is found, and the
// identity of the one at address 0 is forgotten, so the next command goes to
// no instrument's long address.
TEST(HostAppOnSimulator, ACommandZeroAnswerWithoutItsIdentityFindsNobodyAndForgetsTheOneBefore) {
    for (const std::size_t bytes : {2u, 8u}) {
        SCOPED_TRACE(bytes);
        auto at0 = Start(0);
        auto at1 = Start(1);
        ASSERT_TRUE(at0 && at1);
        at1->updateState([](sim::InstrumentState& s) { s.identity.deviceId = {0x65, 0x43, 0x21}; });
        at1->registerHandler(0, [bytes](sim::InstrumentState& s, const sim::Request&) {
            sim::Reply r;
            r.data = {0xFE, s.identity.manufacturerId, s.identity.deviceType, 5, 5, 1, 12, 1};
            r.data.resize(bytes);
            return r;
        });
        PtyBus bus({at0->portPath(), at1->portPath()});
        ASSERT_TRUE(bus.Ok());
        Bench b(bus.PortPath());
        ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
        b.App().Session().PollAddress(0);
        ASSERT_TRUE(b.App().Session().DeviceOpen());
        ASSERT_NE(b.program->Transport().Record().longAddress, (std::array<std::uint8_t, 5>{}));

        b.prompts.answers = {1};   // "go on" at the question before the search
        b.App().Session().PollAddress(1);
        EXPECT_EQ(b.prompts.Texts().back(), kNoInstrumentText);
        EXPECT_FALSE(b.App().Session().DeviceOpen());
        EXPECT_EQ(b.Loaded(), "");
        const hart::HostDeviceRecord record = b.program->Transport().Record();
        EXPECT_EQ(record.longAddress, (std::array<std::uint8_t, 5>{}));
        EXPECT_EQ(record.manufacturerId, 0);
        EXPECT_EQ(record.deviceId, (std::array<std::uint8_t, 3>{}));

        // The next command fails at once: no long frame goes out without an
        // identity (not to the zero address either).
        at0->clearRequests();
        at1->clearRequests();
        EXPECT_FALSE(b.program->Transport().SendHartCommand(12));
        EXPECT_TRUE(at0->requests().empty());
        EXPECT_TRUE(at1->requests().empty());
        b.App().Shutdown();
    }
}

// After a good search, a short answer to command 15 fails it with one log
// line and the device stays; then the instrument answers a page's command 0
// (the first page of the probe) with two data bytes: the identity goes, the
// device ends as a search that finds nobody, no long frame follows, and the
// log names the short answer once.
TEST(HostAppOnSimulator, AShortCommandZeroAnswerOnAPageEndsTheDevice) {
    auto sim = Start(0);
    ASSERT_TRUE(sim);
    Bench b(sim->portPath());
    ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
    b.App().Session().PollAddress(0);
    ASSERT_TRUE(b.App().Session().DeviceOpen());
    ASSERT_GT(b.App().Menu().Panes().size(), 1u);

    const auto shortAnswer = [](sim::InstrumentState&, const sim::Request&) {
        sim::Reply r;
        r.data = {0xFE, 0xC5};
        return r;
    };
    sim->registerHandler(15, shortAnswer);
    b.program->Transport().ClearLog();
    EXPECT_FALSE(b.program->Transport().SendHartCommand(15));
    EXPECT_EQ(b.program->Transport().LogLines(),
              (std::vector<std::string>{"(0) address 0 command 15: too few data bytes"}));
    EXPECT_TRUE(b.App().Session().DeviceOpen());

    sim->registerHandler(0, shortAnswer);
    b.program->Transport().ClearLog();
    sim->clearRequests();
    b.App().Session().SelectPage(1, 1);
    EXPECT_FALSE(b.App().Session().DeviceOpen());
    EXPECT_EQ(b.Loaded(), "");
    ASSERT_FALSE(b.prompts.Texts().empty());
    EXPECT_EQ(b.prompts.Texts().back(), kNoInstrumentText);
    ASSERT_EQ(b.App().Menu().Panes().size(), 1u) << "the placeholder";
    EXPECT_EQ(b.App().Menu().Panes()[0].panel.number, 0);
    EXPECT_EQ(Commands(*sim), (std::vector<int>{0})) << "the page's command 0, then nothing";
    for (const auto& r : sim->requests()) EXPECT_FALSE(r.longFrame) << "command " << int{r.command};
    EXPECT_EQ(b.program->Transport().LogLines(),
              (std::vector<std::string>{"(0) address 0 command 0: too few data bytes"}));
    b.App().Shutdown();
}

TEST(HostAppOnSimulator, LeavingEndsThePluginBeforeClosingThePort) {
    auto sim = Start(0);
    ASSERT_TRUE(sim);
    Bench b(sim->portPath());
    ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
    b.App().Session().PollAddress(0);
    ASSERT_TRUE(b.App().Session().DeviceOpen());
    sim->updateState([](sim::InstrumentState& s) {
        s.currentFixed = true;
        s.fixedCurrent = 20.0f;
    });
    b.App().Shutdown();
    EXPECT_FALSE(b.App().PortOpen());
    const auto calls = b.folder.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "Kestrin_RP.so TerminalDll cmd40 1");  // the port was still open
    EXPECT_EQ(calls.back(), "Kestrin_RP.so unload");
    EXPECT_FALSE(sim->state().currentFixed);
    EXPECT_EQ(Commands(*sim).back(), 40);
}

TEST(HostAppOnSimulator, PortChangeOnTheRealLink) {
    auto first = Start(0);
    auto second = Start(0);
    ASSERT_TRUE(first && second);
    Bench b(first->portPath());
    b.program.reset();
    HostAppOptions o;
    o.programFolder = b.folder.Path();
    o.runtimeFolder = b.folder.Path();
    o.ports.deviceFolder = b.folder.Path() + "nodev";
    const std::string missing = b.folder.Path() + "gone";
    o.ports.present = [](const std::string&) { return true; };
    o.ports.extraPorts = {first->portPath(), second->portPath(), missing};
    b.program = std::make_unique<HostProgram>(b.prompts, o);
    HostApp& app = b.App();
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    const auto& items = app.PortItems();
    const int firstItem = static_cast<int>(std::find(items.begin(), items.end(), first->portPath()) - items.begin());
    const int secondItem = static_cast<int>(std::find(items.begin(), items.end(), second->portPath()) - items.begin());
    const int missingItem = static_cast<int>(std::find(items.begin(), items.end(), missing) - items.begin());
    ASSERT_LT(missingItem, static_cast<int>(items.size()));
    ASSERT_EQ(app.SelectedPort(), firstItem);
    const std::string settings = b.folder.ReadFile("Infor.sys");

    app.OnPortChanged(firstItem);  // the open one: nothing
    EXPECT_TRUE(app.PortOpen());
    EXPECT_TRUE(b.prompts.shown.empty());

    app.OnPortChanged(missingItem);  // fails: the link's message names it
    EXPECT_EQ(app.SelectedPort(), -1);
    EXPECT_FALSE(app.PortOpen());
    EXPECT_EQ(b.prompts.Texts().back(), "创建" + missing + "失败");
    EXPECT_EQ(b.folder.ReadFile("Infor.sys"), settings);
    EXPECT_FALSE(b.folder.Exists("gone"));  // nothing was created

    app.OnPortChanged(secondItem);
    EXPECT_TRUE(app.PortOpen());
    EXPECT_EQ(app.SelectedPort(), secondItem);
    EXPECT_EQ(ini::ReadString(b.folder.Path() + "Infor.sys", "COM port", "COM", "", 1024), second->portPath());
    app.Session().PollAddress(0);
    EXPECT_TRUE(app.Session().DeviceOpen());
    EXPECT_FALSE(second->requestsToUs().empty());
}

TEST(HostAppOnSimulator, StoredPortThatIsNotATerminal) {
    TestFolder scratch;
    scratch.WriteFile("regular", "keep");
    ASSERT_EQ(mkfifo((scratch.Path() + "fifo").c_str(), 0600), 0);
    for (const std::string& name : {scratch.Path() + "regular", scratch.Path() + "fifo", scratch.Path() + "missing"}) {
        Bench b(name);
        ASSERT_EQ(b.App().Startup(), HostApp::StartResult::Ready);
        EXPECT_FALSE(b.App().PortOpen()) << name;
        EXPECT_EQ(b.App().SelectedPort(), -1);
        ASSERT_FALSE(b.prompts.shown.empty());
        EXPECT_EQ(b.prompts.Texts().back(), "创建" + name + "失败");
        b.App().Session().PollAllAddresses();
        EXPECT_EQ(b.prompts.Texts().back(), "No port");
    }
    EXPECT_EQ(scratch.ReadFile("regular"), "keep");
    EXPECT_FALSE(scratch.Exists("missing"));
}

}  // namespace
}  // namespace host_sim_test
}  // namespace tvx::host
