// The target-flow plug-ins with the settings at 9.1, Brevant.so and
// Dalvine.so, loaded with dlopen against their simulated instruments: page
// 1.1 at the start, the caption keys of the language files, the page map, the room's pages
// they carry (1.3, 1.4, 2.1, 2.2, 2.3, 4.2, 6.1, 8.1, 9.1), the monitor 3.1,
// the loop current 4.1 and Dalvine's compensation page 7.2 at its place. One
// table of cases over both plug-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "plugin_api.h"
#include "profile.h"
#include "target/target_commands.h"
#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace target_flow_plugins_test {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;

namespace fs = std::filesystem;

// Template numbers as Page() takes them, and below them the controls of the monitor's fourth row:
// the list that chooses the quantity, its value and its unit.
constexpr int kLoopPage = 19016, kMonitorPage = 19011, kZeroPage = 19018, kSettingsPage = 19054;
constexpr int kExplainPage = 19047, kDeviceListPage = 19004, kRangePage = 19006, kDampingPage = 19008;
constexpr int kRowFourList = 19042, kRowFourValue = 19031, kRowFourUnit = 19119;

// One plug-in of the pair: its file and instrument, its menu, and where
// menu 7 puts the operating instructions.
struct FlowPlugin {
    LevelPlugin plugin;
    // The number of entries under each main button, button 1 first: {4, 3, 1, ...} stands for 1.1
    // to 1.4, 2.1 to 2.3 and 3.1. An entry with a higher sub number is outside the menu.
    std::vector<int> menu;
    int explainSub;
    // GoogleTest finds this by argument lookup and prints the plug-in's word for the parameter
    // instead of its raw bytes.
    friend void PrintTo(const FlowPlugin& p, std::ostream* os) { *os << p.plugin.word; }
};

const FlowPlugin kBrevant{{"Brevant", "brevant"}, {4, 3, 1, 3, 2, 3, 2, 1, 1}, 2};
// Differs from Brevant in the seventh count alone: Dalvine has its compensation at 7.2, which
// moves the instructions from 7.2 to 7.3.
const FlowPlugin kDalvine{{"Dalvine", "dalvine"}, {4, 3, 1, 3, 2, 3, 3, 1, 1}, 3};

bool IsDalvine(const FlowPlugin& p) { return p.plugin.word == "Dalvine"; }

class TargetFlowPluginTest : public LevelFixture<>, public ::testing::WithParamInterface<FlowPlugin> {
protected:
    TargetFlowPluginTest() : LevelFixture<>(GetParam().plugin) {}

    // Gives the index of the selected item, or -1 when the list has no selection.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static std::vector<std::string> Items(int dialog, int control) {
        const ui::ComboBox list(Page(dialog).Child(control));
        std::vector<std::string> items;
        for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItemText(i));
        return items;
    }
    // Serves the user interface while it waits, so the page's polling can go on. It counts command
    // 33 in the host's records, so a test that wants the polls after a certain step clears the
    // records first. False means that 20 seconds went by without n polls.
    bool WaitPolls(std::size_t n) { return ui::WaitServing([&] { return Count(33) >= n; }, 20s); }
};

// The word becomes the end of the test's name, as in
// Plugins/TargetFlowPluginTest.TheStartReadsAndShowsPageOne/Dalvine. GoogleTest accepts only
// letters, digits and underscores there, and the words must differ from each other.
INSTANTIATE_TEST_SUITE_P(Plugins, TargetFlowPluginTest, ::testing::Values(kBrevant, kDalvine),
                         [](const ::testing::TestParamInfo<FlowPlugin>& info) { return info.param.plugin.word; });

// ---- the frame ----

