// Menu 1 of Kalvent.so against the simulated Kalvent instrument: page 1.1
// with the measurement type and its alarm limits, page 1.3 in the Morvane
// form and page 1.4's twenty rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kalvent_fixture.h"
#include "tvx/hart/request_keys.h"
#include "ui/app.h"

namespace kalvent::testing {
namespace kalvent_device_pages_test {
namespace {

using tvx::plugin::testing::Block202;
using tvx::sim::vibration::TypeLimits;

// Shows the device pages of menu 1 against a simulated instrument and compares the requests sent,
// the texts in the fields and list rows, and the boxes raised. The tests set the instrument's
// state first and load the plug-in afterwards, because loading starts page 1.1 and its reads fill
// a record that page 1.4 also shows. Table-driven tests that show a page in a loop unload the
// plug-in after a case, so the next one starts with a fresh read. Refusals are scripted by command
// and occurrence to stop a read sequence at a chosen step.
constexpr int kMessage = 19007, kSerial = 19012, kUnit = 19008, kUpper = 19009, kLower = 19010;
constexpr int kType = 19050, kAlarmHi = 19051, kAlarmHiHi = 19052;
const Bytes kGuard = {tvx::hart::RequestGuard()[0], tvx::hart::RequestGuard()[1]};

// ---- Page 1.1 ----

using KalventInfoPageTest = KalventFixture<>;

// The two 148 requests differ in their data bytes: 0 0 brings the measurement type, 1 1 the
// limits. Progress counts the five transactions.
TEST_F(KalventInfoPageTest, TheReadIsFiveTransactionsTheLastForTheTypesLimits) {
    SetVibration(1, 1, {2.0f, 7.5f, 12.25f});
    // No revision warning on this page, whatever the instrument's revision.
    host.State().identity.softwareRevision = 0x30;
    LoadAndStart();
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{5}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{12, {}}, {14, {}}, {15, {}}, {148, {0, 0}}, {148, {1, 1}}}));
    EXPECT_TRUE(ui::test::MessageBoxes().empty());
}

