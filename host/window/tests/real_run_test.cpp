// Tavrix as it runs: the main window on the Qt backend (offscreen), the real
// serial HART link and host transport, the Kestrin_RP plug-in of the program
// folder, and the simulated Kestrin instrument on a pseudo-terminal.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/ui_prompts.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "window/main_dlg.h"
#include "window/testing/program_run.h"

namespace tvx::window {
namespace real_run_test {
namespace {

namespace fs = std::filesystem;

constexpr int kDeviceInfoPage = 19001;
constexpr int kProductNumberField = 19007;
constexpr int kSensorSerialField = 19012;
constexpr int kMonitorPoll = 33;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HostWindowRealRun : public ui::test::OnQt<window::testing::ProgramRun<host::UiPrompts>> {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // A program folder of its own: the plug-in, its language files and
        // the device table of the build, and a settings file for the run.
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder("tavrix-window", {"Kestrin_RP.so", "DEVICE.CFG"}));
        std::string error;
        std::unique_ptr<sim::Simulator> simulator = sim::Simulator::StartModel("kestrin", 0, &error);
        ASSERT_TRUE(simulator) << error;
        ASSERT_NO_FATAL_FAILURE(StartProgram(std::move(simulator)));
        dlg_->Move(0, 0);
        ui::ServePosted();
    }

    // An instrument whose command 128 names module 3 and range code 9.
    void AnswerModuleAndRange() {
        sim_->registerHandler(128, [](sim::InstrumentState&, const sim::Request&) {
            sim::Reply reply;
            reply.data.assign(22, 0);
            reply.data[11] = 3;
            reply.data[12] = 9;
            return reply;
        });
    }

    std::size_t PollsSent() const {
        const std::vector<int> sent = CommandsSent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), kMonitorPoll));
    }

    std::vector<int> CommandsSent() const {
        std::vector<int> commands;
        for (const sim::RequestRecord& r : sim_->requestsToUs()) commands.push_back(r.command);
        return commands;
    }
};

TEST_F(HostWindowRealRun, SearchAddressZeroFillsPageOneOne) {
    // The simulator's port is the chosen one.
    ui::ComboBox ports = dlg_->GetCombo(kPortCombo);
    ASSERT_GE(ports.GetCurSel(), 0);
    EXPECT_EQ(ports.GetItemText(ports.GetCurSel()), sim_->portPath());

    const fs::path artifacts = fs::path(TAVRIX_ARTIFACT_DIR);
    fs::create_directories(artifacts);
    // Before the search: the placeholder menu.
    ASSERT_TRUE(ui::test::Screenshot(*dlg_, (artifacts / "main_window_start.png").string()));

    SearchAddressZero();
    ui::Window page = ui::test::FindDialog(kDeviceInfoPage);
    ASSERT_FALSE(page.IsNull());
    EXPECT_TRUE(page.IsShownOnScreen());
    EXPECT_EQ(page.Parent(), static_cast<ui::Window>(*dlg_));
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
    ui::Dialog* pageDialog = page.OwnerDialog();
    ASSERT_NE(pageDialog, nullptr);
    EXPECT_EQ(pageDialog->GetItemText(kProductNumberField), "KESTRIN PRESSURE TRANSMITTER");
    EXPECT_EQ(pageDialog->GetItemText(kSensorSerialField), "48879");

    // The plug-in's menu is in the left-hand menu.
    EXPECT_GT(dlg_->PaneStack().PaneCount(), 1);
    EXPECT_EQ(dlg_->PaneStack().MainButton(0).GetButton().Id(), 102);

    // An online save that the instrument cannot serve (it refuses command
    // 128) leaves its line in the log; then the whole window is kept.
    sim_->refuse(128, sim::rc::kNotImplemented, 1, sim::RefusalPlan::Repeat::FromThenOn);
    ui::test::ExpectFileDialog((folder_ / "kestrin.tva").string());
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!!!");
    dlg_->OnMenuCommand(kCmdOnlineSave);
    ui::ServePosted();
    EXPECT_GE(dlg_->GetCombo(kLogCombo).GetCount(), 1);
    EXPECT_FALSE(fs::exists(folder_ / "kestrin.tva"));

    const fs::path shot = artifacts / "main_window_kestrin.png";
    ASSERT_TRUE(ui::test::Screenshot(*dlg_, shot.string()));
    EXPECT_GT(fs::file_size(shot), 10000u);

    // The clear button empties the log; its numbering starts again at 0.
    ASSERT_TRUE(ui::test::Click(*dlg_, kClearLogButton));
    ui::ServePosted();
    EXPECT_EQ(dlg_->GetCombo(kLogCombo).GetCount(), 0);
    ui::test::ExpectFileDialog((folder_ / "kestrin.tva").string());
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!!!");
    dlg_->OnMenuCommand(kCmdOnlineSave);
    ui::ServePosted();
    ASSERT_GE(dlg_->GetCombo(kLogCombo).GetCount(), 1);
    EXPECT_EQ(dlg_->GetCombo(kLogCombo).GetItemText(0).rfind("(0) ", 0), 0u);
}