TEST(DalvineProfile, MenuSevenHoldsTheCompensationBetweenTheTrimAndTheInstructions) {
    // The profile is called directly, without loading a plug-in, so this test can look at page
    // classes and options that the loaded library shows only through its behaviour.
    const tvx::plugin::PluginProfile p = dalvine::Profile();
    EXPECT_TRUE(p.problems.empty());
    EXPECT_EQ(p.subButtons, kDalvine.menu);
    // Pairs compare by button first and then by sub, so a sorted list means menu order: (7, 2) has
    // to stand after (7, 1) and before (7, 3). An entry appended at the end of the table would
    // fail here.
    std::vector<std::pair<int, int>> order;
    for (const tvx::plugin::PageEntry& e : p.pages) order.push_back({e.button, e.sub});
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "menu order for the hide and destroy passes";
    // Find is checked for null with ASSERT because the lines below dereference its result.
    ASSERT_NE(p.Find(7, 2), nullptr);
    EXPECT_EQ(p.Find(7, 2)->dialogId, dalvine::kDensityCompDialogId);
    EXPECT_EQ(p.Find(7, 2)->make, &tvx::plugin::MakePage<tvx::pages::CDensityTempCompDlg>);
    const tvx::pages::DensityCompOptions& comp = p.Find(7, 2)->options.Get<tvx::pages::DensityCompOptions>();
    EXPECT_EQ(comp.showCommands, (std::vector<int>{144}));
    EXPECT_FALSE(comp.showFailureBox);
    EXPECT_TRUE(comp.resetOnShow);
    ASSERT_NE(p.Find(7, 3), nullptr);
    EXPECT_EQ(p.Find(7, 3)->dialogId, kExplainPage);
    // Brevant's form of the profile, built under Dalvine's name and print section, serves as the
    // reference: what it holds at 7.2 has to have the same section as Dalvine's 7.3, although the
    // sub number has moved.
    const tvx::plugin::PluginProfile brevantForm = tvx::pages::target::BrevantProfile("Dalvine", dalvine::kPrintSection);
    EXPECT_EQ(tvx::plugin::SectionOf(*p.Find(7, 3)), tvx::plugin::SectionOf(*brevantForm.Find(7, 2)))
        << "the instructions keep their section";
    // Under button 7 the key number equals the sub number for Dalvine, whereas Brevant's 7.2 reads
    // IDC_BUTTON3, as the caption test below shows.
    for (int sub : {1, 2, 3}) EXPECT_EQ(p.captions.Entry(7, sub).key, "IDC_BUTTON" + std::to_string(sub)) << sub;
}


