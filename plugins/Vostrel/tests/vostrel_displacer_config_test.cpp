// Page 9.1 of Vostrel.so, the displacer sensor configuration, loaded with
// dlopen against the simulated Vostrel instrument: the silent read of the
// window and the excitation, the two fixed configurations after the
// question, the custom one with its refusals, the fitted pattern with the
// range's bounds, what the page shows after a failed command, and its
// captions drawn uncut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace vostrel::testing {
namespace {

using level::testing::Bytes;
using level::testing::CommandBytes;
using level::testing::FloatBytes;
using level::testing::Guard;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;

constexpr int kConfigPage = 19053;
constexpr int kSmallRadio = 19103, kLargeRadio = 19102, kCustomRadio = 19097;
constexpr int kReferenceField = 19007, kCurrentList = 19032, kCurrentField = 19008;
constexpr int kWindowLowerField = 19009, kWindowUpperField = 19010;
constexpr int kPolarityList = 19042, kRangeList = 19018, kConfigWrite = 19000;

constexpr const char* kConfigQuestion = "确定要进行浮筒配置操作吗？";
// The blanks on both sides belong to the text, which the tests compare in full.
constexpr const char* kFixedFailed = "   配置失败！   ";
constexpr const char* kCustomFailed = "命令发送失败！";

// The excitation code record 14 reads back (its first unit byte).
void StoreExcitationCode(tvx::sim::InstrumentState& s, std::uint8_t code) {
    // Only the first pair is set, with the code in the place of its unit; the rest of the block
    // keeps its defaults. A code is about 48.12 times the current in mA, so 48 shows as 0.997 and
    // 60 as 1.247.
    tvx::sim::pressure::CalBlock b;
    b.blockNumber = 14;
    b.pairs[0] = {code, 0.0f};
    tvx::sim::pressure::StoreCalBlock(s, b);
}
void StoreWindow(tvx::sim::InstrumentState& s, float upper, float lower) {
    tvx::sim::pressure::SensorConfig c;
    // These pattern bytes are the ones the range of -1250 to 1250 mV gives, whatever bounds are
    // passed in. The page still shows the bounds, so its window fields come from upper and lower
    // and not from the pattern.
    c.pattern = {Guard()[0], 0x5B, 0x40, 0x0C, 0x00, 0x04, 0};
    c.upper = upper;
    c.lower = lower;
    tvx::sim::pressure::SetSensorConfig(s, c);
}

// The four transactions of a write: record 16 with the code, 142 with the
// pattern bytes 1 to 5 after the lead byte, its check and the two bounds,
// then the two read-backs.
std::vector<CommandBytes> ConfigSequence(std::uint8_t code, const Bytes& pattern, std::uint8_t check, float upper,
                                         float lower) {
    // The data of 142 is the guard bytes, the lead byte once more, the five pattern bytes, the
    // check, and then the two floats with the upper bound first. The check is the XOR of the lead
    // byte and the five pattern bytes, and the caller has to supply it.
    Bytes adc = Guard();
    adc.push_back(Guard()[0]);
    adc.insert(adc.end(), pattern.begin(), pattern.end());
    adc.push_back(check);
    for (float v : {upper, lower}) {
        const Bytes f = FloatBytes(v);
        adc.insert(adc.end(), f.begin(), f.end());
    }
    // The code is written to record 16 but read back from record 14. The order matters to the
    // tests of failing commands: a refused step ends the list, and what the page shows then
    // depends on how far it got.
    return {{201, Block201Units(16, tvx::hart::ExcitationWriteKey(), code)},
            {142, adc},
            {141, {}},
            {202, Block202(14)}};
}

// Every test starts from the same stored code and window, shows page 9.1 and works it through the
// static helpers, which need only the page. What the page sent is compared with ConfigSequence,
// and what it shows with the values the simulated instrument answered. Two kinds of state have to
// be kept apart: the user's choices on the page, and the instrument's values, which each show and
// each write refresh.
class VostrelDisplacerConfigTest : public LevelFixture<> {
protected:
    VostrelDisplacerConfigTest() : LevelFixture<>(LevelPlugin{"Vostrel", "vostrel"}) {}

