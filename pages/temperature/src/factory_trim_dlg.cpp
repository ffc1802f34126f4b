/*
 * Runs the factory trim of the temperature input and shows the stored trim values. A write checks
 * the typed resistance and voltage, asks for confirmation and then follows one fixed sequence:
 * excitation current, measurement under the Pt100 setting, measurement under the Pt1000 setting,
 * result blocks, closing block. The device record links the steps, since later requests use values
 * that earlier reads left in it. A flag passed by reference tells the button handler whether the
 * input must be put back after a failure.
 */
#include "tvx/pages/temperature/factory_trim_dlg.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::temperature {

namespace {

constexpr int kFactoryReadInput = 144;
constexpr int kFactoryWriteInput = 145;
constexpr int kFactoryVariables = 33;
constexpr std::uint8_t kCurrentBlock = 14;
constexpr std::uint8_t kFirstPairBlock = 26;
constexpr std::uint8_t kFactoryClosingBlock = 255;
constexpr std::uint8_t kVariableA = 8, kVariableB = 7;

// A value as the read-back shows it: "%f".
std::string FactoryValueText(float value) {
    // 64 bytes hold the longest finite float: FLT_MAX has 39 digits before the point, and sign,
    // point and six decimals bring it to 47 characters.
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return n < 0 ? std::string() : std::string(text);
}

hart::CalBlock FactoryBlock(std::uint8_t block, float first, float second = 0.0f) {
    hart::CalBlock b;
    b.blockNumber = block;
    b.value1 = first;
    b.value2 = second;
    return b;
}

}  // namespace

CFactoryTrimDlg::CFactoryTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CFactoryTrimDlg::InitPage() {
    GetCombo(kType).SetCurSel(0);
    // The change handler is registered further down, so the fields for type 0 are set by a direct
    // call.
    OnTypeChange();
    SetItemText(kVoltage, kDefaultVoltage);
    OnNotify(kType, ui::Notify::SelChange, [this] { OnTypeChange(); });
    OnClick(kWriteButton, [this] { OnWriteCalibration(); });
    OnClick(kReadButton, [this] { OnReadCalibration(); });
}

void CFactoryTrimDlg::OnTypeChange() {
    const int type = GetCombo(kType).GetCurSel();
    if (type < 0) return;
    SetItemText(kResistance, type == 0 ? kResistanceOnly : kResistanceAndThermocouple);
    SetItemText(kResistanceUnit, "Ω");
    Item(kVoltage).Enable(type != 0);
}

