// Xarvel.so and Ambrel.so loaded with dlopen against their simulated
// instruments: the flow room's pages of write protection and alarm limits
// (2.4), the monitor (3.1), the loop current (4.1), the zero trim (4.2), the
// materials by each plug-in's section (6.1), Xarvel's key test (6.3), the
// instructions (7.2) and the medium page with the auxiliary program (8.1).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "flow/flow_commands.h"
#include "level/level_commands.h"
#include "float_test_texts.h"
#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace float_service_pages_test {
namespace {

using namespace std::chrono_literals;
using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block202;
namespace flow = tvx::sim::flow;
namespace fs = std::filesystem;
using float_tests::FileText;
using float_tests::KeyOf;

constexpr int kProtectPage = 19009, kMonitorPage = 19011, kLoopPage = 19016, kZeroPage = 19018;
constexpr int kMaterialsPage = 19041, kKeyPage = 19043, kExplainPage = 19047, kProductionPage = 19049;
// Control ids repeat from page to page: 19000 is the update here, the start of the key test and
// the write button of 8.1. A control is therefore always named together with its dialog.
constexpr int kProtectUpdate = 19000;
constexpr const char* kNotFound = "Not found";
constexpr const char* kInvalidMedium = "介质参数不合理!";
// The beginning of the box text; the path of the program follows it directly.
constexpr const char* kNoHelperTool = "无法启动辅助工具：";

const LevelPlugin kXarvel{"Xarvel", "xarvel"};
const LevelPlugin kAmbrel{"Ambrel", "ambrel"};

std::string PluginName(const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; }

// `text` without its section `name` (header and keys up to the next one).
std::string WithoutSection(std::string text, const std::string& name) {
    // The bracket right after the line break keeps IDD_DIALOG6_1 from matching inside
    // Xarvel_IDD_DIALOG6_1. The header must therefore have a line before it.
    const std::string header = "\n[" + name + "]";
    // Searches from the start after each cut, so a section that occurs twice goes completely. The
    // loop ends because each pass shortens the text.
    for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header)) {
        // The next header's line break stays in the text, so that header can still be found;
        // without a next header the cut runs to the end.
        const std::size_t next = text.find("\n[", at + header.size());
        text.erase(at, next == std::string::npos ? std::string::npos : next - at);
    }
    return text;
}

// The helpers look the page up by dialog id on each call and keep no window, so they stay usable
// after EndAndUnload and another Show within the same test.
class FloatServicePageTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    FloatServicePageTest() : LevelFixture<>(GetParam()) {}

    static bool IsXarvel() { return GetParam().word == "Xarvel"; }
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    // Asks for at least n, since a page that polls may send more between two looks. Waiting serves
    // the user interface meanwhile; the limit is 20 s.
    bool WaitCount(int command, std::size_t n) { return ui::WaitServing([&] { return Count(command) >= n; }, 20s); }
};

// ---- 2.4 ----

// The page's writes among `sent`: 169, 163 and 139.
long Writes(const std::vector<CommandBytes>& sent) {
    // The reads around a write stand in the same list, so its length proves nothing. The tests
    // check the first entry exactly and use this count of 1 to show that no second write followed.
    return std::count_if(sent.begin(), sent.end(),
                         [](const CommandBytes& c) { return c.first == 169 || c.first == 163 || c.first == 139; });
}