// The nine buttons, their entry counts and captions in both languages are
// the plug-ins' rows of Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages.
TEST_P(TargetFlowPluginTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    // A failed ASSERT inside a helper returns from the helper alone; this wrapper makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

// A program folder of its own whose language files the test writes.
class TargetFlowCaptionTest : public TargetFlowPluginTest {
protected:
    // Replaces the link to the shared language folder with real directories. Both start empty, so
    // a test has just the language files it writes itself.
    void SetUp() override {
        TargetFlowPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // Removing a symbolic link leaves its target alone. It has to go before the directories
        // are made, otherwise the files written by the tests would land in the build's own folder.
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
        fs::create_directories(language / "ENGLISH");
    }
    void WriteLanguage(int language, const std::string& text) { folder_.Write(LanguageFile(language), text); }
    // A plain member, so the folder exists before SetUp runs and is still there during TearDown.
    tvx::plugin::testing::PrivateProgramFolder folder_;
};

// A derived fixture is a suite of its own: it needs its own instantiation, and the tests of
// TargetFlowPluginTest are not run again for it.
INSTANTIATE_TEST_SUITE_P(Plugins, TargetFlowCaptionTest, ::testing::Values(kBrevant, kDalvine),
                         [](const ::testing::TestParamInfo<FlowPlugin>& info) { return info.param.plugin.word; });

TEST_P(TargetFlowCaptionTest, SubButtonsReadTheirKeysAndWhatHasNoneIsPadded) {
    // "Never" marks keys that are in the file but belong to no entry checked here; if a caption
    // were looked up under the wrong key, that word would show up in the result. Main buttons are
    // read from ListBtn, sub buttons from the FRAME sections, whose numbers need not equal the
    // button's: 8.1 reads FRAME10.
    WriteLanguage(0,
                  "[ListBtn]\nIDC_BUTTON10=Production\n"
                  "[FRAME2]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Damp\n"
                  "[FRAME4]\nIDC_BUTTON2=Never\nIDC_BUTTON3=零点\n"
                  "[FRAME7]\nIDC_BUTTON2=Comp\nIDC_BUTTON3=Help\n"
                  "[FRAME10]\nIDC_BUTTON1=Plate\n"
                  "[FRAME9]\nIDC_BUTTON1=Never\nIDC_BUTTON2=Cut\nIDC_BUTTON4=Never\n");
    LoadAndStart(0);
    const bool dalvine = IsDalvine(GetParam());
    struct Sub {
        int button, sub;
        std::string expected;
    };
    // The expected texts are filled with blanks to ten columns: "Damp" takes four and gets six
    // blanks. The two Chinese characters also take four columns and get six, so the padding goes
    // by display width and not by the number of characters.
    const Sub subs[] = {
        {2, 2, "Damp      "},                              // IDC_BUTTON3 of FRAME2
        {4, 2, "零点      "},                              // IDC_BUTTON3 of FRAME4, four columns wide
        {7, 2, dalvine ? "Comp      " : "Help      "},     // Dalvine's own IDC_BUTTON2, else IDC_BUTTON3
        {7, 3, dalvine ? "Help      " : "Not found "},     // outside Brevant's menu
        {8, 1, "Plate     "},                              // FRAME10
        {9, 1, "Cut       "},                              // IDC_BUTTON2 of FRAME9
        {9, 2, "Not found "},                              // outside the menu, padded
        {4, 4, "Not found "},
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
    // ButtonText counts from 0 while setBtnDown and SubButtonText count from 1, so 7 is the eighth
    // button and 9 would be a tenth. An index past the last button gives "Not Found" with a
    // capital F; a button in the menu whose caption is missing gives "Not found", as the next test
    // expects.
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Production") << "IDC_BUTTON10";
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found ") << "outside the menu, padded";
}

TEST_P(TargetFlowCaptionTest, WithoutTheChineseFileOneBoxAndThePluginGoesOn) {
    // The answer is queued before the load because the box comes up during it.
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kNoLanguageFile);
    LoadAndStart(0);
    ASSERT_EQ(BoxesWith(level::testing::kNoLanguageFile), 1u);
    // The caption is checked for the language box alone, picked out by its text.
    for (const auto& box : ui::test::MessageBoxes())
        if (box.text.find(level::testing::kNoLanguageFile) != std::string::npos) {
            EXPECT_EQ(box.caption, GetParam().plugin.word) << "the box names the plug-in";
        }
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
    // b counts from 1 as getSubBtnState does, hence b - 1 for ButtonText. The inner loop goes
    // through the entries the plug-in itself reports, so both menus are covered without a table.
    for (int b = 1; b <= 9; ++b) {
        EXPECT_EQ(library.ButtonText(b - 1, kMainButtonTextSize), "Not found ") << b;
        for (int s = 1; s <= library->getSubBtnState(b); ++s)
            EXPECT_EQ(library.SubButtonText(b, s, kSubButtonTextSize), "Not found ") << b << "." << s;
    }
    // A page still opens by its number when no caption could be read.
    library->setBtnDown(4, 1);
    EXPECT_TRUE(Page(kLoopPage).IsVisible());
}

TEST_P(TargetFlowCaptionTest, LanguageOneReadsThePluginsEnglishFile) {
    // Only the English file is written and the Chinese directory stays empty. That no box appears
    // shows that the plug-in asks for the file of the chosen language and not for both.
    WriteLanguage(1, "[FRAME9]\nIDC_BUTTON2=Settings\n");
    LoadAndStart(1);
    EXPECT_EQ(BoxesWith(level::testing::kNoLanguageFile), 0u);
    EXPECT_EQ(library.SubButtonText(9, 1, kSubButtonTextSize), "Settings  ");
}

TEST_P(TargetFlowPluginTest, TheCarriedPagesReadWhatTheRoomsPagesRead) {
    struct Case {
        int button, sub, dialog;
        std::vector<int> commands;
    };
    // Each row lists all the commands the page sends on being shown, in their order. The zero page
    // sends none, and 9.1 asks 202 twice before 144.
    const Case cases[] = {
        {1, 3, 19003, {12, 13, 16}},
        {2, 1, kRangePage, {14, 15, 128}},
        {2, 2, kDampingPage, {15, 164}},
        {2, 3, 19009, {15, 162, 138}},
        {4, 2, kZeroPage, {}},
        {6, 1, 19041, {128}},
        {8, 1, 19049, {13, 12, 144, 172, 202}},
        {9, 1, kSettingsPage, {202, 202, 144}},
    };
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        // All cases share one load, so the records are cleared to keep the commands of the start
        // and of the page before out of the comparison.
        host.ClearRecords();
        library->setBtnDown(c.button, c.sub);
        EXPECT_EQ(host.Commands(), c.commands);
        ASSERT_TRUE(Page(c.dialog));
        EXPECT_TRUE(Page(c.dialog).IsVisible());
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- the room's forms of 1.4 and 2.1 ----

TEST_P(TargetFlowPluginTest, TheDeviceListEndsWithTheTargetNumberAndTheDensity) {
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
    const std::string number = "T0901-07";
    // The target number lies in the nameplate from byte 14 on: these eight characters fill bytes
    // 14 to 21 and the rest stays zero. The simulated instrument is filled before Show, so that
    // the page's read finds the values.
    std::copy(number.begin(), number.end(), plate.begin() + 14);
    tvx::sim::level::SetNameplate(host.State(), plate);
    tvx::sim::target::TargetData data;
    // The float nearest to 0.9985 lies just below it, so three places give 0.998 and not 0.999.
    data.density = 0.9985f;
    tvx::sim::target::SetTargetData(host.State(), data);
    ASSERT_TRUE(Show(1, 4, kDeviceListPage));
    const ui::ListView list(Page(kDeviceListPage).Child(19107));
    const int rows = list.GetRowCount();
    // Without two rows the indexes rows - 2 and rows - 1 below could be negative.
    ASSERT_GE(rows, 2);
    EXPECT_EQ(list.GetCellText(rows - 2, 0), "靶号");
    EXPECT_EQ(list.GetCellText(rows - 2, 1), number);
    EXPECT_EQ(list.GetCellText(rows - 1, 0), "密度");
    EXPECT_EQ(list.GetCellText(rows - 1, 1), "0.998") << "%.03f, no unit";
}

TEST_P(TargetFlowPluginTest, TheRangeUnitsMapToTheFlowCodesAndTheSpecialUnitSelectsNothing) {
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // The first four codes belong to the list's items in their order: 75 to kg/h, 78 to t/h, 19 to
    // m3/h and 138 to l/h. Codes without an item, here 253 and 12, leave the list at -1.
    const Case cases[] = {{75, 0}, {78, 1}, {19, 2}, {138, 3}, {253, -1}, {12, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kRangePage));
        EXPECT_EQ(Items(kRangePage, 19019), (std::vector<std::string>{"kg/h", "t/h", "m3/h", "l/h"}));
        EXPECT_EQ(Selection(kRangePage, 19019), c.selection);
        ASSERT_TRUE(EndAndUnload());
    }
    // A chosen unit goes out at once as its code; without a selection the
    // range goes out in the instrument's unit, never 255.
    host.State().rangeUnit = 75;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // The way back through the same table: item 2 is m3/h, which has to go out as code 19.
    ASSERT_TRUE(ui::test::Select(Page(kRangePage).Child(19019), 2));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0], (CommandBytes{44, {19}}));
    ASSERT_TRUE(EndAndUnload());

    // 253 leaves the unit list without a selection. The -1 of an empty list would become 255 if it
    // were put into a byte as it is, so the first data byte of the range command has to be the
    // instrument's own 253.
    host.State().rangeUnit = host.State().pvUnit = 253;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Page(kRangePage).Child(19009).SetText("4000");
    ASSERT_TRUE(Press(kRangePage, 19001));
    const std::vector<CommandBytes> range = Sent();
    ASSERT_FALSE(range.empty());
    EXPECT_EQ(range[0].first, 35);
    // The size is asserted before the first byte is read. Nine bytes leave eight after the unit
    // code.
    ASSERT_EQ(range[0].second.size(), 9u);
    EXPECT_EQ(range[0].second[0], 253);
}

