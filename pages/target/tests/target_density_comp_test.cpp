// The medium temperature compensation page in the target-flow room's form,
// in-process on a test profile that gives it an entry (Ulmarin gives it
// none), against the simulated Ulmarin instrument: the read of the table,
// the download with its checks and its record sequence, the spread of the
// temperatures and the table file in a folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "controls/message_box.h"
#include "target/target_commands.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/density_temp_comp_dlg.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/damaged_files.h"
#include "tvx/plugin/testing/damaged_page.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::target {
namespace {

namespace fs = std::filesystem;
using plugin::testing::Block201Units;
using plugin::testing::Bytes;
using plugin::testing::Block202;
using plugin::testing::CommandBytes;
using plugin::testing::SentWithData;
using plugin::testing::StoreBlock;
using plugin::testing::UnitValue;
using sim::InstrumentState;
using D = CDensityTempCompDlg;

// The code the simulated instrument answers with when a test makes it refuse a command.
constexpr std::uint8_t kDensityBusy = 32;

// Reads the stored target data, changes the medium and writes it back, so the remaining fields
// keep the instrument's values.
void DensityMediumOf(InstrumentState& s, std::uint8_t medium) {
    sim::target::TargetData t = sim::target::StoredTargetData(s);
    t.medium = medium;
    sim::target::SetTargetData(s, t);
}

// Record 0's flags, record 4's count and `points` points of record 11
// (temperature 10 i, density 990 + i kg/m3).
void DensityTable(InstrumentState& s, std::uint8_t first, std::uint8_t count, int points) {
    // The count and the number of stored points are separate arguments because tests need them to
    // disagree: 12 announced with ten stored, or a count of 4 that must not be asked for.
    StoreBlock(s, 0, first, 0);
    StoreBlock(s, 4, count, 0);
    for (int i = 0; i < points; ++i)
        StoreBlock(s, 11, static_cast<std::uint8_t>(i), 0, 10.0f * i, 990.0f + i, 0.0f);
}

// The expected frame of one download point in a table of two columns. The density is in kg/m3,
// already converted, and the unused third value goes out as 0.
Bytes Point201(std::uint8_t index, float temperature, float density) {
    return Block201Units(11, index, 0, {UnitValue{1, temperature}, UnitValue{2, density}, UnitValue{3, 0.0f}});
}

// Start opens a new plug-in and page for a case. The test types into the fields and calls the
// page's handlers directly, then compares the texts in boxes and the frames the instrument
// received. Answers to boxes and file dialogs have to be queued before the call that opens them.
class TargetDensityCompTest : public plugin::testing::PageHarness {
protected:
    // The module list and the form are arguments so that the fixtures derived below can run the
    // same page with another template or other options.
    explicit TargetDensityCompTest(std::vector<std::string> modules = {"target", "level", "pages", "framework"},
                                   DensityCompOptions form = DensityCompForm())
        : PageHarness(plugin::testing::PageSetup{
              {8, 2, D::kDialogId, "CDensityTempCompDlg", &plugin::MakePage<D>, plugin::HideRule::WhenVisible,
               plugin::PageOptions::Of(std::move(form))},
              std::move(modules),
              "Ulmarin",
              "ulmarin",
              0,
              &Decoder(),
              &UnitNames()}) {}

