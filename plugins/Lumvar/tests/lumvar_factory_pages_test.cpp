// Lumvar.so against the simulated Lumvar instrument on the standard pages of
// menus 5, 8 and 9.3: the print header in [PRINT] of Data.tva, page 8.1's
// read of 15 and 141 and its range flag, the popup of its acquisitions, the
// temperature compensation with the record file it shares with Kestrin_RP,
// the explanation texts and page 9.3 by software revision. Each test has a
// program folder of its own, so that Data.tva, Infor.sys and TrimData.ini
// start known.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumvar_fixture.h"
#include "plugin_tests/explain_text.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/codecs.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "ui/test.h"

namespace lumvar::testing {
namespace lumvar_factory_pages_test {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
using namespace std::chrono_literals;
using tvx::plugin::testing::StoreBlock;

// Control ids repeat between dialogs: 19000 is also the header's write button and the start button
// of page 9.3. An id here means something only together with the dialog it is looked up in.
constexpr int kBoxLeft = 19000;
constexpr int kCaptureTemplate = 19063, kCaptureValue = 19007, kCaptureSignal = 19008;

// Pages 5.1 and 5.2.
constexpr int kTestPage = 19039, kPrintPage = 19040;
// The order is that of the keys in [PRINT], from Title to PeopleNo; the header test pairs edit,
// typed text and key by index.
constexpr std::array<int, 6> kHeaderEdits{19017, 19007, 19008, 19009, 19010, 19011};
constexpr std::array<int, 5> kErrorCells{19091, 19092, 19093, 19094, 19095};
constexpr int kWriteHeader = 19000, kPrintButton = 19054;

// Page 8.1.
constexpr int kLinearPage = 19049, kPointCount = 19018, kUpper = 19008, kRangeBox = 19098;
constexpr int kFirstCollected = 19010, kFirstStandard = 19059, kFirstAcquire = 19003;

// Page 8.2.
constexpr int kTempPage = 19050, kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
// In this and the next two arrays the index is the table row, so element 1 of each belongs to the
// second temperature.
constexpr std::array<int, 2> kCalTemp{19067, 19068};
constexpr std::array<int, 2> kSensor{19012, 19016};
constexpr std::array<int, 2> kRowPressure{19013, 19017};
constexpr int kCalPressure = 19009, kFirstTempAcquire = 19001, kDownload = 19054, kContinue = 19075;

// Page 9.3.
constexpr int kRtdPage = 19055;
// The last id, 19000, is the button that the test clicks to start the run.
constexpr std::array<int, 4> kRtdControls{19018, 19019, 19009, 19000};

// Runs the plug-in in a program folder private to the test. Loading is left to the first Show, so
// a test can first write files and set the simulated instrument's state, which the plug-in then
// finds at its start.
class LumvarFactoryPagesTest : public LumvarFixture<> {
protected:
    void SetUp() override {
        LumvarFixture<>::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // The settings files of the build's folder stay out of this one.
        for (const char* name : {"Data.tva", "TrimData.ini"}) {
            // With the error code, a file that does not exist is no failure and nothing is thrown.
            std::error_code ec;
            fs::remove(fs::path(folder->Path()) / name, ec);
        }
        tvx::ini::testing::ClearReadCache();
        host.State().identity.deviceId = {0x01, 0x02, 0x03};
    }
    void TearDown() override {
        // The folder is released after the base's tear-down, so it still exists while that runs.
        LumvarFixture<>::TearDown();
        folder.reset();
    }