// ---- 2.2 and 8.1 ----

TEST_P(TargetFlowPluginTest, TheDampingPageIsTheRoomsFlowFormAndRefusesANonNumber) {
    ASSERT_TRUE(Show(2, 2, kDampingPage));
    EXPECT_EQ(Items(kDampingPage, 19018), (std::vector<std::string>{"线性", "开方"}));
    EXPECT_EQ(Items(kDampingPage, 19019), (std::vector<std::string>{"电流值", "百分比", "主变量值", "累积流量"}));
    EXPECT_EQ(Items(kDampingPage, 19043), (std::vector<std::string>{"0", "1", "2", "3"}));
    Page(kDampingPage).Child(19007).SetText("abc");
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kUnreasonable);
    ASSERT_TRUE(Press(kDampingPage, 19001));
    EXPECT_TRUE(host.Commands().empty());
    // The same page and field as after the refusal: a good number typed over the bad one is
    // accepted without showing the page again. Comparing the whole list also shows that 34 goes
    // out alone, since the other settings were not touched.
    Page(kDampingPage).Child(19007).SetText("2.5");
    ASSERT_TRUE(Press(kDampingPage, 19001));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{34, level::testing::FloatBytes(2.5f)}}));
}

TEST_P(TargetFlowPluginTest, TheProtectPageShowsTheAlarmLimitsAndRefusesANonNumber) {
    constexpr int kProtectPage = 19009;
    // The four values are unit, upper limit, unit and lower limit; the page shows 90 in control
    // 19007 and 10 in 19008, with three decimals.
    tvx::sim::level::SetAlarmLimits(host.State(), {57, 90.0f, 57, 10.0f});
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    EXPECT_EQ(Shown(kProtectPage, 19007), "90.000");
    EXPECT_EQ(Shown(kProtectPage, 19008), "10.000");
    EXPECT_EQ(Items(kProtectPage, 19019), (std::vector<std::string>{"输出最小值(3.80 mA)", "输出最大值(22.0 mA)"}));
    Page(kProtectPage).Child(19007).SetText("abc");
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kUnreasonable);
    ASSERT_TRUE(Press(kProtectPage, 19000));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_P(TargetFlowPluginTest, AProtectedInstrumentRefusesTheTotalizerResetWithTheFailureBox) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, 19049));
    EXPECT_TRUE(Enabled(19049, 19002)) << "the instrument judges";
    // Two boxes come up one after the other: the question, answered with yes so that the command
    // is sent at all, and then the failure after the instrument has refused it.
    ui::test::ExpectMessageBox(ui::kIdYes, "累积流量清零");
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败");
    ASSERT_TRUE(Press(19049, 19002));
    // The reset goes out once and is not repeated after the refusal.
    EXPECT_EQ(Count(143), 1u);
    EXPECT_EQ(ui::test::MessageBoxes().back().text, "    命令发送失败!     ");
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
}

