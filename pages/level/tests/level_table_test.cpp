// The level family's profile: its menu, page table and captions, the
// options of its pages and its decoders.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tvx/pages/damping_display_dlg.h"
#include "tvx/pages/device_info_dlg.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/pages/level/level_pv_monitor_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/poll_address_dlg.h"
#include "tvx/pages/range_setup_dlg.h"
#include "tvx/pages/rerange_dlg.h"
#include "tvx/pages/device_info_list_dlg.h"
#include "tvx/pages/tag_date_dlg.h"
#include "tvx/pages/write_protect_dlg.h"
#include "ui/app.h"

namespace tvx::pages::level {
namespace {

using plugin::PageEntry;
using plugin::PluginProfile;

// Checks the profile against itself and against fixed expectations: the menu counts must match the
// page table, and selected entries must carry the right dialog id, class name and factory.
TEST(LevelProfile, IsTheFamilysMenuAndTable) {
    const PluginProfile p = Profile("Nalbet");
    EXPECT_EQ(p.modelWord, "Nalbet");
    // One count for each main button. They add up to 4+4+1+4+2+3+3+1+3 = 25, the size demanded of
    // the page table, so a page added to only one of the two fails here.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 4, 2, 3, 3, 1, 3}));
    ASSERT_EQ(p.pages.size(), 25u);
    // Both lists hold "button.sub" texts running from 1.1 to 9.3. Comparing them as vectors
    // demands one page for each sub-button, in menu order, with no gap and no duplicate.
    std::vector<std::string> menu, table;
    for (int b = 1; b <= p.MainButtonCount(); ++b)
        for (int s = 1; s <= p.SubButtonCount(b); ++s) menu.push_back(std::to_string(b) + "." + std::to_string(s));
    for (const PageEntry& e : p.pages) table.push_back(std::to_string(e.button) + "." + std::to_string(e.sub));
    EXPECT_EQ(table, menu);
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"level", "pages", "framework"}));
    EXPECT_TRUE(p.problems.empty());
    // Addresses are compared, not contents: the profile has to refer to the very objects that
    // UnitNames() and Decoder() return. An equal copy would fail.
    EXPECT_EQ(p.units, &UnitNames());
    EXPECT_EQ(p.decoder, &Decoder());

    struct Case {
        int button, sub, dialog;
        const char* className;
    };
    const Case cases[] = {
        {1, 1, 19001, "CDeviceInfoDlg"},     {1, 2, 19002, "CPollAddressDlg"},   {4, 1, 19016, "CLoopCurrentDlg"},
        {4, 3, 19018, "CFixedPointTrimDlg"}, {7, 2, 19050, "CTempCompDlg"},      {7, 3, 19047, "CUserExplainDlg"},
        {8, 1, 19049, "CDisplacerParamDlg"}, {9, 3, 19056, "CSensorAutoConfigDlg"},
    };
    for (const Case& c : cases) {
        // Find returns a pointer, so the assertion after it ends the test before a null entry is
        // dereferenced.
        const PageEntry* e = p.Find(c.button, c.sub);
        ASSERT_TRUE(e) << c.button << "." << c.sub;
        EXPECT_EQ(e->dialogId, c.dialog);
        EXPECT_EQ(e->className, c.className);
        EXPECT_EQ(e->hide, plugin::HideRule::WhenVisible);
    }
    // The pages built so far.
    EXPECT_EQ(p.Find(1, 1)->make, &plugin::MakePage<CDeviceInfoDlg>);
    // Each MakePage<T> is a function of its own, so comparing the pointers tells which page class
    // a menu entry builds without opening a page.
    EXPECT_EQ(p.Find(1, 2)->make, &plugin::MakePage<CPollAddressDlg>);
    EXPECT_EQ(p.Find(1, 3)->make, &plugin::MakePage<CTagDateDlg>);
    EXPECT_EQ(p.Find(1, 4)->make, &plugin::MakePage<CDeviceInfoListDlg>);
    EXPECT_EQ(p.Find(2, 1)->make, &plugin::MakePage<CRangeSetupDlg>);
    EXPECT_EQ(p.Find(2, 2)->make, &plugin::MakePage<CRerangeDlg>);
    EXPECT_EQ(p.Find(2, 3)->make, &plugin::MakePage<CDampingDisplayDlg>);
    EXPECT_EQ(p.Find(2, 4)->make, &plugin::MakePage<CWriteProtectDlg>);
    EXPECT_EQ(p.Find(3, 1)->make, &plugin::MakePage<level::CPvMonitorDlg>);
    EXPECT_EQ(p.Find(4, 1)->make, &plugin::MakePage<CLoopCurrentDlg>);
}

