// Page 8.1 in-process against the simulated instrument's calibration-block
// store: the download and its refusals, the range set afterwards, the
// read-back and the untouched-value rule, the spread, the acquisition, the
// calibration-point file and the range flag. Each test has a program folder
// of its own, so the flag it writes into Infor.sys stays its own.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "tvx/ini/ini.h"
#include "tvx/pages/linear_trim_dlg.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/plugin/testing/program_folder.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {
namespace linear_trim_page_test {
namespace {

using plugin::testing::PageSetup;
using plugin::testing::PrivateProgramFolder;
using sim::InstrumentState;
using plugin::testing::Block201;
using plugin::testing::Block202;
using plugin::testing::Bytes;
using plugin::testing::CommandBytes;
using plugin::testing::SentWithData;
using plugin::testing::StoreBlock;
using P = CLinearTrimDlg;

// The page shows this unit code as "bar". Standards typed in it go out in kPa, a hundred times
// larger: 4 becomes 400.
constexpr std::uint8_t kBar = 7;

// The page with the popup replaced by a scripted answer.
class ScriptedLinear : public CLinearTrimDlg {
public:
    using CLinearTrimDlg::CLinearTrimDlg;
    // The value the next capture returns; an empty optional stands for a cancelled popup.
    std::optional<double> answer;
    // Lets a test prove that the popup was not opened at all, which the unchanged field alone
    // would not show.
    int captures = 0;

protected:
    std::optional<double> Capture() override {
        ++captures;
        return answer;
    }
};

// The expected write of one calibration point, with i counting from 0. The standard is always
// given here in kPa, whatever unit the page shows, while the collected value goes out as it
// stands.
Bytes Point201(std::uint8_t i, float collected, float standardKpa) {
    return Block201(4, i, 0, std::array<float, 3>{collected, standardKpa, 136.0f});
}
// The order is unit, upper, lower. Swapped limits would give different bytes, so the comparison
// also checks which standard was taken as the upper one.
Bytes Range35(std::uint8_t unit, float upper, float lower) {
    Bytes b{unit};
    sim::wire::PutFloat(b, upper);
    sim::wire::PutFloat(b, lower);
    return b;
}

// A test first calls Open, which can prepare the instrument's state, and then Show or Enter. Boxes
// and file dialogs must be scripted before the click that raises them. One test may call Open
// several times to start with a fresh page.
class LinearTrimPageTest : public plugin::testing::PageHarness {
protected:
    // The options reach the page through PageSetup, so a derived fixture changes the page's
    // behaviour by handing over other options.
    explicit LinearTrimPageTest(LinearTrimOptions options = {})
        : PageHarness(PageSetup{{8, 1, P::kDialogId, "CLinearTrimDlg", &plugin::MakePage<ScriptedLinear>,
                                 plugin::HideRule::WhenVisible, plugin::PageOptions::Of(std::move(options))},
                                {"pages", "framework"},
                                "Kestrin_RP"}) {}
    // The cast to a reference throws if the harness made a page of another class, so a wrong setup
    // cannot go unnoticed.
    ScriptedLinear& Linear() { return dynamic_cast<ScriptedLinear&>(Page()); }

    // Shows the page, chooses n points and types both columns.
    void Enter(const std::vector<std::string>& collected, const std::vector<std::string>& standard) {
        Show();
        // The list starts at two points, so n points are item n - 2: four values select item 2.
        // The count is chosen before typing, as it decides which rows are open.
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), static_cast<int>(collected.size()) - 2));
        for (std::size_t i = 0; i < collected.size(); ++i) {
            Page().SetItemText(P::kCollected[i], collected[i]);
            Page().SetItemText(P::kStandard[i], standard[i]);
        }
    }
    // Answers the next plug-in box with `button` (0: Escape), keeping its text.
    void AnswerBox(int button) {
        // The handler runs only when the box opens, after this method has returned, so button is
        // captured by value. The text is stored first because the answer closes the box.
        ui::test::OnModal(controls::kMessageBoxDialogId, [this, button](ui::Dialog& box) {
            boxTexts.push_back(box.GetItemText(controls::kMessageBoxTextId));
            if (button == 0) ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
            else ui::test::Click(box, button);
        });
    }
    void Download(bool goOn = true) {
        // Drops what showing the page or an earlier read has sent, so the records hold this
        // download alone.
        Instrument().ClearRecords();
        // Scripts only the question before the download. A test that expects a further notice has
        // to queue a second answer itself.
        AnswerBox(goOn ? controls::kMessageBoxLeftId : controls::kMessageBoxRightId);
        ui::test::Click(Page(), P::kDownloadButton);
    }
    // Sets the tick directly. The test of the remembered flag clicks the box instead, because
    // there the effect of the click is what is checked.
    void SetRangeBox(bool ticked) { Page().GetButton(P::kRangeCheck).SetCheck(ticked ? 1 : 0); }
    bool Enabled(int id) { return Page().Item(id).IsEnabled(); }
    std::vector<CommandBytes> Sent() { return SentWithData(Instrument()); }
    // Path() is joined without a separator, so it has to end in one.
    std::string PointFile(const std::string& name) const { return folder.Path() + name; }

    PrivateProgramFolder folder;   // made before the harness opens the plug-in's language file
    // Grows over the whole test, also across several Open calls. Loops that compare the full list
    // clear it for each case.
    std::vector<std::string> boxTexts;
};

// ---- The download ----

