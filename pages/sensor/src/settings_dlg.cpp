/*
 * Runs a settings page that reads calibration blocks and the output block from an instrument,
 * shows them and writes single settings back. The constructor declares the read sequence, the
 * fills and the edit groups; a write button then goes through WriteGroupsOf to the Check and Write
 * methods of its group, and the page is usually filled again afterwards. Family() and Frame()
 * choose between variants of the page, so many methods branch on them first. Record().calBlock is
 * one buffer shared by the block reads, so what is needed later has to be copied before the next
 * one. Block write sequences end with kCloseBlock.
 */
#include "tvx/pages/settings_dlg.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

#include "settings_blocks.h"

namespace tvx::pages {

using hart::CalBlock;

namespace {

using settings_page::kCloseBlock;
using settings_page::kCutoffBlock;
using settings_page::kCutoffOn;
using settings_page::kLinearFlag;
using settings_page::kLinearSummaryBlock;
using settings_page::kMicroampPerMilliamp;
using settings_page::kOutputReadCommand;
using settings_page::kOutputWriteCommand;
using settings_page::kStateBlock;
using settings_page::kTempCompFlag;
using settings_page::kTempSummaryBlock;
using settings_page::kUserCalFlag;
using settings_page::kUserSummaryBlock;

// Calibration blocks of the page.
constexpr std::uint8_t kTempTrimBlock = 8;
// Closes a temperature trim, and is written just before kCloseBlock.
constexpr std::uint8_t kCloseTrimBlock = 254;

// Block 0: first parameter, calibration flags; second, option flags.
constexpr std::uint8_t kTempTrimFlag = 0x40;

constexpr std::uint8_t kPercentUnit = 57;
// The limit itself still counts: PointEstimate returns 30 as it is, but 0 for 31.
constexpr int kEstimateLimit = 30;

// The temperature channel's built-in slopes (°C per count) by bit 0 of the
// configuration's byte 5.
constexpr float kSlopeBit0Clear = -0.018339889f;
constexpr float kSlopeBit0Set = -0.030048f;
// Index into the pattern bytes of the sensor configuration.
constexpr std::size_t kReferenceByte = 5;
constexpr std::uint8_t kTempSensorReading = 4;

// The user-unit factor is how many kPa one user unit is; the instrument
// keeps this constant over it.
constexpr double kUserUnitConstant = 0.248642;
// Has to match the five-byte arrays that hold the unit's codes.
constexpr std::size_t kUnitChars = 5;
// The first code after A to Z, which take 0 to 25. It also pads units shorter than five
// characters.
constexpr std::uint8_t kBlankCode = 26;
// The codes take 5 bytes, the float 4 and the flag 1; the guard accounts for the remaining 2.
constexpr unsigned kUserUnitWriteLength = 12;

// The output block's fractions: sensitivity in mA, flow cut-off in parts.
constexpr double kPercent = 100.0;
// Both ends are allowed. The instrument gets the value as a fraction, so 0.81 % is sent as 0.0081.
constexpr double kFlowCutoffMin = 0.81, kFlowCutoffMax = 100.0;   // %

constexpr int kBackupCommand = 240;
constexpr int kReadingCommand = 200;
constexpr int kSensorConfigCommand = 141;

}   // namespace

SettingsOptions LumvarSettingsOptions() {
    SettingsOptions o;
    o.linePrefix = std::string(8, ' ');
    o.unitCharacters.emplace_back('3', 30);
    o.unitCharactersText = "说明：设置单位只能输入A～Z,/,的字符和2,3,4三个数字";
    o.sensitivityWriteLength = 16;
    o.sensitivityHintId = 0;
    // Giving the options a family form makes Family() non-null, and with it the page takes its
    // family branches.
    o.family = SettingsFamilyForm{};
    return o;
}

SettingsOptions MorvaneSettingsOptions() {
    SettingsOptions o = LumvarSettingsOptions();
    // With a fixed slope TrimTemperatureReading does not read the sensor configuration at all.
    o.trimSlope = -0.018339891f;
    o.rawFailedText = "读取当前温度传感器值失败 ! ! !";
    o.trimReadFailedText = "读温度通道校准数据失败 ! ! !";
    SettingsFamilyForm& f = *o.family;
    // Together with emptySensitivityBelow this leaves the sensitivity field empty for a data
    // version of 0x1F and fills it from 0x20 on.
    f.sensitivityFromVersion = 0x20;
    f.emptySensitivityBelow = true;
    f.modeRequired = false;
    // The four steps of StartCutoff are the state read, the state write, the cut-off write and the
    // closing block. The fifth, reading the cut-off back, is switched off in the next line.
    f.startProgress = 4;
    f.startReadsBack = false;
    f.longUserUnitFromVersion = 0x20;
    f.refillAfterUserUnit = false;
    f.rereadSensitivityAlways = false;
    f.sensitivityNumberEdit = true;
    return o;
}

CSettingsDlg::CSettingsDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    // What the page keeps of a block: its bytes go with the next block read.
    const auto state = [this] {
        calFlags_ = Record().calBlock.param1;
        optionFlags_ = Record().calBlock.param2;
        cutoffState_ = optionFlags_ & kCutoffOn;
        return true;
    };
    // versionRead_ tells a version this read brought from a leftover one; the edit groups and
    // SensitivityShown go by it before they trust dataVersion_.
    const auto version = [this] {
        dataVersion_ = Record().calBlock.param1;
        versionRead_ = true;
        return true;
    };
    // The output block's fields; a value no read of this connection brought
    // shows nothing.
    const auto userUnit = [this](const plugin::FillSource& s) {
        const hart::OutputBlock& out = s.record.outputBlock;
        // Unit and factor are shown together or not at all, so both fills ask for both values.
        if (!s.Known(out.userUnitCodes) || !s.Known(out.userUnitFactor)) return plugin::UnreadValue();
        return plugin::FilledValue{UserUnitText(out.userUnitCodes)};
    };
    const auto userFactor = [](const plugin::FillSource& s) {
        const hart::OutputBlock& out = s.record.outputBlock;
        if (!s.Known(out.userUnitCodes) || !s.Known(out.userUnitFactor)) return plugin::UnreadValue();
        // A stored 0 has none.
        const bool some = std::isfinite(out.userUnitFactor) && out.userUnitFactor != 0.0f;
        // The inverse of UserUnitFactor: a stored 0.0248642 shows as 10.000, that is 10 kPa to one
        // user unit. The zero check keeps the division from giving infinity.
        return plugin::FilledValue{some ? hart::FormatFloat(kUserUnitConstant / out.userUnitFactor, 3) : std::string()};
    };
    // The sensitivity in µA; empty where the form does not offer it.
    const auto sensitivity = [this](const plugin::FillSource& s) {
        if (!SensitivityShown()) return plugin::FilledValue{};
        if (!s.Known(s.record.outputBlock.sensitivity)) return plugin::UnreadValue();
        return plugin::FilledValue{hart::FormatFloat(s.record.outputBlock.sensitivity * kMicroampPerMilliamp, 3)};
    };
    SetEditGroups(Groups());
    // The state block comes first because the summary steps further down test the calibration
    // flags it delivers.
    std::vector<plugin::ReadStep> steps{plugin::ReadsBlock(kStateBlock, state)};
    // The family's sequence and fills are complete here. It keeps no point estimate and has no
    // flow cut-off field, so the rest of the constructor does not apply to it.
    if (Family()) {
        steps.push_back(plugin::ReadsBlock(kCutoffBlock));
        steps.push_back(plugin::Reads(kOutputReadCommand));
        steps.push_back(plugin::ReadsBlock(kCloseBlock, version));
        SetReadSequence({steps});
        SetFills({{kCutoffValue, plugin::FloatOf(&hart::DeviceRecord::cutoffValue, 3)},
                  {kUserUnit, userUnit},
                  {kUserFactor, userFactor},
                  {kSensitivity, sensitivity}});
        return;
    }
    SetFills({{kUserUnit, userUnit},
              {kUserFactor, userFactor},
              {kSensitivity, sensitivity},
              {kFlowCutoff, [](const plugin::FillSource& s) {
                   if (!s.Known(s.record.outputBlock.flowCutoff)) return plugin::UnreadValue();
                   return plugin::FilledValue{hart::FormatFloat(s.record.outputBlock.flowCutoff * kPercent, 3)};
               }}});
    steps.push_back(plugin::ReadsBlock(kCutoffBlock, [this] {
        // Copied at once, because the next block read replaces calBlock.
        cutoffValue_ = Record().calBlock.value1;
        return true;
    }));
    // Nothing printed, nothing counted: the summaries are not read; a form
    // may leave them and the data version out of its read as well.
    const SettingsFrameForm* frame = Frame();
    if (PrintsRecord() && (!frame || frame->readsCalSummaries)) {
        const auto counts = [this](std::uint8_t flag, int times) {
            return [this, flag, times] {
                // Each summary adds its first parameter only if its calibration flag is set. With
                // 3 from the user block, 5 from the linear block and 4 from the temperature block,
                // which counts twice, the estimate is 3 + 5 + 8 = 16.
                if (calFlags_ & flag) estimate_ += times * Record().calBlock.param1;
                return true;
            };
        };
        steps.push_back(plugin::ReadsBlock(kUserSummaryBlock, counts(kUserCalFlag, 1)));
        steps.push_back(plugin::ReadsBlock(kLinearSummaryBlock, counts(kLinearFlag, 1)));
        steps.push_back(plugin::ReadsBlock(kTempSummaryBlock, counts(kTempCompFlag, 2)));
    }
    steps.push_back(plugin::Reads(kOutputReadCommand, [this] {
        outputHeld_ = true;
        return true;
    }));
    if (frame && frame->readsDataVersion) steps.push_back(plugin::ReadsBlock(kCloseBlock, version));
    SetReadSequence({steps});
}

