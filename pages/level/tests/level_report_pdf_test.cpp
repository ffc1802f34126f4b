// The level family's print header (5.2) and linearity test (5.1) on a
// plug-in of the family loaded with dlopen against its simulated
// instrument, drawn by the Qt backend offscreen: the header written from
// the page, a five-row test acquired, and its report printed from the
// preview into a PDF that stays under artifacts/ and is rasterised with
// pdftoppm, where the frame, the curve, the red diamond and the verdict are
// looked for; and the three pages drawn in both languages without a cut
// caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace level::testing {
namespace level_report_pdf_test {
namespace {

namespace fs = std::filesystem;
namespace t = ui::test;
using plugin_tests::DarkInk;
using plugin_tests::FindOps;
using plugin_tests::RedInk;

// These are ids of dialogs. The same numbers come back below as control ids, such as 19039 and
// 19040 for two Acquire buttons, so a number means something only together with the call it is
// passed to.
constexpr int kTestPage = 19039, kHeaderPage = 19040;
// The settings page's entry: 9.2 in the family's menu, 9.1 in a room that
// moves it up (TVX_LEVEL_SETTINGS_SUB).
#ifdef TVX_LEVEL_SETTINGS_SUB
constexpr int kSettingsSub = TVX_LEVEL_SETTINGS_SUB;
#else
constexpr int kSettingsSub = 2;
#endif
// Both are looked up in the page they belong to: 19000 writes on the header page but acquires the
// first row on the linearity page.
constexpr int kPrintButton = 19054, kWriteButton = 19000;
// The three arrays run in parallel by row. The Acquire ids are not consecutive, 19003 being
// followed by 19039, so a button must be taken from the array and not counted up from the first.
constexpr std::array<int, 6> kAcquireButtons{19000, 19001, 19002, 19003, 19039, 19040};
constexpr std::array<int, 6> kPercentEdits{19012, 19013, 19014, 19015, 19016, 19017};
constexpr std::array<int, 6> kErrorEdits{19091, 19092, 19093, 19094, 19095, 19096};

using QtBackendTest = ui::test::UiQtTest;

class LevelReportPdfTest : public LevelFixture<QtBackendTest>, public ::testing::WithParamInterface<LevelPlugin> {
protected:
    // The section name is made from the plug-in's own word, so the test reads back the section
    // that this member of the family writes.
    LevelReportPdfTest()
        : LevelFixture<QtBackendTest>(GetParam()),
          settings(std::make_unique<plugin_tests::ReportSettings>(GetParam().word + "PRINT")) {}
    void TearDown() override {
        // The fixture is torn down while the settings object still exists, and the settings go
        // last. This is why they are held by a pointer that can be reset at a chosen moment.
        LevelFixture<QtBackendTest>::TearDown();
        settings.reset();
    }
    ui::Window Open(int button, int sub, int dialogId) {
        // The plug-in is loaded on the first call only. A later call opens the next page in the
        // same session, with the instrument state and the file as the page before left them. An
        // empty window means the dialog was not found, so callers assert the result.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(button, sub);
        return t::FindDialog(dialogId);
    }

    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_P(LevelReportPdfTest, AHeaderWrittenOnTheHeaderPageIsPrintedInAFiveRowReport) {
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 800.0f;
    host.State().message = "NB 0042";
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span): a pass at 0.5 %.
    tvx::sim::pressure::ScriptLoopReadings(
        host.State(), {{0.0f, 4.0f}, {200.0f, 8.016f}, {400.0f, 12.04f}, {600.0f, 15.984f}, {800.0f, 20.0f}});
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const std::string artifacts = TVX_ARTIFACTS_DIR;

    const ui::Window header = Open(5, 2, kHeaderPage);
    ASSERT_TRUE(header);
    EXPECT_EQ(header.Child(19052).GetText(), "精度");
    EXPECT_EQ(header.Child(19022).GetText(), "第一行显示：");
    const std::vector<std::pair<int, const char*>> typed{
        {19017, "液位变送器校准报告"}, {19050, "制造单位"}, {19007, "仪表厂"}, {19051, "型号"},
        {19008, "NB-100"},             {19009, "0.5"},     {19010, "张三"},   {19011, "李四"},
        {19055, "产品编号"},           {19056, "测量范围"}, {19057, "介质"},   {19014, "水"}};
    // The header has to be written before the linearity page is opened, as the file is what
    // carries these texts into the report.
    for (const auto& [id, text] : typed) header.Child(id).SetText(text);
    EXPECT_TRUE(t::Screenshot(*hostWindow, artifacts + "/" + GetParam().model + "_print_header_page.png"));
    ASSERT_TRUE(t::Click(header.Child(kWriteButton)));
    EXPECT_EQ(settings->Key("Title03"), "精度");
    EXPECT_EQ(settings->Key("Content6"), "水");

