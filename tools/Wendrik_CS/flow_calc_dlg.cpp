/*
 * Runs the calculator's window: it fills the fields from the settings file, turns their texts into
 * FlowInputs, passes those to calc_ and shows the returned flow. At start, OnInitDialog attaches
 * the edits, loads the settings and calculates once if no value was refused. Later, OnOK checks
 * the texts, checks the densities, calculates and saves, in that order, and stops at the first
 * check that fails. calc_ lives as long as the dialog and carries state from one calculation to
 * the next, so the order of calls on it matters.
 */
#include "flow_calc_dlg.h"

#include <initializer_list>
#include <utility>

#include "about_box.h"
#include "ui/app.h"

namespace tvx::flowcalc {

namespace {

constexpr int kMediumList = 1000, kUnitList = 1002;
constexpr int kLowLimit = 1003, kUpperLimit = 1004, kLiquidDensity = 1005, kFloatDensity = 1006;
constexpr int kGasDensity = 1007, kGasPressure = 1008, kGasTemperature = 1009;
constexpr int kUnitToSet = 1012, kMediumType = 1014, kCalLiquidDensity = 1015, kCalFloatDensity = 1016;
constexpr int kCalGasDensity = 1017, kCalGasPressure = 1018, kCalGasTemperature = 1019, kResult = 1020;
constexpr int kCalMedium = 1021, kResultLabel = 1042;

// OnInitDialog pairs this table with edits_ by index, so both must have the same length: 7 ids
// from 1003 to 1009 and 8 from 1014 to 1021 make 15. A shorter table would be read past its end.
constexpr int kEditIds[] = {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1014,
                            1015, 1016, 1017, 1018, 1019, 1020, 1021};
// ApplyMedium enables one of these two groups and disables the other. The upper limit is in
// neither, because it is needed for both media.
constexpr std::initializer_list<int> kLiquidInputs = {kLiquidDensity, kFloatDensity, kCalLiquidDensity,
                                                      kCalFloatDensity};
constexpr std::initializer_list<int> kGasInputs = {kGasDensity,     kGasPressure,    kGasTemperature,
                                                   kCalGasDensity,  kCalGasPressure, kCalGasTemperature};

}  // namespace

CFlowCalcDlg::CFlowCalcDlg(std::filesystem::path settingsFile)
    : ui::Dialog(kMainDialogId, ui::ResourceSet{kProgramName}), settingsFile_(std::move(settingsFile)) {}

CFlowCalcDlg::~CFlowCalcDlg() = default;

bool CFlowCalcDlg::OnInitDialog() {
    tools::PrepareToolDialog(*this, kProgramName);
    background_ = Resources().LoadBitmap(kBackgroundBitmapId);
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i] = std::make_unique<controls::CNumberEdit>();
        edits_[i]->SubclassDlgItem(kEditIds[i], *this);
    }
    OnNotify(kMediumList, ui::Notify::SelChange, [this] { OnMediumChanged(); });
    // A new unit only repaints. The result field keeps the flow of the earlier unit until OnOK
    // calculates again.
    OnNotify(kUnitList, ui::Notify::SelChange, [this] { Invalidate(); });
    // Mirrors the typed float density to the calibration side, since ReadInputs takes the two from
    // separate fields.
    OnNotify(kFloatDensity, ui::Notify::EditChange,
             [this] { SetItemText(kCalFloatDensity, GetItemText(kFloatDensity)); });
    SetItemText(kLowLimit, "0.000");
    CreateDefaultSettings(settingsFile_);
    const std::string refusal = LoadSettingsIntoFields();
    if (refusal.empty()) {
        // The start-up calculation runs without the density check.
        ShowResult(calc_.CalculateEquivalentFlow(ReadInputs()));
    } else {
        // Nothing is calculated from a damaged file, and nothing is written
        // back until "计算" saves what the fields then hold. The calibration
        // side is taken as a calculation would leave it, for the density
        // check of the first "计算".
        calc_.LoadCalibrationInputs(ReadInputs());
        ui::MessageBox(GetWindow(), refusal, kProgramName, ui::kMbOk | ui::kMbIconWarning);
    }
    return true;
}

// A refused selection becomes -1 and a refused number an empty text, so no field keeps an older
// value. The calibration texts come from constants, not from the file.
std::string CFlowCalcDlg::LoadSettingsIntoFields() {
    const FlowSettings s = LoadSettings(settingsFile_);
    GetCombo(kMediumList).SetCurSel(s.medium.value_or(kNoMedium));
    ApplyMedium(GetCombo(kMediumList).GetCurSel());
    GetCombo(kUnitList).SetCurSel(s.unit.value_or(-1));
    SetItemText(kUpperLimit, s.upperLimit.value_or(""));
    SetItemText(kLiquidDensity, s.liquidDensity.value_or(""));
    SetItemText(kFloatDensity, s.floatDensity.value_or(""));
    // Set directly, so that the mirrored field does not depend on the EditChange handler running
    // for a text set by code.
    SetItemText(kCalFloatDensity, s.floatDensity.value_or(""));
    SetItemText(kGasDensity, s.gasDensity.value_or(""));
    SetItemText(kGasPressure, s.gasPressure.value_or(""));
    SetItemText(kGasTemperature, s.gasTemperature.value_or(""));
    SetItemText(kCalLiquidDensity, kCalLiquidDensityText);
    SetItemText(kCalGasDensity, kCalGasDensityText);
    SetItemText(kCalGasPressure, kCalGasPressureText);
    SetItemText(kCalGasTemperature, kCalGasTemperatureText);
    return s.refusal;
}