TEST_F(LinearTrimPageTest, ADownloadOfFourPointsWritesTheBlocksInOrder) {
    struct Case {
        const char* what;
        bool rangeBox;
        std::vector<std::string> collected;   // rising: direction 0; falling: 1
        // The lowest bit carries the direction of the collected column and the other bits are
        // kept: 0x03 becomes 0x02 for a rising column, 0x02 becomes 0x03 for a falling one. Each
        // case starts with the wrong direction, so the bit must really be changed.
        std::uint8_t p2Before, p2After;
        int progress;
    };
    const Case cases[] = {
        {"rising, range box clear", false, {"100", "200", "300", "400"}, 0x03, 0x02, 11},
        {"falling, range box ticked", true, {"400", "300", "200", "100"}, 0x02, 0x03, 12},
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) {
            s.rangeUnit = kBar;
            // All bits of the first state byte are set beforehand. The download keeps the two
            // highest ones, writing 0xC0 at the start and 0xC1 at the end.
            StoreBlock(s, 0, 0xFF, c.p2Before);
        });
        // Standards in bar, falling: the columns may run in opposite directions.
        Enter(c.collected, {"4", "3", "2", "1"});
        SetRangeBox(c.rangeBox);
        Download();
        // Parsed to single precision because the blocks carry floats, so the byte comparison below
        // is exact.
        const float col[4] = {std::stof(c.collected[0]), std::stof(c.collected[1]), std::stof(c.collected[2]),
                              std::stof(c.collected[3])};
        // The state is read and written back with its lowest bit clear, which leaves the table
        // inactive while count and points are replaced. After the last point the state is read
        // again, and only then written with that bit set and the new direction.
        std::vector<CommandBytes> expected{
            {202, Block202(0)},
            {201, Block201(0, 0xC0, c.p2Before)},
            {201, Block201(2, 4, 0)},
            {201, Point201(0, col[0], 400.0f)},
            {201, Point201(1, col[1], 300.0f)},
            {201, Point201(2, col[2], 200.0f)},
            {201, Point201(3, col[3], 100.0f)},
            {202, Block202(0)},
            {201, Block201(0, 0xC1, c.p2After)},
            {201, Block201(250, 0, 0)},
            {201, Block201(255, 0, 0)},
        };
        // The range goes out in the page's unit, so 4 and 1 bar and not 400 and 100 kPa. The
        // larger standard comes first although the column falls.
        if (c.rangeBox) expected.push_back({35, Range35(kBar, 4.0f, 1.0f)});
        EXPECT_EQ(Sent(), expected) << c.what;
        // One progress run whose length is the number of commands: 11 for four points, and one
        // more when the range is set as well.
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{c.progress})) << c.what;
        EXPECT_EQ(Shown(P::kPointCount), "4") << c.what;
        EXPECT_EQ(Shown(P::kLinearised), "是") << c.what;
        EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING3")}))
            << c.what;
        EXPECT_TRUE(ui::test::MessageBoxes().empty()) << c.what;
        boxTexts.clear();
    }
}

TEST_F(LinearTrimPageTest, AFailureMidwayStopsAndEmptiesTheStatus) {
    Open([](InstrumentState& s) { StoreBlock(s, 0, 0x01, 0); });
    Enter({"1", "2", "3"}, {"10", "20", "30"});
    // Both status fields are filled beforehand, so finding them empty afterwards proves that the
    // failure cleared them.
    Page().SetItemText(P::kLinearised, "是");
    Page().SetItemText(P::kPointCount, "3");
    Instrument().Model().refusals.refuse(201, sim::rc::kInvalidSelection, 3);   // the first point
    Instrument().ClearRecords();
    // Two boxes appear in this order, the question and then the failure notice, and the answers
    // are used in the order they are queued. Download() queues only the first, so its steps are
    // written out here.
    AnswerBox(controls::kMessageBoxLeftId);
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kDownloadButton);
    // The third 201 is refused after the state and the count, and nothing follows it: neither the
    // remaining points nor the write that would make the table active.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202, 201, 201, 201}));
    ASSERT_EQ(boxTexts.size(), 2u);
    EXPECT_EQ(boxTexts[1], P::kFailedText);
    EXPECT_EQ(Shown(P::kLinearised), "");
    EXPECT_EQ(Shown(P::kPointCount), "");
}

TEST_F(LinearTrimPageTest, TheRangeIsSetFromTheFirstAndLastStandards) {
    // Rising standards in kPa: 35 carries the PV unit, the larger, the smaller.
    Open();
    Enter({"1", "2", "3"}, {"-50", "0", "150"});
    SetRangeBox(true);
    Download();
    ASSERT_FALSE(Sent().empty());
    // Unit 12 is kPa, so no conversion takes place. The last standard is the larger one here and
    // becomes the upper limit.
    EXPECT_EQ(Sent().back(), (CommandBytes{35, Range35(12, 150.0f, -50.0f)}));

    // First and last equal in single precision (the texts still rise): no
    // 35, and the progress still counts it.
    Open();
    // Neighbouring floats near 100 are about 0.0000076 apart, so both texts become 100.0f. As
    // doubles they still rise, and the check for monotonic standards lets them pass.
    Enter({"1", "2"}, {"100", "100.000001"});
    SetRangeBox(true);
    Download();
    // Two points take nine commands: 202, the state, the count, two points, 202 again and three
    // closing writes. The progress still says 10, as its length includes the 35 that is left out.
    EXPECT_EQ(Instrument().Commands().size(), 9u);
    EXPECT_EQ(Instrument().Commands().back(), 201);
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{10}));
    EXPECT_EQ(Shown(P::kLinearised), "是");

    // A failed 35: the plain box, the table already downloaded.
    Open();
    Enter({"1", "2"}, {"0", "100"});
    SetRangeBox(true);
    Instrument().SetSilent({35});
    // This failure is reported in a plain message box and not in the plug-in's own, so it is
    // scripted separately from the question that Download answers.
    ui::test::ExpectMessageBox(ui::kIdOk);
    Download();
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, "将\"标定量程\"设置为\"当前量程\"失败! ");
    EXPECT_EQ(ui::test::MessageBoxes()[0].flags, ui::kMbOk);
    // The failed range does not undo the download: the status fields keep describing the table
    // that was written.
    EXPECT_EQ(Shown(P::kLinearised), "是");
    EXPECT_EQ(Shown(P::kPointCount), "2");
}

