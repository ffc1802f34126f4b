// Rostiv's form of the two capture popups against the simulated "rostiv"
// instrument: readings of command 200 kept in millimetres shown in the PV
// unit through Rostiv's own lengths (ft, m, inch, cm, mm) and named from
// its unit table; any other unit gives one notice per opening and the
// reading as it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_commands.h"
#include "profile.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/level/fixed_point_trim_dlg.h"
#include "tvx/pages/quellan/rostiv_units.h"
#include "tvx/plugin/testing/model_host.h"
#include "tvx/popups/value_capture_dlg.h"
#include "ui/app.h"
#include "ui/gtest.h"
#include "ui/test.h"

namespace rostiv {

// The quellan room's Rostiv forms: units and length conversion.
using namespace tvx::pages::quellan::rostiv;
namespace {

using namespace std::chrono_literals;
using tvx::plugin::testing::ModelHost;
using tvx::popups::CValueCaptureDlg;
namespace t = ui::test;

// Opens each popup directly, without loading the plug-in library, and reads what it shows from
// inside a modal handler. A test sets the PV unit in the transport's record, scripts the
// instrument's readings, registers the handler and the expected notice, and only then calls
// DoModal, which returns once the handler has pressed OK. The text below serves both to expect the
// notice and to count it.
constexpr const char* kRostivCaptureNotice = "当前单位为不支持的单位!";

ui::ResourceSet RostivCaptureModules() { return ui::ResourceSet{"Rostiv", "quellan", "level", "pages", "framework"}; }

class RostivCaptureTest : public ui::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The transport is reached through a global accessor, so its record is reset here to keep
        // a unit set by an earlier test from carrying over.
        tvx::hart::PluginTransport().Attach(ModelHost::Callbacks());
        tvx::hart::PluginTransport().Record() = tvx::hart::DeviceRecord{};
    }
    void TearDown() override {
        // Detached while host_ still exists: the member is destroyed only after TearDown, so the
        // transport is not left with callbacks into a dead host.
        tvx::hart::PluginTransport().Detach();
        UiTest::TearDown();
    }
    static void SetPvUnit(int unit) { tvx::hart::PluginTransport().Record().pvUnit = static_cast<std::uint8_t>(unit); }
    std::size_t Count(int command) const {
        const std::vector<int> c = host_.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // Counts over all the message boxes recorded so far. A test that opens several popups has to
    // compare with the count taken before each one.
    static std::size_t Notices() {
        const auto boxes = t::MessageBoxes();
        return static_cast<std::size_t>(std::count_if(
            boxes.begin(), boxes.end(), [](const t::BoxRecord& b) { return b.text == kRostivCaptureNotice; }));
    }

    ModelHost host_{"rostiv"};
};

struct RostivReadingCase {
    const char* name;
    int pvUnit;
    std::uint8_t mode;
    float reading;   // millimetres, as command 200 answers
    const char* text;
    const char* unit;   // nullptr: whatever Rostiv's table names the PV unit
    // 0 where the conversion knows the unit, 1 where the reading stays in millimetres.
    std::size_t notices;
};

class RostivCaptureReadingTest : public RostivCaptureTest, public ::testing::WithParamInterface<RostivReadingCase> {};

TEST_P(RostivCaptureReadingTest, TheValuePopupShowsTheReadingInRostivsUnits) {
    const RostivReadingCase& c = GetParam();
    SetPvUnit(c.pvUnit);
    tvx::sim::level::SetModeOneIsLevel(host_.State());
    // The scripted mode has to be the one given to the popup below, or the popup would not ask for
    // these readings.
    tvx::sim::level::ScriptModeReadings(host_.State(), c.mode, {c.reading});
    CValueCaptureDlg capture(RostivCaptureModules(), CaptureForm(), UnitNames());
    capture.mode = c.mode;
    std::string text, unit;
    if (c.notices > 0) t::ExpectMessageBox(ui::kIdOk, kRostivCaptureNotice);
    // Registered before DoModal, because that call blocks until this handler closes the popup.
    t::OnModal(CValueCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
        // Three readings give a popup that complains on each one the chance to raise a second
        // notice, which the count at the end would catch.
        ASSERT_TRUE(ui::WaitServing([&] { return Count(200) >= 3; }, 10s));
        ASSERT_TRUE(ui::WaitServing([&] { return box.GetButton(ui::kIdOk).IsEnabled(); }, 10s));
        // The texts are copied out while the popup is open and compared after it has closed.
        text = box.GetItemText(CValueCaptureDlg::kValueEdit);
        unit = box.GetItemText(CValueCaptureDlg::kUnitLabel);
        t::Click(box, ui::kIdOk);
    });
    EXPECT_EQ(capture.DoModal(), ui::kIdOk);
    EXPECT_EQ(text, c.text);
    // The null test comes first because a std::string must not be built from a null pointer.
    EXPECT_EQ(unit, c.unit ? std::string(c.unit) : std::string(UnitName(c.pvUnit)));
    EXPECT_EQ(Notices(), c.notices) << "one notice per opening, however many readings";
}

