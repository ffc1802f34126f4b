/*
 * Runs the range page of flowmeters whose unit lists depend on the flow mode. The list functions
 * turn the record's mode into coded units, and the dialog adds a range unit, a totalizer unit and
 * a full range to the standard range page. FillControls rebuilds both added lists from the record
 * and keeps their codes in parallel vectors, from which the edit groups turn a chosen position
 * back into the code to write. ValidateInput checks the full range before the standard checks. Two
 * form functions at the end supply the options for two kinds of instrument.
 */
#include "tvx/pages/vortex/flow_range_setup_dlg.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "tvx/hart/families/vortex_layouts.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/codecs.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/vortex/vortex_configure_forms.h"
#include "tvx/pages/vortex/vortex_table.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::vortex {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

using Units = std::function<std::vector<CodedItem>(const DeviceRecord&)>;

// Controls of the standard range page, named here so that the constructor can find the unit group
// and FillControls can lock them.
constexpr int kSerial = 19007, kUpper = 19009, kLower = 19010, kFlowUnit = 19019;

// The page with the standard form's options in its entry.
PageEntry BaseEntry(PageEntry entry) {
    // Copied out first, because the next statement replaces the options it comes from. Afterwards
    // the page's entry holds RangeUnitOptions, and the flow options live on in options_ alone.
    RangeUnitOptions range = entry.options.Get<FlowRangeOptions>().range;
    entry.options = PageOptions::Of(std::move(range));
    return entry;
}

// Finds the record's code among the units for its mode and selects that position. With t, kg and g
// (62, 61, 60), code 61 selects position 1, while code 43 is absent and leaves -1, no selection.
// The function must give the same order as the list FillControls builds.
FieldFormat ChoiceAmong(Units units, std::uint8_t DeviceRecord::*field) {
    return [units = std::move(units), field](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue(true);
        FilledValue v;
        v.isSelection = true;
        v.selection = -1;
        if (!units) return v;
        const std::vector<CodedItem> items = units(s.record);
        const auto at = std::find_if(items.begin(), items.end(),
                                     [&](const CodedItem& i) { return i.code == s.record.*field; });
        if (at != items.end()) v.selection = static_cast<int>(at - items.begin());
        return v;
    };
}

// Callers rule out a negative position first: -1 would become a huge index and at() would throw.
std::uint8_t CodeAt(const std::vector<std::uint8_t>& codes, int position) {
    return codes.at(static_cast<std::size_t>(position));
}

// The request stands before `&& ok` so that each command is sent even after one has failed;
// swapped, the first failure would skip the rest. An empty list counts as success.
bool SendReads(const std::vector<int>& commands) {
    bool ok = true;
    for (int command : commands) ok = hart::SendRequest(command, RequestWriter{}) == 1 && ok;
    return ok;
}

// Without a current plug-in the box still appears, with no owner window.
void Warn(const char* text, const char* caption) {
    const Plugin* p = Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, ui::kMbOk | ui::kMbIconWarning);
}

bool In(const std::vector<int>& modes, int mode) { return std::find(modes.begin(), modes.end(), mode) != modes.end(); }

// The seven volume units under their standard-condition names.
std::vector<CodedItem> StandardVolumeUnits() {
    // Changes the text alone: an item "m3/h" becomes "Nm3/h" with its code unchanged, so the
    // instrument is sent the same code under either name.
    std::vector<CodedItem> units = VolumeFlowUnits();
    for (CodedItem& u : units) u.text = "N" + u.text;
    return units;
}

}  // namespace

// Volume units come first and mass units follow, whatever the mode; the mode decides just whether
// the volumes carry the "N". A standardMode of -1 matches no mode and keeps the plain names.
std::vector<CodedItem> FlowRangeUnits(const DeviceRecord& record, int standardMode) {
    std::vector<CodedItem> units = record.mediumType == standardMode ? StandardVolumeUnits() : VolumeFlowUnits();
    for (CodedItem& mass : MassFlowUnits()) units.push_back(std::move(mass));
    return units;
}

// The standard mode is tested first, so it wins over both lists. With mass modes 1 and 4, volume
// modes 0 and 2 and standard mode 3, mode 4 gives mass units, mode 3 the "N" volumes, and mode 5
// falls through to the full list.
std::vector<CodedItem> InstantaneousUnits(const DeviceRecord& record, std::vector<int> massModes,
                                          std::vector<int> volumeModes, int standardMode) {
    if (record.mediumType == standardMode) return StandardVolumeUnits();
    if (In(volumeModes, record.mediumType)) return VolumeFlowUnits();
    if (In(massModes, record.mediumType)) return MassFlowUnits();
    return FlowRangeUnits(record, -1);
}

