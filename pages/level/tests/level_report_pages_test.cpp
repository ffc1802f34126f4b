// Pages 5.1 and 5.2 of the level family in-process, at Nalbet's entries
// against the simulated Nalbet instrument: the print header of 17 keys in
// Data.tva, the linearity test in percent with its reads, acquisitions and
// print checks, and the report on a recording canvas of 4800 x 6600 units
// (X(k) = 48 k, Y(k) = 66 k).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "plugin_tests/report_pages.h"
#include "profile.h"
#include "tvx/pages/level/level_report_pages.h"
#include "tvx/pages/level/level_settings_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/print_info_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/point_canvas.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace {

using namespace std::chrono_literals;
using LevelTest = tvx::pages::level::CLinearityTestDlg;
using plugin_tests::FindOps;
using tvx::plugin::testing::PageHarness;
using tvx::plugin::testing::PageSetup;
using Rows = std::vector<std::string>;
namespace t = ui::test;

// The page's own section of Data.tva. A plain [PRINT] section can stand beside it in the same
// file, and the write must leave that one as it was.
constexpr const char* kSection = "NalbetPRINT";
// The question box is found by its template id, its text is read from one control, and the left
// and right ids are its two outer buttons. Left goes on with the write; right leaves the file
// alone.
constexpr int kBoxTemplate = 19025, kBoxText = 19033, kBoxLeft = 19000, kBoxRight = 19002;
constexpr const char* kIncomplete = "数据没有填充完整，确定更改吗？";
constexpr const char* kPass = "合  格";
constexpr const char* kFail = "不合格";
// The report page's zero line (Y(45)).
constexpr int kZeroLine = 2970;

// Builds the harness setup from Nalbet's real profile, so the pages run with the resources and the
// menu entry the plug-in uses. The button and sub pair must exist in that profile, because the
// result of Find is dereferenced at once.
PageSetup LevelEntry(int button, int sub) {
    const tvx::plugin::PluginProfile p = nalbet::Profile();
    return {*p.Find(button, sub), p.resourceModules, "Nalbet", "nalbet", 0, &tvx::pages::level::Decoder(),
            &tvx::pages::level::UnitNames()};
}

// The keys of a section in the order the file holds them.
std::vector<std::string> KeysInOrder(const std::string& file, const std::string& section) {
    // Reads the raw text rather than asking for keys one by one, since a lookup by name could not
    // show the order. For "[A]\r\nx=1\r\n[B]\r\ny=2" and section B the result is just y. A key
    // that occurs twice is listed twice.
    std::vector<std::string> keys;
    bool inside = false;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        // A last line without a line feed still counts: end becomes the file size, and start then
        // moves one past it, which ends the loop.
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A section line is compared whole, brackets included, so [PRINT] does not pass for
        // [NalbetPRINT]. Any other section line switches the collecting off again.
        if (!line.empty() && line[0] == '[') inside = line == "[" + section + "]";
        else if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
        start = end + 1;
    }
    return keys;
}

// ---- 5.2 ----

class LevelPrintHeaderTest : public PageHarness {
protected:
    LevelPrintHeaderTest() : PageHarness(LevelEntry(5, 2)) {}
    void TearDown() override {
        // The observer a test installs holds a reference to a vector local to that test. It is
        // taken away before the harness tears the page down, so no late wait can write into a
        // vector that is gone.
        tvx::plugin::ObservePageWaits({});
        PageHarness::TearDown();
    }
    // The question answered with `button` (0: Escape), its text noted.
    void Answer(int button) {
        // This only registers the answer; the box opens later, during Write. The button is
        // therefore captured by value, while the text goes into a member that outlives the call.
        t::OnModal(kBoxTemplate, [this, button](ui::Dialog& box) {
            questions.push_back(box.GetItemText(kBoxText));
            if (button == 0) t::PressKey(box.GetWindow(), ui::Key::Escape);
            else t::Click(box, button);
        });
    }
    void Write() { ASSERT_TRUE(t::Click(Page(), tvx::pages::CPrintInfoDlg::kWriteButton)); }

    plugin_tests::ReportSettings settings{kSection};
    std::vector<std::string> questions;
};

const std::vector<std::string> kWriteOrder{"Title",   "Manufacture", "Model",   "Precision", "People",  "PeopleNo",
                                           "Title01", "Title02",     "Title03", "Title04",   "Title05", "Title06",
                                           "Title07", "Title08",     "Content6", "Content7", "Content8"};
