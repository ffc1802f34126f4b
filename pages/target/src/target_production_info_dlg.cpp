/*
 * Shows and edits the production data of a target flowmeter: product number, model, nameplate,
 * medium and dimensions, calibration medium and, where present, a coefficient. Each showing
 * records in read_ which commands and blocks were answered, and the fills, the validation and the
 * medium's change handler all consult that set. Controls sent by one command form a group, so
 * changing one control sends the whole group, with unedited list bytes taken from the record.
 * Validation therefore has to run before the writes, to stop a group from carrying values that
 * were not read in this showing. After successful writes the target data is read again.
 */
#include "tvx/pages/target/target_production_info_dlg.h"

#include <initializer_list>
#include <vector>

#include "controls/message_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/pages/target/target_units.h"
#include "tvx/plugin/block_requests.h"
#include "ui/app.h"

namespace tvx::pages::target {

using hart::DeviceRecord;
using plugin::Entries;
using plugin::FilledValue;
using plugin::FillSource;

namespace {

constexpr int kMonths = 12, kDays = 31;
constexpr std::uint8_t kCalibrationRecord = 2, kCoefficientRecord = 20;
// These must equal the number of reads in ReadDevice: four commands and block 2, plus block 20
// with the coefficient.
constexpr int kReadSteps = 5, kCoefficientReadSteps = 6;
constexpr int kUnitLabelFontSize = 15;
constexpr int kProductNumberChars = 32, kModelChars = 16, kTagChars = 8;
constexpr int kCommandTag = 13, kCommandMessage = 12, kCommandTargetData = 144, kCommandNameplate = 172;
constexpr int kWriteMessage = 17, kWriteNameplate = 173, kWriteDescriptor = 18, kWriteTargetData = 145;
constexpr int kResetTotalizer = 143;
constexpr double kGramsPerCm3InKgPerM3 = 1000.0;
constexpr const char* kUnreasonableText = "数据不合理 ! ! !";
constexpr const char* kKgPerM3 = "kg/m3";
constexpr const char* kGPerCm3 = "g/cm3";

// The eight controls that one nameplate command carries. The list decides both when that command
// is sent and what validation demands when the nameplate was not read.
constexpr std::initializer_list<int> kNameplateControls = {CProductionInfoDlg::kInspector,     CProductionInfoDlg::kTargetNumber,
                                                           CProductionInfoDlg::kFactoryYear,   CProductionInfoDlg::kFactoryMonth,
                                                           CProductionInfoDlg::kFactoryDay,    CProductionInfoDlg::kInstallYear,
                                                           CProductionInfoDlg::kInstallMonth,  CProductionInfoDlg::kInstallDay};
// The four controls of the target data command, used in the same two ways.
constexpr std::initializer_list<int> kTargetControls = {CProductionInfoDlg::kMedium, CProductionInfoDlg::kDensity,
                                                        CProductionInfoDlg::kDiameter, CProductionInfoDlg::kBeta};

// A date byte as a list position: a byte past the list selects nothing.
plugin::FieldFormat DatePart(std::array<std::uint8_t, 3> hart::Nameplate::*date, std::size_t part, int items) {
    // With 12 months, byte 11 selects the last item and byte 12 selects nothing. The byte is the
    // list position itself, counted from 0.
    return [date, part, items](const FillSource& s) {
        FilledValue v;
        v.isSelection = true;
        const int byte = (s.record.nameplate.*date)[part];
        v.selection = byte < items ? byte : -1;
        return v;
    };
}

plugin::FieldFormat ProductionText(std::function<std::string(const DeviceRecord&)> text) {
    return [text = std::move(text)](const FillSource& s) { return FilledValue{text(s.record)}; };
}

// Block numbers as read sources beside the command numbers.
constexpr int BlockSource(std::uint8_t block) { return 256 + block; }

bool AnyChanged(const Entries& e, std::initializer_list<int> controls) {
    for (int id : controls)
        if (e.Changed(id)) return true;
    return false;
}

// A list's position as the byte it sends; no selection: the byte as read.
std::uint8_t ByteOf(const Entries& e, int control, std::uint8_t read) {
    // This keeps a byte the list could not show: a month byte of 12 leaves the list unselected and
    // goes back as 12 when another nameplate field changes.
    const int position = e.Selection(control);
    return position >= 0 ? static_cast<std::uint8_t>(position) : read;
}

}  // namespace

// Fits a text into the fixed nameplate length in bytes, cutting only between UTF-8 characters and
// padding with spaces. The result is always exactly kNameplateTextLength bytes, which keeps the
// fields after it in the write request at their places.
std::string CProductionInfoDlg::NameplateChars(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the character's length: 0xE6 means three bytes. A stray continuation
        // byte counts as one, so the loop always advances.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A character that would pass the limit, or whose bytes end early, is dropped whole
        // together with all that follows.
        if (out.size() + length > hart::kNameplateTextLength || i + length > text.size()) break;
        out.append(text.substr(i, length));
        i += length;
    }
    out.resize(hart::kNameplateTextLength, ' ');
    return out;
}

