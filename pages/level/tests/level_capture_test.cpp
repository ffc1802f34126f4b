// The level family's form of the value-acquisition popup against the
// simulated Nalbet instrument: readings of command 200 kept in millimetres
// shown in the PV unit with three decimals, the temperature sensor's raw
// reading in degC, and one notice per opening for a unit the family does
// not convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/plugin/testing/worker_pauses.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::level {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
using popups::CValueCaptureDlg;
namespace t = ui::test;

ui::ResourceSet Modules() { return ui::ResourceSet{"level", "pages", "framework"}; }

// Each test gets its own host, a freshly reset device record and metres as the PV unit. Tests that
// need another unit or a scripted reading set it before they open a dialog.
class LevelCaptureTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hart::PluginTransport().Attach(ModelHost::Callbacks());
        // The reset comes before SetPvUnit because the unit is stored in this record; the other
        // way round, it would be wiped.
        hart::PluginTransport().Record() = hart::DeviceRecord{};
        SetPvUnit(kUnitMetre);
    }
    void TearDown() override {
        // Detached while host_ still exists, since the member is destroyed only after TearDown
        // returns.
        hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    void SetPvUnit(int unit) { hart::PluginTransport().Record().pvUnit = static_cast<std::uint8_t>(unit); }
    // Counts over the host's whole log since the fixture was built, so a test that opens several
    // dialogs has to subtract a baseline. The list is copied once so that begin and end belong to
    // the same vector.
    std::size_t Count(int command) const {
        const std::vector<int> c = host_.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // Matches the exact notice text, so other message boxes don't count. The total runs over the
    // whole test, not over one opening.
    std::size_t UnitNotices() const {
        const auto boxes = t::MessageBoxes();
        return static_cast<std::size_t>(std::count_if(
            boxes.begin(), boxes.end(), [](const t::BoxRecord& b) { return b.text == kUnsupportedUnitText; }));
    }

    ModelHost host_{"nalbet"};
};

// With no pause between two polls, one second holds many of them.
constexpr std::size_t kManyPolls = 10;

// One row: what the instrument sends and what the popup must make of it. The captured value is in
// the displayed unit, so 505 mm with a centimetre PV unit is captured as 50.5, not 505.
struct ReadingCase {
    const char* name;
    int pvUnit;
    std::uint8_t mode;
    float reading;        // as the instrument answers command 200
    const char* text;     // edit 19007
    const char* unit;     // label 19021
    float captured;
};

class LevelCaptureReadingTest : public LevelCaptureTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(LevelCaptureReadingTest, ShowsTheReadingInThePvUnitBackToBackAndOkTakesItOver) {
    const ReadingCase& c = GetParam();
    SetPvUnit(c.pvUnit);
    sim::level::SetModeOneIsLevel(host_.State());
    sim::level::ScriptModeReadings(host_.State(), c.mode, {c.reading});
    CValueCaptureDlg capture(Modules(), CaptureForm(), UnitNames());
    capture.mode = c.mode;
    // Starts with a text the label never has in these cases, so the later check for an empty label
    // fails if the modal handler did not run.
    std::string unitAtStart = "<none>", text, unit;
    std::size_t polls = 0;
    const plugin::testing::WorkerPauses pauses;
    // The handler has to be registered before DoModal, which returns only once the box has closed.
    // An ASSERT inside it leaves just the lambda; the checks after DoModal still run.
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        unitAtStart = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= kManyPolls; }, 20s));
        // The poll count rises at the host, which does not prove that a reading has reached the
        // dialog. An enabled OK button does, so the texts are read only after this second wait.
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        text = box.GetItemText(CValueCaptureDlg::kValueEdit);
        unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
        // Taken right after the click and compared again once DoModal has returned; a poll sent in
        // between would make the two counts differ.
        polls = Count(200);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_EQ(unitAtStart, "");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(unit, c.unit);
    EXPECT_EQ(capture.accepted, 1);
    EXPECT_FLOAT_EQ(capture.capturedValue, c.captured);
    if (c.mode == CValueCaptureDlg::kTemperatureMode) {
        EXPECT_FLOAT_EQ(capture.capturedTemperature, c.reading);
    }
    // Back to back: no pause between the polls.
    EXPECT_FALSE(pauses.Asked().empty());
    // A worker that never asked for a pause already fails the check above, so zero here means that
    // pauses were asked for and had no length.
    EXPECT_EQ(pauses.Longest(), 0ms);
    // Command 200 with the mode, none after the popup closed, no notice.
    EXPECT_EQ(Count(200), polls);
    // The loop does not filter by command, so any request whose data is not exactly the one mode
    // byte fails the test.
    for (const auto& request : host_.Requests()) EXPECT_EQ(request, (std::vector<std::uint8_t>{c.mode}));
    EXPECT_EQ(UnitNotices(), 0u);
}