TEST_F(LinearTrimPageTest, RefusalsSendNothing) {
    struct Case {
        const char* what;
        std::uint8_t pvUnit;
        std::vector<std::string> collected, standard;   // empty: no count chosen
        std::vector<std::string> boxes;                 // the boxes' texts
        int answer = controls::kMessageBoxMiddleId;     // a notice's one button
    };
    const std::string warn1 = texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING1");
    const std::string warn2 = texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING2");
    const std::string warn3 = texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING3");
    // A missing count is found before a special unit, and a special unit before an unusable entry.
    // 3e38 still fits a float, whose limit is about 3.4e38, but as MPa it becomes 3e41 in kPa and
    // does not.
    const Case cases[] = {
        {"no count", 12, {}, {}, {}},
        {"special unit, no count: the count comes first", 253, {}, {}, {}},
        {"special unit", 253, {"1", "2"}, {"1", "2"}, {P::kSpecialUnitText}},
        {"special unit before an empty point", 253, {"1", ""}, {"1", "2"}, {P::kSpecialUnitText}},
        {"an empty last chosen point", 12, {"1", "2", "3"}, {"1", "2", ""}, {warn1}},
        {"a point that is not a number", 12, {"1", "2"}, {"1", "1e"}, {warn1}},
        {"standards not strictly monotonic", 12, {"1", "2", "3"}, {"1", "2", "2"}, {P::kStandardText}},
        {"collected 5, 5", 12, {"5", "5"}, {"1", "2"}, {warn2}},
        // Numbers as doubles that are none as the floats sent: refused
        // before the question, not after the first points went out (1e40
        // is no number a float holds: refused as an entry that is none).
        {"a standard of 1e40 in the last of five rows", 12, {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "1e40"},
         {warn1}},
        {"a collected 1e40 in the last row", 12, {"1", "2", "1e40"}, {"1", "2", "3"}, {warn1}},
        {"a standard of 3e38 MPa, past a float in kPa", 237, {"1", "2"}, {"1", "3e38"}, {P::kStandardText}},
        {"\"exit\" at the question", 12, {"1", "2"}, {"1", "2"}, {warn3}, controls::kMessageBoxRightId},
        {"Escape at the question", 12, {"1", "2"}, {"1", "2"}, {warn3}, 0},
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) { s.rangeUnit = c.pvUnit; });
        boxTexts.clear();
        if (c.collected.empty()) Show();
        else Enter(c.collected, c.standard);
        Instrument().ClearRecords();
        // No answer is scripted for cases without a box. Where one is scripted, ScriptsDone proves
        // below that the box really came.
        if (!c.boxes.empty()) AnswerBox(c.answer);
        ui::test::Click(Page(), P::kDownloadButton);
        EXPECT_TRUE(Instrument().Commands().empty()) << c.what;
        EXPECT_EQ(boxTexts, c.boxes) << c.what;
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.what;
    }
    // The close box at the question.
    Open();
    Enter({"1", "2"}, {"1", "2"});
    Instrument().ClearRecords();
    // Closing the question by its frame must count as a refusal, like the right button and Escape,
    // and not as consent.
    ui::test::OnModal(controls::kMessageBoxDialogId, [](ui::Dialog& box) { ui::test::CloseBox(box.GetWindow()); });
    ui::test::Click(Page(), P::kDownloadButton);
    EXPECT_TRUE(Instrument().Commands().empty());
}

TEST_F(LinearTrimPageTest, WriteProtectionClosesTheWriteControls) {
    for (std::uint8_t protect : {0, 1, 2}) {
        Open([&](InstrumentState& s) { s.writeProtect = protect; });
        Show();
        // Only the value 1 closes the controls that lead to a write; 0 and 2 leave them open.
        // Reading, the point file and the range box stay usable in each state.
        for (int id : {P::kDownloadButton, P::kSpreadButton, P::kCount})
            EXPECT_EQ(Enabled(id), protect != 1) << int{protect} << " " << id;
        for (int id : {P::kReadButton, P::kLoadButton, P::kSaveButton, P::kRangeCheck})
            EXPECT_TRUE(Enabled(id)) << int{protect} << " " << id;
    }
}

// ---- Reading the table back ----