// Wraps a format so that it depends on read_ at the time of the fill, not when the page is built.
// The record can still hold values from an earlier read, and without this check they would appear
// as if just read.
plugin::FieldFormat CProductionInfoDlg::FromRead(int source, plugin::FieldFormat format) const {
    // A field whose command this showing did not read shows nothing.
    return [this, source, format = std::move(format)](const FillSource& s) {
        FilledValue v = format(s);
        if (Read(source)) return v;
        v.text.clear();
        // Clearing both text and selection serves edit fields and lists alike, since isSelection
        // stays as the format set it.
        v.selection = -1;
        return v;
    };
}

CProductionInfoDlg::CProductionInfoDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    using hart::Nameplate;
    // The three calibration fields depend on block 2, not on a command.
    const int calibration = BlockSource(kCalibrationRecord);
    SetFills({
        {kProductNumber, FromRead(kCommandMessage, plugin::RecordTextOf(&hart::UniversalRecord::message))},
        {kModel, FromRead(kCommandTag, plugin::RecordTextOf(&hart::UniversalRecord::descriptor))},
        {kInspector, FromRead(kCommandNameplate, ProductionText([](const DeviceRecord& r) {
                                  return plugin::RecordText(r.nameplate.inspector);
                              }))},
        {kTargetNumber, FromRead(kCommandNameplate, ProductionText([](const DeviceRecord& r) {
                                     return plugin::RecordText(r.nameplate.displacerNo);
                                 }))},
        {kFactoryYear, FromRead(kCommandNameplate, DatePart(&Nameplate::manufactureDate, 0, kLastYearByte + 1))},
        {kFactoryMonth, FromRead(kCommandNameplate, DatePart(&Nameplate::manufactureDate, 1, kMonths))},
        {kFactoryDay, FromRead(kCommandNameplate, DatePart(&Nameplate::manufactureDate, 2, kDays))},
        {kInstallYear, FromRead(kCommandNameplate, DatePart(&Nameplate::installDate, 0, kLastYearByte + 1))},
        {kInstallMonth, FromRead(kCommandNameplate, DatePart(&Nameplate::installDate, 1, kMonths))},
        {kInstallDay, FromRead(kCommandNameplate, DatePart(&Nameplate::installDate, 2, kDays))},
        {kBeta, FromRead(kCommandTargetData, ProductionText([](const DeviceRecord& r) {
                             return hart::FormatFloat(r.targetData.beta, 3);
                         }))},
        {kDiameter, FromRead(kCommandTargetData, ProductionText([](const DeviceRecord& r) {
                                 return hart::FormatFloat(r.targetData.diameter, 3);
                             }))},
        {kCalMedium, FromRead(calibration, ProductionText([](const DeviceRecord& r) -> std::string {
             switch (r.calMedium.medium) {
                 case hart::kTargetMediumGas: return "气体";
                 case hart::kTargetMediumLiquid: return "液体";
                 default: return "未知";
             }
         }))},
        {kCalDensity, FromRead(calibration, ProductionText([](const DeviceRecord& r) -> std::string {
             switch (r.calMedium.medium) {
                 case hart::kTargetMediumGas: return hart::FormatFloat(r.calDensity.value, 3);
                 case hart::kTargetMediumLiquid:
                     // The record holds kg/m3 for both media. A liquid is shown in g/cm3, so 998
                     // appears as 0.998.
                     return hart::FormatFloat(static_cast<double>(r.calDensity.value) / kGramsPerCm3InKgPerM3, 3);
                 default: return "";
             }
         }))},
        {kCalDensityUnit, FromRead(calibration, ProductionText([](const DeviceRecord& r) -> std::string {
             switch (r.calMedium.medium) {
                 case hart::kTargetMediumGas: return kKgPerM3;
                 case hart::kTargetMediumLiquid: return kGPerCm3;
                 default: return "";
             }
         }))},
        {kMedium, FromRead(kCommandTargetData, [](const FillSource& s) {
             FilledValue v;
             v.isSelection = true;
             const std::uint8_t medium = s.record.targetData.medium;
             // The medium code doubles as the list position, so any other code must select
             // nothing.
             v.selection = medium == hart::kTargetMediumGas || medium == hart::kTargetMediumLiquid ? medium : -1;
             return v;
         })},
        {kDensity, FromRead(kCommandTargetData, ProductionText([](const DeviceRecord& r) {
                                return hart::FormatFloat(r.targetData.density, 3);
                            }))},
        {kDensityUnit, FromRead(kCommandTargetData, [](const FillSource& s) {
             return FilledValue{std::string(hart::UnitName(s.record.targetData.densityUnit, s.units))};
         })},
    });
    // Each group pairs the controls of one command with its writer. The target data also needs its
    // three numbers, because the command sends all of them even when only one was edited.
    std::vector<plugin::EditGroup> groups = {
        {{kProductNumber}, [this](const Entries& e) { return WriteProductNumber(e); }},
        {std::vector<int>(kNameplateControls), [this](const Entries& e) { return WriteNameplate(e); }},
        {{kModel}, [this](const Entries& e) { return WriteModel(e); }},
        {std::vector<int>(kTargetControls), [this](const Entries& e) { return WriteTargetData(e); },
         plugin::NumbersRequired({kDensity, kDiameter, kBeta}, kUnreasonableText, kWarningCaption)},
    };
    if (HasCoefficient()) {
        AddFills({{kCoefficientK1, FromRead(BlockSource(kCoefficientRecord), ProductionText([](const DeviceRecord& r) {
                                                return hart::FormatFloat(r.coefficientK1, 3);
                                            }))}});
        // Second place, after the product number, is also the order in which WriteChanges sends
        // it. This has to happen before the groups are moved away below.
        groups.insert(groups.begin() + 1, {{kCoefficientK1}, [this](const Entries& e) { return WriteCoefficient(e); },
                                           plugin::NumbersRequired({kCoefficientK1}, kUnreasonableText, kWarningCaption)});
    }
    SetEditGroups(std::move(groups));
}

