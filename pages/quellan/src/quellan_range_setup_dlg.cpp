/*
 * Sets up a range page that takes its range and serial groups from the shared
 * pages::CRangeSetupDlg and adds damping and four display bytes. Form supplies units and read
 * commands as page options, and the constructor reads those options back to build fills, checks
 * and writes. ValidateInput refuses blank damping and display lists without a usable selection,
 * while the checks attached to the groups refuse numbers that no finite single holds. The display
 * bytes live in the record's extraBytes: the fills turn them into list positions, and command 165
 * sends all four together.
 */
#include "tvx/pages/quellan/quellan_range_setup_dlg.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/level/level_table.h"
#include "tvx/pages/level/level_units.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::quellan {

using hart::DeviceRecord;
using hart::RequestWriter;
using namespace plugin;

namespace {

// The display bytes of 164 and 165 in the record's extraBytes: the two
// variables, then their decimals.
constexpr std::size_t kRangeFirstVariableByte = 0, kRangeSecondVariableByte = 1;
constexpr std::size_t kRangeFirstDecimalsByte = 2, kRangeSecondDecimalsByte = 3;
// Highest codes the lists accept: 0 to 2 for a variable, 0 to 3 for decimals. The fills and
// ValidateInput both test against these limits, so a longer list needs its limit raised here.
constexpr int kRangeLastVariable = 2, kRangeLastDecimals = 3;

void RangeSetupBox(const char* text, const char* caption, unsigned icon) {
    // Without a current plugin the box is shown with an empty window as its owner.
    const Plugin* p = Plugin::Current();
    ui::MessageBox(p ? p->HostWindow() : ui::Window{}, text, caption, ui::kMbOk | icon);
}

// The entered text as a value the instrument can hold (a finite single).
std::optional<float> RangeSetupSingle(const Entries& e, int control) {
    const std::optional<double> v = e.Number(control);
    if (!v) return std::nullopt;
    const float f = static_cast<float>(*v);
    // The test is made on the single, not on the double: 1e39 is finite as a double but becomes
    // infinity here and is refused.
    return std::isfinite(f) ? std::optional<float>(f) : std::nullopt;
}

// A changed group whose values are not all finite singles is refused with
// "数据不合理 ! ! !".
std::function<bool(const Entries&)> SinglesRequired(std::vector<int> group, std::vector<int> values) {
    return [group = std::move(group), values = std::move(values)](const Entries& e) {
        bool changed = false;
        for (int id : group) changed = changed || e.Changed(id);
        // An untouched group passes whatever its boxes hold, so a value the user did not edit
        // cannot block the writing of other groups.
        if (!changed) return true;
        for (int id : values) {
            // This asks whether a value is present, not whether it is nonzero; an entered 0
            // passes.
            if (RangeSetupSingle(e, id)) continue;
            RangeSetupBox(kUnreasonableValueText, kUnreasonableValueCaption, ui::kMbIconWarning);
            return false;
        }
        return true;
    };
}

// A display byte as its list's position; a byte past the list selects nothing.
FieldFormat DisplayByte(std::size_t index, int last) {
    return [index, last](const FillSource& s) {
        FilledValue v;
        v.isSelection = true;
        const int code = s.record.extraBytes[index];
        // With a last code of 2, byte 2 selects position 2 and byte 3 gives -1.
        v.selection = code <= last ? code : -1;
        return v;
    };
}

// `write`, and on its failure the error box `text`.
std::function<bool(const Entries&)> OrErrorBox(std::function<bool(const Entries&)> write, const char* text) {
    // The closure keeps the pointer and not a copy of the characters, so the text must live as
    // long as the edit group does.
    return [write = std::move(write), text](const Entries& e) {
        if (write(e)) return true;
        RangeSetupBox(text, CRangeSetupDlg::kErrorCaption, ui::kMbIconError);
        return false;
    };
}

}  // namespace

RangeUnitOptions CRangeSetupDlg::Form() {
    RangeUnitOptions o;
    o.units = {level::kUnitMetre, level::kUnitCentimetre, level::kUnitMillimetre, level::kUnitGramPerCm3};
    o.firstItemKey = 0;
    // 164 brings the display bytes, which the fills show and the 165 write may send back as read.
    o.readCommands = {14, 15, 128, 164};
    o.unitChangeFailure = {PageText::Literal(kUnitChangeFailedText), PageText::Literal(level::kWarningCaption),
                           ui::kMbIconWarning};
    return o;
}