// 254 mm / 25.4 gives 10.000 inch and 609.6 mm / 304.8 gives 2.000 ft. Decimetres have a name in
// the unit table but no conversion, so 250 mm stays 250.000 under that name, with one notice.
INSTANTIATE_TEST_SUITE_P(
    Readings, RostivCaptureReadingTest,
    ::testing::Values(RostivReadingCase{"InchesModeOne", kUnitInch, 1, 254.0f, "10.000", "inch", 0},
                      RostivReadingCase{"FeetModeZero", kUnitFeet, 0, 609.6f, "2.000", "ft", 0},
                      RostivReadingCase{"DmUnconverted", kUnitDecimetre, 1, 250.0f, "250.000", nullptr, 1},
                      RostivReadingCase{"DensityUnconverted", 91, 0, 12.5f, "12.500", "g/cm3", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RostivCaptureTest, TheTrimPopupConvertsFeetAndNoticesAnUnknownUnitOnce) {
    struct Case {
        int pvUnit;
        const char* text;
        const char* unit;
        std::size_t notices;
    };
    // The same 304.8 mm is read twice: as 1.000 in feet, and unchanged in unit 91, which is no
    // length.
    const Case cases[] = {{kUnitFeet, "1.000", "ft", 0}, {91, "304.800", "g/cm3", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pvUnit);
        // Without this the wait for three commands 200 would already be met by those of the
        // previous round.
        host_.ClearRecords();
        const std::size_t before = Notices();
        tvx::sim::level::ScriptModeReadings(host_.State(), tvx::sim::level::kModeFixedPoint, {304.8f});
        // The popup names the unit of the reading's record.
        host_.State().pvUnit = static_cast<std::uint8_t>(c.pvUnit);
        SetPvUnit(c.pvUnit);
        tvx::pages::level::CTrimCaptureDlg capture(RostivCaptureModules(), LengthConversion(), UnitNames());
        if (c.notices > 0) t::ExpectMessageBox(ui::kIdOk, kRostivCaptureNotice);
        std::string text, unit;
        t::OnModal(tvx::pages::level::CTrimCaptureDlg::kTemplateId, [&](ui::Dialog& box) {
            // The edit must hold text as well, since a command counted by the host need not have
            // reached the popup's field yet.
            ASSERT_TRUE(ui::WaitServing(
                [&] { return Count(200) >= 3 && !box.GetItemText(tvx::pages::level::CTrimCaptureDlg::kReadingEdit).empty(); },
                10s));
            text = box.GetItemText(tvx::pages::level::CTrimCaptureDlg::kReadingEdit);
            unit = box.GetItemText(tvx::pages::level::CTrimCaptureDlg::kUnitLabel);
            t::Click(box, ui::kIdOk);
        });
        EXPECT_EQ(capture.DoModal(), ui::kIdOk);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(unit, c.unit);
        // The boxes of the first round are still in the list, so only the difference belongs to
        // this popup.
        EXPECT_EQ(Notices() - before, c.notices);
    }
}

}  // namespace
}  // namespace rostiv
