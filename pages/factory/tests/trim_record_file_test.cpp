// TrimData.ini on its own: where a save lands, what the searches find, and
// that a save cut off after its temporary file leaves the old record whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tvx/ini/ini.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/pages/trim_record_file.h"

namespace tvx::pages {
namespace {

namespace fs = std::filesystem;

// Gives each test a private folder with its own TrimData.ini. File() builds a new TrimRecordFile
// on every call, so what one call leaves for the next has to come through the file, not through a
// kept object. The tests place sections and counters with Put and Counter, act through File(),
// then judge the result through Doc() (parsed) or Text() (raw bytes).
class TrimRecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter keeps the
        // tests of one process apart.
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("tvx_trim_record_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(folder_);
        // The ini layer keeps what it has read beyond a single test. The cache has to be emptied
        // here, and again wherever a test changes or removes the file without going through ini.
        ini::testing::ClearReadCache();
    }
    void TearDown() override {
        // Runs also when an ASSERT ended the test early. A hook left in place would act on the
        // next test's writes and could still refer to locals of the finished one.
        ini::testing::SetWriteHook({});
        fs::remove_all(folder_);
    }
    fs::path Path() const { return folder_ / "TrimData.ini"; }
    TrimRecordFile File() const { return TrimRecordFile(Path()); }
    ini::IniDocument Doc() const {
        const auto doc = ini::IniDocument::Load(Path());
        // A file that is absent or does not load gives an empty document, so a check on it fails
        // with a plain mismatch instead of dereferencing nothing.
        return doc ? *doc : ini::IniDocument{};
    }
    std::string Text() const {
        // Binary mode keeps line ends and NUL bytes as they are, which the byte for byte
        // comparisons depend on.
        std::ifstream in(Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sections "<number>" holding the record of `id` (just the address and a tag).
    void Put(int number, const std::string& id) {
        // IDC_ADDRESS is the one key written, so a section made here has exactly one entry; the
        // overwrite test counts on that size. A failed ASSERT leaves this helper only, and the
        // calling test runs on, marked as failed.
        ASSERT_EQ(ini::WriteString(Path(), std::to_string(number), "IDC_ADDRESS", id), ini::IniStatus::Ok);
    }
    // Takes text rather than a number, so that a test can also store "-3" or "12abc".
    void Counter(const std::string& text) {
        ASSERT_EQ(ini::WriteString(Path(), "FILERECORD", "RecordCount", text), ini::IniStatus::Ok);
    }
    // Three temperatures by two pressures, with the cells beyond them empty. `sensor1` is what
    // tells one save of an instrument from a later one. `rows` keeps its default, for which a save
    // writes the five-row key set.
    static TrimRecord Record(const std::string& id, const std::string& sensor1 = "1000.000") {
        TrimRecord r;
        r.tag = "PT-101";
        r.deviceId = id;
        r.tempCount = 3;
        r.pressureCount = 2;
        r.unit = "kPa";
        r.calPressure = {"0", "100", ""};
        r.calTemp = {"-10", "20", "60", "", ""};
        r.sensorOut = {sensor1, "2000.000", "3000.000", "", ""};
        r.rowPressure[0] = {"0.51200", "99.5000", ""};
        r.rowPressure[2] = {"0.46700", "98.1000", ""};
        return r;
    }

    fs::path folder_;
};

TEST_F(TrimRecordFileTest, AFreshFileGetsSectionZeroWithEveryKeyInOrderAndNoCounter) {
    // There is no file and no counter yet; the save takes section 0 and creates the file without
    // adding a FILERECORD section.
    ASSERT_EQ(File().SaveTrimRecord(Record("66051")), ini::IniStatus::Ok);
    const ini::IniDocument doc = Doc();
    EXPECT_EQ(doc.Sections(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(doc.Keys("0"), plugin::testing::TrimRecordKeys(5));
    EXPECT_EQ(doc.Get("0", "IDC_ADDRESS"), "66051");
    EXPECT_EQ(doc.Get("0", "IDC_TEMPPOINT"), "3");
    // Array positions count from 0 and key numbers from 1: rowPressure[2][1] becomes IDC_PRESS3_2.
    EXPECT_EQ(doc.Get("0", "IDC_PRESS3_2"), "98.1000");
    EXPECT_EQ(doc.Get("0", "IDC_PRESS5_3"), "");

    // The next advancing moment moves the counter over the used section,
    // and the same instrument's next save stays in its own section.
    ASSERT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok);
    EXPECT_EQ(Doc().Get("FILERECORD", "RecordCount"), "1");
    // The counter now names the empty section 1, yet the search finds address 66051 in section 0
    // and the save goes there; section 1 is never started.
    ASSERT_EQ(File().SaveTrimRecord(Record("66051", "1111.000")), ini::IniStatus::Ok);
    EXPECT_EQ(Doc().Get("0", "IDC_TEMPSENSOR1"), "1111.000");
    EXPECT_FALSE(Doc().HasSection("1"));
    // Loading gives back what was saved.
    const TrimRecord loaded = File().LoadTrimRecord("0");
    EXPECT_EQ(loaded.tempCount, 3);
    EXPECT_EQ(loaded.pressureCount, 2);
    EXPECT_EQ(loaded.calPressure[1], "100");
    EXPECT_EQ(loaded.rowPressure[0][1], "99.5000");
}

TEST_F(TrimRecordFileTest, ASixRowRecordHoldsThirtyEightKeysAndAFiveRowOneReadsWithoutItsSixthRow) {
    TrimRecord six = Record("66051");
    six.rows = 6;
    six.tempCount = 6;
    six.calTemp[5] = "85";
    six.sensorOut[5] = "6000.000";
    six.rowPressure[5] = {"0.40000", "97.0000", ""};
    ASSERT_EQ(File().SaveTrimRecord(six), ini::IniStatus::Ok);
    EXPECT_EQ(Doc().Keys("0"), plugin::testing::TrimRecordKeys(6));
    // Six rows of five keys (temperature, sensor output, three pressures) make 30; three
    // calibration pressures, tag, address, unit and the two counts make the other 8.
    EXPECT_EQ(Doc().Keys("0").size(), 38u);
    const TrimRecord loaded = File().LoadTrimRecord("0");
    EXPECT_EQ(loaded.tempCount, 6);
    EXPECT_EQ(loaded.calTemp[5], "85");
    EXPECT_EQ(loaded.sensorOut[5], "6000.000");
    EXPECT_EQ(loaded.rowPressure[5][1], "97.0000");

    // Another instrument's five-row record: no key of a sixth row; read,
    // the sixth row is the reader's default. Rows beyond six never go in.
    ASSERT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok);
    TrimRecord five = Record("99");
    five.rows = 5;
    ASSERT_EQ(File().SaveTrimRecord(five), ini::IniStatus::Ok);
    EXPECT_EQ(Doc().Keys("1"), plugin::testing::TrimRecordKeys(5));
    // An absent key reads as "0.000", unlike a key that is present but empty, as the unused cells
    // of a saved record are.
    EXPECT_EQ(File().LoadTrimRecord("1").sensorOut[5], "0.000");
    TrimRecord many = Record("77");
    // Nine rows are cut to six on saving, so the key set equals that of a six-row record.
    many.rows = 9;
    ASSERT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok);
    ASSERT_EQ(File().SaveTrimRecord(many), ini::IniStatus::Ok);
    EXPECT_EQ(Doc().Keys("2"), plugin::testing::TrimRecordKeys(6));
}

TEST_F(TrimRecordFileTest, ASaveFindsItsRecordInTheWindowOrStartsOneInTheNewestSection) {
    struct Case {
        const char* what;
        int counter;
        int recordAt;          // where the instrument's record is
        std::string savedIn;   // where the save lands
        int found;             // FindDeviceRecord before the save
    };
    // With counter 100 the save looks at sections 37 to 100, which is 64 of them, while
    // FindDeviceRecord reaches one further down, to 36. That is why a record in 36 is found but
    // the save still starts a new one in 100. Sections above the counter are outside both
    // searches.
    const Case cases[] = {
        {"record in 37, counter 100", 100, 37, "37", 37},
        {"record in 36 fell out of the save's window", 100, 36, "100", 36},
        {"record in 35 fell out of both windows", 100, 35, "100", -1},
        {"counter 10, record in 0", 10, 0, "0", 0},
        {"counter 10, record in 11 beyond the counter", 10, 11, "10", -1},
    };
    for (const Case& c : cases) {
        fs::remove(Path());
        ini::testing::ClearReadCache();
        Counter(std::to_string(c.counter));
        Put(c.recordAt, "66051");
        // The neighbour makes sure that a section is matched by its address and not merely by
        // being in use.
        Put(c.recordAt + 1, "99");   // another instrument beside it
        EXPECT_EQ(File().FindDeviceRecord("66051"), c.found) << c.what;
        // Without a match in the window the answer is the counter's own section, not a failure
        // value; the save below must land in the section named here.
        EXPECT_EQ(File().FindTrimRecord(c.counter, "66051"), c.savedIn) << c.what;
        ASSERT_EQ(File().SaveTrimRecord(Record("66051")), ini::IniStatus::Ok) << c.what;
        EXPECT_EQ(Doc().Get(c.savedIn, "IDC_TEMPSENSOR1"), "1000.000") << c.what;
        // The save went into the instrument's own section or into an empty newest one, so the
        // counter has no reason to move.
        EXPECT_EQ(Doc().Get("FILERECORD", "RecordCount"), std::to_string(c.counter)) << c.what;
    }
}

TEST_F(TrimRecordFileTest, ASaveNeverOverwritesAnotherInstrumentsNewestRecord) {
    // The counter names section 4, which belongs to instrument 99. The save has to step on to 5
    // and take the counter with it, otherwise the counter would no longer name the newest record.
    Counter("4");
    Put(4, "99");
    ASSERT_EQ(File().SaveTrimRecord(Record("66051")), ini::IniStatus::Ok);
    EXPECT_EQ(Doc().Get("4", "IDC_ADDRESS"), "99");
    EXPECT_EQ(Doc().Keys("4").size(), 1u);
    EXPECT_EQ(Doc().Get("5", "IDC_ADDRESS"), "66051");
    EXPECT_EQ(Doc().Get("FILERECORD", "RecordCount"), "5");
}

TEST_F(TrimRecordFileTest, TheCounterAdvancesOnlyOverAUsedSection) {
    // An empty newest section is a success without a write, so no file comes into being.
    EXPECT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok);
    EXPECT_FALSE(fs::exists(Path())) << "nothing to write for an empty section 0";
    Put(0, "66051");
    ASSERT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok);
    // The first advance went from 0 to 1 over the used section; this one finds section 1 empty and
    // stays, so repeated advances leave no gaps.
    ASSERT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok);
    EXPECT_EQ(File().RecordCount(), 1) << "section 1 is still empty";
}

