/*
 * Declares and runs a page that edits a damping value, an output characteristic and four display
 * choices through the shared menu-page base. The constructor turns the entry's options into read
 * commands, fills and edit groups; the base then runs them, and the overrides add only what those
 * declarations cannot express. Lists work by position while the instrument works by code, so
 * PositionOf translates on the way to the screen and CodeOf on the way back. Both must see the
 * same table as the items on show, which is why record-built lists are rebuilt before each fill.
 * Two flags, cleared at the start of an update and set by the group writers, decide whether the
 * factory-reset notice appears.
 */
#include "tvx/pages/damping_display_dlg.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

// The display bytes of commands 164 and 165, in the record's extraBytes.
constexpr std::size_t kFirstVariableByte = 0;
// Both variables come before both decimals here, while the fills and item tables pair each
// variable with its decimals; only these indexes keep the two orders apart.
constexpr std::size_t kSecondVariableByte = 1;
constexpr std::size_t kFirstDecimalsByte = 2;
constexpr std::size_t kSecondDecimalsByte = 3;

// The position of `code` in `list`, or the list's position for a code
// outside its table.
int PositionOf(const CodedList& list, int code) {
    // The first match wins if a code occurs twice. With codes 0 to 4, code 7 gives
    // unknownPosition: -1 (no selection) for a default variable list, 0 for a default decimals
    // list.
    for (std::size_t i = 0; i < list.codes.size(); ++i)
        if (list.codes[i] == code) return static_cast<int>(i);
    return list.unknownPosition;
}

// The code a position of `list` sends: its table's, or the list's other code
// (no selection: the code as read when the list says so, which `request`
// then carries only while a read brought it).
std::uint8_t CodeOf(const CodedList& list, int position, const std::uint8_t& read, RequestWriter& request) {
    // Position 2 in {0, 1, 2, 3, 4} sends 2. Position 5 falls through to otherCode, and so does -1
    // unless noneSendsRead is set.
    if (position >= 0 && static_cast<std::size_t>(position) < list.codes.size())
        return list.codes[static_cast<std::size_t>(position)];
    if (position < 0 && list.noneSendsRead) {
        request.Requires(read);
        return read;
    }
    return list.otherCode;
}

// A list showing the record's byte `code` gives; no selection, as unread,
// for a byte no read brought.
FieldFormat Coded(const CodedList& list, std::function<const std::uint8_t&(const DeviceRecord&)> code) {
    // The list is captured by value because the fill runs long after the constructor's call has
    // returned.
    return [list, code = std::move(code)](const FillSource& s) {
        if (!s.Known(code(s.record))) return UnreadValue(true);
        FilledValue v;
        v.isSelection = true;
        v.selection = PositionOf(list, code(s.record));
        return v;
    };
}

FieldFormat DisplayChoice(const CodedList& list, std::size_t index) {
    // The explicit reference return type matters: returning the byte by value would leave the
    // std::function's reference pointing at a dead temporary.
    return Coded(list, [index](const DeviceRecord& r) -> const std::uint8_t& { return r.extraBytes[index]; });
}

// A display-variable list as the record builds it: the items' codes in
// place of the list's.
CodedList VariableList(const DampingDisplayOptions& o, const CodedList& list, const DeviceRecord& r) {
    if (!o.variableItems) return list;
    // Copying first keeps unknownPosition, otherCode and noneSendsRead; only the codes are
    // replaced. If the record offers no items, the table is empty and every code or position takes
    // those fallbacks.
    CodedList built = list;
    built.codes.clear();
    for (const CodedItem& item : o.variableItems(r)) built.codes.push_back(item.code);
    return built;
}

// Works like Coded, but builds the table from the record at each fill, so that positions match the
// items FillControls has just inserted.
FieldFormat VariableChoice(const DampingDisplayOptions& o, const CodedList& list, std::size_t index) {
    return [o, list, index](const FillSource& s) {
        if (!s.Known(s.record.extraBytes[index])) return UnreadValue(true);
        FilledValue v;
        v.isSelection = true;
        v.selection = PositionOf(VariableList(o, list, s.record), s.record.extraBytes[index]);
        return v;
    };
}

}  // namespace