    void SetUp() override {
        PageHarness::SetUp();
        // The process number and the test name keep tests that run side by side out of each
        // other's folder. A folder left over under the same name is emptied first.
        dir = fs::temp_directory_path() / ("tvx_density_comp_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        PageHarness::TearDown();
        std::error_code ec;
        // The form with an error code does not throw, so a file that cannot be removed does not
        // fail the test.
        fs::remove_all(dir, ec);
    }

    // A fresh plug-in on an instrument of `medium`, the page shown and reset.
    D& Start(std::uint8_t medium, const plugin::testing::InstrumentSetup& more = {}) {
        // The medium is stored in the instrument here and put into the plug-in's record further
        // down. The page decides by the record, so the two are kept the same.
        Open([medium, more](InstrumentState& s) {
            DensityMediumOf(s, medium);
            if (more) more(s);
        });
        // The medium as an earlier page read it (the page reads no target data).
        hart::PluginTransport().Record().targetData.medium = medium;
        Show();
        D& page = dynamic_cast<D&>(Page());
        // Showing this form does not fill its fields, so the reset is called by hand. The records
        // are cleared after it, and what a test finds there comes from its own calls.
        page.ResetPage();
        Instrument().ClearRecords();
        return page;
    }
    // The plug-in's boxes: each text kept, answered with its left button
    // ("确定") or, for a question, `goOn` false with its right one.
    void AnswerBoxes(int count, bool goOn = true) {
        // Queues one answer per expected box, used up in order. The lambda copies goOn because it
        // runs long after this function has returned.
        for (int i = 0; i < count; ++i)
            ui::test::OnModal(controls::kMessageBoxDialogId, [this, goOn](ui::Dialog& box) {
                // The text is noted before the click, as the click closes the box.
                boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
                // A notice has its one button in the middle.
                if (!box.Item(controls::kMessageBoxLeftId).IsVisible())
                    ui::test::Click(box, controls::kMessageBoxMiddleId);
                else
                    ui::test::Click(box, goOn ? controls::kMessageBoxLeftId : controls::kMessageBoxRightId);
            });
    }
    void Type(D& page, int row, const std::string& t, const std::string& d) {
        page.SetItemText(D::kTemperatures[static_cast<std::size_t>(row)], t);
        page.SetItemText(D::kDensities[static_cast<std::size_t>(row)], d);
    }
    void Choose(D& page, int count) {
        // The list starts at the entry "2", so a count of 4 is entry 2 and a count of 10 is entry
        // 8.
        ASSERT_TRUE(ui::test::Select(page.Item(D::kCount), count - 2));
    }
    // The page's numbered messages come from the language texts. The tests below meet 1 for a
    // field that cannot be used, 2 for temperatures out of order and 3 for the question before a
    // download.
    static std::string Warning(int n) { return texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING" + std::to_string(n)); }

    // A density below 0 typed (refused at the download before any frame)
    // and given by a file (refused by name at the load); past the count, or
    // 0, a file's density is taken.
    void ExpectNegativeDensitiesRefused() {
        // The sign alone is enough: "-0" is refused although it equals 0, and blanks around the
        // number do not hide it. A plain "0" from a file is accepted further down.
        for (const char* density : {"-5", "-0", "-0.001", " -1e-3 "}) {
            SCOPED_TRACE(density);
            D& page = Start(1);
            Choose(page, 2);
            Type(page, 0, "20", "0.998");
            Type(page, 1, "25", density);
            boxes.clear();
            AnswerBoxes(1);
            page.OnDownload();
            EXPECT_EQ(boxes, (std::vector<std::string>{D::kNegativeDensityText}));
            EXPECT_TRUE(Instrument().Commands().empty());
        }
        const struct {
            const char* what;
            const char* density01;   // row 1's density in the file
            const char* density03;   // row 3's, past the count
            std::string refusal;
        } cases[] = {
            {"-5 in a used row", "-5", "0.9", "文件 neg.TXT 中的 WeightDensity01 超出允许的范围，没有使用该文件的数据。"},
            {"-0 in a used row", "-0", "0.9", "文件 neg.TXT 中的 WeightDensity01 超出允许的范围，没有使用该文件的数据。"},
            {"-5 past the count", "0.997", "-5", ""},
            {"0 is a density", "0", "0.9", ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            D& page = Start(1);
            const fs::path file = dir / "neg.TXT";
            fs::remove(file);
            // A count of 3 uses rows 0 to 2. Row 3 is written as well, to hold the density the
            // page must not judge.
            ini::WriteString(file, "TEMPTRIM", "TRIMPOINT", "3");
            const char* densities[] = {"0.998", c.density01, "0.992", c.density03};
            for (int row = 0; row < 4; ++row) {
                ini::WriteString(file, "TEMPTRIM", CompTableFile::Key(0, row), std::to_string(10 * row));
                ini::WriteString(file, "TEMPTRIM", CompTableFile::Key(1, row), densities[row]);
            }
            // The cases rewrite the same path, so a cached copy of the previous file would be read
            // without this.
            ini::testing::ClearReadCache();
            boxes.clear();
            ui::test::ExpectFileDialog(file.string());
            if (!c.refusal.empty()) AnswerBoxes(1);
            page.OnLoadFile();
            if (!c.refusal.empty()) {
                EXPECT_EQ(boxes, (std::vector<std::string>{c.refusal}));
                // A refused load leaves the page reset: no count is chosen and the fields are
                // empty, even for rows of the file that were good.
                EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), -1);
                EXPECT_EQ(Shown(D::kDensities[1]), "");
                continue;
            }
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Shown(D::kDensities[1]), c.density01);
            // The count 3 is entry 1 of the list, which starts at 2.
            EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), 1);
        }
    }

    // Removed and created again for each test, so a file found in it was written by that test.
    fs::path dir;
    // The texts of the answered boxes, oldest first. They pile up, so a test with several cases
    // clears the list between them.
    std::vector<std::string> boxes;
};

// ---- Read ----

TEST_F(TargetDensityCompTest, ACompensationOfTwelvePointsReadsAndEnablesTen) {
    // Bit 0x02 in the first byte of record 0 says the table is in use. The instrument announces 12
    // points, but the page has ten rows, so the count is cut to ten before it is shown or used for
    // reading.
    D& page = Start(1, [](InstrumentState& s) { DensityTable(s, 0x02, 12, 10); });
    page.OnRead();
    EXPECT_EQ(Shown(D::kPointCount), "10");
    EXPECT_EQ(Shown(D::kState), "是");
    EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), 8) << "the entry \"10\"";
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{10}));
    // Twelve reads in a fixed order: the flags, the count, then the points by index from 0 to 9.
    std::vector<CommandBytes> expected{{202, Block202(0)}, {202, Block202(4)}};
    for (std::uint8_t i = 0; i < 10; ++i) expected.push_back({202, Block202(11, i)});
    EXPECT_EQ(SentWithData(Instrument()), expected);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(page.Item(D::kTemperatures[static_cast<std::size_t>(i)]).IsEnabled()) << i;
        EXPECT_TRUE(page.Item(D::kDensities[static_cast<std::size_t>(i)]).IsEnabled()) << i;
    }
    EXPECT_EQ(Shown(D::kTemperatures[3]), "30.000");
    EXPECT_EQ(Shown(D::kDensities[3]), "0.993") << "liquid: kg/m3 shown in g/cm3";
}

