// The Quellan layer's pages of menus 2, 3, 6 and 7 on a plug-in of the layer
// loaded with dlopen against its simulated instrument (TVX_LAYER_PLUGIN,
// TVX_LAYER_MODEL): range, damping and the local display on one page (2.1),
// the monitor (3.1), the self-test (6.1), the key test (6.2), the user
// calibration's spread limits (7.1), the temperature compensation's show
// and uncompensated read (7.2) and the instructions (7.3).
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
#include "level_key_checks.h"
#include "tvx/hart/codecs.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;

// Some page ids reappear below as control ids: 19042 and 19043 are pages here and lists on the
// range page, and 19011 is the monitor page and also a text on the range page. Pass page and
// control in the right order, as the compiler cannot tell them apart.
constexpr int kRangePage = 19006, kMonitorPage = 19011, kSelfTestPage = 19042, kKeyPage = 19043;
constexpr int kExplainPage = 19047;
constexpr int kRead = 19000, kWrite = 19001;
constexpr int kSerial = 19007, kDamping = 19008, kUpper = 19009, kLower = 19010, kUnitList = 19019;
constexpr int kFirstVariable = 19030, kFirstDecimals = 19032, kSecondVariable = 19042, kSecondDecimals = 19043;
constexpr const char* kHint = "提示";

// Gives every test a known start: both units 49 (mm) and valid display bytes. Tests that need
// another state overwrite it before they show the page, because the page reads it then.
class LayerSettingsTest : public LevelFixture<>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    LayerSettingsTest() : LevelFixture<>(GetParam()) {
        host.State().pvUnit = 49;
        host.State().rangeUnit = 49;
        // The byte order is first variable, second variable, first decimals, second decimals.
        // These four select item 2 and item 0 in the variable lists, then 3 and 1 in the decimals
        // lists.
        SetDisplay({2, 0, 3, 1});
    }

    // Stores the bytes without a range check, so a test can also give the page values that no list
    // item stands for.
    void SetDisplay(std::vector<std::uint8_t> bytes) {
        host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes);
    }
    static int Selection(int dialog, int control) { return ui::ComboBox(Page(dialog).Child(control)).GetCurSel(); }
    static bool Choose(int dialog, int control, int index) { return ui::test::Select(Page(dialog).Child(control), index); }
    static void Enter(int dialog, int control, const std::string& text) { Page(dialog).Child(control).SetText(text); }
    // The last standard box: its text, caption and icon.
    static void ExpectLastBox(const std::string& text, const std::string& caption, unsigned icon) {
        // back() on an empty vector is undefined, so the helper stops here when no box was shown.
        // The stop leaves only this helper; the calling test goes on.
        ASSERT_FALSE(ui::test::MessageBoxes().empty());
        const ui::test::BoxRecord box = ui::test::MessageBoxes().back();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, caption);
        // The mask keeps the icon part of the flags and drops the button set in the low four bits.
        EXPECT_EQ(box.flags & 0xF0u, icon);
    }
    // Presses "写入" expecting the standard box `text` (OK).
    void WriteRefused(const std::string& text) {
        // The box has to be announced before the press, since it opens during the press. The check
        // for no commands relies on the records being empty beforehand, as they are after a Show
        // without its last argument.
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_TRUE(host.Commands().empty()) << text;
    }
    // Each command-33 answer changed by `patch` (its data bytes).
    void PatchPolls(std::function<void(Bytes&)> patch) {
        auto& entry = host.Model().commands[33];
        // The present handler is copied before it is replaced. The new one calls this copy;
        // calling the entry itself would make it call itself without end. A second patch would
        // wrap the first.
        const tvx::sim::CommandHandler answer = entry.handler;
        entry.handler = [answer, patch](tvx::sim::InstrumentState& s, const tvx::sim::Request& r) {
            tvx::sim::Reply reply = answer(s, r);
            // A refused answer passes through unchanged.
            if (reply.responseCode == 0) patch(reply.data);
            return reply;
        };
    }
    // Counts the polls since the records were last cleared and keeps the user interface running
    // meanwhile, because the polling needs it. It gives false when 20 seconds pass first, so
    // callers assert on it.
    bool WaitPolls(std::size_t n) {
        return ui::WaitServing([&] { return Count(33) >= n; }, 20s);
    }
};

