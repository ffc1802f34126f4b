/*
 * Trims the sensor at its upper or lower point and shows what the device holds for each. The edit
 * texts are mirrored in members_, keyed by control id: a send first takes the entries in, the
 * device's answers then replace some of them, and ShowMembers writes them back. Both operations
 * read the state block to learn whether a point is trimmed, then a point's own block for its two
 * values. These answers share Record().calBlock, so each must be used before the next block is
 * read.
 */
#include "tvx/pages/sensor_trim_dlg.h"

#include "controls/message_box.h"
#include "plain_box.h"
#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/hart/units.h"
#include "tvx/pages/calibrate_options.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/point_memory.h"
#include "tvx/texts/texts.h"
#include "zero_trim_steps.h"

namespace tvx::pages {

namespace {

constexpr int kUpperTrimCommand = 130, kLowerTrimCommand = 131;
using calibrate::kStateBlock;
constexpr std::uint8_t kUpperBlock = 7, kLowerBlock = 6;
// Separate bits in param1 of the state block: 0x18 means both points are trimmed, 0x10 only the
// lower one.
constexpr std::uint8_t kUpperTrimDone = 0x08, kLowerTrimDone = 0x10;
constexpr int kEdits[] = {CSensorTrimDlg::kValue,      CSensorTrimDlg::kUpperState, CSensorTrimDlg::kUpperFirst,
                          CSensorTrimDlg::kUpperSecond, CSensorTrimDlg::kLowerState, CSensorTrimDlg::kLowerFirst,
                          CSensorTrimDlg::kLowerSecond};

}  // namespace

CSensorTrimDlg::CSensorTrimDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    // Command 1 brings the PV unit up to date.
    SetReadCommands({1});
}

void CSensorTrimDlg::InitPage() {
    OnClick(kSendButton, [this] { OnSendTrim(); });
    OnClick(kReadButton, [this] { OnReadTrimData(); });
}

// Returns null for a block that belongs to neither point. The columns are static, so the pointer
// stays valid after the call.
const CSensorTrimDlg::Column* CSensorTrimDlg::ColumnOf(int block) {
    static constexpr Column kUpper{kUpperState, kUpperFirst, kUpperSecond};
    static constexpr Column kLower{kLowerState, kLowerFirst, kLowerSecond};
    if (block == kUpperBlock) return &kUpper;
    if (block == kLowerBlock) return &kLower;
    return nullptr;
}

bool CSensorTrimDlg::UnitKnown() const { return hart::PluginTransport().Known(Record().pvUnit); }

void CSensorTrimDlg::FillControls() {
    // No point is preselected: OnSendTrim sends nothing for -1, so the user has to choose one
    // first.
    GetCombo(kPoint).SetCurSel(-1);
    for (int id : kEdits) SetItemText(id, "");
    // A unit no read brought shows empty.
    const std::string unit = !UnitKnown()                         ? std::string()
                             : plugin::IsPvUnitSpecial(Record()) ? std::string("kPa")
                                                                 : UnitText(Record().pvUnit);
    for (int id : {kValueUnit, kLowerFirstUnit, kLowerSecondUnit, kUpperFirstUnit, kUpperSecondUnit})
        SetItemText(id, unit);
    EnableWriteControls();
}

void CSensorTrimDlg::ShowMembers() {
    for (int id : kEdits) SetItemText(id, members_[id]);
}

void CSensorTrimDlg::TakeEntries() {
    for (int id : kEdits) members_[id] = GetItemText(id);
}

// Must run right after the point's block was read, since it converts whatever calBlock holds at
// that moment.
void CSensorTrimDlg::TakeBlockValues(const Column& column) {
    const hart::CalBlock& b = Record().calBlock;
    const plugin::ValueConversion& conversion = Entry().options.Get<SensorTrimOptions>().conversion;
    const plugin::ConversionInputs inputs{*Profile().units, Record()};
    const int pvUnit = Record().pvUnit;
    // Values in a unit no read brought are not shown.
    if (!UnitKnown()) {
        members_[column.first].clear();
        members_[column.second].clear();
        return;
    }
    members_[column.first] = hart::FormatFloat(static_cast<float>(conversion.ToShown(pvUnit, b.value1, inputs)), 3);
    members_[column.second] = hart::FormatFloat(static_cast<float>(conversion.ToShown(pvUnit, b.value2, inputs)), 3);
}

