// Page 8.2 of Savrent.so, loaded with dlopen against the simulated Savrent
// instrument: the six-row table, the show read with the version block, the
// count list by software revision, the acquisition with its popup, the
// records in TrimData.ini of a program folder of the test's own, the read
// of the table with the temperature channel, the download's checks, its
// sensor check, its pause after the table and its closing blocks, and a
// picture of the page.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/hart/wire/hart_timing.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace savrent::testing {
namespace {

namespace fs = std::filesystem;
namespace simp = tvx::sim::pressure;
using namespace std::chrono_literals;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::PrivateProgramFolder;
using tvx::plugin::testing::TrimRecordKeys;
using tvx::sim::InstrumentState;

// Ids are unique only within one window. 19050 is both the page and a pressure field of the second
// row, 19063 both the popup and a field of the fifth row, and 19001 both a box's button and the
// first row's acquire button. Look an id up in the window it belongs to.
constexpr int kPage = 19050;
constexpr int kCapture = 19063;
constexpr int kBoxMiddle = 19001;
constexpr int kTempCount = 19018, kPressureCount = 19019, kInfo = 19008;
constexpr int kPressureUnit = 19021, kColumnUnit = 19022;
constexpr int kReadSettings = 19000, kReadBack = 19053, kDownload = 19054, kContinue = 19075;
constexpr std::array<int, 3> kCalPressure{19009, 19010, 19011};
// The control ids of one table row. In TrimData.ini the temperature is saved as IDC_DEMTEMPr, the
// sensor output as IDC_TEMPSENSORr and the pressures as IDC_PRESSr_c.
struct Row {
    int temp, sensor;
    std::array<int, 3> pressure;
    int acquire;
};
// The ids follow no arithmetic from row to row, so the tests go through this table. Its indexes
// start at 0 while the record keys start at 1: kRows[2].pressure[0] is saved as IDC_PRESS3_1.
constexpr std::array<Row, 6> kRows{{
    {19067, 19012, {19013, 19014, 19015}, 19001},
    {19068, 19016, {19017, 19050, 19051}, 19002},
    {19069, 19052, {19055, 19056, 19057}, 19003},
    {19070, 19058, {19059, 19060, 19061}, 19039},
    {19071, 19062, {19063, 19064, 19065}, 19040},
    {19007, 19066, {19072, 19073, 19084}, 19076},
}};
// The three id bytes read as one big-endian number: 1 * 65536 + 2 * 256 + 3 = 66051.
const char* const kDeviceId = "66051";   // 0x01 0x02 0x03

// The pause after the table on this test's time scale: a download that
// makes it takes at least this long.
std::chrono::steady_clock::duration TablePause() {
    // The nominal 2000 ms pass through the same environment scale as the HART timing, so the bound
    // shrinks with a faster test run.
    return tvx::hart::wire::HartTiming::FromEnvironment().ms(2000);
}
constexpr const char* kDone32 = "已经过3点温度2点压力校准";

// Sets one block of the simulated instrument directly, without a command, so nothing of it appears
// in the sent records. Values left out are stored as 0.
void Store(InstrumentState& s, std::uint8_t block, std::uint8_t p1, std::uint8_t p2, float v1 = 0, float v2 = 0,
           float v3 = 0) {
    tvx::plugin::testing::StoreBlock(s, block, p1, p2, v1, v2, v3);
}

class SavrentTempCompTest : public SavrentFixture<> {
protected:
    // The instrument's state has to be complete before Open, because showing the page already
    // reads the identity and the unit.
    void SetUp() override {
        SavrentFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function; without this return the
        // lines below would go on with a host that may not be ready.
        if (HasFatalFailure()) return;
        // Each test has its own TrimData.ini, so text cached from an earlier test's file must not
        // answer here.
        tvx::ini::testing::ClearReadCache();
        InstrumentState& s = host.State();
        s.identity.deviceId = {0x01, 0x02, 0x03};
        s.identity.softwareRevision = 32;
        s.tag = "PT-S1";
        s.pvUnit = 12;
        s.rangeUnit = 12;
    }
    // Loads the plug-in and shows page 8.2; the records start after it.
    void Open() {
        page_ = Show(8, 2, kPage);
        ASSERT_TRUE(page_);
        ASSERT_TRUE(page_.IsVisible());
    }
    ui::Window C(int id) const { return page_.Child(id); }
    std::string F(int id) const { return C(id).GetText(); }
    void Set(int id, const std::string& text) { C(id).SetText(text); }
    ui::ComboBox List(int id) const { return ui::ComboBox(C(id)); }
    // Takes counts, not list indexes. The temperature list starts at 2 and the pressure list at 1,
    // so Choose(3, 2) selects index 1 in both. With p = 0 the pressure list is left as it is.
    void Choose(int t, int p) {
        ASSERT_TRUE(ui::test::Select(C(kTempCount), t - 2));
        if (p > 0) {
            ASSERT_TRUE(ui::test::Select(C(kPressureCount), p - 1));
        }
    }
    void Click(int id) { ASSERT_TRUE(ui::test::Click(C(id))); }
    // Writes only as many fields as each vector has entries. An empty vector leaves its fields
    // untouched, while an empty string clears one field; the download test relies on both to
    // remove just the temperatures.
    void Fill(const std::vector<std::string>& temps, const std::vector<std::string>& sensors,
              const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& cal) {
        for (std::size_t r = 0; r < temps.size(); ++r) Set(kRows[r].temp, temps[r]);
        for (std::size_t r = 0; r < sensors.size(); ++r) Set(kRows[r].sensor, sensors[r]);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) Set(kRows[r].pressure[c], rows[r][c]);
        for (std::size_t c = 0; c < cal.size(); ++c) Set(kCalPressure[c], cal[c]);
    }
    // The next popup: OK on its first reading, or cancel.
    void AnswerCapture(bool accept) {
        // The answer must be registered before the click that opens the popup, since the click
        // does not come back until the modal popup is closed.
        ui::test::OnModal(kCapture, [accept](ui::Dialog& box) {
            if (accept) {
                // OK becomes enabled only with a reading, so the script keeps serving events until
                // then and gives up after 10 seconds.
                ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
                ui::test::Click(box, ui::kIdOk);
            } else {
                ui::test::Click(box, ui::kIdCancel);
            }
        });
    }
    // Texts of the boxes collected in the fixture's list, in the order they appeared. Message
    // boxes expected through ui::test::ExpectMessageBox are looked up in ui::test::MessageBoxes()
    // instead.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const Box& b : boxes) texts.push_back(b.text);
        return texts;
    }
    fs::path TrimFile() const { return folder_.Path() + "TrimData.ini"; }
    // Reads the file afresh on each call, so a check sees what the page has just saved. A file
    // that cannot be loaded gives an empty document, and the key comparison then fails instead of
    // the helper.
    tvx::ini::IniDocument Doc() const {
        tvx::ini::testing::ClearReadCache();
        const auto doc = tvx::ini::IniDocument::Load(TrimFile());
        return doc ? *doc : tvx::ini::IniDocument{};
    }
    std::optional<std::string> Key(const std::string& section, const std::string& key) const {
        return Doc().Get(section, key);
    }
    void Put(const std::string& section, const std::string& key, const std::string& value) {
        // The cache is cleared after the write, or a later read could still return the text from
        // before it.
        ASSERT_EQ(tvx::ini::WriteString(TrimFile(), section, key, value), tvx::ini::IniStatus::Ok);
        tvx::ini::testing::ClearReadCache();
    }
    // Takes the expected text from the language file in the program folder, so a changed
    // translation needs no change here. A missing key gives an empty string.
    std::string Warning(int n) const {
        return tvx::ini::ReadString(folder_.Path() + "Language/CHINESE/Savrent_CH.INI", "IDD_TRIMWARN",
                                    "IDW_TRIMWARNING" + std::to_string(n), "", 1024);
    }

    PrivateProgramFolder folder_;   // TrimData.ini of the test's own
    ui::Window page_;
};