void CProductionInfoDlg::InitPage() {
    // An id without a label on this page is skipped.
    for (int id : {kDensityUnit, kCalDensityUnit, 19027, 19026})
        if (controls::CColorLabel* label = Label(id)) label->SetFontSize(kUnitLabelFontSize);
    OnClick(kTotalizerButton, [this] { OnResetTotalizer(); });
    OnNotify(kMedium, ui::Notify::SelChange, [this] { OnMediumChanged(); });
}

// Reads the commands and blocks in a fixed order and notes each one as soon as it succeeds. If
// command 144 fails, model and product number still show, while target data, nameplate,
// calibration and coefficient stay empty.
int CProductionInfoDlg::ReadDevice() {
    // Silent, stopping at the first failure: the fields of what this
    // showing did not read stay empty.
    read_.clear();
    // The step count has to follow the same condition as the coefficient read at the end.
    hart::StartProgress(HasCoefficient() ? kCoefficientReadSteps : kReadSteps);
    for (int command : {kCommandTag, kCommandMessage, kCommandTargetData, kCommandNameplate}) {
        if (hart::RunHartCommand(command) != 1) return 0;
        read_.insert(command);
    }
    if (plugin::ReadBlock(kCalibrationRecord) != 1) return 0;
    read_.insert(BlockSource(kCalibrationRecord));
    if (HasCoefficient()) {
        if (plugin::ReadBlock(kCoefficientRecord) != 1) return 0;
        read_.insert(BlockSource(kCoefficientRecord));
    }
    return 1;
}

