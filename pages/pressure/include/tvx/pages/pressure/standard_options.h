// Options records of standard pages that the pressure table sets before the
// pages themselves are part of the build. Each record moves beside its page
// class when the page is written (as page 1.1's DeviceInfoOptions stands
// beside CDeviceInfoDlg); the entries keep naming it.
#pragma once

#include <string>

namespace tvx::pages {

// Pages 5.1 and 5.2: the section of the print-header settings in Data.tva.
struct PrintHeaderOptions {
    std::string section = "PRINT";
};

}  // namespace tvx::pages
