// Page 7.2 of the capacitive form (the sensor value's temperature
// compensation) in-process at Yorvant's entry, against the simulated
// Yorvant instrument: the acquire buttons with their rows, the capture
// popup on a scripted answer of command 33, and the download's checks and
// record 11 with the sensor value as typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "target/target_commands.h"
#include "tvx/pages/target/target_capacitive_table.h"
#include "tvx/pages/target/target_sensor_temp_comp_dlg.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/bytes.h"
#include "tvx/plugin/testing/cal_block_bytes.h"
#include "tvx/plugin/testing/page_harness.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"
#include "ui/test.h"

namespace tvx::pages::target {
namespace {

using namespace std::chrono_literals;
using plugin::testing::Block201Units;
using plugin::testing::Bytes;
using plugin::testing::CommandBytes;
using plugin::testing::FloatBytes;
using plugin::testing::SentWithData;
using plugin::testing::StoreBlock;
using plugin::testing::UnitValue;
using sim::InstrumentState;
using S = CSensorTempCompDlg;

// The status that refuses command 33 in the test of a capture without an answer; a refused poll
// leaves both popup fields empty.
constexpr std::uint8_t kSensorCompBusy = 32;

// Takes entry 7.2 out of the capacitive profile, so the page runs with the options and resource
// modules that profile gives it. Find returns null for an entry the profile lacks, so the
// dereference relies on 7.2 being in the table.
plugin::testing::PageSetup SensorCompEntry() {
    const plugin::PluginProfile p = CapacitiveProfile("Yorvant", "YorvantPRINT");
    return {*p.Find(7, 2), p.resourceModules, "Yorvant", "yorvant", 0, &CapacitiveDecoder(), &UnitNames()};
}

// Scripts have to be in place before the action that needs them: a popup or message box runs
// inside the click or download that opens it, so OnModal and AnswerBoxes come first, and
// AnswerVariables comes before the first poll.
class SensorTempCompTest : public plugin::testing::PageHarness {
protected:
    SensorTempCompTest() : PageHarness(SensorCompEntry()) {}

