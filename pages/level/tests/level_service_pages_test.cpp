// The level family's pages of menus 6, 7.3 and 8.1 on a plug-in of the
// family loaded with dlopen against its simulated instrument: the material
// and installation codes (6.1), the self-test (6.2), the three-key test with
// its pictures (6.3), the operating instructions (7.3) and the displacer
// parameters with the nameplate (8.1). Every plug-in of the family runs
// them (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "level_key_checks.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace level_service_pages_test {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

// These dialog ids recur as control ids: 19041 to 19043 are pages here, yet 19042 and 19043 are
// also lists on the materials page. The helpers therefore take the dialog first and the control
// second.
constexpr int kMaterialsPage = 19041, kSelfTestPage = 19042, kKeyPage = 19043, kExplainPage = 19047;
constexpr int kDisplacerPage = 19049;
// The key page uses the same two ids for its start and stop buttons.
constexpr int kReadButton = 19000, kWriteButton = 19001;
constexpr const char* kCommandFailed = "命令发送失败!";

// The tests of 6.1, 6.2, 7.3 and 8.1 run on this fixture directly, and the key test derives from
// it. The helpers look up the page at each call, so they can be used again after a page has been
// unloaded and shown anew.
class LevelServicePagesTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelServicePagesTest() : LevelFixture<>(GetParam()) {}

    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    // -1 stands for no selection, which is how the pages show a code that has no item in the list.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Visible(int dialog, int control) { return Page(dialog).Child(control).IsVisible(); }
    // The last standard box: `text`, caption "警告", the warning icon.
    static void ExpectWarning(const std::string& text) {
        // An ASSERT inside a helper leaves only the helper, not the calling test. It is needed
        // here because back() below requires at least one record.
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "警告");
        EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
    }
    // The request of the only command `command` sent.
    Bytes RequestOf(int command) const {
        // Returns the first match, so a test that expects a single request should check
        // host.Commands() too. ADD_FAILURE is used because ASSERT macros cannot return from a
        // function with a result; the empty bytes then fail the caller's comparison as well.
        for (const CommandBytes& c : Sent())
            if (c.first == command) return c.second;
        ADD_FAILURE() << "command " << command << " was not sent";
        return {};
    }
    // Protected as command 15 reports it (page 2.4 reads it).
    void Protect() {
        // The state is set first, because showing page 2.4 is what makes the plug-in read it.
        // Tests call this before they show the page whose controls they check.
        host.State().writeProtect = 1;
        ASSERT_TRUE(Show(2, 4, 19009));
    }
};

// ---- 6.1: material and installation information ----

constexpr std::array<int, 7> kMaterialLists{19018, 19019, 19032, 19042, 19043, 19044, 19045};

void SetInstallationCodes(tvx::sim::InstrumentState& s, std::array<std::uint8_t, 7> seven) {
    // The array starts zeroed, so codes beyond the seven are stored as 0. The 255s expected at the
    // end of command 129 therefore do not come from the instrument.
    std::array<std::uint8_t, tvx::sim::pressure::kMaterialCount> codes{};
    std::copy(seven.begin(), seven.end(), codes.begin());
    tvx::sim::pressure::SetMaterials(s, codes);
}