// Sixteen edits for 17 keys: Title03 has no entry here, since its control 19052 shows the fixed
// word 精度 whatever the file holds.
const std::vector<int> kStoredEdits{19017, 19007, 19008, 19009, 19010, 19011, 19050, 19051,
                                    19055, 19056, 19057, 19058, 19059, 19014, 19015, 19016};

TEST_F(LevelPrintHeaderTest, WithoutDataTvaEveryFieldReadsZeroAndTheWriteCreatesTheSeventeenKeysInOrder) {
    Open([](tvx::sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 1000.0f;
        s.pvUnit = tvx::sim::level::kUnitMillimetre;
        s.message = "LT 0042";
    });
    Show();
    // Two commands fill the instrument's part of the page, the message and the range. The stored
    // fields come from the file, and a key that is missing there shows as 0.000.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    for (int id : kStoredEdits) EXPECT_EQ(Shown(id), "0.000") << id;
    EXPECT_EQ(Shown(19052), "精度");
    EXPECT_EQ(Shown(19022), "第一行显示：");
    EXPECT_EQ(Shown(19108), "第八行显示：");
    EXPECT_EQ(Shown(19012).rfind("LT 0042", 0), 0u) << "the message, blanks behind it";
    EXPECT_EQ(Shown(19013), "0.000 ～ 1000.000  mm");

    std::vector<std::chrono::milliseconds> waits;
    tvx::plugin::ObservePageWaits([&](std::chrono::milliseconds ms) { waits.push_back(ms); });
    // Drops the two commands of the opening read, so that the empty command list checked below
    // speaks for the write alone.
    Instrument().ClearRecords();
    Write();
    // A field reading 0.000 is filled as far as the check goes, so an untouched page is written
    // without a question.
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{666ms}));
    EXPECT_TRUE(Instrument().Commands().empty()) << "the header is a file";
    EXPECT_EQ(KeysInOrder(settings.Read(), kSection), kWriteOrder);
    // The fixed label goes into the file as shown, while its neighbours carry the 0.000 they were
    // displaying.
    EXPECT_EQ(settings.Key("Title03"), "精度");
    EXPECT_EQ(settings.Key("Title"), "0.000");
}

TEST_F(LevelPrintHeaderTest, OnlyAnEmptyStandardFieldAsksAndOnlyTheGoOnButtonWrites) {
    // The section starts with two keys and is followed by a foreign one with a Title of its own.
    // This shows three things at once: a stored value is read, a stored Title03 is overruled, and
    // the other section survives the write.
    const std::string before = "[" + std::string(kSection) + "]\r\nTitle=旧标题\r\nTitle03=别的\r\n[PRINT]\r\nTitle=其他\r\n";
    settings.Write(before);
    Open();
    Show();
    EXPECT_EQ(Shown(19017), "旧标题");
    EXPECT_EQ(Shown(19052), "精度") << "whatever is stored";

    // Lines 4 to 8 may be empty without a question.
    for (int id : {19055, 19056, 19057, 19058, 19059, 19014, 19015, 19016}) Page().SetItemText(id, "");
    Write();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(settings.Key("Title06"), "");
    EXPECT_EQ(settings.Key("Title03"), "精度");
    EXPECT_EQ(settings.Key("Title", "PRINT"), "其他");

    // The state after the first, unasked write is the baseline. Both refusals must leave the file
    // equal to it byte for byte.
    const std::string written = settings.Read();
    // The title is one of the fields that may not be empty without a question, unlike the eight
    // cleared above.
    Page().SetItemText(19017, "");
    Answer(kBoxRight);
    Write();
    EXPECT_EQ(settings.Read(), written) << "退出";
    Answer(0);
    Write();
    EXPECT_EQ(settings.Read(), written) << "Escape";
    Answer(kBoxLeft);
    Write();
    // Three writes, three questions with the same text: a refused write leaves the field empty, so
    // the next one asks again.
    EXPECT_EQ(questions, std::vector<std::string>(3, kIncomplete));
    EXPECT_EQ(settings.Key("Title"), "");
    // Keys the section held keep their places; the others follow in the write order.
    EXPECT_EQ(KeysInOrder(settings.Read(), kSection).size(), kWriteOrder.size());
}