void CSensorTrimDlg::OnSendTrim() {
    // Saved before TakeEntries overwrites it; a failed trim puts this value back in place of the
    // one just typed.
    const std::string previous = members_[kValue];
    TakeEntries();
    // The trim goes in the PV unit: without one read, nothing is sent.
    if (!UnitKnown()) {
        plugin::ShowReadFailure();
        ShowMembers();
        return;
    }
    if (plugin::IsPvUnitSpecial(Record())) {
        calibrate::PlainBox(kSpecialUnitText);
        return;
    }
    // An empty or non-numeric value is refused; it is never sent as 0.
    const std::optional<float> value = calibrate::FiniteFloat(plugin::ParseNumber(members_[kValue]));
    if (!value) {
        calibrate::PlainBox(Entry().options.Get<SensorTrimOptions>().emptyValueText);
        return;
    }
    const int point = GetCombo(kPoint).GetCurSel();
    if (point != 0 && point != 1) {
        ShowMembers();
        return;
    }
    // Three requests follow: the trim, the state block and the block of the trimmed point.
    hart::StartProgress(3);
    const bool upper = point == 0;
    bool ok = hart::SendRequest(upper ? kUpperTrimCommand : kLowerTrimCommand,
                                hart::RequestWriter().RecordByte(Record().pvUnit).Float(*value)) == 1;
    if (ok) {
        const Column& trimmed = *ColumnOf(upper ? kUpperBlock : kLowerBlock);
        // Starts as the state shown so far, which remains if the state block cannot be read. It
        // waits in a local until the point's block has arrived too.
        std::string state = members_[trimmed.state];
        if (plugin::ReadBlock(kStateBlock)) {
            state = Record().calBlock.param1 != 0 ? kCalibratedText : kNotCalibratedText;
        } else {
            ok = false;   // goes on, but the trim counts as failed
        }
        if (plugin::ReadBlock(upper ? kUpperBlock : kLowerBlock)) {
            // The column follows the block number in the answer, not the one asked for; a block
            // without a column changes no field.
            if (const Column* column = ColumnOf(Record().calBlock.blockNumber)) {
                members_[column->state] = state;
                TakeBlockValues(*column);
            }
        } else {
            ok = false;
        }
    }
    // Covers a refused trim and a failed read-back alike, so the device may already have taken the
    // trim when this message appears.
    if (!ok) {
        members_[kValue] = previous;
        controls::ShowMessageBox(kTrimFailedText, texts::Warnings().warnTitle, controls::kBoxNotice);
    }
    ShowMembers();
}

void CSensorTrimDlg::OnReadTrimData() {
    hart::StartProgress(3);
    std::string upperState = kNotCalibratedText;
    std::string lowerState = kNotCalibratedText;
    if (!plugin::ReadBlock(kStateBlock)) {
        plugin::ShowReadFailure();
        ShowMembers();
        return;
    }
    // Copied now, because reading the point blocks replaces param1.
    const std::uint8_t flags = Record().calBlock.param1;
    if (flags & kUpperTrimDone) upperState = kCalibratedText;
    if (flags & kLowerTrimDone) lowerState = kCalibratedText;
    bool ok = true;
    // State and values change together, and only when the block was read. A failure here does not
    // stop the upper point from being read, and one box at the end reports either or both.
    if (plugin::ReadBlock(kLowerBlock)) {
        members_[kLowerState] = lowerState;
        TakeBlockValues(*ColumnOf(kLowerBlock));
    } else {
        ok = false;
    }
    if (plugin::ReadBlock(kUpperBlock)) {
        members_[kUpperState] = upperState;
        TakeBlockValues(*ColumnOf(kUpperBlock));
    } else {
        ok = false;
    }
    if (!ok) plugin::ShowReadFailure();
    ShowMembers();
}

}  // namespace tvx::pages
