// Page 1.1 of both temperature profiles in-process, against the simulated
// instruments: its read with the version block, the version byte it fills
// (and keeps when a read fails), the failure box, the revision warning once
// per load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "profile.h"
#include "tvx/pages/temperature/temperature_table.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/model_host.h"
#include "ui/gtest.h"
#include "ui/resources.h"
#include "ui/test.h"

namespace jorvale::testing {
namespace {

using tvx::plugin::testing::Block202;
using tvx::plugin::testing::ModelHost;

constexpr const char* kRevisionWarning = "组态软件版本过低,可能不支持部分仪表功能,请升级组态软件!";
constexpr int kPluginBox = 19025, kPluginBoxButton = 19001;

// One row for each plug-in. revisionLimit is the highest software revision that raises no warning;
// one more does. PrintTo gives a failure message the model name instead of the raw bytes of the
// struct.
struct Form {
    const char* model;
    tvx::plugin::PluginProfile (*profile)();
    int revisionLimit;
    friend void PrintTo(const Form& f, std::ostream* os) { *os << f.model; }
};

class DeviceInfoTest : public ui::test::UiTest, public ::testing::WithParamInterface<Form> {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        // The dialog template has to be registered before the window is created from it, and the
        // window has to exist before Load() passes its token to the plug-in.
        ASSERT_EQ(ui::RegisterTemplates("jorvale_device_info_test", "dialog 900 457 358\n style popup\nend\n"), "");
        hostWindow = std::make_unique<ui::Dialog>(900, ui::ResourceSet{"jorvale_device_info_test"});
        ASSERT_TRUE(hostWindow->Create());
        hostWindow->Show(true);
        ui::SetMainWindow(*hostWindow);
        host = std::make_unique<ModelHost>(GetParam().model);
        tvx::sim::pressure::SetFirmwareByte(host->State(), 0x23);
    }
    void TearDown() override {
        // The plug-in goes first: it was given the host's callbacks and the window's token, so
        // both must outlive it.
        plugin.reset();
        host.reset();
        hostWindow.reset();
        ui::test::UiTest::TearDown();
    }
    // A plug-in object as the main program loads and starts it, before the
    // first click.
    void Load() {
        // The new object is built before the assignment destroys the previous one, so calling
        // Load() again within a test is a fresh load with no state kept in the old object.
        plugin = std::make_unique<tvx::plugin::Plugin>(GetParam().profile());
        plugin->GetHartHandle(ModelHost::Callbacks());
        plugin->GetMainDlgPoint(hostWindow->Token());
        plugin->GetLanguage(0);
        // Last, so that the records hold only what the test's own clicks send.
        host->ClearRecords();
    }
    // Reads through the loaded plug-in's profile, so Load() must have run first.
    std::uint8_t Version() const { return *tvx::pages::temperature::VersionByte(plugin->Profile()); }
    // The next plug-in box is answered and counted.
    void AnswerBox() {
        ui::test::OnModal(kPluginBox, [this](ui::Dialog& box) {
            ++failureBoxes;
            ui::test::Click(box, kPluginBoxButton);
        });
    }
    // Counts over the whole test, not since the last load: the revision test sees 1 after its
    // first warning and 2 after the next load.
    std::size_t Warnings() const {
        std::size_t n = 0;
        for (const auto& box : ui::test::MessageBoxes()) n += box.text == kRevisionWarning;
        return n;
    }

    std::unique_ptr<ui::Dialog> hostWindow;
    std::unique_ptr<ModelHost> host;
    std::unique_ptr<tvx::plugin::Plugin> plugin;
    int failureBoxes = 0;
};

TEST_P(DeviceInfoTest, ReadsFourCommandsThenTheVersionBlockIntoTheVersionByte) {
    Load();
    plugin->SetBtnDown(1, 1);
    EXPECT_EQ(host->ProgressSteps(), std::vector<int>{5});
    EXPECT_EQ(host->Commands(), (std::vector<int>{0, 12, 14, 15, 202}));
    const auto requests = host->Requests();
    // The bound leaves out the last request, the 202, which alone carries data. Written as i + 1 <
    // size() it also holds for an empty list, where size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) EXPECT_TRUE(requests[i].empty()) << i;
    EXPECT_EQ(requests.back(), Block202(255));
    EXPECT_EQ(Version(), 0x23);
    EXPECT_EQ(failureBoxes, 0);
}

TEST_P(DeviceInfoTest, AFailedReadShowsOneBoxAndKeepsTheVersionByte) {
    struct Case {
        const char* what;
        int refused;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"a refused 14: no 202", 14, {0, 12, 14}},
        {"a refused 202", 202, {0, 12, 14, 15, 202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        plugin->SetBtnDown(1, 1);
        // Proves that the first read filled the byte. The instrument then changes to 0x31, so a
        // version byte still at 0x23 after the failure cannot have come from the second read.
        ASSERT_EQ(Version(), 0x23);
        // Another block in the record since: a failure takes nothing of it.
        tvx::sim::pressure::SetFirmwareByte(host->State(), 0x31);
        ASSERT_TRUE(plugin->Page(1, 1));
        host->ClearRecords();
        host->SetSilent({c.refused});
        failureBoxes = 0;
        AnswerBox();
        // Going to page 1.2 and back makes page 1.1 read a second time. Page 1.2 adds one command
        // in front, which is erased below before the comparison.
        plugin->SetBtnDown(1, 2);
        plugin->SetBtnDown(1, 1);
        EXPECT_EQ(failureBoxes, 1);
        std::vector<int> commands = host->Commands();
        // Page 1.2's read comes first.
        ASSERT_FALSE(commands.empty());
        commands.erase(commands.begin());
        EXPECT_EQ(commands, c.sent);
        EXPECT_EQ(Version(), 0x23);
        // Both rows share one host. Without these two resets the next row would start with a
        // refused command and with 0x31, and its check for 0x23 after the first read would fail.
        host->SetSilent({});
        tvx::sim::pressure::SetFirmwareByte(host->State(), 0x23);
    }
}

TEST_P(DeviceInfoTest, TheRevisionWarningComesOncePerLoadAboveThePluginsLimit) {
    // Both sides of the limit are tried: for a limit of 0x30, revision 0x30 stays silent and 0x31
    // warns.
    const int limit = GetParam().revisionLimit;
    host->State().identity.softwareRevision = static_cast<std::uint8_t>(limit);
    Load();
    plugin->SetBtnDown(1, 1);
    EXPECT_EQ(Warnings(), 0u);

    host->State().identity.softwareRevision = static_cast<std::uint8_t>(limit + 1);
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    Load();
    plugin->SetBtnDown(1, 1);
    // Leaves page 1.1 and returns, so its read runs twice in the same load while the count must
    // stay at 1.
    plugin->SetBtnDown(1, 4);
    plugin->SetBtnDown(1, 1);
    EXPECT_EQ(Warnings(), 1u);
    // A new load warns again.
    ui::test::ExpectMessageBox(ui::kIdOk, kRevisionWarning);
    Load();
    plugin->SetBtnDown(1, 1);
    EXPECT_EQ(Warnings(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Plugin, DeviceInfoTest,
                         ::testing::Values(Form{"jorvale", &JorvaleProfile, 0x30}, Form{"lorvane", &LorvaneProfile, 0x20}),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.model); });

}  // namespace
}  // namespace jorvale::testing
