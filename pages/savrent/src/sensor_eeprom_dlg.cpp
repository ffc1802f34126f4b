/*
 * Runs the sensor EEPROM page: it shows the sensor type, the limits and the state of both
 * calibration memories, and writes back changes or copies one memory to the other. Reads land in
 * the shared record, and FillControls derives texts and enabled controls from it through two
 * lookup tables. A write goes from OnWrite through CountChanges to WriteChanges; a copy goes
 * through Copy. Both read the instrument again after a successful write and refill the page, so
 * the controls follow the record rather than the request.
 */
#include "tvx/pages/savrent/sensor_eeprom_dlg.h"

#include <array>
#include <cfloat>
#include <cmath>

#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_keys.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/page_wait.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::savrent {

namespace {

using R = hart::DeviceRecord;
using Page = CSensorEepromDlg;

// The unit byte sent with command 132; it must match the unit LimitKpa converts to.
constexpr std::uint8_t kKpa = 12;
// Labels drawn larger than the page's captions.
constexpr std::array<int, 9> kLargeLabels{19021, 19022, 19023, 19024, 19118, 19119, 19120, 19121, 19122};
constexpr int kLargeFontSize = 16;

// Fields left out keep their defaults: no list item, nothing hidden or disabled. Code 48 selects
// no item although item 2 of the list writes 48, so this table and kListCodes are not mirror
// images.
constexpr std::array<SensorTypeRow, 5> kSensorTypes{{
    {.code = 16, .text = "PKD235/PKP731", .listItem = 0},
    {.code = 32, .text = "陶瓷电容", .listItem = 1},
    {.code = 48, .text = "数字化传感器", .listDisabled = true, .sensorLinesHidden = true},
    {.code = hart::kSensorTypeNotSpecified, .text = "未指定类型传感器", .copiesDisabled = true},
    {.code = hart::kSensorTypeNone,
     .text = "未接传感器",
     .listDisabled = true,
     .sensorLinesHidden = true,
     .copiesDisabled = true,
     .limitsDisabled = true},
}};
// Recognised by its address in the settings page's text record, so it has to stay a single object.
// Its code takes no part in the lookup.
constexpr SensorTypeRow kOtherSensorType{.code = 0, .text = "未知传感器"};
// The code written for items 0, 1 and 2 of the type list.
constexpr std::array<std::uint8_t, 3> kListCodes{16, 32, 48};

// The button offered copies from a valid memory to an invalid one, or from sensor to board when
// both are valid. The null text in the last row tells callers to look at calDataConsistent.
constexpr std::array<EepromStateRow, 4> kEepromStates{{
    {0, 0, Page::kInvalidText, Page::kInvalidText, Page::kInconsistentText, 0},
    {0, 1, Page::kInvalidText, Page::kValidText, Page::kInconsistentText, Page::kCopyToSensor},
    {1, 0, Page::kValidText, Page::kInvalidText, Page::kInconsistentText, Page::kCopyToBoard},
    {1, 1, Page::kValidText, Page::kValidText, nullptr, Page::kCopyToBoard},
}};

int SystemBox(const std::string& text, const std::string& caption, unsigned flags) {
    return ui::MessageBox(plugin::BoxOwner(), text, caption, flags);
}

}  // namespace

std::span<const SensorTypeRow> SensorTypes() { return kSensorTypes; }
const SensorTypeRow& OtherSensorType() { return kOtherSensorType; }

const SensorTypeRow& SensorTypeOf(std::uint8_t code) {
    for (const SensorTypeRow& row : kSensorTypes)
        if (row.code == code) return row;
    return kOtherSensorType;
}

// Item 0 gives 16 and item 2 gives 48; -1 or 3 gives the code for an unspecified type. The sign is
// tested before the cast, which would turn -1 into a huge index.
std::uint8_t SensorTypeCodeOf(int listItem) {
    if (listItem >= 0 && static_cast<std::size_t>(listItem) < kListCodes.size())
        return kListCodes[static_cast<std::size_t>(listItem)];
    return hart::kSensorTypeNotSpecified;
}

std::span<const EepromStateRow> EepromStates() { return kEepromStates; }

// Flags must match exactly, so a pair such as 2 and 1 gives null, and callers have to check for
// it.
const EepromStateRow* EepromStateOf(std::uint8_t sensorValid, std::uint8_t boardValid) {
    for (const EepromStateRow& row : kEepromStates)
        if (row.sensorValid == sensorValid && row.boardValid == boardValid) return &row;
    return nullptr;
}

CSensorEepromDlg::CSensorEepromDlg(const plugin::PageEntry& entry) : MenuPage(entry) {
    SetFills({
        {kTypeText, [](const plugin::FillSource& s) { return plugin::FilledValue{SensorTypeOf(s.record.sensorType).text}; }},
        {kTypeList,
         [](const plugin::FillSource& s) {
             plugin::FilledValue v;
             v.isSelection = true;
             v.selection = SensorTypeOf(s.record.sensorType).listItem;
             return v;
         }},
        {kLimitUnit, plugin::UnitOf(&R::sensorLimitUnit)},
        {kUpper, plugin::FloatOf(&R::sensorUpperLimit, 3)},
        {kLower, plugin::FloatOf(&R::sensorLowerLimit, 3)},
    });
    // The bookkeeping of what changed; the writes are OnWrite's.
    SetEditGroups({
        {{kUpper, kLower}, nullptr},
        {{kTypeList}, nullptr},
    });
}

