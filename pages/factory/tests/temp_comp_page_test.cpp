// Page 8.2 of Kestrin_RP.so, loaded with dlopen against the simulated
// instrument: the acquisition with its popup, the record file TrimData.ini
// in a program folder of the test's own, the read-back, the download's
// checks and its block sequence.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin_tests/loaded_plugin.h"
#include "pressure/pressure_commands.h"
#include "tvx/hart/request_keys.h"
#include "tvx/ini/ini.h"
#include "ui/app.h"
#include "ui/test.h"

namespace temp_comp_page_test {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using tvx::sim::InstrumentState;

// The numbers here come from separate id spaces, so equal ones do not clash: 19050 is both the
// page's template and the second row's middle pressure field, and 19000 is both a box button and
// the page's kReadSettings. A control id means something only inside the dialog it is looked up
// in.
constexpr int kPage = 19050;
constexpr int kCapture = 19063;
constexpr int kBoxLeft = 19000, kBoxMiddle = 19001, kBoxRight = 19002;
constexpr int kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
// The arrays count rows and columns from 0, while the keys of the record file count from 1:
// kSensor[2] belongs to IDC_TEMPSENSOR3, and kRow[2][0] to IDC_PRESS3_1.
constexpr std::array<int, 5> kCalTemp{19067, 19068, 19069, 19070, 19071};
constexpr std::array<int, 5> kSensor{19012, 19016, 19052, 19058, 19062};
constexpr std::array<std::array<int, 3>, 5> kRow{{
    {19013, 19014, 19015}, {19017, 19050, 19051}, {19055, 19056, 19057}, {19059, 19060, 19061}, {19063, 19064, 19065}}};
constexpr std::array<int, 3> kCalPressure{19009, 19010, 19011};
constexpr std::array<int, 5> kAcquire{19001, 19002, 19003, 19039, 19040};
constexpr int kReadSettings = 19000, kReadBack = 19053, kDownload = 19054, kContinue = 19075;
// The record file holds the three id bytes as one decimal number, high byte first: 1 × 65536 + 2 ×
// 256 + 3 = 66051. It must stay in step with the deviceId that SetUp gives the simulated
// instrument.
const char* const kDeviceId = "66051";   // 0x01 0x02 0x03

// Expected data of a 202 request: two guard bytes, then the block number at position 2, the row
// index at 3 and a zero at 4.
Bytes Read202(std::uint8_t block, std::uint8_t index = 0) {
    return {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], block, index, 0};
}
// The zero defaults matter, because a pair left as {} in an expected block is compared as unit 0
// with value 0.
struct Pair {
    std::uint8_t unit = 0;
    float value = 0.0f;
};
// Expected data of a 201 request. The head has the layout of Read202, with p1 at position 3 and p2
// at position 4, which is why a test can look at second[4] for p2. Three pairs follow even if the
// caller names none, since the comparison covers the whole request.
Bytes Write201(std::uint8_t block, std::uint8_t p1, std::uint8_t p2, std::array<Pair, 3> pairs = {}) {
    Bytes b{tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1], block, p1, p2};
    for (const Pair& p : pairs) {
        b.push_back(p.unit);
        tvx::sim::wire::PutFloat(b, p.value);
    }
    return b;
}
// Puts a block straight into the simulated instrument without a command, so nothing appears in the
// host's records. For blocks 11 and 13, p1 is the row index; for block 1, p1 and p2 are the
// temperature and pressure counts; for block 0 they are the two flag bytes.
void Store(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0, float v2 = 0,
           float v3 = 0) {
    simp::CalBlock b;
    b.blockNumber = block;
    b.param1 = p1;
    b.param2 = p2;
    b.pairs[0] = {12, v1};
    b.pairs[1] = {12, v2};
    b.pairs[2] = {12, v3};
    simp::StoreCalBlock(s, b);
}

// Gives each test a program folder of its own and drives the page through its control ids. A test
// prepares the instrument, calls Open, scripts the answers to coming boxes and then presses a
// button, because a press runs the whole operation, boxes included, before it returns.
class TempCompPageTest : public plugin_tests::LoadedPlugin<> {
protected:
    TempCompPageTest() : LoadedPlugin("Kestrin_RP.so", "kestrin") {}

