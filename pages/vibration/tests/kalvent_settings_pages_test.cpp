// Menus 2 and 4 of Kalvent.so against the simulated Kalvent instrument:
// sensor, range and vibration settings (2.1), damping and display (2.2),
// write protection (2.3), the zero trim (4.2) and its cancel (4.3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "ui/app.h"
#include "ui/window.h"

namespace kalvent::testing {
namespace kalvent_settings_pages_test {
namespace {

using ostrel::testing::kBoxLeft;
using ostrel::testing::kBoxRight;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;

// Block 0 of the instrument: the calibrated bits and the further state bits.
void SetCalState(tvx::sim::InstrumentState& s, std::uint8_t state, std::uint8_t flags) {
    // Writes straight into the simulated instrument, so no command is recorded. In `state`, 0x20
    // marks the zero trim as done; `flags` goes to param2, which the pages must carry through
    // unchanged.
    tvx::sim::pressure::CalBlock b;
    b.blockNumber = 0;
    b.param1 = state;
    b.param2 = flags;
    tvx::sim::pressure::StoreCalBlock(s, b);
}

// Block 9 of the instrument: the zero-trim value.
void SetZeroTrim(tvx::sim::InstrumentState& s, float value) {
    // Sets the stored value alone. Whether the page calls the trim calibrated is decided by block
    // 0, see SetCalState.
    tvx::sim::pressure::CalBlock b;
    b.blockNumber = 9;
    b.pairs[0] = {12, value};
    tvx::sim::pressure::StoreCalBlock(s, b);
}

// The index of the chosen item, or -1 when nothing is selected.
int Selected(int dialogId, int combo) { return ui::ComboBox(ui::test::FindDialog(dialogId).Child(combo)).GetCurSel(); }

// ---- Page 2.1 ----

constexpr int kRangePage = 19006, kTypeList = 19032, kSerial = 19007, kUpper = 19009, kLower = 19010;
// Rows of kTypeEdits below are indexed by measurement type and columns by value, so
// kTypeEdits[1][1] is the upper alarm limit of type 1.
constexpr int kRangeUnit = 19019, kRangeRead = 19000, kRangeWrite = 19001;
// By type: working amplitude, alarm upper, alarm upper-upper limit.
constexpr int kTypeEdits[4][3] = {{19014, 19008, 19011}, {19015, 19012, 19013}, {19016, 19017, 19018}, {19021, 19022, 19023}};

// The data of command 149 as the page should send it: two guard bytes, the kind, the type, a zero
// byte, then the value. Kind 0 chooses the measurement type and carries 0.0; kind 1 is the working
// amplitude and kind 2 the upper alarm limit of the type in `index`.
Bytes Setting(std::uint8_t kind, std::uint8_t index, float value) {
    Bytes b = {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], kind, index, 0};
    const Bytes v = FloatBytes(value);
    b.insert(b.end(), v.begin(), v.end());
    return b;
}

// The data of command 35. The upper limit goes before the lower one, so swapping the two would
// reverse the range.
Bytes Range(std::uint8_t unit, float upper, float lower) {
    Bytes b = {unit};
    for (float v : {upper, lower}) {
        const Bytes f = FloatBytes(v);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

// Gives every type values of its own, so that a value shown in or sent for the wrong type is
// noticed.
class KalventRangePageTest : public KalventFixture<> {
protected:
    // Type t's values t+1, t+2.5, t+3.25.
    void SetAllTypes(std::uint8_t measurementType) {
        // Starts from the stored settings and replaces the type and the values. Type 2, for
        // example, gets 3.0, 4.5 and 5.25.
        auto v = tvx::sim::vibration::StoredVibrationSettings(host.State());
        v.measurementType = measurementType;
        for (std::size_t t = 0; t < v.types.size(); ++t)
            v.types[t] = {static_cast<float>(t) + 1.0f, static_cast<float>(t) + 2.5f, static_cast<float>(t) + 3.25f};
        tvx::sim::vibration::SetVibrationSettings(host.State(), v);
    }
    // Sets the text as a whole and so gets round the filter for typed characters; this is how the
    // tests put "abc" or an empty text into a number edit.
    void Enter(int id, const char* text) { Page(kRangePage).Child(id).SetText(text); }
    void Choose(int list, int index) { ASSERT_TRUE(ui::test::Select(Page(kRangePage).Child(list), index)) << list; }
    // Collects the ids in table order, so a test can compare the enabled edits with one row of
    // kTypeEdits.
    std::vector<int> EnabledTypeEdits() {
        std::vector<int> on;
        for (const auto& type : kTypeEdits)
            for (int id : type)
                if (Enabled(kRangePage, id)) on.push_back(id);
        return on;
    }
};

TEST_F(KalventRangePageTest, TheReadIsSevenTransactionsAndTheTypeChoosesUnitAndEdits) {
    SetAllTypes(2);
    // Shown in decimal: 1 x 65536 + 2 x 256 + 3 = 66051.
    host.State().sensorSerial = 0x010203;
    // With true as the last argument the records of the show itself are kept, so Sent() holds the
    // page's reads. Tests without it see just what happens after the page is up.
    ASSERT_TRUE(Show(2, 1, kRangePage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{7}));
    // 148 with {0, 0} asks for the type, and {1, t} for the three values of type t.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{14, {}}, {15, {}}, {148, {0, 0}}, {148, {1, 0}}, {148, {1, 1}},
                                                  {148, {1, 2}}, {148, {1, 3}}}));
    EXPECT_EQ(Shown(kRangePage, kTypeList), "A-A：加速度");
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kRangeUnit)).Items(), (std::vector<std::string>{"mm/s2"}));
    EXPECT_EQ(Selected(kRangePage, kRangeUnit), 0);
    EXPECT_EQ(EnabledTypeEdits(), (std::vector<int>{19016, 19017, 19018}));
    EXPECT_EQ(Shown(kRangePage, kSerial), "66051");
    EXPECT_EQ(Shown(kRangePage, kUpper), "20.000");
    // Every type's values, whatever the type.
    const char* values[4][3] = {{"1.000", "2.500", "3.250"}, {"2.000", "3.500", "4.250"},
                                {"3.000", "4.500", "5.250"}, {"4.000", "5.500", "6.250"}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Shown(kRangePage, kTypeEdits[t][k]), values[t][k]) << t << k;

    // Another type: its edits only, the unit list as it was, nothing sent.
    host.ClearRecords();
    // Choosing a type switches the edits at once, but the unit list still belongs to the type last
    // read or written.
    Choose(kTypeList, 1);
    EXPECT_EQ(EnabledTypeEdits(), (std::vector<int>{19015, 19012, 19013}));
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kRangeUnit)).Items(), (std::vector<std::string>{"mm/s2"}));
    // The unit list sends nothing either.
    Choose(kRangeUnit, 0);
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KalventRangePageTest, ATypeAboveThreeLeavesTheUnitListEmptyAndNoEditEnabled) {
    SetAllTypes(7);
    // The box has to be answered beforehand because it is modal and comes up while the page is
    // being shown.
    AnswerBox();   // page 1.1 asks for the limits of type 7
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // No item stands for type 7, and the unit list and the enabled edits hang on the chosen type,
    // so all three stay empty together.
    EXPECT_EQ(Selected(kRangePage, kTypeList), -1);
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kRangeUnit)).GetCount(), 0);
    EXPECT_TRUE(EnabledTypeEdits().empty());
    // The values of the four known types are read all the same: the last one of type 3 is 3 +
    // 3.25.
    EXPECT_EQ(Shown(kRangePage, kTypeEdits[3][2]), "6.250");
}

