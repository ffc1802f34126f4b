// A page switch while a page's worker is inside a transaction, at every
// worker page of every plug-in the device table names for a simulated
// instrument (the monitors, the vortex monitor and the key tests): the
// worker's last transaction ends, and the worker's thread has made its last
// call, before the next page makes its first call to the main program (the
// creation of a page shown for the first time included), and the held
// transaction is let go by the switch's own wait, not by a bound.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "device_model.h"
#include "loader/plugin_files.h"
#include "plugin_tests/loaded_plugin.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/test.h"

namespace plugin_tests {
namespace page_switch_test {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::ModelHost;

// The templates of the pages whose worker runs while they are shown: the
// monitors start polling once shown, the key tests on "启动" (19000).
constexpr int kMonitorPage = 19011, kVortexMonitorPage = 19012, kKeyTestPage = 19043;
constexpr int kKeyTestStart = 19000;
// Where the worker pages stand in the menus.
constexpr std::array<std::array<int, 2>, 4> kWorkerEntries{{{3, 1}, {3, 2}, {6, 2}, {6, 3}}};
// Long enough for any loaded machine; a passing run never waits them out.
constexpr auto kBound = 20s;

// The library the search loads for the model's maker and device type.
std::string PluginFileOf(const std::string& model) {
    const std::optional<tvx::sim::DeviceModel> m = tvx::sim::ModelRegistry::Builtin().make(model);
    if (!m) return "<no model " + model + ">";
    const tvx::sim::Identity& id = m->state.identity;
    char section[32];
    char key[32];
    std::snprintf(section, sizeof section, "MANUFACTURER 0x%02X", id.manufacturerId);
    std::snprintf(key, sizeof key, "DEVICE_DLL0x%02X", id.deviceType);
    const std::string folder = BuildProgramFolder();
    const std::string name = tvx::ini::ReadString(folder + "DEVICE.CFG", section, key, "Not Found", 256);
    const bool present = tvx::host::PluginFileExists(folder, name);
    return tvx::host::LibraryFileName(present ? name : std::string(tvx::host::kFallbackPluginName));
}

// Every model but those the device table gives no plug-in of their own
// ("generic" and the "offline_" ones): the search loads Normal.so for them,
// whose menu is page 1.1 alone.
std::vector<std::string> ModelsWithWorkerPages() {
    std::vector<std::string> models;
    for (const std::string& m : tvx::sim::ModelRegistry::Builtin().names())
        if (m != "generic" && m.rfind("offline_", 0) != 0) models.push_back(m);
    return models;
}

// The worker page shown now: its template, or 0.
int ShownWorkerPage() {
    for (int id : {kMonitorPage, kVortexMonitorPage, kKeyTestPage}) {
        const ui::Window page = ui::test::FindDialog(id);
        if (page && page.IsVisible()) return id;
    }
    return 0;
}

class PageSwitch : public LoadedPlugin<>, public ::testing::WithParamInterface<std::string> {
protected:
    PageSwitch() : LoadedPlugin(PluginFileOf(GetParam()), GetParam()) {}

    // Shows entry b.s; when it is a worker page, starts its worker and
    // waits for its first command. The page's template, or 0.
    int ShowAndStart(int button, int sub) {
        library->setBtnDown(button, sub);
        ui::ServePosted();   // a monitor starts once its page is on screen
        const int page = ShownWorkerPage();
        if (page == kKeyTestPage) EXPECT_TRUE(ui::test::Click(ui::test::FindDialog(page).Child(kKeyTestStart)));
        return page;
    }
};

TEST_P(PageSwitch, TheNextPageCallsTheHostOnlyAfterTheWorkersLastTransactionEnded) {
    SCOPED_TRACE(libraryPath);
    ASSERT_NO_FATAL_FAILURE(LoadAndStart(0));
    // The next page: the polling address page, whose making asks the host
    // for the address, where the menu has it.
    const std::array<int, 2> next = library->getSubBtnState(1) >= 2 ? std::array<int, 2>{1, 2} : std::array<int, 2>{1, 1};
    const int buttons = library->getListButtonNumber();
    int switched = 0;
    std::string covered;
    for (const auto& [button, sub] : kWorkerEntries) {
        if (button > buttons || sub > library->getSubBtnState(button)) continue;
        SCOPED_TRACE("page " + std::to_string(button) + "." + std::to_string(sub));
        host.ClearRecords();
        const int page = ShowAndStart(button, sub);
        if (page == 0) continue;
        ASSERT_TRUE(host.WaitForWorkerCommand(kBound)) << "the worker sent nothing";
        host.HoldNextWorkerCommand(kBound);
        ASSERT_TRUE(host.WaitUntilHeld(kBound));
        const std::size_t from = host.Calls().size();
        // The worker's transaction ends once the switch serves the window
        // while it waits for the worker; not before.
        ui::Post([this] { host.Release(); });
        // A key test left running says so in a box of its own.
        ui::test::SetFailureHandler([](const std::string& what) {
            if (what.rfind("unexpected message box", 0) != 0) ADD_FAILURE() << "ui: " << what;
        });
        library->setBtnDown(next[0], next[1]);
        ui::test::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << "ui: " << what; });
        EXPECT_FALSE(host.ReleasedByBound()) << "the next page went on while the worker was inside its transaction";

        const std::vector<ModelHost::Call> calls = host.Calls();
        std::optional<std::size_t> firstOfPage, lastOfWorker;
        bool workerEnded = false;
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (calls[i].worker) {
                lastOfWorker = i;
                workerEnded = workerEnded || calls[i].kind == ModelHost::CallKind::SendEnd;
            } else if (!firstOfPage) {
                firstOfPage = i;
            }
        }
        EXPECT_TRUE(workerEnded) << "the held transaction never ended";
        ASSERT_TRUE(firstOfPage) << "page " << next[0] << "." << next[1] << " called nothing";
        if (lastOfWorker) {
            EXPECT_LT(*lastOfWorker, *firstOfPage) << "the worker called the host after the next page did";
        }
        ++switched;
        covered += (covered.empty() ? "" : " ") + std::to_string(button) + "." + std::to_string(sub);
    }
    RecordProperty("worker_pages", covered);
    EXPECT_GT(switched, 0) << "no worker page found at 3.1, 3.2, 6.2 or 6.3";
}

INSTANTIATE_TEST_SUITE_P(Simulator, PageSwitch, ::testing::ValuesIn(ModelsWithWorkerPages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace page_switch_test
}  // namespace plugin_tests