// Page 8.1 writes values in groups, so changing one field sends its neighbours along. If the read
// that supplies the neighbours was refused, writing would put values on the instrument that the
// user has not seen. Each case refuses one read, types one field and expects either the
// read-failure box with nothing sent, or the write when the typed field is the whole group.
TEST_P(TargetFlowPluginTest, AGroupThatWouldResendAnUnreadValueIsRefusedWithNothingSent) {
    constexpr int kPage = 19049, kWrite = 19001, kProductNumber = 19007, kInspector = 19008, kModel = 19009;
    constexpr int kFactoryYear = 19018;
    struct Case {
        const char* name;
        int refused;           // the read of the show refused (it ends the show's reads)
        bool afterGoodVisit;   // the record already holds what a good show read
        int field;
        const char* text;
        std::vector<int> blank;   // fields the show leaves empty
        std::vector<int> sent;    // nothing: refused with the read-failure box
    };
    const Case cases[] = {
        // Before: 18 with the tag and the date the record held.
        {"13 refused, the model typed", 13, false, kModel, "TX-9", {kModel, kProductNumber}, {}},
        {"13 refused after a good visit", 13, true, kModel, "TX-9", {kModel, kProductNumber}, {}},
        // Before: 173 with the date bytes the record held.
        {"172 refused, the inspector typed", 172, false, kInspector, "LI", {kInspector}, {}},
        {"172 refused after a good visit", 172, true, kInspector, "LI", {kInspector}, {}},
        // A group the user entered whole goes out, then 144 is read again.
        {"13 refused, the product number typed", 13, false, kProductNumber, "P-42", {kProductNumber}, {17, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadAndStart();
        ASSERT_FALSE(HasFatalFailure());
        // A full visit to 8.1 followed by a change to 2.2, so that the next press shows 8.1 again
        // and reads anew. The values of the first visit must neither be displayed nor count as
        // read.
        if (c.afterGoodVisit) {
            library->setBtnDown(8, 1);
            library->setBtnDown(2, 2);
        }
        // Set after the load and the good visit, so that these run without a refusal.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kBusy);
        library->setBtnDown(8, 1);
        for (int id : c.blank) EXPECT_EQ(Shown(kPage, id), "") << id;
        if (c.refused == 172) EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kFactoryYear)).GetCurSel(), -1);
        EXPECT_TRUE(boxes.empty()) << "the show's read is silent";
        Page(kPage).Child(c.field).SetText(c.text);
        host.ClearRecords();
        // An answer is prepared only where a box is expected; in the remaining case the list of
        // boxes has to stay empty.
        if (c.sent.empty()) AnswerBox();
        ASSERT_TRUE(Press(kPage, kWrite));
        EXPECT_EQ(host.Commands(), c.sent);
        if (c.sent.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            // rfind with position 0 tests for a prefix: the box has to begin with the read-failure
            // text, and what follows it is left open.
            EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The list of boxes is carried from case to case, so it is emptied before the next one
        // expects none.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 3.1 and 4.1 ----

TEST_P(TargetFlowPluginTest, TheMonitorFirstAsksForTwoZeroOneFive) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(1));
    const std::vector<int> commands = host.Commands();
    // Three commands at least: the reads 15 and 14 and the first poll behind them.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{15, 14}));
    const std::vector<CommandBytes> sent = Sent();
    const auto poll = std::find_if(sent.begin(), sent.end(), [](const CommandBytes& c) { return c.first == 33; });
    ASSERT_NE(poll, sent.end());
    // The last of the four codes belongs to row four. It is 5 here and becomes 3 when the
    // temperature is chosen, as the next test shows.
    EXPECT_EQ(poll->second, (Bytes{2, 0, 1, 5}));
    EXPECT_EQ(Items(kMonitorPage, kRowFourList), (std::vector<std::string>{"百分比", "传感器值", "温度值", "累积流量"}));
}