void CFactoryTrimDlg::ShowError(const char* text) const {
    ui::MessageBox(plugin::BoxOwner(), text, kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

// Type 0 keeps the stored current and derives the voltage as I * R; the other types take the typed
// voltage and derive the current as V / R. Millivolts over ohms gives milliamperes: 50 mV across
// 100 ohm is 0.5 mA. The caller must pass a resistance above zero.
CFactoryTrimDlg::Excitation CFactoryTrimDlg::ExcitationOf(int type, float storedCurrent, double ohms,
                                                          double millivolts) {
    if (type == 0) return {storedCurrent, static_cast<float>(storedCurrent * ohms)};
    return {static_cast<float>(millivolts / ohms), static_cast<float>(millivolts)};
}

void CFactoryTrimDlg::OnWriteCalibration() {
    const int type = GetCombo(kType).GetCurSel();
    if (type < 0) return ShowError(kNoTypeText);
    // The current is worked out as V / R: a resistance must be a positive
    // number, the voltage a number.
    const std::optional<double> ohms = plugin::ParseNumber(GetItemText(kResistance));
    const std::optional<double> millivolts = plugin::ParseNumber(GetItemText(kVoltage));
    if (!ohms || !millivolts || !std::isfinite(*ohms) || !std::isfinite(*millivolts) || *ohms <= 0.0)
        return ShowError(kNoValueText);
    if (ui::MessageBox(plugin::BoxOwner(), kQuestionText, kQuestionCaption, ui::kMbYesNo | ui::kMbIconWarning) !=
        ui::kIdYes)
        return;
    hart::StartProgress(kWriteSteps);
    bool inputChanged = false;
    if (RunCalibration(type, *ohms, *millivolts, inputChanged)) return;
    // The input goes back to the Pt100 setting before the box.
    if (inputChanged) SetInput(kPt100);
    ShowError(kFailedText);
}

// Cold junction code and lead resistance are repeated from the record, so the input read (144) has
// to come before the first call of a run.
bool CFactoryTrimDlg::SetInput(std::uint8_t sensorCode) {
    const hart::InputConfig& in = Record().inputConfig;
    hart::RequestWriter r;
    r.Guard().Byte(sensorCode).Byte(kThreeWires).Byte(in.coldJunctionCode).Float(in.leadResistance);
    r.Float(kUpperLimit).Float(kLowerLimit);
    return hart::SendRequest(kFactoryWriteInput, r) == 1;
}

std::optional<std::array<float, 2>> CFactoryTrimDlg::ReadInputChannel() {
    {
        ui::WaitCursor wait;
        // The wait stands before the request so that the reading is taken after the new sensor
        // setting has had time to settle.
        plugin::PageWait(kSettle);
    }
    hart::RequestWriter r;
    r.Byte(kVariableA).Byte(kVariableB).Byte(kVariableA).Byte(kVariableB);
    if (hart::SendRequest(kFactoryVariables, r) != 1) return std::nullopt;
    // The request names variables 8, 7, 8, 7, so the first two slots already hold one reading of
    // each.
    return std::array<float, 2>{Record().variables[0].value, Record().variables[1].value};
}

bool CFactoryTrimDlg::RunCalibration(int type, double ohms, double millivolts, bool& inputChanged) {
    // Block 14 is read before it is overwritten, because type 0 goes on using its stored current.
    if (plugin::ReadBlock(kCurrentBlock) != 1) return false;
    const Excitation e = ExcitationOf(type, Record().factoryCal.block14, ohms, millivolts);
    if (plugin::WriteBlock(FactoryBlock(kCurrentBlock, e.current)) != 1) return false;
    hart::SetRequestLength(0);
    if (hart::RunHartCommand(kFactoryReadInput) != 1) return false;
    // Raised before the request, since a failed SetInput does not prove that the input was left
    // alone.
    inputChanged = true;
    if (!SetInput(kPt100)) return false;
    const std::optional<std::array<float, 2>> pt100 = ReadInputChannel();
    if (!pt100) return false;
    if (!SetInput(kPt1000)) return false;
    const std::optional<std::array<float, 2>> pt1000 = ReadInputChannel();
    if (!pt1000) return false;
    // Each sensor setting fills two blocks, 26 and 27 for Pt100, 28 and 29 for Pt1000; the second
    // of each also carries the voltage.
    const hart::CalBlock blocks[] = {
        FactoryBlock(kFirstPairBlock, (*pt100)[0]),
        FactoryBlock(kFirstPairBlock + 1, (*pt100)[1], e.voltage),
        FactoryBlock(kFirstPairBlock + 2, (*pt1000)[0]),
        FactoryBlock(kFirstPairBlock + 3, (*pt1000)[1], e.voltage),
    };
    for (const hart::CalBlock& b : blocks)
        if (plugin::WriteBlock(b) != 1) return false;
    // The run now restores Pt100 itself, so the caller does not repeat that request if a step
    // below fails.
    inputChanged = false;
    if (!SetInput(kPt100)) return false;
    return plugin::WriteBlock(FactoryBlock(kFactoryClosingBlock, 0.0f)) == 1;
}

void CFactoryTrimDlg::OnReadCalibration() {
    hart::StartProgress(kReadSteps);
    bool ok = plugin::ReadBlock(kCurrentBlock) == 1;
    // The first failed block ends the loop, and the fields then keep their earlier texts.
    for (std::uint8_t block = kFirstPairBlock; ok && block < kFirstPairBlock + 4; ++block)
        ok = plugin::ReadBlock(block) == 1;
    if (!ok) return ShowError(kReadFailedText);
    const hart::FactoryCal& cal = Record().factoryCal;
    SetItemText(kCurrentField, FactoryValueText(cal.block14));
    // Pair i fills fields 2i and 2i + 1: pair 3, from block 29, goes to fields 6 and 7.
    for (std::size_t i = 0; i < cal.pairs.size(); ++i) {
        SetItemText(kPairFields[2 * i], FactoryValueText(cal.pairs[i].first));
        SetItemText(kPairFields[2 * i + 1], FactoryValueText(cal.pairs[i].second));
    }
}

}  // namespace tvx::pages::temperature
