// The temperature family's profile: its menu and captions, its page table
// and the options of its pages of menus 1 to 4 and of the sensor page, the
// monitor's rows by sensor class.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tvx/pages/configure_options.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/pv_monitor_dlg.h"
#include "tvx/pages/tag_date_options.h"
#include "tvx/pages/temperature/sensor_config_dlg.h"
#include "tvx/pages/temperature/temperature_pv_monitor_dlg.h"
#include "tvx/pages/temperature/temperature_table.h"

namespace tvx::pages::temperature {
namespace {

using plugin::PageEntry;
using plugin::PluginProfile;

// Writes each page as "button.sub" in table order, without sorting or removing repeats, so
// comparing the result with a list built from the menu catches a missing, doubled or misplaced
// page.
std::vector<std::string> Positions(const PluginProfile& p) {
    std::vector<std::string> out;
    for (const PageEntry& e : p.pages) out.push_back(std::to_string(e.button) + "." + std::to_string(e.sub));
    return out;
}

// Builds the profile from a model word and checks it at two levels: first the menu shape against
// the page table as a whole, then single entries for dialog, class, hide rule and language
// section.
TEST(TemperatureProfile, IsTheFamilysMenuAndTable) {
    const PluginProfile p = Profile("Jorvale");
    EXPECT_EQ(p.modelWord, "Jorvale");
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 3, 1, 1, 2, 2, 2, 1, 2}));
    // The submenu counts above add up to this number: 4+3+1+1+2+2+2+1+2 = 18, one page for each
    // submenu button. A change to either side needs the other changed with it.
    ASSERT_EQ(p.pages.size(), 18u);
    std::vector<std::string> menu;
    // The expected list comes from the button counts, not from the pages, and runs 1.1 to 1.4,
    // then 2.1 to 2.3, and on to 9.2. The comparison that follows thus also fixes the order of the
    // page table.
    for (int b = 1; b <= p.MainButtonCount(); ++b)
        for (int s = 1; s <= p.SubButtonCount(b); ++s) menu.push_back(std::to_string(b) + "." + std::to_string(s));
    EXPECT_EQ(Positions(p), menu);
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"temperature", "pages", "framework"}));
    // Both pointers are compared by address: the profile has to refer to the family's own table
    // and decoder, and an equal copy would fail.
    EXPECT_EQ(p.units, &Units());
    EXPECT_EQ(p.decoder, &Decoder(FactoryBlocks::Apart));

    struct Case {
        int button, sub, dialog;
        const char* className;
        bool built;
    };
    // Dialog numbers are listed one by one because they do not follow from the menu position: 2.1
    // is 19006 but 2.2 is 19008. Menus 5 and 7 have no row here; their four pages are covered by
    // the count and the positions above.
    const Case cases[] = {
        {1, 1, 19001, "CDeviceInfoDlg", true},    {1, 2, 19002, "CPollAddressDlg", true},
        {1, 3, 19003, "CTagDateDlg", true},       {1, 4, 19004, "CDeviceInfoListDlg", true},
        {2, 1, 19006, "CRangeSetupDlg", true},    {2, 2, 19008, "CDampingDisplayDlg", true},
        {2, 3, 19009, "CWriteProtectDlg", true},  {3, 1, 19011, "CPvMonitorDlg", true},
        {4, 1, 19016, "CLoopCurrentDlg", true},   {6, 1, 19042, "CSelfTestDlg", true},
        {6, 2, 19043, "CThreeKeyTestDlg", true},
        {8, 1, 19049, "CFactoryTrimDlg", true},  {9, 1, 19053, "CSensorConfigDlg", true},
        {9, 2, 19054, "CSettingsDlg", true},
    };
    for (const Case& c : cases) {
        const PageEntry* e = p.Find(c.button, c.sub);
        // Stops the test at a missing page, since the lines below dereference the entry. The class
        // name is streamed to tell which row failed, as the loop has no trace of its own.
        ASSERT_NE(e, nullptr) << c.className;
        EXPECT_EQ(e->dialogId, c.dialog) << c.className;
        EXPECT_EQ(e->className, c.className);
        EXPECT_EQ(e->make != nullptr, c.built) << c.className;
        EXPECT_EQ(e->hide, plugin::HideRule::WhenVisible) << c.className;
    }
    // A section name cannot be worked out from the menu position alone: 6.1 reads a section
    // numbered 6_2, and this one and the next end in _001 while that of 1.3 does not.
    EXPECT_EQ(plugin::SectionOf(*p.Find(9, 1)), "IDD_DIALOG9_1_001");
    EXPECT_EQ(plugin::SectionOf(*p.Find(6, 1)), "IDD_DIALOG6_2_001");
    EXPECT_EQ(plugin::SectionOf(*p.Find(1, 3)), "IDD_DIALOG1_3");
    // Menu 2's pages read the sections one entry on.
    EXPECT_EQ(plugin::SectionOf(*p.Find(2, 1)), "IDD_DIALOG2_1");
    EXPECT_EQ(plugin::SectionOf(*p.Find(2, 2)), "IDD_DIALOG2_3");
    EXPECT_EQ(plugin::SectionOf(*p.Find(2, 3)), "IDD_DIALOG2_4");
    // The class name checked in the loop is only a string; comparing the factory pointer ties
    // entry 3.1 to the page type that is really built.
    EXPECT_EQ(p.Find(3, 1)->make, &plugin::MakePage<CPvMonitorDlg>);
}