CRangeSetupDlg::CRangeSetupDlg(const PageEntry& entry) : pages::CRangeSetupDlg(entry) {
    // The unit codes come from the entry's options and not from Form(), so a profile that passes
    // other options changes the unit box too. Their order is the order of the list positions.
    const std::vector<std::uint8_t>& units = entry.options.Get<RangeUnitOptions>().units;
    SetFills({
        {kSerial, Id24Of(&DeviceRecord::sensorSerial)},
        {kUpperRange, FloatOf(&DeviceRecord::upperRange, 3)},
        {kLowerRange, FloatOf(&DeviceRecord::lowerRange, 3)},
        {kUnit, ChoiceOf(&DeviceRecord::pvUnit, std::vector<int>(units.begin(), units.end()))},
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
        {kFirstVariable, DisplayByte(kRangeFirstVariableByte, kRangeLastVariable)},
        {kSecondVariable, DisplayByte(kRangeSecondVariableByte, kRangeLastVariable)},
        {kFirstDecimals, DisplayByte(kRangeFirstDecimalsByte, kRangeLastDecimals)},
        {kSecondDecimals, DisplayByte(kRangeSecondDecimalsByte, kRangeLastDecimals)},
    });
    // The range with its unit (no selection: the unit as read), then the
    // serial number; the range's values must be numbers a single holds.
    std::vector<EditGroup> groups = StandardGroups();
    // The base's write is moved into the wrapper, which then takes its place: the base still
    // builds the request, and only the error box is added. This relies on StandardGroups giving
    // the range first and the serial number second.
    groups.at(0).write = OrErrorBox(std::move(groups.at(0).write), kRangeFailedText);
    // A change to any control of the group has both range values checked, not just the one that
    // was edited.
    groups.at(0).check = SinglesRequired(groups.at(0).controls, {kUpperRange, kLowerRange});
    groups.at(1).write = OrErrorBox(std::move(groups.at(1).write), kSerialFailedText);
    groups.push_back({{kDamping},
                      OrErrorBox(Sends(34, [](RequestWriter& r, const Entries& e) {
                                     // Dereferencing needs a value to be there; the group's check
                                     // below refuses a changed damping that yields none.
                                     r.Float(*RangeSetupSingle(e, kDamping));
                                 }),
                                 kDampingFailedText),
                      SinglesRequired({kDamping}, {kDamping})});
    // All four bytes when any changed; ValidateInput has made sure every
    // list holds a selection.
    groups.push_back({{kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals},
                      [this](const Entries& e) {
                          struct DisplayByteAt {
                              int list;
                              std::size_t byte;
                          };
                          // The row order is the byte order of the request, which differs from the
                          // order of the controls in the group. First variable 2, second variable
                          // 0, first decimals 1 and second decimals 3 go out as 2, 0, 1, 3.
                          static constexpr DisplayByteAt kWritten[] = {
                              {kFirstVariable, kRangeFirstVariableByte},
                              {kSecondVariable, kRangeSecondVariableByte},
                              {kFirstDecimals, kRangeFirstDecimalsByte},
                              {kSecondDecimals, kRangeSecondDecimalsByte},
                          };
                          RequestWriter r;
                          // A list kept as read may have no selection, and its -1 would be cast to
                          // 255; the record's own byte is sent instead.
                          for (const DisplayByteAt& at : kWritten)
                              r.Byte(ListAsRead(at.list) ? Record().extraBytes[at.byte]
                                                         : static_cast<std::uint8_t>(e.Selection(at.list)));
                          // The failure is reported here, so this write is not wrapped in
                          // OrErrorBox, which would put up a second box.
                          if (hart::SendRequest(165, r) == 1) return true;
                          ShowReadFailure();
                          return false;
                      }});
    SetEditGroups(std::move(groups));
    SetWriteForm(WriteForm::StopAtFirstFailure);
}

// ValidateInput and the 165 write must both ask this: a list excused from the selection check has
// to be sent from the record.
bool CRangeSetupDlg::ListAsRead(int control) const {
    const std::vector<int>& kept = Entry().options.Get<RangeUnitOptions>().displayListsAsRead;
    return std::find(kept.begin(), kept.end(), control) != kept.end();
}

void CRangeSetupDlg::InitPage() {
    pages::CRangeSetupDlg::InitPage();
    SetItemText(kCharacteristic, kLinearText);
}

bool CRangeSetupDlg::ValidateInput() {
    GetSettings();
    const Entries& e = CurrentEntries();
    // Catches empty text as well as spaces and tabs. Text such as "abc" gets past this test and is
    // left to the damping group's check.
    if (e.Text(kDamping).find_first_not_of(" \t") == std::string::npos) {
        RangeSetupBox(kNoDampingText, kHintCaption, ui::kMbIconWarning);
        return false;
    }
    struct DisplayList {
        int control;
        int last;
        const char* text;
    };
    static constexpr DisplayList kDisplayLists[] = {
        {kFirstVariable, kRangeLastVariable, kFirstVariableText},
        {kFirstDecimals, kRangeLastDecimals, kFirstDecimalsText},
        {kSecondVariable, kRangeLastVariable, kSecondVariableText},
        {kSecondDecimals, kRangeLastDecimals, kSecondDecimalsText},
    };
    // The first list that fails is the one reported, so the table's order decides which message
    // the user sees.
    for (const DisplayList& list : kDisplayLists) {
        if (ListAsRead(list.control)) continue;
        const int selection = e.Selection(list.control);
        if (selection >= 0 && selection <= list.last) continue;
        RangeSetupBox(list.text, kHintCaption, ui::kMbIconWarning);
        return false;
    }
    // The base's validation runs last, after the page's own tests have passed.
    return pages::CRangeSetupDlg::ValidateInput();
}

}  // namespace tvx::pages::quellan
