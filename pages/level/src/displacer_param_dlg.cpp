#include "tvx/pages/level/displacer_param_dlg.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::level {

using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr std::size_t kDisplacerTagChars = 8, kDisplacerDescriptorChars = 16, kDisplacerMessageChars = 32;
constexpr std::size_t kNameplateChars = 8;
constexpr std::uint8_t kCalTypeBlockNo = 2, kCalDensityBlockNo = 23;
// Captions and units that go with the working densities and the calibration densities.
constexpr int kHeavyCaption = 19029, kWorkingCaption = 19030, kLightCaption = 19031;
constexpr int kHeavyUnit = 19131, kWorkingUnit = 19132, kLightUnit = 19138;
constexpr int kCalHeavyCaption = 19026, kCalCaption = 19027, kCalLightCaption = 19028;
constexpr int kCalHeavyUnit = 19128, kCalUnit = 19129, kCalLightUnit = 19130;

// A typed text as the nameplate's eight bytes take it: whole characters
// while they fit, never a character cut in two.
std::string DisplacerNameplateText(const std::string& text) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (end + length > kNameplateChars || end + length > text.size()) break;
        end += length;
    }
    return text.substr(0, end);
}

// A density or height as typed: a finite number a float holds.
std::optional<float> DisplacerValue(const Entries& e, int control) {
    const std::optional<double> v = e.Number(control);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

FilledValue DateSelection(std::uint8_t byte, std::uint8_t limit) {
    FilledValue v;
    v.isSelection = true;
    v.selection = byte <= limit ? byte : -1;
    return v;
}

}  // namespace

CDisplacerParamDlg::CDisplacerParamDlg(const PageEntry& entry) : MenuPage(entry) {
    std::vector<FieldFill> fills{
        {kInspector, [](const FillSource& s) { return FilledValue{RecordText(s.record.nameplate.inspector)}; }},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        fills.push_back({kManufactureDate[i], [i](const FillSource& s) {
                             return DateSelection(s.record.nameplate.manufactureDate[i], kDateLimits[i]);
                         }});
        fills.push_back({kInstallDate[i], [i](const FillSource& s) {
                             return DateSelection(s.record.nameplate.installDate[i], kDateLimits[i]);
                         }});
    }
    fills.insert(fills.end(), {
        {kProductNumber, [](const FillSource& s) { return FilledValue{RecordText(s.record.message)}; }},
        {kDisplacerNo, [](const FillSource& s) { return FilledValue{RecordText(s.record.nameplate.displacerNo)}; }},
        {kModel, [](const FillSource& s) { return FilledValue{RecordText(s.record.descriptor)}; }},
    });
    for (FieldFill& f : DisplacerFills()) fills.push_back(std::move(f));
    SetFills(std::move(fills));

    std::vector<int> nameplate{kInspector, kDisplacerNo};
    nameplate.insert(nameplate.end(), kManufactureDate.begin(), kManufactureDate.end());
    nameplate.insert(nameplate.end(), kInstallDate.begin(), kInstallDate.end());
    SetEditGroups({
        {{kProductNumber}, [this](const Entries& e) { return WriteMessage(e); }},
        {nameplate, [this](const Entries& e) { return WriteNameplate(e); }},
        {{kModel}, [this](const Entries& e) { return WriteDescriptor(e); }},
        DisplacerGroup(),
    });
}

std::vector<FieldFill> CDisplacerParamDlg::DisplacerFills() {
    return {
        {kHeight, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.displacer.height, 3)}; }},
        {kMeasureType, [](const FillSource& s) {
             FilledValue v;
             v.isSelection = true;
             v.selection = s.record.displacer.measureType <= hart::kMeasureDensity ? s.record.displacer.measureType : -1;
             return v;
         }},
        {kHeavyDensity, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.displacer.densityB, 3)}; }},
        {kWorkingDensity, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.displacer.densityB, 3)}; }},
        {kLightDensity, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.displacer.densityA, 3)}; }},
        {kCalTypeText, [](const FillSource& s) { return FilledValue{CalTypeText(s.record.calType)}; }},
        {kCalHeavyDensity, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.calDensities[1], 3)}; }},
        {kCalDensity, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.calDensities[1], 3)}; }},
        {kCalLightDensity, [](const FillSource& s) { return FilledValue{hart::FormatFloat(s.record.calDensities[0], 3)}; }},
    };
}