// Ties each group of fields to its write function, its check and its button. The write functions
// dereference the typed numbers without testing them, so a check has to refuse whatever does not
// parse.
std::vector<plugin::EditGroup> CSettingsDlg::Groups() {
    using plugin::Entries;
    using plugin::EditGroup;
    const auto always = [](const Entries&) { return true; };
    const SettingsFamilyForm* family = Family();
    // The cut-off writes whenever pressed: a start after its value's check
    // (the family's only once a read brought the version its mode goes by).
    EditGroup cutoff{{kCutoffChoice, kCutoffValue}, [this](const Entries&) { return WriteCutoff(); },
                     [this](const Entries&) {
                         return GetCombo(kCutoffChoice).GetCurSel() != 0 || ValidateCutoffInput(typedCutoff_);
                     }};
    cutoff.changed = always;
    cutoff.known = [this](const Entries&) {
        // False only when a start is chosen after a family read that did not bring the version.
        // Cancelling does not depend on the version and is let through.
        return !(Family() && GetCombo(kCutoffChoice).GetCurSel() == 0 && familyRead_ && !versionRead_);
    };
    cutoff.knownAlone = true;
    cutoff.unreadBeforeCheck = true;
    cutoff.button = kWriteCutoff;
    // The family's display temperature goes first on the trim's button.
    EditGroup display{{kDisplayTemperature}, [this](const Entries& e) { return WriteDisplayTemperature(e); }};
    display.button = kWriteTempTrim;
    EditGroup trim{{kTrueTemperature}, [this](const Entries& e) { return TrimTemperatureReading(*e.Number(kTrueTemperature)); },
                   [this](const Entries& e) {
                       if (e.Number(kTrueTemperature)) return true;
                       Plain(kEnterTrimText);
                       return false;
                   }};
    trim.button = kWriteTempTrim;
    EditGroup unit{{kUserUnit, kUserFactor}, [this](const Entries& e) { return WriteUserUnit(e); },
                   [this](const Entries& e) { return CheckUserUnit(e); }};
    unit.button = kWriteUserUnit;
    // A sensitivity typed over one no read brought, or for a version no
    // read brought, waits for a read of it.
    EditGroup sensitivity{{kSensitivity}, [this](const Entries& e) { return WriteSensitivity(e); },
                          [this](const Entries& e) { return CheckSensitivity(e); }};
    sensitivity.known = [this](const Entries&) {
        // Before the first read familyRead_ is still false, so a missing version does not hold the
        // write back then.
        if (Family()) return !(familyRead_ && !versionRead_) && !sensitivityUnread_;
        return !sensitivityUnread_ && !(Frame() && Frame()->readsDataVersion && !versionRead_);
    };
    sensitivity.knownAlone = true;
    sensitivity.unreadBeforeCheck = true;
    // The family writes the sensitivity whenever pressed.
    if (family) sensitivity.changed = always;
    sensitivity.button = family ? kFamilyWriteSensitivity : SensitivityButton();
    // The display temperature stands before the trim because both hang on the same button and it
    // has to go first.
    if (family) return {cutoff, display, trim, unit, sensitivity};
    EditGroup flow{{kFlowCutoff}, [this](const Entries& e) { return WriteFlowCutoff(e); },
                   [this](const Entries& e) { return CheckFlowCutoff(e); }};
    flow.button = FlowCutoffButton();
    return {cutoff, trim, unit, sensitivity, flow};
}

