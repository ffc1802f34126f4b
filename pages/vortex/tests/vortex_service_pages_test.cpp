// The materials, self-test, key test and instructions pages of the vortex
// room's plug-ins against their simulated instruments: the seven lists from
// the plug-in's own section, 128 on show and 129 after a change, the key
// columns of Galvent's and Hostrane's templates, a short answer that
// changes nothing; and Ilvarin's own forms of pages 1.4, 3.1 and 3.2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "vortex/vortex_commands.h"
#include "vortex_plugin_fixture.h"

namespace vortex_service_pages_test {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
using vortex::testing::VortexCaptionFixture;
using vortex::testing::VortexPluginFixture;

// Dialog ids: Page() finds the live page by them, and Show() waits on the id that belongs to its
// two tree numbers, such as 6, 1 with 19041.
constexpr int kMaterialsPage = 19041, kSelfTestPage = 19042, kKeyPage = 19043, kExplainPage = 19047;
constexpr int kSignalPage = 19012;
constexpr int kStart = 19000, kStop = 19001;
// The words pressed and not pressed as the page writes them. LampDrawn() answers with the same
// two, so one expected vector serves both for the texts and for the pictures.
constexpr const char* P = "按下";
constexpr const char* R = "未按下";

const LevelPlugin kGalvent{"Galvent", "galvent"};
const LevelPlugin kHostrane{"Hostrane", "hostrane"};
const LevelPlugin kIlvarin{"Ilvarin", "ilvarin"};

// The suffix of each test's name. GoogleTest takes only letters, digits and underscores here, and
// no suffix twice in one suite.
std::string PluginName(const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; }

// The seven lists of page 6.1 and how many items each takes.
struct MaterialsList {
    // Control id of the combo box on page 6.1.
    int combo;
    // Number of entries the list must hold, whether its texts are found or not.
    int items;
};
// The ids do not run on: 19046 is left out, and the first test below checks that no such control
// exists.
constexpr std::array<MaterialsList, 7> kLists{{{19018, 7}, {19019, 22}, {19032, 3}, {19042, 5},
                                               {19043, 2}, {19044, 6}, {19045, 5}}};

class VortexServicePagesTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    // GoogleTest sets the parameter before it builds the test object, so GetParam() can already
    // choose the plug-in here.
    VortexServicePagesTest() : VortexPluginFixture<>(GetParam()) {}
};

// Follows one change from the list to the wire: a fresh show sends 128 alone, a write without a
// change sends no 129, and a write after one new selection sends the whole 11 bytes.
TEST_P(VortexServicePagesTest, TheMaterialsListsComeFromThePluginsSectionAndAChangeWrites129) {
    ASSERT_TRUE(Show(6, 1, kMaterialsPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{128}));
    for (const MaterialsList& l : kLists) {
        const ui::ComboBox list(Page(kMaterialsPage).Child(l.combo));
        EXPECT_EQ(list.GetCount(), l.items) << l.combo;
        EXPECT_TRUE(list.IsEnabled()) << l.combo;
    }
    EXPECT_EQ(ui::ComboBox(Page(kMaterialsPage).Child(19018)).GetItemText(0), "水平安装");
    EXPECT_FALSE(Page(kMaterialsPage).Child(19046)) << "no further list";
    EXPECT_EQ(Shown(kMaterialsPage, 19020), "材料信息：");

    host.ClearRecords();
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    EXPECT_EQ(Count(129), 0u) << "nothing changed";
    const ui::ComboBox mounting(Page(kMaterialsPage).Child(19018));
    // Picks the next entry and wraps within the seven items of list 19018: 2 becomes 3, and 6
    // becomes (6 + 1) % 7 = 0. The new index thus differs from the shown one whatever the
    // instrument held.
    ASSERT_TRUE(ui::test::Select(Page(kMaterialsPage).Child(19018), (mounting.GetCurSel() + 1) % 7));
    // Drops what the first press sent, so that the search below sees the second press only.
    host.ClearRecords();
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    const std::vector<CommandBytes> sent = Sent();
    // Searched for rather than taken by position, as the write may have other commands around it.
    // The assertion that follows keeps the iterator from being dereferenced at the end.
    const auto write = std::find_if(sent.begin(), sent.end(), [](const CommandBytes& c) { return c.first == 129; });
    ASSERT_NE(write, sent.end());
    EXPECT_EQ(write->second.size(), 11u);
}

TEST_P(VortexServicePagesTest, UnderProtectionTheSelectionsAreDisabled) {
    // Set before the show, since the page settles what is enabled while it opens.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    for (const MaterialsList& l : kLists) EXPECT_FALSE(Enabled(kMaterialsPage, l.combo)) << l.combo;
    // The write button closes along with the seven lists.
    EXPECT_FALSE(Enabled(kMaterialsPage, 19001));
}

