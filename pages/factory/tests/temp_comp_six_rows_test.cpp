// Page 8.2 in its six-row form, in-process with the page harness: the sixth
// row in every rule of the page (counts, acquisition, record, checks,
// download), the record of 38 keys in TrimData.ini of a program folder of
// the test's own, the count list rebuilt by the software revision, the show
// read with a block after the commands, and the download form with a sensor
// check, a pause after the table and the channel closed the other way round.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "pressure/pressure_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/temp_comp_dlg.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages {
namespace temp_comp_six_rows_test {
namespace {

namespace fs = std::filesystem;
namespace simp = sim::pressure;
using namespace std::chrono_literals;
using plugin::testing::Bytes;
using plugin::testing::Block201Units;
using plugin::testing::Block202;
using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;
using plugin::testing::TrimRecordKeys;
using sim::InstrumentState;
using P = CTempCompDlg;

// Dialog id under which AnswerCapture scripts the acquisition popup; a different id would leave
// the popup unanswered.
constexpr int kCapture = 19063;
// First parameter for which NoSensor answers true. The last download test stores it in the
// instrument's sensor record to play a transmitter with nothing attached.
constexpr std::uint8_t kNoSensorType = 240;
const TempCompRows& kRows = SixTempCompRows();
const TempCompRow& kRow6 = kRows[5];
// The three id bytes read as one big-endian number in decimal: 1 * 65536 + 2 * 256 + 3 = 66051.
// IDC_ADDRESS holds this text, so it has to follow the id set in Identity.
const char* const kDeviceId = "66051";   // 0x01 0x02 0x03

// The stand-in of a sensor record's type: the block's first parameter.
bool NoSensor(const hart::DeviceRecord& r) { return r.calBlock.param1 == kNoSensorType; }

// The tests below check these values again as literals: 255 as the block read by the show, 48 as
// the block read first in a download, 2000 as the one observed wait, and 255 then 254 as the last
// two blocks written. A change here needs the same change there.
TempCompOptions SixRowForm() {
    TempCompOptions o;
    o.rows = SixTempCompRows();
    o.fullCountListRevision = 32;
    o.showBlocks = {255};
    o.download.steps = 7;
    o.download.sensorBlock = 48;
    o.download.noSensor = &NoSensor;
    o.download.pauseAfterTable = 2000ms;
    o.download.channelClosing = {255, 254};
    return o;
}

// Revision 32 equals fullCountListRevision, so the list offers 2 to 6 and Choose(6, n) can
// succeed. Unit 12 comes back in the expected pressure blocks 12 and 13 of the download.
void Identity(InstrumentState& s) {
    s.identity.deviceId = {0x01, 0x02, 0x03};
    s.identity.softwareRevision = 32;
    s.tag = "PT-S1";
    s.pvUnit = 12;
    s.rangeUnit = 12;
}

// Drives the real page against a simulated instrument. A test opens the page, chooses counts,
// fills the fields, scripts the answers to coming dialogs and then triggers the action; afterwards
// it looks at the requests sent, the box texts, the waits and the record file.
class TempCompSixRowsTest : public plugin::testing::PageHarness {
protected:
    TempCompSixRowsTest()
        : PageHarness(PageSetup{{8, 2, P::kDialogId, "CTempCompDlg", &plugin::MakePage<CTempCompDlg>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(SixRowForm())},
                                {"savrent", "pages", "framework"},
                                "Kestrin_RP",
                                "savrent"}) {}

    // The cache is emptied before the harness starts, so ini values read by an earlier test from
    // its own folder are not served to this one.
    void SetUp() override {
        ini::testing::ClearReadCache();
        PageHarness::SetUp();
    }
    // The observer set by ObserveWaits holds a pointer to this fixture, so it is taken off before
    // the fixture goes away.
    void TearDown() override {
        plugin::ObservePageWaits({});
        PageHarness::TearDown();
    }

