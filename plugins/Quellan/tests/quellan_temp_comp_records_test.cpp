// Entry 7.2 of Quellan.so loaded with dlopen against the simulated "quellan"
// instrument: the download of two temperatures and one level in metres, with
// and without typed temperatures, and the records in TrimData.ini of a
// program folder of the test's own (the counter, the sections of other
// instruments, the search window, empty sections, a file that cannot be
// written).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"
#include "ui/app.h"
#include "ui/test.h"

namespace quellan::testing::tempcomp {
namespace {

namespace fs = std::filesystem;
using level::testing::CommandBytes;
using level::testing::LevelFixture;
using level::testing::LevelPlugin;
using ostrel::testing::kBoxLeft;
using tvx::plugin::testing::Block201Units;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kQuellanTempPage = 19050;
constexpr int kQuellanTempCount = 19018, kQuellanPressureCount = 19019, kQuellanInfo = 19008;
constexpr int kQuellanCalLevel = 19009;
constexpr int kQuellanReadSettings = 19000, kQuellanReadBack = 19053, kQuellanDownload = 19054,
              kQuellanContinue = 19075;
// Rows 1 to 3: calibration temperature, sensor output, first level.
constexpr int kQuellanCalTemp[3] = {19067, 19068, 19069};
constexpr int kQuellanSensorOut[3] = {19012, 19016, 19052};
constexpr int kQuellanRowLevel[3] = {19013, 19017, 19055};
// The same code that the level family's conversion divides by 1000 for, so 1.2 on the page stands
// for 1200 mm.
constexpr std::uint8_t kQuellanMetre = 45;
constexpr const char* kQuellanTableMissing = "请输入所选各校准点的采集值和标定值 ! ! !";   // IDW_TRIMWARNING1
constexpr const char* kQuellanBadRecord = "记录数据不合理!";
// The three id bytes read as one big-endian number in decimal: 1 * 65536 + 2 * 256 + 3 = 66051.
// The records store the id in this form under IDC_ADDRESS.
const char* const kQuellanDeviceId = "66051";   // 0x01 0x02 0x03

// Adds to the level fixture a private program folder, an instrument with a known id working in
// metres, and helpers for typing the table, downloading, and reading or seeding TrimData.ini.
class QuellanTempCompRecordTest : public LevelFixture<> {
protected:
    QuellanTempCompRecordTest() : LevelFixture<>(LevelPlugin{TVX_LEVEL_PLUGIN, TVX_LEVEL_MODEL}) {}
    void SetUp() override {
        LevelFixture<>::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // The ini reader keeps what it has read, so the cache is emptied whenever the folder
        // changes; otherwise a test could see the records of the one before it.
        tvx::ini::testing::ClearReadCache();
        host.State().identity.deviceId = {0x01, 0x02, 0x03};
        host.State().pvUnit = kQuellanMetre;
        host.State().rangeUnit = kQuellanMetre;
        // Every flag but 0x40, the levels' direction bit set.
        StoreBlock(host.State(), 0, 0xBF, 0x08);
    }
    void TearDown() override {
        LevelFixture<>::TearDown();
        folder_.reset();
        tvx::ini::testing::ClearReadCache();
    }

