// Tavrix as the user drives it: the main window's poll menu finds the
// instrument (the Kestrin_RP plug-in comes up), "在线保存" writes the user
// file, "打开文件" gives the device up and loads Sarnive with that file, the
// page downloads it into the instrument, and a second search and save read
// back what was downloaded. The real serial HART link, host transport and
// plug-ins of the program folder; the simulated instrument on a
// pseudo-terminal; the headless dialog layer.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "fakes.h"
#include "hart_sim.h"
#include "pressure/pressure_commands.h"
#include "tvx/pages/offline/offline_file_dlg.h"
#include "tvx/ini/ini.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace sarnive::testing {
namespace main_window_road_test {
namespace {

namespace fs = std::filesystem;
namespace sim = ::tvx::sim;
namespace window = ::tvx::window;
// The offline room's page, its controls and texts.
using namespace ::tvx::pages::offline;

[[maybe_unused]] const bool g_timeScaled = ::setenv("TAVRIX_TIME_SCALE", "0.3", 0) == 0;

std::map<std::string, std::string> Entries(const fs::path& path) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : tvx::ini::ReadSection(path, "UserData")) out[k] = v;
    return out;
}

class MainWindowRoad : public window::testing::ProgramRun<tvx::host::testing::FakePrompts> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // A program folder of its own: the two plug-ins, the device table
        // and the language files of the build.
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("sarnive-window", {"Sarnive.so", "Kestrin_RP.so", "DEVICE.CFG"}));

        // A pressure transmitter that the device table gives to Kestrin_RP,
        // with the commands the download writes.
        std::optional<sim::DeviceModel> model = sim::ModelRegistry::Builtin().make("offline_a");
        ASSERT_TRUE(model);
        model->state.identity.manufacturerId = 0xC5;
        model->state.identity.deviceType = 0x0A;
        model->state.pollingAddress = 0;
        auto simulator = std::make_unique<sim::Simulator>(std::move(*model));
        std::string error;
        ASSERT_TRUE(simulator->start(&error)) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator)));
        ui::ServePosted();
    }

    void OnlineSave(const fs::path& file) {
        ui::test::ExpectFileDialog(file.string());
        dlg_->OnMenuCommand(window::kCmdOnlineSave);
        ui::ServePosted();
        ASSERT_TRUE(fs::exists(file));
    }
};

TEST_F(MainWindowRoad, SaveOpenDownloadAndSaveAgain) {
    SearchAddressZero();
    const fs::path first = folder_ / "first.tva";
    OnlineSave(first);

    // The instrument is set up otherwise before the file goes back in.
    sim_->updateState([](sim::InstrumentState& s) {
        s.tag = "OTHER";
        s.descriptor = "CHANGED";
        s.message = "NOT THE SAVED ONE";
        s.date = {1, 2, 110};
        s.finalAssembly = 1;
        s.sensorSerial = 2;
        s.damping = 8.0f;
        s.transferFunction = 0;
        s.upperRange = 50.0f;
        s.lowerRange = 10.0f;
        s.sensorUpperLimit = 999.0f;
        sim::pressure::SetModuleData(s, 7, 7);
    });

    // "打开文件": the device is given up after the question, the file chosen.
    ui::test::ExpectFileDialog(first.string());
    dlg_->OnMenuCommand(window::kCmdOpenFile);
    ui::ServePosted();
    ASSERT_FALSE(prompts_.shown.empty());
    EXPECT_EQ(prompts_.shown.back().text, "此操作将关闭当前设备，是否继续?");
    EXPECT_TRUE(program_->App().Session().OfflineOpen());
    EXPECT_FALSE(program_->App().Session().DeviceOpen());

    // The one-button menu and the page inside the main window.
    ASSERT_EQ(dlg_->PaneStack().PaneCount(), 1);
    EXPECT_EQ(dlg_->PaneStack().MainButton(0).GetButton().GetText(), "设备信息");
    EXPECT_EQ(dlg_->PaneStack().PanelOf(0).GetItemText(1001), "离线文件");
    const ui::Window pageWindow = ui::test::FindDialog(kOfflineDialogId);
    ASSERT_FALSE(pageWindow.IsNull());
    EXPECT_EQ(pageWindow.Parent(), static_cast<ui::Window>(*dlg_));
    EXPECT_TRUE(pageWindow.IsShownOnScreen());
    ui::Dialog* page = pageWindow.OwnerDialog();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetItemText(kTagEdit), "FT-A1");
    EXPECT_EQ(page->GetItemText(kDampingEdit), "0.500");

    // "下载到变送器".
    sim_->clearRequests();
    ui::test::ExpectMessageBox(ui::kIdYes, std::string(kDownloadQuestion));
    ASSERT_TRUE(ui::test::Click(*page, kDownloadButton));
    ui::ServePosted();
    std::vector<int> commands;
    for (const sim::RequestRecord& r : sim_->requestsToUs())
        if (commands.empty() || commands.back() != r.command) commands.push_back(r.command);
    EXPECT_EQ(commands, (std::vector<int>{182, 0, 17, 18, 19, 34, 49, 132, 44, 35, 47, 163, 169}));

    // Searching again gives the offline plug-in up (after its question);
    // the second save reads back what the download wrote.
    SearchAddressZero();
    EXPECT_EQ(prompts_.shown.back().text, "确定要放弃当前操作吗?");
    const fs::path second = folder_ / "second.tva";
    OnlineSave(second);
    auto a = Entries(first);
    auto b = Entries(second);
    ASSERT_EQ(a.size(), 27u);
    for (const char* k : {"SensorSpan"}) {   // the one configuration value not downloaded
        a.erase(k);
        b.erase(k);
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(b["Manufacture"], "Kestrin");
    EXPECT_EQ(b["StationTag"], "FT-A1   ");
}

}  // namespace
}  // namespace main_window_road_test
}  // namespace sarnive::testing
