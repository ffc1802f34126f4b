// The torque-tube room's profile: its menu, page table and captions as
// derived from the level room, and the options its entries take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tvx/pages/corvel/corvel_settings_dlg.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/tag_date_options.h"

namespace tvx::pages::corvel {
namespace corvel_table_test {
namespace {

using plugin::PageEntry;
using plugin::PluginProfile;

// Builds the room's profile and its menu captions in memory and compares them with fixed
// expectations, without loading a plug-in or an instrument. The profile ties each menu position to
// a dialog, a class, a section and an options object, and the later tests look up single positions
// to check the options their pages will receive. The captions are checked apart from it, as pairs
// of section and key.
TEST(CorvelProfile, IsTheRoomsMenuAndTableInMenuOrder) {
    const PluginProfile p = Profile("Corvel", "CorvelPRINT");
    EXPECT_EQ(p.modelWord, "Corvel");
    EXPECT_TRUE(p.problems.empty());
    // One number for each main button, the count of its sub-buttons. They add up to 21, the number
    // of rows in the table below, so both must change together.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 4, 2, 3, 2, 1, 1}));
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"corvel", "level", "pages", "framework"}));
    // The addresses are compared: the profile must refer to the level room's own table of units,
    // not to an equal copy.
    EXPECT_EQ(p.units, &level::UnitNames());
    EXPECT_EQ(p.decoder, &Decoder());

    struct Case {
        int button, sub, dialog;
        const char* className;
        const char* section;   // empty: the position's
    };
    // The table in the order HideAllPages and TerminalDll walk; the moved
    // pages keep the sections of their places in the level room.
    const Case table[] = {
        {1, 1, 19001, "CDeviceInfoDlg", ""},
        {1, 2, 19002, "CPollAddressDlg", ""},
        {1, 3, 19003, "CTagDateDlg", ""},
        {1, 4, 19004, "CDeviceInfoListDlg", ""},
        {2, 1, 19006, "CRangeSetupDlg", ""},
        {2, 2, 19008, "CDampingDisplayDlg", "IDD_DIALOG2_3"},
        {2, 3, 19009, "CWriteProtectDlg", "IDD_DIALOG2_4"},
        {3, 1, 19011, "CPvMonitorDlg", ""},
        {4, 1, 19016, "CLoopCurrentDlg", ""},
        {4, 2, 19017, "CSensorTrimDlg", ""},
        {4, 3, 19018, "CFixedPointTrimDlg", ""},
        {4, 4, 19019, "CCancelTrimDlg", ""},
        {5, 1, 19039, "CLinearityTestDlg", "IDD_DIALOG5_1_001"},
        {5, 2, 19040, "CPrintInfoDlg", "IDD_DIALOG5_2_001"},
        {6, 1, 19041, "CMaterialsDlg", "Corvel_IDD_DIALOG6_1"},
        {6, 2, 19042, "CSelfTestDlg", "IDD_DIALOG6_2_001"},
        {6, 3, 19043, "CKeyTestDlg", ""},
        {7, 1, 19045, "CUserTrimDlg", "IDD_DIALOG7_1_001"},
        {7, 2, 19047, "CUserExplainDlg", "IDD_DIALOG7_2"},
        {8, 1, 19049, "CDisplacerParamDlg", ""},
        {9, 1, 19054, "CSettingsDlg", "IDD_DIALOG9_2_001"},
    };
    // Fatal, because the loop uses one index for both tables and would run past the shorter one.
    ASSERT_EQ(p.pages.size(), std::size(table));
    for (std::size_t i = 0; i < p.pages.size(); ++i) {
        const PageEntry& e = p.pages[i];
        const Case& c = table[i];
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.sub, c.sub);
        EXPECT_EQ(e.dialogId, c.dialog);
        EXPECT_EQ(e.className, c.className);
        EXPECT_EQ(e.section, c.section);
        EXPECT_EQ(e.hide, plugin::HideRule::WhenVisible);
    }
}

