// The options of page 1.1 on its menu entry (PageEntry::options).
#pragma once

namespace tvx::pages {

struct DeviceInfoOptions {
    // The page warns once per load when the instrument's software revision
    // is above this.
    int softwareRevisionLimit = 16;
};

}  // namespace tvx::pages
