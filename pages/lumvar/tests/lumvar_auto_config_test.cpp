// Lumvar.so's page 9.4 against the simulated Lumvar instrument, whose sensor
// signal (device variable 4) comes in ADC counts over the window in force:
// the ceramic run at 4100 mV, the constant-voltage configuration, the two
// step chains and the page's states. Waits run scaled.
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
namespace lumvar_auto_config_test {
namespace {

namespace simp = tvx::sim::pressure;
using Bytes = std::vector<std::uint8_t>;
using Sent = std::vector<std::pair<int, Bytes>>;
using Signal = tvx::sim::SignalSource;

constexpr int kPage = 19056;
constexpr int kSilicon = 19097, kCeramic = 19102, kFloat = 19103, kVoltage = 19104;
constexpr int kStart = 19001, kPolarity = 19018, kHint = 19030, kVoltageCaption = 19031, kVoltageText = 19108;
constexpr int kExcitation = 19007, kLower = 19008, kUpper = 19009;
// The page looks at whether the revision is odd or even; these two differ in the lowest bit alone.
constexpr int kEvenRevision = 0x1E, kOddRevision = 0x1F;
constexpr double kFullCount = 262140.0;

using ::tvx::plugin::testing::G0;
using ::tvx::plugin::testing::G1;
using ::tvx::plugin::testing::Cat;
// The expected request 142: two guard bytes, six pattern bytes, their check byte and the two
// limits, upper before lower. The check is the exclusive or of the six pattern bytes and leaves
// out the guard bytes before them. The limits therefore start at index 9, where other tests cut
// the request.
Bytes Adc142(const Bytes& bytes1to5, float upper, float lower) {
    const Bytes pattern = Cat({G0()}, bytes1to5);
    std::uint8_t check = 0;
    for (std::uint8_t b : pattern) check ^= b;
    return Cat(Cat(Cat({G0(), G1()}, pattern), {check}), Cat(FloatBytes(upper), FloatBytes(lower)));
}
// The expected request 201: five set bytes, filled up with zeros to 20. Code 254 is the one the
// page shows as OFF.
Bytes Excitation201(std::uint8_t code) {
    Bytes b{G0(), G1(), 16, tvx::hart::ExcitationWriteKey(), code};
    b.resize(20, 0);
    return b;
}
// The request asks for device variable 4, the sensor signal, in all four of its slots.
const Bytes kRead33{4, 4, 4, 4};
// A fixed input (mV) read in counts.
Signal Input(double mv, float driftPerReading = 0.0f) {
    return {.millivolts = static_cast<float>(mv), .driftPerReading = driftPerReading, .reading = Signal::Reading::Counts};
}

// Loads the plug-in against the simulated instrument, opens page 9.4 and compares what was sent
// with what the page shows. Signals, stored blocks and the revision go into the host's state
// before ShowPage, which reads them. Tests that go through several cases end and unload the
// plug-in after each, so the next case starts from a fresh load.
class LumvarAutoConfigTest : public LumvarFixture<> {
protected:
    void ShowPage(int revision = kEvenRevision) {
        host.State().identity.softwareRevision = static_cast<std::uint8_t>(revision);
        LoadAndStart();
        library->setBtnDown(1, 1);   // page 1.1 sees the revision
        library->setBtnDown(9, 4);
        page = Page(kPage);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page.IsVisible());
        // Drops the traffic of start and show, so that a test sees just what its own clicks send.
        host.ClearRecords();
    }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(page.Child(id))) << id; }
    std::string Shown(int id) const { return page.Child(id).GetText(); }
    // Pairs the two records of the host by index: entry i of each belongs to the same request.
    Sent SentSoFar() const {
        Sent out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // Starts the run of `kind` (0: the kind chosen); the texts of the boxes it showed (each
    // answered with OK).
    std::vector<std::string> Run(int kind, int boxes) {
        // A click on the kind also resets the polarity to the first entry, so a test that has
        // selected one passes 0 here.
        if (kind != 0) Click(kind);
        const std::size_t before = ui::test::MessageBoxes().size();
        // Queued before the click, because the run opens its boxes while the click is still being
        // handled.
        for (int i = 0; i < boxes; ++i) ui::test::ExpectMessageBox(ui::kIdOk);
        Click(kStart);
        std::vector<std::string> texts;
        const auto all = ui::test::MessageBoxes();
        for (std::size_t i = before; i < all.size(); ++i) texts.push_back(all[i].text);
        return texts;
    }
    // Needs a box to have been shown, as it takes the last of the list.
    static ui::test::BoxRecord LastBox() { return ui::test::MessageBoxes().back(); }
    std::vector<Bytes> Sent142() const {
        std::vector<Bytes> out;
        for (const auto& [command, bytes] : SentSoFar())
            if (command == 142) out.push_back(bytes);
        return out;
    }
    // Set by ShowPage, or by the tests that open the page themselves to watch the show.
    ui::Window page;
};

