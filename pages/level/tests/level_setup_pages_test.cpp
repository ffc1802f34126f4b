// The level family's pages of menus 1 and 2 on a plug-in of the family
// loaded with dlopen against its simulated instrument: tag and date without
// the descriptor (1.3), the device list with the displacer and the
// nameplate (1.4), the level range units (2.1) and the re-ranging (2.2).
// Every plug-in of the family runs them (TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kTagPage = 19003, kListPage = 19004, kRangePage = 19006, kRerangePage = 19007, kDisplayPage = 19008;
// The tag, range and display pages share this id for their update button. On the re-ranging page,
// and in the question box 19028, the same number is another button.
constexpr int kUpdate = 19001;
constexpr const char* kDateRefusal = "输入日期数据不合理!";
constexpr const char* kAssemblyRefusal = "装配代码不合理!";

// Tests set the simulated instrument first, open a page by menu and entry with Show(), and then
// look at the commands, the boxes and the controls. Show() leaves an empty command record unless
// its last argument is true.
class LevelSetupTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LevelSetupTest() : LevelFixture<>(GetParam()) {}

    // The last standard box, which must be a warning captioned "警告".
    static void ExpectWarning(const std::string& text) {
        // Without a box back() would be undefined, so this check comes first. A fatal failure here
        // ends only this helper, not the calling test.
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, "警告");
        // The icon is one part of the flags beside others such as the buttons, so it is masked out
        // and not compared as a whole.
        EXPECT_NE(box.flags & ui::kMbIconWarning, 0u);
    }
    // Types `text` into `control` of the shown page `dialog`.
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
};

// ---- 1.3 ----

TEST_P(LevelSetupTest, TheTagPageHasNoDescriptorOrMessageField) {
    // The last argument keeps the commands of the show itself in the record, which are what this
    // test is about.
    ASSERT_TRUE(Show(1, 3, kTagPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{12, 13, 16}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // The fields must not exist at all; a hidden control would still be found by Child().
    for (int id : {19010, 19011}) EXPECT_FALSE(Page(kTagPage).Child(id)) << id;
    EXPECT_EQ(Shown(kTagPage, 19007), host.State().tag);
}

TEST_P(LevelSetupTest, DatesAndAssemblyNumbersOutOfRangeAreRefusedAndNothingIsSent) {
    struct Case {
        const char *year, *month, *day, *assembly, *text;
    };
    // Each case spoils one value. The year travels as one byte counted from 1900, so 1900 to 2155
    // fit and 1899 and 2156 are the nearest that do not. The assembly number has three bytes, and
    // 16777216 is the first value beyond them.
    const Case cases[] = {
        {"2024", "13", "15", "1", kDateRefusal}, {"2024", "0", "15", "1", kDateRefusal},
        {"2024", "6", "0", "1", kDateRefusal},   {"2024", "6", "32", "1", kDateRefusal},
        {"1899", "6", "15", "1", kDateRefusal},  {"2156", "6", "15", "1", kDateRefusal},
        {"", "6", "15", "1", kDateRefusal},      {"2024", "6", "15", "16777216", kAssemblyRefusal},
    };
    // The page is opened once for all cases, so each round fills in all four fields; a bad value
    // of the round before would otherwise decide the result.
    ASSERT_TRUE(Show(1, 3, kTagPage));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "-" + c.month + "-" + c.day + " " + c.assembly);
        Enter(kTagPage, 19009, c.year);
        Enter(kTagPage, 19012, c.month);
        Enter(kTagPage, 19013, c.day);
        Enter(kTagPage, 19008, c.assembly);
        // The box must be scripted before the press, which does not return until the box is
        // answered.
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kTagPage, kUpdate));
        EXPECT_TRUE(host.Commands().empty());
        ExpectWarning(c.text);
    }
}

