// Lumvar's profile in-process, with fixture pages standing in for the two
// pages of entry 9.1 (and counting the registry's hooks): which of them a
// click shows, and that HideAllPages and TerminalDll handle both.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "profile.h"
#include "tvx/hart/response_decoders.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/sensor_config_dlg.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_trim_dlg.h"
#include "tvx/plugin/menu_page.h"
#include "tvx/plugin/plugin.h"
#include "tvx/plugin/testing/model_host.h"
#include "ui/gtest.h"
#include "ui/resources.h"
#include "ui/test.h"

namespace lumvar::testing {
namespace {

using tvx::plugin::MenuPage;
using tvx::plugin::PageEntry;

// The same name is used to register the templates, to build the host window and to extend the
// profile's resource modules. All three must agree, or the fixture pages would not find their
// dialogs.
constexpr const char* kModule = "lumvar_profile_test";
// Dialog 900 is the host window. 19053 and 19079 take the ids of the sensor configuration page and
// the ADC range page, so the fixture pages can be created under the numbers the profile gives
// them.
constexpr const char* kTemplates = R"(
dialog 900 457 358
  font "宋体" 10
  style popup
end
dialog 19053 420 319
  font "宋体" 9
  style child
end
dialog 19079 420 319
  font "宋体" 9
  style child
end
)";

// How often the registry called the hooks of the fixture pages.
struct HookCounts {
    int stopWorker = 0;
    int leaveModes = 0;
};
// Global because the registry constructs the pages itself through a function pointer and so cannot
// hand them a counter. Its values outlive a test, hence the reset in SetUp.
HookCounts g_hooks;

// A page that reads nothing and counts its hooks.
class FixturePage : public MenuPage {
public:
    explicit FixturePage(const PageEntry& entry) : MenuPage(entry) {}
    void StopWorker() override { ++g_hooks.stopWorker; }
    void LeaveModes() override { ++g_hooks.leaveModes; }
};

class LumvarProfileTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        ui::test::UiTest::SetUp();
        g_hooks = {};
        ASSERT_EQ(ui::RegisterTemplates(kModule, kTemplates), "");
        hostWindow = std::make_unique<ui::Dialog>(900, ui::ResourceSet{kModule});
        ASSERT_TRUE(hostWindow->Create());
        hostWindow->Show(true);
        ui::SetMainWindow(*hostWindow);
    }
    // The plug-in goes first: it holds callbacks into the host and was given the token of the host
    // window, so both must outlive it.
    void TearDown() override {
        plugin.reset();
        host.reset();
        hostWindow.reset();
        ui::test::UiTest::TearDown();
    }

    // The profile with the fixture pages at 9.1, and at 3.1 and 4.1 (the
    // pages with a worker and with modes to leave).
    static tvx::plugin::PluginProfile FixtureProfile() {
        // Works on its own copy of the profile. Four entries get the fixture page, one at 3.1, one
        // at 4.1 and two at 9.1; the others keep the pages they have.
        auto p = Profile();
        p.AddResourceModule(kModule);
        for (PageEntry& e : p.pages)
            if ((e.button == 9 && e.sub == 1) || (e.button == 3 && e.sub == 1) || (e.button == 4 && e.sub == 1))
                e.make = &tvx::plugin::MakePage<FixturePage>;
        return p;
    }

    // A plug-in object as the main program starts it, without a first click.
    void Load(int softwareRevision) {
        // Assigning here frees an earlier host while an earlier plug-in would still have its
        // callbacks. A test that loads more than once therefore resets the plug-in first.
        host = std::make_unique<tvx::plugin::testing::ModelHost>("lumvar");
        host->State().identity.softwareRevision = static_cast<std::uint8_t>(softwareRevision);
        plugin = std::make_unique<tvx::plugin::Plugin>(FixtureProfile());
        plugin->GetHartHandle(tvx::plugin::testing::ModelHost::Callbacks());
        plugin->GetMainDlgPoint(hostWindow->Token());
        plugin->GetLanguage(0);
    }
    // Returns the id of the visible 9.1 page, or 0 when neither is visible. A page that exists but
    // is hidden does not count, so 0 does not mean that the windows are gone.
    static int ShownDialog() {
        for (int id : {19053, 19079})
            if (ui::Window w = ui::test::FindDialog(id); w && w.IsVisible()) return id;
        return 0;
    }

    std::unique_ptr<ui::Dialog> hostWindow;
    std::unique_ptr<tvx::plugin::testing::ModelHost> host;
    std::unique_ptr<tvx::plugin::Plugin> plugin;
};