    // A fresh instrument with `more` applied after the identity; the page
    // shown and what the show sent forgotten.
    void OpenPage(const plugin::testing::InstrumentSetup& more = {}) {
        // Because `more` runs after Identity, it can override the identity as well as add to it.
        // An empty `more` is skipped, since calling an empty function would throw.
        Open([&](InstrumentState& s) {
            Identity(s);
            if (more) more(s);
        });
        Show();
        Instrument().ClearRecords();
    }
    // The cast to a reference throws std::bad_cast when the harness holds another kind of page, so
    // a wrong setup shows up at once.
    P& Page8() { return dynamic_cast<P&>(Page()); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    void Set(int id, const std::string& text) { Page().SetItemText(id, text); }
    ui::ComboBox Combo(int id) { return Page().GetCombo(id); }
    // Turns counts into list positions: the temperature list starts at 2 and the pressure list at
    // 1, so Choose(6, 3) selects entries 4 and 2. The temperature count goes first, and a p of 0
    // leaves the pressure count alone. A failed assertion ends this helper but not the calling
    // test.
    void Choose(int t, int p) {
        ASSERT_TRUE(Combo(P::kTempCount).Select(t - 2));
        if (p > 0) {
            ASSERT_TRUE(Combo(P::kPressureCount).Select(p - 1));
        }
    }
    void Press(int id) { ASSERT_TRUE(ui::test::Click(Page().Item(id))); }
    // Rows 1..T: calibration temperatures, sensor outputs, pressures; the
    // calibration pressures.
    void Fill(const std::vector<std::string>& temps, const std::vector<std::string>& sensors,
              const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& cal) {
        // Lists may be shorter than the table: fields past their end keep their text, while an
        // empty string clears a field. Lists longer than the table would index past kRows or its
        // columns.
        for (std::size_t r = 0; r < temps.size(); ++r) Set(kRows[r].calTemp, temps[r]);
        for (std::size_t r = 0; r < sensors.size(); ++r) Set(kRows[r].sensorOut, sensors[r]);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) Set(kRows[r].pressure[c], rows[r][c]);
        for (std::size_t c = 0; c < cal.size(); ++c) Set(P::kCalPressure[c], cal[c]);
    }
    // The next box of the page: its text kept, answered with `button`.
    void AnswerBox(int button = controls::kMessageBoxMiddleId) {
        // Must be called before the action that opens the box, because the action blocks in the
        // dialog until it is answered. The text is taken before the click, while the box is still
        // open. Several calls queue several answers, used in order.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            ui::test::Click(box, button);
        });
    }
    // The next popup: OK on its first reading, or cancel.
    void AnswerCapture(bool accept) {
        // `accept` is captured by value since the script runs after this helper has returned. OK
        // becomes enabled with the first reading, so the script keeps events served for up to 10 s
        // before clicking it.
        ui::test::OnModal(kCapture, [accept](ui::Dialog& box) {
            if (accept) {
                ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
                ui::test::Click(box, ui::kIdOk);
            } else {
                ui::test::Click(box, ui::kIdCancel);
            }
        });
    }
    // Pairs command number and request bytes by position, which relies on the instrument keeping
    // both records in step. Compared as a whole, the result checks order, count and content
    // together.
    std::vector<std::pair<int, Bytes>> Sent() {
        std::vector<std::pair<int, Bytes>> out;
        const auto commands = Instrument().Commands();
        const auto requests = Instrument().Requests();
        for (std::size_t i = 0; i < commands.size(); ++i) out.emplace_back(commands[i], requests[i]);
        return out;
    }
    // The path is joined by plain string addition, so the folder's path has to end with a
    // separator.
    fs::path TrimFile() const { return folder_.Path() + "TrimData.ini"; }
    // Reads the file afresh so that what the page has just written is seen. A file that can't be
    // loaded gives an empty document, which lets a test ask for a key before the first save and
    // get nullopt.
    ini::IniDocument Doc() const {
        ini::testing::ClearReadCache();
        const auto doc = ini::IniDocument::Load(TrimFile());
        return doc ? *doc : ini::IniDocument{};
    }
    // The optional keeps two cases apart: nullopt for a key that is absent, and an empty string
    // for a key written without a value.
    std::optional<std::string> Key(const std::string& section, const std::string& key) const {
        return Doc().Get(section, key);
    }
    // The cache is dropped after the write, so the page's next read finds the new value and not
    // one remembered from before.
    void Put(const std::string& section, const std::string& key, const std::string& value) {
        ASSERT_EQ(ini::WriteString(TrimFile(), section, key, value), ini::IniStatus::Ok);
        ini::testing::ClearReadCache();
    }
    void EmptyRecord(const std::string& section, int rows) {
        plugin::testing::WriteEmptyTrimRecord(TrimFile(), section, rows);
    }
    // Takes the expected text from the same language file the page uses, so the tests don't repeat
    // it. Warning(1) reads IDW_TRIMWARNING1; a missing key would give an empty string.
    std::string Warning(int n) const {
        return ini::ReadString(folder_.Path() + "Language/CHINESE/Kestrin_RP_CH.INI", "IDD_TRIMWARN",
                               "IDW_TRIMWARNING" + std::to_string(n), "", 1024);
    }
    // Every wait of the page from now on, in milliseconds.
    void ObserveWaits() {
        // The callback may come from another thread than the test's, hence the lock. Registering
        // doesn't empty waits_, so waits add up over a whole test, including a second OpenPage.
        plugin::ObservePageWaits([this](std::chrono::milliseconds ms) {
            const std::lock_guard guard(waitsMutex_);
            waits_.push_back(static_cast<int>(ms.count()));
        });
    }
    // Returns a copy made under the lock, so the caller can compare it while further waits may
    // still be recorded.
    std::vector<int> Waits() {
        const std::lock_guard guard(waitsMutex_);
        return waits_;
    }

