// Rostiv.so loaded with dlopen against the simulated "rostiv" instrument:
// page 8.1, the float. The five reads, the fields and boxes of the record,
// codes beyond a box's list; the five groups written 17, 145, 129, 173 and
// then 175, with the skips after a refusal; the nameplate's eight bytes;
// refused numbers; a short float answer; write protection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "level_fixture.h"
#include "ui/app.h"

namespace level::testing {
namespace {

// The cases follow one path: seed the simulated instrument, show page 8.1 so that it reads the
// five commands, edit controls by id, press the write button, then compare the recorded requests
// and the refilled fields. The byte builders below serve both as instrument state and as expected
// requests, so their layout must match the wire. Cases that loop unload the plug-in after each
// round, and those that change the instrument's values call Reset first. 19049 is both the page's
// id and the id of its density unit list, so a bare number has to be read by where it is used.
constexpr int kRostivFloatPage = 19049, kRostivFloatRead = 19000, kRostivFloatWrite = 19001;
constexpr const char* kRostivWriteFailed = "命令发送失败!";

// The float data of 174: depth unit and depth, volume unit and volume,
// weight unit and weight, material, type.
std::array<std::uint8_t, tvx::sim::level::kFloatDataSize> RostivFloatBytes(std::uint8_t depthUnit, float depth,
                                                                           std::uint8_t material, std::uint8_t type) {
    // The layout gives the offsets used further down: depth unit at 0, depth at 1 to 4, volume
    // unit at 5, volume at 6 to 9, weight unit at 10, weight at 11 to 14, material at 15, type at
    // 16.
    Bytes b{depthUnit};
    const auto put = [&b](float value) {
        const Bytes f = FloatBytes(value);
        b.insert(b.end(), f.begin(), f.end());
    };
    put(depth);
    b.push_back(0);   // cm3
    put(250.0f);
    b.push_back(1);   // kg
    put(1.5f);
    b.push_back(material);
    b.push_back(type);
    std::array<std::uint8_t, tvx::sim::level::kFloatDataSize> out{};
    // Copies as many bytes as the array holds, so kFloatDataSize must not exceed the 17 bytes
    // appended above.
    std::copy_n(b.begin(), out.size(), out.begin());
    return out;
}

// The nameplate of 172: the model, the two dates, the float number.
std::array<std::uint8_t, tvx::sim::level::kNameplateSize> RostivNameplate(std::array<std::uint8_t, 3> made,
                                                                         std::array<std::uint8_t, 3> installed) {
    // Starts zeroed, so a text shorter than its eight bytes is padded with zeros. The model stands
    // at 0, the manufacture date at 8, the installation date at 11 and the float number at 14; a
    // model of more than eight characters would run into the dates.
    std::array<std::uint8_t, tvx::sim::level::kNameplateSize> b{};
    const std::string model = "UQK-01", number = "F2024";
    std::copy(model.begin(), model.end(), b.begin());
    std::copy(made.begin(), made.end(), b.begin() + 8);
    std::copy(installed.begin(), installed.end(), b.begin() + 11);
    std::copy(number.begin(), number.end(), b.begin() + 14);
    return b;
}

// 128: mounting form, nominal pressure, explosion protection, medium
// temperature, connection, body material, connection size.
void RostivInstallation(tvx::sim::InstrumentState& s, std::array<std::uint8_t, 7> codes) {
    // Only the first seven codes are given; the rest of the array stays 0 and comes back as the
    // four trailing zeros of a 129 request.
    std::array<std::uint8_t, tvx::sim::pressure::kMaterialCount> install{};
    std::copy(codes.begin(), codes.end(), install.begin());
    tvx::sim::pressure::SetMaterials(s, install);
}

class RostivFloatTest : public LevelFixture<> {
protected:
    // Seeds the instrument in the constructor, so a case may change single values before its first
    // Show.
    RostivFloatTest() : LevelFixture<>(LevelPlugin{"Rostiv", "rostiv"}) { Reset(); }
    // The instrument as every case begins with it.
    void Reset() {
        host.State().message = "P-2024-0815";
        tvx::sim::level::SetFloatData(host.State(), RostivFloatBytes(49, 600.0f, 4, 1));
        tvx::sim::level::SetMediumDensity(host.State(), 91, 850.0f);
        // The year counts from 2000 while month and day count from 0: {24, 4, 14} is shown as
        // 2024, 5, 15 and {25, 0, 1} as 2025, 1, 2.
        tvx::sim::level::SetNameplate(host.State(), RostivNameplate({24, 4, 14}, {25, 0, 1}));
        RostivInstallation(host.State(), {1, 5, 2, 3, 0, 2, 1});
    }
    static void Enter(int control, const std::string& text) { Page(kRostivFloatPage).Child(control).SetText(text); }
    static bool Choose(int control, int index) { return ui::test::Select(Page(kRostivFloatPage).Child(control), index); }
    // Gives -1 when the list has nothing selected, which is how the cases recognise a code the
    // page could not show or did not read.
    static int Selection(int control) { return ui::ComboBox(Page(kRostivFloatPage).Child(control)).GetCurSel(); }
    static std::string Field(int control) { return Shown(kRostivFloatPage, control); }
    Bytes RequestOf(int command) const {
        // Returns the first request with that command, or no bytes if it was never sent; callers
        // check the size before they slice the result.
        for (const CommandBytes& c : Sent())
            if (c.first == command) return c.second;
        return {};
    }
    // A write through "写入" with its one failure box answered and noted.
    void Write() {
        // The answer is queued before the press, because the box comes up while the press is still
        // being handled. A failed ASSERT leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ui::test::ExpectMessageBox(ui::kIdOk, kRostivWriteFailed);
        ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
    }
    static long WriteFailures() {
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        // Counts by text, so boxes with another message do not add to the number.
        return std::count_if(shown.begin(), shown.end(),
                             [](const ui::test::BoxRecord& b) { return b.text == kRostivWriteFailed; });
    }
};

TEST_F(RostivFloatTest, TheShowReadsFiveCommandsAndShowsTheFloat) {
    ASSERT_TRUE(Show(8, 1, kRostivFloatPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    // The order matters as well as the set: a failed 12 leaves the later groups unread, which a
    // case further down relies on.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{12, {}}, {128, {}}, {144, {}}, {172, {}}, {174, {}}}));
    const std::pair<int, const char*> shown[] = {
        {19007, "P-2024-0815"}, {19008, "600.000"}, {19044, "mm"},       {19010, "250.000"},  {19045, "cm3"},
        {19011, "1.500"},       {19046, "kg"},      {19047, "Ti"},       {19048, "外浮球型"}, {19012, "850.000"},
        {19049, "kg/m3"},       {19013, "UQK-01"},  {19014, "F2024"},    {19050, "2024"},     {19230, "5"},
        {19231, "15"},          {19051, "2025"},    {19232, "1"},        {19233, "2"},        {19018, "右侧安装"},
        {19019, "4.0MPa"},      {19032, "隔爆ExdIICT6"}, {19043, "120~200℃"}, {19033, "法兰连接"}, {19034, "316L"},
        {19042, "DN250 PN6.3"},
    };
    for (const auto& [control, text] : shown) EXPECT_EQ(Field(control), text) << control;
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// A code beyond its box's list shows no selection, and a write of its group
// for another field sends it as read.
TEST_F(RostivFloatTest, CodesBeyondTheListsShowNothingAndGoBackAsRead) {
    struct Case {
        const char* what;
        std::function<void(tvx::sim::InstrumentState&)> state;
        int box;                 // shows no selection
        // The edit is what gets the group written at all; the code under test is never touched, so
        // it can reach the request only from what was read.
        int edited;              // another field of the group ...
        const char* text;        // ... typed (nullptr: its next item chosen)
        int command;
        std::size_t offset;      // where the code stands in the request
        Bytes code;
    };
    // The offsets follow the byte builders above. In a 145 request the unit stands at 2, because
    // the Guard() bytes come first. The date {36, 12, 31} is out of range in all three parts: with
    // month and day counted from 0 it would mean month 13 and day 32.
    const Case cases[] = {
        {"material 5", [](auto& s) { tvx::sim::level::SetFloatData(s, RostivFloatBytes(49, 600.0f, 5, 1)); }, 19047,
         19008, "700", 175, 15, {5}},
        {"type 3", [](auto& s) { tvx::sim::level::SetFloatData(s, RostivFloatBytes(49, 600.0f, 4, 3)); }, 19048,
         19011, "2", 175, 16, {3}},
        {"depth unit 47", [](auto& s) { tvx::sim::level::SetFloatData(s, RostivFloatBytes(47, 600.0f, 4, 1)); },
         19044, 19010, "300", 175, 0, {47}},
        {"density unit 92", [](auto& s) { tvx::sim::level::SetMediumDensity(s, 92, 850.0f); }, 19049, 19012, "900",
         145, 2, {92}},
        {"mounting form 7", [](auto& s) { RostivInstallation(s, {7, 5, 2, 3, 0, 2, 1}); }, 19018, 19019, nullptr, 129,
         0, {7}},
        {"manufacture date 36, 12, 31",
         [](auto& s) { tvx::sim::level::SetNameplate(s, RostivNameplate({36, 12, 31}, {25, 0, 1})); }, 19050, 19014,
         "F2025", 173, 8, {36, 12, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.state(host.State());
        ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
        EXPECT_EQ(Selection(c.box), -1);
        // The date is spread over three lists, and the month and the day have to be empty along
        // with the year.
        if (c.box == 19050) {
            EXPECT_EQ(Selection(19230), -1);
            EXPECT_EQ(Selection(19231), -1);
        }
        // For the installation group the edited control is a list, so the item after the present
        // one is chosen; that moves a different code than the one under test.
        if (c.text) Enter(c.edited, c.text);
        else ASSERT_TRUE(Choose(c.edited, Selection(c.edited) + 1));
        ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
        // The edited group comes first, so no group that precedes it in the writing order was sent
        // without an edit.
        EXPECT_EQ(host.Commands().front(), c.command);
        const Bytes sent = RequestOf(c.command);
        ASSERT_GE(sent.size(), c.offset + c.code.size());
        EXPECT_EQ(Bytes(sent.begin() + static_cast<long>(c.offset), sent.begin() + static_cast<long>(c.offset + c.code.size())),
                  c.code);
        EXPECT_EQ(WriteFailures(), 0);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivFloatTest, TheDensityInKgPerCubicMetreIsSentWithCode91) {
    tvx::sim::level::SetMediumDensity(host.State(), 90, 0.998f);
    ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
    EXPECT_EQ(Field(19049), "g/cm3");
    // Item 1 stands for code 91. Choosing it does not convert the number: the 0.85 typed next goes
    // out as 0.85 and is shown again as 0.850.
    ASSERT_TRUE(Choose(19049, 1));
    Enter(19012, "0.85");
    ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
    // One edited group makes one step.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    Bytes expected = Guard();
    expected.push_back(91);
    const Bytes f = FloatBytes(0.85f);
    expected.insert(expected.end(), f.begin(), f.end());
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{145, expected}}));
    EXPECT_EQ(Field(19049), "kg/m3");
    EXPECT_EQ(Field(19012), "0.850");
}

TEST_F(RostivFloatTest, OnlyTheInstallationDateWritesTheNameplateAsRead) {
    ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
    // Item 30 is the year 2030 and goes out as byte 30; the list counts from 2000 as the byte
    // does.
    ASSERT_TRUE(Choose(19051, 30));
    ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    // Only the byte at offset 11 differs from what was read. The model, the manufacture date, the
    // installation month and day and the float number have to be sent again, since 173 carries the
    // whole nameplate.
    Bytes expected{'U', 'Q', 'K', '-', '0', '1', 0, 0, 24, 4, 14, 30, 0, 1, 'F', '2', '0', '2', '4', 0, 0, 0, 0, 0};
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{173, expected}}));
    EXPECT_EQ(Field(19051), "2030");
}

TEST_F(RostivFloatTest, TheModelAndFloatNumberKeepTheirFirstEightCharacters) {
    const struct {
        const char* typed;
        Bytes sent;
        const char* shown;
    } cases[] = {
        {"ABCDEFGHIJ", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEFGH"},
        {"AB", {'A', 'B', 0, 0, 0, 0, 0, 0}, "AB"},
        // Never a character cut in two: 型 takes three bytes.
        {"UQK-01型", {'U', 'Q', 'K', '-', '0', '1', 0, 0}, "UQK-01"},
    };
    // The limit counts bytes. In the last row the six ASCII characters and the three bytes of the
    // next one would make nine, so that character is dropped whole and two zeros fill the place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
        Enter(19013, c.typed);
        Enter(19014, c.typed);
        ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
        const Bytes sent = RequestOf(173);
        ASSERT_EQ(sent.size(), 24u);
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 8), c.sent);
        // The float number starts at 14, behind the eight model bytes and the two dates of three
        // bytes each.
        EXPECT_EQ(Bytes(sent.begin() + 14, sent.begin() + 22), c.sent);
        EXPECT_EQ(Field(19013), c.shown);
        EXPECT_EQ(Field(19014), c.shown);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivFloatTest, EveryGroupIsWrittenInItsOrderWithItsBytes) {
    ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
    // The edits touch all five groups, and not in the writing order: the depth is entered second,
    // yet its group 175 must go out last.
    Enter(19007, "P-1");
    Enter(19008, "650.5");
    ASSERT_TRUE(Choose(19044, 1));
    Enter(19012, "900");
    ASSERT_TRUE(Choose(19043, 4));
    Enter(19013, "M2");
    ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{17, 145, 129, 173, 175}));
    Bytes message;
    tvx::sim::wire::PutPacked(message, "P-1", 32);
    EXPECT_EQ(RequestOf(17), message);
    // Only the fourth code, the medium temperature, changes from 3 to 4; the other six go back as
    // read.
    EXPECT_EQ(RequestOf(129), (Bytes{1, 5, 2, 4, 0, 2, 1, 0, 0, 0, 0}));
    // Item 1 of the depth unit list is cm and is sent as code 48, so item index and unit code are
    // not the same thing. Volume, weight, material and type keep the values from Reset.
    const auto floatData = RostivFloatBytes(48, 650.5f, 4, 1);
    EXPECT_EQ(RequestOf(175), Bytes(floatData.begin(), floatData.end()));
    EXPECT_EQ(WriteFailures(), 0);
    // Refilled from the instrument.
    EXPECT_EQ(Field(19008), "650.500");
    EXPECT_EQ(Field(19044), "cm");
    EXPECT_EQ(Field(19043), "200~400℃");
    EXPECT_EQ(Field(19007), "P-1");
}