ui::Window CSettingsDlg::BoxOwnerWindow() { return plugin::BoxOwner(); }

const SettingsOptions& CSettingsDlg::Options() const { return Entry().options.Get<SettingsOptions>(); }

// Points into the page's options, so the caller does not own it. Null means the page has no family
// form.
const SettingsFamilyForm* CSettingsDlg::Family() const {
    const std::optional<SettingsFamilyForm>& family = Options().family;
    return family ? &*family : nullptr;
}

void CSettingsDlg::InitPage() {
    ui::ComboBox list = GetCombo(kCutoffChoice);
    // The order of the two entries is fixed by the code that reads the selection: index 0 starts
    // the cut-off, index 1 cancels it.
    list.ResetContent();
    list.AddString(Text("IDC_LIST1001"));
    list.AddString(Text("IDC_LIST1002"));
    for (int id : Options().hiddenControls)
        if (CheckOptionControl(id, "a hidden control")) Item(id).Show(false);
    for (const auto& [id, text] : Options().controlTexts) SetItemText(id, text);
    if (Options().sensitivityHintId != 0) SetItemText(Options().sensitivityHintId, Options().sensitivityHint);
    cutoffEdit_.SubclassDlgItem(kCutoffValue, *this);
    temperatureEdit_.SubclassDlgItem(kTrueTemperature, *this);
    factorEdit_.SubclassDlgItem(kUserFactor, *this);

    OnNotify(kCutoffChoice, ui::Notify::SelChange, [this] { OnCutoffChoice(); });
    OnClick(kWriteCutoff, [this] { OnWriteCutoff(); });
    OnClick(kWriteTempTrim, [this] { OnWriteTempTrim(); });
    OnClick(kWriteUserUnit, [this] { OnWriteUserUnit(); });
    OnClick(kBackup, [this] { OnBackup(); });
    // The family wires its remaining controls itself, so the sensitivity, flow cut-off and print
    // handlers below are not set for it.
    if (Family()) {
        InitFamilyPage();
        return;
    }
    if (Frame()) sensitivityEdit_.SubclassDlgItem(kSensitivity, *this);
    OnClick(SensitivityButton(), [this] { OnWriteSensitivity(); });
    OnClick(FlowCutoffButton(), [this] { OnWriteFlowCutoff(); });
    // A page that prints no record uses the print button to save it instead, and has no handler on
    // kSave.
    if (!PrintsRecord()) {
        OnClick(kPrint, [this] { SaveDataRecord(); });
        return;
    }
    OnClick(kPrint, [this] { OnDataPrint(); });
    OnClick(kSave, [this] { SaveDataRecord(); });
}