TEST_P(LevelServicePagesTest, TheInstallationCodesSelectTheirItemsAndTheFocusIsOnRead) {
    // Each position belongs to the list at the same index of kMaterialLists: the leading 5 selects
    // "侧置式" in 19018 and the final 2 selects "20平方厘米" in 19045.
    SetInstallationCodes(host.State(), {5, 3, 1, 1, 0, 1, 2});
    ASSERT_TRUE(Show(6, 1, kMaterialsPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{128}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    const std::vector<std::string> items{"侧置式", "PN  16.0 Mpa", "<=400摄氏度", "螺纹连接",
                                         "碳钢", "螺纹接口伴热式ZG1/2”", "20平方厘米"};
    for (std::size_t i = 0; i < kMaterialLists.size(); ++i)
        EXPECT_EQ(Shown(kMaterialsPage, kMaterialLists[i]), items[i]) << kMaterialLists[i];
    EXPECT_TRUE(Page(kMaterialsPage).Child(kReadButton).HasFocus());
    EXPECT_EQ(Shown(kMaterialsPage, kWriteButton), "更新");

    // A choice moves the focus back to "读取".
    Page(kMaterialsPage).Child(19019).SetFocus();
    ASSERT_TRUE(Choose(kMaterialsPage, 19019, 0));
    EXPECT_TRUE(Page(kMaterialsPage).Child(kReadButton).HasFocus());
}

TEST_P(LevelServicePagesTest, AnUnknownCodeShowsNoSelectionAndGoesBackAsRead) {
    // Code 6 has no item in the first list, one past the 5 used in the test above.
    SetInstallationCodes(host.State(), {6, 3, 1, 1, 0, 1, 2});
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    EXPECT_EQ(Selection(kMaterialsPage, 19018), -1);

    // Unchanged: nothing is sent.
    ASSERT_TRUE(Press(kMaterialsPage, kWriteButton));
    EXPECT_TRUE(host.Commands().empty());

    ASSERT_TRUE(Choose(kMaterialsPage, 19045, 0));
    ASSERT_TRUE(Press(kMaterialsPage, kWriteButton));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // Only the seventh code follows the new choice, from 2 to 0. The unknown 6 goes back as read
    // instead of being replaced by a list index, and the last four bytes are 255.
    EXPECT_EQ(RequestOf(129), (Bytes{6, 3, 1, 1, 0, 1, 0, 255, 255, 255, 255}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(LevelServicePagesTest, TheInstallationPageBoxesAndItsProtection) {
    // A failed read: the plug-in's box "读取信息失败!".
    host.Model().refusals.refuse(128, tvx::sim::rc::kInvalidSelection);
    // The page's own box is answered through AnswerBox and lands in `boxes`. The standard box of
    // the failed write further down is announced with ExpectMessageBox and read from
    // MessageBoxes().
    AnswerBox();
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "读取信息失败!");
    EXPECT_EQ(boxes[0].caption, "警告");
    ASSERT_TRUE(EndAndUnload());

    // A failed write: the plain box "命令发送失败!".
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    host.Model().refusals.refuse(129, tvx::sim::rc::kInvalidSelection);
    // A real change is needed here, since an unchanged page sends no 129 and the refusal would
    // never be met.
    ASSERT_TRUE(Choose(kMaterialsPage, 19018, 2));
    ui::test::ExpectMessageBox(ui::kIdOk, kCommandFailed);
    ASSERT_TRUE(Press(kMaterialsPage, kWriteButton));
    ExpectWarning(kCommandFailed);
    ASSERT_TRUE(EndAndUnload());

    Protect();
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    // Protection locks what could change the instrument, the lists and the write button. Reading
    // stays possible.
    for (int id : kMaterialLists) EXPECT_FALSE(Enabled(kMaterialsPage, id)) << id;
    EXPECT_FALSE(Enabled(kMaterialsPage, kWriteButton));
    EXPECT_TRUE(Enabled(kMaterialsPage, kReadButton));
}

// ---- 6.2: self-test ----

TEST_P(LevelServicePagesTest, TheSelfTestShowsTheStatusBytes) {
    struct Case {
        std::array<std::uint8_t, 6> status;
        std::vector<std::string> shown;   // A/D, internal RAM, external RAM, EEPROM, reset
    };
    // The first status byte works the other way round from the rest: 1 means the EEPROM is normal
    // and 0 that it is not. Setting the last three bytes, with the first at 1, turns the other
    // four results to "异常" and leaves the EEPROM at "正常".
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0}, {"正常", "正常", "正常", "正常", "正常"}},
        {{0, 0, 0, 0, 0, 0}, {"正常", "正常", "正常", "异常", "正常"}},
        {{1, 0, 0, 1, 0x80, 1}, {"异常", "异常", "异常", "正常", "异常"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.status));
        // The status is read once, when the page is shown, so each case sets it first and then
        // loads the page again.
        host.State().additionalStatus = c.status;
        ASSERT_TRUE(Show(6, 2, kSelfTestPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
        std::vector<std::string> shown;
        for (int id : {19007, 19008, 19009, 19010, 19011}) shown.push_back(Shown(kSelfTestPage, id));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Shown(kSelfTestPage, 19020), "AD 状态：");
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- 6.3: the three keys ----

constexpr const char* kPressed = kKeyPressedText;
// Pictures are reported with the same two strings as the texts, which lets one expected vector
// serve for both.
constexpr const char* kReleased = kKeyReleasedText;

// Adds the polling of command 244 to the service fixture. The polls run on while the page is
// shown, so tests wait for a number of them instead of expecting an exact list of commands.
class LevelKeyTest : public LevelServicePagesTest {
protected:
    std::size_t Polls() const { return Count(244); }
    bool StartAndWait(std::size_t n) {
        // The count is taken before the button is pressed, so a poll sent at once is included. A
        // timeout after 10 seconds is returned as false for the caller's ASSERT_TRUE.
        const std::size_t before = Polls();
        if (!Press(kKeyPage, 19000)) return false;
        const bool ok = ui::WaitServing([&] { return Polls() >= before + n; }, 10s);
        // The counter can reach its target while a display update is still queued; serving the
        // posted messages lets the page catch up before the test reads it.
        ui::ServePosted();
        return ok;
    }
    static std::vector<std::string> Texts() { return ThreeKeyTexts(); }
    static std::vector<std::string> Pictures() { return ThreeKeyPictures(); }
};

TEST_P(LevelKeyTest, EachKeyShowsItsBitAndTheStopShowsThemReleased) {
    struct Case {
        std::uint8_t keys;
        std::vector<std::string> shown;   // ZERO, SPAN, MODE
    };
    // A clear bit means a pressed key. 0x16 has all three bits set, so everything is released.
    // 0x12 lacks 0x04, which is SPAN. 0x04 has only that bit, so ZERO and MODE, held by 0x10 and
    // 0x02, are pressed.
    const Case cases[] = {
        {0x16, {kReleased, kReleased, kReleased}},
        {0x12, {kReleased, kPressed, kReleased}},
        {0x00, {kPressed, kPressed, kPressed}},
        {0x04, {kPressed, kReleased, kPressed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.keys));
        // The script has to be in place before the start, or the first polls would be answered
        // with other keys.
        tvx::sim::pressure::SetKeyScript(host.State(), {{c.keys, 0, 0}});
        ASSERT_TRUE(Show(6, 3, kKeyPage));
        EXPECT_TRUE(host.Commands().empty());   // showing sends nothing
        EXPECT_EQ(Pictures(), (std::vector<std::string>{kReleased, kReleased, kReleased}));
        ASSERT_TRUE(StartAndWait(2));
        EXPECT_FALSE(Enabled(kKeyPage, 19000));
        EXPECT_EQ(Texts(), c.shown);
        EXPECT_EQ(Pictures(), c.shown);
        // "停止": the released pictures, the texts as the last answer gave them.
        ASSERT_TRUE(Press(kKeyPage, 19001));
        ui::ServePosted();
        EXPECT_EQ(Texts(), c.shown);
        EXPECT_EQ(Pictures(), (std::vector<std::string>{kReleased, kReleased, kReleased}));
        EXPECT_TRUE(Enabled(kKeyPage, 19000));
        const std::size_t polls = Polls();
        // The condition can never become true, so this serves messages for the full 30 ms. A poll
        // that outlived the stop would show in the count compared below.
        ui::WaitServing([] { return false; }, 30ms);
        EXPECT_EQ(Polls(), polls);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelKeyTest, ThePollsFollowEachOtherAndAFailedOneChangesNothing) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    EXPECT_EQ(Texts(), (std::vector<std::string>{kReleased, kPressed, kReleased}));
    // The refusal and the new keys together, between two polls: no poll in
    // flight answers the new keys before the refusal holds.
    host.Between([](tvx::sim::DeviceModel& m) {
        // Refuses the first 244 from here and each one after it. If a refused answer were still
        // evaluated, the new 0x16 would show SPAN as released.
        m.refusals.refuse(244, tvx::sim::rc::kBusy, 1, tvx::sim::Refusal::FromThenOn);
        tvx::sim::pressure::SetKeyScript(m.state, {{0x16, 0, 0}});
    });
    const std::size_t before = Polls();
    // Five further polls show that a refusal does not end the polling; the display has to stay at
    // the 0x12 picture throughout.
    ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= before + 5; }, 10s));
    ui::ServePosted();
    EXPECT_EQ(Texts(), (std::vector<std::string>{kReleased, kPressed, kReleased}));
    EXPECT_EQ(Pictures(), (std::vector<std::string>{kReleased, kPressed, kReleased}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    ASSERT_TRUE(Press(kKeyPage, 19001));
}

TEST_P(LevelKeyTest, LeavingDuringTheTestSaysSoAndEndsThePollsBeforeTheNextPage) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x12, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    ui::test::ExpectMessageBox(ui::kIdOk, "未退出按键检测，系统将自动退出!");
    // The button is pressed on the library directly, so the plug-in stays loaded and the key page
    // is left while its polls are running. The box opens inside this call, so its answer is
    // prepared above.
    library->setBtnDown(1, 2);
    const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "未退出按键检测，系统将自动退出!");
    const std::vector<int> commands = host.Commands();
    // The first command other than 244 belongs to the page being entered. No 244 may come after
    // it, which proves that the polling ended before that page began to read.
    const auto first = std::find_if(commands.begin(), commands.end(), [](int c) { return c != 244; });
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::count(first, commands.end(), 244), 0);
    const std::size_t polls = Polls();
    ui::WaitServing([] { return false; }, 30ms);
    EXPECT_EQ(Polls(), polls);

    // Shown again: nothing sent, "启动" enabled, the key display kept.
    host.ClearRecords();
    library->setBtnDown(6, 3);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Enabled(kKeyPage, 19000));
    EXPECT_EQ(Texts(), (std::vector<std::string>{kReleased, kPressed, kReleased}));

    // Left while idle: no box.
    library->setBtnDown(1, 2);
    // The count of 1 is the box from the first leaving, which is still recorded; a second box
    // would make it 2.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

