// The main program's open-file road with the real Sarnive.so against
// simulated instruments: the serial HART link on the simulator's
// pseudo-terminal, the host transport behind the five C functions, the
// host's online save writing the user file, the host's plug-in loader
// loading the offline plug-in, and the page driven through the headless
// dialog layer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/plugin_loader.h"
#include "hart_link.h"
#include "hart_sim.h"
#include "save/user_data_file.h"
#include "tvx/host/host_transport.h"
#include "tvx/plugin/testing/bytes.h"
#include "ui/gtest.h"

namespace tvx::pages::offline::testing {

namespace sim = ::tvx::sim;

// Bounds of the waits: generous, since tests run side by side under the
// sanitizer; a passing test never waits that long.
inline constexpr std::chrono::milliseconds kBound{10000};

// The calls of SetProgressSteps the plug-in made (through the host).
std::vector<int> ProgressCalls();
void ClearProgressCalls();

class OfflineRoad : public ui::test::UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated instrument of a built-in model at `pollingAddress`.
    sim::Simulator& StartInstrument(const std::string& model, std::uint8_t pollingAddress);
    // Opens the instrument's port and finds it as the host's search does
    // (command 0 at its polling address), so the long frames reach it.
    void Connect(sim::Simulator& instrument, std::uint8_t pollingAddress);

    // The host's "在线保存" into `name` in the test folder; the saved path.
    std::filesystem::path OnlineSave(const std::string& name);
    // A file written by hand into the test folder.
    std::filesystem::path WriteFile(const std::string& name, const std::string& text);

    // The open-file road: the offline plug-in loaded from the program
    // folder, GetHartHandle, GetMainDlgPoint, GetSaveFilePath, SetBtnDown(1, 1).
    void OpenFile(const std::filesystem::path& path);
public:
    // The offline page (null before the first show).
    ui::Dialog* Page() const;
    std::string Field(int id) const;
    void SetField(int id, const std::string& text);
    int Selection(int id) const;
    void Choose(int id, int index);

protected:
    // Presses "下载到变送器", answers the question with `answer` and, when
    // `thenBox` is given, expects one more box containing it (answered OK).
    // Returns the transactions the instrument received: its request log
    // with the link's retries folded (a retry repeats the same frame; the
    // download never sends one frame twice in a row).
    std::vector<sim::RequestRecord> Download(sim::Simulator& instrument, int answer = ui::kIdYes,
                                             std::optional<std::string> thenBox = std::nullopt);

    std::filesystem::path folder_;
    tvx::link::HartLink link_;
    std::unique_ptr<tvx::host::HostTransport> transport_;
    std::unique_ptr<tvx::host::PluginModule> loader_;
    std::vector<std::unique_ptr<sim::Simulator>> instruments_;
    sim::Simulator* connected_ = nullptr;
};

// The request log with consecutive repeats of one frame (the link's
// retries) folded into one.
std::vector<sim::RequestRecord> FoldRetries(const std::vector<sim::RequestRecord>& log);

// A compact rendering of a request for failure messages: "17 [41 42 ...]".
std::string Render(const sim::RequestRecord& r);
std::string Render(const std::vector<sim::RequestRecord>& rs);
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);
std::vector<std::uint8_t> Packed(const std::string& text, std::size_t chars);
std::vector<std::uint8_t> Float(float value);
using ::tvx::plugin::testing::Concat;

}  // namespace tvx::pages::offline::testing
