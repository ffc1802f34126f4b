#include "tvx/pages/offline/offline_file_dlg.h"

#include <array>

#include "tvx/pages/offline/offline_download.h"
#include "tvx/pages/offline/user_file.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace tvx::pages::offline {

namespace {

// Which control shows which key of the file, and how.
enum class Shown {
    AsRead,      // the text as read
    Trimmed,     // trailing blanks removed
    UnitName,    // a decimal integer whose low byte names a unit
    FirstItem,   // item 0 when the text is exactly `firstItem`, else item 1
};
// A list's two items are `firstItem` and `secondItem`.
struct FileField {
    int id;
    std::string_view key;
    Shown shown = Shown::AsRead;
    std::string_view firstItem = {};
    std::string_view secondItem = {};
};
constexpr FileField kFileFields[] = {
    {kDeviceIdEdit, key::kDeviceNo},
    {kMessageEdit, key::kMessage, Shown::Trimmed},
    {kTagEdit, key::kStationTag, Shown::Trimmed},
    {kDescriptorEdit, key::kDescribe, Shown::Trimmed},
    {kFinalAssemblyEdit, key::kFinialNo},
    {kDateEdit, key::kDate},
    {kSensorSerialEdit, key::kSensorNo},
    {kSensorUnitEdit, key::kSensorUnit, Shown::UnitName},
    {kSensorHighEdit, key::kSensorHigh},
    {kSensorLowEdit, key::kSensorLow},
    {kSensorSpanEdit, key::kSensorSpan},
    {kAlarmList, key::kAlarm, Shown::FirstItem, "0", "1"},
    {kFunctionList, key::kFunction, Shown::FirstItem, "线性", "开方"},
    {kMasterUnitEdit, key::kMasterUnit, Shown::UnitName},
    {kMasterHighEdit, key::kMasterHigh},
    {kMasterLowEdit, key::kMasterLow},
    {kDampingEdit, key::kDamping},
    {kProtectList, key::kProtect, Shown::FirstItem, "0", "1"},
};

ui::Window Owner() {
    if (const tvx::plugin::Plugin* p = tvx::plugin::Plugin::Current()) return p->HostWindow();
    return {};
}

void Log(std::string_view text) {
    if (const tvx::plugin::Plugin* p = tvx::plugin::Plugin::Current()) p->Log(text);
}

}  // namespace

COfflineFileDlg::COfflineFileDlg(const tvx::plugin::PageEntry& entry) : MenuPage(entry) {}

COfflineFileDlg::~COfflineFileDlg() = default;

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

std::string COfflineFileDlg::GetFileText(std::string_view section, std::string_view k) const {
    return UserFile::Open(path_).Text(section, k);
}

void COfflineFileDlg::InitPage() {
    // The lists' items come with the template.
    OnClick(kSaveFileButton, [this] { OnSaveFile(); });
    OnClick(kDownloadButton, [this] { OnDownload(); });
    // A list whose key was missing counts as replaced once the user chooses.
    for (const FileField& f : kFileFields) {
        if (f.shown != Shown::FirstItem) continue;
        const std::string k(f.key);
        OnNotify(f.id, ui::Notify::SelChange, [this, k] {
            missing_.erase(k);
            unmatched_.erase(k);
            broken_.erase(k);
        });
    }
}

std::string COfflineFileDlg::UnitNameOf(std::string_view text) {
    if (const std::optional<std::uint8_t> code = UnitCode(text)) return UnitText(*code);
    // A text that is no unit code names no unit.
    const tvx::plugin::PluginProfile& profile = Profile();
    const tvx::hart::UnitTable& units = profile.unitsFor ? profile.UnitsFor(Record()) : *profile.units;
    return std::string(units.NotFoundText());
}