    // Texts in the order the boxes appeared. They pile up until a test clears them, so a second
    // scenario in the same test clears them before its own check.
    std::vector<std::string> boxTexts;

private:
    // Members are built after the PageHarness base but before SetUp runs, and they live until
    // TearDown is over. The folder therefore exists for the whole time the page is in use.
    PrivateProgramFolder folder_;   // made before the harness opens the language file
    std::mutex waitsMutex_;
    std::vector<int> waits_;
};

TEST_F(TempCompSixRowsTest, TheShowReadsItsBlockAndTheCountListFollowsTheRevision) {
    struct Case {
        int revision;
        std::vector<std::string> items;
    };
    // The threshold is tested on both sides and on it: 31 is below 32 and gets the short list, 32
    // itself already gets the full one, and 40 shows that later revisions keep it.
    const Case cases[] = {{31, {"2", "3"}}, {32, {"2", "3", "4", "5", "6"}}, {40, {"2", "3", "4", "5", "6"}}};
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) {
            Identity(s);
            s.identity.softwareRevision = static_cast<std::uint8_t>(c.revision);
        });
        Show();
        // Three commands go out first and 202 follows for the one entry of showBlocks, which makes
        // the four progress steps checked below.
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{1, 0, 13, 202})) << c.revision;
        EXPECT_EQ(Instrument().Requests().back(), Block202(255)) << c.revision;
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{4})) << c.revision;
        EXPECT_EQ(Combo(P::kTempCount).Items(), c.items) << c.revision;
        // Rebuilding the list leaves no count selected, so the user has to choose one before any
        // row opens.
        EXPECT_EQ(Combo(P::kTempCount).GetCurSel(), -1) << c.revision;
    }
    // The list is rebuilt at every reset: a read of a compensated
    // instrument of another revision on the same page object.
    Instrument().State().identity.softwareRevision = 31;
    // Without a new Open the page object from the last case, revision 40, is reused. Its five
    // entries must shrink to two, which would fail if the list were filled just once.
    Show();
    EXPECT_EQ(Combo(P::kTempCount).Items(), (std::vector<std::string>{"2", "3"}));

    // A failed block after the commands: the failure box, the page reset.
    Open(Identity);
    // Set after Open, because Open brings a fresh instrument. The refusal hits the last of the
    // four commands, so the revision is already known and the count list still gets its five
    // entries, 2 to 6.
    Instrument().Model().refusals.refuse(202, sim::rc::kInvalidSelection);
    AnswerBox();
    Show();
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::Warnings().warning[0]}));
    EXPECT_EQ(Combo(P::kTempCount).GetCount(), 5);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompSixRowsTest, RowSixTakesPartInTheCountsTheAcquisitionAndTheRecord) {
    OpenPage([](InstrumentState& s) {
        s.live.temperature = 6543.21f;
        simp::ScriptPressures(s, {0.51234f});
    });
    for (const TempCompRow& row : kRows) EXPECT_FALSE(Enabled(row.acquire)) << row.acquire;
    Choose(6, 3);
    for (int id : {kRow6.calTemp, kRow6.sensorOut, kRow6.pressure[0], kRow6.pressure[2], kRow6.acquire})
        EXPECT_TRUE(Enabled(id)) << id;
    // Going down from 6 to 5 must close row 6 again, and the second Choose(6, 3) must reopen it;
    // opening alone would not show that the rows follow the count both ways.
    Choose(5, 3);
    EXPECT_FALSE(Enabled(kRow6.acquire));
    EXPECT_FALSE(Enabled(kRow6.sensorOut));
    Choose(6, 3);
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), std::nullopt) << "nothing in section 0 to move past";
    Fill({"-20", "0", "20", "40", "60", "85"}, {}, {}, {"0", "50", "100"});

    // The first click: the sensor, then pressure 1 in the popup.
    AnswerCapture(true);
    Press(kRow6.acquire);
    const auto sent = Sent();
    // The popup keeps reading pressure until OK is clicked, so the number of readings depends on
    // timing. At least two requests are required, the sensor and one pressure; whatever follows
    // the first must be a pressure request.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::pair<int, Bytes>{200, Bytes{4}}));
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], (std::pair<int, Bytes>{200, Bytes{0}})) << i;
    // The sensor output is shown with three decimals, so 6543.21 becomes 6543.210, and the same
    // text goes into the record below.
    EXPECT_EQ(Shown(kRow6.sensorOut), "6543.210");
    EXPECT_EQ(Shown(kRow6.pressure[0]), "0.51234");

    // A new file: section "0" with the 38 keys in order, no counter.
    const ini::IniDocument doc = Doc();
    EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(doc.Keys("0"), TrimRecordKeys(6));
    EXPECT_EQ(doc.Get("0", "IDC_ADDRESS"), kDeviceId);
    EXPECT_EQ(doc.Get("0", "IDC_TEMPPOINT"), "6");
    EXPECT_EQ(doc.Get("0", "IDC_PRESSPOINT"), "3");
    EXPECT_EQ(doc.Get("0", "IDC_DEMTEMP6"), "85");
    EXPECT_EQ(doc.Get("0", "IDC_TEMPSENSOR6"), "6543.210");
    EXPECT_EQ(doc.Get("0", "IDC_PRESS6_1"), "0.51234");
    // Pressure 3 has not been acquired, yet its key is there with an empty value: a save writes
    // the whole section, not just the filled fields.
    EXPECT_EQ(doc.Get("0", "IDC_PRESS6_3"), "");

    // The next choice of a pressure count moves the counter past "0"; the
    // next instrument's first save goes into "1".
    ASSERT_TRUE(Combo(P::kPressureCount).Select(0));
    // Section "0" now holds a record, so the counter, absent until here, becomes 1 and names the
    // section for the next new record.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "1");
    Instrument().State().identity.deviceId = {0x00, 0x00, 0x63};
    // The same page object meets another instrument; its id bytes 0x00 0x00 0x63 give the address
    // 99 checked below.
    Show();
    Choose(2, 1);
    Set(kRows[0].calTemp, "20");
    Set(kRows[1].calTemp, "60");
    Set(P::kCalPressure[0], "0");
    simp::ScriptPressures(Instrument().State(), {0.25f});
    AnswerCapture(true);
    Press(kRows[1].acquire);
    EXPECT_EQ(Key("1", "IDC_ADDRESS"), "99");
    // Two rows and one pressure were chosen, but the section still has the key set of the six-row
    // page.
    EXPECT_EQ(Doc().Keys("1").size(), 38u);
    EXPECT_EQ(Key("0", "IDC_PRESS6_1"), "0.51234") << "the other record stays";
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompSixRowsTest, ContinuingAndTheNewestSettingsLoadSixRowsOrAFiveRowRecordsFive) {
    Put("FILERECORD", "RecordCount", "1");
    // The empty record is laid down first so that its keys exist in order; the Put calls then
    // change single values. The counter is 1, one past section "0".
    EmptyRecord("0", 6);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"IDC_ADDRESS", kDeviceId}, {"IDC_TEMPPOINT", "6"}, {"IDC_PRESSPOINT", "2"}, {"IDC_PRESS1", "0"},
             {"IDC_PRESS2", "100"}, {"IDC_DEMTEMP1", "-20"}, {"IDC_DEMTEMP6", "85"}, {"IDC_TEMPSENSOR6", "6000"},
             {"IDC_PRESS6_1", "0.4"}, {"IDC_PRESS6_2", "99.1"}})
        Put("0", key, value);
    OpenPage();
    // The record is found for this instrument: section "0" carries kDeviceId as its address. Its
    // counts, 6 and 2, open row 6 with two of its three pressures.
    Press(P::kContinueButton);
    EXPECT_EQ(Combo(P::kTempCount).GetItemText(Combo(P::kTempCount).GetCurSel()), "6");
    EXPECT_EQ(Combo(P::kPressureCount).GetCurSel(), 1);
    EXPECT_EQ(Shown(kRow6.calTemp), "85");
    EXPECT_EQ(Shown(kRow6.sensorOut), "6000");
    EXPECT_EQ(Shown(kRow6.pressure[1]), "99.1");
    EXPECT_EQ(Shown(kRows[4].sensorOut), "") << "not captured yet";
    EXPECT_TRUE(Enabled(kRow6.acquire));
    EXPECT_FALSE(Enabled(kRow6.pressure[2]));

    // The newest settings: counts, calibration pressures and temperatures;
    // every output and row pressure empty and open; then the counter on.
    EmptyRecord("1", 6);
    // Address 99 is not the connected instrument's. Reading the newest settings takes them from
    // section "1" all the same, unlike continuing, which resumes the instrument's own record.
    Put("1", "IDC_ADDRESS", "99");
    Put("1", "IDC_TEMPPOINT", "6");
    Put("1", "IDC_PRESSPOINT", "3");
    Put("1", "IDC_PRESS3", "200");
    Put("1", "IDC_DEMTEMP6", "90");
    Put("1", "IDC_TEMPSENSOR6", "7000");
    Press(P::kReadSettingsButton);
    EXPECT_EQ(Combo(P::kPressureCount).GetCurSel(), 2);
    EXPECT_EQ(Shown(P::kCalPressure[2]), "200");
    EXPECT_EQ(Shown(kRow6.calTemp), "90");
    // The record holds 7000 for sensor 6, but measured values belong to the other instrument's
    // run, so the field must be empty and ready for a new acquisition.
    for (int id : {kRow6.sensorOut, kRow6.pressure[0], kRow6.pressure[2], kRows[0].sensorOut}) {
        EXPECT_EQ(Shown(id), "") << id;
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_TRUE(Enabled(kRow6.acquire));
    // With the counter at 2 the next save starts a section of its own and section "1" keeps its
    // settings.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "2");

    // A five-row record of another page: rows 1 to 5, the sixth untouched.
    EmptyRecord("2", 5);
    Put("2", "IDC_ADDRESS", "77");
    Put("2", "IDC_TEMPPOINT", "5");
    Put("2", "IDC_PRESSPOINT", "1");
    Put("2", "IDC_DEMTEMP5", "70");
    Press(P::kReadSettingsButton);
    EXPECT_EQ(Shown(kRows[4].calTemp), "70");
    EXPECT_TRUE(Enabled(kRows[4].acquire));
    // Row 6 showed 90 from section "1" a moment ago, so the empty text proves that the read clears
    // and closes rows the new record doesn't have.
    EXPECT_EQ(Shown(kRow6.calTemp), "");
    EXPECT_FALSE(Enabled(kRow6.acquire));
    EXPECT_FALSE(Enabled(kRow6.calTemp));
}

