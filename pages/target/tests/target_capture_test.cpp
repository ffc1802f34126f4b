// The target-flow room's form of the value-acquisition popup against the
// simulated Ulmarin instrument: what the instrument sends, unconverted, with
// the room's unit labels, one poll after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/target/target_table.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::target {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
using popups::CValueCaptureDlg;

ui::ResourceSet TargetModules() { return ui::ResourceSet{"target", "level", "pages", "framework"}; }

// The transport is shared by the whole process, while the simulated instrument belongs to one
// test. SetUp connects the two and TearDown parts them again, so no test runs on the record or the
// host of the one before.
class TargetCaptureTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hart::PluginTransport().Attach(ModelHost::Callbacks());
        // Assigning a fresh record drops what an earlier test left in the shared one. The PV unit
        // has to be set after this, or it would be lost.
        hart::PluginTransport().Record() = hart::DeviceRecord{};
        hart::PluginTransport().Record().pvUnit = kUnitTonnePerHour;
    }
    void TearDown() override {
        // Detached before the base class ends and before host_ is destroyed with the fixture, so
        // the transport is not left with callbacks into a host that is gone.
        hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    // Counts the frames of one command since the last ClearRecords. The list is copied first, so
    // begin and end belong to the same snapshot even while the popup goes on polling.
    std::size_t Polls(int command) const {
        const std::vector<int> c = host_.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // Opens the popup in `mode`, waits for `polls` polls of `command` and a
    // reading, notes what it shows and closes it with OK.
    void TakeReading(CValueCaptureDlg& capture, int command, std::string& text, std::string& unit) {
        // Only queues the script. It runs inside DoModal below, which returns after the click on
        // OK, so the references it captures are still valid then.
        ui::test::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            // Five polls show that the popup asks again and again. An enabled OK shows that a
            // reading has arrived, and serving the posted work lets the fields catch up before
            // they are read.
            ASSERT_TRUE(ui::WaitServing([&] { return Polls(command) >= 5; }, 20s));
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            ui::ServePosted();
            text = box.GetItemText(CValueCaptureDlg::kValueEdit);
            unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
            ui::test::Click(box, ui::kIdOk);
        });
        EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    }

    ModelHost host_{"ulmarin"};
};

TEST_F(TargetCaptureTest, ReadingsOfCommand200AreShownAsSent) {
    struct Case {
        std::uint8_t mode;
        float reading;
        const char* text;
        const char* unit;
    };
    // The text has three decimals whatever the reading: 0.5 is shown as 0.500. Mode 4 is the
    // temperature and has its own unit.
    const Case cases[] = {
        {0, 2345.678f, "2345.678", "Special"},
        {1, 0.5f, "0.500", "Special"},
        {4, 23.5f, "23.500", "℃"},
    };
    sim::level::SetModeOneIsLevel(host_.State());
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        sim::level::ScriptModeReadings(host_.State(), c.mode, {c.reading});
        // Polls counts from here, so the frames of the case before cannot satisfy the wait for
        // five.
        host_.ClearRecords();
        CValueCaptureDlg capture(TargetModules(), CaptureForm(), UnitNames());
        capture.mode = c.mode;
        std::string text, unit;
        TakeReading(capture, 200, text, unit);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(capture.accepted, 1);
        // The captured value is compared with the shown text read back as a float, so what the
        // user saw is what the caller gets.
        EXPECT_FLOAT_EQ(capture.capturedValue, std::stof(c.text));
        if (c.mode == 4) { EXPECT_FLOAT_EQ(capture.capturedTemperature, 23.5f); }
        // A request in these modes is one byte, the mode itself.
        for (const auto& request : host_.Requests()) EXPECT_EQ(request, (std::vector<std::uint8_t>{c.mode}));
        EXPECT_TRUE(ui::test::MessageBoxes().empty()) << "no unit notice";
    }
}

// In this mode the popup polls command 33 with four variable codes instead of 200 with a mode. The
// second pass replaces the default codes, to show that the form's own choice is what gets sent.
TEST_F(TargetCaptureTest, TheVariablesModeReadsItsPollsFirstValue) {
    for (const auto& poll : {kCaptureVariables, std::array<std::uint8_t, 4>{5, 0, 1, 2}}) {
        SCOPED_TRACE(int{poll[0]});
        host_.ClearRecords();
        CValueCaptureDlg capture(TargetModules(), CaptureForm(poll), UnitNames());
        capture.mode = CValueCaptureDlg::kVariablesMode;
        std::string text, unit;
        TakeReading(capture, 33, text, unit);
        EXPECT_EQ(unit, "Specal");
        // No reading is scripted for command 33 here, so the test asks only that something is
        // shown.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(Polls(200), 0u);
        for (const auto& request : host_.Requests())
            EXPECT_EQ(request, std::vector<std::uint8_t>(poll.begin(), poll.end()));
    }
}

TEST_F(TargetCaptureTest, OkWaitsForAnAnswerAndCancelEndsThePollFirst) {
    sim::level::ScriptModeReadings(host_.State(), 0, {12.0f});
    host_.SetSilent({200});
    CValueCaptureDlg capture(TargetModules(), CaptureForm(), UnitNames());
    capture.capturedValue = 7.0f;
    // The starting values are the opposite of what is expected below, so a script that never ran
    // fails the test.
    bool okBefore = true, okAfter = false;
    std::string unitAtStart = "<none>";
    ui::test::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        unitAtStart = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        ASSERT_TRUE(ui::WaitServing([&] { return Polls(200) >= 5; }, 20s));
        ui::ServePosted();
        okBefore = box.GetButton(ui::kIdOk).IsEnabled();
        // The instrument answers again and the scripted 12.0 arrives, which enables OK. Cancel is
        // then clicked with a reading at hand, so the 7.0 kept in capturedValue shows that Cancel
        // drops it.
        host_.SetSilent({});
        okAfter = ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s);
        ui::test::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_EQ(unitAtStart, "");
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_FALSE(capture.WorkerRunning()) << "the poll ended before the popup closed";
    EXPECT_EQ(capture.accepted, 0);
    EXPECT_EQ(capture.capturedValue, 7.0f);
    const std::size_t polls = Polls(200);
    // The condition is never true, so this serves the event loop for the full 50 ms. A poll still
    // running would raise the count in that time.
    ui::WaitServing([] { return false; }, 50ms);
    EXPECT_EQ(Polls(200), polls);
}

}  // namespace
}  // namespace tvx::pages::target