    // Looks the page up again on every call, so the helpers keep working after the plugin has been
    // unloaded and the page opened anew.
    static ui::Window C(int id) { return Page(kQuellanTempPage).Child(id); }
    static std::string F(int id) { return C(id).GetText(); }
    static void Set(int id, const std::string& text) { C(id).SetText(text); }
    static int Selection(int id) { return ui::ComboBox(C(id)).GetCurSel(); }
    static void Click(int id) { ASSERT_TRUE(ui::test::Click(C(id))); }
    // Takes the real counts and turns them into list positions: the temperature list starts at 2
    // and the level list at 1, so Choose(2, 1) selects position 0 in both.
    static void Choose(int t, int p) {
        ASSERT_TRUE(ui::test::Select(C(kQuellanTempCount), t - 2));
        ASSERT_TRUE(ui::test::Select(C(kQuellanPressureCount), p - 1));
    }
    // T = 2, P = 1: level 1.2 m, outputs 25.1 and 40.2, readings 1 and 2 m,
    // the calibration temperatures given.
    static void TypeTwoByOne(const std::string& temp1 = "", const std::string& temp2 = "") {
        Choose(2, 1);
        Set(kQuellanCalLevel, "1.2");
        const std::string outputs[2] = {"25.1", "40.2"}, readings[2] = {"1", "2"}, temps[2] = {temp1, temp2};
        for (int r = 0; r < 2; ++r) {
            Set(kQuellanSensorOut[r], outputs[r]);
            Set(kQuellanRowLevel[r], readings[r]);
            Set(kQuellanCalTemp[r], temps[r]);
        }
    }
    // Answers the question with "确定" and downloads.
    void Download() {
        // Cleared first, so that Sent, Commands and ProgressSteps afterwards describe this
        // download alone.
        host.ClearRecords();
        // The answer has to be arranged before the click, because the question comes up while the
        // click is still being handled.
        AnswerBox(kBoxLeft);
        Click(kQuellanDownload);
    }
    // With no box shown this gives an empty string, so a comparison with an expected message fails
    // cleanly instead of reading from an empty list.
    std::string LastBox() const { return boxes.empty() ? std::string() : boxes.back().text; }

    fs::path TrimFile() const { return fs::path(folder_->Path()) / "TrimData.ini"; }
    // Reads the file afresh, past the cache, to see what is really on disk. The result is nullopt
    // both for an absent key and for a file that does not load.
    std::optional<std::string> Key(const std::string& section, const std::string& key) const {
        tvx::ini::testing::ClearReadCache();
        const auto doc = tvx::ini::IniDocument::Load(TrimFile());
        return doc ? doc->Get(section, key) : std::nullopt;
    }
    // Writes one key and then drops the cache, so the plugin's next read sees the seeded value.
    void Put(const std::string& section, const std::string& key, const std::string& value) const {
        ASSERT_EQ(tvx::ini::WriteString(TrimFile(), section, key, value), tvx::ini::IniStatus::Ok);
        tvx::ini::testing::ClearReadCache();
    }
    // A finished record of T = 2, P = 1 of the instrument `id` in `section`.
    void PutRecord(const std::string& section, const std::string& id, const std::string& level = "1.2") const {
        tvx::plugin::testing::WriteEmptyTrimRecord(TrimFile(), section, 5);
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"IDC_ADDRESS", id},
                                                              {"IDC_TEMPPOINT", "2"},
                                                              {"IDC_PRESSPOINT", "1"},
                                                              {"IDC_PRESS1", level},
                                                              {"IDC_TEMPSENSOR1", "25.1"},
                                                              {"IDC_TEMPSENSOR2", "40.2"},
                                                              {"IDC_PRESS1_1", "1"},
                                                              {"IDC_PRESS2_1", "2"}})
            Put(section, key, value);
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder_;
};

// ---- The download of 2 temperatures and 1 level in metres ----