TEST_F(HostWindowRealRun, OnlineSaveReadsTheInstrumentAndWritesTheFile) {
    // The instrument of the example, and a command 128 with module code 3
    // and range code 9.
    sim_->updateState([](sim::InstrumentState& s) {
        s.date = {15, 6, 108};
        s.damping = 0.4f;
        s.transferFunction = 1;
        s.writeProtect = 0;
    });
    AnswerModuleAndRange();
    SearchAddressZero();
    sim_->clearRequests();

    const fs::path file = folder_ / "kestrin.tva";
    std::ofstream(file) << "[UserData]\r\nDeviceNo=42\r\n";
    ui::test::ExpectFileDialog(file.string());
    dlg_->OnMenuCommand(kCmdOnlineSave);
    EXPECT_EQ(CommandsSent(), (std::vector<int>{0, 12, 13, 128, 14, 15, 16, 1}));

    auto value = [&](const char* key) { return ini::ReadString(file, "UserData", key, "?", ini::kNoCut); };
    EXPECT_EQ(value("Manufacture"), "Kestrin");
    EXPECT_EQ(value("Device"), "Kestrin_RP");
    EXPECT_EQ(value("DeviceNo"), "1193046");
    EXPECT_EQ(value("Date"), "2008-06-15");
    EXPECT_EQ(value("Damping"), "0.400");
    EXPECT_EQ(value("Function"), "开方");
    EXPECT_EQ(value("Protect"), "0");
    EXPECT_EQ(value("StationTag"), "PT-101  ");
    EXPECT_EQ(value("SensorNo"), "48879");
    EXPECT_EQ(value("MODULE"), "3");
    EXPECT_EQ(value("RANGE_CODE"), "9");
    EXPECT_EQ(ini::ReadKeys(file, "UserData").size(), 27u);

    // A read that fails half-way keeps the file as it is.
    const std::string saved = ReadAll(file);
    sim_->clearRequests();
    sim_->setFaultPlan({sim::Fault::None, sim::Fault::None, sim::Fault::None}, sim::Fault::Silence);
    ui::test::ExpectFileDialog(file.string());
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!!!");
    dlg_->OnMenuCommand(kCmdOnlineSave);
    ui::ServePosted();
    EXPECT_EQ(ReadAll(file), saved);
    const std::vector<int> sent = CommandsSent();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[3], 128);   // three attempts at command 128, nothing after
    EXPECT_EQ(sent.back(), 128);
}

TEST_F(HostWindowRealRun, OnlineSaveDuringPollingInterleavesNothing) {
    using namespace std::chrono_literals;
    AnswerModuleAndRange();
    SearchAddressZero();

    // The file as saved with the monitor stopped: every key has its value.
    const fs::path stopped = folder_ / "stopped.tva";
    ui::test::ExpectFileDialog(stopped.string());
    dlg_->OnMenuCommand(kCmdOnlineSave);
    ui::ServePosted();
    const std::vector<std::string> keys = ini::ReadKeys(stopped, "UserData");
    ASSERT_EQ(keys.size(), 27u);
    for (const std::string& key : keys)
        EXPECT_NE(ini::ReadString(stopped, "UserData", key, "", ini::kNoCut), "") << key;

    // Page 3.1 polls; the save runs between two of its polls, and polling
    // goes on after it.
    sim_->clearRequests();
    ASSERT_TRUE(program_->App().Session().SelectPage(3, 1));
    ASSERT_TRUE(ui::WaitServing([&] { return PollsSent() >= 2; }, 20s));
    const fs::path polling = folder_ / "polling.tva";
    ui::test::ExpectFileDialog(polling.string());
    dlg_->OnMenuCommand(kCmdOnlineSave);
    const std::size_t pollsAtSaveEnd = PollsSent();
    ASSERT_TRUE(ui::WaitServing([&] { return PollsSent() >= pollsAtSaveEnd + 2; }, 20s));
    ui::ServePosted();

    EXPECT_EQ(ReadAll(polling), ReadAll(stopped));

    // On the line: each request came after the answer to the one before,
    // every frame was for the instrument, and each carried its own data:
    // the polls their four slots, the reads of the page and the save none.
    EXPECT_EQ(sim_->answersTalkedOver(), 0u);
    const std::vector<sim::RequestRecord> all = sim_->requests();
    const std::vector<sim::RequestRecord> sent = sim_->requestsToUs();
    EXPECT_EQ(sent.size(), all.size());
    std::vector<int> others;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const sim::RequestRecord& r = sent[i];
        if (r.command == kMonitorPoll) {
            EXPECT_EQ(r.data, (std::vector<std::uint8_t>{2, 0, 1, 3})) << "request " << i;
        } else {
            EXPECT_TRUE(r.data.empty()) << "request " << i << ", command " << int(r.command);
            others.push_back(r.command);
            at.push_back(i);
        }
    }
    // The page's read, then the save whole and in its order.
    ASSERT_EQ(others, (std::vector<int>{15, 14, 0, 12, 13, 128, 14, 15, 16, 1}));
    const std::size_t saveBegin = at[2];
    const std::size_t saveEnd = at.back();
    const auto pollsBetween = [&](std::size_t from, std::size_t to) {
        return std::count_if(sent.begin() + static_cast<std::ptrdiff_t>(from),
                             sent.begin() + static_cast<std::ptrdiff_t>(to),
                             [](const sim::RequestRecord& r) { return r.command == kMonitorPoll; });
    };
    EXPECT_GE(pollsBetween(at[1], saveBegin), 2);
    EXPECT_GE(pollsBetween(saveEnd, sent.size()), 2);
    EXPECT_EQ(pollsBetween(0, at[1]), 0);   // the poll starts after the page's read
}

}  // namespace
}  // namespace real_run_test
}  // namespace tvx::window
