// The user calibration (7.1) and its instructions (7.2) of Jorvale.so and
// Lorvane.so as the main program sees them, against their simulated
// instruments of version bytes 34 and 35: the capture popup and the
// preparation of older firmware with the damping it restores, the download
// and read-back in degrees Celsius, the refusals and the cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pressure/pressure_commands.h"
#include "temperature/temperature_commands.h"
#include "temperature_fixture.h"
#include "tvx/ini/ini.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "ui/app.h"
#include "ui/test.h"

namespace jorvale::testing {
namespace user_trim_test {
namespace {

using namespace std::chrono_literals;
namespace st = tvx::sim::temperature;
using tvx::plugin::testing::Block201;
using tvx::plugin::testing::Block202;
using tvx::plugin::testing::Bytes;
using tvx::plugin::testing::CommandBytes;
using tvx::plugin::testing::StoreBlock;

// Control ids are looked up inside one window, so numbers repeat: 19000 is the read button of page
// 7.1 and also the left button of the plug-in's box.
constexpr int kTrimPage = 19045, kExplainPage = 19047;
constexpr int kCount = 19018, kInfo = 19055, kRead = 19000, kDownload = 19001, kCancel = 19075;
// One index across kCollected, kStandard and kAcquire is one calibration point: its collected
// field, its standard field and the button that captures the collected value.
constexpr int kCollected[] = {19011, 19012, 19013, 19014, 19015};
constexpr int kStandard[] = {19016, 19017, 19050, 19051, 19052};
constexpr int kAcquire[] = {19003, 19039, 19040, 19053, 19054};
constexpr int kCaptureTemplate = 19063, kCaptureValue = 19007, kCaptureUnit = 19021;
constexpr int kBoxLeft = 19000;

// A test prepares host.State(), calls ShowTrim, fills the fields, queues an answer for each box to
// come, presses a button and then compares what was sent. The answers go before the press because
// the boxes open while it is still running.
class UserTrimFixture : public TemperatureFixture<> {
protected:
    using TemperatureFixture<>::TemperatureFixture;