TEST_P(VortexServicePagesTest, AShortMaterialsAnswerShowsNoListAsRead) {
    // Neither the short answer's bytes nor the earlier read's stand as read.
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    // Set after the first show, so that the page already holds a good read when the short answer
    // comes.
    tvx::sim::pressure::SetMaterials(host.State(), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Ten is one short of the eleven values set above: nearly a full answer, and still none of it
    // may be used.
    CutAnswers(128, 10);
    // Scripted ahead of the press, because the box comes up while the press is still being
    // handled.
    AnswerBox();
    ASSERT_TRUE(Press(kMaterialsPage, 19000));
    std::vector<int> after;
    // GetCurSel() gives -1 for a list with no selection. All seven must give it, which rules out a
    // page that fills the lists up to the point where the answer stops.
    for (const MaterialsList& l : kLists) after.push_back(ui::ComboBox(Page(kMaterialsPage).Child(l.combo)).GetCurSel());
    EXPECT_EQ(after, std::vector<int>(kLists.size(), -1));
}

TEST_P(VortexServicePagesTest, TheSelfTestShowsItsStatesAndAFailedReadTheBox) {
    struct Case {
        std::array<std::uint8_t, 6> status;
        std::vector<std::string> shown;   // A/D, internal RAM, external RAM, EEPROM, reset
    };
    // The first three bytes are equal in both cases, so the four words that turn to abnormal come
    // from the last three, 1, 0x80 and 1. The EEPROM's word stays normal in both.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0}, {"正常", "正常", "正常", "正常", "正常"}},
        {{1, 0, 0, 1, 0x80, 1}, {"异常", "异常", "异常", "正常", "异常"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.status));
        host.State().additionalStatus = c.status;
        ASSERT_TRUE(Show(6, 2, kSelfTestPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        std::vector<std::string> shown;
        // The ids are read in the order of the expected words, A/D first and reset last.
        for (int id : {19007, 19008, 19009, 19010, 19011}) shown.push_back(Shown(kSelfTestPage, id));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Shown(kSelfTestPage, 19020), "AD 状态：");
        // Each case loads the plug-in anew, so no text of the case before can pass for this one's.
        ASSERT_TRUE(EndAndUnload());
    }
    ASSERT_TRUE(Show(6, 2, kSelfTestPage));
    // Refused only after a good show, so the box counted below belongs to the press of the read
    // button.
    host.Model().refusals.refuse(48, tvx::sim::rc::kBusy);
    AnswerBox();
    for (int field = 19007; field <= 19011; ++field) Page(kSelfTestPage).Child(field).SetText("");
    ASSERT_TRUE(Press(kSelfTestPage, 19000));
    // An assertion, because the next line indexes the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "读取仪表数据失败，请检查HART通信连接！");
}

TEST_P(VortexServicePagesTest, TheInstructionsAreThePluginsEightTextsEachWithAnEmptyLine) {
    // The page is text alone: its show must leave the command list empty.
    ASSERT_TRUE(Show(7, 2, kExplainPage, true));
    EXPECT_TRUE(host.Commands().empty());
    const std::string text = Shown(kExplainPage, 19007);
    // The plug-in's own first text, not the flow family's.
    EXPECT_EQ(text.rfind("1. 连接仪表后，先在“设备信息”中读取仪表，确认型号与写保护状态。\r\n\r\n", 0), 0u) << text;
    // The eighth text is looked for anywhere, since only the first has a fixed place at the start.
    EXPECT_NE(text.find("8. 写入数据前请确认仪表未处于写保护状态。"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n2. "), std::string::npos) << "each text followed by an empty line";
}

// A gas's temperature of 293.15 K, stored as the single float 293.149994,
// shows as the flow pages show every such value: "293.15000" on page 8.1
// and in the list of page 1.4.
TEST_P(VortexServicePagesTest, AStoredGasTemperatureShowsFromItsShortestForm) {
    SetFlowMode(2);   // gas, by volume
    // The nearest float to 293.15 is 293.149994. Printed directly with five places it would read
    // 293.14999; taken first to its shortest decimal that gives the same float, 293.15, it reads
    // 293.15000.
    ChangeFlow([](tvx::sim::vortex::FlowRecord& f) { f.gasTemperature = 293.15f; });
    ASSERT_TRUE(Show(8, 1, 19049));
    EXPECT_EQ(Shown(19049, 19010), "293.15000");
    // The list page is then opened in a newly loaded plug-in and has to read the temperature
    // itself.
    ASSERT_TRUE(EndAndUnload());
    ASSERT_TRUE(Show(1, 4, kListPage));
    EXPECT_EQ(ListValue("被测气体温度："), "293.15000 Kelvin");
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexServicePagesTest, ::testing::Values(kGalvent, kHostrane, kIlvarin),
                         PluginName);

// The materials' section of another plug-in only.
class VortexMaterialsSectionTest : public VortexCaptionFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    VortexMaterialsSectionTest() : VortexCaptionFixture<>(GetParam()) {}
};

TEST_P(VortexMaterialsSectionTest, AnotherPluginsSectionGivesNotFoundItems) {
    // Galvent is given Hostrane's section, and the other two are given Galvent's, so the section
    // never carries the name of the plug-in under test.
    const std::string other = GetParam().word == "Galvent" ? "Hostrane" : "Galvent";
    std::string section = "[ListBtn]\nIDC_BUTTON1=Info\n[" + other + "_IDD_DIALOG6_1]\n";
    // Seven keys, 1001 to 1007, one for each list. Every one has a text, so "Not found" can come
    // only from the section's name.
    for (int key = 1001; key <= 1007; ++key) section += "IDC_LIST" + std::to_string(key) + "=x\n";
    // Written before the load, so that the plug-in starts with this language file in place.
    WriteLanguage(0, section);
    LoadAndStart(0);
    library->setBtnDown(6, 1);
    ASSERT_TRUE(Page(kMaterialsPage));
    for (const MaterialsList& l : kLists) {
        const ui::ComboBox list(Page(kMaterialsPage).Child(l.combo));
        // The count must hold before the entries are read by index. It also shows that the lists
        // keep their length when no text is found.
        ASSERT_EQ(list.GetCount(), l.items) << l.combo;
        for (int k = 0; k < l.items; ++k) EXPECT_EQ(list.GetItemText(k), "Not found") << l.combo << " " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexMaterialsSectionTest, ::testing::Values(kGalvent, kHostrane, kIlvarin),
                         PluginName);

// Page 6.3 of Galvent and Hostrane: which key lights which lamp.
struct KeyColumns {
    LevelPlugin plugin;
    std::string zero, span, mode;   // the names from right to left
};

// Judges a lamp by what it paints, not by a stored state: the first bitmap with one of the two
// known ids decides. Other drawing is passed over, and an empty string, equal to neither word,
// means that no lamp picture was drawn.
std::string LampDrawn(ui::Window lamp) {
    for (const ui::DrawOp& op : ui::test::PaintWindow(lamp, false)) {
        if (op.op != "bitmap") continue;
        if (op.id == 19059) return P;
        if (op.id == 19060) return R;
    }
    return "";
}

class VortexKeyTest : public VortexPluginFixture<>, public ::testing::WithParamInterface<KeyColumns> {
protected:
    VortexKeyTest() : VortexPluginFixture<>(GetParam().plugin) {}
    // Presses start and waits until `n` more key polls have reached the instrument, at most ten
    // seconds. It returns false when the press fails or the time runs out, and it leaves the
    // polling running.
    bool StartAndWait(std::size_t n) {
        // Taken before the press, so that polls of an earlier run in the same test do not count.
        const std::size_t before = Count(244);
        if (!Press(kKeyPage, kStart)) return false;
        const bool ok = ui::WaitServing([&] { return Count(244) >= before + n; }, 10s);
        // Handles what the polls have posted to the page; without it the lamps could lag behind
        // the count.
        ui::ServePosted();
        return ok;
    }
    // Zero, span, mode, which is right to left on the page, the same order as States().
    static std::vector<std::string> Lamps() {
        std::vector<std::string> out;
        for (int id : {19029, 19030, 19031}) out.push_back(LampDrawn(Page(kKeyPage).Child(id)));
        return out;
    }
    static std::vector<std::string> States() {
        std::vector<std::string> out;
        for (int id : {19020, 19021, 19022}) out.push_back(Shown(kKeyPage, id));
        return out;
    }
};

TEST_P(VortexKeyTest, TheNamesStandRightToLeftZeroSpanMode) {
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    EXPECT_EQ(Shown(kKeyPage, 19023), GetParam().zero);
    EXPECT_EQ(Shown(kKeyPage, 19024), GetParam().span);
    EXPECT_EQ(Shown(kKeyPage, 19025), GetParam().mode);
    const ui::Window page = Page(kKeyPage);
    // A larger left edge lies further right, so the zero lamp stands right of the span lamp, and
    // that one right of the mode lamp.
    EXPECT_GT(page.Child(19029).GetRect().left, page.Child(19030).GetRect().left);
    EXPECT_GT(page.Child(19030).GetRect().left, page.Child(19031).GetRect().left);
    EXPECT_GT(page.Child(19023).GetRect().left, page.Child(19025).GetRect().left);
    EXPECT_TRUE(host.Commands().empty()) << "showing sends nothing";
}

// Takes each key through a whole run: start, polls, stop, lamps, then a second show without a
// reload.
TEST_P(VortexKeyTest, EachKeyLightsItsLampAndTheNextShowReleasesThem) {
    struct Case {
        std::uint8_t keys;
        std::vector<std::string> states;   // zero, span, mode
    };
    // A pressed key is a cleared bit. With all three released the byte is 0x16; clearing 0x02
    // gives 0x14 for zero, clearing 0x04 gives 0x12 for span, and clearing 0x10 gives 0x06 for
    // mode.
    const Case cases[] = {
        {0x14, {P, R, R}},   // zero: lamp 19029 at the right
        {0x06, {R, R, P}},   // mode: lamp 19031 at the left
        {0x12, {R, P, R}},
        {0x16, {R, R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.keys));
        tvx::sim::pressure::SetKeyScript(host.State(), {{c.keys, 0, 0}});
        ASSERT_TRUE(Show(6, 3, kKeyPage));
        ASSERT_TRUE(StartAndWait(2));
        EXPECT_FALSE(Enabled(kKeyPage, kStart));
        ASSERT_TRUE(Press(kKeyPage, kStop));
        // The start button is enabled again by way of a posted message, so the queue is served
        // before the check.
        ui::ServePosted();
        EXPECT_TRUE(Enabled(kKeyPage, kStart)) << "the stop enables the start";
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Lamps(), c.states);
        const std::size_t polls = Count(244);
        // The condition is never true, so this simply serves the page for 50 ms; a thread still
        // polling would raise the count.
        ui::WaitServing([] { return false; }, 50ms);
        EXPECT_EQ(Count(244), polls) << "the thread ended";

        // Goes to page 6.2 and back within the same load, so the release comes from the show and
        // not from a new page library.
        library->setBtnDown(6, 2);
        library->setBtnDown(6, 3);
        EXPECT_EQ(Lamps(), (std::vector<std::string>{R, R, R})) << "released at the next show";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(VortexKeyTest, LeavingThePageEndsThePollsBeforeTheNextPagesFirstCommand) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x14, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(StartAndWait(1));
    // The polling is still on, as stop was not pressed. From here the list holds the last polls
    // and then the next page's commands.
    host.ClearRecords();
    library->setBtnDown(1, 1);
    const std::vector<int> commands = host.Commands();
    // Command 0 opens the next page's reads. Polls before it are allowed, but one after it would
    // mean that the thread outlived its page.
    const auto first = std::find(commands.begin(), commands.end(), 0);
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::count(first, commands.end(), 244), 0);
}

TEST_P(VortexKeyTest, AShortKeyAnswerLeavesTheLampsAsTheyWere) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x14, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    ASSERT_TRUE(Press(kKeyPage, kStop));
    ui::ServePosted();
    // The starting point has to be right first: a lamp that was never lit could not show that it
    // stays lit.
    ASSERT_EQ(Lamps(), (std::vector<std::string>{P, R, R}));
    // The new byte means all released, so had the cut answer been used, the zero lamp would go
    // out. The restart must not put it out either.
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x16, 0, 0}});
    CutAnswers(244, 0);
    ASSERT_TRUE(StartAndWait(2));
    ASSERT_TRUE(Press(kKeyPage, kStop));
    ui::ServePosted();
    EXPECT_EQ(Lamps(), (std::vector<std::string>{P, R, R}));
    EXPECT_EQ(States(), (std::vector<std::string>{P, R, R}));
}