TEST_F(QuellanTempCompRecordTest, TwoTemperaturesAndOneLevelInMetresGoOutInMillimetres) {
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    TypeTwoByOne();
    Download();
    // One progress run of 12 steps, matching the 12 commands checked below one by one.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[0], (CommandBytes{202, Block202(0)}));
    // 0xBF & 0xC5 is 0x85, which drops the compensated flag 0x02 before any table is written. The
    // flag returns, as 0x87, only after the tables are out, so a download that breaks off does not
    // leave the instrument marked as compensated.
    EXPECT_EQ(sent[1], (CommandBytes{201, Block201Units(0, 0xBF & 0xC5, 0x08)}));
    // Block 1 carries the two counts, 2 temperatures and 1 level.
    EXPECT_EQ(sent[2], (CommandBytes{201, Block201Units(1, 2, 1)}));
    // Block 11 takes one message per temperature row, with the row counted from 0. The sensor
    // output goes out as typed, without conversion.
    EXPECT_EQ(sent[3], (CommandBytes{201, Block201Units(11, 0, 0, {{{32, 25.1f}, {}, {}}})}));
    EXPECT_EQ(sent[4], (CommandBytes{201, Block201Units(11, 1, 0, {{{32, 40.2f}, {}, {}}})}));
    // Levels are sent as a number of millimetres under unit code 12: 1.2 m becomes 1200. The two
    // unused level places are sent as 0 under the same unit.
    EXPECT_EQ(sent[5], (CommandBytes{201, Block201Units(12, 0, 0, {{{12, 1200.0f}, {12, 0.0f}, {12, 0.0f}}})}));
    // Block 13 has a message for each temperature row with that row's readings, so 1 m and 2 m go
    // out as 1000 and 2000 in rows 0 and 1.
    EXPECT_EQ(sent[6], (CommandBytes{201, Block201Units(13, 0, 0, {{{12, 1000.0f}, {12, 0.0f}, {12, 0.0f}}})}));
    EXPECT_EQ(sent[7], (CommandBytes{201, Block201Units(13, 1, 0, {{{12, 2000.0f}, {12, 0.0f}, {12, 0.0f}}})}));
    EXPECT_EQ(sent[8], (CommandBytes{202, Block202(0)}));
    // Compensated; rising levels and outputs: direction bits 0x08 and 0x04 clear.
    EXPECT_EQ(sent[9], (CommandBytes{201, Block201Units(0, (0xBF & 0xC5) | 0x02, 0x00)}));
    // The byte at index 2 is the block number. The download closes with block 249 and then 255;
    // with typed temperatures 254 takes the place of 249 at the end.
    EXPECT_EQ(sent[10].second.at(2), 249);
    EXPECT_EQ(sent[11].second.at(2), 255);
    EXPECT_EQ(F(kQuellanInfo), "已经过2点温度, 1点压力校准!");
    // The record of the download: section "0" of a fresh file.
    EXPECT_EQ(Key("0", "IDC_ADDRESS"), kQuellanDeviceId);
    EXPECT_EQ(Key("0", "IDC_PRESS1"), "1.2");
    EXPECT_EQ(Key("0", "IDC_PRESS2_1"), "2");
}

TEST_F(QuellanTempCompRecordTest, TypedTemperaturesAddTheTemperatureChannel) {
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    TypeTwoByOne("20", "60");
    Download();
    // 17 steps for two temperatures, five more commands than the download without typed
    // temperatures.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2 * 2 + 13}));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(sent[12], (CommandBytes{202, Block202(0)}));
    // The channel is a straight line through the two typed points: 40 / 15.1 is about 2.649, and
    // the offset 20 - 2.649 * 25.1 is about -46.49. An output of 40.2 then gives 60 again.
    const float slope = (60.0f - 20.0f) / (40.2f - 25.1f);
    const float offset = 20.0f - slope * 25.1f;
    ASSERT_GE(sent[13].second.size(), 3u);
    EXPECT_EQ(sent[13].second[2], 8);
    // The unit codes at bytes 5 and 10 are taken from the message itself, so this compares the
    // slope, the offset and the rest of the block but leaves the units open.
    EXPECT_EQ(sent[13].second,
              Block201Units(8, 0, 0, {{{sent[13].second[5], slope}, {sent[13].second[10], offset}, {}}}));
    // 0x40 is the one flag that SetUp leaves out, so its presence here can only come from this
    // download. With 0x02 the byte becomes 0xC7.
    EXPECT_EQ(sent[14], (CommandBytes{201, Block201Units(0, (0xBF & 0xC5) | 0x02 | 0x40, 0x00)}));
    EXPECT_EQ(sent[15].second.at(2), 254);
    EXPECT_EQ(sent[16].second.at(2), 255);
}