// Of the three stored limits the second goes to the first alarm field and the third to the other:
// 7.5 and 12.25 appear as 7.500 and 12.250.
TEST_F(KalventInfoPageTest, ItShowsTheTypeItsUnitAndItsAlarmLimits) {
    struct Case {
        const char* what;
        std::uint8_t type;
        const char* unit;
        const char* typeText;
        const char* alarmHi;
        const char* alarmHiHi;
    };
    const Case cases[] = {
        {"V-V", 0, "mm/s", "V-V：速度", "7.500", "12.250"},
        {"V-S", 1, "um", "V-S：速度积分位移", "7.500", "12.250"},
        {"A-A", 2, "mm/s2", "A-A：加速度", "7.500", "12.250"},
        {"A-V", 3, "mm/s", "A-V：加速度积分速度", "7.500", "12.250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Another type's values are not shown.
        SetVibration(c.type, (c.type + 1) % 4, {1.0f, 99.0f, 98.0f});
        SetVibration(c.type, c.type, {2.0f, 7.5f, 12.25f});
        host.State().upperRange = 25.0f;
        host.State().lowerRange = -1.5f;
        LoadAndStart();
        EXPECT_EQ(Shown(kInfoPage, kUnit), c.unit);
        EXPECT_EQ(Shown(kInfoPage, kType), c.typeText);
        EXPECT_EQ(Shown(kInfoPage, kAlarmHi), c.alarmHi);
        EXPECT_EQ(Shown(kInfoPage, kAlarmHiHi), c.alarmHiHi);
        EXPECT_EQ(Shown(kInfoPage, kUpper), "25.000");
        EXPECT_EQ(Shown(kInfoPage, kLower), "-1.500");
        ASSERT_TRUE(EndAndUnload());
    }
}

// Type 7 lies outside the four stored types, so the limits given here go to type 0 and must not
// appear. The type itself is still read, which is why unit and type say 未知 while the alarm fields
// stay empty.
TEST_F(KalventInfoPageTest, ATypeAboveThreeIsUnknownWithEmptyAlarmFields) {
    SetVibration(7, 0, {2.0f, 7.5f, 12.25f});
    AnswerBox();   // the instrument refuses the limits of type 7
    LoadAndStart();
    EXPECT_EQ(Shown(kInfoPage, kUnit), "未知");
    EXPECT_EQ(Shown(kInfoPage, kType), "未知");
    EXPECT_EQ(Shown(kInfoPage, kAlarmHi), "");
    EXPECT_EQ(Shown(kInfoPage, kAlarmHiHi), "");
}

TEST_F(KalventInfoPageTest, ARefusedSecondReadOfTheSettingsShowsOneBoxAndTheTypeOfTheFirst) {
    SetVibration(2, 2, {2.0f, 7.5f, 12.25f});
    // Only the second 148 is refused; the first has already brought the type, so type and unit can
    // be shown.
    host.Model().refusals.refuse(148, tvx::sim::rc::kInvalidSelection, 2);
    AnswerBox();
    LoadAndStart();
    ASSERT_EQ(boxes.size(), 1u);
    // Position 0 means that the text starts with the failure message; what follows it is left
    // open.
    EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
    EXPECT_EQ(boxes[0].caption, kReadFailureCaption);
    EXPECT_EQ(Shown(kInfoPage, kType), "A-A：加速度");
    EXPECT_EQ(Shown(kInfoPage, kUnit), "mm/s2");
    // The limits were never read: their fields stay empty.
    EXPECT_EQ(Shown(kInfoPage, kAlarmHi), "");
    EXPECT_EQ(Shown(kInfoPage, kAlarmHiHi), "");
}

// A refusal ends the sequence, so a field is filled only if its read came earlier. With 12
// refused, neither message nor type appears; with 15 refused the message is there but the type,
// read later by 148, is not; with the second 148 refused only the limits are missing.
TEST_F(KalventInfoPageTest, AFailedReadLeavesEveryFieldItDidNotBringEmpty) {
    struct Case {
        const char* what;
        std::uint8_t command;
        int occurrence;
        bool messageShown;
        bool typeShown;
    };
    const Case cases[] = {
        {"message", 12, 1, false, false},
        {"range", 15, 1, true, false},
        {"type", 148, 1, true, false},
        {"limits", 148, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVibration(2, 2, {2.0f, 7.5f, 12.25f});
        host.State().message = "VIB-7";
        // The simulated instrument outlives the unloading, so a refusal from the previous case is
        // removed before the next is set.
        host.Model().refusals.clear();
        host.Model().refusals.refuse(c.command, tvx::sim::rc::kInvalidSelection, c.occurrence);
        AnswerBox();
        LoadAndStart();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
        // The message is compared by its beginning, which allows for padding after it. The next
        // check makes sure that a message that was not read leaves the field empty, not merely
        // different.
        EXPECT_EQ(Shown(kInfoPage, kMessage).rfind("VIB-7", 0) == 0, c.messageShown);
        EXPECT_EQ(Shown(kInfoPage, kMessage).empty(), !c.messageShown);
        EXPECT_EQ(Shown(kInfoPage, kType), c.typeShown ? "A-A：加速度" : "");
        EXPECT_EQ(Shown(kInfoPage, kUnit), c.typeShown ? "mm/s2" : "");
        EXPECT_EQ(Shown(kInfoPage, kAlarmHi), "");
        EXPECT_EQ(Shown(kInfoPage, kAlarmHiHi), "");
        // Emptied for the next case, which again expects exactly one box.
        boxes.clear();
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventInfoPageTest, TheSerialIsOneNumberAndTheMessageIsShownAsItStands) {
    // The three bytes are read as one number: 1 * 65536 + 2 * 256 + 3 = 66051.
    host.State().sensorSerial = 0x010203;
    // The percent signs would be altered or swallowed if the message were used as a format string.
    host.State().message = "50%RH %S %D";
    LoadAndStart();
    EXPECT_EQ(Shown(kInfoPage, kSerial), "66051");
    EXPECT_EQ(Shown(kInfoPage, kMessage).rfind("50%RH %S %D", 0), 0u);
}

// ---- Page 1.3 ----

using KalventTagPageTest = KalventFixture<>;

constexpr int kTag = 19007, kAssembly = 19008, kMonth = 19012, kUpdate = 19001;

// 16777216 is 2 to the power of 24, one more than the three bytes of an assembly number can hold.
// Both entries are caught before the first request, so no part of the page has been written when
// the box appears.
TEST_F(KalventTagPageTest, TheMorvaneChecksRefuseBeforeAnythingIsSent) {
    struct Case {
        int control;
        const char* entered;
        const char* message;
    };
    const Case cases[] = {
        {kMonth, "13", "输入日期数据不合理!!!"},
        {kAssembly, "16777216", "装配代码不合理!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        const ui::Window page = Show(1, 3, kTagPage);
        ASSERT_TRUE(page);
        page.Child(c.control).SetText(c.entered);
        ui::test::ExpectMessageBox(ui::kIdOk, c.message);
        ASSERT_TRUE(Press(kTagPage, kUpdate));
        EXPECT_TRUE(host.Commands().empty());
        EXPECT_EQ(BoxesWith(c.message), 1u);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventTagPageTest, AChangedTagIsWrittenWithCommandEighteen) {
    const ui::Window page = Show(1, 3, kTagPage);
    ASSERT_TRUE(page);
    page.Child(kTag).SetText("VT-77");
    ASSERT_TRUE(Press(kTagPage, kUpdate));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].first, 18);
    // Command 18 carries tag, descriptor and date together, 6 + 12 + 3 = 21 bytes, so the two
    // unchanged fields go out with the new tag.
    EXPECT_EQ(sent[0].second.size(), 21u);
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{1}));
    EXPECT_EQ(host.State().tag.rfind("VT-77", 0), 0u);
}

// ---- Page 1.4 ----

using KalventListPageTest = KalventFixture<>;

// One column of the list's rows: 0 the titles, 1 the values.
std::vector<std::string> ListColumn(int column = 1) {
    const ui::ListView list(ui::test::FindDialog(kListPage).Child(19107));
    std::vector<std::string> cells;
    // Takes the row count from the list itself, so callers check for twenty before using an index.
    for (int row = 0; row < list.GetRowCount(); ++row) cells.push_back(list.GetCellText(row, column));
    return cells;
}

// Command 15 is not among the six requests, so range, damping and write protection come from the
// read of page 1.1. The values show the conversions: year 110 counts from 1900 and gives 2010, and
// assembly 0x000321 gives 801.
TEST_F(KalventListPageTest, TheReadEndsWithBlock255AndTheTwentyRowsShowTheRecord) {
    tvx::sim::pressure::SetFirmwareByte(host.State(), 0x23);
    host.State().date = {15, 3, 110};
    host.State().writeProtect = 1;
    host.State().finalAssembly = 0x000321;
    ASSERT_TRUE(Show(1, 4, kListPage, true));
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{6}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{0, {}}, {12, {}}, {13, {}}, {14, {}}, {16, {}},
                                                  {202, Block202(255)}}));
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{
                                "嵌入式软件版本号", "设备类型", "通用指令版本", "专用指令版本", "软件版本",
                                "硬件版本", "长地址", "产品编号", "工位号", "描述符", "最终装配代码", "日期",
                                "传感器序列号", "主变量报警", "输出特性", "量程单位", "量程上限", "量程下限",
                                "阻尼", "写保护状态"}));
    const std::vector<std::string> v = ListColumn();
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(v[0], "2.3");
    EXPECT_EQ(v[1], "Kalvent");
    EXPECT_EQ(v[4], "1.0");
    EXPECT_EQ(v[5], "1.0");
    EXPECT_EQ(v[6], "4194321");   // 0x400011
    EXPECT_EQ(v[7], "KALVENT VIBRATION TRANSMITTER");
    EXPECT_EQ(v[8], "VT-401");
    EXPECT_EQ(v[10], "801");
    EXPECT_EQ(v[11], "2010-03-15");
    EXPECT_EQ(v[13], "4～20mA");
    EXPECT_EQ(v[14], "线性");
    EXPECT_EQ(v[15], "mm/s");
    EXPECT_EQ(v[16], "20.000");
    EXPECT_EQ(v[17], "0.000");
    EXPECT_EQ(v[18], "1.000");
    EXPECT_EQ(v[19], "写保护");
}