    void SetUp() override {
        LevelFixture<>::SetUp();
        StoreStart();
    }
    static void Type(int control, const std::string& text) { Page(kConfigPage).Child(control).SetText(text); }
    static bool Checked(int control) { return ui::Button(Page(kConfigPage).Child(control)).GetCheck() == 1; }
    static ui::ComboBox List(int control) { return ui::ComboBox(Page(kConfigPage).Child(control)); }
    static std::string Field(int control) { return Shown(kConfigPage, control); }
    static bool Choose(int control, int item) { return ui::test::Select(Page(kConfigPage).Child(control), item); }
    // The custom configuration with `polarity` and range `item` chosen.
    static void ChooseCustom(int polarity, int item) {
        // The order is fixed by the page. The radio comes first because a fixed configuration
        // disables the lists and offers a single range. The polarity comes next because a change
        // of it refills the range list and clears its choice, so a range chosen earlier would be
        // lost. Polarity 0 is unipolar and 1 bipolar.
        ASSERT_TRUE(Press(kConfigPage, kCustomRadio));
        ASSERT_TRUE(Choose(kPolarityList, polarity));
        ASSERT_TRUE(Choose(kRangeList, item));
    }
    // The standard boxes shown since `before` were shown.
    static std::vector<ui::test::BoxRecord> BoxesSince(std::size_t before) {
        std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        // The list of boxes grows over the whole test, so those up to `before` are cut off. The
        // minimum keeps the erase inside the list if it has become shorter than that.
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(before, shown.size())));
        return shown;
    }
    // Writes and returns the one standard box it showed (answered OK).
    static ui::test::BoxRecord WriteWithBox(const std::string& text) {
        // The number of boxes and the expected answer are both settled before the press, as the
        // box is shown and answered within it.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, text);
        EXPECT_TRUE(Press(kConfigPage, kConfigWrite));
        const std::vector<ui::test::BoxRecord> shown = BoxesSince(before);
        // This is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
        // value. With no box shown, the caller gets an empty record and fails on its comparisons
        // instead of reading the back of an empty vector.
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? ui::test::BoxRecord{} : shown.back();
    }
    // The instrument as every case starts: code 48, the window -5 to 50 mV.
    void StoreStart() {
        // A write changes the simulated instrument, and that state outlives EndAndUnload. Tests
        // that write in a loop call this again at the top of each case, so that 0.997 and 50.000
        // are the old values there too.
        StoreExcitationCode(host.State(), 48);
        StoreWindow(host.State(), 50.0f, -5.0f);
    }
};

TEST_F(VostrelDisplacerConfigTest, TheFirstShowReadsSilentlyAndStartsOnTheSmallSignal) {
    struct Case {
        std::uint8_t code;
        const char* current;
        int listed;
    };
    // The list offers OFF and round values such as 1.0 mA. Code 254 finds its item 0, but 48 reads
    // back as 0.997 and 60 as 1.247, which are no items, so the list shows no choice.
    const Case cases[] = {{254, "OFF", 0}, {48, "0.997", -1}, {60, "1.247", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        StoreExcitationCode(host.State(), c.code);
        ASSERT_TRUE(Show(9, 1, kConfigPage, true));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{141, {}}, {202, Block202(14)}}));
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(Page(kConfigPage).GetRect().left, 165);
        EXPECT_EQ(Page(kConfigPage).GetRect().top, 62);
        // The small signal is selected, yet the field shows the instrument's present current and
        // not the 1.247 that this configuration would write. The show reports; only a press of a
        // radio puts the configuration's own value there.
        EXPECT_EQ(Field(kCurrentField), c.current);
        EXPECT_EQ(List(kCurrentList).GetCurSel(), c.listed);
        EXPECT_EQ(Field(kWindowLowerField), "-5.000");
        EXPECT_EQ(Field(kWindowUpperField), "50.000");
        EXPECT_EQ(Field(kReferenceField), "2500");
        EXPECT_TRUE(Checked(kSmallRadio));
        EXPECT_FALSE(Checked(kLargeRadio));
        EXPECT_FALSE(Checked(kCustomRadio));
        EXPECT_EQ(List(kRangeList).Items(), (std::vector<std::string>{"-12.5 ~ 12.5 mV"}));
        EXPECT_EQ(List(kRangeList).GetCurSel(), 0);
        EXPECT_EQ(List(kPolarityList).GetCurSel(), 1);
        // The lists and the current field belong to the custom configuration, so they are disabled
        // as long as a fixed one is selected. The write button does not depend on that.
        for (int id : {kCurrentList, kPolarityList, kRangeList, kCurrentField}) EXPECT_FALSE(Enabled(kConfigPage, id)) << id;
        EXPECT_TRUE(Enabled(kConfigPage, kConfigWrite));
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, InEnglishTheTextsStayTheTemplates) {
    LoadAndStart(1);
    library->setBtnDown(9, 1);
    ASSERT_TRUE(Page(kConfigPage));
    EXPECT_EQ(Field(kSmallRadio), "浮筒配置(小信号)");
    EXPECT_EQ(Field(kLargeRadio), "浮筒配置(大信号)");
    EXPECT_EQ(Field(kCustomRadio), "自定义配置");
    EXPECT_EQ(Field(kConfigWrite), "写入");
    EXPECT_EQ(List(kPolarityList).Items(), (std::vector<std::string>{"单极性", "双极性"}));
    // Answering no ends the write before any command. The expected text is the Chinese one, so the
    // question is not translated either.
    ui::test::ExpectMessageBox(ui::kIdNo, kConfigQuestion);
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
}

