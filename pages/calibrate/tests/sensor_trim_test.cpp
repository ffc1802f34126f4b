// Page 4.2 of Kestrin_RP.so against the simulated instrument: the trim at
// either point with its read-back, the refusals before anything is sent,
// a refused trim, and the read button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibrate_fixture.h"
#include "tvx/pages/sensor_trim_dlg.h"

namespace tvx::pages::testing {
namespace {

using TrimPage = CSensorTrimDlg;

// Trims the sensor through page 4.2 and checks both the commands sent and the fields shown
// afterwards. A trim sends 130 or 131 for the chosen point, then reads block 0 for the state bits
// and the block of that point for its two values. The read button fetches block 0 and both point
// blocks without trimming. ShowTrim leaves no commands of the show on record, so a test sees only
// those of its own clicks.
class SensorTrimTest : public KestrinCalibrate {
protected:
    ui::Window ShowTrim() { return ShowCalibrate(2); }
    // Gives the three fields of one point from top to bottom: the state, then the first and second
    // value.
    static std::vector<std::string> Column(const ui::Window& page, bool upper) {
        const std::vector<int> ids = upper ? std::vector<int>{TrimPage::kUpperState, TrimPage::kUpperFirst, TrimPage::kUpperSecond}
                                           : std::vector<int>{TrimPage::kLowerState, TrimPage::kLowerFirst, TrimPage::kLowerSecond};
        std::vector<std::string> out;
        for (int id : ids) out.push_back(page.Child(id).GetText());
        return out;
    }
    // A negative point leaves the list as it is, with nothing chosen after the show. A failing
    // ASSERT in here ends only this helper, not the test that called it.
    void Trim(const ui::Window& page, int point, const std::string& value) {
        if (point >= 0) {
            ASSERT_TRUE(ui::test::Select(page.Child(TrimPage::kPoint), point));
        }
        page.Child(TrimPage::kValue).SetText(value);
        ASSERT_TRUE(Click(page, TrimPage::kSendButton));
    }
};

TEST_F(SensorTrimTest, ShowingReadsCommandOneAndEmptiesTheFields) {
    // With true the commands of the show stay on record, so the single command 1 can be checked.
    const ui::Window page = ShowCalibrate(2, true);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    for (int id : {TrimPage::kValueUnit, TrimPage::kUpperFirstUnit, TrimPage::kUpperSecondUnit, TrimPage::kLowerFirstUnit, TrimPage::kLowerSecondUnit})
        EXPECT_EQ(page.Child(id).GetText(), "kPa") << id;
    // No point is preselected, so the user has to choose one before a trim.
    EXPECT_EQ(ui::ComboBox(page.Child(TrimPage::kPoint)).GetCurSel(), -1);
    EXPECT_EQ(ui::ComboBox(page.Child(TrimPage::kPoint)).GetCount(), 2);
}

TEST_F(SensorTrimTest, UpperAndLowerTrimSendTheirCommandAndReadTheirBlockBack) {
    struct Case {
        const char* what;
        int point;
        int command;
        std::uint8_t block;
        std::uint8_t stateBit;
    };
    // The upper point is entry 0 of the list, trimmed by 130, with its values in block 7 and its
    // state in bit 0x08 of block 0. The lower point is entry 1, with 131, block 6 and bit 0x10.
    const Case cases[] = {{"upper", 0, 130, 7, 0x08}, {"lower", 1, 131, 6, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each row, since the trim of the row before set a state bit in block 0 and
        // changed the values of its point.
        StoreBlock(host.State(), 0, 0x00);
        StoreBlock(host.State(), 6, 0, 0, 11.0f, 12.0f);
        StoreBlock(host.State(), 7, 0, 0, 21.0f, 22.0f);
        const ui::Window page = ShowTrim();
        // The read button shows both columns first.
        ASSERT_TRUE(Click(page, TrimPage::kReadButton));
        EXPECT_EQ(Column(page, true), (std::vector<std::string>{"未校准", "21.000", "22.000"}));
        EXPECT_EQ(Column(page, false), (std::vector<std::string>{"未校准", "11.000", "12.000"}));
        host.ClearRecords();
        // Changed after the read, so that the second value of the trimmed column can be traced to
        // the trim: 100 is the value typed, 99 the reading of the instrument at that moment.
        host.State().pv = 99.0f;
        Trim(page, c.point, "100");
        // The trim carries unit 12 and the value. Block 0 is read before the point's own block, so
        // the column gets its state and its values from the instrument and not from what was
        // typed.
        const std::vector<Sent> expected{
            {c.command, Cat({12}, Float(100.0f))}, {202, Read202(0)}, {202, Read202(c.block)}};
        EXPECT_EQ(SentSoFar(), expected);
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        // Block 0 started at 0x00, so exactly the bit of this point may be set.
        EXPECT_EQ(sim::pressure::StoredCalBlock(host.State(), 0).param1, c.stateBit);
        // Only the trimmed column changes.
        const bool upper = c.point == 0;
        EXPECT_EQ(Column(page, upper), (std::vector<std::string>{"已校准", "100.000", "99.000"}));
        EXPECT_EQ(Column(page, !upper), upper ? (std::vector<std::string>{"未校准", "11.000", "12.000"})
                                              : (std::vector<std::string>{"未校准", "21.000", "22.000"}));
        EXPECT_EQ(page.Child(TrimPage::kValue).GetText(), "100");
        EXPECT_TRUE(boxTexts.empty());
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(SensorTrimTest, RefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::uint8_t pvUnit;
        int point;
        const char* value;
        const char* box;   // null: no box
    };
    // With unit 253 the fields show kPa, yet the trim is refused. A missing point is the one case
    // without a box: the click simply does nothing.
    const Case cases[] = {
        {"special unit", 253, 0, "100", TrimPage::kSpecialUnitText},
        {"empty value", 12, 0, "", "数据不合理 !"},
        {"not a number", 12, 1, "abc", "数据不合理 !"},
        {"no point chosen", 12, -1, "100", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.State().pvUnit = c.pvUnit;
        const ui::Window page = ShowTrim();
        if (c.pvUnit == 253) {
            for (int id : {TrimPage::kValueUnit, TrimPage::kUpperFirstUnit, TrimPage::kLowerSecondUnit})
                EXPECT_EQ(page.Child(id).GetText(), "kPa") << id;
        }
        if (c.box) ui::test::ExpectMessageBox(ui::kIdOk, c.box);
        Trim(page, c.point, c.value);
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_TRUE(host.ProgressSteps().empty());
        // Fails if a scripted box never opened, which the empty command list alone would not
        // reveal.
        EXPECT_TRUE(ui::test::ScriptsDone());
        EXPECT_TRUE(EndAndUnload());
    }
}

TEST_F(SensorTrimTest, ARefusedTrimPutsTheValueBack) {
    const ui::Window page = ShowTrim();
    Trim(page, 0, "50");
    // This accepted trim gives the value 50 that the refused ones below have to fall back to.
    EXPECT_EQ(page.Child(TrimPage::kUpperFirst).GetText(), "50.000");
    host.Model().refusals.refuse(130, sim::rc::kAccessRestricted);
    host.ClearRecords();
    AnswerBox();
    Trim(page, 0, "60");
    // No 202 follows the refused 130, so the column keeps what the last good trim read.
    EXPECT_EQ(host.Commands(), (std::vector<int>{130}));
    EXPECT_EQ(boxTexts, (std::vector<std::string>{TrimPage::kTrimFailedText}));
    EXPECT_EQ(page.Child(TrimPage::kValue).GetText(), "50");
    EXPECT_EQ(page.Child(TrimPage::kUpperFirst).GetText(), "50.000");
    // A failed read-back counts as a failed trim too.
    host.Model().refusals.refuse(202, sim::rc::kBusy, 2);
    host.ClearRecords();
    AnswerBox();
    Trim(page, 0, "70");
    EXPECT_EQ(host.Commands(), (std::vector<int>{130, 202, 202}));
    // boxTexts keeps growing within a test, so the second entry is the box of this failure.
    EXPECT_EQ(boxTexts.size(), 2u);
    EXPECT_EQ(page.Child(TrimPage::kValue).GetText(), "50");
}

TEST_F(SensorTrimTest, TheReadButtonShowsEachPointsStateBitAndConvertsIntoThePvUnit) {
    host.State().pvUnit = kMpa;
    host.State().rangeUnit = kMpa;
    StoreBlock(host.State(), 0, 0x08);
    // The blocks hold kPa while the page shows MPa: 1000 kPa appears as 1.000, 250 as 0.250 and
    // -100 as -0.100.
    StoreBlock(host.State(), 7, 0, 0, 1000.0f, 250.0f);
    StoreBlock(host.State(), 6, 0, 0, -100.0f, 0.0f);
    const ui::Window page = ShowTrim();
    EXPECT_EQ(page.Child(TrimPage::kValueUnit).GetText(), "MPa");
    ASSERT_TRUE(Click(page, TrimPage::kReadButton));
    // Block 0 comes first because both columns need its state bits; the lower point's block 6 is
    // read before the upper point's block 7.
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{202, Read202(0)}, {202, Read202(6)}, {202, Read202(7)}}));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
    EXPECT_EQ(Column(page, true), (std::vector<std::string>{"已校准", "1.000", "0.250"}));
    EXPECT_EQ(Column(page, false), (std::vector<std::string>{"未校准", "-0.100", "0.000"}));
}

TEST_F(SensorTrimTest, AFailedStateReadStopsTheReadButtonBeforeBlocksSixAndSeven) {
    const ui::Window page = ShowTrim();
    host.Model().refusals.refuse(202, sim::rc::kBusy);
    AnswerBox();
    ASSERT_TRUE(Click(page, TrimPage::kReadButton));
    EXPECT_EQ(SentSoFar(), (std::vector<Sent>{{202, Read202(0)}}));
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_NE(boxTexts[0].find(kReadFailure), std::string::npos);
    // Block 6 failing: block 7 is still read, one box.
    host.ClearRecords();
    // The second 202 is the one for block 6, as block 0 is read first.
    host.Model().refusals.refuse(202, sim::rc::kBusy, 2);
    AnswerBox();
    ASSERT_TRUE(Click(page, TrimPage::kReadButton));
    EXPECT_EQ(host.Commands().size(), 3u);
    EXPECT_EQ(boxTexts.size(), 2u);
    EXPECT_EQ(page.Child(TrimPage::kUpperState).GetText(), "未校准");
    // The state bits did arrive with block 0, but a column is filled only when its own block was
    // read too, so the lower state stays empty.
    EXPECT_EQ(page.Child(TrimPage::kLowerState).GetText(), "");
}

// After a refused command 1 of the show no unit is shown, a trim is refused
// with the read-failure box and nothing is sent, and the read button shows
// the states without values in a unit no read brought. Before, 130 and 131
// went out with the unit byte the record held.
TEST_F(SensorTrimTest, WithoutAUnitReadNoTrimIsSentAndNoValueShown) {
    struct Case {
        const char* what;
        int point;
    };
    const Case cases[] = {{"upper", 0}, {"lower", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0x18 sets both state bits, 0x08 and 0x10.
        StoreBlock(host.State(), 0, 0x18);
        StoreBlock(host.State(), 7, 0, 0, 21.0f, 22.0f);
        // The plug-in is started without showing the page, so that the refusal can be set before
        // the show sends command 1.
        LoadAndStart();
        // An ASSERT that fails inside LoadAndStart returns only from there, so the row has to stop
        // itself.
        ASSERT_FALSE(HasFatalFailure());
        host.Model().refusals.refuse(1, sim::rc::kBusy);
        AnswerBox();
        library->setBtnDown(4, 2);
        const ui::Window page = ui::test::FindDialog(19017);
        ASSERT_TRUE(page);
        for (int id : {TrimPage::kValueUnit, TrimPage::kUpperFirstUnit, TrimPage::kLowerSecondUnit})
            EXPECT_EQ(page.Child(id).GetText(), "") << id;
        host.ClearRecords();
        AnswerBox();
        Trim(page, c.point, "100");
        EXPECT_TRUE(host.Commands().empty());
        // One box comes from the failed show, the other from the trim refused because of it.
        ASSERT_EQ(boxTexts.size(), 2u);
        for (const std::string& text : boxTexts) EXPECT_NE(text.find(kReadFailure), std::string::npos) << text;
        ASSERT_TRUE(Click(page, TrimPage::kReadButton));
        // Block 7 holds 21 and 22, but without a unit they are left out; the state needs no unit
        // and is shown.
        EXPECT_EQ(Column(page, true), (std::vector<std::string>{"已校准", "", ""}));
        EXPECT_TRUE(ui::test::ScriptsDone());
        // Boxes and scripts outlive the row; left in place, they would spoil the counts of the
        // next one.
        boxTexts.clear();
        EXPECT_TRUE(EndAndUnload());
        ui::test::ClearScripts();
    }
}

TEST_F(SensorTrimTest, WriteProtectionLeavesOnlyTheReadButton) {
    host.State().writeProtect = 1;
    const ui::Window page = ShowTrim();
    for (int id : {TrimPage::kPoint, TrimPage::kValue, TrimPage::kSendButton}) EXPECT_FALSE(Enabled(page, id)) << id;
    // Reading changes nothing in the instrument, so it stays possible under write protection.
    EXPECT_TRUE(Enabled(page, TrimPage::kReadButton));
}

}  // namespace
}  // namespace tvx::pages::testing