void COfflineFileDlg::LoadFile() {
    const UserFile file = UserFile::Open(path_);
    missing_.clear();
    for (const std::string& k : file.MissingKeys()) missing_.insert(k);

    broken_.clear();
    for (const FileField& f : kFileFields) {
        const std::string text = file.Text(f.key);
        switch (f.shown) {
        case Shown::AsRead: SetItemText(f.id, text); break;
        case Shown::Trimmed: SetItemText(f.id, TrimTrailingBlanks(text)); break;
        case Shown::UnitName: SetItemText(f.id, UnitNameOf(text)); break;
        case Shown::FirstItem: GetCombo(f.id).SetCurSel(text == f.firstItem ? 0 : 1); break;
        }
        // A unit is sent from the file itself (judged at the download).
        if (f.shown != Shown::UnitName && file.Broken(f.key)) broken_.emplace(std::string(f.key), GetItemText(f.id));
    }
    // A value that names neither item shows as item 1, but is not downloaded
    // as it until the user chooses.
    unmatched_.clear();
    for (const FileField& f : kFileFields) {
        if (f.shown != Shown::FirstItem) continue;
        const std::optional<std::string> value = file.Value(f.key);
        if (value && *value != f.firstItem && *value != f.secondItem) unmatched_.emplace(std::string(f.key), *value);
    }

    const std::string report = MissingReport(file, path_);
    if (!report.empty()) {
        Log(report);
        ui::MessageBox(Owner(), report, std::string(kLoadWarningCaption), ui::kMbOk | ui::kMbIconWarning);
    }
}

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
    for (const FileField& f : kFileFields) {
        if (f.shown == Shown::UnitName || f.shown == Shown::FirstItem) continue;
        if (missing_.count(f.key) == 0 || f.key == key::kSensorSpan) continue;
        if (GetItemText(f.id) == kNotFoundText) in.unreplacedMissingKeys.emplace_back(f.key);
    }
    for (const FileField& f : kFileFields)
        if (f.shown == Shown::FirstItem && missing_.count(f.key) != 0) in.unreplacedMissingKeys.emplace_back(f.key);
    for (const auto& [k, value] : unmatched_) in.unmatchedLists.emplace_back(k, value);
    // A value that may not be whole goes only once the user has replaced it.
    for (const FileField& f : kFileFields) {
        const auto it = broken_.find(f.key);
        if (it == broken_.end() || f.key == key::kSensorSpan) continue;
        if (f.shown == Shown::FirstItem || GetItemText(f.id) == it->second) in.brokenKeys.emplace_back(f.key);
    }

    const UserFile file = UserFile::Open(path_);
    for (std::string_view k : {key::kModule, key::kRangeCode, key::kMasterUnit, key::kSensorUnit})
        if (file.Broken(k)) in.brokenKeys.emplace_back(k);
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
    if (record.manufacturerId != 0)
        sensor = FormFor(record.manufacturerId, record.deviceType) == InstrumentForm::Standard ? SensorFields::Sent
                                                                                               : SensorFields::NotSent;
    const CheckResult checked = CheckDownload(CollectInput(), sensor);
    if (const Refusal* refusal = std::get_if<Refusal>(&checked)) {
        Log("download refused: " + refusal->key + ": " + refusal->reason);
        ui::MessageBox(Owner(), RefusalText(*refusal), std::string(kRefusalCaption), ui::kMbOk | ui::kMbIconError);
        return;
    }
    const int answer = ui::MessageBox(Owner(), std::string(kDownloadQuestion), std::string(kQuestionCaption),
                                      ui::kMbYesNo | ui::kMbIconQuestion);
    if (answer != ui::kIdYes) return;

    const DownloadReport report = RunDownload(std::get<DownloadValues>(checked), tvx::hart::PluginTransport());
    if (report.Succeeded()) return;
    std::string failed;
    for (std::string_view name : report.failed) failed += (failed.empty() ? "" : "; ") + std::string(name);
    Log("download: " + std::to_string(report.failedSteps) + " step(s) failed: " + failed);
    ui::MessageBox(Owner(), std::string(kDownloadFailedText), std::string(kApplicationTitle), ui::kMbOk);
}

}  // namespace tvx::pages::offline
