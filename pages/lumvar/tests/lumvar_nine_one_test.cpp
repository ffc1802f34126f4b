// Lumvar.so's two pages of entry 9.1 against the simulated Lumvar
// instrument: the ADC range page of an odd software revision (its read,
// fill, write and refusals) and the sensor configuration page of an even
// one with the 4100 mV drive and the question before a zero signal above
// the full-scale signal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lumvar_fixture.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/bytes.h"

namespace lumvar::testing {
namespace lumvar_nine_one_test {
namespace {

namespace simp = tvx::sim::pressure;
using Bytes = std::vector<std::uint8_t>;
using Sent = std::vector<std::pair<int, Bytes>>;

constexpr int kAdcPage = 19079;
constexpr int kSensorPage = 19053;
// The lowest bit decides which page entry 9.1 opens: 0x1F is 31, odd, and gives the ADC range
// page; 0x1E is 30, even, and gives the sensor configuration page.
constexpr int kOddRevision = 0x1F;
constexpr int kEvenRevision = 0x1E;

// The ADC range page's controls.
constexpr int kAdcList = 19018, kMaker = 19019, kRange = 19032, kUpper = 19007, kLower = 19008;
constexpr int kRead = 19000, kWrite = 19001;
// The blanks around the text belong to it, since the box's text is compared whole.
constexpr const char* kReadFailure = "     命令发送失败！   ";
constexpr const char* kUnreasonable = "数据不合理";

using ::tvx::plugin::testing::G0;
using ::tvx::plugin::testing::G1;
using ::tvx::plugin::testing::Cat;
// Command 142: guard, the six pattern bytes (the marker first), their XOR,
// upper, lower.
Bytes Adc142(const Bytes& bytes1to5, float upper, float lower) {
    // The marker G0 is part of the pattern and so enters the XOR, while the two guard bytes before
    // it do not. For 5B 40 78 00 04 the five bytes fold to 0x67, so the check is G0 ^ 0x67. The
    // request is 17 bytes: guards at 0 and 1, pattern at 2 to 7, check at 8, then the two floats.
    const Bytes pattern = Cat({G0()}, bytes1to5);
    std::uint8_t check = 0;
    for (std::uint8_t b : pattern) check ^= b;
    return Cat(Cat(Cat({G0(), G1()}, pattern), {check}), Cat(FloatBytes(upper), FloatBytes(lower)));
}
// Command 132's request: guard, the module number read from the instrument, maker × 16 + range,
// the fixed 12, then upper before lower.
Bytes Range132(std::uint8_t module, std::uint8_t code, float upper, float lower) {
    return Cat(Cat({G0(), G1(), module, code, 12}, FloatBytes(upper)), FloatBytes(lower));
}

// Puts a measuring window into the simulated instrument before the page reads it. The pattern
// stays the same whatever the edges, so a test that varies only the edges shows that they select
// the window in the list.
void StoreWindow(tvx::sim::InstrumentState& s, float upper, float lower, std::uint8_t byte5 = 0x04) {
    simp::SensorConfig c;
    c.pattern = {G0(), 0x5B, 0x40, 0x0C, 0x00, byte5, 0};
    c.upper = upper;
    c.lower = lower;
    simp::SetSensorConfig(s, c);
}

// Each test sets up the simulated instrument, opens entry 9.1, drives `page` through its control
// ids and compares what the host recorded. `page` must be looked up after the entry is shown and
// again after each reload.
class LumvarNineOneTest : public LumvarFixture<> {
protected:
    // Page 1.1 has seen the revision; entry 9.1 shown, the records cleared.
    void ShowNineOne(int revision, int dialog) {
        // The revision has to be in the instrument before the load, because the choice of page
        // rests on what was read by then.
        host.State().identity.softwareRevision = static_cast<std::uint8_t>(revision);
        LoadAndStart();
        library->setBtnDown(9, 1);
        page = Page(dialog);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page.IsVisible());
        // Drops the traffic of the load and of the page's own first read, so that a test's
        // expectations count only what its own clicks send.
        host.ClearRecords();
    }
    void ShowAdcPage() { ShowNineOne(kOddRevision, kAdcPage); }
    void Choose(int id, int index) { ASSERT_TRUE(ui::test::Select(page.Child(id), index)) << id; }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(page.Child(id))) << id; }
    void Type(int id, const std::string& text) { page.Child(id).SetText(text); }
    std::string Shown(int id) const { return page.Child(id).GetText(); }
    int Sel(int id) const { return ui::ComboBox(page.Child(id)).GetCurSel(); }
    // Joins the two parallel records by index, so one comparison checks order, number and data of
    // the requests. It relies on the host keeping one request for each command.
    Sent SentSoFar() const {
        Sent out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // Presses "写入" with the refusal scripted; true when it showed.
    bool WriteRefused() {
        // The list of boxes keeps earlier ones, so the refusal is recognised by a growth of
        // exactly one and by the text of the last box. The answer is scripted before the click
        // because the box opens during it.
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(ui::kIdOk, kUnreasonable);
        Click(kWrite);
        const auto boxes = ui::test::MessageBoxes();
        return boxes.size() == before + 1 && boxes.back().text == kUnreasonable;
    }
    ui::Window page;
};

// ---- The ADC range page ----

TEST_F(LumvarNineOneTest, TheAdcPageReadsFourCommandsAndStandsAtThePagePosition) {
    // Spelled out instead of calling ShowAdcPage, which would clear the very read that is checked
    // here; the records are cleared between the load and the show.
    host.State().identity.softwareRevision = kOddRevision;
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(9, 1);
    page = Page(kAdcPage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_FALSE(Page(kSensorPage));
    // One progress run of four steps, one for each command read.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(SentSoFar(), (Sent{{14, {}}, {15, {}}, {128, {}}, {141, {}}}));
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
    // "读取" reads and fills again.
    host.ClearRecords();
    // Changed in the instrument only, so the new text can appear only if the button reads command
    // 14 again before filling.
    host.State().sensorUpperLimit = 40.0f;
    Click(kRead);
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128, 141}));
    EXPECT_EQ(Shown(kUpper), "40.000");
}