TEST_P(LevelSetupTest, TheTagAndDateGroupAndTheAssemblyGroup) {
    struct Case {
        const char* what;
        const char* tag;
        const char* assembly;
        std::vector<int> commands;
    };
    // A null tag leaves that field untouched, and its group with command 18 is then not sent.
    // Typing only the assembly number must send 19 alone.
    const Case cases[] = {
        {"the assembly number alone", nullptr, "4660", {19}},
        {"tag and assembly number", "LT-9", "4661", {18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(1, 3, kTagPage));
        if (c.tag) Enter(kTagPage, 19007, c.tag);
        Enter(kTagPage, 19008, c.assembly);
        ASSERT_TRUE(Press(kTagPage, kUpdate));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.commands.size())}));
        EXPECT_EQ(host.Commands(), c.commands);
        // This reads the instrument's state and not the page, so it proves that the number
        // arrived.
        EXPECT_EQ(std::to_string(host.State().finalAssembly), c.assembly);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

// Command 18 always writes tag, descriptor and date together. The page has no descriptor field, so
// the plug-in must send back the one it read, or a change of date would overwrite it.
TEST_P(LevelSetupTest, TheDateWriteCarriesTheDescriptorAsLastRead) {
    ASSERT_TRUE(Show(1, 3, kTagPage));
    Enter(kTagPage, 19009, "2008");
    Enter(kTagPage, 19012, "3");
    Enter(kTagPage, 19013, "15");
    ASSERT_TRUE(Press(kTagPage, kUpdate));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent[0].first, 18);
    const Bytes& request = sent[0].second;
    // The 21 bytes are 6 for the tag, 12 for the descriptor and 3 for the date. Packed text takes
    // 6 bits a character, so the 16 characters of the descriptor need 96 bits, or 12 bytes.
    ASSERT_EQ(request.size(), 21u);
    Bytes descriptor;
    tvx::sim::wire::PutPacked(descriptor, host.State().descriptor, 16);
    EXPECT_EQ(Bytes(request.begin() + 6, request.begin() + 18), descriptor);
    EXPECT_EQ(request[18], 15);
    EXPECT_EQ(request[19], 3);
    // The year is sent less 1900: 2008 gives 108. Day and month go before it, in that order.
    EXPECT_EQ(request[20], 108);
}

// The write stops quietly at its first failure.
TEST_P(LevelSetupTest, ARefusedTagWriteWritesNothingMoreAndShowsTheInstrumentsValues) {
    // The tag is kept from before the write, to compare with what the page shows after the
    // refusal.
    const std::string tag = host.State().tag;
    ASSERT_TRUE(Show(1, 3, kTagPage));
    Enter(kTagPage, 19007, "LT-9");
    Enter(kTagPage, 19008, "4660");
    // The refusal is set once the page is up, so it can only meet the write.
    host.Model().refusals.refuse(18, tvx::sim::rc::kInvalidSelection);
    ASSERT_TRUE(Press(kTagPage, kUpdate));
    // The 19 of the assembly group is missing, although its field was changed too: the first
    // failure ends the whole update.
    EXPECT_EQ(host.Commands(), (std::vector<int>{18}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(Shown(kTagPage, 19007), tag);
    EXPECT_NE(Shown(kTagPage, 19008), "4660");
}

TEST_P(LevelSetupTest, WriteProtectionDisablesTheTagPagesFieldsAndUpdate) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(1, 3, kTagPage));
    for (int id : {19007, 19008, 19009, 19012, 19013, kUpdate}) EXPECT_FALSE(Enabled(kTagPage, id)) << id;
    // Button 19000 stays usable, since only the fields and the update are tied to write
    // protection.
    EXPECT_TRUE(Enabled(kTagPage, 19000));
}

// ---- 1.4 ----

std::vector<std::string> Column(const ui::Window& page, int column) {
    // The cells are returned from the top row down, so an index into the result is the row of the
    // list, counted from 0.
    const ui::ListView list(page.Child(19107));
    std::vector<std::string> out;
    for (int row = 0; row < list.GetRowCount(); ++row) out.push_back(list.GetCellText(row, column));
    return out;
}