// ---- 7.3: operating instructions ----

TEST_P(LevelServicePagesTest, TheInstructionsAreEightParagraphs) {
    ASSERT_TRUE(Show(7, 3, kExplainPage, true));
    EXPECT_TRUE(host.Commands().empty());
    const std::string text = Shown(kExplainPage, 19007);
    std::size_t paragraphs = 0;
    // The search resumes four characters on, past the whole separator, so no separator is counted
    // twice. Each paragraph ends with one, the last included, so the count equals the number of
    // paragraphs.
    for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos; at = text.find("\r\n\r\n", at + 4)) ++paragraphs;
    EXPECT_EQ(paragraphs, 8u);
    EXPECT_EQ(text.rfind("1. ", 0), 0u);
    EXPECT_EQ(text.find("Not found"), std::string::npos);
    EXPECT_EQ(Shown(kExplainPage, 19020), "操作说明：");
}

TEST_P(LevelServicePagesTest, AnEmptyInstructionSectionShowsEightNotFound) {
    namespace fs = std::filesystem;
    tvx::plugin::testing::PrivateProgramFolder folder;
    // The language files without the section.
    const fs::path language = fs::path(folder.Path()) / "Language";
    // The language folder is a link to shared files. Its target must be read before the link is
    // removed; a real folder with changed copies then takes its place and the shared files stay as
    // they are.
    const fs::path original = fs::read_symlink(language);
    fs::remove(language);
    for (const char* file : {"CHINESE/", "ENGLISH/"}) {
        fs::create_directories(language / file);
        for (const fs::directory_entry& e : fs::directory_iterator(original / file)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            // The search can start from the beginning each time, because the replacement no longer
            // contains "[USEREXPLAIN]" and the loop must end. 13 is the length of that text.
            for (std::size_t at = s.find("[USEREXPLAIN]"); at != std::string::npos; at = s.find("[USEREXPLAIN]"))
                s.replace(at, 13, "[USEREXPLAIN_GONE]");
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the page is shown.
            std::ofstream(language / file / e.path().filename(), std::ios::binary) << s;
        }
    }
    ASSERT_TRUE(Show(7, 3, kExplainPage));
    std::string expected;
    for (int i = 0; i < 8; ++i) expected += "Not found\r\n\r\n";
    EXPECT_EQ(Shown(kExplainPage, 19007), expected);
    // The plug-in is unloaded while `folder` still exists; it is destroyed only when the test
    // returns.
    ASSERT_TRUE(EndAndUnload());
}

