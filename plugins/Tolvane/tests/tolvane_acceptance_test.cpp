// The acceptance run of Tolvane.so: Tavrix with the four plug-ins in a
// program folder of their own against the simulated "tolvane" instrument on
// a pseudo-terminal, driven only as a technician drives it.
#include <filesystem>
#include <string>

#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "ui/gtest.h"
#include "window/testing/plugin_acceptance_run.h"

namespace tvx::window::testing {
namespace {

// Runs the whole program with the Tolvane plug-in against a simulated instrument and works its
// pages by typing, selecting and clicking. The walk opens the menu entries in Chinese and in
// English; the other tests start the program, search address zero and then work one page. Answers
// to questions and file dialogs are queued before the click that raises them, and ServePosted runs
// the posted messages before anything is checked. Results are read from the page, from the files
// written and from the blocks the simulator has stored.
constexpr AcceptancePlugin kTolvane{"Tolvane", "tolvane", 25};
constexpr int kTolvaneMonitorPoll = 33, kTolvaneMonitorPeriodMs = 1000;
constexpr std::uint8_t kKpa = 12;
// Page 8.1: the linearisation with its curve.
constexpr int kLinPage = 19049, kLinCount = 19018, kLinearised = 19084, kLinDownload = 19001;
constexpr int kLinLoad = 19133, kLinSave = 19134;
constexpr int kLinCollected[6] = {19010, 19011, 19012, 19013, 19014, 19015};
constexpr int kLinStandard[6] = {19059, 19060, 19061, 19062, 19063, 19064};
constexpr std::uint8_t kCurveBlock = 51;
// Page 8.2: the temperature compensation.
constexpr int kCompPage = 19050, kCompTemperatures = 19018, kCompPressures = 19019, kCompInfo = 19008;
// Control ids are unique within one page at most: 19054 is the download button here, the save
// button on page 9.2 and also the id of page 9.2 itself. A control is therefore looked up through
// the window of its page.
constexpr int kCompDownload = 19054, kCompClear = 19074, kCompContinue = 19075, kCompCalPressure = 19009;
constexpr int kCompRowTemperature[2] = {19067, 19068}, kCompRowSensor[2] = {19012, 19016},
              kCompRowPressure[2] = {19013, 19017};
constexpr std::uint8_t kChannelBlock = 8;
// Page 9.2: the data record.
constexpr int kSettingsPage = 19054, kRecordPrint = 19001, kRecordSave = 19054;

class TolvaneAcceptanceWalk : public PluginAcceptanceRun, public ::testing::WithParamInterface<AcceptanceLanguage> {};

TEST_P(TolvaneAcceptanceWalk, EveryEntryShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model, GetParam().setting));
    ASSERT_NO_FATAL_FAILURE(WalkEveryMenuEntry(kTolvane, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, TolvaneAcceptanceWalk, ::testing::Values(kChineseRun, kEnglishRun),
                         [](const ::testing::TestParamInfo<AcceptanceLanguage>& i) { return std::string(i.param.tag); });

// The instrument in kPa.
class TolvaneAcceptanceRun : public PluginAcceptanceRun {
protected:
    // A fatal assertion leaves just the function it stands in, so both the steps in here and the
    // calls of this helper are wrapped in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void StartTolvane() {
        ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model));
        // Unit and device id are set before the search, so the program meets them at its first
        // contact with the instrument.
        sim_->updateState([](sim::InstrumentState& s) {
            s.pvUnit = s.rangeUnit = kKpa;
            s.identity.deviceId = {0x01, 0x02, 0x03};
        });
        ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    }
};

TEST_F(TolvaneAcceptanceRun, OnlineSaveWhileTheMonitorPolls) {
    // The plain start is enough here, since neither the unit nor the device id matters to the
    // monitor.
    ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectTheMonitorLeavesTheOnlineSaveAlone(kTolvaneMonitorPoll, kTolvaneMonitorPeriodMs));
}

TEST_F(TolvaneAcceptanceRun, ClosingDuringALoopTestEndsIt) {
    ASSERT_NO_FATAL_FAILURE(StartWith(kTolvane.model));
    ASSERT_NO_FATAL_FAILURE(SearchAddressZero());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingEndsTheLoopTest(kLoopTestAtTwelveMilliamps, "回路电流测试未退出"));
    EXPECT_FALSE(program_->App().PortOpen());
}