// Revision 31 offers 2 and 3 temperatures, revision 32 offers 2 to 6. The unit names follow the
// instrument's code, and code 253 is shown as kPa. All six acquire buttons start disabled because
// no count has been chosen yet.
TEST_F(SavrentTempCompTest, TheShowReadsTheVersionBlockAndTheListFollowsTheRevision) {
    struct Case {
        std::uint8_t revision, pvUnit;
        std::vector<std::string> items;
        std::string unit;
    };
    const Case cases[] = {
        {31, 12, {"2", "3"}, "kPa"},
        {32, 7, {"2", "3", "4", "5", "6"}, "bar"},
        {32, 253, {"2", "3", "4", "5", "6"}, "kPa"},
    };
    for (const Case& c : cases) {
        host.State().identity.softwareRevision = c.revision;
        host.State().pvUnit = c.pvUnit;
        page_ = Show(8, 2, kPage, true);
        ASSERT_TRUE(page_);
        // One progress run of four steps, one for each of the four commands checked below.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4})) << int{c.revision};
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{1, {}}, {0, {}}, {13, {}}, {202, Block202(255)}}));
        EXPECT_EQ(List(kTempCount).Items(), c.items) << int{c.revision};
        EXPECT_EQ(F(kPressureUnit), c.unit);
        EXPECT_EQ(F(kColumnUnit), c.unit);
        EXPECT_EQ(F(kRows[5].acquire), "采集 6");
        for (const Row& row : kRows) EXPECT_FALSE(C(row.acquire).IsEnabled()) << row.acquire;
        // The page is unloaded after each case so that the next one reads the changed revision and
        // unit from the start.
        ASSERT_TRUE(EndAndUnload());
    }
}