TEST_P(LevelSetupTest, TheListReadsTheDisplacerAndTheNameplateThenBlock255) {
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    // The twelve steps are one for each command below.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 14, 15, 16, 162, 144, 144, 202, 172, 202}));
    const std::vector<CommandBytes> sent = Sent();
    // Two 202 reads are in the sequence, at positions 9 and 11. They are told apart only by the
    // block number in their data.
    EXPECT_EQ(sent[9].second, Block202(19));
    EXPECT_EQ(sent[11].second, Block202(255));
    EXPECT_TRUE(boxes.empty());
    const std::vector<std::string> titles = Column(Page(kListPage), 0);
    ASSERT_EQ(titles.size(), 30u);
    // Rows 7 to 9 are named product number, model and position number, and the values below show
    // that they are filled from the message, the descriptor and the tag.
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 7, titles.begin() + 10),
              (std::vector<std::string>{"产品编号", "仪表型号", "工位号"}));
    // The last five rows, 25 to 29, close the list with the nameplate's entries and the
    // displacer's number and height.
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 25, titles.end()),
              (std::vector<std::string>{"检验员", "出厂日期", "安装日期", "浮筒号", "浮筒高度"}));
    const std::vector<std::string> values = Column(Page(kListPage), 1);
    EXPECT_EQ(values[7], host.State().message);
    EXPECT_EQ(values[8], host.State().descriptor);
    EXPECT_EQ(values[9], host.State().tag);
}

TEST_P(LevelSetupTest, TheListsValues) {
    struct Case {
        const char* what;
        void (*set)(tvx::sim::InstrumentState&);
        std::size_t row;   // from 0
        const char* shown;
    };
    // The version byte is shown as its two halves in decimal: 0x12 gives 1.2, and 0x0A gives 0 and
    // 10, so 0.10. An alarm selection of 2 has no text and leaves its cell empty.
    const Case cases[] = {
        {"version 0x12", [](tvx::sim::InstrumentState& s) { StoreBlock(s, 255, 0x12, 0); }, 0, "1.2"},
        {"version 0x0A", [](tvx::sim::InstrumentState& s) { StoreBlock(s, 255, 0x0A, 0); }, 0, "0.10"},
        {"no device-table entry", [](tvx::sim::InstrumentState& s) { s.identity.deviceType = 0x7E; }, 1, "0.000"},
        {"alarm selection 2", [](tvx::sim::InstrumentState& s) { s.alarmSelect = 2; }, 18, ""},
        {"manufactured 2008-03-15",
         [](tvx::sim::InstrumentState& s) {
             std::array<std::uint8_t, tvx::sim::level::kNameplateSize> plate{};
             plate.fill(' ');
             // The year counts from 2000, and month and day count from zero: 8, 2 and 14 give
             // 2008-03-15.
             plate[8] = 8, plate[9] = 2, plate[10] = 14;
             plate[11] = 0, plate[12] = 0, plate[13] = 0;
             tvx::sim::level::SetNameplate(s, plate);
         },
         26, "2008-03-15"},
        {"displacer of 800 mm",
         [](tvx::sim::InstrumentState& s) {
             tvx::sim::level::DisplacerRecord d;
             d.height = 800.0f;
             tvx::sim::level::SetDisplacer(s, d);
         },
         29, "800.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is not set back between the cases, so later ones still run with the device
        // type and alarm selection of earlier ones. A new case should depend only on what it sets
        // itself.
        c.set(host.State());
        ASSERT_TRUE(Show(1, 4, kListPage));
        const std::vector<std::string> values = Column(Page(kListPage), 1);
        ASSERT_EQ(values.size(), 30u);
        EXPECT_EQ(values[c.row], c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

// Block 255 is read outside the chain that a refusal breaks off.
TEST_P(LevelSetupTest, ARefusedReadOfTheListStillReadsBlock255) {
    host.Model().refusals.refuse(13, tvx::sim::rc::kInvalidSelection);
    LoadAndStart();
    host.ClearRecords();
    // The answer is waiting before the page opens, because the failure box comes up inside
    // setBtnDown.
    AnswerBox();
    library->setBtnDown(1, 4);
    // After the refused 13 the reads from 14 on are skipped, and only the closing 202 follows.
    // There is one box, and the list still has all its rows.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13, 202}));
    EXPECT_EQ(Sent().back().second, Block202(255));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Column(Page(kListPage), 0).size(), 30u);
}

// ---- 2.1 ----

TEST_P(LevelSetupTest, TheRangePageOffersTheFourLevelUnits) {
    struct Case {
        std::uint8_t unit;
        int selection;
    };
    // The codes 45, 48, 49 and 91 stand in the order of the list. A code the list does not offer
    // gives -1, so that the page names no wrong unit.
    const Case cases[] = {{45, 0}, {48, 1}, {49, 2}, {91, 3}, {253, -1}, {57, -1}, {12, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.unit});
        host.State().rangeUnit = c.unit;
        ASSERT_TRUE(Show(2, 1, kRangePage, true));
        EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
        const ui::ComboBox units(Page(kRangePage).Child(19019));
        ASSERT_EQ(units.GetCount(), 4);
        EXPECT_EQ(units.GetItemText(3), "g/cm3");
        EXPECT_EQ(units.GetCurSel(), c.selection);
        for (int id : {19008, 19011, 19012, 19013}) EXPECT_FALSE(Page(kRangePage).Child(id)) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSetupTest, WithoutAUnitSelectionTheRangeGoesOutInTheInstrumentsUnit) {
    // Code 57 is not in the list, so nothing is selected and the write has to take the unit from
    // the last read.
    host.State().rangeUnit = 57;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kRangePage, 19009, "90");
    ASSERT_TRUE(Press(kRangePage, kUpdate));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 35);
    // The nine bytes are the unit code and two four-byte floats for the range ends.
    ASSERT_EQ(sent[0].second.size(), 9u);
    EXPECT_EQ(sent[0].second[0], 57);
}

TEST_P(LevelSetupTest, AUnitChosenIsWrittenAtOnceAndTheConvertedRangeShown) {
    // The instrument converts its range into the new unit.
    auto& entry = host.Model().commands[44];
    // The original handler is copied before it is replaced. The new one calls this copy; going
    // through entry.handler instead would call itself without end.
    const tvx::sim::CommandHandler answer = entry.handler;
    entry.handler = [answer](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
        // The conversion runs before the original answer, while rangeUnit still holds the old
        // unit. With 800 mm and the new code 48 the upper range becomes 80 cm.
        s.upperRange = tvx::sim::level::FromMillimetres(tvx::sim::level::ToMillimetres(s.upperRange, s.rangeUnit), r.data[0]);
        s.lowerRange = tvx::sim::level::FromMillimetres(tvx::sim::level::ToMillimetres(s.lowerRange, s.rangeUnit), r.data[0]);
        return answer(s, r);
    };
    host.State().rangeUnit = 49;
    host.State().upperRange = 800.0f;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ASSERT_TRUE(ui::test::Select(Page(kRangePage).Child(19019), 1));
    // The choice is sent at once, without the update button, and the range is read again with 15
    // and then 14, so the page shows the instrument's own conversion.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {48}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kRangePage, 19009), "80.000");
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(19019)).GetCurSel(), 1);
}