// Six points typed, saved to a point file and loaded from it again, then
// downloaded with the fitted curve: block 51 at both indexes holds it
// (y = 5x - 50: c0 -50, c1 5).
TEST_F(TolvaneAcceptanceRun, TheLinearisationOfSixPointsIsSavedLoadedAndDownloadedWithItsCurve) {
    ASSERT_NO_FATAL_FAILURE(StartTolvane());
    const ui::Window page = ShowEntry(8, 1, kLinPage);
    ASSERT_TRUE(ui::test::Select(page.Child(kLinCount), 0));   // 6 points
    for (int i = 0; i < 6; ++i) {
        // The rows lie on one line, y = 5x - 50: collected 30 in the third row goes with standard
        // 100.
        TypeInto(page.Child(kLinCollected[i]), std::to_string(10 * (i + 1)));
        TypeInto(page.Child(kLinStandard[i]), std::to_string(50 * i));
    }
    const std::filesystem::path points = folder_ / "six points.TXT";
    ui::test::ExpectFileDialog(points.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kLinSave)));
    ui::ServePosted();
    ASSERT_TRUE(std::filesystem::exists(points));
    EXPECT_EQ(ini::ReadString(points, "USERDATASTATE", "TRIMPOINT", "?", ini::kNoCut), "6");
    // The standards are emptied first, so the values checked after the load can have come from
    // nowhere but the file.
    for (int id : kLinStandard) page.Child(id).SetText("");
    ui::test::ExpectFileDialog(points.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kLinLoad)));
    ui::ServePosted();
    EXPECT_EQ(ui::ComboBox(page.Child(kLinCount)).GetCurSel(), 0);
    // Compared as numbers, because the loaded text may be formatted differently from the typed
    // one, such as "50.000" for "50". An empty field makes std::stod throw, which fails the test.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(std::stod(page.Child(kLinStandard[i]).GetText()), 50.0 * i) << i;
    // The fit needs a collected value in each of the six rows, so the ones left empty are typed
    // again before the download.
    for (int i = 0; i < 6; ++i)   // the load starts from an empty page
        if (page.Child(kLinCollected[i]).GetText().empty())
            TypeInto(page.Child(kLinCollected[i]), std::to_string(10 * (i + 1)));

    // Cleared so that the requests recorded from here on belong to the download.
    sim_->clearRequests();
    GoOnAtTheNextQuestion();
    ASSERT_TRUE(ui::test::Click(page.Child(kLinDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    ExpectModelAnswersEverythingSent("the download");
    const sim::InstrumentState s = sim_->state();
    const float expected[6] = {-50.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Each index of block 51 carries three coefficients, so value k of index i is coefficient 3i +
    // k: the first value at index 1 is c3.
    for (std::uint8_t index : {0, 1}) {
        const sim::pressure::CalBlock curve = sim::pressure::StoredCalBlock(s, kCurveBlock, index);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(curve.pairs[k].value, expected[3 * index + k], 1e-3) << int{index} << " " << k;
    }
    EXPECT_EQ(page.Child(kLinearised).GetText(), "是");
}

// The compensation at two temperatures with the temperature channel
// downloaded; its record in TrimData.ini brought back with "继续未完校准"
// after the table was cleared.
TEST_F(TolvaneAcceptanceRun, TheCompensationIsDownloadedAndItsRecordContinued) {
    ASSERT_NO_FATAL_FAILURE(StartTolvane());
    const ui::Window page = ShowEntry(8, 2, kCompPage);
    ASSERT_TRUE(ui::test::Select(page.Child(kCompTemperatures), 0));   // 2 temperatures
    ASSERT_TRUE(ui::test::Select(page.Child(kCompPressures), 0));      // 1 pressure
    const char* temperature[2] = {"20", "60"};
    const char* sensor[2] = {"1000", "1400"};
    const char* pressure[2] = {"10", "11"};
    for (int row = 0; row < 2; ++row) {
        TypeInto(page.Child(kCompRowTemperature[row]), temperature[row]);
        TypeInto(page.Child(kCompRowSensor[row]), sensor[row]);
        TypeInto(page.Child(kCompRowPressure[row]), pressure[row]);
    }
    TypeInto(page.Child(kCompCalPressure), "0");
    GoOnAtTheNextQuestion();
    ASSERT_TRUE(ui::test::Click(page.Child(kCompDownload)));
    ui::ServePosted();
    EXPECT_TRUE(ui::test::ScriptsDone());
    ExpectModelAnswersEverythingSent("the download");
    EXPECT_EQ(page.Child(kCompInfo).GetText(), "已经过2点温度1点压力校准");
    // The channel block holds the line from sensor output to temperature. Its slope is (60 - 20) /
    // (1400 - 1000) = 0.1 and its offset 20 - 0.1 x 1000 = -80.
    const sim::pressure::CalBlock channel = sim::pressure::StoredCalBlock(sim_->state(), kChannelBlock);
    EXPECT_NEAR(channel.pairs[0].value, 0.1f, 1e-4);
    EXPECT_NEAR(channel.pairs[1].value, -80.0f, 1e-3);
    ASSERT_TRUE(std::filesystem::exists(folder_ / "TrimData.ini"));

    ASSERT_TRUE(ui::test::Click(page.Child(kCompClear)));
    ui::ServePosted();
    // Shows that the table was really cleared; without this check the texts compared below could
    // be the ones typed at the start.
    EXPECT_EQ(page.Child(kCompRowSensor[1]).GetText(), "");
    ASSERT_TRUE(ui::test::Click(page.Child(kCompContinue)));
    ui::ServePosted();
    for (int row = 0; row < 2; ++row) {
        // The comparison is by text, so the record has to bring the entries back just as they were
        // typed.
        EXPECT_EQ(page.Child(kCompRowTemperature[row]).GetText(), temperature[row]) << row;
        EXPECT_EQ(page.Child(kCompRowSensor[row]).GetText(), sensor[row]) << row;
        EXPECT_EQ(page.Child(kCompRowPressure[row]).GetText(), pressure[row]) << row;
    }
}

// The data record of 9.2 saved to a text file and printed from the preview
// into a PDF.
TEST_F(TolvaneAcceptanceRun, TheDataRecordIsSavedAndPrinted) {
    ASSERT_NO_FATAL_FAILURE(StartTolvane());
    const ui::Window page = ShowEntry(9, 2, kSettingsPage);
    const std::filesystem::path record = ArtefactFolder() / "acceptance_tolvane_record.txt";
    // A file left by an earlier run would satisfy the existence check below, so it is removed
    // first.
    std::filesystem::remove(record);
    ui::test::ExpectFileDialog(record.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kRecordSave)));
    ui::ServePosted();
    ASSERT_TRUE(std::filesystem::exists(record));
    const std::string text = ReadWholeFile(record);
    EXPECT_NE(text.find("TOLVANE"), std::string::npos) << text;
    EXPECT_EQ(text.find("Not found"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;

    const std::filesystem::path pdf = ArtefactFolder() / "acceptance_tolvane_data_record.pdf";
    std::filesystem::remove(pdf);
    ui::test::ExpectPrintPreviewToPdf(pdf.string());
    ASSERT_TRUE(ui::test::Click(page.Child(kRecordPrint)));
    ui::ServePosted();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
    // The checks above need no extra tools. From here on the test is reported as skipped when the
    // tools are missing, not as failed.
    if (!PopplerInstalled()) GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to look into the PDF";
    const std::string printed = PdfTextWithoutSpaces(pdf);
    EXPECT_NE(printed.find("数据记录"), std::string::npos) << printed;
    // The extracted text has its spaces removed, hence "Notfound" in one word here and "Not found"
    // in the text file above.
    EXPECT_EQ(printed.find("Notfound"), std::string::npos) << printed;
    PpmPicture p;
    ASSERT_TRUE(RasterisePdf(pdf, &p));
    // 210 mm / 25.4 x 100 gives 826.8 pixels, with 2 pixels allowed for rounding.
    EXPECT_NEAR(p.width, 827, 2);   // A4 at 100 dpi
    EXPECT_TRUE(p.Any(0, 0, 100, 10, DarkInk)) << "the title";
}

}  // namespace
}  // namespace tvx::window::testing
