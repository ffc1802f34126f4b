// Pages 2.1 and 2.3 of Xarvel.so and Ambrel.so drawn by the Qt backend
// offscreen, both languages, no caption cut; page 6.1 without its section
// ("Not found" everywhere) and the medium page 8.1; the user calibration
// (Ambrel's of eleven rows) and the two-group settings page; a linearity
// test in actual flows printed from the preview into a PDF that stays
// under artifacts/ and is rasterised with pdftoppm.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "level_fixture.h"
#include "plugin_tests/report_pages.h"
#include "pressure/pressure_commands.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/plugin/testing/screen_checks.h"
#include "ui/app.h"
#include "ui/gtest.h"

namespace float_screen_test {
namespace {

using FloatQtUiTest = ui::test::UiQtTest;

// One test body runs for Xarvel and again for Ambrel: the parameter goes to the level fixture,
// which picks the plug-in, and the bodies read its word again for file names and section names.
class FloatScreenTest : public level::testing::LevelFixture<FloatQtUiTest>,
                        public ::testing::WithParamInterface<level::testing::LevelPlugin> {
protected:
    FloatScreenTest() : level::testing::LevelFixture<FloatQtUiTest>(GetParam()) {}
    void SetUp() override {
        LevelFixture<FloatQtUiTest>::SetUp();
        // Made after the base's SetUp and released after its TearDown, so the folder is still
        // there while the base puts its own things away.
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
    }
    void TearDown() override {
        LevelFixture<FloatQtUiTest>::TearDown();
        folder.reset();
    }
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

TEST_P(FloatScreenTest, TheRangeAndDampingPagesAreDrawnWhole) {
    std::string word = GetParam().word;
    // std::tolower is undefined for negative values, so the character goes through unsigned char
    // first.
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (int language : {0, 1}) {
        // Pairs of sub-button and the dialog it must open. With two languages this makes four
        // pictures per plug-in, for instance xarvel_page_2_1.png and xarvel_page_2_1_en.png.
        for (auto [sub, dialog] : {std::pair{1, 19006}, std::pair{3, 19008}}) {
            const std::string file = word + "_page_2_" + std::to_string(sub) + (language == 0 ? ".png" : "_en.png");
            SCOPED_TRACE(file);
            LoadAndStart(language);
            library->setBtnDown(2, sub);
            const ui::Window page = Page(dialog);
            // An ASSERT, since the checks below work on the page and would say nothing useful
            // without one.
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            // Compared with an empty list rather than tested for emptiness, so that a failure
            // prints the captions that were cut.
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
            // Unloading belongs to the loop: the next pass calls LoadAndStart again, perhaps in
            // the other language, and must not meet a running plug-in.
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

// Takes its argument by value, so the word inside the test parameter stays as it is: "Xarvel"
// gives "xarvel".
std::string LowerWord(std::string word) {
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return word;
}

TEST_P(FloatScreenTest, TheUserTrimAndTwoGroupSettingsPagesAreDrawnWhole) {
    struct Case {
        int button, sub, dialog;
    };
    for (int language : {0, 1}) {
        // Button, sub-button and expected dialog; the first two also form the file name, so {7, 1,
        // 19045} in English gives xarvel_page_7_1_en.png.
        for (const Case& c : {Case{7, 1, 19045}, Case{9, 1, 19054}}) {
            const std::string file = LowerWord(GetParam().word) + "_page_" + std::to_string(c.button) + "_" +
                                     std::to_string(c.sub) + (language == 0 ? ".png" : "_en.png");
            SCOPED_TRACE(file);
            LoadAndStart(language);
            library->setBtnDown(c.button, c.sub);
            const ui::Window page = Page(c.dialog);
            ASSERT_TRUE(page);
            EXPECT_TRUE(page.IsShownOnScreen());
            EXPECT_EQ(ui::test::CutCaptions(page), std::vector<std::string>{});
            EXPECT_GT(tvx::plugin::testing::SaveScreenshot(page, TVX_ARTIFACTS_DIR, file), 1000u);
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

TEST_P(FloatScreenTest, TheMaterialsWithoutTheirSectionAndTheMediumPageAreDrawn) {
    namespace fs = std::filesystem;
    // The Chinese language file without the materials' section.
    const fs::path built = fs::path(folder->Path()) / LanguageFile(0);
    // The text is taken into memory while the link still leads to the built file; once the link is
    // removed below, this path is gone until Write makes it again.
    std::ifstream in(built, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    in.close();
    // The line break and the bracket belong to the pattern, so a search for [IDD_DIALOG6_1] does
    // not stop inside [Xarvel_IDD_DIALOG6_1].
    const std::string header = std::string("\n[") + (GetParam().word == "Xarvel" ? "Xarvel_" : "") + "IDD_DIALOG6_1]";
    const std::size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos);
    // The cut runs from the line break before the header to the one before the next header, which
    // therefore still starts its own line. If the section is the last one, npos cuts to the end of
    // the text.
    const std::size_t next = text.find("\n[", at + header.size());
    text.erase(at, next == std::string::npos ? std::string::npos : next - at);
    // fs::remove takes away the link itself and not its target. Real directories must replace it
    // before Write, or the shortened text would land in the build's folder.
    fs::remove(fs::path(folder->Path()) / "Language");   // the link to the build's folder
    fs::create_directories(fs::path(folder->Path()) / "Language" / "CHINESE");
    folder->Write(LanguageFile(0), text);

    // Loaded after the shortened file is in place, so the plug-in meets no other Chinese text.
    LoadAndStart(0);
    library->setBtnDown(6, 1);
    const ui::Window materials = Page(19041);
    ASSERT_TRUE(materials);
    EXPECT_TRUE(materials.IsShownOnScreen());
    EXPECT_EQ(materials.Child(19021).GetText(), "Not found");
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(materials, TVX_ARTIFACTS_DIR,
                                                   LowerWord(GetParam().word) + "_page_6_1_no_section.png"),
              1000u);
    // Opened in the same session as the materials page, without a reload, so the shortened
    // language file is still the one in use.
    library->setBtnDown(8, 1);
    const ui::Window medium = Page(19049);
    ASSERT_TRUE(medium);
    EXPECT_TRUE(medium.IsShownOnScreen());
    EXPECT_EQ(ui::test::CutCaptions(medium), std::vector<std::string>{});
    EXPECT_GT(tvx::plugin::testing::SaveScreenshot(medium, TVX_ARTIFACTS_DIR, LowerWord(GetParam().word) + "_page_8_1.png"),
              1000u);
}

// Data.tva of the test's own for the shared section "PRINT".
class FloatReportPdfTest : public level::testing::LevelFixture<FloatQtUiTest>,
                           public ::testing::WithParamInterface<level::testing::LevelPlugin> {
protected:
    // The settings are made in the constructor, before SetUp runs, and released after the base's
    // TearDown, so they outlast the loaded plug-in.
    FloatReportPdfTest()
        : level::testing::LevelFixture<FloatQtUiTest>(GetParam()),
          settings(std::make_unique<plugin_tests::ReportSettings>("PRINT")) {}
    void TearDown() override {
        LevelFixture<FloatQtUiTest>::TearDown();
        settings.reset();
    }
    std::unique_ptr<plugin_tests::ReportSettings> settings;
};

TEST_P(FloatReportPdfTest, AnActualFlowTestIsPrintedWithTheFlowHeads) {
    namespace fs = std::filesystem;
    namespace t = ui::test;
    // Both units are the same and the range is 0 to 40, so the flows typed below need no
    // conversion. On 4 to 20 mA a flow of 10 stands for 8 mA, and the scripted 8.016 mA is 0.016 /
    // 16 = 0.1 % off.
    host.State().pvUnit = 19;
    host.State().rangeUnit = 19;
    host.State().lowerRange = 0.0f;
    host.State().upperRange = 40.0f;
    // The largest scripted error, 0.04 / 16 = 0.25 %, lies within Precision=0.5, which agrees with
    // the verdict 合  格 looked for in the PDF.
    settings->WriteHeader(
        "Title=浮子流量计校准报告\r\nManufacture=仪表厂\r\nModel=FT-A\r\nPrecision=0.5\r\nPeople=张三\r\n"
        "PeopleNo=李四\r\nTitle01=制造单位\r\nTitle02=型号\r\nTitle03=精度\r\nTitle04=产品编号\r\n"
        "Title05=测量范围\r\nTitle06=介质\r\nTitle07=\r\nTitle08=\r\nContent6=水\r\n"
        "Content7=\r\nContent8=\r\n");
    // Errors 0, 0.1, 0.25, -0.1, 0 (% of span).
    tvx::sim::pressure::ScriptLoopReadings(
        host.State(), {{0.0f, 4.0f}, {10.0f, 8.016f}, {20.0f, 12.04f}, {30.0f, 15.984f}, {40.0f, 20.0f}});
    fs::create_directories(TVX_ARTIFACTS_DIR);
    // One stem serves the .pdf, the .txt taken from it and the .ppm picture.
    const std::string stem = std::string(TVX_ARTIFACTS_DIR) + "/" + LowerWord(GetParam().word) + "_flow_report";

    LoadAndStart();
    hostWindow->SetText("Tavrix");
    library->setBtnDown(5, 1);
    const ui::Window page = Page(19039);
    ASSERT_TRUE(page);
    ASSERT_TRUE(t::Click(page.Child(19102)));
    // The three arrays run in parallel: row i types flows[i] into kActual[i] and then presses
    // kAcquire[i]. The ids have gaps, so they are listed and not computed from i.
    constexpr std::array<int, 5> kActual{19051, 19052, 19055, 19056, 19057};
    constexpr std::array<int, 5> kAcquire{19000, 19001, 19002, 19003, 19039};
    const std::array<const char*, 5> flows{"0", "10", "20", "30", "40"};
    for (std::size_t i = 0; i < flows.size(); ++i) {
        page.Child(kActual[i]).SetText(flows[i]);
        ASSERT_TRUE(t::Click(page.Child(kAcquire[i])));
    }
    EXPECT_EQ(page.Child(19014).GetText(), "50.000");

    const std::string pdf = stem + ".pdf";
    // A PDF left by an earlier run would satisfy the exists check below even if nothing were
    // printed now.
    fs::remove(pdf);
    // Has to stand before the click, which opens the preview that this expectation handles.
    t::ExpectPrintPreviewToPdf(pdf);
    ASSERT_TRUE(t::Click(page.Child(19054)));
    const auto pages = t::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    // These look at the drawing operations themselves, so they have already counted when the test
    // skips for want of the PDF tools.
    EXPECT_FALSE(plugin_tests::FindOps(pages[0], "text", "实际流量").empty());
    EXPECT_FALSE(plugin_tests::FindOps(pages[0], "text", "测量流量").empty());
    EXPECT_FALSE(plugin_tests::FindOps(pages[0], "text", "浮子流量计校准报告").empty()) << "the shared header";

    ASSERT_TRUE(fs::exists(pdf));
    const std::optional<std::string> text = plugin_tests::PdfText(pdf, stem + ".txt");
    if (!text || std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed: the PDF is neither read nor rasterised";
    // Some of these lines join two header keys: 制造单位：仪表厂 needs both Title01 and Manufacture, so a
    // lost key shows up here.
    for (const char* line : {"流量计校准报告", "实际流量", "测量流量", "制造单位：仪表厂", "核验员：李四", "合  格"})
        EXPECT_TRUE(plugin_tests::PdfTextHas(*text, line)) << line << "\n" << *text;
    // With -singlefile pdftoppm adds no page number, so the picture is exactly stem.ppm, the name
    // loaded below. The quotes keep a path with blanks in one piece.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    EXPECT_TRUE(plugin_tests::PdfPicture(pdf, stem));
    plugin_tests::ReportPicture picture;
    ASSERT_TRUE(picture.Load(stem + ".ppm"));
    // Comes to about 2.02, a percentage of the page width, so the check does not depend on the 100
    // dpi of the raster.
    const double frameLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi across A4
    EXPECT_TRUE(picture.Near(frameLeft, 50, 2, plugin_tests::DarkInk)) << "frame";
    EXPECT_TRUE(picture.Near(50, 64, 2, plugin_tests::DarkInk)) << "table line";
}

// The lambda names the instances Xarvel and Ambrel instead of 0 and 1. gtest accepts letters,
// digits and underscores here, so the word of a further plug-in must keep to them.
INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatReportPdfTest,
                         ::testing::Values(level::testing::LevelPlugin{"Xarvel", "xarvel"},
                                           level::testing::LevelPlugin{"Ambrel", "ambrel"}),
                         [](const ::testing::TestParamInfo<level::testing::LevelPlugin>& info) {
                             return info.param.word;
                         });

INSTANTIATE_TEST_SUITE_P(FloatPlugins, FloatScreenTest,
                         ::testing::Values(level::testing::LevelPlugin{"Xarvel", "xarvel"},
                                           level::testing::LevelPlugin{"Ambrel", "ambrel"}),
                         [](const ::testing::TestParamInfo<level::testing::LevelPlugin>& info) {
                             return info.param.word;
                         });

}  // namespace
}  // namespace float_screen_test