TEST_P(LevelSetupTest, ARefusedUnitChangeIsReportedAndTheUnitSnapsBack) {
    host.State().rangeUnit = 49;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    host.Model().refusals.refuse(44, tvx::sim::rc::kInvalidSelection);
    // The refused write is answered by a box while Select is still running, so its answer is
    // scripted first.
    ui::test::ExpectMessageBox(ui::kIdOk, "更新失败");
    ASSERT_TRUE(ui::test::Select(Page(kRangePage).Child(19019), 0));
    ExpectWarning("更新失败");
    EXPECT_EQ(host.Commands(), (std::vector<int>{44})) << "no 15 and 14 after a refused 44";
    // The selection goes back to 2, the place of code 49, so the list agrees with the unit the
    // instrument still uses.
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(19019)).GetCurSel(), 2);
}

TEST_P(LevelSetupTest, TheRangeAndTheSerialNumberAreTwoGroups) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kRangePage, 19009, "900");
    Enter(kRangePage, 19007, "4660");
    ASSERT_TRUE(Press(kRangePage, kUpdate));
    // Only the first progress total is checked: two groups, two steps. The commands are likewise
    // compared for the first two alone, which leaves room for reads after the writes.
    EXPECT_EQ(host.ProgressSteps().front(), 2);
    const std::vector<int> commands = host.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2), (std::vector<int>{35, 49}));
    EXPECT_FLOAT_EQ(host.State().upperRange, 900.0f);
    EXPECT_EQ(host.State().sensorSerial, 4660u);
}

