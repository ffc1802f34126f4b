// The target-flow room's profile: its menu, page table and captions as
// derived from the level room, and the options its entries take.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/cancel_trim_dlg.h"
#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/print_header.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/pages/target/target_production_info_dlg.h"
#include "tvx/pages/target/target_pv_monitor_dlg.h"
#include "tvx/pages/target/target_pv_zero_dlg.h"
#include "tvx/pages/target/target_report_pages.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/target/target_settings_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/explain_options.h"
#include "tvx/pages/key_test_dlg.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/pages/write_protect_dlg.h"

namespace tvx::pages::target {
namespace {

using plugin::PageEntry;
using plugin::PluginProfile;

// Pins the whole table, so adding, moving or dropping an entry means changing the sub-button
// counts and the list below together.
TEST(TargetProfile, IsTheRoomsMenuAndTableInMenuOrder) {
    const PluginProfile p = Profile("Ulmarin", "UlmarinPRINT");
    EXPECT_EQ(p.modelWord, "Ulmarin");
    EXPECT_TRUE(p.problems.empty());
    // One number for each main button, giving its count of sub-entries. They add up to 22, the
    // number of rows in the table below.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 3, 2, 3, 2, 1, 3}));
    // The order is compared as well: the room's own module stands before the level room's and the
    // shared ones.
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"target", "level", "pages", "framework"}));
    // Units and decoder are compared by address: the profile must point at the room's own objects,
    // and an equal copy would not do.
    EXPECT_EQ(p.units, &UnitNames());
    EXPECT_EQ(p.decoder, &Decoder());

    struct Case {
        int button, sub, dialog;
        const char* className;
    };
    // The table in the order HideAllPages and TerminalDll walk.
    const Case table[] = {
        {1, 1, 19001, "CDeviceInfoDlg"},     {1, 2, 19002, "CPollAddressDlg"},
        {1, 3, 19003, "CTagDateDlg"},        {1, 4, 19004, "CDeviceInfoListDlg"},
        {2, 1, 19006, "CRangeSetupDlg"},     {2, 2, 19008, "CDampingDlg"},
        {2, 3, 19009, "CWriteProtectDlg"},   {3, 1, 19011, "CPvMonitorDlg"},
        {4, 1, 19016, "CLoopCurrentDlg"},    {4, 2, 19018, "CZeroTrimDlg"},
        {4, 3, 19019, "CCancelTrimDlg"},     {5, 1, 19039, "CLinearityTestDlg"},
        {5, 2, 19040, "CPrintInfoDlg"},      {6, 1, 19041, "CMaterialsDlg"},
        {6, 2, 19042, "CSelfTestDlg"},       {6, 3, 19043, "CKeyTestDlg"},
        {7, 1, 19045, "CUserTrimDlg"},       {7, 2, 19047, "CUserExplainDlg"},
        {8, 1, 19049, "CProductionInfoDlg"}, {9, 1, 19053, "CSensorConfigDlg"},
        {9, 2, 19054, "CSettingsDlg"},       {9, 3, 19056, "CSensorAutoConfigDlg"},
    };
    // Has to be an ASSERT, because the loop uses the index of a page to read the table, and a
    // longer profile would run past its end.
    ASSERT_EQ(p.pages.size(), std::size(table));
    for (std::size_t i = 0; i < p.pages.size(); ++i) {
        const PageEntry& e = p.pages[i];
        const Case& c = table[i];
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.sub, c.sub);
        EXPECT_EQ(e.dialogId, c.dialog);
        EXPECT_EQ(e.className, c.className);
        // The hide rule is the same for the whole room, so it is checked here and has no column in
        // the table.
        EXPECT_EQ(e.hide, plugin::HideRule::WhenVisible);
    }
    // The level pages the room carries as they are.
    EXPECT_EQ(p.Find(1, 1)->make, &plugin::MakePage<CDeviceInfoDlg>);
    // The make pointer tells which class is really built; the class name does not. Entry 2.2 is
    // listed as CDampingDlg, yet it makes a CDampingDisplayDlg. Both have to be kept right when an
    // entry changes.
    EXPECT_EQ(p.Find(1, 2)->make, &plugin::MakePage<CPollAddressDlg>);
    EXPECT_EQ(p.Find(1, 3)->make, &plugin::MakePage<CTagDateDlg>);
    EXPECT_EQ(p.Find(2, 3)->make, &plugin::MakePage<CWriteProtectDlg>);
    EXPECT_EQ(p.Find(4, 1)->make, &plugin::MakePage<CLoopCurrentDlg>);
    // The room's own pages and forms.
    EXPECT_EQ(p.Find(2, 2)->make, &plugin::MakePage<CDampingDisplayDlg>);
    EXPECT_EQ(p.Find(3, 1)->make, &plugin::MakePage<target::CPvMonitorDlg>);
    EXPECT_EQ(p.Find(4, 2)->make, &plugin::MakePage<target::CZeroTrimDlg>);
    EXPECT_EQ(p.Find(1, 4)->make, &plugin::MakePage<CDeviceInfoListDlg>);
    EXPECT_EQ(p.Find(2, 1)->make, &plugin::MakePage<CRangeSetupDlg>);
    EXPECT_EQ(p.Find(6, 1)->make, &plugin::MakePage<CMaterialsDlg>);
    // Entries with the same page class differ by their options. Get names the option type the page
    // expects, so it must match the type the table stored.
    EXPECT_EQ(p.Find(6, 1)->options.Get<MaterialsOptions>().lists.size(), 7u);
    EXPECT_EQ(p.Find(6, 2)->make, &plugin::MakePage<CSelfTestDlg>);
    EXPECT_EQ(p.Find(6, 3)->make, &plugin::MakePage<CKeyTestDlg>);
    {
        const auto& keys = p.Find(6, 3)->options.Get<PictureKeyTestOptions>();
        std::vector<std::string> names;
        // Only the names are compared, in the order of the keys; their other fields are left open
        // here.
        for (const PictureKey& k : keys.keys) names.push_back(k.name);
        EXPECT_EQ(names, (std::vector<std::string>{"ZERO", "SPAN", "MODE"}));
        ASSERT_TRUE(keys.leftBox.has_value());
    }
    EXPECT_EQ(p.Find(7, 2)->make, &plugin::MakePage<CUserExplainDlg>);
    EXPECT_EQ(p.Find(7, 2)->options.Get<ExplainOptions>().section, "USEREXPLAIN");
    EXPECT_EQ(p.Find(8, 1)->make, &plugin::MakePage<target::CProductionInfoDlg>);
    EXPECT_EQ(p.Find(5, 1)->make, &plugin::MakePage<target::CLinearityTestDlg>);
    EXPECT_EQ(p.Find(5, 2)->make, &plugin::MakePage<CPrintInfoDlg>);
    // Both print pages take their header section from the second argument of Profile, while their
    // text section follows the menu position: sub 1 gives IDD_DIALOG5_1_001.
    for (int sub : {1, 2}) {
        const auto& o = p.Find(5, sub)->options.Get<PrintHeaderOptions>();
        EXPECT_EQ(o.section, "UlmarinPRINT");
        EXPECT_EQ(o.fields.size(), 17u);
        EXPECT_EQ(plugin::SectionOf(*p.Find(5, sub)), "IDD_DIALOG5_" + std::to_string(sub) + "_001");
    }
    // The room's own settings page with the level form's cut-off and record lines.
    EXPECT_EQ(p.Find(9, 2)->make, &plugin::MakePage<target::CSettingsDlg>);
    EXPECT_EQ(p.Find(9, 2)->options.Get<SettingsOptions>().cutoff.highest, 20.0);
    EXPECT_EQ(p.Find(9, 2)->options.Get<SettingsOptions>().recordFileFailedText, "数据保存失败!");
    // This section carries the suffix _001, unlike those of the pages that keep their level
    // sections, such as IDD_DIALOG2_3.
    EXPECT_EQ(plugin::SectionOf(*p.Find(9, 2)), "IDD_DIALOG9_2_001");
    EXPECT_EQ(p.Find(4, 3)->make, &plugin::MakePage<CCancelTrimDlg>);
}