TEST(CorvelProfile, KeepsTheLevelRoomsOptionsWhereItsPagesStand) {
    const PluginProfile p = Profile("Corvel", "CorvelPRINT");
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, level::kRevisionLimit);
    EXPECT_FALSE(p.Find(1, 2)->options.Get<PollAddressOptions>().focusUpdateAfterFill);
    // Only the number of rows is compared, not their content.
    EXPECT_EQ(p.Find(1, 4)->options.Get<DeviceInfoListOptions>().rows.size(), level::DeviceListRows().size());
    // Both print pages take the section name given as the second argument of Profile.
    for (int sub : {1, 2}) EXPECT_EQ(p.Find(5, sub)->options.Get<PrintHeaderOptions>().section, "CorvelPRINT") << sub;
    // Another plug-in of the room names its own section.
    EXPECT_EQ(Profile("Other", "OtherPRINT").Find(5, 2)->options.Get<PrintHeaderOptions>().section, "OtherPRINT");
}

TEST(CorvelProfile, TheSettingsPageIsTheRoomsOwnWithItsRecordInPercent) {
    const PluginProfile p = Profile("Corvel", "CorvelPRINT");
    const PageEntry* e = p.Find(9, 1);
    // Stops the test before the pointer is used. It points into p, which therefore has to live
    // until the last check.
    ASSERT_NE(e, nullptr);
    // Comparing the factory's address shows which class is built: the room's own CSettingsDlg,
    // where a class name could be shared with another room.
    EXPECT_EQ(e->make, &plugin::MakePage<CSettingsDlg>);
    EXPECT_EQ(e->section, "IDD_DIALOG9_2_001");
    const SettingsOptions& o = e->options.Get<SettingsOptions>();
    // The upper end of the range that the page tests try with "20", which is sent, and "25", which
    // is refused.
    EXPECT_EQ(o.cutoff.highest, 20.0);
    EXPECT_EQ(o.recordProgress, CSettingsDlg::kRecordProgress);
    EXPECT_EQ(o.recordValueUnit, "%");
    // With 0 the backup announces no progress at all.
    EXPECT_EQ(o.backupProgress, 0);
    EXPECT_TRUE(o.recordLimitsNeedState);
}

TEST(CorvelProfile, ThePageOfTagAndDateTakesTheDateInThreeLists) {
    // The options are copied out because the profile is a temporary that ends with this statement;
    // a reference into it would dangle.
    const TagDateOptions o = Profile("Corvel", "CorvelPRINT").Find(1, 3)->options.Get<TagDateOptions>();
    // The group of lists is optional, so its presence is asserted before the fields are read.
    ASSERT_TRUE(o.dateLists);
    EXPECT_EQ(o.dateLists->yearList, 19018);
    EXPECT_EQ(o.dateLists->monthList, 19019);
    EXPECT_EQ(o.dateLists->dayList, 19032);
    // Year byte 100 is the first entry, and 31 entries reach up to 130, the years 2000 to 2030.
    EXPECT_EQ(o.dateLists->firstYearByte, 100);
    EXPECT_EQ(o.dateLists->years, 31);
    EXPECT_EQ(o.readCommands, (std::vector<int>{12, 13, 16}));
}

TEST(CorvelCaptions, TheMovedEntriesKeepTheirKeysAndTheMissingOnesArePadded) {
    const plugin::MenuCaptions c = Captions();
    struct Case {
        int button, sub;
        const char* section;
        const char* key;
    };
    // Section and key need not match the position: 8.1 looks in FRAME10 and 2.2 uses the key of
    // button 3. The entry 1.4 has not moved and shows that the others stay as they were.
    const Case cases[] = {
        {2, 2, "FRAME2", "IDC_BUTTON3"}, {2, 3, "FRAME2", "IDC_BUTTON4"}, {7, 2, "FRAME7", "IDC_BUTTON2"},
        {8, 1, "FRAME10", "IDC_BUTTON1"}, {9, 1, "FRAME9", "IDC_BUTTON2"}, {1, 4, "FRAME1", "IDC_BUTTON4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.button) + "." + std::to_string(k.sub));
        const plugin::EntryCaption e = c.Entry(k.button, k.sub);
        EXPECT_EQ(e.section, k.section);
        EXPECT_EQ(e.key, k.key);
    }
    EXPECT_EQ(c.MainKey(8), (std::pair<std::string, std::string>{"ListBtn", "IDC_BUTTON10"}));
    EXPECT_EQ(c.MainKey(9), (std::pair<std::string, std::string>{"ListBtn", "IDC_BUTTON9"}));
    // The two texts differ in the capital F and both end in a blank, so they are compared exactly.
    EXPECT_EQ(c.Caption("", c.noMainCaption), "Not Found ");
    EXPECT_EQ(c.Caption("", c.noSubCaption), "Not found ");
}

}  // namespace
}  // namespace corvel_table_test
}  // namespace tvx::pages::corvel