// ---- 2.1 ----

TEST_P(LayerSettingsTest, TheRangePageReadsFourCommandsAndShowsTheRecord) {
    // Both units differ from the constructor's 49, so the selected item 1 must come from the
    // instrument and cannot be a default.
    host.State().pvUnit = 48;
    host.State().rangeUnit = 48;
    host.State().damping = 2.5f;
    ASSERT_TRUE(Show(2, 1, kRangePage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128, 164}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Shown(kRangePage, kSerial), std::to_string(host.State().sensorSerial));
    EXPECT_EQ(Selection(kRangePage, kUnitList), 1) << "cm";
    EXPECT_EQ(Shown(kRangePage, kDamping), "2.500");
    EXPECT_EQ(Shown(kRangePage, 19011), "线性");
    // The four selections also fix the order of the display bytes: both variables come before both
    // decimals, although the lists pair a variable with its decimals.
    EXPECT_EQ(Selection(kRangePage, kFirstVariable), 2);
    EXPECT_EQ(Selection(kRangePage, kSecondVariable), 0);
    EXPECT_EQ(Selection(kRangePage, kFirstDecimals), 3);
    EXPECT_EQ(Selection(kRangePage, kSecondDecimals), 1);
    EXPECT_EQ(Shown(kRangePage, kWrite), "写入");
    EXPECT_EQ(Shown(kRangePage, 19025), "量程单位：");
    const ui::ComboBox units(Page(kRangePage).Child(kUnitList));
    ASSERT_EQ(units.GetCount(), 4);
    EXPECT_EQ(units.GetItemText(3), "g/cm3");
}

// Unit 253 has no item among the four, so nothing is selected. The range write must still carry
// 253, because a unit taken from the empty selection would change the meaning of both limits.
TEST_P(LayerSettingsTest, AUnitWithoutAnItemSelectsNothingAndTheRangeGoesOutInItAsRead) {
    host.State().rangeUnit = 253;
    host.State().pvUnit = 253;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    EXPECT_EQ(Selection(kRangePage, kUnitList), -1);
    Enter(kRangePage, kUpper, "900");
    ASSERT_TRUE(Press(kRangePage, kWrite));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 35);
    Bytes expected{253};
    // The upper limit comes first, as typed, then the lower one as read. With the unit byte the
    // body has 9 bytes.
    for (float v : {900.0f, 0.0f}) {
        const Bytes b = FloatBytes(v);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    EXPECT_EQ(sent[0].second, expected);
}