TEST(LevelProfile, TheFormsOfMenusOneAndTwo) {
    const PluginProfile p = Profile("Nalbet");
    // Get is asked for the option type that belongs to the page at this position. The profile
    // stays in a local because the references are used across several lines.
    const auto& tag = p.Find(1, 3)->options.Get<TagDateOptions>();
    EXPECT_EQ(tag.dateRefusalText, "输入日期数据不合理!");
    EXPECT_EQ(tag.refusalCaption.literal, "警告");
    EXPECT_EQ(tag.refusalIcon, ui::kMbIconWarning);
    EXPECT_TRUE(tag.checkYear);
    const auto& list = p.Find(1, 4)->options.Get<DeviceInfoListOptions>();
    // Only the sum of the two lists is fixed. A step moved from one to the other still passes, a
    // lost or extra step does not.
    EXPECT_EQ(list.chain.size() + list.blocksAfter.size(), 12u);
    EXPECT_EQ(list.rows.size(), 30u);
    EXPECT_TRUE(list.blocksAfterFailure);
    const auto& range = p.Find(2, 1)->options.Get<RangeUnitOptions>();
    // The order counts as well as the content. Code 57, which the length conversion accepts, is
    // not offered here.
    EXPECT_EQ(range.units, (std::vector<std::uint8_t>{45, 48, 49, 91, 253}));
    EXPECT_EQ(range.firstItemKey, 0);
    EXPECT_EQ(range.unitChangeFailure.caption.literal, "警告");
}

