// Xarvel.so and Ambrel.so, the two float flowmeter plug-ins on the flow
// family's room, loaded with dlopen against their simulated instruments:
// their padded captions, the page map, the range units in each
// plug-in's own order (Ambrel's special unit mapped but not listed),
// Xarvel's three-entry display lists and Ambrel's damping-only page.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_api.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/codecs.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace float_plugins_test {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
namespace fs = std::filesystem;

constexpr int kRangePage = 19006, kRerangePage = 19007, kDampingPage = 19008, kZeroPage = 19018;
constexpr int kKeyPage = 19043, kExplainPage = 19047;
constexpr int kUnitList = 19019, kUpdate = 19001;
constexpr const char* kUnreasonableText = "数据不合理 ! ! !";

// One float flowmeter plug-in and what differs between the two.
struct FloatPlugin {
    LevelPlugin plugin;
    // Index 0 belongs to button 1, so subButtons[5] is the entry count of button 6.
    std::vector<int> subButtons;
    std::vector<std::uint8_t> units;   // range units by list position
    // May be smaller than the size of units: a code past this count is known to the plug-in but
    // has no item to select.
    int listedUnits;                   // positions with an item
    std::string itemFive;              // the text of position 5

    // GoogleTest finds this by argument-dependent lookup and prints the plug-in's word as the
    // parameter, where it would otherwise dump raw bytes.
    friend void PrintTo(const FloatPlugin& p, std::ostream* os) { *os << p.plugin.word; }
};

// The two unit orders agree on positions 0 to 4 and part at 5, where Xarvel has 72 and Ambrel puts
// in 240 and moves 72 to 6. That is why the tests below probe position 5.
const FloatPlugin kXarvel{{"Xarvel", "xarvel"}, {4, 4, 1, 2, 2, 3, 2, 1, 1},
                          {19, 78, 138, 75, 121, 72, 74, 131, 17}, 9, "g/h"};
const FloatPlugin kAmbrel{{"Ambrel", "ambrel"}, {4, 4, 1, 2, 2, 2, 2, 1, 1},
                          {19, 78, 138, 75, 121, 240, 72, 74, 131, 17, 253}, 10, "Hm3/h"};

class FloatPluginTest : public LevelFixture<>, public ::testing::WithParamInterface<FloatPlugin> {
protected:
    FloatPluginTest() : LevelFixture<>(GetParam().plugin) {}

    static const FloatPlugin& Float() { return GetParam(); }
    // Button 6 has three entries on Xarvel and two on Ambrel, so the count alone tells whether 6.3
    // exists.
    static bool HasKeyTest() { return Float().subButtons[5] == 3; }
    // Gives -1 when the list has no selection, which is how a code without an item shows.
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    // Only places the text in the field; the tests then press the update button to have it
    // written.
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
};

// The nine buttons, their entry counts and captions in both languages are
// the plug-ins' rows of Plugin/PluginMenu.EveryButtonAndEntryHasItsCaptionInBothLanguages.
TEST_P(FloatPluginTest, TheStartReadsAndShowsPageOne) {
    LoadAndStart();
    // An ASSERT that fails inside the helper leaves only the helper, so this wrapper is needed to
    // stop the test as well.
    ASSERT_NO_FATAL_FAILURE(ExpectPageOneReadAndShown());
}