TEST_F(LinearTrimPageTest, AnInactiveTableShowsFifteenRowsDisabled) {
    // The lowest bit of the state byte 0x04 is clear, so the table is inactive. The stored count
    // of 3 must then play no part: fifteen points are read all the same.
    Open([](InstrumentState& s) {
        StoreBlock(s, 0, 0x04, 0);
        StoreBlock(s, 2, 3, 0);
        for (std::uint8_t i = 0; i < 15; ++i) StoreBlock(s, 4, i, 0, 1000.0f * i + 0.5f, 10.0f * i);
    });
    Show();
    Instrument().ClearRecords();
    ui::test::Click(Page(), P::kReadButton);
    // One command for the state, one for the count and fifteen for the points. The progress below
    // counts the points only.
    EXPECT_EQ(Instrument().Commands(), std::vector<int>(17, 202));
    EXPECT_EQ(Instrument().Requests()[16], Block202(4, 14));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{15}));
    EXPECT_EQ(Shown(P::kLinearised), "否");
    EXPECT_EQ(Shown(P::kPointCount), "无");
    EXPECT_EQ(Shown(P::kCollected[14]), "14000.500");
    EXPECT_EQ(Shown(P::kStandard[14]), "140.000");
    // Read-back standards show more decimals when they are small: 140 appears as 140.000, but 0 as
    // 0.00000. Collected values have three decimals.
    EXPECT_EQ(Shown(P::kStandard[0]), "0.00000");
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), -1);
    for (int i = 0; i < P::kPoints; ++i) {
        EXPECT_FALSE(Enabled(P::kCollected[i])) << i;
        EXPECT_FALSE(Enabled(P::kStandard[i])) << i;
        EXPECT_FALSE(Enabled(P::kAcquire[i])) << i;
    }
    EXPECT_FALSE(Enabled(P::kUpper));
    EXPECT_FALSE(Enabled(P::kLower));
}

TEST_F(LinearTrimPageTest, AnActiveTableOpensItsRows) {
    struct Case {
        const char* what;
        std::uint8_t count;     // as the instrument reports it
        // The count list starts at two points, so four points are item 2 and fifteen item 13. A
        // count that the list does not hold, such as 1 or 40, leaves it without a selection.
        int selection;          // of the count list
        int rows;               // read and opened
    };
    const Case cases[] = {
        {"one point: no selection", 1, -1, 1},
        {"four points", 4, 2, 4},
        {"fifteen points", 15, 13, 15},
        {"a count past the table reads its fifteen rows", 40, -1, 15},
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) {
            StoreBlock(s, 0, 0x01, 0);
            StoreBlock(s, 2, c.count, 0);
            for (std::uint8_t i = 0; i < 15; ++i) StoreBlock(s, 4, i, 0, 1.0f + i, 10.0f * i);
        });
        Show();
        Instrument().ClearRecords();
        ui::test::Click(Page(), P::kReadButton);
        // The state and the count, then one read per row. A reported count of 40 is cut to the
        // fifteen rows of the page, or the reads would run past its fields.
        EXPECT_EQ(Instrument().Commands().size(), 2u + static_cast<std::size_t>(c.rows)) << c.what;
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{c.rows})) << c.what;
        EXPECT_EQ(Shown(P::kLinearised), "是") << c.what;
        // The status shows the count as the instrument reported it, so 40 appears here although
        // only fifteen rows were read.
        EXPECT_EQ(Shown(P::kPointCount), std::to_string(c.count)) << c.what;
        EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), c.selection) << c.what;
        EXPECT_TRUE(Enabled(P::kUpper)) << c.what;
        EXPECT_TRUE(Enabled(P::kLower)) << c.what;
        for (int i = 0; i < P::kPoints; ++i) {
            EXPECT_EQ(Enabled(P::kCollected[i]), i < c.rows) << c.what << " " << i;
            EXPECT_EQ(Enabled(P::kStandard[i]), i < c.rows) << c.what << " " << i;
            EXPECT_EQ(Enabled(P::kAcquire[i]), i < c.rows) << c.what << " " << i;
            // A row is filled exactly when it was read, so rows past the count must be empty as
            // well as disabled.
            EXPECT_EQ(Shown(P::kCollected[i]).empty(), i >= c.rows) << c.what << " " << i;
        }
        EXPECT_TRUE(ui::test::ScriptsDone()) << c.what;
    }
}

TEST_F(LinearTrimPageTest, AFailedReadKeepsTheRowsReadSoFar) {
    Open([](InstrumentState& s) {
        StoreBlock(s, 0, 0x01, 0);
        StoreBlock(s, 2, 5, 0);
        for (std::uint8_t i = 0; i < 5; ++i) StoreBlock(s, 4, i, 0, 1.0f + i, 10.0f * i);
    });
    Show();
    // The fifth 202 is the third point, after the state, the count and two points. The first two
    // rows therefore stay filled and the third stays empty.
    Instrument().Model().refusals.refuse(202, sim::rc::kInvalidSelection, 5);   // point 3
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kReadButton);
    EXPECT_EQ(boxTexts, (std::vector<std::string>{P::kReadFailedText}));
    EXPECT_EQ(Shown(P::kCollected[1]), "2.000");
    EXPECT_EQ(Shown(P::kCollected[2]), "");
    // The flag of the read is back at rest: a later reset shows nothing enabled.
    ui::test::Click(Page(), P::kReadButton);
    EXPECT_TRUE(Enabled(P::kCollected[4]));
    // The state block fails: nothing more is read.
    Instrument().Model().refusals.refuse(202, sim::rc::kInvalidSelection);
    Instrument().ClearRecords();
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kReadButton);
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{202}));
    // The length of a read's progress comes from the point count, which is not known when the
    // state block fails, so the run is recorded as 0.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{0}));
    EXPECT_EQ(Shown(P::kLinearised), "");
}