TEST_F(KalventListPageTest, TheVersionRowAndTheWriteProtectRow) {
    struct Case {
        std::uint8_t version;
        const char* versionText;
        std::uint8_t writeProtect;
        const char* protectText;
    };
    const Case cases[] = {{0x10, "1.0", 0, "无写保护"}, {0x23, "2.3", 1, "写保护"}, {0x1A, "1.10", 5, "无写保护"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionText);
        tvx::sim::pressure::SetFirmwareByte(host.State(), c.version);
        host.State().writeProtect = c.writeProtect;
        ASSERT_TRUE(Show(1, 4, kListPage));
        const std::vector<std::string> v = ListColumn();
        ASSERT_EQ(v.size(), 20u);
        EXPECT_EQ(v[0], c.versionText);
        EXPECT_EQ(v[19], c.protectText);
        ASSERT_TRUE(EndAndUnload());
    }
}

TEST_F(KalventListPageTest, ADeviceTypeMissingFromTheDeviceTableShowsTheDefault) {
    host.State().identity.deviceType = 0x7E;
    ASSERT_TRUE(Show(1, 4, kListPage));
    const std::vector<std::string> v = ListColumn();
    ASSERT_EQ(v.size(), 20u);
    // The row is still there and holds the default text, so the rows after it keep their
    // positions.
    EXPECT_EQ(v[1], "0.000");
}

TEST_F(KalventListPageTest, ARefusedThirteenEndsTheReadWithOneBoxAndTheRowsFromTheRecord) {
    LoadAndStart();
    host.ClearRecords();
    host.Model().refusals.refuse(13, tvx::sim::rc::kInvalidSelection);
    AnswerBox();
    // The button is pressed directly on the already started plug-in, so the record of page 1.1 is
    // in place and the records hold only this page's requests.
    library->setBtnDown(1, 4);
    // The refused 13 is the last request: 14, 16 and the closing block 255 are not sent.
    EXPECT_EQ(host.Commands(), (std::vector<int>{0, 12, 13}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(kReadFailure), 0u);
    const std::vector<std::string> v = ListColumn();
    ASSERT_EQ(v.size(), 20u);
    // What page 1.1 read stands; the tag was never read.
    EXPECT_EQ(v[7], "KALVENT VIBRATION TRANSMITTER");
    // The tag comes with command 13, so its row is empty, while the range limit read by page 1.1
    // is still shown below.
    EXPECT_EQ(v[8], "");
    EXPECT_EQ(v[16], "20.000");
}

}  // namespace
}  // namespace kalvent_device_pages_test
}  // namespace kalvent::testing