TEST_F(LevelPrintHeaderTest, ALineBreakInAFieldComesBackAsTyped) {
    Open();
    Show();
    // A real line break in the file would end the value there and leave 第二行 on a line without a
    // key. The write therefore stores a backslash and an n, and the read turns them back into a
    // single line feed, so the carriage return typed here does not return.
    Page().SetItemText(19014, "第一行\r\n第二行");
    Page().SetItemText(19057, "备注");
    Write();
    EXPECT_NE(settings.Read().find("Content6=第一行\\n第二行"), std::string::npos) << settings.Read();
    EXPECT_EQ(KeysInOrder(settings.Read(), kSection).size(), 17u) << "the later keys stay keys";
    Open();
    Show();
    EXPECT_EQ(Shown(19014), "第一行\n第二行");
    EXPECT_EQ(Shown(19057), "备注");
}

// On screen (the Qt backend), keys as the keyboard sends them: spaces typed
// into the header's fields are written as typed.
using LevelPrintHeaderOnScreenTest = ui::test::OnQt<LevelPrintHeaderTest>;

TEST_F(LevelPrintHeaderOnScreenTest, SpacesTypedIntoTheFieldsAreWritten) {
    Open();
    Show();
    const std::pair<int, const char*> typed[] = {{19017, "A B"}, {19010, "Li Si"}, {19050, "JJG 882-2019"}};
    for (const auto& [id, text] : typed) {
        // The field is emptied first because it opens with 0.000 in it, and the typed text must
        // stand alone.
        Page().SetItemText(id, "");
        t::Type(Page().Item(id), text);
        EXPECT_EQ(Shown(id), text) << id;
    }
    Write();
    EXPECT_TRUE(Page().IsVisible());
    EXPECT_EQ(settings.Key("Title"), "A B");
    EXPECT_EQ(settings.Key("People"), "Li Si");
    EXPECT_EQ(settings.Key("Title01"), "JJG 882-2019");
}