// Each case breaks one rule only and expects that rule's text. Nothing may be sent and no progress
// may start, so the checks have to run before the first group is written.
TEST_P(LayerSettingsTest, TheChecksRefuseBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> display;
        int control;
        // A null pointer means that nothing is typed: the fault is then in the stored display
        // bytes. An empty string is a real entry that clears the field.
        const char* typed;
        const char* text;
    };
    // The values sit just past the limits or far beyond them: variables go up to 2 and decimals up
    // to 3. 1e40 is a well-formed number but larger than a float can hold, about 3.4e38, so it is
    // refused like letters.
    const Case cases[] = {
        {"empty damping", {0, 0, 0, 0}, kDamping, "", "提示: 阻尼值不能为空!"},
        {"first variable 3", {3, 0, 0, 0}, 0, nullptr, "提示: 第1显示变量值不正确!"},
        {"first decimals 4", {0, 0, 4, 0}, 0, nullptr, "提示: 第1显示变量小数点值不正确!"},
        {"second variable 9", {0, 9, 0, 0}, 0, nullptr, "提示: 第2显示变量值不正确!"},
        {"second decimals 255", {0, 0, 0, 255}, 0, nullptr, "提示: 第2显示变量小数点值不正确!"},
        {"damping abc", {0, 0, 0, 0}, kDamping, "abc", kUnreasonable},
        {"upper abc", {0, 0, 0, 0}, kUpper, "abc", kUnreasonable},
        {"upper 1e40", {0, 0, 0, 0}, kUpper, "1e40", kUnreasonable},
        {"lower empty", {0, 0, 0, 0}, kLower, "", kUnreasonable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplay(c.display);
        ASSERT_TRUE(Show(2, 1, kRangePage));
        if (c.typed) Enter(kRangePage, c.control, c.typed);
        WriteRefused(c.text);
        // The comparison goes through std::string so that the contents are compared and not two
        // pointers. The caption depends on the kind of text, while the icon is the same for both.
        ExpectLastBox(c.text, c.text == std::string(kUnreasonable) ? "警告" : kHint, ui::kMbIconWarning);
        EXPECT_TRUE(host.ProgressSteps().empty());
        if (c.typed) { EXPECT_EQ(Shown(kRangePage, c.control), c.typed) << "the entry stays as typed"; }
        ASSERT_TRUE(EndAndUnload());
    }
}

