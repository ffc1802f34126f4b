#include "tvx/pages/damping_display_dlg.h"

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
constexpr int kLastCode = 4;

// Display byte `index` as a list position: codes `lowest` to 4 select their
// own position; any other code selects `otherwise`.
FieldFormat DisplayChoice(std::size_t index, int lowest, int otherwise) {
    return [=](const FillSource& s) {
        const int code = s.record.extraBytes[index];
        FilledValue v;
        v.isSelection = true;
        v.selection = code >= lowest && code <= kLastCode ? code : otherwise;
        return v;
    };
}

// A list position as the code 165 carries: positions `lowest` to 4 as
// themselves, any other (none among them) as 0.
std::uint8_t DisplayCode(int position, int lowest) {
    return static_cast<std::uint8_t>(position >= lowest && position <= kLastCode ? position : 0);
}

}  // namespace

CDampingDisplayDlg::CDampingDisplayDlg(const PageEntry& entry) : MenuPage(entry) {
    SetReadCommands({15, 164});
    SetFills({
        {kDamping, FloatOf(&DeviceRecord::damping, 3)},
        {kCharacteristic, ChoiceOf(&DeviceRecord::transferFunction, {0, 1})},
        {kFirstVariable, DisplayChoice(kFirstVariableByte, 0, -1)},
        {kFirstDecimals, DisplayChoice(kFirstDecimalsByte, 1, 0)},
        {kSecondVariable, DisplayChoice(kSecondVariableByte, 0, -1)},
        {kSecondDecimals, DisplayChoice(kSecondDecimalsByte, 1, 0)},
    });
    SetEditGroups({
        {{kCharacteristic}, Sends(47, [](RequestWriter& r, const Entries& e) {
             r.Byte(e.Selection(kCharacteristic) == 1 ? 1 : 0);
         })},
        {{kDamping}, Sends(34, [](RequestWriter& r, const Entries& e) {
             r.Float(static_cast<float>(*e.Number(kDamping)));
         }),
         NumbersRequired({kDamping}, kUnreasonableValueText, kUnreasonableValueCaption)},
        {{kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals},
         Sends(165, [](RequestWriter& r, const Entries& e) {
             // Without a choice of first variable, the instrument's own byte.
             const int first = e.Selection(kFirstVariable);
             r.Byte(first >= 0 ? DisplayCode(first, 0) : Record().extraBytes[kFirstVariableByte]);
             r.Byte(DisplayCode(e.Selection(kSecondVariable), 1));
             r.Byte(DisplayCode(e.Selection(kFirstDecimals), 1));
             r.Byte(DisplayCode(e.Selection(kSecondDecimals), 1));
         })},
    });
}

void CDampingDisplayDlg::InitPage() {
    for (int list : {kCharacteristic, kFirstVariable, kFirstDecimals, kSecondVariable, kSecondDecimals})
        OnNotify(list, ui::Notify::SelChange, [this] { Item(kUpdateButtonId).SetFocus(); });
}

}  // namespace tvx::pages