// ---- Read and fill ----

int CSettingsDlg::ReadDevice() {
    // What the page kept of the last read is forgotten first.
    if (Family()) {
        // Set before the read has succeeded. With versionRead_ cleared below, a read that fails
        // early leaves the groups that need the version unknown rather than working with an old
        // one.
        familyRead_ = true;
    } else {
        // The read steps add to the estimate, so without this reset a second read would double it.
        estimate_ = 0;
        outputHeld_ = false;
    }
    versionRead_ = false;
    return MenuPage::ReadDevice();
}

int CSettingsDlg::PointEstimate() const { return estimate_ > kEstimateLimit ? 0 : estimate_; }

// Codes 0 to 25 are A to Z, so 10 gives K. Further characters come from the options, and a code
// found in neither place shows as a blank.
char CSettingsDlg::UserUnitChar(std::uint8_t code) const {
    if (code < kBlankCode) return static_cast<char>('A' + code);
    for (const auto& [c, k] : Options().unitCharacters)
        if (k == code) return c;
    return ' ';
}

// Only blanks at the end are dropped; one between two characters stays. The codes 10, 15, 0, 26,
// 26 give "KPA".
std::string CSettingsDlg::UserUnitText(const std::array<std::uint8_t, 5>& codes) const {
    std::string unit;
    for (std::uint8_t code : codes) unit += UserUnitChar(code);
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    return unit;
}

// The reverse of UserUnitChar. A missing character or a space becomes the blank code, lower case
// is taken as upper case, and nullopt marks a character the instrument has no code for.
std::optional<std::uint8_t> CSettingsDlg::UserUnitCharCode(std::optional<char> c) const {
    if (!c || *c == ' ') return kBlankCode;
    // The cast to unsigned char is required: std::toupper is undefined for negative values, which
    // a plain char may hold for characters outside ASCII.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (u >= 'A' && u <= 'Z') return static_cast<std::uint8_t>(u - 'A');
    for (const auto& [ch, k] : Options().unitCharacters)
        if (ch == u) return k;
    return std::nullopt;
}

// Turns kPa per user unit into the stored form: 10 becomes 0.0248642. Zero has no usable result,
// so CheckUserUnit refuses it first.
float CSettingsDlg::UserUnitFactor(double typed) { return static_cast<float>(kUserUnitConstant / typed); }

void CSettingsDlg::FillControls() {
    if (Family()) {
        FillFamilyControls();
        return;
    }
    // 1. The cut-off.
    if (cutoffState_ == kCutoffOn) {
        SetItemText(kCutoffValue, hart::FormatFloat(cutoffValue_, 3));
        Item(kCutoffValue).Enable(true);
        GetCombo(kCutoffChoice).SetCurSel(0);
    } else {
        Item(kCutoffValue).Enable(false);
        GetCombo(kCutoffChoice).SetCurSel(1);
    }
    // 2. to 5. The user unit and its factor, the sensitivity in µA, the flow
    // cut-off in % (the fills).
    plugin::MenuPage::FillControls();
    if (SensitivityOffered()) {
        Item(kSensitivity).Enable(true);
        // Carried over to the edit group's known test, so that a sensitivity typed over an unread
        // one waits for a read.
        sensitivityUnread_ = !ShownAsRead(kSensitivity);
        if (Frame()) Item(SensitivityButton()).Enable(true);
    } else {
        Item(kSensitivity).Enable(false);
        Item(SensitivityButton()).Enable(false);
    }
    Item(FlowCutoffButton()).Enable(true);
    // 6.
    SaveSettings();
    // Has to come after the enabling above, since write protection overrides it and disables the
    // fields again.
    EnableWriteControls();
}

