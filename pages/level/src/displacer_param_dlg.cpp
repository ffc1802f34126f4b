/*
 * Shows and writes the displacer's nameplate, height, densities and measurement type, with the
 * product number and the model, which live in the record's message and descriptor. The constructor
 * ties each control to a record value and groups the editable ones by the command that carries
 * them. ReadDevice fills the record, FillControls shows it and hides densities that do not belong
 * to the type, and WriteChanges sends the groups that changed. A command carries its whole group,
 * so parts the user did not choose go back as read.
 */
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

// Characters, not bytes: HART packs four characters into three bytes, so 8, 16 and 32 travel as 6,
// 12 and 24 bytes. The nameplate's texts below are not packed and take one byte for each place.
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
        // The UTF-8 lead byte gives the character's length: one below 0x80, two from 0xC0, three
        // from 0xE0, four from 0xF0. A stray continuation byte counts as one, so the loop still
        // moves on.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // With three characters of three bytes each, two end at 6 and the third would end at 9,
        // past the 8 bytes; 6 bytes stay and TextChar fills the rest with blanks. A character that
        // the text itself breaks off is dropped too.
        if (end + length > kNameplateChars || end + length > text.size()) break;
        end += length;
    }
    return text.substr(0, end);
}

// A density or height as typed: a finite number a float holds.
std::optional<float> DisplacerValue(const Entries& e, int control) {
    const std::optional<double> v = e.Number(control);
    // The range is checked on the double, since converting one outside a float's range is
    // undefined in C++.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

// A field shown only as read: nothing while no answer of this showing
// brought the record's value it shows.
template <class Get, class Format>
FieldFormat ReadFill(Get get, Format format, bool selection = false) {
    // The getters return references so that Known is asked about the record's own field, not about
    // a copy. The lambda captures by value because it runs after ReadFill has returned. The
    // selection flag picks the unread form that suits a list or a text.
    return [get, format, selection](const FillSource& s) {
        if (!s.Known(get(s.record))) return UnreadValue(selection);
        return format(get(s.record));
    };
}

FilledValue FloatText(float value) { return FilledValue{hart::FormatFloat(value, 3)}; }

FilledValue DateSelection(std::uint8_t byte, std::uint8_t limit) {
    // The byte is also the list index, counted from zero. One above the limit selects nothing, and
    // NameplateRequest then sends the byte as read, so a date the lists cannot show survives a
    // write of the other fields.
    FilledValue v;
    v.isSelection = true;
    v.selection = byte <= limit ? byte : -1;
    return v;
}

}  // namespace

CDisplacerParamDlg::CDisplacerParamDlg(const PageEntry& entry) : MenuPage(entry) {
    std::vector<FieldFill> fills{
        {kInspector, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.nameplate.inspector; },
                              [](const auto& v) { return FilledValue{RecordText(v)}; })},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        fills.push_back({kManufactureDate[i],
                         ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.nameplate.manufactureDate; },
                                  [i](const auto& d) { return DateSelection(d[i], kDateLimits[i]); }, true)});
        fills.push_back({kInstallDate[i],
                         ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.nameplate.installDate; },
                                  [i](const auto& d) { return DateSelection(d[i], kDateLimits[i]); }, true)});
    }
    fills.insert(fills.end(), {
        {kProductNumber, RecordTextOf(&hart::DeviceRecord::message)},
        {kDisplacerNo, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.nameplate.displacerNo; },
                                [](const auto& v) { return FilledValue{RecordText(v)}; })},
        {kModel, RecordTextOf(&hart::DeviceRecord::descriptor)},
    });
    for (FieldFill& f : DisplacerFills()) fills.push_back(std::move(f));
    SetFills(std::move(fills));

    // These eight controls form one group because one command carries them: a change to the
    // inspector resends the displacer number and both dates as well.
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

// Two controls can share a value: the heavy and the working density both show densityB, and the
// calibration fields do the same with calDensities[1]. For a known type FillControls leaves at
// most one of each pair visible.
std::vector<FieldFill> CDisplacerParamDlg::DisplacerFills() {
    return {
        {kHeight, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.displacer.height; }, FloatText)},
        {kMeasureType, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.displacer.measureType; },
                                [](std::uint8_t type) {
                                    FilledValue v;
                                    v.isSelection = true;
                                    v.selection = type <= hart::kMeasureDensity ? type : -1;
                                    return v;
                                },
                                true)},
        {kHeavyDensity, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.displacer.densityB; }, FloatText)},
        {kWorkingDensity, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.displacer.densityB; }, FloatText)},
        {kLightDensity, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.displacer.densityA; }, FloatText)},
        {kCalTypeText, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.calType; },
                                [](std::uint8_t type) { return FilledValue{CalTypeText(type)}; })},
        {kCalHeavyDensity, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.calDensities[1]; }, FloatText)},
        {kCalDensity, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.calDensities[1]; }, FloatText)},
        {kCalLightDensity, ReadFill([](const hart::DeviceRecord& r) -> const auto& { return r.calDensities[0]; }, FloatText)},
    };
}

