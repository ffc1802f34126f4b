/*
 * Runs a range page: the serial number, the upper and lower range values with their unit, and the
 * sensor limits shown beside them. The unit list works by position, and units_ maps positions to
 * instrument codes, so list items and units_ have to stay in the same order. Edits go out either
 * as one command carrying unit and range together, or as separate unit and range writes, each
 * followed by reads. Where the options ask for it, choosing another unit writes it at once instead
 * of waiting for the edit groups. Refills take their values from the shared device record, so they
 * show what the last reads brought.
 */
#include "tvx/pages/range_setup_dlg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/plugin/plugin.h"
#include "tvx/texts/texts.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

constexpr int kSerial = 19007;
constexpr int kUpperRange = 19009;
constexpr int kLowerRange = 19010;
constexpr int kUnit = 19019;
constexpr int kSensorLower = 19012;
constexpr int kUpdate = 19001;
constexpr std::uint32_t kLargestSerial = 0xFFFFFF;

// A whole number that fits the serial's three bytes.
bool SerialInRange(std::optional<double> v) {
    // The range tests come before the cast, so the conversion to an unsigned integer is always
    // defined. The last comparison refuses fractions: 12.5 becomes 12 and no longer matches.
    return v && *v >= 0 && *v <= kLargestSerial && *v == static_cast<double>(static_cast<std::uint32_t>(*v));
}

// "%.3f" as printed, "-0.000" included (a non-finite value as the record
// formats show it).
std::string SignedFixed3(float value) {
    if (!std::isfinite(value)) return hart::FormatFloat(value, 3);
    // The longest finite float needs 39 digits before the point; with a sign, the point and three
    // decimals that makes 44 characters, so 64 are enough.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 3);
    return ec == std::errc() ? std::string(buf, end) : hart::FormatFloat(value, 3);
}

// The positions of `o` that have an item.
std::size_t ListedUnits(const RangeUnitOptions& o) {
    // A negative count means every unit is listed. A count larger than the table is cut to its
    // size, which keeps the constructor's iterator arithmetic inside units_.
    if (o.listedUnits < 0) return o.units.size();
    return std::min(o.units.size(), static_cast<std::size_t>(o.listedUnits));
}

// The unit list's selection: the record's unit among the fixed codes, or
// among the codes the record chooses.
FieldFormat UnitChoice(const RangeUnitOptions& o, const std::vector<int>& codes) {
    if (!o.unitsFor) return ChoiceOf(o.unitField, codes);
    return [unitsFor = o.unitsFor, field = o.unitField](const FillSource& s) {
        if (!s.Known(s.record.*field)) return UnreadValue(true);
        FilledValue v;
        v.isSelection = true;
        // The items are built anew from the record at each fill, by the same function FillControls
        // uses for the list, so the position found here matches the item on screen.
        const std::vector<CodedItem> items = unitsFor(s.record);
        const auto at = std::find_if(items.begin(), items.end(),
                                     [&](const CodedItem& i) { return i.code == s.record.*field; });
        // The result is a position, not a code: with item codes 7, 12 and 8, a record holding 12
        // selects 1. A code that is not among the items selects nothing.
        v.selection = at == items.end() ? -1 : static_cast<int>(at - items.begin());
        return v;
    };
}

// The commands in order, each sent whatever the one before did; true when
// all succeeded.
bool SendAll(const std::vector<int>& commands) {
    bool ok = true;
    // The request stands left of the && so that it is sent even when ok is already false; the
    // other way round, the first failure would skip the remaining commands.
    for (int command : commands) ok = hart::SendRequest(command, RequestWriter{}) == 1 && ok;
    return ok;
}

void ShowUnreasonableValue() {
    const Plugin* p = Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kUnreasonableValueText, kUnreasonableValueCaption,
                   ui::kMbOk | ui::kMbIconWarning);
}