TEST_P(TargetFlowPluginTest, TheTemperatureInRowFourEmptiesItsValueAsksThreeAndShowsDegC) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    const ui::Window page = Page(kMonitorPage);
    // Waits until row four has a value; on a row that was still empty, the check that the choice
    // empties it would prove nothing.
    ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(kRowFourValue).GetText().empty(); }, 20s));
    ASSERT_TRUE(ui::test::Select(page.Child(kRowFourList), 2));
    EXPECT_EQ(page.Child(kRowFourValue).GetText(), "") << "emptied at the choice";
    // Cleared after the choice, so that the two polls waited for are later than it and the last
    // one sent carries the new code 3.
    host.ClearRecords();
    ASSERT_TRUE(WaitPolls(2));
    ASSERT_TRUE(ui::WaitServing([&] { return page.Child(kRowFourUnit).GetText() == "degC"; }, 20s))
        << page.Child(kRowFourUnit).GetText();
    EXPECT_EQ(Sent().back().second, (Bytes{2, 0, 1, 3}));
}

TEST_P(TargetFlowPluginTest, ASwitchDuringTheMonitorEndsItsPollsBeforeTheNextPageReads) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    ASSERT_TRUE(WaitPolls(2));
    host.ClearRecords();
    library->setBtnDown(2, 2);
    const std::vector<int> commands = host.Commands();
    // 15 is the first command of the damping page, so it marks where that page's reads begin. A
    // poll ahead of it is allowed, because one may still be finishing when the switch comes;
    // behind it there must be none.
    const auto first = std::find(commands.begin(), commands.end(), 15);
    ASSERT_NE(first, commands.end());
    EXPECT_TRUE(std::none_of(first, commands.end(), [](int c) { return c == 33; }));
    EXPECT_TRUE(Page(kDampingPage).IsVisible());
}