TEST_F(LevelPrintHeaderTest, AFailedReadShowsTheWarningOnceAndTheFileStillFillsThePage) {
    settings.WriteHeader("Model=NB-100\r\n");
    Open([](tvx::sim::InstrumentState&) {});
    // Placed after Open and before Show, as the page reads when it is shown. The refusal holds
    // from the first command 12 onwards, so repeating the command would not get past it.
    Instrument().Model().refusals.refuse(12, tvx::sim::rc::kBusy, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    int boxes = 0;
    t::OnModal(kBoxTemplate, [&](ui::Dialog& box) {
        ++boxes;
        t::Click(box, 19001);
    });
    Show();
    EXPECT_EQ(boxes, 1);
    // The read stops at the refused command: 15, which would follow it, is not sent. One failure
    // thus gives one warning, and the stored fields are filled all the same.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{12}));
    EXPECT_EQ(Shown(19008), "NB-100");
}

TEST_F(LevelPrintHeaderTest, AHeaderFileInGb18030IsReadAsSuch) {
    // "液位报告" in the legacy code page.
    settings.Write("[NalbetPRINT]\r\nTitle=\xD2\xBA\xCE\xBB\xB1\xA8\xB8\xE6\r\n");
    // The bytes are not valid UTF-8, since B1 cannot begin a character, so reading the file as
    // UTF-8 would not give the title expected below.
    Open();
    Show();
    EXPECT_EQ(Shown(19017), "液位报告");
}

// ---- 9.2, the hidden user unit ----

class LevelUserUnitTest : public PageHarness {
protected:
    LevelUserUnitTest() : PageHarness(LevelEntry(9, 2)) {}
};

TEST_F(LevelUserUnitTest, TheHiddenUserUnitGoesOutWithFactorZeroAndAnUnknownCharacterIsRefused) {
    Open();
    Show();
    // The handler is called directly, as a hidden control offers nothing to click. The cast to a
    // reference throws if the entry opened some other dialog.
    auto& page = dynamic_cast<tvx::pages::level::CSettingsDlg&>(Page());
    Instrument().ClearRecords();
    page.SetItemText(tvx::pages::level::CSettingsDlg::kUserUnit, "M3");
    t::ExpectMessageBox(ui::kIdOk, "说明：设置单位只能输入A～Z,/,的字符和2,4两个数字");
    page.OnWriteUserUnit();
    // One character outside the set refuses the whole text. The M in front of the 3 does not go
    // out on its own.
    EXPECT_TRUE(Instrument().Commands().empty()) << "3 is no character of the unit";

    page.SetItemText(tvx::pages::level::CSettingsDlg::kUserUnit, "M/H");
    page.OnWriteUserUnit();
    const auto sent = tvx::plugin::testing::SentWithData(Instrument());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 238);
    // The first two data bytes are left out of the comparison. Of the rest, five are characters,
    // with A as 0 up to Z as 25: M is 12, the slash 27 and H is 7, and 26 fills the two unused
    // places. The five zeros behind them include the factor.
    const std::vector<std::uint8_t> tail(sent[0].second.begin() + 2, sent[0].second.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{12, 27, 7, 26, 26, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Instrument().ProgressSteps().front(), 1);
}

// ---- 5.1 ----

class LevelLinearityTest : public PageHarness {
protected:
    LevelLinearityTest() : PageHarness(LevelEntry(5, 1)) {}

    LevelTest& Test() { return dynamic_cast<LevelTest&>(Page()); }
    // Fills the percent and error cells directly, without an acquisition, and clears those beyond
    // the end of a short list. The other cells of a row keep what they held, which the six-row
    // test below relies on.
    void Table(const Rows& percents, const Rows& errors) {
        for (std::size_t i = 0; i < LevelTest::kRows; ++i) {
            Test().SetItemText(LevelTest::kPercent[i], i < percents.size() ? percents[i] : "");
            Test().SetItemText(LevelTest::kError[i], i < errors.size() ? errors[i] : "");
        }
    }
    // Draws the page without a printer and returns the recorded operations. The curve is the first
    // polyline drawn; if there is none, the caller's vector stays as it was, so tests check its
    // size before they index it.
    std::vector<ui::DrawOp> Report(std::vector<ui::Point>* curve = nullptr) {
        tvx::plugin::testing::PointCanvas canvas(plugin_tests::kReportPage, plugin_tests::kReportDpi);
        Test().DrawReportPage(canvas, ui::PrintInfo{});
        if (curve && !canvas.polylines.empty()) *curve = canvas.polylines.front();
        return canvas.Ops();
    }
    // Compares the exact top left corner in canvas units. The same text may stand in several
    // places, so one match among them is enough.
    static bool DrawnAt(const std::vector<ui::DrawOp>& ops, const std::string& text, int x, int y) {
        for (const ui::DrawOp& o : FindOps(ops, "text", text))
            if (o.rect.left == x && o.rect.top == y) return true;
        return false;
    }
    // A span of 800 mm keeps the numbers easy to follow: one percent is 8 mm on the level side and
    // 0.16 mA on the current side.
    static void Range800(tvx::sim::InstrumentState& s) {
        s.lowerRange = 0.0f;
        s.upperRange = 800.0f;
        s.pvUnit = tvx::sim::level::kUnitMillimetre;
    }

    plugin_tests::ReportSettings settings{kSection};
};

TEST_F(LevelLinearityTest, TheReadIsTheDisplacerThenRangeAndOutputAndAFailureIsThePlainBox) {
    Open(Range800);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144, 14, 15}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{3}));
    EXPECT_TRUE(t::MessageBoxes().empty());
    EXPECT_EQ(Shown(19007), "800.000");
    for (int id : LevelTest::kPercent) EXPECT_EQ(Shown(id), "") << id;
    EXPECT_FALSE(ui::Window(Page().Item(LevelTest::kPressureMode)).IsVisible()) << "percent input only";

    Open(Range800);
    // The second of the three reads fails, so the list below ends at 14 and the range command 15
    // is not sent. The page stays open behind the box.
    Instrument().Model().refusals.refuse(14, tvx::sim::rc::kBusy, 1, tvx::sim::RefusalPlan::Repeat::FromThenOn);
    t::ExpectMessageBox(ui::kIdOk, LevelTest::kReadFailedText);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144, 14}));
    ASSERT_EQ(t::MessageBoxes().size(), 1u);
    EXPECT_EQ(t::MessageBoxes()[0].caption, "警告");
    EXPECT_NE(t::MessageBoxes()[0].flags & ui::kMbIconWarning, 0u);
    EXPECT_TRUE(ui::Window(Page().GetWindow()).IsVisible());
}