TEST_F(KalventRangePageTest, ANewTypeAndTheNewTypesLimitGoAsTwoSettings) {
    SetAllTypes(0);
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Choose(kTypeList, 1);
    Enter(kTypeEdits[1][1], "12.5");
    ASSERT_TRUE(Press(kRangePage, kRangeWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    // The type goes first, then the value that belongs to it. Values that were not changed are not
    // sent, so a second change costs one more transaction and no more.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{149, Setting(0, 1, 0.0f)}, {149, Setting(2, 1, 12.5f)}}));
    // Filled from the answers, without a read.
    EXPECT_EQ(Shown(kRangePage, kTypeList), "V-S：速度积分位移");
    EXPECT_EQ(Shown(kRangePage, kTypeEdits[1][1]), "12.500");
    // The unit list follows the new type once the write has been answered; the mere choice left it
    // alone.
    EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kRangeUnit)).Items(), (std::vector<std::string>{"um"}));
    EXPECT_EQ(tvx::sim::vibration::StoredVibrationSettings(host.State()).types[1].alarmHi, 12.5f);
}

TEST_F(KalventRangePageTest, TheRangeGoesWithTheUnitOfTheListOrThePvUnitAsRead) {
    struct Case {
        std::uint8_t type;
        std::uint8_t rangeUnit;
        std::uint8_t sent;
    };
    // The selected unit is 242 for every type; with no selection the unit
    // the instrument reported goes back.
    const Case cases[] = {{1, 242, 242}, {2, 242, 242}, {7, 243, 243}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SetAllTypes(c.type);
        // The unit as read comes from the instrument's primary variable; both units are set alike
        // so that the case does not depend on a difference between them.
        host.State().rangeUnit = c.rangeUnit;
        host.State().pvUnit = c.rangeUnit;
        // Type 7 again brings up the box about its limits.
        if (c.type > 3) AnswerBox();
        ASSERT_TRUE(Show(2, 1, kRangePage));
        Enter(kUpper, "30");
        Enter(kLower, "2.5");
        ASSERT_TRUE(Press(kRangePage, kRangeWrite));
        // Changing both limits makes one transaction, since command 35 carries the pair with its
        // unit. For type 7 the list has no selection, so the 243 that was read goes back.
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{35, Range(c.sent, 30.0f, 2.5f)}}));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        // The next case needs a fresh start, as the type and unit are read when the page is shown.
        // `boxes` is emptied so that counts do not add up across cases.
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

TEST_F(KalventRangePageTest, ARefusedRangeEndsTheWriteWithOneBoxAndTheRecordShown) {
    SetAllTypes(0);
    // 0x000102 is 1 x 256 + 2 = 258, the text expected once the write has failed.
    host.State().sensorSerial = 0x000102;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kUpper, "30");
    Enter(kSerial, "1234");
    Choose(kTypeList, 1);
    Enter(kTypeEdits[1][0], "9");
    host.Model().refusals.refuse(35, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kRangePage, kRangeWrite));
    // Four changes were made (range, serial number, type, amplitude), so four steps are announced.
    // The range goes first, and its refusal keeps the other three from being sent.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{35}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
    // After the failure the page shows the record again and drops all four entries. The amplitude
    // of type 1 is back at 1 + 1 = 2.000.
    EXPECT_EQ(Shown(kRangePage, kUpper), "20.000");
    EXPECT_EQ(Shown(kRangePage, kSerial), "258");
    EXPECT_EQ(Shown(kRangePage, kTypeList), "V-V：速度");
    EXPECT_EQ(Shown(kRangePage, kTypeEdits[1][0]), "2.000");
}