    // The plug-in (started once) with entry (button, sub) shown; the records
    // start after it.
    ui::Window Show(int button, int sub, int dialogId) {
        // Loads only when nothing is loaded: a second Show in a test reuses the running plug-in,
        // while one after SwitchTo or EndAndUnload starts it afresh. The records are cleared
        // between the start and the button press, so they hold just what showing the page causes.
        if (!library.Loaded()) LoadAndStart();
        host.ClearRecords();
        library->setBtnDown(button, sub);
        return Page(dialogId);
    }
    // Another plug-in of the program folder in place of the loaded one.
    void SwitchTo(const std::string& file) {
        if (library.Loaded()) {
            // A failure here leaves only SwitchTo, with the old path kept; the calling test runs
            // on.
            ASSERT_TRUE(EndAndUnload());
        }
        // Only the path changes here; the next Show loads the library.
        libraryPath = plugin_tests::BuildProgramFolder() + file;
    }
    std::string Ini(const std::string& file, const std::string& section, const std::string& key) const {
        // Clearing the cache makes the read see what the plug-in has just written. The default
        // "<missing>" tells an absent key from an empty value.
        tvx::ini::testing::ClearReadCache();
        return tvx::ini::ReadString(fs::path(folder->Path()) / file, section, key, "<missing>", 1024);
    }
    void AnswerBox(int button) {
        // Has to be called before the click that opens the box, since the modal box is answered
        // from inside that click. The text is kept so that a test can count the boxes afterwards.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxes.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            ui::test::Click(box, button);
        });
    }
    // The next popup: OK on its first reading.
    static void AnswerCapture() {
        ui::test::OnModal(kCaptureTemplate, [](ui::Dialog& box) {
            // OK becomes enabled only once a reading has arrived, so the wait keeps serving
            // messages for up to 10 seconds. If it fails, the assertion leaves the lambda without
            // a click.
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            ui::test::Click(box, ui::kIdOk);
        });
    }
    static bool Checked(const ui::Window& page) { return ui::Button(page.Child(kRangeBox)).GetCheck() == 1; }

    // Held by pointer so that SetUp and TearDown decide when the folder is made and released.
    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
    std::vector<std::string> boxes;
};

// ---- Pages 5.1 and 5.2 ----

TEST_F(LumvarFactoryPagesTest, ThePrintHeaderIsWrittenIntoThePrintSection) {
    // A section of another plug-in is put in first, to show at the end that writing the header
    // leaves it alone.
    folder->Write("Data.tva", "[Kestrin_RP_PRINT]\r\nTitle=其他\r\n");
    const ui::Window page = Show(5, 2, kPrintPage);
    ASSERT_TRUE(page);
    const std::array<std::string, 6> typed{"压力变送器校准报告", "仪表厂", "LV-3051", "0.1", "张三", "李四"};
    for (std::size_t i = 0; i < typed.size(); ++i) page.Child(kHeaderEdits[i]).SetText(typed[i]);
    // Cleared after the typing, so the final check on commands covers the click alone.
    host.ClearRecords();
    ASSERT_TRUE(ui::test::Click(page.Child(kWriteHeader)));
    const std::array<const char*, 6> keys{"Title", "Manufacture", "Model", "Precision", "People", "PeopleNo"};
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(Ini("Data.tva", "PRINT", keys[i]), typed[i]) << keys[i];
    EXPECT_EQ(Ini("Data.tva", "Kestrin_RP_PRINT", "Title"), "其他");
    EXPECT_TRUE(host.Commands().empty()) << "the header is a file, not the instrument";
}

// Only a foreign section exists, so all six keys of [PRINT] are missing. Each reads as "0.000",
// which both the edits of page 5.2 and the printout of page 5.1 then show.
TEST_F(LumvarFactoryPagesTest, AnotherPluginsSectionReadsAsZeroOnBothPages) {
    folder->Write("Data.tva",
                  "[Kestrin_RP_PRINT]\r\nTitle=标题\r\nManufacture=厂\r\nModel=型号\r\nPrecision=0.2\r\n"
                  "People=甲\r\nPeopleNo=乙\r\n");
    const ui::Window print = Show(5, 2, kPrintPage);
    ASSERT_TRUE(print);
    for (int id : kHeaderEdits) EXPECT_EQ(print.Child(id).GetText(), "0.000") << id;

    const ui::Window test = Show(5, 1, kTestPage);
    ASSERT_TRUE(test);
    for (int id : kErrorCells) test.Child(id).SetText("0.010");
    ui::test::ExpectPrintPreview(false);
    ASSERT_TRUE(ui::test::Click(test.Child(kPrintButton)));
    const auto pages = ui::test::PrintPagesDrawn();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> texts;
    // Drawing operations other than text are dropped, so a line is compared by its words and
    // padding, not by its position.
    for (const ui::DrawOp& op : pages[0])
        if (op.op == "text") texts.push_back(op.text);
    const auto drawn = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // Each string has to match a whole drawn text, including the padding blanks. The first is the
    // title, which is printed without a label.
    for (const char* line : {"0.000", "制造单位：      0.000", "变送器型号：    0.000", "精度等级：      0.000 %",
                             "校验员：0.000", "核验员：0.000     "})
        EXPECT_TRUE(drawn(line)) << line;
    EXPECT_FALSE(drawn("制造单位：      厂"));
}

// ---- Page 8.1 ----