TEST_F(LumvarNineOneTest, AFailedReadShowsTheErrorBoxOnceAndStillFills) {
    host.State().identity.softwareRevision = kOddRevision;
    host.State().sensorUpperLimit = 250.0f;
    LoadAndStart();
    host.ClearRecords();
    // 128 is the third of the four reads: 14 and 15 have already gone through, and 141 must not
    // follow the failure.
    host.Model().refusals.refuse(128, tvx::sim::rc::kBusy);
    ui::test::ExpectMessageBox(ui::kIdOk, kReadFailure);
    library->setBtnDown(9, 1);
    EXPECT_EQ(host.Commands(), (std::vector<int>{14, 15, 128}));
    const auto boxes = ui::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, kReadFailure);
    EXPECT_EQ(boxes.back().caption, "错误");
    EXPECT_EQ(boxes.back().flags, unsigned(ui::kMbOk | ui::kMbIconWarning));
    page = Page(kAdcPage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(Shown(kUpper), "250.000");   // command 14 came through
    // The nine ranges are listed even though the read broke off.
    EXPECT_EQ(ui::ComboBox(page.Child(kRange)).GetCount(), 9);
}

TEST_F(LumvarNineOneTest, TheFillShowsWindowMakerAndRangeOfTheRecord) {
    struct Case {
        float upper, lower;
        std::uint8_t code;
        int window, maker, range;
        std::string rangeText;
    };
    // The high nibble of the code is the maker and the low one the range: 0x23 gives maker 2,
    // range 3. The range texts depend on the maker: position 5 is ±2068 for maker 0 but ±2500 for
    // maker 2. A window is selected only when both edges fit, so 125 with 125 selects none
    // although its upper edge is known.
    const Case cases[] = {
        {25, -25, 0x10, 0, 1, 0, "2E (±1.6)kPa"},
        {75, -75, 0x23, 1, 2, 3, "5E (±250)kPa"},
        {125, -125, 0x32, 2, 3, 2, "4E (±40)kPa"},
        {150, -150, 0x05, 3, 0, 5, "7E (±2068)kPa"},
        {100, -100, 0x47, -1, 3, 7, "9E (±25000)kPa"},   // no such window; maker nibble 4: "其余"
        {125, 125, 0x2C, -1, 2, 8, "0E (±32000)kPa"},    // range nibble 12: the last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        StoreWindow(host.State(), c.upper, c.lower);
        simp::SetModuleData(host.State(), 3, c.code);
        ShowAdcPage();
        EXPECT_EQ(Sel(kAdcList), c.window);
        EXPECT_EQ(Sel(kMaker), c.maker);
        EXPECT_EQ(Sel(kRange), c.range);
        EXPECT_EQ(ui::ComboBox(page.Child(kRange)).GetItemText(c.range), c.rangeText);
        // Every case needs a fresh load, as ShowAdcPage starts the library again.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarNineOneTest, MakerAndRangeFillTheLimitsButWriteOnlyWhenTheyDiffer) {
    // 0x12 is maker 1, range 2; its limits of ±40 are set to agree, so the page opens with nothing
    // to write.
    simp::SetModuleData(host.State(), 3, 0x12);   // 维恒 4E (±40)kPa
    host.State().sensorUpperLimit = 40.0f;
    host.State().sensorLowerLimit = -40.0f;
    ShowAdcPage();
    // Another maker: its nine ranges, none chosen, the limits as they were.
    Choose(kMaker, 2);
    EXPECT_EQ(ui::ComboBox(page.Child(kRange)).Items(),
              (std::vector<std::string>{"2E (±1.6)kPa", "3E (±6)kPa", "4E (±40)kPa", "5E (±250)kPa", "6E (±1000)kPa",
                                        "7E (±2500)kPa", "8E (±10000)kPa", "9E (±25000)kPa", "0E (±32000)kPa"}));
    // Changing the maker drops the range choice, and the limits change only once a range is
    // chosen.
    EXPECT_EQ(Sel(kRange), -1);
    EXPECT_EQ(Shown(kUpper), "40.000");
    // A range with the limits shown: nothing to write.
    Choose(kRange, 2);
    // Range 2 of maker 2 is also ±40, equal to the limits read. The comparison is on the limits,
    // so the new maker alone sends nothing, and the refill puts maker 1 back.
    EXPECT_EQ(Shown(kUpper), "40.000");
    EXPECT_EQ(Shown(kLower), "-40.000");
    Click(kWrite);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
    EXPECT_EQ(Sel(kMaker), 1);   // the page was refilled all the same
    // Another maker's range: 132 with maker × 16 + range, then 14.
    Choose(kMaker, 2);
    Choose(kRange, 3);
    EXPECT_EQ(Shown(kUpper), "250.000");
    EXPECT_EQ(Shown(kLower), "-250.000");
    Click(kWrite);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(SentSoFar(), (Sent{{132, Range132(3, 0x23, 250, -250)}, {14, {}}}));
    EXPECT_EQ(Sel(kMaker), 2);   // refilled from what the instrument took
    EXPECT_EQ(Shown(kUpper), "250.000");
}

TEST_F(LumvarNineOneTest, WindowAndLimitsTogetherSend142Then132And14) {
    // ±100 fits no window, so the list opens without a selection and choosing ±125 counts as a
    // change.
    StoreWindow(host.State(), 100, -100);
    simp::SetModuleData(host.State(), 7, 0x33);
    ShowAdcPage();
    Choose(kAdcList, 2);   // ±125
    // Fills in ±1000, so the 900 must be typed afterwards or it would be overwritten; the lower
    // limit stays -1000. The maker is 3 from the stored 0x33, hence 3 × 16 + 4 = 0x34.
    Choose(kRange, 4);     // 其余 6E (±1000)kPa
    Type(kUpper, "900");
    Click(kWrite);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(SentSoFar(), (Sent{{142, Adc142({0x5B, 0x40, 0x78, 0x00, 0x04}, 125, -125)},
                                 {132, Range132(7, 0x34, 900, -1000)},
                                 {14, {}}}));
    EXPECT_EQ(Sel(kAdcList), 2);   // the echo of 142, refilled
    EXPECT_EQ(Shown(kUpper), "900.000");
}

// Each pass chooses a window other than the one shown, and the limits stay untouched, so exactly
// one 142 goes out, with neither 132 nor 14 after it.
TEST_F(LumvarNineOneTest, TheFourWindowsSendTheirPatternAndEdges) {
    const std::pair<Bytes, float> rows[] = {{{0x5F, 0x60, 0x78, 0x00, 0x04}, 25},
                                            {{0x5F, 0x50, 0x64, 0x00, 0x04}, 75},
                                            {{0x5B, 0x40, 0x78, 0x00, 0x04}, 125},
                                            {{0x5B, 0x40, 0x64, 0x00, 0x04}, 150}};
    StoreWindow(host.State(), 100, -100);
    ShowAdcPage();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        host.ClearRecords();
        // From the previous window (or none) to this one.
        Choose(kAdcList, i);
        Click(kWrite);
        const auto& [bytes, edge] = rows[i];
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
        EXPECT_EQ(SentSoFar(), (Sent{{142, Adc142(bytes, edge, -edge)}}));
        EXPECT_EQ(Sel(kAdcList), i);
    }
}