// One button serves the whole row: each accepted popup takes the next pressure, and only the step
// for pressure 1 reads the sensor first. In command 200 byte 4 asks for the sensor output and byte
// 0 for the pressure.
TEST_F(SavrentTempCompTest, ARowOfThreePressuresReadsTheSensorOnceAndSavesEachStep) {
    host.State().live.temperature = 2345.678f;
    Open();
    Choose(3, 3);
    Fill({"-10", "20", "60"}, {}, {}, {"0", "50", "100"});
    simp::ScriptPressures(host.State(), {0.51234f});
    host.ClearRecords();
    AnswerCapture(true);
    Click(kRows[2].acquire);
    std::vector<CommandBytes> sent = Sent();
    // One sensor read and at least one pressure reading. The upper end stays open because the
    // popup goes on reading until it is answered.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (CommandBytes{200, Bytes{4}}));
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], (CommandBytes{200, Bytes{0}})) << i;
    EXPECT_EQ(F(kRows[2].sensor), "2345.678");
    EXPECT_EQ(F(kRows[2].pressure[0]), "0.51234");
    // Pressures are saved with six digits, a leading zero included: 0.51234, 50.2500 and 100.500
    // in this test.
    EXPECT_EQ(Key("0", "IDC_PRESS3_1"), "0.51234");

    // Pressure 2: a cancel keeps the step, OK takes it; no sensor read.
    simp::ScriptPressures(host.State(), {50.25f});
    // Cleared once for both clicks, so the loop below covers the cancelled popup and the accepted
    // one.
    host.ClearRecords();
    AnswerCapture(false);
    Click(kRows[2].acquire);
    AnswerCapture(true);
    Click(kRows[2].acquire);
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{200, Bytes{0}}));
    EXPECT_EQ(Key("0", "IDC_PRESS3_2"), "50.2500");
    simp::ScriptPressures(host.State(), {100.5f});
    host.ClearRecords();
    AnswerCapture(true);
    Click(kRows[2].acquire);
    for (const CommandBytes& c : Sent()) EXPECT_EQ(c, (CommandBytes{200, Bytes{0}}));
    EXPECT_EQ(Key("0", "IDC_PRESS3_3"), "100.500");

    // The row is done; a cancel at pressure 1 starts it over again.
    for (int round = 0; round < 2; ++round) {
        host.ClearRecords();
        AnswerCapture(false);
        Click(kRows[2].acquire);
        // front() on an empty list is undefined, so this has to be a fatal check.
        ASSERT_FALSE(host.Requests().empty());
        // After pressure 3 the step is back at pressure 1, which shows as a sensor read coming
        // first. The cancel does not advance it, so the second round begins with the same read.
        EXPECT_EQ(host.Requests().front(), Bytes{4}) << round;
    }
    // A scripted answer left over would mean that a popup never opened.
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// The inputs are checked in order: first the calibration pressure, then the temperature, and only
// then is the instrument asked. Neither of the first two refusals sends a command.
TEST_F(SavrentTempCompTest, AnAcquisitionRefusesMissingInputsAndAFailedSensorRead) {
    Open();
    Choose(2, 1);
    AnswerBox();
    Click(kRows[1].acquire);
    Set(kCalPressure[0], "0");
    AnswerBox();
    Click(kRows[0].acquire);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Warning(4), "标定温度不能为空 ! ! !"}));
    EXPECT_TRUE(host.Commands().empty());
    host.Model().refusals.refuse(200, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, "温度传感器值采集失败!");
    // The second row is clicked here on purpose. The temperatures are still empty, and the first
    // row would stop at its temperature box, while the second goes on to the sensor read that is
    // set to be refused.
    Click(kRows[1].acquire);
    // A single command 200: after the refused sensor read no popup opens and no pressure is read.
    EXPECT_EQ(host.Commands(), (std::vector<int>{200}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "警告");
    EXPECT_FALSE(fs::exists(TrimFile()));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// Block 0 tells whether the table is compensated (bit 0x02), block 1 holds the two counts, block 8
// the slope and offset of the temperature channel, block 11 the sensor output of a row, block 12
// the calibration pressures and block 13 the pressures of a row.
TEST_F(SavrentTempCompTest, TheReadTakesTheTemperatureChannelAndEveryRow) {
    Open();
    // Three rows, two pressures; the channel 0.02 °C per unit, offset -30.
    Store(host.State(), 0, 0x02, 0);
    Store(host.State(), 1, 3, 2);
    Store(host.State(), 8, 0, 0, 0.02f, -30.0f);
    for (std::uint8_t i = 0; i < 3; ++i) Store(host.State(), 11, i, 0, 1000.0f * (i + 1));
    Store(host.State(), 12, 0, 0, 0.0f, 100.0f);
    for (std::uint8_t i = 0; i < 3; ++i) Store(host.State(), 13, i, 0, 0.5f, 99.0f + i);
    host.ClearRecords();
    Click(kReadBack);
    std::vector<CommandBytes> expected{{202, Block202(0)}, {202, Block202(1)}, {202, Block202(8)}};
    for (std::uint8_t i = 0; i < 3; ++i) expected.push_back({202, Block202(11, i)});
    expected.push_back({202, Block202(12)});
    for (std::uint8_t i = 0; i < 3; ++i) expected.push_back({202, Block202(13, i)});
    EXPECT_EQ(Sent(), expected);
    // Two blocks for each of the three rows plus blocks 8 and 12 make 8 steps; blocks 0 and 1 are
    // read before the number of rows is known and are not counted.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 3 + 2}));
    EXPECT_EQ(F(kInfo), "经过3点温度, 2点压力补偿校准!");
    EXPECT_EQ(List(kTempCount).GetCurSel(), 1);
    // Temperatures are not stored in the table but computed from the channel: 0.02 * 1000 - 30 =
    // -10 for the first row and 0.02 * 3000 - 30 = 30 for the third.
    EXPECT_EQ(F(kRows[0].temp), "-10.000");
    EXPECT_EQ(F(kRows[2].temp), "30.000");
    EXPECT_EQ(F(kRows[2].pressure[1]), "101.000");
    for (const Row& row : kRows) EXPECT_FALSE(C(row.acquire).IsEnabled()) << row.acquire;

    // T = 0: blocks 8 and 12 only.
    Store(host.State(), 1, 0, 2);
    host.ClearRecords();
    Click(kReadBack);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {202, Block202(0)}, {202, Block202(1)}, {202, Block202(8)}, {202, Block202(12)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    // The list has no entry for 0, so the selection is cleared and does not stay on the earlier
    // count.
    EXPECT_EQ(List(kTempCount).GetCurSel(), -1);

    // Uncompensated: six rows and three pressures shown, then disabled.
    Store(host.State(), 0, 0x00, 0);
    // Rows 1 to 3 keep their values from above; only the other three outputs are added.
    for (std::uint8_t i = 3; i < 6; ++i) Store(host.State(), 11, i, 0, 1000.0f * (i + 1));
    host.ClearRecords();
    Click(kReadBack);
    // Block 1 still says 0 temperatures, yet all six rows are read: blocks 0, 1 and 8, six times
    // block 11, block 12 and six times block 13, 16 commands in all.
    EXPECT_EQ(host.Commands().size(), 3u + 6 + 1 + 6);
    EXPECT_EQ(F(kInfo), "没有经过温度补偿校准!");
    EXPECT_EQ(F(kRows[5].sensor), "6000.000");
    // Computed through the channel although the instrument is uncompensated: 0.02 * 6000 - 30 =
    // 90.
    EXPECT_EQ(F(kRows[5].temp), "90.000");
    for (const Row& row : kRows) {
        for (int id : {row.temp, row.sensor, row.pressure[0], row.pressure[2], row.acquire})
            EXPECT_FALSE(C(id).IsEnabled()) << id;
    }
    for (int id : kCalPressure) EXPECT_FALSE(C(id).IsEnabled()) << id;
}

// The number of rows shown comes from block 1, not from the list. Revision 31 lists only 2 and 3,
// so four stored rows are filled in while the selection stays empty, and the download then refuses
// for want of a count.
TEST_F(SavrentTempCompTest, ARevisionThirtyOnePageShowsFourRowsWithoutASelectionAndRefusesTheDownload) {
    host.State().identity.softwareRevision = 31;
    Open();
    Store(host.State(), 0, 0x02, 0);
    Store(host.State(), 1, 4, 1);
    for (std::uint8_t i = 0; i < 4; ++i) Store(host.State(), 11, i, 0, 100.0f * (i + 1));
    Click(kReadBack);
    EXPECT_EQ(F(kRows[3].sensor), "400.000");
    EXPECT_EQ(F(kRows[4].sensor), "");
    EXPECT_EQ(List(kTempCount).GetCurSel(), -1);
    EXPECT_EQ(List(kPressureCount).GetCurSel(), 0);
    host.ClearRecords();
    AnswerBox();
    Click(kDownload);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Warning(1)}));
    EXPECT_TRUE(host.Commands().empty());
}