CDampingDisplayDlg::CDampingDisplayDlg(const PageEntry& entry) : MenuPage(entry) {
    const DampingDisplayOptions& o = entry.options.Get<DampingDisplayOptions>();
    const DampingDisplayOptions::DisplayLists& ids = o.lists;
    SetReadCommands({15, 164});
    // A non-empty list of reads takes the place of the two commands above.
    if (!o.reads.empty()) SetReadSequence(PageReadSequence(o.reads));
    std::vector<FieldFill> fills = {
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
        {ids.firstVariable, VariableChoice(o, o.firstVariable, kFirstVariableByte)},
        {ids.firstDecimals, DisplayChoice(o.firstDecimals, kFirstDecimalsByte)},
        {ids.secondVariable, VariableChoice(o, o.secondVariable, kSecondVariableByte)},
        {ids.secondDecimals, DisplayChoice(o.secondDecimals, kSecondDecimalsByte)},
    };
    if (o.hasCharacteristic)
        fills.push_back({kCharacteristic, Coded(o.characteristic, [](const DeviceRecord& r) -> const std::uint8_t& { return r.transferFunction; })});
    SetFills(std::move(fills));
    std::vector<EditGroup> groups;
    // Without this group no writer for 47 exists, so a list that is absent or only shown can never
    // send it.
    if (o.hasCharacteristic && o.characteristicWritable)
        groups.push_back({{kCharacteristic}, Sends(47, [list = o.characteristic](RequestWriter& r, const Entries& e) {
                              r.Byte(CodeOf(list, e.Selection(kCharacteristic), Record().transferFunction, r));
                          })});
    // Dereferencing the number relies on the NumbersRequired check attached to this group below.
    auto damping = Sends(34, [](RequestWriter& r, const Entries& e) { r.Float(static_cast<float>(*e.Number(kDamping))); });
    if (const auto& reset = o.factoryReset)
        damping = [this, value = reset->value](const Entries& e) {
            // The factory-reset value is refused as a damping by design; the
            // range read after it tells whether the instrument answers.
            RequestWriter r;
            const float typed = static_cast<float>(*e.Number(kDamping));
            r.Float(typed);
            // The typed number is compared after narrowing to float, so the option's value must be
            // exact in a float: 8046.0 is, 0.1 would never match.
            const bool factory = static_cast<double>(typed) == value;
            // The request stands left of the "||" so that 34 goes out for the factory value too;
            // only its refusal is then ignored.
            const bool written = hart::SendRequest(34, r) == 1 || factory;
            const bool read = hart::SendRequest(15, RequestWriter{}) == 1;
            // Set even when the read fails; that failure reaches anyFailed_ through the wrapper
            // below and suppresses the notice.
            resetWritten_ = resetWritten_ || factory;
            return written && read;
        };
    groups.push_back({{kDamping}, std::move(damping),
                      NumbersRequired({kDamping}, kUnreasonableValueText, kUnreasonableValueCaption)});
    groups.push_back({{ids.firstVariable, ids.firstDecimals, ids.secondVariable, ids.secondDecimals},
                      Sends(165, [o](RequestWriter& r, const Entries& e) {
                          // The variable lists' codes as the last fill built them.
                          const auto& read = Record().extraBytes;
                          // The four bytes must go out in the index order 0 to 3 declared at the
                          // top, not in the order of the controls.
                          r.Byte(CodeOf(VariableList(o, o.firstVariable, Record()), e.Selection(o.lists.firstVariable),
                                        read[kFirstVariableByte], r));
                          r.Byte(CodeOf(VariableList(o, o.secondVariable, Record()), e.Selection(o.lists.secondVariable),
                                        read[kSecondVariableByte], r));
                          r.Byte(CodeOf(o.firstDecimals, e.Selection(o.lists.firstDecimals), read[kFirstDecimalsByte], r));
                          r.Byte(CodeOf(o.secondDecimals, e.Selection(o.lists.secondDecimals), read[kSecondDecimalsByte], r));
                      })});
    // Wraps every group, not just the damping, so a failed 47 or 165 also withholds the notice. It
    // must run after the last group is added and before they are moved away.
    if (o.factoryReset)
        for (EditGroup& group : groups)
            group.write = [this, write = std::move(group.write)](const Entries& e) {
                const bool ok = write(e);
                anyFailed_ = anyFailed_ || !ok;
                return ok;
            };
    SetEditGroups(std::move(groups));
}