TEST_F(TempCompSixRowsTest, TheChecksLookAtTheSixthRowAndSendNothing) {
    struct Case {
        const char* what;
        int t, p;
        std::vector<std::string> temps, sensors;
        std::vector<std::vector<std::string>> rows;
        std::string text;   // "warnN": IDW_TRIMWARNINGn
    };
    // Two pressures in all six rows, rising within the row, so these never cause a warning
    // themselves; the case about falling pressures replaces them.
    const std::vector<std::vector<std::string>> six = {{"1", "2"}, {"1", "2"}, {"1", "2"},
                                                       {"1", "2"}, {"1", "2"}, {"1", "2"}};
    const std::vector<std::string> rising = {"100", "200", "300", "400", "500", "600"};
    // One field is wrong per case. Equal neighbours (500, 500) and a fall (500, 450) give
    // different texts. A temperature column left wholly empty passes on to the later checks, while
    // a single gap in it gives warning 1. The last case chooses three rows and still fails on row
    // 6, so the upper limit is applied beyond the chosen count.
    const Case cases[] = {
        {"row 6 without its sensor output", 6, 2, {}, {"100", "200", "300", "400", "500", ""}, six, "warn1"},
        {"row 6 alone without a temperature", 6, 2, {"1", "2", "3", "4", "5", ""}, rising, six, "warn1"},
        {"rows 5 and 6 equal", 6, 2, {}, {"100", "200", "300", "400", "500", "500"}, six,
         "温度传感器输出值不合理!!!"},
        {"row 6 falls back", 6, 2, {}, {"100", "200", "300", "400", "500", "450"}, six, "warn2"},
        {"row 6's pressures fall", 6, 2, {}, rising, {{"1", "2"}, {"1", "2"}, {"1", "2"}, {"1", "2"}, {"1", "2"}, {"2", "1"}},
         "warn2"},
        {"30000.1 in row 6 beyond the count", 3, 2, {}, {"100", "200", "300", "", "", "30000.1"}, six,
         "温度感器值不合理 ! ! !"},
    };
    for (const Case& c : cases) {
        OpenPage();
        Choose(c.t, c.p);
        Fill(c.temps, c.sensors, c.rows, {"0", "1"});
        Instrument().ClearRecords();
        boxTexts.clear();
        AnswerBox();
        Page8().DownloadTempCompensation();
        // A text beginning with "warn" is looked up by its digit: for "warn2" the character at
        // index 4 is '2', giving Warning(2). Other texts are compared as they stand.
        const std::string text = c.text.rfind("warn", 0) == 0 ? Warning(c.text[4] - '0') : c.text;
        EXPECT_EQ(boxTexts, (std::vector<std::string>{text})) << c.what;
        EXPECT_TRUE(Instrument().Commands().empty()) << c.what;
        // The cases share one folder, so the file must be absent after each of them: the checks
        // come before the record is saved.
        EXPECT_FALSE(fs::exists(TrimFile())) << c.what;
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.what;
    }
}