TEST_F(TrimRecordFileTest, TheNewestSettingsSkipEmptySections) {
    // "0" is also the answer when no used section is found, so it does not prove that section 0
    // holds a record.
    EXPECT_EQ(File().FindLatestRecord(), "0");
    Counter("3");
    Put(1, "66051");
    EXPECT_EQ(File().FindLatestRecord(), "1");
    Put(3, "77");
    EXPECT_EQ(File().FindLatestRecord(), "3");
    // A section beyond the 64 newest is not looked at.
    fs::remove(Path());
    ini::testing::ClearReadCache();
    // Counter 70 puts sections 7 to 70 in reach: the record in 6 is passed over and "0" comes
    // back, while the one in 7 is found.
    Counter("70");
    Put(6, "66051");
    EXPECT_EQ(File().FindLatestRecord(), "0");
    Put(7, "66051");
    EXPECT_EQ(File().FindLatestRecord(), "7");
}

TEST_F(TrimRecordFileTest, MissingKeysReadAsTheReadersDefaultAndANegativeCounterFindsNothing) {
    const TrimRecord none = File().LoadTrimRecord("0");
    EXPECT_EQ(none.tempCount, 0);
    EXPECT_EQ(none.pressureCount, 0);
    EXPECT_EQ(none.calTemp[0], "0.000");
    Counter("-3");
    Put(0, "66051");
    // A negative count is still a whole number and is returned as such; it is the search that
    // finds nothing, although section 0 holds the address.
    EXPECT_EQ(File().RecordCount(), -3);
    EXPECT_EQ(File().FindDeviceRecord("66051"), -1);
    Counter("12abc");
    EXPECT_EQ(File().RecordCount(), std::nullopt) << "no whole count";
    EXPECT_EQ(File().FindDeviceRecord("66051"), -1);
}