void CSensorEepromDlg::InitPage() {
    OnClick(kWrite, [this] { OnWrite(); });
    OnClick(kCopyToBoard, [this] { OnCopySensorToBoard(); });
    OnClick(kCopyToSensor, [this] { OnCopyBoardToSensor(); });
}

void CSensorEepromDlg::StyleLabels() {
    // The base styling runs first, so the larger size is the last one set.
    MenuPage::StyleLabels();
    for (int id : kLargeLabels)
        if (controls::CColorLabel* label = Label(id)) label->SetFontSize(kLargeFontSize);
}

// ---- Read and fill ----

int CSensorEepromDlg::ReadDevice() {
    hart::StartProgress(2);
    return ReadSensorRecord();
}

// Announces no progress because its callers have already counted these two steps. A failed command
// 14 skips the block read.
int CSensorEepromDlg::ReadSensorRecord() {
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(kLimitsReadCommand) || !plugin::ReadBlock(kSensorRecordBlock)) {
        plugin::ShowReadFailure();
        return 0;
    }
    return 1;
}

// The order is a chain of restrictions: the EEPROM flags may enable a copy button, the sensor type
// may then disable it, and write protection has the last word.
void CSensorEepromDlg::FillControls() {
    // The type list can be changed unless the type says otherwise (ApplyType).
    Item(kTypeList).Enable(true);
    // The declared fills, then what was shown is remembered.
    MenuPage::FillControls();
    ShowEepromStates();
    ApplyType();
    EnableWriteControls();
}

void CSensorEepromDlg::ShowEepromStates() {
    const R& r = Record();
    // Both buttons go off first, so at most one is on afterwards, and none for a flag pair without
    // a row.
    Item(kCopyToBoard).Enable(false);
    Item(kCopyToSensor).Enable(false);
    const EepromStateRow* state = EepromStateOf(r.sensorEepromValid, r.boardEepromValid);
    if (state == nullptr) return;   // the texts stay as they were
    SetItemText(kSensorState, state->sensorText);
    SetItemText(kBoardState, state->boardText);
    const char* consistency = state->consistencyText;
    if (consistency == nullptr) consistency = r.calDataConsistent == 1 ? kConsistentText : kInconsistentText;
    SetItemText(kConsistency, consistency);
    if (state->copyButton != 0) Item(state->copyButton).Enable(true);
}

void CSensorEepromDlg::ApplyType() {
    const SensorTypeRow& type = SensorTypeOf(Record().sensorType);
    if (type.limitsDisabled)
        for (int id : {kUpper, kLower, kWrite}) Item(id).Enable(false);
    if (type.copiesDisabled)
        for (int id : {kCopyToBoard, kCopyToSensor}) Item(id).Enable(false);
    // Show is called with either value, so lines hidden for one sensor type come back when a later
    // read finds another.
    for (int id : {kCopyToBoard, kCopyToSensor, kToBoardNote, kToSensorNote, kSensorCaption, kSensorState,
                   kConsistencyCaption, kConsistency})
        Item(id).Show(!type.sensorLinesHidden);
    Item(kTypeList).Enable(!type.listDisabled);
}

void CSensorEepromDlg::EnableWriteControls() {
    if (Record().writeProtect == 1) {
        for (int id : {kUpper, kLower, kWrite, kCopyToBoard, kCopyToSensor}) Item(id).Enable(false);
        return;
    }
    // Enables as well as disables: a page locked by an earlier read opens again once protection is
    // off and the type allows it.
    const bool limits = !SensorTypeOf(Record().sensorType).limitsDisabled;
    for (int id : {kUpper, kLower, kWrite}) Item(id).Enable(limits);
}

// ---- Write ----

std::optional<float> CSensorEepromDlg::LimitKpa(int control) const {
    const plugin::Entries& e = CurrentEntries();
    const R& r = Record();
    std::optional<double> value;
    // An unchanged limit comes from the record, not from its text: 1.23456 is shown with three
    // decimals and would otherwise go back rounded.
    if (!e.Changed(control)) value = control == kUpper ? r.sensorUpperLimit : r.sensorLowerLimit;
    else value = e.Number(control);
    // Range is checked before the cast to float and again after conversion, since a number that
    // fits in its own unit may not fit in kPa: 1e36 MPa is 1e39 kPa, above FLT_MAX.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > FLT_MAX) return std::nullopt;
    const double kpa = hart::UnitToKpa(r.sensorLimitUnit, static_cast<float>(*value), *Profile().units);
    if (!std::isfinite(kpa) || std::fabs(kpa) > FLT_MAX) return std::nullopt;
    return static_cast<float>(kpa);
}