TEST_F(KalventRangePageTest, AnotherTypesChangedValueIsNotSent) {
    SetAllTypes(0);
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kTypeEdits[0][0], "7");
    // Leaving type 0 also leaves its typed 7 behind: only the values of the selected type are
    // compared and sent.
    Choose(kTypeList, 3);
    ASSERT_TRUE(Press(kRangePage, kRangeWrite));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{149, Setting(0, 3, 0.0f)}}));
    EXPECT_EQ(tvx::sim::vibration::StoredVibrationSettings(host.State()).types[0].workAmplitude, 1.0f);
}

// Before, a failed read of the type left the list without a type, and a
// typed working amplitude was dropped without a word (nothing sent, no box).
TEST_F(KalventRangePageTest, AfterAFailedTypeReadATypedValueIsRefusedWithTheReadFailureBox) {
    // A command in `silent` gets no answer. Without a known type a typed amplitude has no type to
    // go to, so the write must be refused aloud and must not lose the entry quietly.
    struct Case {
        const char* name;
        int silent;
        bool fromStart;   // page 1.1's read at the start fails too
    };
    const Case cases[] = {
        {"148 in the show", 148, false},
        {"148 from the start", 148, true},
        {"14 from the start", 14, true},
        {"15 from the start", 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAllTypes(0);
        // When the read at the start fails as well, it brings a box of its own that has to be
        // answered first.
        if (c.fromStart) {
            host.SetSilent({c.silent});
            AnswerBox();   // page 1.1's read
        }
        LoadAndStart();
        ASSERT_FALSE(HasFatalFailure());
        host.SetSilent({c.silent});
        AnswerBox();
        library->setBtnDown(2, 1);
        // The instrument answers again before the write, so an empty command list proves that the
        // page itself refused and not that the transfer failed.
        host.SetSilent({});
        // The records of the show are dropped here; what is checked after this belongs to the
        // write.
        host.ClearRecords();
        // No type shown: no unit, no enabled type edit, no value of a type.
        EXPECT_EQ(Selected(kRangePage, kTypeList), -1);
        EXPECT_EQ(ui::ComboBox(Page(kRangePage).Child(kRangeUnit)).GetCount(), 0);
        EXPECT_TRUE(EnabledTypeEdits().empty());
        for (const auto& type : kTypeEdits)
            for (int id : type) EXPECT_EQ(Shown(kRangePage, id), "") << id;
        // The edit is disabled, yet SetText reaches it, which stands in for a value entered
        // without a known type.
        Enter(kTypeEdits[0][0], "10.001");
        AnswerBox();
        ASSERT_TRUE(Press(kRangePage, kRangeWrite));
        EXPECT_TRUE(host.Commands().empty());
        // One box from the show and one from the write, plus one from the start where that failed
        // too.
        ASSERT_EQ(boxes.size(), c.fromStart ? 3u : 2u);
        EXPECT_EQ(boxes.back().text.find(kReadFailure), 0u) << boxes.back().text;
        EXPECT_EQ(tvx::sim::vibration::StoredVibrationSettings(host.State()).types[0].workAmplitude, 1.0f);
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// A value of a type whose own read failed shows empty, and the type read
// stands: a typed value of the selected type is written.
TEST_F(KalventRangePageTest, AFailedLimitsReadShowsThoseValuesEmptyAndATypedOneIsWritten) {
    SetAllTypes(0);
    LoadAndStart();
    ASSERT_FALSE(HasFatalFailure());
    // 148 answers the type, then no more: every type's values are unread.
    host.Between([](tvx::sim::DeviceModel& m) { m.refusals.refuse(148, tvx::sim::rc::kInvalidSelection, 2); });
    // The refusal above is counted: the 2 lets the first 148, the type, through and hits the
    // second. One box covers it, and the values of all four types stay unread.
    AnswerBox();
    library->setBtnDown(2, 1);
    host.ClearRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kRangePage, kTypeList), "V-V：速度");
    // The type is known, so its edits are enabled although they are empty; this is what allows a
    // value to be typed and written.
    EXPECT_EQ(EnabledTypeEdits(), (std::vector<int>{19014, 19008, 19011}));
    for (const auto& type : kTypeEdits)
        for (int id : type) EXPECT_EQ(Shown(kRangePage, id), "") << id;
    Enter(kTypeEdits[0][0], "10.001");
    ASSERT_TRUE(Press(kRangePage, kRangeWrite));
    // Kind 1 for type 0 and nothing else: the type was not changed, and the empty fields left
    // alone do not count as entries.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{149, Setting(1, 0, 10.001f)}}));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(KalventRangePageTest, EmptyOrNonNumericEntriesAreRefusedBeforeAnythingIsSent) {
    struct Case {
        int control;
        const char* entered;
    };
    // A value of the selected type that is no finite single, and the range.
    const Case cases[] = {{kTypeEdits[0][1], "1e40"}, {kTypeEdits[0][2], "abc"}, {kTypeEdits[0][0], ""},
                          {kUpper, ""}, {kLower, "-"}};
    // 1e40 is a number but exceeds the largest finite single, about 3.4e38, so it is refused like
    // text. The page is shown anew for each case, since a refused entry stays in its field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        SetAllTypes(0);
        ASSERT_TRUE(Show(2, 1, kRangePage));
        Enter(c.control, c.entered);
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 ! ! !");
        ASSERT_TRUE(Press(kRangePage, kRangeWrite));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
        // The entry stays for the user to correct.
        EXPECT_EQ(Shown(kRangePage, c.control), c.entered);
        ASSERT_TRUE(EndAndUnload());
        // Clears the recorded boxes, so that each case can expect exactly one.
        ui::test::ClearScripts();
    }
}

