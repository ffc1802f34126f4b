// The options of page 1.1 on its menu entry (PageEntry::options).
#pragma once

#include <cstdint>
#include <memory>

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

}  // namespace tvx::pages