// Follows the same order of tests. Positions mean different units by mode: "t" is at 0 in a mass
// mode but at 2 in the combined list, so a position is of use only with the codes of the list it
// came from.
std::vector<CodedItem> TotalizerUnits(const DeviceRecord& record, std::vector<int> massModes,
                                      std::vector<int> volumeModes, int standardMode) {
    const std::vector<CodedItem> volume = {{"m3", 43}, {"l", 41}};
    const std::vector<CodedItem> mass = {{"t", 62}, {"kg", 61}, {"g", 60}};
    if (record.mediumType == standardMode) return {{"Nm3", 43}, {"Nl", 41}};
    if (In(volumeModes, record.mediumType)) return volume;
    if (In(massModes, record.mediumType)) return mass;
    std::vector<CodedItem> all = volume;
    all.insert(all.end(), mass.begin(), mass.end());
    return all;
}

CFlowRangeSetupDlg::CFlowRangeSetupDlg(const PageEntry& entry)
    : CRangeSetupDlg(BaseEntry(entry)), options_(entry.options.Get<FlowRangeOptions>()) {
    // A local copy, so the write functions below hold the length by value.
    const std::size_t length = options_.requestLength;
    AddFills({
        {kRangeUnit, ChoiceAmong(options_.rangeUnits, &DeviceRecord::rangeUnit)},
        {kTotalizerUnit, ChoiceAmong(options_.totalizerUnits, &DeviceRecord::totalizerUnit)},
        {kFullRange, [full = options_.fullRange](const FillSource& s) {
             // A form without an accessor leaves the field blank; a value no read has brought is
             // shown as unread. The accessor returns a reference, so Known is asked about the
             // record's own field and not a copy.
             if (!full) return FilledValue{};
             const float& value = full(s.record);
             if (!s.Known(value)) return UnreadValue();
             return FilledValue{hart::FormatFloat(value, 3)};
         }},
    });
    std::vector<EditGroup> standard = StandardGroups();
    // The form's own follow-up reads if it has a separate unit write, else 14 and 15. This looks
    // for RangeUnitOptions in the entry, which works because BaseEntry put them there.
    const std::vector<int> reads =
        Entry().options.Get<RangeUnitOptions>().separateUnit ? Entry().options.Get<RangeUnitOptions>().separateUnit->readsAfter
                                                             : std::vector<int>{14, 15};
    // The last value is the number of steps: the write plus its reads, 3 with the default 14 and
    // 15.
    EditGroup rangeUnit{{kRangeUnit},
                        [this, length, reads](const Entries& e) {
                            const int position = e.Selection(kRangeUnit);
                            if (position < 0) return true;   // no unit chosen: nothing to send
                            const bool written = ParameterWrite(kRangeUnitParameter, CodeAt(rangeCodes_, position), length);
                            // SendReads stands first so that the reads go out even when the write
                            // was refused; the group succeeds only if both did.
                            return SendReads(reads) && written;
                        },
                        {},
                        1 + static_cast<int>(reads.size())};
    EditGroup totalizer{{kTotalizerUnit}, [this, length](const Entries& e) {
                            const int position = e.Selection(kTotalizerUnit);
                            // No selection means nothing to send, which counts as success.
                            if (position < 0) return true;
                            return ParameterWrite(kTotalizerUnitParameter, CodeAt(totalizerCodes_, position), length);
                        }};
    // Number is used untested, so the text must be a number by now; ValidateInput refuses a
    // changed full range that is not one.
    EditGroup fullRange{{kFullRange}, [length](const Entries& e) {
                            return ParameterWrite(kFullRangeParameter, static_cast<float>(*e.Number(kFullRange)), length);
                        }};
    // The standard groups: serial (when written), instantaneous unit, range.
    std::vector<EditGroup> groups;
    // The match needs a group with exactly this one control. Without such a group, neither the
    // range unit nor the totalizer group is added below.
    auto unitGroup = std::find_if(standard.begin(), standard.end(), [](const EditGroup& g) {
        return g.controls == std::vector<int>{kFlowUnit};
    });
    // Puts the range unit just before the instantaneous unit and the totalizer just after it; the
    // full range goes last. Moving a group out leaves the iterators valid, so the second
    // comparison still holds.
    for (auto it = standard.begin(); it != standard.end(); ++it) {
        if (it == unitGroup) groups.push_back(std::move(rangeUnit));
        groups.push_back(std::move(*it));
        if (it == unitGroup) groups.push_back(std::move(totalizer));
    }
    groups.push_back(std::move(fullRange));
    SetEditGroups(std::move(groups));
}

void CFlowRangeSetupDlg::InitPage() {
    CRangeSetupDlg::InitPage();
    if (options_.lowerReadOnly) ui::Edit(Item(kLower)).SetReadOnly(true);
}

