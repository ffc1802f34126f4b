// The whole road with the real plug-in: the simulated Kestrin transmitter is
// found, DEVICE.CFG names Kestrin_RP.dll, Kestrin_RP.so is loaded from the
// program folder, started, shows its first page read through the host's
// transport, builds its menu, and is ended and released again. An
// instrument whose plug-in file is missing gets the Normal plug-in instead.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host_program.h"
#include "fakes.h"
#include "hart_sim.h"
#include "test_folder.h"
#include "ui/gtest.h"

namespace tvx::host {
namespace kestrin_road_test {
namespace {

namespace fs = std::filesystem;
using testing::FakePrompts;
using testing::TestFolder;

const bool kTimeScaled = [] { return ::setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0; }();

constexpr int kMainTemplate = 900;
constexpr int kFirstPageTemplate = 19001;

class HostAppKestrinRoad : public ui::test::UiTest {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        ASSERT_TRUE(kTimeScaled);
        const char* bin = std::getenv("TAVRIX_PROGRAM_DIR");
        ASSERT_NE(bin, nullptr);
        buildFolder_ = bin;
        // A program folder of its own: the plug-in, its language files and the
        // device table as the build made them.
        std::error_code ec;
        fs::copy_file(fs::path(buildFolder_) / "Kestrin_RP.so", folder.Path() + "Kestrin_RP.so", ec);
        ASSERT_FALSE(ec) << "Kestrin_RP.so: " << ec.message();
        fs::copy(fs::path(buildFolder_) / "Language", folder.Path() + "Language", fs::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::copy_file(fs::path(buildFolder_) / "DEVICE.CFG", folder.Path() + "DEVICE.CFG", ec);
        ASSERT_FALSE(ec) << "DEVICE.CFG: " << ec.message();
        ::setenv("TAVRIX_PROGRAM_DIR", folder.Path().c_str(), 1);  // the plug-in's program folder too

        std::string error;
        sim = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(sim) << error;
        folder.WriteFile("Infor.sys", "[COM port]\r\nCOM=" + sim->portPath() + "\r\n[LANGUAGE]\r\nLanguage=English\r\n");

        ASSERT_EQ(ui::RegisterTemplates("host_app_test", "dialog 900 457 358\n font \"宋体\" 10\n style popup\nend\n"), "");
        mainWindow = std::make_unique<ui::Dialog>(kMainTemplate, ui::ResourceSet{"host_app_test"});
        ASSERT_TRUE(mainWindow->Create());
        mainWindow->Show(true);
        ui::SetMainWindow(*mainWindow);

        HostAppOptions o;
        o.programFolder = folder.Path();
        o.runtimeFolder = folder.Path();
        o.ports.deviceFolder = folder.Path() + "nodev";
        o.ports.extraPorts = {sim->portPath()};
        program = std::make_unique<HostProgram>(prompts, o);
        program->App().SetMainWindowToken(mainWindow->Token());
    }
    void TearDown() override {
        program.reset();
        if (sim) sim->stop();
        ui::ServePosted();
        mainWindow.reset();
        ::setenv("TAVRIX_PROGRAM_DIR", buildFolder_.c_str(), 1);
        ui::test::UiTest::TearDown();
    }
    // The commands the instrument received, a repeated attempt counted once
    // (so the host's command 0 and the page's show as one).
    std::vector<int> Commands() const {
        std::vector<int> out;
        for (const auto& r : sim->requestsToUs()) {
            if (out.empty() || out.back() != r.command) out.push_back(r.command);
        }
        return out;
    }
    bool Mapped(const std::string& name = "Kestrin_RP.so") const {
        void* h = dlopen((folder.Path() + name).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    }

    std::string buildFolder_;
    TestFolder folder;
    FakePrompts prompts;
    std::unique_ptr<sim::Simulator> sim;
    std::unique_ptr<ui::Dialog> mainWindow;
    std::unique_ptr<HostProgram> program;
};

TEST_F(HostAppKestrinRoad, FoundLoadedStartedEndedAndReleased) {
    HostApp& app = program->App();
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    ASSERT_TRUE(app.PortOpen());
    app.Session().PollAddress(0);
    ui::ServePosted();
    const PluginRecord& record = app.Session().Loader().Record();
    ASSERT_TRUE(app.Session().DeviceOpen()) << record.error;
    EXPECT_EQ(record.path, folder.Path() + "Kestrin_RP.so");
    EXPECT_EQ(record.note, "");
    EXPECT_EQ(record.state, PluginState::Running);
    EXPECT_TRUE(prompts.shown.empty()) << prompts.Texts().front();

    // The host's command 0 and the first page's, then the page's reads.
    EXPECT_EQ(Commands(), (std::vector<int>{0, 12, 14, 15}));
    const ui::Window page = ui::test::FindDialog(kFirstPageTemplate);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsShownOnScreen());
    EXPECT_EQ(page.Parent(), mainWindow->GetWindow());
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);

    // Its menu: nine main buttons, the first open.
    const auto& panes = app.Menu().Panes();
    ASSERT_EQ(panes.size(), 9u);
    EXPECT_EQ(app.Menu().OpenPane(), 0);
    EXPECT_EQ(panes[0].panel.buttons[0].icon, menu::kIconCurrentPage);
    for (const auto& pane : panes) EXPECT_FALSE(pane.button.caption.empty());