// Without the flag, or without an answer about it, the points are still fetched for display. The
// count stays empty and the rows cannot be edited.
TEST_F(TargetDensityCompTest, WithoutACompensationTenPointsAreShownInDisabledRows) {
    const struct {
        const char* what;
        bool stateRefused;
    } cases[] = {{"not compensated", false}, {"record 0 refused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the refused case the instrument does hold the flag, so the shown "否" comes from the
        // failed read and not from the stored byte.
        const std::uint8_t first = c.stateRefused ? 0x02 : 0x00;
        D& page = Start(0, [first](InstrumentState& s) { DensityTable(s, first, 4, 10); });
        if (c.stateRefused) Instrument().Model().refusals.refuse(202, kDensityBusy);
        page.OnRead();
        EXPECT_EQ(Shown(D::kState), "否");
        EXPECT_EQ(Shown(D::kPointCount), "");
        EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), -1);
        const std::vector<int> commands = Instrument().Commands();
        // One read of record 0 and ten of record 11 make 11. The stored count of 4 is not asked
        // for, so it cannot limit the rows.
        EXPECT_EQ(commands.size(), 11u) << "record 0 and ten points, no record 4";
        EXPECT_EQ(Shown(D::kTemperatures[9]), "90.000");
        EXPECT_EQ(Shown(D::kDensities[9]), "999.000") << "gas: kg/m3 as stored";
        for (int id : D::kTemperatures) EXPECT_FALSE(page.Item(id).IsEnabled()) << id;
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(TargetDensityCompTest, AFailedPointLeavesItsRowEmptyAndTheNextIsRead) {
    D& page = Start(1, [](InstrumentState& s) { DensityTable(s, 0x02, 3, 3); });
    // Old text in the row that fails: it has to be cleared, or it would pass for a value of the
    // instrument.
    page.SetItemText(D::kTemperatures[0], "typed before");
    // 202: record 0, record 4, then point 0.
    Instrument().Model().refusals.refuse(202, kDensityBusy, 3);
    page.OnRead();
    EXPECT_EQ(Shown(D::kTemperatures[0]), "");
    EXPECT_EQ(Shown(D::kDensities[0]), "");
    EXPECT_EQ(Shown(D::kTemperatures[1]), "10.000");
    // The point after the failed one and the last one are in their own rows, so a failure does not
    // shift the table. 992 kg/m3 is shown as 0.992.
    EXPECT_EQ(Shown(D::kDensities[2]), "0.992");
    // Two reads for the flags and the count and three for the points: the refused point is not
    // asked for again.
    EXPECT_EQ(Instrument().Commands().size(), 5u);
}

// ---- Download ----

TEST_F(TargetDensityCompTest, FourLiquidPointsGoOutInTheirSequence) {
    // Both bytes start with bits set that the download has to clear and others it has to leave, so
    // a write that ignored the old value would be seen.
    D& page = Start(1, [](InstrumentState& s) { StoreBlock(s, 0, 0xFF, 0x05); });
    Choose(page, 4);
    const char* temperatures[] = {"-20", "10", "40", "70"};
    const char* densities[] = {"0.998", "0.997", "0.992", "0.978"};
    for (int i = 0; i < 4; ++i) Type(page, i, temperatures[i], densities[i]);
    AnswerBoxes(1);
    page.OnDownload();
    EXPECT_EQ(boxes, (std::vector<std::string>{Warning(3)}));
    // Eleven steps for eleven frames. Record 0 goes from 0xFF to 0xDD first, which switches the
    // table off while its points are replaced. It is read again and written as 0xDF, with 0x02
    // back on, and its second byte goes from 0x05 to 0x01 because the temperatures rise.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{11}));
    // The mask 0xDD clears the compensation and the zero trim; the second
    // read sees what the first write left.
    EXPECT_EQ(SentWithData(Instrument()),
              (std::vector<CommandBytes>{{202, Block202(0)},
                                         {201, Block201Units(0, 0xDD, 0x05)},
                                         {201, Block201Units(4, 4, 0)},
                                         {201, Point201(0, -20.0f, 998.0f)},
                                         {201, Point201(1, 10.0f, 997.0f)},
                                         {201, Point201(2, 40.0f, 992.0f)},
                                         {201, Point201(3, 70.0f, 978.0f)},
                                         {202, Block202(0)},
                                         {201, Block201Units(0, 0xDF, 0x01)},
                                         {201, Block201Units(249)},
                                         {201, Block201Units(255)}}));
    EXPECT_EQ(Shown(D::kState), "是");
    // After a download the count is shown with its suffix, while a read shows the bare number.
    EXPECT_EQ(Shown(D::kPointCount), "4点");
}

// A point read and left as it stands goes back as the instrument held it,
// not as its three decimals; a typed one is converted from g/cm3; one read
// under another medium is converted as typed.
TEST_F(TargetDensityCompTest, AnUntouchedPointGoesBackAsReadATypedOneConverted) {
    // The sent value depends on three things: whether the field was edited, the medium at the time
    // of the download, and whether a read has happened under that medium.
    const struct {
        const char* what;
        const char* typedDensity;   // row 1 (null: left as read)
        std::uint8_t mediumAfter;   // the medium of the download
        bool readAgain;             // a new read under that medium
        float density0, density1;   // kg/m3 as sent for rows 0 and 1
    } cases[] = {
        {"untouched", nullptr, 1, false, 998.2f, 995.1234f},
        {"one typed", "1.05", 1, false, 998.2f, 1050.0f},
        {"the medium changed", nullptr, 0, false, 0.998f, 0.995f},
        {"read again", nullptr, 1, true, 998.2f, 995.1234f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        D& page = Start(1, [](InstrumentState& s) {
            StoreBlock(s, 0, 0x02, 0);
            StoreBlock(s, 4, 2, 0);
            StoreBlock(s, 11, 0, 0, 20.0f, 998.2f, 0.0f);
            StoreBlock(s, 11, 1, 0, 30.0f, 995.1234f, 0.0f);
        });
        // The fields now show three decimals, 0.998 and 0.995. Sending those would give 998 and
        // 995, so only a value kept from the read can give back 998.2 and 995.1234.
        page.OnRead();
        ASSERT_EQ(Shown(D::kDensities[0]), "0.998");
        ASSERT_EQ(Shown(D::kDensities[1]), "0.995");
        if (c.typedDensity) page.SetItemText(D::kDensities[1], c.typedDensity);
        // Changes the medium without a reset, so the shown texts stay. Under gas nothing is
        // multiplied and 0.998 goes out as it stands.
        hart::PluginTransport().Record().targetData.medium = c.mediumAfter;
        if (c.readAgain) page.OnRead();
        Instrument().ClearRecords();
        AnswerBoxes(1);
        page.OnDownload();
        const std::vector<CommandBytes> sent = SentWithData(Instrument());
        // Nine frames for two points: the flags read and written, the count, two points, the flags
        // again read and written, and two closing records. The points are therefore at 3 and 4.
        ASSERT_EQ(sent.size(), 9u);
        EXPECT_EQ(sent[3], (CommandBytes{201, Point201(0, 20.0f, c.density0)}));
        EXPECT_EQ(sent[4], (CommandBytes{201, Point201(1, 30.0f, c.density1)}));
        boxes.clear();
    }
}

// Equal neighbours are refused. A rising table clears bit 0x04 in the second byte of record 0 and
// a falling one sets it. The byte starts as 0x04, so the rising case has to change it.
TEST_F(TargetDensityCompTest, TheTemperaturesSetTheDirectionOrRefuseTheTable) {
    const struct {
        const char* first;
        const char* second;
        int warning;           // 0: sent
        std::uint8_t second0;  // record 0's second byte at the end
    } cases[] = {{"20", "20", 2, 0}, {"20", "25", 0, 0x00}, {"25", "20", 0, 0x04}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        D& page = Start(0, [](InstrumentState& s) { StoreBlock(s, 0, 0x00, 0x04); });
        Choose(page, 2);
        Type(page, 0, c.first, "1.205");
        Type(page, 1, c.second, "1.200");
        boxes.clear();
        AnswerBoxes(1);
        page.OnDownload();
        if (c.warning != 0) {
            EXPECT_EQ(boxes, (std::vector<std::string>{Warning(c.warning)}));
            // The order is checked before the first frame, so a refused table leaves the
            // instrument's compensation as it was.
            EXPECT_TRUE(Instrument().Commands().empty());
            continue;
        }
        const std::vector<CommandBytes> sent = SentWithData(Instrument());
        ASSERT_EQ(sent.size(), 9u);
        EXPECT_EQ(sent[3].second, Point201(0, std::stof(c.first), 1.205f)) << "gas: sent as typed";
        // Frame 6 is the second write of record 0, which switches the table on: 0x00 becomes 0x02.
        EXPECT_EQ(sent[6].second, Block201Units(0, 0x02, c.second0));
    }
}

TEST_F(TargetDensityCompTest, TenPointsWhoseLastBreaksTheOrderAreRefused) {
    D& page = Start(1);
    Choose(page, 10);
    // The temperatures run from -10 to 70 in steps of ten and the last falls back to 65. Only the
    // final pair is wrong, so a check that stopped one row early would let it through.
    for (int i = 0; i < 10; ++i) Type(page, i, std::to_string(i == 9 ? 65 : 10 * (i - 1)), "1");   // ..., 60, 70, 65
    AnswerBoxes(1);
    page.OnDownload();
    EXPECT_EQ(boxes, (std::vector<std::string>{Warning(2)}));
    EXPECT_TRUE(Instrument().Commands().empty());
}

// Covers both columns, the first row and a later one. The last case is a valid float as typed, but
// times 1000 it is 1e39, more than a float holds, so the range has to be judged after the
// conversion.
TEST_F(TargetDensityCompTest, AnEmptyOrUnreadableUsedFieldIsRefusedBeforeAnyFrame) {
    const struct {
        const char* what;
        int row;
        const char* temperature;
        const char* density;
    } cases[] = {{"empty density", 1, "25", ""},
                 {"empty temperature", 0, "", "1"},
                 {"not a number", 1, "25", "abc"},
                 {"blanks only", 1, "25", " "},
                 {"past a float in kg/m3", 1, "25", "1e36"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        D& page = Start(1);
        Choose(page, 2);
        Type(page, 0, "20", "1");
        Type(page, 1, "25", "1");
        // Overwrites one of the two good rows, so a case has exactly one thing wrong with it.
        Type(page, c.row, c.temperature, c.density);
        // A row beyond the count may be empty or anything.
        Type(page, 2, "", "abc");
        boxes.clear();
        AnswerBoxes(1);
        page.OnDownload();
        EXPECT_EQ(boxes, (std::vector<std::string>{Warning(1)}));
        EXPECT_TRUE(Instrument().Commands().empty());
    }
}

TEST_F(TargetDensityCompTest, TheQuestionGoesOnOnlyOnItsOkButton) {
    D& page = Start(1);
    Choose(page, 2);
    Type(page, 0, "20", "1");
    Type(page, 1, "25", "1");
    AnswerBoxes(1, false);
    page.OnDownload();
    // Closing the question with Escape has to count as a no, just like the right button used for
    // the first download.
    ui::test::OnModal(controls::kMessageBoxDialogId,
                      [](ui::Dialog& box) { ui::test::PressKey(box.GetWindow(), ui::Key::Escape); });
    page.OnDownload();
    EXPECT_TRUE(Instrument().Commands().empty());
    // Without a count nothing at all.
    ui::ComboBox(page.Item(D::kCount)).SetCurSel(-1);
    page.OnDownload();
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// A failure near the end comes after the flags have been written. The page then stops claiming a
// state it has not confirmed, but keeps what the user typed for another try.
TEST_F(TargetDensityCompTest, ARefusedEndRecordEndsTheDownloadWithTheFailureBox) {
    D& page = Start(1);
    Choose(page, 4);
    for (int i = 0; i < 4; ++i) Type(page, i, std::to_string(10 * i), "0.99" + std::to_string(i));
    // Filled by hand so that the clearing after the failure can be seen; both would be empty
    // otherwise.
    page.SetItemText(D::kState, "是");
    page.SetItemText(D::kPointCount, "4点");
    // 201: record 0, record 4, four points, record 0, then 249.
    Instrument().Model().refusals.refuse(201, kDensityBusy, 8);
    AnswerBoxes(2);
    page.OnDownload();
    EXPECT_EQ(boxes, (std::vector<std::string>{Warning(3), D::kFailedText}));
    EXPECT_EQ(Shown(D::kState), "");
    EXPECT_EQ(Shown(D::kPointCount), "");
    EXPECT_EQ(Shown(D::kDensities[3]), "0.993") << "the typed fields stay";
    EXPECT_EQ(Instrument().Commands().back(), 201);
    // Ten frames are two reads and eight writes, so the refused frame is neither repeated nor
    // followed by 255.
    EXPECT_EQ(Instrument().Commands().size(), 10u) << "nothing after the refused 249";
    // The compensation flag is set already (step 11 done).
    EXPECT_EQ(sim::pressure::StoredCalBlock(Instrument().State(), 0).param1 & 0x02, 0x02);
}

// ---- Count and spread ----

TEST_F(TargetDensityCompTest, TheCountEnablesItsRowsAndTheSpreadFillsTheTemperatures) {
    D& page = Start(1);
    // Choosing a count enables that many rows and leaves the rest disabled, so a user cannot type
    // into a row that would not be sent.
    Choose(page, 4);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(page.Item(D::kTemperatures[static_cast<std::size_t>(i)]).IsEnabled(), i < 4) << i;
        EXPECT_EQ(page.Item(D::kDensities[static_cast<std::size_t>(i)]).IsEnabled(), i < 4) << i;
    }
    page.SetItemText(D::kDensities[0], "0.998");
    page.OnSpreadTemperatures();
    // The reset put 70 and -20 into the limits. Four rows have three gaps of 30 degrees, so both
    // limits are themselves points of the table.
    const char* spread[] = {"-20.000", "10.000", "40.000", "70.000"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(D::kTemperatures[static_cast<std::size_t>(i)]), spread[i]) << i;
    EXPECT_EQ(Shown(D::kTemperatures[4]), "");
    EXPECT_EQ(Shown(D::kDensities[0]), "0.998") << "densities untouched";

    Choose(page, 10);
    // A step that is no exact binary fraction: 0.1 over nine gaps. Row 3 gets 0.0333, shown as
    // 0.033.
    page.SetItemText(D::kUpper, "0.1");
    page.SetItemText(D::kLower, "0");
    page.OnSpreadTemperatures();
    EXPECT_EQ(Shown(D::kTemperatures[9]), "0.100") << "row 9 gets the upper limit itself";
    EXPECT_EQ(Shown(D::kTemperatures[3]), "0.033");
}

TEST_F(TargetDensityCompTest, ALimitThatIsNoNumberChangesNothing) {
    D& page = Start(1);
    Choose(page, 3);
    page.SetItemText(D::kTemperatures[1], "5");
    // The second character is the letter O. A parser that stopped there would take the limit for
    // 7, so the text has to be a number to its end.
    page.SetItemText(D::kUpper, "7O");
    AnswerBoxes(1);
    page.OnSpreadTemperatures();
    EXPECT_EQ(boxes, (std::vector<std::string>{D::kUnreasonableText}));
    // Row 1 keeps its 5 and row 0 stays empty: both limits are checked before the first row is
    // written.
    EXPECT_EQ(Shown(D::kTemperatures[1]), "5");
    EXPECT_EQ(Shown(D::kTemperatures[0]), "");
}

// The medium decides the name and the density unit shown, and a medium that is neither gas nor
// liquid leaves the unit empty. Write protection locks the count and the download, while reading
// and loading a file stay possible.
TEST_F(TargetDensityCompTest, TheResetFollowsTheMediumAndTheProtection) {
    const struct {
        std::uint8_t medium;
        const char* name;
        const char* unit;
        std::uint8_t writeProtect;
    } cases[] = {{0, "气体", "kg/m3", 0}, {1, "液体", "g/cm3", 1}, {7, "未知", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened without Start, which resets the page at once. Here the record must be set before
        // the page is shown, and the showing itself must send nothing.
        Open();
        hart::PluginTransport().Record().targetData.medium = c.medium;
        hart::PluginTransport().Record().writeProtect = c.writeProtect;
        Show();
        D& page = dynamic_cast<D&>(Page());
        EXPECT_TRUE(Instrument().Commands().empty()) << "showing reads nothing";
        page.ResetPage();
        EXPECT_EQ(Shown(D::kMedium), c.name);
        EXPECT_EQ(Shown(D::kUnitLabel), c.unit);
        EXPECT_EQ(Shown(D::kUpper), "70");
        EXPECT_EQ(Shown(D::kLower), "-20");
        EXPECT_EQ(Shown(D::kTemperatureUnit), "℃");
        EXPECT_EQ(page.Item(D::kCount).IsEnabled(), c.writeProtect != 1);
        EXPECT_EQ(page.Item(D::kDownload).IsEnabled(), c.writeProtect != 1);
        EXPECT_TRUE(page.Item(D::kRead).IsEnabled());
        EXPECT_TRUE(page.Item(D::kLoadFile).IsEnabled());
    }
}

// ---- The table file ----

TEST_F(TargetDensityCompTest, ASavedTableLoadsItsCountAndRowsBack) {
    // Takes one file through its whole life: saved, checked key by key, loaded over another table,
    // and loaded again with a key missing.
    D& page = Start(1);
    Choose(page, 3);
    for (int i = 0; i < 3; ++i) Type(page, i, std::to_string(20 + i), "0.99" + std::to_string(i));
    const fs::path file = dir / "table.TXT";
    ui::test::ExpectFileDialog(file.string());
    page.OnSaveFile();
    const std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get("TEMPTRIM", "TRIMPOINT"), "3");
    EXPECT_EQ(doc->Get("TEMPTRIM", "temperature01"), "21");
    // Rows past the count are written too, with empty values, so a file always lists ten rows for
    // a column.
    EXPECT_EQ(doc->Get("TEMPTRIM", "temperature03"), "");
    EXPECT_EQ(doc->Get("TEMPTRIM", "WeightDensity02"), "0.992");
    EXPECT_EQ(doc->Get("TEMPTRIM", "WeightDensity09"), "");
    std::ifstream in(file);
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) keys.push_back(line.substr(0, eq));
    // One count and ten keys for each of the two columns. The order matters here: the count comes
    // first, then the temperatures and then the densities.
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[0], "TRIMPOINT");
    EXPECT_EQ(keys[1], "temperature00");
    EXPECT_EQ(keys[10], "temperature09");
    EXPECT_EQ(keys[11], "WeightDensity00");
    EXPECT_EQ(keys[20], "WeightDensity09");

    // Another table typed over it; the load puts rows 2, 1, 0 back only.
    for (int i = 0; i < 5; ++i) Type(page, i, "x", "y");
    // Five rows were overtyped and the file has three. Rows 3 and 4 can only become empty through
    // the reset that comes before the values are put in.
    ui::test::ExpectFileDialog(file.string());
    page.OnLoadFile();
    EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), 1) << "the entry \"3\"";
    // The text comes back as it was typed, "20" and not "20.000": the file holds the fields'
    // texts.
    EXPECT_EQ(Shown(D::kTemperatures[0]), "20");
    EXPECT_EQ(Shown(D::kTemperatures[1]), "21");
    EXPECT_EQ(Shown(D::kDensities[2]), "0.992");
    EXPECT_EQ(Shown(D::kTemperatures[3]), "") << "the reset emptied the rest";
    EXPECT_TRUE(page.Item(D::kTemperatures[2]).IsEnabled());
    EXPECT_FALSE(page.Item(D::kTemperatures[3]).IsEnabled());

    // Row 0's temperature key missing: the load is refused by name after
    // the reset, so nothing of the file or the table before it is shown.
    for (int i = 0; i < 3; ++i) Type(page, i, "x", "y");
    {
        std::optional<ini::IniDocument> edited = ini::IniDocument::Load(file);
        ASSERT_TRUE(edited);
        edited->RemoveKey("TEMPTRIM", "temperature00");
        ASSERT_EQ(edited->Save(file), ini::IniStatus::Ok);
        // The path was read a moment ago, so the cached copy still has the key that was just
        // removed.
        ini::testing::ClearReadCache();
    }
    ui::test::ExpectFileDialog(file.string());
    AnswerBoxes(1);
    page.OnLoadFile();
    EXPECT_EQ(boxes, (std::vector<std::string>{"文件 table.TXT 缺少 temperature00，没有使用该文件的数据。"}));
    EXPECT_EQ(Shown(D::kTemperatures[0]), "");
    EXPECT_EQ(Shown(D::kDensities[2]), "");
    // The count is gone as well, so a download after this refusal has no table to send.
    EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), -1);
    EXPECT_FALSE(page.Item(D::kTemperatures[0]).IsEnabled());
}