void CFlowRangeSetupDlg::FillControls() {
    // Codes and list items are added in step, so position n in the list is codes[n]; the list must
    // keep the order in which items are added. Without a unit function both stay empty.
    const auto rebuild = [this](int list, const Units& units, std::vector<std::uint8_t>& codes) {
        codes.clear();
        ui::ComboBox combo = GetCombo(list);
        combo.ResetContent();
        if (!units) return;
        for (const CodedItem& item : units(Record())) {
            codes.push_back(item.code);
            combo.AddString(item.text);
        }
    };
    rebuild(kRangeUnit, options_.rangeUnits, rangeCodes_);
    rebuild(kTotalizerUnit, options_.totalizerUnits, totalizerCodes_);
    // Comes after the rebuilding because the fills select by position, and emptying a list
    // afterwards would lose the selection.
    CRangeSetupDlg::FillControls();
    if (options_.lockedControls.empty()) return;
    // Any value but 1 counts as writable.
    const bool writable = Record().writeProtect != 1;
    for (int id : {kRangeUnit, kFullRange, kTotalizerUnit, kSerial, kUpper, kLower, kFlowUnit}) {
        const bool locked =
            std::find(options_.lockedControls.begin(), options_.lockedControls.end(), id) != options_.lockedControls.end();
        // Sets all seven controls each time, so locked ones come back once protection is lifted.
        // Under protection a control missing from the form's list stays enabled.
        Item(id).Enable(writable || !locked);
    }
}

bool CFlowRangeSetupDlg::ValidateInput() {
    GetSettings();
    // A full range no read brought and left empty is not written: nothing
    // to check.
    if (ShownAsRead(kFullRange) || CurrentEntries().Changed(kFullRange)) {
        // Empty when the text is not a number, which gets a different message from a number out of
        // range.
        const std::optional<double> full = CurrentEntries().Number(kFullRange);
        if (!full) {
            Warn(kUnreasonableValueText, kUnreasonableValueCaption);
            return false;
        }
        // Written as a negation so that NaN is refused along with zero and negative values; `<=
        // 0.0` would let it pass.
        if (!(*full > 0.0)) {
            Warn(kFullRangeRefusal, "警告");
            return false;
        }
    }
    return CRangeSetupDlg::ValidateInput();
}

// Modes 1 and 3 measure mass, 0 and 2 volume, and no mode uses standard-condition names.
FlowRangeOptions HostraneRangeForm(std::function<const float&(const DeviceRecord&)> fullRange) {
    using Layouts = hart::VortexLayouts<DeviceRecord>;
    constexpr int kReadFlowConfig = 148;
    FlowRangeOptions o;
    o.range.units = {};
    o.range.firstItemKey = 0;
    o.range.unitField = &DeviceRecord::pvUnit;
    o.range.unitsFor = [](const DeviceRecord& r) { return InstantaneousUnits(r, {1, 3}, {0, 2}, -1); };
    o.range.reads = {PageRead::Command(1), PageRead::Command(14), PageRead::Command(15),
                     PageRead::Bytes(Layouts::kReadMedium, {hart::kVortexLiquidPage}), PageRead::Command(kReadFlowConfig)};
    o.range.separateUnit = RangeUnitOptions::SeparateUnitWrite{.rangeUnit = &DeviceRecord::rangeUnit,
                                                               .fixedLower = std::nullopt};
    o.range.unitChangeWrites = false;
    o.rangeUnits = [](const DeviceRecord& r) { return FlowRangeUnits(r, -1); };
    o.totalizerUnits = [](const DeviceRecord& r) { return TotalizerUnits(r, {1, 3}, {0, 2}, -1); };
    o.fullRange = std::move(fullRange);
    // The shortest request that holds a float parameter, whose value takes bytes 4 to 7.
    o.requestLength = 8;
    using Page = CFlowRangeSetupDlg;
    o.lockedControls = {Page::kRangeUnit, Page::kFullRange, Page::kTotalizerUnit, kSerial, kUpper, kLower, kFlowUnit};
    return o;
}

// Takes the form above and overrides what differs: mode 3 shows volumes at standard conditions,
// and mass modes are 1 and 4.
FlowRangeOptions IlvarinRangeForm(std::function<const float&(const DeviceRecord&)> fullRange) {
    constexpr int kStandardVolumeMode = 3;
    FlowRangeOptions o = HostraneRangeForm(std::move(fullRange));
    o.range.unitsFor = [](const DeviceRecord& r) { return InstantaneousUnits(r, {1, 4}, {0, 2}, kStandardVolumeMode); };
    // Relies on the form above having set separateUnit. The lower limit is fixed at zero, which
    // goes with the read-only field set below.
    o.range.separateUnit->fixedLower = 0.0f;
    o.range.unitChangeWrites = true;
    o.range.unitChangeReads = std::vector<int>{14, 15};
    o.range.unitChangeFailure = {PageText::Literal(kUnitChangeFailedText), PageText::Literal(kUnitChangeFailedCaption),
                                 ui::kMbIconError};
    o.rangeUnits = [](const DeviceRecord& r) { return FlowRangeUnits(r, kStandardVolumeMode); };
    o.totalizerUnits = [](const DeviceRecord& r) { return TotalizerUnits(r, {1, 4}, {0, 2}, kStandardVolumeMode); };
    o.requestLength = 14;
    // Leaves out the range unit, totalizer unit and full range, so those three stay enabled under
    // write protection.
    o.lockedControls = {kSerial, kUpper, kLower, kFlowUnit};
    o.lowerReadOnly = true;
    return o;
}

}  // namespace tvx::pages::vortex