// ---- 8.1: displacer parameters and nameplate ----

constexpr std::array<int, 9> kWorkingDensityFields{19016, 19017, 19050, 19029, 19030, 19031, 19131, 19132, 19138};
// Both arrays are made of triples. Level mode shows the middle control of each triple, interface
// mode the outer two, density mode none, and an unknown type shows all nine.
constexpr std::array<int, 9> kCalDensityFields{19012, 19013, 19014, 19026, 19027, 19028, 19128, 19129, 19130};

// An instrument with a displacer record, a nameplate and a calibration.
void SetDisplacerInstrument(tvx::sim::InstrumentState& s, std::uint8_t measureType, std::uint8_t calType,
                            std::uint8_t year = 8) {
    tvx::sim::level::DisplacerRecord d;
    // The values are distinct so that a mix-up shows: densityA appears in 19050 and densityB in
    // 19017.
    d.height = 812.5f;
    d.densityA = 0.75f;
    d.densityB = 1.25f;
    d.measureType = measureType;
    tvx::sim::level::SetDisplacer(s, d);
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
    // Both texts are padded to eight characters, which fixes the layout: inspector in bytes 0 to
    // 7, two dates of three bytes from 8, number from 14.
    const std::string inspector = "LI      ", number = "FT-7    ";
    std::copy(inspector.begin(), inspector.end(), plate.begin());
    // Month and day are stored counting from zero and the year from 2000, so 8, 2, 14 is shown as
    // 2008, 3 and 15.
    plate[8] = year, plate[9] = 2, plate[10] = 14;   // 2008-03-15
    plate[11] = 9, plate[12] = 0, plate[13] = 0;     // 2009-01-01
    std::copy(number.begin(), number.end(), plate.begin() + 14);
    tvx::sim::level::SetNameplate(s, plate);
    // Block 2 carries the calibration type in its first byte, and block 23 the two calibration
    // densities: 0.8 appears in 19014 and 1.1 in 19013.
    StoreBlock(s, 2, calType, 0);
    StoreBlock(s, 23, 0, 0, 0.8f, 1.1f);
}