TEST_F(LevelLinearityTest, TheColumnHeadsFollowTheMeasurementType) {
    const struct {
        std::uint8_t type;
        const char *actual, *measured;
    } cases[] = {
        {0, "实际液位", "测量液位"}, {1, "实际界位", "测量界位"}, {2, "实际界位", "测量界位"}, {7, "实际液位", "测量液位"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Open([&c](tvx::sim::InstrumentState& s) {
            tvx::sim::level::DisplacerRecord d;
            d.measureType = c.type;
            tvx::sim::level::SetDisplacer(s, d);
        });
        Show();
        EXPECT_EQ(Shown(LevelTest::kActualHead), c.actual);
        EXPECT_EQ(Shown(LevelTest::kMeasuredHead), c.measured);
        const auto ops = Report();
        EXPECT_TRUE(DrawnAt(ops, c.actual, 1344, 4092));
        EXPECT_TRUE(DrawnAt(ops, c.measured, 1968, 4092));
    }
}

TEST_F(LevelLinearityTest, ARowFromItsPercentWithTheLinearCurrentWhateverTheOutputFunction) {
    // At 25 % the actual level is 0.25 x 800 = 200 and the theoretical current 4 + 0.25 x 16 = 8
    // mA. The measured 8.02 mA is 0.02 over, and 0.02 / 16 x 100 gives an error of 0.125 % of
    // span. With the square root transfer, 50 % still expects 12 mA, not the 15.314 mA of a rooted
    // output.
    const struct {
        const char* what;
        std::uint8_t transfer;
        const char* percent;
        float pv, current;
        Rows shown;   // actual, measured, theoretical, measured current, error
    } cases[] = {
        {"25 % of 0..800 mm", 0, "25", 199.5f, 8.02f, {"200.000", "199.500", "8.000", "8.020", "0.125"}},
        {"12.5 %", 0, "12.5", 100.0f, 6.0f, {"100.000", "100.000", "6.000", "6.000", "0.000"}},
        {"square root reported, linear taken", 1, "50", 400.0f, 12.0f, {"400.000", "400.000", "12.000", "12.000", "0.000"}},
        {"beyond 100 % unclipped", 0, "110", 880.0f, 21.6f, {"880.000", "880.000", "21.600", "21.600", "0.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open([&c](tvx::sim::InstrumentState& s) {
            Range800(s);
            s.transferFunction = c.transfer;
            // One pair of level and current for the one acquisition of this case. Commands 1 and 2
            // fetch the two values, so both measured cells come from the script.
            tvx::sim::pressure::ScriptLoopReadings(s, {{c.pv, c.current}});
        });
        Show();
        Instrument().ClearRecords();
        // Row 2 is used while row 1 is still empty: a row can be acquired without the rows before
        // it.
        Test().SetItemText(LevelTest::kPercent[1], c.percent);
        ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[1]));
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 2}));
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
        EXPECT_EQ((Rows{Shown(LevelTest::kPressure[1]), Shown(LevelTest::kMeasuredPressure[1]),
                        Shown(LevelTest::kTheoreticalCurrent[1]), Shown(LevelTest::kMeasuredCurrent[1]),
                        Shown(LevelTest::kError[1])}),
                  c.shown);
    }
}

// The percent is checked before the instrument is spoken to. No command goes out and the cells of
// the row stay empty.
TEST_F(LevelLinearityTest, AnEmptyPercentIsRefusedAndNothingIsSent) {
    Open(Range800);
    Show();
    Instrument().ClearRecords();
    t::ExpectMessageBox(ui::kIdOk, LevelTest::kPercentEmptyText);
    ASSERT_TRUE(t::Click(Page(), LevelTest::kAcquire[0]));
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_EQ(Shown(LevelTest::kPressure[0]), "");
}