TEST_P(FloatPluginTest, EveryPageFindsItsTextsInThePluginsLanguageFile) {
    struct Entry {
        int button, sub, dialog;
    };
    // 6.3 is left out because only one of the two plug-ins has it, and this table is run on both.
    const Entry entries[] = {{1, 3, 19003}, {1, 4, 19004}, {2, 1, 19006}, {2, 2, 19007}, {2, 3, 19008},
                             {2, 4, 19009}, {4, 2, 19018}, {5, 2, 19040}, {6, 1, 19041}, {6, 2, 19042},
                             {7, 1, 19045}, {7, 2, 19047}, {8, 1, 19049}, {9, 1, 19054}};
    LoadAndStart();
    // The plug-in is loaded once and the pages are opened one after another, so each is also
    // reached from the page before it.
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::to_string(e.button) + "." + std::to_string(e.sub));
        library->setBtnDown(e.button, e.sub);
        const ui::Window page = Page(e.dialog);
        ASSERT_TRUE(page);
        // A combo box's own text does not reveal its unselected items, so the items are walked one
        // by one. The window text is searched for the words anywhere, while an item has to be
        // exactly "Not found" to fail.
        for (const ui::Window& child : page.Children()) {
            EXPECT_EQ(child.GetText().find("Not found"), std::string::npos) << child.Id();
            if (child.Kind() != ui::ControlKind::ComboBox) continue;
            const ui::ComboBox list(child);
            for (int i = 0; i < list.GetCount(); ++i)
                EXPECT_NE(list.GetItemText(i), "Not found") << child.Id() << " item " << i;
        }
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_P(FloatPluginTest, EntriesShowTheFamilysPagesAndAmbrelHasNoKeyTest) {
    struct Case {
        int button, sub, dialog;
    };
    LoadAndStart();
    // 7.2 has to come last: on Ambrel the 6.3 press below must leave the page that was open before
    // it, and the check expects that to be the explain page.
    for (const Case& c : {Case{4, 2, kZeroPage}, Case{2, 2, kRerangePage}, Case{7, 2, kExplainPage}}) {
        SCOPED_TRACE(std::to_string(c.button) + "." + std::to_string(c.sub));
        library->setBtnDown(c.button, c.sub);
        ASSERT_TRUE(Page(c.dialog));
        EXPECT_TRUE(Page(c.dialog).IsVisible());
    }
    // Drops the commands of the pages opened above, so that the empty record below speaks for 6.3
    // alone.
    host.ClearRecords();
    library->setBtnDown(6, 3);
    // The page is tested for existence, not just visibility: without the entry its window is never
    // created.
    EXPECT_EQ(static_cast<bool>(Page(kKeyPage)), HasKeyTest());
    if (HasKeyTest()) {
        EXPECT_TRUE(Page(kKeyPage).IsVisible());
    } else {
        EXPECT_TRUE(host.Commands().empty()) << "6.3 does nothing";
        EXPECT_TRUE(Page(kExplainPage).IsVisible());
    }
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// A program folder of its own whose Chinese language file the test writes.
class FloatCaptionTest : public FloatPluginTest {
protected:
    // The built file is read through the link first, because the path is gone once the link is
    // removed. fs::remove takes away the link itself and not its target, so the build's folder
    // stays whole. The new folder starts without a language file, so each test has to write one
    // before it loads the plug-in.
    void SetUp() override {
        FloatPluginTest::SetUp();
        const fs::path language = fs::path(folder_.Path()) / "Language";
        const fs::path built = fs::path(folder_.Path()) / LanguageFile(0);
        std::ifstream in(built, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        builtChinese_ = text.str();
        fs::remove(language);   // the link to the build's folder
        fs::create_directories(language / "CHINESE");
    }
    tvx::plugin::testing::PrivateProgramFolder folder_;
    std::string builtChinese_;
};

TEST_P(FloatCaptionTest, CaptionsAndTheTextsWithoutOneArePadded) {
    // Only these few keys exist, so every other caption takes the missing-key path. A key's number
    // need not be the entry's: 4.2 reads IDC_BUTTON3, and "Never" sits under IDC_BUTTON2 to show
    // up if 4.2 were looked up by its own number. 6.3 does read IDC_BUTTON3.
    folder_.Write(LanguageFile(0), "[ListBtn]\nIDC_BUTTON10=Medium\n[FRAME4]\nIDC_BUTTON2=Never\nIDC_BUTTON3=Zero\n"
                                   "[FRAME6]\nIDC_BUTTON3=Keys\n");
    LoadAndStart(0);
    // Captions are filled with spaces to ten characters: "Medium" has six letters and gets four
    // spaces, "Not found" has nine and gets one. The main index counts from 0, so 7 is the eighth
    // button.
    EXPECT_EQ(library.ButtonText(7, kMainButtonTextSize), "Medium    ");
    EXPECT_EQ(library.ButtonText(0, kMainButtonTextSize), "Not found ") << "a missing key";
    // The nine buttons have indexes 0 to 8, so 9 is the first one outside. This text has a capital
    // F, unlike the one for a missing key, which tells the two paths apart.
    EXPECT_EQ(library.ButtonText(9, kMainButtonTextSize), "Not Found ") << "outside the menu";
    struct Sub {
        int button, sub;
        std::string expected;
    };
    // Unlike the main buttons, an entry outside the menu gets the same lower-case text as a
    // missing key, so these cases cannot be told apart by their result.
    const Sub subs[] = {
        {4, 2, "Zero      "},                                   // IDC_BUTTON3 of FRAME4
        {6, 3, HasKeyTest() ? "Keys      " : "Not found "},     // Ambrel's menu ends at 6.2
        {1, 1, "Not found "},                                   // a missing key
        {9, 2, "Not found "},                                   // outside the menu
    };
    for (const Sub& s : subs)
        EXPECT_EQ(library.SubButtonText(s.button, s.sub, kSubButtonTextSize), s.expected) << s.button << "." << s.sub;
}

TEST_P(FloatCaptionTest, AMissingUnitTextShowsNotFoundAndKeepsItsCode) {
    // The item keys count from 4001, so position 5 has key 4006. The text is part of the search,
    // which ties the line to this plug-in's own unit.
    const std::string line = "IDC_LIST4006=" + Float().itemFive;
    std::string text = builtChinese_;
    const std::size_t at = text.find(line);
    // Stops the test if the built file no longer has the line; erase would otherwise be called
    // with npos and throw.
    ASSERT_NE(at, std::string::npos);
    // The count runs from the start of the key up to and including the newline, so the whole line
    // goes and its neighbours stay as they were.
    text.erase(at, text.find('\n', at) + 1 - at);
    folder_.Write(LanguageFile(0), text);
    // 19 is at position 0 in both plug-ins, so choosing position 5 below is a real change of unit.
    host.State().rangeUnit = 19;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kUnitList)).GetItemText(5), "Not found");
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 5));
    ASSERT_FALSE(Sent().empty());
    // Only the first command is compared, since reads follow the write. The code comes from the
    // position and not from the text, so a lost text does not change what is sent.
    EXPECT_EQ(Sent().front(), (CommandBytes{44, {Float().units[5]}}));
}