TEST_F(KalventRangePageTest, TheNumberEditsRefuseWhatIsNoNumberAsTheyAreTyped) {
    ASSERT_TRUE(Show(2, 1, kRangePage));
    Enter(kSerial, "");
    // The largest serial number of three bytes is 16777215. The eighth digit would make it
    // 16777216, so that digit is refused with this box and seven digits remain.
    ui::test::ExpectMessageBox(ui::kIdOk, "Given value is out of range.");
    ui::test::Type(Page(kRangePage).Child(kSerial), "16777216");
    EXPECT_EQ(Shown(kRangePage, kSerial), "1677721");
    // The range edits keep the number edit's defaults: letters are dropped.
    Enter(kUpper, "");
    // Type sends single characters through the edit's own filter, unlike Enter, which sets the
    // text as it is.
    ui::test::Type(Page(kRangePage).Child(kUpper), "a1b");
    EXPECT_EQ(Shown(kRangePage, kUpper), "1");
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KalventRangePageTest, WriteProtectionDisablesTheSerialTheRangeTheUnitAndTheWrite) {
    SetAllTypes(1);
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 1, kRangePage));
    // The write button goes as well, so no setting can be sent from this page under protection,
    // although the type list and the type's edits stay usable.
    for (int id : {kSerial, kUpper, kLower, kRangeUnit, kRangeWrite}) EXPECT_FALSE(Enabled(kRangePage, id)) << id;
    EXPECT_TRUE(Enabled(kRangePage, kTypeList));
    EXPECT_TRUE(Enabled(kRangePage, kRangeRead));
    EXPECT_EQ(EnabledTypeEdits(), (std::vector<int>{19015, 19012, 19013}));
}

// ---- Page 2.2 ----

constexpr int kDisplayPage = 19008, kDamping = 19007, kFirstVariable = 19019, kFirstDecimals = 19032;
constexpr int kSecondVariable = 19042, kSecondDecimals = 19043, kDisplayRead = 19000, kDisplayWrite = 19001;

// The display setting is four bytes in this order: first variable, second variable, decimals of
// the first, decimals of the second.
class KalventDampingDisplayPageTest : public KalventFixture<> {
protected:
    void SetDisplay(Bytes bytes) { host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)] = std::move(bytes); }
    // The indexing adds an empty entry if none is stored, so a missing setting compares as empty
    // bytes.
    Bytes Display() { return host.State().custom[std::string(tvx::sim::pressure::kDisplayKey)]; }
    void Choose(int list, int index) { ASSERT_TRUE(ui::test::Select(Page(kDisplayPage).Child(list), index)) << list; }
};

TEST_F(KalventDampingDisplayPageTest, TheReadIsFifteenAndOneSixtyFourAndTheBytesSelectTheLists) {
    // Four bytes with no two alike, so a swapped field would show in one of the lists.
    SetDisplay({2, 1, 3, 0});
    host.State().damping = 2.5f;
    ASSERT_TRUE(Show(2, 2, kDisplayPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {164, {}}}));
    EXPECT_EQ(Shown(kDisplayPage, kDamping), "2.500");
    EXPECT_EQ(Selected(kDisplayPage, kFirstVariable), 2);
    EXPECT_EQ(Shown(kDisplayPage, kFirstDecimals), "3");
    EXPECT_EQ(Selected(kDisplayPage, kSecondVariable), 1);
    EXPECT_EQ(Shown(kDisplayPage, kSecondDecimals), "0");
    // The variable lists from the language file, no characteristic list.
    EXPECT_EQ(ui::ComboBox(Page(kDisplayPage).Child(kFirstVariable)).Items(),
              (std::vector<std::string>{"主变量", "电流", "百分比"}));
    EXPECT_EQ(ui::ComboBox(Page(kDisplayPage).Child(kSecondVariable)).Items(),
              (std::vector<std::string>{"无", "电流", "百分比"}));
    // This page has no control 19018, and looking for it must give an empty window.
    EXPECT_FALSE(Page(kDisplayPage).Child(19018));
    EXPECT_EQ(Shown(kDisplayPage, kDisplayWrite), "写入");
}

TEST_F(KalventDampingDisplayPageTest, ABytesOutsideTheListsSelectNothingOrZeroDecimals) {
    // The first list has items 0 to 2, as has the second, so 4 and 3 select nothing. Decimals of 7
    // and 5 fall back to "0" where a variable falls back to no selection.
    SetDisplay({4, 3, 7, 5});
    ASSERT_TRUE(Show(2, 2, kDisplayPage));
    EXPECT_EQ(Selected(kDisplayPage, kFirstVariable), -1);
    EXPECT_EQ(Selected(kDisplayPage, kSecondVariable), -1);
    EXPECT_EQ(Shown(kDisplayPage, kFirstDecimals), "0");
    EXPECT_EQ(Shown(kDisplayPage, kSecondDecimals), "0");
}