bool CProductionInfoDlg::ValidateInput() {
    if (!MenuPage::ValidateInput()) return false;
    // A changed group that would send a value this showing did not read
    // (the tag and date of 18, a nameplate byte, the medium) and the user
    // did not enter: nothing goes out.
    const Entries& e = CurrentEntries();
    // True when at least one control of the group was left alone, so its value would have to come
    // from the record.
    const auto untouched = [&e](std::initializer_list<int> controls) {
        for (int id : controls)
            if (!e.Changed(id)) return true;
        return false;
    };
    // The model always needs command 13, since its write also carries the tag and the date. The
    // other two groups may go out unread if the user entered every control: with 144 unread, a new
    // density alone is stopped, but all four target fields changed together pass.
    const bool unread = (AnyChanged(e, {kModel}) && !Read(kCommandTag)) ||
                        (AnyChanged(e, kNameplateControls) && !Read(kCommandNameplate) && untouched(kNameplateControls)) ||
                        (AnyChanged(e, kTargetControls) && !Read(kCommandTargetData) && untouched(kTargetControls));
    if (!unread) return true;
    plugin::ShowReadFailure();
    return false;
}

// Keeps the density and its unit label in step with the chosen medium: kg/m3 for gas, g/cm3 for
// liquid. No selection leaves both as they are.
void CProductionInfoDlg::OnMediumChanged() {
    const int medium = ui::ComboBox(Item(kMedium)).GetCurSel();
    if (medium < 0) return;
    SetItemText(kDensityUnit, medium == hart::kTargetMediumGas ? kKgPerM3 : kGPerCm3);
    // No density read in this showing: the field waits for the user's.
    if (!Read(kCommandTargetData)) return;
    // From the density as read, never from the field's text.
    const hart::TargetData& read = Record().targetData;
    // With a liquid read at 0.998, choosing gas shows 998 and choosing liquid again shows 0.998.
    // Starting from the record each time keeps rounding to three decimals from adding up, but a
    // density typed before the change is replaced.
    double density = read.density;
    if (medium != read.medium) density = medium == hart::kTargetMediumLiquid ? density / kGramsPerCm3InKgPerM3
                                                                      : density * kGramsPerCm3InKgPerM3;
    SetItemText(kDensity, hart::FormatFloat(density, 3));
}

