// The torque-tube room's service pages on a plug-in of the room loaded with
// dlopen against its simulated instrument: the materials with the
// nameplate (6.1), the key test of four keys (6.3) and the operating
// instructions (7.2). Every plug-in of the room runs them
// (TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace corvel_service_pages_test {
namespace {

using namespace std::chrono_literals;

// Runs the pages inside the loaded plug-in and judges them from both ends: the contents of
// controls, found by dialog and control id, and the command numbers and bytes that reach the
// simulated instrument. A test writes raw values into host.State(), calls Show with button,
// sub-entry and page id, acts through Press, Choose or Enter, and compares Sent() or
// host.Commands(). Loops over cases end a round with EndAndUnload, so the next Show starts over.
constexpr int kMaterialsPage = 19041, kKeyPage = 19043, kExplainPage = 19047;
// The order is that of the first seven bytes of command 129, so position i here belongs to code i.
constexpr std::array<int, 7> kInstallationLists{19018, 19019, 19032, 19042, 19043, 19044, 19045};
// Year, month and day of manufacture, then of installation, in the order of nameplate bytes 8 to
// 13. The list index equals the byte: months and days count from 0 and years from 2000, so 10, 2,
// 4 is 2010-03-05.
constexpr std::array<int, 6> kDateLists{19046, 19047, 19048, 19049, 19050, 19051};
constexpr const char* kPressed = "按下";
constexpr const char* kReleased = "未按下";

class CorvelServiceTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    CorvelServiceTest() : LevelFixture<>(GetParam()) {}

    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static void ExpectWarning(const std::string& text) {
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "警告");
        EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
    }
    void SetInstallationCodes(std::array<std::uint8_t, 7> seven) {
        std::array<std::uint8_t, tvx::sim::pressure::kMaterialCount> codes{};
        std::copy(seven.begin(), seven.end(), codes.begin());
        tvx::sim::pressure::SetMaterials(host.State(), codes);
    }
    // Inspector "INSP", made 2010-03-05, installed 2012-06-07, float "F-17".
    void SetBenchNameplate() {
        // The nameplate holds eight characters of inspector, six date bytes and eight characters
        // of number, both texts padded with blanks; hence the offsets 8 and 14.
        std::array<std::uint8_t, tvx::sim::level::kNameplateSize> b{};
        const std::string inspector = "INSP    ", number = "F-17    ";
        std::copy(inspector.begin(), inspector.end(), b.begin());
        const std::array<std::uint8_t, 6> dates{10, 2, 4, 12, 5, 6};
        std::copy(dates.begin(), dates.end(), b.begin() + 8);
        std::copy(number.begin(), number.end(), b.begin() + 14);
        tvx::sim::level::SetNameplate(host.State(), b);
    }
    // 173's request for the bench nameplate with `inspector` in front.
    static Bytes Nameplate(const std::string& inspector, std::array<std::uint8_t, 6> dates = {10, 2, 4, 12, 5, 6}) {
        Bytes b;
        for (std::size_t i = 0; i < 8; ++i) b.push_back(i < inspector.size() ? static_cast<std::uint8_t>(inspector[i]) : 0x20);
        b.insert(b.end(), dates.begin(), dates.end());
        for (char c : std::string("F-17    ")) b.push_back(static_cast<std::uint8_t>(c));
        return b;
    }
    // Packs with the program's own writer, four characters into three bytes: 8 characters take 6
    // bytes, 16 take 12 and 32 take 24.
    static Bytes PackedText(const std::string& text, std::size_t chars) {
        tvx::hart::RequestWriter r;
        r.Packed(text, chars);
        return Bytes(r.Data().begin(), r.Data().end());
    }
};

// ---- 6.1 ----

