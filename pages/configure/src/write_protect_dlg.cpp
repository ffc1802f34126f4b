/*
 * Builds a write-protection page whose further parts are switched on by its options: an
 * alarm-current list, alarm outputs, a pair of alarm limits and a pair of parameter limits. For
 * each part the constructor adds fills that show the record's values and edit groups that send the
 * changes, with protection as the first group. InitPage reveals and checks the optional controls,
 * and FillControls decides after each fill which of them are usable. Lists without a selection
 * fall back to the code in the record or send nothing, depending on the group.
 */
#include "tvx/pages/write_protect_dlg.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr int kProtect = 19018;
constexpr int kAlarm = 19019;
constexpr int kAlarmLimitsRead = 138, kAlarmLimitsWrite = 139;
constexpr int kParameterWrite = 145;

// Takes a pointer to the member, so one format serves the upper and the lower limit; the limit is
// looked up in the record at each fill.
FieldFormat LimitOf(float hart::AlarmLimits::*limit) {
    return [limit](const FillSource& s) {
        if (!s.Known(s.record.alarmLimits.*limit)) return UnreadValue();
        return FilledValue{hart::FormatFloat(s.record.alarmLimits.*limit, 3)};
    };
}

FieldFormat LimitUnitOf(std::uint8_t hart::AlarmLimits::*unit) {
    return [unit](const FillSource& s) {
        if (!s.Known(s.record.alarmLimits.*unit)) return UnreadValue();
        return FilledValue{std::string(hart::UnitName(s.record.alarmLimits.*unit, s.units))};
    };
}

FieldFormat ParameterOf(std::uint8_t number) {
    return [number](const FillSource& s) {
        if (!s.Known(s.record.probeParams.at(number))) return UnreadValue();
        return FilledValue{hart::FormatFloat(s.record.probeParams.at(number), 6)};
    };
}

FieldFormat PvUnitName() {
    return [](const FillSource& s) {
        if (!s.Known(s.record.pvUnit)) return UnreadValue();
        return FilledValue{std::string(hart::UnitName(s.record.pvUnit, s.units))};
    };
}

// `numbers`, then (once either limit changed) the limits' sides.
std::function<bool(const Entries&)> SidesChecked(std::function<bool(const Entries&)> numbers,
                                                 std::optional<LimitSides> sides, int upper, int lower) {
    // Without sides only the number check applies, and it is handed back unchanged.
    if (!sides) return numbers;
    return [numbers = std::move(numbers), sides = *sides, upper, lower](const Entries& e) {
        if (!numbers(e)) return false;
        // Limits that were not touched are not tested for their side, so values the instrument
        // already holds are not refused here.
        if (!e.Changed(upper) && !e.Changed(lower)) return true;
        const std::optional<double> up = e.Number(upper), low = e.Number(lower);
        // Both comparisons are strict: with a middle of 12, an upper limit of 12 is refused, while
        // 20 and 4 pass. A missing number is refused too. The upper limit is tested first, so when
        // both are wrong only its text appears.
        const char* refusal = !(up && *up > sides.middle)   ? sides.upperText.c_str()
                              : !(low && *low < sides.middle) ? sides.lowerText.c_str()
                                                              : nullptr;
        if (!refusal) return true;
        const Plugin* p = Plugin::Current();
        ui::MessageBox(p ? p->HostWindow() : ui::Window{}, refusal, sides.caption, ui::kMbOk | ui::kMbIconWarning);
        return false;
    };
}

}  // namespace