// When LookOf gives nothing, the enabled fields, the labels and mediumFlag_ stay as they were, and
// the colours follow that earlier flag. Before any medium has been applied the flag is 0, the
// value of kLiquid.
void CFlowCalcDlg::ApplyMedium(int medium) {
    const std::optional<MediumLook> look = LookOf(medium);
    if (look) {
        for (int id : kLiquidInputs) Item(id).Enable(look->liquidInputs);
        for (int id : kGasInputs) Item(id).Enable(!look->liquidInputs);
        SetItemText(kCalMedium, look->calibrationMedium);
        SetItemText(kMediumType, look->mediumType);
        SetItemText(kUnitToSet, look->unit);
        SetItemText(kResultLabel, look->resultLabel);
        mediumFlag_ = medium;
    }
    ApplyColours();
}

void CFlowCalcDlg::OnMediumChanged() {
    ApplyMedium(GetCombo(kMediumList).GetCurSel());
    Invalidate();
}

void CFlowCalcDlg::ApplyColours() {
    for (const ui::Window& child : GetWindow().Children()) {
        const std::optional<ControlColours> colours = ColoursOf(child.Id(), mediumFlag_);
        ui::Window w = child;
        // A control without an entry is skipped, not reset, so it keeps the colours it already
        // has.
        if (colours) {
            w.SetTextColor(colours->text);
            w.SetBkColor(colours->background);
        }
    }
}

// Reads the fields of both media, whichever is selected. The reading is lenient: "12abc" gives 12
// and an empty field gives 0, which is why OnOK tests the texts first.
FlowInputs CFlowCalcDlg::ReadInputs() const {
    auto number = [this](int id) { return controls::LeadingNumber(GetItemText(id)); };
    FlowInputs in;
    in.medium = GetCombo(kMediumList).GetCurSel();
    in.unit = GetCombo(kUnitList).GetCurSel();
    in.upperLimit = number(kUpperLimit);
    in.liquidDensity = number(kLiquidDensity);
    in.floatDensity = number(kFloatDensity);
    in.gasDensity = number(kGasDensity);
    in.gasPressure = number(kGasPressure);
    in.gasTemperature = number(kGasTemperature);
    in.calLiquidDensity = number(kCalLiquidDensity);
    in.calFloatDensity = number(kCalFloatDensity);
    in.calGasDensity = number(kCalGasDensity);
    in.calGasPressure = number(kCalGasPressure);
    in.calGasTemperature = number(kCalGasTemperature);
    return in;
}

// Only the fields the selected medium uses are tested. With gas selected, an empty liquid density
// passes but an empty gas pressure does not; with no medium, only the upper limit counts.
bool CFlowCalcDlg::MediumFieldsHoldNumbers() const {
    std::initializer_list<int> liquid = {kUpperLimit, kLiquidDensity, kFloatDensity};
    std::initializer_list<int> gas = {kUpperLimit, kGasDensity, kGasPressure, kGasTemperature};
    std::initializer_list<int> none = {kUpperLimit};
    const int medium = GetCombo(kMediumList).GetCurSel();
    for (int id : medium == kLiquid ? liquid : medium == kGas ? gas : none) {
        if (!FieldNumber(GetItemText(id))) return false;
    }
    return true;
}

void CFlowCalcDlg::ShowResult(double result) { SetItemText(kResult, FormatResult(result)); }

void CFlowCalcDlg::OnOK() {
    if (!MediumFieldsHoldNumbers()) {
        ui::MessageBox(GetWindow(), kNotANumberText, kProgramName, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    const FlowInputs in = ReadInputs();
    // More than a query: it also loads the medium inputs into calc_, so it has to come before the
    // two calls below.
    if (!calc_.DensitiesAllowCalculation(in)) {
        ui::MessageBox(GetWindow(), kDensityText, kProgramName, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    calc_.UpdateVolumeFactor(in);
    ShowResult(calc_.CalculateEquivalentFlow(in));
    Save();
}

// Saves the texts as typed, not the parsed numbers, and includes the fields of the medium not in
// use, which OnOK did not test. The lower limit is written too, but each start sets its field to
// "0.000".
void CFlowCalcDlg::Save() {
    SavedFields f;
    f.medium = GetCombo(kMediumList).GetCurSel();
    f.unit = GetCombo(kUnitList).GetCurSel();
    f.lowLimit = GetItemText(kLowLimit);
    f.upperLimit = GetItemText(kUpperLimit);
    f.liquidDensity = GetItemText(kLiquidDensity);
    f.floatDensity = GetItemText(kFloatDensity);
    f.gasDensity = GetItemText(kGasDensity);
    f.gasPressure = GetItemText(kGasPressure);
    f.gasTemperature = GetItemText(kGasTemperature);
    // A folder that takes no file: the calculator keeps no inputs, silently.
    SaveSettings(settingsFile_, f);
}

void CFlowCalcDlg::OnPaint(ui::Canvas& canvas) {
    // Without a loaded bitmap nothing is drawn here; otherwise it is stretched to fill the whole
    // client area.
    if (!background_.IsNull()) canvas.StretchBitmap(background_, GetClientRect());
}

void CFlowCalcDlg::OnContextCommand(int command) {
    if (command == tools::kAboutCommand) tools::ShowAbout(*this);
}

}  // namespace tvx::flowcalc