TEST_F(KalventDampingDisplayPageTest, EachGroupIsSentOnlyWhenItChanged) {
    // Damping goes by command 34 and the four display bytes together by 165, so one changed
    // decimal resends the other three bytes as they were read.
    struct Case {
        const char* what;
        Bytes display;
        const char* damping;            // nullptr: unchanged
        int decimalsChoice;             // -1: unchanged
        std::vector<CommandBytes> sent;
    };
    const Case cases[] = {
        {"decimals only", {2, 1, 3, 0}, nullptr, 1, {{165, {2, 1, 1, 0}}}},
        {"damping only", {2, 1, 3, 0}, "4.5", -1, {{34, FloatBytes(4.5f)}}},
        {"both", {2, 1, 3, 0}, "4.5", 4, {{34, FloatBytes(4.5f)}, {165, {2, 1, 4, 0}}}},
        // A variable the list cannot show goes back as read.
        {"variable 4 kept", {4, 3, 2, 0}, nullptr, 1, {{165, {4, 3, 1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDisplay(c.display);
        // A known start value; both the entry "4.5" and an untouched field are judged against it.
        host.State().damping = 1.0f;
        ASSERT_TRUE(Show(2, 2, kDisplayPage));
        if (c.damping) Page(kDisplayPage).Child(kDamping).SetText(c.damping);
        if (c.decimalsChoice >= 0) Choose(kFirstDecimals, c.decimalsChoice);
        ASSERT_TRUE(Press(kDisplayPage, kDisplayWrite));
        // The number of steps equals the number of groups that changed.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{static_cast<int>(c.sent.size())}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventDampingDisplayPageTest, ARefusedDampingStillSendsTheDisplayAndShowsOneBox) {
    // Unlike the range page, this one goes on after a refusal: the two groups are independent, so
    // the display is still sent.
    SetDisplay({2, 1, 3, 0});
    ASSERT_TRUE(Show(2, 2, kDisplayPage));
    Page(kDisplayPage).Child(kDamping).SetText("4.5");
    Choose(kSecondDecimals, 2);
    host.Model().refusals.refuse(34, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kDisplayPage, kDisplayWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{34, 165}));
    // Just the last byte has changed, from 0 to 2, and the instrument took it although the damping
    // was refused.
    EXPECT_EQ(Display(), (Bytes{2, 1, 3, 2}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
}

TEST_F(KalventDampingDisplayPageTest, ADampingThatIsNoNumberIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(Show(2, 2, kDisplayPage));
    Page(kDisplayPage).Child(kDamping).SetText("abc");
    // No text is given, so this test does not tie the refusal to a wording.
    ui::test::ExpectMessageBox(ui::kIdOk);
    ASSERT_TRUE(Press(kDisplayPage, kDisplayWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(ui::test::MessageBoxes().size(), 1u);
}

TEST_F(KalventDampingDisplayPageTest, WriteProtectionDisablesTheEditAndTheListsButNotTheWrite) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 2, kDisplayPage));
    for (int id : {kDamping, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals})
        EXPECT_FALSE(Enabled(kDisplayPage, id)) << id;
    // On page 2.1 protection disables the write button; here it stays on while all the inputs are
    // off.
    EXPECT_TRUE(Enabled(kDisplayPage, kDisplayWrite));
    EXPECT_TRUE(Enabled(kDisplayPage, kDisplayRead));
}

// ---- Page 2.3 ----

constexpr int kProtectPage = 19009, kProtectList = 19018, kProtectWrite = 19000, kProtectRead = 19001;

using KalventWriteProtectPageTest = KalventFixture<>;

TEST_F(KalventWriteProtectPageTest, TheReadIsCommandFifteenAloneAndTheListKeepsItsItems) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kProtectPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}}));
    const ui::ComboBox list(Page(kProtectPage).Child(kProtectList));
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"取消写保护", "启动写保护"}));
    // The code of the protection is also the index in the list: 0 lifts it, 1 sets it.
    EXPECT_EQ(Selected(kProtectPage, kProtectList), 1);
    // Under protection the list and both buttons stay usable.
    EXPECT_TRUE(Enabled(kProtectPage, kProtectList));
    EXPECT_TRUE(Enabled(kProtectPage, kProtectWrite));
    EXPECT_TRUE(Enabled(kProtectPage, kProtectRead));
    // Here 19000 writes and 19001 reads, the reverse of pages 2.1 and 2.2.
    EXPECT_EQ(Shown(kProtectPage, kProtectWrite), "写入");
    EXPECT_EQ(Shown(kProtectPage, kProtectRead), "读取");
}

TEST_F(KalventWriteProtectPageTest, LiftingProtectionSendsOneHundredSixtyNineWithZero) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    // Choosing sends nothing by itself; the single 169 below comes from the write button.
    ASSERT_TRUE(ui::test::Select(Page(kProtectPage).Child(kProtectList), 0));
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{169, {0}}}));
    EXPECT_EQ(host.State().writeProtect, 0);
    EXPECT_EQ(Selected(kProtectPage, kProtectList), 0);
}