// A density below 0 is no density: typed, the download refuses it before
// any frame; from a file, the load refuses it naming the file and the key
// (a row the count does not use may hold anything).
TEST_F(TargetDensityCompTest, ANegativeDensityIsRefusedTypedAndFromAFile) { ExpectNegativeDensitiesRefused(); }

// The same on the form that shows itself (the Dalvine entry's: the target
// data read at every show).
class ShownDensityCompTest : public TargetDensityCompTest {
protected:
    // Changes only the form. The target data this form reads while it is shown are cleared from
    // the records in Start, so the shared check still expects no frame.
    ShownDensityCompTest() : TargetDensityCompTest({"target", "level", "pages", "framework"}, ShownDensityCompForm()) {}
};

// Runs the shared check on this form, where the medium comes from the instrument at the show.
// Start stores the same medium in both places.
TEST_F(ShownDensityCompTest, ANegativeDensityIsRefusedTypedAndFromAFile) { ExpectNegativeDensitiesRefused(); }

// A file that is gone, or a folder, where the dialog chose a file: named,
// and the page keeps the table it showed (one just read back included).
TEST_F(TargetDensityCompTest, AFileThatCannotBeReadNamesItselfAndLeavesThePage) {
    // A folder whose name looks like a table file: the path exists, but it cannot be read as one.
    fs::create_directories(dir / "folder.TXT");
    for (const char* name : {"gone.TXT", "folder.TXT"}) {
        SCOPED_TRACE(name);
        D& page = Start(1, [](InstrumentState& s) { DensityTable(s, 0x02, 3, 3); });
        // Fills the page first, since the point is what survives. A file that cannot be opened is
        // reported before the reset, unlike a file with a bad key, which leaves the page empty.
        page.OnRead();
        const std::string read = Shown(D::kDensities[2]);
        ASSERT_FALSE(read.empty());
        const int count = ui::ComboBox(page.Item(D::kCount)).GetCurSel();
        boxes.clear();
        ui::test::ExpectFileDialog((dir / name).string());
        AnswerBoxes(1);
        page.OnLoadFile();
        EXPECT_EQ(boxes, (std::vector<std::string>{"文件 " + std::string(name) + " 无法读取"}));
        EXPECT_EQ(Shown(D::kDensities[2]), read);
        EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), count);
        EXPECT_TRUE(page.Item(D::kDensities[2]).IsEnabled());
    }
}