TEST_F(LumvarAutoConfigTest, ShowingReadsFifteenBlockFourteenAndTheWindow) {
    simp::SensorConfig c;
    c.upper = 125.0f;
    c.lower = -125.0f;
    simp::SetSensorConfig(host.State(), c);
    host.State().identity.softwareRevision = kEvenRevision;
    LoadAndStart();
    // Cleared after the start and before the page opens, so the list below holds the show's own
    // reads.
    host.ClearRecords();
    library->setBtnDown(9, 4);
    page = Page(kPage);
    ASSERT_TRUE(page);
    const Bytes block14{G0(), G1(), 14, 0, 0};
    // Commands 202 and 141 carry the same request, both naming block 14, while 15 goes out empty.
    // The three of them make up the three progress steps.
    EXPECT_EQ(SentSoFar(), (Sent{{15, {}}, {202, block14}, {141, block14}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(kLower), "-125.000");
    EXPECT_EQ(Shown(kUpper), "125.000");
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
}

TEST_F(LumvarAutoConfigTest, TheExcitationShowsInMilliampOrOff) {
    // Code 38 shows as 0.790, so a code is worth about 0.0208 mA; 254 shows a word instead of a
    // number, and 0 is a current of zero and not OFF.
    for (const auto& [code, text] : {std::pair<std::uint8_t, const char*>{38, "0.790"}, {254, "OFF"}, {0, "0.000"}}) {
        SCOPED_TRACE(text);
        simp::CalBlock readBack;
        readBack.blockNumber = 14;
        // The excitation code travels in the unit field of the block's first pair.
        readBack.pairs[0].unit = code;
        simp::StoreCalBlock(host.State(), readBack);
        ShowPage();
        EXPECT_EQ(Shown(kExcitation), text);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarAutoConfigTest, TheKindsSetPromptCaptionAndPolarityList) {
    struct Case {
        int radio;
        const char* prompt;
        const char* caption;
        std::vector<std::string> polarity;
        bool voltage;
    };
    const char* pressure = "提示：请给仪表加入满量程(实际应用量程)压力!";
    // Silicon comes last because the page opens on it: each click then changes the kind, and the
    // last one shows that the page can return to its first state.
    const Case cases[] = {
        {kCeramic, pressure, "陶瓷电容自动配置", {"单极性"}, false},
        {kFloat, "提示：请将浮子移动到阻值最大点!", "磁翻板自动配置", {}, false},
        {kVoltage, pressure, "恒压驱动传感器配置", {"双极性", "单极性"}, true},
        {kSilicon, pressure, "扩散硅自动配置", {"双极性", "单极性"}, false},
    };
    ShowPage();
    EXPECT_EQ(Shown(kStart), "扩散硅自动配置");
    EXPECT_FALSE(page.Child(kVoltageCaption).IsVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Click(c.radio);
        // A click must also uncheck the other three, since the run picks the first checked button
        // it finds.
        for (int r : {kSilicon, kCeramic, kFloat, kVoltage})
            EXPECT_EQ(ui::Button(page.Child(r)).GetCheck(), r == c.radio ? 1 : 0);
        EXPECT_EQ(Shown(kHint), c.prompt);
        EXPECT_EQ(Shown(kStart), c.caption);
        EXPECT_EQ(ui::ComboBox(page.Child(kPolarity)).Items(), c.polarity);
        EXPECT_EQ(page.Child(kPolarity).IsVisible(), !c.polarity.empty());
        EXPECT_EQ(page.Child(kVoltageCaption).IsVisible(), c.voltage);
        EXPECT_EQ(page.Child(kVoltageText).IsVisible(), c.voltage);
        if (c.voltage) {
            EXPECT_EQ(Shown(kVoltageText), "4.75 V");
        }
    }
}

// The constant-voltage button can still be chosen and changes the caption, but the start button
// stays disabled, so choosing it leads to no run.
TEST_F(LumvarAutoConfigTest, AnOddRevisionLeavesOnlyTheConstantVoltageKind) {
    ShowPage(kOddRevision);
    for (int id : {kStart, kPolarity, kSilicon, kCeramic, kFloat}) EXPECT_FALSE(page.Child(id).IsEnabled()) << id;
    EXPECT_TRUE(page.Child(kVoltage).IsEnabled());
    Click(kVoltage);
    EXPECT_EQ(Shown(kStart), "恒压驱动传感器配置");
    EXPECT_FALSE(page.Child(kStart).IsEnabled());
    EXPECT_TRUE(host.Commands().empty());
}

// ---- Ceramic capacitance at 4100 mV ----

TEST_F(LumvarAutoConfigTest, CeramicSizesTheWindowFromTheReadingInCounts) {
    // 60000 counts over 0..4100 mV: 938.4 mV, the window 0..1367.
    simp::SetSensorSignal(host.State(), Input(60000 * 4100.0 / kFullCount));
    ShowPage();
    // A ceramic run that succeeds shows no box.
    EXPECT_TRUE(Run(kCeramic, 0).empty());
    // Excitation off, the widest window, a reading, the fitted window, and a second reading that
    // checks the fit. The 1367 of the second window is also what the page shows.
    EXPECT_EQ(SentSoFar(), (Sent{{201, Excitation201(254)},
                                 {142, Adc142({0x59, 0x40, 0x0C, 0x06, 0x01}, 4100.0f, 0.0f)},
                                 {33, kRead33},
                                 {142, Adc142({0x59, 0x40, 0x24, 0x06, 0x05}, 1367.0f, 0.0f)},
                                 {33, kRead33}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
    EXPECT_EQ(Shown(kExcitation), "OFF");
    EXPECT_EQ(Shown(kLower), "0.000");
    EXPECT_EQ(Shown(kUpper), "1367.000");
}

TEST_F(LumvarAutoConfigTest, CeramicFailuresNameTheirCause) {
    struct Case {
        double mv;
        float drift;
        int refused33;   // occurrence of 33 refused, 0 none
        const char* text;
        std::vector<int> commands;
        const char* upper;   // "" when the fields stay empty
    };
    // The first reading is 938.4 mV, so 1.1 of it is about 1032, and a drift of 150 takes the
    // second past that. The 35165 counts are 550 mV. The two range warnings still write and show
    // the widest window, while the other failures leave the fields empty, as the start of the run
    // left them.
    const Case cases[] = {
        // The second reading above 1.1 of what the first one promises.
        {938.4, 150.0f, 0, "错误代号2095: ADC量程配置过小!", {201, 142, 33, 142, 33}, ""},
        {938.4, -150.0f, 0, "错误代号2096: ADC量程配置过大!", {201, 142, 33, 142, 33}, ""},
        // 35165 counts or fewer: the widest window, shown, then the warning.
        {35165 * 4100.0 / kFullCount, 0.0f, 0, "错误代号2067: 传感器输出电压过低，请检查传感器接线!",
         {201, 142, 33, 142, 33}, "4100.000"},
        {4095.0, 0.0f, 0, "错误代号2068: 传感器输出电压过高，请检查传感器接线!", {201, 142, 33, 142, 33}, "4100.000"},
        {938.4, 0.0f, 1, "错误代号2010: 陶瓷电容ADC配置失败!", {201, 142, 33}, ""},
        {938.4, 0.0f, 2, "错误代号2010: 陶瓷电容ADC配置失败!", {201, 142, 33, 142, 33}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        simp::SetSensorSignal(host.State(), Input(c.mv, c.drift));
        ShowPage();
        // The last argument picks which reading fails: refusing the first stops before the fitted
        // window is written, refusing the second comes after it.
        if (c.refused33) host.Model().refusals.refuse(33, tvx::sim::rc::kBusy, c.refused33);
        EXPECT_EQ(Run(kCeramic, 1), (std::vector<std::string>{c.text}));
        EXPECT_EQ(LastBox().caption, "警告");
        EXPECT_EQ(LastBox().flags, unsigned(ui::kMbOk | ui::kMbIconWarning));
        EXPECT_EQ(host.Commands(), c.commands);
        EXPECT_EQ(Shown(kUpper), c.upper);
        // The second window has the limits of the first, 4100 and 0, but the last pattern byte
        // differs, so it is compared in full.
        if (*c.upper) {
            EXPECT_EQ(Shown(kLower), "0.000");
            EXPECT_EQ(Sent142().back(), Adc142({0x59, 0x40, 0x0C, 0x06, 0x05}, 4100.0f, 0.0f));
        }
        // Refusals stay with the host, not with the page, and would otherwise reach the next case.
        host.Model().refusals.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- The constant-voltage sensor ----

// The input (mV) whose counts over the first bipolar window give m.
double BipolarInput(double m) {
    // Works back from the wanted m through two scales: the page reads the counts over 4750 mV,
    // while the simulated input covers the 4700 mV of the first window. For m = 100 the page must
    // see 100 / 1.2 + 2375, about 2458.3 mV, which is about 135669 counts and an input of about
    // 82.46 mV.
    const double counts = (m / 1.2 + 2375.0) * kFullCount / 4750.0;
    return counts / kFullCount * 4700.0 - 2350.0;
}

TEST_F(LumvarAutoConfigTest, ConstantVoltageAsksForAPolarityFirst) {
    ShowPage();
    Click(kVoltage);
    // Choosing the kind selects the first polarity, so the selection has to be taken away by hand
    // to reach the question.
    ui::ComboBox(page.Child(kPolarity)).SetCurSel(-1);
    ui::test::ExpectMessageBox(ui::kIdOk);
    Click(kStart);
    EXPECT_EQ(LastBox().text, "错误: 请选择\"ADC极性\"!");
    EXPECT_EQ(LastBox().caption, "错误");
    EXPECT_EQ(LastBox().flags, unsigned(ui::kMbOk | ui::kMbIconError));
    EXPECT_TRUE(host.Commands().empty());
}

TEST_F(LumvarAutoConfigTest, ConstantVoltageWritesTheTableWindowThatHoldsTheSignal) {
    struct Case {
        int polarity;
        double mv;
        float firstUpper, firstLower;
        const char* text;   // "" none
        const char* lower;
        const char* upper;
    };
    // The table window follows from the size of the signal, so -40 gives a symmetric ±56. In the
    // unipolar case an input of 83.3 mV is read as about 84.2 on the 4750 mV scale, and 1.2 of
    // that is about 101, which 112 holds. Signals that are too small bring a message, yet their
    // narrowest window is still written.
    const Case cases[] = {
        {0, BipolarInput(100.0), 2350.0f, -2350.0f, "", "-112", "112"},
        {0, BipolarInput(-40.0), 2350.0f, -2350.0f, "", "-56", "56"},
        // A signal of almost nothing still gets the narrowest window.
        {0, BipolarInput(0.0), 2350.0f, -2350.0f, "错误代号2095: 信号量程过小!", "-10", "10"},
        {1, 100.0 / 1.2, 4700.0f, 0.0f, "", "0", "112"},
        {1, 1.0, 4700.0f, 0.0f, "错误代号2067: 传感器输出电压过低，请检查传感器接线!", "0", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper);
        simp::SetSensorSignal(host.State(), Input(c.mv));
        ShowPage();
        Click(kVoltage);
        // Selected after the click on the kind, which refills the list and goes back to the first
        // entry.
        ASSERT_TRUE(ui::test::Select(page.Child(kPolarity), c.polarity));
        const std::vector<std::string> expected = *c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{};
        EXPECT_EQ(Run(0, *c.text ? 1 : 0), expected);
        // One reading is enough here: the second window is written and not checked by another.
        EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 33, 142}));
        EXPECT_EQ(SentSoFar().front().second, Excitation201(254));
        const auto windows = Sent142();
        ASSERT_EQ(windows.size(), 2u);
        // From index 9 on the request holds just the two limits, after the guard, pattern and
        // check bytes.
        EXPECT_EQ(Bytes(windows[0].begin() + 9, windows[0].end()), Cat(FloatBytes(c.firstUpper), FloatBytes(c.firstLower)));
        const float upper = std::stof(c.upper), lower = std::stof(c.lower);
        EXPECT_EQ(Bytes(windows[1].begin() + 9, windows[1].end()), Cat(FloatBytes(upper), FloatBytes(lower)));
        // The fitted pattern as encoded, with the encoder's check byte.
        std::uint8_t check = 0;
        // Indices 2 to 7 are the six pattern bytes, and index 8 is their check byte.
        for (int i = 2; i < 8; ++i) check ^= windows[1][static_cast<std::size_t>(i)];
        EXPECT_EQ(windows[1][8], check);
        EXPECT_EQ(Shown(kExcitation), "OFF");
        EXPECT_EQ(Shown(kLower), c.lower);
        EXPECT_EQ(Shown(kUpper), c.upper);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarAutoConfigTest, ConstantVoltageSendsNothingAfterAFailedReading) {
    simp::SetSensorSignal(host.State(), Input(BipolarInput(100.0)));
    ShowPage();
    host.Model().refusals.refuse(33, tvx::sim::rc::kBusy);
    Click(kVoltage);
    EXPECT_EQ(Run(kVoltage, 1), (std::vector<std::string>{"错误代号2010: ADC配置失败!"}));
    // The first window had gone out before the reading; what must not follow is a second 142. The
    // upper field stays empty because the run cleared it at the start.
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 142, 33}));
    EXPECT_EQ(Shown(kUpper), "");
}

TEST_F(LumvarAutoConfigTest, NoKindRunsAfterAShowWhoseReadFailed) {
    // Block 14 (the excitation the runs start from) or the window not read.
    for (const int refused : {202, 141}) {
        SCOPED_TRACE(refused);
        simp::SetSensorSignal(host.State(), Input(100.0));
        host.State().identity.softwareRevision = kEvenRevision;
        LoadAndStart();
        // Page 1.1 has to see the even revision, or the start button would be disabled and its
        // click would prove nothing.
        library->setBtnDown(1, 1);
        host.Model().refusals.refuse(static_cast<std::uint8_t>(refused), tvx::sim::rc::kBusy);
        // The show opens its failure box by itself, so the answer is arranged before the page is
        // opened.
        AnswerFailureBoxes(1);
        library->setBtnDown(9, 4);
        page = Page(kPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(failureBoxes, 1);
        for (const int kind : {kSilicon, kCeramic, kFloat, kVoltage}) {
            SCOPED_TRACE(kind);
            // Cleared for each kind, so the check for no commands does not see the failed show or
            // the kind before.
            host.ClearRecords();
            Click(kind);
            AnswerFailureBoxes(1);
            Click(kStart);
            EXPECT_TRUE(host.Commands().empty()) << "nothing written from an excitation no read brought";
        }
        // One box from the failed show and one for each of the four kinds.
        EXPECT_EQ(failureBoxes, 5);
        failureBoxes = 0;
        ASSERT_TRUE(EndAndUnload());
    }
}

// ---- The step chains: diffused silicon in mode 0, the float gauge in mode 1 ----

TEST_F(LumvarAutoConfigTest, TheChainsSettleTheExcitationAndCheckTheWindowInCounts) {
    struct Case {
        int kind;
        float mvPerCode, drift;   // a bridge; each reading adds the drift
        const char* text;
        std::size_t writes142;
        const char* excitation;
        const char* lower;
        const char* upper;
    };
    const char* done = "     配置成功!        ";
    // In the first case 53 codes at 1 mV give 53 mV, and a tenth more makes the ±58.3 shown. Three
    // window writes are a run whose first check passes; a fourth is the single adjustment, after
    // which the run either succeeds or ends in the error. The last case stops after two writes and
    // leaves the fields empty.
    const Case cases[] = {
        // In proportion at the first pass: 0.9 x 59 codes, written as 53.
        {kSilicon, 1.0f, 0.0f, done, 3, "1.101", "-58.300", "58.300"},
        {kSilicon, 10.0f, -3.0f, done, 3, "1.101", "-576.402", "576.402"},
        // Readings that keep climbing: the window grows once, then the error.
        {kSilicon, 10.0f, 20.0f, "错误代号0371: ADC量程配置过小", 4, "0.977", "-605.881", "605.881"},
        {kFloat, 10.0f, 0.0f, done, 3, "1.101", "-100.000", "618.454"},
        {kFloat, 10.0f, 20.0f, done, 4, "0.977", "-100.000", "642.727"},
        {kFloat, 10.0f, 30.0f, "错误代号1375: ADC量程配置过小", 4, "0.935", "-100.000", "642.723"},
        {kFloat, 10.0f, -5.0f, "错误代号1152: 传感器信号不合理!", 2, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.drift));
        // With a bridge the signal follows the excitation code, so changing the excitation changes
        // the next reading; the drift comes on top of that.
        simp::SetSensorSignal(host.State(), {.bridge = true, .millivoltsPerCode = c.mvPerCode,
                                             .driftPerReading = c.drift, .reading = Signal::Reading::Counts});
        ShowPage();
        // Success is announced in a box too, so each case expects exactly one.
        EXPECT_EQ(Run(c.kind, 1), (std::vector<std::string>{c.text}));
        EXPECT_EQ(LastBox().caption, std::string(c.text) == done ? "提示" : "警告");
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{16}));
        const auto windows = Sent142();
        ASSERT_EQ(windows.size(), c.writes142);
        const bool floatGauge = c.kind == kFloat;
        // The first window shows which mode the kind runs in: -100..2400 for the float gauge, ±625
        // for silicon.
        EXPECT_EQ(Bytes(windows[0].begin() + 9, windows[0].end()),
                  floatGauge ? Cat(FloatBytes(2400.0f), FloatBytes(-100.0f)) : Cat(FloatBytes(625.0f), FloatBytes(-625.0f)));
        // The check byte must fit the pattern in each window, including the adjusted one.
        for (const Bytes& w : windows) {
            std::uint8_t check = 0;
            for (int i = 2; i < 8; ++i) check ^= w[static_cast<std::size_t>(i)];
            EXPECT_EQ(w[8], check);
        }
        EXPECT_EQ(Shown(kExcitation), c.excitation);
        EXPECT_EQ(Shown(kLower), c.lower);
        EXPECT_EQ(Shown(kUpper), c.upper);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(LumvarAutoConfigTest, AFittedPatternGoesOutAsEncoded) {
    // ±58.3 mV needs a gain of about 21: band byte 0x5D, which the standard
    // page would send as 0x5F.
    simp::SetSensorSignal(host.State(), {.bridge = true, .millivoltsPerCode = 1.0f, .reading = Signal::Reading::Counts});
    ShowPage();
    Run(kSilicon, 1);
    const auto windows = Sent142();
    ASSERT_EQ(windows.size(), 3u);
    // Index 3 is the second pattern byte, after two guard bytes and the first.
    EXPECT_EQ(windows.back()[3], 0x5D);
}

}  // namespace
}  // namespace lumvar_auto_config_test
}  // namespace lumvar::testing