EditGroup CDisplacerParamDlg::DisplacerGroup() {
    const std::vector<int> displacer{kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType};
    return {displacer, [this](const Entries& e) { return WriteDisplacer(e); },
            // The height and the densities the chosen type writes must be numbers.
            [displacer](const Entries& e) {
                bool changed = false;
                for (int id : displacer) changed = changed || e.Changed(id);
                if (!changed) return true;
                std::vector<int> needed{kHeight};
                const int type = e.Selection(kMeasureType);
                if (type == hart::kMeasureLevel) needed.push_back(kWorkingDensity);
                if (type == hart::kMeasureInterface) needed.insert(needed.end(), {kHeavyDensity, kLightDensity});
                for (int id : needed) {
                    if (DisplacerValue(e, id)) continue;
                    ui::MessageBox(BoxOwner(), kUnreasonableText, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
                    return false;
                }
                return true;
            }};
}

bool CDisplacerParamDlg::AnyChanged(std::initializer_list<int> ids) const {
    for (int id : ids)
        if (CurrentEntries().Changed(id)) return true;
    return false;
}

void CDisplacerParamDlg::ShowWriteFailure() {
    ui::MessageBox(BoxOwner(), kWriteFailedText, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
}

std::string CDisplacerParamDlg::CalTypeText(std::uint8_t calType) {
    switch (calType) {
        case hart::kMeasureLevel: return "液位";
        case hart::kMeasureInterface: return "界位";
        case hart::kMeasureDensity: return "密度";
        default: return "未知";
    }
}

std::uint8_t CDisplacerParamDlg::TextChar(const std::string& text, std::size_t position) {
    const std::string fitted = DisplacerNameplateText(text);
    return position < fitted.size() ? static_cast<std::uint8_t>(fitted[position]) : 0x20;
}

std::uint8_t CDisplacerParamDlg::InspectorChar(std::size_t position) const {
    return TextChar(IsCreated() ? Item(kInspector).GetText() : std::string(), position);
}

std::uint8_t CDisplacerParamDlg::DisplacerNoChar(std::size_t position) const {
    return TextChar(IsCreated() ? Item(kDisplacerNo).GetText() : std::string(), position);
}

void CDisplacerParamDlg::InitPage() {
    OnNotify(kMeasureType, ui::Notify::SelChange, [this] { OnMeasureTypeChanged(); });
}

int CDisplacerParamDlg::ReadDevice() { return ReadWithBlocks({13, 12, 144, 172}); }

int CDisplacerParamDlg::ReadWithBlocks(std::initializer_list<int> commands) {
    hart::StartProgress(static_cast<int>(commands.size()) + 2);
    bool ok = true;
    for (int command : commands) {
        hart::SetRequestLength(0);
        ok = hart::RunHartCommand(command);
        if (!ok) break;
    }
    ok = ok && ReadBlock(kCalTypeBlockNo) && ReadBlock(kCalDensityBlockNo);
    if (ok) return 1;
    ShowReadFailure();
    return 0;
}

void CDisplacerParamDlg::FillControls() {
    MenuPage::FillControls();
    const std::uint8_t type = Record().displacer.measureType;
    ApplyDensityVisibility(type <= hart::kMeasureDensity ? type : -1);
    ApplyCalibrationVisibility(Record().calType);
}

void CDisplacerParamDlg::ShowControls(std::initializer_list<int> ids, bool shown) {
    for (int id : ids) Item(id).Show(shown);
}

void CDisplacerParamDlg::ApplyDensityVisibility(int measureType) {
    if (!IsCreated()) return;
    const bool level = measureType == hart::kMeasureLevel || measureType < 0 || measureType > hart::kMeasureDensity;
    const bool interface = measureType == hart::kMeasureInterface || measureType < 0 ||
                           measureType > hart::kMeasureDensity;
    ShowControls({kWorkingDensity, kWorkingCaption, kWorkingUnit}, level);
    ShowControls({kHeavyDensity, kLightDensity, kHeavyCaption, kLightCaption, kHeavyUnit, kLightUnit}, interface);
}

void CDisplacerParamDlg::ApplyCalibrationVisibility(std::uint8_t calType) {
    if (!IsCreated()) return;
    const bool other = calType > hart::kMeasureDensity;
    ShowControls({kCalDensity, kCalCaption, kCalUnit}, calType == hart::kMeasureLevel || other);
    ShowControls({kCalHeavyDensity, kCalLightDensity, kCalHeavyCaption, kCalLightCaption, kCalHeavyUnit, kCalLightUnit},
                 calType == hart::kMeasureInterface || other);
}

void CDisplacerParamDlg::OnMeasureTypeChanged() { ApplyDensityVisibility(GetCombo(kMeasureType).GetCurSel()); }

RequestWriter CDisplacerParamDlg::MessageRequest(const std::string& message) {
    RequestWriter r;
    r.Packed(message, kDisplacerMessageChars);
    return r;
}

RequestWriter CDisplacerParamDlg::NameplateRequest(const std::string& inspector, const std::array<int, 3>& manufacture,
                                                   const std::array<int, 3>& install, const std::string& displacerNo,
                                                   const hart::Nameplate& stored) {
    // A date list without a selection sends the instrument's byte as read.
    const auto date = [](const std::array<int, 3>& selections, const std::array<std::uint8_t, 3>& read, std::size_t i) {
        const int s = selections[i];
        return s >= 0 && s <= 0xFF ? static_cast<std::uint8_t>(s) : read[i];
    };
    RequestWriter r;
    for (std::size_t i = 0; i < kNameplateChars; ++i) r.Byte(TextChar(inspector, i));
    for (std::size_t i = 0; i < 3; ++i) r.Byte(date(manufacture, stored.manufactureDate, i));
    for (std::size_t i = 0; i < 3; ++i) r.Byte(date(install, stored.installDate, i));
    for (std::size_t i = 0; i < kNameplateChars; ++i) r.Byte(TextChar(displacerNo, i));
    return r;
}

RequestWriter CDisplacerParamDlg::DescriptorRequest(const hart::DeviceRecord& record, const std::string& model) {
    RequestWriter r;
    r.Packed(RecordText(record.tag), kDisplacerTagChars).Packed(model, kDisplacerDescriptorChars);
    r.Bytes(record.date);
    return r;
}

bool CDisplacerParamDlg::WriteMessage(const Entries& e) {
    return hart::SendRequest(kCommandMessage, MessageRequest(e.Text(kProductNumber)));
}

bool CDisplacerParamDlg::WriteNameplate(const Entries& e) {
    const auto selections = [&e](const std::array<int, 3>& ids) {
        return std::array<int, 3>{e.Selection(ids[0]), e.Selection(ids[1]), e.Selection(ids[2])};
    };
    return hart::SendRequest(kCommandNameplate,
                             NameplateRequest(e.Text(kInspector), selections(kManufactureDate), selections(kInstallDate),
                                              e.Text(kDisplacerNo), Record().nameplate));
}

bool CDisplacerParamDlg::WriteDescriptor(const Entries& e) {
    return hart::SendRequest(kCommandDescriptor, DescriptorRequest(Record(), e.Text(kModel)));
}

bool CDisplacerParamDlg::WriteDisplacer(const Entries& e) {
    const hart::DisplacerParams& stored = Record().displacer;
    const std::optional<float> height = DisplacerValue(e, kHeight);
    if (!height) return false;   // refused by the check before anything was sent
    float densityA = stored.densityA, densityB = stored.densityB;
    const int type = e.Selection(kMeasureType);
    if (type == hart::kMeasureLevel) {
        densityB = DisplacerValue(e, kWorkingDensity).value_or(densityB);
    } else if (type == hart::kMeasureInterface) {
        densityB = DisplacerValue(e, kHeavyDensity).value_or(densityB);
        densityA = DisplacerValue(e, kLightDensity).value_or(densityA);
    }
    // Without a choice the type goes back as read.
    const std::uint8_t measureType =
        type >= 0 && type <= hart::kMeasureDensity ? static_cast<std::uint8_t>(type) : stored.measureType;
    RequestWriter r;
    r.Guard().Byte(kUnitMillimetre).Float(*height).Byte(kUnitGramPerCm3).Float(densityA);
    r.Byte(kUnitGramPerCm3).Float(densityB).Byte(measureType);
    return hart::SendRequest(kCommandDisplacer, r);
}

void CDisplacerParamDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    bool ok = true;
    if (AnyChanged({kProductNumber})) ok = WriteMessage(e) && ok;
    if (AnyChanged({kInspector, kDisplacerNo, kManufactureDate[0], kManufactureDate[1], kManufactureDate[2],
                    kInstallDate[0], kInstallDate[1], kInstallDate[2]}))
        ok = WriteNameplate(e) && ok;
    if (AnyChanged({kModel})) ok = WriteDescriptor(e) && ok;
    // The displacer parameters only after everything before them succeeded.
    if (ok && AnyChanged({kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType})) ok = WriteDisplacer(e);
    if (!ok) ShowWriteFailure();
}

}  // namespace tvx::pages::level
