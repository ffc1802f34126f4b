#include "sarnive/offline_file_dlg.h"

#include "sarnive/offline_download.h"
#include "sarnive/user_file.h"
#include "tvx/plugin/plugin.h"
#include "ui/app.h"

namespace sarnive {

namespace {

// Which control shows which key of the file, and how.
enum class Shown {
    AsRead,      // the text as read
    Trimmed,     // trailing blanks removed
    UnitName,    // a decimal integer whose low byte names a unit
    FirstItem,   // item 0 when the text is exactly `firstItem`, else item 1
};
struct FileField {
    int id;
    std::string_view key;
    Shown shown = Shown::AsRead;
    std::string_view firstItem = {};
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
    {kAlarmList, key::kAlarm, Shown::FirstItem, "0"},
    {kFunctionList, key::kFunction, Shown::FirstItem, "线性"},
    {kMasterUnitEdit, key::kMasterUnit, Shown::UnitName},
    {kMasterHighEdit, key::kMasterHigh},
    {kMasterLowEdit, key::kMasterLow},
    {kDampingEdit, key::kDamping},
    {kProtectList, key::kProtect, Shown::FirstItem, "0"},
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
        OnNotify(f.id, ui::Notify::SelChange, [this, k] { missing_.erase(k); });
    }
}

void COfflineFileDlg::LoadFile() {
    const UserFile file = UserFile::Open(path_);
    missing_.clear();
    for (const std::string& k : file.MissingKeys()) missing_.insert(k);

    for (const FileField& f : kFileFields) {
        const std::string text = file.Text(f.key);
        switch (f.shown) {
        case Shown::AsRead: SetItemText(f.id, text); break;
        case Shown::Trimmed: SetItemText(f.id, TrimTrailingBlanks(text)); break;
        case Shown::UnitName: SetItemText(f.id, UnitText(LeadingByte(text))); break;
        case Shown::FirstItem: GetCombo(f.id).SetCurSel(text == f.firstItem ? 0 : 1); break;
        }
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

    const UserFile file = UserFile::Open(path_);
    in.module = file.Value(key::kModule);
    in.rangeCode = file.Value(key::kRangeCode);
    in.masterUnit = file.Value(key::kMasterUnit);
    in.sensorUnit = file.Value(key::kSensorUnit);
    return in;
}

void COfflineFileDlg::OnDownload() {
    const CheckResult checked = CheckDownload(CollectInput());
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

}  // namespace sarnive