TEST_P(TargetFlowPluginTest, APageSwitchLeavesTheLoopTestFirst) {
    constexpr int kEnterTest = 19003, kSendTest = 19039, kEightMilliamps = 19106;
    ASSERT_TRUE(Show(4, 1, kLoopPage));
    // The test has to be entered, a current chosen and then sent before the instrument holds a
    // fixed current. The ASSERT on currentFixed makes sure there is something for the switch to
    // leave.
    ASSERT_TRUE(Press(kLoopPage, kEnterTest));
    ASSERT_TRUE(Press(kLoopPage, kEightMilliamps));
    ASSERT_TRUE(Press(kLoopPage, kSendTest));
    ASSERT_TRUE(host.State().currentFixed);
    host.ClearRecords();
    ui::test::ExpectMessageBox(ui::kIdOk, level::testing::kTestLeft);
    library->setBtnDown(9, 1);
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 2u);
    // 40 has to come before the 202 that opens the settings page, otherwise the new page would
    // read while the output was still held.
    EXPECT_EQ(commands[0], 40) << "the fixed current left before the settings read";
    EXPECT_FALSE(host.State().currentFixed);
    EXPECT_EQ(BoxesWith(level::testing::kTestLeft), 1u);
}

// ---- The room's plug-ins: each page alone at its place, the entries outside the menu ----

struct Entry {
    int button, sub, dialog;
};

struct ShownPages {
    LevelPlugin plugin;
    std::vector<Entry> entries;   // shown one after the other, in this order
    std::vector<int> neverMade;   // templates no entry has made a window of
};

void PrintTo(const ShownPages& p, std::ostream* os) { *os << p.plugin.word; }

std::vector<Entry> FlowPluginEntries(int explainSub) {
    return {{4, 2, kZeroPage}, {9, 1, kSettingsPage}, {7, explainSub, kExplainPage},
            {4, 1, kLoopPage}, {3, 1, kMonitorPage},  {2, 2, kDampingPage},
            {6, 1, 19041},     {8, 1, 19049},         {1, 1, 19001},
            {4, 3, 19019},     {5, 1, 19039},         {5, 2, 19040},
            {6, 2, 19042},     {6, 3, 19043},         {7, 1, 19045}};
}

// Dalvine's own 7.2 is added to the common entries and is shown last.
std::vector<Entry> DalvineEntries() {
    std::vector<Entry> entries = FlowPluginEntries(kDalvine.explainSub);
    entries.push_back({7, 2, 19046});
    return entries;
}

// Copies from kBrevant and kDalvine, so it has to stay below them: objects with dynamic
// initialization in one file are set up in the order of their definition.
const std::vector<ShownPages> kShownPages = {
    {kBrevant.plugin, FlowPluginEntries(kBrevant.explainSub), {19053}},   // no sensor configuration
    {kDalvine.plugin, DalvineEntries(), {19053}},
    {{"Ulmarin", "ulmarin"},
     {{1, 2, 19002}, {2, 3, 19009}, {4, 1, kLoopPage}, {1, 3, 19003}, {3, 1, kMonitorPage}, {1, 1, 19001}},
     {}},
};

// The page windows on screen, of every template of the room's table.
std::vector<ui::Window> VisibleRoomPages() {
    // A page left on screen is noticed only if its template is in this list, so a template that
    // joins the room's pages has to be added here too.
    static constexpr int kTemplates[] = {19001, 19002, 19003, 19004, 19006, 19008, 19009, 19011,
                                         19016, 19018, 19019, 19039, 19040, 19041, 19042, 19043,
                                         19045, 19046, 19047, 19049, 19053, 19054, 19056};
    std::vector<ui::Window> shown;
    for (int id : kTemplates)
        if (const ui::Window w = ui::test::FindDialog(id); w && w.IsVisible()) shown.push_back(w);
    return shown;
}