bool CSettingsDlg::SensitivityShown() const {
    const SettingsFamilyForm* family = Family();
    if (!family) return SensitivityOffered();
    // The family hides the sensitivity only if the form asks for it and a version was really read
    // and lies below the limit. With the version unread it counts as shown.
    return !(family->emptySensitivityBelow && versionRead_ && dataVersion_ < family->sensitivityFromVersion);
}

std::string CSettingsDlg::SensitivityText() {
    const float& sensitivity = Record().outputBlock.sensitivity;
    if (!hart::PluginTransport().Known(sensitivity)) return {};
    return hart::FormatFloat(sensitivity * kMicroampPerMilliamp, 3);
}

void CSettingsDlg::EnableWriteControls() {
    if (Family()) {
        EnableFamilyWriteControls();
        return;
    }
    // The cut-off value is missing from the enabled list because its state follows the cut-off
    // choice; under protection it is disabled regardless of the choice.
    if (Record().writeProtect != 1) {
        for (int id : {kCutoffChoice, kTrueTemperature, kUserUnit, kUserFactor, kBackup, kPrint, kWriteCutoff,
                       kWriteTempTrim, kWriteUserUnit})
            Item(id).Enable(true);
        // Below the frame's data version the fill has disabled them.
        if (SensitivityOffered())
            for (int id : {kSensitivity, SensitivityButton()}) Item(id).Enable(true);
    } else {
        for (int id : {kCutoffChoice, kCutoffValue, kTrueTemperature, kUserUnit, kUserFactor, kBackup, kWriteCutoff,
                       kWriteTempTrim, kWriteUserUnit, kSensitivity, SensitivityButton()})
            Item(id).Enable(false);
        // The flow cut-off button is tied to write protection only where the frame's form says so.
        if (Frame() && Frame()->flowCutoffFollowsProtection) Item(FlowCutoffButton()).Enable(false);
    }
}

void CSettingsDlg::Plain(const std::string& text) const { ui::MessageBox(BoxOwnerWindow(), text, "", ui::kMbOk); }

void CSettingsDlg::Warn(const std::string& text, const std::string& caption, unsigned icon) const {
    ui::MessageBox(BoxOwnerWindow(), text, caption, ui::kMbOk | icon);
}

// ---- Small-pressure cut-off ----

void CSettingsDlg::OnCutoffChoice() {
    const int selection = GetCombo(kCutoffChoice).GetCurSel();
    if (Family()) {
        // The typed value stays; the value and the mode go with the choice.
        if (selection != 0 && selection != 1) return;
        Item(kCutoffValue).Enable(selection == 0);
        Item(kCutoffMode).Enable(selection == 0);
        return;
    }
    // Outside the family a change of choice discards the typed value, so a start always needs a
    // value entered after choosing it.
    SetItemText(kCutoffValue, "");
    Item(kCutoffValue).Enable(selection == 0);
}

void CSettingsDlg::OnWriteCutoff() {
    WriteGroupsOf(kWriteCutoff);
    // Fills whatever the outcome, so that after a refused or failed write the choice goes back to
    // the state the page holds.
    FillControls();
}

bool CSettingsDlg::WriteCutoff() {
    const int selection = GetCombo(kCutoffChoice).GetCurSel();
    if (selection == 0) return StartCutoff(typedCutoff_);
    if (selection == 1) return CancelCutoff();
    // With nothing selected there is nothing to write, and that is not treated as a failure.
    return true;
}

// Sets value only if the text parses and lies within the bounds, both ends included. The later
// checks can still make the result false, so the caller has to go by the return value.
bool CSettingsDlg::ValidateCutoffInput(float& value) {
    // Every check runs, each with its own box.
    bool valid = true;
    const std::string text = GetItemText(kCutoffValue);
    const CutoffBounds& bounds = Options().cutoff;
    if (text.empty()) {
        Plain(bounds.emptyText);
        valid = false;
    } else if (const std::optional<double> typed = plugin::ParseNumber(text);
               !typed || !(*typed >= bounds.lowest) || *typed > bounds.highest) {
        Plain(bounds.unreasonableText);
        valid = false;
    } else {
        value = static_cast<float>(*typed);
    }
    const SettingsFamilyForm* family = Family();
    if (family && family->modeRequired && dataVersion_ >= family->modeListFromVersion) {
        if (GetCombo(kCutoffChoice).GetCurSel() < 0) {
            Warn(kChooseStartText, kWarningCaption, ui::kMbIconWarning);
            valid = false;
        } else if (GetCombo(kCutoffMode).GetCurSel() < 0) {
            Warn(kChooseModeText, kWarningCaption, ui::kMbIconWarning);
            valid = false;
        }
    }
    return valid;
}