// Worked rows: 850 mm / 1000 is 0.850 m, 505 mm / 10 is 50.500 cm, and 1234.5678 mm is rounded to
// 1234.568. The temperature row keeps 36.25 although the PV unit is metres. Row names become part
// of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Readings, LevelCaptureReadingTest,
    ::testing::Values(ReadingCase{"MetresModeZero", kUnitMetre, 0, 850.0f, "0.850", "m", 0.85f},
                      ReadingCase{"CentimetresModeOne", kUnitCentimetre, 1, 505.0f, "50.500", "cm", 50.5f},
                      ReadingCase{"MillimetresModeZero", kUnitMillimetre, 0, 1234.5678f, "1234.568", "mm", 1234.568f},
                      ReadingCase{"TemperatureUnconverted", kUnitMetre, sim::level::kModeTemperatureSensor, 36.25f,
                                  "36.250", "℃", 36.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelCaptureTest, OkStaysDisabledUntilAGoodReadingAndCancelKeepsTheValue) {
    sim::level::ScriptModeReadings(host_.State(), sim::level::kModeLevel, {850.0f});
    // A silent command is still logged by the host, which is why the test can wait for many
    // unanswered polls below.
    host_.SetSilent({200});
    CValueCaptureDlg capture(Modules(), CaptureForm(), UnitNames());
    // A value no reading here produces, so a cancel that overwrote it would show.
    capture.capturedValue = 7.0f;
    // Both flags start at the opposite of what is expected, so a handler that stops early cannot
    // pass the checks.
    bool okBefore = true, okAfter = false;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= kManyPolls; }, 20s));
        // Delivers whatever is already posted, so the button is not found disabled merely because
        // an update is still waiting.
        ui::ServePosted();
        okBefore = box.GetButton(ui::kIdOk).IsEnabled();
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "");
        // Answers resume while the same popup stays open, so the worker has to have kept polling
        // through the failures.
        host_.SetSilent({});
        okAfter = ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s);
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "0.850");
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(capture.accepted, 0);
    EXPECT_EQ(capture.capturedValue, 7.0f);
    EXPECT_FALSE(capture.WorkerRunning());
}

TEST_F(LevelCaptureTest, AUnitTheFamilyDoesNotConvertShowsOneNoticePerOpeningAndTheRawReading) {
    SetPvUnit(sim::code::kUnitKpa);
    sim::level::ScriptModeReadings(host_.State(), sim::level::kModeLevel, {850.0f});
    // Two openings with a new dialog each: the notice must appear once in each, giving totals of 1
    // and then 2, not once per reading and not once per run.
    for (int opening = 1; opening <= 2; ++opening) {
        t::ExpectMessageBox(ui::kIdOk, kUnsupportedUnitText);
        CValueCaptureDlg capture(Modules(), CaptureForm(), UnitNames());
        // The log still holds the first opening's polls, so the second needs this baseline to wait
        // for polls of its own.
        const std::size_t pollsBefore = Count(200);
        std::string text, unit;
        t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= pollsBefore + kManyPolls; }, 20s));
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            ui::ServePosted();
            text = box.GetItemText(CValueCaptureDlg::kValueEdit);
            unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
            t::Click(box, ui::kIdOk);
        });
        EXPECT_EQ(capture.DoModal(), ui::kIdOk);
        EXPECT_EQ(text, "850.000");
        EXPECT_EQ(unit, "KPA");
        EXPECT_FLOAT_EQ(capture.capturedValue, 850.0f);
        EXPECT_EQ(UnitNotices(), static_cast<std::size_t>(opening));
    }
}