void CDampingDisplayDlg::WriteChanges() {
    // Cleared on each update, or an earlier result would decide this one's notice.
    anyFailed_ = false;
    resetWritten_ = false;
    MenuPage::WriteChanges();
    const auto& reset = Entry().options.Get<DampingDisplayOptions>().factoryReset;
    if (!reset || anyFailed_ || !resetWritten_) return;
    const Plugin* p = Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, reset->notice, reset->caption, ui::kMbOk);
}

void CDampingDisplayDlg::LoadComboLists() {
    MenuPage::LoadComboLists();
    const DampingDisplayOptions& o = Entry().options.Get<DampingDisplayOptions>();
    const std::pair<int, const CodedList*> lists[] = {
        {kCharacteristic, &o.characteristic},
        {o.lists.firstVariable, &o.firstVariable},
        {o.lists.firstDecimals, &o.firstDecimals},
        {o.lists.secondVariable, &o.secondVariable},
        {o.lists.secondDecimals, &o.secondDecimals},
    };
    for (const auto& [id, list] : lists) {
        // A list without keys keeps its template items.
        if (list->itemKeys.empty() || (id == kCharacteristic && !o.hasCharacteristic)) continue;
        ui::ComboBox combo = GetCombo(id);
        combo.ResetContent();
        for (const std::string& key : list->itemKeys) combo.AddString(Text(key));
    }
}

void CDampingDisplayDlg::FillControls() {
    const DampingDisplayOptions& o = Entry().options.Get<DampingDisplayOptions>();
    // The variable lists rebuilt from the record before they are selected.
    if (o.variableItems) {
        const std::vector<CodedItem> items = o.variableItems(Record());
        // Both variable lists offer the same items, in the order VariableList takes their codes.
        for (int id : {o.lists.firstVariable, o.lists.secondVariable}) {
            ui::ComboBox combo = GetCombo(id);
            combo.ResetContent();
            for (const CodedItem& item : items) combo.AddString(item.text);
        }
    }
    // Comes after the rebuild, since resetting a combo box drops its selection, and before the
    // disabling below, which must have the last word.
    MenuPage::FillControls();
    // A characteristic that cannot be changed here is only shown.
    if (o.hasCharacteristic && !o.characteristicWritable) Item(kCharacteristic).Enable(false);
}

void CDampingDisplayDlg::InitPage() {
    const DampingDisplayOptions& o = Entry().options.Get<DampingDisplayOptions>();
    std::vector<std::pair<int, const CodedList*>> lists = {
        {o.lists.firstVariable, &o.firstVariable},
        {o.lists.firstDecimals, &o.firstDecimals},
        {o.lists.secondVariable, &o.secondVariable},
        {o.lists.secondDecimals, &o.secondDecimals},
    };
    if (o.hasCharacteristic) lists.emplace_back(kCharacteristic, &o.characteristic);
    for (const auto& [id, list] : lists) {
        // A negative value means the update button, 0 registers no handler, and any other value is
        // the control to focus.
        const int focus = list->focusAfterChoice < 0 ? kUpdateButtonId : list->focusAfterChoice;
        if (focus != 0) OnNotify(id, ui::Notify::SelChange, [this, focus] { Item(focus).SetFocus(); });
    }
}

}  // namespace tvx::pages
