// The Lumvar family's form of the value-acquisition popup against the
// simulated Lumvar transmitter: the sensor-signal line of the raw-value
// mode, and no unit before the first reading.
#include <algorithm>
#include <chrono>
#include <string>

#include "pressure/pressure_commands.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/gtest.h"

namespace tvx::popups {
namespace {

using namespace std::chrono_literals;
using plugin::testing::ModelHost;
namespace t = ui::test;

// The first three rows pin the middle and both ends of a -25 to 25 window. 65535 is a quarter of
// the full count, so a window of 0 to 10 gives 2.5. The last two rows have equal limits and must
// return that limit, whatever the count.
TEST(SensorSignalMillivolts, TheCountOverTheWindow) {
    struct Case {
        double raw, lower, upper, mv;
    };
    const Case cases[] = {
        {131070, -25, 25, 0.0}, {262140, -25, 25, 25.0}, {0, -25, 25, -25.0},
        {65535, 0, 10, 2.5},    {131070, 0, 0, 0.0},     {262140, 5, 5, 5.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SensorSignalMillivolts(c.raw, c.lower, c.upper), c.mv) << c.raw << " " << c.lower << ".." << c.upper;
}

// Connects the plugin transport to a simulated "lumvar" instrument and starts each test from an
// empty record in kPa. The count comes from the instrument's answer, while the window is written
// straight into the transport's record, from which the dialog's snapshots take it.
class LumvarCaptureTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hart::PluginTransport().Attach(ModelHost::Callbacks());
        hart::PluginTransport().Record() = hart::DeviceRecord{};
        hart::PluginTransport().Record().pvUnit = sim::code::kUnitKpa;
    }
    void TearDown() override {
        hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    // Sets device variable 4, the first one the popup asks for in its variables mode. An existing
    // entry is overwritten rather than doubled, so a test can call this repeatedly.
    void SetRawCount(float raw) {
        auto& vars = host_.State().transmitterVariables;
        const auto it = std::find_if(vars.begin(), vars.end(), [](const auto& v) { return v.code == 4; });
        if (it != vars.end()) it->value = raw;
        else vars.push_back({4, 0, raw});
    }
    static void SetWindow(float lower, float upper) {
        hart::PluginTransport().Record().sensorConfig.windowLower = lower;
        hart::PluginTransport().Record().sensorConfig.windowUpper = upper;
    }

    struct Shown {
        // okAtStart begins as true, so a test that expects false also fails if the box callback
        // never ran.
        bool lineShown = false, okAtStart = true;
        std::string unitAtStart, value, unit, signal;
    };
    // Opens the Lumvar form in `mode`, waits for the first reading, then OK.
    Shown OpenAndTakeFirst(std::uint8_t mode) {
        CValueCaptureDlg capture(ui::ResourceSet{"lumvar", "framework"}, LumvarCaptureOptions());
        capture.mode = mode;
        Shown shown;
        // The callback is registered first because DoModal does not return until the box closes;
        // it then inspects the box and presses OK. A failed ASSERT inside leaves the callback
        // only, not the test.
        t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            shown.okAtStart = box.GetButton(ui::kIdOk).IsEnabled();
            shown.unitAtStart = box.GetItemText(CValueCaptureDlg::kUnitLabel);
            shown.lineShown = box.Item(CValueCaptureDlg::kSignalEdit).IsVisible();
            for (int id : {CValueCaptureDlg::kSignalLabel, CValueCaptureDlg::kSignalUnit})
                EXPECT_EQ(box.Item(id).IsVisible(), shown.lineShown) << id;
            // OK turning on is the sign of a first reading, as ShowValue enables it after the
            // edit, unit and signal are filled.
            ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
            shown.value = box.GetItemText(CValueCaptureDlg::kValueEdit);
            shown.unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
            shown.signal = box.GetItemText(CValueCaptureDlg::kSignalEdit);
            t::Click(box, ui::kIdOk);
        });
        EXPECT_EQ(capture.DoModal(), ui::kIdOk);
        return shown;
    }

    ModelHost host_{"lumvar"};
};

// Checks the whole path from count to signal text. For the first row, -25 + 50 * 131070 / 262140 =
// 0, shown as "0.000". The equal limits of the last row must give a plain zero, not an empty
// field.
TEST_F(LumvarCaptureTest, RawModeShowsTheSensorSignalInMillivolts) {
    struct Case {
        float raw, lower, upper;
        const char* value;
        const char* signal;
    };
    const Case cases[] = {
        {131070.0f, -25.0f, 25.0f, "131070.000", "0.000"},
        {262140.0f, -25.0f, 25.0f, "262140.000", "25.000"},
        {131070.0f, 0.0f, 0.0f, "131070.000", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        SetRawCount(c.raw);
        SetWindow(c.lower, c.upper);
        const Shown shown = OpenAndTakeFirst(CValueCaptureDlg::kVariablesMode);
        EXPECT_TRUE(shown.lineShown);
        EXPECT_FALSE(shown.okAtStart);
        EXPECT_EQ(shown.unitAtStart, "");
        EXPECT_EQ(shown.value, c.value);
        EXPECT_EQ(shown.unit, "Specal");
        EXPECT_EQ(shown.signal, c.signal);
    }
}

// Mode 0 reads the pressure instead of the count. 12.5 lies between 10 and 100, hence four
// decimals, and the unit appears only with the reading.
TEST_F(LumvarCaptureTest, OtherModesHideTheLineAndStartWithoutAUnit) {
    sim::pressure::ScriptPressures(host_.State(), {12.5f});
    const Shown shown = OpenAndTakeFirst(0);
    EXPECT_FALSE(shown.lineShown);
    EXPECT_FALSE(shown.okAtStart);
    EXPECT_EQ(shown.unitAtStart, "");
    EXPECT_EQ(shown.value, "12.5000");
    EXPECT_EQ(shown.unit, "kPa");
}

TEST_F(LumvarCaptureTest, CancelBeforeAReadingAcceptsNothing) {
    // With command 200 unanswered no reading can arrive, so OK must stay off for as long as the
    // box is open.
    host_.SetSilent({200});
    CValueCaptureDlg capture(ui::ResourceSet{"lumvar", "framework"}, LumvarCaptureOptions());
    // A marker value: finding 7 again after the cancel shows that the dialog did not write to the
    // field.
    capture.capturedValue = 7.0f;
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        EXPECT_EQ(box.GetItemText(CValueCaptureDlg::kUnitLabel), "");
        EXPECT_FALSE(box.GetButton(ui::kIdOk).IsEnabled());
        t::Click(box, ui::kIdCancel);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdCancel);
    EXPECT_EQ(capture.accepted, 0);
    EXPECT_EQ(capture.capturedValue, 7.0f);
}

}  // namespace
}  // namespace tvx::popups