// A record is one section of TrimData.ini, and RecordCount names the section for the next save.
// The steps below build on each other's file content, so their order matters.
TEST_F(SavrentTempCompTest, RecordsOfSixRowsAreSavedFoundAndLoaded) {
    host.State().live.temperature = 1111.0f;
    Open();
    Choose(6, 1);
    Fill({"-20", "0", "20", "40", "60", "85"}, {}, {}, {"0"});
    simp::ScriptPressures(host.State(), {0.5f});
    AnswerCapture(true);
    Click(kRows[5].acquire);
    const tvx::ini::IniDocument doc = Doc();
    EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"0"}));
    // Only row 6 was acquired, but the record has the keys of all six rows.
    EXPECT_EQ(doc.Keys("0"), TrimRecordKeys(6));
    EXPECT_EQ(doc.Get("0", "IDC_ADDRESS"), kDeviceId);
    EXPECT_EQ(doc.Get("0", "IDC_DEVICENO"), "PT-S1");
    EXPECT_EQ(doc.Get("0", "IDC_TEMPSENSOR6"), "1111.000");
    EXPECT_EQ(doc.Get("0", "IDC_PRESS6_1"), "0.50000");

    // The next pressure-count choice moves the counter; another instrument
    // then saves into "1".
    ASSERT_TRUE(ui::test::Select(C(kPressureCount), 1));
    // The first save went to section 0 and left the counter alone; it is the new choice of a
    // pressure count that moves it to 1.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "1");
    // 0x000063 is 99, the address expected in section 1. The id is changed before setBtnDown, and
    // the acquisition comes after it.
    host.State().identity.deviceId = {0x00, 0x00, 0x63};
    library->setBtnDown(8, 2);
    Choose(2, 1);
    Fill({"20", "60"}, {}, {}, {"0"});
    AnswerCapture(true);
    Click(kRows[0].acquire);
    EXPECT_EQ(Key("1", "IDC_ADDRESS"), "99");
    EXPECT_EQ(Key("0", "IDC_ADDRESS"), kDeviceId);

    // The first instrument's record written again higher up: that one is found.
    Put("FILERECORD", "RecordCount", "3");
    tvx::plugin::testing::WriteEmptyTrimRecord(TrimFile(), "3", 6);
    Put("3", "IDC_ADDRESS", kDeviceId);
    Put("3", "IDC_TEMPPOINT", "6");
    Put("3", "IDC_PRESSPOINT", "1");
    Put("3", "IDC_TEMPSENSOR6", "6666");
    Put("3", "IDC_PRESS6_1", "0.66");
    host.State().identity.deviceId = {0x01, 0x02, 0x03};
    library->setBtnDown(8, 2);
    Click(kContinue);
    // Compared by text because the index differs from the count: "6" stands at index 4.
    EXPECT_EQ(List(kTempCount).GetItemText(List(kTempCount).GetCurSel()), "6");
    EXPECT_EQ(F(kRows[5].sensor), "6666");
    EXPECT_EQ(F(kRows[5].pressure[0]), "0.66");
    EXPECT_TRUE(C(kRows[5].acquire).IsEnabled());

    // "读设置值": the newest record's counts, pressures and temperatures;
    // outputs and row pressures empty and open.
    Put("3", "IDC_PRESS1", "5");
    Put("3", "IDC_DEMTEMP6", "88");
    Click(kReadSettings);
    EXPECT_EQ(F(kCalPressure[0]), "5");
    EXPECT_EQ(F(kRows[5].temp), "88");
    for (int id : {kRows[5].sensor, kRows[5].pressure[0], kRows[0].sensor}) {
        EXPECT_EQ(F(id), "") << id;
        EXPECT_TRUE(C(id).IsEnabled()) << id;
    }
    // Reading the settings also moves the counter, from 3 to 4, so values acquired afterwards go
    // into a new record and leave the one just read unchanged.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "4");

    // A five-row record of another plug-in: rows 1 to 5.
    tvx::plugin::testing::WriteEmptyTrimRecord(TrimFile(), "4", 5);
    // This address is not the connected instrument's. Reading the settings takes the newest record
    // whatever its address, while the continue button looks for the instrument's own.
    Put("4", "IDC_ADDRESS", "77");
    Put("4", "IDC_TEMPPOINT", "5");
    Put("4", "IDC_PRESSPOINT", "1");
    Put("4", "IDC_DEMTEMP5", "70");
    Click(kReadSettings);
    EXPECT_EQ(F(kRows[4].temp), "70");
    EXPECT_TRUE(C(kRows[4].acquire).IsEnabled());
    EXPECT_FALSE(C(kRows[5].acquire).IsEnabled());

    // No record of this instrument.
    host.State().identity.deviceId = {0x00, 0x00, 0x05};
    library->setBtnDown(8, 2);
    ui::test::ExpectMessageBox(ui::kIdOk, "未找到记录");
    Click(kContinue);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// Each case enters one combination and expects exactly one box. The checks run on the page's texts