    // The plug-in started on an instrument of `version`, page 7.1 shown and
    // the records cleared.
    void ShowTrim(std::uint8_t version = 35) {
        // Set before the plug-in starts, since what the page sends depends on the version. A test
        // that calls ShowTrim again has to call EndAndUnload first.
        tvx::sim::pressure::SetFirmwareByte(host.State(), version);
        LoadAndStart();
        library->setBtnDown(7, 1);
        // The commands of the start and of showing the page are dropped, so Sent() begins with the
        // test's own first action.
        host.ClearRecords();
    }
    ui::Window Trim() { return Page(kTrimPage); }
    void Type(int id, const std::string& text) { Trim().Child(id).SetText(text); }
    // Row 0 stands for two points, so three points are row 1. The assertion ends only this method;
    // the calling test continues.
    void Choose(int points) { ASSERT_TRUE(ui::test::Select(Trim().Child(kCount), points - 2)); }
    // The next capture popup answered once a reading shows (OK or Cancel),
    // what it showed noted.
    void AnswerCapture(bool ok = true) {
        // The lambda runs later, when the popup opens, so `ok` is captured by value: the parameter
        // is gone by then.
        ui::test::OnModal(kCaptureTemplate, [this, ok](ui::Dialog& box) {
            // Noted before any waiting, because OK becomes enabled as soon as a reading arrives.
            captureOkAtOpen = box.GetButton(ui::kIdOk).IsEnabled();
            // Waits while events are still served; a plain sleep would hold up the very polling
            // that brings the reading.
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            captureTitle = box.GetText();
            captured = box.GetItemText(kCaptureValue);
            capturedUnit = box.GetItemText(kCaptureUnit);
            ui::test::Click(box, ok ? ui::kIdOk : ui::kIdCancel);
        });
    }
    // The next plug-in question answered with its left button ("确定").
    void AnswerGoOn() {
        // The question uses the same box template as the one-button messages, but goes on only
        // with its left button; AnswerBox presses the other id.
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
            boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText()});
            ui::test::Click(box, kBoxLeft);
        });
    }
    // The next plug-in question closed with Escape.
    void EscapeBox() {
        ui::test::OnModal(plugin_tests::kPluginBoxTemplate, [this](ui::Dialog& box) {
            boxes.push_back({box.GetItemText(plugin_tests::kPluginBoxText), box.GetText()});
            ui::test::PressKey(box.GetWindow(), ui::Key::Escape);
        });
    }
    // Everything sent that is not a capture poll.
    std::vector<CommandBytes> PageSent() const {
        // Sent() returns a new vector, so the polls are taken out of a copy. Their number depends
        // on timing, which would make an exact comparison of the whole list unsteady.
        std::vector<CommandBytes> out = Sent();
        std::erase_if(out, [](const CommandBytes& c) { return c.first == 33; });
        return out;
    }
    void Refuse(int command, int occurrence = 1) {
        // Refuses the given occurrence of a command. The tests call it after ShowTrim, so the
        // commands of the start do not use up the count.
        host.Model().refusals.refuse(static_cast<std::uint8_t>(command), tvx::sim::rc::kInvalidSelection, occurrence);
    }
    std::string TrimWarning(const std::string& key) { return ChineseFileText(word, "IDD_TRIMWARN", key); }
    // Three points typed: rising collected values, the standards given.
    void TypeThree(const char* s1, const char* s2, const char* s3) {
        Choose(3);
        const char* collected[] = {"1.0", "2.0", "3.0"};
        const char* standard[] = {s1, s2, s3};
        // Collected values and standards are set in pairs, so a test can spoil a single field
        // afterwards and know that the others are good.
        for (int i = 0; i < 3; ++i) {
            Type(kCollected[i], collected[i]);
            Type(kStandard[i], standard[i]);
        }
    }

    long Count202() const {
        const std::vector<CommandBytes> sent = Sent();
        return std::count_if(sent.begin(), sent.end(), [](const CommandBytes& c) { return c.first == 202; });
    }

    // Starts as true, so a popup that never opened cannot pass for one that opened with OK
    // disabled.
    bool captureOkAtOpen = true;
    std::string captureTitle, captured, capturedUnit;
};

class UserTrimTest : public UserTrimFixture, public ::testing::WithParamInterface<TemperaturePlugin> {
protected:
    UserTrimTest() : UserTrimFixture(GetParam()) {}
};

// For behaviour checked on Jorvale alone; tests on UserTrimTest run once for each plug-in.
class JorvaleUserTrimTest : public UserTrimFixture {
protected:
    JorvaleUserTrimTest() : UserTrimFixture(kJorvale) {}
};

// ---- The popup ----

TEST_F(JorvaleUserTrimTest, ThePopupPollsTheVariableOfTheVersionAndShowsItByMagnitude) {
    struct Case {
        std::uint8_t version;
        std::uint8_t variable;
    };
    // The version decides the variable asked for: 2 at version 34 and 9 at version 35, as the
    // first data byte of command 33.
    for (const Case& c : {Case{34, 2}, Case{35, 9}}) {
        SCOPED_TRACE(int{c.version});
        st::ChangePvUnit(host.State(), st::kUnitDegF);
        // Set after the unit change, so 55.5 is the reading in degF and must appear unconverted.
        host.State().pv = 55.5f;
        ShowTrim(c.version);
        Choose(2);
        // A capture needs its standard value first; with the field empty the page shows a warning
        // instead of the popup.
        Type(kStandard[0], "10");
        AnswerCapture();
        ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
        EXPECT_FALSE(captureOkAtOpen);
        EXPECT_EQ(captureTitle, "数值采集");
        // 55.5 has four decimals here, while the read-back test expects 122 with three: the
        // decimals go down as the number gets larger.
        EXPECT_EQ(captured, "55.5000");
        EXPECT_EQ(capturedUnit, "degF");
        EXPECT_EQ(Shown(kTrimPage, kCollected[0]), "55.5000");
        const std::vector<CommandBytes> sent = Sent();
        const auto polls = std::count_if(sent.begin(), sent.end(), [](const CommandBytes& s) { return s.first == 33; });
        // Only a lower bound, since the number of polls depends on how long the popup stays open.
        EXPECT_GE(polls, 1);
        for (const CommandBytes& s : sent)
            if (s.first == 33) { EXPECT_EQ(s.second, (Bytes{c.variable, 0, 1, 2})); }
        // The page's next command only after the popup's last poll: none
        // follows the popup here, so the last command is a poll.
        EXPECT_EQ(sent.back().first, 33);
        // The library is unloaded before the next round loads it again with the other version.
        ASSERT_TRUE(EndAndUnload());
        host.ClearRecords();
    }
}