TEST_P(CorvelServiceTest, TheMaterialsPageReadsFourCommandsAndShowsTheNameplate) {
    SetInstallationCodes({6, 22, 4, 1, 5, 5, 2});
    SetBenchNameplate();
    host.State().message = "PRODUCT 42";
    host.State().descriptor = "LT-901 MODEL";
    ASSERT_TRUE(Show(6, 1, kMaterialsPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{13, 12, 172, 128}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    // Code 22 in the second list and code 5 in the sixth have no item and give -1, while the fifth
    // list does have an item for 5. A code past its list must not fall back to some other item.
    const std::array<int, 7> selections{6, -1, 4, 1, 5, -1, 2};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(Selection(kMaterialsPage, kInstallationLists[i]), selections[i]) << i;
    EXPECT_EQ(Shown(kMaterialsPage, 19007), "PRODUCT 42");
    EXPECT_EQ(Shown(kMaterialsPage, 19008), "INSP");
    EXPECT_EQ(Shown(kMaterialsPage, 19009), "LT-901 MODEL");
    EXPECT_EQ(Shown(kMaterialsPage, 19010), "F-17");
    const std::array<int, 6> dates{10, 2, 4, 12, 5, 6};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(Selection(kMaterialsPage, kDateLists[i]), dates[i]) << i;
    EXPECT_TRUE(Page(kMaterialsPage).Child(19000).HasFocus());
    // Nothing changed: nothing sent.
    host.ClearRecords();
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    EXPECT_EQ(host.Commands(), (std::vector<int>{}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // The codes without an item go back as read.
    ASSERT_TRUE(Choose(kMaterialsPage, 19018, 0));
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    // One changed list sends the group as a whole: the seven codes, then four bytes of 255. The
    // two lists without a selection return 22 and 5.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{129, Bytes{0, 22, 4, 1, 5, 5, 2, 255, 255, 255, 255}}}));
}

TEST_P(CorvelServiceTest, EachChangedGroupGoesOutInItsOrder) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<CommandBytes> sent;
    };
    // One character over the 32 that command 17 carries; the last one is cut and no warning
    // appears.
    const std::string longNumber(33, 'N');
    const Case cases[] = {
        {"the inspector", [] { Enter(kMaterialsPage, 19008, "ABC"); }, {{173, Nameplate("ABC")}}},
        {"the installation date only", [] { ASSERT_TRUE(Choose(kMaterialsPage, 19049, 20)); },
         {{173, Nameplate("INSP", {10, 2, 4, 20, 5, 6})}}},
        {"33 characters of product number", [&] { Enter(kMaterialsPage, 19007, longNumber); },
         {{17, PackedText(std::string(32, 'N'), 32)}}},
        {"a list, the model and the float date",
         [] {
             ASSERT_TRUE(Choose(kMaterialsPage, 19019, 21));
             Enter(kMaterialsPage, 19009, "NEW MODEL");
             ASSERT_TRUE(Choose(kMaterialsPage, 19048, 0));
         },
         {{129, Bytes{0, 21, 0, 0, 0, 0, 0, 255, 255, 255, 255}},
          {173, Nameplate("INSP", {10, 2, 0, 12, 5, 6})},
          {18, [] {
               // 18 carries tag, descriptor and date together, so the unchanged tag LT-901 has to
               // go out again with the new model.
               Bytes b = PackedText("LT-901", 8);
               const Bytes model = PackedText("NEW MODEL", 16);
               b.insert(b.end(), model.begin(), model.end());
               return b;
           }()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetInstallationCodes({0, 0, 0, 0, 0, 0, 0});
        SetBenchNameplate();
        host.State().tag = "LT-901";
        ASSERT_TRUE(Show(6, 1, kMaterialsPage));
        c.change();
        ASSERT_TRUE(Press(kMaterialsPage, 19001));
        std::vector<CommandBytes> sent = Sent();
        ASSERT_GE(sent.size(), c.sent.size());
        // The refill reads nothing; 18 ends with the record's date.
        sent.resize(c.sent.size());
        // 6 bytes of tag, 12 of model and 3 of date make 21; cutting to 18 leaves the date out of
        // the comparison.
        if (!sent.empty() && sent.back().first == 18 && sent.back().second.size() == 21) sent.back().second.resize(18);
        EXPECT_EQ(sent, c.sent);
        // Makes up for the shortened list above: the count of all commands shows that nothing else
        // was sent. The progress, too, has one step for each changed group.
        EXPECT_EQ(host.Commands().size(), c.sent.size());
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.sent.size())}));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// A date byte past its list shows no selection and goes back as read.
TEST_P(CorvelServiceTest, ADateOutsideItsListsIsSentBackAsRead) {
    SetBenchNameplate();
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> b = tvx::sim::level::StoredNameplate(host.State());
    b[8] = 31;    // 2031
    b[9] = 12;    // month 13
    b[10] = 31;   // day 32
    tvx::sim::level::SetNameplate(host.State(), b);
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    for (int id : {19046, 19047, 19048}) EXPECT_EQ(Selection(kMaterialsPage, id), -1) << id;
    // The new number alone makes the nameplate a changed group. 173 then sends all of it, so the
    // three dates without a selection have to come from the bytes read.
    Enter(kMaterialsPage, 19010, "F-18");
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    Bytes expected = Nameplate("INSP", {31, 12, 31, 12, 5, 6});
    const std::string number = "F-18    ";
    std::copy(number.begin(), number.end(), expected.begin() + 14);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{173, expected}}));
}

