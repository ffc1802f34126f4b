#include "tvx/pages/quellan/quellan_device_info_dlg.h"

#include <algorithm>
#include <optional>
#include <string>

#include "tvx/hart/hart_transport.h"
#include "tvx/hart/request_writer.h"
#include "tvx/ini/number_text.h"
#include "tvx/plugin/field_text.h"
#include "ui/app.h"

namespace tvx::pages::quellan {

using hart::DeviceRecord;

namespace {

constexpr int kQuellanInfoReads[] = {0, 12, 13, 14, 15, 16};
constexpr int kFirstShownYear = 1980, kLastShownYear = 2150;
constexpr std::size_t kDescriptorChars = 16;
constexpr int kYearBase = 1900;

void QuellanInfoError(const ui::Window& owner, const char* text) {
    ui::MessageBox(owner, text, CDeviceInfoDlg::kErrorCaption, ui::kMbOk | ui::kMbIconError);
}

}  // namespace

CDeviceInfoDlg::CDeviceInfoDlg(const plugin::PageEntry& entry) : pages::CDeviceInfoDlg(entry) {
    SetReadCommands(std::vector<int>(std::begin(kQuellanInfoReads), std::end(kQuellanInfoReads)));
    AddFills({
        {kTagEdit, plugin::RecordTextOf(&DeviceRecord::tag)},
        {kAssemblyEdit, plugin::Id24Of(&DeviceRecord::finalAssembly)},
    });
    // The number's shown and entered texts are kept by the pattern; the
    // write itself is this page's (WriteChanges).
    SetEditGroups({{{kAssemblyEdit}, [](const plugin::Entries&) { return true; }},
                   {{kTagEdit}, [](const plugin::Entries&) { return true; }}});
}

const DeviceInfoDateOptions& CDeviceInfoDlg::DateOptions() const {
    return Entry().options.Get<DeviceInfoDateOptions>();
}

void CDeviceInfoDlg::InitPage() {
    if (!DateOptions().tagEditable) return;
    ui::Edit tag(Item(kTagEdit));
    tag.SetReadOnly(false);
    tag.SetLimitText(kTagChars);
}

ui::Date CDeviceInfoDlg::ShownDate(std::uint8_t day, std::uint8_t month, std::uint8_t yearSince1900,
                                   int fallbackYear) {
    ui::Date d;
    d.year = yearSince1900 + kYearBase;
    if (d.year < kFirstShownYear || d.year > kLastShownYear) d.year = fallbackYear;
    d.month = std::clamp<int>(month, 1, 12);
    d.day = std::clamp<int>(day, 1, ui::DaysInMonth(d.year, d.month));
    return d;
}

int CDeviceInfoDlg::ReadDevice() {
    // Five steps announced for the six commands, as the instrument's
    // configuration software always has.
    hart::PluginTransport().Withdraw(kQuellanInfoReads);
    hart::StartProgress(kReadSteps);
    hart::SetRequestLength(0);
    for (int command : kQuellanInfoReads) {
        if (!hart::RunHartCommand(command)) {
            plugin::ShowReadFailure();
            return 0;
        }
    }
    return 1;
}

void CDeviceInfoDlg::FillControls() {
    const DeviceRecord& r = Record();
    GetDatePicker(kDatePicker).SetDate(ShownDate(r.date[0], r.date[1], r.date[2], DateOptions().fallbackYear));
    pages::CDeviceInfoDlg::FillControls();
    if (DateOptions().followsWriteProtect) {
        const bool writable = r.writeProtect == 0;
        for (int id : {kTagEdit, kAssemblyEdit, kDatePicker, plugin::kUpdateButtonId}) Item(id).Enable(writable);
    }
}

void CDeviceInfoDlg::SaveSettings() {
    pages::CDeviceInfoDlg::SaveSettings();
    savedDate_ = GetDatePicker(kDatePicker).GetDate();
}

void CDeviceInfoDlg::GetSettings() {
    pages::CDeviceInfoDlg::GetSettings();
    pickedDate_ = GetDatePicker(kDatePicker).GetDate();
}

bool CDeviceInfoDlg::ValidateInput() {
    GetSettings();
    const std::optional<long long> number =
        ini::ParseDecimalInteger(CurrentEntries().Text(kAssemblyEdit), 0, kLargestAssembly);
    if (!number) {
        QuellanInfoError(GetWindow(), kAssemblyRefusalText);
        return false;
    }
    // The instrument keeps the year as one byte counted from 1900.
    if (pickedDate_.year < kYearBase || pickedDate_.year > kYearBase + 255) {
        QuellanInfoError(GetWindow(), kDateRefusalText);
        return false;
    }
    return true;
}

int CDeviceInfoDlg::CountChangedItems() {
    assemblyChanged_ = CurrentEntries().Changed(kAssemblyEdit);
    dateChanged_ = pickedDate_ != savedDate_;
    if (DateOptions().tagEditable) {
        // The tag and the date are one item, the number the other.
        dateChanged_ = dateChanged_ || CurrentEntries().Changed(kTagEdit);
        return (assemblyChanged_ ? 1 : 0) + (dateChanged_ ? 1 : 0);
    }
    // 19 and 18 for a new number, 18 alone for a new date.
    return assemblyChanged_ ? 2 : dateChanged_ ? 1 : 0;
}

void CDeviceInfoDlg::WriteChanges() {
    if (assemblyChanged_) {
        const std::optional<long long> number =
            ini::ParseDecimalInteger(CurrentEntries().Text(kAssemblyEdit), 0, kLargestAssembly);
        if (!number || !hart::SendRequest(19, hart::RequestWriter().U24(static_cast<std::uint32_t>(*number)))) {
            QuellanInfoError(GetWindow(), kAssemblyFailedText);
            return;
        }
    }
    if ((assemblyChanged_ || dateChanged_) && !WriteTagAndDate()) QuellanInfoError(GetWindow(), kTagDateFailedText);
}

bool CDeviceInfoDlg::WriteTagAndDate() {
    hart::RequestWriter r;
    // What the user left as it was goes back as read, and only when a read
    // brought it: the tag, the date the picker shows, the descriptor.
    if (!CurrentEntries().Changed(kTagEdit)) r.Requires(Record().tag);
    if (pickedDate_ == savedDate_) r.Requires(Record().date);
    // The tag as entered (an editable tag), at most its first 8 characters.
    r.Packed(GetItemText(kTagEdit), static_cast<std::size_t>(kTagChars))
        .RecordPacked(Record().descriptor, kDescriptorChars)
        .Byte(static_cast<std::uint8_t>(pickedDate_.day))
        .Byte(static_cast<std::uint8_t>(pickedDate_.month))
        .Byte(static_cast<std::uint8_t>(pickedDate_.year - kYearBase));
    return hart::SendRequest(18, r) != 0;
}

}  // namespace tvx::pages::quellan