// The serial number (49), refused outside its three bytes.
EditGroup SerialGroup() {
    return {{kSerial}, Sends(49, [](RequestWriter& r, const Entries& e) {
                r.U24(static_cast<std::uint32_t>(*e.Number(kSerial)));
            }),
            [](const Entries& e) {
                // An unchanged serial passes whatever the edit shows, so a value that was never
                // read does not block the page's other edits.
                if (!e.Changed(kSerial) || SerialInRange(e.Number(kSerial))) return true;
                ShowUnreasonableValue();
                return false;
            }};
}

}  // namespace

CRangeSetupDlg::CRangeSetupDlg(const PageEntry& entry)
    : MenuPage(entry), units_(entry.options.Get<RangeUnitOptions>().units) {
    SetReadCommands(entry.options.Get<RangeUnitOptions>().readCommands);
    if (const std::vector<PageRead>& reads = entry.options.Get<RangeUnitOptions>().reads; !reads.empty())
        SetReadSequence(PageReadSequence(reads));
    // A unit past the listed positions shows no selection.
    const auto listedEnd = units_.begin() + static_cast<long>(ListedUnits(entry.options.Get<RangeUnitOptions>()));
    // Only the listed positions take part in the selection, while units_ keeps the whole table for
    // turning positions into codes.
    const std::vector<int> codes(units_.begin(), listedEnd);
    SetFills({
        {kSerial, Id24Of(&DeviceRecord::sensorSerial)},
        {kUpperRange, FloatOf(&DeviceRecord::upperRange, 3)},
        {kLowerRange, FloatOf(&DeviceRecord::lowerRange, 3)},
        {kUnit, UnitChoice(entry.options.Get<RangeUnitOptions>(), codes)},
        // The upper limit keeps the sign of a rounded negative value, as
        // printed; only the lower limit hides it.
        {19008,
         [](const FillSource& s) {
             if (!s.Known(s.record.sensorUpperLimit)) return UnreadValue();
             return FilledValue{SignedFixed3(s.record.sensorUpperLimit)};
         }},
        {19011, UnitOf(&DeviceRecord::sensorLimitUnit)},
        // Only the lower limit hides the sign of a rounded zero.
        {kSensorLower,
         [keepSign = entry.options.Get<RangeUnitOptions>().lowerLimitKeepsSign](const FillSource& s) {
             if (!s.Known(s.record.sensorLowerLimit)) return UnreadValue();
             if (keepSign) return FilledValue{SignedFixed3(s.record.sensorLowerLimit)};
             // A limit such as -0.0004 rounds to "-0.000", which the comparison below turns into
             // "0.000".
             std::string text = hart::FormatFloat(s.record.sensorLowerLimit, 3);
             if (text == "-0.000") text = "0.000";
             return FilledValue{text};
         }},
        {19013, FloatOf(&DeviceRecord::sensorMinSpan, 3)},
    });
    SetEditGroups(StandardGroups());
}

// Without separateUnit, a change to either range value or to the unit sends all three in one
// command 35, in the order unit, upper, lower. Both numbers are therefore required even if only
// the unit changed.
std::vector<EditGroup> CRangeSetupDlg::StandardGroups() {
    const RangeUnitOptions& options = Entry().options.Get<RangeUnitOptions>();
    if (options.separateUnit) return SeparateUnitGroups();
    std::vector<EditGroup> groups = {
        {{kUpperRange, kLowerRange, kUnit},
         [this, unitField = options.unitField](const Entries& e) {
             // Without a selection the values go out in the unit they were
             // shown in, the instrument's own.
             const int index = e.Selection(kUnit);
             RequestWriter r;
             if (index < 0) {
                 r.RecordByte(Record().*unitField);
             } else {
                 r.Byte(IndexToUnit(index));
             }
             r.Float(static_cast<float>(*e.Number(kUpperRange)));
             r.Float(static_cast<float>(*e.Number(kLowerRange)));
             return hart::SendRequest(35, r) == 1;
         },
         NumbersRequired({kUpperRange, kLowerRange}, kUnreasonableValueText, kUnreasonableValueCaption)},
    };
    if (options.serialWrites)
        groups.push_back(SerialGroup());
    return groups;
}

