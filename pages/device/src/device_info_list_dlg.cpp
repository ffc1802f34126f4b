/*
 * Shows the device's data as a list of titled rows, each with a function that formats its value
 * from the record. The constructor chooses the rows, InitPage resolves their titles and prepares
 * the list, ReadDevice runs the chain of commands and blocks, and FillControls looks up the device
 * name before the rows are written. Titles and rows are matched by index, so the two vectors must
 * keep the same order. A value is shown when it rests on bytes that were really read, which is
 * tested by formatting it again from altered copies of the record.
 */
#include "tvx/pages/device_info_list_dlg.h"

#include <cstdio>
#include <initializer_list>
#include <type_traits>
#include <vector>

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

// Any code other than 1 takes the second text, so 0 and 250 read alike.
std::string WriteProtectText(const Source& s) {
    return s.text(s.record.writeProtect == 1 ? "IDC_STRING25" : "IDC_STRING26");
}

// The key numbers run against the codes: 0 takes IDC_STRING30 and 1 takes IDC_STRING29. Other
// codes leave the value empty.
std::string AlarmCurrentText(const Source& s) {
    switch (s.record.alarmCurrentSelect) {
        case 0: return s.text("IDC_STRING30");
        case 1: return s.text("IDC_STRING29");
        default: return {};
    }
}

// WithUnknownBytes overwrites a record byte by byte, which the language defines for trivially
// copyable types. A std::string member, for example, would be corrupted by it.
static_assert(std::is_trivially_copyable_v<hart::DeviceRecord>);

// The record with every byte no read of this connection brought set to
// `fill`: a row whose text differs between such copies shows a value that
// no read brought. The terminator the record adds after a text that fills
// its field (a zero right after a read character) is no value and stays.
hart::DeviceRecord WithUnknownBytes(const hart::DeviceRecord& record,
                                    const hart::RecordProvenance<hart::DeviceRecord>& known, unsigned char fill) {
    hart::DeviceRecord copy = record;
    const auto* from = reinterpret_cast<const unsigned char*>(&record);
    auto* to = reinterpret_cast<unsigned char*>(&copy);
    bool afterCharacter = false;
    for (std::size_t i = 0; i < sizeof copy; ++i) {
        // The question is put with the original's address, because the provenance belongs to that
        // record and not to the copy.
        const bool read = known.Known(record, from + i, 1);
        if (!read && !(afterCharacter && from[i] == 0)) to[i] = fill;
        // Blank (0x20) and above count as characters. With fill 0xFF, a read 0x41 followed by two
        // unread zeros becomes 41 00 FF: the first zero is kept as the terminator, the second is
        // not. An unread zero after a read number such as 5 is filled.
        afterCharacter = read && from[i] >= 0x20;
    }
    return copy;
}

std::string DateText(const hart::DeviceRecord& r) {
    char date[32];
    // The bytes are day, month and year less 1900, so 5, 3, 124 gives 2024-03-05. The longest
    // result, 2155-255-255, fits the buffer.
    std::snprintf(date, sizeof date, "%d-%02d-%02d", r.date[2] + 1900, r.date[1], r.date[0]);
    return date;
}

}  // namespace

CDeviceInfoListDlg::CDeviceInfoListDlg(const PageEntry& entry) : MenuPage(entry) {
    const DeviceInfoListOptions& options = entry.options.Get<DeviceInfoListOptions>();
    rows_ = options.rows.empty() ? StandardRows(options.versionByte) : options.rows;
}

// Each half of the byte is printed in decimal: 0x23 gives 2.3 and 0x1A gives 1.10.
std::string CDeviceInfoListDlg::FirmwareText(std::uint8_t byte) {
    return std::to_string(byte >> 4) + "." + std::to_string(byte & 0x0F);
}