TEST_F(LumvarProfileTest, TheProfileHasNoProblemsAndTwoPagesAtNineOne) {
    const auto p = Profile();
    EXPECT_TRUE(p.problems.empty());
    int atNineOne = 0;
    // The whole condition is evaluated before +=, so each matching entry adds 1 and any other adds
    // 0.
    for (const PageEntry& e : p.pages) atNineOne += e.button == 9 && e.sub == 1;
    EXPECT_EQ(atNineOne, 2);
    // The first number belongs to button 1. Button 3, for example, has the single entry 3.1 and
    // button 9 has four, where the two pages at 9.1 count as one entry.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 2, 3, 4}));
}

TEST_F(LumvarProfileTest, TheEntriesCarryLumvarsOptions) {
    const auto p = Profile();
    EXPECT_EQ(p.modelWord, "Lumvar");
    // Compares addresses: the profile must refer to this very decoder and not to an equal one.
    EXPECT_EQ(p.decoder, &tvx::hart::LumvarDecoder());
    EXPECT_EQ(p.resourceModules.at(0), "Lumvar");
    // The two module names differ only in case, and their order in the list is checked as well.
    EXPECT_EQ(p.resourceModules.at(1), "lumvar");
    EXPECT_EQ(p.Find(2, 3)->className, "CDampingDisplayDlg");
    EXPECT_EQ(p.Find(2, 3)->dialogId, 19008);
    EXPECT_EQ(p.Find(1, 1)->options.Get<tvx::pages::DeviceInfoOptions>().softwareRevisionLimit, 0x20);
    EXPECT_TRUE(p.Find(2, 4)->options.Get<tvx::pages::WriteProtectOptions>().revisionLocksLists);
    EXPECT_EQ(p.Find(3, 1)->options.Get<tvx::pages::PvMonitorOptions>().pause, std::chrono::milliseconds(700));
    EXPECT_EQ(p.Find(5, 1)->options.Get<tvx::pages::PrintHeaderOptions>().section, "PRINT");
    EXPECT_EQ(p.Find(5, 2)->options.Get<tvx::pages::PrintHeaderOptions>().section, "PRINT");
    EXPECT_EQ(p.Find(8, 1)->options.Get<tvx::pages::LinearTrimOptions>().rangeFlagSection, "TRIMPRESSTOMETER Lumvar");
    // Of the two entries at 9.1, Find must return the one that carries the sensor options.
    const auto& sensor = p.Find(9, 1)->options.Get<tvx::pages::SensorConfigOptions>();
    EXPECT_EQ(sensor.constantVoltageMv, 4100.0f);
    EXPECT_EQ(sensor.voltageItem, "4100mV");
    EXPECT_TRUE(sensor.askZeroAboveFull);
    EXPECT_EQ(sensor.windowSend, tvx::pages::sensor::AdcSendForm::AsEncoded);
    EXPECT_EQ(p.Find(4, 3)->className, "CZeroTrimDlg");
    EXPECT_EQ(p.Find(6, 3)->className, "CThreeKeyTestDlg");
    const tvx::popups::CaptureOptions forms[] = {p.Find(7, 1)->options.Get<tvx::pages::UserTrimOptions>().capture,
                                                 p.Find(8, 1)->options.Get<tvx::pages::LinearTrimOptions>().capture,
                                                 p.Find(8, 2)->options.Get<tvx::pages::TempCompOptions>().capture};
    for (const auto& form : forms) {
        EXPECT_TRUE(form.sensorSignalLine);
        EXPECT_EQ(form.startUnit, "");
    }
}