    void SetUp() override {
        LoadedPlugin::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be asked for
        // here before the host is used.
        if (HasFatalFailure()) return;
        static std::atomic<int> counter{0};
        // The process id separates test programs running at the same time, and the counter
        // separates the tests within one process.
        folder_ = fs::temp_directory_path() /
                  ("tvx_temp_comp_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(folder_);
        fs::copy(plugin_tests::BuildProgramFolder() + "Language", folder_ / "Language", fs::copy_options::recursive);
        const char* old = getenv("TAVRIX_PROGRAM_DIR");
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // has changed the variable.
        oldFolder_ = old ? old : "";
        // Has to come before the plug-in is loaded in Open, so that the plug-in finds the test's
        // folder from its start.
        setenv("TAVRIX_PROGRAM_DIR", folder_.c_str(), 1);
        tvx::ini::testing::ClearReadCache();
        host.State().identity.deviceId = {0x01, 0x02, 0x03};
        host.State().tag = "PT-101";
    }
    void TearDown() override {
        // The base class finishes first, while the folder and the variable are still in place;
        // after that the folder can go.
        LoadedPlugin::TearDown();
        setenv("TAVRIX_PROGRAM_DIR", oldFolder_.c_str(), 1);
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(folder_, ec);
    }

    // Loads the plug-in and shows page 8.2; the records start after it.
    void Open() {
        // Whatever the show read depends on, such as the PV unit, must be set in the host before
        // this call. The commands sent by showing the page are dropped at the end, so a test sees
        // just its own. A failed ASSERT leaves this helper, not the calling test.
        LoadAndStart();
        library->setBtnDown(8, 2);
        page_ = ui::test::FindDialog(kPage);
        ASSERT_TRUE(page_);
        ASSERT_TRUE(page_.IsVisible());
        host.ClearRecords();
    }
    ui::Window C(int id) const { return page_.Child(id); }
    std::string F(int id) const { return C(id).GetText(); }
    void Set(int id, const std::string& text) { C(id).SetText(text); }
    int Selection(int id) const { return ui::ComboBox(C(id)).GetCurSel(); }
    // Takes the counts themselves, not list positions. The temperature list starts at 2 and the
    // pressure list at 1, so Choose(3, 2) selects index 1 in both. The temperature count goes
    // first because the pressure list is disabled until it is chosen. With p = 0 the pressure list
    // is left as it stands.
    void Choose(int t, int p) {
        ASSERT_TRUE(ui::test::Select(C(kTempCount), t - 2));
        if (p > 0) {
            ASSERT_TRUE(ui::test::Select(C(kPressureCount), p - 1));
        }
    }
    void Press(int id) { ASSERT_TRUE(ui::test::Click(C(id))); }
    // Fills a table: T rows of (temperature, sensor, pressures...), the
    // calibration pressures.
    void Fill(const std::vector<std::string>& temps, const std::vector<std::string>& sensors,
              const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& cal) {
        // Lists are applied by position and may be shorter than the table: a field with no entry
        // keeps its text, while an entry "" empties it. Fill({}, {}, {}, {"0"}) therefore changes
        // the first calibration pressure alone. The table ends at five rows and three pressures,
        // and the indices are not checked.
        for (std::size_t r = 0; r < temps.size(); ++r) Set(kCalTemp[r], temps[r]);
        for (std::size_t r = 0; r < sensors.size(); ++r) Set(kSensor[r], sensors[r]);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) Set(kRow[r][c], rows[r][c]);
        for (std::size_t c = 0; c < cal.size(); ++c) Set(kCalPressure[c], cal[c]);
    }
    // The next plug-in box: its text kept, answered with `button` (0: Escape).
    void AnswerBox(int button) {
        // Must be called before the press that brings up the box. Several calls queue up and are
        // used in order, one box each. The texts collect in boxTexts over the whole test unless
        // the test clears them.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(plugin_tests::kPluginBoxText));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    // The next popup: OK on its first reading, or cancel.
    void AnswerCapture(bool accept) {
        ui::test::OnModal(kCapture, [accept](ui::Dialog& box) {
            if (accept) {
                // OK is disabled until a reading has arrived. The wait keeps serving events
                // meanwhile, so the popup's polling can go on; after ten seconds it gives up.
                ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
                ui::test::Click(box, ui::kIdOk);
            } else {
                ui::test::Click(box, ui::kIdCancel);
            }
        });
    }
    // Joins the host's two lists by index, which relies on one request entry being recorded for
    // each command.
    std::vector<std::pair<int, Bytes>> Sent() const {
        std::vector<std::pair<int, Bytes>> out;
        const auto commands = host.Commands();
        const auto requests = host.Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    fs::path TrimFile() const { return folder_ / "TrimData.ini"; }
    std::optional<std::string> Key(const std::string& section, const std::string& key) const {
        // The plug-in may have written the file since the last look, so the cached contents are
        // dropped first. A file that cannot be loaded and a key that is absent both come back as
        // nullopt.
        tvx::ini::testing::ClearReadCache();
        const auto doc = tvx::ini::IniDocument::Load(TrimFile());
        return doc ? doc->Get(section, key) : std::nullopt;
    }
    std::string Warning(int n) const {
        // Read from the folder's copy of the language file, so the expected text follows that
        // file. A missing entry gives an empty string.
        return tvx::ini::ReadString(folder_ / "Language" / "CHINESE" / "Kestrin_RP_CH.INI", "IDD_TRIMWARN",
                                    "IDW_TRIMWARNING" + std::to_string(n), "", 1024);
    }

    ui::Window page_;
    std::vector<std::string> boxTexts;
    fs::path folder_;
    std::string oldFolder_;
};

TEST_F(TempCompPageTest, ShowingReadsIdentityAndResetsThePage) {
    // Unit 253 is the one the download refuses in the checks further down; the two unit labels
    // read kPa with it all the same.
    host.State().pvUnit = 253;
    LoadAndStart();
    // Open is not used here because it would drop the very commands of the show read that this
    // test compares.
    host.ClearRecords();
    library->setBtnDown(8, 2);
    page_ = ui::test::FindDialog(kPage);
    ASSERT_TRUE(page_);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0, 13}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(F(19021), "kPa");
    EXPECT_EQ(F(19022), "kPa");
    EXPECT_EQ(Selection(kTempCount), -1);
    EXPECT_TRUE(C(kTempCount).IsEnabled());
    EXPECT_FALSE(C(kPressureCount).IsEnabled());
    for (int r = 0; r < 5; ++r) EXPECT_FALSE(C(kAcquire[r]).IsEnabled()) << r;
    EXPECT_EQ(F(19025), "温度补偿点数：");
    EXPECT_EQ(F(kDownload), "下载校准数据");

    // The counts open their rows and columns; lowering one keeps the texts.
    Choose(3, 0);
    EXPECT_TRUE(C(kPressureCount).IsEnabled());
    EXPECT_TRUE(C(kAcquire[2]).IsEnabled());
    EXPECT_TRUE(C(kSensor[2]).IsEnabled());
    EXPECT_FALSE(C(kRow[0][0]).IsEnabled()) << "no pressure column without a pressure count";
    EXPECT_FALSE(C(kCalPressure[0]).IsEnabled());
    // Index 1 means two pressures, so the columns with index 0 and 1 open and the one with index 2
    // stays closed.
    ASSERT_TRUE(ui::test::Select(C(kPressureCount), 1));
    EXPECT_TRUE(C(kRow[2][1]).IsEnabled());
    EXPECT_TRUE(C(kCalPressure[1]).IsEnabled());
    EXPECT_FALSE(C(kCalPressure[2]).IsEnabled());
    Set(kSensor[2], "3000");
    ASSERT_TRUE(ui::test::Select(C(kTempCount), 0));
    EXPECT_FALSE(C(kSensor[2]).IsEnabled());
    EXPECT_EQ(F(kSensor[2]), "3000");

    // Write protection (as page 1.1 read it): the instrument-changing
    // controls go, "读设置值" stays.
    host.State().writeProtect = 1;
    library->setBtnDown(1, 1);
    library->setBtnDown(8, 2);
    for (int id : {kReadBack, kDownload, 19074, kContinue, kTempCount}) EXPECT_FALSE(C(id).IsEnabled()) << id;
    EXPECT_TRUE(C(kReadSettings).IsEnabled());
}

TEST_F(TempCompPageTest, AFailedDeviceReadShowsOneBoxAndThePageAllTheSame) {
    LoadAndStart();
    host.ClearRecords();
    // Command 0 is the second of the three show commands. The expected list ends with it, since 13
    // is not sent after a failure.
    host.Model().refusals.refuse(0, tvx::sim::rc::kInvalidSelection);
    AnswerBox(kBoxMiddle);
    library->setBtnDown(8, 2);
    page_ = ui::test::FindDialog(kPage);
    ASSERT_TRUE(page_);
    EXPECT_TRUE(page_.IsVisible());
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 0}));
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(boxTexts[0], tvx::ini::ReadString(folder_ / "Language" / "CHINESE" / "Kestrin_RP_CH.INI", "WARING",
                                                 "IDW_WARING1", "", 1024));
    EXPECT_EQ(Selection(kTempCount), -1);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompPageTest, ARowOfTwoPressuresTakesTwoPressesAndTheFileFollowsEachCapture) {
    // A sensor reading is shown with three decimals, so 1234.5678 becomes 1234.568 in the field
    // and in the file.
    host.State().live.temperature = 1234.5678f;
    // One pressure per capture: the popup may poll more than once before
    // its OK is pressed.
    simp::ScriptPressures(host.State(), {0.51234f});
    Open();
    Choose(3, 2);
    Fill({"-10", "20", "60"}, {}, {}, {"0", "100"});
    host.ClearRecords();

    AnswerCapture(true);
    Press(kAcquire[2]);
    std::vector<std::pair<int, Bytes>> sent = Sent();
    // The number of pressure polls depends on timing, so only a lower bound is fixed: one sensor
    // request with data 4, then one or more pressure requests with data 0.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::pair<int, Bytes>{200, Bytes{4}})) << "the sensor first";
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], (std::pair<int, Bytes>{200, Bytes{0}})) << i;
    EXPECT_EQ(F(kSensor[2]), "1234.568");
    EXPECT_EQ(F(kRow[2][0]), "0.51234");
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR3"), "1234.568");
    EXPECT_EQ(Key("0", "IDC_PRESS3_1"), "0.51234");
    EXPECT_EQ(Key("0", "IDC_ADDRESS"), kDeviceId);
    EXPECT_EQ(Key("0", "IDC_DEVICENO"), "PT-101");
    EXPECT_EQ(Key("0", "IDC_TEMPPOINT"), "3");
    EXPECT_EQ(Key("0", "IDC_PRESSPOINT"), "2");
    EXPECT_EQ(Key("0", "IDC_DEMTEMP3"), "60");
    // The counter is still unset, so the record sits in section "0". Choosing the pressure count
    // did not move it, because that section was empty at the time.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), std::nullopt);

    // The second press captures pressure 2 and reads no sensor; a cancel
    // keeps the row waiting for it.
    simp::ScriptPressures(host.State(), {99.87654f});
    host.ClearRecords();
    AnswerCapture(false);
    Press(kAcquire[2]);
    for (int c : host.Commands()) EXPECT_EQ(c, 200);
    for (const Bytes& r : host.Requests()) EXPECT_EQ(r, Bytes{0});
    host.ClearRecords();
    AnswerCapture(true);
    Press(kAcquire[2]);
    ASSERT_FALSE(host.Requests().empty());
    EXPECT_EQ(host.Requests().front(), Bytes{0});
    // A pressure in the tens has four decimals, so 99.87654 is shown as 99.8765, while 0.51234
    // above kept five. The file holds the shown text, not the full reading.
    EXPECT_EQ(F(kRow[2][1]), "99.8765");
    EXPECT_EQ(Key("0", "IDC_PRESS3_2"), "99.8765");

    // The row is done: a third press starts again with the sensor.
    host.ClearRecords();
    AnswerCapture(false);
    Press(kAcquire[2]);
    ASSERT_FALSE(host.Requests().empty());
    EXPECT_EQ(host.Requests().front(), Bytes{4});
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompPageTest, AnAcquisitionRefusesMissingInputsAndAFailedSensorRead) {
    Open();
    Choose(2, 1);
    // A missing calibration pressure, then a missing calibration temperature at row 1.
    AnswerBox(kBoxMiddle);
    Press(kAcquire[1]);
    Set(kCalPressure[0], "0");
    AnswerBox(kBoxMiddle);
    Press(kAcquire[0]);
    // The calibration pressure is asked for before anything else. The temperature check shows up
    // at the first row alone, and both refusals come before a command is sent.
    EXPECT_EQ(boxTexts, (std::vector<std::string>{Warning(4), "标定温度不能为空 ! ! !"}));
    EXPECT_TRUE(host.Commands().empty());
    // Row 2 does not look at the temperatures; its sensor read fails.
    host.Model().refusals.refuse(200, tvx::sim::rc::kInvalidSelection);
    // This text comes in the toolkit's own message box, not in the plug-in's, so it is scripted
    // here and does not land in boxTexts.
    ui::test::ExpectMessageBox(ui::kIdOk, "温度传感器值采集失败!");
    Press(kAcquire[1]);
    EXPECT_EQ(host.Commands(), (std::vector<int>{200}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    EXPECT_FALSE(fs::exists(TrimFile()));
    // The row stayed idle: the next press reads the sensor again.
    host.ClearRecords();
    // The popup comes after the sensor read, so this script being used up by the end shows that
    // the refusal hit a single request and that the row recovered.
    AnswerCapture(false);
    Press(kAcquire[1]);
    ASSERT_FALSE(host.Requests().empty());
    EXPECT_EQ(host.Requests().front(), Bytes{4});
    // No record of this instrument.
    const std::string before = F(kCalPressure[0]);
    ui::test::ExpectMessageBox(ui::kIdOk, "未找到记录");
    Press(kContinue);
    EXPECT_EQ(F(kCalPressure[0]), before);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompPageTest, ARecordThatCannotBeWrittenIsReportedAndTheCaptureStays) {
    // A folder under the file's name makes the write fail for any user, which taking away write
    // permission would not do for root.
    fs::create_directories(TrimFile());   // a folder where the file should be
    Open();
    ui::test::ExpectMessageBox(ui::kIdOk, "TrimData.ini");   // the counter at the pressure count
    Choose(2, 1);
    Fill({}, {}, {}, {"0"});
    Set(kCalTemp[0], "20");
    Set(kCalTemp[1], "60");
    simp::ScriptPressures(host.State(), {1.5f});
    AnswerCapture(true);
    ui::test::ExpectMessageBox(ui::kIdOk, "TrimData.ini");
    Press(kAcquire[0]);
    EXPECT_EQ(F(kRow[0][0]), "1.50000");
    // A download reports it once and goes on.
    Set(kSensor[0], "100");
    Set(kSensor[1], "200");
    Set(kRow[1][0], "1");
    AnswerBox(kBoxLeft);
    ui::test::ExpectMessageBox(ui::kIdOk, "TrimData.ini");
    host.ClearRecords();
    Press(kDownload);
    // A download of T temperatures takes 2T + 8 commands for the compensation and 5 more for the
    // temperature channel when the calibration temperatures are filled: 4 + 13 = 17 here.
    EXPECT_EQ(host.Commands().size(), 2u * 2 + 13);
    EXPECT_EQ(F(kInfo), "已经过2点温度, 1点压力校准!");
    // One box each from the pressure count, the capture and the download. The download's question
    // is a plug-in box and is not counted here.
    EXPECT_EQ(ui::test::MessageBoxes().size(), 3u);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompPageTest, ContinuingFindsTheRecordAndTheNewestSettingsSkipAnEmptySection) {
    using tvx::ini::WriteString;
    auto put = [&](const std::string& section, const std::string& key, const std::string& value) {
        ASSERT_EQ(WriteString(TrimFile(), section, key, value), tvx::ini::IniStatus::Ok);
    };
    // Three sections are set up against each other: 100 is the newest and empty, 99 belongs to
    // another instrument, and 36 is this instrument's unfinished record.
    put("FILERECORD", "RecordCount", "100");
    put("36", "IDC_ADDRESS", kDeviceId);
    put("36", "IDC_TEMPPOINT", "2");
    put("36", "IDC_PRESSPOINT", "1");
    put("36", "IDC_PRESS1", "0");
    put("36", "IDC_DEMTEMP1", "20");
    put("36", "IDC_DEMTEMP2", "60");
    put("36", "IDC_TEMPSENSOR1", "1000.000");
    put("36", "IDC_PRESS1_1", "0.51200");
    put("36", "IDC_TEMPSENSOR2", "");
    put("36", "IDC_PRESS2_1", "");
    put("99", "IDC_ADDRESS", "77");
    put("99", "IDC_TEMPPOINT", "3");
    put("99", "IDC_PRESSPOINT", "0");
    put("99", "IDC_DEMTEMP3", "85");
    Open();
    // The search goes by the instrument's address, so it passes over the newer section 99 and
    // loads 36, readings included.
    Press(kContinue);
    EXPECT_EQ(Selection(kTempCount), 0);
    EXPECT_EQ(Selection(kPressureCount), 0);
    EXPECT_EQ(F(kSensor[0]), "1000.000");
    EXPECT_EQ(F(kRow[0][0]), "0.51200");
    EXPECT_EQ(F(kCalTemp[1]), "60");
    EXPECT_EQ(F(kSensor[1]), "") << "not captured yet";
    EXPECT_TRUE(C(kAcquire[1]).IsEnabled());

    // A save of this instrument: 36 is outside the save's window, so the
    // record starts in the empty newest section 100.
    simp::ScriptPressures(host.State(), {0.6f});
    AnswerCapture(true);
    Press(kAcquire[0]);
    EXPECT_EQ(Key("100", "IDC_ADDRESS"), kDeviceId);
    // The old section is only a source: the new reading goes to 100 and 36 keeps its 0.51200.
    EXPECT_EQ(Key("36", "IDC_PRESS1_1"), "0.51200");
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "100");

    // "读设置值": the newest section with entries is 100 now; afterwards the
    // counter moves on, and once only while 101 stays empty.
    Press(kReadSettings);
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "101");
    EXPECT_EQ(Selection(kTempCount), 0);
    EXPECT_EQ(F(kCalTemp[0]), "20");
    EXPECT_EQ(F(kSensor[0]), "") << "the newest settings load no readings";
    // Chosen twice on purpose: the counter already points at the empty section 101, so neither
    // choice moves it any further.
    ASSERT_TRUE(ui::test::Select(C(kPressureCount), 0));
    ASSERT_TRUE(ui::test::Select(C(kPressureCount), 0));
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "101");
    // From the empty newest section "读设置值" goes back to 100.
    Press(kReadSettings);
    EXPECT_EQ(F(kCalTemp[1]), "60");
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompPageTest, AReadBackOfFourTemperaturesAndTwoPressures) {
    host.State().rangeUnit = 12;
    Open();
    // Bit 0x02 in the first flag byte of block 0 marks the instrument as compensated; block 1 then
    // gives the counts that decide how many rows are read.
    Store(host.State(), 0, 0x02, 0);
    Store(host.State(), 1, 4, 2);
    for (std::uint8_t i = 0; i < 4; ++i) Store(host.State(), 11, i, 0, 1000.0f * (i + 1));
    Store(host.State(), 12, 0, 0, 0.0f, 100.123456f);
    for (std::uint8_t i = 0; i < 4; ++i) Store(host.State(), 13, i, 0, 0.5f + i, 99.0f + i);
    Press(kReadBack);
    std::vector<std::pair<int, Bytes>> expected{{202, Read202(0)}, {202, Read202(1)}};
    for (std::uint8_t i = 0; i < 4; ++i) expected.push_back({202, Read202(11, i)});
    expected.push_back({202, Read202(12)});
    for (std::uint8_t i = 0; i < 4; ++i) expected.push_back({202, Read202(13, i)});
    EXPECT_EQ(Sent(), expected);
    // The progress run covers the table blocks alone, T + 1 + T = 4 + 1 + 4 = 9. The two requests
    // for blocks 0 and 1 come before it and are not counted.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    EXPECT_EQ(ui::ComboBox(C(kTempCount)).GetItemText(Selection(kTempCount)), "4");
    EXPECT_EQ(ui::ComboBox(C(kPressureCount)).GetItemText(Selection(kPressureCount)), "2");
    EXPECT_EQ(F(kInfo), "经过4点温度, 2点压力补偿校准!");
    EXPECT_EQ(F(kSensor[3]), "4000.000");
    EXPECT_EQ(F(kCalPressure[1]), "100.123");
    EXPECT_EQ(F(kRow[3][1]), "102.000");
    EXPECT_EQ(F(kRow[3][2]), "") << "a column beyond the count";
    EXPECT_TRUE(C(kRow[3][1]).IsEnabled());
    EXPECT_TRUE(C(kAcquire[3]).IsEnabled());
    EXPECT_FALSE(C(kAcquire[4]).IsEnabled());

    // Downloaded untouched, the calibration pressure goes back as read.
    Fill({}, {}, {}, {"0"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    Press(kDownload);
    const auto sent = Sent();
    ASSERT_GE(sent.size(), 8u);
    // Index 7 follows from one 202, blocks 0 and 1, and four sensor blocks. The field shows
    // "100.123", yet 100.123456 is sent, so an unedited field must keep the value it was read
    // from; the retyped "0" is sent as typed.
    EXPECT_EQ(sent[7].second, Write201(12, 0, 0, {{{12, 0.0f}, {12, 100.123456f}, {12, 0.0f}}}));
}

TEST_F(TempCompPageTest, AReadBackOfSevenTemperaturesAndOfAnUncompensatedInstrument) {
    Open();
    Store(host.State(), 0, 0x02, 0);
    // Seven is more than the table's five rows. All seven rows are still read, but the count list
    // has no such entry and so stays without a selection.
    Store(host.State(), 1, 7, 1);
    Press(kReadBack);
    const std::vector<int> commands = host.Commands();
    EXPECT_EQ(commands.size(), 2u + 7 + 1 + 7);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{15}));
    EXPECT_EQ(Selection(kTempCount), -1);
    EXPECT_EQ(F(kSensor[4]), "0.000");

    // With bit 0x02 clear, the 7 in block 1 is ignored and the table's five rows are read, 2 + 5 +
    // 1 + 5 = 13 commands.
    Store(host.State(), 0, 0x01, 0);
    host.ClearRecords();
    Press(kReadBack);
    EXPECT_EQ(host.Commands().size(), 2u + 5 + 1 + 5);
    EXPECT_EQ(F(kInfo), "没有经过温度补偿校准!");
    for (int r = 0; r < 5; ++r) {
        EXPECT_FALSE(C(kCalTemp[r]).IsEnabled()) << r;
        EXPECT_FALSE(C(kSensor[r]).IsEnabled()) << r;
        for (int id : kRow[r]) EXPECT_FALSE(C(id).IsEnabled()) << r;
        EXPECT_FALSE(C(kAcquire[r]).IsEnabled()) << r;
    }
    for (int id : kCalPressure) EXPECT_FALSE(C(id).IsEnabled());
    // A failed read is one box at the end.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection, 3);
    AnswerBox(kBoxMiddle);
    Press(kReadBack);
    EXPECT_EQ(boxTexts, (std::vector<std::string>{"读取数据失败 ! ! !"}));
}