TEST_F(LevelLinearityTest, TheHeaderLinesFillTheirLabelsToTenColumns) {
    settings.WriteHeader(
        "Title=液位变送器校准报告\r\nTitle01=制造单位\r\nManufacture=仪表厂\r\nTitle02=型号\r\nModel=NB-100\r\n"
        "Title03=精度\r\nPrecision=0.5\r\nTitle04=精度\r\nTitle05=测量范围\r\nTitle06=ABCDEFGHIJK\r\n"
        "Content6=六\r\nTitle07=\r\nContent7=七\r\nPeople=张三\r\nPeopleNo=李四\r\n");
    Open(Range800);
    Show();
    const auto& lines = Test().LevelLines();
    // The first three lines have their own layout: maker and model follow the colon directly. From
    // the fourth line on, blanks behind the colon make up 10 columns less the label's width, a
    // Chinese character counting two. 精度 is 4 wide and takes 6 blanks, 测量范围 is 8 wide and takes 2.
    EXPECT_EQ(lines[0], "制造单位：仪表厂");
    EXPECT_EQ(lines[1], "型号：NB-100");
    EXPECT_EQ(lines[2], "精度：    0.5 %");
    EXPECT_EQ(lines[3], "精度：      ") << "the message as the record holds it; this page does not read it";
    EXPECT_EQ(lines[4], "测量范围：  0.000 ～ 800.000  mm");
    EXPECT_EQ(lines[5], "ABCDEFGHIJK：六") << "a label of 10 columns or more takes no blanks";
    // A key that is there with nothing behind it gives an empty label and so all ten blanks. That
    // differs from a missing key, as the next line shows.
    EXPECT_EQ(lines[6], "：          七");
    EXPECT_EQ(lines[7], "0.000：     0.000") << "a missing key reads 0.000";

    const auto ops = Report();
    // The row numbers k of Y(k) for the eight lines. They jump from 11 to 16, so the position
    // cannot be worked out from the index by one step.
    const int rows[] = {7, 9, 11, 16, 18, 20, 22, 24};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(DrawnAt(ops, lines[i], 480, 66 * rows[i])) << lines[i];
    EXPECT_TRUE(DrawnAt(ops, "校验员：张三", 2640, 5742));
    EXPECT_TRUE(DrawnAt(ops, "核验员：李四     ", 2640, 5940));
    // Row 26 would be the next in the step of two, and it must stay free: the header ends with its
    // eighth line.
    for (const ui::DrawOp& o : ops) EXPECT_FALSE(o.op == "text" && o.rect.top == 66 * 26) << o.text;
    const auto title = FindOps(ops, "text", "液位变送器校准报告");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].font, (ui::Font{"黑体", 117, 400}));
    EXPECT_EQ(FindOps(ops, "text", lines[0])[0].font, (ui::Font{"宋体", 100, 400}));
}

TEST_F(LevelLinearityTest, ThePrintChecksOfOrderRangeAndAcquiredRows) {
    const Rows done{"0.000", "0.000", "0.000", "0.000", "0.000"};
    // The data field is the result wanted from CheckTestData, 1 to go on and 0 to refuse. The
    // acquired field is the same for CheckRowsAcquired and counts only where data is 1. A null box
    // means that no message may appear.
    const struct {
        const char* what;
        Rows percents, errors;
        int data, acquired;
        const char* box;
        int rows;
    } cases[] = {
        {"a repeated percent", {"0", "25", "25", "50", "75"}, done, 0, 1, LevelTest::kOrderText, 5},
        {"falling", {"100", "75", "50", "25", "0"}, done, 1, 1, nullptr, 5},
        {"all equal", {"50", "50", "50", "50", "50"}, done, 1, 1, nullptr, 5},
        {"110 passes", {"0", "25", "50", "75", "110"}, done, 1, 1, nullptr, 5},
        {"110.5", {"0", "25", "50", "75", "110.5"}, done, 0, 1, LevelTest::kPercentRangeText, 5},
        {"-1", {"-1", "25", "50", "75", "100"}, done, 0, 1, LevelTest::kPercentRangeText, 5},
        {"row 6 typed, not acquired", {"0", "20", "40", "60", "80", "100"}, done, 1, 0, LevelTest::kNotAcquiredText,
         6},
        {"row 1 not acquired", {"0", "25", "50", "75", "100"}, {"", "0", "0", "0", "0"}, 1, 0,
         LevelTest::kNotAcquiredText, 5},
    };
    Open(Range800);
    Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case runs on the same page, so scripts left from the case before are dropped. The
        // list of boxes keeps growing, hence the count taken just ahead of the check.
        t::ClearScripts();
        Table(c.percents, c.errors);
        const std::size_t before = t::MessageBoxes().size();
        if (c.box) t::ExpectMessageBox(ui::kIdOk, c.box);
        EXPECT_EQ(Test().CheckTestData(), c.data);
        if (c.data == 1) { EXPECT_EQ(Test().CheckRowsAcquired(), c.acquired); }
        EXPECT_EQ(t::MessageBoxes().size(), before + (c.box ? 1u : 0u));
        EXPECT_EQ(Test().RowCount(), c.rows);
    }
}