TEST_P(LevelServicePagesTest, TheDisplacerPageReadsSixCommandsAndShowsTheRecord) {
    SetDisplacerInstrument(host.State(), 0, 0);
    ASSERT_TRUE(Show(8, 1, kDisplacerPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    const std::vector<CommandBytes> sent = Sent();
    const std::vector<CommandBytes> expected{{13, {}}, {12, {}}, {144, {}}, {172, {}}, {202, Block202(2)},
                                             {202, Block202(23)}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Shown(kDisplacerPage, 19007), host.State().message);
    // The padding is removed for display; the write of command 173 puts it back.
    EXPECT_EQ(Shown(kDisplacerPage, 19008), "LI");
    EXPECT_EQ(Shown(kDisplacerPage, 19010), "FT-7");
    EXPECT_EQ(Shown(kDisplacerPage, 19011), "812.500");
    EXPECT_EQ(Shown(kDisplacerPage, 19017), "1.250");
    EXPECT_EQ(Shown(kDisplacerPage, 19050), "0.750");
    EXPECT_EQ(Shown(kDisplacerPage, 19018), "2008");
    EXPECT_EQ(Shown(kDisplacerPage, 19019), "3");
    EXPECT_EQ(Shown(kDisplacerPage, 19032), "15");
    EXPECT_EQ(Shown(kDisplacerPage, 19042), "2009");
    EXPECT_EQ(Shown(kDisplacerPage, 19015), "液位");
    EXPECT_EQ(Shown(kDisplacerPage, 19013), "1.100");
    EXPECT_EQ(Shown(kDisplacerPage, 19014), "0.800");
    // Level: the working density alone, the calibration density alone.
    for (int id : kWorkingDensityFields) EXPECT_EQ(Visible(kDisplacerPage, id), id == 19017 || id == 19030 || id == 19132) << id;
    for (int id : kCalDensityFields) EXPECT_EQ(Visible(kDisplacerPage, id), id == 19013 || id == 19027 || id == 19129) << id;
}

TEST_P(LevelServicePagesTest, TheDensityFieldsFollowTheTypes) {
    struct Case {
        std::uint8_t measureType, calType;
        const char* calText;
        std::vector<int> workingShown, calShown;
    };
    // The measurement type decides the working density fields and the calibration type the other
    // nine. An unknown type hides nothing, has no list item and reads "未知".
    const Case cases[] = {
        {1, 1, "界位", {19016, 19050, 19029, 19031, 19131, 19138}, {19012, 19014, 19026, 19028, 19128, 19130}},
        {2, 2, "密度", {}, {}},
        {7, 5, "未知", {kWorkingDensityFields.begin(), kWorkingDensityFields.end()},
         {kCalDensityFields.begin(), kCalDensityFields.end()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.measureType));
        SetDisplacerInstrument(host.State(), c.measureType, c.calType);
        ASSERT_TRUE(Show(8, 1, kDisplacerPage));
        EXPECT_EQ(Shown(kDisplacerPage, 19015), c.calText);
        // The list index equals the type for 0 to 2; anything above has no item.
        EXPECT_EQ(Selection(kDisplacerPage, 19045), c.measureType <= 2 ? c.measureType : -1);
        for (int id : kWorkingDensityFields)
            EXPECT_EQ(Visible(kDisplacerPage, id), std::count(c.workingShown.begin(), c.workingShown.end(), id) == 1) << id;
        for (int id : kCalDensityFields)
            EXPECT_EQ(Visible(kDisplacerPage, id), std::count(c.calShown.begin(), c.calShown.end(), id) == 1) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelServicePagesTest, TheNameplateGoesOutAsTypedAndADateOutsideTheListsAsRead) {
    struct Case {
        const char* what;
        std::uint8_t year;
        int yearSelection;
        std::uint8_t yearSent;
    };
    // Year byte 56 has no item in the year list. The page then shows no selection, and the write
    // must send the byte as it was read rather than an index of -1.
    const Case cases[] = {{"2008", 8, 8, 8}, {"year byte 56", 56, -1, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplacerInstrument(host.State(), 0, 0, c.year);
        ASSERT_TRUE(Show(8, 1, kDisplacerPage));
        EXPECT_EQ(Selection(kDisplacerPage, 19018), c.yearSelection);
        Enter(kDisplacerPage, 19008, "ab");
        Enter(kDisplacerPage, 19010, "FX-12");
        ASSERT_TRUE(Press(kDisplacerPage, kWriteButton));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        // Only the group that was changed goes out, so the message, the model and the displacer
        // parameters cause no command here.
        EXPECT_EQ(host.Commands(), (std::vector<int>{173}));
        // Twenty-two bytes: the inspector as typed, in lower case and padded to eight, then both
        // dates in their stored form, then the number padded to eight.
        const Bytes expected{0x61, 0x62, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, c.yearSent, 2, 14, 9, 0, 0,
                             'F',  'X',  '-',  '1',  '2',  0x20, 0x20, 0x20};
        EXPECT_EQ(RequestOf(173), expected);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelServicePagesTest, TheDisplacerParametersGoOutByTheType) {
    struct Case {
        const char* what;
        std::uint8_t measureType;
        int choose;                 // -1: the type as read
        int field;
        const char* text;
        float densityA, densityB;   // what 145 carries
        std::uint8_t typeSent;
    };
    // Only the density that was edited replaces the value read; the other goes out as stored. In
    // the third case the new type is the only change, since 812.500 is the height already shown.
    // In the last one the unknown 7 is kept.
    const Case cases[] = {
        {"the working density in level mode", 0, -1, 19017, "1.5", 0.75f, 1.5f, 0},
        {"the light density in interface mode", 1, -1, 19050, "0.5", 0.5f, 1.25f, 1},
        {"density chosen: both as read", 0, 2, 19011, "812.500", 0.75f, 1.25f, 2},
        {"no type: the type as read", 7, -1, 19011, "900", 0.75f, 1.25f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplacerInstrument(host.State(), c.measureType, 0);
        ASSERT_TRUE(Show(8, 1, kDisplacerPage));
        if (c.choose >= 0) {
            ASSERT_TRUE(Choose(kDisplacerPage, 19045, c.choose));
            // The fields disappear at the choice itself, before anything is written.
            for (int id : kWorkingDensityFields) EXPECT_FALSE(Visible(kDisplacerPage, id)) << id;
        }
        Enter(kDisplacerPage, c.field, c.text);
        ASSERT_TRUE(Press(kDisplacerPage, kWriteButton));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(host.Commands(), (std::vector<int>{145}));
        const float height = c.field == 19011 ? static_cast<float>(std::stod(c.text)) : 812.5f;
        // Command 145 carries height, both densities and type together, so the expected request is
        // built whole, with the unedited values taken from the stored record.
        Bytes expected = Guard();
        expected.push_back(49);
        for (const std::uint8_t b : FloatBytes(height)) expected.push_back(b);
        expected.push_back(91);
        for (const std::uint8_t b : FloatBytes(c.densityA)) expected.push_back(b);
        expected.push_back(91);
        for (const std::uint8_t b : FloatBytes(c.densityB)) expected.push_back(b);
        expected.push_back(c.typeSent);
        EXPECT_EQ(RequestOf(145), expected);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelServicePagesTest, TheModelGoesOutWithTheTagAndDateAsRead) {
    SetDisplacerInstrument(host.State(), 0, 0);
    ASSERT_TRUE(Show(8, 1, kDisplacerPage));
    Enter(kDisplacerPage, 19009, "DLT-100");
    ASSERT_TRUE(Press(kDisplacerPage, kWriteButton));
    EXPECT_EQ(host.Commands(), (std::vector<int>{18}));
    // Command 18 writes tag, descriptor and date in one request. The page offers only the
    // descriptor here, so the other two must come from the earlier read. The texts are packed
    // ASCII, four characters in three bytes: 6 bytes for the tag and 12 for the descriptor.
    Bytes expected;
    tvx::sim::wire::PutPacked(expected, host.State().tag, 8);
    tvx::sim::wire::PutPacked(expected, "DLT-100", 16);
    for (const std::uint8_t b : host.State().date) expected.push_back(b);
    EXPECT_EQ(RequestOf(18), expected);
    // Compared as a prefix, because the descriptor is sent with a fixed length of 16 characters.
    EXPECT_EQ(host.State().descriptor.rfind("DLT-100", 0), 0u);
}

TEST_P(LevelServicePagesTest, AFailedMessageWriteKeepsTheDisplacerParametersBack) {
    SetDisplacerInstrument(host.State(), 0, 0);
    ASSERT_TRUE(Show(8, 1, kDisplacerPage));
    host.Model().refusals.refuse(17, tvx::sim::rc::kInvalidSelection);
    Enter(kDisplacerPage, 19007, "PN-0042");
    Enter(kDisplacerPage, 19011, "900");
    ui::test::ExpectMessageBox(ui::kIdOk, kCommandFailed);
    ASSERT_TRUE(Press(kDisplacerPage, kWriteButton));
    // Two groups were changed, so the progress has two steps. After the refusal of 17 the second
    // is not sent, and the stored height stays 812.5 instead of 900.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{17}));
    ExpectWarning(kCommandFailed);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(tvx::sim::level::StoredDisplacer(host.State()).height, 812.5f);
}

TEST_P(LevelServicePagesTest, ANonNumericHeightOrDensityIsRefusedBeforeAnything) {
    struct Case {
        std::uint8_t measureType;
        int field;
        const char* text;
    };
    // The cases cover a text, an empty field, a number with a trailing letter and one too large
    // for a double. Type 1 is used for 19016 and 19050 because level mode hides them.
    const Case cases[] = {{0, 19011, "abc"}, {0, 19011, ""}, {0, 19017, "1.2x"}, {1, 19016, ""}, {1, 19050, "1e999"}};
    SetDisplacerInstrument(host.State(), 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " \"" + c.text + "\"");
        SetDisplacerInstrument(host.State(), c.measureType, 0);
        ASSERT_TRUE(Show(8, 1, kDisplacerPage));
        // A valid change to the message goes along with the bad value. Were the check made group
        // by group, command 17 would go out before the refusal.
        Enter(kDisplacerPage, 19007, "CHANGED TOO");
        Enter(kDisplacerPage, c.field, c.text);
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kDisplacerPage, kWriteButton));
        EXPECT_TRUE(host.Commands().empty());
        ExpectWarning(kUnreasonable);
        EXPECT_EQ(Shown(kDisplacerPage, c.field), c.text);   // left as typed
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelServicePagesTest, AfterAFailedReadAGroupCarryingWhatItDidNotReadIsRefusedAndSendsNothing) {
    // Before, each of these sent its group with the record's zeros and
    // blanks: 18 with a blank tag and the date 00/00/1900, 173 with the
    // dates zeroed, 145 with both densities 0 and the measurement type 0.
    struct Case {
        const char* what;
        int silent;
        int field;
        const char* typed;
        int write;
    };
    // Each row pairs a read that gets no answer with an edit in the group that depends on it, and
    // with the write command that must then be absent.
    const Case cases[] = {
        {"13: the model", 13, 19009, "DLT-100", 18},
        {"172: the inspector", 172, 19008, "ab", 173},
        {"144: the height", 144, 19011, "900", 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Type 1 is stored because a record that was never read would carry 0; the comparison at
        // the end would reveal such a write.
        SetDisplacerInstrument(host.State(), 1, 0);
        const auto stored = tvx::sim::level::StoredDisplacer(host.State());
        host.SetSilent({c.silent});
        AnswerBox();
        ASSERT_TRUE(Show(8, 1, kDisplacerPage));
        // The instrument answers again before the write, so a missing command is the page's own
        // decision and not the result of a dead connection.
        host.SetSilent({});
        ASSERT_EQ(boxes.size(), 1u) << "the show's read failure";
        if (c.silent == 144) {
            for (int id : {19011, 19016, 19050}) EXPECT_EQ(Shown(kDisplacerPage, id), "") << id;
            EXPECT_EQ(Selection(kDisplacerPage, 19045), -1);
        }
        Enter(kDisplacerPage, c.field, c.typed);
        AnswerBox();
        ASSERT_TRUE(Press(kDisplacerPage, kWriteButton));
        EXPECT_EQ(Count(c.write), 0u);
        // One box from showing the page and one from the refused write. Each needed its own
        // AnswerBox beforehand.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u);
        EXPECT_EQ(tvx::sim::level::StoredDisplacer(host.State()).measureType, stored.measureType);
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelServicePagesTest, AProtectedInstrumentDisablesEveryFieldOfTheDisplacerPage) {
    SetDisplacerInstrument(host.State(), 0, 0);
    Protect();
    ASSERT_TRUE(Show(8, 1, kDisplacerPage));
    for (int id : {19007, 19008, 19009, 19010, 19011, 19016, 19017, 19050, 19018, 19019, 19032, 19042, 19043, 19044,
                   19045, kWriteButton})
        EXPECT_FALSE(Enabled(kDisplacerPage, id)) << id;
    EXPECT_TRUE(Enabled(kDisplacerPage, kReadButton));
}

TEST_P(LevelServicePagesTest, AFailedReadShowsTheReadFailureBoxAndStops) {
    host.Model().refusals.refuse(144, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Show(8, 1, kDisplacerPage, true));
    // The reads stop at the refused one: 172 and both 202 reads of a full fill are missing.
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 144}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Plugin, LevelServicePagesTest,
                         ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// The key fixture is a suite of its own and needs its own instantiation. It inherits the helpers
// of LevelServicePagesTest but not the tests, so those do not run twice.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelKeyTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level_service_pages_test
}  // namespace level::testing