void CProductionInfoDlg::OnResetTotalizer() {
    // A yes/no box: only Yes goes on (No, Escape and the close box end here).
    if (ui::MessageBox(*this, kTotalizerQuestion, kQuestionCaption, ui::kMbYesNo) != ui::kIdYes) return;
    if (hart::SendRequest(kResetTotalizer, hart::RequestWriter().Guard()) == 1) {
        ui::MessageBox(*this, kTotalizerDone, kQuestionCaption, ui::kMbOk);
        return;
    }
    ui::MessageBox(*this, kTotalizerFailed, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

void CProductionInfoDlg::ShowFailure() {
    ui::MessageBox(*this, kFailedText, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

bool CProductionInfoDlg::WriteProductNumber(const Entries& e) {
    // Packed ASCII puts four characters into three bytes, so the 32 characters take 24.
    return hart::SendRequest(kWriteMessage, hart::RequestWriter().Packed(e.Text(kProductNumber), kProductNumberChars)) == 1;
}

bool CProductionInfoDlg::WriteCoefficient(const Entries& e) {
    const std::optional<double> k1 = e.Number(kCoefficientK1);
    // An empty or unreadable number sends nothing and counts as a failed write.
    if (!k1) return false;
    hart::CalBlock block{kCoefficientRecord};
    block.value1 = static_cast<float>(*k1);
    return plugin::WriteBlock(block) == 1;
}

// Sends the whole nameplate in the order the command expects: inspector, factory date, install
// date, target number. Texts come from the fields, and a date list without a selection falls back
// to the byte in the record.
bool CProductionInfoDlg::WriteNameplate(const Entries& e) {
    const hart::Nameplate& read = Record().nameplate;
    const std::string inspector = NameplateChars(e.Text(kInspector));
    const std::string number = NameplateChars(e.Text(kTargetNumber));
    hart::RequestWriter r;
    for (char c : inspector) r.Byte(static_cast<std::uint8_t>(c));
    r.Byte(ByteOf(e, kFactoryYear, read.manufactureDate[0]))
        .Byte(ByteOf(e, kFactoryMonth, read.manufactureDate[1]))
        .Byte(ByteOf(e, kFactoryDay, read.manufactureDate[2]))
        .Byte(ByteOf(e, kInstallYear, read.installDate[0]))
        .Byte(ByteOf(e, kInstallMonth, read.installDate[1]))
        .Byte(ByteOf(e, kInstallDay, read.installDate[2]));
    for (char c : number) r.Byte(static_cast<std::uint8_t>(c));
    return hart::SendRequest(kWriteNameplate, r) == 1;
}

bool CProductionInfoDlg::WriteModel(const Entries& e) {
    // The tag and the date go back as read.
    const DeviceRecord& read = Record();
    hart::RequestWriter r;
    // Tag, descriptor and date share one command, so the tag and date must come from a successful
    // read; ValidateInput sees to that.
    r.Packed(plugin::RecordText(read.tag), kTagChars).Packed(e.Text(kModel), kModelChars).Bytes(read.date);
    return hart::SendRequest(kWriteDescriptor, r) == 1;
}

bool CProductionInfoDlg::WriteTargetData(const Entries& e) {
    // The group bytes 0, 0 and 1 are what the instrument expects before each value.
    const std::optional<double> density = e.Number(kDensity), beta = e.Number(kBeta), diameter = e.Number(kDiameter);
    // One missing number stops the command, as it cannot carry a part of the values.
    if (!density || !beta || !diameter) return false;
    hart::RequestWriter r;
    // The order on the wire is density, beta, diameter, medium, which differs from the order of
    // the controls. The density goes out in the scale the field shows.
    r.Guard()
        .Byte(0)
        .Float(static_cast<float>(*density))
        .Byte(0)
        .Float(static_cast<float>(*beta))
        .Byte(1)
        .Float(static_cast<float>(*diameter))
        .Byte(ByteOf(e, kMedium, Record().targetData.medium));
    return hart::SendRequest(kWriteTargetData, r) == 1;
}

void CProductionInfoDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    bool ok = true;
    // The write stands before "&& ok" on purpose: reversed, one failure would skip every later
    // write. So all changed groups are tried and a failure is only remembered.
    if (AnyChanged(e, {kProductNumber})) ok = WriteProductNumber(e) && ok;
    if (HasCoefficient() && AnyChanged(e, {kCoefficientK1})) ok = WriteCoefficient(e) && ok;
    if (AnyChanged(e, kNameplateControls)) ok = WriteNameplate(e) && ok;
    if (AnyChanged(e, {kModel})) ok = WriteModel(e) && ok;
    // A failure here ends at once, so the user sees a single failure box even if an earlier write
    // failed too.
    if (AnyChanged(e, kTargetControls) && !WriteTargetData(e)) {
        ShowFailure();
        return;
    }
    // Reading 144 again brings the record up to the stored values. It is skipped after any failed
    // write, and its own failure is reported in the same way.
    if (ok && hart::RunHartCommand(kCommandTargetData) == 1) {
        // The first read may have failed in this showing; from here the target fields count as
        // read.
        read_.insert(kCommandTargetData);
        return;
    }
    ShowFailure();
}

}  // namespace tvx::pages::target