// alone, before the first command and before the record is saved.
TEST_F(SavrentTempCompTest, EachCheckRefusesWithItsTextAndNothingIsSent) {
    struct Case {
        const char* what;
        int t, p;   // t 0: no count chosen
        std::vector<std::string> temps, sensors;
        std::string text;   // "warnN": IDW_TRIMWARNINGn; "": the question (answered "退出")
    };
    // Outputs must keep one direction, so 100, 200, 150 fails. Equal neighbours are caught first
    // as texts, with a message of their own; "100" beside "100.0" passes that and fails as
    // numbers. 30000 is still allowed, and the limit also holds for a row beyond the chosen count.
    // Temperatures may all be empty but not partly filled, and no two rows may share one.
    const Case cases[] = {
        {"outputs 100, 200, 150", 3, 2, {}, {"100", "200", "150"}, "warn2"},
        {"equal neighbouring texts", 3, 2, {}, {"100", "200", "200"}, "温度传感器输出值不合理!!!"},
        {"100 beside 100.0", 2, 2, {}, {"100", "100.0"}, "warn2"},
        {"30000 passes", 3, 2, {}, {"100", "200", "30000"}, ""},
        {"30000.1 in an unused row", 3, 2, {}, {"100", "200", "300", "", "", "30000.1"}, "温度值不合理 ! ! !"},
        {"temperatures partly filled", 3, 2, {"20", "", "60"}, {"100", "200", "300"}, "warn1"},
        {"rows 1 and 3 at one temperature", 3, 2, {"20", "40", "20"}, {"100", "200", "300"}, "温度值不合理 ! ! !"},
        {"no count", 0, 0, {}, {"100", "200"}, "warn1"},
        {"three temperatures and no pressure count", 3, 0, {"20", "40", "60"}, {"100", "200", "300"}, "warn1"},
    };
    const std::vector<std::vector<std::string>> rows = {{"1", "2"}, {"1", "2"}, {"1", "2"}};
    for (const Case& c : cases) {
        Open();
        if (c.t > 0) Choose(c.t, c.p);
        Fill(c.temps, c.sensors, rows, {"0", "1"});
        host.ClearRecords();
        boxes.clear();
        // A refusal box has only its middle button to answer; the question is left with the right
        // one, so even the passing case sends nothing.
        AnswerBox(c.text.empty() ? kBoxRight : kBoxMiddle);
        Click(kDownload);
        // "warn2" becomes Warning(2), as the character at index 4 minus '0' gives the number. An
        // empty text stands for the question, Warning(3).
        const std::string text = c.text.empty()                  ? Warning(3)
                                 : c.text.rfind("warn", 0) == 0 ? Warning(c.text[4] - '0')
                                                                 : c.text;
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{text})) << c.what;
        EXPECT_TRUE(host.Commands().empty()) << c.what;
        // Holds for the passing case too: the record is saved only once the question has been
        // accepted.
        EXPECT_FALSE(fs::exists(TrimFile())) << c.what;
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.what;
        ASSERT_TRUE(EndAndUnload());
    }
}