// The option rows can hold more than the page shows, so the rows of its two boxes are picked out
// first and the flag arithmetic is then run on those alone.
TEST(TargetProfile, TheCancelPageCarriesTheZeroTrimAndTemperatureRows) {
    const PluginProfile p = Profile("Ulmarin", "UlmarinPRINT");
    const auto& o = p.Find(4, 3)->options.Get<CancelTrimOptions>();
    // The level rows, of which the page carries those of its two boxes.
    EXPECT_EQ(o.rowBoxes, (std::vector<int>{19099, 19101}));
    EXPECT_FALSE(o.linkedTick.has_value());
    // Of the two boxes only the second is listed here, so a change to either list has to keep the
    // ids in step.
    EXPECT_EQ(o.unprotectedBoxes, (std::vector<int>{19101}));
    EXPECT_EQ(o.sendSteps, 4);
    EXPECT_TRUE(o.readBackInSend);
    const std::vector<CancelTrimRow> carried = [&] {
        std::vector<CancelTrimRow> rows;
        for (const CancelTrimRow& r : o.rows)
            if (r.box == 19099 || r.box == 19101) rows.push_back(r);
        return rows;
    }();
    // The last number of a row is the mask of bits that stay. 0xDF drops only 0x20, the row's own
    // bit; 0xC5 drops 0x3A, which is 0x02 together with 0x08, 0x10 and 0x20. With both ticked,
    // 0x3E becomes 0x1E and then 0x04.
    EXPECT_EQ(carried, (std::vector<CancelTrimRow>{{19009, 19099, 0x20, 0xDF}, {19010, 19101, 0x02, 0xC5}}));
    // The second mask is applied after the first.
    EXPECT_EQ(CCancelTrimDlg::CancelFlags(0x3E, carried, {true, true}), 0x04);
    // Only the second box is ticked, yet bit 0x20 goes as well, since 0x22 & 0xC5 is 0. The second
    // row therefore also clears the bit that belongs to the first.
    EXPECT_EQ(CCancelTrimDlg::CancelFlags(0x22, carried, {false, true}), 0x00);
}

