/*
 * Edits the measuring and torque-tube parameters of a displacer instrument. A read of command 144
 * and eight blocks fills the controls, and read_ notes which of these sources answered, so a value
 * that never arrived shows as empty instead of as a stale number. shown_ keeps the text and exact
 * value put in each field. On a write, the number checks and the unread check come first; then
 * each changed group builds its block or command from typed values, with read ones filling the
 * gaps, and sends it. The G group has two forms, by hand or automatic, and the two share one input
 * field.
 */
#include "tvx/pages/corvel/corvel_displacer_param_dlg.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/corvel/corvel_calibration.h"
#include "tvx/pages/corvel/corvel_table.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::corvel {

namespace {

using plugin::Entries;

// 144 is also the key under which read_ notes the displacer parameters. It shares that set with
// the block numbers, which stay between 17 and 25, so the two kinds of key can't collide.
constexpr int kDisplacerRead = 144, kDisplacerWrite = 145;
// ReadWhole walks this list too, so a block added here is both read and required before the page
// counts as wholly read.
constexpr std::array<std::uint8_t, 8> kReadBlocks{17, 18, 19, 20, 21, 23, 24, 25};
constexpr std::uint8_t kLowCoefBlock = 17, kHighCoefBlock = 18, kMaterialBlock = 20, kWeightBlock = 21;
constexpr std::uint8_t kDesignBlock = 23, kTubeTemperatureBlock = 24, kTubeModeBlock = 25, kCalibratedGBlock = 19;
constexpr std::uint8_t kUnitCentimetre = 48, kUnitGramPerCm3 = 91, kUnitDegC = 32;
constexpr std::uint8_t kLastMaterial = 4, kManualTemperature = 1;
// These numbers are at once the items of the type list and the byte sent in command 145, so the
// list's order must stay level, interface, density.
constexpr int kTypeLevel = 0, kTypeInterface = 1, kTypeDensity = 2;
constexpr ui::Color kBlack = ui::Rgb(0, 0, 0), kRed = ui::Rgb(255, 0, 0);

// Labels and units that go with the density fields.
constexpr std::initializer_list<int> kLevelFields{19050, 19127, 19130, 19051, 19108, 19119};
constexpr std::initializer_list<int> kInterfaceFields{19012, 19022, 19028, 19016, 19128, 19131,
                                                      19015, 19020, 19118, 19052, 19109, 19120};

// The change groups (the G group's controls last).
constexpr std::initializer_list<int> kWeights{19007, 19013};
constexpr std::initializer_list<int> kLow{19009};
constexpr std::initializer_list<int> kHigh{19010};
constexpr std::initializer_list<int> kWorking{19047, 19012, 19050, 19016, 19008};
constexpr std::initializer_list<int> kDesign{19015, 19051, 19052};
// Used by both G edit groups; which of them acts on a change depends on the G mode chosen at the
// time.
constexpr std::initializer_list<int> kGSettings{19097, 19102, 19018, 19046, 19011};

const char* TypeText(int type) {
    switch (type) {
        case kTypeInterface: return "界位";
        case kTypeDensity: return "密度";
        default: return "液位";
    }
}

// The measurement type as shown: 1 and 2 as they are, any other as level.
int ShownType(std::uint8_t type) { return type == kTypeInterface || type == kTypeDensity ? type : kTypeLevel; }

// Materials 1 to 4 mean the G value follows from the material. 0 and anything above 4, such as 5,
// count as a hand-entered G.
bool AutomaticMaterial(std::uint8_t material) { return material >= 1 && material <= kLastMaterial; }

// A negative count of decimals selects plain "%f" with its six decimals. The buffer holds any
// float at the precisions used here: 39 digits, a sign, the point and six decimals come to 47
// characters.
std::string Formatted(double value, int decimals) {
    char text[64];
    const int n = decimals < 0 ? std::snprintf(text, sizeof text, "%f", value)
                               : std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return n < 0 ? std::string() : std::string(text);
}

// Both limits themselves are in range; NaN and infinity are not.
bool InGRange(float g) { return std::isfinite(g) && g >= kLowestG && g <= kHighestG; }

}  // namespace