// The unit goes out by command 44 and the range by 35, as groups of their own. The unit group
// stands before the range group, so its reads can refresh the record before the range request
// takes its unit from there.
std::vector<EditGroup> CRangeSetupDlg::SeparateUnitGroups() {
    const RangeUnitOptions& options = Entry().options.Get<RangeUnitOptions>();
    const RangeUnitOptions::SeparateUnitWrite& form = *options.separateUnit;
    const int readSteps = static_cast<int>(form.readsAfter.size());
    std::vector<EditGroup> groups;
    if (options.serialWrites)
        groups.push_back(SerialGroup());
    groups.push_back({{kUnit},
                      [this, reads = form.readsAfter](const Entries& e) {
                          // No selection: nothing to send (the unit stays as it is).
                          const int index = e.Selection(kUnit);
                          if (index < 0) return true;
                          RequestWriter r;
                          r.Byte(IndexToUnit(index));
                          const bool written = hart::SendRequest(44, r) == 1;
                          // The reads run first in this expression, so they are sent even after a
                          // refused unit and the record follows the instrument. The group succeeds
                          // only if the write and all reads did.
                          return SendAll(reads) && written;
                      },
                      {},
                      1 + readSteps});
    // With a fixed lower value the lower edit belongs neither to the group nor to its number
    // check, so its text can't hold back the upper value.
    std::vector<int> rangeEdits = {kUpperRange};
    if (!form.fixedLower) rangeEdits.push_back(kLowerRange);
    groups.push_back({rangeEdits,
                      [form](const Entries& e) {
                          RequestWriter r;
                          // The unit byte comes from the record field the form names, not from the
                          // list's selection.
                          r.RecordByte(Record().*form.rangeUnit);
                          r.Float(static_cast<float>(*e.Number(kUpperRange)));
                          r.Float(form.fixedLower ? *form.fixedLower : static_cast<float>(*e.Number(kLowerRange)));
                          const bool written = hart::SendRequest(35, r) == 1;
                          return SendAll(form.readsAfter) && written;
                      },
                      NumbersRequired(rangeEdits, kUnreasonableValueText, kUnreasonableValueCaption),
                      1 + readSteps});
    return groups;
}

// The items must be in place before the base fill, which selects one of them by position. units_
// is rebuilt in the same loop, so IndexToUnit answers for the list now on screen.
void CRangeSetupDlg::FillControls() {
    const RangeUnitOptions& options = Entry().options.Get<RangeUnitOptions>();
    if (options.unitsFor) {
        const std::vector<CodedItem> items = options.unitsFor(Record());
        units_.clear();
        ui::ComboBox combo = GetCombo(kUnit);
        combo.ResetContent();
        for (const CodedItem& item : items) {
            units_.push_back(item.code);
            combo.AddString(item.text);
        }
    }
    MenuPage::FillControls();
}

// Gives the first position holding the code, or -1 when the table lacks it.
int CRangeSetupDlg::UnitToIndex(std::uint8_t unit) const {
    const auto it = std::find(units_.begin(), units_.end(), unit);
    return it == units_.end() ? -1 : static_cast<int>(it - units_.begin());
}

// An index outside the table comes back as the code itself, cut to a byte, so -1 would become 255.
// That is why the edit groups test for a missing selection before they call this.
std::uint8_t CRangeSetupDlg::IndexToUnit(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < units_.size()) return units_[static_cast<std::size_t>(index)];
    return static_cast<std::uint8_t>(index);
}

