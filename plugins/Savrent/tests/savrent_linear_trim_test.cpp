// Page 8.1 of Savrent.so, loaded with dlopen, against the simulated Savrent
// instrument: the sensor record read on show, 2 to 9 points with rows 10 to
// 15 hidden, the read without a table, a stored count the list lacks, and
// the download with its sensor check and its failures told apart by the
// response code. Each test has a program folder of its own for Infor.sys.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"

namespace savrent::testing {
namespace savrent_linear_trim_test {
namespace {

namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kPage = 19049;
constexpr int kCount = 19018, kLinearised = 19084, kPointCount = 19085, kRangeBox = 19098;
constexpr int kRead = 19000, kDownload = 19001;
// The control ids have gaps, so rows are looked up by index: entry r of the three arrays below
// belongs to the same table row. Rows 0 to 8 are visible on this page and rows 9 to 14 exist but
// stay hidden.
constexpr std::array<int, 15> kCollected{19010, 19011, 19012, 19013, 19014, 19015, 19016, 19017,
                                         19050, 19051, 19052, 19055, 19056, 19057, 19058};
constexpr std::array<int, 15> kStandard{19059, 19060, 19061, 19062, 19063, 19064, 19065, 19066,
                                        19067, 19068, 19069, 19070, 19071, 19072, 19073};
constexpr std::array<int, 15> kAcquire{19003, 19039, 19040, 19053, 19054, 19074, 19075, 19076,
                                       19077, 19078, 19079, 19080, 19081, 19082, 19083};
constexpr std::uint8_t kKpa = 12;
constexpr const char* kFailedText = "线性化失败 ! ! !";

// The expected write of one table point: block 4, the zero-based point index, then three floats.
// The third float is 136 for each point the tests expect.
Bytes Point201(std::uint8_t i, float collected, float standardKpa) {
    return Block201(4, i, 0, std::array<float, 3>{collected, standardKpa, 136.0f});
}

// Fixture for the page's tests. The usual order is StoreTable, ShowLinear, PressRead, then
// Download, because the read fills the rows and chooses the count that the download depends on.
// The plug-in's own boxes are collected in `boxes`, while those scripted with ExpectMessageBox
// appear in ui::test::MessageBoxes(), so tests check the two separately.
class SavrentLinearTrimTest : public SavrentFixture<> {
protected:
    void SetUp() override {
        SavrentFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // Both units are kPa so that the stored standard pressures appear with the same numbers,
        // and the range write carries unit code 12.
        host.State().pvUnit = kKpa;
        host.State().rangeUnit = kKpa;
    }
    void TearDown() override {
        // The base teardown runs first, so the program folder still exists while the plug-in is
        // being shut down.
        SavrentFixture<>::TearDown();
        folder.reset();
    }
    // An active table of `n` points in the instrument: collected 10, 20, ...,
    // standard 0, 50, ... kPa.
    void StoreTable(int n, std::uint8_t state = 0xC5, std::uint8_t param2 = 0x02) {
        // Bit 0x01 of `state` marks the table as active: the default 0xC5 reads back as
        // linearised, 0xC4 does not.
        tvx::plugin::testing::StoreLinearTable(host.State(), n, state, param2);
    }
    // Page 8.1 shown, its range box cleared, what the show sent forgotten.
    ui::Window ShowLinear() {
        const ui::Window page = Show(8, 1, kPage);
        // A ticked range box adds a command 35 to the download, so it is cleared here and a test
        // that wants it ticks it again.
        if (page) ui::Button(page.Child(kRangeBox)).SetCheck(0);
        return page;
    }
    void PressRead() {
        host.ClearRecords();
        ASSERT_TRUE(Press(kPage, kRead));
    }
    // The download confirmed (and a box after it answered); what it sent.
    std::vector<CommandBytes> Download(bool boxAfter = false) {
        // The answers are queued before the press because the boxes come up while the press is
        // being handled. Set `boxAfter` only when a second plug-in box is expected, as after a
        // failed write.
        host.ClearRecords();
        AnswerBox(kBoxLeft);
        if (boxAfter) AnswerBox();
        EXPECT_TRUE(Press(kPage, kDownload));
        return Sent();
    }
    // The index in the count list, which starts at 2: three points give index 1, and -1 means
    // nothing is chosen.
    static int Selection() { return ui::ComboBox(Page(kPage).Child(kCount)).GetCurSel(); }
    // The full command sequence of a successful download of `n` points, without the optional range
    // write. Block 0 is written twice: first with the active bit clear, before the count and
    // points change, and again with it set once they are all in. For state 0xC5 that is 0xC0 and
    // then 0xC1, so bit 0x04 is dropped too. Three points make 11 commands: four before the
    // points, three points and four after them.
    static std::vector<CommandBytes> Sequence(int n, std::uint8_t state, std::uint8_t param2) {
        std::vector<CommandBytes> s{{202, Block202(48)},
                                    {202, Block202(0)},
                                    {201, Block201(0, static_cast<std::uint8_t>(state & 0xC0), param2)},
                                    {201, Block201(2, static_cast<std::uint8_t>(n), 0)}};
        // These are the values StoreTable puts in the instrument, so a download straight after a
        // read writes the same points back: for i = 2, collected 30 and standard 100.
        for (int i = 0; i < n; ++i)
            s.push_back({201, Point201(static_cast<std::uint8_t>(i), 10.0f * static_cast<float>(i + 1),
                                       50.0f * static_cast<float>(i))});
        s.push_back({202, Block202(0)});
        s.push_back({201, Block201(0, static_cast<std::uint8_t>((state & 0xC0) | 0x01), param2)});
        s.push_back({201, Block201(255, 0, 0)});
        s.push_back({201, Block201(250, 0, 0)});
        return s;
    }

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// The two reads are the two progress steps. Order matters, since a refused command 15 keeps the
// sensor record from being read at all.
TEST_F(SavrentLinearTrimTest, ShowingReadsCommandFifteenThenTheSensorRecord) {
    ASSERT_TRUE(Show(8, 1, kPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{15, {}}, {202, Block202(48)}}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SavrentLinearTrimTest, AFailedShowReadIsReportedAndThePageStillShown) {
    struct Case {
        const char* what;
        int refused;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {"command 15, no sensor record read after it", 15, {15}},
        {"the sensor record", 202, {15, 202}},
    };
    // Each case loads and unloads the plug-in itself, so that the page is shown for the first time
    // with the refusal in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        LoadAndStart();
        // Drops the commands of the start, leaving only those of the page's show to compare.
        host.ClearRecords();
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        library->setBtnDown(8, 1);
        const ui::Window page = Page(kPage);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page.IsVisible());
        EXPECT_EQ(host.Commands(), c.sent);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(kReadFailure), std::string::npos);
        EXPECT_EQ(boxes[0].caption, "警告");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(SavrentLinearTrimTest, TheListHoldsTwoToNineAndRowsTenToFifteenAreHidden) {
    const ui::Window page = ShowLinear();
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::ComboBox(page.Child(kCount)).Items(),
              (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9"}));
    // Hidden rows must still exist as controls, because larger tables are written into them.
    for (std::size_t r = 0; r < 15; ++r)
        for (int id : {kCollected[r], kStandard[r], kAcquire[r]}) {
            ASSERT_TRUE(page.Child(id)) << id;
            EXPECT_EQ(page.Child(id).IsVisible(), r < 9) << id;
        }
}

// With the active bit clear the stored count of 4 is not used: the page reads all nine visible
// points, shows them, and leaves their fields disabled with no count chosen.
TEST_F(SavrentLinearTrimTest, AReadWithoutATableReadsNinePointsAndEnablesNone) {
    StoreTable(4, 0xC4);
    ASSERT_TRUE(ShowLinear());
    PressRead();
    EXPECT_EQ(Shown(kPage, kLinearised), "否");
    EXPECT_EQ(Shown(kPage, kPointCount), "无");
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{9}));
    std::vector<CommandBytes> expected{{202, Block202(0)}, {202, Block202(2)}};
    // Eleven commands go out, blocks 0 and 2 and then nine points, while the progress counts the
    // nine points only.
    for (std::uint8_t i = 0; i < 9; ++i) expected.push_back({202, Block202(4, i)});
    EXPECT_EQ(Sent(), expected);
    // Row 3 holds the fourth point, 10 * (3 + 1) = 40, so the values are shown even though the
    // table is inactive.
    EXPECT_EQ(Shown(kPage, kCollected[3]), "40.000");
    for (std::size_t r = 0; r < 9; ++r) {
        EXPECT_FALSE(Enabled(kPage, kCollected[r])) << r;
        EXPECT_FALSE(Enabled(kPage, kStandard[r])) << r;
    }
    EXPECT_EQ(Selection(), -1);
}

// Twelve is a valid stored count but not an entry of the list, so the rows are filled and the
// selection stays at -1. Row 11 then shows collected 10 * 12 = 120 and standard 50 * 11 = 550.
TEST_F(SavrentLinearTrimTest, AStoredCountPastNineFillsTheHiddenRowsAndChoosesNothing) {
    StoreTable(12);
    ASSERT_TRUE(ShowLinear());
    PressRead();
    EXPECT_EQ(Shown(kPage, kLinearised), "是");
    EXPECT_EQ(Shown(kPage, kPointCount), "12");
    EXPECT_EQ(Selection(), -1);
    EXPECT_EQ(Shown(kPage, kCollected[11]), "120.000");
    EXPECT_EQ(Shown(kPage, kStandard[11]), "550.000");
    EXPECT_FALSE(Page(kPage).Child(kCollected[11]).IsVisible());
    // Without a chosen count a download does nothing.
    host.ClearRecords();
    ASSERT_TRUE(Press(kPage, kDownload));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SavrentLinearTrimTest, APointFileOfTwelveFillsTheHiddenRowsAndChoosesNothing) {
    std::string file = "[USERDATASTATE]\r\nTRIMPOINT=12\r\n";
    // The file has fifteen values, 0 to 140, but a count of 12, so that the test can see the count
    // and not the number of keys decide how many rows are filled.
    for (int k = 0; k < 15; ++k) {
        char key[32];
        std::snprintf(key, sizeof key, "DEMARCATEPRESS%02d=", k);
        file += key + std::to_string(10 * k) + "\r\n";
    }
    folder->Write("load.TXT", file);
    ASSERT_TRUE(ShowLinear());
    ui::test::ExpectFileDialog(folder->Path() + "load.TXT");
    ASSERT_TRUE(Press(kPage, 19133));
    EXPECT_EQ(Selection(), -1);
    // Values from the file appear as written there, without the three decimals of values read from
    // the instrument.
    EXPECT_EQ(Shown(kPage, kStandard[8]), "80");
    EXPECT_EQ(Shown(kPage, kStandard[11]), "110");
    // Row 12 stays empty although the file has 120 for it, because it lies past the count.
    EXPECT_EQ(Shown(kPage, kStandard[12]), "");
    EXPECT_FALSE(Page(kPage).Child(kStandard[11]).IsVisible());
    host.ClearRecords();
    ASSERT_TRUE(Press(kPage, kDownload));
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(boxes.empty());
}

// Runs the whole download with and without the range box, comparing every command in order.
TEST_F(SavrentLinearTrimTest, ADownloadChecksTheSensorThenWritesTheTableAndClosesWith255Then250) {
    for (bool rangeBox : {false, true}) {
        SCOPED_TRACE(rangeBox);
        StoreTable(3);
        ASSERT_TRUE(ShowLinear());
        PressRead();
        ASSERT_EQ(Selection(), 1);
        // Set after ShowLinear, which clears the box.
        ui::Button(Page(kPage).Child(kRangeBox)).SetCheck(rangeBox ? 1 : 0);
        std::vector<CommandBytes> expected = Sequence(3, 0xC5, 0x02);
        // Command 35 comes last, after the closing blocks, with the unit, the upper and then the
        // lower range value. These are the last and first standard points of the table: for three
        // points, 100 and 0 kPa.
        if (rangeBox) {
            Bytes range{kKpa};
            for (float v : {100.0f, 0.0f}) {
                const Bytes f = FloatBytes(v);
                range.insert(range.end(), f.begin(), f.end());
            }
            expected.push_back({35, range});
        }
        EXPECT_EQ(Download(), expected);
        // The range write counts as one more progress step.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{rangeBox ? 10 : 9}));
        ASSERT_EQ(boxes.size(), 1u) << "the confirmation alone";
        EXPECT_EQ(boxes[0].buttons, 2);
        EXPECT_EQ(Shown(kPage, kLinearised), "是");
        EXPECT_EQ(Shown(kPage, kPointCount), "3");
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

// The page keeps the sensor type found by an earlier read. When the download's own read of the
// record is refused, that remembered type still decides, so type 240 stops the download after this
// one command.
TEST_F(SavrentLinearTrimTest, NoSensorFromAnEarlierReadRefusesTheDownloadEvenWhenTheRecordReadFails) {
    StoreTable(3);
    sp::SetSensorRecord(host.State(), {240, 0, 0});
    ASSERT_TRUE(ShowLinear());   // the show's read finds type 240
    PressRead();
    ASSERT_EQ(Selection(), 1);
    // Set only after the show and the read have succeeded, so that it hits the download's sensor
    // check.
    host.Model().refusals.refuse(202, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdOk, kNoSensorText);
    EXPECT_EQ(Download(), (std::vector<CommandBytes>{{202, Block202(48)}}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, kNoSensorText);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, kErrorCaption);
    EXPECT_EQ(ui::test::MessageBoxes()[0].flags, unsigned{ui::kMbOk | ui::kMbIconError});
    EXPECT_EQ(boxes.size(), 1u) << "the confirmation alone";
    // Nothing was written, so the state texts keep what the read found, unlike after a failed
    // write.
    EXPECT_EQ(Shown(kPage, kLinearised), "是");
    EXPECT_EQ(Shown(kPage, kPointCount), "3");
}

TEST_F(SavrentLinearTrimTest, AFailedWriteIsToldByItsResponseCode) {
    struct Case {
        // A response code, unrelated to the command 15 that the page sends when shown.
        const char* what;
        std::uint8_t code;
        bool noSensor;
    };
    const Case cases[] = {
        {"code 15: no sensor", 15, true},
        {"another refusal", tvx::sim::rc::kInvalidSelection, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreTable(3);
        ASSERT_TRUE(ShowLinear());
        PressRead();
        ASSERT_EQ(Selection(), 1);
        // The first point's write (the third 201) is refused.
        host.Model().refusals.refuse(201, c.code, 3);
        if (c.noSensor) ui::test::ExpectMessageBox(ui::kIdOk, kNoSensorText);
        // The no-sensor text comes through the scripted message box, so only the other refusal
        // needs a second answer in the plug-in's own queue.
        const std::vector<CommandBytes> sent = Download(!c.noSensor);
        const std::vector<CommandBytes> full = Sequence(3, 0xC5, 0x02);
        // Five commands go out: the two reads, block 0, the count and the refused first point. The
        // download stops there, so neither the active bit nor the closing blocks are sent.
        EXPECT_EQ(sent, std::vector<CommandBytes>(full.begin(), full.begin() + 5));
        if (c.noSensor) {
            ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
            EXPECT_EQ(ui::test::MessageBoxes()[0].caption, kErrorCaption);
            EXPECT_EQ(boxes.size(), 1u);
        } else {
            EXPECT_TRUE(ui::test::MessageBoxes().empty());
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].text, kFailedText);
            EXPECT_EQ(boxes[1].buttons, 1);
        }
        // The instrument's table is now partly written, so the page blanks the state and the count
        // instead of showing the earlier read.
        EXPECT_EQ(Shown(kPage, kLinearised), "");
        EXPECT_EQ(Shown(kPage, kPointCount), "");
        // The box checks count from zero, so what this case left behind is cleared before the
        // next.
        boxes.clear();
        ui::test::ClearScripts();
        ASSERT_TRUE(EndAndUnload());
    }
}

}  // namespace
}  // namespace savrent_linear_trim_test
}  // namespace savrent::testing