TEST_P(CorvelServiceTest, ARefusedInstallationWriteEndsTheWrite) {
    SetBenchNameplate();
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    ASSERT_TRUE(Choose(kMaterialsPage, 19018, 3));
    Enter(kMaterialsPage, 19007, "NEW");
    Enter(kMaterialsPage, 19008, "NEW");
    Enter(kMaterialsPage, 19009, "NEW");
    host.Model().refusals.refuse(129, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    ASSERT_TRUE(Press(kMaterialsPage, 19001));
    EXPECT_EQ(host.Commands(), (std::vector<int>{129}));
    // The progress was set up for the four changed groups, although the first refusal ended the
    // write.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    ExpectWarning("命令发送失败!");
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
    // The typed NEW is gone: after the failure the page shows the inspector it had read.
    EXPECT_EQ(Shown(kMaterialsPage, 19008), "INSP");
}

TEST_P(CorvelServiceTest, WriteProtectionLeavesOnlyTheMaterialsRead) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, 19009));
    ASSERT_TRUE(Show(6, 1, kMaterialsPage));
    for (int id : kInstallationLists) EXPECT_FALSE(Enabled(kMaterialsPage, id)) << id;
    for (int id : kDateLists) EXPECT_FALSE(Enabled(kMaterialsPage, id)) << id;
    for (int id : {19007, 19008, 19009, 19010, 19001}) EXPECT_FALSE(Enabled(kMaterialsPage, id)) << id;
    EXPECT_TRUE(Enabled(kMaterialsPage, 19000));
}

// ---- 6.3 ----

// A, B, C, D: state text, pressed picture, released picture.
struct FourKey {
    int state, pressed, released;
};
// The control ids follow no order, so the table ties each key to its three controls; Texts() and
// Pictures() return their results in this order.
constexpr std::array<FourKey, 4> kFourKeys{{
    {19022, 19031, 19109}, {19021, 19030, 19118}, {19027, 19108, 19119}, {19020, 19029, 19120}}};

class CorvelKeyTest : public CorvelServiceTest {
protected:
    std::size_t Polls() const { return Count(244); }
    bool StartAndWait(std::size_t n) {
        // Counts from the polls already made, so an earlier run does not shorten the wait. The
        // result is false if the button cannot be pressed or n further polls do not come within 10
        // s. ServePosted then handles what is queued before the caller reads the controls.
        const std::size_t before = Polls();
        if (!Press(kKeyPage, 19000)) return false;
        const bool ok = ui::WaitServing([&] { return Polls() >= before + n; }, 10s);
        ui::ServePosted();
        return ok;
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const FourKey& k : kFourKeys) out.push_back(Shown(kKeyPage, k.state));
        return out;
    }
    static std::vector<std::string> Pictures() {
        std::vector<std::string> out;
        for (const FourKey& k : kFourKeys) {
            const bool pressed = Page(kKeyPage).Child(k.pressed).IsVisible();
            const bool released = Page(kKeyPage).Child(k.released).IsVisible();
            // Uses the same two words as the state texts, so one expected list serves both. A pair
            // with both or neither picture visible yields a third text that matches no
            // expectation.
            out.push_back(pressed && !released ? kPressed : released && !pressed ? kReleased : "both or none");
        }
        return out;
    }
};

TEST_P(CorvelKeyTest, EachOfTheFourKeysShowsItsBit) {
    const std::vector<std::string> allReleased(4, kReleased);
    struct Case {
        std::uint8_t keys;
        std::vector<std::string> shown;   // A, B, C, D
    };
    // A cleared bit means pressed, and bits 1 to 4 (0x1E) are the four keys. 0x16 lacks bit 3 and
    // shows C; 0x0E lacks bit 4 and shows A. The fifth case sets just the other four bits and
    // still shows all keys pressed, so those bits are ignored.
    const Case cases[] = {
        {0x1E, allReleased},
        {0x00, {kPressed, kPressed, kPressed, kPressed}},
        {0x16, {kReleased, kReleased, kPressed, kReleased}},
        {0xFF, allReleased},
        {0x01 | 0x20 | 0x40 | 0x80, {kPressed, kPressed, kPressed, kPressed}},
        {0x0E, {kPressed, kReleased, kReleased, kReleased}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.keys));
        tvx::sim::pressure::SetKeyScript(host.State(), {{c.keys, 0, 0}});
        ASSERT_TRUE(Show(6, 3, kKeyPage));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(StartAndWait(2));
        EXPECT_EQ(Texts(), c.shown);
        EXPECT_EQ(Pictures(), c.shown);
        ASSERT_TRUE(Press(kKeyPage, 19001));
        ui::ServePosted();
        // Stopping keeps the last state texts but puts all pictures back to released.
        EXPECT_EQ(Texts(), c.shown);
        EXPECT_EQ(Pictures(), allReleased);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(CorvelKeyTest, LeavingDuringTheTestSaysSoOnceAndStopsBeforeTheNextPage) {
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x16, 0, 0}});
    ASSERT_TRUE(Show(6, 3, kKeyPage));
    ASSERT_TRUE(StartAndWait(2));
    ui::test::ExpectMessageBox(ui::kIdOk, "未退出按键检测，系统将自动退出!");
    library->setBtnDown(1, 2);
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    const std::vector<int> commands = host.Commands();
    // The first command other than 244 belongs to the page being entered. No 244 may follow it, so
    // the polling has ended before that page starts to read.
    const auto first = std::find_if(commands.begin(), commands.end(), [](int c) { return c != 244; });
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::count(first, commands.end(), 244), 0);
    host.ClearRecords();
    // Coming back does not resume the test, and leaving again without a start raises no second
    // box.
    library->setBtnDown(6, 3);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(Enabled(kKeyPage, 19000));
    library->setBtnDown(1, 2);
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