// A number outside the range is not reported in a box: the page is just reset and left without a
// count. Only a missing key is refused by name.
TEST_F(TargetDensityCompTest, ACountOutsideTwoToTenLoadsNoRow) {
    const struct {
        const char* what;
        const char* count;   // nullptr: no key
    } cases[] = {{"twelve", "12"}, {"zero", "0"}, {"one", "1"}, {"missing", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        D& page = Start(1);
        const fs::path file = dir / (std::string(c.what) + ".TXT");
        if (c.count) ini::WriteString(file, "TEMPTRIM", "TRIMPOINT", c.count);
        // Row 0 has a value in the file, so the empty field below shows that no row was loaded,
        // not that there was nothing to load.
        ini::WriteString(file, "TEMPTRIM", "temperature00", "33");
        ini::testing::ClearReadCache();
        // A count and texts from before the load. They have to disappear in these cases as well.
        Choose(page, 4);
        Type(page, 0, "typed", "typed");
        ui::test::ExpectFileDialog(file.string());
        if (!c.count) AnswerBoxes(1);
        page.OnLoadFile();
        // No count at all: refused by name as well.
        if (!c.count) { EXPECT_EQ(boxes, (std::vector<std::string>{"文件 missing.TXT 缺少 TRIMPOINT，没有使用该文件的数据。"})); }
        EXPECT_EQ(ui::ComboBox(page.Item(D::kCount)).GetCurSel(), -1);
        EXPECT_EQ(Shown(D::kTemperatures[0]), "");
        EXPECT_FALSE(page.Item(D::kTemperatures[0]).IsEnabled());
        EXPECT_EQ(Shown(D::kUpper), "70");
    }
}

// The damaged-file table on the target-flow room's form: four liquid
// points (-20, 10, 40, 70 degC; 0.998, 0.997, 0.992, 0.978 g/cm3) loaded
// and downloaded; a damaged table is refused by name and sends nothing.
TEST_F(TargetDensityCompTest, ADamagedTableIsRefusedByNameAndSendsNothing) {
    using plugin::testing::Damage;
    // Built by hand, so the damage cases know the exact text they replace. Like a saved file it
    // lists ten rows for each column, with rows 4 to 9 empty.
    std::string file = "[TEMPTRIM]\r\nTRIMPOINT=4\r\n";
    const char* t[] = {"-20.000", "10.000", "40.000", "70.000"};
    const char* d[] = {"0.998", "0.997", "0.992", "0.978"};
    for (int i = 0; i < 10; ++i) file += CompTableFile::Key(0, i) + "=" + (i < 4 ? t[i] : "") + "\r\n";
    for (int i = 0; i < 10; ++i) file += CompTableFile::Key(1, i) + "=" + (i < 4 ? d[i] : "") + "\r\n";
    // Loads and then downloads, whatever the load did. After a refused load there is no count, so
    // the download returns without a frame or a question, and the run holds just the message about
    // the file.
    const auto run = [this](const std::string& text) {
        D& page = Start(1);
        const fs::path path = dir / "table.TXT";
        plugin::testing::WriteBytes(path, text);
        boxes.clear();
        // The number of boxes differs between the damages, so they are answered as they come.
        // Scripts left over are cleared at the end, before the next run.
        plugin::testing::AnswerEveryBox(boxes);
        ui::test::ExpectFileDialog(path.string());
        page.OnLoadFile();
        page.OnDownload();
        ui::test::ClearScripts();
        return plugin::testing::PageRun{SentWithData(Instrument()), boxes};
    };
    // The run on the good file is the measure for the rest: a damaged file has to be refused or
    // give exactly these frames and boxes.
    const plugin::testing::PageRun undamaged = run(file);
    ASSERT_GE(undamaged.sent.size(), 5u);
    // Record 0 read and written, the count, point 0, then point 1.
    EXPECT_EQ(undamaged.sent[4], (CommandBytes{201, Point201(1, 10.0f, 997.0f)}));
    EXPECT_EQ(undamaged.boxes, (std::vector<std::string>{Warning(3)})) << "only the question";

    const auto missing = [](const std::string& key) { return "文件 table.TXT 缺少 " + key + "，没有使用该文件的数据。"; };
    const auto broken = [](const std::string& key) {
        return "文件 table.TXT 中的 " + key + " 不是完整的数值，没有使用该文件的数据。";
    };
    std::vector<Damage> damages;
    // A first row, a middle one and the last row in use, from both columns. The last argument but
    // one is the warning of the download, for a damage that the load lets through as text.
    for (const auto& [key, good] : std::vector<std::pair<std::string, std::string>>{
             {"temperature00", "-20.000"}, {"WeightDensity01", "0.997"}, {"WeightDensity03", "0.978"}})
        for (Damage dm : plugin::testing::ValueDamages(key, good, broken(key), missing(key), Warning(1),
                                                       plugin::testing::ValueKind::TypedNumber))
            damages.push_back(std::move(dm));
    for (Damage dm : plugin::testing::ValueDamages("TRIMPOINT", "4", "", missing("TRIMPOINT"), broken("TRIMPOINT")))
        damages.push_back(std::move(dm));
    // A well-formed number, but far too large for a whole count, so it has to be refused before it
    // is converted to one.
    damages.push_back({"3e38 points", "TRIMPOINT=4", "TRIMPOINT=3e38", false, broken("TRIMPOINT")});
    damages.push_back({"row 0's temperature removed", "temperature00=-20.000\r\n", "", false, missing("temperature00")});
    // A density the download refuses typed.
    damages.push_back({"a negative density", "WeightDensity01=0.997", "WeightDensity01=-5", false,
                       "文件 table.TXT 中的 WeightDensity01 超出允许的范围，没有使用该文件的数据。"});
    // The literal is split after \0 because a digit right behind it would be read as part of the
    // escape. The length 17 is given since the text goes on past the zero byte. Row 6 is not used
    // by a count of 4, so no refusal is expected.
    damages.push_back({"a NUL in a row the count does not use", "temperature06=", std::string("temperature06=1\0" "2", 17),
                       false, ""});
    for (Damage dm : plugin::testing::FileDamages(file)) damages.push_back(std::move(dm));
    plugin::testing::ExpectRefusedOrUnchanged("table.TXT", file, damages, undamaged, run);
}

TEST_F(TargetDensityCompTest, AFileThatCannotBeWrittenIsReportedOnce) {
    D& page = Start(1);
    Choose(page, 2);
    Type(page, 0, "20", "1");
    // The folder in between does not exist and saving does not create it, so the write fails.
    const fs::path file = dir / "missing folder" / "table.TXT";
    ui::test::ExpectFileDialog(file.string());
    ui::test::ExpectMessageBox(ui::kIdOk, D::kFileFailedText);
    page.OnSaveFile();
    const auto shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, D::kFileFailedText);
    EXPECT_FALSE(fs::exists(file));

    // Without a count no dialog at all.
    ui::ComboBox(page.Item(D::kCount)).SetCurSel(-1);
    page.OnSaveFile();
    EXPECT_TRUE(ui::test::ScriptsDone());
}