// ---- 2.1 ----

TEST_P(FloatPluginTest, TheRangeUnitsStandInThePluginsOwnOrder) {
    // Position 8 on Xarvel and 9 on Ambrel, which is code 17 on both. It checks that the last item
    // is still matched correctly after the shift at position 5.
    const std::uint8_t lastListed = Float().units[static_cast<std::size_t>(Float().listedUnits - 1)];
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // 240 is listed on Ambrel only; 253 on neither (Ambrel maps it past its items).
    const Case cases[] = {{Float().units[5], 5},
                          {lastListed, Float().listedUnits - 1},
                          {240, Float().units[5] == 240 ? 5 : -1},
                          {253, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kRangePage, true));
        // These reads stay the same whatever the unit, including one the list cannot show.
        EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
        const ui::ComboBox units(Page(kRangePage).Child(kUnitList));
        // The item count is fixed by the plug-in. On Ambrel 253 maps to position 10 while the
        // items end at 9, so nothing is selected and no item is added for it.
        ASSERT_EQ(units.GetCount(), Float().listedUnits);
        EXPECT_EQ(units.GetItemText(5), Float().itemFive);
        EXPECT_EQ(units.GetCurSel(), c.selection);
        EXPECT_EQ(Shown(kRangePage, 19009), "10.000") << "the other fields filled as usual";
        ASSERT_TRUE(EndAndUnload());
    }
}

// A unit without an item must survive an update of the other fields. If the empty selection of -1
// were turned into a code, the instrument's unit would change without the user touching it.
TEST_P(FloatPluginTest, PositionFiveSendsThePluginsCodeAndAnUnlistedUnitGoesBackAsRead) {
    host.State().rangeUnit = 253;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(Selection(kRangePage, kUnitList), -1);
    // The changed field gives Update something to write; the unit list is left alone.
    Enter(kRangePage, 19009, "12");
    ASSERT_TRUE(Press(kRangePage, kUpdate));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0].first, 35);
    // Nine bytes are one for the unit and four for each of the two range floats. The size is
    // asserted before the first byte is read.
    ASSERT_EQ(Sent()[0].second.size(), 9u);
    EXPECT_EQ(Sent()[0].second[0], 253) << "no selection: the unit as read";

    host.ClearRecords();
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 5));
    // Choosing a unit writes it at once with 44, without Update, and then reads 15 and 14 again,
    // in that order.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {Float().units[5]}}, {15, {}}, {14, {}}}));
    // One progress run covers the write and both reads, hence three steps.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // The selection still stands at 5 after the page was filled from the new reads.
    EXPECT_EQ(Selection(kRangePage, kUnitList), 5);
}

INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatPluginTest, ::testing::Values(kXarvel, kAmbrel),
                         [](const ::testing::TestParamInfo<FloatPlugin>& info) { return info.param.plugin.word; });
// A derived fixture is a suite of its own, so it needs its own instantiation for its tests to run.
// It does not repeat the tests of FloatPluginTest.
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatCaptionTest, ::testing::Values(kXarvel, kAmbrel),
                         [](const ::testing::TestParamInfo<FloatPlugin>& info) { return info.param.plugin.word; });

// ---- 2.3 of Xarvel: three-entry display lists ----

class XarvelDampingTest : public LevelFixture<> {
protected:
    XarvelDampingTest() : LevelFixture<>(kXarvel.plugin) {}
    // Four bytes in the order the page writes back with 165. As the tests below show, the first
    // belongs to list 19019, the second to 19042 and the third to 19032; the fourth keeps its
    // value in both of them.
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    static int Selection(int control) { return ui::ComboBox(Page(kDampingPage).Child(control)).GetCurSel(); }
};

// The lists have items for codes 0 to 2 only. A 5 leaves them without a selection, and the code
// that was read has to go back unchanged when another setting is written.
TEST_F(XarvelDampingTest, ACodeFiveShowsNoSelectionAndGoesBackAsFive) {
    SetDisplay({5, 5, 1, 2});
    ASSERT_TRUE(Show(2, 3, kDampingPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 164}));
    for (int list : {19019, 19042}) {
        EXPECT_EQ(ui::ComboBox(Page(kDampingPage).Child(list)).GetCount(), 3) << list;
        EXPECT_EQ(Selection(list), -1) << list;
    }
    // Cleared so that the next check sees only the press on the untouched page.
    host.ClearRecords();
    ASSERT_TRUE(Press(kDampingPage, kUpdate));
    EXPECT_TRUE(host.Commands().empty()) << "an untouched page sends nothing";

    ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(19032), 2));
    ASSERT_TRUE(Press(kDampingPage, kUpdate));
    // One changed list sends all four bytes: {5, 5, 1, 2} becomes {5, 5, 2, 2}. Both fives come
    // from the read, as their lists have no selection to take a code from.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {5, 5, 2, 2}}}));
    // 47 is HART's write of the transfer function. It must not go out here, because the
    // characteristic is not writable on this page.
    EXPECT_EQ(Count(47), 0u);
}

TEST_F(XarvelDampingTest, AListedCodeIsChosenAndProtectionLocksTheListsButNotUpdate) {
    SetDisplay({0, 2, 1, 1});
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    // The second byte, 2, selects the third item: here code and position are the same number.
    EXPECT_EQ(Selection(19042), 2);
    ASSERT_TRUE(ui::test::Select(Page(kDampingPage).Child(19019), 1));
    ASSERT_TRUE(Press(kDampingPage, kUpdate));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {1, 2, 1, 1}}}));
    // The protection is set between two loads, so the second Show opens the page with it already
    // in force.
    ASSERT_TRUE(EndAndUnload());

    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    for (int id : {19007, 19018, 19019, 19032, 19042, 19043}) EXPECT_FALSE(Enabled(kDampingPage, id)) << id;
    // Update stays enabled under protection, so the lock lies in the fields and not in the button.
    EXPECT_TRUE(Enabled(kDampingPage, kUpdate));
}

// ---- 2.3 of Ambrel: the damping alone ----