TEST(LevelProfile, TheFormsOfTwoThreeTwoFourAndThreeOne) {
    const PluginProfile p = Profile("Nalbet");
    const auto& display = p.Find(2, 3)->options.Get<DampingDisplayOptions>();
    EXPECT_EQ(display.characteristic.codes, (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(display.characteristic.focusAfterChoice, 19000);
    // The two variable lists must behave alike, so both pass through the same checks by pointer.
    // The two decimals lists below are handled in the same way.
    for (const CodedList* l : {&display.firstVariable, &display.secondVariable}) {
        EXPECT_EQ(l->codes, (std::vector<std::uint8_t>{0, 1, 2}));
        EXPECT_TRUE(l->noneSendsRead);
        EXPECT_EQ(l->focusAfterChoice, 0);
    }
    for (const CodedList* l : {&display.firstDecimals, &display.secondDecimals}) {
        EXPECT_EQ(l->codes, (std::vector<std::uint8_t>{0, 1, 2, 3}));
        EXPECT_EQ(l->focusAfterChoice, 0);
    }
    const auto& protect = p.Find(2, 4)->options.Get<WriteProtectOptions>();
    // The limits are tested for presence first; the next line dereferences them.
    ASSERT_TRUE(protect.alarmLimits);
    EXPECT_TRUE(protect.alarmLimits->lowerUnitForBoth);
    const auto& monitor = p.Find(3, 1)->options.Get<PvMonitorOptions>();
    EXPECT_EQ(monitor.pause, std::chrono::milliseconds(300));
    // The codes are not in ascending order, and the comparison holds them to 1, 4, 3. Code 4 is
    // also the one expected for the other position and as the second start code.
    EXPECT_EQ(monitor.positionCodes, (std::vector<std::uint8_t>{1, 4, 3}));
    EXPECT_EQ(monitor.otherPositionCode, std::optional<std::uint8_t>{4});
    EXPECT_EQ(monitor.startCodes, (std::array<std::uint8_t, 2>{1, 4}));
    EXPECT_EQ(monitor.primaryGraphStatic, 19137);
    EXPECT_EQ(monitor.currentGraphStatic, 19136);
    EXPECT_FALSE(monitor.fillRowUnits);
    EXPECT_TRUE(monitor.clearValueOnChoice);
    EXPECT_EQ(monitor.focusAfterShow, 19031);
    // An empty callable must not be called on the next line, so this is an assertion and not an
    // expectation.
    ASSERT_TRUE(monitor.rowItems);
    EXPECT_EQ(monitor.rowItems(2, hart::DeviceRecord{}).size(), 3u);
}

// The year byte is added to 2000 while month and day are raised by one: {8, 2, 14} gives 2008, 2+1
// = 3 and 14+1 = 15, padded to two digits. The bytes are not range checked, and 255 gives 256
// without wrapping to 0, so the text can grow past ten characters.
TEST(LevelProfile, NameplateDatesCountFromZero) {
    EXPECT_EQ(NameplateDateText({8, 2, 14}), "2008-03-15");
    EXPECT_EQ(NameplateDateText({0, 0, 0}), "2000-01-01");
    EXPECT_EQ(NameplateDateText({255, 255, 255}), "2255-256-256");
}

TEST(LevelProfile, TheOptionsOfItsPages) {
    const PluginProfile p = Profile("Nalbet");
    EXPECT_EQ(p.Find(1, 1)->options.Get<DeviceInfoOptions>().softwareRevisionLimit, 16);
    EXPECT_FALSE(p.Find(1, 2)->options.Get<PollAddressOptions>().focusUpdateAfterFill);
    EXPECT_EQ(p.Find(1, 2)->options.Get<PollAddressOptions>().readCommands, (std::vector<int>{0}));
    const auto& loop = p.Find(4, 1)->options.Get<LoopCurrentOptions>();
    // The page options replace these texts literally, so the expected strings have to match to the
    // last punctuation mark.
    EXPECT_EQ(loop.calibrationLeft.text.literal, "回路电流校准未退出，系统将自动退出!");
    EXPECT_EQ(loop.testLeft.text.literal, "回路电流测试未退出，系统将自动退出!");
    EXPECT_TRUE(loop.calibrationLeft.caption.Empty());
    EXPECT_EQ(loop.calibrationLeft.form, plugin::BoxForm::System);
    EXPECT_EQ(loop.calibrationLeft.icon, 0u);
    // The other boxes stay the standard page's.
    EXPECT_EQ(loop.resistor.text.literal, LoopCurrentOptions{}.resistor.text.literal);
}

TEST(LevelProfile, TheCaptionTable) {
    // The captions are taken into a value of their own, because the profile they come from is a
    // temporary that ends with this statement.
    const plugin::MenuCaptions c = Profile("Nalbet").captions;
    struct Main {
        int button;
        const char* key;
        const char* frame;
    };
    // The resource numbers do not simply follow the button: 7 and 9 use their own number, but main
    // button 8 is looked up under IDC_BUTTON10 and FRAME10. A key computed from the button number
    // would miss it.
    const Main mains[] = {{1, "IDC_BUTTON1", "FRAME1"}, {7, "IDC_BUTTON7", "FRAME7"},
                          {8, "IDC_BUTTON10", "FRAME10"}, {9, "IDC_BUTTON9", "FRAME9"}};
    for (const Main& m : mains) {
        EXPECT_EQ(c.MainKey(m.button), (std::pair<std::string, std::string>{"ListBtn", m.key})) << m.button;
        EXPECT_EQ(c.FrameSection(m.button), m.frame) << m.button;
    }
    EXPECT_EQ(c.Entry(9, 3).section, "FRAME9");
    // Sub-button keys have to be looked up too: 9.3 uses IDC_BUTTON4 while 9.2 uses IDC_BUTTON2.
    EXPECT_EQ(c.Entry(9, 3).key, "IDC_BUTTON4");
    EXPECT_EQ(c.Entry(9, 2).key, "IDC_BUTTON2");
    EXPECT_EQ(c.Entry(8, 1).section, "FRAME10");
    // The two fallback texts differ in the capital of the second word, and the comparison is case
    // sensitive.
    EXPECT_EQ(c.Caption("", c.noMainCaption), "Not Found");
    EXPECT_EQ(c.Caption("", c.noSubCaption), "Not found");
}

}  // namespace
}  // namespace tvx::pages::level