TEST_F(LumvarFactoryPagesTest, LinearisationReadsFifteenThenOneFortyOne) {
    host.State().writeProtect = 0;
    const ui::Window page = Show(8, 1, kLinearPage);
    ASSERT_TRUE(page);
    // Two steps are announced, one for each of the commands 15 and 141.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(host.Commands(), (std::vector<int>{15, 141}));
    for (const auto& request : host.Requests()) EXPECT_TRUE(request.empty());
    EXPECT_EQ(failureBoxes, 0);
    EXPECT_TRUE(page.IsVisible());
    EXPECT_EQ(page.GetRect().left, 165);
    EXPECT_EQ(page.GetRect().top, 62);
}

TEST_F(LumvarFactoryPagesTest, EitherReadRefusedGivesOneBoxAndThePageFromTheRecord) {
    // Started before any refusal is set, so the refusals meet only the commands sent for showing
    // the page.
    LoadAndStart();
    for (const std::uint8_t refused : {15, 141}) {
        SCOPED_TRACE(int{refused});
        host.Model().refusals.refuse(refused, tvx::sim::rc::kInvalidSelection);
        // The counter is a fixture member and would otherwise carry the first pass's box into the
        // second.
        failureBoxes = 0;
        AnswerFailureBoxes(1);
        const ui::Window page = Show(8, 1, kLinearPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(host.Commands(), (std::vector<int>{15, 141}));
        EXPECT_EQ(failureBoxes, 1);
        EXPECT_TRUE(page.IsVisible());
        // The upper range still comes out right when command 15 itself is refused, because the
        // page falls back on the record already held.
        EXPECT_EQ(page.Child(kUpper).GetText(), tvx::hart::FormatFloat(host.State().upperRange, 3));
        EXPECT_EQ(ui::ComboBox(page.Child(kPointCount)).GetCurSel(), -1);
        // Proves that the queued answer was used, so the box did appear.
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

TEST_F(LumvarFactoryPagesTest, TheRangeFlagLivesInLumvarsOwnSection) {
    // The foreign flag is 0, so a page reading the wrong section would come up unticked and fail
    // the first check.
    folder->Write("Infor.sys", "[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=0\r\n");
    const ui::Window page = Show(8, 1, kLinearPage);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Checked(page)) << "a missing key reads 0.000";
    ASSERT_TRUE(ui::test::Click(page.Child(kRangeBox)));
    EXPECT_FALSE(Checked(page));
    EXPECT_EQ(Ini("Infor.sys", "TRIMPRESSTOMETER Lumvar", "nFlag"), "0");
    ASSERT_TRUE(ui::test::Click(page.Child(kRangeBox)));
    EXPECT_EQ(Ini("Infor.sys", "TRIMPRESSTOMETER Lumvar", "nFlag"), "1");
    EXPECT_EQ(Ini("Infor.sys", "TRIMPRESSTOMETER Kestrin_RP", "nFlag"), "0");

    // Shown again the page takes the flag back from the file.
    ASSERT_TRUE(ui::test::Click(page.Child(kRangeBox)));
    // The third click has left "0" in the file. That unticks the box, whereas the "0.000" of a
    // missing key ticks it, although both are zero as numbers. The window found earlier stays in
    // use for the check.
    ASSERT_TRUE(Show(8, 1, kLinearPage));
    EXPECT_FALSE(Checked(page));
}

// The millivolt line is computed over the ADC window that showing the page
// read with command 141.
TEST_F(LumvarFactoryPagesTest, AnAcquisitionOpensThePopupWithItsMillivoltLine) {
    // The window runs from -10 to 40 mV, a span of 50. It has to be set before Show, because the
    // page reads it while being shown.
    simp::SensorConfig window;
    window.upper = 40.0f;
    window.lower = -10.0f;
    simp::SetSensorConfig(host.State(), window);
    const ui::Window page = Show(8, 1, kLinearPage);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ui::test::Select(page.Child(kPointCount), 0));
    page.Child(kFirstStandard).SetText("0");
    host.ClearRecords();
    bool signalShown = false;
    std::string value, signal;
    ui::test::OnModal(kCaptureTemplate, [&](ui::Dialog& box) {
        // Visibility and texts are taken inside the handler, before the click on OK closes the
        // popup.
        signalShown = box.Item(kCaptureSignal).IsVisible();
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        value = box.GetItemText(kCaptureValue);
        signal = box.GetItemText(kCaptureSignal);
        ui::test::Click(box, ui::kIdOk);
    });
    ASSERT_TRUE(ui::test::Click(page.Child(kFirstAcquire)));
    EXPECT_TRUE(signalShown);
    ASSERT_FALSE(host.Commands().empty());
    EXPECT_EQ(host.Commands()[0], 33) << "mode 250 reads the device variables";
    EXPECT_EQ(host.Requests()[0], (std::vector<std::uint8_t>{4, 0, 1, 2}));
    ASSERT_FALSE(value.empty());
    ASSERT_FALSE(signal.empty());
    const double raw = std::stod(value);
    // The reading is scaled over the window: a raw value of 131070 is half of 262140 and gives -10
    // + 50 * 0.5 = 15 mV. The tolerance leaves room for the rounding of the displayed texts.
    EXPECT_NEAR(std::stod(signal), -10.0 + 50.0 * raw / 262140.0, 0.0011);
    EXPECT_EQ(page.Child(kFirstCollected).GetText(), tvx::hart::FormatFloat(raw, 3));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// ---- Pages 8.2 and 8.3 ----

TEST_F(LumvarFactoryPagesTest, CompensationReadsAndDownloadsAsTheStandardPage) {
    host.State().rangeUnit = 12;
    ui::Window page = Show(8, 2, kTempPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));

    StoreBlock(host.State(), 0, 0xBF, 0x0F);
    // The selections are list indexes, not counts: index 0 stands for two temperatures here and
    // for one pressure in the next list, as the message after the download confirms.
    ASSERT_TRUE(ui::test::Select(page.Child(kTempCount), 0));
    ASSERT_TRUE(ui::test::Select(page.Child(kPressureCount), 0));
    const std::array<const char*, 2> temps{"20", "60"}, sensors{"1000", "2000"}, pressures{"0.5", "0.4"};
    for (std::size_t r = 0; r < 2; ++r) {
        page.Child(kCalTemp[r]).SetText(temps[r]);
        page.Child(kSensor[r]).SetText(sensors[r]);
        page.Child(kRowPressure[r]).SetText(pressures[r]);
    }
    page.Child(kCalPressure).SetText("0");
    host.ClearRecords();
    // Queued before the click. A single recorded box at the end means that no failure box followed
    // the confirmation.
    AnswerBox(kBoxLeft);
    ASSERT_TRUE(ui::test::Click(page.Child(kDownload)));
    EXPECT_EQ(boxes.size(), 1u) << "the confirmation only";
    EXPECT_EQ(page.Child(kInfo).GetText(), "已经过2点温度, 1点压力校准!");
    EXPECT_EQ(host.Commands().back(), 201);
    // The download also saves the record: the key ending in 2 holds the sensor value of the second
    // row.
    EXPECT_EQ(Ini("TrimData.ini", "0", "IDC_TEMPSENSOR2"), "2000");
}

// A record saved by one plug-in's page 8.2 is continued on the other's.
TEST_F(LumvarFactoryPagesTest, TheRecordFileIsSharedWithKestrin) {
    struct Case {
        const char* writer;
        const char* reader;
    };
    // Both directions are tried, so each plug-in has to write what the other can read.
    const Case cases[] = {{"Kestrin_RP.so", "Lumvar.so"}, {"Lumvar.so", "Kestrin_RP.so"}};
    // A revision both plug-ins take without their warning.
    host.State().identity.softwareRevision = 0x10;
    // Raised by 100 for each case, 1234.5 and then 1334.5, so a value left over from the first
    // case cannot pass in the second.
    float temperature = 1234.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        std::error_code ec;
        fs::remove(fs::path(folder->Path()) / "TrimData.ini", ec);
        host.State().live.temperature = temperature;
        // The scripted 0.5 is what the popup captures as the row's pressure, shown with five
        // decimals as "0.50000".
        simp::ScriptPressures(host.State(), {0.5f});
        SwitchTo(c.writer);
        ui::Window page = Show(8, 2, kTempPage);
        ASSERT_TRUE(page);
        ASSERT_TRUE(ui::test::Select(page.Child(kTempCount), 0));
        ASSERT_TRUE(ui::test::Select(page.Child(kPressureCount), 0));
        page.Child(kCalTemp[0]).SetText("20");
        page.Child(kCalTemp[1]).SetText("60");
        page.Child(kCalPressure).SetText("0");
        AnswerCapture();
        ASSERT_TRUE(ui::test::Click(page.Child(kFirstTempAcquire)));
        const std::string captured = page.Child(kSensor[0]).GetText();
        EXPECT_EQ(captured, tvx::hart::FormatFloat(temperature, 3));
        EXPECT_EQ(page.Child(kRowPressure[0]).GetText(), "0.50000");

        SwitchTo(c.reader);
        // The window has to be looked up again, since the old one belonged to the plug-in just
        // unloaded.
        page = Show(8, 2, kTempPage);
        ASSERT_TRUE(page);
        // The new page starts empty; the saved record is filled in only by the continue button.
        EXPECT_EQ(page.Child(kSensor[0]).GetText(), "");
        ASSERT_TRUE(ui::test::Click(page.Child(kContinue)));
        EXPECT_EQ(ui::ComboBox(page.Child(kTempCount)).GetCurSel(), 0);
        EXPECT_EQ(page.Child(kSensor[0]).GetText(), captured);
        EXPECT_EQ(page.Child(kRowPressure[0]).GetText(), "0.50000");
        // This row was typed but not acquired, so the record also keeps entries without a capture.
        EXPECT_EQ(page.Child(kCalTemp[1]).GetText(), "60");
        temperature += 100.0f;
    }
}