TEST(TargetProfile, MovedPagesKeepTheirLevelSections) {
    const PluginProfile p = Profile("Ulmarin", "UlmarinPRINT");
    // The section does not follow the menu position: the page now at 2.2 still reads its texts
    // from 2_3, and the one at 2.3 from 2_4. Deriving the section from button and sub would fetch
    // the texts of another page.
    EXPECT_EQ(plugin::SectionOf(*p.Find(2, 2)), "IDD_DIALOG2_3");
    EXPECT_EQ(plugin::SectionOf(*p.Find(2, 3)), "IDD_DIALOG2_4");
    EXPECT_EQ(plugin::SectionOf(*p.Find(1, 1)), "IDD_DIALOG1_1");
    // The write-protect page keeps the level room's alarm limits.
    EXPECT_TRUE(p.Find(2, 3)->options.Get<WriteProtectOptions>().alarmLimits.has_value());
}

TEST(TargetProfile, CaptionKeysFollowThePagesTheyCameFrom) {
    const plugin::MenuCaptions c = Profile("Ulmarin", "UlmarinPRINT").captions;
    // Main button 8 takes its caption and its frame from number 10, while 7 and 9 keep their own
    // numbers. Key and frame section have to move together.
    EXPECT_EQ(c.MainKey(8), (std::pair<std::string, std::string>{"ListBtn", "IDC_BUTTON10"}));
    EXPECT_EQ(c.MainKey(9), (std::pair<std::string, std::string>{"ListBtn", "IDC_BUTTON9"}));
    EXPECT_EQ(c.MainKey(7), (std::pair<std::string, std::string>{"ListBtn", "IDC_BUTTON7"}));
    EXPECT_EQ(c.FrameSection(8), "FRAME10");
    struct Case {
        int button, sub;
        const char* key;
    };
    // Where the number in the key differs from the sub, as for 2.2 with IDC_BUTTON3, the entry
    // needs a key of its own. For 1.4 or 9.2 the default already gives the right one.
    const Case cases[] = {{1, 4, "IDC_BUTTON4"}, {2, 1, "IDC_BUTTON1"}, {2, 2, "IDC_BUTTON3"}, {2, 3, "IDC_BUTTON4"},
                          {4, 1, "IDC_BUTTON1"}, {4, 2, "IDC_BUTTON3"}, {4, 3, "IDC_BUTTON4"}, {7, 1, "IDC_BUTTON1"},
                          {7, 2, "IDC_BUTTON3"}, {9, 1, "IDC_BUTTON1"}, {9, 2, "IDC_BUTTON2"}, {9, 3, "IDC_BUTTON4"}};
    for (const Case& k : cases) {
        const plugin::EntryCaption e = c.Entry(k.button, k.sub);
        // An empty key stands for the default, IDC_BUTTON followed by the sub, so an entry passes
        // with that key either spelled out or left empty.
        EXPECT_EQ(e.key.empty() ? "IDC_BUTTON" + std::to_string(k.sub) : e.key, k.key) << k.button << "." << k.sub;
        EXPECT_EQ(e.section, c.FrameSection(k.button)) << "the frame section of its button";
    }
}