TEST_F(QuellanTempCompRecordTest, TheDownloadRefusesBeforeSendingAnything) {
    struct Case {
        const char* what;
        int temperatures;   // 0: no count chosen
        std::vector<std::string> outputs, temps;
        const char* refusal;
    };
    // Outputs must differ and run in one direction: 40.2 twice is refused, and so is 33.0 after
    // 40.2. Calibration temperatures go in every chosen row or in none, so 20 and 60 around an
    // empty row count as an incomplete table.
    const Case cases[] = {
        {"no count chosen", 0, {}, {}, kQuellanTableMissing},
        {"a repeated output", 3, {"25.1", "40.2", "40.2"}, {"", "", ""}, "温度传感器输出值不合理!!!"},
        {"outputs not monotonic", 3, {"25.1", "40.2", "33.0"}, {"", "", ""}, "采集值不单调，请重新采集 ! ! !"},
        {"temperatures in two of three rows", 3, {"25.1", "40.2", "50.0"}, {"20", "", "60"}, kQuellanTableMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
        // The case without a count has empty vectors, so nothing may be indexed for it.
        if (c.temperatures > 0) {
            Choose(c.temperatures, 1);
            Set(kQuellanCalLevel, "1.2");
            for (int r = 0; r < c.temperatures; ++r) {
                Set(kQuellanSensorOut[r], c.outputs[static_cast<std::size_t>(r)]);
                Set(kQuellanRowLevel[r], std::to_string(r + 1));
                Set(kQuellanCalTemp[r], c.temps[static_cast<std::size_t>(r)]);
            }
        }
        host.ClearRecords();
        AnswerBox();
        Click(kQuellanDownload);
        EXPECT_EQ(LastBox(), c.refusal);
        // The checks must come before the first command, since a refusal halfway would leave the
        // instrument with part of a table. The file check shows that no record is saved either.
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_FALSE(fs::exists(TrimFile())) << "nothing saved";
        ASSERT_TRUE(EndAndUnload());
        // Otherwise LastBox could return the refusal of the previous case when the next one shows
        // no box.
        boxes.clear();
    }
}

TEST_F(QuellanTempCompRecordTest, AnUncompensatedReadReadsEveryBlockAndASpecialUnitShowsKpa) {
    host.State().pvUnit = 253;
    StoreBlock(host.State(), 0, 0x00, 0);
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    EXPECT_EQ(F(19021), "kPa");
    host.ClearRecords();
    Click(kQuellanReadBack);
    EXPECT_EQ(F(kQuellanInfo), "没有经过温度补偿校准!");
    std::vector<std::uint8_t> blocks;
    // Keeps the block numbers of the 202 reads in the order sent; messages too short to hold one
    // are passed over.
    for (const CommandBytes& s : Sent())
        if (s.first == 202 && s.second.size() > 2) blocks.push_back(s.second[2]);
    // Thirteen reads: blocks 0, 1 and 12 once, and five rows each of 11 and 13. The flag byte 0
    // changes the text shown, not the amount read.
    EXPECT_EQ(blocks, (std::vector<std::uint8_t>{0, 1, 11, 11, 11, 11, 11, 12, 13, 13, 13, 13, 13}));
}

// ---- The records in TrimData.ini ----

TEST_F(QuellanTempCompRecordTest, ACounterOfThreeMovesOnAndAnInstrumentKeepsItsOwnSection) {
    // Three records are in use and the instrument's own lies in the middle, so writing to the
    // newest section or to the first would be noticed.
    Put("FILERECORD", "RecordCount", "3");
    PutRecord("1", "11");
    PutRecord("2", kQuellanDeviceId);
    PutRecord("3", "33");
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    Choose(2, 1);
    // Choosing the counts is enough to move the counter, before anything is downloaded.
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "4") << "section 3 is in use";
    // This instrument's record in section 2 is written again there.
    TypeTwoByOne();
    // Differs from the 1.2 already in section 2, so the rewritten record can be told from the
    // seeded one.
    Set(kQuellanCalLevel, "1.5");
    Download();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_EQ(Key("2", "IDC_PRESS1"), "1.5");
    // The counter has moved to 4, but the save goes to the instrument's own section and leaves the
    // new one empty.
    EXPECT_EQ(Key("4", "IDC_ADDRESS"), std::nullopt);
    EXPECT_EQ(Key("3", "IDC_ADDRESS"), "33");
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "4");
    ASSERT_TRUE(EndAndUnload());

    // Another instrument starts its record in section 4.
    host.State().identity.deviceId = {0x00, 0x00, 0x63};
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    TypeTwoByOne();
    Download();
    EXPECT_EQ(Key("4", "IDC_ADDRESS"), "99");
    EXPECT_EQ(Key("2", "IDC_ADDRESS"), kQuellanDeviceId);
    EXPECT_EQ(Key("2", "IDC_PRESS1"), "1.5");
}