TEST_F(JorvaleUserTrimTest, CancelInThePopupLeavesTheCollectedValueEmpty) {
    ShowTrim();
    Choose(2);
    Type(kStandard[0], "10");
    AnswerCapture(false);
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    // The popup did have a reading when Cancel was pressed, so the empty field below comes from
    // the cancel and not from a missing value.
    EXPECT_FALSE(captured.empty());
    EXPECT_EQ(Shown(kTrimPage, kCollected[0]), "");
}

// ---- The preparation of older firmware ----

TEST_F(JorvaleUserTrimTest, AtVersion34TheFirstCaptureClearsDampingAndStateAndTheSecondSendsNothingFirst) {
    // Set before the page is shown, as this is the value that must come back when the page is
    // left.
    host.State().damping = 2.5f;
    // The preparation is expected to write 0xC3: 0xFF with bits 2 to 5 (0x3C) cleared. The second
    // byte, 0x02, goes back as it was read.
    StoreBlock(host.State(), 0, 0xFF, 0x02);
    ShowTrim(34);
    Choose(2);
    Type(kStandard[0], "10");
    AnswerCapture();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    const std::vector<CommandBytes> first = Sent();
    // Guards the first three commands and the access to first[3] that follow.
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(std::vector<CommandBytes>(first.begin(), first.begin() + 3),
              (std::vector<CommandBytes>{{34, FloatBytes(0.0f)}, {202, Block202(0)}, {201, Block201(0, 0xC3, 0x02)}}));
    EXPECT_EQ(first[3].first, 33);

    host.ClearRecords();
    Type(kStandard[1], "20");
    AnswerCapture();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[1]));
    // Damping and state are prepared once for each show, so the second capture sends polls only.
    // The next check makes sure that it did poll.
    EXPECT_TRUE(PageSent().empty());
    EXPECT_FALSE(Sent().empty());

    // Another page: the damping of the show goes back before its first command.
    host.ClearRecords();
    library->setBtnDown(1, 2);
    const std::vector<CommandBytes> left = Sent();
    ASSERT_GE(left.size(), 2u);
    // The old damping goes out ahead of command 0 of the new page, so that page already finds the
    // restored value.
    EXPECT_EQ(left[0], (CommandBytes{34, FloatBytes(2.5f)}));
    EXPECT_EQ(left[1].first, 0);

    // A new show prepares again.
    library->setBtnDown(7, 1);
    Choose(2);
    Type(kStandard[0], "10");
    // Cleared after the new show, whose own commands would otherwise stand at the front of the
    // list.
    host.ClearRecords();
    AnswerCapture();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().front(), (CommandBytes{34, FloatBytes(0.0f)}));
}