TEST_F(TempCompSixRowsTest, ADownloadOfSixRowsChecksTheSensorPausesAfterTheTableAndClosesTheChannel) {
    // The first parameter is 16, not kNoSensorType, so NoSensor is false and the download goes on
    // past its first block.
    OpenPage([](InstrumentState& s) { simp::SetSensorRecord(s, {16, 1, 1}); });
    Choose(6, 1);
    const std::vector<std::string> temps = {"-20", "0", "20", "40", "60", "85"};
    const std::vector<std::string> sensors = {"1000", "2000", "3000", "4000", "5000", "6000"};
    Fill(temps, sensors, {{"0.5"}, {"0.5"}, {"0.5"}, {"0.5"}, {"0.5"}, {"0.4"}}, {"0"});
    ObserveWaits();
    AnswerBox(controls::kMessageBoxLeftId);
    Page8().DownloadTempCompensation();
    // A line through the first and last row: slope = 105 / 5000 = 0.021 and offset = -20 - 21 =
    // -41, so 6000 gives 126 - 41 = 85. The requests are compared byte for byte, so this is worked
    // out in float, as block 8 carries it.
    const float slope = (85.0f - -20.0f) / (6000.0f - 1000.0f);
    const float offset = -20.0f - 1000.0f * slope;
    // Opening order: the sensor block, the state in block 0, a write to block 0, then block 1 with
    // the counts, 6 temperatures and 1 pressure. The table follows: block 11 per row, block 12
    // with the calibration pressures, block 13 per row. Rows are numbered from 0, and unused
    // pressure columns go out as 0.
    std::vector<std::pair<int, Bytes>> expected{{202, Block202(48)}, {202, Block202(0)}, {201, Block201Units(0)},
                                                {201, Block201Units(1, 6, 1)}};
    for (std::uint8_t i = 0; i < 6; ++i)
        expected.push_back({201, Block201Units(11, i, 0, {{{32, 1000.0f * (i + 1)}, {}, {}}})});
    expected.push_back({201, Block201Units(12, 0, 0, {{{12, 0.0f}, {12, 0.0f}, {12, 0.0f}}})});
    for (std::uint8_t i = 0; i < 6; ++i)
        expected.push_back({201, Block201Units(13, i, 0, {{{12, i == 5 ? 0.4f : 0.5f}, {12, 0.0f}, {12, 0.0f}}})});
    // After the table, block 0 is read again and written with 0x02. The line goes into block 8,
    // and block 0 is then written with 0x42, which is 0x02 with 0x40 added. The closing pair 255,
    // 254 comes last, in the order given by channelClosing.
    expected.insert(expected.end(), {{202, Block202(0)},
                                     {201, Block201Units(0, 0x02, 0)},
                                     {201, Block201Units(249)},
                                     {201, Block201Units(255)},
                                     {202, Block202(0)},
                                     {201, Block201Units(8, 0, 0, {{{0, slope}, {0, offset}, {}}})},
                                     {201, Block201Units(0, 0x42, 0)},
                                     {201, Block201Units(255)},
                                     {201, Block201Units(254)}});
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2 * 6 + 12}));
    EXPECT_EQ(Waits(), (std::vector<int>{2000}));
    EXPECT_EQ(Shown(P::kInfo), "已经过6点温度, 1点压力校准!");
    // Nothing was acquired in this test, so the record can come only from the download, which
    // saves the typed values too.
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR6"), "6000");
    // Index 5 is the sixth row: the value reached the instrument's stored block and was not merely
    // sent.
    EXPECT_EQ(simp::StoredCalBlock(Instrument().State(), 11, 5).pairs[0].value, 6000.0f);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(TempCompSixRowsTest, WithoutASensorNothingIsWrittenAndAFailureWaitsBeforeItsBox) {
    // No sensor: the record is written, then the error box; no block, no pause.
    OpenPage([](InstrumentState& s) { simp::SetSensorRecord(s, {kNoSensorType, 0, 0}); });
    Choose(2, 1);
    Fill({}, {"100", "200"}, {{"1"}, {"1"}}, {"0"});
    ObserveWaits();
    // Two dialogs of different kinds are scripted: the page's own question, answered with the left
    // button to go ahead, then the system message box about the sensor, whose caption is checked
    // below.
    AnswerBox(controls::kMessageBoxLeftId);
    ui::test::ExpectMessageBox(ui::kIdOk, "错误: 未连接传感器!");
    Page8().DownloadTempCompensation();
    EXPECT_EQ(Sent(), (std::vector<std::pair<int, Bytes>>{{202, Block202(48)}}));
    // The progress is set to its full length, 2 * 2 + 7 = 11, although a single command goes out:
    // the length is fixed before the sensor is known.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2 * 2 + 7}));
    ASSERT_FALSE(ui::test::MessageBoxes().empty());
    EXPECT_EQ(ui::test::MessageBoxes().back().caption, "错误");
    EXPECT_TRUE(Waits().empty());
    // The values are in the file even though the download stopped, so the user's entries survive a
    // missing sensor.
    EXPECT_EQ(Key("0", "IDC_TEMPSENSOR2"), "200");
    EXPECT_TRUE(ui::test::ScriptsDone());

    // A sensor, and the second sensor block refused: the pause, then the box.
    OpenPage([](InstrumentState& s) { simp::SetSensorRecord(s, {16, 1, 1}); });
    Choose(2, 1);
    Fill({}, {"100", "200"}, {{"1"}, {"1"}}, {"0"});
    // The 4 picks the fourth 201 command: block 0, block 1, block 11 for row 1, then block 11 for
    // row 2, which is refused. That is why the command list below ends after four 201s.
    Instrument().Model().refusals.refuse(201, sim::rc::kInvalidSelection, 4);
    AnswerBox(controls::kMessageBoxLeftId);
    AnswerBox();
    // The first half left its question text here; without the clear the comparison below would see
    // three texts.
    boxTexts.clear();
    Page8().DownloadTempCompensation();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 202, 201, 201, 201, 201}));
    // The observer from the first half is still in place and had recorded nothing, so this single
    // entry is the pause made on the failed path.
    EXPECT_EQ(Waits(), (std::vector<int>{2000}));
    EXPECT_EQ(boxTexts, (std::vector<std::string>{Warning(3), "温度校准失败 ! ! !"}));
    EXPECT_EQ(Shown(P::kInfo), "");
    EXPECT_TRUE(ui::test::ScriptsDone());
}

using TempCompSixRowsScreenshot = ui::test::OnQt<TempCompSixRowsTest>;

// The picture is meant for looking at. The test itself asks only that a screenshot was taken and
// the file isn't empty. Rows 2 to 5 get no pressures, so filled and empty cells both appear.
TEST_F(TempCompSixRowsScreenshot, IsDrawnWithItsSixthRow) {
    OpenPage();
    Choose(6, 3);
    Fill({"-20", "0", "20", "40", "60", "85"}, {"1000.000", "2000.000", "3000.000", "4000.000", "5000.000", "6000.000"},
         {{"0.5", "50.1", "100.2"}, {}, {}, {}, {}, {"0.4", "49.9", "99.8"}}, {"0", "50", "100"});
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / "page_8_2_temp_comp_six_rows.png";
    ASSERT_TRUE(ui::test::Screenshot(Page().GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
}

}  // namespace
}  // namespace temp_comp_six_rows_test
}  // namespace tvx::pages
