/*
 * Runs two pages that edit numbered probe parameters, read with command 144 and written with 145.
 * The first page declares a write for each editable parameter in its edit groups. The second also
 * handles the connection flag of the second float, which is one bit of block 0, so it leaves the
 * groups without writes and does them itself in a fixed order. Its flagsRead_ records whether the
 * latest read brought the flag bytes, and both the filling and the enabling of controls depend on
 * it.
 */
#include "tvx/pages/corvel/elvaro_probe_pages.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tvx/hart/codecs.h"
#include "tvx/hart/families/elvaro_record.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_options.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::corvel::elvaro {

using tvx::hart::DeviceRecord;
using tvx::hart::RequestWriter;
using tvx::pages::PageRead;
using tvx::plugin::Entries;
using tvx::plugin::FieldFill;
using tvx::plugin::FilledValue;
using tvx::plugin::FillSource;

namespace {

constexpr int kProbeWriteCommand = 145;
// The note and the unit labels of page 8.1, drawn larger than its captions.
constexpr int kProbeNote = 19025;
constexpr int kProbeUnitLabels[] = {19026, 19027, 19028, 19029};
constexpr int kProbeLargeFont = 16;
constexpr int kSecondFloatUnitLabels[] = {19020, 19021, 19022, 19023};

// The returned function keeps its own copy of the number, so it can outlive this call. A parameter
// that is not known yields the unread value instead of a number left in the record.
tvx::plugin::FieldFormat ProbeParamText(std::uint8_t number) {
    return [number](const FillSource& s) {
        // Bound by reference, so that Known is asked about the record's own field and not about a
        // local copy.
        const float& value = s.record.probeParams.at(number);
        if (!s.Known(value)) return tvx::plugin::UnreadValue();
        return FilledValue{tvx::hart::FormatFloat(value, 6)};
    };
}

// A typed value as the float it is sent as: nothing for an empty or
// non-numeric text, or one no float holds.
std::optional<float> ProbeTyped(const Entries& e, int control) {
    const std::optional<double> v = e.Number(control);
    // The range is tested before the cast, since converting a double outside float's range is
    // undefined: 1e39 is finite as a double but beyond FLT_MAX, about 3.4e38, and is refused.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return std::nullopt;
    return static_cast<float>(*v);
}

// 145: guard, the parameter's number, its unit, the value.
bool WriteProbeParam(std::uint8_t number, std::uint8_t unit, const Entries& e, int control) {
    const std::optional<float> value = ProbeTyped(e, control);
    if (!value) return false;   // refused by the group's check before anything was sent
    RequestWriter r;
    // The calls append in order, so their sequence is the layout of the request.
    r.Guard().Byte(number).Byte(unit).Float(*value);
    return tvx::hart::SendRequest(kProbeWriteCommand, r) == 1;
}

std::function<bool(const Entries&)> ProbeNumbersRequired(int control) {
    return tvx::plugin::NumbersRequired({control}, tvx::pages::kUnreasonableValueText,
                                        tvx::pages::kUnreasonableValueCaption);
}

// One read for each number, in the order given, because a request of command 144 names a single
// parameter.
std::vector<PageRead> ProbeReads(std::initializer_list<std::uint8_t> numbers) {
    std::vector<PageRead> reads;
    for (std::uint8_t n : numbers) reads.push_back(PageRead::Bytes(144, {n}));
    return reads;
}

}  // namespace

// ---- 8.1 ----