TEST_F(JorvaleUserTrimTest, AtVersion35NothingGoesBeforeACaptureNorAfterIt) {
    host.State().damping = 2.5f;
    ShowTrim(35);
    Choose(2);
    Type(kStandard[0], "10");
    AnswerCapture();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    // Same damping as in the version 34 test, but nothing is set to zero, so there is nothing to
    // put back either.
    EXPECT_TRUE(PageSent().empty());
    host.ClearRecords();
    library->setBtnDown(1, 2);
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().first, 0);
    // Looks through the whole list, as a damping written later than the first command would be
    // wrong too.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const CommandBytes& c) { return c.first == 34; }), 0);
}

TEST_F(JorvaleUserTrimTest, ARefusedPreparationShowsItsBoxAndOpensNoPopup) {
    ShowTrim(34);
    Choose(2);
    Type(kStandard[0], "10");
    Refuse(34);
    ui::test::ExpectMessageBox(ui::kIdOk, "命令发送失败!");
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    // The refused damping ends the preparation at once: block 0 is neither read nor written.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{34, FloatBytes(0.0f)}}));
    ASSERT_EQ(ui::test::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui::test::MessageBoxes()[0].caption, "警告");
    EXPECT_TRUE(ui::test::ModalsShown().empty() ||
                std::none_of(ui::test::ModalsShown().begin(), ui::test::ModalsShown().end(),
                             [](const ui::test::ModalRecord& m) { return m.templateId == kCaptureTemplate; }));
}

TEST_F(JorvaleUserTrimTest, AnEmptyStandardFieldRefusesTheCapture) {
    ShowTrim(34);
    Choose(2);
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ChineseFileText(word, "WARING", "IDW_WARING6"));
    // At version 34 a capture would start with the damping command, so the empty list shows that
    // the field is checked before the preparation.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(JorvaleUserTrimTest, ADownloadRestoresTheDampingAndTheNextCapturePreparesAgain) {
    host.State().damping = 2.5f;
    ShowTrim(34);
    Choose(2);
    Type(kStandard[0], "10");
    Type(kStandard[1], "20");
    AnswerCapture();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    // The second collected value is typed instead of captured; the download needs both points
    // filled.
    Type(kCollected[1], "30.0");
    host.ClearRecords();
    AnswerGoOn();
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (CommandBytes{34, FloatBytes(2.5f)}));
    // The damping follows the last block write of the download, so it is restored once the
    // calibration itself is complete.
    EXPECT_EQ(sent[sent.size() - 2], (CommandBytes{201, Block201(255, 0, 0)}));

    host.ClearRecords();
    AnswerCapture();
    ASSERT_TRUE(Press(kTrimPage, kAcquire[0]));
    ASSERT_FALSE(Sent().empty());
    // The page was not left in between: restoring the damping is enough to make the next capture
    // prepare again.
    EXPECT_EQ(Sent().front(), (CommandBytes{34, FloatBytes(0.0f)}));
}

// ---- Download ----