TEST_F(KalventWriteProtectPageTest, AnUnknownCodeShowsNoSelectionAndAWriteWithoutAChoiceSendsNothing) {
    // 5 has no item in the list. With nothing selected there is no code to send, so the write ends
    // before a progress is even opened.
    host.State().writeProtect = 5;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    EXPECT_EQ(Selected(kProtectPage, kProtectList), -1);
    ASSERT_TRUE(Press(kProtectPage, kProtectWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
}

TEST_F(KalventWriteProtectPageTest, ReadShowsWhatTheInstrumentHoldsNow) {
    host.State().writeProtect = 0;
    ASSERT_TRUE(Show(2, 3, kProtectPage));
    // Changed behind the page's back, so the selection can become 1 only through a new read.
    host.State().writeProtect = 1;
    ASSERT_TRUE(Press(kProtectPage, kProtectRead));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}}));
    EXPECT_EQ(Selected(kProtectPage, kProtectList), 1);
}

// ---- Page 4.2 ----

constexpr int kZeroPage = 19018, kZeroButton = 19000, kZeroRead = 19001, kZeroDownload = 19002;
constexpr int kZeroTrimState = 19007, kZeroValue = 19008, kZeroUnit = 19024;
constexpr const char* kSpecalRefusal = "校准单位不能是Specal,建议更改主变量单位为kPa";

using KalventZeroTrimPageTest = KalventFixture<>;

// The trim state hangs on 0x20 alone: 0x20 and 0x21 are calibrated, 0x01 and 0x00 are not. The
// unit comes from the measurement type, and a type outside the list shows "none".
TEST_F(KalventZeroTrimPageTest, ShowingReadsBlocksZeroAndNineAndShowsThemInTheTypesUnit) {
    struct Case {
        std::uint8_t type;
        std::uint8_t state;
        const char* unit;
        const char* shown;
    };
    const Case cases[] = {
        {1, 0x20, "um", "已校准"},
        {0, 0x01, "mm/s", "未校准"},
        {2, 0x21, "mm/s2", "已校准"},
        {9, 0x00, "none", "未校准"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Set before the show, because the unit on this page follows the type that the plug-in has
        // read.
        SetVibration(c.type, 0, {1.0f, 2.0f, 3.0f});
        SetCalState(host.State(), c.state, 0x04);
        SetZeroTrim(host.State(), 1.25f);
        if (c.type > 3) AnswerBox();   // page 1.1: the limits of no type are refused
        ASSERT_TRUE(Show(4, 2, kZeroPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(9)}}));
        EXPECT_EQ(Shown(kZeroPage, kZeroUnit), c.unit);
        EXPECT_EQ(Shown(kZeroPage, kZeroTrimState), c.shown);
        // Shown as the instrument keeps it, no unit conversion.
        EXPECT_EQ(Shown(kZeroPage, kZeroValue), "1.250");
        ASSERT_TRUE(EndAndUnload());
        boxes.clear();
    }
}

// Block 9 is written before block 0 is marked, so the mark does not go out ahead of the value it
// vouches for.
TEST_F(KalventZeroTrimPageTest, ADownloadWritesBlockNineMarksBlockZeroClosesAndReadsAgain) {
    SetCalState(host.State(), 0x01, 0x04);
    ASSERT_TRUE(Show(4, 2, kZeroPage));
    Page(kZeroPage).Child(kZeroValue).SetText("0.250");
    ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
    // The first progress announces six steps for the five transactions of the download; the
    // second, with two, is the new read of blocks 0 and 9.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6, 2}));
    // Block 0 is read just before it is written so that its other bits survive: 0x01 with 0x20
    // added is 0x21, and the flags 0x04 go back unchanged.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {201, tvx::plugin::testing::Block201Units(9, 0, 0, {{{12, 0.25f}}})},
                          {202, Block202(0)},
                          {201, Block201(0, 0x21, 0x04)},
                          {201, Block201(254, 0, 0)},
                          {201, Block201(255, 0, 0)},
                          {202, Block202(0)},
                          {202, Block202(9)},
                      }));
    EXPECT_EQ(Shown(kZeroPage, kZeroTrimState), "已校准");
    EXPECT_EQ(Shown(kZeroPage, kZeroValue), "0.250");
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(KalventZeroTrimPageTest, AnEmptyValueDoesNothingAndTextThatIsNoNumberIsRefused) {
    ASSERT_TRUE(Show(4, 2, kZeroPage));
    Page(kZeroPage).Child(kZeroValue).SetText("");
    ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
    // An empty field after a good read is simply ignored. After a failed read the same press
    // brings the read-failure box, as a later test shows.
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
    // Text, and a number too large for a single, are refused alike, before anything is sent.
    for (const char* entered : {"abc", "1e40"}) {
        SCOPED_TRACE(entered);
        Page(kZeroPage).Child(kZeroValue).SetText(entered);
        ui::test::ExpectMessageBox(ui::kIdOk, "数据不合理 !");
        ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
        EXPECT_TRUE(host.Commands().empty());
    }
    // One box for each of the two entries; the empty field added none.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 2u);
}