// Twelve instruments' records, and a counter that is no whole count: no
// section can be known to be the newest, so a save (and the counter's
// advance) is refused naming the file and the file stays byte for byte.
TEST_F(TrimRecordFileTest, ADamagedCounterRefusesEverySaveAndLeavesTheRecordsWhole) {
    Counter("1");
    for (int k = 1; k <= 12; ++k) {
        ASSERT_EQ(File().SaveTrimRecord(Record(std::to_string(100000 + k))), ini::IniStatus::Ok);
        // No advance after the twelfth save, so the counter rests on 12, the last used section.
        // Starting from 1, instrument 100000 + k lies in section k.
        if (k < 12) { ASSERT_EQ(File().AdvanceRecordCount(), ini::IniStatus::Ok); }
    }
    ASSERT_EQ(Doc().Get("2", "IDC_ADDRESS"), "100002");
    const std::string good = Text();
    const std::string entry = "RecordCount=12";
    ASSERT_NE(good.find(entry), std::string::npos);
    // The explicit length 3 keeps the NUL inside the string, and the split literal keeps "\0" and
    // "2" from being read as one octal escape. Among the rest are numbers that are no plain
    // integer, an empty value, and one too large for a 32-bit int.
    const std::string damaged[] = {std::string("1\0" "2", 3), "1\r\n2", "12abc", "3e38", "0x1p4", "", "1.5", "99999999999"};
    for (const std::string& counter : damaged) {
        SCOPED_TRACE(counter);
        std::string text = good;
        text.replace(text.find(entry), entry.size(), "RecordCount=" + counter);
        // Written past the ini layer to get the exact bytes onto the disk. The stream is a
        // temporary, so the file is flushed and closed at the end of this statement, before
        // anything reads it.
        std::ofstream(Path(), std::ios::binary | std::ios::trunc) << text;
        ini::testing::ClearReadCache();
        EXPECT_EQ(File().CounterRefusal(), "文件 TrimData.ini 中的 RecordCount 不是完整的数值，没有使用该文件的数据。");
        EXPECT_NE(File().SaveTrimRecord(Record("777777")), ini::IniStatus::Ok);
        EXPECT_NE(File().SaveTrimRecord(Record("100002")), ini::IniStatus::Ok) << "not even its own record";
        EXPECT_NE(File().AdvanceRecordCount(), ini::IniStatus::Ok);
        EXPECT_EQ(Text(), text);
    }
    // A whole counter behind its file (1, sections up to 12 in use): a new
    // instrument's record goes past every used section, never over one.
    std::string behind = good;
    // Section 1 is taken by 100001, and simply going one further would hit 100002 in section 2.
    // The new record has to go behind the highest used section, 12, so it lands in 13 and the
    // counter is set to 13.
    behind.replace(behind.find(entry), entry.size(), "RecordCount=1");
    std::ofstream(Path(), std::ios::binary | std::ios::trunc) << behind;
    ini::testing::ClearReadCache();
    const ini::IniDocument before = Doc();
    EXPECT_EQ(File().CounterRefusal(), "");
    ASSERT_EQ(File().SaveTrimRecord(Record("777777")), ini::IniStatus::Ok);
    const ini::IniDocument after = Doc();
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(after.Entries(std::to_string(k)), before.Entries(std::to_string(k))) << k;
    EXPECT_EQ(after.Get("13", "IDC_ADDRESS"), "777777");
    EXPECT_EQ(after.Get("FILERECORD", "RecordCount"), "13");
}