    // The instrument answers 33 with the temperature and the sensor value in
    // slots 0 and 1 (each request's codes, their units, the values).
    void AnswerVariables(float temperature, float sensor) {
        // The two values are captured by copy because the handler runs long after this call has
        // returned.
        Instrument().Model().commands[33].handler = [temperature, sensor](InstrumentState&, const sim::Request& r) {
            sim::Reply reply;
            // Slots are filled by position and not by code. For the page's request 3, 4, 1, 2 the
            // temperature goes out under code 3, the sensor value under code 4, and codes 1 and 2
            // carry 0.
            for (std::size_t i = 0; i < r.data.size(); ++i) {
                reply.data.push_back(r.data[i]);
                reply.data.push_back(i == 0 ? 32 : 250);
                const Bytes value = FloatBytes(i == 0 ? temperature : i == 1 ? sensor : 0.0f);
                reply.data.insert(reply.data.end(), value.begin(), value.end());
            }
            return reply;
        };
    }
    // The setup in more is handed to Open, so it is stored before Show reads the instrument. The
    // cast to a reference throws if the harness made another page class.
    S& Start(const plugin::testing::InstrumentSetup& more = {}) {
        Open(more);
        Show();
        // The show itself sends command 144. Left in the records, it would shift positions such as
        // sent[3] and break the checks for an empty command list.
        Instrument().ClearRecords();
        return dynamic_cast<S&>(Page());
    }
    // The list starts at two points, so a count of 4 is index 2. A failed ASSERT leaves only this
    // helper, and the test that called it runs on.
    void Choose(S& page, int count) { ASSERT_TRUE(ui::test::Select(page.Item(S::kCount), count - 2)); }
    void Type(S& page, int row, const std::string& t, const std::string& v) {
        page.SetItemText(S::kTemperatures[static_cast<std::size_t>(row)], t);
        page.SetItemText(S::kDensities[static_cast<std::size_t>(row)], v);
    }
    // Counts command 33 since the last ClearRecords, so a count needed later must be taken before
    // the records are cleared.
    std::size_t Polls() {
        std::size_t n = 0;
        for (int c : Instrument().Commands()) n += c == 33;
        return n;
    }
    // Queues one script for each expected box. Texts are appended to boxes in the order shown, so
    // a test that compares the whole list clears it first.
    void AnswerBoxes(int count) {
        for (int i = 0; i < count; ++i)
            ui::test::OnModal(controls::kMessageBoxDialogId, [this](ui::Dialog& box) {
                boxes.push_back(box.GetItemText(controls::kMessageBoxTextId));
                // The left button is used when the box shows one; a box without it is answered
                // with its middle button.
                ui::test::Click(box, box.Item(controls::kMessageBoxLeftId).IsVisible() ? controls::kMessageBoxLeftId
                                                                                      : controls::kMessageBoxMiddleId);
            });
    }
    static std::string Warning(int n) { return texts::GetLangText("IDD_TRIMWARN", "IDW_TRIMWARNING" + std::to_string(n)); }
    std::vector<std::string> boxes;
};

TEST_F(SensorTempCompTest, TheShowReadsTheTargetDataSilentlyAndTheColumnIsTheSensorValue) {
    Open([](InstrumentState& s) {
        // The stored data is read, changed and written back, so the medium is the only field that
        // differs from the simulator's own.
        sim::target::TargetData t = sim::target::StoredTargetData(s);
        t.medium = 1;
        sim::target::SetTargetData(s, t);
    });
    Show();
    // The one 144 is all the show sends; nothing of the compensation itself is read until OnRead.
    EXPECT_EQ(Instrument().Commands(), (std::vector<int>{144}));
    EXPECT_EQ(Instrument().ProgressSteps(), (std::vector<int>{1}));
    S& page = dynamic_cast<S&>(Page());
    EXPECT_EQ(page.GetItemText(S::kMedium), "液体");
    EXPECT_EQ(page.GetItemText(19165), "传感器值");
    EXPECT_EQ(page.GetItemText(S::kOperationLabel), "操作:");
    EXPECT_FALSE(page.Item(S::kUnitLabel).IsVisible());
    // After the bare show even row 0 is closed. It opens once OnPointCountChanged runs, with or
    // without a chosen count.
    for (int id : S::kAcquireButtons) EXPECT_FALSE(page.Item(id).IsEnabled()) << id;
}

TEST_F(SensorTempCompTest, FourPointsEnableTheirButtonsAndTheCaptureFillsTheRowOnOk) {
    S& page = Start();
    Choose(page, 4);
    for (int row = 0; row < S::kRows; ++row)
        EXPECT_EQ(page.Item(S::kAcquireButtons[static_cast<std::size_t>(row)]).IsEnabled(), row < 4) << row;
    AnswerVariables(25.3f, 81.25f);
    // The popup is gone once the click returns, so its texts are copied out while it is open and
    // compared afterwards.
    std::string shownTemperature, shownSensor;
    ui::test::OnModal(CCompPointCaptureDlg::kTemplateId, [&](ui::Dialog& popup) {
        EXPECT_EQ(popup.GetText(), "数据采集");
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 20s));
        // Back to back: more polls come without a pause between them.
        ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= 3; }, 20s));
        shownTemperature = popup.GetItemText(CCompPointCaptureDlg::kTemperatureEdit);
        shownSensor = popup.GetItemText(CCompPointCaptureDlg::kSensorEdit);
        ui::test::Click(popup, ui::kIdOk);
    });
    // The click returns only after the script above has closed the popup. Row index 3 is the
    // fourth point, the last one open with a count of 4.
    ASSERT_TRUE(ui::test::Click(page.Item(S::kAcquireButtons[3])));
    EXPECT_EQ(shownTemperature, "25.300");
    EXPECT_EQ(shownSensor, "81.250");
    EXPECT_EQ(page.GetItemText(S::kTemperatures[3]), "25.300");
    EXPECT_EQ(page.GetItemText(S::kDensities[3]), "81.250");
    // The loop would pass on an empty list, but the script has waited for at least three polls and
    // the records have not been cleared since.
    for (const CommandBytes& c : SentWithData(Instrument())) EXPECT_EQ(c, (CommandBytes{33, Bytes{3, 4, 1, 2}}));
    // The count is taken after the popup has closed, then whatever is still posted is served. A
    // worker that was still polling would raise the number.
    const std::size_t after = Polls();
    ui::ServePosted();
    EXPECT_EQ(Polls(), after) << "the worker ended before the popup closed";
}