TEST_F(LumvarFactoryPagesTest, TheExplanationComesFromLumvarsLanguageFile) {
    const ui::Window page = Show(8, 3, 19052);
    ASSERT_TRUE(page);
    EXPECT_TRUE(host.Commands().empty());
    const fs::path language = fs::path(folder->Path()) / "Language" / "CHINESE" / "Lumvar_CH.INI";
    // The expected text is taken from the language file in the test's own folder, not written out
    // here.
    EXPECT_EQ(page.Child(19007).GetText(), plugin_tests::ExplainText(language, "LINEEXPLAIN", 19));
}

// ---- Page 9.3 ----

TEST_F(LumvarFactoryPagesTest, TheRtdPageFollowsTheSoftwareRevisionNotWriteProtection) {
    struct Case {
        std::uint8_t revision;
        std::uint8_t protect;
        bool usable;
    };
    // 0x21 is odd, so the flag stays 0 and the controls are disabled; being above the limit 0x20,
    // it also brings the warning. 0x20 is even and equal to the limit: usable and without a
    // warning. The last two cases differ only in write protection, which must not change the
    // controls.
    const Case cases[] = {{0x21, 0, false}, {0x20, 0, true}, {0x20, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int{c.revision} << " protect " << int{c.protect});
        // The flag is set by page 1.1, so each case needs a fresh start of the plug-in to take in
        // its revision.
        if (library.Loaded()) {
            ASSERT_TRUE(EndAndUnload());
        }
        host.State().identity.softwareRevision = c.revision;
        host.State().writeProtect = c.protect;
        simp::SetSensorSignal(host.State(), {.offsetMillivolts = 120.0f,
                                             .resistanceInput = true,
                                             .inputOhms = 250.0f,
                                             .millivoltsPerOhm = 0.1f});
        if (c.revision > 0x20) ui::test::ExpectMessageBox(ui::kIdOk);   // page 1.1's revision warning
        const ui::Window page = Show(9, 3, kRtdPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(host.Commands(), (std::vector<int>{239}));
        for (int id : kRtdControls) EXPECT_EQ(page.Child(id).IsEnabled(), c.usable) << id;
        // With the start button disabled there is no run to check.
        if (!c.usable) continue;

        host.ClearRecords();
        ui::test::ExpectMessageBox(ui::kIdYes, "是否要进行温度设置校准？");
        // The page lets a protected instrument start; the instrument then
        // refuses the first write and the run ends with the failure box.
        failureBoxes = 0;
        if (c.protect == 1) AnswerFailureBoxes(1);
        ASSERT_TRUE(ui::test::Click(page.Child(19000)));
        // The full 29 steps are announced even for the protected instrument, where the run ends
        // after its first command, 142.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{29}));
        ASSERT_FALSE(host.Commands().empty());
        EXPECT_EQ(host.Commands()[0], 142);
        EXPECT_EQ(host.Commands().size(), c.protect == 1 ? 1u : 29u);
        EXPECT_EQ(failureBoxes, c.protect == 1 ? 1 : 0);
        EXPECT_TRUE(ui::test::ScriptsDone());
    }
}

}  // namespace
}  // namespace lumvar_factory_pages_test
}  // namespace lumvar::testing
