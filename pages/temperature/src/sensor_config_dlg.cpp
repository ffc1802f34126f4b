/*
 * Shows the sensor setup of a temperature transmitter and writes the changed setup back. A fill
 * turns the device record into control contents, marks the items that no read brought, and keeps a
 * snapshot of what was shown. The write compares the controls with that snapshot: it refuses items
 * still unread, sends nothing when nothing changed, and otherwise sends the whole configuration in
 * one request with follow-up writes. One table of sensor types ties list position, device code,
 * limits and unit together, and both directions go through it. Nearly every path through the write
 * handler ends in a new fill, which renews the snapshot.
 */
#include "tvx/pages/temperature/sensor_config_dlg.h"

#include <cmath>

#include "tvx/hart/codecs.h"
#include "tvx/hart/hart_transport.h"
#include "tvx/pages/configure_texts.h"
#include "tvx/pages/temperature/temperature_units.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::temperature {

using hart::RequestWriter;
using plugin::PageText;

namespace {

constexpr std::uint8_t kThermocoupleBit = 0x80;
constexpr int kResistanceClass = 0, kThermocoupleClass = 1;
constexpr int kReadCommands[] = {15, 14, 144};
constexpr int kInputWrite = 145, kPvUnitWrite = 44, kAlarmLimitsWrite = 139;
constexpr std::uint8_t kCalibrationStateBlock = 0, kClosingBlock = 255;
// Keeping the sensor takes four requests: 145, 44, 14 and 15. A new sensor adds two block writes
// and 139, which makes seven. The progress count has to follow any change to WriteConfiguration.
constexpr int kStepsKeepingSensor = 4, kStepsNewSensor = 7;

// Each row holds the class, the position in that class's list, the device code, the upper and
// lower limit, and the unit. A resistance code equals its position; a thermocouple code is 128
// plus the position, so position 3 has code 131. Positions must stay in step with the order of the
// item lists, because a list selection is looked up here by its index.
constexpr SensorType kTypes[] = {
    {false, 0, 0, 850.0f, -200.0f, kDegC},    {false, 1, 1, 850.0f, -200.0f, kDegC},
    {false, 2, 2, 850.0f, -200.0f, kDegC},    {false, 3, 3, 850.0f, -200.0f, kDegC},
    {false, 4, 4, 300.0f, 0.0f, kOhm},        {false, 5, 5, 500.0f, 0.0f, kOhm},
    {false, 6, 6, 5000.0f, 0.0f, kOhm},
    {true, 0, 128, 1000.0f, -200.0f, kDegC},  {true, 1, 129, 1200.0f, -210.0f, kDegC},
    {true, 2, 130, 1820.0f, 150.0f, kDegC},   {true, 3, 131, 1372.0f, -200.0f, kDegC},
    {true, 4, 132, 1300.0f, -200.0f, kDegC},  {true, 5, 133, 1768.0f, 0.0f, kDegC},
    {true, 6, 134, 1768.0f, 0.0f, kDegC},     {true, 7, 135, 400.0f, -200.0f, kDegC},
    {true, 8, 136, 60.0f, -60.0f, kMillivolt}, {true, 9, 137, 100.0f, -100.0f, kMillivolt},
    {true, 10, 138, 1000.0f, -1000.0f, kMillivolt},
};

std::vector<PageText> Literals(std::initializer_list<const char*> texts) {
    std::vector<PageText> out;
    for (const char* t : texts) out.push_back(PageText::Literal(t));
    return out;
}

// Builds consecutive language keys: first 2001 and count 7 give IDC_LIST2001 to IDC_LIST2007.
std::vector<PageText> Keys(int first, int count) {
    std::vector<PageText> out;
    for (int i = 0; i < count; ++i) out.push_back(PageText::Key("", "IDC_LIST" + std::to_string(first + i)));
    return out;
}

// Without a current plugin there is no host window to ask for, so the page's own window owns the
// box.
ui::Window BoxOwner(const ui::Dialog& page) {
    const plugin::Plugin* p = plugin::Plugin::Current();
    return p ? p->HostWindow() : page.GetWindow();
}

// A typed number as the request carries it: a finite single float.
std::optional<float> TypedFloat(const std::string& text, double widenedBy = 0.0) {
    const std::optional<double> v = plugin::ParseNumber(text);
    if (!v) return std::nullopt;
    // The margin is added in double before the narrowing, so the finiteness check covers the very
    // value that goes into the request.
    const float f = static_cast<float>(*v + widenedBy);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

}  // namespace

std::span<const SensorType> SensorTypes() { return kTypes; }

// Returns null for a code without a row, such as 7. The pointer refers to the static table and
// stays valid for the life of the program.
const SensorType* SensorTypeOfCode(std::uint8_t code) {
    for (const SensorType& t : kTypes)
        if (t.code == code) return &t;
    return nullptr;
}

// Callers may pass a combo selection straight in: -1, for no choice, matches no row and gives
// null.
const SensorType* SensorTypeAt(bool thermocouple, int position) {
    for (const SensorType& t : kTypes)
        if (t.thermocouple == thermocouple && t.position == position) return &t;
    return nullptr;
}

std::vector<PageText> SensorConfigOptions::FixedResistanceItems() {
    return Literals({"Pt50", "Pt100", "Pt500", "Pt1000", "0~600 (ohm)", "0~5000 (ohm)"});
}

std::vector<PageText> SensorConfigOptions::FixedThermocoupleItems() {
    return Literals({"E", "J", "B", "K", "N", "R", "S", "T", "-128 ~ 128 (mV)", "-1024 ~ 1024 (mV)"});
}

std::vector<PageText> SensorConfigOptions::FixedColdJunctionItems() {
    return Literals({"关闭冷端补偿", "开启外部冷补", "开启内部冷补"});
}

// Seven resistance and eleven thermocouple items match the table's positions 0 to 6 and 0 to 10,
// so each table row has an entry. The fixed lists are one item shorter each, and FillSensorList
// allows for that.
SensorConfigOptions SensorConfigOptions::FromLanguageFile() {
    SensorConfigOptions o;
    o.resistanceItems = Keys(2001, 7);
    o.thermocoupleItems = Keys(3001, 11);
    o.coldJunctionItems = Keys(5001, 2);
    return o;
}

CSensorConfigDlg::CSensorConfigDlg(const plugin::PageEntry& entry) : MenuPage(entry) {}

void CSensorConfigDlg::InitPage() {
    OnNotify(kClass, ui::Notify::SelChange, [this] { OnSensorTypeChange(); });
    OnNotify(kSensor, ui::Notify::SelChange, [this] { OnSensorListChange(); });
    OnNotify(kWiring, ui::Notify::SelChange, [this] { OnWiringChange(); });
    OnNotify(kColdJunction, ui::Notify::SelChange, [this] { Item(kReadButton).SetFocus(); });
    OnClick(kReadButton, [this] { OnReadButton(); });
    OnClick(kWriteButton, [this] { OnWrite(); });
}

void CSensorConfigDlg::LoadComboLists() {
    MenuPage::LoadComboLists();
    const SensorConfigOptions& o = Entry().options.Get<SensorConfigOptions>();
    ui::ComboBox classes = GetCombo(kClass);
    classes.ResetContent();
    for (const char* key : {"IDC_LIST1001", "IDC_LIST1002"}) classes.AddString(Text(key));
    ui::ComboBox wiring = GetCombo(kWiring);
    wiring.ResetContent();
    for (int n = 1; n <= kWiringCount; ++n) wiring.AddString(Text("IDC_LIST" + std::to_string(4000 + n)));
    ui::ComboBox coldJunction = GetCombo(kColdJunction);
    coldJunction.ResetContent();
    for (const PageText& item : o.coldJunctionItems) coldJunction.AddString(item.Resolve(Section()));
    // The sensor list stays empty here because its items depend on the class; FillSensorList adds
    // them.
    GetCombo(kSensor).ResetContent();
}

// ---- Read and fill ----

int CSensorConfigDlg::ReadDevice() {
    hart::StartProgress(static_cast<int>(std::size(kReadCommands)));
    hart::SetRequestLength(0);
    bool all = true;
    // The command stands before "&& all", so a failed read does not keep the later ones from
    // running; the result still reports the failure.
    for (int command : kReadCommands) all = hart::RunHartCommand(command) != 0 && all;
    return all ? 1 : 0;
}

bool CSensorConfigDlg::Thermocouple() const { return GetCombo(kClass).GetCurSel() == kThermocoupleClass; }

// Rebuilds the list for one class and selects the record's sensor if it belongs there. After a
// change to the other class nothing is selected, and the user has to choose before a write is
// accepted.
void CSensorConfigDlg::FillSensorList(bool thermocouple) {
    const SensorConfigOptions& o = Entry().options.Get<SensorConfigOptions>();
    const std::vector<PageText>& items = thermocouple ? o.thermocoupleItems : o.resistanceItems;
    ui::ComboBox sensors = GetCombo(kSensor);
    sensors.ResetContent();
    for (const PageText& item : items) sensors.AddString(item.Resolve(Section()));
    // A code no read brought chooses no sensor.
    const std::uint8_t& code = Record().inputConfig.sensorCode;
    const SensorType* present = hart::PluginTransport().Known(code) ? SensorTypeOfCode(code) : nullptr;
    // The position is checked against the list really loaded: code 6 has position 6, but a list of
    // six items ends at 5, so it is shown as no choice.
    const bool listed = present && present->thermocouple == thermocouple &&
                        present->position < static_cast<int>(items.size());
    sensors.SetCurSel(listed ? present->position : -1);
    SetItemText(kSensorCaption, thermocouple ? kThermocoupleCaption : kResistanceCaption);
}

void CSensorConfigDlg::SetUnitLabels(const std::string& unit) {
    SetItemText(kUpperUnit, unit);
    SetItemText(kLowerUnit, unit);
}

void CSensorConfigDlg::FillControls() {
    const hart::DeviceRecord& r = Record();
    const hart::InputConfig& in = r.inputConfig;
    const hart::HartTransport& t = hart::PluginTransport();
    // What no read of this showing brought shows nothing; the write does
    // not send it left as it is.
    unread_ = {!t.Known(in.sensorCode),     !t.Known(in.wiringCode), !t.Known(in.coldJunctionCode),
               !t.Known(in.leadResistance), !t.Known(r.pvUnit) || !t.Known(r.sensorUpperLimit),
               !t.Known(r.pvUnit) || !t.Known(r.sensorLowerLimit)};
    // The top bit of the code gives the class: 131 is 0x83 and counts as a thermocouple, 3 does
    // not.
    const bool thermocouple = (in.sensorCode & kThermocoupleBit) != 0;
    // 1. and 2. The class and its list.
    GetCombo(kClass).SetCurSel(unread_.sensor ? -1 : thermocouple ? kThermocoupleClass : kResistanceClass);
    FillSensorList(thermocouple);
    // 3. The limits in degC (ohm and mV as they stand).
    const auto limitText = [&](bool unread, float limit) {
        // The record holds the limits in the PV unit, so an unknown unit makes them unreadable as
        // well; unread_ therefore tests both for each limit.
        return unread ? std::string() : hart::FormatFloat(static_cast<float>(UnitToCelsius(r.pvUnit, limit)), 1);
    };
    SetItemText(kUpperLimit, limitText(unread_.upper, r.sensorUpperLimit));
    SetItemText(kLowerLimit, limitText(unread_.lower, r.sensorLowerLimit));
    // 4. The unit of the chosen sensor; without one, the unit the limits
    // are shown in.
    const SensorType* chosen = SensorTypeAt(thermocouple, GetCombo(kSensor).GetCurSel());
    // A limit in a temperature unit has been converted above, so its label has to be degC whatever
    // the PV unit is.
    const bool celsius = r.pvUnit >= kDegC && r.pvUnit <= kKelvin;
    const bool unitKnown = chosen || t.Known(r.pvUnit);
    SetUnitLabels(unitKnown ? std::string(UnitName(chosen ? chosen->unit : celsius ? kDegC : r.pvUnit)) : std::string());
    // 5. and 6. Wiring and lead resistance, for the resistance class.
    ui::ComboBox wiring = GetCombo(kWiring);
    // Wiring and lead resistance serve the resistance class only, the cold junction the
    // thermocouple class only.
    wiring.Enable(!thermocouple);
    if (unread_.wiring)
        wiring.SetCurSel(-1);
    else if (in.wiringCode >= kFirstWiringCode && in.wiringCode < kFirstWiringCode + kWiringCount)
        wiring.SetCurSel(in.wiringCode - kFirstWiringCode);
    // List positions start at 0 and wiring codes at kFirstWiringCode; the fill subtracts that
    // offset and the write adds it again.
    SetItemText(kLeadResistance, unread_.lead ? std::string() : hart::FormatFloat(in.leadResistance, 3));
    Item(kLeadResistance).Enable(!thermocouple && in.wiringCode == kFirstWiringCode);
    // 7. The cold junction, for the thermocouple class.
    ui::ComboBox coldJunction = GetCombo(kColdJunction);
    coldJunction.Enable(thermocouple);
    // The cold junction code is itself the list position. A code beyond the list shows no choice,
    // and a write then sends the held code instead of a position.
    const bool junctionShown = !unread_.coldJunction && in.coldJunctionCode < coldJunction.GetCount();
    coldJunction.SetCurSel(junctionShown ? in.coldJunctionCode : -1);
    // 8. and 9.
    chosenLimits_ = {};
    // The snapshot must come after every control has been filled, since any difference from it
    // later counts as a change by the user.
    remembered_ = Take();
    // Comes last because write protection overrides the enabling done above.
    EnableWriteControls();
}

// Only a writeProtect value of 1 locks the page. When writable, the wiring list keeps the state
// the fill gave it. The edit fields become read-only rather than disabled, so their enabled state
// still follows class and wiring.
void CSensorConfigDlg::EnableWriteControls() {
    const bool writable = Record().writeProtect != 1;
    for (int id : {kWriteButton, kClass, kSensor}) Item(id).Enable(writable);
    if (!writable) {
        Item(kWiring).Enable(false);
        Item(kColdJunction).Enable(false);
    } else {
        Item(kColdJunction).Enable(Thermocouple());
    }
    for (int id : {kLeadResistance, kUpperLimit, kLowerLimit}) ui::Edit(Item(id)).SetReadOnly(!writable);
}

// Numbers are kept as text and compared as text, so typing 100 over 100.0 counts as a change and
// leads to a write.
CSensorConfigDlg::Snapshot CSensorConfigDlg::Take() const {
    return {GetCombo(kClass).GetCurSel(),  GetCombo(kSensor).GetCurSel(), GetCombo(kWiring).GetCurSel(),
            GetCombo(kColdJunction).GetCurSel(), GetItemText(kLeadResistance), GetItemText(kUpperLimit),
            GetItemText(kLowerLimit)};
}

// ---- Handlers ----

void CSensorConfigDlg::OnSensorTypeChange() {
    // Limits and unit labels stay as they are here; they change only once a sensor is picked from
    // the new list.
    const bool thermocouple = Thermocouple();
    Item(kWiring).Enable(!thermocouple);
    Item(kColdJunction).Enable(thermocouple);
    Item(kLeadResistance).Enable(!thermocouple && GetCombo(kWiring).GetCurSel() == 0);
    FillSensorList(thermocouple);
    Item(kReadButton).SetFocus();
}

void CSensorConfigDlg::OnSensorListChange() {
    Item(kReadButton).SetFocus();
    // A choice puts in the table's limits for that sensor, not values read from the instrument.
    const SensorType* t = SensorTypeAt(Thermocouple(), GetCombo(kSensor).GetCurSel());
    if (!t) return;
    SetItemText(kUpperLimit, hart::FormatFloat(t->upper, 1));
    SetItemText(kLowerLimit, hart::FormatFloat(t->lower, 1));
    SetUnitLabels(std::string(UnitName(t->unit)));
    // The texts are read back from the controls so that WriteCarriesUnread compares exactly what
    // the fields return, while an edit by the user makes them differ.
    chosenLimits_ = {GetItemText(kUpperLimit), GetItemText(kLowerLimit)};
}

void CSensorConfigDlg::OnWiringChange() {
    Item(kLeadResistance).Enable(GetCombo(kWiring).GetCurSel() == 0);
    Item(kReadButton).SetFocus();
}

// Everything is cleared before the read so that old values cannot pass for new ones. The wiring
// list depends on it, because FillControls leaves its selection alone when a known code lies
// outside the list.
void CSensorConfigDlg::OnReadButton() {
    for (int id : {kClass, kSensor, kWiring, kColdJunction}) GetCombo(id).SetCurSel(-1);
    for (int id : {kLeadResistance, kUpperLimit, kLowerLimit}) SetItemText(id, "");
    ReadBusy();
    FillControls();
}

// True if an item that no read brought still stands as the fill left it. An unread lead resistance
// shown empty and still empty blocks the write; once the user types a value, it no longer does.
bool CSensorConfigDlg::WriteCarriesUnread(const Snapshot& now) const {
    // 145 carries all seven items: one left as a fill of no read showed it
    // would send the record's value. A limit a sensor choice put in stands
    // for that sensor, not for the instrument's limit no read brought.
    const Snapshot& was = remembered_;
    // For an unread upper limit, choosing a sensor that puts in 850.0 still counts as unread; only
    // a text different from both the fill and the choice is taken as the user's own.
    const auto limitUnread = [](bool unread, const std::string& now, const std::string& was, const std::string& chosen) {
        return unread && (now == was || now == chosen);
    };
    return (unread_.sensor && now.classPosition == was.classPosition && now.sensorPosition == was.sensorPosition) ||
           (unread_.wiring && now.wiringPosition == was.wiringPosition) ||
           (unread_.coldJunction && now.coldJunctionPosition == was.coldJunctionPosition) ||
           (unread_.lead && now.lead == was.lead) || limitUnread(unread_.upper, now.upper, was.upper, chosenLimits_[0]) ||
           limitUnread(unread_.lower, now.lower, was.lower, chosenLimits_[1]);
}

void CSensorConfigDlg::OnWrite() {
    if (WriteCarriesUnread(Take())) {
        // Nothing is sent: the box tells the read failed.
        plugin::ShowReadFailure();
        FillControls();
        return;
    }
    // This refusal and the one for bad numbers return without a fill, so the user's entries stay
    // in place for correction.
    if (GetCombo(kClass).GetCurSel() < 0 || GetCombo(kSensor).GetCurSel() < 0) {
        ui::MessageBox(BoxOwner(*this), kNoSensorText, kNoSensorCaption, ui::kMbOk | ui::kMbIconWarning);
        return;
    }
    const Snapshot now = Take();
    // With no difference from the snapshot nothing is sent, and the handler only fills the
    // controls again.
    if (now != remembered_) {
        // The three numbers go out together: each must be one.
        if (!TypedFloat(now.lead) || !TypedFloat(now.upper, kLimitMargin) || !TypedFloat(now.lower, -kLimitMargin)) {
            ui::MessageBox(BoxOwner(*this), kUnreasonableValueText, kUnreasonableValueCaption,
                           ui::kMbOk | ui::kMbIconWarning);
            return;
        }
        if (!WriteConfiguration(now))
            ui::MessageBox(BoxOwner(*this), kWriteFailedText, kWriteFailedCaption, ui::kMbOk | ui::kMbIconError);
    }
    // Runs after success and failure alike, so the controls show what the record now holds and not
    // what was typed.
    FillControls();
}

// Sends the setup in order and reports success only if each step succeeded. The caller must have
// checked the three numbers with TypedFloat and the same margins, because the results are
// dereferenced here without a test.
bool CSensorConfigDlg::WriteConfiguration(const Snapshot& now) {
    const bool newSensor =
        now.classPosition != remembered_.classPosition || now.sensorPosition != remembered_.sensorPosition;
    hart::StartProgress(newSensor ? kStepsNewSensor : kStepsKeepingSensor);
    const SensorType* type = SensorTypeAt(now.classPosition == kThermocoupleClass, now.sensorPosition);
    if (!type) return false;
    const hart::InputConfig& held = Record().inputConfig;
    RequestWriter input;
    input.Guard().Byte(type->code);
    // A list left without a choice sends the code held, while a read brought it.
    if (now.wiringPosition >= 0)
        input.Byte(static_cast<std::uint8_t>(kFirstWiringCode + now.wiringPosition));
    else
        input.RecordByte(held.wiringCode);
    if (now.coldJunctionPosition >= 0)
        input.Byte(static_cast<std::uint8_t>(now.coldJunctionPosition));
    else
        input.RecordByte(held.coldJunctionCode);
    input.Float(*TypedFloat(now.lead));
    // The limits go out widened by the margin, the upper one raised and the lower one lowered.
    input.Float(*TypedFloat(now.upper, kLimitMargin));
    input.Float(*TypedFloat(now.lower, -kLimitMargin));
    bool ok = hart::SendRequest(kInputWrite, input) == 1;
    if (newSensor) {
        // The calibration state goes with the old sensor, whatever 145 did.
        hart::CalBlock cleared{kCalibrationStateBlock, 0, 0, 1, 0.0f, 2, 0.0f, 3, 0.0f};
        // The write stands before "&& ok" so that it happens even after a failed 145; the failure
        // is kept and ends the run on the next line.
        ok = plugin::WriteBlock(cleared) == 1 && ok;
        if (!ok) return false;
        // The closing block reuses the cleared contents under number 255 and goes out only after
        // the state block was accepted.
        cleared.blockNumber = kClosingBlock;
        if (plugin::WriteBlock(cleared) != 1) return false;
        RequestWriter alarms;
        // A new sensor also resets both alarm limits to fixed values, sent in degC.
        alarms.Guard().Byte(kDegC).Float(kResetUpperAlarm).Byte(kDegC).Float(kResetLowerAlarm);
        if (hart::SendRequest(kAlarmLimitsWrite, alarms) != 1) return false;
    }
    if (!ok) return false;
    RequestWriter unit;
    unit.Byte(type->unit);
    // 14 and 15 are read again after the unit write so that the following fill works from limits
    // and range fetched under the new setup. The first failure skips the rest.
    return hart::SendRequest(kPvUnitWrite, unit) == 1 && hart::SendRequest(14, RequestWriter{}) == 1 &&
           hart::SendRequest(15, RequestWriter{}) == 1;
}

}  // namespace tvx::pages::temperature