TEST_F(LevelLinearityTest, TheReportsFrameAxisLabelsCurveAndVerdictAtPrecisionHalf) {
    settings.WriteHeader("Precision=0.5\r\n");
    Open(Range800);
    Show();
    // The errors include one exactly at the limit, -0.500 against 0.5, and one just inside it,
    // 0.499. The verdict below is a pass, so the limit itself still belongs to it.
    Table({"0", "25", "50", "75", "110"}, {"0.100", "-0.500", "0.300", "0.499", "-0.200"});
    ASSERT_EQ(Test().CheckTestData(), 1);
    std::vector<ui::Point> curve;
    auto ops = Report(&curve);
    ASSERT_FALSE(FindOps(ops, "rect").empty());
    EXPECT_EQ(FindOps(ops, "rect")[0].rect, (ui::Rect{100, 50, 4700, 6580}));
    // The scale runs from +P to -P in steps of half of P, four rows apart, each label starting one
    // row above its stroke. A negative label begins one column further left, so the digits stay
    // under each other.
    EXPECT_TRUE(DrawnAt(ops, "0.50", 720, 2376));
    EXPECT_TRUE(DrawnAt(ops, "0.25", 720, 2640));
    EXPECT_TRUE(DrawnAt(ops, "0.0", 720, 2904));
    EXPECT_TRUE(DrawnAt(ops, "-0.25", 672, 3168));
    EXPECT_TRUE(DrawnAt(ops, "-0.50", 672, 3432));
    ASSERT_EQ(curve.size(), 5u);
    // Full scale P is 8 rows or 528 units, so 0.1 at P 0.5 is 105.6 and rounds to 106 above the
    // zero line. Across, one percent is 0.6 of a column from column 22: 110 % lies at 22 + 66 =
    // 88, and 88 x 48 = 4224.
    EXPECT_EQ(curve[0], (ui::Point{1056, kZeroLine - 106}));   // 0 % at 22, +0.1
    EXPECT_EQ(curve[2].x, 2496);                               // 50 % at 52
    EXPECT_EQ(curve[4].x, 4224);                               // 110 % at 88
    EXPECT_EQ(curve[1].y, kZeroLine + 528) << "-P on the stroke at 53";
    const auto verdict = FindOps(ops, "text", kPass);
    ASSERT_EQ(verdict.size(), 1u);
    EXPECT_EQ(verdict[0].font, (ui::Font{"宋体", 133, 700}));
    EXPECT_EQ(verdict[0].color, ui::Rgb(255, 0, 0));

    // A thousandth beyond the limit turns the verdict, on the negative side as well, so the size
    // of the error is judged without its sign.
    Test().SetItemText(LevelTest::kError[1], "-0.501");
    ops = Report();
    EXPECT_EQ(FindOps(ops, "text", kFail).size(), 1u);
    Test().SetItemText(LevelTest::kError[1], "");
    EXPECT_EQ(FindOps(Report(), "text", kFail).size(), 1u) << "an empty error fails";
}

TEST_F(LevelLinearityTest, CellsAreCutAtTenColumnsAndRowSixPrintsPastItsPercentOnlyInASixRowTest) {
    settings.WriteHeader("Precision=0.5\r\n");
    Open(Range800);
    Show();
    Table({"0", "25", "50", "75", "100.0000001"}, {"0.000", "0.000", "0.000", "0.000", "0.000"});
    // Eleven digits lose the last one. Six Chinese characters are twelve columns wide and lose one
    // character, since five already fill the ten. The percent column has no such cut.
    Test().SetItemText(LevelTest::kMeasuredPressure[0], "12345678901");
    Test().SetItemText(LevelTest::kMeasuredPressure[1], "一二三四五六");
    // Row 6 gets values but no percent, so the test still has five rows and these values must not
    // be printed.
    Test().SetItemText(LevelTest::kMeasuredPressure[5], "9.999");
    Test().SetItemText(LevelTest::kTheoreticalCurrent[5], "20.000");
    ASSERT_EQ(Test().CheckTestData(), 1);
    ASSERT_EQ(Test().RowCount(), 5);
    auto ops = Report();
    EXPECT_TRUE(DrawnAt(ops, "1234567890", 1920, 4290));
    EXPECT_TRUE(DrawnAt(ops, "一二三四五", 1920, 4488));
    EXPECT_TRUE(DrawnAt(ops, "100.0000001", 672, 5082)) << "a percent whole";
    EXPECT_TRUE(FindOps(ops, "text", "9.999").empty()) << "row 6 of a five-row test";
    EXPECT_TRUE(FindOps(ops, "text", "20.000").empty());

    // Table leaves the measured and theoretical cells alone, so the values set above for row 6 are
    // still there. Now that its percent is filled they print at Y(80), three rows below row 5.
    Table({"0", "20", "40", "60", "80", "100"}, {"0.000", "0.000", "0.000", "0.000", "0.000", "0.000"});
    ASSERT_EQ(Test().CheckTestData(), 1);
    ASSERT_EQ(Test().RowCount(), 6);
    ops = Report();
    EXPECT_TRUE(DrawnAt(ops, "9.999", 1920, 5280));
    EXPECT_TRUE(DrawnAt(ops, "20.000", 2544, 5280));
}