TEST_F(LinearTrimPageTest, ValuesLeftUntouchedGoBackAsRead) {
    struct Case {
        const char* what;
        std::string collected, standard;   // typed into point 1; empty: untouched
        float sentCollected, sentStandardKpa;
    };
    // A field whose text still equals what was shown sends the stored float, not the rounded text.
    // 12.345678 kPa shows as 0.12346 bar; converting that back would send 12.346. An edited 0.125
    // is converted and goes out as 12.5.
    const Case cases[] = {
        {"untouched", "", "", 1.2345678f, 12.345678f},
        {"retyped the same", "1.235", "0.12346", 1.2345678f, 12.345678f},
        {"edited", "1.5", "0.125", 1.5f, 12.5f},
    };
    for (const Case& c : cases) {
        Open([](InstrumentState& s) {
            s.rangeUnit = kBar;
            StoreBlock(s, 0, 0x01, 0);
            StoreBlock(s, 2, 2, 0);
            StoreBlock(s, 4, 0, 0, 1.2345678f, 12.345678f);
            StoreBlock(s, 4, 1, 0, 2.0f, 20.0f);
        });
        Show();
        ui::test::Click(Page(), P::kReadButton);
        EXPECT_EQ(Shown(P::kCollected[0]), "1.235") << c.what;
        EXPECT_EQ(Shown(P::kStandard[0]), "0.12346") << c.what;
        if (!c.collected.empty()) Page().SetItemText(P::kCollected[0], c.collected);
        // Typing into one column leaves the other alone, and the second point is not touched in
        // any case, so its stored pair has to go out unchanged.
        if (!c.standard.empty()) Page().SetItemText(P::kStandard[0], c.standard);
        Download();
        const auto sent = Sent();
        ASSERT_GE(sent.size(), 5u) << c.what;
        // The first point is the fourth command, after the state read, the state write and the
        // count, and the second point follows it directly.
        EXPECT_EQ(sent[3].second, Point201(0, c.sentCollected, c.sentStandardKpa)) << c.what;
        EXPECT_EQ(sent[4].second, Point201(1, 2.0f, 20.0f)) << c.what;
    }
}

// ---- Spreading, acquiring ----

TEST_F(LinearTrimPageTest, SpreadSharesTheLimitsOverThePoints) {
    struct Case {
        const char* what;
        int points;
        std::string upper, lower;
        std::vector<std::string> expected;
    };
    // n points have n - 1 intervals: 0 to 100 over three points is a step of 50, and 0 to 1.4 over
    // fifteen a step of 0.1. The first row takes the lower limit even when it is the larger one,
    // which gives a falling table.
    const Case cases[] = {
        {"two points", 2, "100", "0", {"0.000", "100.000"}},
        {"three points", 3, "100", "0", {"0.000", "50.000", "100.000"}},
        {"lower above upper: a falling table", 3, "0", "100", {"100.000", "50.000", "0.000"}},
        {"fifteen points", 15, "1.4", "0",
         {"0.000", "0.100", "0.200", "0.300", "0.400", "0.500", "0.600", "0.700", "0.800", "0.900", "1.000", "1.100",
          "1.200", "1.300", "1.400"}},
    };
    for (const Case& c : cases) {
        Open();
        Show();
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), c.points - 2));
        Page().SetItemText(P::kUpper, c.upper);
        Page().SetItemText(P::kLower, c.lower);
        ui::test::Click(Page(), P::kSpreadButton);
        for (int i = 0; i < c.points; ++i) EXPECT_EQ(Shown(P::kStandard[i]), c.expected[i]) << c.what << " " << i;
        // The upper field is rewritten in the format of the rows, so "100" becomes "100.000".
        EXPECT_EQ(Shown(P::kUpper), c.expected[static_cast<std::size_t>(c.points) - 1]) << c.what;
    }
    // Without a count nothing; a limit that is not a number is refused.
    Open();
    Show();
    Page().SetItemText(P::kUpper, "100");
    ui::test::Click(Page(), P::kSpreadButton);
    EXPECT_EQ(Shown(P::kStandard[0]), "");
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 0));
    Page().SetItemText(P::kLower, "low");
    Page().SetItemText(P::kStandard[0], "keep");
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kSpreadButton);
    // The limits are checked before a row is written, so the text typed earlier survives the
    // refusal.
    EXPECT_EQ(Shown(P::kStandard[0]), "keep");
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::Warnings().warning[3]}));
}

TEST_F(LinearTrimPageTest, AnAcquisitionNeedsAStandardValueAndShowsTheCapture) {
    Open();
    Show();
    // Item 13 is fifteen points, which opens the last row, the one acquired here.
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 13));
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kAcquire[14]);
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::Warnings().warning[5]}));
    EXPECT_EQ(Linear().captures, 0);
    Page().SetItemText(P::kStandard[14], "20");
    // Kept as a double up to the display. A float near 123456 has steps of 1/128, so it would hold
    // 123456.7890625 and show .789 instead of .790.
    Linear().answer = 123456.78951;
    ui::test::Click(Page(), P::kAcquire[14]);
    EXPECT_EQ(Shown(P::kCollected[14]), "123456.790");
    Linear().answer.reset();
    ui::test::Click(Page(), P::kAcquire[14]);
    EXPECT_EQ(Shown(P::kCollected[14]), "123456.790") << "a cancelled capture changes nothing";
}

// ---- The calibration-point file ----