// The fixed-point trim's popup: command 200 in mode 2, a 200 ms pause
// after every poll, the 1500 ms wait of its stop, the reading in the PV unit.
TEST_F(LevelCaptureTest, TheTrimPopupPollsModeTwoWithItsPauseAndWaitsBeforeItCloses) {
    // Guards only the pauses list, which the worker's observer fills; waits is written without it.
    std::mutex mutex;
    std::vector<std::chrono::milliseconds> pauses, waits;
    plugin::ObserveWorkerPauses([&](std::chrono::milliseconds ms) {
        std::lock_guard lock(mutex);
        pauses.push_back(ms);
    });
    plugin::ObservePageWaits([&](std::chrono::milliseconds ms) { waits.push_back(ms); });
    sim::level::ScriptModeReadings(host_.State(), sim::level::kModeFixedPoint, {850.0f});
    CTrimCaptureDlg capture(Modules());
    std::string text, unit;
    std::size_t polls = 0;
    t::OnModal(CTrimCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        // The second poll can only follow the pause after the first, so at least one pause has
        // been recorded by then.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= 2; }, 10s));
        ASSERT_TRUE(ui::WaitServing([&] { return !box.GetItemText(CTrimCaptureDlg::kReadingEdit).empty(); }, 10s));
        text = box.GetItemText(CTrimCaptureDlg::kReadingEdit);
        unit = box.GetItemText(CTrimCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
        polls = Count(200);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    // Both observers hold references to locals of this test and must be removed before those go
    // out of scope.
    plugin::ObserveWorkerPauses({});
    plugin::ObservePageWaits({});
    EXPECT_EQ(text, "0.850");
    EXPECT_EQ(unit, "m");
    EXPECT_EQ(capture.accepted, 1);
    EXPECT_EQ(capture.capturedText, "0.850");
    EXPECT_FALSE(capture.WorkerRunning());
    EXPECT_EQ(Count(200), polls);
    for (const auto& request : host_.Requests()) EXPECT_EQ(request, (std::vector<std::uint8_t>{2}));
    std::lock_guard lock(mutex);
    ASSERT_FALSE(pauses.empty());
    for (auto ms : pauses) EXPECT_EQ(ms, 200ms);
    // Exactly one wait of this length is required; waits of other lengths would not fail the
    // check.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 1500ms), 1);
}

TEST_F(LevelCaptureTest, TheTrimPopupShowsOneNoticePerOpeningForAUnitTheFamilyDoesNotConvert) {
    SetPvUnit(sim::code::kUnitKpa);
    sim::level::ScriptModeReadings(host_.State(), sim::level::kModeFixedPoint, {850.0f});
    for (int opening = 1; opening <= 2; ++opening) {
        t::ExpectMessageBox(ui::kIdOk, kUnsupportedUnitText);
        CTrimCaptureDlg capture(Modules());
        const std::size_t before = Count(200);
        t::OnModal(CTrimCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            // Three polls are enough to expose a notice repeated per reading, and keep the test
            // short given this popup's pause between polls.
            ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= before + 3; }, 10s));
            ui::ServePosted();
            t::Click(box, ui::kIdCancel);
        });
        EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
        EXPECT_EQ(capture.accepted, 0);
        // Unlike the value popup, whose captured value survives a cancel, this one holds the last
        // shown text even then; accepted is what tells the two endings apart.
        EXPECT_EQ(capture.capturedText, "850.000");
        EXPECT_EQ(UnitNotices(), static_cast<std::size_t>(opening));
    }
}

// The popup as the Qt backend draws it, with a reading in metres, kept
// under artifacts/.
using LevelCaptureScreenshot = ui::test::OnQt<LevelCaptureTest>;

TEST_F(LevelCaptureScreenshot, ThePopupWithAReadingInMetresIsDrawn) {
    namespace fs = std::filesystem;
    sim::level::ScriptModeReadings(host_.State(), sim::level::kModeLevel, {850.0f});
    CValueCaptureDlg capture(Modules(), CaptureForm(), UnitNames());
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / "level_value_capture.png";
    // Does nothing if the directory is already there, and must come before the screenshot is
    // written into it.
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kValueEdit), "0.850");
        EXPECT_TRUE(t::CutCaptions(box.GetWindow()).empty()) << ::testing::PrintToString(t::CutCaptions(box.GetWindow()));
        EXPECT_TRUE(t::Screenshot(box.GetWindow(), shot.string()));
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    // This overload of file_size throws when the file does not exist, so a missing picture fails
    // the test as well as an empty one.
    EXPECT_GT(fs::file_size(shot), 0u);
}

TEST_F(LevelCaptureScreenshot, TheTrimPopupWithAReadingInMetresIsDrawn) {
    namespace fs = std::filesystem;
    sim::level::ScriptModeReadings(host_.State(), sim::level::kModeFixedPoint, {850.0f});
    CTrimCaptureDlg capture(Modules());
    const fs::path shot = fs::path(TAVRIX_ARTIFACT_DIR) / "level_trim_capture.png";
    fs::create_directories(TAVRIX_ARTIFACT_DIR);
    t::OnModal(CTrimCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        // The reading's text serves as the sign that a poll was answered and shown, so the picture
        // is not taken of an empty field.
        ASSERT_TRUE(ui::WaitServing([&] { return !box.GetItemText(CTrimCaptureDlg::kReadingEdit).empty(); }, 10s));
        EXPECT_EQ(box.GetText(), "定点微调采集");
        EXPECT_TRUE(t::CutCaptions(box.GetWindow()).empty()) << ::testing::PrintToString(t::CutCaptions(box.GetWindow()));
        EXPECT_TRUE(t::Screenshot(box.GetWindow(), shot.string()));
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_GT(fs::file_size(shot), 0u);
}

}  // namespace
}  // namespace tvx::pages::level