TEST_P(UserTrimTest, DownloadsThreePointsInDegreesCelsius) {
    st::ChangePvUnit(host.State(), st::kUnitDegF);
    // Bits 2 to 5 are set, so their clearing shows: 0x3F becomes 0x03 in the first write of block
    // 0.
    StoreBlock(host.State(), 0, 0x3F, 0x02);
    ShowTrim();
    // Falling collected values, rising standards: 32, 122 and 212 degF.
    Choose(3);
    const char* collected[] = {"3.0", "2.0", "1.0"};
    const char* standard[] = {"32.000", "122.000", "212.000"};
    for (int i = 0; i < 3; ++i) {
        Type(kCollected[i], collected[i]);
        Type(kStandard[i], standard[i]);
    }
    AnswerGoOn();
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    // Ten steps for the ten commands listed below.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{10}));
    const auto point = [](std::uint8_t i, float collectedF, float standardC) {
        // Calculated in double and narrowed once at the end, because the bytes are compared
        // exactly; a float calculation could differ in the last bit.
        const float celsius = static_cast<float>((static_cast<double>(collectedF) - 32.0) * (5.0 / 9.0));
        return CommandBytes{201, Block201(5, i, 0, std::array<float, 3>{celsius, standardC, 0.0f})};
    };
    // Block 0 loses its state bits first, then the count and the points are written, and only
    // after a new read does it get bit 0x04, so a download that stops at a point leaves no
    // calibration marked. The second byte keeps 0x02 because the collected values fall.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {202, Block202(0)},
                          {201, Block201(0, 0x03, 0x02)},
                          {201, Block201(3, 3, 0)},
                          point(0, 3.0f, 0.0f),
                          point(1, 2.0f, 50.0f),
                          point(2, 1.0f, 100.0f),
                          {202, Block202(0)},
                          {201, Block201(0, 0x07, 0x02)},
                          {201, Block201(251, 0, 0)},
                          {201, Block201(255, 0, 0)},
                      }));
    EXPECT_EQ(Shown(kTrimPage, kInfo), "已经过3点用户校准");
    // The question was the only box; a failure would have added a second one.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_P(UserTrimTest, RisingCollectedValuesClearTheFallingBit) {
    // The second byte starts with the falling bit 0x02 set beside 0x01, so the test sees that one
    // is cleared and the other kept.
    StoreBlock(host.State(), 0, 0x00, 0x03);
    ShowTrim();
    TypeThree("0", "50", "100");
    AnswerGoOn();
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_EQ(sent.size(), 10u);
    // The eighth command is the second write of block 0: 0x00 gains 0x04 and 0x03 without 0x02
    // leaves 0x01.
    EXPECT_EQ(sent[7], (CommandBytes{201, Block201(0, 0x04, 0x01)}));
}

TEST_P(UserTrimTest, ARefusedPointWriteShowsTheFailureAndEmptiesTheStatus) {
    ShowTrim();
    TypeThree("0", "50", "100");
    // Filler text, so that the empty status at the end must come from the failed download.
    Trim().Child(kInfo).SetText("old");
    Refuse(201, 5);   // block 0, block 3, points 0 and 1, then point 2
    // Two boxes follow one press, the question and then the failure, so both answers are queued in
    // that order.
    AnswerGoOn();
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    // One read and five writes, the refused one included. Block 0 is not touched again, so it
    // stays without the calibrated bit.
    EXPECT_EQ(PageSent().size(), 6u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "用户校准失败 ! ! !");
    EXPECT_EQ(Shown(kTrimPage, kInfo), "");
}

TEST_P(UserTrimTest, RefusalsSendNothing) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string box;   // empty: no box
        bool question = false;
        bool escape = false;
    };
    // The spoiled cases start from three good points, so the refusal can only come from the one
    // changed field. For the standards, 10, 20, 20 shows that equal neighbours are refused too:
    // they must rise or fall strictly.
    const Case cases[] = {
        {"no count", [this] { Type(kCollected[0], "1"); }, ""},
        {"an empty point",
         [this] {
             TypeThree("0", "50", "100");
             Type(kCollected[1], "");
         },
         TrimWarning("IDW_TRIMWARNING1")},
        {"a point that is no number",
         [this] {
             TypeThree("0", "50", "100");
             Type(kStandard[1], "abc");
         },
         TrimWarning("IDW_TRIMWARNING1")},
        {"standards not monotonic", [this] { TypeThree("10", "20", "20"); },
         "标定压力不合理，请重新输入 ! ! !"},
        {"collected rising then falling",
         [this] {
             TypeThree("0", "50", "100");
             // Makes the collected values 1.0, 2.0, 1.5, which change direction at the last point.
             Type(kCollected[2], "1.5");
         },
         TrimWarning("IDW_TRIMWARNING2")},
        {"Escape at the question", [this] { TypeThree("0", "50", "100"); },
         TrimWarning("IDW_TRIMWARNING3"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowTrim();
        c.act();
        // The list belongs to the fixture and still holds the box of the case before.
        boxes.clear();
        // A case without a text queues no answer, since no box is expected to use it up.
        if (c.escape) EscapeBox();
        else if (!c.box.empty()) AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kDownload));
        EXPECT_TRUE(Sent().empty());
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
        }
        // Each case gets a freshly loaded plug-in, so no typed value or count is carried into the
        // next.
        ASSERT_TRUE(EndAndUnload());
        host.ClearRecords();
    }
}