TEST(TargetProfile, TheFormsOfTheRoomsPages) {
    // Another model word than in the tests above: the forms belong to the room, and the names
    // passed in reach only places such as the print section checked at the end.
    const PluginProfile p = Profile("Yorvant", "YorvantPRINT");
    const auto& monitor = p.Find(3, 1)->options.Get<PvMonitorOptions>();
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(1000));
    EXPECT_EQ(monitor.positionCodes, (std::vector<std::uint8_t>{1, 4, 3, 5}));
    EXPECT_EQ(monitor.otherPositionCode, std::optional<std::uint8_t>(4));
    // The start codes are the first and the last of the position codes above.
    EXPECT_EQ(monitor.startCodes, (std::array<std::uint8_t, 2>{1, 5}));
    EXPECT_EQ(monitor.primaryGraphStatic, 19137);
    EXPECT_EQ(monitor.currentGraphStatic, 19136);
    const auto& display = p.Find(2, 2)->options.Get<DampingDisplayOptions>();
    EXPECT_EQ(display.firstVariable.codes, (std::vector<std::uint8_t>{0, 1, 2, 5}));
    EXPECT_TRUE(display.secondDecimals.noneSendsRead);
    EXPECT_TRUE(display.characteristic.itemKeys.empty()) << "the template's items";
    // Off means that the zero button stays enabled even while the instrument is write protected.
    EXPECT_FALSE(p.Find(4, 2)->options.Get<PvZeroOptions>().protectsButton);
    // By the room's unit names these are kg/h, t/h, m3/h, l/h and Spcl, in the order of the list.
    EXPECT_EQ(p.Find(2, 1)->options.Get<RangeUnitOptions>().units, (std::vector<std::uint8_t>{75, 78, 19, 138, 253}));
    const auto& list = p.Find(1, 4)->options.Get<DeviceInfoListOptions>();
    // Has to stop the test on failure, since rows 28 and 29, the last two, are read right after
    // it.
    ASSERT_EQ(list.rows.size(), 30u);
    EXPECT_EQ(list.rows[28].title.literal, "靶号");
    EXPECT_EQ(list.rows[29].title.literal, "密度");
    for (int sub : {1, 2}) EXPECT_EQ(p.Find(5, sub)->options.Get<PrintHeaderOptions>().section, "YorvantPRINT");
}