// Switches the cut-off flag on in the state block, writes the value to its own block and then
// closes the sequence. The first step that fails ends it with the read-failure box, and the steps
// after it are not sent.
bool CSettingsDlg::StartCutoff(float value) {
    const SettingsFamilyForm* family = Family();
    hart::StartProgress(family ? family->startProgress : 4);
    const auto failed = [] {
        plugin::ShowReadFailure();
        return false;
    };
    if (!plugin::ReadBlock(kStateBlock)) return failed();
    // The family writes the two flag bytes alone.
    const CalBlock& read = Record().calBlock;
    // A copy is needed, since read refers to the shared buffer in the record. Setting the bit with
    // |= leaves the other option flags as the instrument had them.
    CalBlock state = family ? CalBlock{kStateBlock, read.param1, read.param2} : read;
    state.param2 |= kCutoffOn;
    if (!plugin::WriteBlock(state)) return failed();
    // Taken from the record after the write, not from the local copy.
    cutoffState_ = Record().calBlock.param2 & kCutoffOn;
    CalBlock cutoff{kCutoffBlock};
    if (family) cutoff.param1 = CutoffModeCode(GetCombo(kCutoffMode).GetCurSel());
    cutoff.unit1 = kPercentUnit;
    cutoff.value1 = value;
    if (!plugin::WriteBlock(cutoff)) return failed();
    // The same value is kept in two places: the family's fill shows the record's cutoffValue, the
    // other forms show cutoffValue_.
    cutoffValue_ = family ? Record().cutoffValue : Record().calBlock.value1;
    if (!plugin::WriteBlock(CalBlock{kCloseBlock})) return failed();
    if (family && family->startReadsBack && !plugin::ReadBlock(kCutoffBlock)) return failed();
    return true;
}

// Clears the flag only and leaves the cut-off block untouched. The three progress steps are the
// read, the write and the closing block.
bool CSettingsDlg::CancelCutoff() {
    hart::StartProgress(3);
    const auto failed = [] {
        plugin::ShowReadFailure();
        return false;
    };
    if (!plugin::ReadBlock(kStateBlock)) return failed();
    CalBlock state = Record().calBlock;
    // Only bit 0x10 goes: option flags of 0x13 become 0x03. The cast is there because ~ yields an
    // int.
    state.param2 &= static_cast<std::uint8_t>(~kCutoffOn);
    if (!plugin::WriteBlock(state)) return failed();
    cutoffState_ = Record().calBlock.param2 & kCutoffOn;
    if (!plugin::WriteBlock(CalBlock{kCloseBlock})) return failed();
    return true;
}

// ---- Temperature-reading trim ----

void CSettingsDlg::OnWriteTempTrim() {
    WriteGroupsOf(kWriteTempTrim);
    FillControls();
}

// Computes an offset with which the current raw reading gives the typed temperature, then stores
// slope and offset. Everything is read before anything is written, so a failed read leaves the
// instrument's trim as it was. A failure also clears the typed field.
bool CSettingsDlg::TrimTemperatureReading(double typed) {
    const auto failed = [this](const std::string& text) {
        SetItemText(kTrueTemperature, "");
        Plain(text);
        return false;
    };
    const auto trueTemperature = static_cast<float>(typed);
    hart::StartProgress(8);
    float raw = 0.0f;
    if (!ReadTempSensorRaw(raw)) return failed(Options().rawFailedText);
    bool trimDone = false;
    float storedSlope = 0.0f;
    if (!ReadTempCalibration(trimDone, storedSlope)) return failed(Options().trimReadFailedText);
    // A trim done earlier keeps its stored slope and only the offset changes. The fixed or
    // built-in slope is for an instrument whose trim flag is not set yet.
    float slope = storedSlope;
    if (const std::optional<float>& fixed = Options().trimSlope) {
        if (!trimDone) slope = *fixed;
    } else {
        hart::SetRequestLength(0);
        if (!hart::RunHartCommand(kSensorConfigCommand)) return failed(kConfigFailedText);
        if (!trimDone)
            slope = (Record().sensorConfig.pattern[kReferenceByte] & 0x01) ? kSlopeBit0Set : kSlopeBit0Clear;
    }
    // With a raw count of 1000, a slope of −0.02 and a typed 25 °C the offset is 25 + 20 = 45, so
    // that 1000 × −0.02 + 45 gives 25 again.
    const float offset = trueTemperature - raw * slope;
    // A reading or a stored slope that is not a number gives no trim.
    if (!std::isfinite(slope) || !std::isfinite(offset)) return failed(kTrimWriteFailedText);
    if (!WriteTempCalibration(slope, offset)) return failed(kTrimWriteFailedText);
    return true;
}

bool CSettingsDlg::ReadTempSensorRaw(float& raw) {
    hart::RequestWriter reading;
    reading.Byte(kTempSensorReading);
    if (!hart::SendRequest(kReadingCommand, reading)) return false;
    // The answer to the reading command arrives in the record's calMode, not in a calibration
    // block.
    raw = Record().calMode.value;
    return true;
}