TEST_P(UserTrimTest, TheSpecialUnitRefusesTheDownloadWithTheKpaText) {
    host.State().pvUnit = 253;
    host.State().rangeUnit = 253;
    ShowTrim();
    EXPECT_EQ(Shown(kTrimPage, 19007), "KPa");
    EXPECT_EQ(Shown(kTrimPage, 19008), "KPa");
    // The same values download in the other tests, so the refusal here is due to the unit alone.
    TypeThree("0", "50", "100");
    AnswerBox();
    ASSERT_TRUE(Press(kTrimPage, kDownload));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "校准单位不能是Specal,建议更改主变量单位为KPa");
    EXPECT_TRUE(Sent().empty());
}

// ---- Read-back ----

TEST_P(UserTrimTest, ReadsThePointsBackInThePvUnit) {
    st::ChangePvUnit(host.State(), st::kUnitDegF);
    StoreBlock(host.State(), 0, 0x04, 0);
    // Block 3 holds the number of points and block 5 the points themselves by index, stored in
    // degC whatever the unit of the page.
    StoreBlock(host.State(), 3, 2, 0);
    StoreBlock(host.State(), 5, 0, 0, 0.0f, 0.0f);
    StoreBlock(host.State(), 5, 1, 0, 50.0f, 100.0f);
    ShowTrim();
    ASSERT_TRUE(Press(kTrimPage, kRead));
    // Two steps here for four reads, matching the two stored points.
    EXPECT_EQ(host.ProgressSteps(), (std::vector<int>{2}));
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{
                          {202, Block202(0)}, {202, Block202(3)}, {202, Block202(5, 0)}, {202, Block202(5, 1)}}));
    EXPECT_EQ(Shown(kTrimPage, kInfo), "已经过2点用户校准");
    EXPECT_EQ(ui::ComboBox(Trim().Child(kCount)).GetCurSel(), 0);
    EXPECT_EQ(Shown(kTrimPage, kCollected[0]), "32.0000");
    // 50 degC is 50 * 9 / 5 + 32 = 122 degF. From 100 upwards the page shows three decimals, below
    // that four, as in 32.0000 above.
    EXPECT_EQ(Shown(kTrimPage, kCollected[1]), "122.000");
    EXPECT_EQ(Shown(kTrimPage, kStandard[1]), "212.000");
    EXPECT_TRUE(Trim().Child(kStandard[1]).IsEnabled());
}

TEST_P(UserTrimTest, ReadBackOfAnUncalibratedInstrumentAFailedCountAndTooManyPoints) {
    {
        SCOPED_TRACE("uncalibrated");
        StoreBlock(host.State(), 0, 0x00, 0);
        ShowTrim();
        ASSERT_TRUE(Press(kTrimPage, kRead));
        EXPECT_EQ(Shown(kTrimPage, kInfo), "没有经过用户校准");
        // Even without the calibrated bit the page goes on reading blocks after block 0; only the
        // status and the fields tell the difference.
        EXPECT_EQ(Count202(), 7);
        for (int id : kStandard) EXPECT_FALSE(Trim().Child(id).IsEnabled()) << id;
        EXPECT_EQ(ui::ComboBox(Trim().Child(kCount)).GetCurSel(), -1);
        ASSERT_TRUE(EndAndUnload());
    }
    {
        SCOPED_TRACE("block 3 refused");
        host.ClearRecords();
        ShowTrim();
        // The first 202 reads block 0, so the second, for block 3, is the one refused; no point is
        // read after it.
        Refuse(202, 2);
        AnswerBox();
        ASSERT_TRUE(Press(kTrimPage, kRead));
        EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {202, Block202(3)}}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "读取数据失败 ! ! !");
        ASSERT_TRUE(EndAndUnload());
    }
    {
        SCOPED_TRACE("count 9");
        host.ClearRecords();
        StoreBlock(host.State(), 0, 0x04, 0);
        StoreBlock(host.State(), 3, 9, 0);
        ShowTrim();
        ASSERT_TRUE(Press(kTrimPage, kRead));
        EXPECT_EQ(Shown(kTrimPage, kInfo), "已经过9点用户校准");
        EXPECT_EQ(ui::ComboBox(Trim().Child(kCount)).GetCurSel(), -1);
        // Two stored points take four reads, two and one for each point. Nine stored points give
        // seven, so reading stops at the five points the page has fields for, though the status
        // still names nine.
        EXPECT_EQ(Count202(), 7);
    }
}