TEST_F(SensorTempCompTest, CancelLeavesTheRowAndARowBeyondTheCountOpensNothing) {
    S& page = Start();
    Choose(page, 4);
    // The typed pair differs from the scripted answer, so a Cancel that copied the capture would
    // show as 25.300 and 81.250.
    Type(page, 1, "10", "70");
    AnswerVariables(25.3f, 81.25f);
    ui::test::OnModal(CCompPointCaptureDlg::kTemplateId, [&](ui::Dialog& popup) {
        // OK becomes enabled only when a pair has arrived, so Cancel here discards real values and
        // not empty fields.
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 20s));
        ui::test::Click(popup, ui::kIdCancel);
    });
    ASSERT_TRUE(ui::test::Click(page.Item(S::kAcquireButtons[1])));
    EXPECT_EQ(page.GetItemText(S::kTemperatures[1]), "10");
    EXPECT_EQ(page.GetItemText(S::kDensities[1]), "70");
    // Taken before the records are cleared; the last check uses it to show that the cancelled
    // popup did poll.
    const std::size_t after = Polls();
    Instrument().ClearRecords();
    // Index 4 is the fifth row, one past the chosen four. Its button is disabled, so the method is
    // called directly to reach its own check of the count.
    page.AcquirePoint(4);   // no popup script: a popup would fail the test
    EXPECT_TRUE(Instrument().Commands().empty());
    EXPECT_GT(after, 0u);
}