TEST_F(QuellanTempCompRecordTest, ContinuingSearchesSixtyFourSectionsDownFromTheCounter) {
    // From 100 the search reaches down to 100 - 64 = 36. The record is therefore placed at the
    // last section found, and the second half of the test puts it at 35. Its level of 1.7 shows
    // that the page was filled from it.
    Put("FILERECORD", "RecordCount", "100");
    PutRecord("36", kQuellanDeviceId, "1.7");
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    Click(kQuellanContinue);
    EXPECT_EQ(Selection(kQuellanTempCount), 0);
    EXPECT_EQ(Selection(kQuellanPressureCount), 0);
    EXPECT_EQ(F(kQuellanCalLevel), "1.7");
    EXPECT_EQ(F(kQuellanSensorOut[1]), "40.2");
    EXPECT_EQ(F(kQuellanRowLevel[1]), "2");
    // Section 36 lies outside the save's window: the next save goes to 100.
    Download();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    EXPECT_EQ(Key("100", "IDC_ADDRESS"), kQuellanDeviceId);
    EXPECT_EQ(Key("100", "IDC_PRESS1"), "1.7");
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "100");
    ASSERT_TRUE(EndAndUnload());

    // One section lower it is not found.
    std::ofstream(TrimFile(), std::ios::trunc) << "";
    tvx::ini::testing::ClearReadCache();
    Put("FILERECORD", "RecordCount", "100");
    PutRecord("35", kQuellanDeviceId);
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    ui::test::ExpectMessageBox(ui::kIdOk, "未找到记录");
    Click(kQuellanContinue);
    EXPECT_EQ(Selection(kQuellanTempCount), -1);
    EXPECT_EQ(F(kQuellanCalLevel), "");
    // Confirms that the expected box really appeared; the empty fields alone would also fit a
    // click that did nothing.
    EXPECT_TRUE(ui::test::ScriptsDone());
}