class TargetRoomPagesTest : public LevelFixture<>, public ::testing::WithParamInterface<ShownPages> {
protected:
    TargetRoomPagesTest() : LevelFixture<>(GetParam().plugin) {}
};

TEST_P(TargetRoomPagesTest, EachPageShowsAloneAtItsPlace) {
    // One load serves all entries, so each step also checks that the page before it was hidden.
    LoadAndStart();
    for (const Entry& c : GetParam().entries) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = Page(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(page.GetRect().left, 165);
        EXPECT_EQ(page.GetRect().top, 62);
        const std::vector<ui::Window> shown = VisibleRoomPages();
        // Asserted, so that shown[0] exists on the next line.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], page);
    }
    // Checked after the last entry, when every page that the row opens has had its chance to be
    // made.
    for (int dialog : GetParam().neverMade) EXPECT_FALSE(Page(dialog)) << dialog;
}

INSTANTIATE_TEST_SUITE_P(TargetRoom, TargetRoomPagesTest, ::testing::ValuesIn(kShownPages),
                         [](const ::testing::TestParamInfo<ShownPages>& info) { return info.param.plugin.word; });

struct OutsideEntries {
    LevelPlugin plugin;
    // For Brevant and Dalvine these are buttons 0 and 10, beside the nine of the menu, and sub
    // numbers past a button's last entry. 7.3 is in Brevant's list alone, because for Dalvine it
    // is the instructions.
    std::vector<std::pair<int, int>> entries;   // none of them in the menu
    std::vector<int> neverMade;                 // templates no entry makes a window of
};

void PrintTo(const OutsideEntries& o, std::ostream* os) { *os << o.plugin.word; }

// Ulmarin's 8.2 holds the medium temperature compensation's page object,
// which nothing shows: its window is never made.
const std::vector<OutsideEntries> kOutsideEntries = {
    {kBrevant.plugin, {{9, 2}, {9, 3}, {4, 4}, {7, 4}, {3, 2}, {10, 1}, {0, 1}, {7, 3}}, {}},
    {kDalvine.plugin, {{9, 2}, {9, 3}, {4, 4}, {7, 4}, {3, 2}, {10, 1}, {0, 1}}, {}},
    {{"Ulmarin", "ulmarin"}, {{4, 4}, {7, 3}, {2, 4}, {3, 2}, {10, 1}, {0, 1}, {8, 2}}, {19046}},
    {{"Yorvant", "yorvant"}, {{9, 3}, {4, 4}, {7, 4}, {3, 2}, {10, 1}, {0, 1}}, {}},
};

class TargetRoomOutsideTest : public LevelFixture<>, public ::testing::WithParamInterface<OutsideEntries> {
protected:
    TargetRoomOutsideTest() : LevelFixture<>(GetParam().plugin) {}
};

TEST_P(TargetRoomOutsideTest, EntriesOutsideTheMenuChangeNothing) {
    LoadAndStart();
    // Drops the commands of the start, so that an empty list afterwards means the presses sent
    // nothing.
    host.ClearRecords();
    for (auto [b, s] : GetParam().entries) library->setBtnDown(b, s);
    EXPECT_TRUE(host.Commands().empty());
    for (int dialog : GetParam().neverMade) EXPECT_FALSE(Page(dialog)) << dialog;
    // All the presses are made before this check, and the page from the start has to be the one
    // still showing. Had an entry hidden it without opening another, the count would be 0.
    ASSERT_EQ(VisibleRoomPages().size(), 1u);
    EXPECT_TRUE(PageWindow().IsVisible());
}

INSTANTIATE_TEST_SUITE_P(TargetRoom, TargetRoomOutsideTest, ::testing::ValuesIn(kOutsideEntries),
                         [](const ::testing::TestParamInfo<OutsideEntries>& info) { return info.param.plugin.word; });

}  // namespace
}  // namespace target_flow_plugins_test