EditGroup CDisplacerParamDlg::DisplacerGroup() {
    const std::vector<int> displacer{kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType};
    return {displacer, [this](const Entries& e) { return WriteDisplacer(e); },
            // The height and the densities the chosen type writes must be numbers.
            [displacer](const Entries& e) {
                // Untouched fields pass the check, so blanks here do not hold up a write of, say,
                // the model.
                bool changed = false;
                for (int id : displacer) changed = changed || e.Changed(id);
                if (!changed) return true;
                // The height is needed whatever the type, because WriteDisplacer sends it as
                // typed. Level adds the working density and interface the heavy and light ones;
                // the density type and a list without a choice add none, as both densities then go
                // back from the record.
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

// The text is fitted the same way for each position, so the positions agree on one cut. Places
// behind the text are blanks: AB gives 0x41, 0x42 and then 0x20 six times.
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

// 13 brings the tag, descriptor and date, 12 the message and 144 the displacer. Tag and date have
// no control here, but DescriptorRequest sends them back, so writing the model depends on 13 as
// well.
int CDisplacerParamDlg::ReadDevice() { return ReadWithBlocks({13, 12, 144, 172}); }

int CDisplacerParamDlg::ReadWithBlocks(std::initializer_list<int> commands) {
    // The two extra steps are the calibration blocks read at the end: four commands make six
    // steps.
    hart::StartProgress(static_cast<int>(commands.size()) + 2);
    bool ok = true;
    for (int command : commands) {
        hart::SetRequestLength(0);
        ok = hart::RunHartCommand(command);
        if (!ok) break;
    }
    // The first failed command or block skips the rest. The box is shown here, so a caller that
    // gets 0 need not report the failure again.
    ok = ok && ReadBlock(kCalTypeBlockNo) && ReadBlock(kCalDensityBlockNo);
    if (ok) return 1;
    ShowReadFailure();
    return 0;
}

void CDisplacerParamDlg::FillControls() {
    // The values go in first, then the visibility follows the record, whatever the type list
    // showed before. A type byte beyond the known ones becomes -1, the same as a list without a
    // selection.
    MenuPage::FillControls();
    const std::uint8_t type = Record().displacer.measureType;
    ApplyDensityVisibility(type <= hart::kMeasureDensity ? type : -1);
    ApplyCalibrationVisibility(Record().calType);
}

void CDisplacerParamDlg::ShowControls(std::initializer_list<int> ids, bool shown) {
    for (int id : ids) Item(id).Show(shown);
}

// Level shows the working density, interface the heavy and light ones, density none of them. For a
// type outside these, such as -1, both flags are true and all three densities appear.
void CDisplacerParamDlg::ApplyDensityVisibility(int measureType) {
    if (!IsCreated()) return;
    const bool level = measureType == hart::kMeasureLevel || measureType < 0 || measureType > hart::kMeasureDensity;
    const bool interface = measureType == hart::kMeasureInterface || measureType < 0 ||
                           measureType > hart::kMeasureDensity;
    ShowControls({kWorkingDensity, kWorkingCaption, kWorkingUnit}, level);
    ShowControls({kHeavyDensity, kLightDensity, kHeavyCaption, kLightCaption, kHeavyUnit, kLightUnit}, interface);
}

// Follows the calibration type, which no group of this page writes, so these fields can differ
// from the measurement densities in what they show. The byte is unsigned, so unknown types are
// found by the upper bound alone.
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

// Lays out 22 bytes: 8 for the inspector, 3 for each date and 8 for the displacer number. The
// values come from the arguments, so the request can be built without the page's controls.
RequestWriter CDisplacerParamDlg::NameplateRequest(const std::string& inspector, const std::array<int, 3>& manufacture,
                                                   const std::array<int, 3>& install, const std::string& displacerNo,
                                                   const hart::Nameplate& stored) {
    // A date list without a selection sends the instrument's byte as read.
    const auto date = [](const std::array<int, 3>& selections, const std::array<std::uint8_t, 3>& read, std::size_t i) {
        const int s = selections[i];
        return s >= 0 && s <= 0xFF ? static_cast<std::uint8_t>(s) : read[i];
    };
    RequestWriter r;
    // A date list without a selection gives its part as read, and only so.
    for (int s : manufacture)
        if (s < 0 || s > 0xFF) r.Requires(stored.manufactureDate);
    // Each date is required on its own: a full choice for manufacture and a gap in the
    // installation date make the request depend on the stored installation date alone.
    for (int s : install)
        if (s < 0 || s > 0xFF) r.Requires(stored.installDate);
    for (std::size_t i = 0; i < kNameplateChars; ++i) r.Byte(TextChar(inspector, i));
    for (std::size_t i = 0; i < 3; ++i) r.Byte(date(manufacture, stored.manufactureDate, i));
    for (std::size_t i = 0; i < 3; ++i) r.Byte(date(install, stored.installDate, i));
    for (std::size_t i = 0; i < kNameplateChars; ++i) r.Byte(TextChar(displacerNo, i));
    return r;
}

// One request carries tag, descriptor and date, so the tag and date are taken from the record and
// just the descriptor, here the model, is new.
RequestWriter CDisplacerParamDlg::DescriptorRequest(const hart::DeviceRecord& record, const std::string& model) {
    RequestWriter r;
    r.RecordPacked(record.tag, kDisplacerTagChars).Packed(model, kDisplacerDescriptorChars);
    r.RecordBytes(record.date);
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
    // densityB takes the working or the heavy density, whichever the type uses, and densityA just
    // the light one. An empty optional marks a density that goes back as read; for the density
    // type that is both.
    std::optional<float> densityA, densityB;
    const int type = e.Selection(kMeasureType);
    if (type == hart::kMeasureLevel) {
        densityB = DisplacerValue(e, kWorkingDensity);
    } else if (type == hart::kMeasureInterface) {
        densityB = DisplacerValue(e, kHeavyDensity);
        densityA = DisplacerValue(e, kLightDensity);
    }
    // What the type does not take, and the type without a choice, go back
    // as read, and only so.
    const bool chosen = type >= 0 && type <= hart::kMeasureDensity;
    // Behind the guard come 16 bytes: unit and height 5, unit and densityA 5, unit and densityB 5,
    // type 1. The units are constants, so the typed numbers count as mm and g/cm3.
    RequestWriter r;
    r.Guard().Byte(kUnitMillimetre).Float(*height).Byte(kUnitGramPerCm3);
    densityA ? r.Float(*densityA) : r.RecordFloat(stored.densityA);
    r.Byte(kUnitGramPerCm3);
    densityB ? r.Float(*densityB) : r.RecordFloat(stored.densityB);
    chosen ? r.Byte(static_cast<std::uint8_t>(type)) : r.RecordByte(stored.measureType);
    return hart::SendRequest(kCommandDisplacer, r);
}

void CDisplacerParamDlg::WriteChanges() {
    const Entries& e = CurrentEntries();
    bool ok = true;
    bool unread = false;
    // A changed group goes out only when it carries nothing no read brought;
    // a refused one sends nothing and counts as not written.
    const auto write = [this, &e, &unread](const std::vector<int>& controls,
                                           bool (CDisplacerParamDlg::*send)(const Entries&)) {
        // The unread flag lets the end of WriteChanges tell a group held back for missing data
        // from one whose send failed.
        return WriteUnlessUnread(controls, [&] { return (this->*send)(e); }, unread);
    };
    // The write stands left of the && so that it runs even when an earlier group failed; with ok
    // first, one failure would skip the groups behind it.
    if (AnyChanged({kProductNumber})) ok = write({kProductNumber}, &CDisplacerParamDlg::WriteMessage) && ok;
    // The same eight controls as the constructor's nameplate group. The list is repeated in the
    // AnyChanged call, so a field added to the group belongs in both, or a change to it alone goes
    // unsent.
    const std::vector<int> nameplate{kInspector,          kDisplacerNo,    kManufactureDate[0], kManufactureDate[1],
                                     kManufactureDate[2], kInstallDate[0], kInstallDate[1],     kInstallDate[2]};
    if (AnyChanged({kInspector, kDisplacerNo, kManufactureDate[0], kManufactureDate[1], kManufactureDate[2],
                    kInstallDate[0], kInstallDate[1], kInstallDate[2]}))
        ok = write(nameplate, &CDisplacerParamDlg::WriteNameplate) && ok;
    if (AnyChanged({kModel})) ok = write({kModel}, &CDisplacerParamDlg::WriteDescriptor) && ok;
    // The displacer parameters only after everything before them succeeded.
    if (ok && AnyChanged({kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType}))
        ok = write({kHeight, kHeavyDensity, kWorkingDensity, kLightDensity, kMeasureType},
                   &CDisplacerParamDlg::WriteDisplacer);
    // At most one box appears for the whole write, and a group held back as unread takes
    // precedence over a failed send.
    if (unread) {
        RefuseUnread();
    } else if (!ok) {
        ShowWriteFailure();
    }
}

}  // namespace tvx::pages::level