TEST_F(LinearTrimPageTest, ASavedFileLoadsBackIntoTheRows) {
    Open();
    Enter({"1", "2", "3"}, {"0.000", "50.000", "100.000"});
    // Lies beyond the three chosen points. The save writes it nevertheless, as key 05, while the
    // load below takes only as many standards as the count says.
    Page().SetItemText(P::kStandard[5], "an older value");
    const std::string file = PointFile("three.TXT");
    ui::test::ExpectFileDialog(file);
    ui::test::Click(Page(), P::kSaveButton);
    ASSERT_EQ(ui::test::FileDialogsShown().size(), 1u);
    // A copy, so the checks do not depend on the harness keeping this entry once further dialogs
    // are shown.
    const ui::FileDialogOptions save = ui::test::FileDialogsShown()[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.filter, "*.TXT|*.TXT|*.*|*.*|");
    EXPECT_EQ(save.initialName, "*.TXT");
    EXPECT_TRUE(save.overwritePrompt);
    const auto doc = ini::IniDocument::Load(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Get("USERDATASTATE", "TRIMPOINT"), "3");
    // TRIMPOINT and fifteen DEMARCATEPRESS keys, numbered from 00 to 14. Unused points are written
    // too, with an empty value.
    EXPECT_EQ(doc->Keys("USERDATASTATE").size(), 16u);
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEPRESS05"), "an older value");
    EXPECT_EQ(doc->Get("USERDATASTATE", "DEMARCATEPRESS14"), "");

    Open();
    Show();
    ui::test::ExpectFileDialog(file);
    ui::test::Click(Page(), P::kLoadButton);
    EXPECT_EQ(ui::test::FileDialogsShown().back().filter, "*.TXT|*.TXT|*.TXT|*.TXT||");
    EXPECT_FALSE(ui::test::FileDialogsShown().back().save);
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), 1);
    const char* texts[] = {"0.000", "50.000", "100.000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Shown(P::kStandard[i]), texts[i]) << i;
        EXPECT_TRUE(Enabled(P::kCollected[i]) && Enabled(P::kStandard[i]) && Enabled(P::kAcquire[i])) << i;
        // The file holds standards only, so a load leaves the collected column empty and it has to
        // be measured anew.
        EXPECT_EQ(Shown(P::kCollected[i]), "") << i;
    }
    EXPECT_FALSE(Enabled(P::kStandard[3]));
    EXPECT_EQ(Shown(P::kStandard[5]), "");
    EXPECT_FALSE(Enabled(P::kUpper)) << "a loaded count does not open the limits";
    EXPECT_FALSE(Enabled(P::kLower));
}

TEST_F(LinearTrimPageTest, LoadingTakesOnlyACountTheTableHolds) {
    struct Case {
        const char* what;
        std::string text;
        int selection;
        std::vector<std::string> standards;   // points 1 to 3
        std::string refusal = {};             // the box shown, "" none
    };
    // A key that is absent makes the load refuse the file and name the key, while a key with an
    // empty value is a valid empty field. A count outside 2 to 15 only resets the page, without a
    // box.
    const Case cases[] = {
        {"three with only the first key: refused, nothing loaded",
         "[USERDATASTATE]\r\nTRIMPOINT=3\r\nDEMARCATEPRESS00=1.5\r\n", -1, {"", "", ""},
         "文件 case.txt 缺少 DEMARCATEPRESS01，没有使用该文件的数据。"},
        {"a saved empty field", "[USERDATASTATE]\r\nTRIMPOINT=2\r\nDEMARCATEPRESS00=\r\nDEMARCATEPRESS01=2\r\n", 0,
         {"", "2", ""}},
        {"sixteen: reset only", "[USERDATASTATE]\r\nTRIMPOINT=16\r\nDEMARCATEPRESS00=1\r\n", -1, {"", "", ""}},
        {"one: reset only", "[USERDATASTATE]\r\nTRIMPOINT=1\r\nDEMARCATEPRESS00=1\r\n", -1, {"", "", ""}},
        {"a file of another kind", "not a point file", -1, {"", "", ""},
         "文件 case.txt 缺少 TRIMPOINT，没有使用该文件的数据。"},
    };
    for (const Case& c : cases) {
        Open();
        Show();
        // Something the load must reset.
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 5));
        Page().SetItemText(P::kStandard[0], "typed");
        Page().SetItemText(P::kStandard[2], "typed");
        folder.Write("case.txt", c.text);
        ui::test::ExpectFileDialog(PointFile("case.txt"));
        boxTexts.clear();
        if (!c.refusal.empty()) AnswerBox(controls::kMessageBoxMiddleId);
        ui::test::Click(Page(), P::kLoadButton);
        EXPECT_EQ(boxTexts, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal})
            << c.what;
        EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), c.selection) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(P::kStandard[i]), c.standards[i]) << c.what << " " << i;
        // Rows are open only after a load that also set the count. Item 5 had opened seven rows
        // beforehand, so the closed sixth row checked below proves the reset.
        EXPECT_EQ(Enabled(P::kStandard[0]), c.selection >= 0) << c.what;
        EXPECT_FALSE(Enabled(P::kStandard[5])) << c.what;
    }
    // A file gone since the dialog, or a folder: named, the page as it was.
    std::filesystem::create_directories(PointFile("folder.txt"));
    for (const char* name : {"gone.txt", "folder.txt"}) {
        Open();
        Show();
        ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 5));
        Page().SetItemText(P::kStandard[0], "typed");
        ui::test::ExpectFileDialog(PointFile(name));
        boxTexts.clear();
        AnswerBox(controls::kMessageBoxMiddleId);
        ui::test::Click(Page(), P::kLoadButton);
        // The box names the file without its folder. Unlike unusable content, a file that cannot
        // be read leaves the count, the texts and the open rows as they were.
        EXPECT_EQ(boxTexts, (std::vector<std::string>{"文件 " + std::string(name) + " 无法读取"})) << name;
        EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), 5) << name;
        EXPECT_EQ(Shown(P::kStandard[0]), "typed") << name;
        EXPECT_TRUE(Enabled(P::kStandard[6])) << name;
    }
    // Cancel: the page as it was.
    Open();
    Show();
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 5));
    Page().SetItemText(P::kStandard[0], "typed");
    // An empty optional makes the file dialog end as cancelled.
    ui::test::ExpectFileDialog(std::nullopt);
    ui::test::Click(Page(), P::kLoadButton);
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), 5);
    EXPECT_EQ(Shown(P::kStandard[0]), "typed");
    EXPECT_TRUE(Enabled(P::kStandard[6]));
}

