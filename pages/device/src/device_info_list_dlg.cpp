#include "tvx/pages/device_info_list_dlg.h"

#include <cstdio>

#include "tvx/hart/hart_transport.h"
#include "tvx/pages/device_info_options.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

using namespace plugin;

namespace {

// The title keys of rows 1 to 25.
constexpr const char* kTitleKeys[CDeviceInfoListDlg::kRows] = {
    "IDC_STRING1",  "IDC_STRING2",  "IDC_STRING3",  "IDC_STRING4",  "IDC_STRING5",
    "IDC_STRING6",  "IDC_STRING7",  "IDC_STRING8",  "IDC_STRING9",  "IDC_STRING10",
    "IDC_STRING11", "IDC_STRING12", "IDC_STRING13", "IDC_STRING14", "IDC_STRING15",
    "IDC_STRING16", "IDC_STRING17", "IDC_STRING18", "IDC_STRING28", "IDC_STRING19",
    "IDC_STRING20", "IDC_STRING21", "IDC_STRING22", "IDC_STRING23", "IDC_STRING24",
};

constexpr int kChain[] = {0, 12, 13, 14, 15, 16, 162};
// The chain and command 202.
constexpr int kReadSteps = static_cast<int>(std::size(kChain)) + 1;

}  // namespace

CDeviceInfoListDlg::CDeviceInfoListDlg(const PageEntry& entry) : MenuPage(entry) {}

std::string CDeviceInfoListDlg::FirmwareText(std::uint8_t byte) {
    return std::to_string(byte >> 4) + "." + std::to_string(byte & 0x0F);
}

void CDeviceInfoListDlg::InitPage() { InitListRows(); }

void CDeviceInfoListDlg::InitListRows() {
    for (int i = 0; i < kRows; ++i) titles_[static_cast<std::size_t>(i)] = Text(kTitleKeys[i]);
    list_.SubclassDlgItem(kListId, *this);
    list_.DeleteAllRows();
    list_.SetColumns(kColumns);
}

int CDeviceInfoListDlg::ReadDevice() {
    hart::SetRequestLength(0);
    hart::StartProgress(kReadSteps);
    bool ok = true;
    for (int command : kChain) {
        if (!hart::RunHartCommand(command)) {
            ok = false;
            break;
        }
    }
    // The firmware block is read also after a failure of the chain.
    if (!ReadBlock(kFirmwareBlock)) ok = false;
    if (!ok) ShowReadFailure();
    return ok ? 1 : 0;
}

std::string CDeviceInfoListDlg::WriteProtectText() const {
    return Text(Record().writeProtect == 1 ? "IDC_STRING25" : "IDC_STRING26");
}

std::string CDeviceInfoListDlg::AlarmCurrentText() const {
    switch (Record().alarmCurrentSelect) {
        case 0: return Text("IDC_STRING30");
        case 1: return Text("IDC_STRING29");
        default: return {};
    }
}

std::string CDeviceInfoListDlg::FixedRowText() const { return Text("IDC_STRING27"); }

void CDeviceInfoListDlg::FillControls() {
    const hart::DeviceRecord& r = Record();
    deviceName_ = texts::LookupDeviceName(r.manufacturerId, r.deviceType);
    writeProtectText_ = WriteProtectText();
    FillListValues();
}

void CDeviceInfoListDlg::FillListValues() {
    const hart::DeviceRecord& r = Record();
    const auto versionByte = Entry().options.Get<DeviceInfoListOptions>().versionByte;
    char date[32];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", r.date[2] + 1900, r.date[1], r.date[0]);
    const std::string values[kRows] = {
        FirmwareText(versionByte ? versionByte(r) : r.calBlock.param1),
        deviceName_,
        std::to_string(r.universalRevision),
        std::to_string(r.deviceRevision),
        "1.0",
        "1.0",
        Id24Text(r.deviceId),
        RecordText(r.message),
        RecordText(r.tag),
        RecordText(r.descriptor),
        Id24Text(r.finalAssembly),
        date,
        Id24Text(r.sensorSerial),
        UnitText(r.sensorLimitUnit),
        hart::FormatFloat(r.sensorUpperLimit, 3),
        hart::FormatFloat(r.sensorLowerLimit, 3),
        hart::FormatFloat(r.sensorMinSpan, 3),
        FixedRowText(),
        AlarmCurrentText(),
        std::string(hart::TransferFunctionName(r.transferFunction)),
        UnitText(r.pvUnit),
        hart::FormatFloat(r.upperRange, 3),
        hart::FormatFloat(r.lowerRange, 3),
        hart::FormatFloat(r.damping, 3),
        writeProtectText_,
    };
    list_.DeleteAllRows();
    for (int i = 0; i < kRows; ++i) list_.AddRow({titles_[static_cast<std::size_t>(i)], values[i]});
}

}  // namespace tvx::pages