// 0xFF in all four bytes leaves all four lists empty, and the checks stop at the first bad one.
// After three lists are chosen only the second decimals can still fail; once that is set, the
// write goes through.
TEST_P(LayerSettingsTest, DisplayBytesOutOfRangeLeaveTheListsEmptyUntilChosen) {
    SetDisplay({0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(Show(2, 1, kRangePage));
    for (int id : {kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals})
        EXPECT_EQ(Selection(kRangePage, id), -1) << id;
    WriteRefused("提示: 第1显示变量值不正确!");
    ASSERT_TRUE(Choose(kRangePage, kFirstVariable, 1));
    ASSERT_TRUE(Choose(kRangePage, kFirstDecimals, 2));
    ASSERT_TRUE(Choose(kRangePage, kSecondVariable, 0));
    WriteRefused("提示: 第2显示变量小数点值不正确!");
    ASSERT_TRUE(Choose(kRangePage, kSecondDecimals, 3));
    ASSERT_TRUE(Press(kRangePage, kWrite));
    // The bytes go out in the stored order: first variable 1, second variable 0, first decimals 2,
    // second decimals 3.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{165, {1, 0, 2, 3}}}));
}

// Only changed groups are written, always in the order range, serial number, damping, display. The
// edits of the last case are made in another order on purpose, so the order sent cannot come from
// the order of typing.
TEST_P(LayerSettingsTest, WhatChangedIsWrittenInItsGroupsOrder) {
    struct Case {
        const char* what;
        // Kept as a function because the controls exist only once the page is shown; it runs
        // between Show and the press.
        std::function<void()> edit;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"damping", [] { Enter(kRangePage, kDamping, "3"); }, {34}},
        {"damping and the second decimals",
         [] {
             Enter(kRangePage, kDamping, "3");
             ASSERT_TRUE(Choose(kRangePage, kSecondDecimals, 2));
         },
         {34, 165}},
        {"everything",
         [] {
             ASSERT_TRUE(Choose(kRangePage, kFirstVariable, 0));
             Enter(kRangePage, kDamping, "0.5");
             // 4660 is 0x1234, which makes the three bytes of command 49 easy to tell apart: 00,
             // 12, 34.
             Enter(kRangePage, kSerial, "4660");
             Enter(kRangePage, kLower, "10");
         },
         {35, 49, 34, 165}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplay({2, 0, 3, 1});
        ASSERT_TRUE(Show(2, 1, kRangePage));
        c.edit();
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_EQ(host.Commands(), c.commands);
        // Without a change no progress run is started at all; otherwise there is a single run with
        // one step for each group.
        if (c.commands.empty())
            EXPECT_TRUE(host.ProgressSteps().empty());
        else
            EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.commands.size())}));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        const std::vector<CommandBytes> sent = Sent();
        for (const CommandBytes& s : sent) {
            // The number of commands tells the cases apart: only the last one has four and types
            // 0.5, the others type 3.
            if (s.first == 34) { EXPECT_EQ(s.second, FloatBytes(c.commands.size() == 4 ? 0.5f : 3.0f)); }
            if (s.first == 165) {
                // The display group is sent whole, so the bytes that were not edited must come
                // back as stored: {2, 0, 3, 1} becomes {0, 0, 3, 1} or {2, 0, 3, 2}.
                EXPECT_EQ(s.second, c.commands.size() == 4 ? (Bytes{0, 0, 3, 1}) : (Bytes{2, 0, 3, 2}));
            }
            if (s.first == 49) { EXPECT_EQ(s.second, (Bytes{0x00, 0x12, 0x34})); }
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// All four groups are changed in every round, so the expected list shows where the write stops:
// the refused command is the last one sent, and the groups after it are not tried.
TEST_P(LayerSettingsTest, TheFirstRefusedGroupEndsTheWriteWithItsBox) {
    struct Case {
        int refused;
        const char* text;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {35, "错误: '量程'写入失败!", {35}},
        {49, "错误: '传感器序列号'写入失败!", {35, 49}},
        {34, "错误: '阻尼'写入失败!", {35, 49, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        ASSERT_TRUE(Show(2, 1, kRangePage));
        // Kept from before the edit, to compare with what the field shows after the refusal.
        const std::string upper = Shown(kRangePage, kUpper);
        Enter(kRangePage, kUpper, "800");
        Enter(kRangePage, kSerial, "4660");
        Enter(kRangePage, kDamping, "4");
        ASSERT_TRUE(Choose(kRangePage, kFirstDecimals, 0));
        host.Model().refusals.refuse(c.refused, tvx::sim::rc::kInvalidSelection);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kRangePage, kWrite));
        EXPECT_EQ(host.Commands(), c.commands);
        ExpectLastBox(c.text, "错误", ui::kMbIconError);
        // When the first group is refused nothing has been written, so all fields go back to the
        // record. The damping returns to 1.000 too, although its own command never ran.
        if (c.refused == 35) {
            EXPECT_EQ(Shown(kRangePage, kUpper), upper) << "the fields from the record";
            EXPECT_EQ(Shown(kRangePage, kDamping), "1.000");
        }
        ASSERT_TRUE(EndAndUnload());
    }
    // 165 refused: the read-failure box.
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // Only a display list is changed, so 165 is the single command. Its refusal has no text of its
    // own and uses the common read-failure box.
    ASSERT_TRUE(Choose(kRangePage, kFirstDecimals, 0));
    host.Model().refusals.refuse(165, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kRangePage, kWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{165}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
}

TEST_P(LayerSettingsTest, AChosenUnitIsWrittenAtOnceAndARefusalShowsTheInstrumentsUnit) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 1));
    // Choosing an item sends the new unit without the write button. 15 and 14 are then read again,
    // because the limits shown depend on the unit.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{44, {48}}, {15, {}}, {14, {}}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(host.State().rangeUnit, 48);
    EXPECT_EQ(Selection(kRangePage, kUnitList), 1);
    // The focus is waited for, as it need not be on the write button when the choice returns.
    EXPECT_TRUE(ui::WaitServing([] { return Page(kRangePage).Child(kWrite).HasFocus(); }, 20s));

    host.ClearRecords();
    // The unit now stands at 48 from the first half, so item 1 is what the list must fall back to
    // when item 0 is refused.
    host.Model().refusals.refuse(44, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "更新失败");
    ASSERT_TRUE(Choose(kRangePage, kUnitList, 0));
    ExpectLastBox("更新失败", "警告", ui::kMbIconWarning);
    EXPECT_EQ(Selection(kRangePage, kUnitList), 1) << "back to the instrument's unit";
}