// The full order is sensor check, block 0 with the compensation bits cleared, counts, table, block
// 0 with the bits set, closing blocks, and then the temperature channel with a closing of its own.
TEST_F(SavrentTempCompTest, ADownloadWithTemperaturesChecksTheSensorPausesAndClosesTheChannel) {
    host.State().pvUnit = 12;
    Open();
    // Bits are set that the download must clear, and others that it must keep, so both show in the
    // bytes sent.
    Store(host.State(), 0, 0xBF, 0x01);
    Choose(3, 2);
    Fill({"-10", "20", "60"}, {"300", "200", "100"}, {{"0.5", "99"}, {"0.4", "98"}, {"0.3", "97"}}, {"0", "100"});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    const auto start = std::chrono::steady_clock::now();
    Click(kDownload);
    const auto took = std::chrono::steady_clock::now() - start;
    // The channel is the line through the first and last rows only: slope 70 / -200 = -0.35,
    // offset -10 + 105 = 95. The middle row is not on it, since 200 gives 25 and not the 20
    // entered.
    const float slope = (60.0f - -10.0f) / (100.0f - 300.0f);
    const float offset = -10.0f - 300.0f * slope;
    // 0xBF & 0xC1 = 0x81: bits 0x02 to 0x20 are cleared while the table is written. Later 0x02
    // makes it 0x83, and with the channel 0x40 makes it 0xC3.
    const std::uint8_t first = 0xBF & 0xC1;
    std::vector<CommandBytes> expected{{202, Block202(48)},
                                       {202, Block202(0)},
                                       {201, Block201Units(0, first, 0x01)},
                                       {201, Block201Units(1, 3, 2)}};
    const float sensors[] = {300, 200, 100};
    for (std::uint8_t i = 0; i < 3; ++i) expected.push_back({201, Block201Units(11, i, 0, {{{32, sensors[i]}, {}, {}}})});
    expected.push_back({201, Block201Units(12, 0, 0, {{{12, 0.0f}, {12, 100.0f}, {12, 0.0f}}})});
    const float p1[] = {0.5f, 0.4f, 0.3f}, p2[] = {99, 98, 97};
    for (std::uint8_t i = 0; i < 3; ++i)
        expected.push_back({201, Block201Units(13, i, 0, {{{12, p1[i]}, {12, p2[i]}, {12, 0.0f}}})});
    // Falling outputs: bit 0x04; rising pressures: 0x08 cleared.
    expected.insert(expected.end(), {{202, Block202(0)},
                                     {201, Block201Units(0, first | 0x02, 0x04 | 0x01)},
                                     {201, Block201Units(249)},
                                     {201, Block201Units(255)},
                                     {202, Block202(0)},
                                     {201, Block201Units(8, 0, 0, {{{0, slope}, {0, offset}, {}}})},
                                     {201, Block201Units(0, first | 0x02 | 0x40, 0x05)},
                                     {201, Block201Units(255)},
                                     {201, Block201Units(254)}});
    EXPECT_EQ(Sent(), expected);
    // Two fewer than the 20 commands sent; the shorter download below has the same difference, 13
    // steps for 15 commands.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{18}));
    // Only a lower bound, as a busy machine may take longer.
    EXPECT_GE(took, TablePause()) << "the pause after block 249";
    EXPECT_EQ(F(kInfo), kDone32);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Warning(3)}));
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR3"), "100");
    EXPECT_EQ(Key("0", "IDC_DEMTEMP3"), "60");

    // Without temperatures: 13 steps and no channel.
    Fill({"", "", ""}, {}, {}, {});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    Click(kDownload);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{13}));
    ASSERT_FALSE(Sent().empty());
    // The five commands of the channel are gone, so the run ends with the table's block 255 and
    // block 254 is not sent.
    EXPECT_EQ(Sent().back(), (CommandBytes{201, Block201Units(255)}));
    EXPECT_EQ(host.Commands().size(), 2u * 3 + 9);
    EXPECT_EQ(F(kInfo), kDone32);
}