bool CSensorEepromDlg::LimitsCarryUnread() const {
    const plugin::Entries& e = CurrentEntries();
    if (!e.Changed(kUpper) && !e.Changed(kLower)) return false;
    const hart::HartTransport& t = hart::PluginTransport();
    const R& r = Record();
    // Command 132 sends both limits, so changing just the upper one also sends the lower one from
    // the record. That one, and the unit used to convert both, must have been read.
    return !t.Known(r.sensorLimitUnit) || (!e.Changed(kUpper) && !t.Known(r.sensorUpperLimit)) ||
           (!e.Changed(kLower) && !t.Known(r.sensorLowerLimit));
}

bool CSensorEepromDlg::WriteLimits() {
    // Both limits are converted before the first transaction, so an unusable one stops the write
    // with nothing sent.
    const std::optional<float> upper = LimitKpa(kUpper), lower = LimitKpa(kLower);
    if (!upper || !lower) return false;
    // The sensor module goes back as the instrument holds it, never as a
    // record that has not read it.
    hart::SetRequestLength(0);
    if (!hart::RunHartCommand(kModuleReadCommand)) return false;
    hart::RequestWriter request;
    // After the guard come module, a zero, unit, upper and then lower limit; the order of the
    // calls is the order in the request.
    request.Guard().Byte(Record().sensorModule).Byte(0).Byte(kKpa).Float(*upper).Float(*lower);
    return hart::SendRequest(kLimitsCommand, request) == 1;
}

bool CSensorEepromDlg::WriteType() {
    // With no item selected this writes the code for an unspecified type.
    const hart::CalBlock block{kSensorRecordBlock, SensorTypeCodeOf(CurrentEntries().Selection(kTypeList)), 0};
    return plugin::WriteBlock(block) == 1;
}

void CSensorEepromDlg::OnWrite() {
    const R& r = Record();
    // A warning without a choice: after OK the write goes on.
    if (r.sensorEepromValid == 0 && r.boardEepromValid == 1)
        SystemBox(kBoardToSensorWarning, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
    // Takes in the controls' present contents; the checks below work on these entries.
    GetSettings();
    // A changed limit must be a number that a float holds in kPa: none is
    // ever sent as 0.
    const plugin::Entries& e = CurrentEntries();
    if (LimitsCarryUnread()) {
        // A limit left as shown, or the unit, no read brought: nothing is sent.
        plugin::ShowReadFailure();
        FillControls();
        return;
    }
    for (int id : {kUpper, kLower}) {
        if (e.Changed(id) && !LimitKpa(id)) {
            SystemBox(kLimitsRefusedText, kWarningCaption, ui::kMbOk | ui::kMbIconWarning);
            // Returns without refilling, so the rejected number stays on the page to be corrected.
            return;
        }
    }
    // The refill follows a failed write too, putting back the values the record holds.
    if (CountChanges()) WriteChanges();
    FillControls();
}

bool CSensorEepromDlg::CountChanges() {
    GetSettings();
    const plugin::Entries& e = CurrentEntries();
    const bool limits = e.Changed(kUpper) || e.Changed(kLower);
    const bool type = e.Changed(kTypeList);
    if (!limits && !type) return false;
    // Two steps are the read afterwards, two the limits (commands 128 and 132), one the type.
    // Changing both gives 2 + 2 + 1 = 5.
    hart::StartProgress(2 + (limits ? 2 : 0) + (type ? 1 : 0));
    return true;
}

void CSensorEepromDlg::WriteChanges() {
    const plugin::Entries& e = CurrentEntries();
    const bool limits = e.Changed(kUpper) || e.Changed(kLower);
    const bool type = e.Changed(kTypeList);
    // The type is written after the limits succeeded. If the type then fails, the limits stay
    // written and the page is not read again.
    if ((!limits || WriteLimits()) && (!type || WriteType())) {
        plugin::PageWait(kSettleTime);
        ReadSensorRecord();
    } else {
        plugin::ShowReadFailure();
    }
}

// ---- Copies ----

bool CSensorEepromDlg::ConfirmTwice() const {
    const unsigned question = ui::kMbYesNo | ui::kMbIconWarning;
    // A no to the first question skips the second.
    return SystemBox(kConfirmText, kWarningCaption, question) == ui::kIdYes &&
           SystemBox(kConfirmAgainText, kWarningCaption, question) == ui::kIdYes;
}

void CSensorEepromDlg::Copy(std::uint8_t record) {
    if (!ConfirmTwice()) return;
    // One step for the write and two for ReadSensorRecord.
    hart::StartProgress(3);
    const hart::KeyPair guard = hart::CopyGuard();
    if (!plugin::WriteBlock(hart::CalBlock{record, guard[0], guard[1]}))
        SystemBox(kCopyFailedText, kErrorCaption, ui::kMbOk | ui::kMbIconError);
    // Runs after a failed copy as well, so the states shown come from a new read if that read
    // succeeds.
    ReadSensorRecord();
    FillControls();
}

}  // namespace tvx::pages::savrent