TEST_F(QuellanTempCompRecordTest, TheNewestSettingsSkipAnEmptySection) {
    {
        // Binary mode keeps the line ends exactly as written, and the inner scope closes the
        // stream so the text is on disk before the page reads it.
        std::ofstream out(TrimFile(), std::ios::binary);
        out << "[FILERECORD]\r\nRecordCount=2\r\n[1]\r\nIDC_ADDRESS=11\r\nIDC_TEMPPOINT=3\r\nIDC_PRESSPOINT=2\r\n"
               "IDC_PRESS1=0.5\r\nIDC_PRESS2=1.5\r\nIDC_DEMTEMP1=-10\r\nIDC_DEMTEMP2=20\r\nIDC_DEMTEMP3=60\r\n"
               "IDC_TEMPSENSOR1=100\r\nIDC_PRESS1_1=0.4\r\n[2]\r\n";
    }
    tvx::ini::testing::ClearReadCache();
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    Click(kQuellanReadSettings);
    // Position 1 is 3 temperatures, and position 1 of the other list is 2 levels. They come from
    // section 1, which belongs to id 11: the newest settings are taken whichever instrument saved
    // them.
    EXPECT_EQ(Selection(kQuellanTempCount), 1);
    EXPECT_EQ(Selection(kQuellanPressureCount), 1);
    EXPECT_EQ(F(kQuellanCalLevel), "0.5");
    EXPECT_EQ(F(19010), "1.5");
    EXPECT_EQ(F(kQuellanCalTemp[2]), "60");
    EXPECT_EQ(F(kQuellanSensorOut[0]), "") << "the settings load no readings";
    EXPECT_EQ(F(kQuellanRowLevel[0]), "");
    EXPECT_EQ(Key("FILERECORD", "RecordCount"), "2") << "section 2 holds nothing";
}

TEST_F(QuellanTempCompRecordTest, RecordCountsOutsideTheTableLoadNothing) {
    struct Case {
        const char *temperatures, *pressures;
    };
    // The counts are refused when too large, 9 or 6 temperatures or 4 levels, and when not a
    // number. They size the table on the page, so they are checked before a field is filled.
    for (const Case& c : {Case{"9", "1"}, Case{"2", "x"}, Case{"6", "1"}, Case{"2", "4"}}) {
        SCOPED_TRACE(std::string(c.temperatures) + " / " + c.pressures);
        Put("FILERECORD", "RecordCount", "1");
        PutRecord("1", kQuellanDeviceId);
        Put("1", "IDC_TEMPPOINT", c.temperatures);
        Put("1", "IDC_PRESSPOINT", c.pressures);
        ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
        // Both ways of loading a record have to make the same check. The level stays empty
        // although the record holds 1.2, so nothing is loaded in part.
        for (int button : {kQuellanContinue, kQuellanReadSettings}) {
            boxes.clear();
            AnswerBox();
            Click(button);
            EXPECT_EQ(LastBox(), kQuellanBadRecord) << button;
            EXPECT_EQ(Selection(kQuellanTempCount), -1) << button;
            EXPECT_EQ(F(kQuellanCalLevel), "") << button;
        }
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(QuellanTempCompRecordTest, ARecordFileThatCannotBeWrittenIsReportedOnceAndTheDownloadGoesOn) {
    // A directory of that name makes the write fail whatever rights the test runs with, which file
    // permissions would not do for root.
    fs::create_directories(TrimFile());   // a folder where the file should be
    ASSERT_TRUE(Show(7, 2, kQuellanTempPage));
    ui::test::ExpectMessageBox(ui::kIdOk, "TrimData.ini");   // the counter at the level count
    TypeTwoByOne();
    // Counted after the typing, so the box for the counter is kept apart from the one the download
    // adds.
    const std::size_t before = ui::test::MessageBoxes().size();
    ASSERT_EQ(before, 1u);
    ui::test::ExpectMessageBox(ui::kIdOk, "TrimData.ini");
    Download();
    // A record has many keys, but the failed save may add only a single box.
    EXPECT_EQ(ui::test::MessageBoxes().size(), before + 1) << "reported once";
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{12}));
    // The full twelve commands still go out: the record is a convenience on the computer, and
    // failing to keep it must not stop the instrument's calibration.
    EXPECT_EQ(host.Commands().size(), 12u);
    EXPECT_EQ(F(kQuellanInfo), "已经过2点温度, 1点压力校准!");
    EXPECT_TRUE(fs::is_directory(TrimFile()));
    EXPECT_TRUE(ui::test::ScriptsDone());
}

}  // namespace
}  // namespace quellan::testing::tempcomp