// Sets up the read and the write as lists of callbacks. The callbacks look at the controls and the
// record when they run, not now, so nothing here depends on the controls already existing.
CDisplacerParamDlg::CDisplacerParamDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    // 144, then the blocks; the first failure ends the read without a box.
    // Each good answer notes its source: what this showing did not read
    // stays empty.
    plugin::ReadSequence read;
    read.steps.push_back(plugin::Reads(kDisplacerRead, [this] { return Note(kDisplacerRead); }));
    for (std::uint8_t block : kReadBlocks)
        read.steps.push_back(plugin::ReadsBlock(block, [this, block] { return Note(block); }));
    read.failureBox = false;
    // With read_ empty, every source counts as unread until its own step answers again, so values
    // left in the record by an earlier read are not shown or sent as fresh.
    read.forget = [this] { read_.clear(); };
    SetReadSequence(std::move(read));

    // The page's own checks come first, in this order: the typed numbers;
    // a changed group that would carry a value this showing did not read
    // (nor the user type), or nothing changed on a page left partly unread
    // (the read-failure box); the G settings' choices with their group.
    plugin::EditGroup numbers{{}, {}, [this](const Entries&) { return ValidFields(); }};
    // Suppose the read stopped at block 18. Typing both weights passes, since block 21 then
    // carries typed values alone; typing just one gets the box, because the other is neither typed
    // nor read. With nothing changed the box appears as well, since the page is not whole.
    plugin::EditGroup unread{{}, {}, [this](const Entries&) {
                                 if (!AnyChangedGroupUnread() && (ReadWhole() || AnyGroupChanged())) return true;
                                 plugin::ShowReadFailure();
                                 return false;
                             }};
    // The groups in the order of their writes, each known when every value
    // its write carries is (typed, or read in this showing).
    const auto group = [](std::initializer_list<int> controls, auto values, auto write) {
        plugin::EditGroup g{controls, [write](const Entries&) { return write(); }};
        // Known runs the same builder the write uses and looks only at whether it gave a value.
        // The check and the write therefore can't disagree about which values are needed.
        g.known = [values](const Entries&) { return values().has_value(); };
        return g;
    };
    // The builder runs again at the write instead of reusing the result of the known check, so the
    // block holds the fields and record as they are at that moment.
    const auto blockGroup = [this, &group](std::initializer_list<int> controls, auto block) {
        return group(controls, block, [this, block] { return WriteBlock(block()); });
    };
    const plugin::EditGroup weights = blockGroup(kWeights, [this] { return WeightsBlock(); });
    const plugin::EditGroup low = blockGroup(kLow, [this] { return CoefficientBlock(kLowCoefBlock, kLowCoef); });
    const plugin::EditGroup high = blockGroup(kHigh, [this] { return CoefficientBlock(kHighCoefBlock, kHighCoef); });
    const plugin::EditGroup design = blockGroup(kDesign, [this] { return DesignBlock(); });
    const plugin::EditGroup working =
        group(kWorking, [this] { return WorkingParameters(); }, [this] { return WriteWorkingParameters(); });
    // The G settings: hand-entered one block, automatic three.
    plugin::EditGroup manualG = group(kGSettings, [this] { return GBlocks(); }, [this] { return WriteGValueSettings(); });
    // Copied before changed, steps and check are set, so the two groups share their controls,
    // known test and write, and differ only in what follows. Their changed tests exclude each
    // other through Automatic(), so one edit can't send the G settings twice.
    plugin::EditGroup automaticG = manualG;
    manualG.changed = [this](const Entries&) { return !Automatic() && AnyChanged(kGSettings); };
    automaticG.changed = [this](const Entries&) { return Automatic() && AnyChanged(kGSettings); };
    // Must match the number of blocks GBlocks returns in automatic mode: 20, 25 and 24.
    automaticG.steps = 3;
    // Only the automatic form has lists that may lack a choice. A hand-entered G is checked in
    // ValidFields.
    automaticG.check = [this](const Entries&) { return ChoicesMade(); };
    SetEditGroups({numbers, unread, weights, low, high, design, working, manualG, automaticG});
    SetWriteFailureBox([this] { Refuse(kWriteFailedText); });
}

// The G buttons are checked and cleared by their own click handlers, which also swap the meaning
// of the shared input field.
void CDisplacerParamDlg::InitPage() {
    OnClick(kWriteButton, [this] { OnUpdate(); });
    OnClick(kReadButton, [this] { OnRead(); });
    OnClick(kAutoG, [this] { OnAutoGValue(); });
    OnClick(kManualG, [this] { OnManualGValue(); });
    OnNotify(kMeasureType, ui::Notify::SelChange, [this] { OnMeasureTypeChanged(); });
    OnNotify(kTubeTemperature, ui::Notify::SelChange, [this] { OnTubeTemperatureChanged(); });
    if (controls::CColorLabel* note = Label(kCoefNote)) note->SetTextColor(kRed);
}