TEST_F(KalventZeroTrimPageTest, TheSpecialUnitRefusesTheDownloadButNotTheZero) {
    // Both units are set to 253 so that the page meets the refused unit wherever it takes it from.
    host.State().pvUnit = 253;
    host.State().rangeUnit = 253;
    ASSERT_TRUE(Show(4, 2, kZeroPage));
    Page(kZeroPage).Child(kZeroValue).SetText("0.250");
    ui::test::ExpectMessageBox(ui::kIdOk, kSpecalRefusal);
    ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    // The zero goes on only on the left button of the question.
    AnswerBox(kBoxRight);
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    EXPECT_TRUE(host.Commands().empty());
    // Left confirms. The right button before it sent nothing, and both questions are in `boxes`,
    // hence the count of two.
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "确定要将当前的主变量值调整为零吗？");
    EXPECT_EQ(boxes[1].caption, "主变量调零");
    EXPECT_EQ(boxes[1].buttons, 2);
    // The zero is one command, followed by a new read of both blocks so that the page shows the
    // outcome.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{43, {}}, {202, Block202(0)}, {202, Block202(9)}}));
}

TEST_F(KalventZeroTrimPageTest, ARefusedZeroShowsTheFailureOfTheQuestionsSection) {
    ASSERT_TRUE(Show(4, 2, kZeroPage));
    host.Model().refusals.refuse(43, tvx::sim::rc::kInvalidSelection);
    AnswerBox(kBoxLeft);
    AnswerBox(kBoxRight);   // a box of two buttons; its answer is not used
    ASSERT_TRUE(Press(kZeroPage, kZeroButton));
    // After the refusal the blocks are not read again, unlike after a zero that succeeded.
    EXPECT_EQ(host.Commands(), (std::vector<int>{43}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].buttons, 2);
    EXPECT_EQ(boxes[1].text, "主变量调零失败！");
    EXPECT_EQ(boxes[1].caption, "警告");
}

TEST_F(KalventZeroTrimPageTest, ARefusedBlockZeroWriteShowsOneBoxAndEndsTheDownload) {
    ASSERT_TRUE(Show(4, 2, kZeroPage));
    // The 2 picks the second 201. The first writes block 9 and succeeds, the second is the mark in
    // block 0.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    Page(kZeroPage).Child(kZeroValue).SetText("0.250");
    ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
    // The download stops at the refused mark: 254 and 255 are not written and the page is not read
    // again. Block 9 holds the new value by then.
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 202, 201}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
}

// Before, after a failed read of block 0 the page showed the record's zero
// trim as read ("0.000") and "下载" wrote it: block 9 = 0, block 0 marked,
// 254 and 255, the instrument's 1.25 lost; a typed value was written before
// the state was read, and a state read that failed then left block 9
// written and unmarked. Now state and value show empty, and the download is
// refused with the read-failure box, nothing sent.
TEST_F(KalventZeroTrimPageTest, AfterAFailedReadTheDownloadSendsNothingAndSaysTheReadFailed) {
    // Four ways to reach the download after a failed read. None of them may send the empty or
    // typed value, as the state of block 0 is not known.
    struct Case {
        const char* name;
        bool readButton;   // a good show first, then "读取" fails
        const char* typed;  // nullptr: the field left as shown
    };
    const Case cases[] = {
        {"show, left as shown", false, nullptr},
        {"show, a value typed", false, "0.250"},
        {"read button, left as shown", true, nullptr},
        {"read button, a value typed", true, "0.250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCalState(host.State(), 0x01, 0x04);
        SetZeroTrim(host.State(), 1.25f);
        LoadAndStart();
        ASSERT_FALSE(HasFatalFailure());
        // A good read first puts 1.250 on the page, so the check for empty fields also proves that
        // old values are cleared.
        if (c.readButton) {
            library->setBtnDown(4, 2);
            EXPECT_EQ(Shown(kZeroPage, kZeroValue), "1.250");
        }
        host.SetSilent({202});
        AnswerBox();
        if (c.readButton)
            ASSERT_TRUE(Press(kZeroPage, kZeroRead));
        else
            library->setBtnDown(4, 2);
        // The instrument answers again from here, so a download that wrongly went ahead would
        // appear in the commands.
        host.SetSilent({});
        host.ClearRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(Shown(kZeroPage, kZeroTrimState), "");
        EXPECT_EQ(Shown(kZeroPage, kZeroValue), "");
        if (c.typed) Page(kZeroPage).Child(kZeroValue).SetText(c.typed);
        AnswerBox();
        // The refusal uses the read-failure text rather than the one for a bad number, since even
        // "0.250" is turned down.
        ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
        EXPECT_TRUE(host.Commands().empty());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.find(kReadFailure), 0u) << boxes[1].text;
        ASSERT_TRUE(EndAndUnload());
        // Each case counts its own two boxes: the failed read, then the refused download.
        boxes.clear();
    }
}