TEST(TemperatureProfile, TheMonitorPollsEveryHalfSecondAndPausesBeforeItsStop) {
    const PluginProfile p = Profile("Jorvale");
    const PvMonitorOptions& o = p.Find(3, 1)->options.Get<PvMonitorOptions>();
    EXPECT_EQ(o.pause, std::chrono::milliseconds(500));
    EXPECT_EQ(o.stopPause, std::chrono::milliseconds(800));
    EXPECT_EQ(o.primaryGraphStatic, 19161);
    EXPECT_EQ(o.currentGraphStatic, 19162);
    EXPECT_EQ(o.positionCodes, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6}));
    // 255 lies outside the position codes 0 to 6, so an empty selection cannot be taken for a list
    // entry.
    EXPECT_EQ(o.noSelectionCode, std::optional<std::uint8_t>(255));
    EXPECT_EQ(o.startCodes, (std::array<std::uint8_t, 2>{1, 3}));
    EXPECT_TRUE(o.refillEachShow);
    // Joining the two units lets one comparison cover both, "%" followed by "degC", and building
    // strings compares their characters rather than pointers.
    EXPECT_EQ(std::string(o.rowUnits[0]) + std::string(o.rowUnits[1]), "%degC");
    EXPECT_EQ(o.focusAfterShow, 19030);
}

// Feeds sensor codes from both sides of the class boundary through the static row functions, so no
// dialog has to be created. 127 (0x7F) has the top bit clear and gives the resistance rows; 128
// (0x80) has it set and gives the thermocouple rows.
TEST(TemperatureProfile, MonitorRowsAndUnitsFollowTheSensorClass) {
    struct Case {
        std::uint8_t sensor;
        const char* item3;
        const char* mode3;
        const char* mode4;
    };
    // 7 and 127 are no sensor of the lists: the class bit alone decides.
    const Case cases[] = {{1, "IDC_LIST1008", "Ohm", "Ohm"},     {127, "IDC_LIST1008", "Ohm", "Ohm"},
                          {128, "IDC_LIST1009", "degC", "mV"},   {131, "IDC_LIST1009", "degC", "mV"},
                          {255, "IDC_LIST1009", "degC", "mV"}};
    for (const Case& c : cases) {
        // Widened to int so that a failure prints the number; a std::uint8_t would be streamed as
        // a character.
        SCOPED_TRACE(int{c.sensor});
        hart::DeviceRecord r;
        r.inputConfig.sensorCode = c.sensor;
        const std::vector<plugin::PageText> items = CPvMonitorDlg::RowItems(2, r);
        // Guards the indexing below: a shorter list would make items[3] and items[4] read past its
        // end.
        ASSERT_EQ(items.size(), 7u);
        EXPECT_EQ(items[3].key, c.item3);
        EXPECT_EQ(items[4].key, "IDC_LIST1005");
        const bool tc = CPvMonitorDlg::IsThermocouple(c.sensor);
        // The page's unit is passed as degF on purpose: modes 3 and 4 must ignore it. A
        // thermocouple's mode 3 stays degC, and a resistance sensor's stays Ohm.
        EXPECT_EQ(CPvMonitorDlg::RowUnitText(3, tc, "degF"), c.mode3);
        EXPECT_EQ(CPvMonitorDlg::RowUnitText(4, tc, "degF"), c.mode4);
    }
    // Lists 0 and 1 are asked with a default record, as their first item is expected without any
    // sensor being set.
    EXPECT_EQ(CPvMonitorDlg::RowItems(0, {}).front().key, "IDC_LIST1003");
    EXPECT_EQ(CPvMonitorDlg::RowItems(1, {}).front().key, "IDC_LIST1001");
    const char* byMode[] = {"mA", "%", "degF", "Ohm", "Ohm", "mV", "mV"};
    // The array index is the mode. Only mode 2 hands back the unit passed in; the others have
    // fixed texts, here for a resistance sensor.
    for (std::uint8_t mode = 0; mode <= 6; ++mode) EXPECT_EQ(CPvMonitorDlg::RowUnitText(mode, false, "degF"), byMode[mode]);
    // The no-selection code 255 is shown as mode 4, while a code within the list, such as 6, stays
    // as it is.
    EXPECT_EQ(CPvMonitorDlg::DisplayMode(255), 4);
    EXPECT_EQ(CPvMonitorDlg::DisplayMode(6), 6);
}