TEST_F(LinearTrimPageTest, AFileThatCannotBeWrittenIsReportedAndKeptWhole) {
    Open();
    Show();
    // Without a count no file is asked: the page says a count comes first.
    AnswerBox(controls::kMessageBoxMiddleId);
    ui::test::Click(Page(), P::kSaveButton);
    EXPECT_TRUE(ui::test::FileDialogsShown().empty());
    EXPECT_EQ(boxTexts, (std::vector<std::string>{P::kNoCountText}));
    Enter({"1", "2"}, {"0", "100"});
    // Cancel: nothing written.
    ui::test::ExpectFileDialog(std::nullopt);
    ui::test::Click(Page(), P::kSaveButton);
    EXPECT_EQ(folder.Read("none.txt"), "");
    // A read-only file: the box, the old text kept.
    const std::string old = "[USERDATASTATE]\r\nTRIMPOINT=5\r\n";
    folder.Write("locked.txt", old);
    ASSERT_EQ(chmod(PointFile("locked.txt").c_str(), 0444), 0);
    ui::test::ExpectFileDialog(PointFile("locked.txt"));
    ui::test::ExpectMessageBox(ui::kIdOk);
    ui::test::Click(Page(), P::kSaveButton);
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].text, P::kSaveFailedText);
    // The old text must be there in full, so the save may not empty the file before it turns out
    // that it cannot be written.
    EXPECT_EQ(folder.Read("locked.txt"), old);
    // A folder that is not there.
    ui::test::ExpectFileDialog(PointFile("no/such/folder.txt"));
    ui::test::ExpectMessageBox(ui::kIdOk, P::kSaveFailedText);
    ui::test::Click(Page(), P::kSaveButton);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// ---- The range flag ----

TEST_F(LinearTrimPageTest, TheRangeBoxFollowsTheSettingsFile) {
    struct Case {
        const char* what;
        std::string infor;   // Infor.sys; empty: no file
        int check;
    };
    // The box is ticked unless the plug-in's own section says 0: a missing file, a missing key and
    // a value such as 2 all leave it ticked. The section name ends in the plug-in's name, so
    // another plug-in's 0 has no effect.
    const Case cases[] = {
        {"no settings file", "", 1},
        {"no nFlag", "[COM port]\r\nCOM=1\r\n", 1},
        {"nFlag 2", "[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=2\r\n", 1},
        {"nFlag 0", "[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=0\r\n", 0},
        {"another plug-in's flag", "[TRIMPRESSTOMETER Lumvar]\r\nnFlag=0\r\n", 1},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, which would otherwise decide the case without a
        // settings file. The new one is written before Open, so the page finds it when it is
        // shown.
        std::filesystem::remove(folder.Path() + "Infor.sys");
        if (!c.infor.empty()) folder.Write("Infor.sys", c.infor);
        Open();
        Show();
        EXPECT_EQ(Page().GetButton(P::kRangeCheck).GetCheck(), c.check) << c.what;
    }
}

TEST_F(LinearTrimPageTest, UntickingIsRememberedForTheNextShow) {
    folder.Write("Infor.sys", "[COM port]\r\nCOM=1\r\n");
    Open();
    Show();
    ASSERT_EQ(Page().GetButton(P::kRangeCheck).GetCheck(), 1);
    Instrument().ClearRecords();
    // A real click, since the flag is written at once when the box changes, without a download and
    // without a command to the instrument.
    ui::test::Click(Page(), P::kRangeCheck);
    EXPECT_EQ(Page().GetButton(P::kRangeCheck).GetCheck(), 0);
    // The new section is appended after a blank line, and the existing settings stay byte for
    // byte.
    EXPECT_EQ(folder.Read("Infor.sys"), "[COM port]\r\nCOM=1\r\n\r\n[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=0\r\n");
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_TRUE(ui::test::ModalsShown().empty());
    // A fresh start shows it clear; a download then sets no range.
    Open();
    Enter({"1", "2"}, {"0", "100"});
    EXPECT_EQ(Page().GetButton(P::kRangeCheck).GetCheck(), 0);
    Download();
    // Nine commands for two points; a tenth would be the 35 that the cleared box suppresses.
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{9}));
    EXPECT_EQ(Instrument().Commands().back(), 201);
    // Ticking it again writes "1".
    ui::test::Click(Page(), P::kRangeCheck);
    EXPECT_NE(folder.Read("Infor.sys").find("nFlag=1\r\n"), std::string::npos);
}

// ---- What the family's plug-ins set ----

class LumvarLinearTrimTest : public LinearTrimPageTest {
protected:
    LumvarLinearTrimTest() : LinearTrimPageTest(Options()) {}
    // Has to be static: it is called to build the argument of the base constructor, when no object
    // exists yet.
    static LinearTrimOptions Options() {
        LinearTrimOptions o;
        // Replaces the section in which the page looks for its range flag, so that this plug-in
        // keeps its own setting in the shared file.
        o.rangeFlagSection = "TRIMPRESSTOMETER Lumvar";
        o.showCommands = {15, 141};
        return o;
    }
};

