// Elvaro's profile in-process against the simulated "elvaro" instrument:
// the temperature correction of page 9.1 with its 2000 ms wait observed,
// pages 5.1 and 5.2 with the print header in "ElvaroPRINT" of Data.tva and
// the level heads whatever the instrument, and the self-test 6.2.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tvx/pages/corvel/elvaro_decoder.h"
#include "tvx/pages/corvel/elvaro_settings_dlg.h"
#include "level/level_commands.h"
#include "plugin_tests/report_pages.h"
#include "plugins/Elvaro/src/profile.h"
#include "tvx/pages/level/level_report_pages.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/pages/self_test_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"
#include "ui/app.h"

namespace elvaro_report_pages_test {
namespace {

using namespace std::chrono_literals;
using LevelTest = tvx::pages::level::CLinearityTestDlg;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
namespace t = ui::test;

constexpr const char* kSection = "ElvaroPRINT";

PageSetup ElvaroEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = elvaro::Profile();
    return {*p.Find(button, sub), p.resourceModules, elvaro::kLanguageStem, "elvaro", 0,
            &tvx::pages::corvel::elvaro::Decoder(), p.units};
}

// ---- 9.1, the temperature correction ----

class ElvaroCorrectionTest : public PageHarness {
protected:
    using Page91 = tvx::pages::corvel::elvaro::CSettingsDlg;
    ElvaroCorrectionTest() : PageHarness(ElvaroEntry(9, 1)) {}
    void TearDown() override {
        tvx::plugin::ObservePageWaits({});
        PageHarness::TearDown();
    }
    // The instrument with its sensor connected, the correction in force
    // and 24.2 degC measured; the page shown, the records cleared.
    void ShowAt24() {
        Open([](tvx::sim::InstrumentState& s) {
            tvx::sim::level::SetCalFlags(s, 0x44, 0xC0);
            s.live.temperature = 24.2f;
        });
        Show();
        Instrument().ClearRecords();
    }
    // The correction run with the reference `typed`; the waits asked for
    // with the commands sent before each.
    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> Calibrate(const std::string& typed) {
        std::vector<std::pair<std::chrono::milliseconds, std::size_t>> waits;
        tvx::plugin::ObservePageWaits(
            [&](std::chrono::milliseconds ms) { waits.emplace_back(ms, Instrument().Commands().size()); });
        Page().SetItemText(Page91::kReference, typed);
        EXPECT_TRUE(t::Click(Page(), Page91::kCalibrateTemperature));
        tvx::plugin::ObservePageWaits({});
        return waits;
    }
    std::vector<CommandBytes> Sent() { return tvx::plugin::testing::SentWithData(Instrument()); }
};

TEST_F(ElvaroCorrectionTest, TheCorrectionSwitchesOffWaitsMeasuresWritesTheOffsetAndSwitchesOn) {
    ShowAt24();
    t::ExpectMessageBox(ui::kIdOk, Page91::kCalibratedText);
    const auto waits = Calibrate("25");
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].first, 2000ms);
    EXPECT_EQ(waits[0].second, 2u) << "after block 0 was written";
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(sent[1], (CommandBytes{201, Block201(0, 0x04, 0xC0)}));
    EXPECT_EQ(sent[2], (CommandBytes{33, Bytes{3, 3, 3, 3}}));
    // Block 8: (1, 0), (2, the offset), (3, 0).
    const Bytes& b8 = sent[3].second;
    ASSERT_EQ(sent[3].first, 201);
    ASSERT_EQ(b8.size(), 20u);
    EXPECT_EQ(b8[2], 8);
    EXPECT_EQ(b8[5], 1);
    EXPECT_EQ(b8[10], 2);
    EXPECT_EQ(b8[15], 3);
    const auto floatAt = [&b8](std::size_t i) {
        const std::uint32_t u = (std::uint32_t{b8[i]} << 24) | (std::uint32_t{b8[i + 1]} << 16) |
                                (std::uint32_t{b8[i + 2]} << 8) | b8[i + 3];
        return std::bit_cast<float>(u);
    };
    EXPECT_EQ(floatAt(6), 0.0f);
    EXPECT_NEAR(floatAt(11), 0.8f, 1e-5f);
    EXPECT_EQ(floatAt(16), 0.0f);
    EXPECT_EQ(sent[4], (CommandBytes{202, Block202(0)}));
    EXPECT_EQ(sent[5], (CommandBytes{201, Block201(0, 0x44, 0xC0)}));
    EXPECT_EQ(sent[6], (CommandBytes{201, Block201(255, 0, 0)}));
    EXPECT_TRUE(Instrument().ProgressSteps().empty());
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, "提示");
}

TEST_F(ElvaroCorrectionTest, AFailureAfterTheSwitchOffWritesBlockZeroBackAsReadThenTellsIt) {
    ShowAt24();
    Instrument().Model().refusals.refuse(33, tvx::sim::rc::kBusy);
    t::ExpectMessageBox(ui::kIdOk, Page91::kCalibrationFailedText);
    Calibrate("25");
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)},
                                                  {201, Block201(0, 0x04, 0xC0)},
                                                  {33, Bytes{3, 3, 3, 3}},
                                                  {201, Block201(0, 0x44, 0xC0)}}))
        << "the correction back on, nothing else after it";
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, "错误");

    // The write back refused as well: the box says the correction may be off.
    Instrument().ClearRecords();
    Instrument().Model().refusals.refuse(201, tvx::sim::rc::kBusy, 2, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    t::ExpectMessageBox(ui::kIdOk, Page91::kCorrectionMayBeOffText);
    Calibrate("25");
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 33, 201, 201}));
    EXPECT_EQ(t::MessageBoxes().back().text, Page91::kCorrectionMayBeOffText);
}