TEST_F(TrimRecordFileTest, ASaveCutOffAfterItsTemporaryFileLeavesTheOldRecordWhole) {
    ASSERT_EQ(File().SaveTrimRecord(Record("66051")), ini::IniStatus::Ok);
    const std::string before = Text();
    int calls = 0;
    ini::testing::SetWriteHook([&](ini::testing::WriteStage stage, const fs::path&) {
        ++calls;
        // Returning false stops the write at that stage. Here the temporary file has been written
        // but has not yet taken the place of the real one.
        return stage != ini::testing::WriteStage::TempWritten;
    });
    EXPECT_NE(File().SaveTrimRecord(Record("66051", "1234.000")), ini::IniStatus::Ok);
    EXPECT_EQ(calls, 1) << "the whole record is one write";
    ini::testing::SetWriteHook({});
    // Makes the following load read the disk, so that it cannot pass on contents remembered from
    // before the cut.
    ini::testing::ClearReadCache();
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(File().LoadTrimRecord("0").sensorOut[0], "1000.000");
}

TEST_F(TrimRecordFileTest, AFileThatCannotBeReadIsLeftAlone) {
    // The path exists but cannot be opened as a file. This must not be treated like a missing
    // file, for which a save would start a new one.
    fs::create_directories(Path());   // a folder where the file should be
    EXPECT_NE(File().SaveTrimRecord(Record("66051")), ini::IniStatus::Ok);
    EXPECT_TRUE(fs::is_directory(Path()));
    EXPECT_EQ(File().FindDeviceRecord("66051"), -1);
}

}  // namespace
}  // namespace tvx::pages

