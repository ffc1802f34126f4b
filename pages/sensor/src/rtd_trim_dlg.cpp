/*
 * Calibrates an RTD input against the Pt100 curve and loads the resulting table into the device.
 * The page reads the device with command 239; a confirmed start then configures the ADC, writes
 * the sensor limits, finds slope and offset in counts, sets the temperature unit and downloads the
 * points. The steps are chained with &&, so the first one returning 0 ends the run and shows the
 * read failure. MeasureInput leaves its results in expected_ and temperatures_, which
 * DownloadPointTable sends, so it must run first.
 */
#include "tvx/pages/rtd_trim_dlg.h"

#include <chrono>
#include <cmath>
#include <string>

#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/sensor/adc_pattern.h"
#include "tvx/pages/sensor/excitation.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::CalBlock;
using hart::RequestWriter;
using namespace std::chrono_literals;

namespace {

// One range of the page: its ADC window and gain code, its sensor limits,
// the nominal slope without a resistor (counts per Ω) and its Pt100 points.
struct RtdRange {
    std::uint8_t gainCode;
    float window;          // ± mV
    float upperLimit;      // °C
    double nominalSlope;
    std::array<double, CRtdTrimDlg::kPoints> celsius;
    std::array<double, CRtdTrimDlg::kPoints> ohms;
};

// The Pt100 curve (IEC 60751) at the points of each range.
constexpr std::array<RtdRange, 2> kRanges{{
    {100, 150.0f, 400.006f, double{436.90668f},
     {-200, -175, -150, -125, -100, -50, 0, 50, 100, 150, 200, 250, 300, 350, 400},
     {18.52008, 29.21965, 39.72318, 50.06008, 60.25584, 80.30628, 100, 119.3971, 138.5055, 157.3251, 175.856,
      194.0981, 212.0515, 229.7161, 247.092}},
    {60, 250.0f, 850.006f, double{262.144f},
     {-200, -130, -70, 0, 75, 150, 225, 300, 375, 450, 525, 600, 675, 750, 825},
     {18.52008, 48.00475, 72.33453, 100, 128.9874, 157.3251, 185.0132, 212.0515, 238.4402, 264.1791, 289.2684,
      313.708, 337.4979, 360.6381, 383.1287}},
}};

constexpr float kLowerLimit = -200.006f;
constexpr double kNominalOffset = 131072.0;
constexpr std::uint8_t kRtdKpa = 12;
constexpr std::uint8_t kCelsius = 32;
constexpr std::uint8_t kSpecial = 253;
constexpr std::uint8_t kSelectZero = sensor::kExcitationOff;
constexpr std::uint8_t kSelectInput = 24;
constexpr auto kSettleWait = 3000ms;
constexpr auto kPointWait = 200ms;
// "    C" in the character code of the output settings (26 a blank).
constexpr std::array<std::uint8_t, 5> kCelsiusUserUnit{26, 26, 26, 26, 2};
constexpr float kUserUnitFactor = 0.248642f;
// One step per request: 1 for the ADC, 1 for the limits, 4 to measure (two selector writes, two
// reads), 2 for the units and 21 for the table with its 15 points. Without a resistor the
// measurement is a single selector write, hence 26. A change in the requests or in kPoints has to
// be carried over here.
constexpr int kStepsWithResistor = 29;
constexpr int kStepsWithout = 26;

constexpr std::uint8_t kRtdStateBlock = 0, kCountBlock = 2, kPointBlock = 4;
constexpr std::uint8_t kApplyBlock = 250, kRtdCloseBlock = 255;

// The excitation selector: 254 connects the zero, 24 the resistance input.
bool Selector(std::uint8_t s) { return sensor::WriteExcitationCode(s); }

// Command 33 with device variable 4 in every slot: the first slot's value.
bool ReadInput(const hart::DeviceRecord& record, double& value) {
    RequestWriter r;
    r.Byte(4).Byte(4).Byte(4).Byte(4);
    if (hart::SendRequest(33, r) != 1) return false;
    value = record.variables[0].value;
    // A NaN or infinite reading counts as a failed read, so it cannot reach the slope and the
    // table.
    return std::isfinite(value);
}

}  // namespace

