#include "tvx/pages/damping_display_dlg.h"

#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

// The display bytes of commands 164 and 165, in the record's extraBytes.
constexpr std::size_t kFirstVariableByte = 0;
constexpr std::size_t kSecondVariableByte = 1;
constexpr std::size_t kFirstDecimalsByte = 2;
constexpr std::size_t kSecondDecimalsByte = 3;

// The position of `code` in `list`, or the list's position for a code
// outside its table.
int PositionOf(const CodedList& list, int code) {
    for (std::size_t i = 0; i < list.codes.size(); ++i)
        if (list.codes[i] == code) return static_cast<int>(i);
    return list.unknownPosition;
}

// The code a position of `list` sends: its table's, or the list's other code
// (no selection: the code as read when the list says so).
std::uint8_t CodeOf(const CodedList& list, int position, std::uint8_t read) {
    if (position >= 0 && static_cast<std::size_t>(position) < list.codes.size())
        return list.codes[static_cast<std::size_t>(position)];
    if (position < 0 && list.noneSendsRead) return read;
    return list.otherCode;
}

FieldFormat Coded(const CodedList& list, std::function<int(const DeviceRecord&)> code) {
    return [list, code = std::move(code)](const FillSource& s) {
        FilledValue v;
        v.isSelection = true;
        v.selection = PositionOf(list, code(s.record));
        return v;
    };
}

FieldFormat DisplayChoice(const CodedList& list, std::size_t index) {
    return Coded(list, [index](const DeviceRecord& r) { return r.extraBytes[index]; });
}

}  // namespace

CDampingDisplayDlg::CDampingDisplayDlg(const PageEntry& entry) : MenuPage(entry) {
    const DampingDisplayOptions& o = entry.options.Get<DampingDisplayOptions>();
    SetReadCommands({15, 164});
    SetFills({
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
        {kCharacteristic, Coded(o.characteristic, [](const DeviceRecord& r) { return r.transferFunction; })},
        {kFirstVariable, DisplayChoice(o.firstVariable, kFirstVariableByte)},
        {kFirstDecimals, DisplayChoice(o.firstDecimals, kFirstDecimalsByte)},
        {kSecondVariable, DisplayChoice(o.secondVariable, kSecondVariableByte)},
        {kSecondDecimals, DisplayChoice(o.secondDecimals, kSecondDecimalsByte)},
    });
    std::vector<EditGroup> groups;
    if (o.characteristicWritable)
        groups.push_back({{kCharacteristic}, Sends(47, [list = o.characteristic](RequestWriter& r, const Entries& e) {
                              r.Byte(CodeOf(list, e.Selection(kCharacteristic), Record().transferFunction));
                          })});
    groups.push_back({{kDamping}, Sends(34, [](RequestWriter& r, const Entries& e) {
                          r.Float(static_cast<float>(*e.Number(kDamping)));
                      }),
                      NumbersRequired({kDamping}, kUnreasonableValueText, kUnreasonableValueCaption)});
    groups.push_back({{kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals},
                      Sends(165, [o](RequestWriter& r, const Entries& e) {
                          const auto& read = Record().extraBytes;
                          r.Byte(CodeOf(o.firstVariable, e.Selection(kFirstVariable), read[kFirstVariableByte]));
                          r.Byte(CodeOf(o.secondVariable, e.Selection(kSecondVariable), read[kSecondVariableByte]));
                          r.Byte(CodeOf(o.firstDecimals, e.Selection(kFirstDecimals), read[kFirstDecimalsByte]));
                          r.Byte(CodeOf(o.secondDecimals, e.Selection(kSecondDecimals), read[kSecondDecimalsByte]));
                      })});
    SetEditGroups(std::move(groups));
}

void CDampingDisplayDlg::LoadComboLists() {
    MenuPage::LoadComboLists();
    const DampingDisplayOptions& o = Entry().options.Get<DampingDisplayOptions>();
    const std::pair<int, const CodedList*> lists[] = {
        {kCharacteristic, &o.characteristic}, {kFirstVariable, &o.firstVariable}, {kFirstDecimals, &o.firstDecimals},
        {kSecondVariable, &o.secondVariable}, {kSecondDecimals, &o.secondDecimals},
    };
    for (const auto& [id, list] : lists) {
        if (list->itemKeys.empty()) continue;
        ui::ComboBox combo = GetCombo(id);
        combo.ResetContent();
        for (const std::string& key : list->itemKeys) combo.AddString(Text(key));
    }
}

void CDampingDisplayDlg::FillControls() {
    MenuPage::FillControls();
    // A characteristic that cannot be changed here is only shown.
    if (!Entry().options.Get<DampingDisplayOptions>().characteristicWritable) Item(kCharacteristic).Enable(false);
}

void CDampingDisplayDlg::InitPage() {
    const DampingDisplayOptions& o = Entry().options.Get<DampingDisplayOptions>();
    const std::pair<int, const CodedList*> lists[] = {
        {kCharacteristic, &o.characteristic}, {kFirstVariable, &o.firstVariable}, {kFirstDecimals, &o.firstDecimals},
        {kSecondVariable, &o.secondVariable}, {kSecondDecimals, &o.secondDecimals},
    };
    for (const auto& [id, list] : lists) {
        const int focus = list->focusAfterChoice < 0 ? kUpdateButtonId : list->focusAfterChoice;
        if (focus != 0) OnNotify(id, ui::Notify::SelChange, [this, focus] { Item(focus).SetFocus(); });
    }
}

}  // namespace tvx::pages