class AmbrelDampingTest : public LevelFixture<> {
protected:
    AmbrelDampingTest() : LevelFixture<>(kAmbrel.plugin) {}
    // -1 stands for a transfer function that has no item in the list.
    static int Characteristic() { return ui::ComboBox(Page(kDampingPage).Child(19018)).GetCurSel(); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
};

// Command 15 carries both the damping and the transfer function, so one read fills the page. Codes
// 0 and 1 select their items, and 2 has none and leaves the list empty.
TEST_F(AmbrelDampingTest, ReadsCommand15AloneAndShowsTheCharacteristicOnly) {
    struct Case {
        std::uint8_t transfer;
        int selection;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, -1}}) {
        SCOPED_TRACE(int{c.transfer});
        host.State().transferFunction = c.transfer;
        host.State().damping = 1.0f;
        ASSERT_TRUE(Show(2, 3, kDampingPage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(Shown(kDampingPage, 19007), "1.000");
        EXPECT_EQ(Characteristic(), c.selection);
        EXPECT_FALSE(Enabled(kDampingPage, 19018)) << "never enabled";
        // The control itself is missing, not just hidden or locked: 19019 is a display list on
        // Xarvel's page of the same dialog id.
        EXPECT_FALSE(Page(kDampingPage).Child(19019)) << "no display settings";
        EXPECT_EQ(Shown(kDampingPage, kUpdate), "写入");
        EXPECT_EQ(Shown(kDampingPage, 19022), "电流输出特性：");
        ASSERT_TRUE(EndAndUnload());
    }
}

// The typed text is compared with the shown text and not with the value. "1.000" equals what the
// page shows and sends nothing, while "1.0" differs and is written, although it is the same
// number: 3F 80 00 00 is 1.0 as a big-endian float.
TEST_F(AmbrelDampingTest, OnlyAChangedTextIsWrittenWithCommand34) {
    struct Case {
        const char* typed;
        std::vector<CommandBytes> sent;
        bool refused;   // the typed-input box
    };
    const Case cases[] = {
        {"1.000", {}, false},                                  // unchanged: nothing, refilled
        {"1.0", {{34, Bytes{0x3F, 0x80, 0x00, 0x00}}}, false},  // compared as text
        {"2.5", {{34, FloatBytes(2.5f)}}, false},
        {"abc", {}, true},
        {"", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set again in every round, because an earlier round may have written another damping to
        // the same simulated instrument.
        host.State().damping = 1.0f;
        ASSERT_TRUE(Show(2, 3, kDampingPage));
        Enter(kDampingPage, 19007, c.typed);
        // The script is set up only for input that cannot be read as a number, the empty text
        // included. ScriptsDone below then proves that the box really came.
        if (c.refused) ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonableText);
        ASSERT_TRUE(Press(kDampingPage, kUpdate));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(Count(47), 0u);
        // The field is refilled from the instrument's value with three decimals, so after "2.5" it
        // shows "2.500". A refused input is left out of this check.
        if (!c.refused) { EXPECT_EQ(Shown(kDampingPage, 19007), tvx::hart::FormatFloat(host.State().damping, 3)); }
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(ui::test::ScriptsDone());
        ASSERT_TRUE(EndAndUnload());
    }
}

// Both values must end in the same box: Ambrel's profile leaves quietRefusalValue unset, so no
// value is refused silently.
TEST_F(AmbrelDampingTest, ARefusedWriteShowsTheFailureBoxWhateverTheValue) {
    for (const char* typed : {"2.5", "8046"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(2, 3, kDampingPage));
        // Set after Show, and only for 34, so the page opens normally and just the write fails.
        host.Model().refusals.refuse(34, tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        Enter(kDampingPage, 19007, typed);
        ASSERT_TRUE(Press(kDampingPage, kUpdate));
        // The refused write is sent once and not tried again.
        EXPECT_EQ(Count(34), 1u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(level::testing::kReadFailure, 0), 0u) << boxes[0].text;
        // The list of boxes lives as long as the fixture, so without this the next round would
        // count two.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(AmbrelDampingTest, UnderProtectionTheFieldIsLockedAndWriteSendsNothing) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kDampingPage));
    EXPECT_FALSE(Enabled(kDampingPage, 19007));
    EXPECT_FALSE(Enabled(kDampingPage, 19018));
    EXPECT_TRUE(Enabled(kDampingPage, kUpdate));
    // The button can be pressed, but the locked field still holds the text as read, so there is no
    // change to send.
    ASSERT_TRUE(Press(kDampingPage, kUpdate));
    EXPECT_TRUE(host.Commands().empty());
}

}  // namespace
}  // namespace float_plugins_test