TEST_F(RostivFloatTest, RefusalsSkipTheirFollowersAndOneBoxTellsThem) {
    struct Case {
        int refused;
        std::vector<int> commands;
    };
    // A refused 17, 145 or 129 drops those of 145, 129 and 175 that would follow it, but 173 is
    // still sent. A refused 173 stops 175, the only group after it.
    const Case cases[] = {
        {17, {17, 173}},             // no density, no installation, no float data
        {145, {17, 145, 173}},       // no installation, no float data
        {129, {17, 145, 129, 173}},  // no float data
        {173, {17, 145, 129, 173}},  // the writing ends
        {175, {17, 145, 129, 173, 175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        Reset();
        ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
        // One edit for each of the five groups, so a command absent from the list was skipped
        // because of the refusal and not for want of a change.
        Enter(19007, "P-100");
        Enter(19012, "900");
        ASSERT_TRUE(Choose(19018, 2));
        Enter(19013, "NEW");
        Enter(19011, "2.5");
        // Set after the show, so that only the writing meets the refusal.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        ASSERT_NO_FATAL_FAILURE(Write());
        // The steps count the edited groups, so they stay at five even when a refusal keeps some
        // from being sent.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
        EXPECT_EQ(host.Commands(), c.commands);
        EXPECT_EQ(WriteFailures(), 1);
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().caption, "警告");
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivFloatTest, NumbersThatAreNoneAreRefusedBeforeAnything) {
    // The texts cover letters, a lone sign, an empty field and a number too large for a float,
    // whose limit is about 3.4e38. std::pair turns each literal into a const char*, which gives
    // the list the single element type it needs.
    for (const auto& [control, text] : {std::pair{19011, "abc"}, std::pair{19012, "-"}, std::pair{19008, ""},
                                        std::pair{19010, "1e39"}}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
        Enter(control, text);
        // A valid edit of the message, whose group is the first to be written. If the numbers were
        // checked only when their own group's turn came, 17 would already have gone out and the
        // empty command list below would fail.
        Enter(19007, "P-9");
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(Field(control), text) << "left as typed";
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivFloatTest, AShortFloatAnswerShowsNoFloat) {
    ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
    // Replaced after a good show, so the page already holds a full float record that the short
    // answer must clear. Twelve bytes would still cover the depth at offsets 1 to 4, yet the depth
    // has to be empty too: the answer counts as a whole or not at all.
    host.Model().setCommand(174, {[](tvx::sim::InstrumentState&, const tvx::sim::Request&) {
                                      return tvx::sim::pressure::reply::Data(Bytes(12, 0));
                                  },
                                  0, false});
    AnswerBox();
    ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatRead));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 tests only how the text begins, so whatever follows the common opening
    // is left open.
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
    // What the short answer did not bring is not shown as read: no
    // material, no type, no depth (before, the values of the earlier read).
    EXPECT_EQ(Selection(19047), -1);
    EXPECT_EQ(Selection(19048), -1);
    EXPECT_EQ(Field(19008), "");
    // A failure of 174 must not blank what the earlier commands of the same read brought.
    EXPECT_EQ(Field(19007), "P-2024-0815") << "12 answered whole";
}

TEST_F(RostivFloatTest, AfterAFailedReadAGroupCarryingWhatItDidNotReadIsRefusedAndSendsNothing) {
    // Before, each of these sent its group with what the record held
    // around the typed value: 145 with the density unit 0 (kg/m3's 91 lost),
    // 173 with the other nameplate text and the dates zeroed, 175 with the
    // units, volume, weight, material and type zeroed, 129 with the six
    // other installation codes 0.
    struct Case {
        const char* what;
        int silent;
        std::vector<int> unread;   // fields shown empty after the show
        int field;
        // For the list 19018 this holds the item index as digits, converted with std::stoi below.
        const char* typed;         // a text, or a list's item index
        int write;
    };
    // A silent 12 leaves the density, the model and the depth empty too, although their own
    // commands would have been answered. The row for 128 names no texts, because its seven fields
    // are lists and are checked by their selection.
    const Case cases[] = {
        {"144: the density", 144, {19012}, 19012, "900", 145},
        {"12: the density, nothing after 12 read", 12, {19007, 19012, 19013, 19008}, 19012, "900", 145},
        {"172: the model", 172, {19013, 19014}, 19013, "M2", 173},
        {"174: the depth", 174, {19008, 19010, 19011}, 19008, "650.5", 175},
        {"128: one installation code", 128, {}, 19018, "0", 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Silent during the page's show only: the start read the identity.
        LoadAndStart();
        // The page is opened with setBtnDown instead of Show, because the silence has to begin
        // between the start and the page's own read.
        host.SetSilent({c.silent});
        AnswerBox();
        library->setBtnDown(8, 1);
        // The instrument answers again before the write, so the refusal below must come from what
        // the page failed to read earlier and not from a dead line.
        host.SetSilent({});
        // Drops the commands of the show, so that the count after the press sees only what the
        // press sent.
        host.ClearRecords();
        ASSERT_EQ(boxes.size(), 1u) << "the show's read failure";
        for (int id : c.unread) EXPECT_EQ(Field(id), "") << id;
        if (c.silent == 128)
            for (int id : {19018, 19019, 19032, 19043, 19033, 19034, 19042}) EXPECT_EQ(Selection(id), -1) << id;
        // The density's unit comes with its value in 144, so the unit list has to be empty as
        // well.
        if (c.silent == 144) EXPECT_EQ(Selection(19049), -1);
        if (c.field == 19018) {
            ASSERT_TRUE(Choose(c.field, std::stoi(c.typed)));
        } else {
            Enter(c.field, c.typed);
        }
        AnswerBox();
        ASSERT_TRUE(Press(kRostivFloatPage, kRostivFloatWrite));
        // Only the group's own write command is ruled out here.
        EXPECT_EQ(Count(c.write), 0u);
        ASSERT_EQ(boxes.size(), 2u);
        // The second box opens like the first, with the read failure and not the write failure
        // text.
        EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u) << boxes[1].text;
        // The boxes would otherwise carry over, and the next round expects exactly one after its
        // show.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(RostivFloatTest, WriteProtectionDisablesWriteAndEveryField) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(8, 1, kRostivFloatPage));
    // 19001 is the write button; the others are the 26 controls whose texts the first case checks,
    // so a field added to the page belongs in both lists.
    for (int id : {19001, 19007, 19008, 19044, 19010, 19045, 19011, 19046, 19047, 19048, 19012, 19049, 19013, 19014,
                   19050, 19230, 19231, 19051, 19232, 19233, 19018, 19019, 19032, 19043, 19033, 19034, 19042})
        EXPECT_FALSE(Enabled(kRostivFloatPage, id)) << id;
    // Reading stays possible under write protection.
    EXPECT_TRUE(Enabled(kRostivFloatPage, 19000));
}

}  // namespace
}  // namespace level::testing