TEST(TargetProfile, TheSettingsFirstFormHasTheSettingsAtNineOneAndPaddedCaptions) {
    // Built with the same two names as the Brevant form, so whatever differs between the two comes
    // from the form and not from the arguments.
    const PluginProfile room = Profile("Brevant", "BrevantPRINT");
    const PluginProfile p = BrevantProfile("Brevant", "BrevantPRINT");
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.modelWord, "Brevant");
    // Only the last number differs from the room's: button 9 has one entry where the room has
    // three, which makes 20 pages and not 22.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 3, 2, 3, 2, 1, 1}));
    // The room's table up to 8.1, then the settings page with its section.
    ASSERT_EQ(p.pages.size(), room.pages.size() - 2);
    // Walks all but the last entry, which is the moved settings page. Writing i + 1 < size avoids
    // the unsigned wrap that size - 1 would give on an empty table.
    for (std::size_t i = 0; i + 1 < p.pages.size(); ++i) {
        EXPECT_EQ(p.pages[i].button, room.pages[i].button) << i;
        EXPECT_EQ(p.pages[i].sub, room.pages[i].sub) << i;
        EXPECT_EQ(p.pages[i].make, room.pages[i].make) << i;
    }
    const PageEntry& settings = p.pages.back();
    EXPECT_EQ(std::pair(settings.button, settings.sub), std::pair(9, 1));
    EXPECT_EQ(settings.make, &plugin::MakePage<target::CSettingsDlg>);
    EXPECT_EQ(settings.options.Get<SettingsOptions>().cutoff.highest, 20.0);
    EXPECT_FALSE(settings.options.Get<SettingsOptions>().recordAdcSection) << "no ADC configuration in the record";
    EXPECT_TRUE(room.Find(9, 2)->options.Get<SettingsOptions>().recordAdcSection);
    // The page moved from 9.2 to 9.1 but keeps the section of its old place, so its texts stay the
    // same.
    EXPECT_EQ(plugin::SectionOf(settings), "IDD_DIALOG9_2_001");
    // An entry that is not in the table gives null, so callers have to check before they use the
    // result.
    EXPECT_EQ(p.Find(9, 2), nullptr);
    for (int sub : {1, 2}) EXPECT_EQ(p.Find(5, sub)->options.Get<PrintHeaderOptions>().section, "BrevantPRINT");

    const plugin::MenuCaptions& c = p.captions;
    // The key has to be stored: the default for sub 1 would be IDC_BUTTON1, which is not the
    // caption of the settings page.
    EXPECT_EQ(c.Entry(9, 1).key, "IDC_BUTTON2");
    EXPECT_EQ(c.Entry(9, 1).section, "FRAME9");
    EXPECT_EQ(c.Entry(9, 3).key, "IDC_BUTTON3") << "the default: the sensor search's key is gone";
    EXPECT_EQ(c.Entry(4, 2).key, "IDC_BUTTON3");
    EXPECT_EQ(c.Entry(7, 2).key, "IDC_BUTTON3");
    EXPECT_EQ(c.MainKey(8), (std::pair<std::string, std::string>{"ListBtn", "IDC_BUTTON10"}));
    // An empty caption falls back to the given text. The trailing space belongs to it, and the
    // main and sub texts also differ in the case of the F, so neither may be trimmed or shared.
    EXPECT_EQ(c.Caption("", c.noMainCaption), "Not Found ");
    EXPECT_EQ(c.Caption("", c.noSubCaption), "Not found ");
    EXPECT_EQ(room.captions.Caption("", room.captions.noSubCaption), "Not found") << "the room's stay unpadded";
}

}  // namespace
}  // namespace tvx::pages::target