TEST_P(LevelSetupTest, AnEmptyOrNonNumericRangeValueIsRefused) {
    // Both kinds of bad input end in the same box here, unlike the cut-off page, where an empty
    // field has its own text.
    for (const char* typed : {"abc", ""}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Show(2, 1, kRangePage));
        Enter(kRangePage, 19010, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kRangePage, kUpdate));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(LevelSetupTest, WriteProtectionDisablesTheRangePage) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // The unit list is among them because choosing a unit writes to the instrument at once.
    for (int id : {19007, 19009, 19010, 19019, kUpdate}) EXPECT_FALSE(Enabled(kRangePage, id)) << id;
}

// ---- 2.2 ----

TEST_P(LevelSetupTest, DecliningTheReRangingSendsNothing) {
    host.State().rangeUnit = 48;
    ASSERT_TRUE(Show(2, 2, kRerangePage));
    EXPECT_EQ(Shown(kRerangePage, 19007), "cm");
    // Both re-ranging buttons ask through the same dialog 19028, and its button 19001 declines.
    // The handler is set anew for each press.
    for (int button : {19000, 19001}) {
        ui::test::OnModal(19028, [](ui::Dialog& box) { ui::test::Click(box, 19001); });
        ASSERT_TRUE(Press(kRerangePage, button));
    }
    // Neither the two writes, 36 and 37, nor the read of 15 that follows a migration may appear.
    for (int command : {36, 37, 15}) EXPECT_EQ(Count(command), 0u) << command;
}

TEST_P(LevelSetupTest, AZeroMigrationWhoseReadFailsShowsItsBoxAndTheRangeAsBefore) {
    ASSERT_TRUE(Show(2, 2, kRerangePage));
    // The texts are taken before the press, as the range shown must not change when it cannot be
    // read again.
    const std::string upper = Shown(kRerangePage, 19008), lower = Shown(kRerangePage, 19009);
    // Command 37 itself goes through and only the read of 15 after it fails. That is still
    // reported as a failed migration, because the new range is unknown.
    host.Model().refusals.refuse(15, tvx::sim::rc::kInvalidSelection);
    // Button 19000 agrees to the question. The failure box comes after it and needs the answer of
    // its own scripted on the next line.
    ui::test::OnModal(19028, [](ui::Dialog& box) { ui::test::Click(box, 19000); });
    AnswerBox();
    ASSERT_TRUE(Press(kRerangePage, 19000));
    EXPECT_EQ(Count(37), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "零点迁移失败，请检查仪表！");
    EXPECT_EQ(boxes[0].caption, "零点迁移");
    EXPECT_EQ(Shown(kRerangePage, 19008), upper);
    EXPECT_EQ(Shown(kRerangePage, 19009), lower);
}

// ---- 2.3 ----

// After a failed read of the show the display lists show no selection, and a
// change of one of them is refused with the read-failure box: 165 would
// carry the other three as no read of this show brought them. Before, the
// lists showed the bytes of the show before and 165 sent them back.
TEST_P(LevelSetupTest, AFailedDisplayReadSendsNoDisplayByteItDidNotBring) {
    constexpr int kLists[] = {19019, 19032, 19042, 19043};
    // The show needs both reads, so refusing either of them must leave all four lists without a
    // selection.
    for (int refused : {164, 15}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(Show(2, 3, kDisplayPage));
        // The first show was good, so the plug-in has display bytes in hand. Going to another page
        // and back makes it read again, this time with a refusal.
        library->setBtnDown(2, 2);
        host.Model().refusals.refuse(static_cast<std::uint8_t>(refused), tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        library->setBtnDown(2, 3);
        for (int id : kLists) EXPECT_EQ(ui::ComboBox(Page(kDisplayPage).Child(id)).GetCurSel(), -1) << id;
        host.ClearRecords();
        // One list gets a choice and the other three stay empty, so an update would have to make
        // up three of the bytes of 165.
        ASSERT_TRUE(ui::test::Select(Page(kDisplayPage).Child(19032), 1));
        AnswerBox();
        ASSERT_TRUE(Press(kDisplayPage, kUpdate));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& box : boxes) EXPECT_NE(box.text.find(kReadFailure), std::string::npos) << box.text;
        // Both scripted answers must have been used, one by the failed show and one by the refused
        // update.
        EXPECT_TRUE(ui::test::ScriptsDone());
        // The boxes gather across the rounds, so they are cleared to let the count of 2 hold for
        // the second command as well.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

// The word of the plug-in names the single instance, so results of several plug-ins running the
// same tests can be told apart.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelSetupTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