// ---- 7.2 ----

TEST_P(CorvelServiceTest, TheInstructionsAreTheEightParagraphs) {
    ASSERT_TRUE(Show(7, 2, kExplainPage, true));
    EXPECT_TRUE(host.Commands().empty());
    const std::string text = Shown(kExplainPage, 19007);
    std::size_t paragraphs = 0;
    // A paragraph ends with an empty line, the last one too, so counting the separators counts the
    // paragraphs. Going on at at + 4 steps over the whole separator.
    for (std::size_t at = text.find("\r\n\r\n"); at != std::string::npos; at = text.find("\r\n\r\n", at + 4)) ++paragraphs;
    EXPECT_EQ(paragraphs, 8u);
    EXPECT_EQ(text.find("Not found"), std::string::npos);
}

TEST_P(CorvelServiceTest, InstructionsOfTwoParagraphsShowSixNotFound) {
    namespace fs = std::filesystem;
    tvx::plugin::testing::PrivateProgramFolder folder;
    // The language files with only TEXT1 and TEXT2 in the section.
    const fs::path language = fs::path(folder.Path()) / "Language";
    // Language is a link, so its target is noted before the link goes. remove takes away the link
    // alone, and the rewritten copies then go into a real directory of that name.
    const fs::path original = fs::read_symlink(language);
    fs::remove(language);
    for (const char* sub : {"CHINESE/", "ENGLISH/"}) {
        fs::create_directories(language / sub);
        for (const fs::directory_entry& e : fs::directory_iterator(original / sub)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            // GONE has the length of TEXT and no longer matches the key, so searching from the
            // start again comes to an end.
            for (const char* key : {"TEXT3=", "TEXT4=", "TEXT5=", "TEXT6=", "TEXT7=", "TEXT8="})
                for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key)) s.replace(at, 4, "GONE");
            // Here the replacement contains the key itself, so the search must go on behind its
            // start; beginning again at 0 would never end.
            for (std::size_t at = s.find("TEXT1="); at != std::string::npos; at = s.find("TEXT1=", at + 1))
                s.replace(at, s.find('\n', at) - at, "TEXT1=First.");
            for (std::size_t at = s.find("TEXT2="); at != std::string::npos; at = s.find("TEXT2=", at + 1))
                s.replace(at, s.find('\n', at) - at, "TEXT2=Second.");
            // The unnamed stream is closed at the end of the statement, so the file is complete
            // before the page reads it.
            std::ofstream(language / sub / e.path().filename(), std::ios::binary) << s;
        }
    }
    ASSERT_TRUE(Show(7, 2, kExplainPage));
    std::string expected = "First.\r\n\r\nSecond.\r\n\r\n";
    for (int i = 0; i < 6; ++i) expected += "Not found\r\n\r\n";
    EXPECT_EQ(Shown(kExplainPage, 19007), expected);
    ASSERT_TRUE(EndAndUnload());
}

INSTANTIATE_TEST_SUITE_P(Plugin, CorvelServiceTest,
                         ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// CorvelKeyTest is a suite of its own, so its tests need their own instantiation; that of the base
// class does not cover them.
INSTANTIATE_TEST_SUITE_P(Plugin, CorvelKeyTest, ::testing::Values(LevelPlugin{TVX_CORVEL_PLUGIN, TVX_CORVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace corvel_service_pages_test
}  // namespace level::testing