// Three failures with different reach: a missing sensor stops before any write, a refused table
// block ends the download as failed, and a refused channel block leaves the finished table valid.
TEST_F(SavrentTempCompTest, WithoutASensorNothingIsWrittenAndRefusalsEndAsTheyShould) {
    Open();
    Choose(3, 2);
    Fill({"-10", "20", "60"}, {"100", "200", "300"}, {{"0.5", "99"}, {"0.4", "98"}, {"0.3", "97"}}, {"0", "100"});
    simp::SetSensorRecord(host.State(), {simp::kNoSensor, 0, 0});
    host.ClearRecords();
    AnswerBox(kBoxLeft);
    ui::test::ExpectMessageBox(ui::kIdOk, kNoSensorText);
    Click(kDownload);
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(48)}}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, kErrorCaption);
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR3"), "300") << "the record was written first";
    EXPECT_EQ(F(kInfo), "");
    EXPECT_TRUE(ui::test::ScriptsDone());

    // A sensor; the second block 11 refused: the pause, then the failure box.
    simp::SetSensorRecord(host.State(), {16, 1, 1});
    host.ClearRecords();
    // The fourth write is the second block 11: block 0, block 1 and the first row's block 11 come
    // before it. Nothing is sent after the refusal.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 4);
    boxes.clear();
    AnswerBox(kBoxLeft);
    AnswerBox();
    const auto start = std::chrono::steady_clock::now();
    Click(kDownload);
    EXPECT_GE(std::chrono::steady_clock::now() - start, TablePause());
    EXPECT_EQ(host.Commands(), (std::vector<int>{202, 202, 201, 201, 201, 201}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Warning(3), "温度校准失败 ! ! !"}));
    EXPECT_EQ(F(kInfo), "");

    // The channel's block 8 refused (the thirteenth write): its box, then
    // the success text.
    host.ClearRecords();
    // Twelve writes come first: blocks 0 and 1, three times block 11, block 12, three times block
    // 13, then blocks 0, 249 and 255.
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection, 2 * 3 + 7);
    AnswerBox(kBoxLeft);
    ui::test::ExpectMessageBox(ui::kIdOk, "写温度通道失败 ! ! !");
    Click(kDownload);
    EXPECT_EQ(F(kInfo), kDone32);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