// Block 0 read, block 9 not: the state shows, the value is empty, and a
// download of the empty field says the read failed; a typed value goes.
TEST_F(KalventZeroTrimPageTest, AFailedValueReadLeavesTheStateAndATypedValueIsDownloaded) {
    SetCalState(host.State(), 0x01, 0x04);
    SetZeroTrim(host.State(), 1.25f);
    LoadAndStart();
    ASSERT_FALSE(HasFatalFailure());
    // Showing the page reads block 0, then block 9; the 2 makes the second 202 fail, so the state
    // is known and the value is not.
    host.Between([](tvx::sim::DeviceModel& m) { m.refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 2); });
    AnswerBox();
    library->setBtnDown(4, 2);
    host.ClearRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Shown(kZeroPage, kZeroTrimState), "未校准");
    EXPECT_EQ(Shown(kZeroPage, kZeroValue), "");
    // The empty field is answered with a box here because it means an unread value, not one the
    // user cleared.
    AnswerBox();
    ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
    EXPECT_TRUE(host.Commands().empty());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.find(kReadFailure), 0u) << boxes[1].text;
    Page(kZeroPage).Child(kZeroValue).SetText("0.250");
    ASSERT_TRUE(Press(kZeroPage, kZeroDownload));
    // Block 9, the read of block 0, its mark, 254 and 255, then both blocks read again. A known
    // state is all that a typed value needs.
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 202, 201, 201, 201, 202, 202}));
    EXPECT_EQ(Shown(kZeroPage, kZeroValue), "0.250");
    // No third box, so the download and the read after it went through without complaint.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(KalventZeroTrimPageTest, WriteProtectionDisablesTheZeroTheValueAndTheDownload) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(4, 2, kZeroPage));
    EXPECT_FALSE(Enabled(kZeroPage, kZeroButton));
    EXPECT_FALSE(Enabled(kZeroPage, kZeroValue));
    EXPECT_FALSE(Enabled(kZeroPage, kZeroDownload));
    // Reading changes nothing in the instrument and therefore stays possible.
    EXPECT_TRUE(Enabled(kZeroPage, kZeroRead));
}

// ---- Page 4.3 ----

constexpr int kCancelPage = 19019, kZeroState = 19010, kCancelZero = 19101, kSend = 19000;

using KalventCancelTrimPageTest = KalventFixture<>;

// The twenty is hexadecimal: the mask is 0x20 in block 0's first parameter, the one that the
// download on page 4.2 sets.
TEST_F(KalventCancelTrimPageTest, TheZeroRowFollowsBitTwentyOfBlockZero) {
    struct Case {
        std::uint8_t state;
        std::uint8_t writeProtect;
        const char* shown;
        bool boxEnabled;
    };
    const Case cases[] = {
        {0x21, 0, "已校准", true},
        {0x01, 0, "未校准", false},
        {0x21, 1, "已校准", false},   // protected: the box off, the send button on
    };
    for (const Case& c : cases) {
        // Joins both inputs into one number that differs for each case: 0x21 is 33, so the first
        // case reads 330 and the protected one 331.
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.writeProtect);
        SetCalState(host.State(), c.state, 0x04);
        host.State().writeProtect = c.writeProtect;
        ASSERT_TRUE(Show(4, 3, kCancelPage, true));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}}));
        EXPECT_EQ(Shown(kCancelPage, kZeroState), c.shown);
        // The box needs both a trim that is set and an instrument that is not protected. The send
        // button depends on neither.
        EXPECT_EQ(Enabled(kCancelPage, kCancelZero), c.boxEnabled);
        EXPECT_TRUE(Enabled(kCancelPage, kSend));
        EXPECT_EQ(Shown(kCancelPage, 19020), "校准状态：");
        EXPECT_EQ(Shown(kCancelPage, 19025), "取消仪表微调：");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventCancelTrimPageTest, WithoutAZeroTrimTheBoxIsUncheckedAndSendSendsNothing) {
    SetCalState(host.State(), 0x01, 0x04);
    ASSERT_TRUE(Show(4, 3, kCancelPage));
    EXPECT_EQ(ui::Button(Page(kCancelPage).Child(kCancelZero)).GetCheck(), 0);
    // With the box unchecked there is nothing to cancel, so pressing send is harmless and does not
    // even read block 0.
    ASSERT_TRUE(Press(kCancelPage, kSend));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(KalventCancelTrimPageTest, CancellingClearsBitTwentyKeepsTheFlagsAndReadsAgain) {
    SetCalState(host.State(), 0x21, 0x04);
    ASSERT_TRUE(Show(4, 3, kCancelPage));
    // The box is not checked by showing the page; the user has to choose the trim before send does
    // anything.
    ASSERT_TRUE(ui::test::Click(Page(kCancelPage).Child(kCancelZero)));
    ASSERT_TRUE(Press(kCancelPage, kSend));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    // Block 0 is read again before the write, so the bit is taken from its present value: 0x21
    // without 0x20 is 0x01, with the flags 0x04 kept. Then 255 is written, without the 254 that a
    // download sends. The last read refreshes the page and is not among the three steps.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Block201(0, 0x01, 0x04)},
                                                  {201, Block201(255, 0, 0)},
                                                  {202, Block202(0)}}));
    EXPECT_EQ(Shown(kCancelPage, kZeroState), "未校准");
    // The trim is gone, so the box that cancels it is disabled again.
    EXPECT_FALSE(Enabled(kCancelPage, kCancelZero));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(KalventCancelTrimPageTest, ARefusedBlockZeroWriteShowsOneBoxThenTheStateIsReadAgain) {
    SetCalState(host.State(), 0x21, 0x04);
    ASSERT_TRUE(Show(4, 3, kCancelPage));
    ASSERT_TRUE(ui::test::Click(Page(kCancelPage).Child(kCancelZero)));
    // No count is given, so the first 201 is hit, which here is the write of block 0.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    ASSERT_TRUE(Press(kCancelPage, kSend));
    // The refusal leaves out 255 but not the final read. The page thus shows what the instrument
    // still holds, a trim that is set, and not what the user asked for.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Block201(0, 0x01, 0x04)},
                                                  {202, Block202(0)}}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
    EXPECT_EQ(Shown(kCancelPage, kZeroState), "已校准");
}

}  // namespace
}  // namespace kalvent_settings_pages_test
}  // namespace kalvent::testing