TEST(TemperatureProfile, LoopCurrentBoxesAreThePluginsOwnTexts) {
    const PluginProfile p = Profile("Lorvane");
    const LoopCurrentOptions& o = p.Find(4, 1)->options.Get<LoopCurrentOptions>();
    struct Case {
        const plugin::PageBox* box;
        const char* text;
        const char* caption;
    };
    // Each row points at a box inside the options, so one loop can check them all. The two "left"
    // boxes share text 20, and every expected key starts with the model word given to Profile.
    const Case cases[] = {{&o.resistor, "LorvaneSTRING17", "LorvaneSTRING1"},
                          {&o.trimFailed, "LorvaneSTRING18", "LorvaneSTRING2"},
                          {&o.testCurrent, "LorvaneSTRING19", "LorvaneSTRING2"},
                          {&o.calibrationLeft, "LorvaneSTRING20", "LorvaneSTRING1"},
                          {&o.testLeft, "LorvaneSTRING20", "LorvaneSTRING1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.box->text.section, "LorvaneWARNSTRING");
        EXPECT_EQ(c.box->text.key, c.text);
        EXPECT_EQ(c.box->caption.key, c.caption);
        EXPECT_EQ(c.box->form, plugin::BoxForm::Plugin);
    }
}

TEST(TemperatureProfile, CaptionsAndTheMissingFileBoxAreTheFamilys) {
    const PluginProfile p = Profile("Lorvane");
    const plugin::MenuCaptions& c = p.captions;
    // Button keys follow the template's numbering, not the menu's: 2.2 is captioned by IDC_BUTTON3
    // and 6.1 by IDC_BUTTON2. Counting keys up from the sub number would mislabel these entries.
    EXPECT_EQ(c.Entry(2, 1).key, "IDC_BUTTON1");
    EXPECT_EQ(c.Entry(2, 2).key, "IDC_BUTTON3");
    EXPECT_EQ(c.Entry(2, 3).key, "IDC_BUTTON4");
    EXPECT_EQ(c.Entry(2, 3).section, "FRAME2");
    EXPECT_EQ(c.Entry(6, 1).key, "IDC_BUTTON2");
    EXPECT_EQ(c.Entry(6, 2).key, "IDC_BUTTON3");
    // This entry carries its caption as text in the profile, where those above name a key.
    EXPECT_EQ(c.Entry(8, 1).fixed, std::optional<std::string>("制造商校准"));
    // An empty caption is replaced by the fallback passed with it; the trailing space belongs to
    // the expected text.
    EXPECT_EQ(c.Caption("", c.noSubCaption), "Not found ");
    EXPECT_EQ(c.Caption("", c.noMainCaption), "Not found ");
    // Index 0 holds the Chinese box and index 1 the English one. Only the English text names the
    // file, which is built from the model word: "Lorvane" gives Lorvane_EN.INI.
    EXPECT_EQ(c.missingLanguageFile[0].text, "没有找到程序文本库文件，程序将无法正常显示!");
    EXPECT_EQ(c.missingLanguageFile[0].caption, "警告");
    EXPECT_EQ(c.missingLanguageFile[1].text, "Cannot find \"Lorvane_EN.INI\" file.");
    EXPECT_EQ(c.missingLanguageFile[1].caption, "Warning");
}

TEST(TemperatureProfile, MenuOnePagesTakeTheFamilysOptions) {
    PluginProfile p = Profile("Jorvale");
    const DeviceInfoOptions& info = p.Find(1, 1)->options.Get<DeviceInfoOptions>();
    EXPECT_EQ(info.softwareRevisionLimit, 0x30);
    EXPECT_EQ(info.blockAfterRead, std::optional<std::uint8_t>(255));
    // Needed before the comparison of pointers below, where two null pointers would count as equal
    // and prove nothing.
    ASSERT_NE(info.blockByte, nullptr);
    // Keeps a share of the byte, so the check after SetRevisionLimit compares with the original
    // object, and its address cannot be reused in the meantime.
    const std::shared_ptr<std::uint8_t> versionByte = info.blockByte;
    EXPECT_EQ(VersionByte(p), versionByte);
    // Each profile has its own byte.
    EXPECT_NE(VersionByte(Profile("Jorvale")), VersionByte(p));

    const TagDateOptions& date = p.Find(1, 3)->options.Get<TagDateOptions>();
    EXPECT_EQ(date.dateRefusal.section, "JorvaleWARNSTRING");
    EXPECT_EQ(date.dateRefusal.key, "JorvaleSTRING14");
    EXPECT_EQ(date.assemblyRefusal.key, "JorvaleSTRING15");
    EXPECT_EQ(date.refusalCaption.key, "JorvaleSTRING1");
    EXPECT_EQ(date.refusalBox, plugin::BoxForm::Plugin);
    EXPECT_TRUE(date.checkYear);

    const DeviceInfoListOptions& list = p.Find(1, 4)->options.Get<DeviceInfoListOptions>();
    EXPECT_TRUE(list.chain.empty());
    EXPECT_EQ(list.blocksAfter, std::vector<std::uint8_t>{255});
    EXPECT_FALSE(list.blocksAfterFailure);
    ASSERT_EQ(list.rows.size(), 25u);

    const LoopCurrentOptions& loop = p.Find(4, 1)->options.Get<LoopCurrentOptions>();
    // The same box as in the loop current test, now under the other model word: the prefix of the
    // key must follow the argument of Profile.
    EXPECT_EQ(loop.calibrationLeft.text.key, "JorvaleSTRING20");
    EXPECT_EQ(loop.testLeft.caption.key, "JorvaleSTRING1");
    EXPECT_EQ(loop.testLeft.form, plugin::BoxForm::Plugin);

    // A plug-in's limit keeps the block read.
    SetRevisionLimit(p, 0x20);
    // The options are fetched again instead of read through `info`, so the check sees what the
    // entry holds after the change.
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, 0x20);
    EXPECT_EQ(VersionByte(p), versionByte);
    EXPECT_TRUE(p.problems.empty());
}