CProbeParamDlg::CProbeParamDlg(const tvx::plugin::PageEntry& entry) : MenuPage(entry) {
    namespace h = tvx::hart;
    SetFills({
        {kRodLength, ProbeParamText(h::kProbeRodLength)},
        {kSpeedOfSound, ProbeParamText(h::kProbeSpeedOfSound)},
        {kBottomOffset, ProbeParamText(h::kProbeBottomOffset)},
        {kMinimumLevel, ProbeParamText(h::kProbeMinimumLevel)},
    });
    // The speed of sound the instrument reported must be plausible before
    // anything is written, changed parameters or not.
    const auto speedChecked = [](const Entries& e) {
        // Both bounds are included. Text without a number is refused as well, so a speed that was
        // not read blocks the writes.
        const std::optional<double> speed = e.Number(kSpeedOfSound);
        if (speed && *speed >= 0.0 && *speed <= kHighestSpeedOfSound) return true;
        ui::MessageBox(tvx::plugin::BoxOwner(), kSpeedOfSoundRefusalText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
        return false;
    };
    // The speed of sound comes first with a check but no write: it is shown and tested, not sent.
    // The other groups each pair one parameter's write with the check that its text is a number.
    SetEditGroups({
        {{kSpeedOfSound}, {}, speedChecked},
        {{kRodLength},
         [](const Entries& e) { return WriteProbeParam(h::kProbeRodLength, kProbeLengthUnit, e, kRodLength); },
         ProbeNumbersRequired(kRodLength)},
        {{kBottomOffset},
         [](const Entries& e) { return WriteProbeParam(h::kProbeBottomOffset, kProbeLengthUnit, e, kBottomOffset); },
         ProbeNumbersRequired(kBottomOffset)},
        {{kMinimumLevel},
         [](const Entries& e) { return WriteProbeParam(h::kProbeMinimumLevel, kProbeLengthUnit, e, kMinimumLevel); },
         ProbeNumbersRequired(kMinimumLevel)},
    });
    // The writes follow the group order: rod length, bottom offset, minimum level. If the second
    // fails, the first stays written and the third is not sent.
    SetWriteForm(tvx::plugin::WriteForm::StopAtFirstFailure);
}

int CProbeParamDlg::ReadDevice() {
    namespace h = tvx::hart;
    return tvx::pages::RunPageReads(
        ProbeReads({h::kProbeRodLength, h::kProbeBottomOffset, h::kProbeMinimumLevel, h::kProbeSpeedOfSound}), false);
}

void CProbeParamDlg::InitPage() {
    for (int id : kProbeUnitLabels)
        if (auto* label = Label(id)) label->SetFontSize(kProbeLargeFont);
    if (auto* note = Label(kProbeNote)) note->SetFontSize(kProbeLargeFont);
}

// ---- 8.2 ----

CSecondFloatDlg::CSecondFloatDlg(const tvx::plugin::PageEntry& entry) : MenuPage(entry) {
    namespace h = tvx::hart;
    std::vector<FieldFill> fills = {
        {kConnection, [this](const FillSource& s) {
             // The flag of a block 0 this show did not read selects nothing.
             if (!flagsRead_) return tvx::plugin::UnreadValue(true);
             FilledValue v;
             // Marks the value as a list position instead of text. Any flag value other than 1
             // selects the item for not connected.
             v.isSelection = true;
             v.selection = s.record.secondFloatConnected == 1 ? kConnectedItem : kNotConnectedItem;
             return v;
         }},
        {kRangeLower, ProbeParamText(h::kProbeSecondRangeLower)},
        {kRangeUpper, ProbeParamText(h::kProbeSecondRangeUpper)},
        {kAlarmLower, ProbeParamText(h::kProbeSecondAlarmLower)},
        {kAlarmUpper, ProbeParamText(h::kProbeSecondAlarmUpper)},
    };
    // The limits are in the primary variable's unit, which can differ from one read to the next,
    // so these labels are filled from the record like fields.
    for (int id : kSecondFloatUnitLabels)
        fills.push_back({id, [](const FillSource& s) { return FilledValue{std::string(h::UnitName(s.record.pvUnit, s.units))}; }});
    SetFills(std::move(fills));
    // The groups keep what the fill showed and refuse what is no number;
    // the writes are WriteChanges'.
    SetEditGroups({
        {{kConnection}, {}},
        {{kRangeLower}, {}, ProbeNumbersRequired(kRangeLower)},
        {{kRangeUpper}, {}, ProbeNumbersRequired(kRangeUpper)},
        {{kAlarmLower}, {}, ProbeNumbersRequired(kAlarmLower)},
        {{kAlarmUpper}, {}, ProbeNumbersRequired(kAlarmUpper)},
    });
}

int CSecondFloatDlg::ReadDevice() {
    namespace h = tvx::hart;
    // Block 0 goes first, so a failure at one of the limits can still leave the connection flag
    // known; that is why flagsRead_ is set apart from the result.
    std::vector<PageRead> reads = {PageRead::Block(0)};
    for (PageRead& r : ProbeReads({h::kProbeSecondRangeLower, h::kProbeSecondRangeUpper, h::kProbeSecondAlarmLower,
                                   h::kProbeSecondAlarmUpper}))
        reads.push_back(std::move(r));
    const int result = tvx::pages::RunPageReads(reads, false);
    // The reads took block 0's bytes back first: known now only when its
    // answer brought them whole.
    flagsRead_ = FlagsKnown();
    return result;
}

bool CSecondFloatDlg::FlagsKnown() const {
    // The block number is compared because calBlock can hold another block's bytes, which must not
    // pass for the flags.
    const tvx::hart::CalBlock& b = Record().calBlock;
    return b.blockNumber == 0 && tvx::hart::PluginTransport().Known(b.param1) &&
           tvx::hart::PluginTransport().Known(b.param2);
}

void CSecondFloatDlg::FillControls() {
    // The base class fills first; the enabling afterwards depends on the record and flagsRead_,
    // not on what the controls show.
    MenuPage::FillControls();
    EnableForState();
}

void CSecondFloatDlg::EnableForState() {
    const bool writable = Record().writeProtect != 1;
    // Taken from the record and not from the list, so choosing "connected" does not by itself open
    // the limits; the instrument has to report it.
    const bool connected = flagsRead_ && Record().secondFloatConnected == 1;
    for (int id : {kConnection, tvx::plugin::kReadButtonId, tvx::plugin::kUpdateButtonId}) Item(id).Enable(writable);
    for (int id : {kRangeLower, kRangeUpper, kAlarmLower, kAlarmUpper}) Item(id).Enable(writable && connected);
}

int CSecondFloatDlg::CountChangedItems() {
    const Entries& e = CurrentEntries();
    // Has to use the same conditions as WriteChanges, or the count and the work drift apart. A new
    // connection state counts as kConnectionSteps, since it takes more than one request, and each
    // changed limit as one: with two limits the sum is kConnectionSteps + 2.
    int count = e.Changed(kConnection) && e.Selection(kConnection) >= 0 ? kConnectionSteps : 0;
    for (int id : {kRangeLower, kRangeUpper, kAlarmLower, kAlarmUpper})
        if (e.Changed(id)) ++count;
    return count;
}

bool CSecondFloatDlg::WriteConnection(bool connected) {
    // Both flag bytes go back as this answer brought them.
    if (!tvx::plugin::ReadBlock(0) || !FlagsKnown()) return false;
    const tvx::hart::CalBlock& read = Record().calBlock;
    // The block number keeps its initial value, which has to be 0 for the flags to go back where
    // they came from.
    tvx::hart::CalBlock block{};
    block.param1 = read.param1;
    // Setting or clearing touches this one bit and returns the other seven as just read. The casts
    // are needed because the operators work on int.
    block.param2 = connected ? static_cast<std::uint8_t>(read.param2 | tvx::hart::kSecondFloatConnectedBit)
                             : static_cast<std::uint8_t>(read.param2 & ~tvx::hart::kSecondFloatConnectedBit);
    if (!tvx::plugin::WriteBlock(block)) return false;
    tvx::hart::CalBlock closing{};
    // Block 255 is sent only after block 0 was accepted, and the change counts as done only when
    // both writes succeed.
    closing.blockNumber = 255;
    return tvx::plugin::WriteBlock(closing) != 0;
}

void CSecondFloatDlg::WriteChanges() {
    namespace h = tvx::hart;
    const Entries& e = CurrentEntries();
    // A changed list or limit beside a field this show did not read left
    // as it was: nothing is written, the read-failure box says why.
    if (AnyChangedGroupUnread()) {
        RefuseUnread();
        return;
    }
    // One result runs through all the steps: the connection goes first, and after a failure the
    // remaining limits are skipped. What was written before the failure stays written, and a
    // single box reports it at the end.
    bool ok = true;
    if (e.Changed(kConnection) && e.Selection(kConnection) >= 0)
        ok = WriteConnection(e.Selection(kConnection) == kConnectedItem);
    const std::pair<int, std::uint8_t> limits[] = {
        {kRangeLower, h::kProbeSecondRangeLower},
        {kRangeUpper, h::kProbeSecondRangeUpper},
        {kAlarmLower, h::kProbeSecondAlarmLower},
        {kAlarmUpper, h::kProbeSecondAlarmUpper},
    };
    // The unit sent with each limit is the primary variable's, the same one the labels beside the
    // fields show.
    for (const auto& [control, number] : limits)
        if (ok && e.Changed(control)) ok = WriteProbeParam(number, Record().pvUnit, e, control);
    if (!ok) ui::MessageBox(tvx::plugin::BoxOwner(), kCommandFailedText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

}  // namespace tvx::pages::corvel::elvaro