TEST_F(TempCompPageTest, EachCheckRefusesWithItsTextAndNothingIsSentOrSaved) {
    struct Case {
        const char* what;
        std::uint8_t pvUnit;
        int t, p;   // t 0: no count chosen
        std::vector<std::string> temps, sensors;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> cal;
        std::string text;   // "warnN": the language file's IDW_TRIMWARNINGn
        int answer = kBoxMiddle;
    };
    const std::vector<std::vector<std::string>> rows3 = {{"1", "2"}, {"1", "2"}, {"1", "2"}};
    // Some cases differ in one detail that selects the check. "100" twice is caught as equal
    // texts, while "100.0" beside "100" passes that and fails the order check. 30000 is accepted
    // and 30001 is not, even in a row beyond the count. Calibration temperatures may be left out
    // entirely but not in part. The last two cases pass the checks and are declined at the
    // question, which shows that saving and sending wait for the answer.
    const Case cases[] = {
        {"special unit", 253, 3, 2, {}, {"100", "200", "300"}, rows3, {"0", "1"}, "校准单位不能是Specal,建议更改主变量单位为KPa"},
        {"no temperature count", 12, 0, 0, {}, {"100"}, {}, {}, "warn1"},
        {"three temperatures and no pressure count", 12, 3, 0, {"20", "40", "60"}, {"100", "200", "300"}, rows3,
         {"0", "1"}, "warn1"},
        {"an empty row pressure", 12, 3, 2, {}, {"100", "200", "300"}, {{"1", "2"}, {"1", ""}, {"1", "2"}}, {"0", "1"}, "warn1"},
        {"a sensor output that is no number", 12, 2, 1, {}, {"100", "x"}, {{"1"}, {"1"}}, {"0"}, "warn1"},
        {"temperatures partly filled", 12, 3, 2, {"20", "", "60"}, {"100", "200", "300"}, rows3, {"0", "1"}, "warn1"},
        {"an empty calibration pressure", 12, 3, 2, {}, {"100", "200", "300"}, rows3, {"0", ""}, "warn4"},
        {"equal neighbouring texts", 12, 3, 2, {}, {"100", "100", "300"}, rows3, {"0", "1"}, "温度传感器输出值不合理!!!"},
        {"sensors 100, 300, 200", 12, 3, 2, {}, {"100", "300", "200"}, rows3, {"0", "1"}, "warn2"},
        {"100.0 beside 100", 12, 2, 1, {}, {"100.0", "100"}, {{"1"}, {"1"}}, {"0"}, "warn2"},
        {"pressures in no order", 12, 2, 2, {}, {"100", "200"}, {{"1", "2"}, {"2", "1"}}, {"0", "1"}, "warn2"},
        {"30001 in row 5 with T = 3", 12, 3, 2, {}, {"100", "200", "300", "", "30001"}, rows3, {"0", "1"}, "温度感器值不合理 ! ! !"},
        {"rows 1 and T at one temperature: a channel without slope", 12, 3, 2, {"20", "40", "20.000"},
         {"100", "200", "300"}, rows3, {"0", "1"}, "温度值不合理 ! ! !"},
        {"\"退出\" at the question", 12, 3, 2, {}, {"100", "200", "30000"}, rows3, {"0", "1"}, "warn3", kBoxRight},
        {"Escape at the question", 12, 3, 2, {}, {"100", "200", "300"}, rows3, {"0", "1"}, "warn3", 0},
    };
    for (const Case& c : cases) {
        // Set before Open, because the show read is what brings the unit to the page.
        host.State().pvUnit = c.pvUnit;
        Open();
        if (c.t > 0) Choose(c.t, c.p);
        Fill(c.temps, c.sensors, c.rows, c.cal);
        host.ClearRecords();
        boxTexts.clear();
        AnswerBox(c.answer);
        Press(kDownload);
        // "warn4" is turned into Warning(4) by its fifth character, so the shorthand works for
        // single digits only.
        const std::string text = c.text.rfind("warn", 0) == 0 ? Warning(c.text[4] - '0') : c.text;
        EXPECT_EQ(boxTexts, (std::vector<std::string>{text})) << c.what;
        EXPECT_TRUE(host.Commands().empty()) << c.what;
        EXPECT_FALSE(fs::exists(TrimFile())) << c.what;
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.what;
        // Each case gets a freshly loaded plug-in; otherwise counts and texts of the previous case
        // would remain in the fields it does not fill.
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(TempCompPageTest, ADownloadOfTwoTemperaturesWritesTheBlocksAndTheTemperatureChannel) {
    host.State().rangeUnit = 12;
    Open();
    Store(host.State(), 0, 0xBF, 0x0F);
    Choose(2, 1);
    Fill({"20", "60"}, {"1000", "2000"}, {{"0.5"}, {"0.4"}}, {"0"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    Press(kDownload);
    // The channel is the straight line through the first and last rows: 40 / 1000 = 0.04, and 20 -
    // 0.04 × 1000 = -20. The requests are compared byte by byte, so the arithmetic stays in float,
    // as a result rounded differently would not match.
    const float gain = (60.0f - 20.0f) / (2000.0f - 1000.0f);
    const float offset = 20.0f - gain * 1000.0f;
    // 0xBF & 0xC1 = 0x81 clears bit 0x02 among others, so compensation is off while the tables are
    // being replaced.
    const std::uint8_t first = 0xBF & 0xC1;
    // Block 0 is read again before each stage that changes its flags. The first byte goes from
    // 0x81 to 0x83 once the tables are written, and to 0xC3 once the channel in block 8 is. The
    // second goes from 0x0F to 0x03. Unused pressure pairs still carry unit 12, whereas unused
    // sensor pairs are entirely zero.
    const std::vector<std::pair<int, Bytes>> expected{
        {202, Read202(0)},
        {201, Write201(0, first, 0x0F)},
        {201, Write201(1, 2, 1)},
        {201, Write201(11, 0, 0, {{{32, 1000.0f}, {}, {}}})},
        {201, Write201(11, 1, 0, {{{32, 2000.0f}, {}, {}}})},
        {201, Write201(12, 0, 0, {{{12, 0.0f}, {12, 0.0f}, {12, 0.0f}}})},
        {201, Write201(13, 0, 0, {{{12, 0.5f}, {12, 0.0f}, {12, 0.0f}}})},
        {201, Write201(13, 1, 0, {{{12, 0.4f}, {12, 0.0f}, {12, 0.0f}}})},
        {202, Read202(0)},
        // Rising sensors and a single pressure: both direction bits cleared.
        {201, Write201(0, first | 0x02, 0x0F & ~0x0C)},
        {201, Write201(249, 0, 0)},
        {201, Write201(255, 0, 0)},
        {202, Read202(0)},
        {201, Write201(8, 0, 0, {{{0, gain}, {0, offset}, {}}})},
        {201, Write201(0, first | 0x02 | 0x40, 0x0F & ~0x0C)},
        {201, Write201(254, 0, 0)},
        {201, Write201(255, 0, 0)},
    };
    EXPECT_EQ(Sent(), expected);
    EXPECT_FLOAT_EQ(gain, 0.04f);
    EXPECT_FLOAT_EQ(offset, -20.0f);
    // Unlike in the read-back, the steps here equal the number of commands, reads of block 0
    // included.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{17}));
    EXPECT_EQ(F(kInfo), "已经过2点温度, 1点压力校准!");
    EXPECT_EQ(boxTexts, (std::vector<std::string>{Warning(3)}));
    // The first download of the instrument: the counter moves over the
    // record the page had not written yet, and the record stays in "0".
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR2"), "2000");
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), std::nullopt);

    // Falling sensors and pressures set both bits; no temperatures, no channel.
    Choose(2, 2);
    // The empty strings clear the temperatures left from the first download. Without them the five
    // channel commands drop out and 2 × 2 + 8 = 12 remain.
    Fill({"", ""}, {"2000", "1000"}, {{"5", "4"}, {"3", "2"}}, {"1", "0"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    Press(kDownload);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 12u);
    // Entry 9 is the write of block 0 after the tables, and byte 4 is its second flag byte, where
    // 0x0C holds the two direction bits.
    EXPECT_EQ(sent[9].second[4] & 0x0C, 0x0C);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    // Choosing the pressure count again moved the counter, as section "0" now has entries. The
    // instrument's record is still found there and overwritten, so the counter and the section in
    // use can differ.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "1");
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR1"), "2000");
}

TEST_F(TempCompPageTest, AFailureAtTheThirdSensorBlockStopsWithCompensationOff) {
    Open();
    Store(host.State(), 0, 0x03, 0);
    Choose(3, 1);
    Fill({}, {"100", "200", "300"}, {{"1"}, {"1"}, {"1"}}, {"0"});
    host.ClearRecords();
    // The 201 requests run block 0, block 1, then the sensor rows, so the fifth is row 3.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 5);
    AnswerBox(kBoxLeft);
    AnswerBox(kBoxMiddle);
    Press(kDownload);
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 201, 201, 201, 201, 201}));
    EXPECT_EQ(boxTexts, (std::vector<std::string>{Warning(3), "温度校准失败 ! ! !"}));
    // The first write had already taken 0x03 down to 0x01, and the step that sets bit 0x02 again
    // comes after the tables, so a stop in between leaves it clear.
    EXPECT_EQ(simp::StoredCalBlock(host.State(), 0).param1 & 0x02, 0);
    EXPECT_EQ(F(kInfo), "");
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR3"), "300") << "the record was saved first";
}

