/*
 * Shows a saved configuration file on page 1.1 and downloads the edited values to the instrument.
 * ShowPage creates the window once and calls LoadFile, which fills the fields and notes in
 * missing_ and unmatched_ which keys have no usable value. Choosing a list item clears its notes.
 * OnDownload gathers fields and notes with CollectInput, has CheckDownload judge them, asks the
 * user and then runs the download. Some values bypass the fields and are taken from the file again
 * at download time.
 */
#include "sarnive/offline_file_dlg.h"

#include <array>

#include "sarnive/offline_download.h"
#include "sarnive/user_file.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"
#include "ui/resources.h"

namespace sarnive {

namespace {

// Which field shows which key, for the fields that show the text as read.
struct FieldKey {
    int id;
    std::string_view key;
};
// The two unit fields are not in this table because they show a unit name made from the file's
// code, not the text as read.
constexpr FieldKey kTextFields[] = {
    {kDeviceIdEdit, key::kDeviceNo},       {kMessageEdit, key::kMessage},
    {kTagEdit, key::kStationTag},          {kDescriptorEdit, key::kDescribe},
    {kFinalAssemblyEdit, key::kFinialNo},  {kDateEdit, key::kDate},
    {kSensorSerialEdit, key::kSensorNo},   {kSensorHighEdit, key::kSensorHigh},
    {kSensorLowEdit, key::kSensorLow},     {kSensorSpanEdit, key::kSensorSpan},
    {kMasterHighEdit, key::kMasterHigh},   {kMasterLowEdit, key::kMasterLow},
    {kDampingEdit, key::kDamping},
};
constexpr FieldKey kLists[] = {
    {kAlarmList, key::kAlarm},
    {kFunctionList, key::kFunction},
    {kProtectList, key::kProtect},
};

// Without a current plug-in the result is an empty window, and the message boxes then have no
// owner.
ui::Window Owner() {
    if (const tvx::plugin::Plugin* p = tvx::plugin::Plugin::Current()) return p->HostWindow();
    return {};
}

void Log(std::string_view text) {
    if (const tvx::plugin::Plugin* p = tvx::plugin::Plugin::Current()) p->Log(text);
}

}  // namespace

COfflineFileDlg::COfflineFileDlg() : MenuPage(kOfflineDialogId, 1, 1) {
    // The profile's skin is stretched over the page; its edit cursor shows
    // over the fifteen edits (the two unit fields too), its page cursor
    // everywhere else.
    SetEditableFields({
        kDeviceIdEdit,     kMessageEdit,    kTagEdit,          kDescriptorEdit,
        kFinalAssemblyEdit, kDateEdit,      kSensorSerialEdit, kSensorUnitEdit,
        kSensorHighEdit,   kSensorLowEdit,  kSensorSpanEdit,   kMasterUnitEdit,
        kMasterHighEdit,   kMasterLowEdit,  kDampingEdit,
    });
    // The group box and the labels stand on the page grey.
    SetGreyControls(kFirstCaption, kLastCaption);
}

COfflineFileDlg::~COfflineFileDlg() = default;

std::unique_ptr<tvx::plugin::MenuPage> COfflineFileDlg::Make() { return std::make_unique<COfflineFileDlg>(); }

// The window is created on the first call and reused later, but the file is loaded on each
// successful call. Showing the page again therefore replaces edits that were not downloaded. If
// creation fails, the reason goes to the log and to a message box, and nothing is loaded.
void COfflineFileDlg::ShowPage() {
    if (!IsCreated()) {
        const tvx::plugin::Plugin* plugin = tvx::plugin::Plugin::Current();
        if (!Create(plugin ? plugin->HostWindow() : ui::Window{})) {
            const std::string text = "页面 1.1 无法显示 (对话框 " + std::to_string(TemplateId()) + ")\n" +
                                     ui::MissingDialogReason(Resources(), TemplateId());
            Log(text);
            ui::MessageBox(Owner(), text, std::string(kRefusalCaption), ui::kMbOk | ui::kMbIconError);
            return;
        }
    }
    LoadFile();
    Move(tvx::plugin::kPagePosition.x, tvx::plugin::kPagePosition.y);
    Show(true);
}

// Opens the file for each call, so the answer follows path_ and not what the fields show.
std::string COfflineFileDlg::GetFileText(std::string_view section, std::string_view k) const {
    return UserFile::Open(path_).Text(section, k);
}

void COfflineFileDlg::InitPage() {
    FillCombos();
    OnClick(kSaveFileButton, [this] { OnSaveFile(); });
    OnClick(kDownloadButton, [this] { OnDownload(); });
    // A list whose key was missing counts as replaced once the user chooses.
    for (const FieldKey& list : kLists) {
        const std::string k(list.key);
        OnNotify(list.id, ui::Notify::SelChange, [this, k] {
            missing_.erase(k);
            unmatched_.erase(k);
        });
    }
}

// The order of the items matters: LoadFile selects them by index 0 or 1, and CollectInput passes
// that index on.
void COfflineFileDlg::FillCombos() {
    // The items come with the template ("items" of each list, '|' between them).
    const ui::DialogTemplate* t = Resources().FindDialog(TemplateId());
    for (const FieldKey& list : kLists) {
        ui::ComboBox combo = GetCombo(list.id);
        combo.ResetContent();
        const ui::ControlTemplate* c = t ? t->Control(list.id) : nullptr;
        const std::optional<std::string> items = c ? c->Value("items") : std::nullopt;
        // A list without items stays empty and is logged; the other lists are still filled.
        if (!items) {
            Log("dialog 22000: list " + std::to_string(list.id) + " has no items");
            continue;
        }
        // Splits at the bars. "A|B" adds "A", moves start to 2, finds no further bar, adds "B" and
        // stops. As start may equal the size, "A|" ends with an empty item and an empty text gives
        // one empty item.
        std::size_t start = 0;
        while (start <= items->size()) {
            const std::size_t bar = items->find('|', start);
            const std::size_t end = bar == std::string::npos ? items->size() : bar;
            combo.AddString(items->substr(start, end - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
}

void COfflineFileDlg::LoadFile() {
    const UserFile file = UserFile::Open(path_);
    // The notes of an earlier load must go first, or keys missing from the previous file would
    // still block this one.
    missing_.clear();
    for (const std::string& k : file.MissingKeys()) missing_.insert(k);

    for (const FieldKey& f : kTextFields) {
        std::string text = file.Text(f.key);
        if (f.key == key::kMessage || f.key == key::kStationTag || f.key == key::kDescribe)
            text = TrimTrailingBlanks(text);
        SetItemText(f.id, text);
    }
    // The unit is stored as a number; its leading byte is turned into a name for display.
    // CollectInput reads the code from the file, so this text is not converted back.
    SetItemText(kSensorUnitEdit, UnitText(LeadingByte(file.Text(key::kSensorUnit))));
    SetItemText(kMasterUnitEdit, UnitText(LeadingByte(file.Text(key::kMasterUnit))));
    // Any text other than that of item 0 selects item 1, including what a missing key yields.
    // missing_ and unmatched_ keep such a selection from passing as the user's choice.
    GetCombo(kAlarmList).SetCurSel(file.Text(key::kAlarm) == "0" ? 0 : 1);
    GetCombo(kFunctionList).SetCurSel(file.Text(key::kFunction) == "线性" ? 0 : 1);
    GetCombo(kProtectList).SetCurSel(file.Text(key::kProtect) == "0" ? 0 : 1);
    // A value that names neither item shows as item 1, but is not downloaded
    // as it until the user chooses.
    unmatched_.clear();
    const std::pair<std::string_view, std::array<std::string_view, 2>> listValues[] = {
        {key::kAlarm, {"0", "1"}},
        {key::kFunction, {"线性", "开方"}},
        {key::kProtect, {"0", "1"}},
    };
    // An absent key is left to missing_; this loop notes values that are present but fit neither
    // item. Alarm "2" shows item 1 and is kept here as "2", while "1" is not noted.
    for (const auto& [k, items] : listValues) {
        const std::optional<std::string> value = file.Value(k);
        if (value && *value != items[0] && *value != items[1]) unmatched_.emplace(std::string(k), *value);
    }

    // Reported after the fields are filled, so the page has its contents even when keys are
    // missing.
    const std::string report = MissingReport(file, path_);
    if (!report.empty()) {
        Log(report);
        ui::MessageBox(Owner(), report, std::string(kLoadWarningCaption), ui::kMbOk | ui::kMbIconWarning);
    }
}

// Gathers raw texts and list indexes without judging them; CheckDownload does that. Besides the
// values it passes on the keys the user still has to settle.
DownloadInput COfflineFileDlg::CollectInput() const {
    DownloadInput in;
    in.deviceId = GetItemText(kDeviceIdEdit);
    in.message = GetItemText(kMessageEdit);
    in.tag = GetItemText(kTagEdit);
    in.descriptor = GetItemText(kDescriptorEdit);
    in.finalAssembly = GetItemText(kFinalAssemblyEdit);
    in.date = GetItemText(kDateEdit);
    in.sensorSerial = GetItemText(kSensorSerialEdit);
    in.sensorHigh = GetItemText(kSensorHighEdit);
    in.sensorLow = GetItemText(kSensorLowEdit);
    in.upperRange = GetItemText(kMasterHighEdit);
    in.lowerRange = GetItemText(kMasterLowEdit);
    in.damping = GetItemText(kDampingEdit);
    in.transferFunction = GetCombo(kFunctionList).GetCurSel();
    in.alarm = GetCombo(kAlarmList).GetCurSel();
    in.protect = GetCombo(kProtectList).GetCurSel();

    // A key that was missing at the load and whose field still shows what a
    // missing key shows has not been replaced by the user.
    for (const FieldKey& f : kTextFields) {
        // SensorSpan is shown but is not among the collected values, so its absence need not hold
        // up a download.
        if (missing_.count(f.key) == 0 || f.key == key::kSensorSpan) continue;
        // For an edit field the text decides: once it differs from kNotFoundText the key counts as
        // replaced, although it stays in missing_.
        if (GetItemText(f.id) == kNotFoundText) in.unreplacedMissingKeys.emplace_back(f.key);
    }
    // A list has no such placeholder text, so here the note itself decides. It is erased when the
    // user makes a selection.
    for (const FieldKey& list : kLists)
        if (missing_.count(list.key) != 0) in.unreplacedMissingKeys.emplace_back(list.key);
    for (const auto& [k, value] : unmatched_) in.unmatchedLists.emplace_back(k, value);

    // These four have no field holding their raw value, so they come from the file, opened anew.
    // They stay optional, which lets the check tell an absent key from an empty one.
    const UserFile file = UserFile::Open(path_);
    in.module = file.Value(key::kModule);
    in.rangeCode = file.Value(key::kRangeCode);
    in.masterUnit = file.Value(key::kMasterUnit);
    in.sensorUnit = file.Value(key::kSensorUnit);
    return in;
}

void COfflineFileDlg::OnDownload() {
    // The form of the download is known once the instrument has answered
    // command 0 in this plug-in's lifetime; until then the sensor values
    // are judged when the download has learnt it.
    const tvx::hart::DeviceRecord& record = tvx::hart::PluginTransport().Record();
    SensorFields sensor = SensorFields::Unknown;
    // A manufacturer id of 0 means that no identity has been read yet, so the check runs with
    // Unknown. Otherwise the form decides whether the sensor values will be sent and have to be
    // judged.
    if (record.manufacturerId != 0)
        sensor = FormFor(record.manufacturerId, record.deviceType) == InstrumentForm::Standard ? SensorFields::Sent
                                                                                               : SensorFields::NotSent;
    const CheckResult checked = CheckDownload(CollectInput(), sensor);
    if (const Refusal* refusal = std::get_if<Refusal>(&checked)) {
        Log("download refused: " + refusal->key + ": " + refusal->reason);
        ui::MessageBox(Owner(), RefusalText(*refusal), std::string(kRefusalCaption), ui::kMbOk | ui::kMbIconError);
        return;
    }
    // Asked only after the check has passed, so a refused input never reaches the question. Any
    // answer but Yes leaves before the first transaction.
    const int answer = ui::MessageBox(Owner(), std::string(kDownloadQuestion), std::string(kQuestionCaption),
                                      ui::kMbYesNo | ui::kMbIconQuestion);
    if (answer != ui::kIdYes) return;

    const DownloadReport report = RunDownload(std::get<DownloadValues>(checked), tvx::hart::PluginTransport());
    // Success is silent. Otherwise the log gets the step names joined by "; ", as in "Message;
    // Damping", while the message box shows a fixed text.
    if (report.Succeeded()) return;
    std::string failed;
    for (std::string_view name : report.failed) failed += (failed.empty() ? "" : "; ") + std::string(name);
    Log("download: " + std::to_string(report.failedSteps) + " step(s) failed: " + failed);
    ui::MessageBox(Owner(), std::string(kDownloadFailedText), std::string(kApplicationTitle), ui::kMbOk);
}

}  // namespace sarnive
