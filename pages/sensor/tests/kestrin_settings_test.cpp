// Page 9.2 of Kestrin_RP.so, loaded with dlopen against the simulated
// instrument in the offscreen toolkit: the read, the cut-off and the backup
// through the plug-in's own boxes, the text record saved, and the printed
// record from the preview into a PDF, rasterised with pdftoppm and looked at
// where the drawer put the border, the title and the rows. The PDF, its
// picture and the page's picture stay under artifacts/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/ppm_picture.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace {

namespace t = ui::test;
namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;

// The dialog's number. A control inside the page, the button that saves the text record, has the
// same number, so 19054 means the page in FindDialog and the button in Child.
constexpr int kPage = 19054;
// Buttons of the plug-in's message box. The page has children with these numbers too: 19000 starts
// the backup and 19002 writes the cut-off.
constexpr int kLeftButton = 19000, kRightButton = 19002;

using QtUiTest = ui::test::UiQtTest;

// Returns what the command wrote to its standard output, and an empty string if it could not be
// started. The exit status is dropped, so callers have to judge by the text.
std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}
// The shell's own lookup exits with 0 only when the program is found.
bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// Sets up a block in the simulated instrument directly, without a command, so nothing appears in
// the host's records. v1 and v2 become the values of the first two pairs.
void StoreBlock(tvx::sim::InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2 = 0, float v1 = 0,
                float v2 = 0) {
    simp::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {0, v1};
    b.pairs[1] = {0, v2};
    simp::StoreCalBlock(s, b);
}

class KestrinSettingsTest : public plugin_tests::LoadedPlugin<QtUiTest> {
protected:
    KestrinSettingsTest() : LoadedPlugin("Kestrin_RP.so", "kestrin") {}
    void SetUp() override {
        LoadedPlugin::SetUp();
        // Later screenshots, records and PDFs are written here. An existing folder is not an
        // error.
        fs::create_directories(TVX_ARTIFACTS_DIR);
    }
    static std::string Artifact(const std::string& name) { return std::string(TVX_ARTIFACTS_DIR) + "/" + name; }
    // Has to be called before the click that opens the box, once for each box. The button is
    // captured by value because the handler runs after this function has returned; 0 stands for
    // the Escape key.
    void AnswerPluginBox(int button) {
        t::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            if (button == 0)
                t::PressKey(box.GetWindow(), ui::Key::Escape);
            else
                t::Click(box, button);
        });
    }
    ui::Window ShowSettings() {
        LoadAndStart();
        // Clears the traffic of the start, so the commands counted afterwards begin with the
        // page's own read.
        host.ClearRecords();
        library->setBtnDown(9, 2);
        return t::FindDialog(kPage);
    }
    std::vector<std::string> boxTexts;
};

TEST_F(KestrinSettingsTest, TheReadTheCutoffAndTheBackup) {
    StoreBlock(host.State(), 0, 0x00, 0x10);
    // The cut-off the page should show: 1.25 appears as "1.250" in field 19007.
    StoreBlock(host.State(), 10, 0, 0, 1.25f);
    const ui::Window page = ShowSettings();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 202, 202, 202, 239}));
    EXPECT_EQ(page.Child(19007).GetText(), "1.250");
    EXPECT_EQ(page.Child(19020).GetText(), "小压力切除：");
    EXPECT_TRUE(t::Screenshot(*hostWindow, Artifact("kestrin_settings_page.png")));

    host.ClearRecords();
    page.Child(19007).SetText("3");
    ASSERT_TRUE(t::Click(page.Child(19002)));
    // One read comes before the three writes. The stored block 10 then shows that the typed "3"
    // arrived as 3.0.
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 201}));
    EXPECT_EQ(simp::StoredCalBlock(host.State(), 10).pairs[0].value, 3.0f);

    host.ClearRecords();
    AnswerPluginBox(kRightButton);   // "退出"
    ASSERT_TRUE(t::Click(page.Child(19000)));
    AnswerPluginBox(0);   // Escape
    ASSERT_TRUE(t::Click(page.Child(19000)));
    // Neither the exit button nor Escape may send the backup. This is checked before the third box
    // is answered, while the record should still be empty.
    EXPECT_TRUE(host.Commands().empty());
    AnswerPluginBox(kLeftButton);   // "确定"
    ASSERT_TRUE(t::Click(page.Child(19000)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{240}));
    const auto guard = tvx::hart::RequestGuard();
    // The backup command carries nothing but the two guard bytes. They are read from the loaded
    // keys, so the test does not depend on their values.
    EXPECT_EQ(host.Requests().back(), (std::vector<std::uint8_t>{guard[0], guard[1]}));
    // Three equal entries show that the question came up once for each click, including the two
    // that were turned down.
    EXPECT_EQ(boxTexts, std::vector<std::string>(3, "确定要把当前数据备份到仪表吗？"));
}

TEST_F(KestrinSettingsTest, TheEnglishPageTakesItsCaptionsFromTheLanguageFile) {
    // Starts the plug-in itself instead of using ShowSettings, which passes no language.
    LoadAndStart(1);
    library->setBtnDown(9, 2);
    const ui::Window page = t::FindDialog(kPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Child(19020).GetText(), "Small-pressure cut-off:");
    EXPECT_EQ(page.Child(19000).GetText(), "Back up");
    EXPECT_EQ(page.Child(19001).GetText(), "数据打印");   // no key: the template's text
    EXPECT_TRUE(t::Screenshot(*hostWindow, Artifact("kestrin_settings_page_en.png")));
}