// Damping and the display lists stay enabled, but the write button does not. The read button has
// to stay usable.
TEST_P(LayerSettingsTest, WriteProtectionLeavesOnlyTheDampingAndTheDisplayLists) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    for (int id : {kSerial, kUpper, kLower, kUnitList, kWrite}) EXPECT_FALSE(Enabled(kRangePage, id)) << id;
    for (int id : {kDamping, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals, kRead})
        EXPECT_TRUE(Enabled(kRangePage, id)) << id;
}

TEST_P(LayerSettingsTest, ASerialPastTwentyFourBitsIsRefusedByTheNumberEdit) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // 16777216 is 2 to the power of 24, one more than the three bytes of command 49 can hold. It
    // is a valid number otherwise, so only the range check can refuse it.
    Enter(kRangePage, kSerial, "16777216");
    ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
    ASSERT_TRUE(Press(kRangePage, kWrite));
    EXPECT_TRUE(host.Commands().empty());
}

// ---- 3.1 ----

TEST_P(LayerSettingsTest, TheMonitorPollsWithTheLayersRowsAndNamesEachSlotsUnit) {
    // The answer holds four slots of six bytes: a variable code, a unit and a four-byte float.
    // Slot 3 starts at byte 12 and slot 4 at 18, so their units are bytes 13 and 19. The patch
    // goes in before the page is shown, so the first poll already has it.
    PatchPolls([](Bytes& data) {
        // A shorter answer has no fourth slot, and writing to byte 19 would run past its end.
        if (data.size() < 24) return;
        data[13] = 57;   // slot 3's unit: %
        data[19] = 32;   // slot 4's unit: degC
    });
    ASSERT_TRUE(Show(3, 1, kMonitorPage, true));
    const ui::Window page = Page(kMonitorPage);
    EXPECT_EQ(page.Child(19120).GetText(), "主变量值");
    EXPECT_EQ(page.Child(19121).GetText(), "电流值");
    EXPECT_EQ(ui::ComboBox(page.Child(19032)).GetItemText(2), "温度值");
    EXPECT_EQ(Selection(kMonitorPage, 19032), 0);
    EXPECT_EQ(Selection(kMonitorPage, 19042), 1);
    ASSERT_TRUE(WaitPolls(2));
    // Counting polls only shows that requests went out. The texts follow once an answer is
    // handled, so the test waits for a filled value before it reads the labels.
    ASSERT_TRUE(ui::WaitServing([&] { return !page.Child(19028).GetText().empty(); }, 10s));
    EXPECT_EQ(page.Child(19108).GetText(), "mm");
    EXPECT_EQ(page.Child(19109).GetText(), "mA");
    EXPECT_EQ(page.Child(19118).GetText(), "%");
    EXPECT_EQ(page.Child(19119).GetText(), "degC");
    // The point and three digits make 4: in 12.345 the length is 6 and the point is at 2.
    EXPECT_EQ(page.Child(19029).GetText().size() - page.Child(19029).GetText().find('.'), 4u) << "three decimals";
    for (const CommandBytes& c : Sent())
        if (c.first == 33) { EXPECT_EQ(c.second, (Bytes{2, 0, 1, 4})); }
    ASSERT_TRUE(Choose(kMonitorPage, 19032, 2));
    // Cleared after the choice, so the first poll counted from here must already carry the new
    // code. Choosing item 2 turns the third byte from 1 into 3 and leaves the others alone.
    host.ClearRecords();
    ASSERT_TRUE(WaitPolls(1));
    EXPECT_EQ(Sent().front().second, (Bytes{2, 0, 3, 4})) << "temperature in row 3";
    library->setBtnDown(1, 2);
    const std::vector<int> commands = host.Commands();
    // Command 0 is the first one of page 1.2. A poll just before it is allowed, but from there on
    // no 33 may follow, as it would mix with the new page's reads.
    const auto read = std::find(commands.begin(), commands.end(), 0);
    ASSERT_NE(read, commands.end());
    EXPECT_TRUE(std::all_of(read, commands.end(), [](int c) { return c != 33; }))
        << "another page stops the poll before its first command";
}

