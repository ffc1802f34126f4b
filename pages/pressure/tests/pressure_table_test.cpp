// The pressure family's profile and the derivation of a plug-in's profile
// from it, entry by entry.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/pressure/pressure_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"

namespace tvx::pages::pressure {
namespace {

using plugin::HideRule;
using plugin::PageEntry;
using plugin::PluginProfile;

// Gives an entry a factory whose address can be stored and compared, without building a dialog.
// The derivation tests look at the table and open no page.
std::unique_ptr<plugin::MenuPage> MakeNothing(const plugin::PageEntry&) { return nullptr; }

// Keeps the order of the table and repeats a position that occurs twice, so tests can check both
// order and alternatives.
std::vector<std::string> Positions(const PluginProfile& p) {
    std::vector<std::string> out;
    for (const PageEntry& e : p.pages) out.push_back(std::to_string(e.button) + "." + std::to_string(e.sub));
    return out;
}

TEST(PressureProfile, IsTheFamilysMenuAndTableWithTheModelsOptions) {
    const PluginProfile p = Profile("Kestrin_RP");
    EXPECT_EQ(p.modelWord, "Kestrin_RP");
    // The nine counts add up to 27, the number of page entries required next.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 2, 3, 4}));
    ASSERT_EQ(p.pages.size(), 27u);
    // Every entry of the menu has exactly one page entry, in menu order.
    std::vector<std::string> menu;
    // Buttons and sub-buttons count from 1, as in the positions "1.1" to "9.4".
    for (int b = 1; b <= p.MainButtonCount(); ++b)
        for (int s = 1; s <= p.SubButtonCount(b); ++s) menu.push_back(std::to_string(b) + "." + std::to_string(s));
    EXPECT_EQ(Positions(p), menu);
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"pages", "framework"}));
    EXPECT_TRUE(p.problems.empty());

    EXPECT_EQ(p.Find(1, 1)->className, "CDeviceInfoDlg");
    // The class name is just a string; comparing the factory's address shows which dialog type the
    // entry really builds.
    EXPECT_EQ(p.Find(1, 1)->make, &tvx::plugin::MakePage<CDeviceInfoDlg>);
    EXPECT_EQ(p.Find(1, 3)->hide, HideRule::ByPlacing);
    EXPECT_EQ(p.Find(9, 4)->dialogId, 19056);

    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, 16);
    EXPECT_EQ(p.Find(3, 1)->options.Get<PvMonitorOptions>().pause, std::chrono::milliseconds(700));
    // The section name is the model word with "_PRINT" appended, and both print pages share it.
    EXPECT_EQ(p.Find(5, 1)->options.Get<PrintHeaderOptions>().section, "Kestrin_RP_PRINT");
    EXPECT_EQ(p.Find(5, 2)->options.Get<PrintHeaderOptions>().section, "Kestrin_RP_PRINT");
    EXPECT_EQ(p.Find(8, 1)->options.Get<LinearTrimOptions>().rangeFlagSection, "TRIMPRESSTOMETER Kestrin_RP");
    EXPECT_EQ(p.Find(8, 1)->make, &tvx::plugin::MakePage<CLinearTrimDlg>);
    // Another model word names its own sections.
    EXPECT_EQ(Profile("Lumvar").Find(8, 1)->options.Get<LinearTrimOptions>().rangeFlagSection,
              "TRIMPRESSTOMETER Lumvar");
}

TEST(PageOptions, GiveTheRecordOrItsDefaults) {
    // An entry written without options. Get then answers with a default record, so a page can read
    // its options without asking first whether it has some.
    const PageEntry none{1, 1, 19001, "CDeviceInfoDlg"};
    EXPECT_TRUE(none.options.Empty());
    EXPECT_EQ(none.options.Get<DeviceInfoOptions>().softwareRevisionLimit, 16);
    const auto o = plugin::PageOptions::Of(PvMonitorOptions{std::chrono::milliseconds(1000)});
    EXPECT_TRUE(o.Holds<PvMonitorOptions>());
    EXPECT_FALSE(o.Holds<DeviceInfoOptions>());
    EXPECT_EQ(o.Get<PvMonitorOptions>().pause, std::chrono::milliseconds(1000));
    // Another record type reads as that type's defaults.
    EXPECT_EQ(o.Get<DeviceInfoOptions>().softwareRevisionLimit, 16);
}

