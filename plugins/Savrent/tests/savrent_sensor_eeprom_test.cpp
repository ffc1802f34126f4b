// Page 9.1 of the Savrent layer, the sensor EEPROM, on each plug-in of the
// layer loaded with dlopen against its simulated instrument: the read of command 14 and the sensor
// record, what a type and the two EEPROM flags show and offer, the write of
// only what changed (the limits in kPa from the unit they are shown in),
// and the copies between the two memories with the copy guard of the
// program folder's Keys.ini, each after two questions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "savrent_fixture.h"
#include "tvx/hart/request_keys.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/program_folder.h"

namespace savrent::testing {
namespace savrent_sensor_eeprom_test {
namespace {

namespace sp = tvx::sim::pressure;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::StoreBlock;

constexpr int kPage = 19053;
constexpr int kRead = 19000, kWrite = 19001, kToBoard = 19002, kToSensor = 19003;
// Control numbers count within one page: 19018 is the type list here and the cut-off choice on
// page 9.2, so each lookup goes through the page.
constexpr int kTypeList = 19018, kTypeText = 19030, kUnit = 19016, kUpper = 19007, kLower = 19008;
constexpr int kSensorState = 19021, kBoardState = 19022, kConsistency = 19122;
// The lines the page hides for a sensor without them: the copies, their
// notes, the sensor-EEPROM line and the consistency line.
const std::vector<int> kSensorLines{kToBoard, kToSensor, 19119, 19120, 19023, kSensorState, 19121, kConsistency};

// Unit codes as the instrument's state and the data of command 132 carry them.
constexpr std::uint8_t kKpa = 12, kBar = 7;
// The copy guard of the test's Keys.ini, not the built-in one.
constexpr std::uint8_t kCopyGuard1 = 0x56, kCopyGuard2 = 0x78;

constexpr const char* kBoardToSensor = "将主电路板的数据写入传感器EEPROM!";
constexpr const char* kConfirm = "请确认是否要执行该操作？";
constexpr const char* kConfirmAgain = "警告：请再次确认是否要执行该操作？";
constexpr const char* kCopyFailed = "错误：该操作执行失败!";


// Each test sets the instrument's sensor record and limits, shows page 9.1, changes or presses
// something and compares the commands sent, the boxes and the texts shown. The tables of cases
// unload the plug-in after each case, because the page keeps what it has read, and a fresh show is
// what takes up the new state.
class SavrentSensorEepromTest : public LayerFixture<> {
protected:
    // The keys and the limits must be in place before a test shows the page. Both units start as
    // kPa, so a limit is converted just where a test sets another unit.
    void SetUp() override {
        LayerFixture<>::SetUp();
        folder = std::make_unique<tvx::plugin::testing::PrivateProgramFolder>();
        // The two bytes are kCopyGuard1 and kCopyGuard2 in hexadecimal; the copy tests expect them
        // in command 201.
        folder->Write("Keys.ini", "[REQUEST KEYS]\r\nCopyGuard=56 78\r\n");
        // The simulated instrument checks the same setting.
        tvx::hart::LoadRequestKeys(folder->Path());
        host.State().pvUnit = kKpa;
        host.State().sensorUnit = kKpa;
        host.State().sensorUpperLimit = 100.0f;
        host.State().sensorLowerLimit = -100.0f;
    }
    // The keys are loaded again from a path that is not the test's folder, so that the copy guard
    // of this test does not stay with the process for the next one.
    void TearDown() override {
        LayerFixture<>::TearDown();
        tvx::hart::LoadRequestKeys(folder->Path() + "none");
        folder.reset();
    }
    // Both memories are valid unless a test says otherwise, the state in which a write brings no
    // warning.
    void SetRecord(std::uint8_t type, std::uint8_t sensorValid = 1, std::uint8_t boardValid = 1) {
        sp::SetSensorRecord(host.State(), {type, sensorValid, boardValid});
    }
    // Page 9.1 shown; what the show sent is forgotten.
    ui::Window ShowEeprom() { return Show(9, 1, kPage); }
    static std::string Text(int id) { return Shown(kPage, id); }
    static bool On(int id) { return Enabled(kPage, id); }
    static bool Visible(int id) { return Page(kPage).Child(id).IsVisible(); }
    static int Selection() { return ui::ComboBox(Page(kPage).Child(kTypeList)).GetCurSel(); }
    // Item -1 clears the selection, which the page writes as type 224.
    static void Choose(int item) { ui::ComboBox(Page(kPage).Child(kTypeList)).SetCurSel(item); }
    static void Type(int id, const std::string& text) { Page(kPage).Child(id).SetText(text); }
    // The records are cleared before the press, so Commands, Sent and ProgressSteps afterwards
    // tell of this one press. The ASSERT leaves this helper alone; the calling test goes on after
    // a failed press.
    void Click(int id) {
        host.ClearRecords();
        ASSERT_TRUE(Press(kPage, id)) << id;
    }
    static const std::vector<CommandBytes> kReread;