TEST_P(FloatServicePageTest, OnlyTheLowerAlarmLimitChangedSendsBothLimitsAndNothingElse) {
    // Starts from 90 above and 10 below, each with unit code 57, so the unchanged upper limit can
    // be recognised in the bytes sent.
    tvx::sim::level::SetAlarmLimits(host.State(), {57, 90.0f, 57, 10.0f});
    ASSERT_TRUE(Show(2, 4, kProtectPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 162, 138}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kProtectPage, 19008), "10.000");
    // Drops the three reads of the show, so that the first command recorded from here on comes
    // from the update button.
    host.ClearRecords();
    Enter(kProtectPage, 19008, "5");
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    // The frame is the guard, then unit and value of the upper limit, then unit and value of the
    // lower one. Each pair takes 1 + 4 bytes, so the expected 12 leave 2 for the guard.
    Bytes expected = level::testing::Guard();
    expected.push_back(57);
    for (std::uint8_t b : FloatBytes(90.0f)) expected.push_back(b);
    expected.push_back(57);
    for (std::uint8_t b : FloatBytes(5.0f)) expected.push_back(b);
    ASSERT_EQ(expected.size(), 12u);
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (CommandBytes{139, expected}));
    EXPECT_EQ(Writes(sent), 1) << "no 169 or 163";
    // One changed group makes one step of progress; front() picks the write's own entry even if
    // further ones follow.
    EXPECT_EQ(host.ProgressSteps().front(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_P(FloatServicePageTest, UnderProtectionSwitchingItOffSends169AloneAndFreesTheAlarmList) {
    // Set before the show, which reads the protection and enables the controls by it.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 4, kProtectPage));
    EXPECT_FALSE(Enabled(kProtectPage, 19019)) << "only the alarm list follows protection";
    // The protection list and the update button must stay usable, otherwise protection could not
    // be switched off from this page.
    for (int id : {19018, 19007, 19008, kProtectUpdate, 19001}) EXPECT_TRUE(Enabled(kProtectPage, id)) << id;
    // Index 0 of the list means off and goes out as the single data byte 0 of command 169.
    ASSERT_TRUE(Choose(kProtectPage, 19018, 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectUpdate));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (CommandBytes{169, {0}}));
    EXPECT_EQ(Writes(sent), 1) << "no 163 or 139";
    EXPECT_EQ(host.State().writeProtect, 0);
    // The list was disabled when the page opened, so this holds only if the page is filled again
    // after the write.
    EXPECT_TRUE(Enabled(kProtectPage, 19019)) << "editable after the refill";
    EXPECT_TRUE(boxes.empty());
}

// ---- 3.1, 4.1, 4.2 ----

TEST_P(FloatServicePageTest, ASwitchToTheZeroTrimEndsTheMonitorBeforeItsFirstCommand) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    // Two readings prove that the monitor is really running; without them the switch below would
    // end nothing.
    ASSERT_TRUE(WaitCount(33, 2));
    library->setBtnDown(4, 2);
    ASSERT_TRUE(Page(kZeroPage).IsVisible());
    const std::vector<int> commands = host.Commands();
    // Command 1 opens the zero trim's own reads. The list from there to its end must be exactly 1,
    // 144, 144, so a late 33 of the monitor would show up between or after them.
    const auto first = std::find(commands.begin(), commands.end(), 1);
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::vector<int>(first, commands.end()), (std::vector<int>{1, 144, 144}));
    EXPECT_TRUE(std::all_of(first, commands.end(), [](int c) { return c != 33; }));
}

TEST_P(FloatServicePageTest, TheMonitorStartsAgainAtEachShow) {
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitCount(33, 1));
    library->setBtnDown(1, 3);
    // Cleared once the monitor page has been left, so the 33s counted below come from its second
    // show and not from the first.
    host.ClearRecords();
    library->setBtnDown(3, 1);
    ASSERT_TRUE(WaitCount(33, 2));
}