TEST_F(LumvarProfileTest, NineOneIsChosenByTheRevisionPageOneOneSaw) {
    struct Case {
        const char* what;
        int revision;
        bool commandZeroFails;
        int dialog;
    };
    // In the last case the instrument has the odd revision 0x1F but command 0 goes unanswered. The
    // stored revision stays 0, which is even, so the sensor configuration page is chosen.
    const Case cases[] = {
        {"even revision", 0x1E, false, kSensorConfigDialog},
        {"odd revision", 0x1F, false, kAdcRangeDialog},
        {"command 0 refused at the first fill: revision still 0", 0x1F, true, kSensorConfigDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.revision);
        if (c.commandZeroFails) {
            host->SetSilent({0});
            // Answers the box that the failed read brings up; it has to be registered before the
            // click on 1.1 causes it.
            ui::test::OnModal(19025, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        }
        plugin->SetBtnDown(1, 1);
        plugin->SetBtnDown(9, 1);
        EXPECT_EQ(ShownDialog(), c.dialog);
        // Destroys the windows before the next case, so that ShownDialog cannot find a page left
        // over from this one.
        plugin->TerminalDll();
        plugin.reset();
    }
}

// An even revision on the instrument does not help while page 1.1 has not been filled: the flag
// still has its starting value, which names the ADC range page. A fill that fails is different, as
// it leaves revision 0 and leads to the sensor page.
TEST_F(LumvarProfileTest, UntilPageOneOneIsFilledTheAdcRangePageIsChosen) {
    Load(0x1E);
    plugin->SetBtnDown(9, 1);
    EXPECT_EQ(ShownDialog(), kAdcRangeDialog);
}

// A 9.1 page shown before the flag changed is hidden and destroyed all the same.
TEST_F(LumvarProfileTest, HideAllPagesAndTerminalDllHandleBothPagesOfNineOne) {
    Load(0x1E);
    plugin->SetBtnDown(1, 1);
    plugin->SetBtnDown(9, 1);
    ASSERT_EQ(ShownDialog(), kSensorConfigDialog);
    const ui::Window sensorPage = ui::test::FindDialog(kSensorConfigDialog);

    // The instrument now reports an odd revision: the flag turns to 0.
    host->State().identity.softwareRevision = 0x1F;
    // The flag changes during this click, while the sensor page is on show. Hiding must reach that
    // page although 9.1 now stands for the other one.
    plugin->SetBtnDown(1, 1);
    EXPECT_FALSE(sensorPage.IsVisible());
    plugin->SetBtnDown(9, 1);
    ASSERT_EQ(ShownDialog(), kAdcRangeDialog);

    // Both 9.1 windows exist; the flag names only the ADC page.
    plugin->HideAllPages();
    EXPECT_EQ(ShownDialog(), 0);
    plugin->TerminalDll();
    // The search finds hidden windows too, so an empty result means that the page was destroyed
    // and not merely hidden.
    EXPECT_FALSE(ui::test::FindDialog(kSensorConfigDialog));
    EXPECT_FALSE(ui::test::FindDialog(kAdcRangeDialog));
}

TEST_F(LumvarProfileTest, TerminalDllWithNoPageShownStopsAndLeavesButDestroysNothing) {
    Load(0x1E);
    plugin->TerminalDll();
    // Fixture pages at 3.1, 4.1 and both of 9.1: each asked once.
    EXPECT_EQ(g_hooks.stopWorker, 4);
    EXPECT_EQ(g_hooks.leaveModes, 4);
    EXPECT_TRUE(host->Commands().empty());
    // Covers nine buttons with up to four entries each. Page gives null where the menu has no such
    // entry, and those pairs are skipped.
    for (int b = 1; b <= 9; ++b)
        for (int s = 1; s <= 4; ++s)
            if (MenuPage* page = plugin->Page(b, s)) {
                EXPECT_FALSE(page->IsCreated()) << b << "." << s;
            }
    EXPECT_FALSE(ui::test::FindDialog(kSensorConfigDialog));
    EXPECT_FALSE(ui::test::FindDialog(kAdcRangeDialog));
}

}  // namespace
}  // namespace lumvar::testing