namespace tvx::pages {
namespace {

// What a use of a record needs, by its counts; the first key it lacks or
// holds broken is named, with the file; a record with all it needs, or no
// record at all, is not refused.
TEST(TrimRecordRefusalTest, NamesTheFirstNeededKeyThatIsMissingOrBroken) {
    // Sets `found`, which sets these records apart from the plain TrimRecord{} of the "no record"
    // case; without it the missing keys would not be a reason to refuse.
    const auto record = [](int t, int p, std::vector<std::string> missing, std::vector<std::string> broken) {
        TrimRecord r;
        r.found = true;
        r.tempCount = t;
        r.pressureCount = p;
        r.missingKeys = std::move(missing);
        r.brokenKeys = std::move(broken);
        return r;
    };
    using U = TrimRecord::Use;
    struct Case {
        const char* what;
        TrimRecord record;
        U use;
        // The number of rows the page has, which limits how many of the record's temperature rows
        // are needed.
        int rows;
        std::string refusal;
    };
    const std::string miss = "文件 TrimData.ini 缺少 ", bad = "文件 TrimData.ini 中的 ";
    const std::string tail = "，没有使用该文件的数据。";
    // With counts 3 and 2, Table needs rows 1 to 3 and columns 1 to 2: IDC_PRESS3_2 counts,
    // IDC_PRESS3_3 and IDC_TEMPSENSOR4 do not. Settings leaves out the sensor outputs but needs
    // the temperatures. "First" goes by the order of the keys and not by list: the broken
    // IDC_PRESS1 is named ahead of the missing IDC_PRESS2_1. A missing count is refused by itself,
    // since the 0 it reads as would otherwise require no rows.
    const Case cases[] = {
        {"all there", record(3, 2, {}, {}), U::Table, 5, ""},
        {"no record", TrimRecord{}, U::Table, 5, ""},
        {"a row pressure", record(3, 2, {"IDC_PRESS3_2"}, {}), U::Table, 5, miss + "IDC_PRESS3_2" + tail},
        {"a row pressure beyond the pressure count", record(3, 2, {"IDC_PRESS3_3"}, {}), U::Table, 5, ""},
        {"a row beyond the temperature count", record(3, 2, {"IDC_TEMPSENSOR4"}, {}), U::Table, 5, ""},
        {"a sensor output, for the settings", record(3, 2, {"IDC_TEMPSENSOR2"}, {}), U::Settings, 5, ""},
        {"a temperature, for the settings", record(3, 2, {"IDC_DEMTEMP3"}, {}), U::Settings, 5,
         miss + "IDC_DEMTEMP3" + tail},
        {"a calibration pressure, split", record(3, 2, {}, {"IDC_PRESS2"}), U::Settings, 5,
         bad + "IDC_PRESS2 不是完整的数值" + tail},
        {"the count", record(0, 0, {"IDC_TEMPPOINT"}, {}), U::Settings, 5, miss + "IDC_TEMPPOINT" + tail},
        {"the first of two", record(2, 1, {"IDC_PRESS2_1"}, {"IDC_PRESS1"}), U::Table, 5,
         bad + "IDC_PRESS1 不是完整的数值" + tail},
        {"a sixth row on a five-row page", record(6, 1, {"IDC_DEMTEMP6"}, {}), U::Table, 5, ""},
        {"a sixth row on the six-row page", record(6, 1, {"IDC_DEMTEMP6"}, {}), U::Table, 6,
         miss + "IDC_DEMTEMP6" + tail},
    };
    for (const Case& c : cases) EXPECT_EQ(c.record.Refusal(c.use, c.rows), c.refusal) << c.what;
}

}  // namespace
}  // namespace tvx::pages