CRtdTrimDlg::CRtdTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CRtdTrimDlg::InitPage() {
    SetItemText(kTypeEdit, Text("IDC_EDIT1"));
    SetItemText(kWiringEdit, Text("IDC_EDIT2"));
    SetItemText(kResistorEdit, "250");
    Item(kResistorEdit).Enable(true);
    // UsesResistor takes index 0 as "with resistor", so the order of these two strings carries
    // meaning.
    ui::ComboBox choice = GetCombo(kResistorChoice);
    choice.ResetContent();
    choice.AddString(Text("IDC_COMBO2001"));
    choice.AddString(Text("IDC_COMBO2002"));
    choice.SetCurSel(0);
    GetCombo(kRangeList).SetCurSel(0);
    if (controls::CColorLabel* ohm = Label(19025)) ohm->SetFontSize(16);
    OnClick(kStartButton, [this] { OnStartCalibration(); });
    OnNotify(kResistorChoice, ui::Notify::SelChange, [this] { OnResistorChoice(); });
}

int CRtdTrimDlg::ReadDevice() {
    hart::StartProgress(1);
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(239)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

void CRtdTrimDlg::FillControls() {
    if (Entry().options.Get<RtdTrimOptions>().controlsEnabled) EnableForRevision();
    else EnableWriteControls();
}

void CRtdTrimDlg::EnableWriteControls() {
    const bool writable = Record().writeProtect != 1;
    for (int id : {kResistorEdit, kStartButton, kRangeList, kResistorChoice}) Item(id).Enable(writable);
}

void CRtdTrimDlg::EnableForRevision() {
    // The plug-in's rule only ever takes the controls away; otherwise they
    // keep their last state.
    if (!Entry().options.Get<RtdTrimOptions>().controlsEnabled(Record()))
        for (int id : {kRangeList, kResistorChoice, kResistorEdit, kStartButton}) Item(id).Enable(false);
}

void CRtdTrimDlg::OnResistorChoice() { Item(kResistorEdit).Enable(UsesResistor()); }

// Anything but index 1, an empty selection included, gives 0, so the result is a valid index into
// kRanges.
int CRtdTrimDlg::Range() const { return GetCombo(kRangeList).GetCurSel() == 1 ? 1 : 0; }

bool CRtdTrimDlg::UsesResistor() const { return GetCombo(kResistorChoice).GetCurSel() == 0; }

void CRtdTrimDlg::OnStartCalibration() {
    // Only "是" goes on; "否", Escape and the close box end the run.
    if (ui::MessageBox(plugin::BoxOwner(), kQuestion, "警告", ui::kMbYesNo | ui::kMbIconWarning) != ui::kIdYes) return;
    // The run writes the user-unit flag back as 239 brought it: without
    // that read nothing is sent.
    if (!hart::PluginTransport().Known(Record().outputBlock.userUnitFlag)) {
        plugin::ShowReadFailure();
        return;
    }
    if (UsesResistor()) {
        const std::optional<double> ohms = plugin::ParseNumber(GetItemText(kResistorEdit));
        // Written as a negated "within", so a NaN is refused too; the accepted value becomes the
        // divisor in MeasureInput.
        if (!ohms || !(*ohms >= kLowestResistor && *ohms <= kHighestResistor)) {
            ui::MessageBox(plugin::BoxOwner(), Text("IDC_WAIN001"), Text("IDC_WAINTITLE"), ui::kMbOk | ui::kMbIconWarning);
            return;
        }
        resistor_ = *ohms;
    }
    // Clears the last run's table, so a run that stops before measuring leaves no old points
    // behind.
    expected_.fill(0.0);
    temperatures_.fill(0.0);
    bool ok = false;
    {
        ui::WaitCursor wait;
        hart::StartProgress(UsesResistor() ? kStepsWithResistor : kStepsWithout);
        ok = ConfigureAdc() && WriteSensorLimits() && MeasureInput() && WriteTemperatureUnit() &&
             DownloadPointTable();
    }
    if (!ok) plugin::ShowReadFailure();
}

int CRtdTrimDlg::ConfigureAdc() {
    const RtdRange& range = kRanges[static_cast<std::size_t>(Range())];
    // The gain code falls as the window widens: 100 × 150 mV and 60 × 250 mV both give 15000.
    const sensor::AdcPatternBytes pattern = sensor::FixedAdcPattern(0x5B, 0x40, range.gainCode, 0, 4);
    return hart::SendRequest(sensor::kAdcConfigCommand, sensor::AdcConfigRequest(pattern, range.window, -range.window));
}

int CRtdTrimDlg::WriteSensorLimits() {
    const RtdRange& range = kRanges[static_cast<std::size_t>(Range())];
    RequestWriter r;
    r.Guard().Byte(0).Byte(0).Byte(kRtdKpa).Float(range.upperLimit).Float(kLowerLimit);
    return hart::SendRequest(132, r);
}

// Finds the line counts = slope × Ω + offset. With a resistor it reads the zero, then the input:
// 131072 and 240298.67 at 250 Ω give (240298.67 − 131072) / 250 ≈ 436.907 counts per Ω, the first
// range's nominal slope. Without one the nominal slope and offset stand, and only the selector is
// switched to the input.
int CRtdTrimDlg::MeasureInput() {
    const RtdRange& range = kRanges[static_cast<std::size_t>(Range())];
    double slope = range.nominalSlope;
    double offset = kNominalOffset;
    if (UsesResistor()) {
        double zero = 0.0, input = 0.0;
        if (!Selector(kSelectZero)) return 0;
        // Each selector change gets 3 s before its reading, so the value is not taken while the
        // input still settles.
        plugin::PageWait(kSettleWait);
        if (!ReadInput(Record(), zero)) return 0;
        if (!Selector(kSelectInput)) return 0;
        plugin::PageWait(kSettleWait);
        if (!ReadInput(Record(), input)) return 0;
        slope = (input - zero) / resistor_;
        offset = zero;
    } else if (!Selector(kSelectInput)) {
        return 0;
    }
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        // With the nominal values of the first range, 100 Ω (0 °C) becomes 436.90668 × 100 +
        // 131072 ≈ 174763 counts.
        expected_[i] = slope * range.ohms[i] + offset;
        temperatures_[i] = range.celsius[i];
    }
    return 1;
}