// The polling goes on although nothing is answered, and the page must not keep old or half-filled
// rows: the four values and the four unit labels are all empty.
TEST_P(LayerSettingsTest, AFailedPollEmptiesTheValuesAndEveryUnitLabel) {
    host.SetSilent({33});
    ASSERT_TRUE(Show(3, 1, kMonitorPage));
    ASSERT_TRUE(WaitPolls(2));
    // Lets messages still waiting reach the page before its texts are read.
    ui::ServePosted();
    const ui::Window page = Page(kMonitorPage);
    for (int id : {19028, 19029, 19030, 19031, 19108, 19109, 19118, 19119})
        EXPECT_EQ(page.Child(id).GetText(), "") << id;
}

// ---- 6.1 and 6.2 ----

TEST_P(LayerSettingsTest, TheSelfTestReadsFortyEightAndShowsTheFiveStates) {
    // The bytes are chosen to give both results: four states are abnormal and the fourth is
    // normal, so a page with fixed texts would fail.
    host.State().additionalStatus = {1, 0, 0, 1, 0x80, 1};
    ASSERT_TRUE(Show(6, 1, kSelfTestPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{48}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    std::vector<std::string> shown;
    for (int id : {19007, 19008, 19009, 19010, 19011}) shown.push_back(Shown(kSelfTestPage, id));
    EXPECT_EQ(shown, (std::vector<std::string>{"异常", "异常", "异常", "正常", "异常"}));
    EXPECT_EQ(Shown(kSelfTestPage, 19020), "AD 状态：");
}

// Adds only the wait for key polls to the settings fixture. The tests of the base class are not
// repeated for it, and it needs its own instantiation at the end.
class LayerKeyTest : public LayerSettingsTest {
protected:
    bool StartAndWait(std::size_t n) {
        // The count before the press is kept, so that polls of an earlier run are not taken for
        // new ones.
        const std::size_t before = Count(244);
        if (!Press(kKeyPage, kRead)) return false;
        const bool ok = ui::WaitServing([&] { return Count(244) >= before + n; }, 10s);
        // Runs even after a timeout, so the texts read next reflect all the answers that did
        // arrive.
        ui::ServePosted();
        return ok;
    }
};

TEST_P(LayerKeyTest, TheKeysShowTheirBitsAFailedPollKeepsThemAndLeavingEndsTheTest) {
    const std::vector<std::string> released(3, kKeyReleasedText), pressed(3, kKeyPressedText);
    // A set bit means released: 0x16 has bits 1, 2 and 4 set and shows all three keys as released,
    // 0x00 shows them all as pressed.
    tvx::sim::pressure::SetKeyScript(host.State(), {{0x16, 0, 0}});
    ASSERT_TRUE(Show(6, 2, kKeyPage));
    // Showing the page sends nothing; the polling begins with the start button.
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_TRUE(StartAndWait(2));
    EXPECT_EQ(ThreeKeyTexts(), released);
    EXPECT_EQ(ThreeKeyPictures(), released);
    // The new keys are set between two commands, so no poll can meet a half-changed script. Two
    // more polls are then awaited, which makes sure that one has asked after the change.
    host.Between([](tvx::sim::DeviceModel& m) { tvx::sim::pressure::SetKeyScript(m.state, {{0x00, 0, 0}}); });
    std::size_t before = Count(244);
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= before + 2; }, 10s));
    ui::ServePosted();
    EXPECT_EQ(ThreeKeyTexts(), pressed);
    EXPECT_EQ(ThreeKeyPictures(), pressed);
    // A refused poll changes nothing.
    // The refusal and the new keys together, between two polls.
    host.Between([](tvx::sim::DeviceModel& m) {
        // Refused from then on, so none of the three polls awaited below can succeed. The script
        // now says released while the page must keep showing pressed.
        m.refusals.refuse(244, tvx::sim::rc::kBusy, 1, tvx::sim::Refusal::FromThenOn);
        tvx::sim::pressure::SetKeyScript(m.state, {{0x16, 0, 0}});
    });
    before = Count(244);
    ASSERT_TRUE(ui::WaitServing([&] { return Count(244) >= before + 3; }, 10s));
    ui::ServePosted();
    EXPECT_EQ(ThreeKeyTexts(), pressed);
    // Another page: the notice, and no poll after its first command.
    ui::test::ExpectMessageBox(ui::kIdOk, "未退出按键检测，系统将自动退出!");
    host.ClearRecords();
    library->setBtnDown(1, 2);
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    const std::vector<int> commands = host.Commands();
    // Polls before the new page's first command are allowed, so the count of 244 starts at that
    // command.
    const auto first = std::find(commands.begin(), commands.end(), 0);
    ASSERT_NE(first, commands.end());
    EXPECT_EQ(std::count(first, commands.end(), 244), 0);
}