CWriteProtectDlg::CWriteProtectDlg(const PageEntry& entry) : MenuPage(entry) {
    const WriteProtectOptions& options = entry.options.Get<WriteProtectOptions>();
    // A form with its own reads replaces the command list completely. The alarm-limit read is not
    // added in that case, so the form's list has to contain it if the limits are to be shown.
    if (options.reads.empty()) {
        std::vector<int> read = options.readCommands;
        if (options.alarmLimits) read.push_back(kAlarmLimitsRead);
        SetReadCommands(std::move(read));
    } else {
        SetReadSequence(PageReadSequence(options.reads));
    }
    const std::vector<int> alarmCodes(options.alarmCodes.begin(), options.alarmCodes.end());
    // The codes 0 and 1 equal their list positions, so the protection write can send the position
    // directly.
    std::vector<FieldFill> fills = {{kProtect, ChoiceOf(&DeviceRecord::writeProtect, {0, 1})}};
    if (options.alarmCurrent) fills.push_back({kAlarm, ChoiceOf(&DeviceRecord::alarmCurrentSelect, alarmCodes)});
    // Protection first, so that lifting it lets the alarm write through.
    std::vector<EditGroup> groups = {
        // A list without a selection sends the code the instrument holds,
        // never 0xFF.
        {{kProtect}, Sends(169, [](RequestWriter& r, const Entries& e) {
             const int position = e.Selection(kProtect);
             if (position < 0) {
                 r.RecordByte(Record().writeProtect);
             } else {
                 r.Byte(static_cast<std::uint8_t>(position));
             }
         })},
    };
    if (const std::optional<ProtectParameter>& parameter = options.protectParameter) {
        // The parameter write and the read after it; no selection sends nothing.
        groups[0].steps = 2;
        // A list that lost its selection does not count as changed, so the writer below always has
        // a position to work with.
        groups[0].changed = [](const Entries& e) { return e.Selection(kProtect) >= 0 && e.Changed(kProtect); };
        groups[0].write = [p = *parameter](const Entries& e) {
            // Index 1 protects with the lock code, 0 releases with the
            // release code; 15 follows whatever 145 answered, so that the
            // page shows the instrument's state.
            const bool protect = e.Selection(kProtect) == 1;
            RequestWriter r;
            // The request is the parameter's index, its marker, 1 or 0 for the wanted state, and
            // then the code that goes with that state.
            r.Byte(p.index).Byte(p.marker).Byte(protect ? 1 : 0);
            r.Byte(protect ? hart::WriteLockCode() : hart::WriteReleaseCode());
            const bool written = hart::SendRequest(kParameterWrite, r) == 1;
            // The read is a statement of its own, since joining it to the write with && would skip
            // it after a refusal. Both must succeed for the group to succeed.
            const bool read = hart::SendRequest(15, RequestWriter{}) == 1;
            return written && read;
        };
    }
    if (options.alarmCurrent)
        groups.push_back({{kAlarm}, Sends(163, [codes = options.alarmCodes](RequestWriter& r, const Entries& e) {
                              const int position = e.Selection(kAlarm);
                              // Nothing chosen: the code the instrument holds, never 0xFF.
                              if (position < 0) {
                                  r.RecordByte(Record().alarmCurrentSelect);
                                  return;
                              }
                              // The position is turned into a code through the form's table. One
                              // beyond the table goes out as it is: with two codes, position 3 is
                              // sent as 3.
                              r.Byte(static_cast<std::size_t>(position) < codes.size()
                                         ? codes[static_cast<std::size_t>(position)]
                                         : static_cast<std::uint8_t>(position));
                          })});
    for (const AlarmOutput& output : options.outputs) {
        fills.push_back({output.list, [read = output.read](const FillSource& s) {
                             FilledValue v;
                             v.isSelection = true;
                             // The list has two states. Only a reader that returns 1 selects
                             // position 1; any other answer, or no reader at all, selects 0.
                             v.selection = read && read(s.record) == 1 ? 1 : 0;
                             return v;
                         }});
        groups.push_back({{output.list}, [list = output.list, parameter = output.parameter,
                                          write = options.writeOutput](const Entries& e) {
                              const int position = e.Selection(list);
                              if (position < 0) return true;   // nothing chosen: nothing to send
                              // If the form gives no writeOutput, a chosen position makes the
                              // group report failure instead of passing as written.
                              return write && write(parameter, static_cast<std::uint8_t>(position));
                          }});
    }
    // A control the template lacks shows nothing (InitPage notes it).
    if (const std::optional<AlarmLimitGroup>& g = options.alarmLimits) {
        if (TemplateHas(g->upperUnitLabel)) fills.push_back({g->upperUnitLabel, LimitUnitOf(&hart::AlarmLimits::upperUnit)});
        if (TemplateHas(g->lowerUnitLabel)) fills.push_back({g->lowerUnitLabel, LimitUnitOf(&hart::AlarmLimits::lowerUnit)});
        // One command carries both limits, so the group is built only when the template has both
        // edits; with one alone, neither is filled or written.
        if (TemplateHas(g->upperEdit) && TemplateHas(g->lowerEdit)) {
            fills.push_back({g->upperEdit, LimitOf(&hart::AlarmLimits::upper)});
            fills.push_back({g->lowerEdit, LimitOf(&hart::AlarmLimits::lower)});
            // Both limits go, each with its unit as last read (or both with
            // the lower limit's); an empty or non-numeric limit is refused,
            // never sent as 0.
            groups.push_back({{g->upperEdit, g->lowerEdit},
                              Sends(kAlarmLimitsWrite,
                                    [upper = g->upperEdit, lower = g->lowerEdit,
                                     oneUnit = g->lowerUnitForBoth](RequestWriter& r, const Entries& e) {
                                        const hart::AlarmLimits& read = Record().alarmLimits;
                                        r.Guard();
                                        // The order is upper unit, upper value, lower unit, lower
                                        // value. With lowerUnitForBoth the lower unit's byte takes
                                        // both unit places.
                                        r.RecordByte(oneUnit ? read.lowerUnit : read.upperUnit)
                                            .Float(static_cast<float>(*e.Number(upper)));
                                        r.RecordByte(read.lowerUnit).Float(static_cast<float>(*e.Number(lower)));
                                    }),
                              SidesChecked(NumbersRequired({g->upperEdit, g->lowerEdit}, kUnreasonableValueText,
                                                           kUnreasonableValueCaption),
                                           options.limitSides, g->upperEdit, g->lowerEdit)});
        }
    }
    if (const std::optional<ParameterLimitGroup>& g = options.parameterLimits) {
        fills.push_back({g->lowerUnitLabel, PvUnitName()});
        fills.push_back({g->upperUnitLabel, PvUnitName()});
        // Each limit gets a group and a write of its own, the lower one first, so changing one
        // does not send the other.
        for (const std::pair<int, std::uint8_t>& limit :
             {std::pair{g->lowerEdit, g->lowerNumber}, std::pair{g->upperEdit, g->upperNumber}}) {
            // The loop runs over a temporary list, so the builders capture these copies and not
            // the pair.
            const int edit = limit.first;
            const std::uint8_t number = limit.second;
            fills.push_back({edit, ParameterOf(number)});
            EditGroup parameterLimit{{edit},
                                     Sends(kParameterWrite,
                                           [edit, number](RequestWriter& r, const Entries& e) {
                                               // The value goes out with the record's pvUnit, the
                                               // same field the two unit labels show.
                                               r.Guard().Byte(number).RecordByte(Record().pvUnit).Float(
                                                   static_cast<float>(*e.Number(edit)));
                                           }),
                                     NumbersRequired({edit}, kUnreasonableValueText, kUnreasonableValueCaption)};
            // A write that failed before a limit keeps it from going out.
            parameterLimit.evenAfterAFailure = false;
            groups.push_back(std::move(parameterLimit));
        }
    }
    SetFills(std::move(fills));
    SetEditGroups(std::move(groups));
}

