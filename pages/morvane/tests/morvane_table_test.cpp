// The Morvane family's profile: the Lumvar family's table with the Morvane
// menu and the options of its page variants.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tvx/hart/response_decoders.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/pages/lumvar/lumvar_table.h"
#include "tvx/pages/morvane/morvane_table.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/pages/user_trim_dlg.h"

namespace tvx::pages::morvane {
namespace {

using plugin::PageEntry;
using plugin::PluginProfile;

// Builds the list of menu positions from the button counts and compares it with the table's own
// entries. The counts 4+4+1+4+2+3+2+3+2 add up to 25, running from 1.1 to 9.2, so an entry that is
// missing, doubled or out of order fails the comparison.
TEST(MorvaneProfile, TwentyFiveEntriesInMenuOrder) {
    const PluginProfile p = Profile("Morvane");
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 2, 3, 2}));
    std::vector<std::string> menu, table;
    for (int b = 1; b <= p.MainButtonCount(); ++b)
        for (int s = 1; s <= p.SubButtonCount(b); ++s) menu.push_back(std::to_string(b) + "." + std::to_string(s));
    for (const PageEntry& e : p.pages) table.push_back(std::to_string(e.button) + "." + std::to_string(e.sub));
    EXPECT_EQ(table, menu);
    EXPECT_EQ(table.size(), 25u);
    // The order matters: the family's own module comes first, so its templates are found before
    // the shared ones with the same id.
    EXPECT_EQ(p.resourceModules.front(), "morvane");
    EXPECT_EQ(p.resourceModules[1], "lumvar");
    // The Lumvar family's command layer, unchanged.
    EXPECT_EQ(p.decoder, &hart::LumvarDecoder());

    // Pairs of menu position and the class expected there. It covers only part of the 25 entries;
    // several of the others are checked through their options in the next test.
    const std::vector<std::pair<std::pair<int, int>, std::string>> classes = {
        {{1, 1}, "CDeviceInfoDlg"},  {{1, 3}, "CTagDateDlg"},    {{2, 1}, "CRangeSetupDlg"},
        {{2, 3}, "CDampingDisplayDlg"}, {{2, 4}, "CWriteProtectDlg"}, {{3, 1}, "CPvMonitorDlg"},
        {{4, 2}, "CSensorTrimDlg"},  {{4, 3}, "CZeroTrimDlg"},   {{4, 4}, "CCancelTrimDlg"},
        {{6, 3}, "CThreeKeyTestDlg"}, {{7, 1}, "CUserTrimDlg"},  {{7, 2}, "CUserExplainDlg"},
        {{9, 1}, "CSensorConfigDlg"},
    };
    for (const auto& [at, name] : classes) EXPECT_EQ(p.Find(at.first, at.second)->className, name) << name;
}

// Reads the options each entry carries, without opening a page. Get names the option type, so each
// line also fixes which type belongs to which menu position.
TEST(MorvaneProfile, TheEntriesCarryTheFamilysOptions) {
    const PluginProfile p = Profile("Morvane");
    // The standard rules of 1.1 and 2.4.
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, 16);
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().sensorConfigPageFlag, nullptr);
    EXPECT_FALSE(p.Find(2, 4)->options.Get<WriteProtectOptions>().revisionLocksLists);

    EXPECT_EQ(p.Find(1, 3)->options.Get<TagDateOptions>().dateRefusalText, "输入日期数据不合理!!!");
    const std::vector<std::uint8_t> units = p.Find(2, 1)->options.Get<RangeUnitOptions>().units;
    // The size is asserted first because the indexes below reach 22, the last of the 23 units.
    // Positions are checked as well as presence, so reordering the list fails here too.
    ASSERT_EQ(units.size(), 23u);
    EXPECT_EQ(std::count(units.begin(), units.end(), 32), 0);
    EXPECT_EQ(units[14], 237);
    EXPECT_EQ(units[21], 48);
    EXPECT_EQ(units[22], 253);

    const PvMonitorOptions monitor = p.Find(3, 1)->options.Get<PvMonitorOptions>();
    // The monitor is the one entry checked here with a real pause; the popup forms below ask for
    // zero.
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(1000));
    EXPECT_EQ(monitor.primaryGraphStatic, 19135);
    EXPECT_EQ(monitor.currentGraphStatic, 19136);
    EXPECT_EQ(p.Find(4, 2)->options.Get<SensorTrimOptions>().emptyValueText, "数据不合理 ! ! !");
    EXPECT_EQ(p.Find(5, 1)->options.Get<PrintHeaderOptions>().section, "PRINT");
    EXPECT_EQ(p.Find(5, 2)->options.Get<PrintHeaderOptions>().section, "PRINT");
    EXPECT_EQ(p.Find(8, 1)->options.Get<LinearTrimOptions>().rangeFlagSection, "TRIMPRESSTOMETER Morvane");

    const popups::TransferOptions transfer = p.Find(2, 2)->options.Get<popups::TransferOptions>();
    // The transfer popup's tests rely on these two values: polls that follow back to back, and no
    // wait cursor while a button waits for the last poll.
    EXPECT_EQ(transfer.pause, std::chrono::milliseconds(0));
    EXPECT_FALSE(transfer.waitCursorOnClose);
    // Three pages open the capture popup with options of their own, held in three different option
    // types, so a change made to one page alone shows up here.
    const std::vector<popups::CaptureOptions> captures = {
        p.Find(7, 1)->options.Get<UserTrimOptions>().capture,
        p.Find(8, 1)->options.Get<LinearTrimOptions>().capture,
        p.Find(8, 2)->options.Get<TempCompOptions>().capture,
    };
    for (const popups::CaptureOptions& c : captures) {
        EXPECT_EQ(c.pause, std::chrono::milliseconds(0));
        EXPECT_FALSE(c.waitCursorOnClose);
        // An empty start unit is what keeps the popup's unit label blank until a reading has
        // arrived.
        EXPECT_EQ(c.startUnit, "");
        EXPECT_FALSE(c.sensorSignalLine);
    }
}

// Both report entries, 5.1 and 5.2, must carry the same section and fonts. Weight 400 is normal
// and 700 is bold.
TEST(MorvaneProfile, TheReportPrintsANormalTitleOverABoldBodyFromTheSharedSection) {
    const PluginProfile p = Profile("Morvane");
    for (int sub : {1, 2}) {
        const PrintHeaderOptions o = p.Find(5, sub)->options.Get<PrintHeaderOptions>();
        EXPECT_EQ(o.section, "PRINT") << sub;
        EXPECT_EQ(o.fonts.titleWeight, 400) << sub;
        EXPECT_EQ(o.fonts.bodyWeight, 700) << sub;
    }
    // The Lumvar family's report keeps the standard weights.
    const PrintHeaderOptions lumvar = lumvar::Profile("Lumvar").Find(5, 1)->options.Get<PrintHeaderOptions>();
    // The same section name with the two weights the other way round, so changing the Morvane
    // fonts in a place both families share would fail here.
    EXPECT_EQ(lumvar.section, "PRINT");
    EXPECT_EQ(lumvar.fonts.titleWeight, 700);
    EXPECT_EQ(lumvar.fonts.bodyWeight, 400);
}

}  // namespace
}  // namespace tvx::pages::morvane