// ---- 7.1 ----

TEST_P(LayerSettingsTest, TheUserCalibrationsSpreadLimitsAreTheRange) {
    constexpr int kUserPage = 19045;
    host.State().upperRange = 2000.0f;
    ASSERT_TRUE(Show(7, 1, kUserPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Shown(kUserPage, 19009), "2000.000");
    EXPECT_EQ(Shown(kUserPage, 19010), "0.000");
    ASSERT_TRUE(EndAndUnload());

    // Eleven points over 0 to 100.
    host.State().upperRange = 100.0f;
    ASSERT_TRUE(Show(7, 1, kUserPage));
    ASSERT_TRUE(Choose(kUserPage, 19018, 9));
    ASSERT_TRUE(Press(kUserPage, 19002));
    // The ids are not consecutive, so they are listed in point order. With eleven points over 0 to
    // 100 the step is 100 / 10 = 10: 0.000, 10.000 and so on to 100.000.
    constexpr std::array<int, 11> kCalibration{19016, 19017, 19050, 19051, 19052, 19069,
                                               19070, 19071, 19072, 19073, 19084};
    for (std::size_t i = 0; i < kCalibration.size(); ++i)
        EXPECT_EQ(Shown(kUserPage, kCalibration[i]), tvx::hart::FormatFloat(10.0 * static_cast<double>(i), 3)) << i;
}

// ---- 7.2 ----

TEST_P(LayerSettingsTest, TheTemperatureCompensationReadsTheIdentityAndAnUncompensatedTable) {
    constexpr int kTempPage = 19050;
    host.State().pvUnit = 253;
    host.State().rangeUnit = 253;
    // Block 0 is stored so that the table counts as not compensated, which must give the notice
    // text and keep the four controls below disabled.
    tvx::plugin::testing::StoreBlock(host.State(), 0, 0x00, 0);
    ASSERT_TRUE(Show(7, 2, kTempPage, true));
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13}));
    EXPECT_EQ(Shown(kTempPage, 19021), "kPa") << "the special unit";
    host.ClearRecords();
    ASSERT_TRUE(Press(kTempPage, 19053));
    EXPECT_EQ(Shown(kTempPage, 19008), "没有经过温度补偿校准!");
    std::vector<std::pair<int, int>> blocks;
    for (const CommandBytes& c : Sent())
        if (c.first == 202 && c.second.size() >= 4) blocks.push_back({c.second[2], c.second[3]});
    // Thirteen reads in a fixed order: blocks 0 and 1, five parts of block 11, block 12, then five
    // parts of block 13. The missing compensation does not cut the sequence short.
    std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}};
    for (int i = 0; i < 5; ++i) expected.push_back({11, i});
    expected.push_back({12, 0});
    for (int i = 0; i < 5; ++i) expected.push_back({13, i});
    EXPECT_EQ(blocks, expected);
    for (int id : {19009, 19012, 19013, 19067}) EXPECT_FALSE(Enabled(kTempPage, id)) << id;
}