TEST_F(LevelLinearityTest, APrecisionOfZeroOrNoNumberDividesByNothingAndFailsEveryNonZeroError) {
    // An empty header has no Precision key, which reads as 0.000. It must therefore act just like
    // a written 0.
    for (const char* precision : {"", "Precision=0\r\n"}) {
        SCOPED_TRACE(precision);
        settings.WriteHeader(precision);
        Open(Range800);
        Show();
        Table({"0", "25", "50", "75", "100"}, {"0.000", "0.100", "0.000", "-3.000", "0.000"});
        ASSERT_EQ(Test().CheckTestData(), 1);
        EXPECT_EQ(Test().Precision(), 0.0f);
        // With P at 0 the plotted value no longer follows the size of the error: 0.1 gives 0.2 and
        // -3 gives -0.2, so just the sign is kept. On the canvas every point still lies on the
        // zero line.
        EXPECT_FLOAT_EQ(Test().PlotError(1), 0.2f);
        EXPECT_FLOAT_EQ(Test().PlotError(3), -0.2f);
        std::vector<ui::Point> curve;
        const auto ops = Report(&curve);
        ASSERT_EQ(curve.size(), 5u);
        for (const ui::Point& p : curve) EXPECT_EQ(p.y, kZeroLine);
        EXPECT_EQ(FindOps(ops, "text", kFail).size(), 1u);
        Table({"0", "25", "50", "75", "100"}, {"0.000", "0.000", "0.000", "0.000", "0.000"});
        EXPECT_EQ(FindOps(Report(), "text", kPass).size(), 1u) << "no error, no failure";
    }
    // A class that is there but no number judges nothing: the report is
    // refused naming the file and the key.
    settings.WriteHeader("Precision=abc\r\n");
    Open(Range800);
    Show();
    Table({"0", "25", "50", "75", "100"}, {"0.000", "0.100", "0.000", "-3.000", "0.000"});
    ui::test::ExpectMessageBox(ui::kIdOk, "文件 Data.tva 中的 Precision 不是完整的数值，没有使用该文件的数据。");
    // The percents are valid here, so the refusal comes from the header and not from the table.
    // Unlike a missing key, the text abc is not taken as zero.
    EXPECT_EQ(Test().CheckTestData(), 0);
}

// A header text that is there but holds a NUL, a control character or a
// stray byte prints nothing: the report is refused naming it, whether it is
// one of this form's lines or the standard title above them.
TEST_F(LevelLinearityTest, ADamagedHeaderTextRefusesTheReportByName) {
    const struct {
        const char* what;
        // A std::string and not a plain pointer, because a C string would end at the NUL that the
        // first case has to carry.
        std::string header;
        const char* key;
    } cases[] = {
        {"a NUL in a line's label", std::string("Title01=制造\0单位\r\nPrecision=0.5\r\n", 32), "Title01"},
        {"an escape in a content", "Content6=六\x1B\r\nPrecision=0.5\r\n", "Content6"},
        {"a stray byte in the title", "Title=液位\xFF报告\r\nPrecision=0.5\r\n", "Title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.WriteHeader(c.header);
        Open(Range800);
        Show();
        // Percents and errors are chosen to pass the other checks, which leaves the damaged text
        // as the reason for the refusal.
        Table({"0", "25", "50", "75", "100"}, {"0.000", "0.000", "0.000", "0.000", "0.000"});
        t::ClearScripts();
        ui::test::ExpectMessageBox(ui::kIdOk,
                                   "文件 Data.tva 中的 " + std::string(c.key) + " 不是完整的文本，没有使用该文件的数据。");
        EXPECT_EQ(Test().CheckTestData(), 0);
    }
}

}  // namespace
}  // namespace level::testing