TEST_F(LumvarLinearTrimTest, ShowingReadsBothCommandsWithOneBox) {
    // The two sections hold opposite flags. Only reading the one named in the options leaves the
    // box ticked.
    folder.Write("Infor.sys", "[TRIMPRESSTOMETER Kestrin_RP]\r\nnFlag=0\r\n[TRIMPRESSTOMETER Lumvar]\r\nnFlag=1\r\n");
    Open([](InstrumentState& s) { s.upperRange = 250.0f; });
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 141}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Page().GetButton(P::kRangeCheck).GetCheck(), 1);
    EXPECT_EQ(Shown(P::kUpper), "250.000");
    // 141 unanswered: one box, the page filled as usual.
    Open([](InstrumentState& s) { s.upperRange = 300.0f; });
    // Set after Open and before Show, because the page sends both commands while it is being
    // shown.
    Instrument().SetSilent({141});
    AnswerBox(controls::kMessageBoxMiddleId);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 141}));
    EXPECT_EQ(boxTexts, (std::vector<std::string>{texts::Warnings().warning[0]}));
    // The limits come from the reply to 15, so an unanswered 141 costs a box but no field.
    EXPECT_EQ(Shown(P::kUpper), "300.000");
    // 15 unanswered: 141 still goes out, still one box.
    Open();
    Instrument().SetSilent({15});
    AnswerBox(controls::kMessageBoxMiddleId);
    Show();
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15, 141}));
    // One box from each of the two silent cases: the list is not cleared in between.
    EXPECT_EQ(boxTexts.size(), 2u);
    EXPECT_TRUE(ui::test::ScriptsDone());
}

// A page whose count list starts at 3 points (the extended form of the page).
class ThreePointLinearTrimTest : public LinearTrimPageTest {
protected:
    ThreePointLinearTrimTest() : LinearTrimPageTest(Options()) {}
    static LinearTrimOptions Options() {
        LinearTrimOptions o;
        // Moves the start of the count list, so item k now means k + 3 points. Enter() subtracts 2
        // and would choose one point too many, so the test below selects the item itself.
        o.fewestPoints = 3;
        return o;
    }
};

TEST_F(ThreePointLinearTrimTest, TheFirstItemMeansThreePoints) {
    Open();
    Show();
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 0));
    EXPECT_TRUE(Enabled(P::kStandard[2]));
    EXPECT_FALSE(Enabled(P::kStandard[3]));
    for (int i = 0; i < 3; ++i) {
        Page().SetItemText(P::kCollected[i], std::to_string(i + 1));
        Page().SetItemText(P::kStandard[i], std::to_string(10 * i));
    }
    Download();
    ASSERT_GE(Sent().size(), 3u);
    // The third command carries the count, which has to be 3 for the first item and not 2.
    EXPECT_EQ(Sent()[2].second, Block201(2, 3, 0));
    // A file of two points loads as an empty page.
    folder.Write("two.txt", "[USERDATASTATE]\r\nTRIMPOINT=2\r\nDEMARCATEPRESS00=1\r\n");
    ui::test::ExpectFileDialog(PointFile("two.txt"));
    ui::test::Click(Page(), P::kLoadButton);
    // Two points are valid for the standard page but fall below this page's minimum, so the load
    // only resets the fields. No answer is scripted, as no box is expected.
    EXPECT_EQ(Page().GetCombo(P::kCount).GetCurSel(), -1);
    EXPECT_EQ(Shown(P::kStandard[0]), "");
}

TEST_F(LinearTrimPageTest, ThePointFieldsTakeOnlyNumbers) {
    Open();
    Show();
    ASSERT_TRUE(ui::test::Select(Page().GetCombo(P::kCount), 0));
    // Typed as key presses and not set as text, because the filter works on input: the x is
    // dropped while the sign, the digits and the decimal point stay.
    ui::test::Type(Page().Item(P::kCollected[1]), "-1x2.5");
    ui::test::Type(Page().Item(P::kStandard[1]), "a7");
    EXPECT_EQ(Shown(P::kCollected[1]), "-12.5");
    EXPECT_EQ(Shown(P::kStandard[1]), "7");
}

TEST_F(LinearTrimPageTest, TheStandardPageReadsCommand15AndFillsItsUnits) {
    struct Case {
        const char* what;
        std::uint8_t unit;
        std::string pvUnit, standardUnit;
    };
    const Case cases[] = {
        {"kPa", 12, "kPa", "kPa"},
        {"bar", kBar, "bar", "bar"},
        {"special unit", 253, "Special", "kPa"},
    };
    for (const Case& c : cases) {
        Open([&](InstrumentState& s) {
            s.rangeUnit = c.unit;
            s.lowerRange = -1.5f;
        });
        Show();
        EXPECT_EQ(Instrument().Commands(), (std::vector<int>{15})) << c.what;
        EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1})) << c.what;
        EXPECT_EQ(Shown(P::kPvUnit), c.pvUnit) << c.what;
        EXPECT_EQ(Shown(P::kCollectedUnit), "Specal") << c.what;
        EXPECT_EQ(Shown(P::kStandardUnit), c.standardUnit) << c.what;
        EXPECT_EQ(Shown(P::kLower), "-1.500") << c.what;
        // Showing the page fills the limits but leaves them closed; reading an active table is
        // what opens them.
        EXPECT_FALSE(Enabled(P::kUpper)) << c.what;
    }
}

}  // namespace
}  // namespace linear_trim_page_test
}  // namespace tvx::pages