std::vector<DeviceListRow> CDeviceInfoListDlg::StandardRows(std::uint8_t (*versionByte)(const hart::DeviceRecord&)) {
    // The functions returned here and by float3 capture the member pointer by value, because the
    // rows keep them after StandardRows has returned. The record comes in with each call.
    const auto unitText = [](std::uint8_t hart::DeviceRecord::*unit) {
        return [unit](const Source& s) { return std::string(hart::UnitName(s.record.*unit, s.units)); };
    };
    const auto float3 = [](float hart::DeviceRecord::*field) {
        return [field](const Source& s) { return hart::FormatFloat(s.record.*field, 3); };
    };
    // The order here is the order on screen; the key numbers do not decide it, as IDC_STRING28
    // stands between 18 and 19. Rows with a fixed text, such as the two 1.0 entries, come out the
    // same from every copy of the record and so show even after a failed read.
    return {
        Titled("IDC_STRING1",
               [versionByte](const Source& s) {
                   // Without a versionByte function the version comes from the calibration block,
                   // so the row stays empty until a read has brought that byte.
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
    // Cleared first so that a second call does not append the titles again and shift them against
    // rows_.
    titles_.clear();
    for (const Row& row : rows_) titles_.push_back(row.title.Resolve(Section()));
    list_.SubclassDlgItem(kListId, *this);
    list_.DeleteAllRows();
    list_.SetColumns(kColumns);
}

// Runs the entry's chain, or the standard one, then the blocks that follow it, and returns 1 when
// every step succeeded, otherwise 0.
int CDeviceInfoListDlg::ReadDevice() {
    const DeviceInfoListOptions& options = Entry().options.Get<DeviceInfoListOptions>();
    std::vector<DeviceListRead> chain = options.chain;
    if (chain.empty())
        for (int command : kChain) chain.push_back(DeviceListRead::Command(command));
    // A chain that stops takes back what its commands not reached brought
    // before: their rows show nothing of an earlier read.
    std::vector<int> commands;
    // Block steps are left out, as Withdraw is given command numbers.
    for (const DeviceListRead& read : chain)
        if (!read.block) commands.push_back(read.command);
    hart::PluginTransport().Withdraw(commands);
    hart::SetRequestLength(0);
    // The total is fixed before the first step: seven commands and two blocks make nine, even if
    // the chain stops early.
    hart::StartProgress(static_cast<int>(chain.size() + options.blocksAfter.size()));
    bool ok = true;
    for (const DeviceListRead& read : chain) {
        bool done = false;
        if (read.block) {
            done = ReadBlock(*read.block);
        } else if (read.request) {
            // Built when its turn comes, not ahead of the loop, so the request can use what the
            // earlier steps have just read.
            const std::vector<std::uint8_t> bytes = read.request(Record());
            done = hart::SendRequest(read.command, hart::RequestWriter().Bytes(bytes)) != 0;
        } else {
            done = hart::RunHartCommand(read.command) != 0;
        }
        // The rest of the chain stays unsent. Its commands were withdrawn above, so the rows that
        // depend on them come out empty.
        if (!done) {
            ok = false;
            break;
        }
        // Reached after a successful step alone, so the callback finds that step's answer and not
        // an older one.
        if (read.taken) read.taken(Record());
    }
    // The standard form reads its blocks also after a failure of the chain.
    if (ok || options.blocksAfterFailure)
        for (std::uint8_t block : options.blocksAfter)
            if (!ReadBlock(block)) ok = false;
    // A failed block does not end the loop over the blocks, so one message here covers the chain
    // and all of them.
    if (!ok) ShowReadFailure();
    return ok ? 1 : 0;
}

void CDeviceInfoListDlg::FillControls() {
    const hart::DeviceRecord& r = Record();
    // Must precede FillListValues, which hands deviceName_ to the rows.
    deviceName_ = texts::LookupDeviceName(r.manufacturerId, r.deviceType);
    FillListValues();
}

void CDeviceInfoListDlg::FillListValues() {
    const auto text = [this](std::string_view key) { return Text(key); };
    const Source source{Record(), Profile().UnitsFor(Record()), deviceName_, text};
    // A row's value shows only when no byte of the record that no read
    // brought changes it: it is formatted again from copies whose unknown
    // bytes hold other values (the codes 0, 1 and 2 a row tells apart, and
    // 0xFF), and left empty when the texts differ.
    const hart::RecordProvenance<hart::DeviceRecord> known = hart::PluginTransport().Provenance();
    std::vector<hart::DeviceRecord> copies;
    for (unsigned char fill : std::initializer_list<unsigned char>{0x00, 0x01, 0x02, 0xFF}) copies.push_back(WithUnknownBytes(Record(), known, fill));
    std::vector<std::string> names;
    // The device name depends on two bytes of the record that may themselves be unread, so it is
    // looked up for each copy. Copies and names are complete before the first Source is built, so
    // no later push_back can move an element a Source refers to.
    for (const hart::DeviceRecord& c : copies) names.push_back(texts::LookupDeviceName(c.manufacturerId, c.deviceType));
    std::vector<Source> sources;
    for (std::size_t k = 0; k < copies.size(); ++k)
        sources.push_back({copies[k], Profile().UnitsFor(copies[k]), names[k], text});
    list_.DeleteAllRows();
    // The second bound matters before InitListRows has run: titles_ is then empty and no row is
    // added.
    for (std::size_t i = 0; i < rows_.size() && i < titles_.size(); ++i) {
        // Decided from the real record, not from the copies. A hidden row takes no place in the
        // list, while i still counts it and keeps the titles matched.
        if (rows_[i].shown && !rows_[i].shown(source)) continue;
        std::string value;
        if (rows_[i].value) {
            // Take an unread write-protect byte of 0: the record gives IDC_STRING26, the copy
            // filled with 1 gives IDC_STRING25, and the value is cleared. Had the byte been read,
            // every copy would hold the same 0 and the text would stay.
            value = rows_[i].value(source);
            for (const Source& other : sources)
                if (rows_[i].value(other) != value) {
                    value.clear();
                    break;
                }
        }
        list_.AddRow({titles_[i], std::move(value)});
    }
}

}  // namespace tvx::pages