TEST_F(VostrelDisplacerConfigTest, AFailedReadIsSilentAndShowsNoExcitationBeforeTheFirstRecordFourteen) {
    struct Case {
        int refused;
        std::vector<int> commands;
    };
    const Case cases[] = {{141, {141}}, {202, {141, 202}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // The program is started without showing the page, so that the refusal is in place before
        // the page's very first read. Show would already have filled the fields with good values.
        LoadAndStart();
        host.ClearRecords();
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        library->setBtnDown(9, 1);
        // A refused 141 ends the read, so 202 is not sent. When 202 is refused, 141 has been
        // answered before it, and still no current is shown.
        EXPECT_EQ(host.Commands(), c.commands);
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        EXPECT_EQ(Field(kCurrentField), "");
        EXPECT_EQ(List(kCurrentList).GetCurSel(), -1);
        EXPECT_TRUE(Page(kConfigPage).IsVisible());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, AFailedReadAfterAGoodShowLeavesNothingOfThatShowStanding) {
    for (int refused : {141, 202}) {
        SCOPED_TRACE(refused);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ASSERT_NE(Field(kCurrentField), "");
        ASSERT_NE(Field(kWindowUpperField), "");
        host.Model().refusals.refuse(static_cast<std::uint8_t>(refused), tvx::sim::rc::kInvalidSelection);
        // Going to another page and back runs the read again on the page that is still loaded. Its
        // fields hold the good values of the first show, which a failed read has to take away.
        library->setBtnDown(1, 2);
        library->setBtnDown(9, 1);
        EXPECT_EQ(Field(kCurrentField), "");
        EXPECT_EQ(List(kCurrentList).GetCurSel(), -1);
        // The two reads fill separate parts. Without 141 the window is empty and 202 is not
        // reached either; without 202 only the current is missing and the window shows the new
        // answer.
        EXPECT_EQ(Field(kWindowUpperField) == "", refused == 141) << "the window comes with 141";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, TheFixedConfigurationsWriteAfterYes) {
    struct Case {
        int radio;
        const char* item;
        Bytes pattern;
        // The XOR of the lead byte and the five pattern bytes. For the small signal 0x5B ^ 0x10 ^
        // 0xF8 ^ 0x00 ^ 0x04 = 0xB7, and for the large one 0xBC in the third place gives 0xF3; the
        // lead byte is then added by XOR.
        std::uint8_t check;
        float upper, lower;
        const char* lowerShown;
        const char* upperShown;
    };
    const std::uint8_t lead = Guard()[0];
    const Case cases[] = {
        {kSmallRadio, "-12.5 ~ 12.5 mV", {0x5B, 0x10, 0xF8, 0x00, 0x04}, static_cast<std::uint8_t>(lead ^ 0xB7), 12.5f,
         -12.5f, "-12.500", "12.500"},
        {kLargeRadio, "-25 ~ 25 mV", {0x5B, 0x10, 0xBC, 0x00, 0x04}, static_cast<std::uint8_t>(lead ^ 0xF3), 25.0f,
         -25.0f, "-25.000", "25.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The instrument starts at OFF, so the 1.247 that appears after the press of the radio can
        // come only from the configuration and not from a read.
        StoreExcitationCode(host.State(), 254);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ASSERT_TRUE(Press(kConfigPage, c.radio));
        EXPECT_EQ(List(kRangeList).Items(), (std::vector<std::string>{c.item}));
        EXPECT_EQ(Field(kCurrentField), "1.247");
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdYes, kConfigQuestion);
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        const std::vector<ui::test::BoxRecord> shown = BoxesSince(before);
        // The question is the only box: a write that succeeds reports nothing further and is seen
        // just by the refilled fields.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "提示");
        EXPECT_EQ(shown[0].flags, unsigned{ui::kMbYesNo});
        EXPECT_EQ(Sent(), ConfigSequence(60, c.pattern, c.check, c.upper, c.lower));
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        // Refilled from the read-backs.
        EXPECT_EQ(Field(kWindowLowerField), c.lowerShown);
        EXPECT_EQ(Field(kWindowUpperField), c.upperShown);
        EXPECT_EQ(Field(kCurrentField), "1.247");
        EXPECT_EQ(List(kCurrentList).GetCurSel(), -1);
        EXPECT_TRUE(Checked(c.radio)) << "the radio stays";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, NoAtTheQuestionSendsNothing) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    // The typed text serves as a marker. Any refresh of the page would replace it with a window
    // value, so finding it at the end shows that neither answer led to a refill.
    Type(kWindowUpperField, "typed");
    ui::test::ExpectMessageBox(ui::kIdNo, kConfigQuestion);
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    ui::test::ExpectMessageBox(ui::kIdCancel, kConfigQuestion);   // Escape or the close box
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
    EXPECT_EQ(Field(kWindowUpperField), "typed") << "no refill";
}

TEST_F(VostrelDisplacerConfigTest, TheCustomExcitationCodes) {
    struct Case {
        int listItem;   // -1: typed
        const char* typed;
        std::uint8_t code;
        const char* shownAfter;
    };
    // The current times about 48.12 is cut to a whole code: 2.0 gives 96.2 and so 96, which reads
    // back as 1.995; 0.4 gives 19.2 and so 19, shown as 0.395. Blanks around the number do not
    // matter. OFF is no number and has the code 254 of its own, the same whether typed or chosen.
    const Case cases[] = {
        {-1, "OFF", 254, "OFF"}, {-1, "2.0", 96, "1.995"}, {-1, "1.247", 60, "1.247"},
        {-1, "0.4", 19, "0.395"}, {-1, " 1.0 ", 48, "0.997"}, {0, "", 254, "OFF"}, {10, "", 96, "1.995"},
    };
    const std::uint8_t lead = Guard()[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.listItem));
        StoreStart();
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        // Polarity and range are the same in all cases, so the frames differ in the excitation
        // code alone.
        ChooseCustom(1, 12);
        if (c.listItem >= 0) {
            ASSERT_TRUE(Choose(kCurrentList, c.listItem));
        } else {
            Type(kCurrentField, c.typed);
        }
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        EXPECT_TRUE(ui::test::MessageBoxes().empty()) << "no question in the custom configuration";
        // -1250 to 1250 mV: gain 1, no offset.
        EXPECT_EQ(Sent(), ConfigSequence(c.code, {0x5B, 0x40, 0x0C, 0x00, 0x04},
                                         static_cast<std::uint8_t>(lead ^ 0x5B ^ 0x40 ^ 0x0C ^ 0x04), 1250.0f,
                                         -1250.0f));
        EXPECT_EQ(Field(kCurrentField), c.shownAfter);
        // After the write the list follows the code read back, not the item that was chosen. Item
        // 10 is 2.0 mA but comes back as 1.995, which is no item; only OFF finds its place again.
        EXPECT_EQ(List(kCurrentList).GetCurSel(), c.code == 254 ? 0 : -1);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, TheCurrentListFillsTheField) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ASSERT_TRUE(Press(kConfigPage, kCustomRadio));
    const std::vector<std::string> items = List(kCurrentList).Items();
    EXPECT_EQ(items, (std::vector<std::string>{"OFF", "0.2 mA", "0.4 mA", "0.6 mA", "0.8 mA", "1.0 mA", "1.2 mA",
                                               "1.4 mA", "1.6 mA", "1.8 mA", "2.0 mA"}));
    struct Case {
        int item;
        const char* text;
        bool enabled;
    };
    // OFF comes first and disables the field, so the next item also shows that a current enables
    // it again. The field takes the item's number without the unit.
    for (const Case& c : {Case{0, "OFF", false}, Case{3, "0.6", true}, Case{10, "2.0", true}, Case{1, "0.2", true}}) {
        ASSERT_TRUE(Choose(kCurrentList, c.item));
        EXPECT_EQ(Field(kCurrentField), c.text) << c.item;
        EXPECT_EQ(Enabled(kConfigPage, kCurrentField), c.enabled) << c.item;
    }
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(VostrelDisplacerConfigTest, TheRangeListsByPolarityAndTheBoundsSent) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ASSERT_TRUE(Press(kConfigPage, kCustomRadio));
    // Bipolar from the small signal, item 0 chosen.
    EXPECT_EQ(List(kRangeList).GetCount(), 13);
    EXPECT_EQ(List(kRangeList).GetCurSel(), 0);
    EXPECT_EQ(List(kRangeList).GetItemText(0), "-5 ~ 5 mV");
    EXPECT_EQ(List(kRangeList).GetItemText(12), "-1250 ~ 1250 mV");
    EXPECT_TRUE(Enabled(kConfigPage, kRangeList));
    ASSERT_TRUE(Choose(kPolarityList, 0));
    ASSERT_EQ(List(kRangeList).GetCount(), 14);
    // A change of polarity swaps the whole list, 13 ranges for 14, and leaves nothing chosen. The
    // old item number would mean another range in the new list.
    EXPECT_EQ(List(kRangeList).GetCurSel(), -1);
    EXPECT_EQ(List(kRangeList).GetItemText(0), " -1  ~  5 mV") << "the blanks kept";
    EXPECT_EQ(List(kRangeList).GetItemText(7), "-10  ~  100 mV");
    EXPECT_EQ(List(kRangeList).GetItemText(13), "-100 ~  2400 mV");
    ASSERT_TRUE(EndAndUnload());

    struct Case {
        int polarity, item;
        Bytes pattern;   // bytes 1 to 5 the fit gives for the 2500 mV reference
        float upper, lower;
        const char* upperShown;
    };
    const std::uint8_t lead = Guard()[0];
    // Both ranges span 2500 mV and share the bytes 0x5B, 0x40, 0x0C and 0x04. They differ in the
    // fourth byte: 0x05 for the window from -100 to 2400, and 0x00 for the one that is even about
    // zero.
    const Case cases[] = {
        {0, 13, {0x5B, 0x40, 0x0C, 0x05, 0x04}, 2400.0f, -100.0f, "2400.000"},
        {1, 12, {0x5B, 0x40, 0x0C, 0x00, 0x04}, 1250.0f, -1250.0f, "1250.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.polarity) + "/" + std::to_string(c.item));
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ChooseCustom(c.polarity, c.item);
        Type(kCurrentField, "1.247");
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        std::uint8_t check = lead;
        // Gives 0x5B ^ 0x40 ^ 0x0C ^ 0x05 ^ 0x04 = 0x16 for the unipolar case and 0x13 for the
        // bipolar one, each on top of the lead byte.
        for (std::uint8_t b : c.pattern) check ^= b;
        EXPECT_EQ(Sent(), ConfigSequence(60, c.pattern, check, c.upper, c.lower));
        // Looks at what the simulated instrument kept, so the bounds are checked on the receiving
        // side as well as in the frame and on the page.
        const tvx::sim::pressure::SensorConfig stored = tvx::sim::pressure::StoredSensorConfig(host.State());
        EXPECT_EQ(stored.upper, c.upper);
        EXPECT_EQ(stored.lower, c.lower);
        EXPECT_EQ(Field(kWindowUpperField), c.upperShown);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, TheCustomRefusalsComeBeforeAnyTransaction) {
    struct Case {
        const char* name;
        const char* current;
        bool clearPolarity;
        bool changePolarity;
        const char* text;
    };
    // At about 48.12 codes to the mA, 6 gives 288, more than the one byte holds. 5.28 gives 254,
    // which is in range but is the code for OFF, so a typed current must not produce it. OFF
    // itself counts only in capitals.
    const Case cases[] = {
        {"empty current", "", false, false, "请填写激励电流值"},
        {"no polarity", "1.0", true, false, "请选择极性"},
        {"polarity changed", "1.0", false, true, "请选择ADC范围"},
        {"not a number", "abc", false, false, "数据不合理"},
        {"code 288", "6", false, false, "数据不合理"},
        {"code 254", "5.28", false, false, "数据不合理"},
        {"negative", "-1", false, false, "数据不合理"},
        {"off in lower case", "off", false, false, "数据不合理"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        ChooseCustom(1, 2);
        Type(kCurrentField, c.current);
        // Clears the choice on the list itself, since Choose is for picking an item. The range
        // chosen before is not touched here, and the refusal names the polarity.
        if (c.clearPolarity) List(kPolarityList).SetCurSel(-1);
        // The new polarity is a valid choice, but it has cleared the range, so the refusal asks
        // for the ADC range.
        if (c.changePolarity) { ASSERT_TRUE(Choose(kPolarityList, 0)); }
        const ui::test::BoxRecord box = WriteWithBox(c.text);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "警告");
        EXPECT_EQ(box.flags, unsigned{ui::kMbOk | ui::kMbIconWarning});
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_EQ(Field(kCurrentField), c.current) << "left as typed";
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, AFailedCommandStopsTheWriteRefreshesAndShowsTheRoutinesBox) {
    struct Case {
        const char* name;
        bool custom;
        int refused;
        std::vector<int> commands;
        const char* text;
    };
    // The commands end with the refused one. The text of the box depends on the kind of
    // configuration and not on the command that failed.
    const Case cases[] = {
        {"small, 142", false, 142, {201, 142}, kFixedFailed},
        {"small, 201", false, 201, {201}, kFixedFailed},
        {"custom, 142", true, 142, {201, 142}, kCustomFailed},
        {"custom, 141", true, 141, {201, 142, 141}, kCustomFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreStart();
        ASSERT_TRUE(Show(9, 1, kConfigPage));
        if (c.custom) {
            ChooseCustom(1, 2);
            Type(kCurrentField, "2.0");
        } else {
            ui::test::ExpectMessageBox(ui::kIdYes, kConfigQuestion);
        }
        Type(kWindowUpperField, "typed");
        // Set only after the show, which itself needs 141 and 202 to fill the page with the
        // starting values.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        ui::test::ExpectMessageBox(ui::kIdOk, c.text);
        ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
        EXPECT_EQ(host.Commands(), c.commands);
        const std::vector<ui::test::BoxRecord> shown = ui::test::MessageBoxes();
        // A fixed configuration shows two boxes, the question and then the failure, while the
        // custom one shows the failure alone. Looking at the last box fits both.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, c.text);
        EXPECT_EQ(shown.back().caption, "警告");
        EXPECT_EQ(shown.back().flags, unsigned{ui::kMbOk | ui::kMbIconError});
        // Refreshed: the window of the last 141 or 142 answer, the code of
        // the last record-14 answer.
        EXPECT_EQ(Field(kWindowUpperField), c.refused == 141 ? "20.000" : "50.000");
        EXPECT_EQ(Field(kCurrentField), "0.997");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(VostrelDisplacerConfigTest, AfterAFailedRecordFourteenReadTheLastGoodCodeStays) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ChooseCustom(1, 2);
    Type(kCurrentField, "2.0");
    // Record 16 answers with its own first unit byte (0); record 14 is refused.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, kCustomFailed);
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    // All four commands go out, so the instrument already holds the new code 96 when the last
    // read-back is refused. The page reports a failure and keeps 0.997, the last code it read from
    // record 14, and not the 2.0 that was typed.
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 141, 202}));
    EXPECT_EQ(Field(kCurrentField), "0.997");
    EXPECT_EQ(Field(kWindowUpperField), "20.000");
    // The next show reads the instrument's new code.
    library->setBtnDown(1, 2);
    library->setBtnDown(9, 1);
    EXPECT_EQ(Field(kCurrentField), "1.995");
}

TEST_F(VostrelDisplacerConfigTest, AWriteProtectedInstrumentRefusesTheWrite) {
    host.State().writeProtect = 1;
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    EXPECT_TRUE(Enabled(kConfigPage, kConfigWrite)) << "the page does not look at the protection";
    // The two answers are set up in the order the boxes appear: yes to the question, then OK to
    // the failure. The instrument itself turns down the first command, so the protection is
    // noticed only after the question.
    ui::test::ExpectMessageBox(ui::kIdYes, kConfigQuestion);
    ui::test::ExpectMessageBox(ui::kIdOk, kFixedFailed);
    ASSERT_TRUE(Press(kConfigPage, kConfigWrite));
    EXPECT_EQ(host.Commands(), (std::vector<int>{201}));
    EXPECT_EQ(ui::test::MessageBoxes().size(), 2u);
    EXPECT_EQ(Field(kCurrentField), "0.997");
}

TEST_F(VostrelDisplacerConfigTest, TheChoicesStayWhileHiddenAndAShowRefreshesTheInstrumentsValues) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ChooseCustom(0, 13);
    Type(kCurrentField, "1.8");
    // The instrument changes while the page still shows the earlier values, so the fields below
    // can be right only if the second show reads again.
    StoreExcitationCode(host.State(), 96);
    StoreWindow(host.State(), 30.0f, -3.0f);
    library->setBtnDown(1, 2);
    EXPECT_FALSE(Page(kConfigPage).IsVisible());
    host.ClearRecords();
    library->setBtnDown(9, 1);
    EXPECT_EQ(host.Commands(), (std::vector<int>{141, 202}));
    EXPECT_TRUE(Checked(kCustomRadio));
    EXPECT_FALSE(Checked(kSmallRadio));
    EXPECT_EQ(List(kPolarityList).GetCurSel(), 0);
    EXPECT_EQ(List(kRangeList).GetCurSel(), 13);
    // The typed 1.8 is replaced by the instrument's current for code 96, while the radio, the
    // polarity and the range chosen by the user remain. A user who comes back has to enter the
    // current again before writing.
    EXPECT_EQ(Field(kCurrentField), "1.995");
    EXPECT_EQ(Field(kWindowLowerField), "-3.000");
    EXPECT_EQ(Field(kWindowUpperField), "30.000");
    // Back to a fixed configuration: its single range, the fields disabled.
    ASSERT_TRUE(Press(kConfigPage, kLargeRadio));
    EXPECT_EQ(List(kRangeList).Items(), (std::vector<std::string>{"-25 ~ 25 mV"}));
    EXPECT_EQ(List(kPolarityList).GetCurSel(), 1);
    EXPECT_EQ(Field(kCurrentField), "1.247");
    for (int id : {kCurrentList, kPolarityList, kRangeList, kCurrentField}) EXPECT_FALSE(Enabled(kConfigPage, id)) << id;
}

}  // namespace
}  // namespace vostrel::testing

namespace vostrel::testing {
namespace {

using VostrelDisplacerQtBase = ui::test::UiQtTest;

// The same fixture on top of the Qt test base, so that the page is really drawn and the width of
// its texts can be measured.
class VostrelDisplacerPictureTest : public LevelFixture<VostrelDisplacerQtBase> {
protected:
    VostrelDisplacerPictureTest() : LevelFixture<VostrelDisplacerQtBase>(LevelPlugin{"Vostrel", "vostrel"}) {}
};

TEST_F(VostrelDisplacerPictureTest, IsDrawnWithoutACutCaption) {
    ASSERT_TRUE(Show(9, 1, kConfigPage));
    ASSERT_TRUE(Press(kConfigPage, kCustomRadio));
    // The polarity has to be chosen before the range here too: item 13 exists only in the unipolar
    // list of 14, and the bipolar list ends at 12.
    ASSERT_TRUE(ui::test::Select(Page(kConfigPage).Child(kPolarityList), 0));
    ASSERT_TRUE(ui::test::Select(Page(kConfigPage).Child(kRangeList), 13));
    EXPECT_EQ(ui::test::CutCaptions(Page(kConfigPage)), std::vector<std::string>{});
}

}  // namespace
}  // namespace vostrel::testing