// Returns true so that a read step can hand the result straight on as its own.
bool CDisplacerParamDlg::Note(int source) {
    read_.insert(source);
    return true;
}

void CDisplacerParamDlg::Put(int control, double value, int decimals, int source) {
    if (!Read(source)) {
        SetItemText(control, "");
        shown_.erase(control);
        return;
    }
    const std::string text = Formatted(value, decimals);
    SetItemText(control, text);
    shown_[control] = {text, value};
}

// The field wins if it holds a number; otherwise the read value steps in, provided its source was
// read. The result is empty only when there is neither, and the builders below pass that on as
// "not known".
std::optional<float> CDisplacerParamDlg::FieldOr(int control, int source, float read) const {
    if (const std::optional<float> v = Value(control)) return v;
    return Held(source, read);
}

// All three conditions are needed. A field that was filled and then cleared by the user is still
// in shown_, so it counts as a bad entry and not as an unread one.
bool CDisplacerParamDlg::LeftUnread(int control) const {
    return GetItemText(control).empty() && !shown_.contains(control) && !CurrentEntries().Changed(control);
}

// Untouched text stands for the value it was made from, so writing a group doesn't round the
// neighbours of the edited field. Only text that differs from what was shown is parsed.
std::optional<float> CDisplacerParamDlg::Value(int control) const {
    const std::string text = GetItemText(control);
    if (const auto it = shown_.find(control); it != shown_.end() && it->second.text == text)
        return static_cast<float>(it->second.value);
    const std::optional<double> v = plugin::ParseNumber(text);
    // The range is tested while the number is still a double, since a number such as 1e39 has no
    // finite float to convert to.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

// Shows the fields of one type and refills them from the record, so densities typed before a
// change of type are dropped. Level uses the heavy design density and densityB as its single pair.
// The density type hides both sets, and -1 also empties the type text.
void CDisplacerParamDlg::ShowDensities(int type) {
    for (int id : kLevelFields) Item(id).Show(type == kTypeLevel);
    for (int id : kInterfaceFields) Item(id).Show(type == kTypeInterface);
    const hart::DisplacerParams& d = Record().displacer;
    const TorqueTubeValues t = TorqueTube(Record());
    if (type == kTypeLevel) {
        Put(kDesignDensity, t.designHeavyDensity, 4, kDesignBlock);
        Put(kWorkingDensity, d.densityB, 4, kDisplacerRead);
    } else if (type == kTypeInterface) {
        Put(kDesignLight, t.designLightDensity, 4, kDesignBlock);
        Put(kDesignHeavy, t.designHeavyDensity, 4, kDesignBlock);
        Put(kHeavyDensity, d.densityB, 4, kDisplacerRead);
        Put(kLightDensity, d.densityA, 4, kDisplacerRead);
    }
    SetItemText(kTypeText, type < 0 ? "" : TypeText(type));
}

// Hidden controls are disabled too, and showing them enables them only when the instrument is not
// write-protected.
void CDisplacerParamDlg::ShowAutoControls(bool shown) {
    for (int id : {kMaterial, kTubeTemperature, kMaterialLabel, kTubeTemperatureLabel}) Item(id).Show(shown);
    const bool writable = Record().writeProtect != 1;
    Item(kMaterial).Enable(shown && writable);
    Item(kTubeTemperature).Enable(shown && writable);
}

// Judges the calibrated G from block 19, not the G in the input field, so typing does not change
// the hint.
void CDisplacerParamDlg::ShowGHint() {
    // No G read: the plain hint.
    const bool inRange = !Read(kCalibratedGBlock) || InGRange(TorqueTube(Record()).calibratedG);
    SetItemText(kGHint, inRange ? kGInRangeHint : kGOutOfRangeHint);
    if (controls::CColorLabel* hint = Label(kGHint)) hint->SetTextColor(inRange ? kBlack : kRed);
}

// False both for a hand-entered G and when neither button is checked. Code that must tell these
// apart looks at kManualG as well.
bool CDisplacerParamDlg::Automatic() const { return GetButton(kAutoG).GetCheck() == 1; }

// The input field takes typing in two cases: as the G value in manual mode, or as the temperature
// when item 1 of the temperature list is chosen. With item 0, or no choice, in automatic mode it
// stays disabled.
void CDisplacerParamDlg::EnableInput() {
    const bool writable = Record().writeProtect != 1;
    const bool typed = !Automatic() || GetCombo(kTubeTemperature).GetCurSel() == 1;
    Item(kInput).Enable(writable && typed);
}

void CDisplacerParamDlg::FillControls() {
    const hart::DisplacerParams& d = Record().displacer;
    const TorqueTubeValues t = TorqueTube(Record());
    // Entries of the previous fill must go first, or an old text could be taken for an untouched
    // field and bring back its old value.
    shown_.clear();
    Put(kHeight, d.height, 3, kDisplacerRead);
    Put(kLowCoef, t.lowTempCoef, 5, kLowCoefBlock);
    Put(kHighCoef, t.highTempCoef, 5, kHighCoefBlock);
    SetItemText(kCalibratedG, Read(kCalibratedGBlock) ? Formatted(t.calibratedG, -1) : std::string());
    ShowGHint();
    Put(kZeroWeight, t.zeroWeight, 5, kWeightBlock);
    Put(kFullWeight, t.fullWeight, 5, kWeightBlock);
    // Every density field from the record, the type's shown.
    Put(kDesignLight, t.designLightDensity, 4, kDesignBlock);
    Put(kDesignHeavy, t.designHeavyDensity, 4, kDesignBlock);
    Put(kHeavyDensity, d.densityB, 4, kDisplacerRead);
    Put(kLightDensity, d.densityA, 4, kDisplacerRead);
    // A type, a G mode or a temperature option not read is chosen by no one.
    const int type = Read(kDisplacerRead) ? ShownType(d.measureType) : -1;
    GetCombo(kMeasureType).SetCurSel(type);
    ShowDensities(type);
    const bool known = Read(kMaterialBlock);
    // Both buttons stay clear when block 20 was not read. GBlocks then finds no mode and the G
    // group counts as unknown.
    const bool automatic = known && AutomaticMaterial(t.material);
    GetButton(kAutoG).SetCheck(automatic ? 1 : 0);
    GetButton(kManualG).SetCheck(known && !automatic ? 1 : 0);
    // The list starts at 0 and the materials at 1, so material 3 selects item 2; -1 leaves the
    // list without a choice.
    GetCombo(kMaterial).SetCurSel(automatic ? t.material - 1 : -1);
    GetCombo(kTubeTemperature).SetCurSel(TubeTemperatureItem());
    // One field serves two values from two sources: the temperature of block 24 in automatic mode,
    // or the G of block 20 by hand. Label, decimals and source have to change together.
    if (automatic) {
        SetItemText(kInputLabel, kTemperatureLabel);
        Put(kInput, t.tubeTemperature, 5, kTubeTemperatureBlock);
    } else {
        SetItemText(kInputLabel, kGLabel);
        Put(kInput, t.manualG, 3, kMaterialBlock);
    }
    // Remembers the fill and enables the inputs by the write protection.
    MenuPage::FillControls();
    // These two come after the base fill because that one enables inputs by write protection
    // alone. Run earlier, their narrower settings would be overwritten.
    ShowAutoControls(automatic);
    EnableInput();
}

// Mode 1 is item 1, any other mode is item 0, and an unread block 25 gives -1 for no choice.
int CDisplacerParamDlg::TubeTemperatureItem() const {
    if (!Read(kTubeModeBlock)) return -1;
    return TorqueTube(Record()).tubeTemperatureMode == kManualTemperature ? 1 : 0;
}

// Refills the automatic controls from the record, dropping a G typed by hand. If the instrument
// was in manual mode, its material is not one of 1 to 4, so the list is left open and ChoicesMade
// asks for a choice before the write.
void CDisplacerParamDlg::OnAutoGValue() {
    const TorqueTubeValues t = TorqueTube(Record());
    ShowAutoControls(true);
    GetButton(kAutoG).SetCheck(1);
    GetButton(kManualG).SetCheck(0);
    SetItemText(kInputLabel, kTemperatureLabel);
    GetCombo(kMaterial).SetCurSel(Read(kMaterialBlock) && AutomaticMaterial(t.material) ? t.material - 1 : -1);
    GetCombo(kTubeTemperature).SetCurSel(TubeTemperatureItem());
    Put(kInput, t.tubeTemperature, 5, kTubeTemperatureBlock);
    EnableInput();
}

// Shows the G held in block 20. The automatic write sends that same value back unchanged, so it is
// still there when the user returns to manual mode.
void CDisplacerParamDlg::OnManualGValue() {
    ShowAutoControls(false);
    GetButton(kAutoG).SetCheck(0);
    GetButton(kManualG).SetCheck(1);
    Put(kInput, TorqueTube(Record()).manualG, 3, kMaterialBlock);
    SetItemText(kInputLabel, kGLabel);
    EnableInput();
}

void CDisplacerParamDlg::OnMeasureTypeChanged() {
    const int type = GetCombo(kMeasureType).GetCurSel();
    if (type < 0) return;
    ShowDensities(type);
}

// Only a switch to item 1 refills the field. After a switch to item 0 the old text may remain, but
// it is disabled and GBlocks does not use it.
void CDisplacerParamDlg::OnTubeTemperatureChanged() {
    if (GetCombo(kTubeTemperature).GetCurSel() == 1)
        Put(kInput, TorqueTube(Record()).tubeTemperature, 5, kTubeTemperatureBlock);
    EnableInput();
}

// The false result lets a check show its box and fail in one return statement.
bool CDisplacerParamDlg::Refuse(const char* text) const {
    ui::MessageBox(plugin::BoxOwner(), text, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
    return false;
}

bool CDisplacerParamDlg::ReadWhole() const {
    if (!Read(kDisplacerRead)) return false;
    for (std::uint8_t block : kReadBlocks)
        if (!Read(block)) return false;
    return true;
}

// Lists the control groups of all the writes. A group missing here would not count as a change in
// the unread check, and an edit to it on a partly read page would get the failure box.
bool CDisplacerParamDlg::AnyGroupChanged() const {
    for (std::initializer_list<int> group : {kWeights, kLow, kHigh, kWorking, kDesign, kGSettings})
        if (AnyChanged(group)) return true;
    return false;
}

// Checks the fields whether or not they changed and stops at the first bad one. Of the densities
// only those of the chosen type are checked, so the density type checks none. The coefficients
// need only be numbers and may be zero or negative.
bool CDisplacerParamDlg::ValidFields() const {
    // A text that is no number reads 0. A field the page left empty for
    // want of a read, and the user did not touch, is no input: a group
    // that needs it is refused as unread.
    const auto positive = [this](int control) {
        return LeftUnread(control) || Value(control).value_or(0.0f) > 0.0f;
    };
    if (!positive(kHeight)) return Refuse("数据不合理：浮筒高度不能小于等于0！");
    if (!positive(kFullWeight)) return Refuse("数据不合理：满度挂重不能小于等于0！");
    if (!positive(kZeroWeight)) return Refuse("数据不合理：零点挂重不能小于等于0！");
    // The range applies in manual mode only; in automatic mode the same field holds a temperature,
    // and 25 would be refused as a G.
    if (GetButton(kManualG).GetCheck() == 1 && !LeftUnread(kInput) && !InGRange(Value(kInput).value_or(0.0f)))
        return Refuse("数据不合理：工作G值的范围在0.2 ~ 2之间！");
    switch (GetCombo(kMeasureType).GetCurSel()) {
        case kTypeLevel:
            if (!positive(kWorkingDensity)) return Refuse("数据不合理：工作密度不能小于等于0！");
            if (!positive(kDesignDensity)) return Refuse("数据不合理：设计密度不能小于等于0！");
            break;
        case kTypeInterface:
            if (!positive(kHeavyDensity)) return Refuse("数据不合理：工作重密度不能小于等于0！");
            if (!positive(kDesignHeavy)) return Refuse("数据不合理：设计重密度不能小于等于0！");
            if (!positive(kLightDensity)) return Refuse("数据不合理：工作轻密度不能小于等于0！");
            if (!positive(kDesignLight)) return Refuse("数据不合理：设计轻密度不能小于等于0！");
            break;
        default:
            break;
    }
    // The coefficients are written as typed: never an empty or broken one as 0.
    for (int coefficient : {kLowCoef, kHighCoef})
        if (!LeftUnread(coefficient) && !Value(coefficient)) return Refuse(kCoefficientText);
    return true;
}

bool CDisplacerParamDlg::ChoicesMade() const {
    // Unchanged, the G settings send nothing (a good read chooses them all).
    if (!Automatic() || !AnyChanged(kGSettings)) return true;
    if (GetCombo(kMaterial).GetCurSel() < 0) return Refuse("请选择扭力管材质!");
    const int mode = GetCombo(kTubeTemperature).GetCurSel();
    if (mode < 0) return Refuse("请选择扭力管温度!");
    // Item 0 sends the temperature as it was read, so the field needs a number only for item 1.
    if (mode == 1 && !Value(kInput)) return Refuse("请填写输入温度!");
    return true;
}

bool CDisplacerParamDlg::AnyChanged(std::initializer_list<int> controls) const {
    for (int id : controls)
        if (CurrentEntries().Changed(id)) return true;
    return false;
}

// Both weights travel in one block, so a change to one sends the other again with its typed or
// read value.
std::optional<hart::CalBlock> CDisplacerParamDlg::WeightsBlock() const {
    const TorqueTubeValues t = TorqueTube(Record());
    const std::optional<float> zero = FieldOr(kZeroWeight, kWeightBlock, t.zeroWeight);
    const std::optional<float> full = FieldOr(kFullWeight, kWeightBlock, t.fullWeight);
    if (!zero || !full) return std::nullopt;
    return Block(kWeightBlock, 0, 1, *zero, 2, *full);
}

// The block number also serves as the read source and picks the fallback from the record: 17 takes
// the low coefficient, any other number the high one.
std::optional<hart::CalBlock> CDisplacerParamDlg::CoefficientBlock(std::uint8_t block, int control) const {
    const TorqueTubeValues t = TorqueTube(Record());
    const std::optional<float> value = FieldOr(control, block, block == kLowCoefBlock ? t.lowTempCoef : t.highTempCoef);
    if (!value) return std::nullopt;
    return Block(block, 0, 0, *value);
}

// Starts from the read densities and replaces those the chosen type shows. For level with a read
// light density of 0.8 and a typed 1.0, the block carries 0.8 and 1.0. If block 23 was not read, a
// level write stays unknown even with a typed density, since the light one has no source.
std::optional<hart::CalBlock> CDisplacerParamDlg::DesignBlock() const {
    const TorqueTubeValues t = TorqueTube(Record());
    std::optional<float> light = Held(kDesignBlock, t.designLightDensity);
    std::optional<float> heavy = Held(kDesignBlock, t.designHeavyDensity);
    switch (GetCombo(kMeasureType).GetCurSel()) {
        case kTypeLevel: heavy = FieldOr(kDesignDensity, kDesignBlock, t.designHeavyDensity); break;
        case kTypeInterface:
            light = FieldOr(kDesignLight, kDesignBlock, t.designLightDensity);
            heavy = FieldOr(kDesignHeavy, kDesignBlock, t.designHeavyDensity);
            break;
        default: break;
    }
    if (!light || !heavy) return std::nullopt;
    return Block(kDesignBlock, 0, kUnitGramPerCm3, *light, kUnitGramPerCm3, *heavy);
}

// Works like DesignBlock but also takes the type from the list. A record type of 7 is shown as
// level, so a write then sends 0 in its place.
std::optional<CDisplacerParamDlg::Working> CDisplacerParamDlg::WorkingParameters() const {
    const hart::DisplacerParams& d = Record().displacer;
    Working w;
    std::optional<float> a = Held(kDisplacerRead, d.densityA), b = Held(kDisplacerRead, d.densityB);
    std::optional<std::uint8_t> type;
    if (Read(kDisplacerRead)) type = d.measureType;
    switch (const int chosen = GetCombo(kMeasureType).GetCurSel()) {
        case kTypeLevel:
            b = FieldOr(kWorkingDensity, kDisplacerRead, d.densityB);
            type = static_cast<std::uint8_t>(chosen);
            break;
        case kTypeInterface:
            a = FieldOr(kLightDensity, kDisplacerRead, d.densityA);
            b = FieldOr(kHeavyDensity, kDisplacerRead, d.densityB);
            type = static_cast<std::uint8_t>(chosen);
            break;
        case kTypeDensity: type = static_cast<std::uint8_t>(chosen); break;
        default: break;
    }
    const std::optional<float> height = FieldOr(kHeight, kDisplacerRead, d.height);
    // Command 145 carries all four values together, so one missing value holds back the whole
    // write.
    if (!a || !b || !type || !height) return std::nullopt;
    w.height = *height;
    w.densityA = *a;
    w.densityB = *b;
    w.type = *type;
    return w;
}

// Manual mode gives one block with material 0 and the G as third value. Automatic mode gives
// blocks 20, 25 and 24, in the order they are sent.
std::optional<std::vector<hart::CalBlock>> CDisplacerParamDlg::GBlocks() const {
    const TorqueTubeValues t = TorqueTube(Record());
    if (GetButton(kManualG).GetCheck() == 1) {
        const std::optional<float> g = FieldOr(kInput, kMaterialBlock, t.manualG);
        if (!g) return std::nullopt;
        return std::vector<hart::CalBlock>{Block(kMaterialBlock, 0, 1, 0.0f, 2, 0.0f, 3, *g)};
    }
    // Neither G mode shown (block 20 was not read) nor chosen: a changed G
    // setting has nothing to go with.
    if (!Automatic()) return std::nullopt;
    // Item 2 goes out as material 3. A missing choice becomes 0 below instead of an empty result,
    // so the group still counts as known and ChoicesMade can ask for the material by name.
    const int material = GetCombo(kMaterial).GetCurSel();
    const bool manualTemperature = GetCombo(kTubeTemperature).GetCurSel() == 1;
    // With "自动采集" the field is not the instrument's temperature: block
    // 24 keeps the temperature as read.
    const std::optional<float> manualG = Held(kMaterialBlock, t.manualG);
    const std::optional<float> temperature = manualTemperature
                                                 ? FieldOr(kInput, kTubeTemperatureBlock, t.tubeTemperature)
                                                 : Held(kTubeTemperatureBlock, t.tubeTemperature);
    // The stored G is sent again within block 20 even in automatic mode, so without a read of that
    // block there is nothing true to put there.
    if (!manualG || !temperature) return std::nullopt;
    return std::vector<hart::CalBlock>{
        Block(kMaterialBlock, static_cast<std::uint8_t>(material < 0 ? 0 : material + 1), 1, 0.0f, 2, 0.0f, 3, *manualG),
        Block(kTubeModeBlock, manualTemperature ? kManualTemperature : 0, 0, 0.0f),
        Block(kTubeTemperatureBlock, 0, kUnitDegC, *temperature)};
}

hart::CalBlock CDisplacerParamDlg::Block(std::uint8_t block, std::uint8_t param1, std::uint8_t unit1, float value1,
                                         std::uint8_t unit2, float value2, std::uint8_t unit3, float value3) {
    hart::CalBlock b;
    b.blockNumber = block;
    b.param1 = param1;
    b.unit1 = unit1;
    b.value1 = value1;
    b.unit2 = unit2;
    b.value2 = value2;
    b.unit3 = unit3;
    b.value3 = value3;
    return b;
}

// An empty block counts as a failed write and nothing is sent.
bool CDisplacerParamDlg::WriteBlock(const std::optional<hart::CalBlock>& block) {
    if (!block || plugin::WriteBlock(*block) != 1) return false;
    // The echo is what the instrument now holds.
    read_.insert(block->blockNumber);
    return true;
}

bool CDisplacerParamDlg::WriteWorkingParameters() {
    const std::optional<Working> w = WorkingParameters();
    if (!w) return false;
    hart::RequestWriter r;
    // The order is fixed by the command: height with its unit, densityA, densityB, each after its
    // unit byte, and the type last.
    r.Guard().Byte(kUnitCentimetre).Float(w->height);
    r.Byte(kUnitGramPerCm3).Float(w->densityA).Byte(kUnitGramPerCm3).Float(w->densityB).Byte(w->type);
    if (hart::SendRequest(kDisplacerWrite, r) != 1) return false;
    read_.insert(kDisplacerRead);
    return true;
}

// Blocks sent before a failure stay written and noted: if block 25 fails, block 20 already holds
// the new material.
bool CDisplacerParamDlg::WriteGValueSettings() {
    // The automatic chain stops at its first failure.
    const std::optional<std::vector<hart::CalBlock>> blocks = GBlocks();
    if (!blocks) return false;
    for (const hart::CalBlock& b : *blocks)
        if (!WriteBlock(b)) return false;
    return true;
}

}  // namespace tvx::pages::corvel