using SavrentTempCompScreen = ui::test::OnQt<SavrentTempCompTest>;

// Here all six rows and three pressures are filled, so the picture shows a full table. The last
// temperature is 0.021 * 6000 - 41 = 85.
TEST_F(SavrentTempCompScreen, ThePageIsDrawnWithSixRowsAfterARead) {
    Open();
    Store(host.State(), 0, 0x02, 0);
    Store(host.State(), 1, 6, 3);
    Store(host.State(), 8, 0, 0, 0.021f, -41.0f);
    for (std::uint8_t i = 0; i < 6; ++i) {
        Store(host.State(), 11, i, 0, 1000.0f * (i + 1));
        Store(host.State(), 13, i, 0, 0.5f - 0.01f * i, 50.0f + 0.1f * i, 100.0f + 0.2f * i);
    }
    Store(host.State(), 12, 0, 0, 0.0f, 50.0f, 100.0f);
    Click(kReadBack);
    EXPECT_EQ(F(kInfo), "经过6点温度, 3点压力补偿校准!");
    EXPECT_EQ(F(kRows[5].temp), "85.000");
    fs::create_directories(TVX_ARTIFACTS_DIR);
    const fs::path shot = fs::path(TVX_ARTIFACTS_DIR) / "savrent_page_8_2.png";
    // The picture is kept for viewing and not compared with another; the test only requires that a
    // file with content was written.
    ASSERT_TRUE(ui::test::Screenshot(page_, shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
}

}  // namespace
}  // namespace savrent::testing