bool CSettingsDlg::ReadTempCalibration(bool& trimDone, float& slope) {
    if (!plugin::ReadBlock(kStateBlock)) return false;
    // The flag has to be saved before the next read, which puts the trim block into the same
    // calBlock.
    trimDone = (Record().calBlock.param1 & kTempTrimFlag) != 0;
    if (!plugin::ReadBlock(kTempTrimBlock)) return false;
    slope = Record().calBlock.value1;
    return true;
}

// Writes the trim block first and sets the trim flag afterwards, so the flag is not raised if the
// slope and offset could not be stored.
bool CSettingsDlg::WriteTempCalibration(float slope, float offset) {
    // Read again so that the fields not set below go back with the instrument's current contents.
    if (!plugin::ReadBlock(kTempTrimBlock)) return false;
    CalBlock trim = Record().calBlock;
    trim.unit1 = trim.unit2 = trim.unit3 = 0;
    trim.value1 = slope;
    trim.value2 = offset;
    // The third value is passed through as read, except that an infinity or NaN is replaced by 0.
    if (!std::isfinite(trim.value3)) trim.value3 = 0.0f;
    if (!plugin::WriteBlock(trim)) return false;
    if (!plugin::ReadBlock(kStateBlock)) return false;
    CalBlock state = Record().calBlock;
    // ReadTempCalibration tests this bit; from the next trim on, the stored slope is used in place
    // of the built-in one.
    state.param1 |= kTempTrimFlag;
    if (!plugin::WriteBlock(state)) return false;
    return plugin::WriteBlock(CalBlock{kCloseTrimBlock}) && plugin::WriteBlock(CalBlock{kCloseBlock});
}

// ---- The output block ----

bool CSettingsDlg::IsUserUnitValid(const std::string& unit, std::array<std::uint8_t, 5>& codes) const {
    if (unit.empty()) return false;
    for (std::size_t i = 0; i < kUnitChars; ++i) {
        const std::optional<std::uint8_t> code =
            UserUnitCharCode(i < unit.size() ? std::optional<char>(unit[i]) : std::nullopt);
        if (!code) return false;
        codes[i] = *code;
    }
    return true;
}

void CSettingsDlg::OnWriteUserUnit() {
    // The frame's form, and the family's where it says so, fill the page
    // again after the write, whatever came of it.
    const bool refill = Frame() || (Family() && Family()->refillAfterUserUnit);
    // WriteGroupsOf stands first in the condition so that the write happens even when no refill is
    // wanted.
    if (WriteGroupsOf(kWriteUserUnit) && refill) FillControls();
}

bool CSettingsDlg::CheckUserUnit(const plugin::Entries& e) const {
    std::array<std::uint8_t, kUnitChars> codes{};
    if (!IsUserUnitValid(e.Text(kUserUnit), codes)) {
        Plain(Options().unitCharactersText);
        return false;
    }
    const std::optional<double> factor = e.Number(kUserFactor);
    // The test for > 0 refuses zero, negative numbers and NaN before the division. The last test
    // catches a factor so small that the stored constant would no longer be finite as a float.
    if (!factor || !(*factor > 0.0) || !std::isfinite(UserUnitFactor(*factor))) {
        Plain(kUnreasonableText);
        return false;
    }
    return true;
}

bool CSettingsDlg::WriteUserUnit(const plugin::Entries& e) {
    std::array<std::uint8_t, kUnitChars> codes{};
    // The result can be ignored because CheckUserUnit has already accepted the same text; the call
    // is repeated only to get the codes.
    IsUserUnitValid(e.Text(kUserUnit), codes);
    const float factor = UserUnitFactor(*e.Number(kUserFactor));
    if (Family()) return WriteFamilyUserUnit(codes, factor);
    if (Frame()) return WriteFrameUserUnit(codes, factor);
    hart::StartProgress(1);
    hart::RequestWriter request;
    request.Guard().Bytes(codes).Float(factor).RecordByte(Record().outputBlock.userUnitFlag);
    // The length test keeps a request of any other size from being sent.
    if (request.Size() != kUserUnitWriteLength || !hart::SendRequest(kOutputWriteCommand, request)) {
        plugin::ShowReadFailure();
        return false;
    }
    return true;
}