// Without a chosen count (a loaded file of more than ten points) row 0 is
// open and its capture runs; the download still needs a count.
TEST_F(SensorTempCompTest, WithoutACountRowZeroIsOpenAndItsCaptureRuns) {
    S& page = Start();
    // Start leaves the count unselected, so calling the handler directly gives the state without a
    // count.
    page.OnPointCountChanged();
    for (int row = 0; row < S::kRows; ++row)
        EXPECT_EQ(page.Item(S::kAcquireButtons[static_cast<std::size_t>(row)]).IsEnabled(), row == 0) << row;
    EXPECT_TRUE(page.Item(S::kTemperatures[0]).IsEnabled());
    AnswerVariables(25.3f, 81.25f);
    ui::test::OnModal(CCompPointCaptureDlg::kTemplateId, [&](ui::Dialog& popup) {
        ASSERT_TRUE(ui::WaitServing([&] { return popup.GetButton(ui::kIdOk).IsEnabled(); }, 20s));
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(ui::test::Click(page.Item(S::kAcquireButtons[0])));
    EXPECT_EQ(page.GetItemText(S::kDensities[0]), "81.250");
    // The capture has just polled with command 33; those records must go before the download can
    // be shown to send nothing.
    Instrument().ClearRecords();
    page.OnDownload();
    EXPECT_TRUE(Instrument().Commands().empty()) << "no count, no download";
}

TEST_F(SensorTempCompTest, WithoutAnAnswerOkStaysDisabledUntilBothFieldsAreTyped) {
    S& page = Start();
    Choose(page, 2);
    Type(page, 0, "1", "2");
    // Refuses from the first request on, so no poll of this popup gets values.
    Instrument().Model().refusals.refuse(33, kSensorCompBusy, 1, sim::RefusalPlan::Repeat::FromThenOn);
    ui::test::OnModal(CCompPointCaptureDlg::kTemplateId, [&](ui::Dialog& popup) {
        // Three polls show that a refusal does not end the polling, and that OK is still disabled
        // after several of them.
        ASSERT_TRUE(ui::WaitServing([&] { return Polls() >= 3; }, 20s));
        EXPECT_FALSE(popup.GetButton(ui::kIdOk).IsEnabled());
        EXPECT_EQ(popup.GetItemText(CCompPointCaptureDlg::kTemperatureEdit), "");
        popup.SetItemText(CCompPointCaptureDlg::kTemperatureEdit, "30");
        EXPECT_FALSE(popup.GetButton(ui::kIdOk).IsEnabled()) << "one field is no pair";
        popup.SetItemText(CCompPointCaptureDlg::kSensorEdit, "90.5");
        EXPECT_TRUE(popup.GetButton(ui::kIdOk).IsEnabled());
        ui::test::Click(popup, ui::kIdOk);
    });
    ASSERT_TRUE(ui::test::Click(page.Item(S::kAcquireButtons[0])));
    // The row gets the value formatted with three decimals and not the typed text: "30" arrives as
    // "30.000".
    EXPECT_EQ(page.GetItemText(S::kTemperatures[0]), "30.000");
    EXPECT_EQ(page.GetItemText(S::kDensities[0]), "90.500");
}

TEST_F(SensorTempCompTest, ACompensatedReadOfFivePointsEnablesTheirRowsAndButtons) {
    S& page = Start([](InstrumentState& s) {
        StoreBlock(s, 0, 0x02, 0);
        // The 5 is the number of points, which decides how many rows the read opens.
        StoreBlock(s, 4, 5, 0);
        // Point i holds temperature 10 * i and sensor value 80 + i, so row 2 gets 20 and 82 and
        // shows "82.000".
        for (int i = 0; i < 5; ++i) StoreBlock(s, 11, static_cast<std::uint8_t>(i), 0, 10.0f * i, 80.0f + i, 0.0f);
    });
    page.OnRead();
    for (int row = 0; row < S::kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        EXPECT_EQ(page.Item(S::kAcquireButtons[r]).IsEnabled(), row < 5) << row;
        EXPECT_EQ(page.Item(S::kDensities[r]).IsEnabled(), row < 5) << row;
    }
    EXPECT_EQ(page.GetItemText(S::kDensities[2]), "82.000") << "the sensor value as stored";
}

TEST_F(SensorTempCompTest, TheDownloadSendsTheSensorValuesAsTypedAndChecksTheOrder) {
    S& page = Start([](InstrumentState& s) {
        sim::target::TargetData t = sim::target::StoredTargetData(s);
        t.medium = 1;   // a liquid converts nothing on this page
        sim::target::SetTargetData(s, t);
    });
    Choose(page, 2);
    // A falling pair, 30 then 20, is a valid order: it is sent as typed, and the direction travels
    // as a flag in a later command.
    Type(page, 0, "30", "81.25");
    Type(page, 1, "20", "95.5");
    AnswerBoxes(1);
    page.OnDownload();
    const std::vector<CommandBytes> sent = SentWithData(Instrument());
    ASSERT_EQ(sent.size(), 9u);
    // Each point is a write of its own to record 11, with the row as index: the temperature first,
    // the sensor value second, and 0 in the third place.
    EXPECT_EQ(sent[3].second, Block201Units(11, 0, 0, {UnitValue{1, 30.0f}, UnitValue{2, 81.25f}, UnitValue{3, 0.0f}}));
    EXPECT_EQ(sent[4].second, Block201Units(11, 1, 0, {UnitValue{1, 20.0f}, UnitValue{2, 95.5f}, UnitValue{3, 0.0f}}));
    // The mask leaves the other bits of this byte out of the check.
    EXPECT_EQ(sent[6].second[4] & S::kFallingFlag, S::kFallingFlag) << "falling";

    // Ten points, the last one out of order; a text that is no number.
    page.ResetPage();
    Choose(page, 10);
    // The temperatures run 10, 20 up to 90 and then drop to 85, so only the last step breaks the
    // rising order.
    for (int i = 0; i < 10; ++i) Type(page, i, std::to_string(i == 9 ? 85 : 10 * (i + 1)), "80");
    // The box of the first download is still in the list and would spoil the comparison below.
    boxes.clear();
    Instrument().ClearRecords();
    AnswerBoxes(1);
    page.OnDownload();
    EXPECT_EQ(boxes, (std::vector<std::string>{Warning(2)}));
    // With 100 the order is right again, so the letter o in "8o" is the only thing left to refuse.
    Type(page, 9, "100", "8o");
    boxes.clear();
    AnswerBoxes(1);
    page.OnDownload();
    EXPECT_EQ(boxes, (std::vector<std::string>{Warning(1)}));
    // The records were last cleared before the first refused download, so this covers both: a
    // failed check sends nothing, not even a part.
    EXPECT_TRUE(Instrument().Commands().empty());
}

}  // namespace
}  // namespace tvx::pages::target