int CRtdTrimDlg::WriteTemperatureUnit() {
    RequestWriter unit;
    unit.Byte(kCelsius);
    // The PV unit's answer does not stop the run.
    hart::SendRequest(44, unit);
    const hart::OutputBlock& out = Record().outputBlock;
    RequestWriter r;
    r.Guard().Bytes(kCelsiusUserUnit).Float(kUserUnitFactor).RecordByte(out.userUnitFlag);
    return hart::SendRequest(238, r);
}

// Writes in a fixed order: state block with zero flags, point count, the points by index, the
// updated state flags, then the apply and close blocks. A failed write or read returns 0 at once,
// and the blocks after it are not sent.
int CRtdTrimDlg::DownloadPointTable() {
    if (!plugin::WriteBlock(CalBlock{kRtdStateBlock, 0, 0})) return 0;
    if (!plugin::WriteBlock(CalBlock{kCountBlock, kPoints, 0})) return 0;
    for (std::size_t i = 0; i < expected_.size(); ++i) {
        CalBlock point{kPointBlock, static_cast<std::uint8_t>(i), 0};
        point.unit1 = kSpecial;
        point.value1 = static_cast<float>(expected_[i]);
        point.unit2 = kCelsius;
        point.value2 = static_cast<float>(temperatures_[i]);
        point.unit3 = kCelsius;
        point.value3 = 0.0f;
        if (!plugin::WriteBlock(point)) return 0;
        plugin::PageWait(kPointWait);
    }
    if (!plugin::ReadBlock(kRtdStateBlock)) return 0;
    // The state flags are written back as this read brought them.
    const CalBlock& read = Record().calBlock;
    const hart::HartTransport& t = hart::PluginTransport();
    if (!t.Known(read.param1) || !t.Known(read.param2)) return 0;
    // Sets bit 0 of param1 and clears bit 0 of param2, leaving the other bits as read: 0x02 and
    // 0x03 go back as 0x03 and 0x02.
    const CalBlock state = read;
    const CalBlock applied{kRtdStateBlock, static_cast<std::uint8_t>(state.param1 | 0x01),
                           static_cast<std::uint8_t>(state.param2 & ~0x01)};
    if (!plugin::WriteBlock(applied)) return 0;
    if (!plugin::WriteBlock(CalBlock{kApplyBlock})) return 0;
    return plugin::WriteBlock(CalBlock{kRtdCloseBlock});
}

}  // namespace tvx::pages