    std::unique_ptr<tvx::plugin::testing::PrivateProgramFolder> folder;
};

// The two requests of a full read, in order: command 14 without data for the limits, then 202 for
// record 48. The write and copy tests append them to what they expect, since a successful write
// ends with this read.
const std::vector<CommandBytes> SavrentSensorEepromTest::kReread{{14, {}}, {202, Block202(48)}};

TEST_P(SavrentSensorEepromTest, ShowingReadsCommandFourteenThenTheSensorRecord) {
    SetRecord(16);
    // The last argument keeps the records of the show, which ShowEeprom drops, so the opening read
    // itself can be compared.
    ASSERT_TRUE(Show(9, 1, kPage, true));
    // One announcement of two steps, one for each command of the read.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), kReread);
    EXPECT_EQ(Text(kUnit), "kPa");
    EXPECT_EQ(Text(kUpper), "100.000");
    EXPECT_EQ(Text(kLower), "-100.000");
    // The list has entries for types 16 and 32 alone, in that order; other types leave it without
    // a selection.
    EXPECT_EQ(ui::ComboBox(Page(kPage).Child(kTypeList)).Items(),
              (std::vector<std::string>{"PKD235/PKP731", "陶瓷电容"}));
    EXPECT_TRUE(boxes.empty());
    // The edit cursor over the two limits alone.
    for (int id : {kUpper, kLower}) EXPECT_EQ(Page(kPage).Child(id).GetCursor().id, 19071) << id;
    for (int id : {kUnit, kTypeList, kWrite}) EXPECT_NE(Page(kPage).Child(id).GetCursor().id, 19071) << id;
    EXPECT_EQ(Page(kPage).GetCursor().id, 19031);

    // The read button reads the same.
    Click(kRead);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), kReread);
}

TEST_P(SavrentSensorEepromTest, AFailedReadShowsTheFailureBoxAndTheRecordAsHeld) {
    SetRecord(32);
    ASSERT_TRUE(ShowEeprom());
    // The instrument moves to type 16 after the page has read 32. A page that still shows the
    // ceramic sensor after the failed read is therefore showing the record it held.
    SetRecord(16);
    for (int refused : {14, 202}) {
        SCOPED_TRACE(refused);
        boxes.clear();
        // A refusal serves one command: in the second pass 14 is answered again and the read gets
        // as far as 202.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(refused), tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        Click(kRead);
        // The read stops at the first failure, so a refused 14 means that 202 is not sent.
        EXPECT_EQ(host.Commands(), refused == 14 ? std::vector<int>{14} : (std::vector<int>{14, 202}));
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 finds a match at the start or nowhere, which makes this a test of
        // how the text begins.
        EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
        EXPECT_EQ(Text(kTypeText), "陶瓷电容");
        EXPECT_EQ(Selection(), 1);
    }
}

// Before, a limit typed after a failed 14 went out with the other limit
// and the unit of no read (0 kPa), and the code byte 0 over the module's.
TEST_P(SavrentSensorEepromTest, AfterAFailedLimitsReadATypedLimitWritesNothing) {
    SetRecord(16);
    ASSERT_TRUE(ShowEeprom());
    // Silence is another failure than a refusal: the command gets no answer at all. Here the
    // limits are emptied, and the write has to notice that it has no pair of limits to go by.
    host.SetSilent({14});
    boxes.clear();
    AnswerBox();
    Click(kRead);
    // The instrument answers again before the write, so the absence of commands is the page's own
    // decision.
    host.SetSilent({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Text(kUpper), "");
    EXPECT_EQ(Text(kLower), "");
    Type(kUpper, "100.000");
    AnswerBox();
    Click(kWrite);
    EXPECT_TRUE(host.Commands().empty());
    // The first box came from the failed read, the second from the write that was turned down.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind(kReadFailure, 0), 0u) << boxes[1].text;
}

// The selection follows the two list entries, so 48, 224, 240 and 99 give -1. An unknown type such
// as 99 is offered all that a known one is, a digital sensor (48) keeps its limits but loses the
// list and the copies, and a missing sensor (240) leaves nothing to change.
TEST_P(SavrentSensorEepromTest, TheTypeDecidesItsTextTheListAndWhatIsOffered) {
    struct Case {
        std::uint8_t type;
        const char* text;
        int selection;
        bool list, lines, copies, limits;
    };
    // Both EEPROMs valid: the copy from the sensor is offered unless the type forbids it.
    const Case cases[] = {
        {16, "PKD235/PKP731", 0, true, true, true, true},
        {32, "陶瓷电容", 1, true, true, true, true},
        {48, "数字化传感器", -1, false, false, false, true},
        {224, "未指定类型传感器", -1, true, true, false, true},
        {240, "未接传感器", -1, false, false, false, false},
        {99, "未知传感器", -1, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.type});
        SetRecord(c.type);
        ASSERT_TRUE(ShowEeprom());
        EXPECT_EQ(Text(kTypeText), c.text);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(On(kTypeList), c.list);
        for (int id : kSensorLines) EXPECT_EQ(Visible(id), c.lines) << id;
        // The main-board line stays.
        EXPECT_TRUE(Visible(19024) && Visible(kBoardState));
        // Offered: shown and enabled.
        EXPECT_EQ(Visible(kToBoard) && On(kToBoard), c.copies);
        // With both memories valid the copy runs from the sensor to the board, so the other
        // direction stays disabled for each type.
        EXPECT_FALSE(On(kToSensor));
        for (int id : {kUpper, kLower, kWrite}) EXPECT_EQ(On(id), c.limits) << id;
        ASSERT_TRUE(EndAndUnload());
    }
}

// The copy to the board needs a valid sensor memory, whatever the board's state; the copy to the
// sensor is offered when the board alone is valid. Consistency needs both flags and equal
// contents: 1 and 1 with a differing block already gives 不一致.
TEST_P(SavrentSensorEepromTest, TheEepromFlagsDecideTheStateTextsAndTheCopyOffered) {
    struct Case {
        const char* what;
        std::uint8_t sensor, board;
        bool differ;
        const char *sensorText, *boardText, *consistency;
        bool toBoard, toSensor;
    };
    const Case cases[] = {
        {"both valid, agreeing", 1, 1, false, "有效", "有效", "一致", true, false},
        {"both valid, differing", 1, 1, true, "有效", "有效", "不一致", true, false},
        {"only the sensor's", 1, 0, false, "有效", "无效", "不一致", true, false},
        {"only the board's", 0, 1, false, "无效", "有效", "不一致", false, true},
        {"neither", 0, 0, false, "无效", "无效", "不一致", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The agreeing case has to stay first. The block stored for the second case remains on the
        // board, and the later cases expect 不一致 from their flags in any event.
        SetRecord(16, c.sensor, c.board);
        // A block on the main board alone: the two memories differ.
        if (c.differ) StoreBlock(host.State(), 9, 0, 0, 1.0f);
        ASSERT_TRUE(ShowEeprom());
        EXPECT_EQ(Text(kSensorState), c.sensorText);
        EXPECT_EQ(Text(kBoardState), c.boardText);
        EXPECT_EQ(Text(kConsistency), c.consistency);
        EXPECT_EQ(On(kToBoard), c.toBoard);
        EXPECT_EQ(On(kToSensor), c.toSensor);
        ASSERT_TRUE(EndAndUnload());
    }
}

// A flag other than 0 or 1 leaves the texts of the last read standing, so the page first reads 1
// and 1 and is not unloaded between the two records. The copies are judged anew: even {16, 2, 1}
// with its valid board offers neither.
TEST_P(SavrentSensorEepromTest, OtherFlagValuesKeepTheTextsAndOfferNoCopy) {
    SetRecord(16, 1, 1);
    ASSERT_TRUE(ShowEeprom());
    ASSERT_EQ(Text(kConsistency), "一致");
    for (const sp::SensorRecord& r : {sp::SensorRecord{16, 2, 1}, sp::SensorRecord{16, 1, 2}}) {
        sp::SetSensorRecord(host.State(), r);
        Click(kRead);
        EXPECT_EQ(Text(kSensorState), "有效");
        EXPECT_EQ(Text(kBoardState), "有效");
        EXPECT_EQ(Text(kConsistency), "一致");
        EXPECT_FALSE(On(kToBoard));
        EXPECT_FALSE(On(kToSensor));
    }
}

TEST_P(SavrentSensorEepromTest, WriteProtectionLeavesNothingToWriteOrCopy) {
    // These flags would offer the copy to the sensor, so its disabled button here is the effect of
    // the write protection.
    SetRecord(16, 0, 1);
    host.State().writeProtect = 1;   // read by page 1.1 at the start
    ASSERT_TRUE(ShowEeprom());
    for (int id : {kUpper, kLower, kWrite, kToBoard, kToSensor}) EXPECT_FALSE(On(id)) << id;
    EXPECT_TRUE(On(kRead));
    EXPECT_TRUE(On(kTypeList));
}

// The list entry is turned into the type code that goes out: entry 0 gives 16, entry 1 gives 32
// and no selection gives 224. The limits are untouched, so neither 128 nor 132 appears.
TEST_P(SavrentSensorEepromTest, ChangingOnlyTheTypeWritesOnlyBlock48ThenReadsAgain) {
    struct Case {
        const char* what;
        std::uint8_t from;
        int choose;
        std::uint8_t written;
        const char* shown;
    };
    const Case cases[] = {
        {"to the ceramic sensor", 16, 1, 32, "陶瓷电容"},
        {"to PKD235/PKP731", 32, 0, 16, "PKD235/PKP731"},
        {"no selection: type not specified", 16, -1, 224, "未指定类型传感器"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRecord(c.from);
        ASSERT_TRUE(ShowEeprom());
        Choose(c.choose);
        Click(kWrite);
        // Three steps: the write of block 48 and the two commands of the read after it.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
        std::vector<CommandBytes> expected{{201, Block201(48, c.written, 0)}};
        expected.insert(expected.end(), kReread.begin(), kReread.end());
        EXPECT_EQ(Sent(), expected);
        EXPECT_EQ(Text(kTypeText), c.shown);
        // Both memories are valid, so the warning about the board's data does not come up.
        EXPECT_TRUE(ui::test::MessageBoxes().empty());
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(SavrentSensorEepromTest, ChangingOnlyALimitSendsBothInKpaFromTheUnitTheyAreShownIn) {
    // A digital sensor's limits are written as any other's.
    for (const std::uint8_t type : {16, 48}) {
        SCOPED_TRACE(int{type});
        // The limits are in bar, the primary variable in kPa.
        SetRecord(type);
        // Set in each pass, because the write leaves the instrument in kPa with limits of 200 and
        // -50. The primary variable stays in kPa: a conversion from its unit in place of the
        // limits' own would send 2 and not 200.
        host.State().sensorUnit = kBar;
        host.State().sensorUpperLimit = 1.0f;
        host.State().sensorLowerLimit = -0.5f;
        ASSERT_TRUE(ShowEeprom());
        ASSERT_EQ(Text(kUnit), "bar");
        // Typed as 2 bar, sent as 200 kPa. The untouched lower limit of -0.5 bar goes along as -50
        // kPa, since command 132 carries both.
        Type(kUpper, "2");
        Click(kWrite);
        // Four steps: 128, 132 and the read of two commands. The 128 comes first because 132
        // repeats the module it answers with.
        EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{4}));
        // The module as the instrument holds it (128), the limits in kPa; the
        // unchanged lower one as read.
        const Bytes limits = Cat(Cat(Cat(Guard(), {3, 0, kKpa}), FloatBytes(200.0f)), FloatBytes(-50.0f));
        std::vector<CommandBytes> expected{{128, {}}, {132, limits}};
        expected.insert(expected.end(), kReread.begin(), kReread.end());
        EXPECT_EQ(Sent(), expected);
        // The instrument now holds kPa; the page shows what it answers.
        EXPECT_EQ(Text(kUnit), "kPa");
        EXPECT_EQ(Text(kUpper), "200.000");
        EXPECT_EQ(Text(kLower), "-50.000");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(SavrentSensorEepromTest, LimitsAndTypeGoTogetherLimitsFirst) {
    SetRecord(16);
    ASSERT_TRUE(ShowEeprom());
    Type(kLower, "-20");
    Choose(1);
    Click(kWrite);
    // Five steps: 128 and 132 for the limits, 201 for the type, then 14 and 202.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    const Bytes limits = Cat(Cat(Cat(Guard(), {3, 0, kKpa}), FloatBytes(100.0f)), FloatBytes(-20.0f));
    std::vector<CommandBytes> expected{{128, {}}, {132, limits}, {201, Block201(48, 32, 0)}};
    expected.insert(expected.end(), kReread.begin(), kReread.end());
    EXPECT_EQ(Sent(), expected);
}

TEST_P(SavrentSensorEepromTest, NothingChangedSendsNothingAndFillsThePageAgain) {
    SetRecord(16);
    ASSERT_TRUE(ShowEeprom());
    // The instrument changed meanwhile; the fill shows what the page holds.
    SetRecord(32);
    // The page compares its fields with the record it holds and not with the instrument. A new
    // read would have shown the ceramic sensor here.
    Click(kWrite);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_TRUE(host.ProgressSteps().empty());
    EXPECT_EQ(Text(kTypeText), "PKD235/PKP731");
    EXPECT_EQ(Text(kUpper), "100.000");
}

TEST_P(SavrentSensorEepromTest, ABoardOnlyValidWarnsThenTheWriteGoesOn) {
    SetRecord(16, 0, 1);
    ASSERT_TRUE(ShowEeprom());
    Choose(1);
    // The answer is scripted before the press because the box comes up during it. Such warnings
    // and questions are found in ui::test::MessageBoxes, the read-failure box in boxes.
    ui::test::ExpectMessageBox(ui::kIdOk, kBoardToSensor);
    Click(kWrite);
    const auto shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "警告");
    EXPECT_EQ(shown[0].flags, unsigned{ui::kMbOk | ui::kMbIconWarning});
    // The warning has one button and stops nothing: the type is written and read back. The limits
    // did not change, so their commands are absent.
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 14, 202}));
}

// The write stops at the refused command and no read follows. What went through before it counts:
// with 201 refused the limit of 50 is already accepted and shown, with 132 refused the page falls
// back to 100.
TEST_P(SavrentSensorEepromTest, ARefusedWriteShowsTheFailureBoxWithoutAReread) {
    struct Case {
        const char* what;
        int refused;
        std::vector<int> sent;
    };
    // The order matters. The first case leaves the instrument's limit at 100, so typing 50 is a
    // change in the second case as well; the other way round it would not be.
    const Case cases[] = {
        {"the limits", 132, {128, 132}},
        {"the type after the limits", 201, {128, 132, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        SetRecord(16);
        ASSERT_TRUE(ShowEeprom());
        Type(kUpper, "50");
        Choose(1);
        host.Model().refusals.refuse(static_cast<std::uint8_t>(c.refused), tvx::sim::rc::kInvalidSelection);
        AnswerBox();
        Click(kWrite);
        EXPECT_EQ(host.Commands(), c.sent);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(kReadFailure, 0), 0u) << boxes[0].text;
        // Filled again from the record: the typed values are gone.
        EXPECT_EQ(Selection(), 0);
        EXPECT_EQ(Text(kUpper), c.refused == 132 ? "100.000" : "50.000");
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_P(SavrentSensorEepromTest, ALimitThatIsNoNumberIsRefusedAndNothingSent) {
    SetRecord(16);
    ASSERT_TRUE(ShowEeprom());
    // An empty field, a text, and a number beyond the range of a float, which ends near 3.4e38.
    for (const char* typed : {"", "abc", "1e99"}) {
        SCOPED_TRACE(typed);
        Type(kUpper, typed);
        ui::test::ExpectMessageBox(ui::kIdOk, "输入数据不合理!");
        Click(kWrite);
        EXPECT_TRUE(host.Commands().empty());
        // The typed text stays in the field for correction, unlike after a refused write, which
        // fills the page again.
        EXPECT_EQ(Text(kUpper), typed);
    }
}

TEST_P(SavrentSensorEepromTest, ACopyAsksTwiceAndGoesOnlyOnYesTwice) {
    struct Case {
        const char* what;
        int first, second;   // 0: not asked
        bool sent;
    };
    const Case cases[] = {
        {"no to the first", ui::kIdNo, 0, false},
        {"Escape on the first", ui::kIdCancel, 0, false},
        {"yes, then no", ui::kIdYes, ui::kIdNo, false},
        {"yes twice", ui::kIdYes, ui::kIdYes, true},
    };
    struct Copy {
        int button;
        std::uint8_t record, sensorValid, boardValid;
    };
    // Each copy starts from flags that offer it, the source valid and the target not: record 49
    // copies sensor to board, record 50 board to sensor.
    for (const Copy& copy : {Copy{kToBoard, 49, 1, 0}, Copy{kToSensor, 50, 0, 1}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(copy.record) + ": " + c.what);
            SetRecord(16, copy.sensorValid, copy.boardValid);
            ASSERT_TRUE(ShowEeprom());
            ui::test::ExpectMessageBox(c.first, kConfirm);
            // The second question is scripted just where the first is answered with yes; the count
            // of boxes below shows that no other one came up.
            if (c.second != 0) ui::test::ExpectMessageBox(c.second, kConfirmAgain);
            Click(copy.button);
            const auto shown = ui::test::MessageBoxes();
            ASSERT_EQ(shown.size(), c.second != 0 ? 2u : 1u);
            for (const auto& box : shown) {
                EXPECT_EQ(box.caption, "警告");
                EXPECT_EQ(box.flags, unsigned{ui::kMbYesNo | ui::kMbIconWarning});
            }
            if (!c.sent) {
                // A declined copy sends nothing at all, not even the read.
                EXPECT_TRUE(host.Commands().empty());
            } else {
                EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{3}));
                // The guard bytes are those of the test's Keys.ini, which shows that the plug-in
                // takes them from the program folder.
                std::vector<CommandBytes> expected{{201, Block201(copy.record, kCopyGuard1, kCopyGuard2)}};
                expected.insert(expected.end(), kReread.begin(), kReread.end());
                EXPECT_EQ(Sent(), expected);
                // The copy made both valid and alike.
                EXPECT_EQ(Text(kSensorState), "有效");
                EXPECT_EQ(Text(kBoardState), "有效");
                EXPECT_EQ(Text(kConsistency), "一致");
            }
            // The boxes of this case are dropped, so the count in the next one starts from none.
            ui::test::ClearScripts();
            ASSERT_TRUE(EndAndUnload());
        }
    }
}

// Unlike a refused write, a refused copy is followed by the read, so the page shows the state the
// instrument really has: the board is still invalid.
TEST_P(SavrentSensorEepromTest, ARefusedCopyIsToldAndThePageReadAgain) {
    SetRecord(16, 1, 0);
    ASSERT_TRUE(ShowEeprom());
    host.Model().refusals.refuse(201, tvx::sim::rc::kInvalidSelection);
    ui::test::ExpectMessageBox(ui::kIdYes, kConfirm);
    ui::test::ExpectMessageBox(ui::kIdYes, kConfirmAgain);
    // The boxes are scripted in the order they appear: two questions before the command, the error
    // after its refusal.
    ui::test::ExpectMessageBox(ui::kIdOk, kCopyFailed);
    Click(kToBoard);
    const auto shown = ui::test::MessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].caption, "错误");
    EXPECT_EQ(shown[2].flags, unsigned{ui::kMbOk | ui::kMbIconError});
    EXPECT_EQ(host.Commands(), (std::vector<int>{201, 14, 202}));
    EXPECT_EQ(Text(kBoardState), "无效");
}

INSTANTIATE_TEST_SUITE_P(Plugin, SavrentSensorEepromTest, ::testing::ValuesIn(kLayerPlugins), LayerPluginName);

}  // namespace
}  // namespace savrent_sensor_eeprom_test
}  // namespace savrent::testing