// ---- A form of three columns ----

// The room's template with a third column of fields, in a module of the test.
constexpr std::array<int, 10> kThirdColumn{19170, 19171, 19172, 19173, 19174, 19175, 19176, 19177, 19178, 19179};
// A name of its own, so the changed template stands beside the room's and does not replace it for
// other tests.
constexpr const char* kThreeColumnModule = "density-three-columns";

// Takes the text of the shipped template and adds ten fields to it, so the test follows the rest
// of the layout when that changes.
void RegisterThreeColumnTemplate() {
    std::ifstream in(ui::ResourceRoot() / "templates" / "pages" / "19046_density_temp_comp.dlg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string fields;
    // One disabled field per row, 21 units apart: row 0 at 32 and row 9 at 221. They start
    // disabled because the count is what enables rows.
    for (std::size_t i = 0; i < kThirdColumn.size(); ++i)
        fields += "  edit   " + std::to_string(kThirdColumn[i]) + " 385 " + std::to_string(32 + 21 * i) +
                  " 20 14 autohscroll editable disabled\n";
    // The last "end" in the text closes the dialog, and the new fields must go in ahead of it.
    // Searching from the back passes over an earlier one.
    const std::size_t end = text.rfind("end");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, fields);
    // An empty text means the template was accepted; otherwise it is the error and is printed with
    // the failure.
    ASSERT_EQ(ui::RegisterTemplates(kThreeColumnModule, text), "");
}