TEST_F(LumvarNineOneTest, ARefused142SendsNothingMoreAndARefused132StillReadsTheLimits) {
    ShowAdcPage();
    ASSERT_EQ(Sel(kAdcList), 0);   // the instrument's ±25
    host.Model().refusals.refuse(142, tvx::sim::rc::kBusy);
    Choose(kAdcList, 1);
    // A changed limit alone would cause a 132, so its absence below shows that the refused 142
    // ended the write.
    Type(kUpper, "30");
    Click(kWrite);
    EXPECT_EQ(host.Commands(), (std::vector<int>{142}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());   // no message
    EXPECT_TRUE(ui::test::ModalsShown().empty());
    EXPECT_NE(Shown(kUpper), "30");                   // refilled from the record

    host.ClearRecords();
    host.Model().refusals.refuse(132, tvx::sim::rc::kBusy);
    // The refill restored window and limits, so only the limit differs this time: no 142, and 14
    // is read even though 132 is refused.
    Type(kUpper, "30");
    Click(kWrite);
    EXPECT_EQ(host.Commands(), (std::vector<int>{132, 14}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

TEST_F(LumvarNineOneTest, LimitsThatAreNotNumbersOrWithoutARangeAreRefused) {
    simp::SetModuleData(host.State(), 3, 0x24);
    ShowAdcPage();
    struct Case {
        const char* what;
        std::string upper, lower;
        int maker;   // chosen first (-1: kept)
    };
    // 1e39 is a well-formed number but lies beyond the largest float, about 3.4e38. In the last
    // case the limits are valid, yet choosing a maker has cleared the range, so there is no code
    // to send.
    const Case cases[] = {
        {"not a number", "abc", "-40.000", -1},
        {"empty", "", "-40.000", -1},
        {"too large for a float", "1e39", "-40.000", -1},
        {"another maker, no range", "50", "-50", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal leaves the typed text standing, so each case first reads the record back into
        // the controls; that read's commands are then cleared.
        Click(kRead);
        host.ClearRecords();
        if (c.maker >= 0) Choose(kMaker, c.maker);
        Type(kUpper, c.upper);
        Type(kLower, c.lower);
        EXPECT_TRUE(WriteRefused());
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        EXPECT_EQ(Shown(kUpper), c.upper);   // kept as typed
    }
}

TEST_F(LumvarNineOneTest, WriteProtectionDisablesWindowAndLimitsButARangeStillWrites) {
    host.State().writeProtect = 1;
    simp::SetModuleData(host.State(), 3, 0x24);
    ShowAdcPage();
    for (int id : {kAdcList, kUpper, kLower}) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
    for (int id : {kMaker, kRange, kRead, kWrite}) EXPECT_TRUE(page.Child(id).IsEnabled()) << id;
    // The range still fills the limit fields while they are disabled for typing, and the write
    // takes its values from there.
    Choose(kRange, 5);   // 赛拓 7E (±2500)kPa
    EXPECT_EQ(Shown(kUpper), "2500.000");
    Click(kWrite);
    EXPECT_EQ(SentSoFar(), (Sent{{132, Range132(3, 0x25, 2500, -2500)}, {14, {}}}));
    // Writable again: a read enables them.
    host.State().writeProtect = 0;
    // The enabling follows the last read, so clearing the protection in the instrument shows only
    // after this click.
    Click(kRead);
    for (int id : {kAdcList, kUpper, kLower}) EXPECT_TRUE(page.Child(id).IsEnabled()) << id;
}

// ---- The sensor configuration page in Lumvar's form ----

TEST_F(LumvarNineOneTest, TheFourThousandOneHundredMillivoltDrive) {
    // Both calibration blocks are stored before the page is shown; block 8's first value is the
    // one the write later rescales.
    simp::CalBlock follows;
    follows.blockNumber = 0;
    follows.param1 = 0x40;
    simp::StoreCalBlock(host.State(), follows);
    simp::CalBlock eight;
    eight.blockNumber = 8;
    eight.pairs[0].value = 2.5f;
    eight.pairs[1].value = -1.0f;
    simp::StoreCalBlock(host.State(), eight);
    ShowNineOne(kEvenRevision, kSensorPage);
    EXPECT_EQ(ui::ComboBox(page.Child(19044)).Items(), (std::vector<std::string>{"2500mV", "4100mV"}));
    EXPECT_EQ(Shown(19017), "4100 mV");
    // Choosing the 4100 mV drive asks at once, before anything is written, so the answer must be
    // scripted ahead of the choice.
    ui::test::ExpectMessageBox(ui::kIdYes);
    Choose(19044, 1);
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().text,
              "传感器驱动为4100mV恒压驱动,ADC测量范围为0 ～ 4100 mV,是否需要改动?");
    Click(19001);
    // The order matters: the drive is written first, then the window of 0 to 4100, then blocks 0
    // and 8 are read, and only after that is block 8 written back with its rescaled value.
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 202, 202, 201, 201}));
    const auto requests = host.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(Bytes(requests[0].begin(), requests[0].begin() + 5),
              (Bytes{G0(), G1(), 16, tvx::hart::ExcitationWriteKey(), 254}));
    EXPECT_EQ(requests[1], Adc142({0x59, 0x40, 0x0C, 0x06, 0x01}, 4100, 0));
    EXPECT_EQ(requests[2], (Bytes{G0(), G1(), 0, 0, 0}));
    EXPECT_EQ(requests[3], (Bytes{G0(), G1(), 8, 0, 0}));
    EXPECT_EQ(requests[4][2], 8);
    // Block 8's first value is multiplied by 1.6383958: 2.5 becomes about 4.09599. The product is
    // taken in double and narrowed once, so the bytes can be compared exactly.
    EXPECT_EQ(Bytes(requests[4].begin() + 6, requests[4].begin() + 10), FloatBytes(static_cast<float>(2.5f * 1.6383958)));
    EXPECT_EQ(requests[5][2], 254);
    // The window the instrument echoed.
    EXPECT_EQ(Shown(19010), "0.000");
    EXPECT_EQ(Shown(19011), "4100.000");
    EXPECT_EQ(Sel(19044), 1);
}

TEST_F(LumvarNineOneTest, AZeroSignalAboveTheFullScaleSignalIsAskedFor) {
    struct Case {
        const char* zero;
        const char* full;
        int answer;
        float lower, upper;   // the window sent on "是"
        std::uint8_t band;    // pattern byte 1 as encoded
    };
    // The window reaches a tenth of the signal span past both ends: 800 and 200 span 600, so 200 -
    // 60 = 140 and 800 + 60 = 860; 100 and 40 span 60, giving 34 and 106. With "No" nothing is
    // sent and the zeros are not looked at.
    const Case cases[] = {
        {"800", "200", ui::kIdNo, 0, 0, 0},
        {"800", "200", ui::kIdYes, 140, 860, 0x5B},
        {"100", "40", ui::kIdYes, 34, 106, 0x5D},   // gain 34.7: no band bit added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zero) + " " + c.full + (c.answer == ui::kIdYes ? " yes" : " no"));
        ShowNineOne(kEvenRevision, kSensorPage);
        Click(19101);
        Click(19039);   // the adaptive start: 142 over the full window
        // Must come after the adaptive start, whose own 142 would otherwise be counted with the
        // write's.
        host.ClearRecords();
        Type(19013, c.zero);
        Type(19012, c.full);
        const std::size_t before = ui::test::MessageBoxes().size();
        ui::test::ExpectMessageBox(c.answer, "零点信号大于满度信号");
        Click(19001);
        const auto boxes = ui::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, "零点信号大于满度信号，是否继续？");
        EXPECT_EQ(boxes.back().caption, "警告");
        EXPECT_EQ(boxes.back().flags, unsigned(ui::kMbYesNo | ui::kMbIconWarning));
        if (c.answer == ui::kIdNo) {
            EXPECT_TRUE(host.Commands().empty());
            EXPECT_EQ(ui::Button(page.Child(19101)).GetCheck(), 1);   // not refilled
            EXPECT_EQ(Shown(19013), c.zero);
        } else {
            ASSERT_EQ(host.Commands(), (std::vector<int>{142}));
            const Bytes r = host.Requests()[0];
            ASSERT_EQ(r.size(), 17u);
            // Byte 1 of the pattern sits at index 3, behind the two guards and the marker.
            EXPECT_EQ(r[3], c.band);
            std::uint8_t check = 0;
            // Works the XOR out from the request itself, over indexes 2 to 7, because the other
            // pattern bytes are not fixed by the case.
            for (int i = 2; i <= 7; ++i) check ^= r[static_cast<std::size_t>(i)];
            EXPECT_EQ(r[8], check);
            EXPECT_EQ(Bytes(r.begin() + 9, r.end()), Cat(FloatBytes(c.upper), FloatBytes(c.lower)));
            EXPECT_EQ(ui::Button(page.Child(19101)).GetCheck(), 0);   // refilled
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

// The counterpart of the question: with 200 below 800 no answer is scripted, and the write goes
// straight to its 142.
TEST_F(LumvarNineOneTest, AFullScaleSignalAboveTheZeroSignalIsNotAskedFor) {
    ShowNineOne(kEvenRevision, kSensorPage);
    Click(19101);
    Click(19039);
    host.ClearRecords();
    Type(19013, "200");
    Type(19012, "800");
    Click(19001);
    EXPECT_EQ(host.Commands(), (std::vector<int>{142}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

}  // namespace
}  // namespace lumvar_nine_one_test
}  // namespace lumvar::testing