TEST_F(TempCompPageTest, AFailedTemperatureChannelIsToldAndTheDownloadStillCounts) {
    Open();
    Choose(2, 1);
    Fill({"20", "60"}, {"1000", "2000"}, {{"0.5"}, {"0.4"}}, {"0"});
    host.ClearRecords();
    // The eleventh 201 of the download is block 8.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 11);
    AnswerBox(kBoxLeft);
    ui::test::ExpectMessageBox(ui::kIdOk, "写温度通道失败 ! ! !");
    Press(kDownload);
    // Twelve commands complete the compensation; the other two are the channel's read of block 0
    // and the refused write of block 8.
    EXPECT_EQ(host.Commands().size(), 12u + 2);
    EXPECT_EQ(F(kInfo), "已经过2点温度, 1点压力校准!");
    // Bit 0x02 is set and 0x40 is not: the compensation stands on its own, and the channel's flag
    // would be written only after block 8.
    EXPECT_EQ(simp::StoredCalBlock(host.State(), 0).param1 & 0x42, 0x02);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompPageTest, ClearEmptiesTheTableOnlyAndARecordWithoutPressuresLoadsNone) {
    auto put = [&](const std::string& key, const std::string& value) {
        ASSERT_EQ(tvx::ini::WriteString(TrimFile(), "0", key, value), tvx::ini::IniStatus::Ok);
    };
    put("IDC_ADDRESS", kDeviceId);
    put("IDC_TEMPPOINT", "2");
    // The count of 0 decides, not the presence of the keys: the pressures stored under IDC_PRESS1
    // and IDC_PRESS1_1 are not loaded.
    put("IDC_PRESSPOINT", "0");
    put("IDC_PRESS1", "5");
    put("IDC_DEMTEMP1", "20");
    put("IDC_DEMTEMP2", "");
    put("IDC_TEMPSENSOR1", "");
    put("IDC_TEMPSENSOR2", "2000.000");
    put("IDC_PRESS1_1", "0.5");
    Open();
    Press(kContinue);
    EXPECT_EQ(F(kCalTemp[0]), "20");
    EXPECT_EQ(F(kSensor[1]), "2000.000");
    EXPECT_EQ(F(kCalPressure[0]), "") << "no pressure count, no pressure";
    EXPECT_EQ(F(kRow[0][0]), "");
    EXPECT_TRUE(C(kPressureCount).IsEnabled());
    Press(kReadSettings);
    EXPECT_EQ(F(kCalTemp[0]), "20");
    // The same record gives a different state by the two buttons: continuing opens the pressure
    // count, while reading the settings leaves it closed.
    EXPECT_FALSE(C(kPressureCount).IsEnabled());

    Set(kInfo, "info");
    Press(19074);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(F(kCalTemp[r]), "") << r;
    EXPECT_EQ(F(kInfo), "info");
    EXPECT_EQ(Selection(kTempCount), 0);
    // Continuing, reading the settings and clearing work on the file and the fields alone, so the
    // instrument has seen no command since Open.
    EXPECT_TRUE(host.Commands().empty());
}

}  // namespace
}  // namespace temp_comp_page_test