// ---- 5.1 and 5.2 ----

class ElvaroLinearityTest : public PageHarness {
protected:
    ElvaroLinearityTest() : PageHarness(ElvaroEntry(5, 1)) {}
    LevelTest& Test() { return dynamic_cast<LevelTest&>(Page()); }
    plugin_tests::ReportSettings settings{kSection};
};

TEST_F(ElvaroLinearityTest, TheHeadsAreTheLevelsAndARefused144SendsNeither14Nor15NorAPoint) {
    Open();
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144, 14, 15}));
    EXPECT_EQ(tvx::plugin::testing::SentWithData(Instrument()).front(), (CommandBytes{144, {}})) << "without data";
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Shown(LevelTest::kActualHead), "实际液位");
    EXPECT_EQ(Shown(LevelTest::kMeasuredHead), "测量液位");

    Open();
    Instrument().Model().refusals.refuse(144, tvx::sim::rc::kBusy, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    t::ExpectMessageBox(ui::kIdOk, LevelTest::kReadFailedText);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144}));
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(Shown(LevelTest::kActualHead), "实际液位");
    // No range was read: acquiring is refused with the read-failure box and
    // nothing is sent.
    Instrument().ClearRecords();
    Test().SetItemText(LevelTest::kPercent[0], "50");
    t::ExpectMessageBox(ui::kIdOk, LevelTest::kReadFailedText);
    ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[0]));
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_EQ(t::MessageBoxes().size(), 2u);
    EXPECT_TRUE(Shown(LevelTest::kError[0]).empty());
}

TEST_F(ElvaroLinearityTest, TheReportTakesItsHeaderFromElvaroPrintAndNeverFromCorvelPrint) {
    settings.Write("[CorvelPRINT]\r\nTitle=CORVEL\r\nPrecision=9\r\n[ElvaroPRINT]\r\nTitle=双浮子液位计校准报告\r\n"
                   "Precision=0.5\r\n");
    Open();
    Show();
    EXPECT_EQ(Test().LevelLines()[2].find("0.5 %") != std::string::npos, true) << Test().LevelLines()[2];
    for (std::size_t i = 0; i < LevelTest::kRows; ++i) {
        Test().SetItemText(LevelTest::kPercent[i], i < 5 ? std::to_string(25 * i) : "");
        Test().SetItemText(LevelTest::kError[i], i < 5 ? "0.000" : "");
    }
    ASSERT_EQ(Test().CheckTestData(), 1);
    EXPECT_FLOAT_EQ(Test().Precision(), 0.5f);
    tvx::plugin::testing::PointCanvas canvas(plugin_tests::kReportPage, plugin_tests::kReportDpi);
    Test().DrawReportPage(canvas, ui::PrintInfo{});
    const auto ops = canvas.Ops();
    EXPECT_EQ(plugin_tests::FindOps(ops, "text", "双浮子液位计校准报告").size(), 1u);
    EXPECT_TRUE(plugin_tests::FindOps(ops, "text", "CORVEL").empty());
}

class ElvaroPrintHeaderTest : public PageHarness {
protected:
    ElvaroPrintHeaderTest() : PageHarness(ElvaroEntry(5, 2)) {}
    plugin_tests::ReportSettings settings{kSection};
};

TEST_F(ElvaroPrintHeaderTest, TheHeaderIsWrittenIntoElvaroPrintAndCorvelPrintStaysAsItWas) {
    settings.Write("[CorvelPRINT]\r\nTitle=CORVEL\r\nModel=X\r\n");
    Open();
    Show();
    const std::pair<int, const char*> six[] = {{19017, "双浮子液位计校准报告"}, {19007, "仪表厂"}, {19008, "LT-A01"},
                                               {19009, "0.5"}, {19010, "张三"}, {19011, "李四"}};
    for (const auto& [id, text] : six) Page().SetItemText(id, text);
    ASSERT_TRUE(t::Click(Page(), tvx::pages::CPrintInfoDlg::kWriteButton));
    EXPECT_EQ(settings.Key("Model"), "LT-A01");
    EXPECT_EQ(settings.Key("Title03"), "精度");
    EXPECT_EQ(settings.Key("Title", "CorvelPRINT"), "CORVEL");
    EXPECT_EQ(settings.Key("Model", "CorvelPRINT"), "X");
}

// ---- 6.2 ----

class ElvaroSelfTestTest : public PageHarness {
protected:
    ElvaroSelfTestTest() : PageHarness(ElvaroEntry(6, 2)) {}
};

TEST_F(ElvaroSelfTestTest, TheFiveStatesComeFromCommandFortyEight) {
    Open([](tvx::sim::InstrumentState& s) { s.additionalStatus = {1, 0, 0, 0, 3, 0}; });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{48}));
    std::vector<std::string> shown;
    for (int id : tvx::pages::CSelfTestDlg::kFields) shown.push_back(Shown(id));
    EXPECT_EQ(shown, (std::vector<std::string>{"异常", "正常", "正常", "正常", "正常"}));
}

}  // namespace
}  // namespace elvaro_report_pages_test