void CWriteProtectDlg::InitPage() {
    // The outputs the form names are shown (the template may keep them hidden).
    const WriteProtectOptions& options = Entry().options.Get<WriteProtectOptions>();
    // An id of 0 means the form names no such control, here and for the output captions and unit
    // labels below.
    if (!options.outputs.empty() && options.outputsCaption) Item(options.outputsCaption).Show(true);
    for (const AlarmOutput& output : options.outputs) {
        CheckOptionControl(output.list, "an alarm output");
        Item(output.list).Show(true);
        if (output.caption) Item(output.caption).Show(true);
    }
    const std::optional<AlarmLimitGroup>& g = Entry().options.Get<WriteProtectOptions>().alarmLimits;
    if (!g) return;
    CheckOptionControl(g->upperEdit, "the alarm-limit group");
    CheckOptionControl(g->lowerEdit, "the alarm-limit group");
    if (g->upperUnitLabel) CheckOptionControl(g->upperUnitLabel, "the alarm-limit group");
    if (g->lowerUnitLabel) CheckOptionControl(g->lowerUnitLabel, "the alarm-limit group");
}

// The base fill comes first because the Enable calls below have to override what it leaves.
void CWriteProtectDlg::FillControls() {
    MenuPage::FillControls();
    const WriteProtectOptions& options = Entry().options.Get<WriteProtectOptions>();
    if (options.protectedControls) {
        // Exactly the named controls follow protection; the page's others stay usable.
        std::vector<int> controls = {kProtect};
        if (options.alarmCurrent) controls.push_back(kAlarm);
        if (options.alarmLimits) controls.insert(controls.end(), {options.alarmLimits->upperEdit, options.alarmLimits->lowerEdit});
        if (options.parameterLimits)
            controls.insert(controls.end(), {options.parameterLimits->lowerEdit, options.parameterLimits->upperEdit});
        for (const AlarmOutput& output : options.outputs) controls.push_back(output.list);
        // Only the value 1 counts as protected; any other value in the record leaves the controls
        // usable.
        const bool writable = Record().writeProtect != 1;
        for (int id : controls) {
            if (!TemplateHas(id)) continue;
            const auto& named = *options.protectedControls;
            // A control missing from protectedControls is enabled even under protection, while a
            // named one is enabled only when the record is writable.
            Item(id).Enable(writable || std::find(named.begin(), named.end(), id) == named.end());
        }
    }
    if (!options.revisionLocksLists) return;
    // Going on would let an unlocked form enable the lists again although the instrument is
    // protected.
    if (Record().writeProtect == 1) return;   // the standard rule stands
    // The form's flag decides if it is given, and then only 1 unlocks. Otherwise the lowest bit of
    // the software revision does: an even revision such as 6 unlocks the lists, an odd one such as
    // 7 locks them.
    const bool unlocked = options.sensorConfigPageFlag ? *options.sensorConfigPageFlag == 1
                                                       : (Record().softwareRevision & 1) == 0;
    Item(kProtect).Enable(unlocked);
    if (options.alarmCurrent) Item(kAlarm).Enable(unlocked);
}

}  // namespace tvx::pages