// ---- Cancel ----

TEST_P(UserTrimTest, CancelClearsTheStateBitsAndReadsBack) {
    StoreBlock(host.State(), 0, 0x3F, 0x02);
    ShowTrim();
    ui::test::ExpectMessageBox(ui::kIdYes, "是否取消用户校准?");
    ASSERT_TRUE(Press(kTrimPage, kCancel));
    const std::vector<CommandBytes> sent = Sent();
    ASSERT_GE(sent.size(), 4u);
    // The state is cleared, then block 255 is written and block 0 read anew. Only the first four
    // commands are fixed here, as the read-back goes on after them.
    EXPECT_EQ(std::vector<CommandBytes>(sent.begin(), sent.begin() + 4),
              (std::vector<CommandBytes>{{202, Block202(0)},
                                         {201, Block201(0, 0x03, 0x02)},
                                         {201, Block201(255, 0, 0)},
                                         {202, Block202(0)}}));
    EXPECT_EQ(Shown(kTrimPage, kInfo), "没有经过用户校准");
    EXPECT_EQ(ui::test::MessageBoxes().at(0).caption, "警告");
}

TEST_P(UserTrimTest, CancelAnsweredNoSendsNothingAndARefusalShowsTheErrorBox) {
    ShowTrim();
    ui::test::ExpectMessageBox(ui::kIdNo, "是否取消用户校准?");
    ASSERT_TRUE(Press(kTrimPage, kCancel));
    // Nothing was recorded for the press answered with No, so the list compared below holds the
    // second press only.
    EXPECT_TRUE(Sent().empty());

    Refuse(201);
    ui::test::ExpectMessageBox(ui::kIdYes, "是否取消用户校准?");
    ui::test::ExpectMessageBox(ui::kIdOk, "取消用户校准失败!");
    ASSERT_TRUE(Press(kTrimPage, kCancel));
    // Block 0 is written even though it has no bit to clear, and the refusal keeps block 255 from
    // being sent.
    EXPECT_EQ(Sent(), (std::vector<CommandBytes>{{202, Block202(0)}, {201, Block201(0, 0, 0)}}));
    // Counted over both presses: the question answered No, the question answered Yes and the error
    // box, which is therefore the third.
    ASSERT_EQ(ui::test::MessageBoxes().size(), 3u);
    EXPECT_EQ(ui::test::MessageBoxes()[2].caption, "错误");
}

// ---- 7.2 ----

TEST_P(UserTrimTest, InstructionsAreTheEightParagraphs) {
    LoadAndStart();
    host.ClearRecords();
    library->setBtnDown(7, 2);
    std::string expected;
    for (int k = 1; k <= 8; ++k) expected += ChineseFileText(word, "USEREXPLAIN", "TEXT" + std::to_string(k)) + "\r\n\r\n";
    EXPECT_EQ(Shown(kExplainPage, 19007), expected);
    // The instructions come from the language file, so showing them sends no command.
    EXPECT_TRUE(host.Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Plugin, UserTrimTest, ::testing::Values(kJorvale, kLorvane), PluginName);

}  // namespace
}  // namespace user_trim_test
}  // namespace jorvale::testing