TEST_P(FloatServicePageTest, TheLoopCurrentPageReadsNothingAndFollowsProtection) {
    constexpr std::array<int, 13> kByProtection{19000, 19003, 19097, 19102, 19103, 19104, 19105,
                                                19106, 19110, 19111, 19112, 19113, 19114};
    // The page sends no command when shown, so it must know the protection from before. The state
    // is therefore set ahead of Show, and the plug-in is unloaded before the other value is tried.
    for (std::uint8_t protect : {0, 1}) {
        SCOPED_TRACE(int{protect});
        host.State().writeProtect = protect;
        ASSERT_TRUE(Show(4, 1, kLoopPage, true));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        for (int id : kByProtection) EXPECT_EQ(Enabled(kLoopPage, id), protect == 0) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatServicePageTest, TheZeroTrimReadsBothMediumRecordsAndConvertsByTheMedium) {
    struct Case {
        std::uint8_t medium;
        float density;
        const char* shown;   // block 9's 0.25 in kg/h
    };
    // The stored 0.25 is multiplied by 1000 and by the density: 1.0 gives 250.000 kg/h and 2.0
    // gives 500.000. Two densities are needed to tell a real conversion from a fixed factor.
    for (const Case& c : {Case{flow::kLiquid, 1.0f, "250.000"}, Case{flow::kLiquid, 2.0f, "500.000"}}) {
        SCOPED_TRACE(c.density);
        flow::MediumData m;
        m.mediumType = c.medium;
        m.liquidDensity = c.density;
        // The medium has to be in the instrument before the show, since the page takes it from the
        // 144s sent there.
        flow::SetMedium(host.State(), m);
        host.State().pvUnit = 75;
        tvx::plugin::testing::StoreBlock(host.State(), 9, 0, 0, 0.25f);
        ASSERT_TRUE(Show(4, 2, kZeroPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{1, 144, 144}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        const std::vector<CommandBytes> sent = Sent();
        // sent[0] is command 1. The two 144s differ in their data: the first asks for record 0,
        // the second for the record of the instrument's own medium.
        EXPECT_EQ(sent[1].second, (Bytes{0}));
        EXPECT_EQ(sent[2].second, (Bytes{c.medium}));
        EXPECT_EQ(Shown(kZeroPage, 19024), "kg/h");
        host.ClearRecords();
        ASSERT_TRUE(Press(kZeroPage, 19001));
        // The press reads blocks 0 and 9 and no medium, so the conversion works with the density
        // read at the show.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
        EXPECT_EQ(Shown(kZeroPage, 19008), c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 6.1 ----

constexpr std::array<int, 7> kMaterialLists{19018, 19019, 19032, 19042, 19043, 19044, 19045};
// Item counts in the order of kMaterialLists: 19018 has 7 items, 19019 has 22 and so on. A change
// to one array needs the same change in the other.
constexpr std::array<int, 7> kMaterialItems{7, 22, 3, 5, 2, 6, 5};

// A program folder whose Chinese language file the test writes from the
// built one.
class FloatMaterialsTest : public FloatServicePageTest {
protected:
    void SetUp() override {
        FloatServicePageTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        // Read through the link before the link is removed. No language file exists after SetUp,
        // so a test must go through ShowMaterials, which writes one, before it loads the plug-in.
        builtChinese_ = FileText(fs::path(folder_.Path()) / LanguageFile(0));
        ASSERT_FALSE(builtChinese_.empty());
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    static std::string Section() { return IsXarvel() ? "Xarvel_IDD_DIALOG6_1" : "IDD_DIALOG6_1"; }
    // Writes the language file and sets the codes before the show, because both are taken in
    // there. The records are cleared at the end, so a test sees just what its own presses send.
    void ShowMaterials(const std::string& languageText) {
        folder_.Write(LanguageFile(0), languageText);
        tvx::sim::pressure::SetMaterials(host.State(), {13, 0, 10, 7, 7, 2, 2, 2, 1, 7, 7});
        ASSERT_TRUE(Show(6, 1, kMaterialsPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{128}));
        host.ClearRecords();
    }
    // A plain member, so it exists before SetUp uses it and is removed after TearDown, when the
    // plug-in has been put away.
    tvx::plugin::testing::PrivateProgramFolder folder_;
    std::string builtChinese_;
};

TEST_P(FloatMaterialsTest, ThePluginsOwnSectionGivesTheCaptionsAndTheLists) {
    // A section "IDD_DIALOG6_1" of other texts: Xarvel never reads it.
    const std::string other = "\r\n[IDD_DIALOG6_1]\r\nIDC_STATIC2=Other caption\r\nIDC_LIST1001=Other item\r\n";
    // Added for Xarvel alone; for Ambrel this name is its own section, which would then stand in
    // the file twice.
    ShowMaterials(IsXarvel() ? builtChinese_ + other : builtChinese_);
    EXPECT_EQ(Shown(kMaterialsPage, 19021), KeyOf(builtChinese_, Section(), "IDC_STATIC2"));
    // The comparison above follows the file whatever it holds; the fixed text makes sure that both
    // sides are not equally empty or wrong.
    EXPECT_EQ(Shown(kMaterialsPage, 19021), "安装形式：");
    EXPECT_EQ(Shown(kMaterialsPage, 19001), "更新");
    for (std::size_t k = 0; k < kMaterialLists.size(); ++k) {
        // The counts are the same with and without the section, as the next test shows; here the
        // items must also have real texts.
        const ui::ComboBox list(Page(kMaterialsPage).Child(kMaterialLists[k]));
        ASSERT_EQ(list.GetCount(), kMaterialItems[k]) << kMaterialLists[k];
        for (int i = 0; i < list.GetCount(); ++i) EXPECT_NE(list.GetItemText(i), kNotFound) << kMaterialLists[k];
    }
    EXPECT_EQ(ui::ComboBox(Page(kMaterialsPage).Child(19018)).GetItemText(0), "水平安装");
    EXPECT_FALSE(Page(kMaterialsPage).Child(19046).IsVisible());
    EXPECT_EQ(ui::ComboBox(Page(kMaterialsPage).Child(19046)).GetCount(), 0) << "neither filled nor read";
}

TEST_P(FloatMaterialsTest, WithoutItsSectionEverythingIsNotFoundAndAWriteStillSendsTheCodes) {
    ShowMaterials(WithoutSection(builtChinese_, Section()));
    for (int id = 19020; id <= 19027; ++id) EXPECT_EQ(Shown(kMaterialsPage, id), kNotFound) << id;
    for (int id : {19000, 19001}) EXPECT_EQ(Shown(kMaterialsPage, id), kNotFound) << id;
    for (std::size_t k = 0; k < kMaterialLists.size(); ++k) {
        const ui::ComboBox list(Page(kMaterialsPage).Child(kMaterialLists[k]));
        ASSERT_EQ(list.GetCount(), kMaterialItems[k]) << kMaterialLists[k];
        for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetItemText(i), kNotFound) << kMaterialLists[k];
    }
    // Selection goes by code and position, not by text, so it still works when the items all read
    // the same.
    EXPECT_EQ(Selection(kMaterialsPage, 19043), 1) << "the codes still select";
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    // A press without a change sends neither a write nor a read.
    EXPECT_TRUE(host.Commands().empty()) << "nothing changed";
    ASSERT_TRUE(Choose(kMaterialsPage, 19018, 1));
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    // One changed list sends a single 129 with eleven bytes. Compared with the values given to
    // SetMaterials, the fourth to sixth and the last two differ, so more than the chosen entry can
    // change in the frame.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{129, {13, 0, 10, 1, 2, 3, 2, 2, 1, 1, 2}}}));
    EXPECT_TRUE(boxes.empty());
}

// ---- 6.3 of Xarvel ----

class XarvelKeyTest : public LevelFixture<> {
protected:
    XarvelKeyTest() : LevelFixture<>(kXarvel) {}
    static constexpr int kStart = 19000, kStop = 19001;
    // Same order as kLamps, so one vector of three words can be compared with the texts as well as
    // with the lamps.
    static constexpr std::array<int, 3> kStates{19020, 19021, 19022};   // ZERO, SPAN, MODE
    static constexpr std::array<int, 3> kLamps{19029, 19030, 19031};
    // Paints the control into a list of operations and goes by the bitmap drawn. The answer uses
    // the words of the text fields; a lamp with neither bitmap gives an empty string and so fails
    // the comparison.
    static std::string LampDrawn(int id) {
        for (const ui::DrawOp& op : ui::test::PaintWindow(Page(kKeyPage).Child(id), false)) {
            if (op.op != "bitmap") continue;
            if (op.id == 19059) return "按下";
            if (op.id == 19060) return "未按下";
        }
        return "";
    }
    static std::vector<std::string> States() {
        std::vector<std::string> out;
        for (int id : kStates) out.push_back(Shown(kKeyPage, id));
        return out;
    }
    static std::vector<std::string> Lamps() {
        std::vector<std::string> out;
        for (int id : kLamps) out.push_back(LampDrawn(id));
        return out;
    }
};

TEST_F(XarvelKeyTest, SpanHeldDownLightsItsLampAloneAndEveryShowReleasesTheLamps) {
    const std::vector<std::string> spanDown{"未按下", "按下", "未按下"};
    // One scripted answer whose first byte 0x12 must show SPAN as pressed, and ZERO and MODE as
    // not pressed.
    tvx::sim::pressure::ScriptKeyBytes(host.State(), {{0x12, 0, 0, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(Press(kKeyPage, kStart));
    EXPECT_FALSE(Enabled(kKeyPage, kStart));
    // Waits for a second 244 as well as for the texts, so the test is seen to go on polling and
    // not to stop after one answer.
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= 2 && States() == spanDown; }, 10s));
    ASSERT_TRUE(Press(kKeyPage, kStop));
    // Lets updates already posted take effect before texts and lamps are read; otherwise the
    // comparison could meet a half-updated page.
    ui::ServePosted();
    EXPECT_EQ(host.Commands().front(), 244) << "no check before the test";
    EXPECT_EQ(States(), spanDown);
    EXPECT_EQ(Lamps(), spanDown);
    EXPECT_TRUE(Enabled(kKeyPage, kStart));

    // Leaves for another page and comes back without unloading, so the page is the same one: its
    // lamps are reset by the show while its texts are not.
    library->setBtnDown(7, 2);
    library->setBtnDown(6, 3);
    EXPECT_EQ(Lamps(), (std::vector<std::string>(3, "未按下")));
    EXPECT_EQ(States(), spanDown) << "the texts keep their last values";
}

// Stop has no running test to end here, so it must leave the texts alone, send nothing and raise
// no box; start stays enabled.
TEST_F(XarvelKeyTest, StopWithoutATestOnlyEnablesStart) {
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    const std::vector<std::string> before = States();
    ASSERT_TRUE(Press(kKeyPage, kStop));
    EXPECT_TRUE(Enabled(kKeyPage, kStart));
    EXPECT_TRUE(Enabled(kKeyPage, kStop));
    EXPECT_EQ(States(), before);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// ---- 7.2 ----

TEST_P(FloatServicePageTest, TheInstructionsAreTheEightTextsWithoutTraffic) {
    const std::string language = FileText(fs::path(plugin_tests::BuildProgramFolder()) / LanguageFile(0));
    std::string want;
    // The page shows TEXT1 to TEXT8 in this order with an empty line after each, the last one
    // included. An empty text is reported with its number, since it would otherwise vanish into
    // the joined string.
    for (int k = 1; k <= 8; ++k) {
        const std::string text = KeyOf(language, "USEREXPLAIN", "TEXT" + std::to_string(k));
        EXPECT_FALSE(text.empty()) << k;
        want += text + "\r\n\r\n";
    }
    ASSERT_TRUE(Show(7, 2, kExplainPage, true));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(Shown(kExplainPage, 19007), want);
    EXPECT_NE(want.find("流量"), std::string::npos);
}

// ---- 8.1 ----

constexpr int kWrite = 19000, kRead = 19001, kTotalizer = 19002, kHelper = 19003;

class FloatProductionTest : public FloatServicePageTest {
protected:
    // Sets nothing but the type; densities and the other values keep the defaults of MediumData.
    // It has to run before Show, which reads the record.
    void SetMediumType(std::uint8_t type) {
        flow::MediumData m;
        m.mediumType = type;
        flow::SetMedium(host.State(), m);
    }
};

TEST_P(FloatProductionTest, TheShowReadsSixTimesInOrderAndTheMediumSwitchesTheFields) {
    struct Case {
        std::uint8_t medium;
        int selection;
    };
    for (const Case& c : {Case{flow::kGas, 0}, Case{flow::kLiquid, 1}}) {
        SCOPED_TRACE(int{c.medium});
        SetMediumType(c.medium);
        ASSERT_TRUE(Show(8, 1, kProductionPage, true));
        // Command 144 goes out three times: for records 1 and 0, then once more for the
        // instrument's own medium. The number of reads equals the six progress steps checked
        // below.
        const std::vector<CommandBytes> want = {{13, {}},    {12, {}},    {172, {}},
                                                {144, {1}}, {144, {0}}, {144, {c.medium}}};
        EXPECT_EQ(Sent(), want);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
        EXPECT_EQ(Selection(kProductionPage, 19018), c.selection);
        // Three fields belong to gas and two to liquid. Those of the other medium are disabled, so
        // a value cannot be typed for a medium that is not selected.
        const bool gas = c.medium == flow::kGas;
        for (int id : {19008, 19009, 19010}) EXPECT_EQ(Enabled(kProductionPage, id), gas) << id;
        for (int id : {19011, 19012}) EXPECT_EQ(Enabled(kProductionPage, id), !gas) << id;
        host.ClearRecords();
        ASSERT_TRUE(Press(kProductionPage, kRead));
        EXPECT_EQ(Sent(), want) << "the read button reads the same";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatProductionTest, WriteSendsTheChangedGroupsOnly) {
    struct Case {
        const char* what;
        int field;
        const char* typed;
        std::vector<int> writes;   // 18, 173, 17, 145 in the order sent
    };
    // Each row edits one field and names the one write it must cause; field 0 marks the row that
    // types nothing.
    const Case cases[] = {
        {"nothing", 0, "", {}},
        {"the model", 19014, "FT-2", {18}},
        {"the inspector", 19013, "AB", {173}},
        {"the product number", 19007, "P-1", {17}},
        {"the liquid density", 19011, "1.5", {145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row loads the plug-in anew, so an edit is compared with what this show has read and
        // not with leftovers of the row before.
        SetMediumType(flow::kLiquid);
        ASSERT_TRUE(Show(8, 1, kProductionPage));
        if (c.field != 0) Enter(kProductionPage, c.field, c.typed);
        ASSERT_TRUE(Press(kProductionPage, kWrite));
        std::vector<int> writes;
        // Keeps the four writes alone, in the order sent; reads recorded at the show or around the
        // write do not matter here.
        for (int command : host.Commands())
            if (command == 18 || command == 173 || command == 17 || command == 145) writes.push_back(command);
        EXPECT_EQ(writes, c.writes);
        // Two kinds of box are recorded apart: MessageBoxes() holds those raised through the ui
        // library, boxes those of the plug-in. A silent write needs both empty.
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatProductionTest, AFailedMediumReadShowsNoValueAndWritesNoMedium) {
    // Before, a silent 144 left the empty record's medium: the fields showed
    // the values of no read and one typed density sent 145 with the others
    // as the record happened to hold them.
    for (const std::uint8_t medium : {flow::kLiquid, flow::kGas}) {
        SCOPED_TRACE(int{medium});
        SetMediumType(medium);
        host.SetSilent({144});
        ASSERT_TRUE(Show(8, 1, kProductionPage));
        // The silence covers the show alone. At the press the instrument would answer again, so a
        // held-back 145 is the page's own decision and not a failed transfer.
        host.SetSilent({});
        EXPECT_EQ(Selection(kProductionPage, 19018), -1);
        for (int id : {19008, 19009, 19010, 19011, 19012}) EXPECT_EQ(Shown(kProductionPage, id), "") << id;
        EXPECT_NE(Shown(kProductionPage, 19007), "") << "12 answered: the product number stands";
        Enter(kProductionPage, medium == flow::kLiquid ? 19011 : 19008, "1.5");
        // The answer must be ready before the press, which raises the box.
        AnswerBox();
        ASSERT_TRUE(Press(kProductionPage, kWrite));
        EXPECT_EQ(Count(145), 0u);
        ASSERT_EQ(boxes.size(), 1u);
        // A find result of 0 means that the text starts with the read failure; what follows is
        // left open.
        EXPECT_EQ(boxes[0].text.find(level::testing::kReadFailure), 0u);
        // Emptied by hand, since the next pass again expects exactly one box.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatProductionTest, WhenTheOwnMediumsReadFailsTheOtherMediumsValuesAreNeitherShownNorSent) {
    // A liquid instrument whose liquid reads get no answer: the record is
    // left holding the gas pairs. Before, the liquid density showed the gas
    // density and a typed float density sent 145 with it as the liquid's.
    SetMediumType(flow::kLiquid);
    // A copy of the whole entry: setCommand replaces the one in the model, and this copy serves
    // both for the wrapped handler and for putting the command back later.
    tvx::sim::CommandEntry medium = host.Model().commands.at(144);
    host.Model().setCommand(144, {[read = medium.handler](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
                                      // Emptiness is tested first, because the record number is
                                      // the first data byte. Other requests reach the old handler,
                                      // so the gas record still answers and the read fails in
                                      // part.
                                      if (!r.data.empty() && r.data[0] == flow::kLiquid) {
                                          tvx::sim::Reply silent;
                                          silent.silent = true;
                                          return silent;
                                      }
                                      return read(s, r);
                                  },
                                  medium.minRequestBytes, medium.writes});
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    for (int id : {19011, 19012}) EXPECT_EQ(Shown(kProductionPage, id), "") << id;
    // Command 144 works again before the press, so what holds 145 back is the failed read of the
    // show.
    host.Model().setCommand(144, medium);
    Enter(kProductionPage, 19012, "7.9");
    AnswerBox();
    ASSERT_TRUE(Press(kProductionPage, kWrite));
    EXPECT_EQ(Count(145), 0u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(level::testing::kReadFailure), 0u);
}

TEST_P(FloatProductionTest, AnAnswerOfTheOtherMediumsRecordIsNoReadOfTheOwnMedium) {
    // Every 144 asking for the instrument's own medium gets the other
    // record's answer (144 does not echo the record asked for; the first
    // unit names it). Before, the liquid density showed the gas density
    // 1.29 and a typed float density sent 145 with 1.29 as the liquid's.
    struct Case {
        std::uint8_t medium;
        std::vector<int> own;   // the own medium's fields
    };
    for (const Case& c : {Case{flow::kLiquid, {19011, 19012}}, Case{flow::kGas, {19008, 19009, 19010}}}) {
        SCOPED_TRACE(int{c.medium});
        SetMediumType(c.medium);
        const tvx::sim::CommandEntry medium = host.Model().commands.at(144);
        host.Model().setCommand(
            144, {[read = medium.handler, own = c.medium](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
                      // Requests for the other record, and those without data, pass unchanged;
                      // just the read of the own medium is diverted.
                      if (r.data.empty() || r.data[0] != own) return read(s, r);
                      std::vector<std::uint8_t> asked(r.data.begin(), r.data.end());
                      // The request is copied with its first byte switched between liquid and gas,
                      // and the old handler answers it. The reply is thus well formed and
                      // successful, and differs from the right one by its contents alone.
                      asked[0] = own == flow::kLiquid ? flow::kGas : flow::kLiquid;
                      return read(s, tvx::sim::Request{r.command, asked, r.longFrame});
                  },
                  medium.minRequestBytes, medium.writes});
        ASSERT_TRUE(Show(8, 1, kProductionPage));
        for (int id : c.own) EXPECT_EQ(Shown(kProductionPage, id), "") << id;
        host.Model().setCommand(144, medium);
        // back() is the last field of the own medium, 19012 for liquid and 19010 for gas, both
        // enabled for typing.
        Enter(kProductionPage, c.own.back(), "7.9");
        AnswerBox();
        ASSERT_TRUE(Press(kProductionPage, kWrite));
        EXPECT_EQ(Count(145), 0u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.find(level::testing::kReadFailure), 0u);
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(FloatProductionTest, AMediumValueThatIsNoNumberIsRefusedBeforeAny145) {
    SetMediumType(flow::kGas);
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    Enter(kProductionPage, 19010, "abc");
    // This refusal comes through the ui library and not as a plug-in box, so it is expected here
    // and read from MessageBoxes() rather than from boxes.
    ui::test::ExpectMessageBox(ui::kIdOk, kInvalidMedium);
    ASSERT_TRUE(Press(kProductionPage, kWrite));
    EXPECT_EQ(Count(145), 0u);
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text, kInvalidMedium);
}

TEST_P(FloatProductionTest, TheTotalizerResetSendsTheGuardAloneAndReportsItsResult) {
    struct Case {
        bool refused;
        const char* text;
    };
    // The refused case stands last: nothing in the loop takes the refusal of 143 back.
    for (const Case& c : {Case{false, "\"累计流量清零\"操作成功!"}, Case{true, "\"累计流量清零\"操作失败!"}}) {
        SCOPED_TRACE(c.text);
        SetMediumType(flow::kLiquid);
        ASSERT_TRUE(Show(8, 1, kProductionPage));
        if (c.refused) host.Model().refusals.refuse(143, tvx::sim::rc::kInvalidSelection);
        // The instrument's own counter, taken before the press. It must rise by 1 on success and
        // stay the same on refusal, so the box text is checked against what really happened.
        const std::uint32_t resets = flow::TotalizerResets(host.State());
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kProductionPage, kTotalizer));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{143, level::testing::Guard()}}));
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "提示");
        EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
        EXPECT_EQ(flow::TotalizerResets(host.State()), resets + (c.refused ? 0 : 1));
        EXPECT_TRUE(boxes.empty()) << "no plug-in box";
        ASSERT_TRUE(EndAndUnload());
    }
}

// The auxiliary program in a program folder whose path has a blank.
class FloatHelperToolTest : public FloatProductionTest {
protected:
    // For Xarvel this gives AssistantTool/XarvelTool1.exe below the program folder.
    fs::path Program() const {
        return fs::path(folder_.Path()) / "AssistantTool" / (GetParam().word + "Tool1.exe");
    }
    fs::path Marker() const { return fs::path(folder_.Path()) / "marker"; }
    // The stub adds a line to its marker in the program folder, which it
    // finds from its own path.
    void WriteStub() const {
        fs::create_directories(Program().parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete and no
        // longer open for writing when it is started. Since >> appends, the number of lines equals
        // the number of starts. $0 is quoted because the path has a blank.
        std::ofstream(Program()) << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../marker\"\n";
        // A newly written file is not executable; without this the start would fail in spite of
        // the right path. The .exe name does not matter, as the #! line selects the shell.
        fs::permissions(Program(), fs::perms::owner_all);
    }
    std::size_t MarkerLines() const {
        const std::string text = FileText(Marker());
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    // The blank in this name puts one into the whole path, which the first test asserts before it
    // relies on it.
    tvx::plugin::testing::PrivateProgramFolder folder_{"tvx program "};
};

TEST_P(FloatHelperToolTest, TheStubStartsFromAFolderWithABlankOncePerPress) {
    ASSERT_NE(folder_.Path().find(' '), std::string::npos);
    WriteStub();
    SetMediumType(flow::kLiquid);
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    ASSERT_TRUE(Press(kProductionPage, kHelper));
    // The stub runs as a process of its own and may finish after the press returns, so the marker
    // is waited for. The second press follows the first line, which keeps the two starts apart.
    ASSERT_TRUE(ui::WaitServing([&] { return MarkerLines() >= 1; }, 10s));
    ASSERT_TRUE(Press(kProductionPage, kHelper));
    ASSERT_TRUE(ui::WaitServing([&] { return MarkerLines() >= 2; }, 10s)) << "twice on two presses";
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ASSERT_TRUE(Press(kProductionPage, kRead));
    // The same six reads as at the show, so starting the program has left the page and its
    // connection working.
    EXPECT_EQ(host.Commands().size(), 6u) << "the page goes on";
}

TEST_P(FloatHelperToolTest, AMissingProgramIsNamedInABoxAndNothingStarts) {
    SetMediumType(flow::kLiquid);
    ASSERT_TRUE(Show(8, 1, kProductionPage));
    // Names just the path, as a part of the text to expect; the full wording with its beginning is
    // compared below.
    ui::test::ExpectMessageBox(ui::kIdOk, Program().string());
    ASSERT_TRUE(Press(kProductionPage, kHelper));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, kNoHelperTool + Program().string());
    EXPECT_FALSE(fs::exists(Program()));
    EXPECT_FALSE(fs::exists(Marker()));
    EXPECT_TRUE(host.Commands().empty());
}

// Each fixture class needs its own instantiation, and the tests of FloatServicePageTest are not
// repeated for the classes derived from it. XarvelKeyTest uses TEST_F and needs none.
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatServicePageTest, ::testing::Values(kXarvel, kAmbrel), PluginName);
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatMaterialsTest, ::testing::Values(kXarvel, kAmbrel), PluginName);
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatProductionTest, ::testing::Values(kXarvel, kAmbrel), PluginName);
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatHelperToolTest, ::testing::Values(kXarvel, kAmbrel), PluginName);

}  // namespace
}  // namespace float_service_pages_test