TEST_F(KestrinSettingsTest, TheTextRecordIsSavedWhole) {
    const fs::path file = fs::path(TVX_ARTIFACTS_DIR) / "kestrin_data_record.txt";
    // Removes the file of an earlier run, which could otherwise pass for the one saved now.
    fs::remove(file);
    const ui::Window page = ShowSettings();
    ASSERT_TRUE(page);
    // The answer to the file dialog has to be in place before the click that opens it.
    t::ExpectFileDialog(file.string());
    ASSERT_TRUE(t::Click(page.Child(19054)));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // rfind with position 0 matches only at the very start of the text.
    EXPECT_EQ(text.rfind("设备编号：KESTRIN PRESSURE TRANSMITTER\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n主变量量程单位：kPa\r\n"), std::string::npos);
    // Compares the last bytes of the file, so the record must end with this row and have no line
    // break after it.
    EXPECT_EQ(text.substr(text.size() - std::string("温度补偿：未校准").size()), "温度补偿：未校准");
}

TEST_F(KestrinSettingsTest, TheRecordPrintedFromThePreviewIntoAPdf) {
    // Two trims are marked as done, and the print below reads just their two blocks, 9 and 6. The
    // upper trim is not marked and is printed as not calibrated.
    StoreBlock(host.State(), 0, 0x30);   // zero and lower trim
    StoreBlock(host.State(), 9, 0, 0, 0.125f);
    StoreBlock(host.State(), 6, 0, 0, 12.5f, 0.0f);
    const ui::Window page = ShowSettings();
    ASSERT_TRUE(page);
    hostWindow->SetText("Tavrix");
    const std::string pdf = Artifact("kestrin_data_record.pdf");
    fs::remove(pdf);
    bool hostHidden = false;
    // The callback notes the host window's state during the preview. hostHidden starts as false,
    // so a callback that never ran would fail the check after the click.
    t::ExpectPrintPreviewToPdf(pdf, [&] { hostHidden = !hostWindow->IsVisible(); });
    host.ClearRecords();
    ASSERT_TRUE(t::Click(page.Child(19001)));
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202}));   // blocks 9 and 6
    EXPECT_TRUE(hostHidden);
    EXPECT_TRUE(hostWindow->IsVisible());
    EXPECT_EQ(t::PrintPreviewTitles(), (std::vector<std::string>{"Tavrix (预览)"}));
    const auto pages = t::PrintPagesDrawn();
    // Ends the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(pages.empty());
    bool lower = false, upper = false;
    for (const auto& op : pages.back()) {
        // Keeps a match once found, because the row may be any one of the page's drawing
        // operations.
        lower = lower || (op.op == "text" && op.text == "下限校准：【已校准】；   校准值：12.500000 kPa, 0.000000 kPa");
        upper = upper || (op.op == "text" && op.text == "上限校准：【未校准】");
    }
    EXPECT_TRUE(lower);
    EXPECT_TRUE(upper);

    ASSERT_TRUE(fs::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // Skipping leaves the test at this point. The checks on the commands, the drawn texts and the
    // PDF's first bytes have already run.
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the PDF is not rasterised";
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>/dev/null");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string stem = Artifact("kestrin_data_record");
    // With -singlefile the picture is named after the stem alone, without a page number, which is
    // the name loaded below.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -singlefile '" + pdf + "' '" + stem + "'").c_str()), 0);
    tvx::plugin::testing::PpmPicture p;
    // Coordinates are percentages of the page's width and height. The picture is captured by
    // reference, so it may be loaded after this line.
    const auto inkIn = [&p](double x0, double y0, double x1, double y1) {
        return p.Any(x0, y0, x1, y1, tvx::plugin::testing::DarkInk);
    };
    ASSERT_TRUE(p.Load(stem + ".ppm"));
    // About 2.02 % of the width. At 100 dpi the page is some 827 pixels wide, so the strip of 0.2
    // % to either side covers roughly three pixels and allows for rounding.
    const double borderLeft = 100.0 / 4960 * 100;   // 100 device units of 600 dpi
    EXPECT_TRUE(inkIn(borderLeft - 0.2, 40, borderLeft + 0.2, 60)) << "border";
    EXPECT_TRUE(inkIn(40, 2.6, 60, 5)) << "title";
    EXPECT_FALSE(inkIn(0.5, 40, 1.5, 60)) << "nothing left of the border";
    // Rows k at (2k + 5) % of the height from 10 % of the width: row 1, the
    // rule of row 3, row 11 (the lower trim), and nothing below the last
    // row (row 16, the linearisation state, at 37 %).
    EXPECT_TRUE(inkIn(10, 7, 20, 8.5)) << "row 1";
    // Row 3 starts at 11 %. The strips are 1.5 % high while rows are 2 % apart, so ink found here
    // belongs to this row and not to the next.
    EXPECT_TRUE(inkIn(30, 11, 50, 12.5)) << "row 3, hyphens";
    EXPECT_TRUE(inkIn(10, 27, 40, 28.5)) << "row 11";
    EXPECT_FALSE(inkIn(10, 40, 90, 90)) << "below the last row";
}

}   // namespace