INSTANTIATE_TEST_SUITE_P(VortexRoom, VortexKeyTest,
                         ::testing::Values(KeyColumns{kGalvent, "Z", "S", "M"},
                                           KeyColumns{kHostrane, "C/CE", "Step", "Enter"}),
                         [](const ::testing::TestParamInfo<KeyColumns>& info) { return info.param.plugin.word; });

// Ilvarin's own forms of pages 1.4, 3.1 and 3.2.
class IlvarinFormsTest : public VortexPluginFixture<> {
protected:
    IlvarinFormsTest() : VortexPluginFixture<>(kIlvarin) {}
};

// Fixes the whole sequence with its data, not just the set of commands. Block 11 is asked for
// twice, and the fifteen entries agree with the fifteen progress steps.
TEST_F(IlvarinFormsTest, TheListReadsItsFifteenTransactionsInOrder) {
    const Bytes none;
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{15}));
    const std::vector<CommandBytes> expected = {
        {0, none},           {12, none},          {13, none}, {14, none},          {15, none},
        {16, none},          {1, none},           {172, none}, {144, Bytes{0}},    {144, Bytes{1}},
        {202, Block202(11)}, {202, Block202(12)}, {150, none}, {202, Block202(11)}, {202, Block202(255)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // ListValue() gives a text that begins with "<no row" when the caption is not in the list, so
    // position 0 means that this row is absent.
    EXPECT_EQ(ListValue("传感器版本号").find("<no row"), 0u);
}

TEST_F(IlvarinFormsTest, ARefusedFirstBlockElevenReadsNoFurtherWithOneBox) {
    host.Model().refusals.refuse(202, tvx::sim::rc::kBusy);
    LoadAndStart();
    host.ClearRecords();
    AnswerBox();
    // Opened directly, since the reads are expected to break off with a box.
    library->setBtnDown(1, 4);
    const std::vector<int> commands = host.Commands();
    ASSERT_FALSE(commands.empty());
    // In the full sequence the first 202 is the eleventh transaction; here it must be the last,
    // with no second 202 and no 150 after it.
    EXPECT_EQ(commands.back(), 202);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 202), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 150), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(IlvarinFormsTest, TheMediumRowsFollowTheFiveFlowModesWithOneRowFewerThanGalvent) {
    struct ModeCase {
        std::uint8_t mode;
        std::size_t rows;   // Galvent's for the same state, less one
        std::string medium;
        std::vector<std::string> listed, absent;
    };
    const std::vector<std::string> gas = {"被测气体密度：", "被测气体压力：", "被测气体温度："};
    // The counts follow from the density rows: 35 without a known medium, 35 + 1 = 36 with the
    // liquid's density, and 35 + 3 = 38 with the gas's density, pressure and temperature.
    const ModeCase cases[] = {
        {1, 36, "液体", {"被测液体密度："}, gas},
        {3, 38, "气体", gas, {"被测液体密度："}},
        {4, 38, "气体", gas, {"被测液体密度："}},
        {5, 35, "未知", {}, {"被测液体密度：", "被测气体密度："}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetFlowMode(c.mode);
        ASSERT_TRUE(Show(1, 4, kListPage));
        EXPECT_EQ(ListColumn(0).size(), c.rows);
        EXPECT_EQ(ListValue("被测介质类型"), c.medium);
        for (const std::string& t : c.listed) EXPECT_NE(ListValue(t).find("<no row"), 0u) << t;
        for (const std::string& t : c.absent) EXPECT_EQ(ListValue(t).find("<no row"), 0u) << t;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(IlvarinFormsTest, TheMonitorShowsTheRangeInTheRangeUnitAndRowOneInThePvUnit) {
    // Two different units, so that a field that takes the wrong one shows it: 19 reads m3/h in the
    // range field, 75 reads kg/h in row one.
    host.State().rangeUnit = 19;
    host.State().pvUnit = 75;
    ASSERT_TRUE(Show(3, 1, kPvMonitorPage, true));
    EXPECT_EQ(Shown(kPvMonitorPage, 19024), "m3/h");
    ASSERT_TRUE(WaitPolls(1));
    EXPECT_EQ(Sent().back().second, (Bytes{2, 0, 1, 4}));
    // Waited for, because the row is filled from a poll's answer and not by the show.
    ASSERT_TRUE(WaitText(kPvMonitorPage, 19108, "kg/h")) << Shown(kPvMonitorPage, 19108);
}

TEST_F(IlvarinFormsTest, TheSignalMonitorShowsTheVoltageAndNoMode) {
    tvx::sim::vortex::SetVariable(host.State(), 6, 0x25, 16.0f);
    ASSERT_TRUE(Show(3, 2, kSignalPage, true));
    // These two controls must not exist at all on this form; being hidden would not be enough.
    EXPECT_FALSE(Page(kSignalPage).Child(19142));
    EXPECT_FALSE(Page(kSignalPage).Child(19118));
    ASSERT_TRUE(WaitPolls(1));
    // Command 33 carries the codes of the variables wanted; code 6, set above, is the third of the
    // four.
    EXPECT_EQ(Sent().front(), (CommandBytes{33, Bytes{4, 2, 6, 7}}));
    ASSERT_TRUE(WaitText(kSignalPage, 19034, "5")) << Shown(kSignalPage, 19034);
}

}  // namespace
}  // namespace vortex_service_pages_test
