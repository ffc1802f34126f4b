// The flow family's profile: its menu, page table, hide rules and
// captions, derived from the level family's room.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tvx/pages/flow/flow_conversion.h"
#include "tvx/pages/flow/flow_pv_monitor_dlg.h"
#include "tvx/pages/flow/flow_table.h"
#include "tvx/pages/loop_current_dlg.h"
#include "tvx/pages/three_key_test_dlg.h"
#include "tvx/pages/user_explain_dlg.h"
#include "tvx/popups/transfer_dlg.h"

namespace tvx::pages::flow {
namespace {

using plugin::HideRule;
using plugin::PageEntry;
using plugin::PluginProfile;

TEST(FlowProfile, IsTheFamilysMenuAndTableInMenuOrder) {
    const PluginProfile p = Profile("Wendrik");
    EXPECT_EQ(p.modelWord, "Wendrik");
    // One number for each of the nine menu buttons. They add up to 20, the number of rows in the
    // table below, so a new page needs a change in both places.
    EXPECT_EQ(p.subButtons, (std::vector<int>{4, 4, 1, 2, 2, 3, 2, 1, 1}));
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.resourceModules, (std::vector<std::string>{"flow", "level", "pages", "framework"}));
    // The addresses are compared, so the profile must point at the family's one table and one
    // decoder, not at equal copies.
    EXPECT_EQ(p.units, &UnitNames());
    EXPECT_EQ(p.decoder, &Decoder());

    struct Case {
        int button, sub, dialog;
        const char* className;
    };
    // The dialog numbers rise with the menu position but leave gaps, as from 19004 to 19006, so
    // they are listed and cannot be worked out from button and sub.
    const Case cases[] = {
        {1, 1, 19001, "CDeviceInfoDlg"},  {1, 2, 19002, "CPollAddressDlg"},    {1, 3, 19003, "CTagDateDlg"},
        {1, 4, 19004, "CDeviceInfoListDlg"}, {2, 1, 19006, "CRangeSetupDlg"},  {2, 2, 19007, "CRerangeDlg"},
        {2, 3, 19008, "CDampingDisplayDlg"}, {2, 4, 19009, "CWriteProtectDlg"}, {3, 1, 19011, "CPvMonitorDlg"},
        {4, 1, 19016, "CLoopCurrentDlg"}, {4, 2, 19018, "CZeroTrimDlg"},       {5, 1, 19039, "CLinearityTestDlg"},
        {5, 2, 19040, "CPrintInfoDlg"},   {6, 1, 19041, "CMaterialsDlg"},      {6, 2, 19042, "CSelfTestDlg"},
        {6, 3, 19043, "CThreeKeyTestDlg"}, {7, 1, 19045, "CUserTrimDlg"},      {7, 2, 19047, "CUserExplainDlg"},
        {8, 1, 19049, "CProductionInfoDlg"}, {9, 1, 19054, "CSettingsDlg"},
    };
    // Stops the test on a different length, because the loop runs over the profile's pages and
    // would read past the end of the cases.
    ASSERT_EQ(p.pages.size(), std::size(cases));
    for (std::size_t i = 0; i < p.pages.size(); ++i) {
        const PageEntry& e = p.pages[i];
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        EXPECT_EQ(e.button, c.button);
        EXPECT_EQ(e.sub, c.sub);
        EXPECT_EQ(e.dialogId, c.dialog);
        EXPECT_EQ(e.className, c.className);
        // Menus 2, 3 and 4 as a whole and menu 1 from its third page hide by placing. So 1.2
        // expects WhenVisible and 1.3 expects ByPlacing.
        const bool placed = (c.button == 1 && c.sub >= 3) || c.button == 2 || c.button == 3 || c.button == 4;
        EXPECT_EQ(e.hide, placed ? HideRule::ByPlacing : HideRule::WhenVisible);
        // The menu position's section, but for the pages that read one of
        // their own name (the zero trim takes the Lumvar family's texts).
        std::string section = c.button == 5 ? "IDD_DIALOG5_" + std::to_string(c.sub) + "_001" : "";
        if (c.button == 4 && c.sub == 2) section = "IDD_DIALOG4_3";
        if (c.button == 6 && c.sub == 2) section = "IDD_DIALOG6_2_001";
        if (c.button == 9) section = "IDD_DIALOG9_2_001";
        if (c.button == 7 && c.sub == 1) section = "IDD_DIALOG7_1_001";
        EXPECT_EQ(e.section, section);
    }
}

TEST(FlowProfile, TakesTheLevelPagesOfMenusOneToThreeAndTheStandardLoopPage) {
    const PluginProfile p = Profile("Wendrik");
    // These positions must have a function that makes their page. Find is used without a check, so
    // a position dropped from the table would crash here; the table test above names it more
    // clearly.
    for (auto [b, s] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3},
                                                        {2, 4}, {3, 1}, {4, 1}, {6, 3}, {7, 1}, {7, 2}})
        EXPECT_NE(p.Find(b, s)->make, nullptr) << b << "." << s;
    const PageEntry* loop = p.Find(4, 1);
    // MakePage gives a separate function for each page class, so comparing addresses proves which
    // class is made, where the class name in the table is only text.
    EXPECT_EQ(loop->make, &plugin::MakePage<CLoopCurrentDlg>);
    EXPECT_EQ(loop->templateModule, "pages");
    const auto& leave = loop->options.Get<LoopCurrentOptions>();
    // The two texts say that the loop current test, or the calibration, was not ended and that the
    // system will end it by itself. They are compared to the last exclamation mark.
    EXPECT_EQ(leave.testLeft.text.literal, "回路电流测试未退出，系统将自动退出!!!");
    EXPECT_EQ(leave.calibrationLeft.text.literal, "回路电流校准未退出，系统将自动退出!!!");
    EXPECT_EQ(p.Find(6, 3)->make, &plugin::MakePage<CThreeKeyTestDlg>);
    // The template comes from a module that is not among the profile's four resource modules.
    EXPECT_EQ(p.Find(6, 3)->templateModule, "lumvar");
    EXPECT_EQ(p.Find(7, 2)->make, &plugin::MakePage<CUserExplainDlg>);
    EXPECT_EQ(p.Find(3, 1)->make, &plugin::MakePage<flow::CPvMonitorDlg>);
    // The monitor waits a full second, while the transfer and the capture below have no pause at
    // all.
    EXPECT_EQ(p.Find(3, 1)->options.Get<PvMonitorOptions>().pause, std::chrono::milliseconds(1000));

    const auto& transfer = p.Find(2, 2)->options.Get<popups::TransferOptions>();
    EXPECT_EQ(transfer.pause, std::chrono::milliseconds(0));
    EXPECT_FALSE(transfer.waitCursorOnClose);
    const popups::CaptureOptions capture = CaptureForm();
    EXPECT_EQ(capture.pause, std::chrono::milliseconds(0));
    EXPECT_EQ(capture.startUnit, "");
}