// An empty optional means the value is kept and goes back from the record, since the write command
// carries the fields together in a fixed order. Without readFirst the record has to hold a current
// output block already.
bool CSettingsDlg::WriteOutputBlock(const std::optional<float>& sensitivity, const std::optional<float>& flowCutoff,
                                    bool readFirst) {
    hart::StartProgress(readFirst ? 2 : 1);
    if (readFirst && !ReadOutputSettings()) return false;
    // What the page does not change goes back as read, and only so.
    const hart::OutputBlock& fresh = Record().outputBlock;
    hart::RequestWriter request;
    request.Guard().RecordBytes(fresh.userUnitCodes).RecordFloat(fresh.userUnitFactor).RecordByte(fresh.userUnitFlag);
    if (sensitivity) {
        request.Float(*sensitivity);
    } else {
        request.RecordFloat(fresh.sensitivity);
    }
    // The flow cut-off is added only if the form's write length leaves room for it. With a length
    // of 16 the request is full after the sensitivity: 12 bytes up to the flag and 4 for the
    // float.
    if (request.Size() < Options().sensitivityWriteLength) {
        if (flowCutoff) {
            request.Float(*flowCutoff);
        } else {
            request.RecordFloat(fresh.flowCutoff);
        }
    }
    // WriteOutputSettings reports success as 1; any other result counts as a failure here.
    return WriteOutputSettings(request) == 1;
}

void CSettingsDlg::OnWriteSensitivity() {
    if (Family()) {
        // The field shows what the instrument holds after a write ran.
        if (WriteGroupsOf(kFamilyWriteSensitivity)) SetItemText(kSensitivity, SensitivityText());
        return;
    }
    if (WriteGroupsOf(SensitivityButton())) FillControls();
}

// Works on the typed µA, where 0 and the maximum are both allowed. The family has a separate
// message for an empty field, while the other forms answer that with the range message.
bool CSettingsDlg::CheckSensitivity(const plugin::Entries& e) const {
    const std::optional<double> typed = e.Number(kSensitivity);
    if (Family()) {
        if (e.Text(kSensitivity).empty()) {
            Warn(kEnterSensitivityText, kWarningCaption, ui::kMbIconWarning);
            return false;
        }
        if (!typed || !(*typed >= 0.0) || *typed > Options().sensitivityMax) {
            Warn(Options().sensitivityRefusal, kWarningCaption, ui::kMbIconWarning);
            return false;
        }
        return true;
    }
    if (!typed || *typed < 0.0 || *typed > Options().sensitivityMax) {
        Warn(Options().sensitivityRefusal, kWarningCaption, ui::kMbIconWarning);
        return false;
    }
    return true;
}

bool CSettingsDlg::WriteSensitivity(const plugin::Entries& e) {
    // The field is in µA but the instrument keeps mA, so a typed 16 goes out as 0.016.
    const auto milliamps = static_cast<float>(*e.Number(kSensitivity) / kMicroampPerMilliamp);
    if (Family()) return WriteFamilySensitivity(milliamps);
    if (WriteOutputBlock(milliamps, std::nullopt)) return true;
    Warn(kSensitivityFailedText, kErrorCaption, ui::kMbIconError);
    return false;
}

void CSettingsDlg::OnWriteFlowCutoff() {
    if (WriteGroupsOf(FlowCutoffButton())) FillControls();
}

// Returns the fraction to send, or nullopt for input that is missing or out of range. Check and
// write both use it, so they cannot disagree about what is accepted.
std::optional<float> CSettingsDlg::TypedFlowCutoff(const plugin::Entries& e) const {
    const std::optional<double> typed = e.Number(kFlowCutoff);
    if (Frame()) {
        // The range is that of the fraction the instrument keeps.
        const float fraction = typed ? static_cast<float>(*typed / kPercent) : 0.0f;
        // Comparing after rounding to float shifts the edge slightly: 100.000001 % rounds to 1.0
        // and passes here, while the other form below compares the typed number and refuses it.
        // Missing input became 0 above and fails the lower limit.
        if (!(fraction >= static_cast<float>(kFlowCutoffMin / kPercent)) || fraction > 1.0f) return std::nullopt;
        return fraction;
    }
    if (!typed || *typed < kFlowCutoffMin || *typed > kFlowCutoffMax) return std::nullopt;
    return static_cast<float>(*typed / kPercent);
}

bool CSettingsDlg::CheckFlowCutoff(const plugin::Entries& e) const {
    if (TypedFlowCutoff(e)) return true;
    Warn(kFlowRefusalText, kWarningCaption, ui::kMbIconWarning);
    return false;
}

bool CSettingsDlg::WriteFlowCutoff(const plugin::Entries& e) {
    // The dereference relies on CheckFlowCutoff having accepted the same entries.
    const float fraction = *TypedFlowCutoff(e);
    if (Frame()) return WriteFrameFlowCutoff(fraction);
    if (WriteOutputBlock(std::nullopt, fraction)) return true;
    Warn(kFlowFailedText, kErrorCaption, ui::kMbIconError);
    return false;
}

// ---- Backup ----

void CSettingsDlg::OnBackup() {
    // Nothing is sent unless the user agrees. The request itself carries only the guard and no
    // data.
    if (!controls::AskGoOn(Options().backupQuestion.Resolve(Section()), texts::Warnings().warnTitle)) return;
    hart::RequestWriter request;
    request.Guard();
    if (!hart::SendRequest(kBackupCommand, request)) plugin::ShowReadFailure();
}

}   // namespace tvx::pages
