/*
 * Shows the ranges, the measurement type and three values for each type, and writes back what was
 * edited. The constructor builds two lists: fills, which turn record fields into texts, and edit
 * groups, which tie item ids to a write and, for the value edits, a check. Only the edits of the
 * type selected in the list are enabled, checked and sent as settings. Failed writes are noted in
 * failed_, which WriteChanges clears before the base class does its work and tests afterwards.
 */
#include "tvx/pages/vibration/range_setup_dlg.h"

#include <cmath>
#include <string>
#include <utility>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/vibration_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/vibration/measurement_types.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::vibration {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using namespace tvx::plugin;
using Layouts = tvx::hart::VibrationLayouts<DeviceRecord>;

namespace {

constexpr int kUnit = 19019;
constexpr int kReadSteps = 7;
using Values = std::array<float, tvx::hart::kVibrationTypeCount> DeviceRecord::*;
// The three values of a type, in the order of its edits and of kinds 1, 2, 3.
constexpr std::array<Values, 3> kValues = {&DeviceRecord::workAmplitude, &DeviceRecord::alarmHi,
                                           &DeviceRecord::alarmHiHi};
constexpr std::array<std::uint8_t, 3> kKinds = {Layouts::kKindWorkAmplitude, Layouts::kKindAlarmHi,
                                                Layouts::kKindAlarmHiHi};

// The entered text as a value the instrument can hold (a finite single).
std::optional<float> FiniteSingle(std::optional<double> v) {
    if (!v) return std::nullopt;
    const float f = static_cast<float>(*v);
    // The test is made on the float, not on the double: an entry such as 1e39 is finite as a
    // double but becomes infinite as an IEEE single.
    return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
}

// The request holds the kind, the index, a zero byte and the value. For a value setting the index
// is the type it belongs to; for the type setting the index is the chosen type itself and the
// value is 0. Only a result of 1 counts as sent.
bool SendSetting(std::uint8_t kind, std::uint8_t index, float value) {
    RequestWriter r;
    r.Guard().Byte(kind).Byte(index).Byte(0).Float(value);
    return tvx::hart::SendRequest(Layouts::kWriteSettingCommand, r) == 1;
}

// A type's value typed while the type list shows no type because no read
// brought it: which type it is for is the instrument's, unread. The request
// carries that type, so it is refused as unread and nothing is sent.
bool SendForUnreadType() {
    RequestWriter r;
    r.Requires(tvx::hart::PluginTransport().Record().measurementType);
    return tvx::hart::SendRequest(Layouts::kWriteSettingCommand, r) == 1;
}

// Whether the type list shows no type because no read brought it.
bool TypeUnread(const Entries& e) {
    // A negative selection alone proves nothing, so the record is asked too: a type that was read
    // but has no place in the list must not be taken for an unread one.
    return e.Selection(CVibrationRangeDlg::kTypeList) < 0 &&
           !tvx::hart::PluginTransport().Known(tvx::hart::PluginTransport().Record().measurementType);
}

}  // namespace