    hostWindow->SetText("Tavrix");
    const ui::Window page = Open(5, 1, kTestPage);
    ASSERT_TRUE(page);
    const std::array<const char*, 5> percents{"0", "25", "50", "75", "100"};
    // The percent goes in before the click, because an acquisition with an empty percent is
    // refused. Row 6 stays empty, which makes this a five-row test.
    for (std::size_t i = 0; i < percents.size(); ++i) {
        page.Child(kPercentEdits[i]).SetText(percents[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquireButtons[i])));
    }
    EXPECT_EQ(page.Child(kErrorEdits[2]).GetText(), "0.250");
    EXPECT_EQ(page.Child(19050).GetText(), "实际液位");
    EXPECT_TRUE(t::Screenshot(*hostWindow, artifacts + "/" + GetParam().model + "_linearity_test_page.png"));

    const std::string pdf = artifacts + "/" + GetParam().model + "_calibration_report.pdf";
    // A PDF left by an earlier run would satisfy the check for the file further down, so it is
    // removed first.
    fs::remove(pdf);
    // The answer to the preview is arranged before the click that opens it.
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(kPrintButton)));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "合  格").size(), 1u);
    EXPECT_EQ(FindOps(pages[0], "text", "精度：    0.5 %").size(), 1u);
    // The message comes back with blanks behind it, so the start of the line is compared and not
    // the whole. Two blanks follow the colon because 产品编号 is eight of the ten label columns wide.
    bool messageLine = false;
    for (const ui::DrawOp& o : FindOps(pages[0], "text"))
        messageLine = messageLine || o.text.rfind("产品编号：  NB 0042", 0) == 0;
    EXPECT_TRUE(messageLine) << "the message the header page read";

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, artifacts + "/" + GetParam().model + "_calibration_report.txt");
    // The skip comes after the checks on the drawn page and on the file itself. Without the tools,
    // just the reading and the picture are left out.
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    for (const char* line : {"校准报告", "制造单位：仪表厂", "测量范围：", "介质：", "核验员：李四", "第 1 页"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    const std::string stem = artifacts + "/" + GetParam().model + "_calibration_report";
    // Two pictures from one PDF: the PPM at 100 dpi is the one examined below, the PNG at 80 dpi
    // stays as an artifact. The option -singlefile keeps page numbers out of the names, so the PPM
    // is found under the plain stem.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    ASSERT_EQ(std::system(("pdftoppm -png -r 80 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    plugin_tests::ReportPicture p;
    ASSERT_TRUE(p.Load(stem + ".ppm"));
    // Positions are in percent of the page, which makes them the same as the k of X(k) and Y(k).
    // The frame's 100 units out of 4960 come to about 2.
    const double frameLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi across A4
    EXPECT_TRUE(p.Near(frameLeft, 50, 2, DarkInk)) << "frame";
    EXPECT_TRUE(p.Near(50, 64, 2, DarkInk)) << "table line";
    // The zero line is at 45 and full scale is 8 rows, so 0.25 at P 0.5 lies 4 rows up, at 41. The
    // 50 % column is 22 + 30 = 52.
    EXPECT_TRUE(p.Near(52, 41, 3, DarkInk)) << "curve at 50 %, +0.25 at P 0.5";
    EXPECT_FALSE(p.Near(52, 43, 1, DarkInk)) << "nothing between the curve's point and the axis";
    EXPECT_TRUE(p.Near(23, 87, 3, RedInk)) << "diamond's top";
    EXPECT_TRUE(p.Near(15, 90, 3, RedInk)) << "diamond's left";
    EXPECT_TRUE(p.Near(21, 90, 6, RedInk)) << "verdict";
    // The checker's line in black starts at column 55 of this same row, so the spot is not blank
    // paper: it has print on it that must not be red.
    EXPECT_FALSE(p.Near(60, 90, 10, RedInk)) << "red only in the seal";
}

TEST_P(LevelReportPdfTest, ThePagesOfFiveOneFiveTwoAndTheSettingsCutNoCaption) {
    const struct {
        int language, button, sub, dialog;
    } cases[] = {
        {0, 5, 1, kTestPage}, {1, 5, 1, kTestPage}, {0, 5, 2, kHeaderPage}, {1, 5, 2, kHeaderPage},
        {0, 9, kSettingsSub, 19054}, {1, 9, kSettingsSub, 19054},
    };
    fs::create_directories(TVX_ARTIFACTS_DIR);
    for (const auto& c : cases) {
        const std::string file = GetParam().model + "_page_" + std::to_string(c.button) + "_" + std::to_string(c.sub) +
                                 (c.language == 0 ? "" : "_en") + ".png";
        SCOPED_TRACE(file);
        // Each case loads the plug-in anew in its language and unloads it at the end, so no page
        // is left over from the case before.
        LoadAndStart(c.language);
        library->setBtnDown(c.button, c.sub);
        const ui::Window page = t::FindDialog(c.dialog);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsShownOnScreen());
        EXPECT_EQ(t::CutCaptions(page), std::vector<std::string>{});
        EXPECT_TRUE(t::Screenshot(page, std::string(TVX_ARTIFACTS_DIR) + "/" + file));
        ASSERT_TRUE(EndAndUnload());
    }
}

// One plug-in per build, named by the build's definitions. The word becomes part of the test's
// name, so it may hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Plugin, LevelReportPdfTest, ::testing::Values(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}),
                         [](const ::testing::TestParamInfo<LevelPlugin>& info) { return info.param.word; });

}  // namespace
}  // namespace level_report_pdf_test
}  // namespace level::testing