TEST(ProfileDerivation, ChangesEntryByEntry) {
    PluginProfile p = Profile("Derived");
    // The position comes from the first two arguments; the 0, 0 inside the new entry is not used,
    // as the lookups at 1.2 and 8.1 below confirm. The calls can be chained because each one
    // changes p itself.
    p.ReplacePage(1, 2, {0, 0, 29002, "COwnPollDlg", &MakeNothing})
        .ReplacePage(8, 1, {0, 0, 29049, "COwnLinearDlg", &MakeNothing, HideRule::ByPlacing})
        .Drop(9, 4)
        .Add({9, 5, 29057, "CExtraDlg", &MakeNothing})
        .SetOptions(3, 1, PvMonitorOptions{std::chrono::milliseconds(1000)})
        .AddResourceModule("Derived");
    // Edits that miss their entry are noted here rather than thrown, so an empty list shows that
    // the whole chain applied.
    EXPECT_TRUE(p.problems.empty());

    const PageEntry* replaced = p.Find(1, 2);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->dialogId, 29002);
    EXPECT_EQ(replaced->className, "COwnPollDlg");
    // The replacement named no hide rule, so it gets the default. The one at 8.1 names ByPlacing
    // and keeps it.
    EXPECT_EQ(replaced->hide, HideRule::WhenVisible);
    // The family's options of a replaced page do not follow the new page.
    EXPECT_TRUE(p.Find(8, 1)->options.Empty());
    EXPECT_EQ(p.Find(8, 1)->hide, HideRule::ByPlacing);
    // Position in the table stays; the dropped entry is gone, the new one last.
    EXPECT_EQ(Positions(p)[1], "1.2");
    // A dropped position yields a null pointer, so look before dereferencing what Find returns.
    EXPECT_EQ(p.Find(9, 4), nullptr);
    EXPECT_EQ(Positions(p).back(), "9.5");
    // One entry dropped and one added: 27 - 1 + 1.
    EXPECT_EQ(p.pages.size(), 27u);
    EXPECT_EQ(p.Find(3, 1)->options.Get<PvMonitorOptions>().pause, std::chrono::milliseconds(1000));
    // An added module goes to the front, ahead of the family's two.
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"Derived", "pages", "framework"}));
    // The untouched entries are the family's.
    EXPECT_EQ(p.Find(1, 1)->make, &tvx::plugin::MakePage<CDeviceInfoDlg>);

    // Adding at a taken position replaces that entry whole.
    p.Add({1, 1, 29001, "COwnInfoDlg", &MakeNothing});
    EXPECT_EQ(p.Find(1, 1)->className, "COwnInfoDlg");
    // The count stays at 27, so the old 1.1 was replaced and not joined by a second entry.
    EXPECT_EQ(p.pages.size(), 27u);
}

TEST(ProfileDerivation, AMenuCutDropsTheEntriesOutsideIt) {
    PluginProfile p = Profile("Normal");
    // The list holds the sub-button count of each main button in turn: one button with one
    // sub-button leaves 1.1 alone.
    p.SetMenu({1});
    EXPECT_EQ(Positions(p), std::vector<std::string>{"1.1"});
    p = Profile("Short");
    // A count of 0 empties button 2 without renumbering the ones after it, so button 3 keeps its
    // number and leaves 3.1.
    p.SetMenu({2, 0, 1});
    EXPECT_EQ(Positions(p), (std::vector<std::string>{"1.1", "1.2", "3.1"}));
}

TEST(ProfileDerivation, AnAlternativeStandsAfterTheEntryAtItsPosition) {
    PluginProfile p = Profile("Derived");
    // Button 3 has a single sub-button, so the second call finds no entry at 3.2. It adds a note
    // and no page, which is why the total below is 27 + 1 = 28.
    p.AddAlternative({9, 1, 29079, "COtherSensorDlg", &MakeNothing}).AddAlternative({3, 2, 1, "CNoSuchDlg"});
    EXPECT_EQ(p.problems, std::vector<std::string>{"alternative: no entry 3.2"});
    EXPECT_EQ(p.pages.size(), 28u);
    const std::vector<std::string> positions = Positions(p);
    // Buttons 1 to 8 hold 27 - 4 = 23 entries, at indexes 0 to 22. So 9.1 is at index 23 and its
    // alternative directly behind it.
    EXPECT_EQ(positions[23], "9.1");
    EXPECT_EQ(positions[24], "9.1");
    EXPECT_EQ(p.pages[24].className, "COtherSensorDlg");
    // Find returns the first entry at a position, so the family's page stays the answer and the
    // alternative has to be looked up in pages.
    EXPECT_EQ(p.Find(9, 1)->className, "CSensorConfigDlg");
    p.Drop(9, 1);
    // Drop takes the alternative along; had it stayed, Find would now return it.
    EXPECT_EQ(p.Find(9, 1), nullptr);
}

TEST(ProfileDerivation, AnEntryThatIsNotThereIsNotedAndNothingChanges) {
    PluginProfile p = Profile("Derived");
    p.ReplacePage(3, 2, {0, 0, 1, "CNoSuchDlg", &MakeNothing})
        .Drop(10, 1)
        .SetOptions(0, 0, DeviceInfoOptions{1});
    // A failed edit does not stop the chain: there is one note per call, in call order, each
    // naming the operation and the position.
    EXPECT_EQ(p.problems,
              (std::vector<std::string>{"replace: no entry 3.2", "drop: no entry 10.1", "options: no entry 0.0"}));
    EXPECT_EQ(p.pages.size(), 27u);
    EXPECT_EQ(p.Find(3, 2), nullptr);
}

}  // namespace
}  // namespace tvx::pages::pressure
