// The Quellan layer's value-acquisition popup against the simulated
// "quellan" instrument: the family's millimetre readings in the PV unit,
// and mode 250's device variable 4 with the name of its unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/pages/quellan/quellan_table.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace tvx::pages::quellan {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
using popups::CValueCaptureDlg;
namespace qt = ui::test;

// Runs the popup without a plug-in around it: SetUp connects the transport to the simulated
// instrument, and each test sets the record and the scripted readings before CaptureOnce opens the
// box.
class QuellanCaptureTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hart::PluginTransport().Attach(ModelHost::Callbacks());
        // The transport and its record outlive a single test, so a PV unit set by one test would
        // carry over to the next without this reset.
        hart::PluginTransport().Record() = hart::DeviceRecord{};
    }
    void TearDown() override {
        hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    // Counts over the whole command log of the host, which these tests do not clear in between.
    std::size_t Count(int command) const {
        const std::vector<int> c = host_.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // Opens the popup in `mode`, waits for a few polls and a shown value,
    // then OK; the value and unit shown.
    std::pair<std::string, std::string> CaptureOnce(CValueCaptureDlg& capture, int command) {
        std::string text, unit;
        // The handler has to be registered before DoModal, which returns only when the box is
        // closed. Text and unit are copied out inside it, while the controls still exist.
        qt::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            ASSERT_TRUE(ui::WaitServing([&] { return Count(command) >= 5; }, 20s));
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            // Lets updates that are already posted reach the controls before they are read.
            ui::ServePosted();
            text = box.GetItemText(CValueCaptureDlg::kValueEdit);
            unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
            qt::Click(box, ui::kIdOk);
        });
        EXPECT_EQ(capture.DoModal(), ui::kIdOk);
        return {text, unit};
    }

    // Built with the fixture, so the instrument exists before SetUp attaches the callbacks and
    // until after TearDown has detached them.
    ModelHost host_{"quellan"};
};

TEST_F(QuellanCaptureTest, ModeOneShowsMillimetresInThePvUnit) {
    hart::PluginTransport().Record().pvUnit = level::kUnitMetre;
    sim::level::SetModeOneIsLevel(host_.State());
    // The reading is in millimetres and the PV unit is the metre: 2500 / 1000 = 2.5, shown with
    // three decimals as "2.500".
    sim::level::ScriptModeReadings(host_.State(), 1, {2500.0f});
    CValueCaptureDlg capture(ui::ResourceSet{"level", "pages", "framework"}, CaptureForm(), level::UnitNames());
    capture.mode = 1;
    const auto [text, unit] = CaptureOnce(capture, 200);
    EXPECT_EQ(text, "2.500");
    EXPECT_EQ(unit, "m");
    EXPECT_FLOAT_EQ(capture.capturedValue, 2.5f);
    // The count is taken after the box has closed; a poll still running on behalf of the popup
    // would raise it while posted work is served.
    const std::size_t polls = Count(200);
    ui::ServePosted();
    EXPECT_EQ(Count(200), polls) << "no transaction after the popup returned";
}

TEST_F(QuellanCaptureTest, ModeFourTakesTheRawReadingWithThreeDecimals) {
    hart::PluginTransport().Record().pvUnit = level::kUnitMetre;
    // The metre set above must have no effect in this mode: 1.23456 is not divided by 1000, only
    // rounded to 1.235, and the unit shown is the degree sign.
    sim::level::ScriptModeReadings(host_.State(), CValueCaptureDlg::kTemperatureMode, {1.23456f});
    CValueCaptureDlg capture(ui::ResourceSet{"level", "pages", "framework"}, CaptureForm(), level::UnitNames());
    capture.mode = CValueCaptureDlg::kTemperatureMode;
    const auto [text, unit] = CaptureOnce(capture, 200);
    EXPECT_EQ(text, "1.235");
    EXPECT_EQ(unit, "℃");
    // The captured value is the rounded one as shown, not the 1.23456 that was read.
    EXPECT_FLOAT_EQ(capture.capturedValue, 1.235f);
}

TEST_F(QuellanCaptureTest, FeetInModeOneGiveOneNoticeAndTheReadingUnconverted) {
    // 44 is the HART unit code for feet, to which the popup does not convert: 100 stays 100.000
    // but is still labelled "feet".
    hart::PluginTransport().Record().pvUnit = 44;
    sim::level::SetModeOneIsLevel(host_.State());
    sim::level::ScriptModeReadings(host_.State(), 1, {100.0f});
    qt::ExpectMessageBox(ui::kIdOk, level::kUnsupportedUnitText);
    CValueCaptureDlg capture(ui::ResourceSet{"level", "pages", "framework"}, CaptureForm(), level::UnitNames());
    capture.mode = 1;
    const auto [text, unit] = CaptureOnce(capture, 200);
    EXPECT_EQ(text, "100.000");
    EXPECT_EQ(unit, "feet");
    std::size_t notices = 0;
    // The comparison adds 1 for a matching box. CaptureOnce waits for at least five polls, so a
    // notice raised at each poll would show up here as a count above one.
    for (const auto& box : qt::MessageBoxes()) notices += box.text == level::kUnsupportedUnitText;
    EXPECT_EQ(notices, 1u);
}

TEST_F(QuellanCaptureTest, ModeTwoFiftyReadsVariableFourWithItsUnitsName) {
    sim::level::ScriptSensorReadings(host_.State(), {12.34567f});
    CValueCaptureDlg capture(ui::ResourceSet{"level", "pages", "framework"}, CaptureForm(), level::UnitNames());
    capture.mode = CValueCaptureDlg::kVariablesMode;
    // This mode polls with command 33 instead of the 200 of the other modes, so the wait has to
    // count 33.
    const auto [text, unit] = CaptureOnce(capture, 33);
    EXPECT_EQ(text, "12.346");
    EXPECT_EQ(unit, "mV");
    // All requests the host received are compared, so one differing poll fails the test. Command
    // 33 carries variable codes, with the 4 whose value is shown in front.
    for (const auto& request : host_.Requests()) EXPECT_EQ(request, (std::vector<std::uint8_t>{4, 0, 1, 2}));
    EXPECT_FLOAT_EQ(capture.capturedValue, 12.346f);
}

}  // namespace
}  // namespace tvx::pages::quellan
