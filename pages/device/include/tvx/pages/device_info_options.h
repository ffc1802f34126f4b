// The options of page 1.1 on its menu entry (PageEntry::options).
#pragma once

#include <cstdint>
#include <memory>

#include "tvx/hart/device_record.h"

namespace tvx::pages {

struct DeviceInfoOptions {
    // The page warns once per load when the instrument's software revision
    // is above this.
    int softwareRevisionLimit = 16;
    // A plug-in whose menu offers a page by the instrument's software
    // revision: after every fill this byte is 1 for an even revision, 0 for
    // an odd one.
    std::shared_ptr<std::uint8_t> sensorConfigPageFlag = nullptr;
};

// The options of page 1.4 on its menu entry.
struct DeviceInfoListOptions {
    // The byte of the version row; null: param1 of the calibration block
    // the page's block-255 read leaves (a plug-in whose decoder keeps the
    // version apart names its field).
    std::uint8_t (*versionByte)(const hart::DeviceRecord&) = nullptr;
};

}  // namespace tvx::pages