TEST(TemperatureProfile, MenuTwoAndTheSensorPageTakeTheFamilysOptions) {
    const PluginProfile p = Profile("Lorvane");
    const RangeUnitOptions& range = p.Find(2, 1)->options.Get<RangeUnitOptions>();
    // These are the codes the family names degC, degF, degR, degK, mV and ohm, in that order.
    EXPECT_EQ(range.units, (std::vector<std::uint8_t>{32, 33, 34, 35, 36, 37}));
    EXPECT_EQ(range.firstItemKey, 2001);
    EXPECT_EQ(range.readCommands, (std::vector<int>{14, 15}));
    EXPECT_EQ(range.unitChangeFailure.text.section, "LorvaneWARNSTRING");
    EXPECT_EQ(range.unitChangeFailure.text.key, "LorvaneSTRING16");
    EXPECT_EQ(range.unitChangeFailure.caption.key, "LorvaneSTRING1");
    EXPECT_EQ(range.unitChangeFailure.form, plugin::BoxForm::Plugin);

    const DampingDisplayOptions& display = p.Find(2, 2)->options.Get<DampingDisplayOptions>();
    EXPECT_EQ(display.characteristic.codes, std::vector<std::uint8_t>{0});
    EXPECT_EQ(display.characteristic.itemKeys, std::vector<std::string>{"IDC_LIST2001"});
    EXPECT_EQ(display.firstVariable.codes, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_TRUE(display.firstVariable.noneSendsRead);
    EXPECT_TRUE(display.secondVariable.noneSendsRead);
    EXPECT_EQ(display.secondVariable.itemKeys.front(), "IDC_LIST3001");
    EXPECT_EQ(display.firstDecimals.codes, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(display.secondDecimals.unknownPosition, 0);
    EXPECT_TRUE(display.characteristicWritable);

    const WriteProtectOptions& protect = p.Find(2, 3)->options.Get<WriteProtectOptions>();
    // The limits are optional, and the arrow accesses below are undefined on an empty one, so the
    // test stops here if there are none.
    ASSERT_TRUE(protect.alarmLimits.has_value());
    EXPECT_EQ(protect.alarmLimits->upperUnitLabel, 19024);
    EXPECT_EQ(protect.alarmLimits->lowerUnitLabel, 19025);
    EXPECT_EQ(protect.readCommands, (std::vector<int>{15, 162}));
    EXPECT_EQ(protect.alarmCodes, (std::vector<std::uint8_t>{0, 1}));

    const SensorConfigOptions& sensor = p.Find(9, 1)->options.Get<SensorConfigOptions>();
    EXPECT_EQ(sensor.resistanceItems.size(), 6u);
    EXPECT_EQ(sensor.thermocoupleItems.size(), 10u);
    EXPECT_EQ(sensor.coldJunctionItems.size(), 3u);
    // The list set built from language keys is checked beside the profile's own because they
    // differ: eleven thermocouple items here against ten on the entry.
    const SensorConfigOptions keyed = SensorConfigOptions::FromLanguageFile();
    EXPECT_EQ(keyed.resistanceItems.back().key, "IDC_LIST2007");
    EXPECT_EQ(keyed.thermocoupleItems.size(), 11u);
    EXPECT_EQ(keyed.coldJunctionItems.back().key, "IDC_LIST5002");
}

TEST(TemperatureProfile, TheSensorTableCoversBothClasses) {
    // The total fits the highest positions looked up below: 0 to 6 for resistance makes 7, 0 to 10
    // for thermocouples makes 11, and 7+11 = 18.
    ASSERT_EQ(SensorTypes().size(), 18u);
    // Thermocouple codes are 128 plus the position: 131 gives position 3, and 138 gives position
    // 10.
    const SensorType* k = SensorTypeOfCode(131);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->thermocouple);
    EXPECT_EQ(k->position, 3);
    EXPECT_EQ(k->upper, 1372.0f);
    EXPECT_EQ(SensorTypeAt(false, 6)->unit, 37);
    EXPECT_EQ(SensorTypeAt(true, 8)->unit, 36);
    EXPECT_EQ(SensorTypeAt(true, 10)->code, 138);
    // Lookups outside the table give null, so callers must test the result. 7 is one past the last
    // resistance position, 139 is 128+11, and -1 is a position before the first.
    EXPECT_EQ(SensorTypeOfCode(7), nullptr);
    EXPECT_EQ(SensorTypeOfCode(139), nullptr);
    EXPECT_EQ(SensorTypeAt(true, 11), nullptr);
    EXPECT_EQ(SensorTypeAt(false, -1), nullptr);
}

TEST(TemperatureProfile, TheDeviceListShowsTheModelNameAndTheRevisionsByNibbles) {
    PluginProfile p = Profile("Lorvane");
    hart::DeviceRecord r;
    // Revisions are shown as high nibble, dot, low nibble: 0x31 reads "3.1" and 0x20 reads "2.0".
    // Values whose nibbles differ would show up a swap.
    r.softwareRevision = 0x31;
    r.hardwareRevision = 0x20;
    r.calBlock.param1 = 0x23;
    const std::string deviceName = "from the device table";
    // The source offers a name from the device table as well, which row 1 must not show: it gives
    // the model word, or what the function set below returns.
    const DeviceListSource source{r, Units(), deviceName, [](std::string_view) { return std::string(); }};
    // Returns a fresh copy of the rows at each call, so the calls after SetModelName see the
    // replaced row rather than an earlier one.
    const auto rows = [&] { return p.Find(1, 4)->options.Get<DeviceInfoListOptions>().rows; };
    EXPECT_EQ(rows()[0].value(source), "2.3");
    EXPECT_EQ(rows()[1].value(source), "Lorvane");
    EXPECT_EQ(rows()[4].value(source), "3.1");
    EXPECT_EQ(rows()[5].value(source), "2.0");
    EXPECT_EQ(rows()[4].title.key, "IDC_STRING5");
    SetModelName(p, [](const hart::DeviceRecord& record) { return "hw " + std::to_string(record.hardwareRevision); });
    // The function gets the record itself and prints the revision in decimal: 0x20 is 32. Row 5
    // still shows the same byte by nibbles, so only the name row was replaced.
    EXPECT_EQ(rows()[1].value(source), "hw 32");
    EXPECT_EQ(rows()[5].value(source), "2.0");
}

}  // namespace
}  // namespace tvx::pages::temperature
