#include "tvx/pages/device_info_list_dlg.h"

#include <cstdio>

#include "tvx/hart/hart_transport.h"
#include "tvx/plugin/block_requests.h"
#include "tvx/texts/texts.h"

namespace tvx::pages {

using namespace plugin;
using Row = DeviceListRow;
using Source = DeviceListSource;

namespace {

// The standard chain; the blocks follow it.
constexpr int kChain[] = {0, 12, 13, 14, 15, 16, 162};

// A row titled by a key of the page's section.
Row Titled(const char* key, std::function<std::string(const Source&)> value) {
    return {PageText::Key("", key), std::move(value)};
}

std::string WriteProtectText(const Source& s) {
    return s.text(s.record.writeProtect == 1 ? "IDC_STRING25" : "IDC_STRING26");
}

std::string AlarmCurrentText(const Source& s) {
    switch (s.record.alarmCurrentSelect) {
        case 0: return s.text("IDC_STRING30");
        case 1: return s.text("IDC_STRING29");
        default: return {};
    }
}

std::string DateText(const hart::DeviceRecord& r) {
    char date[32];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", r.date[2] + 1900, r.date[1], r.date[0]);
    return date;
}

}  // namespace

CDeviceInfoListDlg::CDeviceInfoListDlg(const PageEntry& entry) : MenuPage(entry) {
    const DeviceInfoListOptions& options = entry.options.Get<DeviceInfoListOptions>();
    rows_ = options.rows.empty() ? StandardRows(options.versionByte) : options.rows;
}

std::string CDeviceInfoListDlg::FirmwareText(std::uint8_t byte) {
    return std::to_string(byte >> 4) + "." + std::to_string(byte & 0x0F);
}

std::vector<DeviceListRow> CDeviceInfoListDlg::StandardRows(std::uint8_t (*versionByte)(const hart::DeviceRecord&)) {
    const auto unitText = [](std::uint8_t hart::DeviceRecord::*unit) {
        return [unit](const Source& s) { return std::string(hart::UnitName(s.record.*unit, s.units)); };
    };
    const auto float3 = [](float hart::DeviceRecord::*field) {
        return [field](const Source& s) { return hart::FormatFloat(s.record.*field, 3); };
    };
    return {
        Titled("IDC_STRING1",
               [versionByte](const Source& s) {
                   return FirmwareText(versionByte ? versionByte(s.record) : s.record.calBlock.param1);
               }),
        Titled("IDC_STRING2", [](const Source& s) { return s.deviceName; }),
        Titled("IDC_STRING3", [](const Source& s) { return std::to_string(s.record.universalRevision); }),
        Titled("IDC_STRING4", [](const Source& s) { return std::to_string(s.record.deviceRevision); }),
        Titled("IDC_STRING5", [](const Source&) { return std::string("1.0"); }),
        Titled("IDC_STRING6", [](const Source&) { return std::string("1.0"); }),
        Titled("IDC_STRING7", [](const Source& s) { return Id24Text(s.record.deviceId); }),
        Titled("IDC_STRING8", [](const Source& s) { return RecordText(s.record.message); }),
        Titled("IDC_STRING9", [](const Source& s) { return RecordText(s.record.tag); }),
        Titled("IDC_STRING10", [](const Source& s) { return RecordText(s.record.descriptor); }),
        Titled("IDC_STRING11", [](const Source& s) { return Id24Text(s.record.finalAssembly); }),
        Titled("IDC_STRING12", [](const Source& s) { return DateText(s.record); }),
        Titled("IDC_STRING13", [](const Source& s) { return Id24Text(s.record.sensorSerial); }),
        Titled("IDC_STRING14", unitText(&hart::DeviceRecord::sensorLimitUnit)),
        Titled("IDC_STRING15", float3(&hart::DeviceRecord::sensorUpperLimit)),
        Titled("IDC_STRING16", float3(&hart::DeviceRecord::sensorLowerLimit)),
        Titled("IDC_STRING17", float3(&hart::DeviceRecord::sensorMinSpan)),
        Titled("IDC_STRING18", [](const Source& s) { return s.text("IDC_STRING27"); }),
        Titled("IDC_STRING28", AlarmCurrentText),
        Titled("IDC_STRING19",
               [](const Source& s) { return std::string(hart::TransferFunctionName(s.record.transferFunction)); }),
        Titled("IDC_STRING20", unitText(&hart::DeviceRecord::pvUnit)),
        Titled("IDC_STRING21", float3(&hart::DeviceRecord::upperRange)),
        Titled("IDC_STRING22", float3(&hart::DeviceRecord::lowerRange)),
        Titled("IDC_STRING23", float3(&hart::DeviceRecord::damping)),
        Titled("IDC_STRING24", WriteProtectText),
    };
}

void CDeviceInfoListDlg::InitPage() { InitListRows(); }

void CDeviceInfoListDlg::InitListRows() {
    titles_.clear();
    for (const Row& row : rows_) titles_.push_back(row.title.Resolve(Section()));
    list_.SubclassDlgItem(kListId, *this);
    list_.DeleteAllRows();
    list_.SetColumns(kColumns);
}

int CDeviceInfoListDlg::ReadDevice() {
    const DeviceInfoListOptions& options = Entry().options.Get<DeviceInfoListOptions>();
    std::vector<DeviceListRead> chain = options.chain;
    if (chain.empty())
        for (int command : kChain) chain.push_back(DeviceListRead::Command(command));
    hart::SetRequestLength(0);
    hart::StartProgress(static_cast<int>(chain.size() + options.blocksAfter.size()));
    bool ok = true;
    for (const DeviceListRead& read : chain) {
        bool done = false;
        if (read.block) {
            done = ReadBlock(*read.block);
        } else if (read.request) {
            const std::vector<std::uint8_t> bytes = read.request(Record());
            done = hart::SendRequest(read.command, hart::RequestWriter().Bytes(bytes)) != 0;
        } else {
            done = hart::RunHartCommand(read.command) != 0;
        }
        if (!done) {
            ok = false;
            break;
        }
        if (read.taken) read.taken(Record());
    }
    // The standard form reads its blocks also after a failure of the chain.
    if (ok || options.blocksAfterFailure)
        for (std::uint8_t block : options.blocksAfter)
            if (!ReadBlock(block)) ok = false;
    if (!ok) ShowReadFailure();
    return ok ? 1 : 0;
}

void CDeviceInfoListDlg::FillControls() {
    const hart::DeviceRecord& r = Record();
    deviceName_ = texts::LookupDeviceName(r.manufacturerId, r.deviceType);
    FillListValues();
}

void CDeviceInfoListDlg::FillListValues() {
    const Source source{Record(), Profile().UnitsFor(Record()), deviceName_, [this](std::string_view key) { return Text(key); }};
    list_.DeleteAllRows();
    for (std::size_t i = 0; i < rows_.size() && i < titles_.size(); ++i) {
        if (rows_[i].shown && !rows_[i].shown(source)) continue;
        list_.AddRow({titles_[i], rows_[i].value ? rows_[i].value(source) : std::string()});
    }
}

}  // namespace tvx::pages
