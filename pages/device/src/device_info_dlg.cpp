/*
 * Builds a page of device data from the menu entry's options. The constructor turns them into a
 * read sequence and a table that pairs each control with a formatter for one field of the record.
 * The two overrides add to a fill: ValuesFormatted warns about a software revision above the
 * entry's limit, and FillControls passes the revision's lowest bit on to a flag held in the
 * options.
 */
#include "tvx/pages/device_info_dlg.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "tvx/pages/device_info_options.h"
#include "ui/app.h"

namespace tvx::pages {

using hart::DeviceRecord;
using namespace plugin;

namespace {
constexpr int kStandardReadCommands[] = {0, 12, 14, 15};

// An empty list stands for the standard commands, so an entry cannot use it to ask for no reads at
// all.
std::vector<int> ReadCommandsOf(const DeviceInfoOptions& options) {
    if (!options.readCommands.empty()) return options.readCommands;
    return std::vector<int>(std::begin(kStandardReadCommands), std::end(kStandardReadCommands));
}
}  // namespace

CDeviceInfoDlg::CDeviceInfoDlg(const PageEntry& entry) : MenuPage(entry) {
    const DeviceInfoOptions& options = entry.options.Get<DeviceInfoOptions>();
    // The commands, the first of them sent whatever the result, then a
    // family's block (one more step of the same progress run) only after
    // they all succeeded.
    ReadSequence read;
    for (int command : ReadCommandsOf(options)) read.steps.push_back(Reads(command));
    // The cap keeps the count within the commands: an option of 9 with four commands gives 4. It
    // is taken before the block is appended, so the block is not counted in.
    read.sentWhateverTheResult = std::min(options.sentWhateverTheResult, read.steps.size());
    if (options.blockAfterRead)
        read.steps.push_back(ReadsBlock(*options.blockAfterRead, [byte = options.blockByte] {
            if (byte) *byte = Record().calBlock.param1;
            return true;
        }));
    SetReadSequence(std::move(read));
    SetFills({
        {19007, RecordTextOf(&DeviceRecord::message)},
        {19008, UnitOf(&DeviceRecord::sensorLimitUnit)},
        {19009, FloatOf(&DeviceRecord::sensorUpperLimit, 3)},
        {19010, FloatOf(&DeviceRecord::sensorLowerLimit, 3)},
        {19011, FloatOf(&DeviceRecord::sensorMinSpan, 3)},
        {19012, Id24Of(&DeviceRecord::sensorSerial)},
        {19013, UnitOf(&DeviceRecord::pvUnit)},
        {19014, FloatOf(&DeviceRecord::upperRange, 3)},
        {19015, FloatOf(&DeviceRecord::lowerRange, 3)},
        {19016, FloatOf(&DeviceRecord::damping, 3)},
        {19017, TransferFunctionOf(&DeviceRecord::transferFunction)},
    });
    if (options.rangeUnitControl != 0) AddFills({{options.rangeUnitControl, UnitOf(&DeviceRecord::rangeUnit)}});
    for (const FieldFill& fill : options.moreFills) AddFills({fill});
}

void CDeviceInfoDlg::ValuesFormatted() {
    // The record's revision counts even after a failed read, so a first read
    // whose command 0 failed (revision still 0) never warns.
    const DeviceInfoOptions& options = Entry().options.Get<DeviceInfoOptions>();
    if (Record().softwareRevision > options.softwareRevisionLimit && revisionWarned_ == 0) {
        // Set before the box opens, so a fill that ran while the box is still up would not open a
        // second one. With a limit of 16, revision 16 stays quiet and 17 warns.
        revisionWarned_ = 1;
        ui::MessageBox(GetWindow(), kRevisionWarningText, kRevisionWarningCaption,
                       ui::kMbOk | ui::kMbIconWarning);
    }
}

void CDeviceInfoDlg::FillControls() {
    MenuPage::FillControls();
    // An even revision stores 1 and an odd one 0: 16 gives 1, 17 gives 0. An entry without the
    // flag skips this.
    if (const auto& flag = Entry().options.Get<DeviceInfoOptions>().sensorConfigPageFlag)
        *flag = (Record().softwareRevision & 1) == 0 ? 1 : 0;
}

}  // namespace tvx::pages