// Starts from the room's form and changes only the columns, so the checks, the conversion and the
// sequence are those of the tests above.
DensityCompOptions ThreeColumnForm() {
    DensityCompOptions o = DensityCompForm();
    o.columns = 3;
    o.thirdColumnFields = kThirdColumn;
    return o;
}

// Puts the test's module first in the list, ahead of the room's. The base class is built with the
// usual form, which SetUp then exchanges.
class ThreeColumnDensityCompTest : public TargetDensityCompTest {
protected:
    ThreeColumnDensityCompTest() : TargetDensityCompTest({kThreeColumnModule, "target", "level", "pages", "framework"}) {}
    void SetUp() override {
        // A fatal failure inside a helper ends only the helper. The macro ends SetUp too, so no
        // page is opened on a template that was not registered.
        ASSERT_NO_FATAL_FAILURE(RegisterThreeColumnTemplate());
        TargetDensityCompTest::SetUp();
        // Set after the base SetUp and before Start opens the page, which then sees three columns
        // from the beginning.
        SetEntryOptions(ThreeColumnForm());
    }
};

TEST_F(ThreeColumnDensityCompTest, TheThirdColumnIsRequiredSentReadAndFiled) {
    D& page = Start(1, [](InstrumentState& s) {
        StoreBlock(s, 0, 0x02, 0);
        StoreBlock(s, 4, 2, 0);
        StoreBlock(s, 11, 0, 0, 20.0f, 998.0f, 850.0f);
        StoreBlock(s, 11, 1, 0, 30.0f, 995.0f, 845.0f);
    });
    ASSERT_TRUE(page.Item(kThirdColumn[0]));
    page.OnRead();
    // The third column is converted like the second: 845 kg/m3 is shown as 0.845 for a liquid.
    EXPECT_EQ(Shown(kThirdColumn[1]), "0.845");
    EXPECT_TRUE(page.Item(kThirdColumn[1]).IsEnabled());
    EXPECT_FALSE(page.Item(kThirdColumn[2]).IsEnabled());

    // Empties one field of a row in use. In a form of two columns this field would not be looked
    // at; here it stops the download.
    page.SetItemText(kThirdColumn[1], "");
    AnswerBoxes(1);
    page.OnDownload();
    EXPECT_EQ(boxes, (std::vector<std::string>{Warning(1)})) << "the third column is needed too";

    page.SetItemText(kThirdColumn[1], "0.84");
    Instrument().ClearRecords();
    boxes.clear();
    AnswerBoxes(1);
    page.OnDownload();
    const std::vector<CommandBytes> sent = SentWithData(Instrument());
    ASSERT_EQ(sent.size(), 9u);
    // In one frame the untouched 995 goes back as read while the typed 0.84 is converted to 840.
    EXPECT_EQ(sent[4].second,
              Block201Units(11, 1, 0, {UnitValue{1, 30.0f}, UnitValue{2, 995.0f}, UnitValue{3, 840.0f}}));

    const fs::path file = dir / "three.TXT";
    ui::test::ExpectFileDialog(file.string());
    page.OnSaveFile();
    const std::optional<ini::IniDocument> doc = ini::IniDocument::Load(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get("TEMPTRIM", "LightDensity01"), "0.84");
    // One count and three columns of ten keys.
    EXPECT_EQ(doc->Keys("TEMPTRIM").size(), 31u);
    page.SetItemText(kThirdColumn[1], "typed");
    ui::test::ExpectFileDialog(file.string());
    page.OnLoadFile();
    EXPECT_EQ(Shown(kThirdColumn[1]), "0.84");
}

// ---- Its picture ----

using TargetDensityCompScreenshot = ui::test::OnQt<TargetDensityCompTest>;

// Runs on the Qt drawing instead of the plain test one. The picture is saved for people to look
// at, and the test asks only that the file exists and is not empty.
TEST_F(TargetDensityCompScreenshot, IsDrawnAfterARead) {
    D& page = Start(1, [](InstrumentState& s) { DensityTable(s, 0x02, 4, 4); });
    page.OnRead();
    EXPECT_EQ(Shown(D::kPointCount), "4");
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / "target_density_comp.png";
    ASSERT_TRUE(ui::test::Screenshot(page.GetWindow(), shot.string()));
    EXPECT_GT(fs::file_size(shot), 0u);
}

}  // namespace
}  // namespace tvx::pages::target