TEST(FlowProfile, TheCaptionsOfItsEntries) {
    const plugin::MenuCaptions c = Profile("Wendrik").captions;
    struct Case {
        int button, sub;
        const char *section, *key;
    };
    // The keys do not follow the menu position either: 4.2 reads the third button of its frame,
    // button 8 reads FRAME10, and 9.1 reads the second button of FRAME9.
    const Case cases[] = {
        {1, 1, "FRAME1", "IDC_BUTTON1"}, {4, 1, "FRAME4", "IDC_BUTTON1"}, {4, 2, "FRAME4", "IDC_BUTTON3"},
        {7, 2, "FRAME7", "IDC_BUTTON2"}, {8, 1, "FRAME10", "IDC_BUTTON1"}, {9, 1, "FRAME9", "IDC_BUTTON2"},
    };
    for (const Case& k : cases) {
        const plugin::EntryCaption e = c.Entry(k.button, k.sub);
        // The caption has to be one that is looked up by section and key, not one fixed in the
        // profile.
        EXPECT_FALSE(e.fixed) << k.button << "." << k.sub;
        EXPECT_EQ(e.section, k.section) << k.button << "." << k.sub;
        EXPECT_EQ(e.key, k.key) << k.button << "." << k.sub;
    }
    // Button 8 takes the key with number 10, in line with its FRAME10 above, while button 9 keeps
    // its own number.
    EXPECT_EQ(c.MainKey(8).second, "IDC_BUTTON10");
    EXPECT_EQ(c.MainKey(9).second, "IDC_BUTTON9");
    // The two fallback texts differ in one capital letter, so they cannot be replaced by one
    // shared constant.
    EXPECT_EQ(c.noMainCaption.text, "Not Found");
    EXPECT_EQ(c.noSubCaption.text, "Not found");
}

}  // namespace
}  // namespace tvx::pages::flow
