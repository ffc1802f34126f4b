// The options of pages 1.1, 1.2 and 1.4 on their menu entries
// (PageEntry::options).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tvx/hart/device_record.h"
#include "tvx/hart/units.h"
#include "tvx/plugin/field_text.h"
#include "tvx/plugin/page_text.h"

namespace tvx::pages {

struct DeviceInfoOptions {
    // The page warns once per load when the instrument's software revision
    // is above this.
    int softwareRevisionLimit = 16;
    // A plug-in whose menu offers a page by the instrument's software
    // revision: after every fill this byte is 1 for an even revision, 0 for
    // an odd one.
    std::shared_ptr<std::uint8_t> sensorConfigPageFlag = nullptr;
    // A calibration block read after the read commands, only when they all
    // succeeded (one more progress step; its failure is the read's); none
    // by default.
    std::optional<std::uint8_t> blockAfterRead = std::nullopt;
    // The plug-in's byte that takes that block's first parameter (param1)
    // after a successful read of it; kept as it was when the read failed
    // or was not made.
    std::shared_ptr<std::uint8_t> blockByte = nullptr;
    // The read commands in their order, none with request data (empty: the
    // standard 0, 12, 14, 15); the first `sentWhateverTheResult` of them are
    // all sent before a failure among them ends the read, each later one
    // only after the one before succeeded.
    std::vector<int> readCommands{};
    std::size_t sentWhateverTheResult = 0;
    // Values a family's template shows besides the standard eleven.
    std::vector<plugin::FieldFill> moreFills{};
    // The control that shows the range unit kept apart from the PV unit
    // (RangeUnitRecord::rangeUnit); 0: none.
    int rangeUnitControl = 0;
};

// Page 1.2.
struct PollAddressOptions {
    // After a fill the focus goes to the update button.
    bool focusUpdateAfterFill = true;
    std::vector<int> readCommands = {0};
    // false: the long address is shown, never written (a changed text comes
    // back as the device id at the next fill).
    bool writesLongAddress = true;
};

// What a row of page 1.4 shows its value from.
struct DeviceListSource {
    const hart::DeviceRecord& record;
    const hart::UnitTable& units;
    // The device name of the device table.
    const std::string& deviceName;
    // A text of the page's section.
    std::function<std::string(std::string_view key)> text;
};

// One row of page 1.4: its title (a key of the page's section or a fixed
// text) and its value; a row with `shown` is listed only while it holds.
struct DeviceListRow {
    plugin::PageText title{};
    std::function<std::string(const DeviceListSource&)> value{};
    std::function<bool(const DeviceListSource&)> shown{};
};

// One read of page 1.4: a command without request data, or (with `block`)
// command 202 for a calibration block. A read with `request` sends the
// bytes it gives for the record as the earlier reads left it; `taken` sees
// the record after a successful answer (a family's form keeps what it lists
// apart from the record there).
struct DeviceListRead {
    int command = 0;
    std::optional<std::uint8_t> block = std::nullopt;
    std::function<std::vector<std::uint8_t>(const hart::DeviceRecord&)> request{};
    std::function<void(const hart::DeviceRecord&)> taken{};

    static DeviceListRead Command(int command) { return {command, std::nullopt, {}, {}}; }
    static DeviceListRead Block(std::uint8_t block) { return {0, block, {}, {}}; }
};

// The options of page 1.4 on its menu entry.
struct DeviceInfoListOptions {
    // The byte of the version row; null: param1 of the calibration block
    // the page's block-255 read leaves (a plug-in whose decoder keeps the
    // version apart names its field).
    std::uint8_t (*versionByte)(const hart::DeviceRecord&) = nullptr;
    // The read chain (its first failure ends it); empty: the standard
    // chain 0, 12, 13, 14, 15, 16, 162.
    std::vector<DeviceListRead> chain{};
    // The blocks read after the chain, and whether they are read also after
    // a failure of it.
    std::vector<std::uint8_t> blocksAfter = {255};
    bool blocksAfterFailure = true;
    // The rows in their order; empty: the standard 25 rows
    // (CDeviceInfoListDlg::StandardRows, which a family extends).
    std::vector<DeviceListRow> rows{};
};

}  // namespace tvx::pages