// ---- 7.3 ----

TEST_P(LayerSettingsTest, TheInstructionsAreTheLanguageFilesEightParagraphs) {
    ASSERT_TRUE(Show(7, 3, kExplainPage, true));
    // The page is filled from the language file alone, so it works without any exchange with the
    // instrument.
    EXPECT_TRUE(host.Commands().empty());
    const std::string text = Shown(kExplainPage, 19007);
    EXPECT_EQ(text.rfind("1. ", 0), 0u);
    EXPECT_EQ(text.find("Not found"), std::string::npos);
    // Each paragraph ends in an empty line, the last one too.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_P(LayerSettingsTest, TwoTextsGiveTwoParagraphsAndSixNotFound) {
    namespace fs = std::filesystem;
    tvx::plugin::testing::PrivateProgramFolder folder;
    const fs::path language = fs::path(folder.Path()) / "Language";
    // Language is a link in the private folder. Its target is noted before the link goes, and
    // remove deletes only the link, so the shared language files stay as they are and are copied
    // from there.
    const fs::path original = fs::read_symlink(language);
    fs::remove(language);
    fs::create_directories(language / "CHINESE");
    for (const fs::directory_entry& e : fs::directory_iterator(original / "CHINESE")) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        // Renames the existing section so that the one added below is the only one; 13 is the
        // length of the name with its brackets. The search restarts from the beginning each time
        // and still ends, because the new name does not contain the old one.
        for (std::size_t at = s.find("[USEREXPLAIN]"); at != std::string::npos; at = s.find("[USEREXPLAIN]"))
            s.replace(at, 13, "[USEREXPLAIN_GONE]");
        // The file gets a backslash followed by an n, not a line break. Turning it into one is the
        // page's work, checked further down.
        s += "\r\n[USEREXPLAIN]\r\nTEXT1=first\\nline\r\nTEXT2=second\r\n";
        std::ofstream(language / "CHINESE" / e.path().filename(), std::ios::binary) << s;
    }
    ASSERT_TRUE(Show(7, 3, kExplainPage));
    const std::string shown = Shown(kExplainPage, 19007);
    // "second" and its two line ends are 6 + 4 = 10 characters, so the first missing paragraph
    // must follow without a gap.
    EXPECT_EQ(shown.find("Not found"), shown.find("second\r\n\r\n") + 10);
    std::string rest;
    for (int i = 0; i < 6; ++i) rest += "Not found\r\n\r\n";
    // Two texts of eight are present, so six replacements follow and nothing comes after them.
    EXPECT_EQ(shown.substr(shown.find("second")), "second\r\n\r\n" + rest);
    EXPECT_EQ(shown.rfind("first", 0), 0u);
    EXPECT_EQ(shown.find("\\n"), std::string::npos) << "a backslash-n is a line break";
    // Accepts either kind of line end between the two words: if the first form is absent the
    // second is looked for, and only when both are absent does the check fail.
    EXPECT_NE(shown.find("first\r\nline") == std::string::npos ? shown.find("first\nline") : 0, std::string::npos);
    // Done while the private folder still exists, as it goes away at the end of this scope.
    ASSERT_TRUE(EndAndUnload());
}

INSTANTIATE_TEST_SUITE_P(Plugin, LayerSettingsTest, ::testing::Values(LevelPlugin{TVX_LAYER_PLUGIN, TVX_LAYER_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });
// Without this line the key tests would not run, because the instantiation above covers only the
// base fixture's own tests.
INSTANTIATE_TEST_SUITE_P(Plugin, LayerKeyTest, ::testing::Values(LevelPlugin{TVX_LAYER_PLUGIN, TVX_LAYER_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level::testing