CVibrationRangeDlg::CVibrationRangeDlg(const PageEntry& entry) : CRangeSetupDlg(entry) {
    reads_ = {PlainRead(14), PlainRead(15), TypeRead()};
    // The limits of all types are read, not just those of the recorded one, so a change of
    // selection only has to enable other edits and needs no new request. With the three reads
    // above this makes the seven of kReadSteps.
    for (std::uint8_t t = 0; t < tvx::hart::kVibrationTypeCount; ++t) reads_.push_back(LimitsRead(t));
    static_assert(kReadSteps == 7);

    std::vector<FieldFill> fills = {
        {19007, Id24Of(&DeviceRecord::sensorSerial)},
        {19009, FloatOf(&DeviceRecord::upperRange, 3)},
        {19010, FloatOf(&DeviceRecord::lowerRange, 3)},
        {kTypeList, ChoiceOf(&DeviceRecord::measurementType, {0, 1, 2, 3})},
    };
    std::vector<EditGroup> groups = StandardGroups();
    // Failures are counted here; the box comes once from WriteChanges.
    for (EditGroup& g : groups)
        g.write = [this, write = std::move(g.write)](const Entries& e) {
            const bool ok = write(e);
            failed_ = failed_ || !ok;
            return ok;
        };
    groups.push_back({{kTypeList}, [this](const Entries& e) {
                          const bool ok = SendSetting(Layouts::kKindType, static_cast<std::uint8_t>(e.Selection(kTypeList)), 0.0f);
                          failed_ = failed_ || !ok;
                          return ok;
                      }});
    // Here t is the type and k the value within it. For t = 2 and k = 1 the edit is
    // kTypeEdits[2][1], the field is alarmHi[2], and the setting goes out with kind kKinds[1] and
    // index 2. kValues, kKinds and the inner order of kTypeEdits must therefore stay in step.
    for (std::size_t t = 0; t < kTypeEdits.size(); ++t) {
        for (std::size_t k = 0; k < kValues.size(); ++k) {
            const int edit = kTypeEdits[t][k];
            const Values values = kValues[k];
            fills.push_back({edit, [values, t](const FillSource& s) {
                                 if (!s.Known((s.record.*values)[t])) return UnreadValue();
                                 return FilledValue{tvx::hart::FormatFloat((s.record.*values)[t], 3)};
                             }});
            // Only the selected type's values are written (and checked).
            const auto selected = [t](const Entries& e) { return e.Selection(kTypeList) == static_cast<int>(t); };
            // The lambdas outlive this loop, so they capture the loop's values by copy; a
            // reference to t or k would dangle.
            groups.push_back({{edit},
                              [this, edit, t, k, selected](const Entries& e) {
                                  // Refused as unread: the frame's box, not the failure's.
                                  if (TypeUnread(e)) return SendForUnreadType();
                                  // An edit of another type reports success without sending
                                  // anything, so it does not count as a failure.
                                  if (!selected(e)) return true;
                                  // The dereference depends on the check below, which refuses a
                                  // changed entry of the selected type that gives no finite
                                  // single.
                                  const bool ok = SendSetting(kKinds[k], static_cast<std::uint8_t>(t),
                                                              *FiniteSingle(e.Number(edit)));
                                  failed_ = failed_ || !ok;
                                  return ok;
                              },
                              [edit, selected](const Entries& e) {
                                  // An edit that is unchanged or belongs to another type passes
                                  // unjudged. With no type selected every edit passes here, and
                                  // the write function above then deals with an unread type.
                                  if (!selected(e) || !e.Changed(edit) || FiniteSingle(e.Number(edit))) return true;
                                  const Plugin* p = Plugin::Current();
                                  ui::MessageBox(p ? p->HostWindow() : ui::Window{},
                                                 tvx::pages::kUnreasonableValueText,
                                                 tvx::pages::kUnreasonableValueCaption, ui::kMbOk | ui::kMbIconWarning);
                                  return false;
                              }});
        }
    }
    SetFills(std::move(fills));
    SetEditGroups(std::move(groups));
    SetWriteForm(WriteForm::StopAtFirstFailure);
}

int CVibrationRangeDlg::ReadDevice() { return RunReads(reads_); }

void CVibrationRangeDlg::InitPage() {
    CRangeSetupDlg::InitPage();
    OnNotify(kTypeList, ui::Notify::SelChange, [this] { OnMeasurementTypeChanged(); });
}

void CVibrationRangeDlg::FillControls() {
    ui::ComboBox unit = GetCombo(kUnit);
    // Emptied on each fill, so that a refill does not stack entries; the list then holds the
    // recorded type's unit or nothing.
    unit.ResetContent();
    // A type no read brought gives no unit and no edits.
    const bool typeKnown = tvx::hart::PluginTransport().Known(Record().measurementType);
    const MeasurementType* type = typeKnown ? FindMeasurementType(Record().measurementType) : nullptr;
    if (type) {
        unit.AddString(std::string(type->unit));
        unit.SetCurSel(0);
    }
    // The value -1 equals no type index and so disables all the type edits.
    EnableTypeEdits(type ? Record().measurementType : -1);
    CRangeSetupDlg::FillControls();
}

void CVibrationRangeDlg::OnMeasurementTypeChanged() { EnableTypeEdits(GetCombo(kTypeList).GetCurSel()); }

void CVibrationRangeDlg::EnableTypeEdits(int type) {
    // One pass over all the types both enables the edits of the given type and disables those of
    // the type chosen before.
    for (std::size_t t = 0; t < kTypeEdits.size(); ++t)
        for (int edit : kTypeEdits[t]) Item(edit).Enable(static_cast<int>(t) == type);
}

void CVibrationRangeDlg::WriteChanges() {
    // Cleared first, since a failure kept from an earlier write would bring up the box again after
    // a good one.
    failed_ = false;
    CRangeSetupDlg::WriteChanges();
    if (failed_) ShowReadFailure();
}

}  // namespace tvx::pages::vibration