    // Finding it again: ended (its pages go) and released before the next load.
    sim->clearRequests();
    app.Session().EndPlugin();
    EXPECT_FALSE(ui::test::FindDialog(kFirstPageTemplate));
    EXPECT_FALSE(Mapped()) << "Kestrin_RP.so stayed in the process";
    EXPECT_EQ(app.Menu().Panes().size(), 1u);  // the placeholder
    app.Session().PollAddress(0, true);
    ui::ServePosted();
    EXPECT_TRUE(app.Session().DeviceOpen());
    EXPECT_EQ(Commands(), (std::vector<int>{0, 12, 14, 15}));

    // Leaving: the plug-in ends while the port is open, then the port closes.
    app.Shutdown();
    EXPECT_FALSE(app.PortOpen());
    EXPECT_FALSE(app.Session().Loader().Loaded());
    EXPECT_FALSE(Mapped());
}

// Noise on the line (what `tavrix-sim --fault noise:0.02` does to every
// answer): damaged answers fail and are tried again, and page 1.1 shows
// only what the instrument holds, read again and again.
TEST_F(HostAppKestrinRoad, NoiseOnTheLineIsTriedAgainAndNoWrongValueIsShown) {
    constexpr int kFailureBox = 19025;
    const int fields[] = {19007, 19008, 19009, 19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017};
    HostApp& app = program->App();
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    app.Session().PollAddress(0);
    ui::ServePosted();
    ASSERT_TRUE(app.Session().DeviceOpen());
    const ui::Window page = ui::test::FindDialog(kFirstPageTemplate);
    ASSERT_TRUE(page);
    std::vector<std::string> shown;
    for (int id : fields) shown.push_back(page.Child(id).GetText());

    sim::LineFaults measures;
    const std::optional<sim::Fault> noise = sim::ParseFault("noise:0.02", measures);
    ASSERT_TRUE(noise);
    sim->setLineFaults(measures);
    sim->setFaultPlan({}, *noise);
    sim->clearRequests();
    constexpr int kRounds = 6;
    int boxes = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A read that fails for good shows its box; the page is read again.
        ui::test::OnModal(kFailureBox, [&](ui::Dialog& box) {
            ++boxes;
            ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
        });
        app.Session().SelectPage(1, 1);
        ui::ServePosted();
        ui::test::ClearScripts();
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(page.Child(fields[i]).GetText(), shown[i]) << "round " << round << ", control " << fields[i];
    }
    // More requests than commands: damaged answers were tried again.
    EXPECT_GT(sim->requestsToUs().size(), Commands().size());
    EXPECT_LE(boxes, kRounds);
    app.Shutdown();
}

// DEVICE.CFG names a file that is not in the program folder, or names none:
// the real Normal.so is loaded, reads page 1.1 through the host's transport
// and gives its one-entry menu.
TEST_F(HostAppKestrinRoad, AMissingPluginFileLoadsNormal) {
    std::error_code ec;
    fs::copy_file(fs::path(buildFolder_) / "Normal.so", folder.Path() + "Normal.so", ec);
    ASSERT_FALSE(ec) << "Normal.so: " << ec.message();
    HostApp& app = program->App();
    ASSERT_EQ(app.Startup(), HostApp::StartResult::Ready);
    ASSERT_TRUE(app.PortOpen());

    struct Case {
        const char* what;
        const char* table;   // "" = the shipped table, with Kestrin_RP.so taken away
    };
    const Case cases[] = {
        {"shipped table, file gone", ""},
        {"a file that is not there", "[MANUFACTURER 0xC5]\r\nDEVICE_DLL0x0A=Absent.dll\r\n"},
        {"no key for the type", "[MANUFACTURER 0xC5]\r\nDEVICE_DLL0x0B=Kestrin_RP.dll\r\n"},
    };
    fs::remove(folder.Path() + "Kestrin_RP.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.table) folder.WriteFile("DEVICE.CFG", c.table);
        sim->clearRequests();
        app.Session().PollAddress(0);
        ui::ServePosted();
        const PluginRecord& record = app.Session().Loader().Record();
        ASSERT_TRUE(app.Session().DeviceOpen()) << record.error;
        EXPECT_EQ(record.path, folder.Path() + "Normal.so");
        EXPECT_EQ(record.state, PluginState::Running);
        EXPECT_TRUE(prompts.shown.empty()) << prompts.Texts().front();

        EXPECT_EQ(Commands(), (std::vector<int>{0, 12, 14, 15}));
        const ui::Window page = ui::test::FindDialog(kFirstPageTemplate);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        EXPECT_EQ(page.Child(19007).GetText(), "KESTRIN PRESSURE TRANSMITTER");
        EXPECT_EQ(page.Child(19020).GetText(), "Message:");

        // One main button, open, with its one entry marked.
        const auto& panes = app.Menu().Panes();
        ASSERT_EQ(panes.size(), 1u);
        EXPECT_EQ(panes[0].button.caption, "Generic Device");
        EXPECT_EQ(panes[0].panel.buttons[0].caption, "Device Info");
        EXPECT_EQ(panes[0].panel.buttons[0].icon, menu::kIconCurrentPage);
        for (std::size_t i = 1; i < panes[0].panel.buttons.size(); ++i) EXPECT_FALSE(panes[0].panel.buttons[i].visible) << i;

        app.Session().EndPlugin();
        EXPECT_FALSE(ui::test::FindDialog(kFirstPageTemplate));
        EXPECT_FALSE(Mapped("Normal.so")) << "Normal.so stayed in the process";
    }
    app.Shutdown();
}

}  // namespace
}  // namespace kestrin_road_test
}  // namespace tvx::host
