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
    return v && *v >= 0 && *v <= kLargestSerial && *v == static_cast<double>(static_cast<std::uint32_t>(*v));
}

// "%.3f" as printed, "-0.000" included (a non-finite value as the record
// formats show it).
std::string SignedFixed3(float value) {
    if (!std::isfinite(value)) return hart::FormatFloat(value, 3);
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 3);
    return ec == std::errc() ? std::string(buf, end) : hart::FormatFloat(value, 3);
}

// The positions of `o` that have an item.
std::size_t ListedUnits(const RangeUnitOptions& o) {
    if (o.listedUnits < 0) return o.units.size();
    return std::min(o.units.size(), static_cast<std::size_t>(o.listedUnits));
}

void ShowUnreasonableValue() {
    const Plugin* p = Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, kUnreasonableValueText, kUnreasonableValueCaption,
                   ui::kMbOk | ui::kMbIconWarning);
}

}  // namespace

CRangeSetupDlg::CRangeSetupDlg(const PageEntry& entry)
    : MenuPage(entry), units_(entry.options.Get<RangeUnitOptions>().units) {
    SetReadCommands(entry.options.Get<RangeUnitOptions>().readCommands);
    // A unit past the listed positions shows no selection.
    const auto listedEnd = units_.begin() + static_cast<long>(ListedUnits(entry.options.Get<RangeUnitOptions>()));
    const std::vector<int> codes(units_.begin(), listedEnd);
    SetFills({
        {kSerial, Id24Of(&DeviceRecord::sensorSerial)},
        {kUpperRange, FloatOf(&DeviceRecord::upperRange, 3)},
        {kLowerRange, FloatOf(&DeviceRecord::lowerRange, 3)},
        {kUnit, ChoiceOf(entry.options.Get<RangeUnitOptions>().unitField, codes)},
        // The upper limit keeps the sign of a rounded negative value, as
        // printed; only the lower limit hides it.
        {19008, [](const FillSource& s) { return FilledValue{SignedFixed3(s.record.sensorUpperLimit)}; }},
        {19011, UnitOf(&DeviceRecord::sensorLimitUnit)},
        // Only the lower limit hides the sign of a rounded zero.
        {kSensorLower,
         [keepSign = entry.options.Get<RangeUnitOptions>().lowerLimitKeepsSign](const FillSource& s) {
             if (keepSign) return FilledValue{SignedFixed3(s.record.sensorLowerLimit)};
             std::string text = hart::FormatFloat(s.record.sensorLowerLimit, 3);
             if (text == "-0.000") text = "0.000";
             return FilledValue{text};
         }},
        {19013, FloatOf(&DeviceRecord::sensorMinSpan, 3)},
    });
    SetEditGroups(StandardGroups());
}

std::vector<EditGroup> CRangeSetupDlg::StandardGroups() {
    const RangeUnitOptions& options = Entry().options.Get<RangeUnitOptions>();
    std::vector<EditGroup> groups = {
        {{kUpperRange, kLowerRange, kUnit},
         [this, unitField = options.unitField](const Entries& e) {
             // Without a selection the values go out in the unit they were
             // shown in, the instrument's own.
             const int index = e.Selection(kUnit);
             RequestWriter r;
             r.Byte(index < 0 ? Record().*unitField : IndexToUnit(index));
             r.Float(static_cast<float>(*e.Number(kUpperRange)));
             r.Float(static_cast<float>(*e.Number(kLowerRange)));
             return hart::SendRequest(35, r) == 1;
         },
         NumbersRequired({kUpperRange, kLowerRange}, kUnreasonableValueText, kUnreasonableValueCaption)},
    };
    if (options.serialWrites)
        groups.push_back({{kSerial}, Sends(49, [](RequestWriter& r, const Entries& e) {
                              r.U24(static_cast<std::uint32_t>(*e.Number(kSerial)));
                          }),
                          [](const Entries& e) {
                              if (!e.Changed(kSerial) || SerialInRange(e.Number(kSerial))) return true;
                              ShowUnreasonableValue();
                              return false;
                          }});
    return groups;
}

int CRangeSetupDlg::UnitToIndex(std::uint8_t unit) const {
    const auto it = std::find(units_.begin(), units_.end(), unit);
    return it == units_.end() ? -1 : static_cast<int>(it - units_.begin());
}

std::uint8_t CRangeSetupDlg::IndexToUnit(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < units_.size()) return units_[static_cast<std::size_t>(index)];
    return static_cast<std::uint8_t>(index);
}

void CRangeSetupDlg::LoadComboLists() {
    MenuPage::LoadComboLists();
    const RangeUnitOptions& options = Entry().options.Get<RangeUnitOptions>();
    const int firstKey = options.firstItemKey;
    ui::ComboBox combo = GetCombo(kUnit);
    if (const auto& named = options.namedItems) {
        // One item per position of the unit list, never more.
        for (std::size_t i = 0; i < units_.size(); ++i) {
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
    for (std::size_t i = 0; i < ListedUnits(options); ++i)
        combo.InsertString(static_cast<int>(i), Text("IDC_LIST" + std::to_string(firstKey + static_cast<int>(i))));
}

void CRangeSetupDlg::InitPage() {
    serialEdit_.SubclassDlgItem(kSerial, *this);
    serialEdit_.mode = 0;
    serialEdit_.rangeCheck = 1;
    serialEdit_.SetRange(static_cast<float>(kLargestSerial), 0.0f);
    upperEdit_.SubclassDlgItem(kUpperRange, *this);
    lowerEdit_.SubclassDlgItem(kLowerRange, *this);
    if (Entry().options.Get<RangeUnitOptions>().unitChangeWrites)
        OnNotify(kUnit, ui::Notify::SelChange, [this] { OnUnitChanged(); });
}

void CRangeSetupDlg::OnUnitChanged() {
    GetSettings();
    if (!CurrentEntries().Changed(kUnit)) return;
    hart::StartProgress(3);
    RequestWriter unit;
    unit.Byte(IndexToUnit(CurrentEntries().Selection(kUnit)));
    const bool unitOk = hart::SendRequest(44, unit) == 1;
    const bool read = unitOk || Entry().options.Get<RangeUnitOptions>().readsAfterRefusedUnit;
    const bool rangeOk = read && hart::SendRequest(15, RequestWriter{}) == 1;
    const bool sensorOk = rangeOk && hart::SendRequest(14, RequestWriter{}) == 1;
    if (!(unitOk && rangeOk && sensorOk))
        ShowPageBox(Entry().options.Get<RangeUnitOptions>().unitChangeFailure, Section(), GetWindow());
    FillControls();
    Item(kUpdate).SetFocus();
}

}  // namespace tvx::pages