// The items come from one of three sources: named language texts, the template's own items plus
// added ones, or numbered texts of this page. Whichever is used, the item at position i has to
// stand for units_[i].
void CRangeSetupDlg::LoadComboLists() {
    MenuPage::LoadComboLists();
    const RangeUnitOptions& options = Entry().options.Get<RangeUnitOptions>();
    if (options.unitsFor) return;   // built at every fill
    const int firstKey = options.firstItemKey;
    ui::ComboBox combo = GetCombo(kUnit);
    if (const auto& named = options.namedItems) {
        // One item per position of the unit list, never more.
        for (std::size_t i = 0; i < units_.size(); ++i) {
            // The position is padded with zeros to the wanted width before it joins the prefix:
            // with 3 digits, position 7 gives "007". A longer number is left uncut.
            std::string number = std::to_string(i);
            if (number.size() < static_cast<std::size_t>(named->digits))
                number.insert(0, static_cast<std::size_t>(named->digits) - number.size(), '0');
            combo.InsertString(static_cast<int>(i), texts::GetLangText(named->section, named->prefix + number));
        }
        return;
    }
    if (firstKey == 0) {   // the template's items, and those the form adds
        for (const std::string& item : options.addedItems) combo.AddString(item);
        return;
    }
    // Text keys count up from the first key: with firstItemKey 100, position 2 uses IDC_LIST102.
    for (std::size_t i = 0; i < ListedUnits(options); ++i)
        combo.InsertString(static_cast<int>(i), Text("IDC_LIST" + std::to_string(firstKey + static_cast<int>(i))));
}

void CRangeSetupDlg::InitPage() {
    serialEdit_.SubclassDlgItem(kSerial, *this);
    serialEdit_.mode = 0;
    serialEdit_.rangeCheck = 1;
    // The upper bound is the first argument. 0xFFFFFF is 16777215, which a float still holds
    // exactly, so the conversion does not shift the limit.
    serialEdit_.SetRange(static_cast<float>(kLargestSerial), 0.0f);
    upperEdit_.SubclassDlgItem(kUpperRange, *this);
    lowerEdit_.SubclassDlgItem(kLowerRange, *this);
    if (Entry().options.Get<RangeUnitOptions>().unitChangeWrites)
        OnNotify(kUnit, ui::Notify::SelChange, [this] { OnUnitChanged(); });
}

// The controls are taken over first, so that Changed compares the new selection. Choosing the unit
// that was already set sends nothing.
void CRangeSetupDlg::OnUnitChanged() {
    GetSettings();
    if (!CurrentEntries().Changed(kUnit)) return;
    if (const auto& reads = Entry().options.Get<RangeUnitOptions>().unitChangeReads) {
        UnitChangedReadingAll(*reads);
        return;
    }
    hart::StartProgress(3);
    RequestWriter unit;
    unit.Byte(IndexToUnit(CurrentEntries().Selection(kUnit)));
    const bool unitOk = hart::SendRequest(44, unit) == 1;
    // Normally a refused unit ends the exchange here. With readsAfterRefusedUnit the range is read
    // all the same, but the failure box still appears because unitOk stays false.
    const bool read = unitOk || Entry().options.Get<RangeUnitOptions>().readsAfterRefusedUnit;
    const bool rangeOk = read && hart::SendRequest(15, RequestWriter{}) == 1;
    // Command 14 goes out only after 15 succeeded, so a failure leaves the later of the three
    // progress steps unused.
    const bool sensorOk = rangeOk && hart::SendRequest(14, RequestWriter{}) == 1;
    if (!(unitOk && rangeOk && sensorOk))
        ShowPageBox(Entry().options.Get<RangeUnitOptions>().unitChangeFailure, Section(), GetWindow());
    // The refill comes after the box and on success as well, replacing what the controls held with
    // the record's values.
    FillControls();
    Item(kUpdate).SetFocus();
}

// Unlike the three-step exchange in OnUnitChanged, this one sends every read even after a refused
// unit or a failed read, and refills before it reports the failure.
void CRangeSetupDlg::UnitChangedReadingAll(const std::vector<int>& reads) {
    const int index = CurrentEntries().Selection(kUnit);
    if (index < 0) return;
    hart::StartProgress(1 + static_cast<int>(reads.size()));
    RequestWriter unit;
    unit.Byte(IndexToUnit(index));
    const bool written = hart::SendRequest(44, unit) == 1;
    const bool ok = SendAll(reads) && written;
    FillControls();
    if (!ok) {
        // The list shows no unit after a failed change, and that counts as
        // nothing changed.
        GetCombo(kUnit).SetCurSel(-1);
        SaveSettings();
        ShowPageBox(Entry().options.Get<RangeUnitOptions>().unitChangeFailure, Section(), GetWindow());
    }
}

}  // namespace tvx::pages
